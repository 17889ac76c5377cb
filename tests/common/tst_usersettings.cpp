/*
 * Checks how UserSettingData loads one user's "newConfig.ini": the values its members take, the
 * paths it builds, and the writes it asks of the settings writer. init() gives a test row a new
 * fixture, case folder and record, with two signal spies on the fixture's writer. A test then
 * writes a config, usually through load(), and compares the record with what it expects. Requests
 * show in the spies at once, but their effect on the file can be read only after waitForWriter().
 * An empty user id is tried in a child process, judged by its exit code and log.
 */
#include "configsupport/configfixture.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "log/clogmanger.h"
#include "log/clogthread.h"
#include "log/logfilewriter.h"
#include "logsupport/logfiletext.h"
#include "settings/cmodifyconfigfile.h"
#include "settings/usersettingdata.h"
#include "testmain.h"

#include <QDateTime>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>

#include <memory>

using Member = std::function<QVariant(const UserSettingData &)>;
// Lets a std::function travel in a QVariant, which the "member" column of the table needs. The
// macro has to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(Member)

using IniText::base64;

namespace {

// What the load queued: the maps of every request the writer was asked for.
QList<QVariantMap> queuedMaps(const QSignalSpy &several)
{
    QList<QVariantMap> maps;
    // A spy entry is the argument list of one emission, and its second argument is the map of keys
    // to values. One map comes out per emission, in order, so comparing the result also checks how
    // many requests were made.
    for (const QList<QVariant> &call : several)
        maps << call.at(1).toMap();
    return maps;
}

// A "newConfig.ini" whose one-time rewrites are all done, so a load queues
// nothing of its own; rows add their keys after it.
const QByteArray kSettledConfig = "[agentChatFontSetting]\nfontSizeRewrited=true\nfontsize=14\n"
                                  "[privacySetting]\nCanSearch=1\nCanViewCompanyInfo=1\n"
                                  "CanViewMobile=1\n";

} // namespace

// An empty user id with the log and the settings writer running, as the
// program runs them; its own process, because the log front end binds to the
// first context's log thread. Exit 0 when the load was refused and nothing
// appeared under the message root.
TOVANE_CHILD_CASE(emptyUserId)
{
    const QString dir = args.value(0);
    AppContext context;
    auto *logWriter = new LogFileWriter(dir + QStringLiteral("/Debug.log"));
    auto *logThread = new CLogThread;
    context.setLogFileWriter(logWriter);
    context.setLogThread(logThread);
    context.setModifyConfigFile(new CModifyConfigFile);
    CommonFun::setAppContext(&context);
    logThread->start();

    const QString root = dir + QStringLiteral("/msg");
    // The root is made beforehand and lies beside Debug.log, not above it, so the log does not
    // count when the root is checked for being empty.
    QDir().mkpath(root);
    UserSettingData record;
    record.strMsgFilePath = root;
    // The exit code tells which check failed first: 1 the load returned true, 2 it was refused but
    // had already set the user folder or config path, 3 something was made under the root.
    int status = 0;
    if (record.loadUserSettings(QString()))
        status = 1;
    else if (!record.strUserDir.isEmpty() || !record.strNewConfigIni.isEmpty())
        status = 2;
    CommonFun::deleteModifyConfigFile(); // finishes any queued write
    // Looked at after the writer has ended, so that a file made by a late write is found too. An
    // earlier failure keeps its own code.
    if (status == 0 && !QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        status = 3;
    // The log is shut down while the context is still set, and the context is withdrawn before the
    // thread and writer are deleted, so CommonFun no longer leads to objects that are gone.
    CLogManger::shutdown(IMLOG_LOCATION, QStringLiteral("end"));
    CommonFun::setAppContext(nullptr);
    delete logThread;
    delete logWriter;
    return status;
}

class TestUserSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void messageFileLocation_data();
    void messageFileLocation();
    void emptyConfigGivesDefaultsAndOneWrite();
    void members_data();
    void members();
    void fontSizeRewrites_data();
    void fontSizeRewrites();
    void receivedFilesFolder_data();
    void receivedFilesFolder();
    void anotherUserReplacesTheSnapshot();
    void userIdCannotLeaveTheMessageFolder();
    void emptyUserIdIsRefused();
    void monthStamp();

private:
    // Loads `config` as the "newConfig.ini" of user u1 into m_record, with the
    // writer's requests recorded.
    void load(const QByteArray &config);

    std::unique_ptr<ConfigFixture> m_fixture;
    std::unique_ptr<UserSettingData> m_record;
    std::unique_ptr<QSignalSpy> m_single;
    std::unique_ptr<QSignalSpy> m_several;
    QString m_caseDir;
};

void TestUserSettings::init()
{
    m_fixture = std::make_unique<ConfigFixture>();
    // currentDataTag() is null in a test without a table, and fromLatin1() turns that into an
    // empty text, so the function name then stands alone.
    m_caseDir = TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentTestFunction())
                                         + QString::fromLatin1(QTest::currentDataTag()));
    m_record = std::make_unique<UserSettingData>();
    m_record->strMsgFilePath = m_caseDir + QStringLiteral("/msg");
    m_single = std::make_unique<QSignalSpy>(m_fixture->writer(),
                                            &CModifyConfigFile::signal_changeConfigValue);
    m_several = std::make_unique<QSignalSpy>(m_fixture->writer(),
                                             &CModifyConfigFile::signal_changeConfigValues);
}

void TestUserSettings::cleanup()
{
    // The spies go before the fixture that supplies the writer they watch. m_record stays until
    // the next init() replaces it.
    m_single.reset();
    m_several.reset();
    m_fixture.reset();
    // messageFileLocation() writes this file, and a leftover would break its "no file" row. Where
    // there is none, remove() just returns false.
    QFile::remove(CommonFun::getNewIMInfoIniPath());
}

void TestUserSettings::load(const QByteArray &config)
{
    // Null and empty differ here: QByteArray() writes no file, while QByteArray("") writes an
    // empty one. The load's own result is not looked at; a test sees a failure in the members.
    if (!config.isNull())
        IniText::writeFile(m_record->strMsgFilePath + QStringLiteral("/u1/newConfig.ini"), config);
    m_record->loadUserSettings(QStringLiteral("u1"));
}

void TestUserSettings::messageFileLocation_data()
{
    QTest::addColumn<QByteArray>("newIMInfo"); // %1 is the case folder
    QTest::addColumn<QString>("msgFilePath"); // "root" for the users' files root
    QTest::addColumn<QStringList>("choices");

    QTest::newRow("no file") << QByteArray() << "root" << QStringList { "", "", "" };
    QTest::newRow("empty file") << QByteArray("") << "root" << QStringList { "", "", "" };
    QTest::newRow("missing folder is made with its parents")
        << QByteArray("[msgSetting]\nmsgfilepath=%1/a/b/c\nSaveToRoot=0\nSaveToMyDoc=0\n"
                      "SaveToMyChosen=1\n")
        << "%1/a/b/c" << QStringList { "0", "0", "1" };
}

void TestUserSettings::messageFileLocation()
{
    QFETCH(QByteArray, newIMInfo);
    QFETCH(QString, msgFilePath);
    QFETCH(QStringList, choices);

    if (!newIMInfo.isNull())
        IniText::writeFile(CommonFun::getNewIMInfoIniPath(),
                           newIMInfo.replace("%1", m_caseDir.toUtf8()));
    // A record of its own, because init() has already given m_record a message path. The files
    // root is checked before the call, as construction alone has to set it.
    UserSettingData record;
    QCOMPARE(record.strUserFilesRoot, CommonFun::getUserFilesRootDir());
    QVERIFY(record.strUserFilesRoot.startsWith(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
    record.initMessageFileLocation();

    const QString expected = msgFilePath == QLatin1String("root") ? record.strUserFilesRoot
                                                                  : msgFilePath.arg(m_caseDir);
    QCOMPARE(record.strMsgFilePath, expected);
    QVERIFY(QFileInfo(expected).isDir());
    QCOMPARE(record.getAbsoluteDataPath(), QFileInfo(expected).absoluteFilePath());
    QCOMPARE(
        (QStringList { record.strSaveToRoot, record.strSaveToMyDoc, record.strSaveToMyChosen }),
        choices);
}

void TestUserSettings::emptyConfigGivesDefaultsAndOneWrite()
{
    // The month is read on both sides of the load, so a run across the end of a month still
    // passes: with 202401 before and 202402 after, either stamp is accepted.
    const QString before = QDateTime::currentDateTime().toString("yyyyMM");
    load(QByteArray(""));
    const QString after = QDateTime::currentDateTime().toString("yyyyMM");
    const UserSettingData &r = *m_record;

    QCOMPARE(r.strSendMsgFastkey, QStringLiteral("Enter"));
    QCOMPARE(r.strSnapHide, QStringLiteral("1"));
    QCOMPARE(r.strNailSnapHide, QStringLiteral("1"));
    QCOMPARE(r.dChatFontSize, 14.0);
    QCOMPARE(r.dAgentFontSize, 14.0);
    QVERIFY(r.bAirBubbleMode && r.bAutoSort && r.bEnableSessionGroup);
    QVERIFY(r.bFirstOpenBurn && r.bFirstReadBurnMsg && r.bFirstRecallMsg);
    QVERIFY(!r.bShowAllRoom && !r.bNoAutoBusy && !r.bExtra);
    QCOMPARE(r.strCanSearch, QStringLiteral("1"));
    QCOMPARE(r.strCanViewCompanyInfo, QStringLiteral("1"));
    QCOMPARE(r.strCanViewMobile, QStringLiteral("1"));
    QVERIFY(r.strAutoLogin.isEmpty() && r.strAutoReply.isEmpty() && r.listFastReply.isEmpty());
    QVERIFY(!r.clrChatFontColor.isValid() && !r.clrAgentFontColor.isValid());
    QCOMPARE(r.nNeedHide, 0);
    QVERIFY(r.strCurrentMonth == before || r.strCurrentMonth == after);

    // The paths of the user's files.
    const QString msg = m_record->strMsgFilePath;
    QCOMPARE(r.strUserId, QStringLiteral("u1"));
    QCOMPARE(r.strUserDir, msg + "/u1");
    QCOMPARE(r.strDesignHeadImageDir, msg + "/u1/designHeadImage/");
    QCOMPARE(r.strNewConfigIni, msg + "/u1/newConfig.ini");
    QCOMPARE(r.strUsersInfoIni, msg + "/allusers/usersInfo.ini");
    QCOMPARE(r.strNewIMInfoIni, CommonFun::getNewIMInfoIniPath());
    QCOMPARE(r.strLocalDataDb, msg + "/u1/localDataNew.db");
    QCOMPARE(r.strBasicInfoDb, msg + "/u1/basicInfo.db");
    QCOMPARE(r.strSessionManagerDb, msg + "/u1/sessionManager.db");
    QCOMPARE(r.strDuuInfoDb, msg + "/u1/duuInfo.db");
    QCOMPARE(r.strAppDataDir,
             QFileInfo(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                 .absoluteFilePath());
    QCOMPARE(r.strTransFilePath, r.strUserFilesRoot + "/u1/fileRec");
    QCOMPARE(r.strDefaultFileRecDir, r.strTransFilePath);

    // Exactly one queued write: the agent font size, its mark, the privacy values.
    QCOMPARE(m_single->count(), 0);
    // The chat size is 14 here too, yet no chat key is listed: a missing chat size is just read as
    // 14, while the agent size is also stored, together with its mark.
    const QVariantMap expected { { "/agentChatFontSetting/fontsize", 14 },
                                 { "/agentChatFontSetting/fontSizeRewrited", true },
                                 { "/privacySetting/CanSearch", "1" },
                                 { "/privacySetting/CanViewCompanyInfo", "1" },
                                 { "/privacySetting/CanViewMobile", "1" } };
    QCOMPARE(queuedMaps(*m_several), QList<QVariantMap> { expected });
    m_fixture->waitForWriter();
    QCOMPARE(IniText::storedText(r.strNewConfigIni, "agentChatFontSetting", "fontSizeRewrited"),
             QStringLiteral("true"));
    QCOMPARE(IniText::storedText(r.strNewConfigIni, "privacySetting", "CanViewMobile"),
             QStringLiteral("1"));
}

void TestUserSettings::members_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<Member>("member");
    QTest::addColumn<QVariant>("value");

    // The typed parameters turn a lambda into a Member and a plain value into a QVariant, the
    // types the columns were declared with; a cell of another type would not match its column.
    const auto row
        = [](const char *name, const QByteArray &config, Member member, const QVariant &value) {
              QTest::newRow(name) << config << member << value;
          };
    const Member snapHide = [](const UserSettingData &r) { return QVariant(r.strSnapHide); };
    const Member nailSnapHide
        = [](const UserSettingData &r) { return QVariant(r.strNailSnapHide); };
    // In these rows 0 alone switches hiding off, and other values are normalized: 2 and true both
    // load as "1". For NailSnapHide an empty value gives "1" as well, the same as a missing key.
    row("SnapHide 2", "[hotkeySetting]\nSnapHide=2\n", snapHide, "1");
    row("SnapHide true", "[hotkeySetting]\nSnapHide=true\n", snapHide, "1");
    row("SnapHide 0", "[hotkeySetting]\nSnapHide=0\n", snapHide, "0");
    row("NailSnapHide 0", "[hotkeySetting]\nNailSnapHide=0\n", nailSnapHide, "0");
    row("NailSnapHide empty", "[hotkeySetting]\nNailSnapHide=\n", nailSnapHide, "1");
    row(
        "send key kept", "[hotkeySetting]\nSendMsgFastkey=Ctrl+Enter\n",
        [](const UserSettingData &r) { return QVariant(r.strSendMsgFastkey); }, "Ctrl+Enter");

    const Member autoReplies = [](const UserSettingData &r) { return QVariant(r.listAutoReply); };
    // An empty value has to give an empty list. Converted plainly, an empty text becomes a list
    // holding one empty text, which this row would reject.
    row("empty list key", "[statusSetting]\nNewAutoReplyList=\n", autoReplies, QStringList());
    row("missing list key", "", autoReplies, QStringList());
    // QSettings splits the unquoted value at the comma, and the parts come out decoded one by one.
    // Base64 has no comma in its alphabet, so an encoded text is not cut in two.
    row("two Base64 texts in order",
        "[statusSetting]\nNewAutoReplyList=" + base64("稍后回复").toLatin1() + ", "
            + base64("in a meeting").toLatin1() + "\n",
        autoReplies, QStringList { "稍后回复", "in a meeting" });
    // @ByteArray(...) is the form in which QSettings stores a QByteArray, so the value arrives as
    // bytes and not as a text; the decoding has to accept that too.
    row(
        "Base64 text from a byte array",
        "[statusSetting]\nNewFastReplyStr=@ByteArray(" + base64("好的").toLatin1() + ")\n",
        [](const UserSettingData &r) { return QVariant(r.strFastReply); }, "好的");

    const Member airBubble = [](const UserSettingData &r) { return QVariant(r.bAirBubbleMode); };
    row("airBubbleMode 1", "[msgSetting]\nairBubbleMode=1\n", airBubble, true);
    row("airBubbleMode 0", "[msgSetting]\nairBubbleMode=0\n", airBubble, false);
    row(
        "NotAutoSort 1", "[msgSetting]\nNotAutoSort=1\n",
        [](const UserSettingData &r) { return QVariant(r.bAutoSort); }, false);
    row(
        "showAllRoom 1", "[msgSetting]\nshowAllRoom=1\n",
        [](const UserSettingData &r) { return QVariant(r.bShowAllRoom); }, true);
    // The key has to keep this spelling: under another one the value would not be found and the
    // member would be true, its default.
    row(
        "EnableSeesionGroup 0", "[msgSetting]\nEnableSeesionGroup=0\n",
        [](const UserSettingData &r) { return QVariant(r.bEnableSessionGroup); }, false);
    row(
        "FirstOpenBurn false", "[BurnMsg]\nFirstOpenBurn=false\n",
        [](const UserSettingData &r) { return QVariant(r.bFirstOpenBurn); }, false);
    // Here 0 leaves the flag on, whereas FirstOpenBurn above goes off with the text "false" and
    // airBubbleMode with 0.
    row(
        "FirstReadBurnMsg 0 is not false", "[BurnMsg]\nFirstReadBurnMsg=0\n",
        [](const UserSettingData &r) { return QVariant(r.bFirstReadBurnMsg); }, true);
    row(
        "FirstRecallMsg false", "[RecallMsg]\nFirstRecallMsg=false\n",
        [](const UserSettingData &r) { return QVariant(r.bFirstRecallMsg); }, false);
    row(
        "bold as a bool", "[chatFontSetting]\nisbold=true\n",
        [](const UserSettingData &r) { return QVariant(r.bChatFontBold); }, true);
    row(
        "colour by name", "[chatFontSetting]\ntextcolor=#ff0000\n",
        [](const UserSettingData &r) { return QVariant(r.clrChatFontColor.name()); }, "#ff0000");
    row(
        "unknown colour stays invalid", "[agentChatFontSetting]\ntextcolor=nonsense\n",
        [](const UserSettingData &r) { return QVariant(r.clrAgentFontColor.isValid()); }, false);
    row(
        "NeedHide as an integer", "[HideSetting]\nNeedHide=3\n",
        [](const UserSettingData &r) { return QVariant(r.nNeedHide); }, 3);
    row(
        "privacy text kept", "[privacySetting]\nCanSearch=0\n",
        [](const UserSettingData &r) { return QVariant(r.strCanSearch); }, "0");
    // Joins both members so that one row checks two keys: "1" and "0" give "10", and swapped
    // members would give "01".
    row(
        "close choice kept as text", "[basicSetting]\ncloseMainWindow=1\nhideMainWindow=0\n",
        [](const UserSettingData &r) {
            return QVariant(r.strCloseMainWindow + r.strHideMainWindow);
        },
        "10");
}

void TestUserSettings::members()
{
    QFETCH(QByteArray, config);
    QFETCH(Member, member);
    QFETCH(QVariant, value);
    load(config);
    QCOMPARE(member(*m_record), value);
}

void TestUserSettings::fontSizeRewrites_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<double>("chatSize");
    QTest::addColumn<double>("agentSize");
    QTest::addColumn<QVariantMap>("queued");

    // Size and mark go out in one request. The mark is what stops a later load from rewriting a 12
    // again, as the second row shows.
    const QVariantMap chatRewrite { { "/chatFontSetting/fontsize", 14 },
                                    { "/chatFontSetting/fontSizeRewrited", true } };
    QTest::newRow("chat 12 without its mark becomes 14")
        << QByteArray("[chatFontSetting]\nfontsize=12\n") << 14.0 << 14.0 << chatRewrite;
    QTest::newRow("chat 12 with its mark stays")
        << QByteArray("[chatFontSetting]\nfontsize=12\nfontSizeRewrited=true\n") << 12.0 << 14.0
        << QVariantMap();
    QTest::newRow("chat 13 stays")
        << QByteArray("[chatFontSetting]\nfontsize=13\n") << 13.0 << 14.0 << QVariantMap();
    // The default of 14 is for a missing key. A text that is no number loads as 0, and nothing is
    // queued for it.
    QTest::newRow("chat size not a number")
        << QByteArray("[chatFontSetting]\nfontsize=big\n") << 0.0 << 14.0 << QVariantMap();
    // For the agent size a missing mark is enough: 18 is rewritten here, and in the empty config
    // test so is a size that is not stored at all. The chat size of 13 above is left alone.
    QTest::newRow("agent 18 without its mark becomes 14")
        << QByteArray("[agentChatFontSetting]\nfontsize=18\n") << 14.0 << 14.0
        << QVariantMap { { "/agentChatFontSetting/fontsize", 14 },
                         { "/agentChatFontSetting/fontSizeRewrited", true } };
    QTest::newRow("agent 18 with its mark stays")
        << QByteArray("[agentChatFontSetting]\nfontsize=18\nfontSizeRewrited=true\n") << 14.0
        << 18.0 << QVariantMap();
}

void TestUserSettings::fontSizeRewrites()
{
    QFETCH(QByteArray, config);
    QFETCH(double, chatSize);
    QFETCH(double, agentSize);
    QFETCH(QVariantMap, queued);

    // The privacy values and whichever mark the row leaves out are settled.
    QByteArray file
        = config + "[privacySetting]\nCanSearch=1\nCanViewCompanyInfo=1\nCanViewMobile=1\n";
    // A row about the chat size gets a settled agent section, or its load would queue the agent
    // rewrite too. A row that already has that section is left as it is.
    if (!config.contains("agentChatFontSetting"))
        file += "[agentChatFontSetting]\nfontsize=14\nfontSizeRewrited=true\n";
    load(file);
    QCOMPARE(m_record->dChatFontSize, chatSize);
    QCOMPARE(m_record->dAgentFontSize, agentSize);
    QCOMPARE(queuedMaps(*m_several),
             queued.isEmpty() ? QList<QVariantMap>() : QList<QVariantMap> { queued });
    m_fixture->waitForWriter();
    for (auto it = queued.cbegin(); it != queued.cend(); ++it)
        QCOMPARE(
            CommonFun::readConfigValue(m_record->strNewConfigIni, it.key(), QVariant()).toString(),
            it.value().toString());
}

void TestUserSettings::receivedFilesFolder_data()
{
    QTest::addColumn<QString>("stored"); // %1: the case folder
    QTest::addColumn<bool>("kept");
    QTest::addColumn<bool>("writtenBack");

    // "kept" means the stored path is used; "writtenBack" means the default replaces it in the
    // file. "0" and an absent key go on meaning the default without a write; a path whose folder
    // is gone is overwritten.
    QTest::newRow("0 means the default") << "0" << false << false;
    QTest::newRow("absent means the default") << QString() << false << false;
    QTest::newRow("an existing folder is kept") << "%1/received" << true << false;
    QTest::newRow("a missing folder is replaced and written back") << "%1/gone" << false << true;
}

void TestUserSettings::receivedFilesFolder()
{
    QFETCH(QString, stored);
    QFETCH(bool, kept);
    QFETCH(bool, writtenBack);

    QVERIFY(QDir().mkpath(m_caseDir + "/received"));
    const QString value = stored.contains("%1") ? stored.arg(m_caseDir) : stored;
    QByteArray config = kSettledConfig;
    if (!stored.isNull())
        config += "[msgSetting]\ntransfilepath=" + value.toUtf8() + "\n";
    // A marker that shows whether the load assigned this member: with a kept folder it is left
    // alone, otherwise it becomes the default folder.
    m_record->strDefaultFileRecDir = QStringLiteral("previous");
    load(config);

    const QString fallback = m_record->strUserFilesRoot + "/u1/fileRec";
    QCOMPARE(m_record->strTransFilePath, kept ? value : fallback);
    QCOMPARE(m_record->strDefaultFileRecDir, kept ? QStringLiteral("previous") : fallback);
    // Written through the load's own settings object, so it is there already.
    QCOMPARE(IniText::storedText(m_record->strNewConfigIni, "msgSetting", "transfilepath"),
             writtenBack ? fallback : (stored.isNull() ? QString() : value));
    QCOMPARE(m_single->count() + m_several->count(), 0);
    QVERIFY(!QFileInfo::exists(fallback)); // no folder is made
}

void TestUserSettings::anotherUserReplacesTheSnapshot()
{
    QVERIFY(QDir().mkpath(m_caseDir + "/received"));
    load(kSettledConfig + "[basicSetting]\nautoLogin=1\n[msgSetting]\ntransfilepath=0\n");
    QCOMPARE(m_record->strAutoLogin, QStringLiteral("1"));
    const QString firstDefault = m_record->strDefaultFileRecDir;

    // Written directly, since load() is tied to u1. The folder exists, so this load does not fall
    // back to a default and leaves strDefaultFileRecDir ending in "/u1/fileRec".
    IniText::writeFile(m_record->strMsgFilePath + "/u2/newConfig.ini",
                       kSettledConfig + "[msgSetting]\ntransfilepath=" + m_caseDir.toUtf8()
                           + "/received\n");
    m_record->loadUserSettings(QStringLiteral("u2"));
    QCOMPARE(m_record->strUserId, QStringLiteral("u2"));
    // u2 has no autoLogin, so the "1" left by u1 has to be cleared; otherwise one user's choice
    // would pass to the next.
    QVERIFY(m_record->strAutoLogin.isEmpty());
    QCOMPARE(m_record->strTransFilePath, m_caseDir + "/received");
    QCOMPARE(m_record->strDefaultFileRecDir, firstDefault); // the one member that keeps its value
}

void TestUserSettings::userIdCannotLeaveTheMessageFolder()
{
    m_record->loadUserSettings(QStringLiteral("../../etc"));
    // The id itself is kept as given. Just the folder name built from it changes, with the slashes
    // turned into underscores: "../../etc" becomes ".._.._etc".
    QCOMPARE(m_record->strUserId, QStringLiteral("../../etc"));
    const QString msg = m_record->strMsgFilePath;
    // Two steps up from a file has to be the message folder: ".._.._etc/localDataNew.db" leads to
    // ".._.._etc" and then to "msg". Adding "/x" gives the user folder a file name, so the same
    // two steps fit it.
    for (const QString &path : { m_record->strUserDir + "/x", m_record->strNewConfigIni,
                                 m_record->strLocalDataDb, m_record->strDuuInfoDb }) {
        QCOMPARE(QFileInfo(QFileInfo(path).absolutePath()).absolutePath(),
                 QFileInfo(msg).absoluteFilePath());
    }
    QVERIFY(m_record->strDefaultFileRecDir.startsWith(m_record->strUserFilesRoot + "/.._.._etc/"));
    QCOMPARE(m_record->strUserDir, msg + "/.._.._etc");
    m_fixture->waitForWriter();
    QVERIFY(QFile::exists(msg + "/.._.._etc/newConfig.ini"));
}

void TestUserSettings::emptyUserIdIsRefused()
{
    // The name has to match the TOVANE_CHILD_CASE above. The child gets this test's case folder as
    // its first argument, so its Debug.log can be read here afterwards.
    const TestSupport::ChildResult result
        = TestSupport::runChild(QStringLiteral("emptyUserId"), { m_caseDir });
    QVERIFY2(!result.crashed, result.standardError.constData());
    QCOMPARE(result.exitCode, 0);
    QStringList warnings;
    const QString log = LogFileText::readFile(m_caseDir + QStringLiteral("/Debug.log"));
    for (const LogFileText::Entry &entry : LogFileText::parse(log)) {
        if (entry.level == QLatin1String("WARN"))
            warnings << entry.message;
    }
    QCOMPARE(warnings, QStringList { "user settings not loaded: the user id is empty" });
}

void TestUserSettings::monthStamp()
{
    QCOMPARE(CommonFun::getMonthStamp(), QString()); // no record in the context yet
    load(kSettledConfig);
    m_fixture->context().setUserSettings(m_record.get());
    QCOMPARE(CommonFun::getMonthStamp(), m_record->strCurrentMonth);
    // A month that no clock would give today, to show that the stamp is read from the record and
    // not worked out from the current date.
    m_record->strCurrentMonth = QStringLiteral("190001");
    QCOMPARE(CommonFun::getMonthStamp(), QStringLiteral("190001"));
    m_fixture->context().setUserSettings(nullptr);
    // Ends the context early. cleanup() then resets an empty pointer, which does nothing.
    m_fixture.reset();
    QCOMPARE(CommonFun::getMonthStamp(), QString()); // no context
}

TOVANE_TEST_MAIN(TestUserSettings, QCoreApplication)
#include "tst_usersettings.moc"
