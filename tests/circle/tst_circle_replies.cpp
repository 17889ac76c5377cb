// How every colleague-circle request ends, through the service stand-in:
// each HTTP status, time-out, dropped connection and expired login gives
// exactly one outcome with the failure values of its operation, the monitor
// sample and the passport call; the replies a slot checks itself; what the
// sample and the business record carry; the status and comment being sent
// handed back completed; shortened signal forms.
#include "circlekit.h"
#include "circleoperations.h"
#include "clienttestbench.h"
#include "constants/endpointregistry.h"
#include "core/commonfun.h"
#include "testmain.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>


using namespace HttpTestKit;

namespace {

// The passport call a reply is expected to set off. The data tables store it as an int, so the
// type needs no metatype registration, and the tests turn it back into the number of log lines to
// find.
enum Passport { NoPassport, Refresh, Overdue };

// A slot for shortened signal forms.
class NoticeCountReceiver : public QObject
{
    Q_OBJECT

public:
    // One entry per slot call, in the order the calls came. The length of an entry tells which
    // slot made it: one value from leading(), four from full().
    QList<QVariantList> calls;

public slots:
    void leading(bool ok) { calls.append({ ok }); }
    void full(bool ok, int count, int tag, const QString &picture)
    {
        calls.append({ ok, count, tag, picture });
    }
};

} // namespace

class TestCircleReplies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void statusTable_data();
    void statusTable();
    void statusTableSecondThird_data();
    void statusTableSecondThird();
    void statusTableLastThird_data();
    void statusTableLastThird();
    void statusTableStalls_data();
    void statusTableStalls();
    void statusTableStallsSecondHalf_data();
    void statusTableStallsSecondHalf();
    void ownCheck_data();
    void ownCheck();
    void clearNotice_data();
    void clearNotice();
    void clearNoticeReachesNoHost();
    void recordsOfTheRequest_data();
    void recordsOfTheRequest();
    void publishedStatusHandedBack();
    void commentHandedBack();
    void shortenedConnection();

private:
    // The rows of the status table for the operations from `firstOperation`
    // on (all when `operationCount` is negative): those with an answer, or
    // those whose request stalls past the session's time-out.
    enum StatusRows { AnsweredRows, StalledRows };
    static void addStatusRows(int firstOperation, int operationCount, StatusRows kind);
    void checkStatusRow();
    // Has to run before the operation starts, since the request is answered with whatever is set
    // for its host and path at that time.
    void script(const QString &url, const FakeReply &reply);
    int logged(const QString &text);

    // Declared ahead of the three references below, which are bound to parts of it: members are
    // initialised in the order of their declaration, so moving this one down would bind them to an
    // object not yet constructed.
    ClientTestBench m_bench;
    Environment &m_environment = m_bench.environment();
    MonitorWatch &m_monitor = m_bench.monitor();
    LogProbe &m_log = m_bench.log();
};

void TestCircleReplies::initTestCase()
{
    QString error;
    // A failure here makes Qt Test skip all the test functions, so the bench's own error text is
    // the message to show.
    QVERIFY2(m_bench.start(&error), qPrintable(error));
}

void TestCircleReplies::init()
{
    m_bench.beginCase(QStringLiteral("auth-70"));
}

void TestCircleReplies::cleanup()
{
    // Runs after a failed test function as well. A false result from the bench counts against the
    // row that has just run.
    QVERIFY(m_bench.endCase());
}

void TestCircleReplies::script(const QString &url, const FakeReply &reply)
{
    // Only the host and the path of the address are handed over; a scheme or a query in the url
    // plays no part in the script.
    m_environment.service().setReply(QUrl(url).host(), QUrl(url).path(), reply);
}

int TestCircleReplies::logged(const QString &text)
{
    // Used to see passport calls: they leave a line in the log, and the number of such lines is
    // the number of calls.
    return m_log.count(text);
}

// The table of statuses, time-outs and dropped replies, a third of the
// operations in each function: they run as tests of their own, side by side.
// The stalled requests wait for the session's time-out: they are two functions
// of their own, run at a small scale.
void TestCircleReplies::statusTable_data()
{
    // The three thirds must meet without a gap or an overlap: this one takes positions 0 to 8, the
    // next 9 to 17 and the last 18 to the end. An operation appended to the list falls into the
    // last third by itself.
    addStatusRows(0, 9, AnsweredRows);
}

void TestCircleReplies::statusTable()
{
    // The check sits in a helper shared by the five table tests; QFETCH there reads the current
    // row whichever function is running. A failed comparison returns from the helper only, so
    // nothing should be added after this call that relies on its success.
    checkStatusRow();
}

void TestCircleReplies::statusTableSecondThird_data()
{
    addStatusRows(9, 9, AnsweredRows);
}

void TestCircleReplies::statusTableSecondThird()
{
    checkStatusRow();
}

// The last third takes every operation from the nineteenth on.
void TestCircleReplies::statusTableLastThird_data()
{
    // A negative length makes QList::mid() run to the end of the list.
    addStatusRows(18, -1, AnsweredRows);
}

void TestCircleReplies::statusTableLastThird()
{
    checkStatusRow();
}

void TestCircleReplies::statusTableStalls_data()
{
    // Split at 14 rather than in thirds, because each operation has just one stalled row. The
    // second half starts at 14, so the two numbers have to change together.
    addStatusRows(0, 14, StalledRows);
}

void TestCircleReplies::statusTableStalls()
{
    checkStatusRow();
}

void TestCircleReplies::statusTableStallsSecondHalf_data()
{
    addStatusRows(14, -1, StalledRows);
}

void TestCircleReplies::statusTableStallsSecondHalf()
{
    checkStatusRow();
}

// Crosses the chosen operations with the situations below and works out, for each pair, the signal
// and arguments the client must end with. The expected values come from the operation's own
// description, so a new operation needs no rows written by hand.
void TestCircleReplies::addStatusRows(int firstOperation, int operationCount, StatusRows kind)
{
    // The order and types of these columns must match the values streamed into addRow() at the end
    // of the loop.
    QTest::addColumn<QString>("op");
    QTest::addColumn<FakeReply>("answer");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<int>("passport");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("errorCode");

    const QByteArray expiredHeader = CommonFun::getLoginFlagHeaderName().toLatin1();
    struct Situation
    {
        // Becomes the second half of the row name, after the operation's name.
        const char *name;
        FakeReply answer;
        int status; // the one the failure code follows
        Passport passport;
        // The status the monitor sample must carry. It can differ from the one above: an expired
        // login fails like 480 but is sampled as the 200 that came over the wire.
        QString sampleStatus;
    };
    // Most error replies carry a body with code 0 on purpose: a body that reports success must not
    // turn a bad HTTP status into a success. Stalled and dropped requests never get a status, so
    // they stand as 0, both for the failure code and in the sample.
    const QList<Situation> situations {
        { "302 without a target", FakeReply().setStatus(302), 302, Refresh, "302" },
        { "413", FakeReply::json(R"({"code":0})").setStatus(413), 413, NoPassport, "413" },
        { "480", FakeReply::json(R"({"code":0})").setStatus(480), 480, Overdue, "480" },
        { "490", FakeReply::json(R"({"code":0})").setStatus(490), 490, NoPassport, "490" },
        { "500", FakeReply::json(R"({"code":0})").setStatus(500), 500, NoPassport, "500" },
        { "999", FakeReply::json(R"({"code":0})").setStatus(999), 999, NoPassport, "999" },
        { "stalled past the time-out", FakeReply::stall(), 0, NoPassport, "0" },
        { "dropped", FakeReply::drop(), 0, NoPassport, "0" },
        // The session has told the passport holder; the slot ends as after 480.
        { "expired login", FakeReply::json(R"({"code":0})").addHeader(expiredHeader, "true"), 480,
          NoPassport, "200" },
    };
    // mid() returns a list of its own, which the range-for keeps alive for the whole loop.
    for (const Operation &op : operations().mid(firstOperation, operationCount)) {
        for (const Situation &s : situations) {
            // Keeps a situation only when its being a stall agrees with the kind asked for. A
            // dropped reply is no stall, so it goes with the answered rows: eight situations per
            // operation there, one per operation in the stalled tables.
            if ((s.answer.action == FakeReply::Stall) != (kind == StalledRows))
                continue;
            QString signal = op.failureSignal;
            QVariantList arguments;
            // An operation that does not handle 490 itself ends with the shared authority signal
            // in place of its own failure signal, and the status travels as text.
            if (s.status == 490 && !op.statusOf490) {
                signal = QStringLiteral("signal_UserAuthorityError");
                arguments = { "490" };
            } else {
                // A status without an entry of its own in the operation's codes takes the code for
                // 500. With an entry for 500 but none for 999, for example, the 999 row expects
                // the same arguments as the 500 row.
                arguments = op.failure(op.codes.value(s.status, op.codes.value(500)));
            }
            // Replaces the arguments just computed: an operation that handles 490 itself reports
            // its failure with 0, whatever its codes say.
            if (s.status == 490 && op.statusOf490)
                arguments = op.failure(0);
            // Joining both names keeps the row names distinct and lets a single pair be run from
            // the command line. The last value is empty for all but the stalled rows, which tells
            // the check to leave the error code uncompared.
            QTest::addRow("%s: %s", op.name, s.name)
                << QString::fromLatin1(op.name) << s.answer << signal << arguments
                << int(s.passport) << s.sampleStatus
                << (s.answer.action == FakeReply::Stall ? QStringLiteral("5") : QString());
        }
    }
}

// Runs one row from request to records. The outcome is compared first, then the sample, then the
// passport calls, so the first failure points at the earliest stage that went wrong.
void TestCircleReplies::checkStatusRow()
{
    QFETCH(QString, op);
    QFETCH(FakeReply, answer);
    QFETCH(QString, signal);
    QFETCH(QVariantList, arguments);
    QFETCH(int, passport);
    QFETCH(QString, status);
    QFETCH(QString, errorCode);
    // The leading :: is needed: the reference being declared already hides the function of the
    // same name within its own initialiser.
    const Operation &operation = ::operation(op);
    script(operation.url, answer);

    const CircleKit::Result result = CircleKit::run(operation.start);
    // Comes before the name and the arguments, so that a second signal fails the row even if the
    // first one was right.
    QCOMPARE(result.count, 1);
    QCOMPARE(result.name, signal);
    QCOMPARE(result.arguments, arguments);

    // Samples are read only once the monitor has nothing left to do; reading them straight after
    // the signal could miss one still on its way.
    WAIT_VERIFY(m_monitor.idle());
    const QList<MonitorWatch::Sample> samples = m_monitor.samples();
    QCOMPARE(samples.size(), 1);
    const MonitorWatch::Sample &sample = samples.at(0);
    QCOMPARE(sample.url, operation.url);
    QCOMPARE(sample.status, status);
    bool number = false;
    // toLongLong() gives 0 for text that is no number, which would pass the comparison alone, so
    // the flag is tested too. It stands on the right of && because the conversion on the left has
    // to set it first.
    QVERIFY(sample.elapsedMs.toLongLong(&number) >= 0 && number);
    // Only an answered request has a size to report: the body {"code":0} must be sampled as "10",
    // its length in bytes, while a dropped or stalled request must give "0".
    const bool answered = answer.action == FakeReply::Answer;
    QCOMPARE(sample.responseSize, QString::number(answered ? answer.body.size() : 0));
    if (!errorCode.isEmpty()) {
        QCOMPARE(sample.errorCode, errorCode);
        QVERIFY(!sample.errorText.isEmpty());
    }
    // A reply that fails by its HTTP status or never arrives leaves a sample but no business
    // record; those belong to replies whose own code reports a refusal, as ownCheck() shows.
    QVERIFY(m_monitor.businessErrors().isEmpty());

    // Both log lines are counted in every row, so a row with NoPassport requires that neither call
    // was made, and a refresh row also requires that no overdue call came with it.
    QCOMPARE(logged(QStringLiteral("CPassportLoginServer::ManualRefreshAuthID return direct.")),
             passport == Refresh ? 1 : 0);
    QCOMPARE(logged(QStringLiteral("CPassportLoginServer::UserOverdue return direct.")),
             passport == Overdue ? 1 : 0);
    // A refresh asks nothing again.
    QVERIFY(m_environment.service().requests(QUrl(operation.url).host()).size() >= 1);
    // The other rows accept more than one request to the host. After a refresh the count must be
    // exactly one, which shows that the request was not sent a second time.
    if (passport == Refresh)
        QCOMPARE(m_environment.service().requests(QUrl(operation.url).host()).size(), 1);
}

// Replies the slot has to judge by their body, since all arrive with HTTP 200. A code that is a
// whole number other than 0 is a refusal and leaves a business record; a body that cannot be read
// as expected fails without one.
void TestCircleReplies::ownCheck_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<FakeReply>("answer");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<bool>("businessError");
    QTest::addColumn<QString>("resultCode");
    // 1 or 0: for some operations a reply with an unreadable code leaves no monitor sample, and
    // those rows say so in their names.
    QTest::addColumn<int>("samples");

    const auto row = [](const char *name, const char *op, const QByteArray &body,
                        const QString &signal, const QVariantList &arguments, bool businessError,
                        const QString &resultCode, int samples) {
        QTest::newRow(name) << QString::fromLatin1(op) << FakeReply::json(body) << signal
                            << arguments << businessError << resultCode << samples;
    };
    const QString praise = QStringLiteral("signal_praiseDynamicDone");
    // The id arrives as the number 57 and is handed on as the text "57", while countPraise stays a
    // number.
    row("praise, code 0", "praiseDynamic", R"({"code":0,"id":57,"countPraise":3})", praise,
        { true, 0, "key-1", "s1", kTag, "57", 3 }, false, QString(), 1);
    // The service's own code 7 reaches the signal unchanged and is also the result code in the
    // monitor. The rows below, whose bodies cannot be used, report 10001 in its place.
    row("praise, code 7", "praiseDynamic", R"({"code":7})", praise,
        { false, 7, "key-1", "s1", kTag, "", 0 }, true, "7", 1);
    row("praise, code \"0\" as text", "praiseDynamic", R"({"code":"0","id":57})", praise,
        { false, 10001, "key-1", "s1", kTag, "", 0 }, false, QString(), 1);
    // 0.0 is no code: never success.
    row("praise, code 0.0", "praiseDynamic", R"({"code":0.0,"id":1,"countPraise":1})", praise,
        { false, 10001, "key-1", "s1", kTag, "", 0 }, false, QString(), 1);
    row("praise, not JSON", "praiseDynamic", "<html>", praise,
        { false, 10001, "key-1", "s1", kTag, "", 0 }, false, QString(), 1);
    // 2^40 does not fit a 32-bit int. The whole reply then counts as unreadable, although its code
    // is 0, and neither the id nor a cut-off count is handed on.
    row("praise, countPraise 2^40", "praiseDynamic",
        R"({"code":0,"id":5,"countPraise":1099511627776})", praise,
        { false, 10001, "key-1", "s1", kTag, "", 0 }, false, QString(), 1);
    row("praise, id as an object", "praiseDynamic", R"({"code":0,"id":{}})", praise,
        { false, 10001, "key-1", "s1", kTag, "", 0 }, false, QString(), 1);
    row("praise, root an array", "praiseDynamic", R"([{"code":0}])", praise,
        { false, 10001, "key-1", "s1", kTag, "", 0 }, false, QString(), 1);
    const QString cancel = QStringLiteral("signal_cancelPraiseDone");
    row("cancel praise, code 0", "cancelPraise", R"({"code":0,"countPraise":2})", cancel,
        { true, 0, "key-1", "s1", kTag, 2 }, false, QString(), 1);
    row("cancel praise, no code", "cancelPraise", R"({"countPraise":2})", cancel,
        { false, 10001, "key-1", "s1", kTag, 0 }, false, QString(), 1);
    // One more than the largest 32-bit int, 2147483647, so the code is treated as unreadable and
    // not wrapped to a negative number.
    row("cancel praise, code 2147483648", "cancelPraise", R"({"code":2147483648})", cancel,
        { false, 10001, "key-1", "s1", kTag, 0 }, false, QString(), 1);
    const QString deleteComment = QStringLiteral("signal_deleteCommentDone");
    row("delete comment, code 0", "deleteComment", R"({"code":0})", deleteComment,
        { true, 0, "s1", "key-1", kTag }, false, QString(), 1);
    // This operation reports an unreadable body as -1, where the praise operations use 10001. Its
    // signal also carries the status before the key, the reverse of theirs.
    row("delete comment, not JSON", "deleteComment", "not json", deleteComment,
        { false, -1, "s1", "key-1", kTag }, false, QString(), 1);
    row("delete comment, code 9", "deleteComment", R"({"code":9})", deleteComment,
        { false, 9, "s1", "key-1", kTag }, true, "9", 1);
    row("delete comment, code true", "deleteComment", R"({"code":true})", deleteComment,
        { false, -1, "s1", "key-1", kTag }, false, QString(), 1);
    const QString count = QStringLiteral("signal_getNoticeCountDone");
    row("notice count, code 0", "getNoticeCount",
        R"({"code":0,"data":{"countNotice":4,"imgId":"p9"}})", count, { true, 4, kTag, "p9" },
        false, QString(), 1);
    // Code 0 alone is not enough here: without a data object holding a numeric count, the
    // operation fails. No business record is expected, since the service refused nothing.
    row("notice count, no data", "getNoticeCount", R"({"code":0})", count, { false, 0, kTag, "" },
        false, QString(), 1);
    row("notice count, data an array", "getNoticeCount", R"({"code":0,"data":[1]})", count,
        { false, 0, kTag, "" }, false, QString(), 1);
    row("notice count, count as text", "getNoticeCount", R"({"code":0,"data":{"countNotice":"4"}})",
        count, { false, 0, kTag, "" }, false, QString(), 1);
    // A refusal is expected with 0 in the tag's place, whereas the unreadable replies above keep
    // kTag.
    row("notice count, code 6", "getNoticeCount", R"({"code":6})", count, { false, 0, 0, "" }, true,
        "6", 1);
    // A code that is no integer fails, and this reply is still sampled.
    row("notice count, code as text: sampled", "getNoticeCount",
        R"({"code":"0","data":{"countNotice":4}})", count, { false, 0, kTag, "" }, false,
        QString(), 1);
    const QString admin = QStringLiteral("signal_queryForumAdminFinished");
    row("admin list, topics []", "queryForumAdmin", R"({"code":0,"data":{"topics":[]}})", admin,
        { true, QStringList() }, false, QString(), 1);
    row("admin list, two topics", "queryForumAdmin", R"({"code":0,"data":{"topics":["t1","t2"]}})",
        admin, { true, QStringList { "t1", "t2" } }, false, QString(), 1);
    // A null list counts as an empty one and succeeds, while a reply without data, in the next
    // row, fails.
    row("admin list, topics null", "queryForumAdmin", R"({"code":0,"data":{"topics":null}})", admin,
        { true, QStringList() }, false, QString(), 1);
    row("admin list, no data", "queryForumAdmin", R"({"code":0})", admin, { false, QStringList() },
        false, QString(), 1);
    // One entry of the wrong type fails the whole list; the good entries are not handed on alone.
    row("admin list, a topic an object", "queryForumAdmin", R"({"code":0,"data":{"topics":[{}]}})",
        admin, { false, QStringList() }, false, QString(), 1);
    // The refusal leaves a business record but no result code in the monitor. The pin, essence and
    // black list rows with a non-zero code expect the same.
    row("admin list, code 3", "queryForumAdmin", R"({"code":3})", admin, { false, QStringList() },
        true, QString(), 1);
    row("admin list, code as text: no sample", "queryForumAdmin", R"({"code":"0"})", admin,
        { false, QStringList() }, false, QString(), 0);
    row("pin, code 0", "setForumTop", R"({"code":0})", "signal_setForumTopFinished",
        { true, 1, "s1" }, false, QString(), 1);
    row("pin, code 2", "setForumTop", R"({"code":2})", "signal_setForumTopFinished",
        { false, 1, "s1" }, true, QString(), 1);
    // The essence signal has the status before the flag; the pin signal above has them the other
    // way round.
    row("essence, code 0", "setForumEssense", R"({"code":0})", "signal_setForumEssenseFinished",
        { true, "s1", 1 }, false, QString(), 1);
    row("essence, code 4", "setForumEssense", R"({"code":4})", "signal_setForumEssenseFinished",
        { false, "s1", 1 }, true, QString(), 1);
    row("black list, code 0", "addForumBlackList", R"({"code":0})",
        "signal_addForumBlackListFinished", { true }, false, QString(), 1);
    row("black list, code 5", "addForumBlackList", R"({"code":5})",
        "signal_addForumBlackListFinished", { false }, true, QString(), 1);
    row("black list, code 0.5: no sample", "addForumBlackList", R"({"code":0.5})",
        "signal_addForumBlackListFinished", { false }, false, QString(), 0);
}

void TestCircleReplies::ownCheck()
{
    QFETCH(QString, op);
    QFETCH(FakeReply, answer);
    QFETCH(QString, signal);
    QFETCH(QVariantList, arguments);
    QFETCH(bool, businessError);
    QFETCH(QString, resultCode);
    QFETCH(int, samples);
    const Operation &operation = ::operation(op);
    script(operation.url, answer);

    const CircleKit::Result result = CircleKit::run(operation.start);
    QCOMPARE(result.count, 1);
    QCOMPARE(result.name, signal);
    QCOMPARE(result.arguments, arguments);

    WAIT_VERIFY(m_monitor.idle());
    const QList<MonitorWatch::Sample> sampled = m_monitor.samples();
    QCOMPARE(sampled.size(), samples);
    // Guards at(0), which must not be called on an empty list, for the rows that expect no sample.
    if (samples)
        QCOMPARE(sampled.at(0).status, QStringLiteral("200"));
    // The whole list is compared, so a row without a result code also proves that none was
    // recorded.
    QCOMPARE(m_monitor.resultCodes(),
             resultCode.isEmpty() ? QStringList() : QStringList { resultCode });
    // value(0) yields an empty map if no failed sample exists, so the comparison fails cleanly
    // where at(0) would stop the program. The error text must be the reply's body, unshortened.
    if (!resultCode.isEmpty())
        QCOMPARE(m_monitor.failedSamples().value(0).value("ErrorString"),
                 QString::fromUtf8(answer.body));
    const QList<QJsonObject> errors = m_monitor.businessErrors();
    QCOMPARE(errors.size(), businessError ? 1 : 0);
    if (businessError) {
        // The record's error code is the same for every refusal; the service's own code can be
        // found only in the detail, which holds the full body.
        QCOMPARE(errors.at(0).value("errorCode").toString(), QStringLiteral("lumex-forum-20001"));
        QCOMPARE(errors.at(0).value("errorDetail").toString(), QString::fromUtf8(answer.body));
    }
}

// The service has no address for clearing notices: its replies are fetched
// from the stand-in by the test and handed to the slot as the session would.
void TestCircleReplies::clearNotice_data()
{
    QTest::addColumn<FakeReply>("answer");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<bool>("businessError");
    QTest::addColumn<int>("passport");

    // The bare literals can go into the QString column because Qt Test's << for const char *
    // stores a QString.
    QTest::newRow("code 0") << FakeReply::json(R"({"code":0})") << "signal_clearNoticeDone"
                            << QVariantList { true, 0 } << false << int(NoPassport);
    QTest::newRow("code 4") << FakeReply::json(R"({"code":4})") << "signal_clearNoticeDone"
                            << QVariantList { false, 0 } << true << int(NoPassport);
    QTest::newRow("not JSON") << FakeReply::json("{") << "signal_clearNoticeDone"
                              << QVariantList { false, 0 } << false << int(NoPassport);
    QTest::newRow("500") << FakeReply().setStatus(500) << "signal_clearNoticeDone"
                         << QVariantList { false, 0 } << false << int(NoPassport);
    QTest::newRow("302") << FakeReply().setStatus(302) << "signal_clearNoticeDone"
                         << QVariantList { false, 0 } << false << int(Refresh);
    QTest::newRow("480") << FakeReply().setStatus(480) << "signal_clearNoticeDone"
                         << QVariantList { false, 0 } << false << int(Overdue);
    QTest::newRow("490") << FakeReply().setStatus(490) << "signal_UserAuthorityError"
                         << QVariantList { "490" } << false << int(NoPassport);
}

namespace {

// Hands a reply to the clear-notices slot, as its session would.
class ClearNoticeProbe : public HttpDynamicFun
{
public:
    // A direct call, so the slot has run by the time this returns.
    void answer(QNetworkReply *reply) { slot_clearNoticeFinished(reply); }
};

} // namespace

void TestCircleReplies::clearNotice()
{
    QFETCH(FakeReply, answer);
    QFETCH(QString, signal);
    QFETCH(QVariantList, arguments);
    QFETCH(bool, businessError);
    QFETCH(int, passport);
    // Built from the address for counting notices by swapping the last part of its path, so it
    // stays on a host the environment already serves.
    const QUrl url(getUrlCenterNoticeGetCount().replace("getCount.do", "clear.do"));
    script(url.toString(), answer);

    QNetworkAccessManager manager;
    // Held by a QPointer because the slot is expected to dispose of the reply; the pointer turns
    // null when that happens.
    QPointer<QNetworkReply> reply = manager.post(QNetworkRequest(url), QByteArray());
    WAIT_VERIFY(reply->isFinished());
    // Created without a parent and never deleted here: the client has to delete itself once it has
    // reported. The wait below for both pointers to turn null is the check for that.
    QPointer<ClearNoticeProbe> client = new ClearNoticeProbe;
    // Must be attached before the reply is handed over, or a signal sent from within the slot
    // would go unseen. It is read after the client is gone, so it relies on what it recorded and
    // not on the client.
    const CircleKit::Signals spies(client);
    client->answer(reply);
    WAIT_VERIFY(client.isNull() && reply.isNull());
    QCOMPARE(spies.count(), 1);
    QCOMPARE(spies.name(), signal);
    QCOMPARE(spies.arguments(), arguments);

    WAIT_VERIFY(m_monitor.idle());
    // Holds for every row, including code 0: clearing notices leaves no sample, though a refusal
    // still leaves its business record.
    QVERIFY(m_monitor.samples().isEmpty());
    QCOMPARE(m_monitor.businessErrors().size(), businessError ? 1 : 0);
    QCOMPARE(logged(QStringLiteral("CPassportLoginServer::ManualRefreshAuthID return direct.")),
             passport == Refresh ? 1 : 0);
    QCOMPARE(logged(QStringLiteral("CPassportLoginServer::UserOverdue return direct.")),
             passport == Overdue ? 1 : 0);
}

// Through the client itself: no address, no host reached, the failure with
// the tag, and no sample.
void TestCircleReplies::clearNoticeReachesNoHost()
{
    const CircleKit::Result result
        = CircleKit::run([](HttpDynamicFun *c) { c->clearNotice(DynamicRequestData(), kTag); });
    QCOMPARE(result.count, 1);
    QCOMPARE(result.name, QStringLiteral("signal_clearNoticeDone"));
    // The parentheses around the list keep the preprocessor from taking its commas as separators
    // between macro arguments.
    QCOMPARE(result.arguments, (QVariantList { false, kTag }));
    // Counts requests to all hosts, so a request sent to a wrong address would show up as well.
    QCOMPARE(m_environment.service().requestCount(), 0);
    WAIT_VERIFY(m_monitor.idle());
    QVERIFY(m_monitor.samples().isEmpty());
}

void TestCircleReplies::recordsOfTheRequest_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<FakeReply>("answer");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("refused");

    // The expected body lists the fields in the order they are sent, and a field without a value,
    // such as bePraiseNick, is still present with nothing after the equals sign.
    QTest::newRow("praise") << "praiseDynamic"
                            << FakeReply::json(R"({"code":0,"id":1,"countPraise":1})")
                            << "statusId=s1&praiseNick=Ann&bePraiseUid=u2&bePraiseNick=" << false;
    QTest::newRow("praise, refused")
        << "praiseDynamic" << FakeReply::json(R"({"code":7})")
        << "statusId=s1&praiseNick=Ann&bePraiseUid=u2&bePraiseNick=" << true;
    QTest::newRow("delete comment, refused") << "deleteComment" << FakeReply::json(R"({"code":3})")
                                             << "statusUid=u2&statusId=s1&cmtId=0" << true;
    QTest::newRow("pin") << "setForumTop" << FakeReply::json(R"({"code":0})")
                         << "statusId=s1&top=1&topicId=t9&timeLimit=24" << false;
    QTest::newRow("notice list, recorded after the post")
        << "getNoticeContent" << FakeReply::json(R"({"code":0,"data":{"notices":[]}})")
        << "&isForum=true" << false;
    // The outcome of the operation is not compared in this test, only that there is exactly one;
    // this row is about the empty request body in the sample.
    QTest::newRow("admin list: no body kept")
        << "queryForumAdmin" << FakeReply::json(R"({"code":0,"data":{}})") << "" << false;
}

void TestCircleReplies::recordsOfTheRequest()
{
    QFETCH(QString, op);
    QFETCH(FakeReply, answer);
    QFETCH(QString, body);
    QFETCH(bool, refused);
    const Operation &operation = ::operation(op);
    script(operation.url, answer);

    // Runs from the year down to milliseconds with every part padded to a fixed width, so
    // comparing two such texts as strings compares the times. The begin time in the records has to
    // lie between the two readings taken around the run.
    const QString format = QStringLiteral("yyyyMMddhhmmsszzz");
    const QString before = QDateTime::currentDateTime().toString(format);
    const CircleKit::Result result = CircleKit::run(operation.start);
    const QString after = QDateTime::currentDateTime().toString(format);
    QCOMPARE(result.count, 1);

    WAIT_VERIFY(m_monitor.idle());
    // A refused request is looked up among the failed samples and must have a business record; an
    // accepted one is looked up among the plain samples and must have none.
    if (refused) {
        const QList<QMap<QString, QString>> failed = m_monitor.failedSamples();
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.at(0).value("Url"), operation.url);
        QCOMPARE(failed.at(0).value("RequestBody"), body);
        QVERIFY(failed.at(0).value("BeginTime") >= before);
        QVERIFY(failed.at(0).value("BeginTime") <= after);
        const QList<QJsonObject> errors = m_monitor.businessErrors();
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.at(0).value("errorInterface").toString(), operation.url);
        QCOMPARE(errors.at(0).value("module").toString(), QStringLiteral("forum"));
        QCOMPARE(errors.at(0).value("activityName").toString(),
                 QStringLiteral("Forum/colleaguecircle"));
        // Has no upper bound, unlike the begin time: the record may be written after the second
        // reading of the clock, as the monitor is waited for only later.
        QVERIFY(errors.at(0).value("logTime").toString() >= before);
    } else {
        const QList<MonitorWatch::Sample> samples = m_monitor.samples();
        QCOMPARE(samples.size(), 1);
        QCOMPARE(samples.at(0).url, operation.url);
        QCOMPARE(samples.at(0).requestBody, body);
        QVERIFY(samples.at(0).beginTime >= before);
        QVERIFY(samples.at(0).beginTime <= after);
        QVERIFY(m_monitor.businessErrors().isEmpty());
    }
}

// The status being published comes back as it was sent, completed with the
// reply's id and time.
void TestCircleReplies::publishedStatusHandedBack()
{
    // The time has a fraction to show how it is converted: 1700000000123.9 must come back as
    // "1700000000123", cut off and not rounded up. The numeric id 88 comes back as text.
    script(getUrlCenterStatusUpdate(),
           FakeReply::json(R"({"code":0,"data":{"statusId":88,"createTime":1700000000123.9}})"));
    DynamicRequestData data;
    data.reservedText1 = QStringLiteral("me");
    data.nick = QStringLiteral("Ann");
    data.content = QStringLiteral("hi there");
    data.title = QStringLiteral("T");
    data.picUrls = QStringList { "p1", "p2" };
    data.picSizes = QStringList { "10", "20" };
    data.picRects = { QSize(640, 480), QSize(10, 5) };
    data.topicId = QStringLiteral("t1");
    data.type = 1;
    data.topicCard = DynamicTopicCard { "t1", "Talk", "d", "ph", "7" };
    // Filled in although this status carries a topic card. The expected data below leaves the link
    // card untouched, so the comparison fails if it is handed back.
    data.linkCard.t = QStringLiteral("not sent");

    const CircleKit::Result result
        = CircleKit::run([&](HttpDynamicFun *c) { c->publishDynamic(data, 1); });
    QCOMPARE(result.name, QStringLiteral("signal_publishDynamicDone"));
    // Success, code 0 and the tag 1 given to publishDynamic(); the status itself follows as the
    // fourth argument.
    QCOMPARE(result.arguments.mid(0, 3), (QVariantList { true, 0, 1 }));
    DynamicResponseData expected;
    expected.statusId = QStringLiteral("88");
    expected.create = QStringLiteral("1700000000123");
    expected.uid = QStringLiteral("me");
    expected.nick = QStringLiteral("Ann");
    expected.content = QStringLiteral("hi there");
    expected.title = QStringLiteral("T");
    expected.pictures = data.picUrls;
    expected.pictureSizes = data.picSizes;
    expected.pictureDimensions = data.picRects;
    expected.topics = QStringLiteral("t1");
    expected.type = QStringLiteral("1");
    expected.topicCard = data.topicCard;
    // Both sides are compared in the plain form made by plainOf(), so a field left at its default
    // in the expected data must be at its default in the result too.
    QCOMPARE(result.arguments.at(3), CircleKit::plainOf(expected));
}

// The comment being sent comes back with its writer, text and the comment
// it answers, completed with the reply's id and time.
void TestCircleReplies::commentHandedBack()
{
    script(getUrlCenterStatusAddComment(),
           FakeReply::json(R"({"code":0,"data":{"cmtId":12,"createTime":1700.5}})"));
    DynamicRequestData data = onStatus();
    // These three describe the comment being answered. They must come back as replyUid, replyNick
    // and replyCMTId, while uid and nick in the result name the writer of the new comment.
    data.uid = QStringLiteral("u3");
    data.userNick = QStringLiteral("Bob");
    data.cmtId = QStringLiteral("9");
    data.content = QStringLiteral("hi");

    const CircleKit::Result result
        = CircleKit::run([&](HttpDynamicFun *c) { c->commentDynamic(data, kTag); });
    QCOMPARE(result.name, QStringLiteral("signal_commentDynamicDone"));
    QCOMPARE(result.arguments.mid(0, 5), (QVariantList { true, 0, kTag, "key-1", "s1" }));
    DynamicResponseData expected;
    expected.commentId = QStringLiteral("12");
    // The fraction of 1700.5 is cut off, as for a published status.
    expected.create = QStringLiteral("1700");
    expected.reservedText1 = QStringLiteral("u2");
    expected.uid = QStringLiteral("me");
    expected.nick = QStringLiteral("Ann");
    expected.comment = QStringLiteral("hi");
    expected.replyCMTId = QStringLiteral("9");
    expected.replyUid = QStringLiteral("u3");
    expected.replyNick = QStringLiteral("Bob");
    QCOMPARE(result.arguments.at(5), CircleKit::plainOf(expected));
}

// A receiver of the leading argument only, and one of all four.
void TestCircleReplies::shortenedConnection()
{
    script(getUrlCenterNoticeGetCount(),
           FakeReply::json(R"({"code":0,"data":{"countNotice":4,"imgId":"p9"}})"));
    NoticeCountReceiver receiver;
    const CircleKit::Result result = CircleKit::run([&](HttpDynamicFun *c) {
        // Connected inside the start function because the client exists only from there on, and
        // before the request so that no signal is missed. The one-argument form can be named in
        // SIGNAL() only while the signal's remaining parameters have default values; connect()
        // would otherwise return false. A failed QVERIFY leaves just this lambda, and the request
        // is then never sent.
        QVERIFY(QObject::connect(c, SIGNAL(signal_getNoticeCountDone(bool)), &receiver,
                                 SLOT(leading(bool))));
        QVERIFY(QObject::connect(c, SIGNAL(signal_getNoticeCountDone(bool, int, int, QString)),
                                 &receiver, SLOT(full(bool, int, int, QString))));
        c->getNoticeCount(1);
    });
    QCOMPARE(result.count, 1);
    // Slots run in the order they were connected, so the short call comes first. The 1 in the
    // second entry is the tag given to getNoticeCount().
    QCOMPARE(receiver.calls,
             (QList<QVariantList> { QVariantList { true }, QVariantList { true, 4, 1, "p9" } }));
}

// The classes with Q_OBJECT are defined in a .cpp file, so the moc output has to be included after
// them, at the very end.
TOVANE_TEST_MAIN(TestCircleReplies, QCoreApplication)
#include "tst_circle_replies.moc"
