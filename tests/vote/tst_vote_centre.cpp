// The vote centre against the service stand-in: the loading page, the joined
// and launched lists loaded page by page as the scroll bar nears the end, the
// tabs, deleting with the one-vote refill, the failure pages and the retries,
// the cards' failure notices, the vote expanded when loaded, and the mask.
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "httptestkit.h"
#include "log/clogthread.h"
#include "log/logfilewriter.h"
#include "logsupport/logcapture.h"
#include "noticewidget.h"
#include "records/account/loginuserinfo.h"
#include "testenvironment.h"
#include "testmain.h"
#include "votecardkit.h"
#include "votetestkit.h"
#include "windows/votelistwidget.h"
#include "windows/votewidget.h"

#include <QApplication>
#include <QMovie>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QUrlQuery>

using namespace VoteCardKit;

namespace {

// Looks through the top-level widgets, hidden ones included, so a notice left over from an earlier
// test would add its text here. That is why cleanup() closes the notices between tests.
QStringList noticeLabelTexts()
{
    QStringList texts;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *notice = qobject_cast<NoticeWidget *>(top)) {
            // Labels without text are skipped, so comparing the result with a one-entry list also
            // shows that no second text came up.
            for (QLabel *label : notice->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    texts << label->text();
        }
    }
    return texts;
}

// Page 0 holds the cards. Page 1 holds resultIconLabel and resultTextLabel, and serves for
// loading, for an empty list and for a failed first page, so a test that finds page 1 must also
// look at isLoading(), the text or the retry button.
int centrePage(const VoteWidget *centre)
{
    return part<QStackedWidget>(centre, "stackedWidget")->currentIndex();
}

QScrollBar *scrollBar(const VoteWidget *centre)
{
    return part<QScrollArea>(centre, "scrollArea")->verticalScrollBar();
}

} // namespace

// A service holding `count` votes of each list type; "v<type>-<n>" from 1.
class VoteListService
{
public:
    int count = 0;
    // Votes (by number) the user deleted: the service's list closes up
    // behind them, as the service's does.
    QSet<int> deleted;
    // Pages (by number) answered with this status instead; taken once.
    QHash<int, int> failPage;
    // Pages (by number) held at the gate until it is released.
    QSet<int> gatePage;
    // The form fields of the requests in order of arrival. Failed and held requests are in it too,
    // because answer() appends before it decides on the reply. Tests clear it to start counting
    // again from index 0.
    QList<QHash<QString, QString>> asked;

    // Works out the list afresh for each request, so a change a test makes to count, deleted,
    // failPage or gatePage holds from the next request on. A planned failure wins over the list,
    // and the gate is looked at last.
    FakeReply answer(const FakeRequest &request)
    {
        const QHash<QString, QString> fields = VoteTestKit::formFields(request.body);
        asked.append(fields);
        const int pageNo = fields.value("pageNo").toInt();
        const int pageSize = fields.value("pageSize").toInt();
        const int type = fields.value("type").toInt();
        // A positive key in failPage fails a normal page of 20. The entry is taken out as it is
        // used, so asking for the same page again succeeds, which the retry tests rely on.
        if (failPage.contains(pageNo) && pageSize == 20) {
            const int status = failPage.take(pageNo);
            return FakeReply().setStatus(status);
        }
        // A negative key fails the one-vote request instead, which needs its own keys because its
        // page numbers are places in the list. With -20 in failPage, the request for page 20 of
        // size 1 fails while a page 20 of size 20 would not.
        if (failPage.contains(-pageNo) && pageSize == 1) {
            const int status = failPage.take(-pageNo);
            return FakeReply().setStatus(status);
        }
        QList<int> listed;
        // Deleted numbers are left out before the list is cut into pages, so later votes move up.
        // With vote 3 deleted, place 3 is vote 4 and place 20 is vote 21.
        for (int n = 1; n <= count; ++n) {
            if (!deleted.contains(n))
                listed.append(n);
        }
        QByteArray result;
        // With 45 votes, page 3 of 20 is mid(40, 20), which gives the last 5. A page past the end
        // gives an empty result array, not an error.
        for (const int n : listed.mid((pageNo - 1) * pageSize, pageSize)) {
            if (!result.isEmpty())
                result += ',';
            VoteInfoData vote = lunch(QStringLiteral("v%1-%2").arg(type).arg(n), kMe);
            vote.voteTitle = QStringLiteral("Vote %1").arg(n);
            // The list reply carries the vote's id under "id", so the key is renamed here. This is
            // a plain text replacement over the whole JSON of the vote, so it would change any
            // further "voteId" key in it as well.
            result += voteJson(vote).replace("\"voteId\"", "\"id\"");
        }
        // The count sent is the total still listed, not the length of this page: page 1 of 45
        // votes says 45 and carries 20.
        FakeReply reply = FakeReply::json("{\"code\":0,\"count\":" + QByteArray::number(listed.size())
                                          + ",\"result\":[" + result + "]}");
        // The body is already built at this point, so a held page arrives later with the votes as
        // they were when it was asked for. Taking the number out of gatePage does not free a held
        // reply; that takes releaseGate().
        if (gatePage.contains(pageNo) && pageSize == 20)
            reply.setGated();
        return reply;
    }
};

// The environment, the account and the log capture last for the whole run, while the bed, the list
// service and the window are new for each test. Qt Test calls init() before and cleanup() after
// each test function, and each row of a data-driven test counts as one.
class TestVoteCentre : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void opensOnJoinedVotes();
    void noVote();
    void pagesAsTheUserScrolls();
    void tabs();
    void otherListTypeDropped();
    void pageOfAReplacedListDropped();
    void deleteRefills();
    void deleteLast();
    void firstPageFails_data();
    void firstPageFails();
    void laterPageFails_data();
    void laterPageFails();
    void refillFails();
    void voteFailureNotices_data();
    void voteFailureNotices();
    void expandWhenLoaded();
    void mask();

private:
    QString host() const { return QUrl(getUrlCenterVoteGetVotelistByDetail()).host(); }
    QString listPath() const { return QUrl(getUrlCenterVoteGetVotelistByDetail()).path(); }
    // Returns without waiting for the joined list, so a caller may still find the window loading.
    // With launched set, the joined list is loaded first and then replaced by the launched one,
    // and both loads are waited for.
    VoteWidget *open(int count, bool launched = false)
    {
        m_list.count = count;
        VoteWidget *centre = VoteWidget::instance();
        centre->showWindow();
        if (launched) {
            QTest::qWaitFor([centre] { return !centre->isLoading(); }, 30000);
            // Forgets the joined list's request, so that asked[0] is page 1 of the launched list
            // and the counts in the tests start from there.
            m_list.asked.clear();
            centre->showLaunchedVotes();
            QTest::qWaitFor([centre] { return !centre->isLoading(); }, 30000);
        }
        return centre;
    }
    // A failed wait in here marks the test as failed but returns from this helper only, so the
    // caller goes on with its next line.
    void scrollToEnd(VoteWidget *centre)
    {
        QScrollBar *bar = scrollBar(centre);
        // The bar has no range until the cards are laid out. Before that its maximum is 0, and
        // setting it would not be a scroll.
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 0, 30000);
        bar->setValue(bar->maximum());
        // The value may already be there: the window asks at every change.
        centre->slot_scrollBarValueChanged(bar->value());
    }

    HttpTestKit::Environment m_environment;
    // Must outlive the window and its replies, so cleanup() resets it last.
    std::unique_ptr<VoteTestKit::Bed> m_bed;
    // Lent to the context when that has no account of its own. Members are destroyed in reverse
    // order, so this one goes before m_environment, and cleanupTestCase() has to take the pointer
    // back first.
    LoginUserInfo m_account;
    VoteListService m_list;
    LogCapture m_log;
};

void TestVoteCentre::initTestCase()
{
    QString error;
    // Everything below uses the environment's context, so a failed start ends the run here with
    // its error text.
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_environment.setEnvironmentType(2);
    if (!m_environment.context()->getLoginUserInfo())
        m_environment.context()->setLoginUserInfo(&m_account);
    m_environment.context()->getLoginUserInfo()->userId = kMe;
    m_log.bind(m_environment.context(),
               TestSupport::makeCaseDir(QStringLiteral("log")) + QStringLiteral("/Debug.log"));
}

void TestVoteCentre::init()
{
    m_bed.reset(new VoteTestKit::Bed(m_environment.context()));
    m_bed->setMyUserId(kMe);
    m_environment.service().clearReplies();
    m_environment.service().clearLog();
    // One assignment resets the count, the deletions, the planned failures, the gate and the
    // recorded requests. The responder captures this and reads m_list at each request, so it sees
    // whatever the test sets afterwards.
    m_list = VoteListService();
    m_environment.service().setResponder(
        host(), listPath(), [this](const FakeRequest &request) { return m_list.answer(request); });
}

void TestVoteCentre::cleanup()
{
    VoteTestKit::closeNotices();
    // The window goes first, then the replies still under way are waited for, and then the bed is
    // released. This also runs after a failed test, which may stop with a request still open or
    // before any window exists; deleting null does nothing.
    delete VoteWidget::existing();
    WAIT_VERIFY(HttpTestKit::liveReplies() == 0);
    m_bed.reset();
}

void TestVoteCentre::cleanupTestCase()
{
    // An account that was there before the run is left in place; only the one lent by
    // initTestCase() is taken back.
    if (m_environment.context()->getLoginUserInfo() == &m_account)
        m_environment.context()->setLoginUserInfo(nullptr);
    // The context gives up its pointers before the objects are deleted, so it is never left
    // pointing at freed memory.
    m_environment.context()->setLogThread(nullptr);
    m_environment.context()->setLogFileWriter(nullptr);
    delete m_log.thread;
    delete m_log.writer;
}

void TestVoteCentre::opensOnJoinedVotes()
{
    m_list.count = 3;
    // Making the window already starts the load, so count is set before this line. No event loop
    // runs until the first QTRY below, so the reply cannot arrive while the loading state is being
    // checked.
    VoteWidget *centre = VoteWidget::instance();
    // Loading: the animation and no retry.
    QVERIFY(centre->isLoading());
    QCOMPARE(centrePage(centre), 1);
    QVERIFY(part<QLabel>(centre, "resultIconLabel")->movie());
    QVERIFY(!shown(centre, "retryBtn"));
    QVERIFY(part<QPushButton>(centre, "myParticipatedVote")->isChecked());
    QTRY_COMPARE_WITH_TIMEOUT(centrePage(centre), 0, 30000);
    QVERIFY(!centre->isLoading());
    // The animation is taken off the label once the list is in, and no movie is left running
    // behind the cards.
    QVERIFY(!part<QLabel>(centre, "resultIconLabel")->movie());
    QCOMPARE(centre->voteList()->cards().size(), 3);
    for (VoteInfoWidget *card : centre->voteList()->cards())
        QVERIFY(!card->isExpanded());
    QCOMPARE(m_list.asked.size(), 1);
    QCOMPARE(m_list.asked[0].value("pageNo"), QStringLiteral("1"));
    QCOMPARE(m_list.asked[0].value("pageSize"), QStringLiteral("20"));
    QCOMPARE(m_list.asked[0].value("type"), QStringLiteral("1"));
    QVERIFY(centre->voteList()->card(QStringLiteral("v1-1")));
}

void TestVoteCentre::noVote()
{
    VoteWidget *centre = open(0);
    QTRY_VERIFY_WITH_TIMEOUT(!centre->isLoading(), 30000);
    QCOMPARE(centrePage(centre), 1);
    QCOMPARE(text(centre, "resultTextLabel"), VoteWidget::tr("noVote"));
    // The hidden retry button is what tells an empty list from a failed load, as both use the same
    // page.
    QVERIFY(!shown(centre, "retryBtn"));
}

void TestVoteCentre::pagesAsTheUserScrolls()
{
    // 45 votes make pages of 20, 20 and 5: two full ones and a short one that ends the list.
    VoteWidget *centre = open(45, true);
    QVERIFY(part<QPushButton>(centre, "myLaunchedVote")->isChecked());
    QVERIFY(!part<QPushButton>(centre, "myParticipatedVote")->isChecked());
    QTRY_COMPARE_WITH_TIMEOUT(centre->voteList()->cards().size(), 20, 30000);
    // Far from the end nothing is asked.
    QTRY_VERIFY_WITH_TIMEOUT(scrollBar(centre)->maximum() > 100, 30000);
    // 21 short of the end is still too far away to ask for more. The wait gives a wrongly sent
    // request time to show up in asked.
    scrollBar(centre)->setValue(scrollBar(centre)->maximum() - 21);
    QTest::qWait(50);
    QCOMPARE(m_list.asked.size(), 1);
    scrollToEnd(centre);
    QTRY_COMPARE_WITH_TIMEOUT(centre->voteList()->cards().size(), 40, 30000);
    QCOMPARE(m_list.asked.size(), 2);
    QCOMPARE(m_list.asked[1].value("pageNo"), QStringLiteral("2"));
    // 40 of 45 are in at this point. The five votes of page 3 then complete the list.
    QVERIFY(!centre->isAllLoaded());
    scrollToEnd(centre);
    QTRY_COMPARE_WITH_TIMEOUT(centre->voteList()->cards().size(), 45, 30000);
    QCOMPARE(m_list.asked[2].value("pageNo"), QStringLiteral("3"));
    QCOMPARE(m_list.asked[2].value("type"), QStringLiteral("2"));
    QVERIFY(centre->isAllLoaded());
    scrollToEnd(centre);
    QTest::qWait(50);
    QCOMPARE(m_list.asked.size(), 3);
    bool arrived = false;
    bool logged = false;
    // The unchanged request count alone could also mean that the scroll was never noticed. The log
    // line shows that the slot ran and turned back because everything was loaded.
    for (const LogFileText::Entry &entry : m_log.entriesUpToNow(&arrived))
        logged = logged
            || entry.message
                == QStringLiteral("VoteWidget::slot_scrollBarValueChanged(),已加载完所有数据.");
    QVERIFY(arrived);
    QVERIFY(logged);
    // Cards in the server's order.
    QCOMPARE(centre->voteList()->cards().last(), centre->voteList()->card(QStringLiteral("v2-45")));
}

void TestVoteCentre::tabs()
{
    // Replaces the responder from init() with one that answers the same but 300 ms later, so that
    // the list is surely still loading when the first click comes.
    m_environment.service().setResponder(host(), listPath(), [this](const FakeRequest &request) {
        return m_list.answer(request).setDelay(300);
    });
    VoteWidget *centre = open(5);
    auto *launchedTab = part<QPushButton>(centre, "myLaunchedVote");
    auto *joinedTab = part<QPushButton>(centre, "myParticipatedVote");
    // While loading a click changes nothing.
    launchedTab->click();
    // The click is refused as a whole: the list type stays, and the checked state that the click
    // would have moved is on the old tab.
    QCOMPARE(centre->listType(), 1);
    QVERIFY(joinedTab->isChecked());
    QVERIFY(!launchedTab->isChecked());
    QTRY_VERIFY_WITH_TIMEOUT(!centre->isLoading(), 30000);
    QCOMPARE(m_list.asked.size(), 1);
    // The current tab stays checked and reloads nothing.
    joinedTab->click();
    QVERIFY(joinedTab->isChecked());
    QVERIFY(!centre->isLoading());
    QTest::qWait(50);
    QCOMPARE(m_list.asked.size(), 1);
    launchedTab->click();
    QCOMPARE(centre->listType(), 2);
    // The switch marks the window as loading within the click itself, so the wait below cannot
    // pass on the state from before it.
    QVERIFY(centre->isLoading());
    QTRY_VERIFY_WITH_TIMEOUT(!centre->isLoading(), 30000);
    QCOMPARE(m_list.asked.size(), 2);
    QCOMPARE(m_list.asked[1].value("type"), QStringLiteral("2"));
    QVERIFY(centre->voteList()->card(QStringLiteral("v2-1")));
    QVERIFY(!centre->voteList()->card(QStringLiteral("v1-1")));
}

void TestVoteCentre::otherListTypeDropped()
{
    VoteWidget *centre = open(3);
    QTRY_COMPARE_WITH_TIMEOUT(centre->voteList()->cards().size(), 3, 30000);
    // Type 2 results are handed straight to the slot while type 1 is showing, once as a success
    // and once as a failure. Neither may touch the cards, and the failure may not bring up the
    // failure page.
    centre->slot_getVoteListFinished(true, 2, 1, 20, 1, { lunch(QStringLiteral("x")) }, 200);
    centre->slot_getVoteListFinished(false, 2, 1, 20, 0, {}, 500);
    QCOMPARE(centre->voteList()->cards().size(), 3);
    QCOMPARE(centrePage(centre), 0);
    QVERIFY(!centre->voteList()->card(QStringLiteral("x")));
}

// Page 2 is on its way when the list starts again: the list shows page 1,
// and the late page 2 neither replaces it nor joins it.
void TestVoteCentre::pageOfAReplacedListDropped()
{
    VoteWidget *centre = open(45, true);
    QTRY_COMPARE_WITH_TIMEOUT(centre->voteList()->cards().size(), 20, 30000);
    m_list.gatePage.insert(2);
    scrollToEnd(centre);
    // The restart must come while page 2 is under way, so the test waits until the service really
    // holds it.
    WAIT_VERIFY(m_environment.service().gateHeld() == 1);
    centre->showLaunchedVotes();
    QTRY_VERIFY_WITH_TIMEOUT(!centre->isLoading(), 30000);
    // The three requests are page 1, the held page 2, and page 1 again after the restart.
    QCOMPARE(m_list.asked.size(), 3);
    // Cleared before the release, so that the page 2 asked for at the end of the test is answered
    // at once.
    m_list.gatePage.clear();
    m_environment.service().releaseGate();
    WAIT_VERIFY(HttpTestKit::liveReplies() == 0);
    // Lets events still queued after the last reply run, so a late page would have had its chance
    // to add cards before they are counted.
    QCoreApplication::processEvents();
    QCOMPARE(centre->voteList()->cards().size(), 20);
    QVERIFY(centre->voteList()->card(QStringLiteral("v2-1")));
    // v2-21 is the first vote of page 2, so its card would show that the late page got in.
    QVERIFY(!centre->voteList()->card(QStringLiteral("v2-21")));
    // Paging goes on from page 1.
    scrollToEnd(centre);
    QTRY_COMPARE_WITH_TIMEOUT(centre->voteList()->cards().size(), 40, 30000);
    QCOMPARE(m_list.asked.last().value("pageNo"), QStringLiteral("2"));
}

void TestVoteCentre::deleteRefills()
{
    VoteWidget *centre = open(45, true);
    QTRY_COMPARE_WITH_TIMEOUT(centre->voteList()->cards().size(), 20, 30000);
    // The service's list is changed by hand, because the signal below stands for a deletion that
    // has already succeeded and sends no delete request itself.
    m_list.deleted.insert(3);
    m_list.asked.clear();
    // The service lost v2-3; v2-21 moved up to place 20.
    VoteInfoWidget *deleted = centre->voteList()->card(QStringLiteral("v2-3"));
    QVERIFY(deleted);
    emit deleted->signal_deleteVote(QStringLiteral("v2-3"));
    QCOMPARE(noticeLabelTexts(), QStringList { VoteWidget::tr("deleteSuccess") });
    QTRY_COMPARE_WITH_TIMEOUT(m_list.asked.size(), 1, 30000);
    // 19 cards are left, so the missing one is place 20, asked for as page 20 of size 1. The
    // service cuts mid(19, 1) out of 1, 2, 4 to 21 and so on, which is v2-21.
    QCOMPARE(m_list.asked[0].value("pageNo"), QStringLiteral("20"));
    QCOMPARE(m_list.asked[0].value("pageSize"), QStringLiteral("1"));
    QTRY_COMPARE_WITH_TIMEOUT(centre->voteList()->cards().size(), 20, 30000);
    QVERIFY(!centre->voteList()->card(QStringLiteral("v2-3")));
    QCOMPARE(centre->voteList()->cards().last(), centre->voteList()->card(QStringLiteral("v2-21")));
    QVERIFY(!centre->isLoading());
    // Paging goes on from there: the next page is 2 of 20.
    scrollToEnd(centre);
    // Page 2 of the shortened list is places 21 to 40, v2-22 to v2-41. It joins the refilled 20
    // cards without a gap or a repeat.
    QTRY_COMPARE_WITH_TIMEOUT(centre->voteList()->cards().size(), 40, 30000);
    QCOMPARE(m_list.asked[1].value("pageNo"), QStringLiteral("2"));
    QCOMPARE(centre->voteList()->cards().last(), centre->voteList()->card(QStringLiteral("v2-41")));
}

void TestVoteCentre::deleteLast()
{
    VoteWidget *centre = open(1);
    QTRY_COMPARE_WITH_TIMEOUT(centre->voteList()->cards().size(), 1, 30000);
    // The service still lists v1-1, as deleted is not filled here. The checks follow in the same
    // turn, before any reply could arrive, so the empty page comes from the window's own removal.
    emit centre->voteList()
        ->card(QStringLiteral("v1-1"))
        ->signal_deleteVote(QStringLiteral("v1-1"));
    QCOMPARE(centrePage(centre), 1);
    QCOMPARE(text(centre, "resultTextLabel"), VoteWidget::tr("noVote"));
    QVERIFY(!shown(centre, "retryBtn"));
}

void TestVoteCentre::firstPageFails_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("retry");
    // 999 is the one status here with its own text and no retry; the others share the general text
    // and offer one.
    QTest::newRow("999") << 999 << VoteWidget::tr("serviceUnavailableTryAgainLater") << false;
    QTest::newRow("500") << 500 << VoteWidget::tr("loadFailedPlease") << true;
    QTest::newRow("480") << 480 << VoteWidget::tr("loadFailedPlease") << true;
}

void TestVoteCentre::firstPageFails()
{
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(bool, retry);
    // Set before the window is made, since that already asks for page 1. The failure is used up by
    // the first request, so the retry gets the three votes.
    m_list.failPage.insert(1, status);
    VoteWidget *centre = open(3);
    QTRY_VERIFY_WITH_TIMEOUT(!centre->isLoading(), 30000);
    QCOMPARE(centrePage(centre), 1);
    QCOMPARE(text(centre, "resultTextLabel"), message);
    QCOMPARE(shown(centre, "retryBtn"), retry);
    QVERIFY(!part<QLabel>(centre, "resultIconLabel")->pixmap(Qt::ReturnByValue).isNull());
    if (!retry)
        return;
    part<QPushButton>(centre, "retryBtn")->click();
    QVERIFY(centre->isLoading());
    QTRY_COMPARE_WITH_TIMEOUT(centrePage(centre), 0, 30000);
    QCOMPARE(m_list.asked.size(), 2);
    QCOMPARE(m_list.asked[1].value("pageNo"), QStringLiteral("1"));
    QCOMPARE(centre->voteList()->cards().size(), 3);
}

void TestVoteCentre::laterPageFails_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("500") << 500;
    QTest::newRow("480") << 480;
}

void TestVoteCentre::laterPageFails()
{
    QFETCH(int, status);
    m_list.failPage.insert(2, status);
    VoteWidget *centre = open(45);
    QTRY_COMPARE_WITH_TIMEOUT(centre->voteList()->cards().size(), 20, 30000);
    scrollToEnd(centre);
    QTRY_COMPARE_WITH_TIMEOUT(m_list.asked.size(), 2, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!centre->isLoading(), 30000);
    // A failed later page leaves the list as it was: the cards stay in view, and no failure page
    // replaces them.
    QCOMPARE(centrePage(centre), 0);
    QCOMPARE(centre->voteList()->cards().size(), 20);
    // The next scroll asks for the same page again.
    scrollToEnd(centre);
    QTRY_COMPARE_WITH_TIMEOUT(centre->voteList()->cards().size(), 40, 30000);
    QCOMPARE(m_list.asked[2].value("pageNo"), QStringLiteral("2"));
}

void TestVoteCentre::refillFails()
{
    // Fails the refill: 20 cards less the deleted one makes the missing place 20, so the key is
    // -20.
    m_list.failPage.insert(-20, 500);
    VoteWidget *centre = open(45);
    QTRY_COMPARE_WITH_TIMEOUT(centre->voteList()->cards().size(), 20, 30000);
    m_list.deleted.insert(1);
    emit centre->voteList()
        ->card(QStringLiteral("v1-1"))
        ->signal_deleteVote(QStringLiteral("v1-1"));
    QTRY_COMPARE_WITH_TIMEOUT(m_list.asked.size(), 2, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!centre->isLoading(), 30000);
    QCOMPARE(centrePage(centre), 0);
    QCOMPARE(centre->voteList()->cards().size(), 19);
    // Scrolling to the end until all is loaded shows every vote the service
    // still lists, v1-21 (in place 20 since the deletion) too, once.
    for (int page = 0; page < 5 && !centre->isAllLoaded(); ++page) {
        // Taken before the scroll, so each pass must send exactly one more request. The limit of
        // five passes ends the loop if the list never reports that it is complete.
        const int asked = m_list.asked.size();
        scrollToEnd(centre);
        QTRY_COMPARE_WITH_TIMEOUT(m_list.asked.size(), asked + 1, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!centre->isLoading(), 30000);
    }
    QVERIFY(centre->isAllLoaded());
    // 45 less the deleted one. With 19 cards shown, going straight on to page 2 of 20 would start
    // at place 21, v1-22, and leave v1-21 out for a total of 43; a vote shown twice would raise
    // the total.
    QCOMPARE(centre->voteList()->cards().size(), 44);
    QVERIFY(centre->voteList()->card(QStringLiteral("v1-21")));
    QCOMPARE(centre->voteList()->cards().last(), centre->voteList()->card(QStringLiteral("v1-45")));
}

void TestVoteCentre::voteFailureNotices_data()
{
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("notice");
    const QString degraded = VoteWidget::tr("serviceUnavailableTryAgainLater");
    QTest::newRow("vote, 999") << false << 999 << degraded;
    // Status 200 still gives a failure notice, because the signal itself reports the failure and
    // the status only chooses the text.
    QTest::newRow("vote, 200") << false << 200 << VoteWidget::tr("vote") + VoteWidget::tr("fail");
    QTest::newRow("delete, 999") << true << 999 << degraded;
    QTest::newRow("delete, 500") << true << 500
                                 << VoteWidget::tr("delete") + VoteWidget::tr("fail");
}

void TestVoteCentre::voteFailureNotices()
{
    QFETCH(bool, deleting);
    QFETCH(int, status);
    QFETCH(QString, notice);
    VoteWidget *centre = open(2);
    QTRY_COMPARE_WITH_TIMEOUT(centre->voteList()->cards().size(), 2, 30000);
    VoteInfoWidget *card = centre->voteList()->card(QStringLiteral("v1-2"));
    // The card's signals are emitted by hand, so no request is made, and the notice must be there
    // as soon as emit returns.
    if (deleting)
        emit card->signal_deleteVoteFailed(QStringLiteral("v1-2"), status);
    else
        emit card->signal_voteFailed(QStringLiteral("v1-2"), status);
    QCOMPARE(noticeLabelTexts(), QStringList { notice });
    QCOMPARE(centre->voteList()->cards().size(), 2);
}

void TestVoteCentre::expandWhenLoaded()
{
    VoteWidget *centre = open(3);
    QVERIFY(centre->isLoading());
    // There is no card to expand yet, so the window has to keep the id until the list arrives. The
    // second call below finds its card loaded and expands it at once.
    centre->expandVoteWhenLoaded(QStringLiteral("v1-2"));
    QTRY_COMPARE_WITH_TIMEOUT(centre->voteList()->cards().size(), 3, 30000);
    QVERIFY(centre->voteList()->card(QStringLiteral("v1-2"))->isExpanded());
    QVERIFY(!centre->voteList()->card(QStringLiteral("v1-1"))->isExpanded());
    centre->expandVoteWhenLoaded(QStringLiteral("v1-3"));
    QVERIFY(centre->voteList()->card(QStringLiteral("v1-3"))->isExpanded());
}

void TestVoteCentre::mask()
{
    VoteWidget *centre = open(1);
    QWidget *frame = part(centre, "backgroundWidget");
    centre->showMask();
    QWidget *mask = part(centre, "voteCentreMask");
    // A widget is visible only if its parents are, so this relies on open() having shown the
    // window.
    QVERIFY(mask && mask->isVisible());
    QCOMPARE(mask->parentWidget(), frame);
    QCOMPARE(mask->geometry(), frame->rect());
    // An alpha of 102 out of 255 darkens the frame by 40 percent.
    QVERIFY(mask->styleSheet().contains(QStringLiteral("rgba(0,0,0, 102)")));
    centre->slot_closeMask();
    QVERIFY(!mask->isVisible());
    centre->showMask();
    // Showing the mask again after closing it must not leave a second one under the frame.
    QCOMPARE(centre->findChildren<QWidget *>(QStringLiteral("voteCentreMask")).size(), 1);
}

TOVANE_TEST_MAIN(TestVoteCentre, QApplication)
#include "tst_vote_centre.moc"
