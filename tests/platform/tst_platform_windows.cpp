/*
 * Checks finding, centring and judging of windows against a real X display; on another platform
 * the whole run is skipped. Each test shows small windows of its own and compares what the helpers
 * report with what Qt knows about them. Centring is asynchronous: a request raises
 * WindowCentring's pending count, and the tests wait for the count to fall back to zero while a
 * Heartbeat checks that the GUI thread kept running. The cleanup after each test waits for the
 * same count, so no request reaches the next one.
 */
#include "core/commonfun.h"
#include "core/windowcentring.h"
#include "platform.h"
#include "testmain.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

// Ticks on the GUI thread and records the longest pause between two ticks:
// a GUI thread that waited for the window would show a pause of at least the
// settle delay (400 ms) or of all the tries.
class Heartbeat : public QObject
{
public:
    // Create it before the work to be measured. A blocked GUI thread is noticed at the first tick
    // after the block, so the event loop has to run again before longestGap is read.
    Heartbeat()
    {
        m_clock.start();
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // With ticks at 5, 10 and 420 ms the gaps are 5, 5 and 410, so the result is 410 and
            // fails a limit of 400.
            const qint64 now = m_clock.elapsed();
            m_longestGap = qMax(m_longestGap, now - m_last);
            m_last = now;
        });
        m_timer.start(5);
    }
    qint64 longestGap() const { return m_longestGap; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longestGap = 0;
};

// Expected top-left corner for a window of this size, on the screen under the pointer or else the
// primary one. The halves are rounded separately: an area 1000 wide and a window 301 wide give 500
// - 150 = 350, while half of the difference, 699 / 2, would give 349.
QPoint centreOf(const QSize &size)
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    return QPoint(area.x() + area.width() / 2 - size.width() / 2,
                  area.y() + area.height() / 2 - size.height() / 2);
}

} // namespace

class TestPlatformWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void findsWindowsByTitleAndProcess();
    void ownersAndVisibility();
    void centresAWindowWhenItAppears_data();
    void centresAWindowWhenItAppears();
    void centresAWidgetOnTheCursorScreen();
    void givesUpOnATitleThatNeverAppears();
    void fullScreenWindowInFront();
    void idleSeconds();
};

// A skip in initTestCase skips all the tests of the class.
void TestPlatformWindows::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display");
    QVERIFY(Platform::hasWindowSystem());
}

// Runs after failed tests too. It replaces intervals that a test has changed and drains open
// requests; a leftover one would upset the tests that expect a count of exactly 1.
void TestPlatformWindows::cleanup()
{
    WindowCentring::setIntervals(0, 0);
    QTRY_COMPARE(WindowCentring::pendingCount(), 0);
}

void TestPlatformWindows::findsWindowsByTitleAndProcess()
{
    QWidget window;
    // The process id in the title keeps it apart from windows of other runs on the same display.
    window.setWindowTitle(
        QStringLiteral("找到我 find-me %1").arg(QCoreApplication::applicationPid()));
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Retried, because the X server and the window manager take in a new window with some delay.
    QTRY_COMPARE(Platform::findWindowByTitle(window.windowTitle()), window.winId());
    // One extra character must give no match, so a title that merely begins with the same text is
    // not enough.
    QCOMPARE(Platform::findWindowByTitle(window.windowTitle() + "x"), WId(0));
    QCOMPARE(CommonFun::findProcessMainWindow(QCoreApplication::applicationPid()), window.winId());
    QVERIFY(Platform::isMainWindowOf(window.winId(), QCoreApplication::applicationPid()));
    // The same window with a neighbouring process id shows that the id is really compared.
    QVERIFY(!Platform::isMainWindowOf(window.winId(), QCoreApplication::applicationPid() + 1));
    QCOMPARE(CommonFun::findProcessMainWindow(0x7FFFFFF0), WId(0));
}

void TestPlatformWindows::ownersAndVisibility()
{
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("owner"));
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    QDialog dialog(&owner);
    dialog.setWindowTitle(QStringLiteral("owned"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QWidget hidden;
    hidden.setWindowTitle(QStringLiteral("hidden"));
    hidden.winId(); // a native window that is never shown

    QVERIFY(CommonFun::isOwnerlessVisibleWindow(owner.winId()));
    QVERIFY(!CommonFun::isOwnerlessVisibleWindow(dialog.winId()));
    QVERIFY(!CommonFun::isOwnerlessVisibleWindow(hidden.winId()));
    // The dialog is in front, but the process's main window is its owner.
    QCOMPARE(CommonFun::findProcessMainWindow(QCoreApplication::applicationPid()), owner.winId());
    // The search by title also finds a window that was never shown, unlike the visibility check
    // above.
    QCOMPARE(Platform::findWindowByTitle(QStringLiteral("hidden")), hidden.winId());
}

void TestPlatformWindows::centresAWindowWhenItAppears_data()
{
    QTest::addColumn<bool>("byTitle");
    QTest::newRow("by title") << true;
    QTest::newRow("by process") << false;
}

void TestPlatformWindows::centresAWindowWhenItAppears()
{
    QFETCH(bool, byTitle);
    Heartbeat heartbeat;
    QWidget window;
    window.setWindowTitle(QStringLiteral("late window"));
    window.resize(300, 160);
    // Starts well away from the centre, so that the expected position can only come from a later
    // move.
    window.move(5, 5);
    // Asked for before the window exists; it appears a little later.
    if (byTitle)
        CommonFun::centreWindowWhenShown(window.windowTitle());
    else
        CommonFun::centerProcessWindow(int(QCoreApplication::applicationPid()), 0);
    // The count is 1 while the window is still hidden, so the call returned without waiting for
    // it.
    QCOMPARE(WindowCentring::pendingCount(), 1);
    QTimer::singleShot(150, &window, [&window] { window.show(); });

    // Both the window's move and the closing of the request are awaited before the longest gap is
    // read, so the heartbeat covers the whole course.
    QTRY_COMPARE_WITH_TIMEOUT(window.pos(), centreOf(window.size()), 10000);
    QTRY_COMPARE(WindowCentring::pendingCount(), 0);
    QVERIFY2(heartbeat.longestGap() < 400, qPrintable(QString::number(heartbeat.longestGap())));
}

void TestPlatformWindows::centresAWidgetOnTheCursorScreen()
{
    // The expected position is worked out on the primary screen, so the pointer has to be on it.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget widget;
    widget.resize(400, 300);
    CommonFun::centerWidgetOnCursorScreen(&widget);
    QCOMPARE(widget.pos(),
             QPoint(area.x() + (area.width() - 400) / 2, area.y() + (area.height() - 300) / 2));

    // For a widget 500 pixels too wide, plain centring would give area.x() - 250. The expected x
    // is area.x(), which keeps the left edge on the screen.
    QWidget wide;
    wide.resize(area.width() + 500, 300);
    CommonFun::centerWidgetOnCursorScreen(&wide);
    QCOMPARE(wide.pos(), QPoint(area.x(), area.y() + (area.height() - 300) / 2));

    // An object that is no widget and a null pointer have no position to compare; it is enough
    // that both calls return.
    QObject notAWidget;
    CommonFun::centerWidgetOnCursorScreen(&notAWidget);
    CommonFun::centerWidgetOnCursorScreen(nullptr);
}

void TestPlatformWindows::givesUpOnATitleThatNeverAppears()
{
    // Short intervals let the tries run out quickly; the 60 s below are only an upper bound.
    WindowCentring::setIntervals(1, 1);
    Heartbeat heartbeat;
    CommonFun::centreWindowWhenShown(QStringLiteral("a title nobody uses"));
    QCOMPARE(WindowCentring::pendingCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(WindowCentring::pendingCount(), 0, 60000);
    QVERIFY2(heartbeat.longestGap() < 400, qPrintable(QString::number(heartbeat.longestGap())));
}

void TestPlatformWindows::fullScreenWindowInFront()
{
    // Shows a window and gives it the input focus; true once it has it.
    const auto bringToFront = [](QWidget &window, bool fullScreen) {
        if (fullScreen)
            window.showFullScreen();
        else
            window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        // Being exposed does not mean having the focus, so activation is asked for and awaited
        // separately.
        window.activateWindow();
        return QTest::qWaitFor([&window] { return window.isActiveWindow(); });
    };

    QWidget normal;
    normal.resize(300, 200);
    QVERIFY(bringToFront(normal, false));
    QVERIFY(!CommonFun::isFullScreenAppInFront());

    QWidget full;
    QVERIFY(bringToFront(full, true));
    QTRY_VERIFY(CommonFun::isFullScreenAppInFront());

    // A window that covers the screen without the state counts too.
    full.close();
    // The full-screen window is closed first, so a true result can only come from this one, which
    // has the screen's geometry but not the full-screen state.
    QWidget covering;
    covering.setGeometry(QGuiApplication::primaryScreen()->geometry());
    QVERIFY(bringToFront(covering, false));
    QTRY_VERIFY(CommonFun::isFullScreenAppInFront());

    // The covering window stays open behind this one, so the result must depend on which window is
    // in front and not on whether a covering one exists.
    normal.activateWindow();
    QTRY_VERIFY(normal.isActiveWindow());
    QTRY_VERIFY(!CommonFun::isFullScreenAppInFront());
}

void TestPlatformWindows::idleSeconds()
{
    // How long the user has been idle is unknown here, so only a negative value counts as wrong.
    const int idle = CommonFun::getIdleSeconds();
    QVERIFY(idle >= 0);
}

TOVANE_TEST_MAIN(TestPlatformWindows, QApplication)
#include "tst_platform_windows.moc"
