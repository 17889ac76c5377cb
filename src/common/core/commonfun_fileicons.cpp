// File-type icons with their PNG caches, the cloud list's icons, and the
// digests and sizes of files.
#include "core/commonfun.h"

#include "core/safebasename.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Finds a picture for a file or cloud entry and keeps it as a PNG, so that later requests are
// answered from disk. Each lookup builds a cache path from the suffix and size, and only on a miss
// asks the icon provider or the system, where needed through an empty placeholder file that
// carries the name. Entries are not refreshed here: a stored picture serves until its PNG is
// removed. The digests and the size text use no cache.
QString iconDataLocation()
{
    return QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DataLocation))
        .absoluteFilePath();
}

// A cache folder under the data location, made when missing.
QString iconCacheDir(const char *name)
{
    const QString dir = iconDataLocation() + QLatin1Char('/') + QLatin1String(name);
    // Checked on each call, so a cache folder deleted while the program runs is made again before
    // the next save.
    if (!QDir(dir).exists())
        QDir().mkpath(dir);
    return dir;
}

QString shippedTemplateImage(const char *name)
{
    return QCoreApplication::applicationDirPath()
        + QLatin1String("/Resources/Html/messageTemplate/images/") + QLatin1String(name);
}

// The provider is a widgets class: a process without QApplication gets none.
QIcon providerIcon(const QString &path)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return QIcon();
    // Being local, the provider is built on the first call that passes the check above, not at
    // program start when no QApplication exists yet.
    static QFileIconProvider provider;
    return provider.icon(QFileInfo(path));
}

// An empty stand-in of the file, named after it, in a private temporary
// folder: the icon follows its name. Nothing outside that folder is made or
// removed, and the folder goes when the placeholder does.
class IconPlaceholder
{
public:
    // The path is set only once the file has really been created, so an unusable name, a failed
    // folder or a failed open all leave isValid() false.
    explicit IconPlaceholder(const QString &fileName)
    {
        const QString name = safeBaseName(QFileInfo(fileName).fileName());
        if (!m_dir.isValid() || name.isEmpty())
            return;
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            m_path = path;
    }

    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

QIcon placeholderIcon(const QString &filePath)
{
    // The placeholder must outlive the provider call, since its folder and file are deleted when
    // this function returns.
    const IconPlaceholder placeholder(filePath);
    return placeholder.isValid() ? providerIcon(placeholder.path()) : QIcon();
}

// The cache entry of a file's suffix at a size; the ".exe" entry shipped with
// the program serves the suffix "exe" at 32 pixels only.
QString fileTypeIconCachePath(const QString &filePath, int size)
{
    const QString suffix = safeBaseName(QFileInfo(filePath).suffix());
    // The comparison is case-sensitive: "EXE", or "exe" at 48 pixels, gets an entry in the cache
    // folder instead.
    if (suffix == QLatin1String("exe") && size == 32)
        return shippedTemplateImage("exe.png");
    // For "report.pdf" the entry is "pdf.png" at 32 pixels and "pdf_x48.png" at 48, so sizes do
    // not overwrite each other.
    QString name = suffix;
    if (size != 32)
        name += QLatin1String("_x") + QString::number(size);
    return iconCacheDir("icon") + QLatin1Char('/') + name + QLatin1String(".png");
}

QString fileDigest(const QString &filePath, QCryptographicHash::Algorithm algorithm)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(algorithm);
    // The size is taken once, so bytes appended during the read are left out. A file of 10000
    // bytes is read as 4096, 4096 and 1808. An empty file still yields a digest, while an empty
    // string means the file could not be opened.
    const qint64 size = file.size();
    qint64 done = 0;
    while (done < size) {
        const QByteArray chunk = file.read(qMin<qint64>(4096, size - done));
        if (chunk.isEmpty())
            break;
        hash.addData(chunk);
        done += chunk.size();
    }
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

} // namespace

QPixmap CommonFun::getFileTypeIconPixmap(const QString &filePath)
{
    const QString cachePath = fileTypeIconCachePath(filePath, 32);
    if (QFileInfo::exists(cachePath))
        return QPixmap(cachePath);
    const QIcon icon
        = QFileInfo::exists(filePath) ? providerIcon(filePath) : placeholderIcon(filePath);
    // The fallback picture is not saved under the suffix, so a later call tries the provider
    // again.
    if (icon.isNull()) {
        const QString fallback = shippedTemplateImage("unknown.png");
        return QFileInfo::exists(fallback) ? QPixmap(fallback) : QPixmap();
    }
    const QPixmap pixmap = icon.pixmap(QSize(32, 32), QIcon::Normal, QIcon::On);
    pixmap.save(cachePath, "PNG");
    return pixmap;
}

QString CommonFun::getFileTypeIcon(const QString &filePath, int size)
{
    const QString cachePath = fileTypeIconCachePath(filePath, size);
    if (QFileInfo::exists(cachePath))
        return QFileInfo(cachePath).absoluteFilePath();
    // Unlike getFileTypeIconPixmap, this asks for the path as given first, whether or not the file
    // exists, and tries the placeholder only when that yields no icon.
    QIcon icon = providerIcon(filePath);
    if (icon.isNull())
        icon = placeholderIcon(filePath);
    if (icon.isNull() || size <= 0)
        return QFileInfo(shippedTemplateImage("unknown.png")).absoluteFilePath();
    icon.pixmap(QSize(size, size), QIcon::Normal, QIcon::On).save(cachePath, "PNG");
    return cachePath;
}

QPixmap CommonFun::getCloudFileIcon(const QString &fileName, bool large, bool folder)
{
    const QString dir = iconCacheDir("CloudIcon") + QLatin1Char('/');
    if (folder) {
        const QString entry = dir + QLatin1String(large ? "folderB.png" : "folder.png");
        if (QFileInfo::exists(entry))
            return QPixmap(entry);
        // The cache folder itself serves as the sample folder whose system icon is taken.
        const QPixmap icon = getSystemFileIcon(dir, large);
        icon.save(entry, "PNG");
        return icon;
    }
    // Only the part after the last dot counts: "a.tar.gz" is stored as "gz.png", or "gzB.png" when
    // large.
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString entryName
        = dot < 0 ? QStringLiteral("unknown") : safeBaseName(fileName.mid(dot + 1));
    const QString entry = dir + entryName + QLatin1String(large ? "B.png" : ".png");
    if (QFileInfo::exists(entry))
        return QPixmap(entry);
    const IconPlaceholder placeholder(fileName.isEmpty() ? QStringLiteral("unknown") : fileName);
    const QPixmap icon
        = placeholder.isValid() ? getSystemFileIcon(placeholder.path(), large) : QPixmap();
    // Saving a null pixmap writes nothing, so a failed lookup leaves no entry and is tried again
    // next time.
    icon.save(entry, "PNG");
    return icon;
}

QString CommonFun::fileMd5(const QString &filePath)
{
    return fileDigest(filePath, QCryptographicHash::Md5);
}

QString CommonFun::fileSha1(const QString &filePath)
{
    return fileDigest(filePath, QCryptographicHash::Sha1);
}

QString CommonFun::md5HexOfText(const QString &text)
{
    // The text is hashed as UTF-8, so the same text gives the same 32 upper-case hex digits
    // whatever the system's local encoding.
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

QString CommonFun::getFileSizeText(const QString &filePath)
{
    const QFileInfo info(filePath);
    // The size is in bytes, and a missing file reads as "0", just like an empty one.
    return QString::number(info.exists() ? info.size() : 0);
}
