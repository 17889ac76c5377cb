/*
 * Checks that getLiveApiUrl() turns a key into the right URL for the environment type held by the
 * AppContext, measured against a table of key, path and scheme. Expected URLs borrow their host
 * from getUrlCenterUserSearch(), so the context must be set to a kind before a URL is expected for
 * it. init() installs one shared context and puts it back to kind 0 before each case, since cases
 * change it. The build-once rule is watched in a child process, which reports through its exit
 * code and its warnings.
 */
#include "constants/endpointregistry.h"
#include "constants/liveapimap.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "registrycheck.h"
#include "testmain.h"

#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using RegistryCheck::splitUrl;

namespace {

struct LiveApi
{
    const char *key;
    const char *path;
    char scheme; // A: http everywhere; B: https in production, http elsewhere
};

// The 61 keys in the order the table is built.
const LiveApi kLiveApis[] = {
    { "LIVE_CREATE_ROOM", "/center/livev2/create.do", 'A' },
    { "LIVE_INVITE_NEW_MEMBER", "/center/livev2/invite.do", 'A' },
    { "LIVE_JOIN_LIVE_ROOM", "/center/livev2/join.do", 'A' },
    { "LIVE_EXIT_LIVE_ROOM", "/center/livev2/exit.do", 'A' },
    { "LIVE_DISMISS_LIVE_ROOM", "/center/livev2/dismiss.do", 'A' },
    { "LIVE_LOCK_LIVE_ROOM", "/center/livev2/lock.do", 'A' },
    { "LIVE_TRANSFER_OWNER", "/center/livev2/transferOwner.do", 'A' },
    { "LIVE_CHANGE_SPEAKER", "/center/livev2/changeSpeaker.do", 'A' },
    { "LIVE_CHANGE_MUTE", "/center/livev2/changeMute.do", 'A' },
    { "LIVE_APPLY_SPEAKER", "/center/livev2/applySpeak.do", 'A' },
    { "LIVE_START_PUSH", "/center/livev2/startPush.do", 'A' },
    { "LIVE_GET_LIVE_INFO", "/center/livev2/getLiveInfo.do", 'A' },
    { "LIVE_SEARCH_MEMBER", "/center/livev2/searchMember.do", 'A' },
    { "LIVE_GET_MEMBERS", "/center/livev2/getLiveRoomMembers.do", 'A' },
    { "LIVE_INVITE_ROOM_MEMBER", "/center/livev2/inviteRoomMembers.do", 'A' },
    { "LIVE_PRE_PUSH_URL", "/center/livev2/getTestPushUrl.do", 'A' },
    { "LIVE_CHANGE_SETTING_URL", "/center/livev2/changeLiveSetting.do", 'A' },
    { "LIVE_GET_PUSH_URL", "/center/livev2/getPushUrl.do", 'A' },
    { "LIVE_GET_LIVE_STATUS", "/center/livev2/getLiveStatus.do", 'A' },
    { "LIVE_GET_PERMISSION_INFO", "/center/livev2/getPermissionInfo.do", 'A' },
    { "LIVE_GIVE_REWARD", "/center/livev2/giveReward.do", 'A' },
    { "LIVE_GIVE_LIKE", "/center/livev2/giveLike.do", 'A' },
    { "LIVE_GET_REWARD_SUMMARY", "/center/livev2/getRewardSummary.do", 'A' },
    { "LIVE_GET_MEMBER_REWARD_SUMMARY", "/center/livev2/getMemberRewardInfo.do", 'A' },
    { "LIVE_READ_HISTORY_MESSAGE", "/center/livev2/getHistoryMessage.do", 'A' },
    { "MEETING_READ_HISTORY_MESSAGE", "/center/meeting/getHistoryMessage.do", 'A' },
    { "LIVE_SEND_MESSAGE", "/center/livev2/sendMessage.do", 'A' },
    { "LIVE_UPLOAD_PUSH_STATUS", "/center/livev2/uploadPushStatus.do", 'A' },
    { "LIVE_UPDATE_PRE_LIVE", "/center/live/book/updatePreLive.do", 'B' },
    { "LIVE_CREATE_PRE_LIVE", "/center/live/book/createPreLive.do", 'B' },
    { "LIVE_GET_PRELIVE_INFO", "/center/live/book/getPreLiveInfo.do", 'A' },
    { "LIVE_CANCEL_PRE_LIVE", "/center/live/book/cancelPreLive.do", 'A' },
    { "LIVE_START_PRELIVE_ROOM", "/center/live/book/startPreLiveRoom.do", 'A' },
    { "LIVE_GET_SHARE_LINK", "/center/live/book/getShareLink.do", 'A' },
    { "LIVE_GET_SHARE_QRCODE", "/center/live/book/getShareQrCode.do", 'A' },
    { "LIVE_GET_INVITE_MEMBER", "/center/live/book/getLiveRoomInviteMember.do", 'A' },
    { "LIVE_GET_LINKINFO", "/center/live/book/getLinkInfo.do", 'A' },
    { "MEETING_UPDATE_PRE_MEETING", "/center/meeting/book/updatePreMeeting.do", 'A' },
    { "MEETING_GET_PREMEETING_INFO", "/center/meeting/book/getPreMeetingInfo.do", 'A' },
    { "MEETING_CANCEL_PRE_MEETING", "/center/meeting/book/cancelPreMeeting.do", 'A' },
    { "MEETING_START_PREMEETING_ROOM", "/center/meeting/book/startPreMeetingRoom.do", 'A' },
    { "MEETING_GET_SHARE_LINK", "/center/meeting/book/getShareLink.do", 'A' },
    { "MEETING_GET_SHARE_QRCODE", "/center/meeting/book/getShareQrCode.do", 'A' },
    { "MEETING_GET_INVITE_MEMBER", "/center/meeting/book/getMeetingRoomInviteMember.do", 'A' },
    { "MEETING_GET_LINKINFO", "/center/meeting/book/getLinkInfo.do", 'A' },
    { "MEETING_CREATE_PRE_MEETING", "/center/meeting/book/createPreMeeting.do", 'B' },
    { "MEETING_MEETING_TOLIVE", "/center/meeting/transferToLive.do", 'B' },
    { "MEETING_NOTIFY_START_MEETING_TOLIVE", "/center/meeting/notifyMeetingMembersLiveStart.do",
      'B' },
    { "MEETING_GETTRANSFEREDLIVE", "/center/meeting/getTransferedLive.do", 'B' },
    { "MEETING_MODIFY_TYPEUSERLAYOUT", "/center/meeting/modifyMeetingTypeUserLayout.do", 'B' },
    { "LIVE_ASK_QUESTION", "/center/livev2/askQuestion.do", 'B' },
    { "LIVE_ANSER_QUESTION", "/center/livev2/answerQuestion.do", 'B' },
    { "LIVE_QUERY_QA", "/center/livev2/queryQA.do", 'B' },
    { "LIVE_QA_RECORD", "/center/vc/getVideoRoomQARecord.do", 'B' },
    { "LARGELIVE_HASPERMISSION", "/center/conferenceLive/hasPermission.do", 'B' },
    { "LARGELIVE_DISSMISSROOM", "/center/conferenceLive/dismissLiveRoom.do", 'B' },
    { "LARGELIVE_CREATEROOM", "/center/conferenceLive/createLiveRoom.do", 'B' },
    { "LARGELIVE_LIVEROOMS", "/center/conferenceLive/v2/manager/listRooms.do", 'B' },
    { "LARGELIVEHISTORY_LIVEROOMS", "/center/conferenceLive/v2/manager/listDismissedRooms.do",
      'B' },
    { "LARGELIVE_GETLIVEINFO", "/center/conferenceLive/v2/getLivingInfo.do", 'B' },
    { "LARGELIVE_LIVINGROOMS", "/center/conferenceLive/v2/guest/listLivingRooms.do", 'B' },
};

// Every URL of the map is on the IM centre host of its kind.
QString expectedUrl(const LiveApi &api, int kind)
{
    // Kind 0 is the one that splits the two schemes: LIVE_CREATE_PRE_LIVE, marked B, is expected
    // on https for kind 0 and on http for kinds 1 to 3, while LIVE_CREATE_ROOM, marked A, stays on
    // http for kind 0 too.
    const QString scheme
        = api.scheme == 'B' && kind == 0 ? QStringLiteral("https") : QStringLiteral("http");
    // Only the host of the getter's URL is used, so its own scheme and path have no say here. The
    // getter takes no kind, so the context must already be set to the kind passed in.
    return scheme + QLatin1String("://") + splitUrl(getUrlCenterUserSearch()).host
        + QLatin1String(api.path);
}

} // namespace

// The table is built once per process, so its first use is watched in a fresh
// one: not built before the first lookup, then built exactly once although
// several threads make their first calls together.
TOVANE_CHILD_CASE(firstLookups)
{
    Q_UNUSED(args);
    AppContext context;
    context.setEnvironmentType(2);
    CommonFun::setAppContext(&context);
    if (liveApiTableBuildCount() != 0) {
        qWarning("the table was built before the first lookup");
        return 1;
    }

    const int threadCount = 8;
    std::mutex mutex;
    std::condition_variable released;
    int waiting = 0;
    bool go = false;
    // Sized before the threads start: each one then writes its own element, with no reallocation
    // and no lock needed.
    std::vector<QString> results(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        // i is copied because the loop goes on changing it while the threads run; the other locals
        // are shared by reference and outlive the threads, which are joined below.
        threads.emplace_back([&, i] {
            {
                std::unique_lock<std::mutex> lock(mutex);
                ++waiting;
                // The main thread and the workers wait on the same condition variable, so all are
                // woken; waking just one could pick a worker while go is still false.
                released.notify_all();
                released.wait(lock, [&] { return go; });
            }
            // The lock is dropped before the lookup. Holding it here would line the calls up one
            // after another, and no two first lookups could meet.
            results[i] = getLiveApiUrl(QString::fromLatin1(kLiveApis[i].key));
        });
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        released.wait(lock, [&] { return waiting == threadCount; });
        // Set under the mutex, so a worker can't test go, miss the wake-up and then sleep for
        // good.
        go = true;
    }
    released.notify_all();
    for (std::thread &thread : threads)
        thread.join();

    // Ends up as the exit code, where 0 is success: one for each wrong URL and one more if the
    // build count isn't 1, so at most 9.
    int failures = 0;
    for (int i = 0; i < threadCount; ++i) {
        if (results[i] != expectedUrl(kLiveApis[i], 2)) {
            qWarning("thread %d got %s", i, qPrintable(results[i]));
            ++failures;
        }
    }
    if (liveApiTableBuildCount() != 1) {
        qWarning("the table was built %d times", liveApiTableBuildCount());
        ++failures;
    }
    // context lives on this stack frame, so the pointer handed to CommonFun is withdrawn before it
    // goes out of scope.
    CommonFun::setAppContext(nullptr);
    return failures;
}

class TestLiveApiMap : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase();
    void builtOnceOnFirstUse();
    void everyKey_data();
    void everyKey();
    void keysMatchExactly_data();
    void keysMatchExactly();
    void conferenceRoomsEqualTheirGetters();
    void strayKindGivesNothing();

private:
    AppContext m_context;
};

// QtTest runs this before every test function and every data row, which undoes the kind the
// previous one left behind; strayKindGivesNothing() leaves INT_MIN.
void TestLiveApiMap::init()
{
    CommonFun::setAppContext(&m_context);
    m_context.setEnvironmentType(0);
}

// Runs once after the last case, while m_context still exists, so CommonFun keeps no pointer to it
// once the test object is destroyed.
void TestLiveApiMap::cleanupTestCase()
{
    CommonFun::setAppContext(nullptr);
}

// Other cases in this process look keys up themselves, so a count taken here would depend on their
// order. The child's warnings are shown as the failure message.
void TestLiveApiMap::builtOnceOnFirstUse()
{
    const TestSupport::ChildResult child = TestSupport::runChild(QStringLiteral("firstLookups"));
    QVERIFY2(!child.crashed && child.exitCode == 0, child.standardError.constData());
}

void TestLiveApiMap::everyKey_data()
{
    QTest::addColumn<int>("row");
    // Ties the loop bound below to the table: a row added without raising 61 fails here instead of
    // going untested.
    QCOMPARE(int(sizeof(kLiveApis) / sizeof(kLiveApis[0])), 61);
    for (int i = 0; i < 61; ++i)
        QTest::newRow(kLiveApis[i].key) << i;
}

void TestLiveApiMap::everyKey()
{
    QFETCH(int, row);
    const LiveApi &api = kLiveApis[row];
    for (int kind = 0; kind < 4; ++kind) {
        m_context.setEnvironmentType(kind);
        QCOMPARE(getLiveApiUrl(QString::fromLatin1(api.key)), expectedUrl(api, kind));
    }
}

// Each key is a near miss or a stranger: a lookup that folded case or trimmed blanks would find
// LIVE_CREATE_ROOM for one of the first three rows.
void TestLiveApiMap::keysMatchExactly_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("lower case") << "live_create_room";
    QTest::newRow("trailing blank") << "LIVE_CREATE_ROOM ";
    QTest::newRow("leading blank") << " LIVE_CREATE_ROOM";
    QTest::newRow("empty") << "";
    QTest::newRow("null") << QString();
    QTest::newRow("unknown") << "LIVE_DESTROY_EVERYTHING";
    QTest::newRow("getter name") << "getUrlCenterLiveJoin";
}

void TestLiveApiMap::keysMatchExactly()
{
    QFETCH(QString, key);
    const QString url = getLiveApiUrl(key);
    QVERIFY(url.isEmpty());
    // isEmpty() is also true for a null QString, so this second check is what demands an empty
    // string rather than a null one.
    QVERIFY(!url.isNull());
}

void TestLiveApiMap::conferenceRoomsEqualTheirGetters()
{
    for (int kind = 0; kind < 4; ++kind) {
        m_context.setEnvironmentType(kind);
        QCOMPARE(getLiveApiUrl(QStringLiteral("LARGELIVE_CREATEROOM")),
                 getUrlCenterConferenceLiveCreateLiveRoom());
        QCOMPARE(getLiveApiUrl(QStringLiteral("LARGELIVE_DISSMISSROOM")),
                 getUrlCenterConferenceLiveDismissLiveRoom());
    }
}

void TestLiveApiMap::strayKindGivesNothing()
{
    // Start-up never sets these; the lookup must not read past the four URLs.
    for (int kind : { 4, -1, INT_MIN }) {
        m_context.setEnvironmentType(kind);
        const QString url = getLiveApiUrl(QStringLiteral("LIVE_CREATE_ROOM"));
        QVERIFY(url.isEmpty() && !url.isNull());
    }
}

TOVANE_TEST_MAIN(TestLiveApiMap, QCoreApplication)
#include "tst_live_api_map.moc"
