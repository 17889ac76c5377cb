// Files, folders and pictures: free space, folder copies, the month picture
// folder, file-type icons, nine-patch stretching, picture kinds, the GBK
// text reader, the XML readers and the GBK text conversions.
#include "core/commonfun.h"

#include "settings/usersettingdata.h"
#include "xml/xmldomreader.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QSettings>
#include <QTextCodec>
#include <QTextStream>

#include "platform.h"

namespace {

QTextCodec *gbkCodec()
{
    static QTextCodec *const codec = QTextCodec::codecForName("GBK");
    return codec;
}

// The three shipped icon sets share one table; they differ in their folder
// and in what a name without a suffix shows.
QString fileTypeIconPath(const QString &folder, bool folderForNoSuffix, const QString &filePath,
                         const QString &type)
{
    struct Row
    {
        const char *picture;
        std::initializer_list<const char *> suffixes;
    };
    // Suffixes must be written in lower case, because the file's suffix is lowered before it is
    // compared. The first row that matches wins.
    static const Row kRows[] = {
        { "audio.png",
          { "mkv", "mov", "flv", "wmv", "rmvb", "mp4", "avi", "wma", "cda", "alac", "wav" } },
        { "music.png", { "mp3", "ape", "flac" } },
        { "ppt.png", { "pptx", "ppt" } },
        { "word.png", { "docx", "doc" } },
        { "excel.png", { "xls", "xlsx" } },
        { "html.png", { "html", "htm" } },
        { "pdf.png", { "pdf" } },
        { "pic.png", { "tif", "jpeg", "jpg", "bmp", "png", "gif" } },
        { "zip.png", { "z", "gz", "arj", "rar", "7z", "zip" } },
        { "txt.png", { "c", "cpp", "h", "txt" } },
        { "visio.png", { "vsdx", "vsd" } },
        { "bat.png", { "exe", "bat" } },
        { "outlook.png", { "pst" } },
        { "form.png", { "form" } },
        { "fdoc.png", { "fdoc" } },
    };

    // The type is tested before the name, so an "htmlpkg" entry shows the HTML picture whatever
    // its suffix is.
    if (type.toLower() == QLatin1String("htmlpkg"))
        return folder + QLatin1String("html.png");
    const QString name = QFileInfo(filePath).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // "Report.DOCX" gives "docx" and so word.png, and "a.tar.gz" gives "gz" and so zip.png. A name
    // that ends in a dot counts as having no suffix.
    const QString suffix = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (suffix.isEmpty() && folderForNoSuffix)
        return folder + QLatin1String("folder.png");
    for (const Row &row : kRows) {
        for (const char *candidate : row.suffixes) {
            if (suffix == QLatin1String(candidate))
                return folder + QLatin1String(row.picture);
        }
    }
    // An empty suffix also ends here when folderForNoSuffix is false, since no row holds an empty
    // string.
    return folder + QLatin1String("unknow.png");
}

} // namespace

quint64 CommonFun::getDiskFreeSpace(const QString &path)
{
    // The query is made for the folder that holds the path: "D:/a/b.txt" asks about "D:/a".
    // getDiskFreeMB, in contrast, passes its path on as it is.
    const QString folder = QFileInfo(path).absolutePath();
    return folder.isEmpty() ? 0 : Platform::diskFreeBytes(folder);
}

qint64 CommonFun::getDiskFreeMB(const QString &path)
{
    // The flag tells a failed query from a disk that is really full. The shift below divides by
    // 1048576 and rounds down, so 5242880 bytes give 5 and anything under one megabyte gives 0.
    bool ok = false;
    const quint64 bytes = Platform::diskFreeBytes(path, &ok);
    // A query that fails is answered with a figure that never stops a save.
    return ok ? qint64(bytes >> 20) : 20000;
}

QStringList CommonFun::getImageSuffixes()
{
    return { QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
             QStringLiteral("bmp"), QStringLiteral("gif") };
}

bool CommonFun::copyDirectory(const QDir &source, const QDir &target, bool overwrite)
{
    // mkdir makes one level only, so the parent of the target must exist already. Deeper levels
    // are met by the recursion, which makes each folder before filling it.
    if (!target.exists() && !QDir().mkdir(target.absolutePath()))
        return false;
    // Hidden entries are not listed without QDir::Hidden, so they are not copied.
    const QFileInfoList entries
        = source.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString targetPath = target.absoluteFilePath(entry.fileName());
        if (entry.isDir()) {
            // A link to a folder is not followed: a link cycle would copy
            // without end, and a link out of the tree would copy foreign data.
            if (entry.isSymLink())
                continue;
            if (!copyDirectory(QDir(entry.absoluteFilePath()), QDir(targetPath), true))
                return false;
            continue;
        }
        // QFile::copy refuses to replace an existing file, so the old one has to go first. Without
        // overwrite, an existing file at this level makes the copy fail.
        if (overwrite && QFileInfo::exists(targetPath))
            QFile::remove(targetPath);
        // The first failure ends the whole copy; what was copied before it stays in the target.
        if (!QFile::copy(entry.absoluteFilePath(), targetPath))
            return false;
    }
    return true;
}

void CommonFun::ensureMonthPictureDir()
{
    UserSettingData *settings = UserSettingData::instance();
    const QString folder = QFileInfo(settings->strUserDir + QLatin1String("/picRec/")
                                     + settings->strCurrentMonth + QLatin1Char('/'))
                               .absoluteFilePath();
    // mkpath also makes missing parents. When it fails the month is cleared, so the settings do
    // not go on naming a folder that could not be made.
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        settings->strCurrentMonth.clear();
}

QPixmap CommonFun::getSystemFileIcon(const QString &filePath, bool large)
{
    return Platform::systemFileIcon(filePath, large);
}

QPixmap CommonFun::stretchNinePatch(const QSize &size, const QPixmap &source)
{
    const int W = size.width();
    const int H = size.height();
    const int w = source.width();
    const int h = source.height();
    // X and Y are where the last column and row start in the target, placed so that these keep
    // their source size. With w = 40 and W = 100, X is 79: the columns are 10, 69 and 21 pixels
    // wide, and 21 is 40 - 19.
    const int X = W - w + 19;
    const int Y = H - h + 19;

    QPixmap result(size);
    // A new pixmap holds undefined pixels, so it is made transparent before the pieces are drawn
    // over it.
    result.fill(QColor(255, 255, 255, 0));
    QPainter painter(&result);
    // Each pair is a start and a length. The source is cut at 10 and 19, so it must be larger than
    // 19 pixels both ways. Corners keep their size, edges stretch in one direction and the centre
    // in both; the stretched part is positive only while W exceeds w - 9, and likewise for H.
    const int sourceColumns[3][2] = { { 0, 10 }, { 10, 9 }, { 19, w - 19 } };
    const int sourceRows[3][2] = { { 0, 10 }, { 10, 9 }, { 19, h - 19 } };
    const int targetColumns[3][2] = { { 0, 10 }, { 10, X - 10 }, { X, W - X } };
    const int targetRows[3][2] = { { 0, 10 }, { 10, Y - 10 }, { Y, H - Y } };
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            painter.drawPixmap(QRect(targetColumns[column][0], targetRows[row][0],
                                     targetColumns[column][1], targetRows[row][1]),
                               source,
                               QRect(sourceColumns[column][0], sourceRows[row][0],
                                     sourceColumns[column][1], sourceRows[row][1]));
        }
    }
    return result;
}

int CommonFun::getImageType(const QByteArray &bytes)
{
    // The result is 1 for BMP, 2 for JPEG, 3 for GIF, 4 for PNG and 0 for anything else, including
    // data too short to hold a four-byte signature.
    if (bytes.size() < 4)
        return 0;
    if (bytes.startsWith("BM"))
        return 1;
    // All four bytes must match, so JPEG data whose fourth byte is not E0 yields 0.
    if (bytes.startsWith("\xFF\xD8\xFF\xE0"))
        return 2;
    if (bytes.startsWith("GIF8"))
        return 3;
    if (bytes.startsWith("\x89PNG"))
        return 4;
    return 0;
}

QString CommonFun::getFileTypeIconPath(const QString &filePath, const QString &type)
{
    // This set has no folder picture for names without a suffix; they get unknow.png.
    return fileTypeIconPath(QStringLiteral("Resources/images/mucOnlineDoc/"), false, filePath,
                            type);
}

QString CommonFun::getIconSetFileTypeIconPath(const QString &filePath, const QString &type)
{
    return fileTypeIconPath(QStringLiteral("images/icon/"), true, filePath, type);
}

QString CommonFun::getWdSetFileTypeIconPath(const QString &filePath, const QString &type)
{
    return fileTypeIconPath(QStringLiteral("images/wd/"), true, filePath, type);
}

QStringList CommonFun::readTextFilesGbk(const QStringList &paths)
{
    QStringList texts;
    for (const QString &path : paths) {
        QFile file(path);
        // One unreadable file discards the texts already read and returns a single empty string.
        // On success the list has one text per path, in the same order.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return { QString() };
        QTextStream stream(&file);
        // The codec has to be set before reading, or the bytes would be decoded with the stream's
        // default one.
        stream.setCodec(gbkCodec());
        texts.append(stream.readAll());
    }
    return texts;
}

QStringList CommonFun::getProvinceNames()
{
    // The path is relative, so it is resolved against the process's current folder.
    QFile file(QStringLiteral("Resources/BaseConfig/ProvinceWeath.xml"));
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly)
        || !XmlDomReader::setContent(&document, &file, QStringLiteral("the province list")))
        return {};
    QStringList names;
    for (QDomElement province = document.documentElement().firstChildElement(); !province.isNull();
         province = province.nextSiblingElement()) {
        // The names are taken from the second level below the root, in document order. An element
        // without the attribute adds an empty string.
        for (QDomElement city = province.firstChildElement(); !city.isNull();
             city = city.nextSiblingElement())
            names.append(city.attribute(QStringLiteral("Name")));
    }
    return names;
}

QList<QMap<QString, QString>> CommonFun::readXmlRecords(const QString &path)
{
    QFile file(path);
    QDomDocument document;
    if (!file.exists() || !file.open(QIODevice::ReadOnly)
        || !XmlDomReader::setContent(&document, &file, path))
        return {};
    QList<QMap<QString, QString>> records;
    // The records are the children of the root's first child. The first four of them together form
    // one header record, and each later one is a record of its own: six nodes give three records.
    const QDomNodeList nodes = document.documentElement().firstChild().childNodes();
    QMap<QString, QString> header;
    for (int i = 0; i < nodes.count(); ++i) {
        const QDomNode node = nodes.at(i);
        if (i < 4) {
            header.insert(node.nodeName(), node.toElement().text());
            // The header is stored only once its fourth node is in, so fewer than four nodes give
            // an empty list.
            if (i == 3)
                records.append(header);
            continue;
        }
        QMap<QString, QString> record;
        const QDomNodeList fields = node.childNodes();
        // Fields are keyed by node name, so when a name repeats within a record the last value
        // stays.
        for (int j = 0; j < fields.count(); ++j)
            record.insert(fields.at(j).nodeName(), fields.at(j).toElement().text());
        records.append(record);
    }
    return records;
}

bool CommonFun::iniContainsKey(const QString &iniPath, const QString &key)
{
    // A missing file answers false at once. For a key inside a section, the key is written as
    // "section/key".
    if (!QFileInfo::exists(iniPath))
        return false;
    QSettings settings(iniPath, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    return settings.contains(key);
}

std::wstring CommonFun::localToWide(const std::string &text)
{
    // The text up to the first zero byte or the first sequence GBK does not
    // define, as a zero-filled conversion buffer would hold it. The codec
    // turns such a sequence into U+FFFD, which no GBK character maps to.
    QString converted = gbkCodec()->toUnicode(text.data(), int(text.size()));
    // The bytes "ab", zero, "c" therefore give "ab".
    for (int i = 0; i < converted.size(); ++i) {
        const QChar c = converted.at(i);
        if (c.isNull() || c == QChar(QChar::ReplacementCharacter)) {
            converted.truncate(i);
            break;
        }
    }
    return converted.toStdWString();
}

std::string CommonFun::wideToLocal(const std::wstring &text)
{
    // The counterpart of localToWide: it keeps the longest start of the text that GBK can hold and
    // drops the rest, so "ab", a character GBK lacks, then "c" gives "ab".
    const QString wide = QString::fromStdWString(text);
    QTextCodec *codec = gbkCodec();
    int end = 0;
    while (end < wide.size()) {
        // A surrogate pair is one character in two units; testing it whole keeps the cut from
        // falling between its halves.
        const int length = wide.at(end).isHighSurrogate() && end + 1 < wide.size() ? 2 : 1;
        const QString character = wide.mid(end, length);
        if (character.at(0).isNull() || !codec->canEncode(character))
            break;
        end += length;
    }
    return codec->fromUnicode(wide.left(end)).toStdString();
}
