// From an option row's bar to the voters of its option: offline, one request
// per release, the deleted vote in either host, a host of no known kind, the
// voters window's place over its host and the host's mask, and one voters
// window per row for the row's life.
#include "basedialogex.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "httptestkit.h"
#include "modalanswerer.h"
#include "options/votemsgitemwidget.h"
#include "records/account/loginuserinfo.h"
#include "testmain.h"
#include "votecardkit.h"
#include "voters/voteoptiondetail.h"
#include "votetestkit.h"
#include "windows/votedetailwidget.h"
#include "windows/votewidget.h"

#include <QApplication>
#include <QPointer>
#include <QStackedWidget>

using namespace VoteCardKit;

namespace {

// A successful answer with code 0 and a single voter. init() installs it as the default, and
// deletedVote() replaces it with code 1.
const QByteArray kVoters
    = R"({"code":0,"result":[{"userId":"u1","userName":"Ann","employeeCode":"7","subTime":1700000000000}]})";

// A public vote the user voted in: its rows offer their voters.
VoteInfoData votedVote()
{
    VoteInfoData vote = lunch(QStringLiteral("v1"));
    vote.userSubStatus = true;
    return vote;
}

// Returns a separate list, so cleanup() can delete the dialogs while going through it without
// disturbing the search.
QList<BaseDialogEx *> shownDialogs()
{
    QList<BaseDialogEx *> dialogs;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<BaseDialogEx *>(top); dialog && dialog->isVisible())
            dialogs << dialog;
    }
    return dialogs;
}

} // namespace

// Tests release the mouse on a row's bar and follow the result through the service's log, the
// row's voters window and the host windows. Rows come either from the real detail window, through
// detailRow(), or without a parent, through looseRow(), which lets the test pick the host type
// freely.
class TestVoteVotersAccess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void offline();
    void oneRequestPerRelease();
    void deletedVote_data();
    void deletedVote();
    void unknownHost();
    void placedOverTheHost_data();
    void placedOverTheHost();
    void oneWindowPerRow();

private:
    // Host and path are cut from the address the program itself uses, so the fake reply and the
    // log lookup match the row's real request.
    QString host() const { return QUrl(getUrlCenterVoteQueryVoteUser()).host(); }
    QString usersPath() const { return QUrl(getUrlCenterVoteQueryVoteUser()).path(); }
    QList<FakeRequest> asked() { return m_environment.service().requests(host(), usersPath()); }
    // The first row of the detail window's card.
    VoteMsgItemWidget *detailRow()
    {
        // The detail window is a shared instance that this call creates if needed. cleanup()
        // deletes it, which also ends the rows found here. If the card has no rows, value(0) gives
        // null instead of failing.
        VoteDetailWidget *window = VoteDetailWidget::instance();
        window->setVoteInfo(votedVote());
        window->showWindow();
        return window->voteCard()->findChildren<VoteMsgItemWidget *>().value(0);
    }
    // Builds a row that belongs to no window and is owned by m_row. Type 1 stands for the detail
    // window and 0 for the vote centre; 2 is neither.
    VoteMsgItemWidget *looseRow(int hostType)
    {
        m_row.reset(new VoteMsgItemWidget);
        m_row->setOptionData(true, false, votedVote().options[0], 10, true, QStringLiteral("v1"),
                             true, false);
        m_row->setHostWindowType(hostType);
        // deletedVote() expects this title in the detail window after the vote turns out to be
        // gone.
        m_row->m_strVoteTitle = QStringLiteral("Lunch");
        return m_row.get();
    }

    HttpTestKit::Environment m_environment;
    std::unique_ptr<VoteTestKit::Bed> m_bed;
    std::unique_ptr<VoteMsgItemWidget> m_row;
    // Lent to the context when it has no account of its own. The context keeps a pointer to this
    // member, so cleanupTestCase() takes it back before the test object ends.
    LoginUserInfo m_account;
};

void TestVoteVotersAccess::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_environment.setEnvironmentType(2);
    if (!m_environment.context()->getLoginUserInfo())
        m_environment.context()->setLoginUserInfo(&m_account);
    m_environment.context()->getLoginUserInfo()->userId = QStringLiteral("me");
}

void TestVoteVotersAccess::init()
{
    m_bed.reset(new VoteTestKit::Bed(m_environment.context()));
    m_bed->setMyUserId(QStringLiteral("me"));
    m_environment.service().clearReplies();
    m_environment.service().clearLog();
    // The default answer for voters. A test that needs another one sets it after init() and before
    // the release.
    m_environment.service().setReply(host(), usersPath(), FakeReply::json(kVoters));
    m_environment.service().setReply(host(), QUrl(getUrlCenterVoteGetVotelistByDetail()).path(),
                                     FakeReply::json(R"({"code":0,"count":0,"result":[]})"));
    // The connection state is global, and offline() leaves it switched off.
    CommonFun::setConnected(true);
}

void TestVoteVotersAccess::cleanup()
{
    for (BaseDialogEx *dialog : shownDialogs())
        delete dialog;
    m_row.reset();
    // existing() does not create a window, unlike instance(). When a test made none, the pointer
    // is null and delete does nothing.
    delete VoteDetailWidget::existing();
    delete VoteWidget::existing();
    WAIT_VERIFY(HttpTestKit::liveReplies() == 0);
    m_bed.reset();
}

void TestVoteVotersAccess::cleanupTestCase()
{
    // Clears the account only if it is the one lent by this test, so an account that was already
    // there stays in place.
    if (m_environment.context()->getLoginUserInfo() == &m_account)
        m_environment.context()->setLoginUserInfo(nullptr);
}

void TestVoteVotersAccess::offline()
{
    CommonFun::setConnected(false);
    VoteMsgItemWidget *row = detailRow();
    QVERIFY(row);
    release(part(row, "widget"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(shownDialogs().size(), 1, 30000);
    QVERIFY(ModalAnswerer::visibleTexts(shownDialogs().first())
                .contains(VoteMsgItemWidget::tr("offlinenooptiondetail")));
    // Gives a wrongly sent request time to reach the log before its absence is checked.
    QTest::qWait(50);
    QVERIFY(asked().isEmpty());
    QVERIFY(!row->optionDetail());
}

void TestVoteVotersAccess::oneRequestPerRelease()
{
    VoteMsgItemWidget *row = detailRow();
    QWidget *bar = part(row, "widget");
    // The right button must do nothing. If it asked as well, the log would hold two requests
    // instead of one.
    release(bar, Qt::RightButton);
    release(bar, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(asked().size(), 1, 30000);
    QCOMPARE(asked()[0].body, QByteArray("voteId=v1&optionId=o1&pageNo=1&pageSize=1000"));
    QTRY_VERIFY_WITH_TIMEOUT(row->optionDetail() && row->optionDetail()->isVisible(), 30000);
    // The voters window is still open at this point, and the release asks again instead of relying
    // on the voters already shown.
    release(bar, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(asked().size(), 2, 30000);
}

void TestVoteVotersAccess::deletedVote_data()
{
    QTest::addColumn<int>("hostType");
    QTest::newRow("detail window") << 1;
    QTest::newRow("vote centre") << 0;
}

// The voters request answers with code 1, which the row treats as a deleted vote. For the detail
// window the stacked widget moves to page 1 and shows the row's title; for the vote centre the
// detail window stays on page 0 and no centre window is created.
void TestVoteVotersAccess::deletedVote()
{
    QFETCH(int, hostType);
    m_environment.service().setReply(host(), usersPath(), FakeReply::json(R"({"code":1})"));
    VoteDetailWidget *window = VoteDetailWidget::instance();
    window->setVoteInfo(lunch(QStringLiteral("v1")));
    VoteMsgItemWidget *row = looseRow(hostType);
    release(part(row, "widget"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(asked().size(), 1, 30000);
    // The request is logged before its answer is handled, so the reply has to finish first. The
    // short wait after it leaves room for follow-up work in the event loop.
    WAIT_VERIFY(HttpTestKit::liveReplies() == 0);
    QTest::qWait(20);
    const int page = part<QStackedWidget>(window, "stackedWidget")->currentIndex();
    QVERIFY(!row->optionDetail());
    if (hostType == 1) {
        QCOMPARE(page, 1);
        QCOMPARE(text(window, "voteTitleLabel"), QStringLiteral("Lunch"));
    } else {
        QCOMPARE(page, 0);
        QVERIFY(!VoteWidget::existing());
    }
}

// The request is still sent, but without a known host there is nothing to place a voters window
// over, and neither host window may be created as a side effect.
void TestVoteVotersAccess::unknownHost()
{
    VoteMsgItemWidget *row = looseRow(2);
    release(part(row, "widget"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(asked().size(), 1, 30000);
    WAIT_VERIFY(HttpTestKit::liveReplies() == 0);
    QTest::qWait(20);
    QVERIFY(!row->optionDetail());
    QVERIFY(!VoteWidget::existing());
    QVERIFY(!VoteDetailWidget::existing());
}

// The voters window measures 520 x 360 and is centred, so the offset is half the difference: (600
// - 520) / 2 = 40 and (400 - 360) / 2 = 20. An odd difference drops the half, as 81 / 2 gives 40.
// For 726 x 486 the result is 103 and 63.
void TestVoteVotersAccess::placedOverTheHost_data()
{
    QTest::addColumn<QSize>("hostSize");
    QTest::addColumn<QPoint>("at");
    QTest::newRow("600 x 400") << QSize(600, 400) << QPoint(40, 20);
    QTest::newRow("odd difference") << QSize(601, 401) << QPoint(40, 20);
    QTest::newRow("larger") << QSize(726, 486) << QPoint(103, 63);
}

void TestVoteVotersAccess::placedOverTheHost()
{
    QFETCH(QSize, hostSize);
    QFETCH(QPoint, at);
    VoteMsgItemWidget *row = detailRow();
    VoteDetailWidget *window = VoteDetailWidget::instance();
    // The host gets its size before the release, because the position is worked out from it when
    // the voters window opens.
    window->setFixedSize(hostSize);
    QCOMPARE(window->size(), hostSize);
    release(part(row, "widget"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(row->optionDetail() && row->optionDetail()->isVisible(), 30000);
    VoteOptionDetail *voters = row->optionDetail();
    QCOMPARE(voters->parentWidget(), window);
    QCOMPARE(voters->size(), QSize(520, 360));
    QCOMPARE(voters->pos(), at);
    // The host is dimmed until the voters window closes.
    QWidget *mask = part(window, "voteDetailMask");
    QVERIFY(mask && mask->isVisible());
    voters->slot_close();
    QVERIFY(!mask->isVisible());
    QVERIFY(!voters->isVisible());
}

void TestVoteVotersAccess::oneWindowPerRow()
{
    VoteMsgItemWidget *row = detailRow();
    VoteDetailWidget *window = VoteDetailWidget::instance();
    QWidget *bar = part(row, "widget");
    release(bar, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(row->optionDetail() && row->optionDetail()->isVisible(), 30000);
    // A QPointer turns null when its object is deleted, so it can tell a window that was hidden
    // from one that was destroyed.
    QPointer<VoteOptionDetail> first = row->optionDetail();
    first->slot_close();
    // Updated rows keep their window.
    row->setOptionData(true, false, votedVote().options[0], 10, true, QStringLiteral("v1"), true,
                       false);
    row->setHostWindowType(1);
    release(bar, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(asked().size(), 2, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(first && first->isVisible(), 30000);
    // Closing merely hid the window, and the second release showed the same object again. The
    // count below confirms that no second one was made beside it.
    QCOMPARE(row->optionDetail(), first.data());
    QCOMPARE(window->findChildren<VoteOptionDetail *>().size(), 1);
    // A new vote in the window replaces the rows; their windows go with them.
    window->setVoteInfo(lunch(QStringLiteral("v2")));
    window->voteCard()->expand();
    // Checked without waiting, so the old rows and their voters windows must be gone as soon as
    // the new card is expanded.
    QVERIFY(first.isNull());
    QCOMPARE(window->findChildren<VoteOptionDetail *>().size(), 0);
}

TOVANE_TEST_MAIN(TestVoteVotersAccess, QApplication)
#include "tst_vote_voters_access.moc"
