// The push feed of the service's stand-in: nothing is asked before a login;
// pushes queued at start and posted to the feed reach the main program in order, as the plug-in they name, with
// their exact payloads and records freed once; a malformed push is refused
// naming it; an unreachable feed posts nothing and holds nothing up.
#include "busrecorder.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "fakeservice.h"
#include "pluginids.h"
#include "pluginmanager.h"
#include "records/account/loginuserinfo.h"
#include "standinbed.h"
#include "testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpServer>

namespace {

// Builds a push in the shape the feed takes. The sender decides which plug-in it belongs to, so a
// test passes another one only to show that the push is left alone.
QJsonObject push(const QString &name, int code, const QJsonArray &payload,
                 const QString &sender = QStringLiteral("TalkCore"))
{
    return { { "name", name }, { "sender", sender }, { "code", code }, { "payload", payload } };
}

// Wraps one argument as an object whose only key is its type: value("int", 1) becomes {"int": 1}.
// Payload entries are built this way so that the type travels with the value.
QJsonObject value(const char *type, const QJsonValue &value)
{
    return { { QLatin1String(type), value } };
}

QJsonObject record(const char *kind, const QJsonObject &fields)
{
    return { { "record", kind }, { "fields", fields } };
}

// POSTs a push to the feed; the status and the body answered.
QPair<int, QByteArray> postPush(const QByteArray &body)
{
    // The host name exists only for the tests. The request reaches the fake service because
    // initTestCase() made that service the application's HTTP proxy.
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QStringLiteral("http://pushes.tovane.test/pushes")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply *reply = network.post(request, body);
    // The event loop has to turn for the reply to finish. If it is still unfinished after 5 s, the
    // status attribute is unset and reads as 0, which fails the caller's comparison.
    QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000);
    const QPair<int, QByteArray> answer {
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()
    };
    delete reply;
    return answer;
}

// Strips the recorder's type information so that events can be compared with plain arrays:
// {"type": "int", "value": 1} gives 1, and a record gives its object of fields.
QJsonArray argsOf(const QJsonObject &event)
{
    QJsonArray values;
    for (const QJsonValue &arg : event.value("args").toArray()) {
        const QJsonObject one = arg.toObject();
        values.append(one.value("type") == QLatin1String("record") ? one.value("fields")
                                                                   : one.value("value"));
    }
    return values;
}

} // namespace

class TestPushFeed : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void nothingBeforeALogin();
    void pushesReachMainInOrder();
    void malformedPushRefused();
    void unreachableFeedPostsNothing();

private:
    void loadFeedingTalkCore(const QString &caseName, bool loggedIn = true);

    AppContext m_context;
    // The context is only lent a pointer to this user. Setting it is what counts as a login here,
    // and cleanup() takes it back after each test.
    LoginUserInfo m_user;
    FakeService m_service;
    BusRecorder *m_recorder = nullptr;
    QString m_pluginsDir;
};

void TestPushFeed::initTestCase()
{
    CommonFun::setAppContext(&m_context);
    m_user.userId = QStringLiteral("u1");
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    // The proxy applies to the whole process and needs the port, so the service must have started
    // first.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_service.port()));
    m_pluginsDir = StandinBed::makePluginsDir(QStringLiteral("pushfeed"),
                                              { QStringLiteral("TalkCore.dll") });
}

void TestPushFeed::cleanupTestCase()
{
    CommonFun::setAppContext(nullptr);
}

void TestPushFeed::cleanup()
{
    delete m_recorder;
    // Reset to null so that the next cleanup() doesn't delete it again when a test ends before
    // loadFeedingTalkCore() has made a new one.
    m_recorder = nullptr;
    StandinBed::reset();
    m_context.setLoginUserInfo(nullptr);
}

// The order matters: the fixture and the recorder standing in for the main program must be in
// place before the plug-in loads, because queued pushes may arrive as soon as it runs.
void TestPushFeed::loadFeedingTalkCore(const QString &caseName, bool loggedIn)
{
    if (loggedIn)
        m_context.setLoginUserInfo(&m_user);
    StandinBed::useFixture(caseName,
                           QJsonObject { { "TalkCore", QJsonObject { { "pushFeed", true } } } });
    m_recorder = new BusRecorder;
    m_recorder->standInForMain({});
    PluginManager::setPluginsDirectory(m_pluginsDir);
    PluginManager::instance()->loadPlugin();
}

// The feed is asked only once a user has logged in; what was queued meanwhile
// arrives then.
void TestPushFeed::nothingBeforeALogin()
{
    QVERIFY(m_service.queuePush(push("early", 4099, { value("int", 1) })));
    loadFeedingTalkCore(QStringLiteral("pushfeed-login"), false);
    // Several of the stand-in's polling turns.
    QTest::qWait(1000);
    // Checks the service's log as well as the events, since a request with an empty answer would
    // leave no event behind.
    QCOMPARE(m_service.requests(QStringLiteral("pushes.tovane.test")).size(), 0);
    QCOMPARE(m_recorder->events().size(), 0);
    // The user logs in while the plug-in is already running. The queued push must now arrive
    // without a reload.
    m_context.setLoginUserInfo(&m_user);
    QVERIFY(m_recorder->waitForCount(1));
    QCOMPARE(m_recorder->events().first().value("code").toInt(), 4099);
}

void TestPushFeed::pushesReachMainInOrder()
{
    const QJsonObject duu
        = record("DuuMsgData", { { "sessionId", "d1" }, { "msgContent", "值班" }, { "level", 1 } });
    QVERIFY(m_service.queuePush(push(
        "duu", 5072,
        { value("bool", true), value("int", 0), value("bool", false), value("int", 0), duu })));
    QVERIFY(m_service.queuePush(push("login", 4099, { value("int", 1) }), 150));
    // This push names another sender, so only two of the three queued pushes are awaited below.
    QVERIFY(m_service.queuePush(push("not mine", 4099, { value("int", 0) }, "PeerCore")));
    loadFeedingTalkCore(QStringLiteral("pushfeed-order"));
    QVERIFY(m_recorder->waitForCount(2));
    const QJsonObject call = push("call", 4962,
                                  { value("string", "inv-1"), value("string", "zhangwei"),
                                    value("int", 0), value("string", ""), value("string", "") });
    // Posted only after the first two events have arrived, which fixes its place as the third.
    QCOMPARE(postPush(QJsonDocument(call).toJson()).first, 200);
    QVERIFY(m_recorder->waitForCount(3));
    // Leaves time for an unwanted fourth event, such as the push for PeerCore, before the count is
    // checked.
    QTest::qWait(300);

    const QList<QJsonObject> events = m_recorder->events();
    QCOMPARE(events.size(), 3);
    for (const QJsonObject &event : events) {
        QCOMPARE(event.value("receiver").toString(), QStringLiteral("Main"));
        QCOMPARE(event.value("source").toString(), QString::fromLatin1(PLUGIN_ID_TALKCORE));
        QCOMPARE(event.value("async").toBool(), true);
    }
    QCOMPARE(events.at(0).value("code").toInt(), 5072);
    // The comparison is exact: the record is reported with its session and content, without the
    // `level` that was sent along.
    QCOMPARE(argsOf(events.at(0)),
             (QJsonArray { true, 0, false, 0,
                           QJsonObject { { "sessionId", "d1" }, { "msgContent", "值班" } } }));
    // The one record this event carries must be listed as freed exactly once.
    QCOMPARE(events.at(0).value("freed").toArray().size(), 1);
    QCOMPARE(events.at(1).value("code").toInt(), 4099);
    QCOMPARE(argsOf(events.at(1)), QJsonArray { 1 });
    QCOMPARE(events.at(2).value("code").toInt(), 4962);
    QCOMPARE(argsOf(events.at(2)), (QJsonArray { "inv-1", "zhangwei", 0, "", "" }));
}

void TestPushFeed::malformedPushRefused()
{
    // The code is a string where a number is needed. The answer must name the push, so that
    // whoever posted it can find it.
    const QPair<int, QByteArray> answer
        = postPush(R"({"name": "bad", "sender": "TalkCore", "code": "x"})");
    QCOMPARE(answer.first, 400);
    QVERIFY(answer.second.contains("push bad"));
    QCOMPARE(postPush("not json").first, 400);
    QVERIFY(m_service.queuePush(push("odd", 5072, { record("NoSuchRecord", {}) })));
    QVERIFY(m_service.queuePush(push("after", 4099, { value("int", 0) })));
    // Must be announced before loading. QTest also fails the test if the message never comes, so
    // this checks the wording of the refusal too.
    QTest::ignoreMessage(QtWarningMsg,
                         "standin TalkCore: refused: push odd: unknown record NoSuchRecord");
    loadFeedingTalkCore(QStringLiteral("pushfeed-malformed"));
    QVERIFY(m_recorder->waitForCount(1));
    QTest::qWait(300);
    QCOMPARE(m_recorder->events().size(), 1);
    QCOMPARE(m_recorder->events().first().value("code").toInt(), 4099);
}

void TestPushFeed::unreachableFeedPostsNothing()
{
    // A port nobody listens on.
    QTcpServer closed;
    // Listening without a port lets the system choose a free one. It is read before close(), after
    // which serverPort() returns 0.
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("standin TalkCore: the push feed is unreachable"));
    loadFeedingTalkCore(QStringLiteral("pushfeed-unreachable"));
    QElapsedTimer timer;
    timer.start();
    QTest::qWait(800);
    // qWait() returns late if something blocks the main thread, so an 800 ms wait that stays under
    // 3 s shows that the failed request held nothing up.
    QVERIFY(timer.elapsed() < 3000);
    QVERIFY(m_recorder->events().isEmpty());
    // cleanup() leaves the proxy alone, so it is pointed back at the running service here for
    // whatever runs next.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_service.port()));
}

TOVANE_TEST_MAIN(TestPushFeed, QApplication)
#include "tst_push_feed.moc"
