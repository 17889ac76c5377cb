/*
 * Checks when the two notice widgets appear, hide and go away. NoticeWidget is a window of its own
 * that sizes itself to its text, and closes and deletes itself when its seconds are up, so the
 * tests follow it through a QPointer. NoticeWidgetWithIcon belongs to an owner and is only hidden,
 * losing its text, when its time ends or another window becomes active, unless it was set to stay.
 * Several tests use zero seconds, which means the next turn of the event loop, to avoid real
 * waiting.
 */
#include "controlstestkit.h"
#include "core/commonfun.h"
#include "noticewidget.h"
#include "noticewidgetwithicon.h"
#include "testmain.h"
#include "timerwait.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QTimer>

using namespace ControlsTestKit;

class TestTimedNotices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pillWidthFollowsText_data();
    void pillWidthFollowsText();
    void pillClosesAndDeletes();
    void pillStaysItsSeconds_data();
    void pillStaysItsSeconds();
    void secondNoticeRestarts();
    void iconNoticeHidesOnTime();
    void iconNoticeHidesWhenAnotherWindowIsActive();
    void iconNoticeWithoutActivationStays();

private:
    std::shared_ptr<AppContext> m_context;
};

void TestTimedNotices::init()
{
    m_context = installContext();
}

void TestTimedNotices::cleanup()
{
    m_context.reset();
}

void TestTimedNotices::pillWidthFollowsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("key") << "deleteSuccess";
    QTest::newRow("ideographs") << "该投票已删除";
}

void TestTimedNotices::pillWidthFollowsText()
{
    QFETCH(QString, text);
    QPointer<NoticeWidget> notice = new NoticeWidget;
    QVERIFY(notice->isWindow());
    // The widths are read straight after this call, so setNotice has to size the window itself,
    // without waiting for it to be shown.
    notice->setNotice(text, 5);
    auto *label = notice->findChild<QLabel *>(QStringLiteral("noticeLabel"));
    const int expected = label->fontMetrics().horizontalAdvance(text) + CommonFun::scaleByDpi(50);
    QCOMPARE(notice->width(), expected);
    QCOMPARE(label->width(), expected);
    // An empty text has no advance, which leaves the margin alone. The plain 50 also requires that
    // scaleByDpi changes nothing in this process.
    if (text.isEmpty())
        QCOMPARE(notice->width(), 50);
    QCOMPARE(notice->height(), 24);
    // The notice was never shown and its five seconds are not up, so the test removes it itself.
    delete notice;
}

void TestTimedNotices::pillClosesAndDeletes()
{
    QPointer<NoticeWidget> notice = new NoticeWidget;
    notice->setNotice(QStringLiteral("deleteSuccess"), 0)->show();
    // Even with zero seconds the notice must outlive the call, since its timer can fire only once
    // events are processed.
    QVERIFY(!notice.isNull());
    QTRY_VERIFY(notice.isNull());
}

void TestTimedNotices::pillStaysItsSeconds_data()
{
    QTest::addColumn<int>("seconds");
    QTest::newRow("1 s") << 1;
    QTest::newRow("2 s") << 2;
}

// Shown until its seconds are nearly up, closed once they are past. Its timer
// is a coarse one, due between 95 and 105 % of its time; a precise one due at
// 90 %, started before it, fires before it however late both come.
void TestTimedNotices::pillStaysItsSeconds()
{
    QFETCH(int, seconds);
    const int interval = seconds * 1000;
    QPointer<NoticeWidget> notice = new NoticeWidget;
    bool shownNearTheEnd = false;
    QEventLoop loop;
    QTimer nearTheEnd;
    nearTheEnd.setTimerType(Qt::PreciseTimer);
    nearTheEnd.setSingleShot(true);
    connect(&nearTheEnd, &QTimer::timeout, &loop, [&] {
        // The QPointer turns null if the notice has already deleted itself, so an early end is
        // recorded as not shown instead of reading a dead object.
        shownNearTheEnd = notice && notice->isVisible();
        loop.quit();
    });
    // Started first, so its 90 % can only fall earlier: for one second it is due at 900 ms, while
    // the coarse timer may come from 950 ms on.
    nearTheEnd.start(interval * 9 / 10);
    notice->setNotice(QStringLiteral("deleteSuccess"), seconds)->show();
    // Started after the notice, so the time measured here is never longer than the notice has
    // really been up.
    QElapsedTimer started;
    started.start();
    loop.exec();
    QVERIFY(shownNearTheEnd);

    TestSupport::runPastTimer(started, interval);
    // Closing and deletion are separate steps: the window must be gone from the screen by now, but
    // the object may need another turn of the event loop.
    QVERIFY(!notice || !notice->isVisible());
    QTRY_VERIFY(notice.isNull());
}

void TestTimedNotices::secondNoticeRestarts()
{
    QPointer<NoticeWidget> notice = new NoticeWidget;
    notice->setNotice(QStringLiteral("a"), 0);
    const int firstWidth = notice->width();
    notice->setNotice(QStringLiteral("a much longer notice"), 1);
    notice->show();
    QVERIFY(notice->width() > firstWidth);
    // The zero-second timer was replaced by the one-second one.
    QCoreApplication::processEvents();
    // processEvents leaves deferred deletions waiting when no event loop runs above it, so they
    // are delivered by hand. Otherwise a notice wrongly due for deletion would still look alive
    // here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!notice.isNull());
    QTRY_VERIFY_WITH_TIMEOUT(notice.isNull(), 5000);
}

void TestTimedNotices::iconNoticeHidesOnTime()
{
    QWidget owner;
    auto *notice = new NoticeWidgetWithIcon(&owner);
    notice->setNoticeInfo(QString(QChar(0xF657)), QStringLiteral("verifyCodeErrorInputAgain"), 0, false)
        ->showNotice();
    // Holds because no events have been processed yet, so the zero-second timer has had no chance
    // to fire.
    QVERIFY(notice->hasText());
    QTRY_VERIFY(!notice->isVisible());
    QVERIFY(!notice->hasText());
}

void TestTimedNotices::iconNoticeHidesWhenAnotherWindowIsActive()
{
    QWidget owner;
    auto *notice = new NoticeWidgetWithIcon(&owner);
    notice->setNoticeSize(200, 36);
    // Sixty seconds is far beyond what QTRY_VERIFY waits, so if the notice hides below, its time
    // is not the reason.
    notice->setNoticeInfo(QString(QChar(0xF657)), QStringLiteral("wrong"), 60, false)->showNotice();
    // The notice has to be active first, or there would be no activation for the other window to
    // take over.
    QTRY_VERIFY(notice->isActiveWindow());
    QVERIFY(notice->isVisible());

    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    notice->update();
    QTRY_VERIFY(!notice->isVisible());
    QVERIFY(!notice->isShowingText(QStringLiteral("wrong")));
}

void TestTimedNotices::iconNoticeWithoutActivationStays()
{
    QWidget owner;
    auto *notice = new NoticeWidgetWithIcon(&owner);
    notice->setNoticeSize(200, 36);
    notice->setNoticeInfo(QString(QChar(0xF657)), QStringLiteral("kept"), 0, true)->showNotice();
    QVERIFY(QTest::qWaitForWindowExposed(notice));
    // Waiting for the timer to stop shows that the zero seconds are over; checking sooner would
    // prove nothing about the notice staying.
    auto *timer = notice->findChild<QTimer *>();
    QTRY_VERIFY(!timer->isActive());

    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    // Paints at once, and processEvents then runs what that may have queued, so a late hide would
    // show in the next check.
    notice->repaint();
    QCoreApplication::processEvents();
    QVERIFY(notice->isVisible());
    QVERIFY(notice->isShowingText(QStringLiteral("kept")));

    // Neither time nor another window removed it, so it takes this explicit call, which clears the
    // text as well.
    notice->hideNotice();
    QVERIFY(!notice->isVisible());
    QVERIFY(!notice->hasText());
}

TOVANE_TEST_MAIN(TestTimedNotices, QApplication)
#include "tst_timed_notices.moc"
