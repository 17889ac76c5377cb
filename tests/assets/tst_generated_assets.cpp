/*
 * Checks the generated pictures, emoticon set files, fonts and catalogues against the lists and
 * tables they belong to. The generator itself expands the picture tables once at the start, and
 * the tests share that list. Set files on disk are compared with the rows compiled into the
 * program, and icon font outlines with each other and with the Material font. Some paths are
 * relative, so the program folder must be the working directory before the tests run.
 */
#include "constants/builtinemoticontables.h"
#include "core/commonfun.h"
#include "testmain.h"
#include "testpaths.h"
#include "tovaneassets.h"
#include "json/jsonaccess.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QImageReader>
#include <QMovie>
#include <QPainterPath>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QtMath>

#include <json/value.h>

namespace {

// One line of the generator's list. A picture with a prefix must also exist as a compiled-in
// resource under that prefix; an empty prefix means that only the file on disk is checked.
struct Picture
{
    QString path; // relative to the program folder
    QSize size;
    QByteArray format;
    // More than 1 marks an animation, whose frame count is then checked too.
    int frames = 1;
    QString prefix;
    // Short text for what the picture shows, checked against kLook, such as "icon:home@muted".
    QString look;
};

const QString kMaterialFont = QStringLiteral(
    "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
const QString kMaterialNames = QStringLiteral(
    "/usr/share/fonts-material-design-icons-iconfont/css/material-design-icons.css");

// What a picture may show: the looks of the pictures table.
const QRegularExpression kLook(QStringLiteral(
    "^(background(:(window|left|chat|pattern|page|scrim|bubble-left|bubble-right))?"
    "|(icon|banner):[a-z0-9_]+(@(muted|theme|nav|white|alert|success|warning|info))?"
    "|status:(online|busy|away|offline)|avatar(:[1-8])?|avatar-group|spinner(:\\d+)?"
    "|preview|mark(:(online|busy|away|offline))?|badge:\\d+"
    "|emoticon(:[0-9A-F]{2,6}(-[0-9A-F]{2,6})*)?|guide:[1-3]|neutral)$"));

// The Material icons by name, from the package's CSS list of code points.
QHash<QString, uint> materialCodePoints()
{
    QHash<QString, uint> points;
    // An unreadable CSS file gives an empty table, which everyIconIsInTheMaterialFont reports
    // together with the path.
    QFile css(kMaterialNames);
    if (!css.open(QIODevice::ReadOnly))
        return points;
    const QRegularExpression entry(QStringLiteral(
        "\\.material-icons\\.([a-z0-9_]+):before\\s*\\{\\s*content:\\s*\"\\\\([0-9a-fA-F]+)\""));
    auto match = entry.globalMatch(QString::fromUtf8(css.readAll()));
    while (match.hasNext()) {
        const QRegularExpressionMatch found = match.next();
        QString name = found.captured(1);
        // A CSS class name written plainly cannot begin with a digit, so such icons carry an
        // underscore in front. Removing it turns "_3d" into "3d", the form used to look icons up.
        if (name.startsWith(QLatin1Char('_')) && name.size() > 1 && name.at(1).isDigit())
            name.remove(0, 1);
        // The CSS holds the code point as a hex escape. The expression captures only the digits,
        // so content "\e001" is stored as 0xE001.
        points.insert(name, found.captured(2).toUInt(nullptr, 16));
    }
    return points;
}

struct Glyph
{
    uint codePoint;
    QString name;
    QString material; // "-" for a drawn shape
};

QVector<Glyph> listedGlyphs()
{
    QVector<Glyph> glyphs;
    QFile table(TestPaths::inBuildTree(SOURCE_DIR "/data/iconfont/glyphs.tsv"));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return glyphs;
    while (!table.atEnd()) {
        // Trimming removes the line end, but also a trailing tab. A row whose last field is empty
        // therefore falls to three fields and is skipped below.
        const QString line = QString::fromUtf8(table.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        // Rows count only with exactly four tab-separated fields: hex code point, name, a third
        // field not used here, and the Material icon.
        if (fields.size() == 4)
            glyphs.append({ fields.at(0).toUInt(nullptr, 16), fields.at(1), fields.at(3) });
    }
    return glyphs;
}

// A glyph's meaning: its name without the selected or title-bar form.
QString meaningOf(QString name)
{
    // The two patterns are tied to opposite ends of the name, so their order does not matter:
    // "title-close-selected" becomes "close".
    name.remove(QRegularExpression(QStringLiteral("-selected$")));
    name.remove(QRegularExpression(QStringLiteral("^title-")));
    return name;
}

QPainterPath glyphPath(const QRawFont &font, uint codePoint)
{
    // Going through UCS-4 keeps code points above 0xFFFF intact, since they need two QChars. No
    // glyph index gives an empty path, which the caller treats as a missing glyph.
    const QVector<quint32> indexes
        = font.glyphIndexesForString(QString::fromUcs4(&codePoint, 1));
    return indexes.isEmpty() ? QPainterPath() : font.pathForGlyph(indexes.first());
}

// The hue, in degrees, of the mean colour of a picture's opaque, coloured pixels.
bool meanHue(const QImage &picture, qreal *hue, qreal *saturation)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    // Colours are summed per channel and averaged before the hue is taken. Averaging hues would go
    // wrong around red, where 359 and 1 degrees are neighbours but average to 180.
    qint64 red = 0, green = 0, blue = 0, count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Leaves out soft edges and near-white pixels. A pixel of (230, 240, 250) has a lowest
            // channel of 230 and is skipped, while a yellow of (250, 230, 60) counts because of
            // its 60.
            if (qAlpha(pixel) < 200 || qMin(qMin(qRed(pixel), qGreen(pixel)), qBlue(pixel)) > 225)
                continue;
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
            ++count;
        }
    }
    // A picture with no pixel left has no mean colour; returning here also avoids dividing by
    // zero, and the outputs stay untouched.
    if (count == 0)
        return false;
    const QColor mean(int(red / count), int(green / count), int(blue / count));
    *hue = mean.hslHueF() * 360.0;
    *saturation = mean.hslSaturationF();
    // A grey mean also gets here, though it has no real hue, so callers must look at the
    // saturation before they use the hue.
    return true;
}

// Every picture the tables list, expanded as the generator expands them.
QVector<Picture> listedPictures(QString *error)
{
    // The generator is asked for its own expanded list, so the rules for expanding table rows are
    // not repeated here and cannot drift apart.
    QProcess lister;
    lister.start(QStringLiteral(ASSET_PYTHON),
                 { TestPaths::inBuildTree(SOURCE_DIR "/tools/gen-pictures"),
                   QStringLiteral("--table"),
                   TestPaths::inBuildTree(SOURCE_DIR "/data/assets/pictures.tsv"),
                   QStringLiteral("--values"),
                   TestPaths::inBuildTree(SOURCE_DIR "/data/assets/picture-values.tsv"),
                   QStringLiteral("--extra"),
                   TestPaths::inBuildTree(ASSETS_WORK_DIR "/emoticon-pictures.tsv"),
                   QStringLiteral("--list-all") });
    QVector<Picture> pictures;
    // Covers a lister that does not start, runs past a minute or exits with an error. The caller
    // then gets an empty list and the lister's error output.
    if (!lister.waitForFinished(60000) || lister.exitCode() != 0) {
        *error = QString::fromUtf8(lister.readAllStandardError());
        return pictures;
    }
    for (const QByteArray &line : lister.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // Five fields are required and the sixth, the look, is optional here; when absent it
        // becomes empty and fails everyPictureHasALook. The empty piece after the last line break
        // is dropped by the same test.
        if (fields.size() < 5)
            continue;
        // A size such as "16x16" splits into two numbers; a missing or unreadable part becomes 0
        // and fails the later size comparison.
        const QList<QByteArray> size = fields.at(1).split('x');
        pictures.append({ QString::fromUtf8(fields.at(0)),
                          QSize(size.value(0).toInt(), size.value(1).toInt()), fields.at(2),
                          fields.at(3).toInt(), QString::fromUtf8(fields.at(4)),
                          QString::fromUtf8(fields.value(5)) });
    }
    return pictures;
}

QString programDir()
{
    // absolutePath also resolves the "/..", so paths built from it stay clean in failure messages.
    return QDir(TestSupport::resourcesDir() + QStringLiteral("/..")).absolutePath();
}

struct SetRow
{
    QString shortcut, image, showimage, explain;
    // Lets two row vectors be compared directly, so a set must agree in all four texts, in the
    // number of rows and in their order.
    bool operator==(const SetRow &other) const
    {
        return shortcut == other.shortcut && image == other.image
            && showimage == other.showimage && explain == other.explain;
    }
};

QVector<SetRow> compiledRows(const QString &key)
{
    Json::Value root;
    QVector<SetRow> rows;
    // Text that does not parse gives no rows. setPicturesLieInTheirSetFolders checks for that, so
    // a broken table does not pass there as a set without pictures.
    if (!JsonAccess::parseObject(BuiltinEmoticonTables::setJson(key), &root))
        return rows;
    for (const Json::Value &entry : root["emoticons"])
        rows.append({ JsonAccess::toText(entry["shortcut"]), JsonAccess::toText(entry["image"]),
                      JsonAccess::toText(entry["showimage"]),
                      JsonAccess::toText(entry["explain"]) });
    return rows;
}

// The reading rules of a group file: every child of the root is an entry,
// its children known by tag name in any order, a repeated tag keeps the last.
QVector<SetRow> setFileRows(const QString &path, QString *error)
{
    QFile file(path);
    QDomDocument document;
    QVector<SetRow> rows;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return rows;
    }
    // On failure the parser's message gets the path put in front, because one test covers many
    // files.
    if (!document.setContent(&file, true, error)) {
        *error = path + QStringLiteral(": ") + *error;
        return rows;
    }
    for (QDomNode node = document.documentElement().firstChild(); !node.isNull();
         node = node.nextSibling()) {
        SetRow row;
        for (QDomElement child = node.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement()) {
            if (child.tagName() == QLatin1String("image"))
                row.image = child.text();
            else if (child.tagName() == QLatin1String("showimage"))
                row.showimage = child.text();
            else if (child.tagName() == QLatin1String("shortcut"))
                row.shortcut = child.text();
            else if (child.tagName() == QLatin1String("explain"))
                row.explain = child.text();
        }
        // An entry without an image is dropped. This also removes comments and other non-element
        // nodes under the root, which have no child elements and leave the row empty.
        if (!row.image.isEmpty())
            rows.append(row);
    }
    return rows;
}

} // namespace

// QtTest runs initTestCase before any _data function, so those can build their rows from
// m_pictures. If initTestCase fails, the tests are not run.
class TestGeneratedAssets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyListedPictureOpens();
    void themePicturesForEveryTheme();
    void sessionGroupIcons_data();
    void sessionGroupIcons();
    void setPicturesLieInTheirSetFolders();
    void setFilesHoldTheCompiledInRows_data();
    void setFilesHoldTheCompiledInRows();
    void fontsAndCatalogues();
    void everyPictureHasALook_data();
    void everyPictureHasALook();
    void everyIconIsInTheMaterialFont_data();
    void everyIconIsInTheMaterialFont();
    void presenceDotsDifferInHue_data();
    void presenceDotsDifferInHue();
    void glyphsOfDifferentMeaningsDiffer_data();
    void glyphsOfDifferentMeaningsDiffer();

private:
    // Filled once in initTestCase and only read afterwards, so the generator runs a single time
    // for the whole class.
    QVector<Picture> m_pictures;
};

void TestGeneratedAssets::initTestCase()
{
    TovaneAssets::initialise();
    QString error;
    m_pictures = listedPictures(&error);
    QVERIFY2(!m_pictures.isEmpty(), qPrintable(error));
    // Set folders are relative to the program folder, the working directory.
    QVERIFY(QDir::setCurrent(programDir()));
}

void TestGeneratedAssets::everyListedPictureOpens()
{
    // Counts the pictures that also have a resource path. Without the check after the loop, a list
    // that lost all its prefixes would silently skip every compiled-in picture.
    int compiledIn = 0;
    for (const Picture &picture : qAsConst(m_pictures)) {
        QStringList places = { programDir() + QLatin1Char('/') + picture.path };
        if (!picture.prefix.isEmpty()) {
            places.append(QLatin1Char(':') + picture.prefix + QLatin1Char('/') + picture.path);
            ++compiledIn;
        }
        for (const QString &place : places) {
            QImageReader reader(place);
            QVERIFY2(reader.canRead(), qPrintable(place + ": " + reader.errorString()));
            // Qt names the format "jpeg" where the list says "jpg"; other names are compared as
            // they stand.
            QCOMPARE(reader.format(), picture.format == "jpg" ? QByteArray("jpeg") : picture.format);
            QCOMPARE(reader.size(), picture.size);
            // Format and size can come from the header alone, so the picture is also decoded to
            // find damaged pixel data.
            QVERIFY2(!reader.read().isNull(), qPrintable(place));
            if (picture.frames > 1) {
                QMovie movie(place);
                QVERIFY2(movie.isValid(), qPrintable(place));
                QCOMPARE(movie.frameCount(), picture.frames);
            }
        }
    }
    QVERIFY(compiledIn > 0);
    // The first start shows the guide: its folder holds its three pages.
    QCOMPARE(QDir(programDir() + QStringLiteral("/Resources/images/GuideWidget"))
                 .entryList({ QStringLiteral("*.png") }, QDir::Files, QDir::Name),
             QStringList({ QStringLiteral("1.png"), QStringLiteral("2.png"),
                           QStringLiteral("3.png") }));
}

void TestGeneratedAssets::sessionGroupIcons_data()
{
    QTest::addColumn<int>("group");
    // The range includes both ends, giving four rows, 0 to 3. A new group number has to be added
    // here to be covered.
    for (int group = 0; group <= 3; ++group)
        QTest::newRow(qPrintable(QString::number(group))) << group;
}

void TestGeneratedAssets::sessionGroupIcons()
{
    // Every group the session list can show has its picture in the program folder.
    QFETCH(int, group);
    const QString path = programDir() + QLatin1Char('/') + CommonFun::getSessionGroupIcon(group);
    QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    QVERIFY2(!QImage(path).isNull(), qPrintable(path));
}

void TestGeneratedAssets::themePicturesForEveryTheme()
{
    const QStringList themes = { "ThemeGreen", "ThemeBlue", "ThemeGrey", "Anniversary",
                                 "NewYear", "LittleCat", "Taohua", "MediterraneanSea" };
    const QStringList icons = { "icon_message", "icon_message_hover", "icon_contact",
                                "icon_contact_hover", "icon_appmanage", "icon_appmanage_hover",
                                "icon_dynamic", "icon_dynamic_hover", "icon_appNew",
                                "icon_appNew_hover", "bg_preview" };
    // Eight themes with eleven pictures each make 88 names, and each is loaded twice: from the
    // compiled-in resources and from the program folder.
    for (const QString &theme : themes) {
        for (const QString &icon : icons) {
            const QString path = QStringLiteral("Resources/NewThemes/%1/%2.png").arg(theme, icon);
            QVERIFY2(!QImage(QStringLiteral(":/MainWindow/") + path).isNull(), qPrintable(path));
            // This path is relative and is found only because initTestCase made the program folder
            // the working directory.
            QVERIFY2(!QImage(path).isNull(), qPrintable(path));
        }
    }
}

void TestGeneratedAssets::setPicturesLieInTheirSetFolders()
{
    for (const QString &key : BuiltinEmoticonTables::setKeys()) {
        // The set folder is relative to the program folder as well. Both the image and the
        // showimage of each row must lie in it and be readable.
        const QString folder = BuiltinEmoticonTables::setFolder(key);
        const QVector<SetRow> rows = compiledRows(key);
        QVERIFY2(!rows.isEmpty(), qPrintable(key));
        for (const SetRow &row : rows) {
            for (const QString &name : { row.image, row.showimage }) {
                const QString path = folder + QLatin1Char('/') + name;
                QVERIFY2(QFileInfo(path).isFile(), qPrintable(path));
                QVERIFY2(QImageReader(path).canRead(), qPrintable(path));
            }
        }
    }
}

void TestGeneratedAssets::setFilesHoldTheCompiledInRows_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("setFile");
    // Each file entry is a path without its ending; the language and ".xml" are added below, as in
    // "Resources/Emotion/Emotcion_ja.xml". Seven sets in four languages make 28 rows.
    const struct
    {
        const char *key;
        const char *file;
    } sets[] = { { "lumexemotion", "Resources/Emotion/Emotcion_" },
                 { "classicemotion", "Resources/Emotion/classic/ClassicEmotcion_" },
                 { "dragonballemotion", "Resources/Emotion/dragonball/DragonBallEmotcion_" },
                 { "smalllionemotion", "Resources/Emotion/kelion/LionEmotcion_" },
                 { "mavroemotion", "Resources/Emotion/mavro/MavroEmotcion_" },
                 { "lionarriveemotion", "Resources/Emotion/lionarrive/LionArriveEmotcion_" },
                 { "pelemojiemotion", "Resources/Emotion/pelemoji/peloraEmojiEmotcion_" } };
    for (const auto &set : sets) {
        for (const char *lang : { "zh_CN", "zh_TW", "ja", "uk" }) {
            QTest::addRow("%s %s", set.key, lang)
                << set.key << QString::fromLatin1(set.file) + lang + QStringLiteral(".xml");
        }
    }
}

void TestGeneratedAssets::setFilesHoldTheCompiledInRows()
{
    QFETCH(QString, key);
    QFETCH(QString, setFile);
    QString error;
    const QVector<SetRow> rows = setFileRows(programDir() + QLatin1Char('/') + setFile, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The compiled-in rows are chosen by set key alone, so the files of all four languages must
    // hold the same rows, explain texts included.
    QVERIFY(rows == compiledRows(key));
}

void TestGeneratedAssets::fontsAndCatalogues()
{
    // A missing file has size 0 in QFileInfo, so one check covers both missing and empty files.
    for (const char *path :
         { "Resources/BaseConfig/tovaneimiconfont.ttf", "Resources/BaseConfig/fonts.conf",
           "Resources/Language/IM_zh_CN.qm", "Resources/Language/IM_zh_TW.qm",
           "Resources/Language/IM_ja.qm", "Resources/Language/IM_uk.qm",
           "Resources/Language/qt_zh_CN.qm" })
        QVERIFY2(QFileInfo(programDir() + QLatin1Char('/') + QLatin1String(path)).size() > 0, path);
}

void TestGeneratedAssets::everyPictureHasALook_data()
{
    QTest::addColumn<QString>("look");
    // The path names the row, so a failure points straight to the picture whose look is wrong.
    for (const Picture &picture : qAsConst(m_pictures))
        QTest::newRow(qPrintable(picture.path)) << picture.look;
}

void TestGeneratedAssets::everyPictureHasALook()
{
    QFETCH(QString, look);
    // The expression is anchored at both ends, so the whole look must match: "avatar:8" passes,
    // while "avatar:9" and an empty look fail.
    QVERIFY2(kLook.match(look).hasMatch(), qPrintable(QStringLiteral("look \"%1\"").arg(look)));
}

// Every Material icon a picture or a glyph of the icon font is drawn from.
void TestGeneratedAssets::everyIconIsInTheMaterialFont_data()
{
    QTest::addColumn<QString>("icon");
    // Many pictures can share an icon, and the set keeps each name once, so every icon is tested
    // in a single row.
    QSet<QString> icons;
    // The look is cut down to the bare icon name: "icon:home@muted" loses its first five
    // characters and then everything from the "@" on, leaving "home".
    for (const Picture &picture : qAsConst(m_pictures)) {
        if (picture.look.startsWith(QLatin1String("icon:")))
            icons.insert(picture.look.mid(5).section(QLatin1Char('@'), 0, 0));
    }
    for (const Glyph &glyph : listedGlyphs()) {
        if (glyph.material != QLatin1String("-"))
            icons.insert(glyph.material);
    }
    QStringList sorted = icons.values();
    // A QSet has no fixed order; sorting keeps the row order the same from run to run.
    sorted.sort();
    for (const QString &icon : qAsConst(sorted))
        QTest::newRow(qPrintable(icon)) << icon;
}

void TestGeneratedAssets::everyIconIsInTheMaterialFont()
{
    QFETCH(QString, icon);
    // Static, so the CSS is parsed once for all rows and not again for each icon.
    static const QHash<QString, uint> codePoints = materialCodePoints();
    QVERIFY2(!codePoints.isEmpty(), qPrintable(kMaterialNames));
    QVERIFY2(codePoints.contains(icon), qPrintable(icon + QStringLiteral(" is not listed")));
    const QRawFont material(kMaterialFont, 24);
    // The CSS and the font are separate files, so a name listed in the first still has to be
    // present in the second.
    QVERIFY2(material.supportsCharacter(codePoints.value(icon)), qPrintable(icon));
}

void TestGeneratedAssets::presenceDotsDifferInHue_data()
{
    QTest::addColumn<QString>("theme");
    for (const char *theme : { "ThemeGreen", "ThemeBlue", "ThemeGrey", "Anniversary", "NewYear",
                               "LittleCat", "Taohua", "MediterraneanSea" })
        QTest::newRow(theme) << QString::fromLatin1(theme);
}

// Online, busy, away and offline read apart at 16 px by colour alone.
void TestGeneratedAssets::presenceDotsDifferInHue()
{
    QFETCH(QString, theme);
    const QStringList states = { "keOnline", "keBusy", "keAway", "keOffline" };
    QVector<qreal> hues;
    for (const QString &state : states) {
        const QString path = QStringLiteral("Resources/Images/MainWindow/%1_%2.png").arg(state, theme);
        const QImage dot(programDir() + QLatin1Char('/') + path);
        QCOMPARE(dot.size(), QSize(16, 16));
        qreal hue = 0, saturation = 0;
        QVERIFY2(meanHue(dot, &hue, &saturation), qPrintable(path));
        // This has to pass before the hue is used, since the hue of a grey dot means nothing and
        // could differ from the others by chance.
        QVERIFY2(saturation > 0.1, qPrintable(path + QStringLiteral(" is grey")));
        hues.append(hue);
    }
    // Each pair is compared once, six pairs for the four states.
    for (int i = 0; i < hues.size(); ++i) {
        for (int j = i + 1; j < hues.size(); ++j) {
            // Hues lie on a circle, so the shorter way round counts. For 350 and 10 the plain
            // difference is 340 and the distance 360 - 340 = 20, which is below the limit of 25.
            const qreal apart = qMin(qAbs(hues[i] - hues[j]), 360 - qAbs(hues[i] - hues[j]));
            QVERIFY2(apart >= 25, qPrintable(QStringLiteral("%1 and %2: hues %3 and %4")
                                                 .arg(states[i], states[j])
                                                 .arg(hues[i])
                                                 .arg(hues[j])));
        }
    }
}

void TestGeneratedAssets::glyphsOfDifferentMeaningsDiffer_data()
{
    QTest::addColumn<uint>("codePoint");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("material");
    for (const Glyph &glyph : listedGlyphs()) {
        // Code point and name together form the row name, so two rows with the same glyph name
        // stay distinguishable.
        QTest::addRow("U+%X %s", glyph.codePoint, qPrintable(glyph.name))
            << glyph.codePoint << glyph.name << glyph.material;
    }
}

// A glyph with a known meaning carries the Material outline it names; no two
// glyphs of different meanings share an outline.
void TestGeneratedAssets::glyphsOfDifferentMeaningsDiffer()
{
    QFETCH(uint, codePoint);
    QFETCH(QString, name);
    QFETCH(QString, material);
    // Both fonts are loaded at 100 pixels per em, so the 1 pixel tolerance below is one hundredth
    // of the em.
    const int pixels = 100;
    const QRawFont font(TestSupport::resourcesDir() + QStringLiteral("/BaseConfig/tovaneimiconfont.ttf"),
                        pixels);
    QVERIFY(font.isValid());
    const QPainterPath outline = glyphPath(font, codePoint);
    QVERIFY2(!outline.isEmpty(), qPrintable(name));
    for (const Glyph &other : listedGlyphs()) {
        // Skips the glyph itself and its other forms: a selected or title-bar form may share the
        // outline of the plain one.
        if (other.codePoint == codePoint || meaningOf(other.name) == meaningOf(name))
            continue;
        QVERIFY2(glyphPath(font, other.codePoint) != outline,
                 qPrintable(name + QStringLiteral(" looks like ") + other.name));
    }
    // A drawn shape names no Material icon, so there is nothing more to compare it with.
    if (material == QLatin1String("-"))
        return;
    // The Material em square lies on ours with its baseline 0.2 em lower.
    static const QHash<QString, uint> codePoints = materialCodePoints();
    const QRawFont source(kMaterialFont, pixels);
    // Qt's y axis points down, so moving the Material outline by 0.2 * 100 = 20 pixels lowers it
    // to where the icon font has it.
    const QRectF expected
        = glyphPath(source, codePoints.value(material)).boundingRect().translated(0, 0.2 * pixels);
    const QRectF drawn = outline.boundingRect();
    // Position and size of the two bounding boxes are compared, each within a pixel. Exact
    // equality would be too strict for outlines that come from two different font files.
    QVERIFY2(qAbs(drawn.left() - expected.left()) < 1 && qAbs(drawn.top() - expected.top()) < 1
                 && qAbs(drawn.width() - expected.width()) < 1
                 && qAbs(drawn.height() - expected.height()) < 1,
             qPrintable(name + QStringLiteral(" is not the outline of ") + material));
}

// QRawFont and the image classes need a GUI application, but no widget is created here, so
// QGuiApplication is enough.
TOVANE_TEST_MAIN(TestGeneratedAssets, QGuiApplication)
#include "tst_generated_assets.moc"
