// The vote detail window: its three pages, the notices for its card's
// outcomes, the mask, and its life as a singleton that closing deletes.
#include "card/deletestatuswidget.h"
#include "noticewidget.h"
#include "options/votemsgitemwidget.h"
#include "testmain.h"
#include "votecardkit.h"
#include "votetestkit.h"
#include "windows/votedetailwidget.h"

#include <QApplication>
#include <QPointer>
#include <QStackedWidget>

using namespace VoteCardKit;

namespace {

// Texts of the non-empty labels in every visible notice. Only top-level widgets are searched, and
// a notice that is hidden but not yet destroyed is skipped. Each label adds its own entry, so
// comparing the result with a one-element list proves both the wording and that no second notice
// is up.
QStringList shownNoticeLabelTexts()
{
    QStringList texts;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *notice = qobject_cast<NoticeWidget *>(top)) {
            if (!notice->isVisible())
                continue;
            for (QLabel *label : notice->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    texts << label->text();
        }
    }
    return texts;
}

// The tests below rely on these indexes: 0 holds the card, 1 the deleted vote, 2 the load failure.
int detailPage(const VoteDetailWidget *window)
{
    return part<QStackedWidget>(window, "stackedWidget")->currentIndex();
}

} // namespace

// Every test function, and every row of notices(), runs between its own init() and cleanup(), so
// none sees a window left by another.
class TestVoteDetailWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pages();
    void notices_data();
    void notices();
    void mask();
    void closedComesBackEmpty();
    void showWindowRestores();

private:
    std::unique_ptr<VoteTestKit::Bed> m_bed;
};

void TestVoteDetailWindow::init()
{
    m_bed.reset(new VoteTestKit::Bed);
    m_bed->setMyUserId(QStringLiteral("me"));
}

// The window goes before the bed it was created on. existing() creates nothing and gives null when
// the window has already been closed, and deleting null does nothing.
void TestVoteDetailWindow::cleanup()
{
    VoteTestKit::closeNotices();
    delete VoteDetailWidget::existing();
    m_bed.reset();
}

// Walks one window through all its pages without closing it, so each step also checks that the
// state of the step before is replaced or, for the vote id, kept.
void TestVoteDetailWindow::pages()
{
    VoteDetailWidget *window = VoteDetailWidget::instance();
    QVERIFY(!window->isVisible());
    QVERIFY(window->currentVoteId().isEmpty());

    window->setVoteInfo(lunch(QStringLiteral("v1")));
    QCOMPARE(detailPage(window), 0);
    QCOMPARE(window->currentVoteId(), QStringLiteral("v1"));
    VoteInfoWidget *card = window->voteCard();
    QVERIFY(card->isExpanded());
    // In this window the card cannot be folded: it carries no fold icon, and a click on its title
    // row leaves it expanded.
    QVERIFY(part<QLabel>(card, "foldIconLabel")->text().isEmpty());
    QCOMPARE(text(card, "titleLabel"), QStringLiteral("Lunch"));
    release(part(card, "titleWidget"), Qt::LeftButton);
    QVERIFY(card->isExpanded());

    window->showDeletedVote(QStringLiteral("v2"), QStringLiteral("Dinner"));
    QCOMPARE(detailPage(window), 1);
    QCOMPARE(window->currentVoteId(), QStringLiteral("v2"));
    QCOMPARE(text(window, "voteTitleLabel"), QStringLiteral("Dinner"));
    auto *status = part<QLabel>(window, "statusLabel");
    QVERIFY(!status->pixmap(Qt::ReturnByValue).isNull());
    // Equal sizes mean the icon is neither cropped nor surrounded by spare room in its label.
    QCOMPARE(status->pixmap(Qt::ReturnByValue).size(), status->size());
    QVERIFY(part<DeleteStatusWidget>(window, "deleteStatusWidget"));
    // The deleted icon shows whole inside its title row, not cut at the top.
    window->show();
    QApplication::processEvents();
    QVERIFY2(part(window, "voteTitleWidget")->rect().contains(status->geometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(status->x())
                            .arg(status->y())
                            .arg(status->width())
                            .arg(status->height())));

    window->showLoadFailed();
    QCOMPARE(detailPage(window), 2);
    // Looked up through the page, because names as general as "label" and "label_2" could also
    // match widgets elsewhere in the window.
    QCOMPARE(text(part(window, "filePage"), "label"),
             VoteDetailWidget::tr("serviceUnavailableTryAgainLater"));
    QVERIFY(!part<QLabel>(part(window, "filePage"), "label_2")->pixmap(Qt::ReturnByValue).isNull());
    // The failure page names no vote, so the id set by showDeletedVote() stays current.
    QCOMPARE(window->currentVoteId(), QStringLiteral("v2"));

    // Another vote replaces the card's content.
    window->setVoteInfo(lunch(QStringLiteral("v3")));
    QCOMPARE(detailPage(window), 0);
    QCOMPARE(window->voteCard()->voteInfo().voteId, QStringLiteral("v3"));

    // A card turned into its deleted form (a vote answered with code 1) makes
    // way for a fresh one when the next vote comes.
    window->voteCard()->setDeleted(QStringLiteral("v3"), QStringLiteral("Lunch"));
    window->setVoteInfo(lunch(QStringLiteral("v4")));
    QVERIFY(!window->voteCard()->isDeleted());
    QCOMPARE(window->voteCard()->voteInfo().voteId, QStringLiteral("v4"));
    QVERIFY(window->voteCard()->isExpanded());
    QCOMPARE(window->voteCard()->findChildren<VoteMsgItemWidget *>().size(), 2);
    // Waits rather than checks at once: the replaced card may remain a child of the window until
    // the event loop has deleted it.
    QTRY_COMPARE(window->findChildren<VoteInfoWidget *>().size(), 1);
}

// Outcome 0 is a finished deletion, 1 a failed deletion and 2 a failed vote. Status 999 gives the
// general "unavailable" text; 500 gives a text joined from two translations, the action and
// "fail". The 200 of the first row only fills its column, as that signal carries no status.
void TestVoteDetailWindow::notices_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("notice");
    const QString degraded = VoteDetailWidget::tr("serviceUnavailableTryAgainLater");
    QTest::newRow("deleted") << 0 << 200 << VoteDetailWidget::tr("deleteSuccess");
    QTest::newRow("delete failed, 999") << 1 << 999 << degraded;
    QTest::newRow("delete failed, 500")
        << 1 << 500 << VoteDetailWidget::tr("delete") + VoteDetailWidget::tr("fail");
    QTest::newRow("vote failed, 999") << 2 << 999 << degraded;
    QTest::newRow("vote failed, 500")
        << 2 << 500 << VoteDetailWidget::tr("vote") + VoteDetailWidget::tr("fail");
}

void TestVoteDetailWindow::notices()
{
    QFETCH(int, outcome);
    QFETCH(int, status);
    QFETCH(QString, notice);
    VoteDetailWidget *window = VoteDetailWidget::instance();
    window->setVoteInfo(lunch(QStringLiteral("v1")));
    window->showWindow();
    VoteInfoWidget *card = window->voteCard();
    // The card's signals are emitted by hand, so the window's reaction is tested without any
    // request being made.
    switch (outcome) {
    case 0:
        emit card->signal_deleteVote(QStringLiteral("v1"));
        break;
    case 1:
        emit card->signal_deleteVoteFailed(QStringLiteral("v1"), status);
        break;
    default:
        emit card->signal_voteFailed(QStringLiteral("v1"), status);
        break;
    }
    QCOMPARE(shownNoticeLabelTexts(), QStringList { notice });
    QCOMPARE(window->currentVoteId(), QStringLiteral("v1"));
    if (outcome == 0) {
        QCOMPARE(detailPage(window), 1);
        // The signal passed only the id, so the title on the deleted page has to come from the
        // vote set before.
        QCOMPARE(text(window, "voteTitleLabel"), QStringLiteral("Lunch"));
    } else {
        QCOMPARE(detailPage(window), 0);
    }
}

void TestVoteDetailWindow::mask()
{
    VoteDetailWidget *window = VoteDetailWidget::instance();
    window->showWindow();
    QWidget *frame = part(window, "backgroundWidget");
    window->showMask();
    QWidget *mask = part(window, "voteDetailMask");
    QVERIFY(mask);
    QCOMPARE(mask->parentWidget(), frame);
    // A child's geometry is in its parent's coordinates, so the mask must start at (0, 0) and
    // cover the whole frame; hence rect() and not geometry() of the frame.
    QCOMPARE(mask->geometry(), frame->rect());
    QVERIFY(mask->isVisible());
    QVERIFY(mask->styleSheet().contains(QStringLiteral("rgba(0,0,0, 102)")));
    window->slot_closeMask();
    QVERIFY(!mask->isVisible());
    // Showing the mask a second time must bring back the same widget. A new one each time would
    // pile up under the same object name, which the count of 1 rules out.
    window->showMask();
    QCOMPARE(part(window, "voteDetailMask"), mask);
    QCOMPARE(window->findChildren<QWidget *>(QStringLiteral("voteDetailMask")).size(), 1);
    QVERIFY(mask->isVisible());
}

void TestVoteDetailWindow::closedComesBackEmpty()
{
    // QPointer turns null when the window is destroyed, which makes the deletion visible without
    // touching a dangling pointer.
    QPointer<VoteDetailWidget> window = VoteDetailWidget::instance();
    window->setVoteInfo(lunch(QStringLiteral("v1")));
    window->showWindow();
    QCOMPARE(VoteDetailWidget::instance(), window.data());
    window->slot_close();
    QTRY_VERIFY(window.isNull());
    QVERIFY(!VoteDetailWidget::existing());
    // This call creates a new window, which must not remember "v1"; cleanup() deletes it.
    QVERIFY(VoteDetailWidget::instance()->currentVoteId().isEmpty());
}

// showWindow() must also bring back a minimized window, not just show a hidden one.
void TestVoteDetailWindow::showWindowRestores()
{
    VoteDetailWidget *window = VoteDetailWidget::instance();
    window->showWindow();
    window->slot_min();
    QVERIFY(window->isMinimized());
    window->showWindow();
    QVERIFY(!window->isMinimized());
    QVERIFY(window->isVisible());
}

// The .moc include below is needed because the Q_OBJECT class is declared in this .cpp; without it
// the class's meta-object code would be missing at link time.
TOVANE_TEST_MAIN(TestVoteDetailWindow, QApplication)
#include "tst_vote_detail_window.moc"
