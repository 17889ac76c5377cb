// The contact search against the service stand-in: the request, the users,
// departments and room it reads, the presence rule of the search, the
// service codes and the repeated sends.
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "httptestkit.h"
#include "monitorwatch.h"
#include "org/contactsearchreader.h"
#include "org/httporgfun.h"
#include "orgspies.h"
#include "records/account/loginuserinfo.h"
#include "settings/usersettingdata.h"
#include "testmain.h"

#include <QPointer>

using namespace HttpTestKit;

namespace {

// Expected when a room has no picture, and also when its picture name has a path in it, as "../x"
// does.
const QString kDefaultRoomHead
    = QStringLiteral("Resources/images/CommonCtrls/keim_muchead_max.png");
// Shared by the settings and searchAccount(), so a room picture "h.png" is expected at
// "/data/u1/designHeadImage/h.png".
const QString kDataDir = QStringLiteral("/data/u1");

QUrl searchUrl()
{
    return QUrl(getUrlCenterUserSearch());
}

// Holds either outcome of one search. After signal_searchFinished all fields are filled; after
// another signal only signal, text and sends are, and the rest keep their defaults.
struct Found
{
    QString signal;
    SearchResponseData users;
    int count = 0;
    OrgElementList departments;
    MucData room;
    QString text;
    // Counts all requests logged for the search address, repeats included, so 3 means one send and
    // two repeats.
    int sends = 0;
};

// The same company code and folder as the context gets in initTestCase(), for the test that calls
// the reader without a client.
ContactSearchReader::Account searchAccount()
{
    return { QStringLiteral("C1"), kDataDir };
}

} // namespace

class TestOrgSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void body_data();
    void body();
    void users();
    void presenceRule_data();
    void presenceRule();
    void department();
    void room_data();
    void room();
    void serviceCodes_data();
    void serviceCodes();
    void failures_data();
    void failures();

private:
    // Runs one search to its end and gathers the outcome. It doesn't stop at a failed wait, so a
    // caller may get a partly filled Found while the failure is already recorded.
    Found run(int containOrg = 1, int pageNo = 1, int pageSize = 20);

    Environment m_environment;
    MonitorWatch m_monitor { m_environment.service() };
    // The context is given the addresses of this and m_settings, so both are members and not
    // locals of initTestCase().
    LoginUserInfo m_account;
    UserSettingData m_settings;
};

void TestOrgSearch::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    // This code decides which name a found user shows: a user of "C1" gets its orgName, one of
    // "C2" its companyName.
    m_account.companyCode = QStringLiteral("C1");
    m_settings.strUserDir = kDataDir;
    m_environment.context()->setLoginUserInfo(&m_account);
    m_environment.context()->setUserSettings(&m_settings);
}

void TestOrgSearch::init()
{
    m_environment.setEnvironmentType(2);
    m_environment.service().clearReplies();
    m_monitor.reset();
    m_environment.service().clearLog();
}

void TestOrgSearch::cleanup()
{
    // Qt Test calls cleanup() after each row, even a failed one. The wait for the monitor keeps a
    // late record of this row from landing in the next.
    m_environment.service().releaseGate();
    WAIT_VERIFY(m_monitor.idle());
}

Found TestOrgSearch::run(int containOrg, int pageNo, int pageSize)
{
    QPointer<HttpOrgFun> client = new HttpOrgFun;
    OrgSpies spies(client);
    const ClientWatch watch(client);
    // Spies and watch already exist at this point, so even a signal sent during the call is
    // counted.
    client->fuzzySearchOrg(QStringLiteral("张三"), containOrg, pageNo, pageSize);
    // The checking macros leave with a plain return, which wouldn't compile in a method that
    // returns Found. Inside a lambda the return ends only the lambda; the failure is recorded and
    // run() goes on.
    [&] { WAIT_COMPARE(spies.total(), 1); }();
    [&] { WAIT_VERIFY(watch.allGone()); }();
    [&] { WAIT_COMPARE(liveReplies(), 0); }();
    // Business records are read by the callers right after run(), so the monitor has to be idle
    // first; otherwise an empty list could just mean a record still on its way.
    [&] { WAIT_VERIFY(m_monitor.idle()); }();
    // The same count as at the start, now that everything has settled: a second signal sent
    // meanwhile would show here.
    [&] { QCOMPARE(spies.total(), 1); }();
    Found found;
    found.signal = spies.name();
    const QVariantList arguments = spies.arguments();
    // The argument order is users, count, departments, room and search text; a failure signal has
    // the search text first.
    if (found.signal == QLatin1String("signal_searchFinished")) {
        found.users = qvariant_cast<SearchResponseData>(arguments.at(0));
        found.count = arguments.at(1).toInt();
        found.departments = qvariant_cast<OrgElementList>(arguments.at(2));
        found.room = qvariant_cast<MucData>(arguments.at(3));
        found.text = arguments.at(4).toString();
    } else if (!arguments.isEmpty()) {
        // The guard matters because a failed wait above doesn't end run(), so there may be no
        // arguments to read.
        found.text = arguments.at(0).toString();
    }
    found.sends = m_environment.service().requests(searchUrl().host(), searchUrl().path()).size();
    return found;
}

void TestOrgSearch::body_data()
{
    QTest::addColumn<int>("containOrg");
    QTest::addColumn<QByteArray>("tail");
    // Only 1 is sent as "true"; the row with 2 shows that containOrg isn't treated as "any nonzero
    // value".
    QTest::newRow("1") << 1 << QByteArray("&containOrg=true&pageNo=2&pageSize=30");
    QTest::newRow("0") << 0 << QByteArray("&containOrg=false&pageNo=2&pageSize=30");
    QTest::newRow("2") << 2 << QByteArray("&containOrg=false&pageNo=2&pageSize=30");
}

void TestOrgSearch::body()
{
    QFETCH(int, containOrg);
    QFETCH(QByteArray, tail);
    // A reply with code 0 and no data at all still ends in signal_searchFinished.
    m_environment.service().setReply(searchUrl().host(), searchUrl().path(),
                                     FakeReply::json(R"({"code":0})"));
    const Found found = run(containOrg, 2, 30);
    QCOMPARE(found.signal, QStringLiteral("signal_searchFinished"));
    QCOMPARE(found.text, QStringLiteral("张三"));
    const FakeRequest request
        = m_environment.service().requests(searchUrl().host(), searchUrl().path()).first();
    // The text goes out as percent-encoded UTF-8, three bytes a character: E5 BC A0 and E4 B8 89.
    QCOMPARE(request.body, "searchText=%E5%BC%A0%E4%B8%89" + tail);
    // The presence query sends "PcClient" here; the search must not.
    QVERIFY(request.header("User-Agent") != "PcClient");
    const QList<QJsonObject> none = m_monitor.businessErrors();
    QVERIFY(none.isEmpty());
}

void TestOrgSearch::users()
{
    // The first user lacks userId and nickName, the second is from another company and has no
    // photo, and the third has little more than a photo name with a path in it.
    m_environment.service().setReply(searchUrl().host(), searchUrl().path(), FakeReply::json(R"({
        "code": 0,
        "data": {"count": 41, "userList": [
            {"userId": "", "employeeCode": "E1", "nickName": "", "companyCode": "C1",
             "orgName": "Dev", "companyName": "Home Co", "photoName": "p1", "honorLevel": 3,
             "spelling": "e1", "duty": "lead", "mobile": "139", "otherPhone": "8",
             "email": "e@x.test", "orgId": "d1", "leaderId": "l1", "leaderName": "Lee",
             "labelObjectId": "lab",
             "presenceList": [{"available": "true", "platform": "android",
                               "resource": "mobile"}]},
            {"userId": "u2", "employeeCode": "E2", "nickName": "Bo", "companyCode": "C2",
             "orgName": "X", "companyName": "Other Co", "photoName": "",
             "presenceList": [{"available": "true", "show": "", "resource": "pc"}]},
            {"userId": "u3", "photoName": "../x"}]}
    })"));
    const Found found = run();
    QCOMPARE(found.signal, QStringLiteral("signal_searchFinished"));
    // The count is the service's own number, not the length of the list: 41 against the 3 users
    // sent.
    QCOMPARE(found.count, 41);
    QCOMPARE(found.users.userCount, 3);
    QCOMPARE(found.users.userList.size(), 3);
    const SearchUserData &first = found.users.userList.at(0);
    // With an empty userId the employee code "E1" takes its place, and it also fills the empty
    // nickName.
    QCOMPARE(first.jid, QStringLiteral("E1"));
    QCOMPARE(first.nickName, QStringLiteral("E1"));
    QCOMPARE(first.account, QStringLiteral("E1"));
    QCOMPARE(first.employeeCode, QStringLiteral("E1"));
    QCOMPARE(first.orgName, QStringLiteral("Dev")); // the logged-in account's company
    QCOMPARE(first.headImagePath, CommonFun::getHeadImagePath(QStringLiteral("p1")));
    QCOMPARE(first.photoName, QStringLiteral("p1"));
    QCOMPARE(first.honorLevel, 3);
    QVERIFY(first.isLoaded);
    // The user has only a phone entry: the pc value stays 0 and android gives 1.
    QCOMPARE(first.pcShowType, 0);
    QCOMPARE(first.mobileType, 1);
    QCOMPARE((QStringList { first.spelling, first.duty, first.mobile, first.otherPhone,
                            first.email, first.orgId, first.leaderId, first.leaderName,
                            first.labelObjectId }),
             (QStringList { "e1", "lead", "139", "8", "e@x.test", "d1", "l1", "Lee", "lab" }));
    const SearchUserData &second = found.users.userList.at(1);
    QCOMPARE(second.jid, QStringLiteral("u2"));
    QCOMPARE(second.nickName, QStringLiteral("Bo"));
    QCOMPARE(second.orgName, QStringLiteral("Other Co"));
    // An empty photoName leads to the default head.
    QCOMPARE(second.headImagePath, kDefaultHead);
    // Each user's presence is its own: the first one's phone is not carried over.
    QCOMPARE(second.pcShowType, 1);
    QCOMPARE(second.mobileType, 0);
    // "../x" isn't turned into a file path but gives the default head too.
    QCOMPARE(found.users.userList.at(2).headImagePath, kDefaultHead);
    // The reply has neither "orgList" nor "room"; both then come back empty and the search still
    // succeeds.
    QVERIFY(found.departments.isEmpty());
    QCOMPARE(found.room.roomJid, QString());
}

void TestOrgSearch::presenceRule_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("pcShowType");
    QTest::addColumn<int>("mobileType");

    // Unlike the other texts, "available" is inserted without quotes, so a row chooses between the
    // JSON string "true" and the JSON value true.
    const auto entry = [](const char *available, const char *show, const char *platform,
                          const char *resource) {
        return QByteArray(R"({"available":)") + available + R"(,"show":")" + show
            + R"(","platform":")" + platform + R"(","resource":")" + resource + R"("})";
    };
    // "away" is first taken and then wiped by the unavailable entry. The order of the entries
    // matters, since a later one can undo an earlier one.
    QTest::newRow("away, then unavailable clears both")
        << "[" + entry("\"true\"", "away", "", "pc") + "," + entry("\"false\"", "", "", "pc")
            + "]"
        << 0 << 0;
    // The unavailable entry is for the pc, yet it also takes back the phone's 1.
    QTest::newRow("phone, then unavailable clears both")
        << "[" + entry("\"true\"", "", "android", "mobile") + ","
            + entry("\"false\"", "", "", "pc") + "]"
        << 0 << 0;
    QTest::newRow("only web") << "[" + entry("\"true\"", "away", "", "web") + "]" << 0 << 0;
    // The "web" entry comes last but doesn't replace the 4 that "dnd" gave.
    QTest::newRow("web ignored") << "[" + entry("\"true\"", "dnd", "", "pc") + ","
            + entry("\"true\"", "away", "", "web") + "]"
                                 << 4 << 0;
    // "Away" isn't matched, so the pc counts as 1, and "IOS" on the phone leaves 0 where "ios"
    // would give 2.
    QTest::newRow("case kept") << "[" + entry("\"true\"", "Away", "IOS", "pc") + ","
            + entry("\"true\"", "", "IOS", "mobile") + "]"
                               << 1 << 0;
    QTest::newRow("tablet") << "[" + entry("\"true\"", "", "ios", "padvirtual") + "]" << 0 << 2;
    // Phone and tablet share the one mobileType, and the phone wins: android gives 1, and the ios
    // tablet after it doesn't make it 2.
    QTest::newRow("phone before tablet") << "[" + entry("\"true\"", "", "android", "virtual") + ","
            + entry("\"true\"", "", "ios", "pad") + "]"
                                         << 0 << 1;
    QTest::newRow("JSON true") << "[" + entry("true", "xa", "", "pc") + "]" << 3 << 0;
    // "yes" counts as not available, so "chat" has no effect.
    QTest::newRow("anything but true") << "[" + entry("\"yes\"", "chat", "", "pc") + "]" << 0
                                       << 0;
}

void TestOrgSearch::presenceRule()
{
    QFETCH(QByteArray, list);
    QFETCH(int, pcShowType);
    QFETCH(int, mobileType);
    // The text has no "code" and is still read as a success. The row's list becomes the
    // presenceList of a single user.
    const ContactSearchReader::Result result = ContactSearchReader::read(
        R"({"data":{"userList":[{"userId":"u","presenceList":)" + list + "}]}}", searchAccount());
    QVERIFY2(result.ok, qPrintable(result.error));
    // Checked first, since at(0) below needs one user in the list.
    QCOMPARE(result.users.userList.size(), 1);
    QCOMPARE(result.users.userList.at(0).pcShowType, pcShowType);
    QCOMPARE(result.users.userList.at(0).mobileType, mobileType);
}

void TestOrgSearch::department()
{
    m_environment.service().setReply(
        searchUrl().host(), searchUrl().path(),
        FakeReply::json(R"({"code":0,"data":{"orgList":[{"orgId":"d1","orgName":"研发部",
            "fullName":"总部/研发部","parentOrgId":"p1"}]}})"));
    const Found found = run();
    QCOMPARE(found.departments.size(), 1);
    const OrgElement &department = found.departments.at(0);
    QCOMPARE(department.elementId, QStringLiteral("d1"));
    QCOMPARE(department.name, QStringLiteral("研发部"));
    QCOMPARE(department.fullName, QStringLiteral("总部/研发部"));
    QCOMPARE(department.parentId, QStringLiteral("p1"));
    QCOMPARE(department.spelling, QStringLiteral("yan")); // the first character's syllable
    QVERIFY(!department.isEmployee);
    // The reply has no member for this, so -1 is the value of a department found by search.
    QCOMPARE(department.authType, -1);
}

void TestOrgSearch::room_data()
{
    QTest::addColumn<QByteArray>("members");
    QTest::addColumn<bool>("isActive");
    QTest::addColumn<int>("classify");
    QTest::addColumn<QString>("headImage");

    // A room is active only while neither flag is set; the next two rows set one each.
    QTest::newRow("active") << QByteArray(R"("autoDismissed":false,"dismissed":false,"roomType":1)")
                            << true << 1 << kDefaultRoomHead;
    QTest::newRow("dismissed") << QByteArray(R"("autoDismissed":false,"dismissed":true)") << false
                               << 0 << kDefaultRoomHead;
    // The flag comes as the number 1 and still reads as true. The room type is kept for a
    // dismissed room.
    QTest::newRow("dismissed by itself") << QByteArray(R"("autoDismissed":1,"roomType":2)")
                                         << false << 2 << kDefaultRoomHead;
    // Type 7 isn't taken over and reads as 0, the same as a missing type. Both flags are absent,
    // which leaves the room active.
    QTest::newRow("room type 7") << QByteArray(R"("roomType":7)") << true << 0
                                 << kDefaultRoomHead;
    QTest::newRow("plain picture") << QByteArray(R"("img":"h.png")") << true << 0
                                   << kDataDir + "/designHeadImage/h.png";
    // The same rule as for a user's photo: a name with a path in it gives the default picture.
    QTest::newRow("picture outside") << QByteArray(R"("img":"../x")") << true << 0
                                     << kDefaultRoomHead;
}

void TestOrgSearch::room()
{
    QFETCH(QByteArray, members);
    QFETCH(bool, isActive);
    QFETCH(int, classify);
    QFETCH(QString, headImage);
    // The row's members follow a trailing comma, so a row must bring at least one member or the
    // text is no valid JSON.
    const QByteArray body = R"({"code":0,"data":{"room":{"roomId":"r1","subject":"研发","notes":"Ops",
        "createDate":"2024","owner":"o1","creator":"c1","userCount":12,"maxUsers":500,
        "subOwner":["s1","s2"],"roomNo":"77","roomNoEnable":true,"qrEnable":true,)"
        + members + "}}}";
    m_environment.service().setReply(searchUrl().host(), searchUrl().path(),
                                     FakeReply::json(body));
    const Found found = run();
    QCOMPARE(found.signal, QStringLiteral("signal_searchFinished"));
    const MucData &room = found.room;
    QCOMPARE(room.isExist, isActive);
    QCOMPARE(int(room.classify), classify);
    QCOMPARE(room.headImage, headImage);
    QCOMPARE(room.roomJid, QStringLiteral("r1"));
    QCOMPARE(room.roomName, QStringLiteral("研发"));
    // A room name is spelled out in full, "yanfa", where the department name gives only its first
    // syllable, "yan".
    QCOMPARE(room.namePY, QStringLiteral("yanfa"));
    QCOMPARE(room.roomRemarks, QStringLiteral("Ops"));
    // Latin text is put in lower case: "Ops" becomes "ops".
    QCOMPARE(room.roomRemarksPY, QStringLiteral("ops"));
    // The names cross over: the reply's "owner" becomes managerJid, and its "creator" becomes
    // ownerJid.
    QCOMPARE(room.managerJid, QStringLiteral("o1"));
    QCOMPARE(room.ownerJid, QStringLiteral("c1"));
    // userCount arrives as the number 12 and is kept as text, while maxUsers stays a number.
    QCOMPARE(room.memberCount, QStringLiteral("12"));
    QCOMPARE(room.maxUsers, 500);
    QCOMPARE(room.subOwners, (QStringList { "s1", "s2" }));
    QCOMPARE(room.roomnumber, QStringLiteral("77"));
    QVERIFY(room.isnumsearchable && room.isOpenBarCode);
}

void TestOrgSearch::serviceCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("tag");
    QTest::newRow("-1215") << -1215 << "lumex-search-20001";
    QTest::newRow("-1216") << -1216 << "lumex-search-20002";
    QTest::newRow("-1217") << -1217 << "lumex-search-20003";
    // A code without a tag fails the search in the same way but writes no business record.
    QTest::newRow("5") << 5 << QString();
}

void TestOrgSearch::serviceCodes()
{
    QFETCH(int, code);
    QFETCH(QString, tag);
    // The reply is filled with a user, a department and a room, so the failure must come from the
    // code and not from missing data.
    const QByteArray body = QStringLiteral(R"({"code":%1,"data":{"count":9,
        "userList":[{"userId":"u"}],"orgList":[{"orgId":"d"}],"room":{"roomId":"r"}}})")
                                .arg(code)
                                .toUtf8();
    m_environment.service().setReply(searchUrl().host(), searchUrl().path(),
                                     FakeReply::json(body));
    const Found found = run();
    // A refusal is no empty result: the failure, with its tag reported.
    QCOMPARE(found.signal, QStringLiteral("signal_fuzzySearchFail"));
    const QList<QJsonObject> errors = m_monitor.businessErrors();
    // One record for a tagged code, none for code 5; the size is compared before at(0) is used
    // below.
    QCOMPARE(errors.size(), tag.isEmpty() ? 0 : 1);
    if (!tag.isEmpty()) {
        QCOMPARE(errors.at(0).value("errorCode").toString(), tag);
        // The record carries the whole reply body, unshortened.
        QCOMPARE(errors.at(0).value("errorDetail").toString(), QString::fromUtf8(body));
        QCOMPARE(errors.at(0).value("module").toString(), QStringLiteral("search"));
        QCOMPARE(errors.at(0).value("activityName").toString(),
                 QStringLiteral("Searchforacontactororganization"));
    }
}

void TestOrgSearch::failures_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<int>("sends");
    // Rows with 3 are sent once and repeated twice: here the server failed or no whole reply came.
    // Rows with 1 got an answer that a repeat isn't expected to change.
    QTest::newRow("500") << FakeReply().setStatus(500) << 3;
    QTest::newRow("302") << FakeReply().setStatus(302) << 3;
    QTest::newRow("stalled") << FakeReply::stall() << 3;
    QTest::newRow("cut short") << FakeReply::truncated(R"({"code":0,"data":{}})") << 3;
    // Status 480 is an error like 500 but isn't sent again.
    QTest::newRow("480") << FakeReply().setStatus(480) << 1;
    QTest::newRow("not JSON") << FakeReply().setBody("oops") << 1;
    QTest::newRow("data not an object") << FakeReply::json(R"({"code":0,"data":[]})") << 1;
    QTest::newRow("room not an object") << FakeReply::json(R"({"data":{"room":"r"}})") << 1;
    // One wrong item in "subOwner" fails the whole reply; it isn't just left out.
    QTest::newRow("sub-owner not a text") << FakeReply::json(R"({"data":{"room":{"subOwner":[1]}}})")
                                          << 1;
}

void TestOrgSearch::failures()
{
    QFETCH(FakeReply, reply);
    QFETCH(int, sends);
    m_environment.service().setReply(searchUrl().host(), searchUrl().path(), reply);
    // None of these values equals a default of run() (1, 1 and 20), so a repeat that lost the
    // caller's values would show in its body.
    const Found found = run(0, 4, 15);
    QCOMPARE(found.signal, QStringLiteral("signal_fuzzySearchFail"));
    // The failure hands back the text searched for, where the presence query's failure signal has
    // an empty one.
    QCOMPARE(found.text, QStringLiteral("张三"));
    QCOMPARE(found.sends, sends);
    // Every send asks what the caller asked.
    for (const FakeRequest &request :
         m_environment.service().requests(searchUrl().host(), searchUrl().path()))
        QCOMPARE(request.body,
                 QByteArray("searchText=%E5%BC%A0%E4%B8%89&containOrg=false&pageNo=4&pageSize=15"));
}

TOVANE_TEST_MAIN(TestOrgSearch, QCoreApplication)
#include "tst_org_search.moc"
