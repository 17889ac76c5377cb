// The profile client's vCard, edit, e-mail, login-record and head-picture
// requests against the service stand-in: what is sent, how replies read,
// retries and time-outs in both orders, one result per request, and the
// avatar download through the file-transfer client.
#include "clientsignals.h"
#include "clienttestbench.h"
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "core/cpassportloginserver.h"
#include "core/timeoutscale.h"
#include "fakeobjectstore.h"
#include "httptestkit.h"
#include "profile/httpprofilefun.h"
#include "profile/vcardreplyreader.h"
#include "testmain.h"

#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace HttpTestKit;

namespace {

QUrl vcardRequestUrl(const QString &url)
{
    return QUrl(url);
}

// The URL each operation of these rows posts to.
QString vcardUrl(const QString &operation)
{
    // Built on the first call and kept for the rest of the process, so an address that changed
    // later would not be picked up. The two e-mail operations share one address; the body alone
    // tells them apart.
    static const QMap<QString, QString> urls {
        { "getVcard", getUrlCenterUserGetVCard() },
        { "updateVcard", getUrlCenterUserEditVCard() },
        { "getEmails", getUrlCenterUserGetEmails() },
        { "getRoomEmails", getUrlCenterUserGetEmails() },
        { "recordUserLoginInfo", getUrlCenterUserRecordUserLoginInfo() },
        { "createDefaultHeadImage", getUrlCenterUserCreateDefaultHeadImage() },
    };
    // An unknown name gives an empty string instead of an error, so a new operation needs an entry
    // in this map as well as a branch in startVcardOperation().
    return urls.value(operation);
}

// Starts the named operation with fixed arguments. The data tables repeat these values in their
// expected bodies and signal arguments, so both sides must change together. A name without a
// branch starts nothing, and expectOneResult() then waits for a result that does not come.
void startVcardOperation(HttpProfileFun *client, const QString &operation)
{
    // The space in "u 1" is deliberate input for the encoding: the body must carry u%201, while
    // the signals hand back the plain "u 1".
    if (operation == QLatin1String("getVcard"))
        client->getVcard(QStringLiteral("u 1"), 5);
    else if (operation == QLatin1String("updateVcard"))
        client->updateVcard(QStringLiteral(R"({"sign":"a&b c"})"));
    else if (operation == QLatin1String("getEmails"))
        client->getEmails(QStringLiteral("u1,u2"), false);
    else if (operation == QLatin1String("getRoomEmails"))
        client->getEmails(QStringLiteral("room1"), true);
    else if (operation == QLatin1String("recordUserLoginInfo"))
        client->recordUserLoginInfo(QString());
    else if (operation == QLatin1String("createDefaultHeadImage"))
        client->createDefaultHeadImage();
}

// One client under watch: every signal, the client and its session.
struct VcardRun
{
    // The three members are set up in the order they are declared, all from the same pointer,
    // before any operation starts, so no signal can be missed. Nothing here deletes the client;
    // expectOneResult() waits until it is gone after its result.
    explicit VcardRun(HttpProfileFun *made)
        : client(made)
        , signals_(made)
        , watch(made)
    { }
    // Looks the session up among the client's children. Call it before waiting for the result:
    // once the client is destroyed the guarded pointer is null and there is nothing left to
    // search.
    CHttpSession *session() const { return client->findChild<CHttpSession *>(); }

    // Reads null after the client's destruction, where a plain pointer would dangle.
    QPointer<HttpProfileFun> client;
    // Stays usable after the client is gone, which the checks after expectOneResult() rely on. The
    // trailing underscore keeps the name clear of Qt's "signals" keyword macro.
    ClientSignals signals_;
    ClientWatch watch;
};

} // namespace

// Qt Test runs each test slot once per row of its _data partner, with init() and cleanup() around
// each row. Most tests follow one path: script the service, create a VcardRun, start an operation,
// wait in expectOneResult(), then compare the signals, the logged requests, the log text and the
// monitor records. vcardReader() needs no service because it feeds the reader directly, and
// avatarDownload() sets up an object store and its own signal spy instead of a VcardRun.
class TestProfileVcard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requestBodies_data();
    void requestBodies();
    void vcardReader_data();
    void vcardReader();
    void vcardReplies_data();
    void vcardReplies();
    void refusals_data();
    void refusals();
    void stalls_data();
    void stalls();
    void retries_data();
    void retries();
    void loginExpired_data();
    void loginExpired();
    void defaultHeadImage_data();
    void defaultHeadImage();
    void avatarDownload_data();
    void avatarDownload();

private:
    // Sets a standing reply that answers repeated requests too: stalls() scripts once and expects
    // four attempts to meet it.
    void script(const QString &url, const FakeReply &reply)
    {
        m_environment.service().setReply(vcardRequestUrl(url).host(), vcardRequestUrl(url).path(),
                                         reply);
    }
    // Adds one reply to a sequence that is used up request by request, in the order of the calls;
    // retries() depends on that order.
    void queue(const QString &url, const FakeReply &reply)
    {
        m_environment.service().queueReply(vcardRequestUrl(url).host(), vcardRequestUrl(url).path(),
                                           reply);
    }
    // Matches on host and path, so the query plays no part and both kinds of e-mail request land
    // in the same list.
    QList<FakeRequest> requestsTo(const QString &url)
    {
        return m_environment.service().requests(vcardRequestUrl(url).host(),
                                                vcardRequestUrl(url).path());
    }
    // Waits for the one result and for the client to be gone with its replies.
    void expectOneResult(VcardRun &run)
    {
        // The order matters: first the result, then the end of the client, then the end of its
        // network replies. The total counts whichever signal arrives, so callers still have to
        // check its name.
        WAIT_COMPARE(run.signals_.total(), 1);
        WAIT_VERIFY(run.watch.allGone());
        WAIT_COMPARE(liveReplies(), 0);
        // Compared once more after the clean-up, because a second signal sent while the client was
        // closing down would have slipped past the first comparison.
        QCOMPARE(run.signals_.total(), 1);
    }
    // The custom monitor records uploaded since the log was cleared, decoded.
    QString customRecords()
    {
        // Upload bodies are percent-encoded, so they are decoded before callers search them for
        // plain text. The records are joined one per line, and a search over the result does not
        // tell which record matched.
        QString text;
        for (const FakeRequest &request : requestsTo(getUrlCustomSDK()))
            text += QUrl::fromPercentEncoding(request.body) + QLatin1Char('\n');
        return text;
    }

    // Must stay above the three references: members are initialised in declaration order, and each
    // reference is obtained by a call on the bench.
    ClientTestBench m_bench;
    Environment &m_environment = m_bench.environment();
    MonitorWatch &m_monitor = m_bench.monitor();
    LogProbe &m_log = m_bench.log();
};

void TestProfileVcard::initTestCase()
{
    // A failure here makes Qt Test skip the test slots, so the bench's own error text is put into
    // the message.
    QString error;
    QVERIFY2(m_bench.start(&error), qPrintable(error));
}

void TestProfileVcard::init()
{
    // Runs before each row. The same token is expected as the imAuthId cookie in requestBodies(),
    // so the two strings must stay equal.
    m_bench.beginCase(QStringLiteral("auth-pv"));
}

void TestProfileVcard::cleanup()
{
    // Runs after each row, failed ones included; a false return from the bench fails a row whose
    // own checks had passed.
    QVERIFY(m_bench.endCase());
}

void TestProfileVcard::requestBodies_data()
{
    // Bodies are compared byte for byte, which fixes the field order and the encoding: a space is
    // %20 and not a plus sign, and a comma is %2C. The last column is the queue setting expected
    // on the session once the operation has started.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("queued");

    QTest::newRow("vCard") << "getVcard" << QByteArray("userId=u%201&fullVersion=5") << true;
    // The JSON is one form value, so its own ampersand has to become %26; left bare, it would
    // split the value into a second field after "a".
    QTest::newRow("edit, encoded JSON")
        << "updateVcard" << QByteArray("vCardJson=%7B%22sign%22%3A%22a%26b%20c%22%7D") << false;
    QTest::newRow("e-mails of users") << "getEmails" << QByteArray("userIds=u1%2Cu2") << false;
    QTest::newRow("e-mails of a room") << "getRoomEmails" << QByteArray("roomId=room1") << false;
    // An empty source adds no field at all, not even an empty one; dcType=pc is the whole body.
    QTest::newRow("login record, empty source")
        << "recordUserLoginInfo" << QByteArray("dcType=pc") << true;
    QTest::newRow("head picture") << "createDefaultHeadImage" << QByteArray("updateVCard=true")
                                  << false;
}

void TestProfileVcard::requestBodies()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, body);
    QFETCH(bool, queued);
    const QString url = vcardUrl(operation);
    // A bare code 0 is enough to bring each of these operations to an end. The test is about the
    // request, so it does not compare which signal came.
    script(url, FakeReply::json(R"({"code":0})"));
    VcardRun run(new HttpProfileFun);
    startVcardOperation(run.client, operation);
    // Read between start and wait: the operation has made its choice by then, and the session is
    // still there to ask.
    QCOMPARE(run.session()->getUseQueue(), queued);
    expectOneResult(run);

    const QList<FakeRequest> requests = requestsTo(url);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).method, QByteArray("POST"));
    QCOMPARE(requests.at(0).body, body);
    QCOMPARE(requests.at(0).header("Content-Type"),
             QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(requests.at(0).cookie("imAuthId"), QByteArray("auth-pv"));
}

void TestProfileVcard::vcardReader_data()
{
    // Each row holds just the value of the reply's "data" member and names the one card field to
    // compare, so a row fails for a single reason.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("expected");

    // The codes arrive as text. "1" and "2" become the words for male and female, while "0" and
    // the unknown "3" both leave the field empty.
    QTest::newRow("sex 0") << QByteArray(R"({"sex":"0"})") << "sex" << QVariant(QString());
    QTest::newRow("sex 1") << QByteArray(R"({"sex":"1"})") << "sex" << QVariant("男");
    QTest::newRow("sex 2") << QByteArray(R"({"sex":"2"})") << "sex" << QVariant("女");
    QTest::newRow("sex 3") << QByteArray(R"({"sex":"3"})") << "sex" << QVariant(QString());
    // The sense is reversed: status "0" means still employed, and "1" means the contact has left.
    QTest::newRow("status 0") << QByteArray(R"({"status":"0"})") << "isemployee" << QVariant(true);
    QTest::newRow("status 1") << QByteArray(R"({"status":"1"})") << "isemployee" << QVariant(false);
    // vcardReader() passes C1 as the reader's own company code. A card with C1, or with no company
    // code, shows orgName, here R&D; the card with C2 shows companyName, here Other Co.
    QTest::newRow("own company") << QByteArray(R"({"companyCode":"C1","companyName":"Other Co",
                                       "orgName":"R&D"})")
                                 << "department" << QVariant("R&D");
    QTest::newRow("no company") << QByteArray(R"({"companyName":"Other Co","orgName":"R&D"})")
                                << "department" << QVariant("R&D");
    QTest::newRow("another company")
        << QByteArray(R"({"companyCode":"C2","companyName":"Other Co","orgName":"R&D"})")
        << "department" << QVariant("Other Co");
    QTest::newRow("photo name") << QByteArray(R"({"photoName":"abc"})") << "photoName"
                                << QVariant("abc");
    // A name without a suffix gets .jpg, so "abc" leads to a path ending in abc.jpg. An empty name
    // gives the default head picture instead.
    QTest::newRow("photo path from name")
        << QByteArray(R"({"photoName":"abc"})") << "photoPath" << QVariant("abc.jpg");
    QTest::newRow("no photo") << QByteArray(R"({"photoName":""})") << "photoPath"
                              << QVariant("Resources/images/FriendDetail/defaultHead.png");
    // The two version numbers are read separately: a card with only fullVersion 4 keeps version 0
    // and does not borrow the 4.
    QTest::newRow("no version") << QByteArray(R"({"fullVersion":4})") << "version" << QVariant(0);
    QTest::newRow("version") << QByteArray(R"({"version":7})") << "version" << QVariant(7);
    QTest::newRow("full version") << QByteArray(R"({"fullVersion":4})") << "fullVersion"
                                  << QVariant(4);
    // Both pinyin fields are derived from the nickname, as the data holds nothing else: 张三 gives
    // "zhangsan" in full and "zs" as initials.
    QTest::newRow("nickname pinyin")
        << QByteArray(R"({"nickName":"张三"})") << "namePY" << QVariant("zhangsan");
    QTest::newRow("nickname initials")
        << QByteArray(R"({"nickName":"张三"})") << "firstNameLatterPY" << QVariant("zs");
    // A JSON number is accepted where text is expected. 13800000000 is above the 32-bit limit of
    // 2147483647, so it also shows that the digits survive without being cut to an int.
    QTest::newRow("numbers as text")
        << QByteArray(R"({"mobile":13800000000})") << "mobile" << QVariant("13800000000");
    QTest::newRow("leader") << QByteArray(R"({"leaderUserId":"l1","leaderName":"王"})")
                            << "leaderName" << QVariant("王");
}

void TestProfileVcard::vcardReader()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, field);
    QFETCH(QVariant, expected);
    // Wraps the row's data in a successful reply, for example {"code":0,"data":{"sex":"1"}}, and
    // names C1 as the own company for the department rows.
    const VcardReplyReader reader(R"({"code":0,"data":)" + data + "}", QStringLiteral("C1"));
    QCOMPARE(reader.outcome(), VcardReplyReader::Card);
    const VcardInfo &card = reader.card();
    // Lets a row pick its field by name. A field used in a new row has to be added here with the
    // same spelling.
    const QMap<QString, QVariant> fields {
        { "sex", card.sex },
        { "isemployee", card.isemployee },
        { "department", card.department },
        { "photoName", card.photoName },
        { "photoPath", card.photoPath },
        { "version", card.version },
        { "fullVersion", card.fullVersion },
        { "namePY", card.namePY },
        { "firstNameLatterPY", card.firstNameLatterPY },
        { "mobile", card.mobile },
        { "leaderName", card.leaderName },
    };
    // Catches a misspelt field name early; the lookup below would otherwise return an invalid
    // variant and report a misleading mismatch.
    QVERIFY(fields.contains(field));
    // The folder in front of the file name is not fixed by the test, so only the end of the path
    // is compared. The default picture's path is compared in full.
    if (field == QLatin1String("photoPath") && expected.toString() == QLatin1String("abc.jpg"))
        QVERIFY2(card.photoPath.endsWith(QLatin1String("abc.jpg")), qPrintable(card.photoPath));
    else
        QCOMPARE(fields.value(field), expected);
    // Holds for all rows, whether or not they carry a status: hasLeft() and isemployee must never
    // agree.
    QCOMPARE(reader.hasLeft(), !card.isemployee);
    QCOMPARE(card.isadmin, false);
}

void TestProfileVcard::vcardReplies_data()
{
    // An empty "logged" column means that the log is not looked at for that row.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("logged");

    // A departed contact still delivers a card, through signal_getVcardInfo, and additionally
    // leaves this line with the user id in the log.
    QTest::newRow("departed contact")
        << QByteArray(R"({"code":0,"data":{"userId":"u9","status":"1","nickName":"n"}})")
        << "signal_getVcardInfo" << QStringLiteral("此联系人已离职。isemployee=u9");
    // Null, an empty object and a missing member all count as success without a card; the signal
    // then carries the user id.
    QTest::newRow("null data") << QByteArray(R"({"code":0,"data":null})")
                               << "signal_getVcardInfoSuccess" << QString();
    QTest::newRow("empty data") << QByteArray(R"({"code":0,"data":{}})")
                                << "signal_getVcardInfoSuccess" << QString();
    QTest::newRow("no data") << QByteArray(R"({"code":0})") << "signal_getVcardInfoSuccess"
                             << QString();
    // Unreadable replies end in the failure, never in silence.
    QTest::newRow("code as text") << QByteArray(R"({"code":"0","data":{"userId":"u9"}})")
                                  << "signal_getVcardInfoFail" << QString();
    QTest::newRow("not JSON") << QByteArray("<html>busy</html>") << "signal_getVcardInfoFail"
                              << QString();
    // Code 0 alone does not make a success: data of the wrong type ends in the failure signal.
    QTest::newRow("data a text") << QByteArray(R"({"code":0,"data":"u9"})")
                                 << "signal_getVcardInfoFail" << QString();
}

void TestProfileVcard::vcardReplies()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, signal);
    QFETCH(QString, logged);
    script(getUrlCenterUserGetVCard(), FakeReply::json(body));
    VcardRun run(new HttpProfileFun);
    run.client->getVcard(QStringLiteral("u9"), 0);
    expectOneResult(run);
    QCOMPARE(run.signals_.emitted(), QStringList { signal });
    // The signals carry different things. Success without a card and failure return the id that
    // was asked for, while signal_getVcardInfo carries the whole card, so the id is read out of
    // it.
    if (signal != QLatin1String("signal_getVcardInfo"))
        QCOMPARE(run.signals_.first(signal), QVariantList { QStringLiteral("u9") });
    else
        QCOMPARE(run.signals_.first(signal).at(0).value<VcardInfo>().userId, QStringLiteral("u9"));
    if (!logged.isEmpty())
        QVERIFY(m_log.sinceMark().contains(logged));
    // Monitor records can arrive after the client's result, so the samples are read once the
    // monitor has settled. The status is the HTTP one: 200 is expected even where the body could
    // not be read.
    WAIT_VERIFY(m_monitor.idle());
    QCOMPARE(m_monitor.samples().size(), 1);
    QCOMPARE(m_monitor.samples().at(0).status, QStringLiteral("200"));
}

void TestProfileVcard::refusals_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("tag");

    // signal_getEmailResult serves both outcomes. Two empty strings stand for failure; a success,
    // as in retries(), returns the requested ids as the second argument.
    const QVariantList noMail { QString(), QString() };
    // The vCard failure hands back the user id and the edit failure the code as text. The tag is
    // the errorCode expected in the business error record; an empty tag means that no such record
    // may appear.
    QTest::newRow("vCard -1209") << "getVcard" << -1209 << "signal_getVcardInfoFail"
                                 << QVariantList { "u 1" } << "lumex-vCard-20001";
    QTest::newRow("vCard -1210") << "getVcard" << -1210 << "signal_getVcardInfoFail"
                                 << QVariantList { "u 1" } << "lumex-vCard-20002";
    QTest::newRow("vCard -1211") << "getVcard" << -1211 << "signal_getVcardInfoFail"
                                 << QVariantList { "u 1" } << "lumex-vCard-20003";
    QTest::newRow("vCard 5, untagged")
        << "getVcard" << 5 << "signal_getVcardInfoFail" << QVariantList { "u 1" } << "";
    QTest::newRow("edit -1220") << "updateVcard" << -1220 << "signal_updateVcardFail"
                                << QVariantList { "-1220" } << "lumex-vCard-20004";
    QTest::newRow("edit -1221") << "updateVcard" << -1221 << "signal_updateVcardFail"
                                << QVariantList { "-1221" } << "lumex-vCard-20005";
    // Tags belong to exact codes, not to a range: -1221 has one, and the neighbouring -1222 has
    // none.
    QTest::newRow("edit -1222, untagged")
        << "updateVcard" << -1222 << "signal_updateVcardFail" << QVariantList { "-1222" } << "";
    QTest::newRow("e-mail -1230") << "getEmails" << -1230 << "signal_getEmailResult" << noMail
                                  << "lumex-vCard-20009";
    QTest::newRow("e-mail -1231") << "getEmails" << -1231 << "signal_getEmailResult" << noMail
                                  << "lumex-vCard-20010";
}

void TestProfileVcard::refusals()
{
    QFETCH(QString, operation);
    QFETCH(int, code);
    QFETCH(QString, signal);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, tag);
    const QString url = vcardUrl(operation);
    // For -1209 this gives {"code":-1209,"msg":"refused"}. The same bytes are expected again in
    // errorDetail and in the log line, so they are built once.
    const QByteArray body = R"({"code":)" + QByteArray::number(code) + R"(,"msg":"refused"})";
    script(url, FakeReply::json(body));
    VcardRun run(new HttpProfileFun);
    startVcardOperation(run.client, operation);
    expectOneResult(run);
    QCOMPARE(run.signals_.emitted(), QStringList { signal });
    QCOMPARE(run.signals_.first(signal), arguments);
    // Refusals are never sent again.
    QCOMPARE(requestsTo(url).size(), 1);

    // Without this wait, an untagged row could pass simply because its record had not arrived yet.
    WAIT_VERIFY(m_monitor.idle());
    const QList<QJsonObject> errors = m_monitor.businessErrors();
    QCOMPARE(errors.size(), tag.isEmpty() ? 0 : 1);
    if (!tag.isEmpty()) {
        QCOMPARE(errors.at(0).value("errorCode").toString(), tag);
        QCOMPARE(errors.at(0).value("errorDetail").toString(), QString::fromUtf8(body));
        QCOMPARE(errors.at(0).value("module").toString(), QStringLiteral("vCard"));
        QCOMPARE(errors.at(0).value("activityName").toString(),
                 QStringLiteral("Basicuser information"));
        QCOMPARE(errors.at(0).value("errorInterface").toString(), url);
    }
    // The sample carries the code and the body.
    const QString custom = customRecords();
    QVERIFY2(custom.contains(QStringLiteral("ResCode")) && custom.contains(QString::number(code))
                 && custom.contains(QStringLiteral("refused")),
             qPrintable(custom));
    // Compared in both directions: the e-mail request must log its refusal in this form, and the
    // vCard and edit requests must not.
    const bool logsRefusal = operation == QLatin1String("getEmails");
    QCOMPARE(m_log.sinceMark().contains(QStringLiteral("was error,errorCode=%1 result=%2")
                                            .arg(code)
                                            .arg(QString::fromUtf8(body))),
             logsRefusal);
}

void TestProfileVcard::stalls_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("sessionFirst");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QVariantList>("arguments");

    // Two timers guard a request, the session's and the client's own. Each operation runs with
    // either one firing first and must still end in exactly one result.
    for (const bool sessionFirst : { true, false }) {
        const char *order = sessionFirst ? "session's abort first" : "client's time-out first";
        QTest::addRow("vCard, %s", order)
            << "getVcard" << sessionFirst << "signal_getVcardInfoFail" << QVariantList { "u 1" };
        // The edit's failure argument reveals which timer won: "0" after the session's abort,
        // "103" after the client's time-out. The other operations report the same arguments either
        // way.
        QTest::addRow("edit, %s", order)
            << "updateVcard" << sessionFirst << "signal_updateVcardFail"
            << QVariantList { sessionFirst ? QStringLiteral("0") : QStringLiteral("103") };
        QTest::addRow("e-mails, %s", order)
            << "getEmails" << sessionFirst << "signal_getEmailResult"
            << QVariantList { QString(), QString() };
        QTest::addRow("login record, %s", order)
            << "recordUserLoginInfo" << sessionFirst << "signal_recordUserLoginInfoFinished"
            << QVariantList { false };
    }
}

void TestProfileVcard::stalls()
{
    QFETCH(QString, operation);
    QFETCH(bool, sessionFirst);
    QFETCH(QString, signal);
    QFETCH(QVariantList, arguments);
    const QString url = vcardUrl(operation);
    // The gate holds the answer back, so each attempt runs into a time-out although a valid reply
    // is ready.
    script(url, FakeReply::json(R"({"code":0})").setGated());
    VcardRun run(new HttpProfileFun);
    // Stretches the session's limit to twenty times the client's, so that the client's timer fires
    // first. It is set before the start so that the first attempt already uses it.
    if (!sessionFirst)
        run.session()->setTimeout(20 * HttpProfileFun::kTimeoutMs);
    startVcardOperation(run.client, operation);
    expectOneResult(run);
    QCOMPARE(run.signals_.emitted(), QStringList { signal });
    QCOMPARE(run.signals_.first(signal), arguments);

    // Four attempts, the same fields each time, and none after the last.
    const QList<FakeRequest> requests = requestsTo(url);
    QCOMPARE(requests.size(), 4);
    for (const FakeRequest &request : requests)
        QCOMPARE(request.body, requests.at(0).body);
    // Equal bodies alone could all be wrong in the same way, so the last one is also checked
    // against the exact text.
    if (operation == QLatin1String("recordUserLoginInfo"))
        QCOMPARE(requests.at(3).body, QByteArray("dcType=pc"));
    // Lets the held replies go, then waits one more client time-out. Neither a late answer nor a
    // leftover timer may cause a fifth request or a second signal.
    m_environment.service().releaseGate();
    QTest::qWait(TimeoutScale::scaled(HttpProfileFun::kTimeoutMs));
    QCOMPARE(requestsTo(url).size(), 4);
    QCOMPARE(run.signals_.total(), 1);
    const QString log = m_log.sinceMark();
    // The log confirms that the intended timer did the work. The login record is left out of the
    // second check because it writes no such error line, as retries() verifies.
    if (!sessionFirst)
        QVERIFY(log.contains(QStringLiteral("time out.m_count=4")));
    else if (operation != QLatin1String("recordUserLoginInfo"))
        QVERIFY(log.contains(QStringLiteral("http error,errorCode=0 result=")));
}

void TestProfileVcard::retries_data()
{
    QTest::addColumn<QString>("operation");
    // One status per expected request, in sending order; "sends" is the number of requests that
    // must reach the service, and "refreshes" tells whether a login refresh must show in the log.
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<int>("sends");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<bool>("refreshes");

    // The limit is four sends in total, the first included: three 500s still leave one attempt,
    // and its 200 counts as success.
    QTest::newRow("vCard succeeds on the fourth")
        << "getVcard" << QList<int> { 500, 500, 500, 200 } << 4 << "signal_getVcardInfoSuccess"
        << QVariantList { "u 1" } << false;
    QTest::newRow("vCard fails after four")
        << "getVcard" << QList<int> { 500, 500, 500, 500 } << 4 << "signal_getVcardInfoFail"
        << QVariantList { "u 1" } << false;
    // The reported status is the last one, 503, and not the 500 of the earlier attempts.
    QTest::newRow("edit fails with the last status")
        << "updateVcard" << QList<int> { 500, 500, 500, 503 } << 4 << "signal_updateVcardFail"
        << QVariantList { "503" } << false;
    // 999 ends the retries early: the 500 is followed by a second send, and the 999 stops there
    // with two attempts unused.
    QTest::newRow("edit 999 fails at once")
        << "updateVcard" << QList<int> { 500, 999 } << 2 << "signal_updateVcardFail"
        << QVariantList { "999" } << false;
    // A 302 makes the vCard and edit requests refresh the login before resending. The e-mail and
    // login-record requests just send again.
    QTest::newRow("vCard 302 refreshes and resends")
        << "getVcard" << QList<int> { 302, 200 } << 2 << "signal_getVcardInfoSuccess"
        << QVariantList { "u 1" } << true;
    QTest::newRow("edit 302 refreshes and resends")
        << "updateVcard" << QList<int> { 302, 200 } << 2 << "signal_updateVcard" << QVariantList {}
        << true;
    QTest::newRow("e-mail 302 resends without refresh")
        << "getEmails" << QList<int> { 302, 200 } << 2 << "signal_getEmailResult"
        << QVariantList { "", "u1,u2" } << false;
    QTest::newRow("login record 302 resends without refresh")
        << "recordUserLoginInfo" << QList<int> { 302, 500, 200 } << 3
        << "signal_recordUserLoginInfoFinished" << QVariantList { true } << false;
    // Here 480 is retried like any other failure, in contrast to loginExpired(), where the other
    // operations stop at the first 480.
    QTest::newRow("login record fails after four")
        << "recordUserLoginInfo" << QList<int> { 480, 500, 500, 500 } << 4
        << "signal_recordUserLoginInfoFinished" << QVariantList { false } << false;
}

void TestProfileVcard::retries()
{
    QFETCH(QString, operation);
    QFETCH(QList<int>, statuses);
    QFETCH(int, sends);
    QFETCH(QString, signal);
    QFETCH(QVariantList, arguments);
    QFETCH(bool, refreshes);
    const QString url = vcardUrl(operation);
    // The failing replies share the body "busy", which the log check below looks for. A 200
    // carries null data, which the vCard request reports as plain success.
    for (const int status : statuses)
        queue(url,
              status == 200 ? FakeReply::json(R"({"code":0,"data":null})")
                            : FakeReply().setStatus(status).setBody("busy"));
    VcardRun run(new HttpProfileFun);
    startVcardOperation(run.client, operation);
    expectOneResult(run);
    QCOMPARE(run.signals_.emitted(), QStringList { signal });
    QCOMPARE(run.signals_.first(signal), arguments);
    const QList<FakeRequest> requests = requestsTo(url);
    QCOMPARE(requests.size(), sends);
    for (const FakeRequest &request : requests)
        QCOMPARE(request.body, requests.at(0).body);
    const QString log = m_log.sinceMark();
    QCOMPARE(
        log.contains(QStringLiteral("CPassportLoginServer::ManualRefreshAuthID return direct.")),
        refreshes);
    // The first status in each row is a failure, so its error line must be in the log. The login
    // record must leave no such line, whatever the status.
    if (operation != QLatin1String("recordUserLoginInfo"))
        QVERIFY(log.contains(
            QStringLiteral("http error,errorCode=%1 result=busy").arg(statuses.at(0))));
    else
        QVERIFY(!log.contains(QStringLiteral("http error,errorCode=")));
}

void TestProfileVcard::loginExpired_data()
{
    // The login record has no row here because it retries after a 480; retries() covers that case.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QVariantList>("arguments");

    QTest::newRow("vCard") << "getVcard"
                           << "signal_getVcardInfoFail" << QVariantList { "u 1" };
    QTest::newRow("edit") << "updateVcard"
                          << "signal_updateVcardFail" << QVariantList { "480" };
    QTest::newRow("e-mails") << "getEmails"
                             << "signal_getEmailResult" << QVariantList { QString(), QString() };
}

void TestProfileVcard::loginExpired()
{
    QFETCH(QString, operation);
    QFETCH(QString, signal);
    QFETCH(QVariantList, arguments);
    const QString url = vcardUrl(operation);
    // The standing reply would answer further attempts as well, so the single request counted
    // below shows that the client stopped by itself.
    script(url, FakeReply().setStatus(480).setBody("expired"));
    VcardRun run(new HttpProfileFun);
    startVcardOperation(run.client, operation);
    expectOneResult(run);
    QCOMPARE(run.signals_.emitted(), QStringList { signal });
    QCOMPARE(run.signals_.first(signal), arguments);
    QCOMPARE(requestsTo(url).size(), 1);
    QVERIFY(m_log.sinceMark().contains(QStringLiteral("CPassportLoginServer::UserOverdue")));
    WAIT_VERIFY(m_monitor.idle());
    const QList<MonitorWatch::Sample> samples = m_monitor.samples();
    QCOMPARE(samples.size(), 1);
    QCOMPARE(samples.at(0).status, QStringLiteral("480"));
}

void TestProfileVcard::defaultHeadImage_data()
{
    // "code" is the signal's one argument: the service's own code if it can be read, the HTTP
    // status for the 500, and -1 where neither is available.
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<int>("code");

    // 0 only when the service says so; its refusal, a body without a code
    // and no reply at all are no new picture.
    QTest::newRow("code 0") << FakeReply::json(R"({"code":0})") << 0;
    QTest::newRow("code 3") << FakeReply::json(R"({"code":3})") << 3;
    QTest::newRow("no code") << FakeReply::json(R"({"data":{}})") << -1;
    // 4294967296 is 2 to the power of 32. Cut to 32 bits it would become 0 and pass for a success,
    // so it has to be rejected as no code.
    QTest::newRow("code 4294967296") << FakeReply::json(R"({"code":4294967296})") << -1;
    // Equal to 0 in value but not written as an integer, so it is not accepted as success.
    QTest::newRow("code 0.0") << FakeReply::json(R"({"code":0.0})") << -1;
    QTest::newRow("not JSON") << FakeReply().setBody("<html>") << -1;
    QTest::newRow("500") << FakeReply().setStatus(500) << 500;
    QTest::newRow("dropped") << FakeReply::drop() << -1;
}

void TestProfileVcard::defaultHeadImage()
{
    QFETCH(FakeReply, reply);
    QFETCH(int, code);
    const QString url = getUrlCenterUserCreateDefaultHeadImage();
    script(url, reply);
    VcardRun run(new HttpProfileFun);
    run.client->createDefaultHeadImage();
    expectOneResult(run);
    QCOMPARE(run.signals_.first(QStringLiteral("signal_createDefaultHeadImage")),
             QVariantList { code });
    // Never sent again by the client (Qt's own transport resends a dropped post).
    if (reply.action != FakeReply::Drop)
        QCOMPARE(requestsTo(url).size(), 1);
}

void TestProfileVcard::avatarDownload_data()
{
    // The first two columns are what the caller passes; the other three are what must follow from
    // them: the object id, the file name in the query and the name on disk.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("savedName");
    QTest::addColumn<QString>("objectId");
    QTest::addColumn<QString>("askedFile");
    QTest::addColumn<QString>("savedAs");
    // Without a dot, .jpg is added to both names: "abc" is asked for as abc.jpg and "head" is
    // saved as head.jpg, while the object id stays "abc".
    QTest::newRow("no dot") << "abc"
                            << "head"
                            << "abc"
                            << "abc.jpg"
                            << "head.jpg";
    // An existing suffix is kept in both names and removed for the object id, so abc.png asks for
    // object "abc".
    QTest::newRow("with a suffix") << "abc.png"
                                   << "head.png"
                                   << "abc"
                                   << "abc.png"
                                   << "head.png";
}

// The picture comes from the object store through the transfer client; the
// owner id and the tag come back in the one result.
void TestProfileVcard::avatarDownload()
{
    QFETCH(QString, fileName);
    QFETCH(QString, savedName);
    QFETCH(QString, objectId);
    QFETCH(QString, askedFile);
    QFETCH(QString, savedAs);
    // Holds both the store's files and the saved picture, and is deleted with them at the end of
    // the row.
    QTemporaryDir sandbox;
    QVERIFY(sandbox.isValid());
    const QString centreHost = QUrl(getUrlCenterImDownloadObject()).host();
    FakeObjectStore store(sandbox.filePath(QStringLiteral(".store")), centreHost);
    store.install(&m_environment.service());
    // The store's routes go with it.
    const auto uninstall = qScopeGuard([this] { m_environment.service().clearReplies(); });
    store.putObject(objectId, "AVATAR");

    // Owned by this function, unlike the clients in a VcardRun, so the result is collected with a
    // plain spy and the client's end is not waited for.
    HttpProfileFun client;
    QSignalSpy results(&client, &HttpProfileFun::signal_downloadAvatarFinished);
    client.downloadAvatar(QStringLiteral("owner-1"), fileName, sandbox.filePath(savedName), 7);
    // The spy's wait() succeeds only on a signal that arrives during the wait, so the result has
    // to come through the event loop and not from within downloadAvatar() itself.
    QVERIFY(results.wait(30000));
    WAIT_COMPARE(liveReplies(), 0);
    QCOMPARE(results.size(), 1);
    const HttpResponseData data = results.first().first().value<HttpResponseData>();
    QCOMPARE(data.errorMsg, QString());
    // The owner id and the 7 passed to downloadAvatar() must come back unchanged, since they are
    // how a caller matches the result to its request.
    QCOMPARE(data.transferId, QStringLiteral("owner-1"));
    QCOMPARE(data.requestKind, 7);
    QFile saved(sandbox.filePath(savedAs));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("AVATAR"));
    const QList<FakeRequest> asked
        = m_environment.service().requests(centreHost, QUrl(getUrlCenterImDownloadObject()).path());
    // Exactly one request for the download address is allowed; the checks below then read the
    // object id and file name from its query.
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked.first().query.contains(QStringLiteral("objectId=") + objectId),
             qPrintable(asked.first().query));
    QVERIFY2(asked.first().query.contains(QStringLiteral("fileName=") + askedFile),
             qPrintable(asked.first().query));
}

// A core application is enough, as these tests open no windows. The moc include that follows is
// needed because the class with Q_OBJECT is defined in a source file, not a header.
TOVANE_TEST_MAIN(TestProfileVcard, QCoreApplication)
#include "tst_profile_vcard.moc"
