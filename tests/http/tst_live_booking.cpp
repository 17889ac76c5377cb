// The booked live-broadcast client against the service stand-in: the bodies
// as the service receives them, how replies read (hostile ones included),
// the log lines, and one signal per call before the client goes.
#include "bookingkit.h"
#include "clientsignals.h"
#include "clientwatch.h"
#include "constants/liveapimap.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "httptestkit.h"
#include "live/appointreplyreader.h"
#include "live/httpliveappoint.h"
#include "logprobe.h"
#include "testmain.h"
#include "testpaths.h"
#include "json/jsonaccess.h"

#include <functional>

using namespace HttpTestKit;
using LiveStart = std::function<void(HttpLiveAppoint *)>;
// QTest can only hold a LiveStart in a data column, and QFETCH can only read it back, if the type
// is registered with the meta-type system. The macro must stand at global scope, so the alias is
// declared outside the anonymous namespace too.
Q_DECLARE_METATYPE(LiveStart)

namespace {

const int kLiveType = 5; // the caller's tag, echoed by details and share link

// One operation of the client: its endpoint, how it is started, its signal
// and that signal's arguments with every value empty.
struct LiveOperation
{
    // Name that getLiveApiUrl turns into the address, both for scripting a reply and for looking
    // up the recorded requests.
    QString key;
    LiveStart start;
    QString signal;
    // Baseline for expect: an argument that a row does not list must still equal its entry here.
    // The length of the list is also the number of arguments the signal must carry.
    QList<QVariant> blank;
    // Text of the slot as the log writes it. It is matched literally, so the entry for link
    // information carries the class name in front while the others do not.
    QString slot;
};

// A default-constructed record, so the switches that start as true are true in the baseline, and a
// reply that turns them off has to be listed in a row.
QVariant liveAppoint()
{
    return QVariant::fromValue(AppointData());
}

// Built once, on the first call. The map's keys feed the failure, root-array and log tests, so an
// operation added here gets those rows by itself. Tests look entries up with value(): a misspelt
// name gives an empty start function, and calling that throws std::bad_function_call.
const QMap<QString, LiveOperation> &liveOperations()
{
    // The tag kLiveType is passed to the call and also stands in the blank arguments, so each
    // details or share link row checks that it comes back unchanged, with no line of its own.
    static const QMap<QString, LiveOperation> table {
        { "create",
          { "LIVE_CREATE_PRE_LIVE",
            [](HttpLiveAppoint *c) { c->createPreLive(AppointData()); },
            "signal_createPreLiveFinish",
            { 0, QString(), QString(), QString() },
            "slot_createPreLiveFinish" } },
        { "update",
          { "LIVE_UPDATE_PRE_LIVE",
            [](HttpLiveAppoint *c) { c->updatePreLive(AppointData()); },
            "signal_updatePreLiveFinish",
            { 0, QString() },
            "slot_updatePreLiveFinish" } },
        { "cancel",
          { "LIVE_CANCEL_PRE_LIVE",
            [](HttpLiveAppoint *c) { c->cancelPreLive("r1"); },
            "signal_cancelPreLiveFinish",
            { 0, QString() },
            "slot_cancelPreLiveFinish" } },
        { "details",
          { "LIVE_GET_PRELIVE_INFO",
            [](HttpLiveAppoint *c) { c->getPreLiveInfo("r1", kLiveType); },
            "signal_getPreLiveInfo",
            { 0, QString(), liveAppoint(), kLiveType },
            "slot_getPreLiveInfo" } },
        { "shareLink",
          { "LIVE_GET_SHARE_LINK",
            [](HttpLiveAppoint *c) { c->getShareLink("r1", kLiveType); },
            "signal_getShareLinkFinish",
            { 0, QString(), liveAppoint(), kLiveType },
            "slot_getShareLinkFinish" } },
        { "qrCode",
          { "LIVE_GET_SHARE_QRCODE",
            [](HttpLiveAppoint *c) { c->getShareQrCode("r1"); },
            "signal_getShareQrCodeFinish",
            { 0, QString(), QString() },
            "slot_getShareQrCodeFinish" } },
        { "members",
          { "LIVE_GET_INVITE_MEMBER",
            [](HttpLiveAppoint *c) { c->getLiveRoomInviteMember("r1", 1, 20); },
            "signal_getLiveRoomInviteMemberFinish",
            { 0, QVariant::fromValue(QList<VcardInfo>()) },
            "slot_getLiveRoomInviteMemberFinish" } },
        { "linkInfo",
          { "LIVE_GET_LINKINFO",
            [](HttpLiveAppoint *c) { c->getLinkInfo("s1"); },
            "signal_getLinkInfoFinish",
            { 0, QString(), 0, 2, 0, 0 },
            "HttpLiveAppoint::slot_getLinkInfoFinish" } },
    };
    return table;
}

// Fills the three texts that the expected bodies share, then lets the callback edit the record
// before it is returned. The callback is called unconditionally, so it must not be empty; pass a
// lambda that does nothing for the plain record.
AppointData liveBooking(const std::function<void(AppointData *)> &change)
{
    AppointData record;
    record.creator = QStringLiteral("u1");
    record.subject = QStringLiteral("s");
    record.detail = QStringLiteral("d");
    change(&record);
    return record;
}

// What details read from a reply without the key: its flags false, its end
// "-1".
const QStringList kDetailsMissing { "2.endDate=\"-1\"", "2.sendMsgEnable=false",
                                    "2.videoRecord=false", "2.rewardEnable=false" };

} // namespace

class TestLiveBooking : public QObject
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
    void replyTimerEndsWithoutASignal();
    // Last: the process then speaks to the dev service.
    void resolvesAgainstTheDevService();

private:
    // The address is worked out at the time of the call, so the environment type has to be chosen
    // first. Only host and path select the reply; the scheme plays no part.
    void script(const QString &key, const FakeReply &reply)
    {
        const QUrl url(getLiveApiUrl(key));
        m_environment.service().setReply(url.host(), url.path(), reply);
    }
    // Must be called under the same environment type as the request was made in, since the address
    // is looked up anew. The scheme is not part of the lookup and has to be checked on the
    // returned record.
    QList<FakeRequest> requestsTo(const QString &key)
    {
        const QUrl url(getLiveApiUrl(key));
        return m_environment.service().requests(url.host(), url.path());
    }
    // Starts one call on a new client, waits for its signal and for the client to go, and returns
    // the signal's arguments. Anything but exactly one emission of the named signal gives an empty
    // list, which the callers' checks then reject.
    QList<QVariant> run(const LiveStart &start, const QString &signal)
    {
        // Nothing here deletes the client: it has to release itself after its signal, and the
        // watch below waits for that. The signal recorder is attached before the start so that it
        // misses no emission.
        auto *client = new HttpLiveAppoint;
        ClientSignals signals_(client);
        start(client);
        const ClientWatch watch(client);
        // The lambda returns void, so a check that leaves its function with a plain return can be
        // used inside a method that returns a list. Leaving it ends only the lambda; the
        // comparison of the signals below still runs.
        [&] {
            WAIT_COMPARE(signals_.total(), 1);
            WAIT_VERIFY(watch.allGone());
            WAIT_COMPARE(liveReplies(), 0);
        }();
        // The whole list is compared, so a signal with the wrong name fails, and so does the right
        // one emitted twice.
        if (signals_.emitted() != QStringList { signal })
            qWarning() << "signals emitted:" << signals_.emitted();
        return signals_.emitted() == QStringList { signal } ? signals_.first(signal)
                                                            : QList<QVariant>();
    }
    // Compares the received arguments with the blank ones as changed by the expected lines. A
    // failed check returns from this method only, so the tests call it as their last statement.
    void expect(const LiveOperation &op, const QList<QVariant> &args, const QStringList &expected)
    {
        // An empty list from run stops here, before any single argument is compared.
        QCOMPARE(args.size(), op.blank.size());
        const QString differences = BookingKit::differences(args, op.blank, expected);
        // The cut keeps a failure readable: one row carries a subject of about a megabyte, which
        // could otherwise end up in the message.
        QVERIFY2(differences.isEmpty(), qPrintable(differences.left(2000)));
    }

    Environment m_environment;
    LogProbe m_log;
};

void TestLiveBooking::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_environment.setEnvironmentType(2);
    // The logger and the probe get the same path, so what the client writes is what the tests
    // read.
    const QString path
        = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
    startLog(m_environment.context(), path);
    m_log.setPath(path);
    // The booking times are local: ctest pins the zone (TZ=Asia/Shanghai).
    QVERIFY2(QDateTime::fromMSecsSinceEpoch(0).offsetFromUtc() == 8 * 3600,
             "run with TZ=Asia/Shanghai");
}

// Runs before every data row, not just once per test. It undoes what a row may have changed:
// httpsInProduction, for one, leaves the environment at type 0.
void TestLiveBooking::init()
{
    m_environment.setEnvironmentType(2);
    // Clearing comes first, as it would otherwise be free to take the new id with it.
    // requestBodies expects this id back in the imAuthId cookie.
    m_environment.holder()->clear();
    m_environment.holder()->setAuthId(QStringLiteral("auth-lb"));
    m_environment.service().clearReplies();
    m_environment.service().clearLog();
    // From here on sinceMark returns only the text logged during the current row, so lines of
    // earlier rows cannot satisfy a check.
    m_log.mark();
}

// Runs after a failed row as well, so a gate still held then does not carry over into the next
// one.
void TestLiveBooking::cleanup()
{
    m_environment.service().releaseGate();
}

// The bodies are compared byte for byte, so the order of the fields, the fields left out and the
// escaping are all part of what a row fixes.
void TestLiveBooking::requestBodies_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<LiveStart>("start");
    QTest::addColumn<QByteArray>("body");

    const QString create = QStringLiteral("LIVE_CREATE_PRE_LIVE");
    const QString update = QStringLiteral("LIVE_UPDATE_PRE_LIVE");
    // The record is captured by value because the function is stored in the row and called long
    // after this method and its temporaries are gone.
    const auto createWith = [](const AppointData &record) {
        return LiveStart([record](HttpLiveAppoint *c) { c->createPreLive(record); });
    };
    const auto updateWith = [](const AppointData &record) {
        return LiveStart([record](HttpLiveAppoint *c) { c->updatePreLive(record); });
    };

    // Without times, beginDate and endDate are left out altogether, while an empty guest list is
    // still sent as "guestList=".
    QTest::newRow("create: no times, no guests, the default switches")
        << create << createWith(liveBooking([](AppointData *) {}))
        << QByteArray("creator=u1&subject=s&detail=d&guestList=&remindTime=0&locked=false"
                      "&sendMsgEnable=true&videoRecord=true&rewardEnable=true&version=1");
    // The times go out as milliseconds since 1970: 20:00 at UTC+8 is 12:00 UTC, which gives
    // 1800446400000, and the end 90 minutes later adds 5400000. Each guest is escaped alone, so "g
    // 2" becomes g%202 while the separating comma stays bare.
    QTest::newRow("create: times, guests, switches turned")
        << create << createWith(liveBooking([](AppointData *r) {
               r->beginDate = QStringLiteral("2027-01-20 20:00:00.000");
               r->endDate = QStringLiteral("2027-01-20 21:30:00.000");
               r->guestList = QStringList { "g1", "g 2" };
               r->remindTime = 30;
               r->locked = true;
               r->sendMsgEnable = false;
               r->videoRecord = false;
               r->rewardEnable = false;
           }))
        << QByteArray("creator=u1&subject=s&detail=d&beginDate=1800446400000"
                      "&endDate=1800451800000&guestList=g1,g%202&remindTime=30&locked=true"
                      "&sendMsgEnable=false&videoRecord=false&rewardEnable=false&version=1");
    // A form decoder reads a bare "+" as a blank: the plus sign goes as %2B.
    QTest::newRow("create: a subject with a blank and a plus sign")
        << create << createWith(liveBooking([](AppointData *r) { r->subject = "a+b c"; }))
        << QByteArray("creator=u1&subject=a%2Bb%20c&detail=d&guestList=&remindTime=0"
                      "&locked=false&sendMsgEnable=true&videoRecord=true&rewardEnable=true"
                      "&version=1");
    // Unlike create, an update leaves empty guest lists out, does not send the creator although
    // the record has one, and sends the detail text twice, as detail and as details.
    QTest::newRow("update: no lists")
        << update << updateWith(liveBooking([](AppointData *r) { r->preId = "p1"; }))
        << QByteArray("preId=p1&subject=s&detail=d&details=d&remindTime=0&locked=false"
                      "&sendMsgEnable=true&videoRecord=true&rewardEnable=true&version=1");
    // The record's guestList goes out as addGuestList here. Only the end time is set, so only
    // endDate appears; each time is left out on its own.
    QTest::newRow("update: guests added and removed, an end time")
        << update << updateWith(liveBooking([](AppointData *r) {
               r->preId = "p1";
               r->endDate = QStringLiteral("2027-01-20 21:30:00.000");
               r->guestList = QStringList { "a" };
               r->delGuestList = QStringList { "b", "c" };
           }))
        << QByteArray("preId=p1&subject=s&detail=d&details=d&endDate=1800451800000"
                      "&addGuestList=a&delGuestList=b,c&remindTime=0&locked=false"
                      "&sendMsgEnable=true&videoRecord=true&rewardEnable=true&version=1");
    QTest::newRow("cancel") << QStringLiteral("LIVE_CANCEL_PRE_LIVE")
                            << LiveStart([](HttpLiveAppoint *c) { c->cancelPreLive("a b+c"); })
                            << QByteArray("roomId=a%20b%2Bc&version=1");
    // The second argument is missing from the body: it is the caller's tag, kept by the client and
    // handed back with the signal.
    QTest::newRow("details") << QStringLiteral("LIVE_GET_PRELIVE_INFO")
                             << LiveStart([](HttpLiveAppoint *c) { c->getPreLiveInfo("r 1", 0); })
                             << QByteArray("roomId=r%201");
    QTest::newRow("share link") << QStringLiteral("LIVE_GET_SHARE_LINK")
                                << LiveStart([](HttpLiveAppoint *c) { c->getShareLink("r1", 1); })
                                << QByteArray("roomId=r1");
    QTest::newRow("QR code") << QStringLiteral("LIVE_GET_SHARE_QRCODE")
                             << LiveStart([](HttpLiveAppoint *c) { c->getShareQrCode("r+1"); })
                             << QByteArray("roomId=r%2B1");
    QTest::newRow("invited members, page 2 of 20")
        << QStringLiteral("LIVE_GET_INVITE_MEMBER")
        << LiveStart([](HttpLiveAppoint *c) { c->getLiveRoomInviteMember("r1", 2, 20); })
        << QByteArray("roomId=r1&pageNum=2&pageSize=20");
    // This call is keyed by shareId, not by roomId as the other lookups are.
    QTest::newRow("link information")
        << QStringLiteral("LIVE_GET_LINKINFO")
        << LiveStart([](HttpLiveAppoint *c) { c->getLinkInfo("ab+c"); })
        << QByteArray("shareId=ab%2Bc");
}

// Does not use run, because the rows name no signal: one emission of any kind is enough here. The
// shortest successful reply lets the call finish, and the recorded request is examined afterwards.
void TestLiveBooking::requestBodies()
{
    QFETCH(QString, key);
    QFETCH(LiveStart, start);
    QFETCH(QByteArray, body);
    script(key, FakeReply::json(R"({"code":0})"));
    auto *client = new HttpLiveAppoint;
    ClientSignals signals_(client);
    const ClientWatch watch(client);
    start(client);
    WAIT_COMPARE(signals_.total(), 1);
    WAIT_VERIFY(watch.allGone());

    const QList<FakeRequest> requests = requestsTo(key);
    // Exactly one request: a repeated or doubled call would fail here.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).method, QByteArray("POST"));
    QCOMPARE(requests.at(0).body, body);
    QCOMPARE(requests.at(0).header("Content-Type"),
             QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(requests.at(0).cookie("imAuthId"), QByteArray("auth-lb"));
    // Only the QR code call is checked for a log line of its own, written before the line of the
    // slot that handles its reply.
    if (key == QLatin1String("LIVE_GET_SHARE_QRCODE")) {
        const QString logged = m_log.sinceMark();
        const int entry = logged.indexOf(QStringLiteral("]: entry getShareQrCode\n"));
        // Needed before the comparison below: a missing line gives -1, which is smaller than any
        // real position and would pass as being first.
        QVERIFY(entry >= 0);
        QVERIFY(entry < logged.indexOf(QStringLiteral("entry slot_getShareQrCodeFinish")));
    }
}

// Type 0 has to be set before the reply is scripted, since both the script and the client's
// request depend on the address it selects. The next init returns to type 2.
void TestLiveBooking::httpsInProduction()
{
    m_environment.setEnvironmentType(0);
    const QString key = QStringLiteral("LIVE_CREATE_PRE_LIVE");
    QVERIFY(getLiveApiUrl(key).startsWith(QStringLiteral("https://")));
    script(key,
           FakeReply::json(R"({"code":0,"data":{"preId":"p9","roomId":"r9","roomNumber":9}})"));
    const QList<QVariant> args
        = run(liveOperations().value("create").start, "signal_createPreLiveFinish");
    // The room number is a JSON number in the reply but reaches the signal as text, so 9 is
    // expected as "9".
    QCOMPARE(args, (QList<QVariant> { 0, "p9", "r9", "9" }));
    QCOMPARE(requestsTo(key).size(), 1);
    // The lookup ignores the scheme, so it is checked on the recorded request to show that https
    // was really used and not just present in the address table.
    QCOMPARE(requestsTo(key).at(0).scheme, QStringLiteral("https"));
}

// An expected line starts with the index of the argument: "0=7" is a code of 7, and "2.subject" is
// a field of the record in argument 2. Whatever is not listed must keep its blank value.
void TestLiveBooking::replies_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("expected"); // what differs from the blank arguments

    // sendMsgEnable and rewardEnable are true in the reply and by default, so they need no line;
    // videoRecord is turned off and does. The reply's type of 1 must not replace the caller's tag,
    // which stays 5.
    QTest::newRow("details: all fields")
        << "details"
        << QByteArray(R"({"code":0,"errorMessage":"ok","data":{"creator":"u1","subject":"Launch",)"
                      R"("detail":"D","beginDate":1800446400000,"endDate":1800451800000,)"
                      R"("status":2,"roomNumber":600,"preId":"p1","roomId":"r1","locked":true,)"
                      R"("sendMsgEnable":true,"videoRecord":false,"rewardEnable":true,)"
                      R"("remindTime":30,"guestCount":3,"creatorName":"Li","source":4,)"
                      R"("meetingNumber":"not read","type":1}})")
        << QStringList { "1=\"ok\"",
                         "2.creator=\"u1\"",
                         "2.subject=\"Launch\"",
                         "2.detail=\"D\"",
                         "2.beginDate=\"2027-01-20 20:00:00.000\"",
                         "2.endDate=\"2027-01-20 21:30:00.000\"",
                         "2.status=2",
                         "2.roomNumber=\"600\"",
                         "2.preId=\"p1\"",
                         "2.roomId=\"r1\"",
                         "2.locked=true",
                         "2.videoRecord=false",
                         "2.remindTime=30",
                         "2.guestCount=3",
                         "2.creatorName=\"Li\"",
                         "2.source=4" };
    // A begin of 0 counts as no time and leaves the field blank, whereas an end that is missing
    // becomes "-1". The switches read false when absent, although a new record has them on.
    QTest::newRow("details: begin 0 and no end")
        << "details" << QByteArray(R"({"code":0,"data":{"beginDate":0}})") << kDetailsMissing;
    // With a code other than 0 the data is not read at all: the subject stays empty, and even the
    // "-1" for a missing end does not appear.
    QTest::newRow("details: code 5")
        << "details" << QByteArray(R"({"code":5,"errorMessage":"gone","data":{"subject":"x"}})")
        << QStringList { "0=5", "1=\"gone\"" };
    // The service may leave the code out: it is passed on as 0.
    QTest::newRow("details: no code reads 0")
        << "details" << QByteArray(R"({"data":{"roomNumber":"7"}})")
        << kDetailsMissing + QStringList { "2.roomNumber=\"7\"" };
    // Create differs from details and share link here: its ids are passed on whatever the code is.
    QTest::newRow("create: code 7 still carries its data")
        << "create"
        << QByteArray(R"({"code":7,"data":{"preId":"p1","roomId":"r1","roomNumber":600}})")
        << QStringList { "0=7", "1=\"p1\"", "2=\"r1\"", "3=\"600\"" };
    QTest::newRow("update: message")
        << "update" << QByteArray(R"({"code":1,"errorMessage":"late"})")
        << QStringList { "0=1", "1=\"late\"" };
    QTest::newRow("cancel: no code")
        << "cancel" << QByteArray(R"({"errorMessage":"ok"})") << QStringList { "1=\"ok\"" };
    // On success argument 1 carries the link, so the message "m" is not seen. An end of 0 reads as
    // "-1", and the detail text in the reply is ignored.
    QTest::newRow("share link: code 0, end 0")
        << "shareLink"
        << QByteArray(R"({"code":0,"errorMessage":"m","data":{"linkUrl":"https://l.test/r1",)"
                      R"("creator":"u1","creatorName":"Li","subject":"Launch","roomNumber":600,)"
                      R"("roomId":"r1","beginDate":1800446400000,"endDate":0,"detail":"no"}})")
        << QStringList { "1=\"https://l.test/r1\"",
                         "2.creator=\"u1\"",
                         "2.creatorName=\"Li\"",
                         "2.subject=\"Launch\"",
                         "2.roomNumber=\"600\"",
                         "2.roomId=\"r1\"",
                         "2.beginDate=\"2027-01-20 20:00:00.000\"",
                         "2.endDate=\"-1\"" };
    QTest::newRow("share link: code 8")
        << "shareLink" << QByteArray(R"({"code":8,"data":{"linkUrl":"l","subject":"x"}})")
        << QStringList { "0=8" };
    // The message is passed on with any code, the picture only with code 0, as the next row shows.
    QTest::newRow("QR code: code 0")
        << "qrCode" << QByteArray(R"({"code":0,"errorMessage":"m","data":{"imageUrl":"q.png"}})")
        << QStringList { "1=\"m\"", "2=\"q.png\"" };
    QTest::newRow("QR code: code 3 has no picture")
        << "qrCode" << QByteArray(R"({"code":3,"errorMessage":"m","data":{"imageUrl":"q.png"}})")
        << QStringList { "0=3", "1=\"m\"" };
    // Stands in for the picture in both photo fields, whether the reply gives an empty picture or
    // none.
    const QString head = QStringLiteral("Resources/images/FriendDetail/defaultHead.png");
    QTest::newRow("members: three in order, one without a picture")
        << "members"
        << QByteArray(R"({"code":0,"data":{"members":[{"userId":"u1","nickName":"A","picture":""},)"
                      R"({"userId":"u2","nickName":"B"},{"userId":"u3","nickName":"C"}]}})")
        << QStringList { "1.size=3",
                         "1.[0].userId=\"u1\"",
                         "1.[0].nickName=\"A\"",
                         "1.[0].photoName=\"" + head + "\"",
                         "1.[0].photoPath=\"" + head + "\"",
                         "1.[1].userId=\"u2\"",
                         "1.[1].nickName=\"B\"",
                         "1.[1].photoName=\"" + head + "\"",
                         "1.[1].photoPath=\"" + head + "\"",
                         "1.[2].userId=\"u3\"",
                         "1.[2].nickName=\"C\"",
                         "1.[2].photoName=\"" + head + "\"",
                         "1.[2].photoPath=\"" + head + "\"" };
    QTest::newRow("members: code 2")
        << "members" << QByteArray(R"({"code":2,"data":{"members":[{"userId":"u1"}]}})")
        << QStringList { "0=2", "1.size=0" };
    // Only roomId and status are taken over. The reply's type 1, roomType 3 and mode 5 are there
    // to show that the last three arguments stay 2, 0 and 0 regardless.
    QTest::newRow("link information: code 0")
        << "linkInfo"
        << QByteArray(R"({"code":0,"data":{"roomId":"abc","status":4,"type":1,"roomType":3,)"
                      R"("mode":5}})")
        << QStringList { "1=\"abc\"", "2=4" };
    QTest::newRow("link information: code 3")
        << "linkInfo" << QByteArray(R"({"code":3,"data":{"roomId":"abc","status":4}})")
        << QStringList { "0=3" };
}

// The reply has to be scripted before run starts the call. From there the signal's arguments go
// straight to expect.
void TestLiveBooking::replies()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, expected);
    const LiveOperation op = liveOperations().value(operation);
    script(op.key, FakeReply::json(reply));
    expect(op, run(op.start, op.signal), expected);
}

void TestLiveBooking::failureForms_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<FakeReply>("reply");

    // A fully valid answer with code 0, so that in the first three rows only the status or the
    // header can be the cause of the failure.
    const QByteArray answer = R"({"code":0,"errorMessage":"m","data":{"roomId":"r1"}})";
    // A code of the wrong type fails the call, although a reply with no code at all reads as 0.
    const QList<QPair<QByteArray, FakeReply>> replies {
        { "status 500", FakeReply::json(answer).setStatus(500) },
        { "status 480", FakeReply::json(answer).setStatus(480) },
        { "login expired",
          FakeReply::json(answer).addHeader(CommonFun::getLoginFlagHeaderName().toLatin1(),
                                            "true") },
        { "not JSON", FakeReply().setBody("busy") },
        { "a code of the wrong type", FakeReply::json(R"({"code":[0]})") },
        { "dropped", FakeReply::drop() },
    };
    // Crosses every operation with every reply: 8 operations and 6 replies make 48 rows.
    for (const QString &operation : liveOperations().keys())
        for (const auto &reply : replies)
            QTest::addRow("%s: %s", qPrintable(operation), reply.first.constData())
                << operation << reply.second;
}

// The session's own (scaled) time-out ends a stalled request: waited for in a
// test of its own at a small scale.
void TestLiveBooking::stalledRequestsFail_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<FakeReply>("reply");
    // One operation is enough, as each stalled row has to sit through the time-out.
    QTest::newRow("linkInfo: stall") << "linkInfo" << FakeReply::stall();
}

// QFETCH finds values by column name in the current row, so the shared body works as long as this
// test's data has the same "operation" and "reply" columns.
void TestLiveBooking::stalledRequestsFail()
{
    failureForms();
}

// Each failure must end in the operation's usual signal with code -1 and all else blank. The "m"
// and "r1" of the otherwise valid answer must not come through.
void TestLiveBooking::failureForms()
{
    QFETCH(QString, operation);
    QFETCH(FakeReply, reply);
    const LiveOperation op = liveOperations().value(operation);
    script(op.key, reply);
    // Link information keeps its fixed 2, 0 and 0 in every outcome.
    expect(op, run(op.start, op.signal), { "0=-1" });
}

void TestLiveBooking::hostileValues_data()
{
    // Every place the readers read, given a value of the wrong type, reads as
    // if the key were missing.
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("value");

    // Numbers are not in this list because the text fields accept them: a roomNumber of 600 reads
    // as "600".
    const QList<QByteArray> notText { "{}", "[]", "[1]", R"({"a":"b"})" };
    // The lists build on each other: 4 values for text, 7 for numbers, 9 for times and 6 for
    // flags. 1e300 is valid JSON and a number, but far outside any integer range.
    const QList<QByteArray> notNumber = notText + QList<QByteArray> { R"("x")", "1e300", "-1e300" };
    // For a time, 0 and negative values count as missing too, although they have the right type.
    const QList<QByteArray> notTime = notNumber + QList<QByteArray> { "-5", "0" };
    const QList<QByteArray> notFlag = notText + QList<QByteArray> { R"("x")", R"("true")" };
    // Adds one row for each pair of key and value. Five text keys of the share reader with 4
    // values give 20 rows, for example, and its two times with 9 values give 18.
    const auto rows = [&](const QString &reader, const QList<QByteArray> &keys,
                          const QList<QByteArray> &values) {
        for (const QByteArray &key : keys)
            for (const QByteArray &value : values)
                QTest::addRow("%s %s=%s", qPrintable(reader), key.constData(), value.constData())
                    << reader << key << value;
    };
    rows("details",
         { "creator", "subject", "detail", "roomNumber", "preId", "roomId", "creatorName" },
         notText);
    rows("details", { "status", "remindTime", "guestCount", "source" }, notNumber);
    rows("details", { "beginDate", "endDate" }, notTime);
    rows("details", { "locked", "sendMsgEnable", "videoRecord", "rewardEnable" }, notFlag);
    rows("share", { "creator", "creatorName", "subject", "roomNumber", "roomId" }, notText);
    rows("share", { "beginDate", "endDate" }, notTime);
}

// Calls the readers directly, without a request. The result for a wrong value is compared with the
// result for the same data without the key, so no default has to be written out here: an endDate
// of "x" must give whatever a missing endDate gives.
void TestLiveBooking::hostileValues()
{
    QFETCH(QString, reader);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    // Holds usable values for some of the keys, so the other fields have something to lose if one
    // bad value upset the whole record.
    const QByteArray base = R"({"subject":"s","roomId":"r1","locked":true,"status":2,)"
                            R"("beginDate":1800446400000,"endDate":1800451800000})";
    Json::Value data;
    Json::Value missing;
    Json::Value wrong;
    // The wrong value is parsed as a document of its own, so a bare string or number must be
    // accepted as the root.
    QVERIFY(JsonAccess::parse(base, &data) && JsonAccess::parse(base, &missing)
            && JsonAccess::parse(value, &wrong));
    data[key.toStdString()] = wrong;
    // Does nothing for a key that the base lacks, such as creator; the comparison is then with the
    // untouched base.
    missing.removeMember(key.toStdString());
    if (reader == QLatin1String("share"))
        QCOMPARE(RecordKit::dumpOf(AppointReplyReader::liveShareSummary(data)),
                 RecordKit::dumpOf(AppointReplyReader::liveShareSummary(missing)));
    else
        QCOMPARE(RecordKit::dumpOf(AppointReplyReader::liveDetails(data)),
                 RecordKit::dumpOf(AppointReplyReader::liveDetails(missing)));
}

void TestLiveBooking::hostileReplies_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("expected");

    // 1 << 20 is 1048576 characters, enough to show that a long text is neither cut nor refused.
    const QByteArray big(1 << 20, 'y');
    // The element inside the array would be a valid reply, but a root that is not an object counts
    // as a failure, like a body that is not JSON.
    for (const QString &operation : liveOperations().keys())
        QTest::addRow("%s: a root array", qPrintable(operation))
            << operation << QByteArray(R"([{"code":0}])") << QStringList { "0=-1" };
    // The code still counts: data of the wrong type reads like an empty object and does not turn
    // the call into a failure.
    QTest::newRow("details: data as text")
        << "details" << QByteArray(R"({"code":0,"data":"x"})") << kDetailsMissing;
    QTest::newRow("details: times 1e300, -5 and x")
        << "details"
        << QByteArray(R"({"code":0,"data":{"beginDate":1e300,"endDate":-5,"status":"x",)"
                      R"("remindTime":1e300}})")
        << kDetailsMissing;
    // The subject is "a", a NUL and the long run, and must arrive whole. The expected text inserts
    // the NUL as a QChar, since a plain string literal would end there.
    QTest::newRow("details: a 1 MB subject with a NUL")
        << "details" << QByteArray(R"({"code":0,"data":{"subject":"a\u0000)" + big + "\"}}")
        << kDetailsMissing
            + QStringList { QStringLiteral("2.subject=\"a") + QChar(0) + QString::fromLatin1(big)
                            + "\"" };
    QTest::newRow("members: members as an object")
        << "members" << QByteArray(R"({"code":0,"data":{"members":{"userId":"u1"}}})")
        << QStringList { "1.size=0" };
    // Elements that are not objects are skipped instead of becoming empty members.
    QTest::newRow("members: numbers as elements")
        << "members" << QByteArray(R"({"code":0,"data":{"members":[1,2.5,"u",null]}})")
        << QStringList { "1.size=0" };
    // Only the end changes to "-1": the share link reader leaves the switches at their defaults,
    // where the details reader would set them to false.
    QTest::newRow("share link: data as an array")
        << "shareLink" << QByteArray(R"({"code":0,"data":[{"linkUrl":"l"}]})")
        << QStringList { "2.endDate=\"-1\"" };
    // A status sent as the text "4" is not converted and stays 0.
    QTest::newRow("link information: values of the wrong type")
        << "linkInfo" << QByteArray(R"({"code":0,"data":{"roomId":[],"status":"4"}})")
        << QStringList();
    QTest::newRow("link information: data as text")
        << "linkInfo" << QByteArray(R"({"code":0,"data":"abc"})") << QStringList();
    QTest::newRow("create: data as text")
        << "create" << QByteArray(R"({"code":0,"data":"p1"})") << QStringList();
}

// The steps are those of replies. As run accepts just one signal and waits for the client to go,
// each row also shows that a malformed reply still ends the call properly.
void TestLiveBooking::hostileReplies()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, expected);
    const LiveOperation op = liveOperations().value(operation);
    script(op.key, FakeReply::json(reply));
    expect(op, run(op.start, op.signal), expected);
}

void TestLiveBooking::logLines_data()
{
    QTest::addColumn<QString>("operation");
    for (const QString &operation : liveOperations().keys())
        QTest::newRow(qPrintable(operation)) << operation;
}

// Checks the three lines a finished call logs: entry, result and exit of its slot, in that order.
void TestLiveBooking::logLines()
{
    QFETCH(QString, operation);
    const LiveOperation op = liveOperations().value(operation);
    // The password is there only to be masked. In the expected line it stands before roomId
    // although it is sent after it, because the log shows the parsed object, with its keys in
    // alphabetical order.
    script(op.key, FakeReply::json(R"({"code":0,"data":{"roomId":"r1","password":"pw-live-1"}})"));
    QVERIFY(!run(op.start, op.signal).isEmpty());
    const QString logged = m_log.sinceMark();
    // The source line number is matched as any digits, so edits to the client do not break this
    // test.
    const QString location = QStringLiteral("\\[DEBUG\\]\\[live/HttpLiveAppoint:\\d+\\]: ");
    const QString slot = QRegularExpression::escape(op.slot);
    const QRegularExpression entry(location + "entry " + slot + "\n");
    // The literal part is escaped because its parentheses, braces and asterisks would otherwise be
    // read as pattern syntax.
    const QRegularExpression result(
        location + slot
        + QRegularExpression::escape(
            R"(() result={"code":0,"data":{"password":"***","roomId":"r1"}}, httpStatusCode=200)")
        + "\n");
    const QRegularExpression exit(location + "exit " + slot + "\n");
    const QRegularExpressionMatch entryMatch = entry.match(logged);
    const QRegularExpressionMatch resultMatch = result.match(logged);
    const QRegularExpressionMatch exitMatch = exit.match(logged);
    QVERIFY2(entryMatch.hasMatch() && resultMatch.hasMatch() && exitMatch.hasMatch(),
             qPrintable(logged));
    QVERIFY(entryMatch.capturedStart() < resultMatch.capturedStart());
    QVERIFY(resultMatch.capturedStart() < exitMatch.capturedStart());
    // Searches everything logged during the row, so the password must not leak through some other
    // line either.
    QVERIFY(!logged.contains(QStringLiteral("pw-live-1")));
}

void TestLiveBooking::replyTimerEndsWithoutASignal()
{
    // No request arms the timer; fired by hand it only releases the client.
    auto *client = new HttpLiveAppoint;
    ClientSignals signals_(client);
    const ClientWatch watch(client);
    // Calls the slot by name through the meta-object. The client lives in this thread, so the call
    // runs directly, before the next line.
    QMetaObject::invokeMethod(client, "slot_ReplyTimeOut");
    WAIT_VERIFY(watch.allGone());
    // Checked after the client has gone, so a signal sent on its way out would be counted too.
    QCOMPARE(signals_.total(), 0);
    QVERIFY(m_log.sinceMark().contains(
        QStringLiteral("]: enter Function HttpLiveAppoint::slot_ReplyTimeOut.\n")));
}

void TestLiveBooking::resolvesAgainstTheDevService()
{
    // The favorites' window resolves a clicked live link through the demo's
    // service.
    BookingKit::DevService devService;
    QString error;
    // The service is started from the build tree with its sample replies and a directory of its
    // own. On failure its error text becomes the test's message.
    QVERIFY2(devService.start(TestPaths::inBuildTree(DEVSERVICE_PROGRAM),
                              TestPaths::inBuildTree(SAMPLE_REPLIES),
                              TestSupport::makeCaseDir(QStringLiteral("devservice")), &error),
             qPrintable(error));
    // Replaces the type 2 that init has set, and has to come before run, since the address is
    // resolved when the call starts.
    m_environment.setEnvironmentType(0);
    const QList<QVariant> args
        = run([](HttpLiveAppoint *c) { c->getLinkInfo("demo-share"); }, "signal_getLinkInfoFinish");
    QCOMPARE(args, (QList<QVariant> { 0, "demo-live", 1, 2, 0, 0 }));
}

// QCoreApplication supplies the event loop that the requests need, without any GUI. As the
// Q_OBJECT class is declared in a .cpp file, its moc file must be included below, after the class.
TOVANE_TEST_MAIN(TestLiveBooking, QCoreApplication)
#include "tst_live_booking.moc"
