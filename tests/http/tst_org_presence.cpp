// The batch presence query: its body, the batch presence rule, and one
// result for every reply, a failed one included, with no second request.
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "httptestkit.h"
#include "monitorwatch.h"
#include "org/httporgfun.h"
#include "org/orgreplyreader.h"
#include "orgspies.h"
#include "testmain.h"

#include <QPointer>

using namespace HttpTestKit;
using PresenceMap = QMap<QString, PresenceData>;

namespace {

// Built anew on each call, so host and path follow what the endpoint registry returns at that
// moment. Replies are set and requests are looked up under this same pair.
QUrl presenceUrl()
{
    return QUrl(getUrlCenterUserBatchGetPresences());
}

// "show/mobile/pad" of one user.
QString values(const PresenceData &presence)
{
    // The text holds plain numbers: "4/2/0" means pcShow 4, mobilePlatform 2 and padPlatform 0.
    return QStringLiteral("%1/%2/%3")
        .arg(int(presence.pcShow))
        .arg(presence.mobilePlatform)
        .arg(presence.padPlatform);
}

} // namespace

class TestOrgPresence : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void presences();
    void batchRule_data();
    void batchRule();
    void failures_data();
    void failures();

private:
    // Must stay declared before m_monitor, whose initializer calls service() on it; members are
    // built in declaration order.
    Environment m_environment;
    MonitorWatch m_monitor { m_environment.service() };
};

void TestOrgPresence::initTestCase()
{
    QString error;
    // A failure here makes Qt Test skip every test function, so none runs without a started
    // service.
    QVERIFY2(m_environment.start(&error), qPrintable(error));
}

void TestOrgPresence::init()
{
    // Qt Test calls init() before each data row too, so a reply or record from one row can't reach
    // the next.
    m_environment.setEnvironmentType(2);
    m_environment.service().clearReplies();
    m_monitor.reset();
    // The tests compare request counts with exact numbers, so the log has to start empty.
    m_environment.service().clearLog();
}

void TestOrgPresence::presences()
{
    m_environment.service().setReply(presenceUrl().host(), presenceUrl().path(),
                                     FakeReply::json(R"({"code":0,"data":[
        {"userId":"a","presenceList":[{"available":"true","show":"dnd","resource":"pc"},
                                      {"available":"true","platform":"ios","resource":"mobile"}]},
        {"userId":"b","presenceList":[]}]})"));
    QList<QVariant> result;
    runToResult<HttpOrgFun>(
        new HttpOrgFun, &HttpOrgFun::signal_batchReturnFriendPresence,
        [](HttpOrgFun *client) {
            // The empty id in the middle must be dropped before joining: the body checked below is
            // "a%2Cb", not "a%2C%2Cb".
            client->batchGetFriendsPresence({ QStringLiteral("a"), QString(), QStringLiteral("b") });
        },
        &result);
    // QVERIFY returns on failure, so at(0) isn't reached with an empty list.
    QVERIFY(!result.isEmpty());
    const auto map = qvariant_cast<PresenceMap>(result.at(0));
    QCOMPARE(map.keys(), (QStringList { "a", "b" }));
    // The "dnd" entry on the pc gives 4, the ios phone gives 2, and no tablet entry leaves 0. User
    // "b" has an empty list but still gets a map entry, with all three values at 0.
    QCOMPARE(values(map.value("a")), QStringLiteral("4/2/0"));
    QCOMPARE(values(map.value("b")), QStringLiteral("0/0/0"));

    const QList<FakeRequest> requests
        = m_environment.service().requests(presenceUrl().host(), presenceUrl().path());
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).body, QByteArray("userIds=a%2Cb"));
    QCOMPARE(requests.at(0).header("User-Agent"), QByteArray("PcClient"));
    // The presence request fills no business record.
    WAIT_VERIFY(m_monitor.idle());
    QVERIFY(m_monitor.businessErrors().isEmpty());
}

void TestOrgPresence::batchRule_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QString>("values");

    // Here "available" is always written as a JSON string. An empty argument gives an empty
    // member, not an absent one.
    const auto entry = [](const char *available, const char *show, const char *platform,
                          const char *resource) {
        return QByteArray(R"({"available":")") + available + R"(","show":")" + show
            + R"(","platform":")" + platform + R"(","resource":")" + resource + R"("})";
    };
    QTest::newRow("dnd and ios") << "[" + entry("true", "dnd", "", "pc") + ","
            + entry("true", "", "ios", "mobile") + "]"
                                 << "4/2/0";
    // An entry that isn't available is passed over whole: neither its "away" nor its "ios" leaves
    // a trace.
    QTest::newRow("false keeps the defaults") << "[" + entry("false", "away", "ios", "pc") + "]"
                                              << "0/0/0";
    // "xa" sets 3, and the later unavailable entry for the same resource doesn't take it back. The
    // contact search differs: there such an entry clears the values.
    QTest::newRow("unavailable changes nothing") << "[" + entry("true", "xa", "", "pc") + ","
            + entry("false", "", "", "pc") + "]"
                                                 << "3/0/0";
    // Phone and tablet have a field each: android on "virtual" gives 1 in the second place, ios on
    // "padvirtual" gives 2 in the third.
    QTest::newRow("phone and tablet apart") << "[" + entry("true", "", "android", "virtual") + ","
            + entry("true", "", "ios", "padvirtual") + "]"
                                            << "0/1/2";
    QTest::newRow("web ignored") << "[" + entry("true", "chat", "", "web") + "]" << "0/0/0";
    // "DND" isn't matched as "dnd" (4); an available pc with an unmatched show value counts as 1.
    QTest::newRow("case kept") << "[" + entry("true", "DND", "", "pc") + "]" << "1/0/0";
}

void TestOrgPresence::batchRule()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, values);
    // Calls the reader directly, with no request sent. The row's list goes into the second record
    // of user "x", after a first one with an empty list.
    const OrgReplyReader::PresenceResult result = OrgReplyReader::readPresences(
        R"({"code":0,"data":[{"userId":"x","presenceList":[]},{"userId":"x","presenceList":)"
        + list + "}]}");
    QVERIFY2(result.ok, qPrintable(result.error));
    // A later entry of the same user replaces the earlier one.
    QCOMPARE(result.presences.size(), 1);
    // The :: is needed because the fetched column named values hides the function.
    QCOMPARE(::values(result.presences.value("x")), values);
}

void TestOrgPresence::failures_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("signal");

    QTest::newRow("empty data") << FakeReply::json(R"({"code":0,"data":[]})")
                                << "signal_batchReturnFriendPresence";
    QTest::newRow("no data") << FakeReply::json(R"({"code":0})")
                             << "signal_batchReturnFriendPresence";
    // The service may leave the code out: it reads as 0.
    QTest::newRow("no code") << FakeReply::json(R"({"data":[]})")
                             << "signal_batchReturnFriendPresence";
    // The data is well formed, so the nonzero code alone must turn the reply into a failure.
    QTest::newRow("code 1") << FakeReply::json(R"({"code":1,"data":[{"userId":"a"}]})")
                            << "signal_locateOrgFail";
    QTest::newRow("500") << FakeReply().setStatus(500) << "signal_locateOrgFail";
    QTest::newRow("480") << FakeReply().setStatus(480) << "signal_locateOrgFail";
    QTest::newRow("302") << FakeReply().setStatus(302) << "signal_locateOrgFail";
    // The same text is accepted in the "empty data" row, so the cut is what fails here.
    QTest::newRow("cut short") << FakeReply::truncated(R"({"code":0,"data":[]})")
                               << "signal_locateOrgFail";
    QTest::newRow("not JSON") << FakeReply().setBody("x") << "signal_locateOrgFail";
    // A missing "data" reads as empty, but one of the wrong type is a failure.
    QTest::newRow("data not an array") << FakeReply::json(R"({"code":0,"data":{}})")
                                       << "signal_locateOrgFail";
}

void TestOrgPresence::failures()
{
    QFETCH(FakeReply, reply);
    QFETCH(QString, signal);
    m_environment.service().setReply(presenceUrl().host(), presenceUrl().path(), reply);
    QPointer<HttpOrgFun> client = new HttpOrgFun;
    // Spies and watch are attached before the call, so no signal can be missed.
    OrgSpies spies(client);
    const ClientWatch watch(client);
    client->batchGetFriendsPresence({ QStringLiteral("a") });
    WAIT_COMPARE(spies.total(), 1);
    WAIT_VERIFY(watch.allGone());
    WAIT_COMPARE(liveReplies(), 0);
    // Counted again after client and replies are gone: a second signal sent during the teardown
    // would make this 2.
    QCOMPARE(spies.total(), 1);
    QCOMPARE(spies.name(), signal);
    // The failure signal carries an empty text as its first argument, the success signal an empty
    // map.
    if (signal == QLatin1String("signal_locateOrgFail"))
        QCOMPARE(spies.arguments().at(0).toString(), QString());
    else
        QVERIFY(qvariant_cast<PresenceMap>(spies.arguments().at(0)).isEmpty());
    // Holds for the 500 and 302 rows as well, which the contact search sends three times.
    QCOMPARE(m_environment.service().requests(presenceUrl().host(), presenceUrl().path()).size(),
             1);
}

TOVANE_TEST_MAIN(TestOrgPresence, QCoreApplication)
#include "tst_org_presence.moc"
