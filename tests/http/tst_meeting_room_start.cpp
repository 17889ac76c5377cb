// Starting a booked meeting's room against the service stand-in: the body
// with the client's description, the two log lines without the room key, the
// room read from the reply (hostile ones included), the failure codes, and
// one signal per call before the client goes.
#include "bookingkit.h"
#include "clientsignals.h"
#include "clientwatch.h"
#include "constants/liveapimap.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "httptestkit.h"
#include "live/httpmeetingappoint.h"
#include "live/meetingroomreader.h"
#include "logprobe.h"
#include "records/account/loginuserinfo.h"
#include "settings/usersettingdata.h"
#include "testmain.h"
#include "testpaths.h"
#include "json/jsonaccess.h"

#include <QSettings>

using namespace HttpTestKit;

namespace {

// Both script() and the request checks look the address up through this one key, so the scripted
// route and the inspected route cannot drift apart.
const QString kPremeetingKey = QStringLiteral("MEETING_START_PREMEETING_ROOM");

// What one start came to: the signal's arguments, taken on a direct
// connection as the program's receivers take them.
struct StartOutcome
{
    // Stays 0 if the signal never comes, and start() turns it negative when the client emitted
    // anything but one finish signal. Tests check it for 1 before the rest, because code also
    // begins at 0, the value of an opened room. The underscore is needed since Qt defines
    // "signals" as a macro.
    int signals_ = 0;
    int code = 0;
    QString message;
    CMultiMeeingInfo room;
};

// Dumps the room and a default room, and holds what differs between them against the expected
// "field=value" entries. An empty result means a match, so a field that a row does not list must
// still have its default value.
QString differences(const CMultiMeeingInfo &room, const QStringList &expected)
{
    return RecordKit::differences(RecordKit::dumpOf(room), RecordKit::dumpOf(CMultiMeeingInfo()),
                                  expected);
}

} // namespace

// Each test scripts a reply, makes one call through start() and compares the outcome; only
// hostileValues() goes straight to the reader. Qt Test runs the private slots in the order they
// are declared, which is what keeps the dev service test at the end.
class TestMeetingRoomStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void requestBodyAndLog();
    // Qt Test calls the slot ending in _data first, then runs the slot of the same name once for
    // each row it added.
    void replies_data();
    void replies();
    void stalledRequestsFail_data();
    void stalledRequestsFail();
    void hostileValues_data();
    void hostileValues();
    void hostileReplies_data();
    void hostileReplies();
    // Last: the process then speaks to the dev service.
    void startsAgainstTheDevService();

private:
    void script(const FakeReply &reply)
    {
        const QUrl url(getLiveApiUrl(kPremeetingKey));
        m_environment.service().setReply(url.host(), url.path(), reply);
    }
    // Makes one call and waits for it to end completely. Nothing here deletes the client: it has
    // to go by itself, and a client that stays fails the wait on the watch.
    StartOutcome start(const QString &meetingId = QStringLiteral("m1"),
                       const QString &roomKey = QStringLiteral("k1"), bool force = true)
    {
        StartOutcome outcome;
        auto *client = new HttpMeetingAppoint;
        ClientSignals signals_(client);
        // Connected before the call, so a result emitted from inside startPreMeetingRoom() would
        // be counted too. The lambda writes to a local by reference, so no signal may arrive after
        // start() has returned.
        connect(client, &HttpMeetingAppoint::signal_startPreMeetingRoomFinish, this,
                [&outcome](int code, QString message, CMultiMeeingInfo room) {
                    ++outcome.signals_;
                    outcome.code = code;
                    outcome.message = message;
                    outcome.room = room;
                });
        client->startPreMeetingRoom(meetingId, roomKey, force);
        // The watch takes the pointer after the call, so the client must still exist when
        // startPreMeetingRoom() returns.
        const ClientWatch watch(client);
        // Check macros in the style of Qt Test leave with a bare return, which would not compile
        // in a function returning StartOutcome, hence the void lambda. A failed wait ends only the
        // lambda; start() still returns what it has collected.
        [&] {
            WAIT_COMPARE(signals_.total(), 1);
            WAIT_VERIFY(watch.allGone());
            WAIT_COMPARE(liveReplies(), 0);
        }();
        // Catches a second signal and a wrong one alike. Two signals give -2, so the caller's
        // comparison with 1 fails and prints how many there were.
        if (signals_.emitted() != QStringList { "signal_startPreMeetingRoomFinish" })
            outcome.signals_ = -signals_.total();
        return outcome;
    }

    Environment m_environment;
    LogProbe m_log;
    // The context is given the addresses of this record and the settings below, so they are
    // members that last through all tests, not locals of initTestCase().
    LoginUserInfo m_user;
    UserSettingData m_settings;
};

// Runs once, before the first test. The user id and the network values stored here are the ones
// requestBodyAndLog() expects to find in the log and in the body.
void TestMeetingRoomStart::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_environment.setEnvironmentType(2);
    const QString dir = TestSupport::makeCaseDir(QStringLiteral("roomstart"));
    // The program writes this file and the probe reads it, so both must be given the same path.
    startLog(m_environment.context(), dir + QStringLiteral("/Debug.log"));
    m_log.setPath(dir + QStringLiteral("/Debug.log"));

    m_user.userId = QStringLiteral("u-42");
    m_environment.context()->setLoginUserInfo(&m_user);
    m_settings.strNewConfigIni = dir + QStringLiteral("/u-42/newConfig.ini");
    QSettings ini(m_settings.strNewConfigIni, QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    ini.setValue(QStringLiteral("CurrentNetwork/NetworkType"), QStringLiteral("wired"));
    // The space and the plus are there for the form encoding: a plus sent bare would decode to a
    // space, so it has to travel as %2B.
    ini.setValue(QStringLiteral("CurrentNetwork/NetworkName"), QStringLiteral("Office LAN+5"));
    // Writes the file now and not when the object is destroyed, so that status() can report a
    // failed write before a test depends on the values.
    ini.sync();
    QCOMPARE(ini.status(), QSettings::NoError);
    m_environment.context()->setUserSettings(&m_settings);
}

// Runs before each row of each test. The id is set after the holder is cleared and comes back as
// the imAuthId cookie, and the mark limits sinceMark() to what the current row logs.
void TestMeetingRoomStart::init()
{
    m_environment.setEnvironmentType(2);
    m_environment.holder()->clear();
    m_environment.holder()->setAuthId(QStringLiteral("auth-rs"));
    m_environment.service().clearReplies();
    m_environment.service().clearLog();
    m_log.mark();
}

void TestMeetingRoomStart::cleanup()
{
    m_environment.service().releaseGate();
}

// The id and the key hold a space, a plus and a slash, which show whether the values are escaped.
// The force argument is false, the opposite of the default in start(), so a fixed "true" in the
// body would be noticed.
void TestMeetingRoomStart::requestBodyAndLog()
{
    script(FakeReply::json(R"({"code":0,"data":{}})"));
    const StartOutcome outcome = start(QStringLiteral("m 1"), QStringLiteral("k+ey/1"), false);
    QCOMPARE(outcome.signals_, 1);

    const QUrl url(getLiveApiUrl(kPremeetingKey));
    const QList<FakeRequest> requests = m_environment.service().requests(url.host(), url.path());
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).method, QByteArray("POST"));
    QCOMPARE(requests.at(0).header("Content-Type"),
             QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(requests.at(0).cookie("imAuthId"), QByteArray("auth-rs"));

    // The ten pairs in order, as a form decoder reads them.
    const QByteArray body = requests.at(0).body;
    QStringList names;
    QStringList values;
    // Splits at the first equals sign; a position of -1 (none) or 0 (no name) fails. The plus
    // signs become spaces before the percent decoding: in the other order "LAN%2B5" would first
    // turn into "LAN+5" and then wrongly into "LAN 5".
    for (const QByteArray &pair : body.split('&')) {
        const int equals = pair.indexOf('=');
        QVERIFY2(equals > 0, body.constData());
        names << QString::fromLatin1(pair.left(equals));
        values << QUrl::fromPercentEncoding(pair.mid(equals + 1).replace('+', ' '));
    }
    QCOMPARE(names,
             (QStringList { "meetingId", "force", "resource", "clientType", "clientOsVersion",
                            "appVersion", "networkType", "networkName", "roomKey", "version" }));
    // The system name and the client version are asked of CommonFun, so the expectation is not
    // tied to one machine or build.
    QCOMPARE(
        values,
        (QStringList { "m 1", "false", "pc", "Windows", CommonFun::getOsName(),
                       CommonFun::getClientVersion(), "wired", "Office LAN+5", "k+ey/1", "1" }));

    // Both lines name the same user; the URL line has no body, the body line
    // no room key.
    const QString logged = m_log.sinceMark();
    // The digits after the class name are matched loosely, so the test does not depend on their
    // value.
    const QString location = QStringLiteral("\\[INFO\\]\\[HttpMeetingAppoint:\\d+\\]: ");
    const QRegularExpression urlLine(
        location + "User: u-42 RequestUrl: " + QRegularExpression::escape(url.toString()) + "\n");
    // The dot does not match a line break, so the whole body must stand on one line. The id is
    // expected in its encoded form, m%201, while the key is replaced by three asterisks.
    const QRegularExpression bodyLine(location + "User: u-42 RequestBody: meetingId=m%201&"
                                      + "force=false&.*&roomKey=\\*\\*\\*&version=1\n");
    QVERIFY2(urlLine.match(logged).hasMatch(), qPrintable(logged));
    QVERIFY2(bodyLine.match(logged).hasMatch(), qPrintable(logged));
    // Searches everything logged since the mark, not just the body line, for the key in its
    // encoded form and then in its plain form.
    QVERIFY(!logged.contains(QStringLiteral("k%2Bey")));
    QVERIFY(!logged.contains(QStringLiteral("k+ey")));
    QVERIFY(logged.contains(QStringLiteral("]: slot_startPreMeetingRoomFinish httpcode = 200\n")));
}

// The room column lists only the fields that differ from a default room, so an empty list stands
// for an untouched record.
void TestMeetingRoomStart::replies_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("room"); // what differs from a default room

    // Some values need more than copying. The number 800 and the speaker 7 become text, and the
    // member objects are merged into one map where a later entry wins: u1 is 1 and then 3, so it
    // ends as 3. The timestamp stands beside roomInfo, not in it.
    const QByteArray full
        = R"({"code":0,"errorMessage":"ok","data":{"timestamp":1799978400500,"roomInfo":{)"
          R"("meetingId":"m1","meetingNumber":800,"roomKey":"k1","creator":"u1","subject":"Plan",)"
          R"("createDate":1799970000000,"lastModifyDate":1799978400000,"dismissed":true,)"
          R"("owner":"u2","locked":true,"type":1,"mode":2,"roomType":3,)"
          R"("members":[{"u1":1},{"u2":2,"u1":3}],"applyingSpeakUsers":["u3"],)"
          R"("speakers":["a","b",7],"memberIds":["u1","u2"],"hosts":["u1"],"talkers":["u2"],)"
          R"("setting":{"watermark":true,"freeTalk":true,"password":"pw"}}}})";
    QTest::newRow("a full room") << FakeReply::json(full) << 0 << "ok"
                                 << QStringList { "meetingId=\"m1\"",
                                                  "meetingNumber=\"800\"",
                                                  "roomKey=\"k1\"",
                                                  "creator=\"u1\"",
                                                  "subject=\"Plan\"",
                                                  "createDate=1799970000000",
                                                  "lastModifyDate=1799978400000",
                                                  "dismissed=true",
                                                  "owner=\"u2\"",
                                                  "members={u1:3,u2:2}",
                                                  "timestamp=1799978400500",
                                                  "locked=true",
                                                  "type=1",
                                                  "mode=2",
                                                  "roomType=3",
                                                  "applyingSpeakUsers=[u3]",
                                                  "speakers=[a,b,7]",
                                                  "memberIds=[u1,u2]",
                                                  "hosts=[u1]",
                                                  "watermark=true",
                                                  "freeTalk=true",
                                                  "talkers=[u2]",
                                                  "password=\"pw\"" };
    // The time is taken from data alone, so the 5 inside roomInfo is ignored and the field stays
    // 0.
    QTest::newRow("a timestamp inside the room only")
        << FakeReply::json(R"({"code":0,"data":{"roomInfo":{"timestamp":5}}})") << 0 << ""
        << QStringList();
    QTest::newRow("no setting") << FakeReply::json(
        R"({"code":0,"data":{"roomInfo":{"meetingId":"m1"}}})")
                                << 0 << "" << QStringList { "meetingId=\"m1\"" };
    // Only a code of 0 opens the room; the service may leave it out (0).
    QTest::newRow("no code") << FakeReply::json(R"({"data":{"roomInfo":{"owner":"u1"}}})") << 0
                             << "" << QStringList { "owner=\"u1\"" };
    // The service's error text is passed on, but the room sent along with it is not.
    QTest::newRow("code 12") << FakeReply::json(
        R"({"code":12,"errorMessage":"full","data":{"roomInfo":{"owner":"u"}}})")
                             << 12 << "full" << QStringList();
    // The body claims code 0 and a message, yet the signal must carry 500 and an empty text: the
    // HTTP status decides first.
    QTest::newRow("HTTP 500, its body not read")
        << FakeReply::json(R"({"code":0,"errorMessage":"m"})").setStatus(500) << 500 << ""
        << QStringList();
    QTest::newRow("HTTP 404") << FakeReply().setStatus(404) << 404 << "" << QStringList();
    QTest::newRow("HTTP 480") << FakeReply::json(R"({"code":0})").setStatus(480) << 480 << ""
                              << QStringList();
    // No reply at all is a failure, never the 0 of an opened room.
    QTest::newRow("dropped") << FakeReply::drop() << -1 << "" << QStringList();
    // The login flag header makes this a failure although both the status and the body report
    // success. The receiver gets 200, which is not 0, and a default room in place of the one sent.
    QTest::newRow("login expired: the status is the code")
        << FakeReply::json(R"({"code":0,"data":{"roomInfo":{"owner":"u"}}})")
               .addHeader(CommonFun::getLoginFlagHeaderName().toLatin1(), "true")
        << 200 << "" << QStringList();
    // A body that cannot be parsed ends in the same -1 as a dropped connection, so it is not
    // mistaken for a code that was left out.
    QTest::newRow("not JSON") << FakeReply().setBody("<html/>") << -1 << "" << QStringList();
    QTest::newRow("empty body") << FakeReply() << -1 << "" << QStringList();
}

// A stalled request, ended by the session's own (scaled) time-out: waited for
// in a test of its own at a small scale.
void TestMeetingRoomStart::stalledRequestsFail_data()
{
    // The columns must keep the names and types used in replies_data(), because replies() fetches
    // them by name for this test as well.
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("room");
    QTest::newRow("stall, ended by the session") << FakeReply::stall() << -1 << "" << QStringList();
}

void TestMeetingRoomStart::stalledRequestsFail()
{
    // Called as a plain function: QFETCH reads the row of the test that is running, here the one
    // from stalledRequestsFail_data().
    replies();
}

void TestMeetingRoomStart::replies()
{
    QFETCH(FakeReply, reply);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QStringList, room);
    script(reply);
    const StartOutcome outcome = start();
    QCOMPARE(outcome.signals_, 1);
    QCOMPARE(outcome.code, code);
    QCOMPARE(outcome.message, message);
    // The local variable hides the helper of the same name, so the call needs the leading colons.
    const QString differences = ::differences(outcome.room, room);
    QVERIFY2(differences.isEmpty(), qPrintable(differences));
    // The helper compares with a default record, so a wrong default would be on both sides and go
    // unseen. These checks use literal values instead. Rows with code 0 and an empty list come
    // through here too.
    if (room.isEmpty()) {
        // The failure record holds no number or flag of its own.
        QCOMPARE(outcome.room.createDate, quint64(0));
        QCOMPARE(outcome.room.timestamp, quint64(0));
        QCOMPARE(outcome.room.type, 0);
        QCOMPARE(outcome.room.watermark, false);
        QCOMPARE(outcome.room.locked, false);
    }
}

void TestMeetingRoomStart::hostileValues_data()
{
    // Every place the reader reads, given a value of the wrong type, reads as
    // if the key were missing.
    QTest::addColumn<QByteArray>("key"); // in the room, "timestamp" in data
    QTest::addColumn<QByteArray>("value");

    // Numbers and flags are not in this list because the reader turns them into text, as with the
    // meeting number 800. The lists below build on it. For times it adds 0, which is simply what a
    // missing time reads as.
    const QList<QByteArray> notText { "{}", "[]", R"({"a":"b"})", "[[1]]" };
    const QList<QByteArray> notNumber = notText + QList<QByteArray> { R"("x")", "1e300" };
    const QList<QByteArray> notTime = notNumber + QList<QByteArray> { "-5", "1.5", "0" };
    const QList<QByteArray> notFlag = notText + QList<QByteArray> { R"("x")" };
    const QList<QByteArray> notList { "{}", R"("a")", "5", "true", R"({"a":1})" };
    // Adds one row for each pair of key and value, named like "createDate=-5". The first call
    // below makes 24 rows from six keys and four values.
    const auto rows = [](const QList<QByteArray> &keys, const QList<QByteArray> &values) {
        for (const QByteArray &key : keys)
            for (const QByteArray &value : values)
                QTest::addRow("%s=%s", key.constData(), value.constData()) << key << value;
    };
    rows({ "meetingId", "meetingNumber", "roomKey", "creator", "subject", "owner" }, notText);
    rows({ "type", "mode", "roomType" }, notNumber);
    rows({ "createDate", "lastModifyDate", "timestamp" }, notTime);
    rows({ "dismissed", "locked" }, notFlag);
    rows({ "members", "applyingSpeakUsers", "speakers", "memberIds", "hosts", "talkers" }, notList);
    // The last value is an array around a proper setting object; the reader must not look inside
    // it.
    rows({ "setting" }, { "[]", R"("x")", "5", R"([{"watermark":true}])" });
    // hostileValues() splits a key at the dot into the object and the member inside it.
    rows({ "setting.watermark", "setting.freeTalk" }, notFlag);
    rows({ "setting.password" }, notText);
}

// Reads two copies of one document without any HTTP: one with the wrong value in place, one with
// the key removed. Equal dumps prove that the bad value was ignored and that it did not disturb
// the neighbouring fields.
void TestMeetingRoomStart::hostileValues()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, value);
    // The fields hold values other than the defaults, so a reader that gave up on the whole room
    // at one bad field would be noticed for most keys, not pass as an empty room.
    const QByteArray base
        = R"({"timestamp":7,"roomInfo":{"meetingId":"m1","type":1,"createDate":9,"locked":true,)"
          R"("members":[{"u1":1}],"speakers":["a"],"setting":{"watermark":true,"password":"p"}}})";
    Json::Value data;
    Json::Value missing;
    Json::Value wrong;
    // The value is often a bare scalar such as 5 or "x", so the parser has to accept those as a
    // root, or the row stops here.
    QVERIFY(JsonAccess::parse(base, &data) && JsonAccess::parse(base, &missing)
            && JsonAccess::parse(value, &wrong));
    const QList<QByteArray> path = key.split('.');
    // These point into the two documents, so the changes below act on them directly. A key that
    // the base lacks, such as owner, is added to the first, and its removal from the second does
    // nothing.
    Json::Value *place = key == "timestamp" ? &data : &data["roomInfo"];
    Json::Value *without = key == "timestamp" ? &missing : &missing["roomInfo"];
    if (path.size() == 2) {
        place = &(*place)[path.first().toStdString()];
        without = &(*without)[path.first().toStdString()];
    }
    (*place)[path.last().toStdString()] = wrong;
    without->removeMember(path.last().toStdString());
    QCOMPARE(RecordKit::dumpOf(MeetingRoomReader::read(data)),
             RecordKit::dumpOf(MeetingRoomReader::read(missing)));
}

// These replies take the whole way through the client, as raw bytes, and there is no column for
// the message.
void TestMeetingRoomStart::hostileReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("room");

    const QByteArray big(1 << 20, 'k');
    QTest::newRow("a root array") << QByteArray(R"([{"code":0}])") << -1 << QStringList();
    QTest::newRow("a code of the wrong type")
        << QByteArray(R"({"code":"0"})") << -1 << QStringList();
    // This is 2 to the power of 32. Cut down to 32 bits it would be 0 and would open the room.
    QTest::newRow("a code beyond an int")
        << QByteArray(R"({"code":4294967296})") << -1 << QStringList();
    // The first value is one below the smallest 32-bit int. Dropping the fraction of 0.5 would
    // give 0, and even 0.0 is refused, since only an integer counts as a code.
    for (const char *code : { "-2147483649", "0.0", "0.5", R"({"v":0})" })
        QTest::addRow("code %s", code)
            << QByteArray(R"({"code":)" + QByteArray(code) + R"(,"data":{"roomInfo":{}}})") << -1
            << QStringList();
    // A null code reads as 0, as a missing one does.
    QTest::newRow("code null") << QByteArray(R"({"code":null,"data":{"roomInfo":{}}})") << 0
                               << QStringList();
    QTest::newRow("data as text") << QByteArray(R"({"code":0,"data":"x"})") << 0 << QStringList();
    // The array is not taken for a room, but the timestamp beside it is still read.
    QTest::newRow("room as an array")
        << QByteArray(R"({"code":0,"data":{"timestamp":3,"roomInfo":[{"owner":"u"}]}})") << 0
        << QStringList { "timestamp=3" };
    QTest::newRow("members as an object")
        << QByteArray(R"({"code":0,"data":{"roomInfo":{"members":{"u1":1}}}})") << 0
        << QStringList();
    // Entries that are not objects are skipped. Within an object a bad number costs only the
    // value: u1 stays in the map with 0.
    QTest::newRow("numbers as members")
        << QByteArray(R"({"code":0,"data":{"roomInfo":{"members":[1,[2],"u",{"u1":"x","u2":2}]}}})")
        << 0 << QStringList { "members={u1:0,u2:2}" };
    // Objects and arrays are dropped from a list of texts, while the flag is kept as the text
    // "true".
    QTest::newRow("objects among the speakers")
        << QByteArray(R"({"code":0,"data":{"roomInfo":{"speakers":[{"a":1},"b",[],true]}}})") << 0
        << QStringList { "speakers=[b,true]" };
    QTest::newRow("times 1e300, -5 and x")
        << QByteArray(R"({"code":0,"data":{"timestamp":1e300,"roomInfo":{"createDate":-5,)"
                      R"("lastModifyDate":"x"}}})")
        << 0 << QStringList();
    QTest::newRow("setting as an array")
        << QByteArray(R"({"code":0,"data":{"roomInfo":{"setting":[{"watermark":true}]}}})") << 0
        << QStringList();
    // The key has 1,048,576 characters and must arrive whole. The subject must keep the b behind
    // the NUL, which a conversion through a C string would cut off.
    QTest::newRow("a 1 MB room key and a NUL")
        << QByteArray(R"({"code":0,"data":{"roomInfo":{"roomKey":")" + big
                      + R"(","subject":"a\u0000b"}}})")
        << 0
        << QStringList { "roomKey=\"" + QString::fromLatin1(big) + "\"",
                         QStringLiteral("subject=\"a") + QChar(0) + "b\"" };
}

void TestMeetingRoomStart::hostileReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, code);
    QFETCH(QStringList, room);
    script(FakeReply::json(reply));
    const StartOutcome outcome = start();
    QCOMPARE(outcome.signals_, 1);
    QCOMPARE(outcome.code, code);
    const QString differences = ::differences(outcome.room, room);
    // Cut to 2000 characters because the row with the long room key could otherwise put a megabyte
    // into the failure message.
    QVERIFY2(differences.isEmpty(), qPrintable(differences.left(2000)));
}

// Nothing is scripted here: the replies come from the started service and its sample files. The
// environment type is switched only once the service is running, and after init() has set it to 2.
void TestMeetingRoomStart::startsAgainstTheDevService()
{
    BookingKit::DevService devService;
    QString error;
    QVERIFY2(devService.start(TestPaths::inBuildTree(DEVSERVICE_PROGRAM),
                              TestPaths::inBuildTree(SAMPLE_REPLIES),
                              TestSupport::makeCaseDir(QStringLiteral("devservice")), &error),
             qPrintable(error));
    m_environment.setEnvironmentType(0);
    const StartOutcome outcome
        = start(QStringLiteral("demo-meeting"), QStringLiteral("demo-room-key"));
    QCOMPARE(outcome.signals_, 1);
    QCOMPARE(outcome.code, 0);
    QCOMPARE(outcome.room.meetingId, QStringLiteral("demo-meeting"));
    QCOMPARE(outcome.room.owner, QStringLiteral("10001"));
    QCOMPARE(outcome.room.members,
             (QMap<QString, int> { { "10001", 1 }, { "10002", 2 }, { "10003", 2 } }));
    QCOMPARE(outcome.room.timestamp, quint64(1799978400500));
}

// The class is declared in a source file, so the moc output has to be included after it; without
// that its meta-object would be missing at link time.
TOVANE_TEST_MAIN(TestMeetingRoomStart, QCoreApplication)
#include "tst_meeting_room_start.moc"
