// The frameless main window's frame on a real display: the hit test, drags
// and resizes through the rubber band, double clicks, maximising and
// restoring, the first placement, showing again, the shake, the festival
// entry and the rows that reach these from the plug-ins.
#include "busrecorder.h"
#include "cfeaturecontrol.h"
#include "core/commonfun.h"
#include "core/myrubberband.h"
#include "geometry/rememberedplacement.h"
#include "logsupport/logcapture.h"
#include "log/clogthread.h"
#include "log/logfilewriter.h"
#include "mainwindowtestkit.h"
#include "programmersday.h"
#include "records/messages/messagedata.h"
#include "standinbed.h"
#include "standinprobe.h"
#include "testmain.h"
#include "tray/smallmsgbox.h"
#include "trayhost.h"
#include "widgets/activitywidget.h"
#include "window/cmainwindownew.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>

using namespace MainWindowTestKit;

namespace {

// The screen without what panels and task bars reserve. Expected values are computed from it, so
// the tests do not depend on one screen size.
QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// Searches all widgets of the application, since the band need not be a child of the window.
// Returns null as long as no band has been made, so callers test the pointer first.
MyRubberBand *windowRubberBand()
{
    for (QWidget *widget : QApplication::allWidgets()) {
        if (auto *band = qobject_cast<MyRubberBand *>(widget))
            return band;
    }
    return nullptr;
}

// The result is in window coordinates, the ones mouseToWindow() is given. The named widget must
// exist, as it is used unchecked.
QPoint centreOf(const QString &name)
{
    QWidget *widget = child(name);
    return widget->mapTo(window(), widget->rect().center());
}

// Brings the window to a known rectangle from whatever state the last test left.
void placeWindow(const QRect &geometry)
{
    CMainWindowNew *shown = window();
    // Lifted before the geometry is set, because setGeometry() is bounded by both limits. A window
    // fixed at 1100 x 750 by rememberedSize(), for instance, would otherwise refuse 890 x 700.
    // 16777215 is Qt's largest widget size, which means no limit.
    shown->setMinimumSize(890, 620);
    shown->setMaximumSize(16777215, 16777215);
    shown->setGeometry(geometry);
    shown->show();
    // On a real display the window manager may apply the geometry later, so the wait is needed.
    QTRY_COMPARE(shown->geometry(), geometry);
}

// Maximised by the formulas: the whole screen less 40 when the task bar
// hides, else the available area grown by one pixel on every side.
QRect maximisedRect()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen->availableGeometry();
    const QRect whole = screen->geometry();
    // True only when nothing is reserved on the screen. For a screen of 1920 x 1080 at the origin
    // the result is then (-1, -1, 1920, 1040).
    if (area.contains(whole))
        return QRect(area.x() - 1, area.y() - 1, whole.width(), whole.height() - 40);
    // With 40 pixels reserved at the bottom of a 1920 x 1080 screen the area is 1920 x 1040, and
    // the result (-1, -1, 1922, 1042).
    return QRect(area.x() - 1, area.y() - 1, area.width() + 2, area.height() + 2);
}

// Turns entries of other levels into empty strings and filters those out. Callers note the size
// before a step and look at what mid() returns from there afterwards.
QStringList warnings(LogCapture &log)
{
    return log.textsUpToNow([](const LogFileText::Entry &entry) {
        return entry.level == QLatin1String("WARN") ? entry.message : QString();
    }).filter(QRegularExpression(QStringLiteral(".+")));
}

} // namespace

// The tests share one real window and drive it with synthetic mouse events, direct calls and
// messages posted as if from a plug-in. Before each row init() puts it at (500, 200) with a size
// of 890 x 700, and the literal coordinates in the rows are worked out from that rectangle.
// Afterwards cleanup() ends a drag left open, leaves the maximised state and resets the cursor, so
// a test may stop at any point.
class TestMainWindowGeometry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void hitTest_data();
    void hitTest();
    void maximisedHitTestIsInside();
    void pressOnNavigationStartsNoResize();
    void dragKeepsTheTopReachable();
    void resize_data();
    void resize();
    void releaseAboveTheTopPullsBack();
    void doubleClick_data();
    void doubleClick();
    void maximiseAndRestore();
    void restoreFitsTheArea_data();
    void restoreFitsTheArea();
    void screenCount_data();
    void screenCount();
    void placementRule_data();
    void placementRule();
    void rememberedSize_data();
    void rememberedSize();
    void showMainWindow();
    void shake();
    void festivalIcon();
    void rowsFromPlugins();

private:
    MainWindowBed m_bed;
    LogCapture m_log;
};

void TestMainWindowGeometry::initTestCase()
{
    QVERIFY(m_bed.start(QStringLiteral("geometry")));
    // Bound before the window is first used, so that its warnings are captured from the start.
    m_log.bind(&m_bed.context, TestSupport::makeCaseDir(QStringLiteral("log")) + "/Debug.log");
    window();
}

void TestMainWindowGeometry::init()
{
    // Changing this rectangle means recomputing the expected values in resize_data(), the drag
    // tests and festivalIcon().
    placeWindow(QRect(500, 200, 890, 700));
    // Cleared after the placement, so that events recorded while the window was being placed do
    // not count for the test.
    m_bed.recorder->clear();
}

void TestMainWindowGeometry::cleanup()
{
    // Several tests press the button and never release it. Without this the next mouse move would
    // carry on their drag.
    mouseToWindow(QEvent::MouseButtonRelease, QPoint(400, 300), Qt::LeftButton, Qt::NoButton);
    // maxMainWindow() switches between the two states, so it may be called only when the window is
    // maximised now.
    if (window()->geometry() == maximisedRect())
        window()->maxMainWindow();
    // A row that expects the arrow must not start with a resize cursor left by the one before, nor
    // the other way round.
    window()->setCursor(Qt::ArrowCursor);
}

void TestMainWindowGeometry::cleanupTestCase()
{
    m_bed.stop();
    m_log.thread->stop();
    delete m_log.thread;
    delete m_log.writer;
}

// At 890 x 700 the last column is 889 and the last row 699, and the rows count inwards from there.
void TestMainWindowGeometry::hitTest_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("cursor");
    QTest::newRow("top-left corner") << QPoint(2, 2) << int(Qt::SizeFDiagCursor);
    QTest::newRow("left edge") << QPoint(2, 200) << int(Qt::SizeHorCursor);
    QTest::newRow("inside") << QPoint(100, 200) << int(Qt::ArrowCursor);
    QTest::newRow("right edge") << QPoint(889 - 3, 200) << int(Qt::SizeHorCursor);
    // The border at the bottom is tested on both sides of its limit: row 694 still resizes, row
    // 693 in the next case no longer does.
    QTest::newRow("bottom edge") << QPoint(400, 699 - 5) << int(Qt::SizeVerCursor);
    QTest::newRow("just inside the bottom") << QPoint(400, 699 - 6) << int(Qt::ArrowCursor);
    QTest::newRow("bottom-right") << QPoint(888, 698) << int(Qt::SizeFDiagCursor);
    QTest::newRow("top-right") << QPoint(888, 1) << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom-left") << QPoint(1, 698) << int(Qt::SizeBDiagCursor);
}

void TestMainWindowGeometry::hitTest()
{
    QFETCH(QPoint, pos);
    QFETCH(int, cursor);
    // A move without a button only updates the cursor, which shows what the hit test decided.
    mouseToWindow(QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
    QCOMPARE(int(window()->cursor().shape()), cursor);
}

void TestMainWindowGeometry::maximisedHitTestIsInside()
{
    window()->maxMainWindow();
    // In the normal state this point gives the diagonal cursor, as the first row of hitTest_data()
    // shows.
    mouseToWindow(QEvent::MouseMove, QPoint(2, 2), Qt::NoButton, Qt::NoButton);
    QCOMPARE(window()->cursor().shape(), Qt::ArrowCursor);
    // Maximised, a press drags nothing.
    const QRect before = window()->geometry();
    mouseToWindow(QEvent::MouseButtonPress, QPoint(400, 300), Qt::LeftButton, Qt::LeftButton);
    mouseToWindow(QEvent::MouseMove, QPoint(500, 400), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(window()->geometry(), before);
}

void TestMainWindowGeometry::pressOnNavigationStartsNoResize()
{
    // Close enough to the left edge for the resize cursor, but at the height of a navigation
    // button, so the two meanings of a press compete here.
    const QPoint edge(2, centreOf(QStringLiteral("btnMessage")).y());
    mouseToWindow(QEvent::MouseMove, edge, Qt::NoButton, Qt::NoButton);
    QCOMPARE(window()->cursor().shape(), Qt::SizeHorCursor);
    mouseToWindow(QEvent::MouseButtonPress, edge, Qt::LeftButton, Qt::LeftButton);
    // There is no band before the first resize, and a hidden one after it. Both count as no
    // resize.
    QVERIFY(!windowRubberBand() || !windowRubberBand()->isVisible());
    // The press drags the window instead.
    mouseToWindowAtGlobal(QEvent::MouseMove, window()->mapToGlobal(edge) + QPoint(-100, 0),
                          Qt::NoButton, Qt::LeftButton);
    // The pointer went 100 pixels to the left with the button held: x falls from 500 to 400 and
    // the size stays.
    QCOMPARE(window()->geometry(), QRect(400, 200, 890, 700));
}

void TestMainWindowGeometry::dragKeepsTheTopReachable()
{
    // The point stays under the pointer while dragging, so the window's position is the pointer's
    // less (400, 300), before any limit.
    const QPoint grip(400, 300);
    mouseToWindow(QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    mouseToWindowAtGlobal(QEvent::MouseMove, QPoint(900, 3000), Qt::NoButton, Qt::LeftButton);
    // Unlimited, the top would land at 3000 - 300 = 2700. It is held 10 pixels above the height of
    // the area, so that a strip remains to grab. Sideways nothing is limited: 900 - 400 = 500.
    QCOMPARE(window()->pos(), QPoint(900 - 400, available().height() - 10));
    // Both panels are told of the move with the same code. The wait is on the first, and by then
    // the second must have it too.
    QTRY_VERIFY(codesTo(*m_bed.recorder, QStringLiteral("TalkPanel")).contains(5069));
    QVERIFY(codesTo(*m_bed.recorder, QStringLiteral("FeedPanel")).contains(5069));
}

// The edges opposite the grip stay put. They are x = 500 and y = 200 for grips on the right and
// bottom, and x + width = 1390 and y + height = 900 for grips on the left and top. A grip on one
// edge ignores the other coordinate, which is why that is 0 in those rows.
void TestMainWindowGeometry::resize_data()
{
    QTest::addColumn<QPoint>("grip");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("expected");
    const int maxHeight = available().height();
    const int maxWidth = available().width(); // left width 247
    // The window starts at (500, 200, 890, 700); its minimum is 890 x 620.
    QTest::newRow("right") << QPoint(889, 300) << QPoint(1500, 0) << QRect(500, 200, 1000, 700);
    // 900 - 500 gives 400, less than the minimum width, so 890 remains.
    QTest::newRow("right below the minimum") << QPoint(889, 300) << QPoint(900, 0)
                                             << QRect(500, 200, 890, 700);
    QTest::newRow("bottom") << QPoint(400, 699) << QPoint(0, 950) << QRect(500, 200, 890, 750);
    // The height stops at that of the available area, even though the window then reaches below
    // it.
    QTest::newRow("bottom past the area") << QPoint(400, 699) << QPoint(0, 5000)
                                          << QRect(500, 200, 890, maxHeight);
    // The right edge stays at 1390, so the width is 1390 - 400 = 990.
    QTest::newRow("left") << QPoint(0, 300) << QPoint(400, 0) << QRect(400, 200, 990, 700);
    // The width stops at that of the area, and the left edge is worked back from 1390 so that the
    // right one does not move.
    QTest::newRow("left past the widest") << QPoint(0, 300) << QPoint(-3000, 0)
                                          << QRect(1390 - maxWidth, 200, maxWidth, 700);
    // 1390 - 800 = 590 is too narrow. The width goes back to 890, and with the right edge fixed
    // the left one is at 500 again.
    QTest::newRow("left below the minimum") << QPoint(0, 300) << QPoint(800, 0)
                                            << QRect(500, 200, 890, 700);
    QTest::newRow("top") << QPoint(400, 0) << QPoint(0, 100) << QRect(500, 100, 890, 800);
    // 900 - 500 = 400 is below the minimum height of 620, so the top stops at 900 - 620 = 280.
    QTest::newRow("top below the minimum keeps the bottom")
        << QPoint(400, 0) << QPoint(0, 500) << QRect(500, 280, 890, 620);
    QTest::newRow("top-left") << QPoint(0, 0) << QPoint(300, 100) << QRect(300, 100, 1090, 800);
    // Both directions hit the minimum at once: the left edge stays at 1390 - 890 = 500, the top at
    // 900 - 620 = 280.
    QTest::newRow("top-left below the minimum") << QPoint(0, 0) << QPoint(900, 800)
                                                << QRect(500, 280, 890, 620);
    // The width grows from the left edge, 1600 - 500 = 1100, while the height grows from the
    // bottom, 900 - 150 = 750.
    QTest::newRow("top-right") << QPoint(889, 0) << QPoint(1600, 150)
                               << QRect(500, 150, 1100, 750);
    QTest::newRow("bottom-left") << QPoint(0, 699) << QPoint(450, 1000)
                                 << QRect(450, 200, 940, 800);
    QTest::newRow("bottom-right") << QPoint(889, 699) << QPoint(1500, 950)
                                  << QRect(500, 200, 1000, 750);
    // The pointer leaves only 100 x 100, so both sizes stop at the minimum while the top-left
    // corner stays.
    QTest::newRow("bottom-right below the minimum") << QPoint(889, 699) << QPoint(600, 300)
                                                    << QRect(500, 200, 890, 620);
}

void TestMainWindowGeometry::resize()
{
    QFETCH(QPoint, grip);
    QFETCH(QPoint, to);
    QFETCH(QRect, expected);
    const QRect before = window()->geometry();
    // Hovers over the grip before pressing, as a real pointer does. The cursor check confirms that
    // the point counts as an edge.
    mouseToWindow(QEvent::MouseMove, grip, Qt::NoButton, Qt::NoButton);
    QVERIFY(window()->cursor().shape() != Qt::ArrowCursor);
    mouseToWindow(QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(windowRubberBand() && windowRubberBand()->isVisible());
    mouseToWindowAtGlobal(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    // During the drag only the band changes. The window keeps its geometry until the button is
    // released.
    QCOMPARE(window()->geometry(), before);
    QCOMPARE(windowRubberBand()->geometry(), expected);
    mouseToWindowAtGlobal(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!windowRubberBand()->isVisible());
    QTRY_COMPARE(window()->geometry(), expected);
    // The new rectangle is the one a maximised window comes back to.
    window()->maxMainWindow();
    // The second call undoes the first, so the window returns to the rectangle it remembered when
    // it was maximised.
    window()->maxMainWindow();
    QTRY_COMPARE(window()->geometry(), expected);
}

// A press and a release at the same point move nothing themselves, so the jump from -100 comes
// from the release. It brings the window to one pixel above the area, the same offset the
// maximised rectangle has.
void TestMainWindowGeometry::releaseAboveTheTopPullsBack()
{
    window()->move(500, -100);
    QTRY_COMPARE(window()->y(), -100);
    mouseToWindow(QEvent::MouseButtonPress, QPoint(400, 300), Qt::LeftButton, Qt::LeftButton);
    mouseToWindow(QEvent::MouseButtonRelease, QPoint(400, 300), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(window()->y(), available().top() - 1);
}

void TestMainWindowGeometry::doubleClick_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("maximises");
    QTest::addColumn<QList<int>>("talkPanelCodes");
    QTest::newRow("btnMessage") << "btnMessage" << false << QList<int> { 4679 };
    // These targets take the double click themselves: the window neither maximises nor tells the
    // talk panel anything.
    for (const char *quiet : { "photoWidget", "btnContact", "btnApplication", "btnDynamic",
                               "btnCollect", "btnSetting" })
        QTest::newRow(quiet) << quiet << false << QList<int> {};
    // Where the window maximises, the talk panel is sent 4658, while btnMessage sends it 4679
    // without a change of size.
    QTest::newRow("navigation bar") << "newYearLab" << true << QList<int> { 4658 };
    QTest::newRow("panel area") << "mainStackedWidget" << true << QList<int> { 4658 };
}

void TestMainWindowGeometry::doubleClick()
{
    QFETCH(QString, target);
    QFETCH(bool, maximises);
    QFETCH(QList<int>, talkPanelCodes);
    QSignalSpy resized(window(), &CMainWindowNew::signal_notifyWindowsSize);
    // The new-year area is hidden once a skin applies; its place is bar surface.
    const QPoint at = target == QLatin1String("newYearLab")
                          ? QPoint(35, child(QStringLiteral("btnDynamic"))->mapTo(window(), QPoint()).y() + 80)
                          : centreOf(target);
    mouseToWindow(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    // The signal must come exactly once on maximising and not at all otherwise.
    QCOMPARE(resized.count(), maximises ? 1 : 0);
    QCOMPARE(window()->geometry() == maximisedRect(), maximises);
    // Compares the whole list, so a code sent twice or an extra one fails as well.
    QTRY_COMPARE(codesTo(*m_bed.recorder, QStringLiteral("TalkPanel")), talkPanelCodes);
    // A right double click does nothing.
    m_bed.recorder->clear();
    // Sent at the same point, and with the recorder emptied, so the codes of the left double click
    // cannot hide an answer to this one.
    mouseToWindow(QEvent::MouseButtonDblClick, at, Qt::RightButton, Qt::RightButton);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(codesTo(*m_bed.recorder, QStringLiteral("TalkPanel")), QList<int> {});
}

// The second step goes through slot_showMax() instead of maxMainWindow(). It restores a maximised
// window, so both work on the same state, and each step emits the size signal once.
void TestMainWindowGeometry::maximiseAndRestore()
{
    QSignalSpy resized(window(), &CMainWindowNew::signal_notifyWindowsSize);
    window()->maxMainWindow();
    QTRY_COMPARE(window()->geometry(), maximisedRect());
    window()->slot_showMax();
    QTRY_COMPARE(window()->geometry(), QRect(500, 200, 890, 700));
    QCOMPARE(resized.count(), 2);
}

void TestMainWindowGeometry::restoreFitsTheArea_data()
{
    QTest::addColumn<QRect>("normal");
    QTest::addColumn<QRect>("restored");
    const QRect area = available();
    QTest::newRow("fits") << QRect(300, 150, 1000, 700) << QRect(300, 150, 1000, 700);
    // Only the size is cut to the area. The position (100, 100) is kept, so the restored window
    // still reaches past the right and bottom edges.
    QTest::newRow("larger than the area")
        << QRect(100, 100, area.width() + 300, area.height() + 200)
        << QRect(100, 100, area.width(), area.height());
    // A window that starts right of the area moves to its left edge, with its height on the screen
    // and its size unchanged.
    QTest::newRow("right of the area") << QRect(area.right() + 50, 100, 900, 700)
                                       << QRect(area.left(), 100, 900, 700);
}

void TestMainWindowGeometry::restoreFitsTheArea()
{
    QFETCH(QRect, normal);
    QFETCH(QRect, restored);
    // The geometry at the moment of maximising is the one remembered, so an unsuitable one can be
    // planted here. The fitting shows on the way back.
    window()->setGeometry(normal);
    QTRY_COMPARE(window()->geometry(), normal);
    window()->maxMainWindow();
    window()->maxMainWindow();
    QTRY_COMPARE(window()->geometry(), restored);
}

void TestMainWindowGeometry::screenCount_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("reapplied");
    QTest::newRow("normal, one screen") << false << 1 << false;
    QTest::newRow("maximised, one screen") << true << 1 << true;
    QTest::newRow("maximised on screen 0, two screens") << true << 2 << false;
}

void TestMainWindowGeometry::screenCount()
{
    QFETCH(bool, maximised);
    QFETCH(int, count);
    QFETCH(bool, reapplied);
    if (maximised)
        window()->maxMainWindow();
    // Neither the start rectangle nor the maximised one, so the final comparison tells whether the
    // slot put the window back. The window still holds itself to be maximised, although its
    // geometry was changed from outside.
    const QRect moved(300, 100, 900, 700);
    window()->setGeometry(moved);
    QTRY_COMPARE(window()->geometry(), moved);
    window()->slot_screenCountChanged(count);
    QTRY_COMPARE(window()->geometry(), reapplied ? maximisedRect() : moved);
    if (maximised) {
        // Done here because cleanup() recognises a maximised window by its geometry, which in the
        // two-screen row is the moved one. The state would otherwise stay on for the following
        // tests.
        window()->maxMainWindow();
        window()->setGeometry(500, 200, 890, 700);
    }
}

// In these rows the centre is half of what the window leaves free: (1920 - 890) / 2 = 515 across
// and (1080 - 620) / 2 = 230 down. A null offline point means there is none.
void TestMainWindowGeometry::placementRule_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("offline");
    QTest::addColumn<bool>("recentre");
    QTest::addColumn<QPoint>("expected");
    QTest::addColumn<bool>("noCentreX");
    const QRect screen(0, 0, 1920, 1080);
    QTest::newRow("centred") << screen << QSize(890, 620) << QPoint() << false << QPoint(515, 230)
                             << false;
    QTest::newRow("offline position") << screen << QSize(890, 620) << QPoint(40, 30) << false
                                      << QPoint(40, 30) << false;
    // The recentre flag wins over a remembered position.
    QTest::newRow("offline position, recentre") << screen << QSize(890, 620) << QPoint(40, 30)
                                                << true << QPoint(515, 230) << false;
    // (1920 - 1919) / 2 is 0 in integers. That is reported as noCentreX, and y becomes 11 instead
    // of the centred 230.
    QTest::newRow("no room left and right") << screen << QSize(1919, 620) << QPoint() << false
                                            << QPoint(0, 11) << true;
    // An area above the primary screen's top: the bottom would leave it.
    QTest::newRow("bottom overflow") << QRect(0, -300, 1920, 1000) << QSize(890, 700) << QPoint()
                                     << false << QPoint(515, 10) << false;
    // The centred top, (1000 - 400) / 2 = 300, ends at 700, above the area's lower limit of 900,
    // so it stands. In the row before, 150 + 700 = 850 passes the limit of 700, and y becomes 10.
    QTest::newRow("bottom overflow, room") << QRect(0, -100, 1920, 1000) << QSize(890, 400)
                                           << QPoint() << false << QPoint(515, 300) << false;
    // The area ends at x = 420, but the centred window would end at 515 + 890 = 1405, so x becomes
    // 10. The height is not affected.
    QTest::newRow("right overflow") << QRect(-1500, 0, 1920, 1080) << QSize(890, 620) << QPoint()
                                    << false << QPoint(10, 230) << false;
}

void TestMainWindowGeometry::placementRule()
{
    QFETCH(QRect, area);
    // Hides the window() helper inside this test, which works on plain numbers and needs no real
    // window.
    QFETCH(QSize, window);
    QFETCH(QPoint, offline);
    QFETCH(bool, recentre);
    QFETCH(QPoint, expected);
    QFETCH(bool, noCentreX);
    RememberedPlacement::Offline remembered;
    remembered.position = offline;
    remembered.recentre = recentre;
    const RememberedPlacement::Result result
        = RememberedPlacement::place(window, area, remembered, 10);
    QCOMPARE(result.position, expected);
    QCOMPARE(result.noCentreX, noCentreX);
}

void TestMainWindowGeometry::rememberedSize_data()
{
    QTest::addColumn<QSize>("setting");
    QTest::addColumn<QPoint>("offline");
    QTest::addColumn<QSize>("fixed");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<bool>("warned");
    const QRect area = available();
    // Uses the size of the area only and does not add its origin, as the rows of
    // placementRule_data() do too.
    auto centred = [area](int w, int h) {
        return QRect((area.width() - w) / 2, (area.height() - h) / 2, w, h);
    };
    QTest::newRow("none") << QSize() << QPoint() << QSize() << centred(890, 620) << false;
    QTest::newRow("remembered") << QSize(1000, 700) << QPoint() << QSize() << centred(1000, 700)
                                << false;
    // Only the side that does not fit falls back to its default: the width becomes 890 and the
    // height stays 700.
    QTest::newRow("wider than the area") << QSize(area.width() + 10, 700) << QPoint() << QSize()
                                         << centred(890, 700) << false;
    // A height equal to that of the area already counts as too tall and falls back to 620.
    QTest::newRow("taller than the area") << QSize(1000, area.height()) << QPoint() << QSize()
                                          << centred(1000, 620) << false;
    QTest::newRow("offline position") << QSize(1000, 700) << QPoint(40, 30) << QSize()
                                      << QRect(40, 30, 1000, 700) << false;
    // A size given along with the offline position wins over the saved 1000 x 700 and also fixes
    // the window at that size.
    QTest::newRow("offline position and size") << QSize(1000, 700) << QPoint(40, 30)
                                               << QSize(1100, 750) << QRect(40, 30, 1100, 750)
                                               << false;
    // One pixel short of the area, so half of the rest is 0. In an area 1920 wide, right() is 1919
    // and the expected x is 1919 - 1919 = 0. This is the one row that logs the warning.
    QTest::newRow("no room left and right")
        << QSize(area.width() - 1, 700) << QPoint() << QSize()
        << QRect(area.right() - (area.width() - 1), 11, area.width() - 1, 700) << true;
}

void TestMainWindowGeometry::rememberedSize()
{
    QFETCH(QSize, setting);
    QFETCH(QPoint, offline);
    QFETCH(QSize, fixed);
    QFETCH(QRect, expected);
    QFETCH(bool, warned);
    // An invalid QSize has -1 for both sides, so 0 is written to stand for no saved size.
    m_bed.writeSetting(QStringLiteral("RectNew/width"), setting.isValid() ? setting.width() : 0);
    m_bed.writeSetting(QStringLiteral("RectNew/height"), setting.isValid() ? setting.height() : 0);
    window()->rememberOfflineGeometry(offline, fixed.width() > 0 ? fixed.width() : 0,
                                      fixed.height() > 0 ? fixed.height() : 0, false);
    const int before = warnings(m_log).size();
    window()->setRememberedSize();
    QTRY_COMPARE(window()->geometry(), expected);
    // Equal limits are how a fixed size shows. Without an offline size the window must stay
    // resizable.
    QCOMPARE(window()->minimumSize() == window()->maximumSize(), fixed.isValid());
    const QStringList logged = warnings(m_log).mid(before);
    QCOMPARE(logged.contains(QStringLiteral("pointx is null")), warned);
    // Takes back the offline geometry, which the window would otherwise keep for later tests. The
    // size limits are reset by placeWindow().
    window()->rememberOfflineGeometry(QPoint(), 0, 0, false);
}

void TestMainWindowGeometry::showMainWindow()
{
    // Hidden and above the top: shown, pulled down to -1.
    window()->hide();
    window()->move(600, -50);
    window()->slot_showMainWindow();
    QVERIFY(window()->isVisible());
    QTRY_COMPARE(window()->pos(), QPoint(600, -1));
    // Minimised with a conversation waiting: shown normal again, at least as
    // large as the minimum, and the tray shows its unread box.
    QVERIFY(StandinBed::probe(QStringLiteral("TalkPanel"))
                ->setReply(4255, QJsonObject { { QStringLiteral("int"), 3 } }));
    SmallMsgBox *box = SmallMsgBox::instance();
    MessageData message;
    message.time = QStringLiteral("2026-12-14 10:00:00");
    box->setdata(QStringLiteral("zhangwei"), message);
    // Hidden again after it was given its message, so that the visible box at the end is due to
    // showing the window.
    box->hide();
    // Smaller than the real minimum, so that the 890 x 620 checked below must have been set again
    // by slot_showMainWindow().
    window()->setMinimumSize(100, 100);
    window()->showMinimized();
    QTRY_VERIFY(window()->isMinimized());
    window()->slot_showMainWindow();
    QTRY_VERIFY(!window()->isMinimized());
    QVERIFY(window()->isVisible());
    QCOMPARE(window()->minimumSize(), QSize(890, 620));
    QVERIFY(box->isVisible());
    // Empties the shared box, so that its message does not remain for other tests.
    box->removeAll();
}

void TestMainWindowGeometry::shake()
{
    QList<QPoint> positions;
    QPoint base = window()->pos();
    window()->shakeWindow();
    QTimer *timer = nullptr;
    // The timer is recognised only by its interval of 50 ms. A second child timer with that
    // interval would make the choice ambiguous.
    for (QTimer *candidate : window()->findChildren<QTimer *>()) {
        if (candidate->interval() == 50)
            timer = candidate;
    }
    QVERIFY(timer && timer->isActive());
    bool restartAfterFirst = false;
    // Records where the window stands after the step of each tick: the first entry expected is
    // already the raised position, not the base.
    connect(timer, &QTimer::timeout, this, [&] {
        positions.append(window()->pos());
        if (restartAfterFirst && positions.size() == 1) {
            restartAfterFirst = false;
            window()->shakeWindow();
        }
    });
    QTRY_VERIFY(!timer->isActive());
    QList<QPoint> expected;
    // The positions repeat every three ticks: 8 up, then 4 left and 4 up, then the base. Tick 10
    // would be 8 up again, but the last one returns to the base, so the window ends where it
    // began.
    for (int tick = 1; tick <= 10; ++tick) {
        const QPoint step[] = { base, QPoint(base.x(), base.y() - 8), base + QPoint(-4, -4) };
        expected.append(tick == 10 ? base : step[tick % 3]);
    }
    QCOMPARE(positions, expected);
    QCOMPARE(window()->pos(), base);

    // A second shake while one runs starts again from where the window stands.
    positions.clear();
    // Set before the shake, so that the handler starts another one right after the first recorded
    // step.
    restartAfterFirst = true;
    window()->shakeWindow();
    QTRY_VERIFY(!timer->isActive());
    // The restart takes the window's place at that moment as its base. That is the first step, 8
    // pixels above the old position, and the window also ends there.
    base = positions.first();
    QCOMPARE(base, QPoint(window()->x(), window()->y()));
    // One tick of the interrupted shake and the full ten of the new one.
    QCOMPARE(positions.size(), 11);
    QCOMPARE(window()->pos(), base);
    // The timer belongs to the window and outlives this function, while the handler holds
    // references to local variables, so the connection must not remain.
    disconnect(timer, nullptr, this, nullptr);
}

void TestMainWindowGeometry::festivalIcon()
{
    // A function rather than a list, so that each call sees the buttons existing at that moment.
    const auto festivals = [] { return window()->findChildren<ProgrammersDay *>(); };
    const int before = warnings(m_log).size();
    // Without an address or an icon there is no button.
    window()->slot_showFestivalIcon(QStringLiteral("title"), QStringLiteral("https://x.test/"),
                                    QString());
    window()->slot_showFestivalIcon(QStringLiteral("title"), QString(), QStringLiteral("icon.png"));
    QVERIFY(festivals().isEmpty());
    // The activity entry stands in that corner; the button still takes its
    // own place by the corner.
    CFeatureControl::setFeatureSwitches({ { QStringLiteral("SEND_BLESSINGS"), QStringLiteral("1") } });
    // Applies the new switch, which brings up the activity entry.
    window()->updateFeatureButtons();
    const ActivityWidget *activity = window()->findChild<ActivityWidget *>();
    QVERIFY(activity && activity->isVisible());
    // Made once, near the bottom-right corner; a second announcement changes nothing.
    window()->slot_showFestivalIcon(QStringLiteral("title"), QStringLiteral("https://x.test/"),
                                    QStringLiteral("icon.png"));
    window()->slot_showFestivalIcon(QStringLiteral("other"), QStringLiteral("https://y.test/"),
                                    QStringLiteral("icon.png"));
    // The second call had another title and address, and it neither adds a button nor replaces the
    // first.
    QCOMPARE(festivals().size(), 1);
    ProgrammersDay *festival = festivals().first();
    QVERIFY(festival->isVisible());
    // The position is on the screen, not in the window: (1240, 738), measured back from the
    // window's right and bottom edges at 1390 and 900.
    QCOMPARE(festival->pos(), QPoint(500 + 890 - 100 - 50, 200 + 700 - 112 - 50));
    // The two overlap, which shows that the button does not give way to the activity entry.
    QVERIFY(festival->frameGeometry().intersects(
        QRect(activity->mapToGlobal(QPoint(0, 0)), activity->size())));
    QCOMPARE(warnings(m_log).mid(before), QStringList());

    // A drag of the main window takes it along.
    mouseToWindow(QEvent::MouseButtonPress, QPoint(400, 300), Qt::LeftButton, Qt::LeftButton);
    // The press was at (400, 300), so a pointer at (450, 300) moves the window 50 pixels to the
    // right.
    mouseToWindowAtGlobal(QEvent::MouseMove, window()->mapToGlobal(QPoint(450, 300)),
                          Qt::NoButton, Qt::LeftButton);
    // Mapped again after the move, so the release falls on the point first gripped and adds no
    // further step.
    mouseToWindowAtGlobal(QEvent::MouseButtonRelease, window()->mapToGlobal(QPoint(400, 300)),
                          Qt::LeftButton, Qt::NoButton);
    QCOMPARE(window()->pos(), QPoint(550, 200));
    // Moved by the same 50 pixels: 1240 + 50 = 1290.
    QCOMPARE(festival->pos(), QPoint(1290, 738));

    // A resize through the rubber band: it keeps its distances to the right
    // and bottom edges, the nearer ones.
    const QPoint grip(889, 699);
    mouseToWindow(QEvent::MouseMove, grip, Qt::NoButton, Qt::NoButton);
    mouseToWindow(QEvent::MouseButtonPress, grip, Qt::LeftButton, Qt::LeftButton);
    // With the top-left corner at (550, 200) this makes the window 1550 - 550 = 1000 wide and 950
    // - 200 = 750 high.
    mouseToWindowAtGlobal(QEvent::MouseMove, QPoint(1550, 950), Qt::NoButton, Qt::LeftButton);
    mouseToWindowAtGlobal(QEvent::MouseButtonRelease, QPoint(1550, 950), Qt::LeftButton,
                          Qt::NoButton);
    QTRY_COMPARE(window()->geometry(), QRect(550, 200, 1000, 750));
    // The right edge went from 1440 to 1550 and the bottom from 900 to 950. Added to (1290, 738),
    // the 110 and 50 pixels give (1400, 788).
    QTRY_COMPARE(festival->pos(), QPoint(1400, 788));
    // Maximising and restoring bring it back to the same place.
    window()->maxMainWindow();
    QTRY_COMPARE(window()->geometry(), maximisedRect());
    window()->maxMainWindow();
    QTRY_COMPARE(window()->geometry(), QRect(550, 200, 1000, 750));
    QTRY_COMPARE(festival->pos(), QPoint(1400, 788));
    QCOMPARE(festivals().size(), 1);
}

void TestMainWindowGeometry::rowsFromPlugins()
{
    QSignalSpy resized(window(), &CMainWindowNew::signal_notifyWindowsSize);
    // The same message maximises and restores, depending on the state it finds, just as
    // maxMainWindow() does.
    postFromStandin(4658);
    QTRY_COMPARE(window()->geometry(), maximisedRect());
    postFromStandin(4658);
    QTRY_COMPARE(window()->geometry(), QRect(500, 200, 890, 700));
    QCOMPARE(resized.count(), 2);

    window()->hide();
    postFromStandin(4659);
    // No wait here: the window must be visible by the time the posting helper returns.
    QVERIFY(window()->isVisible());

    const int before = warnings(m_log).size();
    // The last field is empty, and such an announcement must be passed over without a warning.
    postFromStandin(4994, payload(QStringLiteral("t"), QStringLiteral("https://x.test/"),
                                  QStringLiteral("")));
    QCOMPARE(warnings(m_log).size(), before);
}

TOVANE_TEST_MAIN_PREPARED(TestMainWindowGeometry, QApplication, TestSupport::TrayHost::start())
#include "tst_mainwindow_geometry.moc"
