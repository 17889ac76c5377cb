// The cloud-emoticon client against the service stand-in: the bodies of its
// six operations, what their replies give, the monitor's reports, the
// time-outs and 480, hostile replies, and one result per request.
#include "clientsignals.h"
#include "clienttestbench.h"
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "core/timeoutscale.h"
#include "emoji/httpcloudemotion.h"
#include "httptestkit.h"
#include "records/account/loginuserinfo.h"
#include "testenvironment.h"
#include "testmain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPointer>

#include <functional>

using namespace HttpTestKit;
using EmotionStart = std::function<void(HttpCloudEmotion *)>;
// Lets a std::function travel in a data column and come back through QFETCH. It has to stand at
// global scope, before the first use of EmotionStart as a column type.
Q_DECLARE_METATYPE(EmotionStart)

namespace {

// The numbers matter, not just the names: refusalsAndFailures() expects them as Type= in the
// client's log line, so Promotion must be 4, and loginExpired_data() walks from the first to the
// last. A new value in the middle would break both.
enum Op { EmotionList, EmotionAdd, EmotionDelete, Order, Promotion, Switch };

// Scripted replies, the request log and the monitor's errorInterface are all matched through this
// address, so a wrong pairing here would send a test to another operation's reply.
QString emotionUrl(int operation)
{
    switch (operation) {
    case EmotionList:
        return getUrlCenterEmojiOperateDownloadAllEmoji();
    case EmotionAdd:
        return getUrlCenterEmojiOperateAddEmoji();
    case EmotionDelete:
        return getUrlCenterEmojiOperateDeleteEmoji();
    case Order:
        return getUrlCenterEmojiOperateChangeEmojiOrder();
    case Promotion:
        return getUrlCenterEmojiOperateDownloadAllPromotionEmoji();
    default:
        return getUrlCenterEmojiOperateObtainPromotionEnable();
    }
}

// The plainest call for each operation, for tests where the reply matters and not the body.
// requests() and addPictures() bring calls of their own.
EmotionStart starter(int operation)
{
    switch (operation) {
    case EmotionList:
        return [](HttpCloudEmotion *c) { c->getCloudEmotionList(QStringLiteral("3")); };
    case EmotionAdd:
        // An empty list still sends a request, which the add rows of refusalsAndFailures() rely
        // on.
        return [](HttpCloudEmotion *c) { c->addCloudEmotion({}); };
    case EmotionDelete:
        return [](HttpCloudEmotion *c) { c->deleteCloudEmotion({ QStringLiteral("r1") }); };
    case Order:
        return [](HttpCloudEmotion *c) { c->moveCloudEmotion({ QStringLiteral("r1") }); };
    case Promotion:
        return [](HttpCloudEmotion *c) { c->getCloudPromotionEmotionList(QStringLiteral("3")); };
    default:
        return [](HttpCloudEmotion *c) { c->getCloudPromotionEnable(); };
    }
}

// The form value as the client must send it: the UTF-8 bytes percent-encoded.
QByteArray encoded(const QString &text)
{
    return QUrl::toPercentEncoding(text);
}

// A record as "imagePath|uploadValue|requestId|time".
QStringList recordTexts(const QVariant &value)
{
    QStringList texts;
    // Flattens the records to text so that a whole list can be compared at once and a failed
    // comparison shows the differing fields. An empty field leaves two bars side by side, as in
    // "a.gif||r1|t1".
    for (const CloudEmotionData &record : qvariant_cast<QList<CloudEmotionData>>(value))
        texts << record.imagePath + '|' + record.uploadValue + '|' + record.requestId + '|'
                + record.time;
    return texts;
}

// One client under watch: every signal, the client and its session.
struct EmotionRun
{
    // Must be made before the operation starts, so that no signal is missed. The folders are
    // copied now because the client has deleted itself by the time the results are compared.
    explicit EmotionRun(HttpCloudEmotion *made)
        : client(made)
        , signals_(made)
        , watch(made)
        , cloud(made->cloudFolder())
        , promotion(made->promotionFolder())
    { }
    QPointer<HttpCloudEmotion> client;
    ClientSignals signals_;
    ClientWatch watch;
    QString cloud;
    QString promotion;
    // The arguments of the one result signal.
    QList<QVariant> result() const
    {
        const QStringList names = signals_.emitted();
        return names.size() == 1 ? signals_.first(names.at(0)) : QList<QVariant>();
    }
};

} // namespace

// The cases share one pattern: script the reply for an operation's address, watch a new client,
// start it, wait until it is gone, and then compare its one signal with the service's and the
// monitor's records. The bench holds the environment, the monitor watch and the log probe for the
// whole run.
class TestCloudEmotionClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requests_data();
    void requests();
    void addPictures();
    void payloads_data();
    void payloads();
    void refusalsAndFailures_data();
    void refusalsAndFailures();
    void loginExpired_data();
    void loginExpired();
    void stalled_data();
    void stalled();
    void hostile_data();
    void hostile();

private:
    // Starts `start` on a new client and waits until it is gone with its
    // session and replies.
    void runToEnd(EmotionRun &run, const EmotionStart &start)
    {
        start(run.client);
        WAIT_VERIFY(run.watch.allGone());
        WAIT_COMPARE(liveReplies(), 0);
    }
    // Must come before the client starts. The reply is filed under the host and path alone.
    void script(int operation, const FakeReply &reply)
    {
        const QUrl url(emotionUrl(operation));
        m_environment.service().setReply(url.host(), url.path(), reply);
    }
    QList<FakeRequest> requestsTo(int operation)
    {
        const QUrl url(emotionUrl(operation));
        return m_environment.service().requests(url.host(), url.path());
    }

    ClientTestBench m_bench;
    // These references point into m_bench and are bound while the members are built, so the bench
    // has to stay declared before them.
    Environment &m_environment = m_bench.environment();
    MonitorWatch &m_monitor = m_bench.monitor();
    LogProbe &m_log = m_bench.log();
    // The context receives a pointer to this member, so a user id written here by init() or
    // requests() is the one the next client sends.
    LoginUserInfo m_user;
};

void TestCloudEmotionClient::initTestCase()
{
    // The records travel inside a signal, and the recorder can hold such an argument only when its
    // type is known to the meta-object system under the name the signal uses.
    qRegisterMetaType<QList<CloudEmotionData>>("QList<CloudEmotionData>");
    QString error;
    QVERIFY2(m_bench.start(&error), qPrintable(error));
    m_environment.context()->setLoginUserInfo(&m_user);
}

// The user id is set back because requests() changes it per row. "auth-emoji" is the value that
// requests() later finds in the imAuthId cookie.
void TestCloudEmotionClient::init()
{
    m_user.userId = QStringLiteral("u1");
    m_bench.beginCase(QStringLiteral("auth-emoji"));
}

void TestCloudEmotionClient::cleanup()
{
    QVERIFY(m_bench.endCase());
}

// Expected bodies are given as raw bytes, so the order of the fields and the escaping are checked
// along with the values.
void TestCloudEmotionClient::requests_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("user");
    QTest::addColumn<EmotionStart>("start");
    QTest::addColumn<QByteArray>("body");

    // The version is captured by value: the function is called long after this data method has
    // returned.
    const auto list = [](const QString &version) {
        return EmotionStart([version](HttpCloudEmotion *c) { c->getCloudEmotionList(version); });
    };
    QTest::newRow("list, version 42")
        << int(EmotionList) << "u1" << list("42") << QByteArray("userId=u1&version=42");
    // A version that is no int is sent as 0, whether it is empty, made of letters or, like
    // 4294967296, one beyond 32 bits.
    QTest::newRow("list, empty version")
        << int(EmotionList) << "u1" << list("") << QByteArray("userId=u1&version=0");
    QTest::newRow("list, version abc")
        << int(EmotionList) << "u1" << list("abc") << QByteArray("userId=u1&version=0");
    QTest::newRow("list, version beyond 32 bits")
        << int(EmotionList) << "u1" << list("4294967296") << QByteArray("userId=u1&version=0");
    // The id contains the separators & and =. Unescaped they would cut the form into other fields;
    // escaped, the whole id stays one value.
    QTest::newRow("list, user id encoded")
        << int(EmotionList) << QString::fromUtf8("a&b=c 用户") << list("1")
        << QByteArray("userId=a%26b%3Dc%20%E7%94%A8%E6%88%B7&version=1");
    QTest::newRow("promotion, version 42")
        << int(Promotion) << "u1"
        << EmotionStart([](HttpCloudEmotion *c) { c->getCloudPromotionEmotionList("42"); })
        << QByteArray("userId=u1&version=42");
    // The ids go out as a JSON array of objects, one per id and in the order given, which is then
    // percent-encoded as a single form value.
    QTest::newRow("delete two") << int(EmotionDelete) << "u1"
                                << EmotionStart([](HttpCloudEmotion *c) {
                                       c->deleteCloudEmotion({ "r1", "r2" });
                                   })
                                << "userId=u1&reqIds="
            + encoded(R"([{"requestId":"r1"},{"requestId":"r2"}])") + "&source=pc";
    // Two layers of escaping: the id a"x\y first becomes a\"x\\y inside the JSON text, and that
    // text is then percent-encoded. The order b before a must survive, since it is what the
    // operation is about.
    QTest::newRow("order, quote and backslash escaped")
        << int(Order) << "u1" << EmotionStart([](HttpCloudEmotion *c) {
               c->moveCloudEmotion({ "b", R"(a"x\y)" });
           })
        << "userId=u1&reqIds=" + encoded(R"([{"requestId":"b"},{"requestId":"a\"x\\y"}])")
            + "&source=pc";
    QTest::newRow("promotion switch")
        << int(Switch) << "u1"
        << EmotionStart([](HttpCloudEmotion *c) { c->getCloudPromotionEnable(); })
        << QByteArray("userId=u1");
}

void TestCloudEmotionClient::requests()
{
    QFETCH(int, operation);
    QFETCH(QString, user);
    QFETCH(EmotionStart, start);
    QFETCH(QByteArray, body);
    m_user.userId = user;
    // A bare code 0 without any data is enough for a success, so the rows here judge the request
    // and nothing of the payload.
    script(operation, FakeReply::json(R"({"code":0})"));
    EmotionRun run(new HttpCloudEmotion);
    runToEnd(run, start);
    QCOMPARE(run.signals_.total(), 1);
    QCOMPARE(run.result().value(0).toBool(), true);
    const QList<FakeRequest> requests = requestsTo(operation);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).method, QByteArray("POST"));
    // Compared by its beginning, which leaves room for a parameter such as a charset after the
    // type.
    QVERIFY(requests.at(0).header("Content-Type").startsWith("application/x-www-form-urlencoded"));
    QCOMPARE(requests.at(0).cookie("imAuthId"), QByteArray("auth-emoji"));
    QCOMPARE(requests.at(0).body, body);
}

// Runs four pictures through one add request: an ordinary one, one with the wrong suffix, one that
// does not exist and an XPM. The sizes and names in the body must come from the files' contents.
void TestCloudEmotionClient::addPictures()
{
    const QString dir = TestSupport::makeCaseDir(QStringLiteral("pictures"));
    // Unequal sides, so that a swap of width and height would show in the body.
    QImage wide(120, 80, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    QVERIFY(wide.save(dir + "/wide.png"));
    QImage square(64, 64, QImage::Format_RGB32);
    square.fill(Qt::blue);
    // Named .jpg but a PNG: sent under its real suffix.
    QVERIFY(square.save(dir + "/square.jpg", "PNG"));
    // A picture of the user's own may be an XPM, which the panel adds too.
    QImage own(24, 16, QImage::Format_RGB32);
    own.fill(Qt::green);
    QVERIFY(own.save(dir + "/own.xpm", "XPM"));
    QList<CloudEmotionData> records;
    records.append({ dir + "/wide.png", QString(), "q1", QString() });
    records.append({ dir + "/square.jpg", QString(), "q2", QString() });
    // No such file: the record is still sent, with size 0 by 0 and an empty file name, so the list
    // keeps its four entries and their request ids.
    records.append({ dir + "/missing.png", QString(), "q3", QString() });
    records.append({ dir + "/own.xpm", QString(), "q4", QString() });
    script(EmotionAdd, FakeReply::json(R"({"code":0})"));
    EmotionRun run(new HttpCloudEmotion);
    runToEnd(run, [&records](HttpCloudEmotion *c) { c->addCloudEmotion(records); });
    QCOMPARE(run.signals_.emitted(), QStringList { "signal_addCloudEmotionFinished" });
    const QList<FakeRequest> requests = requestsTo(EmotionAdd);
    QCOMPARE(requests.size(), 1);
    // Sizes are texts in the JSON, and square.jpg appears as square.png after its real format. The
    // whole body is compared, so the order of the keys counts as well.
    QCOMPARE(
        requests.at(0).body,
        "userId=u1&emojiJsons="
            + encoded(R"([{"requestId":"q1","height":"80","width":"120","fileName":"wide.png"},)"
                      R"({"requestId":"q2","height":"64","width":"64","fileName":"square.png"},)"
                      R"({"requestId":"q3","height":"0","width":"0","fileName":""},)"
                      R"({"requestId":"q4","height":"16","width":"24","fileName":"own.xpm"}])")
            + "&source=pc");
    // The wrong suffix is corrected on disk too: the file is renamed and not copied, since the old
    // name must be gone.
    QVERIFY(QFileInfo::exists(dir + "/square.png"));
    QVERIFY(!QFileInfo::exists(dir + "/square.jpg"));
}

void TestCloudEmotionClient::payloads_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QByteArray>("reply");
    // The records, with "C" and "P" standing for the cloud and promotion folders.
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QVariantList>("tail"); // the last arguments after the records

    // Two items that differ on purpose. The second has a number for its time, too large for 32
    // bits, that must come out digit by digit, and it has no updateTime, which the order row
    // needs.
    const QByteArray items
        = R"({"fileName":"a.gif","requestId":"r1","time":"t1","updateTime":"u1"},)"
          R"({"fileName":"b.png","requestId":"r2","time":1700000000123})";
    QTest::newRow("cloud set") << int(EmotionList)
                               << R"({"code":0,"data":{"version":17,"datalist":[)" + items + "]}}"
                               << QStringList { "Ca.gif||r1|t1", "Cb.png||r2|1700000000123" }
                               << QVariantList { "17" };
    // The code is a text here and a number in the row above; both must count as success.
    QTest::newRow("added") << int(EmotionAdd)
                           << R"({"code":"0","data":{"version":18,"datalist":[)" + items + "]}}"
                           << QStringList { "Ca.gif||r1|t1", "Cb.png||r2|1700000000123" }
                           << QVariantList { "18" };
    // The same items give other times here: r1 takes u1 from updateTime instead of t1, and r2,
    // which has none, ends with an empty time and not with its time value.
    QTest::newRow("order takes updateTime")
        << int(Order) << R"({"code":0,"data":{"version":19,"datalist":[)" + items + "]}}"
        << QStringList { "Ca.gif||r1|u1", "Cb.png||r2|" } << QVariantList { "19" };
    // The file is named after the request id with the suffix of the file name, so a.gif with id p1
    // becomes p1.gif, in the promotion folder.
    QTest::newRow("promotion: request id and suffix")
        << int(Promotion)
        << QByteArray(R"({"code":0,"data":{"version":2,"datalist":[)"
                      R"({"fileName":"a.gif","requestId":"p1","time":"t"}]}})")
        << QStringList { "Pp1.gif||p1|t" } << QVariantList { "2" };
    // A missing version, a null one and missing data altogether are no errors; the caller gets an
    // empty version and no records.
    QTest::newRow("version absent")
        << int(EmotionList) << QByteArray(R"({"code":0,"data":{"datalist":[]}})") << QStringList()
        << QVariantList { "" };
    QTest::newRow("version null") << int(Promotion)
                                  << QByteArray(R"({"code":0,"data":{"version":null}})")
                                  << QStringList() << QVariantList { "" };
    QTest::newRow("no data") << int(EmotionList) << QByteArray(R"({"code":0})") << QStringList()
                             << QVariantList { "" };
    QTest::newRow("delete") << int(EmotionDelete)
                            << QByteArray(R"({"code":0,"data":{"version":5}})") << QStringList()
                            << QVariantList { "5" };
    // The service may leave the code out: it reads as 0.
    QTest::newRow("delete without code")
        << int(EmotionDelete) << QByteArray(R"({"data":{"version":6}})") << QStringList()
        << QVariantList { "6" };
    QTest::newRow("switch") << int(Switch)
                            << QByteArray(R"({"code":0,"data":{"enable":true,"requestId":"i1",)"
                                          R"("fileName":"f.gif"}})")
                            << QStringList() << QVariantList { true, "i1", "f.gif" };
}

// Checks how a good reply is turned into signal arguments, and that it leaves one sample and no
// business record.
void TestCloudEmotionClient::payloads()
{
    QFETCH(int, operation);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, records);
    QFETCH(QVariantList, tail);
    script(operation, FakeReply::json(reply));
    EmotionRun run(new HttpCloudEmotion);
    runToEnd(run, starter(operation));
    const QList<QVariant> result = run.result();
    QCOMPARE(run.signals_.total(), 1);
    QCOMPARE(result.value(0).toBool(), true);
    QCOMPARE(result.value(1).toInt(), 0);
    // These two signals carry no record list, so their own arguments start at index 2. In the
    // others index 2 is the list and the version follows at 3.
    if (operation == Switch || operation == EmotionDelete) {
        QCOMPARE(result.mid(2), tail);
    } else {
        QStringList expected;
        for (QString record : records) {
            // Puts the real folder in place of the leading letter: "Ca.gif||r1|t1" becomes the
            // cloud folder followed by "a.gif||r1|t1".
            const QString folder = record.at(0) == 'C' ? run.cloud : run.promotion;
            expected << folder + record.mid(1);
        }
        QCOMPARE(recordTexts(result.value(2)), expected);
        QCOMPARE(result.mid(3), tail);
    }
    WAIT_VERIFY(m_monitor.idle());
    QVERIFY(m_monitor.businessErrors().isEmpty());
    QCOMPARE(m_monitor.samples().size(), 1);
    if (operation == Switch)
        QCOMPARE(
            m_log.count("HttpCloudEmotion::resolveCloudPromotionEnableJson nCode:0bIsEnable:1"), 1);
}

// The tag depends on the operation and on the kind of failure: a refused order is expected under
// lumex-emoji-20005, a dropped one under lumex-emoji-20004.
void TestCloudEmotionClient::refusalsAndFailures_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<bool>("success");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("tag"); // empty: nothing reported
    QTest::addColumn<QString>("detail"); // "body": the reply's body
    QTest::addColumn<QString>("status"); // the sample's status

    // Code 4 counts as a success with nothing new: the caller gets true and 4, no records, and the
    // monitor hears of no error.
    QTest::newRow("cloud set current (4)")
        << int(EmotionList) << FakeReply::json(R"({"code":4})") << true << 4 << ""
        << ""
        << "200";
    QTest::newRow("promotion set current (4)")
        << int(Promotion) << FakeReply::json(R"({"code":"4"})") << true << 4 << ""
        << ""
        << "200";
    // 20020 has a tag of its own; another code for the same operation, such as 3 in the next row,
    // goes under lumex-emoji-20001.
    QTest::newRow("add oversize") << int(EmotionAdd)
                                  << FakeReply::json(R"({"code":20020,"msg":"big"})") << false
                                  << 20020 << "lumex-emoji-20002"
                                  << "body"
                                  << "200";
    QTest::newRow("add refused") << int(EmotionAdd) << FakeReply::json(R"({"code":3})") << false
                                 << 3 << "lumex-emoji-20001"
                                 << "body"
                                 << "200";
    QTest::newRow("delete refused, code as text")
        << int(EmotionDelete) << FakeReply::json(R"({"code":"7"})") << false << 7
        << "lumex-emoji-20003"
        << "body"
        << "200";
    QTest::newRow("order refused")
        << int(Order) << FakeReply::json(R"({"code":1})") << false << 1 << "lumex-emoji-20005"
        << "body"
        << "200";
    QTest::newRow("order, dropped connection")
        << int(Order) << FakeReply::drop() << false << 0 << "lumex-emoji-20004"
        << "0"
        << "0";
    // The body claims code 0, but the status decides: the call fails, and the detail reported is
    // the status and not the body.
    QTest::newRow("list, 500") << int(EmotionList)
                               << FakeReply().setStatus(500).setBody("{\"code\":0}") << false << 0
                               << "lumex-emoji-20005"
                               << "500"
                               << "500";
    QTest::newRow("promotion, 404")
        << int(Promotion) << FakeReply().setStatus(404) << false << 0 << "lumex-emoji-20006"
        << "404"
        << "404";
    QTest::newRow("switch, not JSON")
        << int(Switch) << FakeReply().setBody("<html>") << false << 0 << "lumex-emoji-20007"
        << "body"
        << "200";
    QTest::newRow("switch refused")
        << int(Switch) << FakeReply::json(R"({"code":2})") << false << 2 << "lumex-emoji-20007"
        << "body"
        << "200";
    // A 200 without a body is no readable reply, so it fails. The detail "body" then stands for an
    // empty text.
    QTest::newRow("add, empty body")
        << int(EmotionAdd) << FakeReply() << false << 0 << "lumex-emoji-20001"
        << "body"
        << "200";
}

// Takes one refused, failed or "current" reply through to the caller's arguments, the business
// record, the sample and the log line.
void TestCloudEmotionClient::refusalsAndFailures()
{
    QFETCH(int, operation);
    QFETCH(FakeReply, reply);
    QFETCH(bool, success);
    QFETCH(int, code);
    QFETCH(QString, tag);
    QFETCH(QString, detail);
    QFETCH(QString, status);
    script(operation, reply);
    EmotionRun run(new HttpCloudEmotion);
    runToEnd(run, starter(operation));
    QCOMPARE(run.signals_.total(), 1);
    const QList<QVariant> result = run.result();
    QCOMPARE(result.value(0).toBool(), success);
    QCOMPARE(result.value(1).toInt(), code);
    // Failures and "current" answers carry nothing.
    if (operation == Switch)
        QCOMPARE(result.mid(2), (QVariantList { false, QString(), QString() }));
    else if (operation == EmotionDelete)
        QCOMPARE(result.value(2).toString(), QString());
    else
        QVERIFY(recordTexts(result.value(2)).isEmpty() && result.value(3).toString().isEmpty());

    WAIT_VERIFY(m_monitor.idle());
    const QList<QJsonObject> errors = m_monitor.businessErrors();
    QCOMPARE(errors.size(), tag.isEmpty() ? 0 : 1);
    if (!tag.isEmpty()) {
        QCOMPARE(errors.at(0).value("errorCode").toString(), tag);
        // "body" in the table is a marker replaced by the scripted body; other details, such as
        // "500", are compared as written.
        QCOMPARE(errors.at(0).value("errorDetail").toString(),
                 detail == QLatin1String("body") ? QString::fromUtf8(reply.body) : detail);
        QCOMPARE(errors.at(0).value("module").toString(), QStringLiteral("emoji"));
        QCOMPARE(errors.at(0).value("activityName").toString(), QStringLiteral("Emoji"));
        QCOMPARE(errors.at(0).value("errorInterface").toString(), emotionUrl(operation));
    }
    const QList<MonitorWatch::Sample> samples = m_monitor.samples();
    QCOMPARE(samples.size(), 1);
    QCOMPARE(samples.at(0).status, status);
    // A status other than 200 also leaves a log line with the status and the operation's number,
    // so the promotion row with 404 expects statusCode=404 and Type=4.
    if (status != QLatin1String("200"))
        QCOMPARE(m_log.count(QStringLiteral("云表情操作失败表情,statusCode=%1,Type=%2")
                                 .arg(status)
                                 .arg(operation)),
                 1);
}

void TestCloudEmotionClient::loginExpired_data()
{
    QTest::addColumn<int>("operation");
    // Covers all six operations by counting through the enum. The last part of each address names
    // its row.
    for (int operation = EmotionList; operation <= Switch; ++operation)
        QTest::newRow(qPrintable(emotionUrl(operation).section('/', -1))) << operation;
}

void TestCloudEmotionClient::loginExpired()
{
    QFETCH(int, operation);
    // The body would read as a success, so the row fails if the client looks at it before the
    // status.
    script(operation, FakeReply().setStatus(480).setBody(R"({"code":0})"));
    EmotionRun run(new HttpCloudEmotion);
    runToEnd(run, starter(operation));
    // The login server hears of it, and the caller still gets its one end.
    QCOMPARE(m_log.count(QStringLiteral("CPassportLoginServer::UserOverdue return direct.")), 1);
    QCOMPARE(run.signals_.total(), 1);
    QCOMPARE(run.result().value(0).toBool(), false);
    // The caller receives the status itself in place of a service code, and no business record is
    // left for it.
    QCOMPARE(run.result().value(1).toInt(), 480);
    WAIT_VERIFY(m_monitor.idle());
    QVERIFY(m_monitor.businessErrors().isEmpty());
}

void TestCloudEmotionClient::stalled_data()
{
    QTest::addColumn<bool>("sessionFirst");
    QTest::newRow("the session's time-out aborts first") << true;
    // The session waits a little longer than the client's own time-out, so
    // a longer guard than the client's shows as the session's abort.
    QTest::newRow("the guard fires, the late reply changes nothing") << false;
}

// The reply is held at the gate, so the request can end only through a time-out. The two rows
// decide which one comes first, the session's or the client's guard, and the traces must match the
// one that fired.
void TestCloudEmotionClient::stalled()
{
    QFETCH(bool, sessionFirst);
    script(Order, FakeReply::json(R"({"code":0,"data":{"version":1}})").setGated());
    EmotionRun run(new HttpCloudEmotion);
    // Has to be set before the request starts. The session is reached as a child object of the
    // client, five seconds beyond the guard.
    if (!sessionFirst)
        run.client->findChild<CHttpSession *>()->setTimeout(HttpCloudEmotion::kGuardMs + 5000);
    QElapsedTimer waited;
    waited.start();
    run.client->moveCloudEmotion({ QStringLiteral("r1") });
    // Waits for the signal and not for the client's end, because the gate is still closed at this
    // point.
    WAIT_COMPARE(run.signals_.total(), 1);
    // Not before the client's own time-out (a coarse timer may fire 5% early).
    if (!sessionFirst)
        QVERIFY2(waited.elapsed() >= TimeoutScale::scaled(HttpCloudEmotion::kGuardMs) * 9 / 10,
                 qPrintable(QString::number(waited.elapsed())));
    // The held reply goes out now; whatever reaches the client is ignored.
    m_environment.service().releaseGate();
    WAIT_VERIFY(run.watch.allGone());
    WAIT_COMPARE(liveReplies(), 0);
    // Looked at again after the late reply had its chance: it brought success data, so a second or
    // changed signal would show here.
    QCOMPARE(run.signals_.emitted(), QStringList { "signal_moveCloudEmotionFinished" });
    QCOMPARE(run.result().value(0).toBool(), false);
    WAIT_VERIFY(m_monitor.idle());
    const QList<QJsonObject> errors = m_monitor.businessErrors();
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).value("errorCode").toString(), QStringLiteral("lumex-emoji-20004"));
    // An abort by the session reads as a failed transfer, whose missing status is reported as 0;
    // the guard reports the word "timeout".
    QCOMPARE(errors.at(0).value("errorDetail").toString(),
             sessionFirst ? QStringLiteral("0") : QStringLiteral("timeout"));
    // The guard reports no sample, and the late reply none either.
    QCOMPARE(m_monitor.samples().size(), sessionFirst ? 1 : 0);
}

// Two groups of malformed replies: those that fail for five of the operations alike, and those
// aimed at the record lists of three. Add is in neither group.
void TestCloudEmotionClient::hostile_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("success");
    QTest::addColumn<int>("records"); // how many records a success carries

    const QList<int> families { EmotionList, Order, Promotion, EmotionDelete, Switch };
    const QList<QPair<const char *, QByteArray>> codes {
        { "code an object", R"({"code":{}})" },
        { "code an array", R"({"code":[0]})" },
        { "code x", R"({"code":"x"})" },
        { "code 1e300", R"({"code":1e300})" },
        { "code beyond an int", R"({"code":4294967296})" },
        { "data an array", R"({"code":0,"data":[1]})" },
        { "data a text", R"({"code":0,"data":"x"})" },
        { "root an array", R"([{"code":0}])" },
    };
    // Crosses five operations with eight replies, 40 rows that must all fail with no records. The
    // operation is part of the name to keep the rows apart.
    for (int operation : families) {
        const QString family = emotionUrl(operation).section('/', -1);
        for (const auto &row : codes)
            QTest::newRow(qPrintable(family + ", " + row.first))
                << operation << row.second << false << 0;
    }
    for (int operation : { EmotionList, Order, Promotion }) {
        const QString family = emotionUrl(operation).section('/', -1);
        const auto add = [&](const char *name, const QByteArray &reply, bool success, int records) {
            QTest::newRow(qPrintable(family + ", " + name))
                << operation << reply << success << records;
        };
        // From here to "version 1.5" a wrong type anywhere in the data fails the whole reply; no
        // half-read list is passed on.
        add("datalist an object", R"({"code":0,"data":{"datalist":{"a":1}}})", false, 0);
        add("items numbers", R"({"code":0,"data":{"datalist":[1,2]}})", false, 0);
        add("item text an object", R"({"code":0,"data":{"datalist":[{"fileName":{}}]}})", false, 0);
        add("version abc", R"({"code":0,"data":{"version":"abc"}})", false, 0);
        add("version 1.5", R"({"code":0,"data":{"version":1.5}})", false, 0);
        // Names with path parts, a drive, a NUL character or dots alone do not fail the reply. All
        // five records must come through, and hostile() then checks where their paths point.
        add("names that climb",
            R"({"code":0,"data":{"datalist":[{"fileName":"../../x.png","requestId":"../.."},)"
            R"({"fileName":"a/b.gif","requestId":"a/b"},{"fileName":"C:\\x.png","requestId":"C:\\y"},)"
            R"({"fileName":"n\u0000ul.gif","requestId":"n\u0000l"},{"fileName":"..","requestId":"."}]}})",
            true, 5);
        // Which record survives depends on the naming: promotions are named by request id, so the
        // item with id "r" stays, while the other two operations need a file name and keep none.
        add("empty names left out",
            R"({"code":0,"data":{"datalist":[{"fileName":"","requestId":""},{"requestId":"r"}]}})",
            true, operation == Promotion ? 1 : 0);
        // 1 << 20 is 1048576 characters in both the file name and the request id, so each naming
        // rule meets a huge name; the record must still be delivered.
        add("1 MB name",
            R"({"code":0,"data":{"datalist":[{"fileName":")" + QByteArray(1 << 20, 'n')
                + R"(.gif","requestId":")" + QByteArray(1 << 20, 'r') + R"("}]}})",
            true, 1);
    }
    QTest::newRow("switch, enable a text")
        << int(Switch) << QByteArray(R"({"code":0,"data":{"enable":"yes"}})") << false << 0;
    QTest::newRow("delete, version an object")
        << int(EmotionDelete) << QByteArray(R"({"code":0,"data":{"version":{}}})") << false << 0;
}

// Whatever the reply holds, the client must give one signal, the right number of records and no
// path that leaves its folder.
void TestCloudEmotionClient::hostile()
{
    QFETCH(int, operation);
    QFETCH(QByteArray, reply);
    QFETCH(bool, success);
    QFETCH(int, records);
    script(operation, FakeReply::json(reply));
    EmotionRun run(new HttpCloudEmotion);
    runToEnd(run, starter(operation));
    QCOMPARE(run.signals_.total(), 1);
    const QList<QVariant> result = run.result();
    QCOMPARE(result.value(0).toBool(), success);
    // These signals carry no record list, so the checks on paths below have nothing to work on.
    if (operation == EmotionDelete || operation == Switch)
        return;
    const QList<CloudEmotionData> list = qvariant_cast<QList<CloudEmotionData>>(result.value(2));
    QCOMPARE(list.size(), records);
    // Promotions have a folder of their own; all the other lists belong to the cloud folder.
    const QString folder = operation == Promotion ? run.promotion : run.cloud;
    for (const CloudEmotionData &record : list) {
        // Every path is one file right inside its folder.
        QVERIFY(record.imagePath.startsWith(folder));
        const QString name = record.imagePath.mid(folder.size());
        // The rest after the folder must be one plain name: not empty, no separator of either
        // system, no NUL and not a dot entry. The message is cut to 80 characters because of the
        // rows with huge names.
        QVERIFY2(!name.isEmpty() && !name.contains('/') && !name.contains('\\')
                     && !name.contains(QChar(0)) && name != ".." && name != ".",
                 qPrintable(name.left(80)));
        // Asks Qt for the file's directory as a second check beside the text comparison. The slash
        // is added because the folder is kept with one at its end.
        QCOMPARE(QFileInfo(record.imagePath).absolutePath() + '/', folder);
    }
    if (!success) {
        WAIT_VERIFY(m_monitor.idle());
        // A reply that cannot be used must be reported once, however many of its items are wrong.
        QCOMPARE(m_monitor.businessErrors().size(), 1);
    }
}

// The moc include after this line belongs to the test class, whose Q_OBJECT stands in this source
// file.
TOVANE_TEST_MAIN(TestCloudEmotionClient, QCoreApplication)
#include "tst_cloud_emotion_client.moc"
