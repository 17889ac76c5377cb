// Login completion and the connection state on the tray host's display: the
// first login, the show type applied after a manual offline and after a drop,
// connects and drops, the meeting resumed, the crash parameters, the presence
// dot, the red dots, the reconnect time-out and the rows that read the state.
#include "busrecorder.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/timeoutscale.h"
#include "mainwindowtestkit.h"
#include "pluginids.h"
#include "pluginmanager.h"
#include "records/account/emojipacketdetail.h"
#include "records/account/loginconfigdata.h"
#include "settings/usersettingdata.h"
#include "standinbed.h"
#include "standinprobe.h"
#include "testmain.h"
#include "tray/systemtraymanager.h"
#include "trayhost.h"
#include "window/cmainwindownew.h"

#include <QApplication>
#include <QBitmap>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTimer>

#include <climits>

using namespace MainWindowTestKit;

namespace {

bool askBool(int code)
{
    bool value = false;
    QDataStream in(askMain(code));
    in >> value;
    return value;
}

void login(int showType)
{
    postFromStandin(4177, payload(qint32(showType)));
}

// The login record as the login plug-in hands it over.
void handOverLoginWithStatus(int status)
{
    auto *record = new LoginConfigData;
    record->accountName = QStringLiteral("13800000000");
    record->statusText = QStringLiteral("text");
    record->userId = QStringLiteral("u1");
    record->status = status;
    postFromStandin(4174, payload(qint64(quintptr(record))));
}

QTimer *timerWithInterval(int interval)
{
    for (QTimer *timer : window()->findChildren<QTimer *>()) {
        if (timer->interval() == interval)
            return timer;
    }
    return nullptr;
}

} // namespace

// The presence dot at 144 dots per inch, in a child: 18 x 18 and round.
TOVANE_CHILD_CASE(statusDotAt144)
{
    Q_UNUSED(args)
    MainWindowBed bed;
    if (!bed.start(QStringLiteral("dot144")))
        return 2;
    CommonFun::setConnected(true);
    const QPixmap dot = window()->loadStatusPixmap(
        QCoreApplication::applicationDirPath()
        + QStringLiteral("/Resources/Images/MainWindow/keOnline_ThemeBlue.png"));
    const QImage image = dot.toImage();
    std::printf("size=%dx%d\n", dot.width(), dot.height());
    std::printf("corner=%d\n", qAlpha(image.pixel(0, 0)));
    std::printf("centre=%d\n", qAlpha(image.pixel(dot.width() / 2, dot.height() / 2)));
    std::fflush(stdout);
    bed.stop();
    return 0;
}

class TestMainWindowLogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void firstLogin();
    void showTypeApplied_data();
    void showTypeApplied();
    void connectAndDrop();
    void meetingResumed_data();
    void meetingResumed();
    void emojiGroupMap();
    void crashParametersNameOnlyTheUser();
    void statusDotAt144();
    void reconnectTimeOut();
    void socketErrorRow();

private:
    MainWindowBed m_bed;
};

void TestMainWindowLogin::initTestCase()
{
    qputenv("TOVANE_STANDIN_RECORD", QFile::encodeName(TestSupport::makeCaseDir("login-records")));
    QVERIFY(m_bed.start(QStringLiteral("login")));
    window();
}

void TestMainWindowLogin::init()
{
    m_bed.recorder->clear();
}

void TestMainWindowLogin::cleanupTestCase()
{
    m_bed.stop();
}

void TestMainWindowLogin::firstLogin()
{
    m_bed.writeSetting(QStringLiteral("RectNew/width"), 1000);
    m_bed.writeSetting(QStringLiteral("RectNew/height"), 700);
    QVERIFY(askBool(4464)); // not logged in yet
    QVERIFY(!window()->isVisible());

    login(3);
    QVERIFY(window()->isVisible());
    QCOMPARE(window()->size(), QSize(1000, 700));
    QCOMPARE(valuesSentTo(*m_bed.recorder, QStringLiteral("TalkCore"), 4401), QStringList { "3" });
    QCOMPARE(askInt(4176), 2); // extended away is away
    QCOMPARE(askInt(4463), 2);
    QVERIFY(!askBool(4464));
    QCOMPARE(SystemTrayManager::instance()->presence(), 3);
    // Both red dots: the online documents and the settings entry.
    const QString dot = QStringLiteral("redStarTip");
    QCOMPARE(child(QStringLiteral("btnOnlineDoc"))->findChildren<QLabel *>(dot).size(), 1);
    QCOMPARE(child(QStringLiteral("btnSetting"))->findChildren<QLabel *>(dot).size(), 1);
    QVERIFY(child(QStringLiteral("btnOnlineDoc"))->findChild<QLabel *>(dot)->isVisible());
    // A second login adds none.
    login(1);
    QCOMPARE(child(QStringLiteral("btnOnlineDoc"))->findChildren<QLabel *>(dot).size(), 1);
    QCOMPARE(child(QStringLiteral("btnSetting"))->findChildren<QLabel *>(dot).size(), 1);
}

void TestMainWindowLogin::showTypeApplied_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("recordStatus");
    QTest::addColumn<int>("showType");
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("windowStatus");

    // After a manual offline the bus's show type is applied.
    QTest::newRow("offline, offline") << "offline" << 0 << 0 << 0 << 0 << 5;
    QTest::newRow("offline, online") << "offline" << 0 << 0 << 1 << 1 << 1;
    QTest::newRow("offline, away") << "offline" << 0 << 0 << 2 << 2 << 2;
    QTest::newRow("offline, extended away") << "offline" << 0 << 0 << 3 << 3 << 2;
    QTest::newRow("offline, busy") << "offline" << 0 << 0 << 4 << 4 << 3;
    QTest::newRow("offline, free to chat") << "offline" << 0 << 0 << 5 << 5 << 1;
    // A show type of no kind is passed on as it came; the window shows online.
    for (const int unknown : { INT_MAX, INT_MIN, -1 })
        QTest::newRow(qPrintable(QStringLiteral("offline, %1").arg(unknown)))
            << "offline" << 0 << 0 << unknown << unknown << 1;
    // After a drop the status the user had chosen comes back: the tray asks
    // the core to log in again with it, and the record keeps it.
    QTest::newRow("drop, online chosen") << "drop" << 1 << 1 << 4 << 1 << 1;
    QTest::newRow("drop, away chosen") << "drop" << 2 << 2 << 1 << 2 << 2;
    QTest::newRow("drop, busy chosen") << "drop" << 3 << 4 << 1 << 4 << 3;
}

void TestMainWindowLogin::showTypeApplied()
{
    QFETCH(QString, before);
    QFETCH(int, chosen);
    QFETCH(int, recordStatus);
    QFETCH(int, showType);
    QFETCH(int, sent);
    QFETCH(int, windowStatus);

    postFromStandin(4134, payload(true));
    if (before == QLatin1String("offline")) {
        window()->slot_pActOffline();
    } else {
        handOverLoginWithStatus(1);
        if (chosen == 1)
            window()->slot_pActOnline();
        else if (chosen == 2)
            window()->slot_pActAway();
        else
            window()->slot_pActBusy();
        m_bed.recorder->clear();
        connectionLost();
        QCOMPARE(askInt(4463), recordStatus); // the record's status while the socket is lost
        QVERIFY(askBool(4464));
        // The relogin request carries it to the core.
        const QList<QJsonObject> relogin
            = eventsTo(*m_bed.recorder, QStringLiteral("PeerCore"), 4235);
        QCOMPARE(relogin.size(), 1);
        QVERIFY2(argValues(relogin.first()).value(2).contains(
                     QStringLiteral("\"status\":%1").arg(recordStatus)),
                 qPrintable(argValues(relogin.first()).join(' ')));
    }
    m_bed.recorder->clear();
    login(showType);

    QCOMPARE(valuesSentTo(*m_bed.recorder, QStringLiteral("TalkCore"), 4401),
             QStringList { QString::number(sent) });
    QCOMPARE(askInt(4176), windowStatus);
    QCOMPARE(SystemTrayManager::instance()->presence(), sent);
    QVERIFY(!askBool(4464));
    if (before == QLatin1String("drop")) {
        // The reconnect ran the connection handling itself.
        QVERIFY(CommonFun::isConnected());
        QVERIFY(timerWithInterval(14400000) && timerWithInterval(14400000)->isActive());
        QCOMPARE(askInt(4463), windowStatus);
    }
}

void TestMainWindowLogin::connectAndDrop()
{
    AppContext &context = m_bed.context;
    context.setPendingDelay(1234);
    postFromStandin(4134, payload(true));
    QTimer *update = timerWithInterval(14400000);
    QVERIFY(update && update->isActive());
    QVERIFY(timerWithInterval(1234) && timerWithInterval(1234)->isActive());
    QCOMPARE(context.getPendingDelay(), qint64(0));
    QVERIFY(CommonFun::isConnected());

    // The context's delay is used once.
    timerWithInterval(1234)->stop();
    postFromStandin(4134, payload(true));
    QVERIFY(!timerWithInterval(1234)->isActive());

    // Two drops tell the plug-ins once.
    m_bed.recorder->clear();
    connectionLost();
    connectionLost();
    QVERIFY(!update->isActive());
    QVERIFY(!CommonFun::isConnected());
    QCOMPARE(SystemTrayManager::instance()->presence(), 0);
    for (const QString receiver : { "TalkCore", "TalkPanel", "SlabCore" })
        QCOMPARE(eventsTo(*m_bed.recorder, receiver, 4356).size(), 1);
    QCOMPARE(valuesSentTo(*m_bed.recorder, QStringLiteral("SlabCore"), 4299),
             QStringList { "false" });
    QVERIFY(askBool(4464));

    // A connect arms the notice again.
    postFromStandin(4134, payload(true));
    QVERIFY(update->isActive());
    m_bed.recorder->clear();
    connectionLost();
    QCOMPARE(eventsTo(*m_bed.recorder, QStringLiteral("TalkCore"), 4356).size(), 1);
}

void TestMainWindowLogin::meetingResumed_data()
{
    QTest::addColumn<QString>("meetingId");
    QTest::newRow("none") << "";
    QTest::newRow("a meeting") << "meet-42";
}

void TestMainWindowLogin::meetingResumed()
{
    QFETCH(QString, meetingId);
    const QString ini = QDir(m_bed.settings.strAppDataDir).absolutePath()
                        + QStringLiteral("/u1/newConfig.ini");
    {
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Meeting/meetid"), meetingId);
    }
    // The multimedia plug-in is on demand: it can be loaded, and is not yet.
    StandinBed::copyAs(PluginManager::pluginsDirectory(), QStringLiteral("AvCore.dll"),
                       QStringLiteral("AvCore.dll"));
    const bool loadedBefore = PluginManager::instance()->isLoaded(QLatin1String(PLUGIN_ID_AVCORE));
    postFromStandin(4134, payload(true));
    if (meetingId.isEmpty()) {
        QCOMPARE(PluginManager::instance()->isLoaded(QLatin1String(PLUGIN_ID_AVCORE)), loadedBefore);
        if (StandinProbe *avCore = StandinBed::probe(QStringLiteral("AvCore"))) {
            for (const QJsonObject &event : avCore->receivedEvents())
                QVERIFY(event.value("code").toInt() != 5040);
        }
        return;
    }
    QVERIFY(PluginManager::instance()->isLoaded(QLatin1String(PLUGIN_ID_AVCORE)));
    StandinProbe *avCore = StandinBed::probe(QStringLiteral("AvCore"));
    QVERIFY(avCore);
    QStringList meetings;
    for (const QJsonObject &event : avCore->receivedEvents()) {
        if (event.value("code").toInt() == 5040)
            meetings.append(argValues(event));
    }
    QCOMPARE(meetings, QStringList { meetingId });
    avCore->clearReceivedEvents();
}

void TestMainWindowLogin::emojiGroupMap()
{
    auto pack = [](const QString &id, const QStringList &emojiIds) {
        EmojiPacketDetail packet;
        packet.packetId = id;
        for (const QString &emojiId : emojiIds) {
            EmojiDetail emoji;
            emoji.packetId = id;
            emoji.emojiId = emojiId;
            packet.emojis.append(emoji);
        }
        return packet;
    };
    const QMap<QString, QStringList> groups = CMainWindowNew::emojiGroupMap(
        { pack("p1", { "a", "b" }), pack("p2", {}), pack("p1", { "c" }) });
    QCOMPARE(groups.value("p1"), QStringList { "c" });
    QVERIFY(groups.contains("p2"));
    QCOMPARE(groups.size(), 2);
    QVERIFY(CMainWindowNew::emojiGroupMap({}).isEmpty());
}

void TestMainWindowLogin::crashParametersNameOnlyTheUser()
{
    const QString path
        = QDir(qEnvironmentVariable("TOVANE_STANDIN_RECORD")).filePath("ZoCrashHandler.jsonl");
    QFile::remove(path);
    postFromStandin(4134, payload(true));
    // The handler records each value by its hash.
    auto hashOf = [](const char *value) {
        return QString::fromLatin1(QCryptographicHash::hash(value, QCryptographicHash::Sha256).toHex());
    };
    QStringList calls;
    for (const QJsonObject &call : BusRecorder::readRecordFile(path)) {
        calls.append(call.value("key").toString() + QLatin1Char('=')
                     + call.value("valueSha256").toString());
    }
    QCOMPARE(calls, (QStringList { "UserID=" + hashOf("userId:u1"), "UserJID=" + hashOf("userJid:u1"),
                                   "Environment=" + hashOf("environment:PRD") }));
}

void TestMainWindowLogin::statusDotAt144()
{
    const TestSupport::ChildResult result = [] {
        qputenv("TOVANE_DPI", "144");
        TestSupport::ChildResult child = TestSupport::runChild(QStringLiteral("statusDotAt144"));
        qputenv("TOVANE_DPI", "96");
        return child;
    }();
    QCOMPARE(result.exitCode, 0);
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    QCOMPARE(values.value("size"), QStringLiteral("18x18"));
    QCOMPARE(values.value("corner"), QStringLiteral("0"));
    QCOMPARE(values.value("centre"), QStringLiteral("255"));
}

void TestMainWindowLogin::reconnectTimeOut()
{
    // Disconnected before the after-login start-up: a menu choice is a
    // relogin request and arms no time-out.
    postFromStandin(4134, payload(true));
    connectionLost();
    m_bed.recorder->clear();
    QVERIFY(chooseFromPresenceMenu(1));
    QCOMPARE(eventsTo(*m_bed.recorder, QStringLiteral("PeerCore"), 4235).size(), 1);
    QVERIFY(!timerWithInterval(TimeoutScale::scaled(45000)));
    // The time-out's end shows the tray offline.
    window()->slot_ReconnectOutMsgTip();
    QCOMPARE(SystemTrayManager::instance()->presence(), 0);
}

void TestMainWindowLogin::socketErrorRow()
{
    // Away chosen, then the socket drops: the tray's relogin request keeps
    // away in the record, which is what the core reads meanwhile.
    postFromStandin(4134, payload(true));
    window()->slot_pActAway();
    postFromStandin(4215, payload(false));
    QCOMPARE(askInt(4463), 2);
    // The core says the socket error is over: the window's own status again,
    // online since the relogin request asked for it.
    postFromStandin(4210);
    QCOMPARE(askInt(4463), 1);
}

TOVANE_TEST_MAIN_PREPARED(TestMainWindowLogin, QApplication, TestSupport::TrayHost::start())
#include "tst_mainwindow_login.moc"
