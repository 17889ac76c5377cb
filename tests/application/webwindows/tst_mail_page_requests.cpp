// What a container page asks of the program: selections from the chat
// panel's stand-in returned to the page, meetings sent to the multimedia
// stand-in (loaded first when absent), booked meetings and live broadcasts
// joined or shared through the booking routes of the fake service.
#include "busrecorder.h"
#include "constants/liveapimap.h"
#include "container/ctovanemailcontainer.h"
#include "controlstestkit.h"
#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "core/cpassportloginserver.h"
#include "fakeservice.h"
#include "mail/kemailinnerbrowner.h"
#include "mailpagefixture.h"
#include "modalanswerer.h"
#include "pluginmanager.h"
#include "qcefview/qmailcefview.h"
#include "records/account/loginuserinfo.h"
#include "records/feed/appointdata.h"
#include "standinbed.h"
#include "trayhost.h"
#include "webpagewait.h"
#include "webproxyini.h"
#include "webtestmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

using namespace ControlsTestKit;
using namespace MailPageFixture;

namespace {

// The name the recorder gives as an event's receiver, and also the key under which loadStandins
// files the scripted replies. The plug-in files are named separately, with their .dll ending.
const QString kTalkPanel = QStringLiteral("TalkPanel");
const QString kAvCore = QStringLiteral("AvCore");

// The requests of the program's sessions still open.
int openReplies()
{
    int count = 0;
    // A reply is a child of its manager until it is deleted, so a finished reply that still awaits
    // deletion counts as open. A result of 0 therefore means that the replies are finished and
    // gone, which is what the tests wait for before they check that nothing more was sent or
    // shown.
    for (QNetworkAccessManager *manager : CHttpSession::networkManagers())
        count += manager->findChildren<QNetworkReply *>(QString(), Qt::FindDirectChildrenOnly).size();
    return count;
}

// The bare values of an event's arguments in the order they were sent, so that a test can compare
// the whole list with one array. An event without arguments gives an empty array.
QJsonArray valuesOf(const QJsonObject &event)
{
    QJsonArray values;
    for (const QJsonValue &argument : event.value(QLatin1String("args")).toArray())
        values.append(argument.toObject().value(QLatin1String("value")));
    return values;
}

// The fields of the record passed as an event's first argument. If the event has no such argument,
// each step falls back to an empty value and the result is an empty object, so the caller's
// comparisons decide.
QJsonObject recordOf(const QJsonObject &event)
{
    return event.value(QLatin1String("args")).toArray().first().toObject().value(QLatin1String("fields")).toObject();
}

// {"uid": id} for every comma-separated part, as the page receives it.
QString vcards(const QString &ids)
{
    // An empty text still splits into one empty part: "u1,u2" becomes [{"uid":"u1"},{"uid":"u2"}],
    // but "" becomes [{"uid":""}] and not [].
    QStringList cards;
    // QJsonDocument writes arrays and objects only, so the id is wrapped in an array and the two
    // brackets are cut off again: ["u1"] leaves "u1" with its quotes, and any special characters
    // inside are escaped.
    for (const QString &id : ids.split(QLatin1Char(',')))
        cards << QStringLiteral("{\"uid\":%1}").arg(QString::fromUtf8(QJsonDocument(QJsonArray { id }).toJson(QJsonDocument::Compact)).mid(1).chopped(1));
    return QLatin1Char('[') + cards.join(QLatin1Char(',')) + QLatin1Char(']');
}

} // namespace

class TestMailPageRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void selections_data();
    void selections();
    void multimediaLoadedFirst_data();
    void multimediaLoadedFirst();
    void joinMeeting();
    void bookedLiveBroadcast_data();
    void bookedLiveBroadcast();
    void startMeeting_data();
    void startMeeting();
    void shareIntoChat_data();
    void shareIntoChat();
    void hostileIdsArriveExactly();

private:
    void loadStandins(const QJsonObject &talkPanelReplies, bool withAvCore);
    void scriptBooking(const QString &key, const QByteArray &json);
    int bookingRequests(const QString &key);
    // The page's record of calls, up to and without a marker sent after them.
    QString pageCallsNow();

    // The context is handed the addresses of m_passport and m_account. Being declared before them,
    // this pointer is released after they are destroyed, so cleanupTestCase takes both addresses
    // back first.
    std::shared_ptr<AppContext> m_context;
    CPassportLoginServer m_passport;
    LoginUserInfo m_account;
    FakeService m_service;
    QString m_pluginsDir;
    QString m_page;
    // Guarded, so that the delete in cleanupTestCase does nothing if the window is already gone or
    // was never made.
    QPointer<CTovaneMailContainer> m_container;
    std::unique_ptr<BusRecorder> m_recorder;
};

// The order matters: the service must be running before the proxy settings can point to it, and
// the page must be served before the container opens it. The test functions rely on a page that is
// ready, since init already runs a script in it.
void TestMailPageRequests::initTestCase()
{
    m_context = installContext();
    m_context->setPassportLoginServer(&m_passport);
    m_account.userId = QStringLiteral("me");
    m_context->setLoginUserInfo(&m_account);
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(WebProxyIni::routeThrough(&m_service));
    m_page = serve(&m_service, QStringLiteral("requests"), QStringLiteral("Requests"));
    m_pluginsDir = StandinBed::makePluginsDir(
        QStringLiteral("requests"), StandinBed::coreFiles() << QStringLiteral("TalkPanel.dll") << QStringLiteral("AvCore.dll"));
    m_container = new CTovaneMailContainer(0);
    m_container->openUrl(m_page, 0);
    WEB_TRY_VERIFY_WITH_TIMEOUT(pageReady(m_container->findChild<QMailCefView *>()), kWait);
}

// The tests expect exact numbers of requests, often for the same route row after row, so the count
// has to start from nothing each time. The page's list of received calls is emptied for the same
// reason, because the page is not loaded again.
void TestMailPageRequests::init()
{
    m_service.clearLog();
    run(m_container->findChild<QMailCefView *>(), QStringLiteral("received = []; 1"));
}

// The recorder watches the plug-ins, so it is destroyed before the bed they belong to is reset.
void TestMailPageRequests::cleanup()
{
    m_recorder.reset();
    StandinBed::reset();
}

void TestMailPageRequests::cleanupTestCase()
{
    delete m_container.data();
    m_service.stop();
    m_context->setLoginUserInfo(nullptr);
    m_context->setPassportLoginServer(nullptr);
}

// Sets up the plug-ins for one row; each test calls it before it uses the container. The fixture
// comes first so that the replies are in place when the plug-ins load, and the recorder comes last
// so that it holds only what the test itself causes. The fixture is named after function and row,
// as in "startMeeting-type 1"; without rows the part after the dash is empty.
void TestMailPageRequests::loadStandins(const QJsonObject &talkPanelReplies, bool withAvCore)
{
    StandinBed::useFixture(QTest::currentTestFunction() + QStringLiteral("-") + QTest::currentDataTag(),
                           QJsonObject { { kTalkPanel, QJsonObject { { QStringLiteral("replies"), talkPanelReplies } } } });
    PluginManager::setPluginsDirectory(m_pluginsDir);
    PluginManager::instance()->loadPlugin();
    PluginManager::instance()->loadPluginDllInst(QStringLiteral("TalkPanel.dll"));
    if (withAvCore)
        PluginManager::instance()->loadPluginDllInst(QStringLiteral("AvCore.dll"));
    m_recorder = std::make_unique<BusRecorder>();
    // 5119 is the request to load a plug-in, which goes to the main program. No main program runs
    // here, so the recorder takes its place for this one code; multimediaLoadedFirst depends on
    // it.
    m_recorder->standInForMain({ 5119 });
    m_recorder->watchPlugins();
}

// Looks the address up by key and files the reply under its host and path. It has to be called
// before the slot that sends the request.
void TestMailPageRequests::scriptBooking(const QString &key, const QByteArray &json)
{
    const QUrl url(getLiveApiUrl(key));
    m_service.setReply(url.host(), url.path(), FakeReply::json(json));
}

// Counts the requests to the route since init cleared the log. It uses the same lookup as
// scriptBooking, so the two agree on the route for a key.
int TestMailPageRequests::bookingRequests(const QString &key)
{
    const QUrl url(getLiveApiUrl(key));
    return m_service.requests(url.host(), url.path()).size();
}

// Sends a marker through the chrome, then reads the page's list until the marker is its last
// entry; calls made earlier stand before it. This makes it possible to check that nothing arrived
// without waiting a fixed time. With "share:u1,u2|room1" and "result:marker" in the page, the
// result is "share:u1,u2|room1".
QString TestMailPageRequests::pageCallsNow()
{
    auto *chrome = m_container->findChild<KeMailInnerBrowner *>();
    chrome->runSelectUserResult(QStringLiteral("marker"));
    // As JSON: a text with a NUL would not come back whole.
    QStringList calls;
    WebPageWait::until(
        [&] {
            const QString json
                = run(m_container->findChild<QMailCefView *>(), QStringLiteral("JSON.stringify(received)")).toString();
            // A text that does not parse gives an empty array, hence an empty list, and the
            // polling simply goes on.
            calls = QJsonDocument::fromJson(json.toUtf8()).array().toVariantList().isEmpty()
                ? QStringList()
                : QJsonDocument::fromJson(json.toUtf8()).toVariant().toStringList();
            return !calls.isEmpty() && calls.last() == QLatin1String("result:marker");
        },
        kWait);
    if (!calls.isEmpty() && calls.last() == QLatin1String("result:marker"))
        calls.removeLast();
    // The entries hold commas and bars themselves, so they are joined with a control character. A
    // test that expects two calls writes the same character between them.
    return calls.join(QLatin1Char('\x01'));
}

// Crosses each slot with each reply of the chat panel and works out from the slot's name what the
// page should receive. One more row follows for the user list, which needs a reply of another
// form.
void TestMailPageRequests::selections_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<int>("code");
    QTest::addColumn<QJsonArray>("query");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("page");
    // The query is what the chat panel should be sent. Its 4 is the number that selections passes
    // to the slot; for code 5002 the second value is true for the mail slots and false for the
    // online document slots.
    const struct
    {
        const char *slot;
        int code;
        QJsonArray query;
    } requests[] = {
        { "slot_mailShare", 5002, { 4, true } },
        { "slot_onLineDocShare", 5002, { 4, false } },
        { "slot_startMailShareUI", 5002, { 4, true } },
        { "slot_startOnlineDocShareUI", 5002, { 4, false } },
        { "slot_scheduleSelect", 5003, { 4 } },
        { "slot_startScheduleSelectUI", 5003, { 4 } },
        { "slot_selectUserList", 5004, { 4 } },
        { "slot_startSelectUserUI", 5004, { 4 } },
    };
    // The share slots split the selection: a leading id such as room1 or of9 is the room and the
    // rest are the members. If a user comes first, as in "u1,u2", the room stays empty and both
    // are members.
    const struct
    {
        const char *reply;
        const char *members; // the share's split
        const char *room;
    } replies[] = {
        { "room1,u1,u2", "u1,u2", "room1" },
        { "of9,u1", "u1", "of9" },
        { "u1,u2", "u1,u2", "" },
        { "room1", "", "room1" },
        { "", "", "" },
    };
    for (const auto &slot : requests) {
        for (const auto &reply : replies) {
            const QString text = QLatin1String(reply.reply);
            const QString name = QLatin1String(slot.slot);
            QString page;
            // With an empty selection the page is not called at all, whichever slot was used.
            if (text.isEmpty()) {
                page = QString();
            } else if (name == QLatin1String("slot_mailShare") || name == QLatin1String("slot_onLineDocShare")) {
                // "room1,u1,u2" is expected as "share:u1,u2|room1", and "u1,u2" as "share:u1,u2|"
                // with nothing after the bar.
                page = QStringLiteral("share:%1|%2").arg(QLatin1String(reply.members), QLatin1String(reply.room));
            } else if (name.endsWith(QLatin1String("ShareUI"))) {
                // Matches the two slots that answer with contact cards and a room. For "room1"
                // alone the member text is empty, so the cards are [{"uid":""}], one card with an
                // empty id.
                page = QStringLiteral("contacts:{\"code\":0,\"data\":{\"roomId\":\"%1\",\"vcards\":%2}}")
                           .arg(QLatin1String(reply.room), vcards(QLatin1String(reply.members)));
            } else if (name == QLatin1String("slot_scheduleSelect")) {
                // Here the selection is not split: "room1,u1,u2" reaches the page whole, with the
                // room in front.
                page = QStringLiteral("result:") + text;
            } else if (name == QLatin1String("slot_startScheduleSelectUI")
                       || name == QLatin1String("slot_startSelectUserUI")) {
                // These replies have no roomId, and a room is one card among the others:
                // "room1,u1,u2" gives three cards.
                page = QStringLiteral("contacts:{\"code\":0,\"data\":{\"vcards\":%1}}").arg(vcards(text));
            } else {
                // The user list is the page's argument list: ids that are
                // not JSON values do not reach it.
                page = QString();
            }
            QTest::addRow("%s %s", slot.slot, reply.reply[0] ? reply.reply : "nothing")
                << name << slot.code << slot.query << text << page;
        }
    }
    // Ids in quotes do form a valid argument list, so this selection arrives, and the page sees
    // two separate arguments.
    QTest::newRow("slot_selectUserList JSON values")
        << "slot_selectUserList" << 5004 << QJsonArray { 4 } << "\"u1\",\"u2\"" << "info:[\"u1\",\"u2\"]";
}

void TestMailPageRequests::selections()
{
    QFETCH(QString, slot);
    QFETCH(int, code);
    QFETCH(QJsonArray, query);
    QFETCH(QString, reply);
    QFETCH(QString, page);
    loadStandins(QJsonObject { { QString::number(code), QJsonObject { { QStringLiteral("string"), reply } } } }, false);
    // Called by name because the slot comes from the row; the result is false if no slot takes
    // that name with one int. Within one thread the call is direct, so the event can be counted on
    // the next line without waiting.
    QVERIFY(QMetaObject::invokeMethod(m_container, slot.toLatin1().constData(), Q_ARG(int, 4)));
    QCOMPARE(m_recorder->events().size(), 1);
    const QJsonObject event = m_recorder->events().first();
    QCOMPARE(event.value("code").toInt(), code);
    QCOMPARE(event.value("receiver").toString(), kTalkPanel);
    QCOMPARE(valuesOf(event), query);
    // For rows that expect nothing, the marker in pageCallsNow gives an earlier call the chance to
    // show up before the comparison.
    QCOMPARE(pageCallsNow(), page);
}

void TestMailPageRequests::multimediaLoadedFirst_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("code");
    QTest::newRow("join") << "join" << 4965;
    QTest::newRow("start a schedule meeting") << "start1" << 4967;
    QTest::newRow("start another meeting") << "start5" << 5060;
}

// Without the multimedia plug-in the main program is asked to load it, and
// the request then reaches it.
void TestMailPageRequests::multimediaLoadedFirst()
{
    QFETCH(QString, request);
    QFETCH(int, code);
    loadStandins({}, false);
    // The precondition of the test: with the plug-in already present no load request would be
    // sent, and the count of two events below would not be reached.
    QVERIFY(!PluginManager::instance()->isLoaded(QStringLiteral("{B488FA93-917F-4D48-8356-56CE1AC78EFD}")));
    // The type is the last character of the request: "start1" gives 1 and "start5" gives 5.
    if (request == QLatin1String("join"))
        m_container->slot_joinMeeting(1, QStringLiteral("m1"));
    else
        m_container->slot_startMeeting(request.right(1).toInt(), QStringLiteral("topic"), QStringLiteral("u1"));
    QVERIFY(m_recorder->waitForCount(2, kWait));
    // The order is part of the check: the load request goes to the main program first, and the
    // meeting request follows to the plug-in.
    QCOMPARE(m_recorder->receivers(), (QStringList { QStringLiteral("Main"), kAvCore }));
    QCOMPARE(m_recorder->events().at(0).value("code").toInt(), 5119);
    QCOMPARE(valuesOf(m_recorder->events().at(0)), QJsonArray { "{B488FA93-917F-4D48-8356-56CE1AC78EFD}" });
    QCOMPARE(m_recorder->events().at(1).value("code").toInt(), code);
}

// Types 1 and 2 are sent on alike, as the id and true. The plug-in is already loaded, so no load
// request comes in between and both events are there as soon as the calls return. Type 3 asks the
// service first and is covered by bookedLiveBroadcast.
void TestMailPageRequests::joinMeeting()
{
    loadStandins({}, true);
    m_container->slot_joinMeeting(1, QStringLiteral("m-1"));
    m_container->slot_joinMeeting(2, QStringLiteral("m-2"));
    QCOMPARE(m_recorder->events().size(), 2);
    QCOMPARE(m_recorder->receivers(), (QStringList { kAvCore, kAvCore }));
    QCOMPARE(m_recorder->events().at(0).value("code").toInt(), 4965);
    QCOMPARE(valuesOf(m_recorder->events().at(0)), (QJsonArray { "m-1", true }));
    QCOMPARE(valuesOf(m_recorder->events().at(1)), (QJsonArray { "m-2", true }));
}

// The signed-in account is "me", so the creator decides whether a broadcast that has not started
// is the user's own: status 0 sends 5065 for "me" and nothing for "other". A code of 0 means that
// no event is expected, and an empty notice means that no dialog is.
void TestMailPageRequests::bookedLiveBroadcast_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<QJsonArray>("values");
    QTest::addColumn<QString>("notice");
    QTest::newRow("live now") << QByteArray(R"({"code":0,"data":{"status":2,"roomId":"r1","creator":"other"}})")
                              << 4871 << QJsonArray { "r1" } << QString();
    QTest::newRow("cancelled") << QByteArray(R"({"code":0,"data":{"status":3,"roomId":"r1","creator":"me"}})")
                               << 0 << QJsonArray() << "cancelBookLive";
    QTest::newRow("ended") << QByteArray(R"({"code":0,"data":{"status":4,"roomId":"r1","creator":"me"}})") << 0
                           << QJsonArray() << "cancelBookLive";
    QTest::newRow("not started, mine") << QByteArray(R"({"code":0,"data":{"status":0,"roomId":"r1","creator":"me"}})")
                                       << 5065 << QJsonArray { "r1", 2 } << QString();
    QTest::newRow("not started, another's")
        << QByteArray(R"({"code":0,"data":{"status":0,"roomId":"r1","creator":"other"}})") << 0 << QJsonArray()
        << QString();
    QTest::newRow("service failure") << QByteArray(R"({"code":500,"errorMessage":"no"})") << 0 << QJsonArray()
                                     << "getLiveInfoFail";
}

void TestMailPageRequests::bookedLiveBroadcast()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, code);
    QFETCH(QJsonArray, values);
    QFETCH(QString, notice);
    loadStandins({}, true);
    scriptBooking(QStringLiteral("LIVE_GET_PRELIVE_INFO"), reply);
    // Made before the slot is called, because a modal notice holds up its caller until somebody
    // answers it.
    ModalAnswerer answerer;
    m_container->slot_joinMeeting(3, QStringLiteral("r1"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(bookingRequests(QStringLiteral("LIVE_GET_PRELIVE_INFO")), 1, kWait);
    // The request reaches the service before its reply has been handled. Without this wait, the
    // checks below that no dialog and no event came could pass too early.
    WEB_TRY_COMPARE_WITH_TIMEOUT(openReplies(), 0, kWait);
    if (!notice.isEmpty()) {
        WEB_TRY_COMPARE_WITH_TIMEOUT(answerer.seen(), 1, kWait);
        // The text of cancelBookLive takes an argument, which is filled with an empty string here;
        // the other notice is compared as it stands.
        const QString text = notice == QLatin1String("cancelBookLive") ? QObject::tr("cancelBookLive").arg(QString())
                                                                       : QObject::tr(notice.toLatin1().constData());
        QVERIFY2(answerer.showed(text), qPrintable(answerer.texts().value(0).join(QLatin1Char('|'))));
        QVERIFY(answerer.showed(QObject::tr("tip")));
    } else {
        QCOMPARE(answerer.seen(), 0);
    }
    if (code == 0) {
        QCOMPARE(m_recorder->events().size(), 0);
        return;
    }
    QVERIFY(m_recorder->waitForCount(1, kWait));
    QCOMPARE(m_recorder->events().size(), 1);
    QCOMPARE(m_recorder->events().first().value("code").toInt(), code);
    QCOMPARE(valuesOf(m_recorder->events().first()), values);
}

// Types 1 and 2 go out as 4967 with plain values, the first being 1 for type 1 and 0 for type 2.
// The other types go out as 5060 with a record, so their values column stays empty and the test
// reads the record instead.
void TestMailPageRequests::startMeeting_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("users");
    QTest::addColumn<int>("code");
    QTest::addColumn<QJsonArray>("values");
    QTest::newRow("type 1") << 1 << "u1,u2" << 4967
                            << QJsonArray { 1, 0, 0, "topic", QJsonArray { "u1", "u2" }, QJsonArray(), "topic" };
    QTest::newRow("type 2") << 2 << "u1" << 4967 << QJsonArray { 0, 0, 0, "topic", QJsonArray { "u1" }, QJsonArray(), "topic" };
    // Splitting an empty user text leaves one empty member, so the list sent is [""] and not an
    // empty one.
    QTest::newRow("type 2, nobody") << 2 << "" << 4967
                                    << QJsonArray { 0, 0, 0, "topic", QJsonArray { "" }, QJsonArray(), "topic" };
    QTest::newRow("type 0") << 0 << "u1,u2" << 5060 << QJsonArray();
    QTest::newRow("type 5, nobody") << 5 << "" << 5060 << QJsonArray();
}

void TestMailPageRequests::startMeeting()
{
    QFETCH(int, type);
    QFETCH(QString, users);
    QFETCH(int, code);
    QFETCH(QJsonArray, values);
    loadStandins({}, true);
    m_container->slot_startMeeting(type, QStringLiteral("topic"), users);
    QVERIFY(m_recorder->waitForCount(1, kWait));
    const QJsonObject event = m_recorder->events().first();
    QCOMPARE(event.value("code").toInt(), code);
    QCOMPARE(event.value("receiver").toString(), kAvCore);
    if (code == 4967) {
        QCOMPARE(valuesOf(event), values);
        return;
    }
    // The record, read by the plug-in during the call and freed by the sender.
    const QJsonObject record = recordOf(event);
    QCOMPARE(record.value("subject").toString(), QStringLiteral("topic"));
    QCOMPARE(record.value("extra").toString(), QStringLiteral("topic"));
    // The expected list is split in the same way, so for "type 5, nobody" the record must hold one
    // empty member.
    QCOMPARE(record.value("members").toVariant().toStringList(), users.split(QLatin1Char(',')));
    QCOMPARE(record.value("kind").toInt(), 1);
    QCOMPARE(event.value("freed").toArray().size(), 0);
}

// Types 1 and 2 use the same route and reply and differ only in the type stored in the record, 1
// or 0. Type 3 has a route of its own, whose reply names the id roomId instead of meetingId. An
// empty key means that no request may be sent, and in the failure rows recordType is not looked
// at.
void TestMailPageRequests::shareIntoChat_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("recordType");
    QTest::addColumn<bool>("live");
    QTest::addColumn<bool>("notice");
    const QByteArray meeting = R"({"code":0,"data":{"meetingId":"p-1","creator":"u9","subject":"Review"}})";
    const QByteArray live = R"({"code":0,"data":{"roomId":"p-1","creator":"u9","subject":"Review"}})";
    QTest::newRow("type 1") << 1 << "MEETING_GET_SHARE_LINK" << meeting << 1 << false << false;
    QTest::newRow("type 2") << 2 << "MEETING_GET_SHARE_LINK" << meeting << 0 << false << false;
    QTest::newRow("type 3") << 3 << "LIVE_GET_SHARE_LINK" << live << 2 << true << false;
    QTest::newRow("meeting failure") << 1 << "MEETING_GET_SHARE_LINK" << QByteArray(R"({"code":7})") << 0 << false
                                     << true;
    QTest::newRow("live failure") << 3 << "LIVE_GET_SHARE_LINK" << QByteArray(R"({"code":7})") << 0 << true << true;
    QTest::newRow("type 0") << 0 << "" << QByteArray() << 0 << false << false;
    QTest::newRow("type 4") << 4 << "" << QByteArray() << 0 << false << false;
}

void TestMailPageRequests::shareIntoChat()
{
    QFETCH(int, type);
    QFETCH(QString, key);
    QFETCH(QByteArray, reply);
    QFETCH(int, recordType);
    QFETCH(bool, live);
    QFETCH(bool, notice);
    // The multimedia plug-in is not needed for a share and is not loaded.
    loadStandins({}, false);
    if (!key.isEmpty())
        scriptBooking(key, reply);
    ModalAnswerer answerer;
    m_container->slot_shareMeetingToChat(type, QStringLiteral("p-1"));
    if (key.isEmpty()) {
        // Counts requests to any route, so a request sent to the wrong address would be noticed as
        // well.
        QCOMPARE(m_service.requestCount(), 0);
        QCOMPARE(m_recorder->events().size(), 0);
        return;
    }
    WEB_TRY_COMPARE_WITH_TIMEOUT(bookingRequests(key), 1, kWait);
    WEB_TRY_COMPARE_WITH_TIMEOUT(openReplies(), 0, kWait);
    // A failed lookup ends in a notice, and the chat panel hears nothing.
    if (notice) {
        WEB_TRY_COMPARE_WITH_TIMEOUT(answerer.seen(), 1, kWait);
        QVERIFY(answerer.showed(QObject::tr("getLiveInfoFail")));
        QCOMPARE(m_recorder->events().size(), 0);
        return;
    }
    QVERIFY(m_recorder->waitForCount(1, kWait));
    QCOMPARE(m_recorder->receivers(), QStringList { kTalkPanel });
    const QJsonObject event = m_recorder->events().first();
    QCOMPARE(event.value("code").toInt(), 5062);
    const QJsonObject record = recordOf(event);
    QCOMPARE(record.value("roomId").toString(), QStringLiteral("p-1"));
    QCOMPARE(record.value("subject").toString(), QStringLiteral("Review"));
    // If the record carries no number for its type, the default of AppointData is compared
    // instead.
    QCOMPARE(record.value("type").toInt(AppointData().type), recordType);
    QCOMPARE(record.value("live").toBool(), live);
    QVERIFY(!PluginManager::instance()->isLoaded(QStringLiteral("{B488FA93-917F-4D48-8356-56CE1AC78EFD}")));
}

// Ids with quotes, a NUL and a megabyte reach the page and the service as
// they were.
void TestMailPageRequests::hostileIdsArriveExactly()
{
    // Pasted into a script unescaped, this text would end the string and the script element around
    // it. It also contains a comma, at which a selection is split, so the members have to be
    // joined again without loss.
    const QString quotes = QStringLiteral("u1'); alert(1); ('\",\\\"</script>");
    const QString withNul = QStringLiteral("u2") + QChar(0) + QStringLiteral("x");
    // 1,048,576 letters of one byte each that need no escaping in a form, so the expected body is
    // that many bytes after the ten of "meetingId=".
    const QString large = QString(1024 * 1024, QLatin1Char('k'));
    loadStandins(QJsonObject { { QStringLiteral("5002"),
                                 QJsonObject { { QStringLiteral("string"), QStringLiteral("room'1,") + quotes } } },
                               { QStringLiteral("5003"), QJsonObject { { QStringLiteral("string"), withNul } } } },
                 true);
    m_container->slot_mailShare(2);
    m_container->slot_scheduleSelect(2);
    const QString calls = pageCallsNow();
    // A hex escape in C++ takes in every hex digit that follows. It ends here because r is not
    // one; a word starting with a to f would need the literal split in two.
    QCOMPARE(calls, QStringLiteral("share:") + quotes + QStringLiteral("|room'1\x01result:") + withNul);

    // The lookup fails on purpose: the request body is all that matters here, and the chat panel
    // gets no further event that would upset the count below.
    scriptBooking(QStringLiteral("MEETING_GET_SHARE_LINK"), R"({"code":7})");
    ModalAnswerer answerer;
    m_container->slot_shareMeetingToChat(1, large);
    WEB_TRY_COMPARE_WITH_TIMEOUT(bookingRequests(QStringLiteral("MEETING_GET_SHARE_LINK")), 1, kWait);
    const QUrl url(getLiveApiUrl(QStringLiteral("MEETING_GET_SHARE_LINK")));
    QCOMPARE(m_service.requests(url.host(), url.path()).first().body,
             QByteArray("meetingId=") + large.toUtf8());
    m_container->slot_joinMeeting(1, quotes + withNul);
    // The three events are the two selection queries and this join. The multimedia plug-in was
    // loaded at the start, so no load request is among them.
    QVERIFY(m_recorder->waitForCount(3, kWait));
    QCOMPARE(valuesOf(m_recorder->events().last()), (QJsonArray { quotes + withNul, true }));
}

// The last argument is a run of statements, not a value. Its return ends the program with status 1
// if the tray host does not start, before the CEF manager prepares the application.
TOVANE_TEST_MAIN_PREPARED(TestMailPageRequests, QApplication,
                          if (!TestSupport::TrayHost::start()) return 1;
                          CCefManager::prepareApplication())

#include "tst_mail_page_requests.moc"
