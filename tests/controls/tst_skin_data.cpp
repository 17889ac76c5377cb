// The theme and bubble lists as the loader thread publishes them, from the
// compiled-in theme files and the bubble files of the program folder, and
// from fixture files for the missing, broken and odd-shaped cases.
#include "controlstestkit.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "records/account/bubblepackdata.h"
#include "records/account/sysuidata.h"
#include "skinchange/cloaddefaultdatathread.h"
#include "testmain.h"
#include "tovaneassets.h"

#include <QDir>
#include <QFile>
#include <QPointer>

using Field = QString SysUIData::*;
// Lets a pointer to a QString member of SysUIData travel in a test column, so one test body can
// read whichever field a row names with record.*field.
Q_DECLARE_METATYPE(Field)

namespace {

// Three built-in colour themes come first, then the five entries of the theme file. The order is
// compared too, and it is the same for each language tested below.
const QStringList kZhCnOrder { "ThemeGreen", "ThemeBlue", "ThemeGrey", "Anniversary",
                               "NewYear",    "LittleCat", "Taohua",    "MediterraneanSea" };

// An unknown name gives a default-constructed record whose fields may look like a valid empty
// result, so callers first check that the theme is there.
SysUIData themeNamed(const QString &name)
{
    for (const SysUIData &theme : CommonFun::getSkinList()) {
        if (theme.themeName == name)
            return theme;
    }
    return SysUIData();
}

// Keeps the published order, duplicates and empty names; the fixture with an entry that is not an
// object relies on the empty name being listed.
QStringList themeNames()
{
    QStringList names;
    for (const SysUIData &theme : CommonFun::getSkinList())
        names << theme.themeName;
    return names;
}

// The file is closed when this function returns, so its bytes are written out before a loader
// starts. A failed QVERIFY leaves only this helper: the test is marked as failed, but the caller
// carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// One theme entry of a fixture theme file, with the keys a test gives.
QByteArray themeFile(const QByteArray &entries)
{
    // The entries are pasted in as raw text, which lets a row pass something that is no object.
    // "[1,2]" becomes a single array inside the outer array, not two entries.
    return "{\"theme-configs\":{\"theme-config\":[" + entries + "]}}";
}

} // namespace

class TestSkinData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void zhCnThemesAndPacks();
    void derivedFields_data();
    void derivedFields();
    void languageFiles_data();
    void languageFiles();
    void unknownLanguagePublishesNothing();
    void themeFixtures_data();
    void themeFixtures();
    void bubbleFixtures_data();
    void bubbleFixtures();
    void readersSeeWholeLists();

private:
    // Runs a loader to its end; the fixture folders replace the real ones
    // when given.
    void runLoader(const QString &themeFolder = QString(), const QString &bubbleFolder = QString());
    // Gives the directory for the current test function and data row.
    QString fixtureDir();

    // Holds the lists that the loader replaces; set up anew for each data row.
    std::shared_ptr<AppContext> m_context;
};

void TestSkinData::initTestCase()
{
    // Qt Test calls this once, ahead of the first init(), so it has run before a loader starts.
    TovaneAssets::initialise();
}

void TestSkinData::init()
{
    m_context = ControlsTestKit::installContext();
    // The language picks the files to load, for example SkinTheme_zh_CN.json and
    // Bubbles_zh_CN.xml. Tests for other languages override it before they run the loader.
    ControlsTestKit::setLanguage(QStringLiteral("zh_CN"));
    // A list a loader that publishes nothing leaves in place.
    SysUIData marker;
    marker.themeName = QStringLiteral("marker");
    BubblePackData markerPack;
    markerPack.packId = QStringLiteral("marker");
    // Each list starts with exactly one entry. readersSeeWholeLists() depends on that size to tell
    // the old lists from the loaded ones, which have 8 and 7 entries.
    m_context->setSkinList({ marker });
    m_context->setBubblePackList({ markerPack });
}

void TestSkinData::cleanup()
{
    m_context.reset();
}

QString TestSkinData::fixtureDir()
{
    // Joins function name and row tag, so every row has a name of its own and the "missing file"
    // rows do not find a file written by another row. Without a data row the tag is null and adds
    // nothing.
    return TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentTestFunction())
                                    + QString::fromLatin1(QTest::currentDataTag()));
}

void TestSkinData::runLoader(const QString &themeFolder, const QString &bubbleFolder)
{
    // The loader deletes itself after it finishes, so nothing here does; the QPointer turns null
    // when that happens.
    QPointer<CLoadDefaultDataThread> loader = new CLoadDefaultDataThread;
    // Both folders are set together, and only the theme folder is tested: a bubble folder given
    // alone would be ignored.
    if (!themeFolder.isEmpty())
        loader->setDataFolders(themeFolder, bubbleFolder);
    loader->start();
    // The GUI thread handles no event meanwhile: the lists come from the
    // loader's own thread.
    QVERIFY(loader->wait(30000));
    // The thread has ended, but its object is still there, because the deferred deletion needs the
    // event loop that wait() does not run.
    QVERIFY(!loader.isNull());
    // Handles events until the deletion has happened, so no loader is left over for the next test.
    QTRY_VERIFY(loader.isNull());
}

void TestSkinData::zhCnThemesAndPacks()
{
    runLoader();
    QCOMPARE(themeNames(), kZhCnOrder);
    const QList<SysUIData> themes = CommonFun::getSkinList();
    QStringList personalityNames;
    for (const SysUIData &theme : themes) {
        // The flag separates entries of the theme file from the built-in colour themes: false for
        // "ThemeGreen", true for "Taohua".
        QCOMPARE(theme.skinFlag2, !theme.themeName.startsWith(QLatin1String("Theme")));
        if (theme.skinFlag2)
            personalityNames << theme.themeTitle;
    }
    QCOMPARE(personalityNames, QStringList({ "司庆", "牛气冲天", "小猫", "桃花源", "地中海" }));

    const QList<BubblePackData> packs = CommonFun::getBubblePackList();
    QStringList packIds;
    for (const BubblePackData &pack : packs)
        packIds << pack.packId;
    // ThemeGrey has no pack, so positions differ between the lists: LittleCat is at 4 here but at
    // 5 among the themes.
    QCOMPARE(packIds,
             QStringList({ "ThemeGreen", "ThemeBlue", "Anniversary", "NewYear", "LittleCat",
                           "Taohua", "MediterraneanSea" }));
    const BubblePackData &cat = packs.at(4);
    QCOMPARE(cat.leftImage, QStringLiteral("images/Bubbles/bg_chat_xiaomao_left_24_16_18_32.png"));
    QCOMPARE(cat.leftPadding, QStringLiteral("24px 11px 17px 25px"));
    QCOMPARE(cat.rightImage, QStringLiteral("images/Bubbles/bg_chat_xiaomao_right_8_40_33_17.png"));
    QCOMPARE(cat.rightPadding, QStringLiteral("13px 22px 15px 15px"));
    QCOMPARE(cat.packText1, QStringLiteral("Resources/NewBubbles/LittleCat/bg_preview.png"));
    QCOMPARE(cat.packText2, QStringLiteral("小猫"));
    // A pack can lack padding; it then reads as an empty string.
    QCOMPARE(packs.at(0).leftPadding, QString());
    // Every picture the lists name is there.
    for (const BubblePackData &pack : packs) {
        // The paths are relative, so they resolve against the working directory, which must be the
        // one that holds "images" and "Resources". An empty path would fail as well, so each pack
        // needs all three pictures.
        for (const QString &path : { pack.leftImage, pack.rightImage, pack.packText1 })
            QVERIFY2(QFile::exists(path), qPrintable(path));
    }
    for (const SysUIData &theme : themes)
        QVERIFY2(QFile::exists(theme.previewImage), qPrintable(theme.previewImage));
}

void TestSkinData::derivedFields_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<Field>("field");
    QTest::addColumn<QString>("expected");
    const QString root = QStringLiteral(":/MainWindow/Resources/NewThemes/");
    // Spares the rows the conversions. Theme names go through fromLatin1() and so have to stay
    // plain ASCII.
    const auto row = [](const char *name, const char *theme, Field field, const QString &value) {
        QTest::newRow(name) << QString::fromLatin1(theme) << field << value;
    };
    // The left side is filled from one of two fields. LittleCat leaves the background empty and
    // tiles a pattern, while Taohua below sets a fixed background and leaves the pattern empty.
    row("LittleCat left background", "LittleCat", &SysUIData::skinText20, "");
    row("LittleCat left pattern", "LittleCat", &SysUIData::skinText21,
        "background:url(" + root + "LittleCat/bg_left.png) repeat;");
    row("Taohua left background", "Taohua", &SysUIData::skinText20,
        "background-image:url(" + root
            + "Taohua/bg_left.png);background-attachment:fixed;background-position:bottom;"
              "background-repeat:no-repeat;");
    row("Taohua no pattern", "Taohua", &SysUIData::skinText21, "");
    // The value ends at the folder's slash with no file name after it, unlike the Anniversary row
    // that follows.
    row("MediterraneanSea chat pattern is the folder", "MediterraneanSea", &SysUIData::skinText23,
        root + "MediterraneanSea/");
    row("Anniversary chat pattern", "Anniversary", &SysUIData::skinText23,
        root + "Anniversary/bg_chat_pattern.png");
    row("Anniversary mask", "Anniversary", &SysUIData::skinText14, "247,247,247,255");
    row("NewYear mask", "NewYear", &SysUIData::skinText14, "255,255,255,200");
    row("Anniversary icon colour emptied", "Anniversary", &SysUIData::color15, "");
    row("Anniversary icon press colour emptied", "Anniversary", &SysUIData::color16, "");
    row("MediterraneanSea icon colour", "MediterraneanSea", &SysUIData::color15, "#b5ddff");
    row("NewYear title colour", "NewYear", &SysUIData::color17, "#ffffff");
    // One theme colour is copied into several slots; this row and the next five check the same
    // #f4a01a in each of them.
    row("theme colour", "Anniversary", &SysUIData::color4, "#f4a01a");
    row("theme colour in slot 44", "Anniversary", &SysUIData::color44, "#f4a01a");
    row("theme colour in slot 49", "Anniversary", &SysUIData::color49, "#f4a01a");
    row("theme colour in slot 50", "Anniversary", &SysUIData::color50, "#f4a01a");
    row("theme colour in slot 54", "Anniversary", &SysUIData::color54, "#f4a01a");
    row("theme colour in slot 61", "Anniversary", &SysUIData::color61, "#f4a01a");
    row("theme name", "LittleCat", &SysUIData::themeName, "LittleCat");
    row("bubble pack id", "LittleCat", &SysUIData::iconThemeName, "LittleCat");
    row("preview", "Taohua", &SysUIData::previewImage, root + "Taohua/bg_preview.png");
    row("work-bench icon", "Taohua", &SysUIData::iconAppNew, root + "Taohua/icon_appmanage.png");
    row("secondary theme colour kept empty", "NewYear", &SysUIData::skinText5, "");
    // This row and the two after it cover fields that keep a value though other fields are
    // overwritten. themeFixtures() finds the same #e0e0e0 in an entry that has just an id and a
    // name.
    row("button border kept", "NewYear", &SysUIData::color42, "#e0e0e0");
    row("tab text kept", "NewYear", &SysUIData::color53, "#7c7c7c");
    row("check-box kept", "NewYear", &SysUIData::checkBoxCheckedStyle,
        "QCheckBox::indicator:checked {border-image: "
        "url(Resources/images/icon/btn_checkbox_pressed.png);}");
    row("Anniversary left padding", "Anniversary", &SysUIData::leftBubblePadding,
        "0px 0px 0px 0px");
    // Negative paddings have to come through as written, without being clamped to zero.
    row("NewYear left padding", "NewYear", &SysUIData::leftBubblePadding, "-1px 7px -12px 1px");
    // The four numbers after the url are the same as those in the picture's file name.
    row("NewYear left bubble", "NewYear", &SysUIData::leftBubbleImage,
        "url(images/Bubbles/bg_chat_newyear_left_22_20_27_24.png) 22 20 27 24 fill stretch "
        "stretch");
    row("NewYear right margin", "NewYear", &SysUIData::rightBubbleMargin, "19px 20px 18px 40px");
    row("NewYear right padding", "NewYear", &SysUIData::rightBubblePadding, "-1px 4px 0px -18px");
}

void TestSkinData::derivedFields()
{
    QFETCH(QString, theme);
    QFETCH(Field, field);
    QFETCH(QString, expected);
    runLoader();
    const SysUIData record = themeNamed(theme);
    // Without this check, a missing theme would yield an empty record and the rows that expect an
    // empty string would pass.
    QVERIFY(!record.isEmpty());
    QCOMPARE(record.*field, expected);
}

void TestSkinData::languageFiles_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<Field>("field");
    QTest::addColumn<QString>("expected");
    // The translated name of the LittleCat pack shows that the bubble file follows the language as
    // well as the theme file.
    QTest::addColumn<QString>("littleCatPack");
    const QString root = QStringLiteral(":/MainWindow/Resources/NewThemes/");
    // In this language LittleCat tiles its picture through the background field; in zh_CN the same
    // theme uses the pattern field. The next row checks that the pattern is then empty.
    QTest::newRow("zh_TW background")
        << "zh_TW"
        << "LittleCat" << &SysUIData::skinText20
        << "background-image:url(" + root + "LittleCat/bg_left.png);background-repeat:repeat;"
        << "小貓";
    QTest::newRow("zh_TW no pattern") << "zh_TW"
                                      << "LittleCat" << &SysUIData::skinText21 << ""
                                      << "小貓";
    QTest::newRow("zh_TW name") << "zh_TW"
                                << "Anniversary" << &SysUIData::themeTitle << "司慶"
                                << "小貓";
    // The files differ in more than translated names: this colour is #ea8613 for ja and uk but
    // #ffffff for zh_CN.
    QTest::newRow("ja title colour") << "ja"
                                     << "NewYear" << &SysUIData::color17 << "#ea8613"
                                     << "子猫";
    QTest::newRow("uk title colour") << "uk"
                                     << "NewYear" << &SysUIData::color17 << "#ea8613"
                                     << "kitten";
    QTest::newRow("uk name") << "uk"
                             << "LittleCat" << &SysUIData::themeTitle << "kitten"
                             << "kitten";
    QTest::newRow("zh_CN title colour") << "zh_CN"
                                        << "NewYear" << &SysUIData::color17 << "#ffffff"
                                        << "小猫";
}

void TestSkinData::languageFiles()
{
    QFETCH(QString, language);
    QFETCH(QString, theme);
    QFETCH(Field, field);
    QFETCH(QString, expected);
    QFETCH(QString, littleCatPack);
    // Replaces the zh_CN set by init(), and has to come before the loader starts.
    ControlsTestKit::setLanguage(language);
    runLoader();
    // Theme ids and their order are not translated. This also guards the lookup below, which would
    // otherwise hand back an empty record.
    QCOMPARE(themeNames(), kZhCnOrder);
    QCOMPARE(themeNamed(theme).*field, expected);
    const QList<BubblePackData> packs = CommonFun::getBubblePackList();
    // Checked before at(4), which needs at least five packs.
    QCOMPARE(packs.size(), 7);
    QCOMPARE(packs.at(4).packText2, littleCatPack);
}

void TestSkinData::unknownLanguagePublishesNothing()
{
    // For a language without files the loader still runs to its end and deletes itself, but both
    // lists keep their marker entries.
    ControlsTestKit::setLanguage(QStringLiteral("fr"));
    runLoader();
    QCOMPARE(themeNames(), QStringList { "marker" });
    QCOMPARE(CommonFun::getBubblePackList().size(), 1);
    QCOMPARE(CommonFun::getBubblePackList().first().packId, QStringLiteral("marker"));
}

void TestSkinData::themeFixtures_data()
{
    QTest::addColumn<QByteArray>("fileBytes"); // null: no file
    QTest::addColumn<QStringList>("names"); // the published list; "marker": none
    QTest::addColumn<QString>("checkedTitle"); // the last theme's title
    // What remains when the theme file exists but yields no entries: the built-in themes are
    // published without it.
    const QStringList colours { "ThemeGreen", "ThemeBlue", "ThemeGrey" };
    const QByteArray cat = "{\"PackID\":\"Cat\",\"PackName\":\"kitty\"}";
    // A missing file differs from an unusable one: nothing is published and the marker stays,
    // while the broken files below still give the three colour themes.
    QTest::newRow("missing file") << QByteArray() << QStringList { "marker" } << QString();
    QTest::newRow("not JSON") << QByteArray("{\"theme-configs\":") << colours << QString();
    // An empty but non-null byte array, so a file of zero bytes is written. QByteArray() in the
    // first row is null and writes none.
    QTest::newRow("empty file") << QByteArray("") << colours << QString();
    // The three leading bytes are the UTF-8 mark; they must be skipped, so the Cat entry is read
    // as usual.
    QTest::newRow("byte-order mark")
        << "\xEF\xBB\xBF" + themeFile(cat) << colours + QStringList { "Cat" } << "kitty";
    // A byte that is not UTF-8 makes the file unreadable rather than a
    // theme with replacement characters in its names and paths.
    QTest::newRow("not UTF-8")
        << themeFile("{\"PackID\":\"Cat\",\"PackName\":\"kit\xFFty\"}") << colours
        << QString();
    // A value of the wrong kind empties that one field and keeps the entry. The number in the next
    // row is likewise not turned into the text "7".
    QTest::newRow("leaf holding an object")
        << themeFile("{\"PackID\":\"Cat\",\"PackName\":{\"text\":\"kitty\"}}")
        << colours + QStringList { "Cat" } << "";
    QTest::newRow("leaf holding a number") << themeFile("{\"PackID\":\"Cat\",\"PackName\":7}")
                                           << colours + QStringList { "Cat" } << "";
    // The inner array counts as one entry and is published with an empty name and title.
    QTest::newRow("entry not an object")
        << themeFile("[1,2]") << colours + QStringList { "" } << "";
    // An object in place of the list gives no entries, even though a well-formed theme sits inside
    // it.
    QTest::newRow("array is an object")
        << QByteArray("{\"theme-configs\":{\"theme-config\":{\"a\":" + cat + "}}}") << colours
        << QString();
    QTest::newRow("root is an array") << QByteArray("[" + cat + "]") << colours << QString();
}

void TestSkinData::themeFixtures()
{
    QFETCH(QByteArray, fileBytes);
    QFETCH(QStringList, names);
    QFETCH(QString, checkedTitle);
    const QString dir = fixtureDir();
    // Tests for null and not for empty, because the empty file must still be written.
    if (!fileBytes.isNull())
        writeFile(dir + QStringLiteral("/SkinTheme_zh_CN.json"), fileBytes);
    // The folder holds no bubble file, so these rows also show that themes are published without
    // one.
    runLoader(dir, dir);
    QCOMPARE(themeNames(), names);
    // More than three names means the file added an entry. With fewer, the last theme is a
    // built-in one or the marker, and the checks below do not apply.
    if (names.size() > 3) {
        const SysUIData last = CommonFun::getSkinList().last();
        QCOMPARE(last.themeTitle, checkedTitle);
        QVERIFY(last.skinFlag2);
        // Every personality field is overwritten: absent keys empty them.
        QCOMPARE(last.color8, QString());
        // Unlike color8, this field keeps a value although the entry has no key for it.
        QCOMPARE(last.color42, QStringLiteral("#e0e0e0"));
    }
}

void TestSkinData::bubbleFixtures_data()
{
    QTest::addColumn<QByteArray>("fileBytes"); // null: no file
    QTest::addColumn<QStringList>("packs"); // "id|left|leftMargin|right|preview|name"
    // Five bars separate six fields, so this is a pack with an id and nothing else.
    QTest::newRow("missing file") << QByteArray() << QStringList { "marker|||||" };
    // A file that cannot be parsed leaves the old list in place, unlike a broken theme file, which
    // still publishes the colour themes.
    QTest::newRow("not XML") << QByteArray("<Packs><Pack>") << QStringList { "marker|||||" };
    // Read on the loader thread: refused before the DOM parser could overflow its stack.
    QTest::newRow("nested 60,000 deep")
        << "<Packs><P PackID=\"a\">" + QByteArray("<x>").repeated(60000)
            + QByteArray("</x>").repeated(60000) + "</P></Packs>"
        << QStringList { "marker|||||" };
    // Valid XML without packs is a result of its own: an empty list replaces the marker.
    QTest::newRow("no packs") << QByteArray("<Packs/>") << QStringList();
    // With no preview element the preview path stays empty instead of naming just the folder.
    QTest::newRow("no preview") << QByteArray(
        "<Packs><P PackID=\"a\" PackName=\"A\"><LeftChatBubble mainfile=\"l.png\" "
        "margin=\"1px 2px 3px 4px\"/></P></Packs>")
                                << QStringList { "a|images/Bubbles/l.png|1px 2px 3px 4px|||A" };
    // Text, comments and processing instructions are skipped, and so are unknown or lower-case
    // tags. Of two right bubbles the last one wins, giving r2.png. Packs are recognised by
    // position and not by tag, so Q counts like P. The preview path includes the pack id: "b" and
    // "p.png" give Resources/NewBubbles/b/p.png.
    QTest::newRow("odd children")
        << QByteArray("<Packs>text<!-- note --><P PackID=\"b\"><?pi x?>words"
                      "<RightChatBubble mainfile=\"r1.png\"/><RightChatBubble mainfile=\"r2.png\"/>"
                      "<leftchatbubble mainfile=\"lower.png\"/><Other mainfile=\"o.png\"/>"
                      "<PreviewBG mainfile=\"p.png\"/></P><Q PackID=\"c\"/></Packs>")
        << QStringList { "b|||images/Bubbles/r2.png|Resources/NewBubbles/b/p.png|", "c|||||" };
}

void TestSkinData::bubbleFixtures()
{
    QFETCH(QByteArray, fileBytes);
    QFETCH(QStringList, packs);
    const QString dir = fixtureDir();
    if (!fileBytes.isNull())
        writeFile(dir + QStringLiteral("/Bubbles_zh_CN.xml"), fileBytes);
    runLoader(dir, dir);
    QStringList found;
    // Flattens each pack to one string in the order given at the "packs" column, so a failure
    // shows the whole pack. The right padding is not part of it.
    for (const BubblePackData &pack : CommonFun::getBubblePackList())
        found << QStringList { pack.packId,     pack.leftImage, pack.leftPadding,
                               pack.rightImage, pack.packText1, pack.packText2 }
                     .join(QLatin1Char('|'));
    QCOMPARE(found, packs);
}

// The GUI thread reads the lists while the loader publishes: every read is
// a whole list, the old one or the new one.
void TestSkinData::readersSeeWholeLists()
{
    // runLoader() is of no use here, as it blocks this thread until the loader has finished.
    QPointer<CLoadDefaultDataThread> loader = new CLoadDefaultDataThread;
    loader->start();
    int reads = 0;
    // The second condition forces at least one read even if the loader is already done. No events
    // are handled in the loop, so the deferred deletion cannot take the loader away while
    // isFinished() is called.
    while (!loader->isFinished() || reads == 0) {
        const int themes = CommonFun::getSkinList().size();
        const int packs = CommonFun::getBubblePackList().size();
        // The lists are read one after the other and may be published apart, so 8 themes with 1
        // pack is accepted. A count in between, such as 3 themes, would be a half-filled list.
        QVERIFY2((themes == 1 || themes == 8) && (packs == 1 || packs == 7),
                 qPrintable(QStringLiteral("%1 themes, %2 packs").arg(themes).arg(packs)));
        ++reads;
    }
    QCOMPARE(CommonFun::getSkinList().size(), 8);
    // Events are handled again from here, which lets the loader delete itself before the test
    // ends.
    QTRY_VERIFY(loader.isNull());
}

// No widgets are created here, so a QGuiApplication is enough.
TOVANE_TEST_MAIN(TestSkinData, QGuiApplication)

#include "tst_skin_data.moc"
