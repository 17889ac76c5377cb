// The favourites client against the service stand-in: its bodies, the list
// read into favourites (kinds kept and dropped, the service's total), every
// status of the three calls with their business errors and log lines,
// hostile replies, the list's time-out with a late reply, and the demo's two
// pages through the dev service.
#include "clientsignals.h"
#include "clienttestbench.h"
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "devserviceprocess.h"
#include "favorite/httpfavorite.h"
#include "records/feed/favoritechatdata.h"
#include "records/feed/favoritewebdata.h"
#include "testenvironment.h"
#include "testmain.h"
#include "testpaths.h"

#include <QPointer>

using namespace HttpTestKit;

namespace {

// Drives HttpFavorite one call at a time against a scripted service and compares the signal, the
// log and the monitor records with expected text. A case scripts a reply for a call's URL, then
// run() starts the call, waits until the client and its replies are gone, and hands back what was
// emitted. Signal arguments are flattened into short strings such as "add(true, 200)", so a data
// row can state a whole outcome in one literal. The bench, its environment, monitor and log are
// shared by the cases, with init() and cleanup() bracketing each one. Two cases, the time-out and
// the dev service, bypass run() because they must adjust the client's session before the call.
const char kFavoriteTag[] = "lumex-favorite-20001";

enum FavoriteCall { FavoriteList, FavoriteSearch, FavoriteAdd, FavoriteDelete };

// List and search fall into the default branch and share one URL, so a reply scripted for one also
// answers the other. The address is looked up on each use, so a changed environment type takes
// effect at the next call.
QString favoriteUrl(int call)
{
    switch (call) {
    case FavoriteAdd:
        return getUrlCenterFavoritesAddFavorite();
    case FavoriteDelete:
        return getUrlCenterFavoritesRemoveFavorite();
    default:
        return getUrlCenterFavoritesGetFavoriteList();
    }
}

// The body mixes Chinese text, a space, a colon, an ampersand and quotes: unescaped, the ampersand
// would end the form field early. requestBodies_data() builds its expected bytes from a second
// copy, so the item must come out the same each time.
FavoriteData chatFavorite()
{
    FavoriteChatData chat;
    chat.creater = QStringLiteral("u-1002");
    chat.body = QStringLiteral("明天 10:00 & \"评审\"");
    chat.subType = 1;
    FavoriteData favorite;
    favorite.favoriteType = QStringLiteral("chatMessage");
    favorite.setChatData(chat);
    return favorite;
}

// The arguments are fixed here because the expected strings repeat them: page 1 and size 20 in the
// list results, -5 in the delete results. Changing one means changing the data tables too. The
// negative code shows that the sign survives both the request and the signal.
void startFavoriteCall(HttpFavorite *client, int call)
{
    switch (call) {
    case FavoriteList:
        client->getFavoriteList(1, 20, QString());
        break;
    case FavoriteSearch:
        client->getFavoriteList(1, 20, QStringLiteral("a b"));
        break;
    case FavoriteAdd:
        client->addFavorite(chatFavorite());
        break;
    default:
        client->deleteFavorite(-5);
        break;
    }
}

// Turns one signal argument into text by its exact meta type. A list becomes "code kind" pairs, so
// one item with code 7 reads "[7 webMessage]" and an empty list "[]". A type outside the handled
// ones gives "?", which makes the comparison fail visibly if a signal's signature changes.
QString describeFavoriteResult(const QVariant &value)
{
    const int type = value.userType();
    if (type == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (type == QMetaType::Int || type == QMetaType::LongLong)
        return QString::number(value.toLongLong());
    if (type == qMetaTypeId<QList<FavoriteData>>()) {
        QStringList items;
        for (const FavoriteData &favorite : value.value<QList<FavoriteData>>())
            items << QStringLiteral("%1 %2").arg(favorite.favoriteCode).arg(favorite.favoriteType);
        return QLatin1Char('[') + items.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    return QStringLiteral("?");
}

// "list(false, 1, 20, 0, [], 999)": the signal by its call's short name.
QString describeFavoriteResult(const QString &signal, const QList<QVariant> &arguments)
{
    // A signal missing from this map keeps its full name, so an unexpected one shows up in the
    // failed comparison instead of being hidden.
    static const QMap<QString, QString> names {
        { "signal_getFavoriteListFinished", "list" },
        { "signal_addFavoriteFinished", "add" },
        { "signal_deleteFavoriteFinished", "delete" },
    };
    QStringList parts;
    for (const QVariant &argument : arguments)
        parts << describeFavoriteResult(argument);
    return names.value(signal, signal) + QLatin1Char('(') + parts.join(QLatin1String(", "))
        + QLatin1Char(')');
}

// What run() saw of one call. The result and the arguments are filled in only when exactly one
// signal came, so check the count before indexing into the arguments.
struct FavoriteEnded
{
    // The trailing underscore is needed because Qt defines signals as a macro.
    int signals_ = 0;
    QString result;
    QList<QVariant> arguments;
};

// Builds a page of count items with codes 0 to count - 1 and a matching total. The comma goes
// before each item but the first, so a count of 0 still gives valid JSON with an empty array.
QByteArray manyFavorites(int count)
{
    QByteArray json
        = R"({"code":0,"totalCount":)" + QByteArray::number(count) + R"(,"favoriteList":[)";
    for (int i = 0; i < count; ++i)
        json += (i ? "," : "") + QByteArray(R"({"favoriteCode":)") + QByteArray::number(i)
            + R"(,"favoriteType":"webMessage","content":{"t":"x","hlk":"https://x.test/"}})";
    return json + "]}";
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, not just around each function, so every
// row starts its own bench case. A function ending in _data supplies the rows for its namesake.
class TestFavoriteClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requestBodies_data();
    void requestBodies();
    void outcomes_data();
    void outcomes();
    void favoritesRead();
    void hostileReplies_data();
    void hostileReplies();
    void listTimeout();
    void overHttps();
    void fromDevService();

private:
    // Must come before the call is started. The reply is keyed by host and path without the
    // scheme, so the same helper serves the https case.
    void script(int call, const FakeReply &reply)
    {
        const QUrl url(favoriteUrl(call));
        m_environment.service().setReply(url.host(), url.path(), reply);
    }
    // Read this after the call has ended; the list and search requests come back together since
    // they share a path.
    QList<FakeRequest> sent(int call)
    {
        const QUrl url(favoriteUrl(call));
        return m_environment.service().requests(url.host(), url.path());
    }
    // One call to its end: the client, its session and replies gone.
    FavoriteEnded run(int call)
    {
        FavoriteEnded ended;
        // Nothing here deletes the client: the wait below relies on it going away by itself once
        // its call is over. QPointer turns null at that moment instead of dangling.
        QPointer<HttpFavorite> client = new HttpFavorite;
        // Both observers are attached before the call starts, so a signal emitted early is not
        // lost.
        ClientSignals signals_(client);
        const ClientWatch watch(client);
        startFavoriteCall(client, call);
        // Check macros in the Qt Test style leave with a bare return, which a function returning a
        // value cannot contain, hence the void lambdas. A wait that fails ends only its lambda,
        // and run() still goes on to collect the signals.
        [&] { WAIT_VERIFY(watch.allGone()); }();
        [&] { WAIT_COMPARE(liveReplies(), 0); }();
        ended.signals_ = signals_.total();
        // With no signal there is nothing to read, and with several the first would hide the rest,
        // so the result stays empty and the caller's comparison fails.
        if (ended.signals_ == 1) {
            const QString name = signals_.emitted().first();
            ended.arguments = signals_.first(name);
            ended.result = describeFavoriteResult(name, ended.arguments);
        }
        return ended;
    }
    // The favourites business errors the monitor got; each names the module,
    // the activity and the call's URL.
    QStringList businessDetails(int call)
    {
        QStringList details;
        for (const QJsonObject &error : m_monitor.businessErrors()) {
            // Errors under other tags are skipped, so business errors from elsewhere do not
            // disturb the count.
            if (error.value("errorCode").toString() != QLatin1String(kFavoriteTag))
                continue;
            details.append(error.value("errorDetail").toString());
            // A wrong field adds an extra entry instead of failing here: a caller expecting "500"
            // then gets "500" and "wrong record", and the list comparison fails.
            if (error.value("module").toString() != QLatin1String("favorite")
                || error.value("activityName").toString() != QLatin1String("Favorites")
                || error.value("errorInterface").toString() != favoriteUrl(call))
                details.append(QStringLiteral("wrong record"));
        }
        return details;
    }

    // Must stay the first member: members are initialised in declaration order, and the three
    // references below are taken from this object.
    ClientTestBench m_bench;
    Environment &m_environment = m_bench.environment();
    MonitorWatch &m_monitor = m_bench.monitor();
    LogProbe &m_log = m_bench.log();
};

void TestFavoriteClient::initTestCase()
{
    QString error;
    QVERIFY2(m_bench.start(&error), qPrintable(error));
}

void TestFavoriteClient::init()
{
    m_bench.beginCase(QStringLiteral("auth-fav"));
}

void TestFavoriteClient::cleanup()
{
    // Runs after a failed row as well, and a false result here fails the row even if its own
    // checks passed.
    QVERIFY(m_bench.endCase());
}

void TestFavoriteClient::requestBodies_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<QByteArray>("body");

    // The bodies are spelled out byte for byte, so the order of the fields is fixed along with
    // their values. The plain list passes an empty search text and sends no searchText field at
    // all; the search row shows a space going out as %20, not as a plus sign.
    QTest::newRow("list") << int(FavoriteList)
                          << QByteArray("pageNo=1&pageSize=20&version=20160930");
    QTest::newRow("search") << int(FavoriteSearch)
                            << QByteArray("pageNo=1&pageSize=20&version=20160930&searchText=a%20b");
    QTest::newRow("delete") << int(FavoriteDelete) << QByteArray("favoriteCode=-5");
    // The expected JSON comes from the same toJson() code, so this row proves the field name and
    // the percent encoding but not the item's content. requestBodies() checks the content
    // separately.
    QTest::newRow("add") << int(FavoriteAdd)
                         << "favoriteJson="
            + QUrl::toPercentEncoding(FavoriteData::toJson(chatFavorite()));
}

void TestFavoriteClient::requestBodies()
{
    QFETCH(int, call);
    QFETCH(QByteArray, body);
    // A bare code 0 is enough for all the calls, as only the request matters here and the outcome
    // is left unchecked.
    script(call, FakeReply::json(R"({"code":0})"));
    QCOMPARE(run(call).signals_, 1);
    const QList<FakeRequest> requests = sent(call);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).method, QByteArray("POST"));
    QCOMPARE(requests.at(0).body, body);
    QCOMPARE(requests.at(0).header("Content-Type"),
             QByteArray("application/x-www-form-urlencoded"));
    QVERIFY(requests.at(0).hasCookie("imAuthId"));
    if (call == FavoriteAdd) {
        // The item as the service reads it back: its kind and message.
        const QString json = QUrl::fromPercentEncoding(body.mid(int(strlen("favoriteJson="))));
        // The spaces around the colon are part of what is matched, so a switch to compact JSON
        // output would fail both checks.
        QVERIFY(json.contains(QStringLiteral("\"favoriteType\" : \"chatMessage\"")));
        QVERIFY(json.contains(QStringLiteral("\"creater\" : \"u-1002\"")));
    }
}

void TestFavoriteClient::outcomes_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<FakeReply>("reply");
    // For the list the text reads: success, page, page size, total, favourites, status. Page and
    // size echo the request even on failure, while the total and the favourites fall back to 0 and
    // an empty list.
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("logged"); // "-": no line of the client
    QTest::addColumn<QString>("business"); // "-": none; "body": the reply's body

    const QString listLine
        = "HttpFavorite::slot_getFavoriteListFinished ERROR,获取收藏列表失败,statusCode=";
    // The add and delete lines have a full-width comma before the status part, where the list line
    // has ASCII commas. They are matched as text, so the difference must be kept.
    const QString addLine
        = "HttpFavorite::slot_addFavoriteFinished ERROR,添加收藏失败，http返回码为";
    const QString deleteLine
        = "HttpFavorite::slot_deleteFavoriteFinished ERROR,删除收藏失败，http返回码为";
    // The list and add rows share this reply but differ in effect: the list call logs a parse
    // error, the add call logs nothing, and both report the body as a business error.
    const FakeReply notJson = FakeReply::json("<html>oops</html>");

    // The service may leave the code out: the page is an answer.
    QTest::newRow("list without code")
        << int(FavoriteList)
        << FakeReply::json(
               R"({"totalCount":3,"favoriteList":[{"favoriteCode":1,"favoriteType":"webMessage"}]})")
        << "list(true, 1, 20, 3, [1 webMessage], 200)"
        << "-"
        << "-";
    // The reply carries a good page and a total of 3, yet a non-zero code discards both.
    QTest::newRow("list code 3")
        << int(FavoriteList)
        << FakeReply::json(
               R"({"code":3,"totalCount":3,"favoriteList":[{"favoriteCode":1,"favoriteType":"webMessage"}]})")
        << "list(false, 1, 20, 0, [], 200)"
        << "-"
        << "body";
    QTest::newRow("list not JSON")
        << int(FavoriteList) << notJson << "list(false, 1, 20, 0, [], 200)"
        << "HttpFavorite::resolveGetFavoriteListJson Error,json解析失败,"
        << "body";
    // For a failed status the business detail is the status number, not the reply's body "down".
    QTest::newRow("list 500") << int(FavoriteList) << FakeReply().setStatus(500).setBody("down")
                              << "list(false, 1, 20, 0, [], 500)" << listLine + "500"
                              << "500";
    // Status 999 has its own log line for the list and raises no business error, unlike 500 or
    // 480.
    QTest::newRow("list 999")
        << int(FavoriteList) << FakeReply().setStatus(999) << "list(false, 1, 20, 0, [], 999)"
        << "HttpFavorite::slot_getFavoriteListFinished ERROR,服务降级,statusCode=999"
        << "-";
    QTest::newRow("list 480") << int(FavoriteList) << FakeReply().setStatus(480)
                              << "list(false, 1, 20, 0, [], 480)" << listLine + "480"
                              << "480";
    // A connection dropped without an answer is reported as status 0.
    QTest::newRow("list dropped") << int(FavoriteList) << FakeReply::drop()
                                  << "list(false, 1, 20, 0, [], 0)" << listLine + "0"
                                  << "0";

    QTest::newRow("add code 0") << int(FavoriteAdd) << FakeReply::json(R"({"code":0})")
                                << "add(true, 200)"
                                << "-"
                                << "-";
    // The service holds the item already.
    QTest::newRow("add code 1") << int(FavoriteAdd) << FakeReply::json(R"({"code":1})")
                                << "add(true, 200)"
                                << "-"
                                << "-";
    QTest::newRow("add code 2") << int(FavoriteAdd) << FakeReply::json(R"({"code":2})")
                                << "add(false, 200)"
                                << "-"
                                << "body";
    QTest::newRow("add not JSON") << int(FavoriteAdd) << notJson << "add(false, 200)"
                                  << "-"
                                  << "body";
    QTest::newRow("add 999") << int(FavoriteAdd) << FakeReply().setStatus(999) << "add(false, 999)"
                             << "-"
                             << "-";
    // Unlike the list call, add logs a failed status without a business error; the delete rows
    // behave the same way.
    QTest::newRow("add 500") << int(FavoriteAdd) << FakeReply().setStatus(500) << "add(false, 500)"
                             << addLine + "500"
                             << "-";
    QTest::newRow("add 480") << int(FavoriteAdd) << FakeReply().setStatus(480) << "add(false, 480)"
                             << addLine + "480"
                             << "-";

    QTest::newRow("delete code 0")
        << int(FavoriteDelete) << FakeReply::json(R"({"code":0})") << "delete(true, -5, 200)"
        << "-"
        << "-";
    // The code of the item comes back even when the deletion failed, so a receiver can tell which
    // item was meant.
    QTest::newRow("delete code 2")
        << int(FavoriteDelete) << FakeReply::json(R"({"code":2})") << "delete(false, -5, 200)"
        << "-"
        << "body";
    QTest::newRow("delete 500") << int(FavoriteDelete) << FakeReply().setStatus(500)
                                << "delete(false, -5, 500)" << deleteLine + "500"
                                << "-";
    QTest::newRow("delete 999") << int(FavoriteDelete) << FakeReply().setStatus(999)
                                << "delete(false, -5, 999)"
                                << "-"
                                << "-";
    QTest::newRow("delete dropped")
        << int(FavoriteDelete) << FakeReply::drop() << "delete(false, -5, 0)" << deleteLine + "0"
        << "-";
}

void TestFavoriteClient::outcomes()
{
    QFETCH(int, call);
    QFETCH(FakeReply, reply);
    QFETCH(QString, result);
    QFETCH(QString, logged);
    QFETCH(QString, business);
    script(call, reply);
    const FavoriteEnded ended = run(call);
    QCOMPARE(ended.signals_, 1);
    QCOMPARE(ended.result, result);
    // Counting the bare class prefix proves the client logged nothing whatever, not just that one
    // particular line is absent.
    if (logged == QLatin1String("-"))
        QCOMPARE(m_log.count(QStringLiteral("HttpFavorite::")), 0);
    else
        QCOMPARE(m_log.count(logged), 1);
    // 480 is the passport server's news first.
    QCOMPARE(m_log.count(QStringLiteral("CPassportLoginServer::UserOverdue return direct.")),
             reply.status == 480 ? 1 : 0);
    // Without waiting for the monitor to settle, the check for no business errors could pass just
    // before a late record arrives.
    WAIT_VERIFY(m_monitor.idle());
    if (business == QLatin1String("-"))
        QVERIFY(businessDetails(call).isEmpty());
    else
        WAIT_COMPARE(businessDetails(call),
                     QStringList { business == QLatin1String("body") ? QString::fromUtf8(reply.body)
                                                                     : business });
    // One sample per call is expected whatever the outcome, so a success, a 999 and a dropped
    // connection each count once.
    QCOMPARE(m_monitor.samples().size(), 1);
}

void TestFavoriteClient::favoritesRead()
{
    // Items of the five kinds in order; one without a kind and one with an
    // empty kind are left out, and the total is the service's.
    script(FavoriteList, FakeReply::json(R"({"code":0,"totalCount":42,"favoriteList":[
        {"favoriteCode":11,"createTime":1797292800000,"favoriteType":"chatMessage",
         "content":{"creater":"u-1002","nickName":"李娜","subType":1,"body":"午饭？"}},
        {"favoriteCode":12,"content":{"t":"no kind"}},
        {"favoriteCode":13,"favoriteType":"webMessage",
         "content":{"t":"发布说明","hlk":"https://docs.tovane.test/release","img":""}},
        {"favoriteCode":14,"favoriteType":"","content":{}},
        {"favoriteCode":15,"favoriteType":"serviceMessage","content":{"title":"周报"}},
        {"favoriteCode":16,"favoriteType":"serviceMixMessage","content":{"title":"公告"}},
        {"favoriteCode":9007199254740993,"favoriteType":"dynamicMessage","content":{"content":"团建照片"}}]})"));
    const FavoriteEnded ended = run(FavoriteList);
    // Five of the seven items remain while the total stays 42, so the total is not derived from
    // the list. The last code is 2^53 + 1, the first whole number a double cannot hold: read
    // through a double it would end in 992 instead of 993.
    QCOMPARE(ended.result,
             QString("list(true, 1, 20, 42, [11 chatMessage, 13 webMessage, 15 serviceMessage, "
                     "16 serviceMixMessage, 9007199254740993 dynamicMessage], 200)"));
    // Index 4 is the favourites argument. Positions count kept items only, so index 1 is code 13,
    // since code 12 was dropped.
    const QList<FavoriteData> favorites = ended.arguments.at(4).value<QList<FavoriteData>>();
    QCOMPARE(favorites.at(0).createTime, Q_INT64_C(1797292800000));
    QVERIFY(favorites.at(0).getChatData());
    QCOMPARE(favorites.at(0).getChatData()->body, QString("午饭？"));
    QVERIFY(favorites.at(1).getWebData());
    QCOMPARE(favorites.at(1).getWebData()->hlk, QString("https://docs.tovane.test/release"));
}

void TestFavoriteClient::hostileReplies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("result");

    const QString failed = "list(false, 1, 20, 0, [], 200)";
    // A missing code counts as success, but one that is present must be the number 0. The text "0"
    // therefore fails.
    QTest::newRow("code as text") << QByteArray(R"({"code":"0","totalCount":1,"favoriteList":[]})")
                                  << failed;
    // Cut down to an integer, 0.5 would become 0 and pass as success; this row guards against
    // that. The next one uses a number far outside the integer range.
    QTest::newRow("code a float") << QByteArray(R"({"code":0.5,"favoriteList":[]})") << failed;
    QTest::newRow("code 1e300") << QByteArray(R"({"code":1e300,"favoriteList":[]})") << failed;
    QTest::newRow("code an object") << QByteArray(R"({"code":{},"favoriteList":[]})") << failed;
    QTest::newRow("root an array") << QByteArray(R"([{"favoriteType":"webMessage"}])") << failed;
    // A favoriteList of the wrong type does not fail the call: the list is empty and the total is
    // still taken from the reply.
    QTest::newRow("favoriteList an object")
        << QByteArray(R"({"code":0,"totalCount":1,"favoriteList":{"favoriteType":"webMessage"}})")
        << "list(true, 1, 20, 1, [], 200)";
    // Elements that are not objects are skipped one by one, and the valid item after them is still
    // read.
    QTest::newRow("elements numbers") << QByteArray(
        R"({"code":0,"totalCount":2,"favoriteList":[5,"x",null,{"favoriteCode":7,"favoriteType":"webMessage"}]})")
                                      << "list(true, 1, 20, 2, [7 webMessage], 200)";
    QTest::newRow("kind not a text") << QByteArray(
        R"({"code":0,"totalCount":1,"favoriteList":[{"favoriteCode":7,"favoriteType":{}}]})")
                                     << "list(true, 1, 20, 1, [], 200)";
    // The value is 2^32 + 5, so plain truncation to 32 bits would show 5. A total that does not
    // fit is expected to read as 0, as is one sent as text.
    QTest::newRow("totalCount beyond 32 bits")
        << QByteArray(R"({"code":0,"totalCount":4294967301,"favoriteList":[]})")
        << "list(true, 1, 20, 0, [], 200)";
    QTest::newRow("totalCount as text")
        << QByteArray(R"({"code":0,"totalCount":"9","favoriteList":[]})")
        << "list(true, 1, 20, 0, [], 200)";
    const QByteArray megabyte(1 << 20, 'x');
    QTest::newRow("1 MB title")
        << R"({"code":0,"totalCount":1,"favoriteList":[{"favoriteCode":7,"favoriteType":"webMessage","content":{"t":")"
            + megabyte + "\"}}]}"
        << "list(true, 1, 20, 1, [7 webMessage], 200)";
    QTest::newRow("NUL, quotes and SQL") << QByteArray(
        R"({"code":0,"totalCount":1,"favoriteList":[{"favoriteCode":7,"favoriteType":"webMessage","content":{"t":"a\u0000b\"'; DROP TABLE x; --"}}]})")
                                         << "list(true, 1, 20, 1, [7 webMessage], 200)";
    // The expected text is generated with the same numbering as manyFavorites(), 0 to 9999, so a
    // lost, repeated or reordered item breaks the comparison.
    QTest::newRow("10000 items") << manyFavorites(10000) << "list(true, 1, 20, 10000, [" + [] {
        QStringList items;
        for (int i = 0; i < 10000; ++i)
            items << QString::number(i) + " webMessage";
        return items.join(", ");
    }() + "], 200)";
}

void TestFavoriteClient::hostileReplies()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, result);
    script(FavoriteList, FakeReply::json(body));
    const FavoriteEnded ended = run(FavoriteList);
    // This check also guards the indexing below: it leaves the function on a mismatch, when the
    // arguments would be empty.
    QCOMPARE(ended.signals_, 1);
    QCOMPARE(ended.result, result);
    const QList<FavoriteData> favorites = ended.arguments.at(4).value<QList<FavoriteData>>();
    // The flattened result shows only code and kind, so the title needs its own check, here for
    // its full length of 1048576 characters.
    if (QTest::currentDataTag() == QLatin1String("1 MB title"))
        QCOMPARE(favorites.at(0).getWebData()->t.size(), 1 << 20);
    // The NUL sits in the middle of the expected title, so a title cut at that character, leaving
    // just "a", would not match.
    if (QTest::currentDataTag() == QLatin1String("NUL, quotes and SQL"))
        QCOMPARE(favorites.at(0).getWebData()->t,
                 QStringLiteral("a") + QChar(0) + QStringLiteral("b\"'; DROP TABLE x; --"));
}

void TestFavoriteClient::listTimeout()
{
    // A gated reply is held back until releaseGate(), so the only way for the call to end before
    // that is the client's own timer.
    script(FavoriteList,
           FakeReply::json(R"({"code":0,"totalCount":1,"favoriteList":[]})").setGated());
    // The client is created by hand because its session must be changed between construction and
    // the call, which run() leaves no room for. The lookup relies on the session already being a
    // child of the new client.
    QPointer<HttpFavorite> client = new HttpFavorite;
    // The session's own time-out would end the request first.
    client->findChild<CHttpSession *>()->setTimeout(600000);
    ClientSignals signals_(client);
    const ClientWatch watch(client);
    client->getFavoriteList(3, 50, QStringLiteral("周报"));
    // The gate is still closed here, so the client and its reply must go away without any answer
    // from the service.
    WAIT_VERIFY(watch.allGone());
    WAIT_COMPARE(liveReplies(), 0);
    QCOMPARE(signals_.total(), 1);
    // Page 3 and size 50 differ from the usual arguments, showing that the time-out path echoes
    // the actual request. The status is 0, as for a dropped connection.
    QCOMPARE(describeFavoriteResult("signal_getFavoriteListFinished",
                                    signals_.first("signal_getFavoriteListFinished")),
             QString("list(false, 3, 50, 0, [], 0)"));
    QCOMPARE(m_log.count("HttpFavorite::slot_getFavoriteListTimeOut(),请求收藏列表超时."), 1);
    // The held reply goes out now and answers no one.
    m_environment.service().releaseGate();
    // Leaves the late reply time to arrive, since a second signal could only be noticed after a
    // pause. The monitor is read afterwards for the same reason: it must still hold a single
    // sample.
    QTest::qWait(200);
    QCOMPARE(signals_.total(), 1);
    const QList<MonitorWatch::Sample> samples = m_monitor.samples();
    QCOMPARE(samples.size(), 1);
    QCOMPARE(samples.at(0).errorCode, QString("103"));
    QCOMPARE(samples.at(0).errorText, QString("Http请求超时!"));
}

void TestFavoriteClient::overHttps()
{
    // Has to come before script(), because the URL is looked up anew for each call. The scheme
    // check that follows keeps the case from passing over plain http.
    m_environment.setEnvironmentType(0);
    QCOMPARE(QUrl(favoriteUrl(FavoriteDelete)).scheme(), QString("https"));
    script(FavoriteDelete, FakeReply::json(R"({"code":0})"));
    QCOMPARE(run(FavoriteDelete).result, QString("delete(true, -5, 200)"));
    const QList<FakeRequest> requests = sent(FavoriteDelete);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).scheme, QString("https"));
}

void TestFavoriteClient::fromDevService()
{
    // The demo's favourites: two pages, the five kinds and an unknown one among them.
    m_environment.setEnvironmentType(0);
    DevServiceProcess devService;
    QString error;
    QVERIFY2(devService.start(TestPaths::inBuildTree(DEVSERVICE_PROGRAM),
                              TestPaths::inBuildTree(SAMPLE_REPLIES),
                              TestSupport::makeCaseDir("devservice"), &error),
             qPrintable(error));
    QList<QList<QVariant>> pages;
    // Each page needs a new client, since a client is gone once its call has ended.
    for (int page = 1; page <= 2; ++page) {
        QPointer<HttpFavorite> client = new HttpFavorite;
        // The list's timer alone bounds a loaded machine's TLS handshake.
        client->findChild<CHttpSession *>()->setTimeout(600000);
        // The spy keeps its own copies of the arguments, so they can be read after the client is
        // gone.
        QSignalSpy finished(client, &HttpFavorite::signal_getFavoriteListFinished);
        const ClientWatch watch(client);
        client->getFavoriteList(page, 4, QString());
        WAIT_VERIFY(watch.allGone());
        QCOMPARE(finished.size(), 1);
        pages.append(finished.first());
    }
    // The pages have been copied out by now, so the checks below do not need the process.
    devService.stop(&m_environment.service());

    QSet<QString> kinds;
    QSet<qint64> codes;
    for (const QList<QVariant> &page : pages) {
        QVERIFY(page.at(0).toBool());
        QCOMPARE(page.at(3).toInt(), 16);
        for (const FavoriteData &favorite : page.at(4).value<QList<FavoriteData>>()) {
            kinds.insert(favorite.favoriteType);
            codes.insert(favorite.favoriteCode);
        }
    }
    // Four items per page were asked for, but 10 and 6 are expected, so the split comes from the
    // dev service's replies and not from the request. Sixteen distinct codes then show that the
    // pages do not overlap and add up to the reported total.
    QCOMPARE(pages.at(0).at(4).value<QList<FavoriteData>>().size(), 10);
    QCOMPARE(pages.at(1).at(4).value<QList<FavoriteData>>().size(), 6);
    QCOMPARE(codes.size(), 16);
    // noteMessage is the unknown kind. It is expected to be kept: an item is dropped for a
    // missing, empty or non-text kind, not for an unfamiliar one.
    QCOMPARE(kinds,
             (QSet<QString> { "chatMessage", "webMessage", "serviceMessage", "serviceMixMessage",
                              "dynamicMessage", "noteMessage" }));
}

// The moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file,
// and it must follow the class definition.
TOVANE_TEST_MAIN(TestFavoriteClient, QCoreApplication)
#include "tst_favorite_client.moc"
