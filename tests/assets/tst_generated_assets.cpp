#include "constants/builtinemoticontables.h"
#include "json/jsonaccess.h"
#include "testmain.h"
#include "tovaneassets.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QImageReader>
#include <QMovie>
#include <QProcess>

#include <json/value.h>

namespace {

struct Picture
{
    QString path; // relative to the program folder
    QSize size;
    QByteArray format;
    int frames = 1;
    QString prefix;
};

// Every picture the tables list, expanded as the generator expands them.
QVector<Picture> listedPictures(QString *error)
{
    QProcess lister;
    lister.start(QStringLiteral(ASSET_PYTHON),
                 { QStringLiteral(SOURCE_DIR "/tools/gen-pictures"), QStringLiteral("--table"),
                   QStringLiteral(SOURCE_DIR "/data/assets/pictures.tsv"),
                   QStringLiteral("--values"),
                   QStringLiteral(SOURCE_DIR "/data/assets/picture-values.tsv"),
                   QStringLiteral("--extra"), QStringLiteral(ASSETS_WORK_DIR "/emoticon-pictures.tsv"),
                   QStringLiteral("--list-all") });
    QVector<Picture> pictures;
    if (!lister.waitForFinished(60000) || lister.exitCode() != 0) {
        *error = QString::fromUtf8(lister.readAllStandardError());
        return pictures;
    }
    for (const QByteArray &line : lister.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() < 5)
            continue;
        const QList<QByteArray> size = fields.at(1).split('x');
        pictures.append({ QString::fromUtf8(fields.at(0)),
                          QSize(size.value(0).toInt(), size.value(1).toInt()), fields.at(2),
                          fields.at(3).toInt(), QString::fromUtf8(fields.at(4)) });
    }
    return pictures;
}

QString programDir()
{
    return QDir(TestSupport::resourcesDir() + QStringLiteral("/..")).absolutePath();
}

struct SetRow
{
    QString shortcut, image, showimage, explain;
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
        if (!row.image.isEmpty())
            rows.append(row);
    }
    return rows;
}

} // namespace

class TestGeneratedAssets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyListedPictureOpens();
    void themePicturesForEveryTheme();
    void setPicturesLieInTheirSetFolders();
    void setFilesHoldTheCompiledInRows_data();
    void setFilesHoldTheCompiledInRows();
    void fontsAndCatalogues();

private:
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
            QCOMPARE(reader.format(), picture.format == "jpg" ? QByteArray("jpeg") : picture.format);
            QCOMPARE(reader.size(), picture.size);
            QVERIFY2(!reader.read().isNull(), qPrintable(place));
            if (picture.frames > 1) {
                QMovie movie(place);
                QVERIFY2(movie.isValid(), qPrintable(place));
                QCOMPARE(movie.frameCount(), picture.frames);
            }
        }
    }
    QVERIFY(compiledIn > 0);
    // The guide shows only when its folder has pictures; none ship.
    QVERIFY(QDir(programDir() + QStringLiteral("/Resources/images/GuideWidget"))
                .entryList({ QStringLiteral("*.png") }, QDir::Files)
                .isEmpty());
}

void TestGeneratedAssets::themePicturesForEveryTheme()
{
    const QStringList themes = { "ThemeGreen", "ThemeBlue", "ThemeGrey", "Anniversary",
                                 "NewYear", "LittleCat", "Taohua", "MediterraneanSea" };
    const QStringList icons = { "icon_message", "icon_message_hover", "icon_contact",
                                "icon_contact_hover", "icon_appmanage", "icon_appmanage_hover",
                                "icon_dynamic", "icon_dynamic_hover", "icon_appNew",
                                "icon_appNew_hover", "bg_preview" };
    for (const QString &theme : themes) {
        for (const QString &icon : icons) {
            const QString path = QStringLiteral("Resources/NewThemes/%1/%2.png").arg(theme, icon);
            QVERIFY2(!QImage(QStringLiteral(":/MainWindow/") + path).isNull(), qPrintable(path));
            QVERIFY2(!QImage(path).isNull(), qPrintable(path));
        }
    }
}

void TestGeneratedAssets::setPicturesLieInTheirSetFolders()
{
    for (const QString &key : BuiltinEmoticonTables::setKeys()) {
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
    QVERIFY(rows == compiledRows(key));
}

void TestGeneratedAssets::fontsAndCatalogues()
{
    for (const char *path :
         { "Resources/BaseConfig/tovaneimiconfont.ttf", "Resources/BaseConfig/fonts.conf",
           "Resources/Language/IM_zh_CN.qm", "Resources/Language/IM_zh_TW.qm",
           "Resources/Language/IM_ja.qm", "Resources/Language/IM_uk.qm",
           "Resources/Language/qt_zh_CN.qm" })
        QVERIFY2(QFileInfo(programDir() + QLatin1Char('/') + QLatin1String(path)).size() > 0, path);
}

TOVANE_TEST_MAIN(TestGeneratedAssets, QGuiApplication)
#include "tst_generated_assets.moc"
