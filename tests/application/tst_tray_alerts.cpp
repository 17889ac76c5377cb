// The tray's unread alerts on a real tray host: the pending-conversation
// list, the click, the flash, read messages, the remote-assistance notice,
// the urgent-message queue and the rows of the inbound handler that feed them.
#include "baseevent.h"
#include "busrecorder.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "pluginids.h"
#include "pluginmanager.h"
#include "records/account/loginuserinfo.h"
#include "records/account/traynoticedata.h"
#include "records/messages/latermsgdata.h"
#include "records/contacts/mucdata.h"
#include "records/messages/messagedata.h"
#include "records/services/cservicenumdata.h"
#include "records/urgent/dingmsgdata.h"
#include "records/urgent/duumsgdata.h"
#include "standinbed.h"
#include "tray/smallmsgbox.h"
#include "tray/unreadentryroles.h"
#include "standinprobe.h"
#include "testmain.h"
#include "tray/systemtraymanager.h"
#include "trayhost.h"
#include "traytestkit.h"

#include <QApplication>
#include <QAbstractItemModel>
#include <QCursor>
#include <QListView>
#include <QJsonObject>
#include <QSystemTrayIcon>
#include <QTimer>

using namespace TrayTestKit;

namespace {

const QString kUser = QStringLiteral("me@example.test");
const QString kA = QStringLiteral("a@example.test");
const QString kB = QStringLiteral("b@example.test");

MessageData messageOfType(int type)
{
    MessageData message;
    message.displayKind = type;
    message.time = QStringLiteral("2026-12-14 10:00:00");
    return message;
}

QTimer *timerOfInterval(int interval)
{
    for (QTimer *timer : SystemTrayManager::instance()->findChildren<QTimer *>()) {
        if (timer->interval() == interval)
            return timer;
    }
    return nullptr;
}

QTimer *flashTimer()
{
    return timerOfInterval(500);
}

// The flash phases seen on `count` more ticks: "picture" or "empty".
QStringList flashPhases(int count, QList<QImage> *pictures = nullptr)
{
    QStringList phases;
    QTimer *timer = flashTimer();
    const auto connection = QObject::connect(timer, &QTimer::timeout, [&] {
        const QIcon icon = trayIcon()->icon();
        phases.append(icon.isNull() ? QStringLiteral("empty") : QStringLiteral("picture"));
        if (pictures && !icon.isNull())
            pictures->append(iconImage(icon, icon.availableSizes().value(0)));
    });
    // The caller compares what was seen.
    static_cast<void>(QTest::qWaitFor([&] { return phases.size() >= count || !timer->isActive(); }, 5000));
    QObject::disconnect(connection);
    return phases;
}

QImage roundPicture(const QString &relativePath)
{
    return CommonFun::roundPixmapFromFile(trayPicturePath(relativePath), 16)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

DuuMsgData duu(const QString &sessionId, const QString &time)
{
    DuuMsgData message;
    message.sessionId = sessionId;
    message.time = time;
    message.unAckUserIds = QStringList { kUser };
    return message;
}

} // namespace

class TestTrayAlerts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void pendingListAndClick();
    void serviceNumberFlag();
    void fileMessagesReachTheFileNotice_data();
    void fileMessagesReachTheFileNotice();
    void markerFlashesAvatar_data();
    void markerFlashesAvatar();
    void readMessages_data();
    void readMessages();
    void readEventRows_data();
    void readEventRows();
    void unknownConversationChangesNothing();
    void abortRestoresPresence();
    void remoteNoticeFlashesControlIcon();
    void duuQueue_data();
    void duuQueue();
    void urgentEventRows_data();
    void urgentEventRows();
    void laterMessages();
    void hoverOpensBox();
    void nameEventRows_data();
    void nameEventRows();
    void popupEventRows_data();
    void popupEventRows();
    void hoverWithRemoteNotice();
    // Leaves the tray as a quitting program does: last.
    void quitKeepsTheIconHidden();

private:
    void reloadTalkPanel(int unreadLeft);

    AppContext m_context;
    LoginUserInfo m_account;
    QString m_pluginsDir;
    RecordingMainWindow m_mainWindow;
    RecordingPopups m_popups;
    BusRecorder *m_recorder = nullptr;
};

void TestTrayAlerts::initTestCase()
{
    QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
    m_account.userId = kUser;
    m_context.setLoginUserInfo(&m_account);
    CommonFun::setAppContext(&m_context);
    m_pluginsDir = StandinBed::makePluginsDir(
        QStringLiteral("trayalerts"), { QStringLiteral("TalkCore.dll"), QStringLiteral("TalkPanel.dll") });
    reloadTalkPanel(0);
    SystemTrayManager::instance()->setMainWindow(&m_mainWindow);
    SystemTrayManager::instance()->setPopupHost(&m_popups);
}

void TestTrayAlerts::cleanupTestCase()
{
    SystemTrayManager::instance()->setMainWindow(nullptr);
    SystemTrayManager::instance()->setPopupHost(nullptr);
    delete m_recorder;
    StandinBed::reset();
    CommonFun::setAppContext(nullptr);
    m_context.setLoginUserInfo(nullptr);
}

// TalkPanel answers `unreadLeft` to every unread-count question.
void TestTrayAlerts::reloadTalkPanel(int unreadLeft)
{
    delete m_recorder;
    StandinBed::reset();
    StandinBed::useFixture(QStringLiteral("trayalerts"),
                           QJsonObject { { "TalkPanel",
                                           QJsonObject { { "replies",
                                                           QJsonObject { { "4255", QJsonObject { { "int", unreadLeft } } } } } } } });
    PluginManager::setPluginsDirectory(m_pluginsDir);
    PluginManager::instance()->loadPlugin();
    PluginManager::instance()->loadPluginDllInst(QStringLiteral("TalkPanel.dll"));
    m_recorder = new BusRecorder;
    m_recorder->watchPlugins();
}

void TestTrayAlerts::init()
{
    SystemTrayManager *tray = SystemTrayManager::instance();
    tray->delfrdMsgById(QString(), QString());
    tray->clearRemoteNotice();
    tray->loginFinished(1);
    // The flash ends at its next picture step; take the steps now.
    for (int step = 0; step < 2 && flashTimer()->isActive(); ++step)
        tray->slot_timeOutShakeHead();
    QVERIFY(!flashTimer()->isActive());
    m_mainWindow.opened.clear();
    m_popups = RecordingPopups();
    m_recorder->clear();
}

void TestTrayAlerts::pendingListAndClick()
{
    SystemTrayManager *tray = SystemTrayManager::instance();
    tray->showNewMessage(kA, messageOfType(0));
    tray->showNewMessage(kB, messageOfType(0));
    tray->showNewMessage(kA, messageOfType(0));
    QCOMPARE(tray->pendingJids(), QStringList({ kA, kB }));
    QVERIFY(tray->isShaking());
    QVERIFY(trayIcon()->toolTip().isEmpty());
    tray->clickTrayIcon();
    QCOMPARE(m_mainWindow.opened.size(), 1);
    QCOMPARE(m_mainWindow.opened.first().jid, kA);
    QCOMPARE(m_mainWindow.opened.first().serviceNumber, false);
    QCOMPARE(m_mainWindow.opened.first().show, true);
    QVERIFY(tray->pendingJids().isEmpty());
    QVERIFY(!trayIcon()->toolTip().isEmpty());
    QVERIFY(!timerOfInterval(300)->isActive());
}

void TestTrayAlerts::serviceNumberFlag()
{
    SystemTrayManager *tray = SystemTrayManager::instance();
    const QString service = QStringLiteral("service-12");
    tray->showNewMessage(service, messageOfType(38));
    // Read elsewhere: the conversation leaves the list, the flag stays until
    // every alert is dropped.
    tray->slot_removeActJid(service);
    QVERIFY(tray->pendingJids().isEmpty());
    tray->showNewMessage(service, messageOfType(0));
    tray->clickTrayIcon();
    QCOMPARE(m_mainWindow.opened.size(), 1);
    QCOMPARE(m_mainWindow.opened.first().jid, service);
    QVERIFY(m_mainWindow.opened.first().serviceNumber);
    // Dropped by the click: the next message is an ordinary one.
    tray->showNewMessage(service, messageOfType(0));
    tray->clickTrayIcon();
    QVERIFY(!m_mainWindow.opened.last().serviceNumber);
}

void TestTrayAlerts::fileMessagesReachTheFileNotice_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("fileNotice");
    for (int type : { 1, 14, 17, 18 })
        QTest::addRow("type %d", type) << type << true;
    for (int type : { 0, 12, 38 })
        QTest::addRow("type %d", type) << type << false;
}

void TestTrayAlerts::fileMessagesReachTheFileNotice()
{
    QFETCH(int, type);
    QFETCH(bool, fileNotice);
    SystemTrayManager::instance()->showNewMessage(kA, messageOfType(type));
    QCOMPARE(m_popups.calls, fileNotice ? QStringList { QStringLiteral("file:") + kA } : QStringList());
    QCOMPARE(SystemTrayManager::instance()->pendingJids(), QStringList { kA });
}

void TestTrayAlerts::markerFlashesAvatar_data()
{
    QTest::addColumn<QString>("jid");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("round");
    QTest::addColumn<QString>("avatar"); // the contact record's head path
    const QString defaultHead = QStringLiteral("Resources/images/FriendDetail/defaultHead.png");
    const QString lumex = QStringLiteral("Resources/Images/SysTrayIcon/lumex.png");
    QTest::newRow("group") << "room-7" << "Resources/Images/SysTrayIcon/ic_portrait_group.png" << false << "";
    QTest::newRow("person without record") << kA << defaultHead << true << "";
    QTest::newRow("person with avatar") << kA << lumex << true << trayPicturePath(lumex);
    QTest::newRow("avatar file missing") << kA << defaultHead << true << trayPicturePath("Resources/none.png");
}

void TestTrayAlerts::markerFlashesAvatar()
{
    QFETCH(QString, jid);
    QFETCH(QString, picture);
    QFETCH(bool, round);
    QFETCH(QString, avatar);
    StandinProbe *talkCore = StandinBed::probe(QStringLiteral("TalkCore"));
    QVERIFY(talkCore->setReply(4157, avatar.isEmpty()
                                         ? QJsonObject()
                                         : QJsonObject { { "record", "FriendData" },
                                                         { "fields", QJsonObject { { "photoPath", avatar } } } }));
    auto *event = new BaseEvent(4488, payload(jid, QStringLiteral("2026-12-14 10:00:00")),
                                QLatin1String(PLUGIN_ID_MAIN), QString());
    StandinBed::probe(QStringLiteral("TalkPanel"))->postAs(event);
    QTRY_COMPARE(SystemTrayManager::instance()->pendingJids(), QStringList { jid });
    QVERIFY(flashTimer()->isActive());
    QCOMPARE(flashTimer()->interval(), 500);
    QList<QImage> pictures;
    const QStringList phases = flashPhases(4, &pictures);
    QCOMPARE(phases.size(), 4);
    QCOMPARE(phases.at(0) == QLatin1String("empty") ? phases.at(1) : phases.at(0), QStringLiteral("picture"));
    for (int i = 1; i < phases.size(); ++i)
        QVERIFY2(phases.at(i) != phases.at(i - 1), qPrintable(phases.join(QLatin1Char(' '))));
    QVERIFY(!pictures.isEmpty());
    QCOMPARE(pictures.first(), round ? roundPicture(picture) : trayPicture(picture));
    QVERIFY(m_popups.calls.isEmpty()); // a bare marker is no file message
}

void TestTrayAlerts::readMessages_data()
{
    QTest::addColumn<QString>("jid");
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<int>("unreadLeft");
    QTest::addColumn<QStringList>("pendingAfter");
    QTest::newRow("sequence, two left") << kA << "17" << 2 << QStringList { kA, kB };
    QTest::newRow("sequence, none left") << kA << "17" << 0 << QStringList { kB };
    QTest::newRow("no sequence") << kA << "" << 2 << QStringList { kB };
    QTest::newRow("neither: every alert") << "" << "" << 2 << QStringList();
}

void TestTrayAlerts::readMessages()
{
    QFETCH(QString, jid);
    QFETCH(QString, sequence);
    QFETCH(int, unreadLeft);
    QFETCH(QStringList, pendingAfter);
    reloadTalkPanel(unreadLeft);
    SystemTrayManager *tray = SystemTrayManager::instance();
    tray->showNewMessage(kB, messageOfType(0));
    tray->showNewMessage(kA, messageOfType(0));
    tray->delfrdMsgById(jid, sequence);
    QCOMPARE(tray->pendingJids(), pendingAfter);
    QCOMPARE(timerOfInterval(300)->isActive(), !pendingAfter.isEmpty());
    if (jid.isEmpty())
        QCOMPARE(SmallMsgBox::instance()->visibleCount(), 0);
    if (!sequence.isEmpty()) {
        const QList<QJsonObject> asked = m_recorder->eventsFor(QStringLiteral("TalkPanel"));
        QVERIFY(!asked.isEmpty());
        QCOMPARE(asked.first().value(QLatin1String("code")).toInt(), 4255);
    }
}

// Event 4520 chooses by what it names; 4442 and 4691 drop one conversation.
void TestTrayAlerts::readEventRows_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("eventPayload");
    QTest::addColumn<QStringList>("pendingAfter");
    QTest::addColumn<QStringList>("popupCalls");
    QTest::newRow("4520 conversation") << 4520 << payload(kA, QString()) << QStringList { kB } << QStringList();
    QTest::newRow("4520 neither") << 4520 << payload(QString(), QString()) << QStringList()
                                  << QStringList { QStringLiteral("remoteDismiss") };
    QTest::newRow("4442") << 4442 << payload(kA) << QStringList { kB } << QStringList();
    QTest::newRow("4691") << 4691 << payload(kB) << QStringList { kA } << QStringList();
}

void TestTrayAlerts::readEventRows()
{
    QFETCH(int, code);
    QFETCH(QByteArray, eventPayload);
    QFETCH(QStringList, pendingAfter);
    QFETCH(QStringList, popupCalls);
    SystemTrayManager *tray = SystemTrayManager::instance();
    tray->showNewMessage(kB, messageOfType(0));
    tray->showNewMessage(kA, messageOfType(0));
    sendToMain(code, eventPayload);
    QCOMPARE(tray->pendingJids(), pendingAfter);
    QCOMPARE(m_popups.calls, popupCalls);
}

void TestTrayAlerts::unknownConversationChangesNothing()
{
    SystemTrayManager *tray = SystemTrayManager::instance();
    tray->showNewMessage(kA, messageOfType(0));
    tray->slot_removeActJid(QStringLiteral("nobody@example.test"));
    QCOMPARE(tray->pendingJids(), QStringList { kA });
    QVERIFY(timerOfInterval(300)->isActive());
    QVERIFY(trayIcon()->toolTip().isEmpty());
}

void TestTrayAlerts::abortRestoresPresence()
{
    SystemTrayManager *tray = SystemTrayManager::instance();
    tray->loginFinished(2);
    tray->showNewMessage(kA, messageOfType(0));
    QTRY_VERIFY(trayIcon()->icon().isNull()); // flashing
    tray->abortAllShake();
    QVERIFY(!tray->isShaking());
    // Within one more step the presence icon is back and the flash stops.
    QTRY_VERIFY_WITH_TIMEOUT(!flashTimer()->isActive(), 1200);
    QCOMPARE(iconImage(trayIcon()->icon(), QSize(16, 16)),
             trayPicture(QStringLiteral("Resources/Images/SysTrayIcon/keim_ic_taskbar_away.png")));
}

void TestTrayAlerts::remoteNoticeFlashesControlIcon()
{
    SystemTrayManager *tray = SystemTrayManager::instance();
    TrayNoticeData notice;
    notice.kind = 1;
    tray->showTrayNotice(notice);
    QCOMPARE(m_popups.calls, QStringList { QStringLiteral("remoteNotice:1") });
    QList<QImage> pictures;
    const QStringList phases = flashPhases(4, &pictures);
    QCOMPARE(phases.size(), 4); // the flash goes on with nothing pending
    QVERIFY(flashTimer()->isActive());
    QCOMPARE(pictures.first(), roundPicture(QStringLiteral("Resources/images/SysTrayIcon/ic_tray_control.png")));
    tray->clearRemoteNotice();
    QTRY_VERIFY_WITH_TIMEOUT(!flashTimer()->isActive(), 1200);

    // Any other kind only reaches the popup.
    notice.kind = 2;
    tray->showTrayNotice(notice);
    QVERIFY(!flashTimer()->isActive());
    QCOMPARE(m_popups.calls.last(), QStringLiteral("remoteNotice:2"));
}

void TestTrayAlerts::duuQueue_data()
{
    QTest::addColumn<QStringList>("arrivals"); // "session@time"
    QTest::addColumn<QStringList>("closes");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("newer first: the older waits")
        << QStringList { "s1@2026-12-14 10:02", "s2@2026-12-14 10:01" } << QStringList { "s1", "s2" }
        << QStringList { "duu:s1", "duu:s2", "duuHide" };
    QTest::newRow("older first: the newer replaces it")
        << QStringList { "s1@2026-12-14 10:01", "s2@2026-12-14 10:02" } << QStringList { "s2", "s1" }
        << QStringList { "duu:s1", "duu:s2", "duu:s1", "duuHide" };
    QTest::newRow("repeated session replaces its entry")
        << QStringList { "s1@2026-12-14 10:02", "s2@2026-12-14 10:01", "s2@2026-12-14 10:03" }
        << QStringList { "s2", "s1" } << QStringList { "duu:s1", "duu:s2", "duu:s1", "duuHide" };
    QTest::newRow("closing an unknown session shows the first again")
        << QStringList { "s1@2026-12-14 10:02" } << QStringList { "s9", "s1" }
        << QStringList { "duu:s1", "duu:s1", "duuHide" };
}

void TestTrayAlerts::duuQueue()
{
    QFETCH(QStringList, arrivals);
    QFETCH(QStringList, closes);
    QFETCH(QStringList, calls);
    SystemTrayManager *tray = SystemTrayManager::instance();
    for (const QString &arrival : arrivals)
        tray->showDuuMsg(duu(arrival.section(QLatin1Char('@'), 0, 0), arrival.section(QLatin1Char('@'), 1)));
    for (QString session : closes)
        tray->slot_closeBiuWidget(session);
    QCOMPARE(m_popups.calls, calls);
}

// The urgent rows show a message only when it waits for this user's
// acknowledgement (exact id), its first flag is set and its second clear and,
// for 5072, it is no category message; 5076 closes this user's box entry.
void TestTrayAlerts::urgentEventRows_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("second");
    QTest::addColumn<QString>("waitingUser");
    QTest::addColumn<bool>("category");
    QTest::addColumn<QStringList>("calls");
    const QStringList none;
    QTest::newRow("4816 shows") << 4816 << true << false << kUser << false << QStringList { "ding:s1" };
    QTest::newRow("4816 first flag clear") << 4816 << false << false << kUser << false << none;
    QTest::newRow("4816 second flag set") << 4816 << true << true << kUser << false << none;
    QTest::newRow("4816 other case") << 4816 << true << false << kUser.toUpper() << false << none;
    QTest::newRow("5072 shows") << 5072 << true << false << kUser << false << QStringList { "duu:s1" };
    QTest::newRow("5072 category") << 5072 << true << false << kUser << true << none;
    QTest::newRow("5072 someone else") << 5072 << true << false << "other@example.test" << false << none;
}

void TestTrayAlerts::urgentEventRows()
{
    QFETCH(int, code);
    QFETCH(bool, first);
    QFETCH(bool, second);
    QFETCH(QString, waitingUser);
    QFETCH(bool, category);
    QFETCH(QStringList, calls);
    // The handler frees the record on every path (the sanitizers check).
    qint64 address = 0;
    if (code == 4816) {
        auto *record = new DingMsgData;
        record->sessionId = QStringLiteral("s1");
        record->unAckUserIds = QStringList { waitingUser };
        address = qint64(quintptr(record));
    } else {
        auto *record = new DuuMsgData(duu(QStringLiteral("s1"), QStringLiteral("2026-12-14 10:00")));
        record->unAckUserIds = QStringList { waitingUser };
        record->category = category;
        address = qint64(quintptr(record));
    }
    sendToMain(code, payload(first, qint32(0), second, qint32(0), address));
    QCOMPARE(m_popups.calls, calls);
    if (code == 5072 && !calls.isEmpty()) {
        sendToMain(5076, payload(QStringLiteral("s1"), QStringLiteral("other@example.test"), true, qint32(0)));
        QCOMPARE(m_popups.calls, calls);
        sendToMain(5076, payload(QStringLiteral("s1"), kUser, true, qint32(0)));
        QCOMPARE(m_popups.calls, calls + QStringList { QStringLiteral("duuHide") });
    }
}

void TestTrayAlerts::laterMessages()
{
    SystemTrayManager *tray = SystemTrayManager::instance();
    tray->showLaterMsgList({});
    QVERIFY(m_popups.calls.isEmpty());
    LaterMsgData only;
    only.laterText1 = QStringLiteral("key");
    only.laterText5 = QStringLiteral("text");
    only.laterText6 = QStringLiteral("time");
    sendToMain(5058, payload(qint64(quintptr(new QList<LaterMsgData> { only }))));
    sendToMain(5058, payload(qint64(quintptr(new QList<LaterMsgData> { only, only, only }))));
    QCOMPARE(m_popups.calls, QStringList({ "later:key:text:time", "laterCount:3" }));
}

// The name the unread box shows for `jid`, empty without a row.
QString boxName(const QString &jid)
{
    const QAbstractItemModel *model = SmallMsgBox::instance()->findChild<QListView *>(QStringLiteral("MsgList"))->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        if (index.data(UnreadEntryRole::Jid).toString() == jid)
            return index.data(UnreadEntryRole::Name).toString();
    }
    return QString();
}

// The heap record a row's payload names, made when the case runs so that
// the handler frees each exactly once: "muc:<name>:<remark>", "service" or
// "notice:<kind>"; anything else is the zero address.
qint64 recordAddress(const QString &record)
{
    const QStringList parts = record.split(QLatin1Char(':'));
    if (parts.first() == QLatin1String("muc")) {
        auto *group = new MucData(QStringLiteral("room-7"));
        group->roomName = parts.value(1);
        group->roomRemarks = parts.value(2);
        return qint64(quintptr(group));
    }
    if (parts.first() == QLatin1String("service")) {
        auto *service = new CServiceNumData;
        service->name = QStringLiteral("service-3"); // the record's second text: the id
        service->photoPath = QStringLiteral("/pictures/service-3.png");
        return qint64(quintptr(service));
    }
    if (parts.first() == QLatin1String("notice")) {
        auto *notice = new TrayNoticeData;
        notice->kind = parts.value(1).toInt();
        return qint64(quintptr(notice));
    }
    return 0;
}

// The rows that rename a conversation's entry in the unread box.
void TestTrayAlerts::nameEventRows_data()
{
    QTest::addColumn<QString>("jid");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("nameEnd"); // empty: unchanged
    const QString room = QStringLiteral("room-7");
    QTest::newRow("4432 name") << room << 0 << 4432 << "muc:Team:" << "Team";
    QTest::newRow("4432 remark wins") << room << 0 << 4432 << "muc:Team:Ours" << "Ours";
    QTest::newRow("4432 zero address") << room << 0 << 4432 << "" << "";
    QTest::newRow("4148 renamed") << room << 0 << 4148 << "" << "New";
    QTest::newRow("5105 named") << room << 0 << 5105 << "" << "Named";
    QTest::newRow("4170 service") << "service-3" << 38 << 4170 << "service" << "Helpdesk";
    // A name of odd byte length is garbled: what follows it is no address.
    QTest::newRow("4170 garbled name") << "service-3" << 38 << 4170 << "garbled" << "";
}

void TestTrayAlerts::nameEventRows()
{
    QFETCH(QString, jid);
    QFETCH(int, type);
    QFETCH(int, code);
    QFETCH(QString, record);
    QFETCH(QString, nameEnd);
    SystemTrayManager::instance()->showNewMessage(jid, messageOfType(type));
    const QString before = boxName(jid);
    QVERIFY(!before.isEmpty());
    QByteArray eventPayload;
    if (code == 4432)
        eventPayload = payload(recordAddress(record), false);
    else if (code == 4148)
        eventPayload = payload(jid, QStringLiteral("New"), QString());
    else if (code == 5105)
        eventPayload = payload(jid, QStringLiteral("Named"));
    else if (record == QLatin1String("garbled"))
        eventPayload = payload(quint32(3), qint64(0x10));
    else
        eventPayload = payload(QStringLiteral("Helpdesk"), recordAddress(record));
    sendToMain(code, eventPayload);
    if (nameEnd.isEmpty())
        QCOMPARE(boxName(jid), before);
    else
        QVERIFY2(boxName(jid).endsWith(nameEnd), qPrintable(boxName(jid)));
}

void TestTrayAlerts::popupEventRows_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("eventPayload");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("iconVisible");
    QTest::newRow("4098") << 4098 << payload(qint32(2)) << "" << QStringList { "android:2:0" } << true;
    QTest::newRow("4099") << 4099 << payload(qint32(2)) << "" << QStringList { "android:2:1" } << true;
    QTest::newRow("4617") << 4617 << QByteArray() << "notice:3" << QStringList { "remoteNotice:3" } << true;
    QTest::newRow("4617 zero address") << 4617 << QByteArray() << "" << QStringList() << true;
    QTest::newRow("4199") << 4199 << QByteArray() << "" << QStringList() << false;
    QTest::newRow("4388") << 4388 << QByteArray() << "" << QStringList() << false;
}

void TestTrayAlerts::popupEventRows()
{
    QFETCH(int, code);
    QFETCH(QByteArray, eventPayload);
    QFETCH(QString, record);
    QFETCH(QStringList, calls);
    QFETCH(bool, iconVisible);
    if (code == 4617)
        eventPayload = payload(recordAddress(record));
    sendToMain(code, eventPayload);
    QCOMPARE(m_popups.calls, calls);
    QCOMPARE(trayIcon()->isVisible(), iconVisible);
    SystemTrayManager::instance()->loginFinished(1);
}

// The icon's geometry once the host has embedded it in the bottom panel (a
// hidden and shown icon is embedded again).
QRect embeddedIcon()
{
    const bool embedded = QTest::qWaitFor([] {
        const QRect icon = trayIcon()->geometry();
        return !icon.isEmpty() && icon.top() > 540;
    }, 5000);
    return embedded ? trayIcon()->geometry() : QRect();
}

// Waits for `count` more polls of the hover check.
bool waitForPolls(int count)
{
    QSignalSpy polls(timerOfInterval(300), &QTimer::timeout);
    return QTest::qWaitFor([&] { return polls.count() >= count; }, 5000);
}

void TestTrayAlerts::hoverOpensBox()
{
    SystemTrayManager *tray = SystemTrayManager::instance();
    SmallMsgBox *box = SmallMsgBox::instance();
    const QPoint away(200, 200);
    QCursor::setPos(away);
    tray->showNewMessage(kA, messageOfType(0));
    const QRect icon = embeddedIcon();
    QVERIFY(!icon.isEmpty());

    // Exactly on the left edge is not over the icon.
    QCursor::setPos(icon.left(), icon.center().y());
    QVERIFY(waitForPolls(2));
    QVERIFY(!box->isVisible());

    QCursor::setPos(icon.center());
    QTRY_VERIFY_WITH_TIMEOUT(box->isVisible(), 1000);
    QCOMPARE(box->visibleCount(), 1);

    // Away: hidden about a second later.
    QCursor::setPos(away);
    QVERIFY(waitForPolls(1));
    QVERIFY(box->isVisible());
    QVERIFY(box->m_pHideTimer->isActive());
    QCOMPARE(box->m_pHideTimer->interval(), 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!box->isVisible(), 2000);

    // Back on the icon, then resting on the box: it stays.
    QCursor::setPos(icon.center());
    QTRY_VERIFY_WITH_TIMEOUT(box->isVisible(), 1000);
    QCursor::setPos(box->geometry().center());
    QTRY_VERIFY(box->m_bMouseIn);
    QVERIFY(waitForPolls(5));
    QVERIFY(box->isVisible());
    QVERIFY(!box->m_pHideTimer->isActive());
    QCursor::setPos(away);
    QTRY_VERIFY_WITH_TIMEOUT(!box->isVisible(), 3000);
}

// With only a remote-assistance notice, a hover raises its popup and the box
// stays shut; with nothing at all a hover does nothing.
void TestTrayAlerts::hoverWithRemoteNotice()
{
    SystemTrayManager *tray = SystemTrayManager::instance();
    QCursor::setPos(200, 200);
    TrayNoticeData notice;
    notice.kind = 1;
    tray->showTrayNotice(notice);
    const QRect icon = embeddedIcon();
    QVERIFY(!icon.isEmpty());
    QCursor::setPos(icon.center());
    QTRY_VERIFY(m_popups.calls.contains(QStringLiteral("remoteActivate")));
    QVERIFY(!SmallMsgBox::instance()->isVisible());
    tray->clearRemoteNotice();
    tray->abortAllShake();
    QVERIFY(!timerOfInterval(300)->isActive());
    QCursor::setPos(200, 200);
}

namespace {

QStringList trayQuitMessages;

void recordTrayQuitMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    trayQuitMessages << message;
}

} // namespace

// The exit path hides the icon while a message still flashes it: the flash
// ends there and no later step shows the icon again (it once came back
// blank, with "QSystemTrayIcon::setVisible: No Icon set").
void TestTrayAlerts::quitKeepsTheIconHidden()
{
    SystemTrayManager *tray = SystemTrayManager::instance();
    tray->showNewMessage(kA, messageOfType(0));
    QVERIFY(flashTimer()->isActive());
    trayQuitMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordTrayQuitMessage);
    tray->setIsUserQuit(true);
    for (int step = 0; step < 3; ++step)
        tray->slot_timeOutShakeHead();
    tray->slot_changeLoginIcon();
    qInstallMessageHandler(previous);
    QVERIFY(!flashTimer()->isActive());
    QVERIFY(!trayIcon()->isVisible());
    QCOMPARE(trayQuitMessages, QStringList());
    tray->setIsUserQuit(false);
}

TOVANE_TEST_MAIN_PREPARED(TestTrayAlerts, QApplication,
                          if (!TestSupport::TrayHost::start()) return 1)
#include "tst_tray_alerts.moc"
