// The booked-meeting client's booking, details, share link, QR code,
// invited members and link resolution against the service stand-in: the
// bodies as the service receives them, how replies read (hostile ones
// included), the log lines, and one signal per call before the client goes.
#include "bookingkit.h"
#include "clientsignals.h"
#include "clientwatch.h"
#include "constants/liveapimap.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "httptestkit.h"
#include "live/appointreplyreader.h"
#include "live/httpmeetingappoint.h"
#include "logprobe.h"
#include "testmain.h"
#include "testpaths.h"
#include "json/jsonaccess.h"

#include <functional>

using namespace HttpTestKit;
using MeetingStart = std::function<void(HttpMeetingAppoint *)>;
// Makes the std::function alias usable as a test data column: addColumn and QFETCH carry values as
// meta types, so without this the "start" column of requestBodies would not compile.
Q_DECLARE_METATYPE(MeetingStart)

namespace {

// The blank argument lists hold this same 7, so a failed details or share link call must hand the
// tag back just as a successful one does.
const int kMeetingType = 7; // the caller's tag, echoed by details and share link

// One operation of the client: its endpoint, how it is started, its signal
// and that signal's arguments with every value empty.
struct MeetingOperation
{
    // Name under which getLiveApiUrl() finds the endpoint. The tests script replies and look up
    // requests by it, so they follow the address of the current environment type.
    QString key;
    MeetingStart start;
    // Bare signal name, compared as a whole with the names that ClientSignals reports.
    QString signal;
    // The first entry is the result code, 0 here. Expectations are written as differences from
    // this list, so a failed call has to state "0=-1" while a success says nothing about the code.
    QList<QVariant> blank;
    // Name of the handler as it stands in the log's "entry" and "exit" lines; logLines() matches
    // it there.
    QString slot;
    // Text logged directly before the reply body. It is kept apart from the slot name because it
    // can't be derived from it: linkInfo's line has no "()" before " result=", the others do.
    QString resultPrefix;
};

// Wraps a record for a signal argument list. Called without an argument it gives the default
// record, which is what a failed details or share link call is expected to deliver.
QVariant meetingAppoint(const AppointData &record = AppointData())
{
    return QVariant::fromValue(record);
}

// The table is built on the first call and shared by reference afterwards. A QMap iterates in key
// order, so tests that walk keys() get their rows alphabetically, not in the order written here.
// Look up only names that are in it: value() on an unknown name gives an empty start function, and
// calling that throws.
const QMap<QString, MeetingOperation> &meetingOperations()
{
    static const QMap<QString, MeetingOperation> table {
        { "create",
          { "MEETING_CREATE_PRE_MEETING",
            [](HttpMeetingAppoint *c) { c->createPreMeeting(AppointData()); },
            "signal_createPreMeetingFinish",
            { 0, QString(), QString(), QString() },
            "slot_createPreMeetingFinish",
            "slot_createPreMeetingFinish() result=" } },
        { "update",
          { "MEETING_UPDATE_PRE_MEETING",
            [](HttpMeetingAppoint *c) { c->updatePreMeeting(AppointData()); },
            "signal_updatePreMeetingFinish",
            { 0, QString() },
            "slot_updatePreMeetingFinish",
            "slot_updatePreMeetingFinish() result=" } },
        { "cancel",
          { "MEETING_CANCEL_PRE_MEETING",
            [](HttpMeetingAppoint *c) { c->cancelPreMeeting("m1"); },
            "signal_cancelPreMeetingFinish",
            { 0, QString() },
            "slot_cancelPreMeetingFinish",
            "slot_cancelPreMeetingFinish() result=" } },
        { "details",
          { "MEETING_GET_PREMEETING_INFO",
            [](HttpMeetingAppoint *c) { c->getPreMeetingInfo("m1", kMeetingType); },
            "signal_getPreMeetingInfo",
            { 0, QString(), meetingAppoint(), kMeetingType },
            "slot_getPreMeetingInfo",
            "slot_getPreMeetingInfo() result=" } },
        { "shareLink",
          { "MEETING_GET_SHARE_LINK",
            [](HttpMeetingAppoint *c) { c->getMeetingShareLink("m1", kMeetingType); },
            "signal_getMeetingShareLinkFinish",
            { 0, QString(), meetingAppoint(), kMeetingType },
            "slot_getMeetingShareLinkFinish",
            "slot_getMeetingShareLinkFinish() result=" } },
        { "qrCode",
          { "MEETING_GET_SHARE_QRCODE",
            [](HttpMeetingAppoint *c) { c->getMeetingShareQrCode("m1"); },
            "signal_getMeetingShareQrCodeFinish",
            { 0, QString(), QString() },
            "slot_getMeetingShareQrCodeFinish",
            "slot_getMeetingShareQrCodeFinish() result=" } },
        { "members",
          { "MEETING_GET_INVITE_MEMBER",
            [](HttpMeetingAppoint *c) { c->getMeetingRoomInviteMember("m1", 1, 20); },
            "signal_getMeetingRoomInviteMemberFinish",
            { 0, QVariant::fromValue(QList<VcardInfo>()) },
            "slot_getMeetingRoomInviteMemberFinish",
            "slot_getMeetingRoomInviteMemberFinish() result=" } },
        { "linkInfo",
          { "MEETING_GET_LINKINFO",
            [](HttpMeetingAppoint *c) { c->getMeetingLinkInfo("s1"); },
            "signal_getMeetingLinkInfoFinish",
            { 0, QString(), 0, 0, 0, 0 },
            "slot_getMeetingLinkInfoFinish",
            "slot_getMeetingLinkInfoFinish result=" } },
    };
    return table;
}

// Subject and detail are filled in before the change runs, so a row can replace them, as the row
// with plus signs and Chinese does; whatever a row leaves alone keeps the record's own default.
AppointData meetingBooking(const std::function<void(AppointData *)> &change)
{
    AppointData record;
    record.subject = QStringLiteral("s");
    record.detail = QStringLiteral("d");
    change(&record);
    return record;
}

// A reply of status 200 with a JSON body.
FakeReply json(const QByteArray &body)
{
    return FakeReply::json(body);
}

// The share-link and details replies' times: 2027-01-15 10:00 and 11:00 in
// Shanghai.
const QByteArray kBegin = "1799978400000";
// One hour, 3,600,000 ms, after kBegin. Both are kept as digits because they are pasted unquoted
// into JSON replies, where they must arrive as numbers.
const QByteArray kEnd = "1799982000000";

} // namespace

class TestMeetingBooking : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requestBodies_data();
    void requestBodies();
    void httpsInProduction();
    void replies_data();
    void replies();
    void failureForms_data();
    void failureForms();
    void stalledRequestsFail_data();
    void stalledRequestsFail();
    void hostileValues_data();
    void hostileValues();
    void hostileReplies_data();
    void hostileReplies();
    void logLines_data();
    void logLines();
    // Last: the process then speaks to the dev service.
    void sharesAgainstTheDevService();

private:
    // The answer depends on the environment type set at that moment, so the type has to be set
    // before a reply is scripted; otherwise the reply is stored for another address than the one
    // the client calls.
    QString urlOf(const QString &key) const { return getLiveApiUrl(key); }
    // Replies are stored by host and path. The scheme is not part of that, so tests that care
    // about http or https check it on the recorded request.
    void script(const QString &key, const FakeReply &reply)
    {
        const QUrl url(urlOf(key));
        m_environment.service().setReply(url.host(), url.path(), reply);
    }
    // Returns what arrived since init() last cleared the service's log, which lets a test demand
    // exactly one request.
    QList<FakeRequest> requestsTo(const QString &key)
    {
        const QUrl url(urlOf(key));
        return m_environment.service().requests(url.host(), url.path());
    }
    // Runs one operation to its one signal, the client gone with its session
    // and replies; the signal's arguments.
    QList<QVariant> run(const MeetingStart &start, const QString &signal)
    {
        // Nothing here deletes the client: it has to go by itself after its signal, and the wait
        // for allGone() below fails the test if it does not.
        auto *client = new HttpMeetingAppoint;
        // Attached before the operation starts, so that even a signal sent during the start call
        // would be counted.
        ClientSignals signals_(client);
        start(client);
        const ClientWatch watch(client);
        // The waiting macros leave the enclosing function with a plain return when they fail,
        // which a function returning a list can't do. The lambda returns nothing, so they can be
        // used inside it.
        [&] {
            WAIT_COMPARE(signals_.total(), 1);
            WAIT_VERIFY(watch.allGone());
            WAIT_COMPARE(liveReplies(), 0);
        }();
        // A failed wait has only left the lambda, so the failure must be picked up here. The empty
        // list then also fails the size comparison in the callers.
        if (QTest::currentTestFailed())
            return {};
        // The wait for a total of 1 passes as soon as one signal of whatever name has come. This
        // catches the rest: a single signal with the wrong name, or a second one sent while the
        // client was going away. The warning names what was emitted.
        if (signals_.total() != 1 || signals_.emitted() != QStringList { signal })
            qWarning() << "signals emitted:" << signals_.emitted();
        // On a mismatch the list is empty. Each operation has at least two blank arguments, so an
        // empty list can't pass for a valid result.
        return signals_.emitted() == QStringList { signal } ? signals_.first(signal)
                                                            : QList<QVariant>();
    }

    Environment m_environment;
    LogProbe m_log;
};

void TestMeetingBooking::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_environment.setEnvironmentType(2);
    // The log goes to a directory made for this test, and the probe reads the very file that
    // startLog() was given.
    const QString path
        = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
    startLog(m_environment.context(), path);
    m_log.setPath(path);
    // The booking times are local: ctest pins the zone (TZ=Asia/Shanghai).
    QVERIFY2(QDateTime::fromMSecsSinceEpoch(0).offsetFromUtc() == 8 * 3600,
             "run with TZ=Asia/Shanghai");
}

// Runs before each data row, not just each test. The environment type is set again because
// httpsInProduction() leaves it at 0. The auth id is the value requestBodies() expects in the
// cookie, and the mark limits sinceMark() to the log lines of the current row.
void TestMeetingBooking::init()
{
    m_environment.setEnvironmentType(2);
    m_environment.holder()->clear();
    m_environment.holder()->setAuthId(QStringLiteral("auth-mb"));
    m_environment.service().clearReplies();
    m_environment.service().clearLog();
    m_log.mark();
}

// Qt Test calls this after a failed row as well, so the release happens even when a test returned
// early.
void TestMeetingBooking::cleanup()
{
    m_environment.service().releaseGate();
}

// Bodies are compared byte for byte, so these rows fix the order of the fields and their encoding,
// and also which fields are left out when empty and which are sent without a value.
void TestMeetingBooking::requestBodies_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<MeetingStart>("start");
    QTest::addColumn<QByteArray>("body");

    const QString create = QStringLiteral("MEETING_CREATE_PRE_MEETING");
    const QString update = QStringLiteral("MEETING_UPDATE_PRE_MEETING");
    // The record is captured by value: the function is stored in the row and runs long after this
    // data slot has returned, when a reference would dangle.
    const auto createWith = [](const AppointData &record) {
        return MeetingStart([record](HttpMeetingAppoint *c) { c->createPreMeeting(record); });
    };
    const auto updateWith = [](const AppointData &record) {
        return MeetingStart([record](HttpMeetingAppoint *c) { c->updatePreMeeting(record); });
    };

    // Empty times and an empty password are left out altogether, while an empty guest list is
    // still sent as "guestList=". The watermark=true and type=2 are the record's defaults, as the
    // row sets neither.
    QTest::newRow("create: no times or password, no guests, a default record")
        << create << createWith(meetingBooking([](AppointData *) {}))
        << QByteArray("subject=s&detail=d&guestList=&remindTime=0&watermark=true&type=2"
                      "&roomType=0&mode=0&version=1");
    // Times are read as local text and sent as milliseconds, with the fraction kept: 11:00:00.250
    // becomes 1799982000250. The comma between guests stays as it is, and the space in the
    // password becomes %20, not a plus sign.
    QTest::newRow("create: times, guests, password, no watermark")
        << create << createWith(meetingBooking([](AppointData *r) {
               r->beginDate = QStringLiteral("2027-01-15 10:00:00.000");
               r->endDate = QStringLiteral("2027-01-15 11:00:00.250");
               r->guestList = QStringList { "u1", "u2" };
               r->remindTime = 15;
               r->password = QStringLiteral("p w");
               r->watermark = false;
               r->type = 1;
               r->roomType = 3;
               r->mode = 4;
           }))
        << QByteArray("subject=s&detail=d&beginDate=1799978400000&endDate=1799982000250"
                      "&guestList=u1,u2&remindTime=15&password=p%20w&watermark=false&type=1"
                      "&roomType=3&mode=4&version=1");
    // In a form body a bare "+" stands for a space and "&" ends the field, so both must be
    // escaped. The percent sign too: "100%41" has to travel as "100%2541", or the receiver would
    // decode it to "100A". Chinese text is escaped byte by byte from its UTF-8 form, while ";"
    // stays plain.
    QTest::newRow("create: a subject with plus signs, Chinese and an ampersand")
        << create << createWith(meetingBooking([](AppointData *r) {
               r->subject = QStringLiteral("C++ 评审 & co");
               r->detail = QStringLiteral("a=b; 100%41");
           }))
        << QByteArray("subject=C%2B%2B%20%E8%AF%84%E5%AE%A1%20%26%20co&detail=a%3Db;%20100%2541"
                      "&guestList=&remindTime=0&watermark=true&type=2&roomType=0&mode=0"
                      "&version=1");
    // One unreadable time doesn't stop the request or affect the other time: beginDate is missing,
    // endDate is sent. requestBodies() recognises this row by the words "does not read" in its
    // name and then also expects a warning in the log.
    QTest::newRow("create: a time that does not read is left out")
        << create << createWith(meetingBooking([](AppointData *r) {
               r->beginDate = QStringLiteral("tomorrow at ten");
               r->endDate = QStringLiteral("2027-01-15 11:00:00.000");
           }))
        << QByteArray("subject=s&detail=d&endDate=1799982000000&guestList=&remindTime=0"
                      "&watermark=true&type=2&roomType=0&mode=0&version=1");
    // Update treats empty values differently from create: the password is sent even when empty,
    // and empty guest lists are left out. The record's detail goes out twice, as "detail" and as
    // "details".
    QTest::newRow("update: no lists, an empty password")
        << update
        << updateWith(meetingBooking([](AppointData *r) { r->preId = QStringLiteral("p1"); }))
        << QByteArray("preId=p1&subject=s&detail=d&details=d&remindTime=0&password=&watermark=true"
                      "&type=2&roomType=0&mode=0&source=zeo");
    // The record's guestList is sent as "addGuestList" here, not under create's name "guestList",
    // and removed guests have a field of their own. The end time was not set and is left out.
    QTest::newRow("update: guests added and removed, times")
        << update << updateWith(meetingBooking([](AppointData *r) {
               r->preId = QStringLiteral("p1");
               r->beginDate = QStringLiteral("2027-01-15 10:00:00.000");
               r->guestList = QStringList { "a", "b" };
               r->delGuestList = QStringList { "c" };
               r->password = QStringLiteral("x+y");
           }))
        << QByteArray("preId=p1&subject=s&detail=d&details=d&beginDate=1799978400000"
                      "&addGuestList=a,b&delGuestList=c&remindTime=0&password=x%2By"
                      "&watermark=true&type=2&roomType=0&mode=0&source=zeo");
    QTest::newRow("cancel") << QStringLiteral("MEETING_CANCEL_PRE_MEETING")
                            << MeetingStart(
                                   [](HttpMeetingAppoint *c) { c->cancelPreMeeting("a b+c"); })
                            << QByteArray("meetingId=a%20b%2Bc&version=1");
    // The second argument, 1, does not appear in the body. It is the caller's tag, which the
    // client keeps to itself and hands back with the signal; the same goes for the share link.
    QTest::newRow("details") << QStringLiteral("MEETING_GET_PREMEETING_INFO")
                             << MeetingStart(
                                    [](HttpMeetingAppoint *c) { c->getPreMeetingInfo("a b", 1); })
                             << QByteArray("meetingId=a%20b");
    QTest::newRow("share link") << QStringLiteral("MEETING_GET_SHARE_LINK")
                                << MeetingStart([](HttpMeetingAppoint *c) {
                                       c->getMeetingShareLink("a b", 1);
                                   })
                                << QByteArray("meetingId=a%20b");
    QTest::newRow("QR code") << QStringLiteral("MEETING_GET_SHARE_QRCODE")
                             << MeetingStart(
                                    [](HttpMeetingAppoint *c) { c->getMeetingShareQrCode("a b"); })
                             << QByteArray("meetingId=a%20b");
    // Page number comes before page size in the call, and the two differ here so that swapping
    // them would show in the body.
    QTest::newRow("invited members, page 2 of 50")
        << QStringLiteral("MEETING_GET_INVITE_MEMBER")
        << MeetingStart([](HttpMeetingAppoint *c) { c->getMeetingRoomInviteMember("m 1", 2, 50); })
        << QByteArray("meetingId=m%201&pageNum=2&pageSize=50");
    // The slash in the id stays unescaped while the space becomes %20: "sh/1 2" is sent as
    // "sh/1%202".
    QTest::newRow("link information")
        << QStringLiteral("MEETING_GET_LINKINFO")
        << MeetingStart([](HttpMeetingAppoint *c) { c->getMeetingLinkInfo("sh/1 2"); })
        << QByteArray("shareId=sh/1%202");
}

// Checks the request side only, so it counts signals of whatever name instead of using run(),
// which needs the name of the expected one. The reply holds nothing but a code of 0, which is
// enough for each operation to finish.
void TestMeetingBooking::requestBodies()
{
    QFETCH(QString, key);
    QFETCH(MeetingStart, start);
    QFETCH(QByteArray, body);
    script(key, json(R"({"code":0})"));
    auto *client = new HttpMeetingAppoint;
    ClientSignals signals_(client);
    const ClientWatch watch(client);
    start(client);
    WAIT_COMPARE(signals_.total(), 1);
    // Waiting until the client is gone means its finishing slot has run, so the log lines read
    // further down are there.
    WAIT_VERIFY(watch.allGone());

    const QList<FakeRequest> requests = requestsTo(key);
    // Exactly one request: a client that sent its call twice would fail here even if both bodies
    // were right.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).method, QByteArray("POST"));
    QCOMPARE(requests.at(0).scheme, QStringLiteral("http"));
    QCOMPARE(requests.at(0).body, body);
    // The whole header value is compared, so an added charset would fail as well.
    QCOMPARE(requests.at(0).header("Content-Type"),
             QByteArray("application/x-www-form-urlencoded"));
    // The value that init() put into the holder, which shows that the session's id travels as a
    // cookie with each of these calls.
    QCOMPARE(requests.at(0).cookie("imAuthId"), QByteArray("auth-mb"));

    const QString logged = m_log.sinceMark();
    // Tied to the row's name: if the row is renamed without these words, the check for the warning
    // is silently skipped.
    if (QByteArray(QTest::currentDataTag()).contains("does not read"))
        QVERIFY(logged.contains(QStringLiteral("[WARN]")) && logged.contains("tomorrow at ten"));
    // The QR code call also logs a line when it starts. That line must come before the finishing
    // slot's. Should the latter be missing, indexOf() gives -1 and the comparison fails, so this
    // proves both lines exist.
    if (key == QLatin1String("MEETING_GET_SHARE_QRCODE")) {
        const int entry = logged.indexOf(QStringLiteral("]: entry getMeetingShareQrCode\n"));
        QVERIFY(entry >= 0);
        QVERIFY(entry < logged.indexOf(QStringLiteral("entry slot_getMeetingShareQrCodeFinish")));
    }
}

// The environment type has to change before the address is asked for and the reply is scripted, as
// both depend on it. init() sets the type back to 2 for the next test.
void TestMeetingBooking::httpsInProduction()
{
    // In production the booking endpoint is https, through the proxy's tunnel.
    m_environment.setEnvironmentType(0);
    const QString key = QStringLiteral("MEETING_CREATE_PRE_MEETING");
    QVERIFY(urlOf(key).startsWith(QStringLiteral("https://")));
    script(key, json(R"({"code":0,"data":{"preId":"p9","meetingId":"m9","meetingNumber":9}})"));
    const QList<QVariant> args
        = run(meetingOperations().value("create").start, "signal_createPreMeetingFinish");
    // The meeting number comes as the JSON number 9 and leaves as the text "9".
    QCOMPARE(args, (QList<QVariant> { 0, "p9", "m9", "9" }));
    const QList<FakeRequest> requests = requestsTo(key);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).scheme, QStringLiteral("https"));
}

// An expectation names the argument's index, then the field inside it if there is one: "0=5" is a
// result code of 5, "2.type=0" the type in the record at index 2, "1.[0].userId" a field of the
// first list element. Texts stand in quotes.
void TestMeetingBooking::replies_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("expected"); // what differs from the blank arguments

    const QByteArray times = R"("beginDate":)" + kBegin + R"(,"endDate":)" + kEnd;
    // What kBegin and kEnd turn into: local time as text, down to the millisecond.
    const QStringList timeLines { "2.beginDate=\"2027-01-15 10:00:00.000\"",
                                  "2.endDate=\"2027-01-15 11:00:00.000\"" };
    // A details reply without a key gives 0 for it; the record's defaults of
    // type and watermark then show.
    const QStringList detailsDefaults { "2.endDate=\"-1\"", "2.type=0" };

    // One value can land in more than one place or under another name: meetingNumber fills both
    // roomNumber and meetingNumber, and meetingId becomes roomId. The watermark is true in the
    // reply but not listed, because true is already the default.
    QTest::newRow("details: all fields, a setting")
        << "details"
        << QByteArray(R"({"code":0,"errorMessage":"ok","data":{"creator":"u1","subject":"Plan",)"
                      R"("detail":"D","status":1,"meetingNumber":"800","preId":"p1",)"
                      R"("meetingId":"m1","remindTime":15,"guestCount":3,"creatorName":"Li",)"
                      R"("type":1,"roomType":2,"mode":3,"source":4,)"
                      + times
                      + R"(,"setting":{"password":"pw","watermark":true,"freeTalk":true}}})")
        << (QStringList { "1=\"ok\"", "2.creator=\"u1\"", "2.subject=\"Plan\"", "2.detail=\"D\"",
                          "2.status=1", "2.roomNumber=\"800\"", "2.meetingNumber=\"800\"",
                          "2.preId=\"p1\"", "2.roomId=\"m1\"", "2.remindTime=15", "2.guestCount=3",
                          "2.creatorName=\"Li\"", "2.type=1", "2.roomType=2", "2.mode=3",
                          "2.source=4", "2.password=\"pw\"", "2.freeTalk=true" }
            + timeLines);
    // A begin time of 0 counts as no time and leaves beginDate as in a default record. An end time
    // that is missing gives the text "-1" instead, so the two ends are not symmetric.
    QTest::newRow("details: begin 0 and no end")
        << "details" << QByteArray(R"({"code":0,"data":{"beginDate":0}})") << detailsDefaults;
    QTest::newRow("details: meeting number 123 fills both numbers")
        << "details" << QByteArray(R"({"code":0,"data":{"meetingNumber":123}})")
        << (QStringList { "2.roomNumber=\"123\"", "2.meetingNumber=\"123\"" } + detailsDefaults);
    // Without a "setting" object the record's default watermark, true, is left alone. The reply
    // gives type 2, equal to the default, so only the end time differs.
    QTest::newRow("details: no setting keeps the watermark")
        << "details" << QByteArray(R"({"code":0,"data":{"type":2}})")
        << QStringList { "2.endDate=\"-1\"" };
    // Here the "setting" object exists, so its flags are read, and the missing watermark reads as
    // false. An empty setting is thus not the same as none.
    QTest::newRow("details: an empty setting clears the watermark")
        << "details" << QByteArray(R"({"code":0,"data":{"type":2,"setting":{}}})")
        << QStringList { "2.endDate=\"-1\"", "2.watermark=false" };
    // With a code other than 0 the details are not read at all: subject "x" and type 1 are in the
    // reply, yet the record stays at its defaults. The message is still passed on.
    QTest::newRow("details: code 5 gives its message and a default record")
        << "details"
        << QByteArray(R"({"code":5,"errorMessage":"gone","data":{"subject":"x","type":1}})")
        << QStringList { "0=5", "1=\"gone\"" };
    // The service may leave the code out: it reads as 0.
    QTest::newRow("details: no code reads 0")
        << "details" << QByteArray(R"({"data":{"type":2}})") << QStringList { "2.endDate=\"-1\"" };
    QTest::newRow("create: ids") << "create"
                                 << QByteArray(R"({"code":0,"data":{"preId":"p1","meetingId":"m1",)"
                                               R"("meetingNumber":800}})")
                                 << QStringList { "1=\"p1\"", "2=\"m1\"", "3=\"800\"" };
    // Unlike details, create reads its data whatever the code is, so the ids arrive together with
    // the 7.
    QTest::newRow("create: code 7 still carries its data")
        << "create"
        << QByteArray(R"({"code":7,"data":{"preId":"p1","meetingId":"m1","meetingNumber":"8"}})")
        << QStringList { "0=7", "1=\"p1\"", "2=\"m1\"", "3=\"8\"" };
    // An empty expectation list means that the arguments equal the blank ones, code 0 included.
    QTest::newRow("create: no code, no data") << "create" << QByteArray("{}") << QStringList();
    QTest::newRow("update: message")
        << "update" << QByteArray(R"({"code":3,"errorMessage":"busy"})")
        << QStringList { "0=3", "1=\"busy\"" };
    QTest::newRow("cancel: message")
        << "cancel" << QByteArray(R"({"code":0,"errorMessage":"done"})")
        << QStringList { "1=\"done\"" };
    // Argument 1 is the link here, so the reply's message "m" shows up nowhere. "roomNumber" and
    // "detail" are in the reply to prove that they are not taken over; unlike in the details
    // reply, meetingNumber fills only its own field.
    QTest::newRow("share link: code 0")
        << "shareLink"
        << QByteArray(R"({"code":0,"errorMessage":"m","data":{"linkUrl":"https://l.test/1",)"
                      R"("creator":"u1","creatorName":"Li","subject":"Plan","meetingNumber":123,)"
                      R"("meetingId":"m1","roomNumber":"r9","detail":"not read",)"
                      + times + "}}")
        << (QStringList { "1=\"https://l.test/1\"", "2.creator=\"u1\"", "2.creatorName=\"Li\"",
                          "2.subject=\"Plan\"", "2.meetingNumber=\"123\"", "2.roomId=\"m1\"" }
            + timeLines);
    // An end time of 0 becomes "-1" as with details, but the type keeps its default: there is no
    // "2.type=0" here, since the share link record does not take a type from the reply.
    QTest::newRow("share link: end 0")
        << "shareLink" << QByteArray(R"({"code":0,"data":{"linkUrl":"l","endDate":0}})")
        << QStringList { "1=\"l\"", "2.endDate=\"-1\"" };
    // On a failure code the caller gets only the code and its tag back: no link, no record, and no
    // message either.
    QTest::newRow("share link: code 4")
        << "shareLink"
        << QByteArray(R"({"code":4,"errorMessage":"no","data":{"linkUrl":"l","subject":"x"}})")
        << QStringList { "0=4" };
    QTest::newRow("QR code: code 0 with a picture")
        << "qrCode" << QByteArray(R"({"code":0,"errorMessage":"m","data":{"imageUrl":"q.png"}})")
        << QStringList { "1=\"m\"", "2=\"q.png\"" };
    QTest::newRow("QR code: code 0 without data")
        << "qrCode" << QByteArray(R"({"code":0,"errorMessage":"m"})") << QStringList { "1=\"m\"" };
    // The picture is dropped when the code is not 0, though the reply has one; the message is
    // kept.
    QTest::newRow("QR code: code 2 has no picture")
        << "qrCode" << QByteArray(R"({"code":2,"errorMessage":"m","data":{"imageUrl":"q.png"}})")
        << QStringList { "0=2", "1=\"m\"" };
    // Stands in for a member's picture when the reply has none.
    const QString head = QStringLiteral("Resources/images/FriendDetail/defaultHead.png");
    // A missing picture and an empty one both give the default head, in photoName and photoPath
    // alike. The third userId is the number 3 and is read as the text "3".
    QTest::newRow("members: three in order, one without a picture")
        << "members"
        << QByteArray(
               R"({"code":0,"data":{"members":[{"userId":"u1","nickName":"A",)"
               R"("picture":"Resources/images/FriendDetail/ic_portrait_server_90.png"},)"
               R"({"userId":"u2","nickName":"B"},{"userId":3,"nickName":"C","picture":""}]}})")
        << QStringList {
               "1.size=3",
               "1.[0].userId=\"u1\"",
               "1.[0].nickName=\"A\"",
               "1.[0].photoName=\"Resources/images/FriendDetail/ic_portrait_server_90.png\"",
               "1.[0].photoPath=\"Resources/images/FriendDetail/ic_portrait_server_90.png\"",
               "1.[1].userId=\"u2\"",
               "1.[1].nickName=\"B\"",
               "1.[1].photoName=\"" + head + "\"",
               "1.[1].photoPath=\"" + head + "\"",
               "1.[2].userId=\"3\"",
               "1.[2].nickName=\"C\"",
               "1.[2].photoName=\"" + head + "\"",
               "1.[2].photoPath=\"" + head + "\""
           };
    QTest::newRow("members: none")
        << "members" << QByteArray(R"({"code":0,"data":{}})") << QStringList { "1.size=0" };
    // A member is present in the reply, but with a code other than 0 the list is delivered empty.
    QTest::newRow("members: code 6")
        << "members" << QByteArray(R"({"code":6,"data":{"members":[{"userId":"u1"}]}})")
        << QStringList { "0=6", "1.size=0" };
    // Type 2 is reported as 3, while 1 and 3 pass unchanged. The other values are all different
    // (4, 5 and 6), so a mix-up of status, roomType and mode would show.
    for (const int type : { 1, 2, 3 }) {
        QTest::addRow("link information: type %d", type)
            << "linkInfo"
            << QStringLiteral(R"({"code":0,"data":{"meetingId":"m1","status":4,"type":%1,)"
                              R"("roomType":5,"mode":6}})")
                   .arg(type)
                   .toUtf8()
            << QStringList { "1=\"m1\"", "2=4", QStringLiteral("3=%1").arg(type == 2 ? 3 : type),
                             "4=5", "5=6" };
    }
    QTest::newRow("link information: code 9")
        << "linkInfo" << QByteArray(R"({"code":9,"data":{"meetingId":"m1","status":4,"type":1}})")
        << QStringList { "0=9" };
}

// The reply has to be scripted before run() starts the call. The size is compared first because
// run() gives an empty list when the signal did not come as expected.
void TestMeetingBooking::replies()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, expected);
    const MeetingOperation op = meetingOperations().value(operation);
    script(op.key, json(reply));
    const QList<QVariant> args = run(op.start, op.signal);
    QCOMPARE(args.size(), op.blank.size());
    const QString differences = BookingKit::differences(args, op.blank, expected);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
}

// Crosses the eight operations with eight ways to fail, 64 rows in all, so a new entry in the
// operation table is covered without further work here.
void TestMeetingBooking::failureForms_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<FakeReply>("reply");

    // A perfectly good body with code 0. If the client ignored the status or the login header, the
    // result would be 0 and not -1, and the row would fail.
    const QByteArray answer = R"({"code":0,"errorMessage":"m","data":{"linkUrl":"l"}})";
    // The last code, 4294967296, is 2 to the power of 32: cut down to 32 bits it would become 0
    // and look like success. A code given as the text "0" is refused too, whereas a missing code
    // counts as 0.
    const QList<QPair<QByteArray, FakeReply>> replies {
        { "status 500", FakeReply::json(answer).setStatus(500) },
        { "status 480", FakeReply::json(answer).setStatus(480) },
        { "login expired",
          FakeReply::json(answer).addHeader(CommonFun::getLoginFlagHeaderName().toLatin1(),
                                            "true") },
        { "not JSON", FakeReply().setBody("<html>busy</html>") },
        { "empty body", FakeReply() },
        { "a code of the wrong type", FakeReply::json(R"({"code":"0","data":{}})") },
        { "a code beyond an int", FakeReply::json(R"({"code":4294967296})") },
        { "dropped", FakeReply::drop() },
    };
    for (const QString &operation : meetingOperations().keys())
        for (const auto &reply : replies)
            QTest::addRow("%s: %s", qPrintable(operation), reply.first.constData())
                << operation << reply.second;
}

// The session's own (scaled) time-out ends a stalled request; these rows wait
// for it, in a test of their own at a small scale.
void TestMeetingBooking::stalledRequestsFail_data()
{
    // The columns must have the names and types that failureForms() fetches, since that function
    // does the work for these rows.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<FakeReply>("reply");
    QTest::newRow("details: stall") << "details" << FakeReply::stall();
    QTest::newRow("create: stall") << "create" << FakeReply::stall();
}

void TestMeetingBooking::stalledRequestsFail()
{
    // QFETCH reads from the row now running, whichever test it belongs to, so the same body serves
    // these rows as well.
    failureForms();
}

// All failures look alike to the caller: code -1 and the other arguments blank. No message from
// the reply gets through, and the caller's tag still comes back with details and share link.
void TestMeetingBooking::failureForms()
{
    QFETCH(QString, operation);
    QFETCH(FakeReply, reply);
    const MeetingOperation op = meetingOperations().value(operation);
    script(op.key, reply);
    const QList<QVariant> args = run(op.start, op.signal);
    QCOMPARE(args.size(), op.blank.size());
    const QString differences = BookingKit::differences(args, op.blank, { "0=-1" });
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
}

void TestMeetingBooking::hostileValues_data()
{
    // Every place the readers read, given a value of the wrong type, reads as
    // if the key were missing.
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");

    // Numbers are not in this list, because a number is accepted where text is expected: meeting
    // number 123 reads as "123".
    const QList<QByteArray> notText { "{}", "[]", "[1]", R"({"a":"b"})" };
    // The raw literal stands for the JSON text "x" with its quotes. The two huge values are valid
    // JSON numbers, but far outside the range of an int.
    const QList<QByteArray> notNumber = notText + QList<QByteArray> { R"("x")", "1e300", "-1e300" };
    // A time must also be above zero: -5 and 0 are well-formed numbers but count as no time.
    const QList<QByteArray> notTime = notNumber + QList<QByteArray> { "-5", "0" };
    // The word "true" in quotes is text and must not switch a flag on.
    const QList<QByteArray> notFlag = notText + QList<QByteArray> { R"("x")", R"("true")" };
    // Makes one row for each pair of key and value. The first call below, with seven keys and four
    // values, gives 28 rows.
    const auto rows = [&](const QString &reader, const QList<QByteArray> &keys,
                          const QList<QByteArray> &values) {
        for (const QByteArray &key : keys)
            for (const QByteArray &value : values)
                QTest::addRow("%s %s=%s", qPrintable(reader), key.constData(), value.constData())
                    << reader << key << value;
    };
    rows("details",
         { "creator", "subject", "detail", "meetingNumber", "preId", "meetingId", "creatorName" },
         notText);
    rows("details", { "status", "remindTime", "guestCount", "type", "roomType", "mode", "source" },
         notNumber);
    rows("details", { "beginDate", "endDate" }, notTime);
    // Values that are not an object, among them an array that holds a proper object: the password
    // inside it must not be found.
    rows("details", { "setting" }, { "[]", R"("x")", "5", "true", R"([{"password":"p"}])" });
    rows("setting", { "password" }, notText);
    rows("setting", { "watermark", "freeTalk" }, notFlag);
    rows("share", { "creator", "creatorName", "subject", "meetingNumber", "meetingId" }, notText);
    rows("share", { "beginDate", "endDate" }, notTime);
    rows("member", { "userId", "nickName", "picture" }, notText);
}

// Calls the reply readers directly, without any request. Each row builds two nearly equal inputs,
// one with the wrong value under the key and one without the key, and expects the same record from
// both. So the row needn't know what the default for that key is.
void TestMeetingBooking::hostileValues()
{
    QFETCH(QString, reader);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    // Sets some of the fields to good values, so that a reader which gave up on the whole reply
    // over one bad value would likely differ from one that skipped just that key.
    const QByteArray base = R"({"subject":"s","creator":"u1","type":1,"meetingNumber":"8",)"
                            R"("beginDate":1799978400000,"setting":{"watermark":true}})";
    Json::Value data;
    Json::Value missing;
    QVERIFY(JsonAccess::parse(base, &data) && JsonAccess::parse(base, &missing));
    Json::Value wrong;
    QVERIFY(JsonAccess::parse(value, &wrong));
    const std::string name = key.toStdString();
    // Rows of this kind change a key inside the nested object, but the result is still read with
    // meetingDetails() below.
    if (reader == QLatin1String("setting")) {
        data["setting"][name] = wrong;
        missing["setting"].removeMember(name);
    } else if (reader == QLatin1String("member")) {
        // The member starts out complete and each row spoils one field. Both versions are then
        // wrapped into a "members" array, as the list reader expects the data object and not a
        // single member.
        Json::Value member(Json::objectValue);
        member["userId"] = "u1";
        member["nickName"] = "n";
        member["picture"] = "p1";
        Json::Value without = member;
        member[name] = wrong;
        without.removeMember(name);
        data = Json::Value(Json::objectValue);
        missing = Json::Value(Json::objectValue);
        data["members"].append(member);
        missing["members"].append(without);
    } else {
        data[name] = wrong;
        missing.removeMember(name);
    }

    if (reader == QLatin1String("member")) {
        const QList<VcardInfo> got = AppointReplyReader::invitedMembers(data);
        // A member with one unreadable field stays in the list. The check also has to come before
        // first(), which needs a list that is not empty.
        QCOMPARE(got.size(), 1);
        QCOMPARE(RecordKit::dumpOf(got.first()),
                 RecordKit::dumpOf(AppointReplyReader::invitedMembers(missing).first()));
    } else if (reader == QLatin1String("share")) {
        QCOMPARE(RecordKit::dumpOf(AppointReplyReader::meetingShareSummary(data)),
                 RecordKit::dumpOf(AppointReplyReader::meetingShareSummary(missing)));
    } else {
        // The whole records are compared as text, so a wrong value that spilled over into another
        // field would show too.
        QCOMPARE(RecordKit::dumpOf(AppointReplyReader::meetingDetails(data)),
                 RecordKit::dumpOf(AppointReplyReader::meetingDetails(missing)));
    }
}

void TestMeetingBooking::hostileReplies_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("expected");

    // 1 << 20 is 1,048,576 characters, the subject of the 1 MB row below.
    const QByteArray big(1 << 20, 'x');
    // The element inside the array looks like a good reply, but the root must be an object, so its
    // code 0 is not picked up and the call fails with -1.
    for (const QString &operation : meetingOperations().keys())
        QTest::addRow("%s: a root array", qPrintable(operation))
            << operation << QByteArray(R"([{"code":0}])") << QStringList { "0=-1" };
    // Data of the wrong type doesn't fail the call: the code stays 0 and the record reads as if
    // data were empty.
    QTest::newRow("details: data as text") << "details" << QByteArray(R"({"code":0,"data":"x"})")
                                           << QStringList { "2.endDate=\"-1\"", "2.type=0" };
    QTest::newRow("details: numbers as elements of data")
        << "details" << QByteArray(R"({"code":0,"data":[1,2]})")
        << QStringList { "2.endDate=\"-1\"", "2.type=0" };
    // The code 5 stands on its own; a message that can't be read as text comes out empty and
    // doesn't turn the reply into a malformed one.
    QTest::newRow("details: a message that is no text")
        << "details" << QByteArray(R"({"code":5,"errorMessage":{"a":1}})") << QStringList { "0=5" };
    // A begin time of 1e300 leaves the field blank and an end time of -5 gives "-1", just as
    // missing ones do.
    QTest::newRow("details: times 1e300, -5 and x")
        << "details"
        << QByteArray(R"({"code":0,"data":{"beginDate":1e300,"endDate":-5,"type":2,)"
                      R"("status":"x"}})")
        << QStringList { "2.endDate=\"-1\"" };
    QTest::newRow("details: a 1 MB subject")
        << "details" << QByteArray(R"({"code":0,"data":{"type":2,"subject":")" + big + "\"}}")
        << QStringList { "2.endDate=\"-1\"", "2.subject=\"" + QString::fromLatin1(big) + "\"" };
    QTest::newRow("details: a NUL in the subject")
        << "details" << QByteArray(R"({"code":0,"data":{"type":2,"subject":"a\u0000b"}})")
        << QStringList { "2.endDate=\"-1\"", QStringLiteral("2.subject=\"a") + QChar(0) + "b\"" };
    // An array in place of the object counts as no setting, so the watermark stays true and the
    // false inside the array has no effect.
    QTest::newRow("details: setting as an array")
        << "details"
        << QByteArray(R"({"code":0,"data":{"type":2,"setting":[{"watermark":false}]}})")
        << QStringList { "2.endDate=\"-1\"" };
    QTest::newRow("members: members as an object")
        << "members" << QByteArray(R"({"code":0,"data":{"members":{"userId":"u1"}}})")
        << QStringList { "1.size=0" };
    // Elements that are not objects are skipped one by one. None of the four is an object, so the
    // list is empty and not made up of four blank members.
    QTest::newRow("members: numbers as elements")
        << "members" << QByteArray(R"({"code":0,"data":{"members":[1,"u2",null,[]]}})")
        << QStringList { "1.size=0" };
    QTest::newRow("members: data as text")
        << "members" << QByteArray(R"({"code":0,"data":"members"})") << QStringList { "1.size=0" };
    QTest::newRow("share link: data as text")
        << "shareLink" << QByteArray(R"({"code":0,"data":"x"})")
        << QStringList { "2.endDate=\"-1\"" };
    QTest::newRow("share link: a link that is no text")
        << "shareLink" << QByteArray(R"({"code":0,"data":{"linkUrl":[1]}})")
        << QStringList { "2.endDate=\"-1\"" };
    // Values that don't fit read as 0 or as empty text, even a status of "4" in quotes. The
    // exception is a flag in a number's place: true reads as 1, hence "5=1" for the mode.
    QTest::newRow("link information: values of the wrong type")
        << "linkInfo"
        << QByteArray(
               R"({"code":0,"data":{"meetingId":{},"status":"4","type":[2],"roomType":1e300,)"
               R"("mode":true}})")
        << QStringList { "5=1" };
    QTest::newRow("create: data as an array")
        << "create" << QByteArray(R"({"code":0,"data":["p1","m1"]})") << QStringList();
    // A number where text is expected is accepted and written out, so 12 becomes "12".
    QTest::newRow("QR code: picture as a number")
        << "qrCode" << QByteArray(R"({"code":0,"data":{"imageUrl":12}})")
        << QStringList { "2=\"12\"" };
}

// Works like replies(), but cuts the failure message to 2000 characters: a mismatch in the 1 MB
// subject would otherwise print all of it.
void TestMeetingBooking::hostileReplies()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, expected);
    const MeetingOperation op = meetingOperations().value(operation);
    script(op.key, json(reply));
    const QList<QVariant> args = run(op.start, op.signal);
    QCOMPARE(args.size(), op.blank.size());
    const QString differences = BookingKit::differences(args, op.blank, expected);
    QVERIFY2(differences.isEmpty(), qPrintable(differences.left(2000)));
}

void TestMeetingBooking::logLines_data()
{
    QTest::addColumn<QString>("operation");
    for (const QString &operation : meetingOperations().keys())
        QTest::newRow(qPrintable(operation)) << operation;
}

// Checks that each finishing slot logs its entry, the reply and its exit in this order, and that
// the meeting password is masked in the logged reply.
void TestMeetingBooking::logLines()
{
    QFETCH(QString, operation);
    const MeetingOperation op = meetingOperations().value(operation);
    // The same body is used for each operation, also for those that have no use for a setting,
    // because the masking has to happen wherever a reply is logged.
    const QByteArray body
        = R"({"code":0,"data":{"meetingId":"m1","setting":{"password":"pw-secret-1"}}})";
    script(op.key, json(body));
    QVERIFY(!run(op.start, op.signal).isEmpty());
    const QString logged = m_log.sinceMark();
    // Matches the level, the class name and a line number of any length, so the test doesn't
    // depend on where in the client's source the line is written.
    const QString location = QStringLiteral("\\[DEBUG\\]\\[HttpMeetingAppoint:\\d+\\]: ");
    // The newline after the name makes it match up to the end of the line. Slot names are plain
    // letters and underscores and need no escaping; the prefix and body below contain brackets and
    // do.
    const QRegularExpression entry(location + "entry " + op.slot + "\n");
    // Apart from the masked password, the body must be logged exactly as it was received, followed
    // by the HTTP status.
    const QRegularExpression result(
        location + QRegularExpression::escape(op.resultPrefix)
        + QRegularExpression::escape(
            R"({"code":0,"data":{"meetingId":"m1","setting":{"password":"***"}}})")
        + ", httpStatusCode=200\n");
    const QRegularExpression exit(location + "exit " + op.slot + "\n");
    const QRegularExpressionMatch entryMatch = entry.match(logged);
    const QRegularExpressionMatch resultMatch = result.match(logged);
    const QRegularExpressionMatch exitMatch = exit.match(logged);
    QVERIFY2(entryMatch.hasMatch() && resultMatch.hasMatch() && exitMatch.hasMatch(),
             qPrintable(logged));
    // Matching alone says nothing about order, so the positions in the log are compared as well.
    QVERIFY(entryMatch.capturedStart() < resultMatch.capturedStart());
    QVERIFY(resultMatch.capturedStart() < exitMatch.capturedStart());
    // Searches everything logged during this row, not just the result line, so the password must
    // not appear in some other line either.
    QVERIFY(!logged.contains(QStringLiteral("pw-secret-1")));
}

void TestMeetingBooking::sharesAgainstTheDevService()
{
    // The container shares a booked meeting through the demo's service.
    BookingKit::DevService devService;
    QString error;
    QVERIFY2(devService.start(TestPaths::inBuildTree(DEVSERVICE_PROGRAM),
                              TestPaths::inBuildTree(SAMPLE_REPLIES),
                              TestSupport::makeCaseDir(QStringLiteral("devservice")), &error),
             qPrintable(error));
    // Set after init() had put the type back to 2, and before run() makes the client that looks up
    // the address.
    m_environment.setEnvironmentType(0);
    const QList<QVariant> args
        = run([](HttpMeetingAppoint *c) { c->getMeetingShareLink("demo-meeting", 1); },
              "signal_getMeetingShareLinkFinish");
    // Has to pass before the at() calls below, which need all four arguments; run() returns an
    // empty list if the signal did not arrive.
    QCOMPARE(args.size(), 4);
    QCOMPARE(args.at(0).toInt(), 0);
    QCOMPARE(args.at(1).toString(), QStringLiteral("https://meeting.tovane.test/s/demo-meeting"));
    const AppointData record = args.at(2).value<AppointData>();
    // The id given in the call comes back in roomId, the field that a reply's meetingId is read
    // into.
    QCOMPARE(record.roomId, QStringLiteral("demo-meeting"));
    QCOMPARE(record.meetingNumber, QStringLiteral("80012345"));
    QCOMPARE(record.beginDate, QStringLiteral("2027-01-15 10:00:00.000"));
    // The tag passed to the call, here 1 instead of the usual constant.
    QCOMPARE(args.at(3).toInt(), 1);
}

// The test class is declared in a .cpp file, so its generated moc code has to be included after
// it, as the next line does. A QCoreApplication is enough, as the tests show no windows.
TOVANE_TEST_MAIN(TestMeetingBooking, QCoreApplication)
#include "tst_meeting_booking.moc"
