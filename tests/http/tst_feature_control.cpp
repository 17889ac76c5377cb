// The feature-switch client against the service stand-in: what it reads out
// of listCAuth, what it stores, its one result on every path, and the holder
// fetching through it once start-up has installed it.
#include "cfeaturecontrol.h"
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "eventmanager.h"
#include "featureclientfactory.h"
#include "httptestkit.h"
#include "monitorwatch.h"
#include "records/account/loginuserinfo.h"
#include "settings/httpfeaturecontrol.h"
#include "testmain.h"

#include <QPointer>
#include <QSignalSpy>

using namespace HttpTestKit;
using SwitchMap = QMap<QString, QString>;

namespace {

// What a success stores besides the map: the five counts, the live-test
// value and the two watermark flags.
struct Stored
{
    // The members' order is part of the contract: read(), kBefore and the stored lambda in
    // success_data() all fill the struct by position. Six numbers come first, then the two flags,
    // so a member moved or added here has to be moved in each of those lists too.
    qint64 screen, voice, mic, video, bigMeeting, liveTest;
    bool groupWatermark, singleWatermark;

    // Takes a snapshot through the CommonFun getters. The cases call it after a fetch has ended
    // and compare it with the expected row or with kBefore.
    static Stored read()
    {
        return { CommonFun::getScreenPersonLimit(),     CommonFun::getVoicePersonLimit(),
                 CommonFun::getVoiceMicLimit(),         CommonFun::getVideoPersonLimit(),
                 CommonFun::getBigMeetingPersonLimit(), CommonFun::getLiveTestSeconds(),
                 CommonFun::isGroupWatermarkOn(),       CommonFun::isSingleChatWatermarkOn() };
    }
    // Turns the snapshot into a list that can be a test data column and can be compared in one
    // QCOMPARE. Expected and actual values both pass through here, so they have the same order and
    // the same variant types.
    QVariantList values() const
    {
        return { screen, voice, mic, video, bigMeeting, liveTest, groupWatermark, singleWatermark };
    }
};

// The values set before each case, so that "unchanged" shows.
const Stored kBefore { 91, 92, 93, 94, 95, 96, true, true };

// Puts kBefore into the global settings. The six numbers differ from one another, so a value
// stored under the wrong name shows as well. The flags start as true because a success without
// companySetting turns them to false, and a failure must leave them true.
void storeBefore()
{
    CommonFun::setScreenPersonLimit(kBefore.screen);
    CommonFun::setVoicePersonLimit(kBefore.voice);
    CommonFun::setVoiceMicLimit(kBefore.mic);
    CommonFun::setVideoPersonLimit(kBefore.video);
    CommonFun::setBigMeetingPersonLimit(kBefore.bigMeeting);
    CommonFun::setLiveTestSeconds(kBefore.liveTest);
    CommonFun::setGroupWatermarkOn(kBefore.groupWatermark);
    CommonFun::setSingleChatWatermarkOn(kBefore.singleWatermark);
}

// Built anew on each call, so that inProduction() gets the address that holds after it has
// switched the environment type. Keeping the result in a constant would tie every case to one
// environment.
QUrl listUrl()
{
    return QUrl(getUrlCenterCauthListCAuth());
}

} // namespace

// Runs HttpFeatureControl on its own first, through fetch() or by hand, and then through the
// holder of EventManager. Qt Test calls the slots in the order declared here, and that order
// matters at the end: passportHooksLogged() reads the log that the cases before it have written.
// Settings, replies and records are shared by the cases, so init() resets them each time.
class TestFeatureControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void success_data();
    void success();
    void failures_data();
    void failures();
    void loginOverEndsWithoutAResult();
    void request();
    void inProduction();
    void holderFetchesThroughTheClient();
    // Last: it ends the log.
    void passportHooksLogged();

private:
    // One fetch to its result and the client's end: the flag, then the map.
    QPair<bool, SwitchMap> fetch();

    // Has to stay ahead of m_monitor, whose initializer already asks it for the service. Members
    // are built in the order of declaration and destroyed in reverse, so the monitor watch also
    // goes first.
    Environment m_environment;
    MonitorWatch m_monitor { m_environment.service() };
    // A member rather than a local of initTestCase(), because the context is given its address and
    // the cases run after that function has returned.
    LoginUserInfo m_user;
    // Set once in initTestCase() and needed again in passportHooksLogged(), which closes and reads
    // the log at this path.
    QString m_logPath;
};

// Starts the environment before anything else, as the user record and the log both go to its
// context. If the start fails, QVERIFY2 leaves this function and Qt Test runs none of the cases.
void TestFeatureControl::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_environment.context()->setLoginUserInfo(&m_user);
    m_logPath = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
    startLog(m_environment.context(), m_logPath);
}

// Brings the shared state back to one starting point before each data row, not only before each
// test function. The environment type is set again because inProduction() leaves it at 0.
void TestFeatureControl::init()
{
    m_environment.setEnvironmentType(2);
    m_environment.holder()->clear();
    // request() expects this very text in the imAuthId cookie, and passportHooksLogged() checks
    // that it never got into the log. A change here has to be made in both places.
    m_environment.holder()->setAuthId(QStringLiteral("auth-fc"));
    // Needed before every row, since a success overwrites at least the live-test value and the
    // flags. Without it, the next row's unchanged counts could be those of the row before.
    storeBefore();
    m_environment.service().clearReplies();
    m_monitor.reset();
    // request() counts the requests to the list address and expects exactly one, so those of
    // earlier cases must be gone.
    m_environment.service().clearLog();
}

// Waits until the monitor is idle, so that a late sample of this case is not counted in the next
// one, where the checks expect exactly one.
void TestFeatureControl::cleanup()
{
    m_environment.service().releaseGate();
    WAIT_VERIFY(m_monitor.idle());
}

// Connects the spy and the watch before the call, so that neither a result nor the client's end
// can be missed. It then waits for the result, the end of the client, the end of its network
// replies and the last monitor traffic, in that order. Callers can therefore check the stored
// values and the monitor records at once, without waiting themselves.
QPair<bool, SwitchMap> TestFeatureControl::fetch()
{
    // Nothing here deletes the client: it has to go by itself after its result, and the wait on
    // the watch below fails if it stays. The QPointer turns null when that happens, so it must not
    // be dereferenced after the waits.
    QPointer<HttpFeatureControl> client = new HttpFeatureControl;
    QSignalSpy done(client.data(), &HttpFeatureControl::signal_getFeatureListDone);
    const ClientWatch watch(client);
    client->getFeatureList();
    // A check macro that leaves by a plain return does not compile in a function with a return
    // value, so each wait gets a lambda of its own. A failed wait thus ends only its lambda and
    // the lines after it still run, which is why the count is tested again below.
    [&] { WAIT_COMPARE(done.count(), 1); }();
    [&] { WAIT_VERIFY(watch.allGone()); }();
    [&] { WAIT_COMPARE(liveReplies(), 0); }();
    [&] { WAIT_VERIFY(m_monitor.idle()); }();
    // Keeps done.at(0) from being read on an empty list, and also catches a second result. The
    // value returned fits neither kind of row: success() expects true, and failures() expects an
    // empty map.
    if (done.count() != 1)
        return { false, SwitchMap { { "no", "result" } } };
    // The spy keeps copies of the signal's arguments, so they can be read although the client is
    // gone. The first is the flag, the second the map.
    return { done.at(0).at(0).toBool(), done.at(0).at(1).value<SwitchMap>() };
}

// Each row gives a reply body, the switches the signal must carry and the stored values in the
// order of Stored. Numbers from 91 to 95 in the last column mean that the count was left alone.
void TestFeatureControl::success_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<SwitchMap>("switches");
    QTest::addColumn<QVariantList>("stored");

    // Goes through Stored, so that the list holds qint64 and bool variants in the same order as
    // Stored::read().values(). Plain literals put straight into the list would be int variants.
    auto stored = [](qint64 screen, qint64 voice, qint64 mic, qint64 video, qint64 big, qint64 live,
                     bool group, bool single) {
        return Stored { screen, voice, mic, video, big, live, group, single }.values();
    };
    // The number 50 arrives as "50" and the booleans as "true" and "false", while MAIL with null
    // gets no entry. No count is named, so 91 to 95 stay. The live-test value goes from 96 to 0
    // and both flags go to false, because a success resets these when the reply doesn't mention
    // them.
    QTest::newRow("texts of strings, numbers and booleans; null left out") << QByteArray(
        R"({"code":0,"auths":{"WEIBO_TOPIC":"1","PAN_SIZE":50,"VIDEO":true,"MAIL":null,"CALENDAR":"0","PULL_BLACK":false}})")
                                                                           << SwitchMap { { "WEIBO_"
                                                                                            "TOPIC",
                                                                                            "1" },
                                                                                          { "PAN_"
                                                                                            "SIZE",
                                                                                            "50" },
                                                                                          { "VIDEO",
                                                                                            "tru"
                                                                                            "e" },
                                                                                          { "CALEND"
                                                                                            "AR",
                                                                                            "0" },
                                                                                          { "PULL_"
                                                                                            "BLACK",
                                                                                            "fals"
                                                                                            "e" } }
                                                                           << stored(91, 92, 93, 94,
                                                                                     95, 0, false,
                                                                                     false);
    // An absent or null code reads as 0.
    QTest::newRow("no code") << QByteArray(R"({"auths":{"VOIP":"1"}})")
                             << SwitchMap { { "VOIP", "1" } }
                             << stored(91, 92, 93, 94, 95, 0, false, false);
    QTest::newRow("null code") << QByteArray(R"({"code":null,"auths":{"Zo-CALL":1}})")
                               << SwitchMap { { "Zo-CALL", "1" } }
                               << stored(91, 92, 93, 94, 95, 0, false, false);
    // Only the mic count "12" and the big meeting count 500 are stored. The values "0", -3 and
    // "many" leave 92, 91 and 94 in place and do not make the reply fail. The map stays empty,
    // because these names are counts and not switches.
    QTest::newRow("counts above 0 only") << QByteArray(
        R"({"code":0,"auths":{"VOICE_PERSON_SIZE":"0","VOICE_MIC_SIZE":"12","SCREEN_PERSON_SIZE":-3,"VIDEO_PERSON_SIZE":"many","Zo_VIDEO_MEETING_BIG_PERSON_SIZE":500}})")
                                         << SwitchMap()
                                         << stored(91, 92, 12, 94, 500, 0, false, false);
    // The live-test value has no lower bound: -30 is stored as it is, whereas a count of -3 is
    // ignored.
    QTest::newRow("live test negative")
        << QByteArray(R"({"code":0,"auths":{"LIVE_TEST_SECOND":"-30"}})") << SwitchMap()
        << stored(91, 92, 93, 94, 95, -30, false, false);
    // A text that is no number gives 0, the same as a missing entry, and does not keep the earlier
    // 96.
    QTest::newRow("live test not a number")
        << QByteArray(R"({"code":0,"auths":{"LIVE_TEST_SECOND":"soon"}})") << SwitchMap()
        << stored(91, 92, 93, 94, 95, 0, false, false);
    QTest::newRow("watermarks on") << QByteArray(
        R"({"code":0,"auths":{},"companySetting":{"roomWatermarkStatus":1,"singleSessionWatermark":true}})")
                                   << SwitchMap() << stored(91, 92, 93, 94, 95, 0, true, true);
    // Status 2 turns the group watermark on just as 1 does, and the number 0 serves as false for
    // the single-chat flag. The reply has no auths either and is still a success.
    QTest::newRow("watermark status 2, flag 0") << QByteArray(
        R"({"code":0,"companySetting":{"roomWatermarkStatus":2,"singleSessionWatermark":0}})")
                                                << SwitchMap()
                                                << stored(91, 92, 93, 94, 95, 0, true, false);
    // A bare code of 0 is a full success with an empty map: the counts stay, but the live-test
    // value and the flags are reset.
    QTest::newRow("no auths") << QByteArray(R"({"code":0})") << SwitchMap()
                              << stored(91, 92, 93, 94, 95, 0, false, false);
    // Integers as a boolean or a whole real number.
    QTest::newRow("code 0.0") << QByteArray(R"({"code":0.0,"auths":{"VOIP":"1"}})")
                              << SwitchMap { { "VOIP", "1" } }
                              << stored(91, 92, 93, 94, 95, 0, false, false);
    // The boolean false reads as 0 and so passes. Its counterpart, true, reads as another code and
    // is among the failures.
    QTest::newRow("code false") << QByteArray(R"({"code":false,"auths":{"VOIP":"1"}})")
                                << SwitchMap { { "VOIP", "1" } }
                                << stored(91, 92, 93, 94, 95, 0, false, false);
    QTest::newRow("watermark status true") << QByteArray(
        R"({"code":0,"companySetting":{"roomWatermarkStatus":true}})")
                                           << SwitchMap()
                                           << stored(91, 92, 93, 94, 95, 0, true, false);
    QTest::newRow("watermark status 1.0") << QByteArray(
        R"({"code":0,"companySetting":{"roomWatermarkStatus":1.0}})")
                                          << SwitchMap()
                                          << stored(91, 92, 93, 94, 95, 0, true, false);
    // A whole real number is taken by its value: 0.0 is off and 1.0 is on, while 0.5 makes the
    // whole reply fail.
    QTest::newRow("watermark status 0.0") << QByteArray(
        R"({"code":0,"companySetting":{"roomWatermarkStatus":0.0}})")
                                          << SwitchMap()
                                          << stored(91, 92, 93, 94, 95, 0, false, false);
    // Of the seven names, three end up in the map. LIVE_TEST_SECOND goes to the stored values as
    // 5, and FACE_ID, FEEDBACK and OTHER are dropped without an error.
    QTest::newRow("only the reply's names; unknown ones ignored") << QByteArray(
        R"({"code":0,"auths":{"FACE_ID":"1","FEEDBACK":"1","LIVE_TEST_SECOND":"5","OTHER":"1","MUC_FILE_SIZE":"8","VOICE_CONFERENCE":"1","ZoTV-SCREEN-JOIN":"1"}})")
                                                                  << SwitchMap { { "MUC_FILE_SIZE",
                                                                                   "8" },
                                                                                 { "VOICE_"
                                                                                   "CONFERENCE",
                                                                                   "1" },
                                                                                 { "ZoTV-SCREEN-"
                                                                                   "JOIN",
                                                                                   "1" } }
                                                                  << stored(91, 92, 93, 94, 95, 5,
                                                                            false, false);
}

// The reply is registered by host and path alone, so the query that the client adds does not
// matter here. Flag and map are compared as one pair, then come the stored values. A success must
// leave one monitor sample and no business error.
void TestFeatureControl::success()
{
    QFETCH(QByteArray, body);
    QFETCH(SwitchMap, switches);
    QFETCH(QVariantList, stored);
    m_environment.service().setReply(listUrl().host(), listUrl().path(), FakeReply::json(body));
    QCOMPARE(fetch(), qMakePair(true, switches));
    QCOMPARE(Stored::read().values(), stored);
    QCOMPARE(m_monitor.businessErrors().size(), 0);
    QCOMPARE(m_monitor.samples().size(), 1);
}

void TestFeatureControl::failures_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("businessError");

    // Unlike switches and counts, which may come as texts, the code has to be a number or a
    // boolean: "0" is refused.
    QTest::newRow("code as text") << 200 << QByteArray(R"({"code":"0","auths":{"VOIP":"1"}})")
                                  << true;
    QTest::newRow("other code") << 200 << QByteArray(R"({"code":5,"auths":{"VOIP":"1"}})") << true;
    // A reply without a code of 0 sets nothing.
    QTest::newRow("code true") << 200 << QByteArray(R"({"code":true,"auths":{"VOIP":"1"}})")
                               << true;
    QTest::newRow("code 1.0") << 200 << QByteArray(R"({"code":1.0,"auths":{"VOIP":"1"}})") << true;
    // Not rounded or cut down to 0, which would have made the reply a success.
    QTest::newRow("code 0.5") << 200 << QByteArray(R"({"code":0.5,"auths":{"VOIP":"1"}})") << true;
    QTest::newRow("code an array") << 200 << QByteArray(R"({"code":[0],"auths":{"VOIP":"1"}})")
                                   << true;
    QTest::newRow("not an object") << 200 << QByteArray(R"([{"code":0}])") << true;
    QTest::newRow("auths an array") << 200 << QByteArray(R"({"code":0,"auths":["VOIP"]})") << true;
    // One bad entry fails the whole reply. The mic count "12" beside it is valid, yet failures()
    // expects the stored 93 to remain, so nothing may be stored before every entry has been
    // checked.
    QTest::newRow("switch an object")
        << 200 << QByteArray(R"({"code":0,"auths":{"VOIP":{"on":1},"VOICE_MIC_SIZE":"12"}})")
        << true;
    // The wrong JSON type is an error, whereas a text such as "many" is only ignored for a count.
    QTest::newRow("count an array")
        << 200 << QByteArray(R"({"code":0,"auths":{"VOICE_MIC_SIZE":[12]}})") << true;
    QTest::newRow("companySetting a text")
        << 200 << QByteArray(R"({"code":0,"companySetting":"on"})") << true;
    QTest::newRow("watermark status 0.5")
        << 200 << QByteArray(R"({"code":0,"companySetting":{"roomWatermarkStatus":0.5}})") << true;
    // The status has to be a number or a boolean. The text "1" fails here, though it would do as
    // the value of a switch.
    QTest::newRow("watermark status a text")
        << 200 << QByteArray(R"({"code":0,"companySetting":{"roomWatermarkStatus":"1"}})") << true;
    QTest::newRow("watermark status an object")
        << 200 << QByteArray(R"({"code":0,"companySetting":{"roomWatermarkStatus":{}}})") << true;
    QTest::newRow("not JSON") << 200 << QByteArray("<html>") << true;
    // Without a Location there is nothing to follow, so the 302 itself is the final answer and its
    // status is what the monitor sample shows.
    QTest::newRow("302 without Location") << 302 << QByteArray("moved") << true;
    QTest::newRow("500") << 500 << QByteArray("busy") << true;
}

// Each failure must still give exactly one result, false with an empty map, because fetch() waits
// for one. The monitor then has to hold the business error with the untouched body as its detail.
void TestFeatureControl::failures()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, businessError);
    m_environment.service().setReply(listUrl().host(), listUrl().path(),
                                     FakeReply().setStatus(status).setBody(body));
    QCOMPARE(fetch(), qMakePair(false, SwitchMap()));
    // Nothing stored: a failure keeps what was there.
    QCOMPARE(Stored::read().values(), kBefore.values());
    const QList<QJsonObject> errors = m_monitor.businessErrors();
    // QCOMPARE leaves the function on a mismatch, so errors.at(0) below is read only when there is
    // an entry.
    QCOMPARE(errors.size(), businessError ? 1 : 0);
    if (businessError) {
        QCOMPARE(errors.at(0).value("errorCode").toString(),
                 QStringLiteral("lumex-listCAuth-20001"));
        QCOMPARE(errors.at(0).value("errorDetail").toString(), QString::fromUtf8(body));
        QCOMPARE(errors.at(0).value("module").toString(), QStringLiteral("listCAuth"));
        QCOMPARE(errors.at(0).value("activityName").toString(), QStringLiteral("Functioncontrol"));
    }
    QCOMPARE(m_monitor.samples().size(), 1);
    // The sample carries the HTTP status as text, whatever became of the body: a 200 with a bad
    // code is still recorded as "200".
    QCOMPARE(m_monitor.samples().at(0).status, QString::number(status));
}

// 480: the login is over. The passport hears of it; the fetch ends with no
// result and no business error, and its client goes, so no result can follow.
void TestFeatureControl::loginOverEndsWithoutAResult()
{
    m_environment.service().setReply(listUrl().host(), listUrl().path(),
                                     FakeReply().setStatus(480).setBody("overdue"));
    // Not done through fetch(), which waits for one result and would report its absence as a
    // failure.
    QPointer<HttpFeatureControl> client = new HttpFeatureControl;
    QSignalSpy done(client.data(), &HttpFeatureControl::signal_getFeatureListDone);
    const ClientWatch watch(client);
    client->getFeatureList();
    // The client's end is the event to wait for. Only after it is a count of 0 final; checked
    // earlier, it would merely say that no result had come yet.
    WAIT_VERIFY(watch.allGone());
    WAIT_COMPARE(liveReplies(), 0);
    WAIT_VERIFY(m_monitor.idle());
    QCOMPARE(done.count(), 0);
    QCOMPARE(Stored::read().values(), kBefore.values());
    QCOMPARE(m_monitor.businessErrors().size(), 0);
    QCOMPARE(m_monitor.samples().size(), 1);
    QCOMPARE(m_monitor.samples().at(0).status, QStringLiteral("480"));
}

// Checks what goes over the wire. The parameter travels in the query of a POST whose body is
// empty, and the login id goes along as a cookie. The monitor sees it differently: its url has no
// query, while its requestBody is the address with the query appended.
void TestFeatureControl::request()
{
    m_environment.service().setReply(listUrl().host(), listUrl().path(),
                                     FakeReply::json(R"({"code":0,"auths":{"VOIP":"1"}})"));
    QCOMPARE(fetch().first, true);
    const QList<FakeRequest> requests
        = m_environment.service().requests(listUrl().host(), listUrl().path());
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).method, QByteArray("POST"));
    QCOMPARE(requests.at(0).query, QStringLiteral("dcType=pc"));
    QCOMPARE(requests.at(0).body, QByteArray());
    QCOMPARE(requests.at(0).cookie("imAuthId"), QByteArray("auth-fc"));
    const QList<MonitorWatch::Sample> samples = m_monitor.samples();
    QCOMPARE(samples.size(), 1);
    QCOMPARE(samples.at(0).url, getUrlCenterCauthListCAuth());
    QCOMPARE(samples.at(0).requestBody,
             getUrlCenterCauthListCAuth() + QStringLiteral("?dcType=pc"));
}

// Repeats a plain success with environment type 0, where the address must be https. The type is
// switched before listUrl() is called, so that the reply is registered under the address the
// client will use.
void TestFeatureControl::inProduction()
{
    m_environment.setEnvironmentType(0);
    m_monitor.reset();
    QCOMPARE(listUrl().scheme(), QStringLiteral("https"));
    m_environment.service().setReply(listUrl().host(), listUrl().path(),
                                     FakeReply::json(R"({"code":0,"auths":{"KEDOC":"1"}})"));
    QCOMPARE(fetch(), qMakePair(true, SwitchMap { { "KEDOC", "1" } }));
}

// Drives the real holder from request to query. It shows three things: a name counts as enabled by
// being present, a new answer replaces the earlier one instead of adding to it, and an unusable or
// empty answer changes nothing.
void TestFeatureControl::holderFetchesThroughTheClient()
{
    FeatureClientFactory::install();
    CFeatureControl *holder = EventManager::instance()->featureControl();
    QSignalSpy finished(holder, &CFeatureControl::signal_GetFeatureFinished);
    FakeService &service = m_environment.service();

    // The first answer has VOIP with "0" and must still enable number 7. The second lacks it, so
    // number 7 must be off again, while MAIL keeps number 19 on in both. The two texts have to
    // differ, since the loop uses indexOf() to work out the expected signal count, 1 and then 2.
    const QVariantList answers { R"({"code":0,"auths":{"VOIP":"0","MAIL":"1"}})",
                                 R"({"code":0,"auths":{"MAIL":"1"}})" };
    for (const QVariant &answer : answers) {
        service.setReply(listUrl().host(), listUrl().path(), FakeReply::json(answer.toByteArray()));
        EventManager::instance()->requestFeatureSwitches();
        WAIT_COMPARE(finished.count(), answers.indexOf(answer) + 1);
        // The client is a child of the holder, so an empty list means that it has gone and the
        // next request starts without a leftover.
        WAIT_VERIFY(holder->findChildren<HttpFeatureControl *>().isEmpty());
        // Present counts, whatever the value; 15, 29 and 40 never come.
        QCOMPARE(EventManager::instance()->isFeatureEnabled(7), answer.toString().contains("VOIP"));
        QVERIFY(EventManager::instance()->isFeatureEnabled(19));
        for (int number : { 15, 29, 40 })
            QVERIFY(!EventManager::instance()->isFeatureEnabled(number));
    }

    // A failure and an empty success keep the switches in force.
    for (const FakeReply &reply :
         { FakeReply().setStatus(500), FakeReply::json(R"({"code":0})") }) {
        service.setReply(listUrl().host(), listUrl().path(), reply);
        // These two replies bring no finished signal, so there is none to wait for. The case waits
        // for one more logged request and for the client's end instead, and only then checks that
        // the signal count is still 2.
        const int before = service.requests(listUrl().host(), listUrl().path()).size();
        EventManager::instance()->requestFeatureSwitches();
        WAIT_COMPARE(service.requests(listUrl().host(), listUrl().path()).size(), before + 1);
        WAIT_VERIFY(holder->findChildren<HttpFeatureControl *>().isEmpty());
        QCOMPARE(finished.count(), 2);
        QVERIFY(EventManager::instance()->isFeatureEnabled(19));
        QVERIFY(!EventManager::instance()->isFeatureEnabled(7));
    }
    WAIT_COMPARE(liveReplies(), 0);
}

// Depends on the cases before it, whose log lines it looks for. finishLog() ends the log, so no
// case that needs it may come after this one.
void TestFeatureControl::passportHooksLogged()
{
    const QStringList lines = finishLog(m_logPath);
    // True if some line contains the text. It serves for both directions: hooks that must have
    // been logged, and the login id that must not appear anywhere.
    auto logged = [&lines](const QString &text) {
        return std::any_of(lines.cbegin(), lines.cend(),
                           [&text](const QString &line) { return line.contains(text); });
    };
    QVERIFY(logged(QStringLiteral("CPassportLoginServer::ManualRefreshAuthID return direct.")));
    // The hook names the cookies' presence, never their values.
    QVERIFY(!logged(QStringLiteral("auth-fc")));
    QVERIFY(logged(QStringLiteral("CPassportLoginServer::UserOverdue return direct.")));
}

// The moc include that follows is needed because a class with Q_OBJECT is defined in this source
// file and not in a header.
TOVANE_TEST_MAIN(TestFeatureControl, QCoreApplication)
#include "tst_feature_control.moc"
