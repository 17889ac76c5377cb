/*
 * Tests the static getters and setters of UserConfig against the ini file named by the current
 * user's record. init() gives each case a new fixture and a record pointing at a path of its own,
 * and cleanup() drops the fixture. Most setter cases call the setter, wait for the fixture's
 * writer, then check what the getter returns and, for single keys, the exact text in the file. The
 * remaining cases cover missing keys, values written into the file by hand, setters that must not
 * depend on the writer's thread, and a record with no path or no record at all.
 */
#include "configsupport/configfixture.h"
#include "core/commonfun.h"
#include "settings/cmodifyconfigfile.h"
#include "settings/userconfig.h"
#include "settings/usersettingdata.h"
#include "testmain.h"

#include <QSemaphore>
#include <QStandardPaths>

#include <memory>

using Setter = std::function<void()>;
using Getter = std::function<QVariant()>;
// Lets the calls be stored in test data columns and fetched again with QFETCH.
Q_DECLARE_METATYPE(Setter)
Q_DECLARE_METATYPE(Getter)

using IniText::base64;

namespace {

// The two names sit on either side of the length limit: 50 characters are kept as they are, while
// 51 are replaced by kDefaultFamily, both when set and when read from a file.
const QString kFamily50 = QString(50, QLatin1Char('f'));
const QString kFamily51 = QString(51, QLatin1Char('f'));
const QString kDefaultFamily = QStringLiteral("微软雅黑");

} // namespace

class TestUserConfig : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void everyKey_data();
    void everyKey();
    void absentKeys_data();
    void absentKeys();
    void flagsAreOnlyTheTextOne();
    void emptyListKeysAreEmptyLists();
    void synchronousSettersAreVisibleAtOnceFromAnotherThread();
    void nothingIsWrittenBeforeAUserIsLoaded();

private:
    // Reads the record at the time of the call, so it returns an empty path once a test has
    // cleared strNewConfigIni.
    QString configFile() const { return m_record.strNewConfigIni; }

    std::unique_ptr<ConfigFixture> m_fixture;
    // The fixture's context is given this object's address, so it must outlive the fixture. As the
    // later member it would be destroyed first, but cleanup() has already reset the fixture by
    // then.
    UserSettingData m_record;
};

void TestUserConfig::init()
{
    m_fixture = std::make_unique<ConfigFixture>();
    // Starts from a blank record because nothingIsWrittenBeforeAUserIsLoaded() clears the path in
    // this shared member.
    m_record = UserSettingData();
    // The function name and row tag together keep rows apart, for example "everyKey" plus
    // "/SkinSetting/SkinName". A test without rows has a null tag, which adds nothing. The file
    // itself is not created here, which absentKeys() relies on.
    m_record.strNewConfigIni
        = TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentTestFunction())
                                   + QString::fromLatin1(QTest::currentDataTag()))
        + QStringLiteral("/u1/newConfig.ini");
    // Tests may change m_record after this call and expect UserConfig to notice, as when the path
    // is cleared later.
    m_fixture->context().setUserSettings(&m_record);
}

void TestUserConfig::cleanup()
{
    // Without this, the assignment in init() would build the next fixture while the old one was
    // still alive.
    m_fixture.reset();
}

void TestUserConfig::everyKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<Setter>("set");
    QTest::addColumn<Getter>("get");
    QTest::addColumn<QVariant>("value"); // what the getter returns afterwards
    QTest::addColumn<QString>("stored"); // the text in the file

    using U = UserConfig;
    // The getter and setter are passed as functions because QTest runs this method before init()
    // has made the fixture; everyKey() calls them later. The parameter types turn the lambdas into
    // Setter and Getter, which the columns require. The key also serves as the row's tag.
    const auto row = [](const char *key, Setter set, Getter get, const QVariant &value,
                        const QString &stored) {
        QTest::newRow(key) << QString::fromLatin1(key) << set << get << value << stored;
    };
    // Whole groups of three bytes, so Qt stores the Base64 texts unquoted.
    const QString reply = QStringLiteral("我在开会, back at 10");
    // Both texts are 12 bytes in UTF-8, since four Chinese characters take 3 bytes each, and so
    // give 16 Base64 characters with no "=" padding. A text of another length could bring in an
    // "=", which QSettings puts in quotes, and the stored text would no longer match.
    const QStringList replies { QStringLiteral("稍后回复"), QStringLiteral("in a meeting") };
    // Items are encoded one by one and then joined, so a comma inside a reply can't be taken for a
    // separator.
    const QString repliesStored = base64(replies.at(0)) + ", " + base64(replies.at(1));
    const QString desk = QStringLiteral("/home/u/Desktop/sub dir");

    // clang-format off
    row("/LiveSetting/GiftEffectSwitch", [] { U::setLiveGiftEffectSwitch(false); }, [] { return QVariant(U::getLiveGiftEffectSwitch()); }, false, "0");
    // Flags are stored in two forms, "1" or "0" here and "true" or "false" in the next row. The
    // form belongs to the key, not to its section: under SkinSetting, BPaintPic uses the words and
    // SkinWidgetOpen the digits.
    row("/Activity/ActivityWidgetOpen", [] { U::setActivityActivityWidgetOpen(true); }, [] { return QVariant(U::getActivityActivityWidgetOpen()); }, true, "1");
    row("/agentChatFontSetting/isbold", [] { U::setAgentChatFontIsbold(true); }, [] { return QVariant(U::getAgentChatFontIsbold()); }, true, "true");
    row("/agentChatFontSetting/textcolor", [] { U::setAgentChatFontTextcolor("#112233"); }, [] { return QVariant(U::getAgentChatFontTextcolor()); }, "#112233", "#112233");
    // The setter gets 51 characters and the default family is what reaches the file, so the
    // over-long name is not stored at all.
    row("/agentChatFontSetting/fontfamily", [] { U::setAgentChatFontFontfamily(kFamily51); }, [] { return QVariant(U::getAgentChatFontFontfamily()); }, kDefaultFamily, kDefaultFamily);
    row("/agentChatFontSetting/isitalic", [] { U::setAgentChatFontIsitalic(true); }, [] { return QVariant(U::getAgentChatFontIsitalic()); }, true, "true");
    row("/agentChatFontSetting/fontsize", [] { U::setAgentChatFontFontsize(16); }, [] { return QVariant(U::getAgentChatFontFontsize()); }, 16, "16");
    row("/agentChatFontSetting/hasunderline", [] { U::setAgentChatFontHasunderline(false); }, [] { return QVariant(U::getAgentChatFontHasunderline()); }, false, "false");
    row("/SkinSetting/AlphaBackground", [] { U::setSkinAlphaBackground(80); }, [] { return QVariant(U::getSkinAlphaBackground()); }, 80, "80");
    // A negative value goes through unchanged; nothing clamps it to 0.
    row("/SkinSetting/AlphaWhite", [] { U::setSkinAlphaWhite(-1); }, [] { return QVariant(U::getSkinAlphaWhite()); }, -1, "-1");
    row("/basicSetting/alwaysCloseAllDialog", [] { U::setBasicAlwaysCloseAllDialog("1"); }, [] { return QVariant(U::getBasicAlwaysCloseAllDialog()); }, "1", "1");
    row("/basicSetting/autoLogin", [] { U::setBasicAutoLogin(1); }, [] { return QVariant(U::getBasicAutoLogin()); }, 1, "1");
    // The @ByteArray(...) wrapper is how QSettings writes a QByteArray, so the encoded text must
    // be stored as bytes and not as a QString. The text is captured by copy because the lambda
    // runs after this method has returned and its locals are gone.
    row("/statusSetting/NewAutoReplyStr", [reply] { U::setStatusNewAutoReplyStr(reply); }, [] { return QVariant(U::getStatusNewAutoReplyStr()); }, reply, "@ByteArray(" + base64(reply) + ")");
    // Unlike the single reply above, the list is stored as plain strings with no @ByteArray
    // wrapper.
    row("/statusSetting/NewAutoReplyList", [replies] { U::setStatusNewAutoReplyList(replies); }, [] { return QVariant(U::getStatusNewAutoReplyList()); }, replies, repliesStored);
    row("/reminder/birthday", [] { U::setReminderBirthday("2024-05-01"); }, [] { return QVariant(U::getReminderBirthday()); }, "2024-05-01", "2024-05-01");
    row("/SkinSetting/ChatBubble", [] { U::setSkinChatBubble("bubble3"); }, [] { return QVariant(U::getSkinChatBubble()); }, "bubble3", "bubble3");
    row("/chatDialogSize/leftWidth", [] { U::setChatDialogSizeLeftWidth(240); }, [] { return QVariant(U::getChatDialogSizeLeftWidth()); }, 240, "240");
    // One setter writes both the name and the type. The two rows make the same call and each
    // checks one of the keys.
    row("/CurrentNetwork/NetworkName", [] { U::setCurrentNetwork("office", "wifi"); }, [] { return QVariant(U::getCurrentNetworkNetworkName()); }, "office", "office");
    row("/CurrentNetwork/NetworkType", [] { U::setCurrentNetwork("office", "wifi"); }, [] { return QVariant(U::getCurrentNetworkNetworkType()); }, "wifi", "wifi");
    // The odd spellings in this section are part of the keys on disk. Changing one would make the
    // getter look elsewhere and lose a user's saved value.
    row("/defaulOpenPath/addEmotionPath", [desk] { U::setDefaulOpenPathAddEmotionPath(desk); }, [] { return QVariant(U::getDefaulOpenPathAddEmotionPath()); }, desk, desk);
    row("/defaulOpenPath/addFilePath", [desk] { U::setDefaulOpenPathAddFilePath(desk); }, [] { return QVariant(U::getDefaulOpenPathAddFilePath()); }, desk, desk);
    row("/defaulOpenPath/addHeadPath", [desk] { U::setDefaulOpenPathAddHeadPath(desk); }, [] { return QVariant(U::getDefaulOpenPathAddHeadPath()); }, desk, desk);
    row("/defaulOpenPath/addPictruePath", [desk] { U::setDefaulOpenPathAddPictruePath(desk); }, [] { return QVariant(U::getDefaulOpenPathAddPictruePath()); }, desk, desk);
    row("/uploadpath/path", [desk] { U::setUploadpathPath(desk); }, [] { return QVariant(U::getUploadpathPath()); }, desk, desk);
    row("/defaulOpenPath/RecevieFilePath", [desk] { U::setDefaulOpenPathRecevieFilePath(desk); }, [] { return QVariant(U::getDefaulOpenPathRecevieFilePath()); }, desk, desk);
    row("/defaulOpenPath/ReceviePicPath", [desk] { U::setDefaulOpenPathReceviePicPath(desk); }, [] { return QVariant(U::getDefaulOpenPathReceviePicPath()); }, desk, desk);
    row("/defaulOpenPath/RecevieVedioPath", [desk] { U::setDefaulOpenPathRecevieVedioPath(desk); }, [] { return QVariant(U::getDefaulOpenPathRecevieVedioPath()); }, desk, desk);
    row("/defaulOpenPath/savePicPath", [desk] { U::setDefaulOpenPathSavePicPath(desk); }, [] { return QVariant(U::getDefaulOpenPathSavePicPath()); }, desk, desk);
    row("/dynamic/latestStatusId", [] { U::setDynamicLatestStatusId(123456); }, [] { return QVariant(U::getDynamicLatestStatusId()); }, 123456, "123456");
    // These items are stored as plain text, not Base64 like the reply lists.
    row("/reminder/evremindList", [] { U::setReminderEvremindList({ "a1", "b2" }); }, [] { return QVariant(U::getReminderEvremindList()); }, QStringList { "a1", "b2" }, "a1, b2");
    row("/basicSetting/closeMainWindow", [] { U::setBasicCloseMainWindow(1); }, [] { return QVariant(U::getBasicCloseMainWindow()); }, 1, "1");
    row("/statusSetting/NewFastReplyStr", [reply] { U::setStatusNewFastReplyStr(reply); }, [] { return QVariant(U::getStatusNewFastReplyStr()); }, reply, "@ByteArray(" + base64(reply) + ")");
    row("/statusSetting/NewFastReplyList", [replies] { U::setStatusNewFastReplyList(replies); }, [] { return QVariant(U::getStatusNewFastReplyList()); }, replies, repliesStored);
    row("/basicSetting/hideMainWindow", [] { U::setBasicHideMainWindow(0); }, [] { return QVariant(U::getBasicHideMainWindow()); }, 0, "0");
    row("/reminder/hire", [] { U::setReminderHire("2019-03-04"); }, [] { return QVariant(U::getReminderHire()); }, "2019-03-04", "2019-03-04");
    row("/basicSetting/isagent", [] { U::setBasicIsagent(true); }, [] { return QVariant(U::getBasicIsagent()); }, true, "true");
    // The setter takes a number while the getter returns a bool: 1 reads back as true, and in the
    // next row 0 reads back as false.
    row("/LanguesSetting/IsSubmitLanguesData", [] { U::setLanguesIsSubmitLanguesData(1); }, [] { return QVariant(U::getLanguesIsSubmitLanguesData()); }, true, "1");
    row("/SkinSetting/IsSubmitSkinData", [] { U::setSkinIsSubmitSkinData(0); }, [] { return QVariant(U::getSkinIsSubmitSkinData()); }, false, "0");
    row("/basicSetting/autoLogin_statu", [] { U::setBasicAutoLogin_statu(2); }, [] { return QVariant(U::getBasicAutoLogin_statu()); }, 2, "2");
    row("/basicSetting/mainwindowWarn", [] { U::setBasicMainwindowWarn(1); }, [] { return QVariant(U::getBasicMainwindowWarn()); }, 1, "1");
    // The value is text on both sides, so "0" must come back as the string and not as a number or
    // a flag.
    row("/msgSetting/airBubbleMode", [] { U::setMsgAirBubbleMode("0"); }, [] { return QVariant(U::getMsgAirBubbleMode()); }, "0", "0");
    row("/chatFontSetting/isbold", [] { U::setChatFontIsbold(true); }, [] { return QVariant(U::getChatFontIsbold()); }, true, "true");
    row("/chatFontSetting/textcolor", [] { U::setChatFontTextcolor("red"); }, [] { return QVariant(U::getChatFontTextcolor()); }, "red", "red");
    // Exactly at the limit of 50 characters, so the name is stored and returned unchanged.
    row("/chatFontSetting/fontfamily", [] { U::setChatFontFontfamily(kFamily50); }, [] { return QVariant(U::getChatFontFontfamily()); }, kFamily50, kFamily50);
    row("/chatFontSetting/isitalic", [] { U::setChatFontIsitalic(true); }, [] { return QVariant(U::getChatFontIsitalic()); }, true, "true");
    row("/chatFontSetting/fontsize", [] { U::setChatFontFontsize(12); }, [] { return QVariant(U::getChatFontFontsize()); }, 12, "12");
    row("/chatFontSetting/hasunderline", [] { U::setChatFontHasunderline(true); }, [] { return QVariant(U::getChatFontHasunderline()); }, true, "true");
    row("/msgSetting/openWorkArea", [] { U::setMsgOpenWorkArea(true); }, [] { return QVariant(U::getMsgOpenWorkArea()); }, true, "1");
    row("/hotkeySetting/NailSnapHide", [] { U::setHotkeyNailSnapHide("0"); }, [] { return QVariant(U::getHotkeyNailSnapHide()); }, "0", "0");
    row("/RedStarTip/OnlineWdWidgetOpen", [] { U::setRedStarTipOnlineWdWidgetOpen(true); }, [] { return QVariant(U::getRedStarTipOnlineWdWidgetOpen()); }, true, "1");
    row("/RectNew/leftwidth", [] { U::setRectNewLeftwidth(300); }, [] { return QVariant(U::getRectNewLeftwidth()); }, 300, "300");
    // One QSize is split over two keys. Both rows read the whole size back, then check the width
    // and the height in the file separately.
    row("/RectNew/width", [] { U::setRectNewSize(QSize(800, 600)); }, [] { return QVariant(U::getRectNewSize()); }, QSize(800, 600), "800");
    row("/RectNew/height", [] { U::setRectNewSize(QSize(800, 600)); }, [] { return QVariant(U::getRectNewSize()); }, QSize(800, 600), "600");
    row("/hotkeySetting/SendMsgFastkey", [] { U::setHotkeySendMsgFastkey("Ctrl+Enter"); }, [] { return QVariant(U::getHotkeySendMsgFastkey()); }, "Ctrl+Enter", "Ctrl+Enter");
    row("/SkinSetting/SkinName", [] { U::setSkinSkinName("ThemeGreen"); }, [] { return QVariant(U::getSkinSkinName()); }, "ThemeGreen", "ThemeGreen");
    row("/SkinSetting/BPaintPic", [] { U::setSkinBPaintPic(true); }, [] { return QVariant(U::getSkinBPaintPic()); }, true, "true");
    row("/SkinSetting/SkinWidgetOpen", [] { U::setSkinSkinWidgetOpen(true); }, [] { return QVariant(U::getSkinSkinWidgetOpen()); }, true, "1");
    row("/hotkeySetting/SnapHide", [] { U::setHotkeySnapHide("1"); }, [] { return QVariant(U::getHotkeySnapHide()); }, "1", "1");
    row("/RedStarTip/SyncLastSessionIsOpened", [] { U::setRedStarTipSyncLastSessionIsOpened(true); }, [] { return QVariant(U::getRedStarTipSyncLastSessionIsOpened()); }, true, "1");
}

void TestUserConfig::everyKey()
{
    QFETCH(QString, key);
    QFETCH(Setter, set);
    QFETCH(Getter, get);
    QFETCH(QVariant, value);
    QFETCH(QString, stored);

    set();
    // A setter may hand its write to the writer's thread, so reading before this wait could still
    // find the old state.
    m_fixture->waitForWriter();
    QCOMPARE(get(), value);
    // The key starts with a slash, so field 0 is empty: "/SkinSetting/SkinName" gives section
    // "SkinSetting" from field 1 and name "SkinName" from field 2 onwards.
    QCOMPARE(IniText::storedText(configFile(), key.section('/', 1, 1), key.section('/', 2)), stored);
}

void TestUserConfig::absentKeys_data()
{
    QTest::addColumn<Getter>("get");
    QTest::addColumn<QVariant>("value");

    using U = UserConfig;
    // The expected folders are asked of QStandardPaths rather than spelt out, since they depend on
    // the home folder the test runs with.
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // clang-format off
    QTest::newRow("gift effects on") << Getter([] { return QVariant(U::getLiveGiftEffectSwitch()); }) << QVariant(true);
    // Flags don't share one default: the gift effects are on when their key is missing, this one
    // is off.
    QTest::newRow("activity widget off") << Getter([] { return QVariant(U::getActivityActivityWidgetOpen()); }) << QVariant(false);
    QTest::newRow("add emotion: desktop") << Getter([] { return QVariant(U::getDefaulOpenPathAddEmotionPath()); }) << QVariant(desktop);
    QTest::newRow("add file: desktop") << Getter([] { return QVariant(U::getDefaulOpenPathAddFilePath()); }) << QVariant(desktop);
    QTest::newRow("add picture: desktop") << Getter([] { return QVariant(U::getDefaulOpenPathAddPictruePath()); }) << QVariant(desktop);
    QTest::newRow("upload: desktop") << Getter([] { return QVariant(U::getUploadpathPath()); }) << QVariant(desktop);
    // Received files fall back to the documents folder, whereas received pictures and videos go to
    // the desktop.
    QTest::newRow("received files: documents") << Getter([] { return QVariant(U::getDefaulOpenPathRecevieFilePath()); }) << QVariant(documents);
    QTest::newRow("received pictures: desktop") << Getter([] { return QVariant(U::getDefaulOpenPathReceviePicPath()); }) << QVariant(desktop);
    QTest::newRow("received videos: desktop") << Getter([] { return QVariant(U::getDefaulOpenPathRecevieVedioPath()); }) << QVariant(desktop);
    // This path and the one for saving pictures have no fallback folder and come back empty.
    QTest::newRow("head picture: empty") << Getter([] { return QVariant(U::getDefaulOpenPathAddHeadPath()); }) << QVariant(QString());
    QTest::newRow("save picture: empty") << Getter([] { return QVariant(U::getDefaulOpenPathSavePicPath()); }) << QVariant(QString());
    QTest::newRow("empty list") << Getter([] { return QVariant(U::getReminderEvremindList()); }) << QVariant(QStringList());
    // A missing family stays empty. The default family replaces names that are too long, not
    // absent ones.
    QTest::newRow("empty family") << Getter([] { return QVariant(U::getChatFontFontfamily()); }) << QVariant(QString());
    // The expected size is 0 by 0, which differs from a default-built QSize of -1 by -1.
    QTest::newRow("no size") << Getter([] { return QVariant(U::getRectNewSize()); }) << QVariant(QSize(0, 0));
    QTest::newRow("no decimal") << Getter([] { return QVariant(U::getBasicCloseMainWindow()); }) << QVariant(0);
    QTest::newRow("no Base64 text") << Getter([] { return QVariant(U::getStatusNewAutoReplyStr()); }) << QVariant(QString());
    // clang-format on
}

void TestUserConfig::absentKeys()
{
    QFETCH(Getter, get);
    QFETCH(QVariant, value);
    QVERIFY(!QDir().exists(configFile())); // the desktop folder need not exist either
    QCOMPARE(get(), value);
}

void TestUserConfig::flagsAreOnlyTheTextOne()
{
    // Writing the file by hand bypasses the setters, so this shows how the getters treat text that
    // the setters wouldn't produce.
    IniText::writeFile(
        configFile(),
        "[LiveSetting]\nGiftEffectSwitch=true\n[Activity]\nActivityWidgetOpen=true\n"
        "[chatFontSetting]\nfontfamily="
            + kFamily51.toUtf8()
            + "\nisbold=TRUE\n"
              "[agentChatFontSetting]\nisbold=0\n[basicSetting]\nmainwindowWarn=x1\n");
    // For the digit flags just "1" means on, so "true" reads as off. This flag defaults to on when
    // its key is missing, so a false here also shows that the stored text was used and not the
    // default.
    QVERIFY(!UserConfig::getLiveGiftEffectSwitch());
    QVERIFY(!UserConfig::getActivityActivityWidgetOpen());
    // A long family stored by someone else is not taken either.
    QCOMPARE(UserConfig::getChatFontFontfamily(), kDefaultFamily);
    // The word flags ignore case, so TRUE counts as on, while the 0 stored for the agent font
    // counts as off.
    QVERIFY(UserConfig::getChatFontIsbold());
    QVERIFY(!UserConfig::getAgentChatFontIsbold());
    // "x1" is not a number as a whole, so it reads as 0; the digit inside it is not picked out.
    QCOMPARE(UserConfig::getBasicMainwindowWarn(), 0);
}

void TestUserConfig::emptyListKeysAreEmptyLists()
{
    // A key that is present with nothing after the "=" must give a list of no items. Converting an
    // empty text to a list can easily yield one empty item instead, which these comparisons would
    // catch.
    IniText::writeFile(configFile(),
                       "[reminder]\nevremindList=\n[statusSetting]\nNewAutoReplyList=\n");
    QCOMPARE(UserConfig::getReminderEvremindList(), QStringList());
    QCOMPARE(UserConfig::getStatusNewAutoReplyList(), QStringList());
    // The same must hold for an empty list that went through the setter and the file.
    UserConfig::setStatusNewFastReplyList({});
    m_fixture->waitForWriter();
    QCOMPARE(UserConfig::getStatusNewFastReplyList(), QStringList());
}

void TestUserConfig::synchronousSettersAreVisibleAtOnceFromAnotherThread()
{
    // The writer's thread is held: only a write on the caller's thread can land.
    QSemaphore held;
    // The semaphore starts at zero, so acquire() blocks the writer's thread until release() is
    // called below.
    QMetaObject::invokeMethod(m_fixture->writer(), [&held] { held.acquire(); });
    UserConfig::setBasicCloseMainWindow(1);
    UserConfig::setBasicHideMainWindow(0);
    UserConfig::setBasicMainwindowWarn(1);
    QList<int> seen;
    // Reading from another thread shows that the values are not just visible to the thread that
    // set them. The list needs no lock because this thread looks at it after wait() has returned.
    QThread *reader = QThread::create([&seen] {
        seen << UserConfig::getBasicCloseMainWindow() << UserConfig::getBasicHideMainWindow()
             << UserConfig::getBasicMainwindowWarn();
    });
    reader->start();
    QVERIFY(reader->wait(10000));
    delete reader;
    // The release must come before waitForWriter(), which would otherwise wait for a thread that
    // is still blocked.
    held.release();
    m_fixture->waitForWriter();
    // The extra parentheses keep the commas in the braces from being read as further macro
    // arguments.
    QCOMPARE(seen, (QList<int> { 1, 0, 1 }));
    // A missing number can also read as 0, as absentKeys() shows for closeMainWindow, so the text
    // in the file is what proves that this 0 was written.
    QCOMPARE(IniText::storedText(configFile(), "basicSetting", "hideMainWindow"),
             QStringLiteral("0"));
}

void TestUserConfig::nothingIsWrittenBeforeAUserIsLoaded()
{
    // Taken before the path is cleared, because configFile() returns an empty string afterwards.
    const QString folder = QFileInfo(configFile()).absolutePath();
    m_record.strNewConfigIni.clear(); // a record no user was loaded into
    // The three calls cover a text, a number written on the caller's thread and a size held in two
    // keys. With an empty path none of them may create a file.
    UserConfig::setSkinSkinName(QStringLiteral("x"));
    UserConfig::setBasicCloseMainWindow(1);
    UserConfig::setRectNewSize(QSize(1, 2));
    m_fixture->waitForWriter();
    QCOMPARE(UserConfig::getSkinSkinName(), QString());
    // Getters still work without a file and return their usual defaults, which is true for this
    // flag.
    QVERIFY(UserConfig::getLiveGiftEffectSwitch());

    // Second stage: the context now has no record, so setters and getters must cope with a null
    // pointer and not just an empty path.
    m_fixture->context().setUserSettings(nullptr); // no record at all
    UserConfig::setSkinSkinName(QStringLiteral("y"));
    m_fixture->waitForWriter();
    QCOMPARE(UserConfig::getDefaulOpenPathRecevieFilePath(),
             QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // The folder is the case's "u1", so its parent is the case folder. That must be empty, meaning
    // that not even "u1" was created along the way.
    QCOMPARE(
        QDir(QFileInfo(folder).absolutePath()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        QStringList());
}

TOVANE_TEST_MAIN(TestUserConfig, QCoreApplication)
#include "tst_userconfig.moc"
