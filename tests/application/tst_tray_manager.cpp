// The notification-area icon on a real tray host: presence icon and tooltip,
// menus, click routing, the connecting animation, a lost connection and the
// connection time-out notice.
#include "busrecorder.h"
#include "cmenuex.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "errormessage.h"
#include "mainsignalsender.h"
#include "pluginmanager.h"
#include "records/account/traynoticedata.h"
#include "records/contacts/myprofiledata.h"
#include "records/messages/messagedata.h"
#include "standinbed.h"
#include "testmain.h"
#include "tray/systemtraymanager.h"
#include "trayhost.h"
#include "traytestkit.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace TrayTestKit;

namespace {

QString trayText(const char *key)
{
    return QCoreApplication::translate("SystemTrayManager", key);
}

QString toolTip(const QString &account, const QString &word)
{
    return trayText("user") + account + QLatin1Char('\n') + trayText("status")
        + QStringLiteral("\uFF1A") + word;
}

void setAccount(const QString &employeeCode, const QString &mobile)
{
    MyProfileData me;
    me.card.employeeCode = employeeCode;
    me.card.mobile = mobile;
    CommonFun::setMyProfileData(me);
}

QStringList menuEntries()
{
    QStringList entries;
    for (QAction *action : trayIcon()->contextMenu()->actions())
        entries.append(action->isSeparator() ? QStringLiteral("|") : action->text());
    return entries;
}

QAction *menuEntry(const QString &entryText)
{
    for (QAction *action : trayIcon()->contextMenu()->actions()) {
        if (action->text() == entryText)
            return action;
    }
    return nullptr;
}

QTimer *animationTimer()
{
    for (QTimer *timer : SystemTrayManager::instance()->findChildren<QTimer *>()) {
        if (timer->interval() == 1000)
            return timer;
    }
    return nullptr;
}

QStringList codeTextsTo(const BusRecorder &recorder, const QString &receiver)
{
    QStringList codes;
    for (const QJsonObject &event : recorder.eventsFor(receiver))
        codes.append(QString::number(event.value(QLatin1String("code")).toInt()));
    return codes;
}

const QSize kIconSize(16, 16);

int visibleNotices()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return int(std::count_if(windows.cbegin(), windows.cend(), [](QWidget *widget) {
        return qobject_cast<ErrorMessage *>(widget) && widget->isVisible();
    }));
}

} // namespace

class TestTrayManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void iconShowsOnTheHost();
    void presence_data();
    void presence();
    void unknownPresenceToolTipEndsAfterColon();
    void accountText_data();
    void accountText();
    void quittingKeepsIconHidden();
    void circleAtFactorTwo();
    void menus();
    void clickRouting_data();
    void clickRouting();
    void leaveEntryTellsMainWindowFirst();
    void connectingAnimation();
    void lostConnection();
    void timeOutNotice();

private:
    AppContext m_context;
    RecordingMainWindow m_mainWindow;
    BusRecorder *m_recorder = nullptr;
};

void TestTrayManager::initTestCase()
{
    QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
    CommonFun::setAppContext(&m_context);
    PluginManager::setPluginsDirectory(StandinBed::makePluginsDir(
        QStringLiteral("traymanager"), { QStringLiteral("SignInPanel.dll"), QStringLiteral("TalkPanel.dll") }));
    PluginManager::instance()->loadPlugin();
    PluginManager::instance()->loadPluginDllInst(QStringLiteral("TalkPanel.dll"));
    m_recorder = new BusRecorder;
    m_recorder->watchPlugins();
    SystemTrayManager::instance()->setMainWindow(&m_mainWindow);
}

void TestTrayManager::cleanupTestCase()
{
    SystemTrayManager::instance()->setMainWindow(nullptr);
    delete m_recorder;
    StandinBed::reset();
    CommonFun::setAppContext(nullptr);
}

void TestTrayManager::init()
{
    SystemTrayManager *tray = SystemTrayManager::instance();
    tray->setIsUserQuit(false);
    tray->abortAllShake();
    tray->clearRemoteNotice();
    tray->clearLoggerChanged();
    tray->loginFinished(1);
    sendToMain(4173); // the before-login menu
    setAccount(QStringLiteral("E1001"), QStringLiteral("13800000000"));
    m_mainWindow.opened.clear();
    m_mainWindow.loginFinished = false;
    CommonFun::setConnected(false);
    m_recorder->clear();
}

void TestTrayManager::iconShowsOnTheHost()
{
    QSystemTrayIcon *icon = trayIcon();
    QVERIFY(icon->isVisible());
    QTRY_VERIFY(!icon->geometry().isEmpty());
    QVERIFY(QRect(0, 0, 1920, 1080).contains(icon->geometry()));
}

void TestTrayManager::presence_data()
{
    QTest::addColumn<int>("presence");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("word");
    const QString dir = QStringLiteral("Resources/Images/SysTrayIcon/");
    QTest::newRow("offline") << 0 << dir + "keim_ic_taskbar_offline.png" << trayText("offline");
    QTest::newRow("online") << 1 << dir + "keim_ic_taskbar.png" << trayText("online");
    QTest::newRow("leave") << 2 << dir + "keim_ic_taskbar_away.png" << trayText("leave");
    QTest::newRow("busy") << 4 << dir + "keim_ic_taskbar_busy.png" << trayText("busy");
    QTest::newRow("3 shows online") << 3 << dir + "keim_ic_taskbar.png" << trayText("online");
    QTest::newRow("-1 shows online") << -1 << dir + "keim_ic_taskbar.png" << trayText("online");
}

void TestTrayManager::presence()
{
    QFETCH(int, presence);
    QFETCH(QString, picture);
    QFETCH(QString, word);
    SystemTrayManager::instance()->loginFinished(presence);
    QCOMPARE(SystemTrayManager::instance()->presence(), presence);
    QVERIFY(!trayPicture(picture).isNull());
    QCOMPARE(iconImage(trayIcon()->icon(), kIconSize), trayPicture(picture));
    QCOMPARE(trayIcon()->toolTip(), toolTip(QStringLiteral("E1001"), word));
    QVERIFY(trayIcon()->isVisible());
}

void TestTrayManager::unknownPresenceToolTipEndsAfterColon()
{
    SystemTrayManager::instance()->setPresence(3);
    SystemTrayManager::instance()->slot_setSystemToolTip();
    QCOMPARE(trayIcon()->toolTip(), toolTip(QStringLiteral("E1001"), QString()));
    QVERIFY(trayIcon()->toolTip().endsWith(QStringLiteral("\uFF1A")));
}

void TestTrayManager::accountText_data()
{
    QTest::addColumn<QString>("employeeCode");
    QTest::addColumn<QString>("mobile");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("employee code") << "E7"
                                   << "139" << trayText("user") + "E7";
    QTest::newRow("no code: the mobile") << ""
                                         << "139" << trayText("user") + "139";
    QTest::newRow("neither") << ""
                             << "" << trayText("user");
}

void TestTrayManager::accountText()
{
    QFETCH(QString, employeeCode);
    QFETCH(QString, mobile);
    QFETCH(QString, firstLine);
    setAccount(employeeCode, mobile);
    SystemTrayManager::instance()->loginFinished(2);
    QCOMPARE(trayIcon()->toolTip().section(QLatin1Char('\n'), 0, 0), firstLine);
}

void TestTrayManager::quittingKeepsIconHidden()
{
    SystemTrayManager *tray = SystemTrayManager::instance();
    tray->loginFinished(4);
    tray->setIsUserQuit(true);
    QVERIFY(!trayIcon()->isVisible());
    tray->loginFinished(1);
    QVERIFY(!trayIcon()->isVisible());
    QCOMPARE(tray->presence(), 4);
    tray->setIsUserQuit(false);
    tray->loginFinished(1);
    QVERIFY(trayIcon()->isVisible());
}

// The DPI factor is fixed once per process.
TOVANE_CHILD_CASE(trayIconAtFactorTwo)
{
    Q_UNUSED(args);
    AppContext context;
    CommonFun::setAppContext(&context);
    SystemTrayManager::instance()->loginFinished(1);
    const QIcon icon = trayIcon()->icon();
    const QList<QSize> sizes = icon.availableSizes();
    const QImage image = iconImage(icon, sizes.value(0));
    std::printf("sizes=%d\nside=%dx%d\ncorner=%d\ncentre=%d\n", int(sizes.size()),
                image.width(), image.height(), qAlpha(image.pixel(0, 0)),
                qAlpha(image.pixel(image.width() / 2, image.height() / 2)));
    CommonFun::setAppContext(nullptr);
    return 0;
}

void TestTrayManager::circleAtFactorTwo()
{
    qputenv("TOVANE_DPI", "192");
    const TestSupport::ChildResult result = TestSupport::runChild(QStringLiteral("trayIconAtFactorTwo"));
    qputenv("TOVANE_DPI", "96");
    QVERIFY2(result.exitCode == 0, result.standardError.constData());
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    QCOMPARE(values.value(QStringLiteral("sizes")), QStringLiteral("1"));
    QCOMPARE(values.value(QStringLiteral("side")), QStringLiteral("32x32"));
    QCOMPARE(values.value(QStringLiteral("corner")), QStringLiteral("0"));
    QCOMPARE(values.value(QStringLiteral("centre")), QStringLiteral("255"));
}

void TestTrayManager::menus()
{
    QCOMPARE(menuEntries(), QStringList({ trayText("openlogindialog"), trayText("exit") }));
    QCOMPARE(trayIcon()->toolTip(), CommonFun::getProductTitle());
    sendToMain(4212, payload(QString())); // logged in
    const QString bar = QStringLiteral("|");
    QCOMPARE(menuEntries(),
             QStringList({ trayText("online"), trayText("leave"), trayText("busy"),
                           trayText("offline"), bar, trayText("changeUser"), bar,
                           trayText("openMainPanel"), trayText("exit") }));
    sendToMain(4173);
    QCOMPARE(menuEntries(), QStringList({ trayText("openlogindialog"), trayText("exit") }));
}

void TestTrayManager::clickRouting_data()
{
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QString>("pending"); // "", "conversation", "remote"
    QTest::addColumn<int>("reason");
    QTest::addColumn<QStringList>("toSignInPanel");
    QTest::addColumn<QStringList>("toTalkPanel");
    QTest::addColumn<int>("mainWindowShown");
    QTest::addColumn<QString>("opened");

    const int trigger = QSystemTrayIcon::Trigger;
    const int doubleClick = QSystemTrayIcon::DoubleClick;
    const QStringList none;
    QTest::newRow("before login, click") << false << "" << trigger << QStringList{"4230"} << none << 0 << "";
    QTest::newRow("before login, double click") << false << "" << doubleClick << QStringList{"4230"} << none << 0 << "";
    QTest::newRow("before login, context") << false << "" << int(QSystemTrayIcon::Context) << none << none << 0 << "";
    QTest::newRow("after login, click") << true << "" << trigger << none << none << 1 << "";
    QTest::newRow("after login, context") << true << "" << int(QSystemTrayIcon::Context) << none << none << 0 << "";
    QTest::newRow("after login, middle") << true << "" << int(QSystemTrayIcon::MiddleClick) << none << none << 0 << "";
    QTest::newRow("pending conversation") << true << "conversation" << trigger << none << none << 0 << "a@example.test";
    QTest::newRow("pending conversation before login") << false << "conversation" << doubleClick << none << none << 0 << "a@example.test";
    QTest::newRow("pending remote notice") << true << "remote" << trigger << none << QStringList{"4569"} << 0 << "";
}

void TestTrayManager::clickRouting()
{
    QFETCH(bool, loggedIn);
    QFETCH(QString, pending);
    QFETCH(int, reason);
    QFETCH(QStringList, toSignInPanel);
    QFETCH(QStringList, toTalkPanel);
    QFETCH(int, mainWindowShown);
    QFETCH(QString, opened);

    SystemTrayManager *tray = SystemTrayManager::instance();
    if (loggedIn)
        emit MainSignalSender::instance()->signal_login();
    if (pending == QLatin1String("conversation"))
        tray->showNewMessage(QStringLiteral("a@example.test"), MessageData());
    TrayNoticeData notice;
    notice.kind = 1;
    notice.requestId = QStringLiteral("remote-7");
    if (pending == QLatin1String("remote"))
        tray->showTrayNotice(notice);
    m_recorder->clear();
    QSignalSpy shown(tray, &SystemTrayManager::signal_showMainWindow);

    tray->slot_trayActivated(QSystemTrayIcon::ActivationReason(reason));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(codeTextsTo(*m_recorder, QStringLiteral("SignInPanel")), toSignInPanel);
    QCOMPARE(codeTextsTo(*m_recorder, QStringLiteral("TalkPanel")), toTalkPanel);
    QCOMPARE(shown.count(), mainWindowShown);
    QCOMPARE(m_mainWindow.opened.size(), opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty()) {
        QCOMPARE(m_mainWindow.opened.first().jid, opened);
        QVERIFY(!m_mainWindow.opened.first().serviceNumber);
        QVERIFY(m_mainWindow.opened.first().show);
        QVERIFY(tray->pendingJids().isEmpty());
    }
    if (pending == QLatin1String("remote")) {
        const QJsonArray args = m_recorder->eventsFor(QStringLiteral("TalkPanel")).first()
                                    .value(QLatin1String("args")).toArray();
        QVERIFY2(QJsonDocument(args).toJson().contains("remote-7"), QJsonDocument(args).toJson().constData());
        // Sent once: the next click routes as if nothing were pending.
        m_recorder->clear();
        tray->slot_trayActivated(QSystemTrayIcon::Trigger);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(codeTextsTo(*m_recorder, QStringLiteral("TalkPanel")), QStringList());
        QCOMPARE(shown.count(), 1);
    }
}

void TestTrayManager::leaveEntryTellsMainWindowFirst()
{
    SystemTrayManager *tray = SystemTrayManager::instance();
    emit MainSignalSender::instance()->signal_login();
    tray->loginFinished(1);
    int presenceWhenTold = -1;
    const auto connection = connect(tray, &SystemTrayManager::signal_pAct2, this,
                                    [&] { presenceWhenTold = tray->presence(); });
    QAction *leave = menuEntry(trayText("leave"));
    QVERIFY(leave);
    leave->trigger();
    disconnect(connection);
    QCOMPARE(presenceWhenTold, 1);
    QCOMPARE(tray->presence(), 2);
}

void TestTrayManager::connectingAnimation()
{
    QTimer *animation = animationTimer();
    QVERIFY(animation);
    QStringList shown;
    const QString dir = QStringLiteral("Resources/Images/SysTrayIcon/");
    const auto connection = connect(animation, &QTimer::timeout, this, [&] {
        const QImage image = iconImage(trayIcon()->icon(), kIconSize);
        for (const char *name : { "loading1.png", "loading2.png", "keim_ic_taskbar_busy.png" }) {
            if (image == trayPicture(dir + QLatin1String(name)))
                shown.append(QLatin1String(name));
        }
    });
    SystemTrayManager::instance()->loginFinished(4);
    sendToMain(4185);
    QVERIFY(animation->isActive());
    QCOMPARE(animation->interval(), 1000);
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 3, 5000);
    QCOMPARE(shown, QStringList({ "loading1.png", "loading2.png", "loading1.png" }));
    CommonFun::setConnected(true);
    QTRY_VERIFY_WITH_TIMEOUT(!animation->isActive(), 3000);
    disconnect(connection);
    QCOMPARE(shown.last(), QStringLiteral("keim_ic_taskbar_busy.png"));
    QCOMPARE(iconImage(trayIcon()->icon(), kIconSize), trayPicture(dir + "keim_ic_taskbar_busy.png"));
}

void TestTrayManager::lostConnection()
{
    SystemTrayManager *tray = SystemTrayManager::instance();
    QSignalSpy online(tray, &SystemTrayManager::signal_pAct1);
    sendToMain(4215, payload(true));
    QCOMPARE(trayIcon()->toolTip(), trayText("offline"));
    QCOMPARE(online.count(), 1);
    QCOMPARE(tray->presence(), 0);
    QVERIFY(animationTimer()->isActive());

    // Taken over elsewhere: a lost connection changes nothing.
    tray->loginFinished(2);
    sendToMain(4219, payload(QStringLiteral("device-2")));
    const QString before = trayIcon()->toolTip();
    sendToMain(4215, payload(true));
    QCOMPARE(online.count(), 1);
    QCOMPARE(trayIcon()->toolTip(), before);
    QCOMPARE(tray->presence(), 2);
    QVERIFY(!animationTimer()->isActive());
}

void TestTrayManager::timeOutNotice()
{
    SystemTrayManager *tray = SystemTrayManager::instance();
    const QString offlinePicture = QStringLiteral("Resources/Images/SysTrayIcon/keim_ic_taskbar_offline.png");
    // Before the main window's start-up: only the icon.
    sendToMain(4184);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(iconImage(trayIcon()->icon(), kIconSize), trayPicture(offlinePicture));

    m_mainWindow.loginFinished = true;
    tray->loginFinished(1);
    int notices = 0;
    int noticesAtSecondTimeOut = 0;
    QTimer::singleShot(0, this, [&] {
        auto *notice = qobject_cast<ErrorMessage *>(QApplication::activeModalWidget());
        QVERIFY(notice);
        notices = visibleNotices();
        tray->loginFinished(1);
        sendToMain(4184); // while the notice is open: the icon only
        noticesAtSecondTimeOut = visibleNotices();
        QCOMPARE(iconImage(trayIcon()->icon(), kIconSize), trayPicture(offlinePicture));
        notice->close();
    });
    sendToMain(4184);
    QCOMPARE(notices, 1);
    QCOMPARE(noticesAtSecondTimeOut, 1);
    QVERIFY(!QApplication::activeModalWidget());
}

TOVANE_TEST_MAIN_PREPARED(TestTrayManager, QApplication,
                          if (!TestSupport::TrayHost::start()) return 1)
#include "tst_tray_manager.moc"
