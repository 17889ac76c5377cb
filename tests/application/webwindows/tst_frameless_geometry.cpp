/*
 * Checks the arithmetic behind resizing, moving and maximising a frameless window, mostly as plain
 * calls on FramelessGeometry with literal rectangles, so no window has to be shown. Edges are
 * bits: 1 left, 2 top, 4 right, 8 bottom, and a corner is the sum of two. The mask that edgeMask()
 * finds is the same kind of value that cursorFor() and resizeTarget() take. One test puts
 * FramelessWindowFrame on a real QWidget to see that maximising and restoring bring back the same
 * frame.
 */
#include "frameless/framelessgeometry.h"
#include "frameless/framelesswindowframe.h"
#include "testmain.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// The frame rules of the frameless page windows at the factors 1 and 1.5:
// minimum size 888 x 618 at 96 DPI.
class TestFramelessGeometry : public QObject
{
    Q_OBJECT

private slots:
    void edgeMask_data();
    void edgeMask();
    void edgeMaskOffWhileResizingIsOff();
    void cursors_data();
    void cursors();
    void resizeTarget_data();
    void resizeTarget();
    void moveLimit_data();
    void moveLimit();
    void maximised_data();
    void maximised();
    void maximiseAndRestoreExactly();
    void doubleClickBand_data();
    void doubleClickBand();
};

void TestFramelessGeometry::edgeMask_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("mask");
    // A window of 900 x 700: right() 899, bottom() 699.
    for (double factor : {1.0, 1.5}) {
        // The band is cut to whole pixels: 5 at factor 1, and 7 at factor 1.5, where the product
        // is 7.5.
        const int band = int(5 * factor);
        const QByteArray f = QByteArray::number(factor);
        // The factor goes in front of the name, so rows of the two passes get different tags, such
        // as "1 left inside" and "1.5 left inside".
        auto row = [&](const char *name, QPoint pos, int mask) {
            QTest::newRow(f + " " + name) << factor << pos << mask;
        };
        // A point belongs to an edge when it is less than the band away from it. At factor 1.5, x
        // = 6 is on the left edge and x = 7 is not.
        row("left inside", QPoint(band - 1, 300), 1);
        row("left at the band", QPoint(band, 300), 0);
        // Distance counts on both sides of the edge, so a point just outside the window still hits
        // it.
        row("left outside the window", QPoint(-(band - 1), 300), 1);
        row("top inside", QPoint(400, band - 1), 2);
        row("top at the band", QPoint(400, band), 0);
        // Measured from right(), the last column inside the window: at factor 1.5 x = 893 hits the
        // edge and x = 892 does not.
        row("right inside", QPoint(899 - (band - 1), 300), 4);
        row("right at the band", QPoint(899 - band, 300), 0);
        row("bottom inside", QPoint(400, 699 - (band - 1)), 8);
        row("bottom at the band", QPoint(400, 699 - band), 0);
        // Near a corner both edges apply and their bits add up: top-left is 1 + 2 = 3,
        // bottom-right is 4 + 8 = 12.
        row("top-left", QPoint(1, 1), 3);
        row("top-right", QPoint(898, 1), 6);
        row("bottom-left", QPoint(1, 698), 9);
        row("bottom-right", QPoint(898, 698), 12);
        row("inside", QPoint(400, 300), 0);
    }
}

void TestFramelessGeometry::edgeMask()
{
    QFETCH(double, factor);
    QFETCH(QPoint, pos);
    QFETCH(int, mask);
    const FramelessGeometry geometry(888, 618, factor);
    QCOMPARE(geometry.edgeMask(pos, QRect(0, 0, 900, 700)), mask);
}

void TestFramelessGeometry::edgeMaskOffWhileResizingIsOff()
{
    // Maximised, or the container's kind 4: no edge at all.
    const FramelessGeometry geometry(1248, 680, 1.0);
    // The same point is tried with both values of the last argument: true switches the edges off,
    // while false gives the top-left corner, 1 + 2 = 3.
    QCOMPARE(geometry.edgeMask(QPoint(1, 1), QRect(0, 0, 1300, 700), true), 0);
    QCOMPARE(geometry.edgeMask(QPoint(1, 1), QRect(0, 0, 1300, 700), false), 3);
}

void TestFramelessGeometry::cursors_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("cursor");
    // Opposite corners share a diagonal cursor: 3 with 12, and 6 with 9. Masks that join opposite
    // edges, such as 5 (left and right), 7 and 15, are no single edge or corner and keep the
    // arrow.
    const QList<QPair<int, Qt::CursorShape>> rows = {
        {1, Qt::SizeHorCursor},   {4, Qt::SizeHorCursor},   {2, Qt::SizeVerCursor},
        {8, Qt::SizeVerCursor},   {3, Qt::SizeFDiagCursor}, {12, Qt::SizeFDiagCursor},
        {6, Qt::SizeBDiagCursor}, {9, Qt::SizeBDiagCursor}, {5, Qt::ArrowCursor},
        {7, Qt::ArrowCursor},     {15, Qt::ArrowCursor},    {0, Qt::ArrowCursor},
    };
    for (const auto &row : rows)
        QTest::newRow(QByteArray::number(row.first)) << row.first << int(row.second);
}

void TestFramelessGeometry::cursors()
{
    QFETCH(int, mask);
    QFETCH(int, cursor);
    QCOMPARE(int(FramelessGeometry::cursorFor(mask)), cursor);
}

void TestFramelessGeometry::resizeTarget_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("target");

    // Factor 1: W 888, H 618; the window spans x 100..1099, y 100..799.
    const QRect g(100, 100, 1000, 700);
    const QRect a(0, 0, 1920, 1040);
    // The right edge stays at 1099 and the left one follows the cursor: 1099 - 50 + 1 = 1050 wide.
    QTest::newRow("1 left") << 1.0 << 1 << g << QPoint(50, 400) << a << QRect(50, 100, 1050, 700);
    // At the minimum width the left edge stops where the right one can stay put: 1099 - 888 + 1 =
    // 212.
    QTest::newRow("1 left past the minimum keeps the right edge")
        << 1.0 << 1 << g << QPoint(300, 400) << a << QRect(212, 100, 888, 700);
    // The work area limits the size, not the position: the width stops at 1920, so x is 1099 -
    // 1920 + 1 = -820, well outside the area.
    QTest::newRow("1 left wider than the work area")
        << 1.0 << 1 << g << QPoint(-900, 400) << a << QRect(-820, 100, 1920, 700);
    QTest::newRow("1 top") << 1.0 << 2 << g << QPoint(500, 50) << a << QRect(100, 50, 1000, 750);
    QTest::newRow("1 top past the minimum keeps the bottom edge")
        << 1.0 << 2 << g << QPoint(500, 300) << a << QRect(100, 182, 1000, 618);
    // The height is limited in the same way, to 1040: 799 - 1040 + 1 = -240.
    QTest::newRow("1 top past the work area")
        << 1.0 << 2 << g << QPoint(500, -300) << a << QRect(100, -240, 1000, 1040);
    QTest::newRow("1 top-left") << 1.0 << 3 << g << QPoint(50, 60) << a << QRect(50, 60, 1050, 740);
    // Each axis is limited by itself, so both minimums apply here: x = 212 from the width and y =
    // 799 - 618 + 1 = 182 from the height.
    QTest::newRow("1 top-left past the minimum")
        << 1.0 << 3 << g << QPoint(500, 400) << a << QRect(212, 182, 888, 618);
    // Dragging the right edge alone leaves out the cursor's own column: 1300 - 100 = 1200. The
    // bottom edge alone counts the same way.
    QTest::newRow("1 right") << 1.0 << 4 << g << QPoint(1300, 400) << a << QRect(100, 100, 1200, 700);
    QTest::newRow("1 right below the minimum")
        << 1.0 << 4 << g << QPoint(500, 400) << a << QRect(100, 100, 888, 700);
    QTest::newRow("1 right wider than the work area")
        << 1.0 << 4 << g << QPoint(2500, 400) << a << QRect(100, 100, 1920, 700);
    QTest::newRow("1 top-right") << 1.0 << 6 << g << QPoint(1300, 50) << a << QRect(100, 50, 1200, 750);
    QTest::newRow("1 top-right past the minimum")
        << 1.0 << 6 << g << QPoint(1300, 500) << a << QRect(100, 182, 1200, 618);
    QTest::newRow("1 bottom") << 1.0 << 8 << g << QPoint(500, 900) << a << QRect(100, 100, 1000, 800);
    QTest::newRow("1 bottom taller than the work area")
        << 1.0 << 8 << g << QPoint(500, 1500) << a << QRect(100, 100, 1000, 1040);
    QTest::newRow("1 bottom-left") << 1.0 << 9 << g << QPoint(50, 900) << a << QRect(50, 100, 1050, 800);
    QTest::newRow("1 bottom-left past the minimum")
        << 1.0 << 9 << g << QPoint(400, 300) << a << QRect(212, 100, 888, 618);
    // Only this corner includes the cursor's pixel: 1299 - 100 + 1 = 1200 and 899 - 100 + 1 = 800.
    // The single edges reach the same size with a cursor one pixel further out.
    QTest::newRow("1 bottom-right includes the corner")
        << 1.0 << 12 << g << QPoint(1299, 899) << a << QRect(100, 100, 1200, 800);
    QTest::newRow("1 bottom-right below the minimum")
        << 1.0 << 12 << g << QPoint(300, 300) << a << QRect(100, 100, 888, 618);

    // Factor 1.5: W 1332, H 927; the window spans x 100..1599, y 100..1099.
    const QRect g15(100, 100, 1500, 1000);
    const QRect a15(0, 0, 2880, 1560);
    // The minimum grows with the factor, 888 * 1.5 = 1332, and the right edge is at 1599, so x =
    // 1599 - 1332 + 1 = 268.
    QTest::newRow("1.5 left past the minimum")
        << 1.5 << 1 << g15 << QPoint(400, 500) << a15 << QRect(268, 100, 1332, 1000);
    QTest::newRow("1.5 top past the work area")
        << 1.5 << 2 << g15 << QPoint(500, -1000) << a15 << QRect(100, -460, 1500, 1560);
    QTest::newRow("1.5 top-left past the minimum")
        << 1.5 << 3 << g15 << QPoint(900, 900) << a15 << QRect(268, 173, 1332, 927);
    QTest::newRow("1.5 right below the minimum")
        << 1.5 << 4 << g15 << QPoint(900, 500) << a15 << QRect(100, 100, 1332, 1000);
    QTest::newRow("1.5 bottom below the minimum")
        << 1.5 << 8 << g15 << QPoint(500, 300) << a15 << QRect(100, 100, 1500, 927);
    // The corner's extra pixel is not scaled: 1700 - 100 + 1 = 1601 and 1200 - 100 + 1 = 1101.
    QTest::newRow("1.5 bottom-right includes the corner")
        << 1.5 << 12 << g15 << QPoint(1700, 1200) << a15 << QRect(100, 100, 1601, 1101);
}

void TestFramelessGeometry::resizeTarget()
{
    QFETCH(double, factor);
    QFETCH(int, mask);
    QFETCH(QRect, geometry);
    QFETCH(QPoint, cursor);
    QFETCH(QRect, available);
    QFETCH(QRect, target);
    // The minimum size is given unscaled, and the factor is applied by the class.
    const FramelessGeometry rules(888, 618, factor);
    QCOMPARE(rules.resizeTarget(mask, cursor, geometry, available), target);
}

void TestFramelessGeometry::moveLimit_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("topLeft");
    const QRect a(0, 0, 1920, 1040);
    QTest::newRow("1 inside") << 1.0 << QPoint(510, 310) << a << QPoint(500, 300);
    // The window is held at (10, 10), so a cursor at y = 1040 puts its top at 1030, the lowest
    // allowed: 10 pixels above the area's height.
    QTest::newRow("1 at the limit") << 1.0 << QPoint(510, 1040) << a << QPoint(500, 1030);
    QTest::newRow("1 below the limit") << 1.0 << QPoint(510, 1200) << a << QPoint(500, 1030);
    // Only downward movement is limited. To the left, right and top the window may leave the work
    // area.
    QTest::newRow("1 left and above are free") << 1.0 << QPoint(-500, -300) << a << QPoint(-510, -310);
    QTest::newRow("1 right is free") << 1.0 << QPoint(3000, 500) << a << QPoint(2990, 490);
    // An area that starts at y = 40 still gives 1040 - 10 = 1030. Counting from its lower end
    // would give 1070.
    QTest::newRow("1 the work area's height, not its bottom")
        << 1.0 << QPoint(510, 1200) << QRect(0, 40, 1920, 1040) << QPoint(500, 1030);
    // The strip that stays above the limit is scaled, 10 * 1.5 = 15, so the top stops at 1025. The
    // grab offset passed in is not.
    QTest::newRow("1.5 below the limit") << 1.5 << QPoint(510, 1200) << a << QPoint(500, 1025);
}

void TestFramelessGeometry::moveLimit()
{
    QFETCH(double, factor);
    QFETCH(QPoint, cursor);
    QFETCH(QRect, available);
    QFETCH(QPoint, topLeft);
    const FramelessGeometry rules(888, 618, factor);
    QCOMPARE(rules.moveTarget(cursor, QPoint(10, 10), available), topLeft);
}

void TestFramelessGeometry::maximised_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("frame");
    // The margin is 4 times the factor on each side, so both dimensions grow by twice that: 1920 +
    // 8 = 1928, and at factor 1.5 2880 + 12 = 2892.
    QTest::newRow("1") << 1.0 << QRect(0, 0, 1920, 1040) << QRect(-4, -4, 1928, 1048);
    // The area's own origin is kept on another screen: 1920 - 4 = 1916 and 30 - 4 = 26.
    QTest::newRow("1 second screen") << 1.0 << QRect(1920, 30, 1280, 994) << QRect(1916, 26, 1288, 1002);
    QTest::newRow("1.5") << 1.5 << QRect(0, 0, 2880, 1560) << QRect(-6, -6, 2892, 1572);
}

void TestFramelessGeometry::maximised()
{
    QFETCH(double, factor);
    QFETCH(QRect, available);
    QFETCH(QRect, frame);
    QCOMPARE(FramelessGeometry(888, 618, factor).maximised(available), frame);
}

void TestFramelessGeometry::maximiseAndRestoreExactly()
{
    QWidget window(nullptr, Qt::FramelessWindowHint);
    window.setGeometry(123, 77, 900, 650);
    // Declared after the window, so it is destroyed first and its pointer to the window stays
    // valid for its whole life.
    FramelessWindowFrame frame(&window, 888, 618);
    const QRect normal = window.frameGeometry();

    // The result is the new state: true once maximised, false once restored.
    QVERIFY(frame.toggleMaximised());
    const QRect available = window.screen()->availableGeometry();
    // The fixed margin of 4 matches factor 1, so the test expects a screen at that scale.
    QCOMPARE(window.geometry(), available.adjusted(-4, -4, 4, 4));
    // Equal limits pin the size while the window is maximised.
    QCOMPARE(window.minimumSize(), window.maximumSize());

    QVERIFY(!frame.toggleMaximised());
    QCOMPARE(window.frameGeometry(), normal);
    // After the restore the minimum is the restored size, 900 x 650 here, not the 888 x 618 given
    // to the frame.
    QCOMPARE(window.minimumSize(), normal.size());
}

void TestFramelessGeometry::doubleClickBand_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("toggles");
    QTest::newRow("in the band") << QPoint(400, 20) << int(Qt::LeftButton) << true;
    // The band is 35 rows high and counts from 0, so 34 is its last row and 35 is already below
    // it.
    QTest::newRow("band's last row") << QPoint(400, 34) << int(Qt::LeftButton) << true;
    QTest::newRow("below the band") << QPoint(400, 35) << int(Qt::LeftButton) << false;
    // Columns count from 0 too: with a width of 888 the last one is 887.
    QTest::newRow("right of the window") << QPoint(888, 10) << int(Qt::LeftButton) << false;
    // The held buttons must be the left one and nothing else, so adding the right button is enough
    // to refuse the click.
    QTest::newRow("right button held as well") << QPoint(400, 20) << int(Qt::LeftButton | Qt::RightButton)
                                               << false;
    QTest::newRow("right button") << QPoint(400, 20) << int(Qt::RightButton) << false;
}

void TestFramelessGeometry::doubleClickBand()
{
    QFETCH(QPoint, pos);
    QFETCH(int, buttons);
    QFETCH(bool, toggles);
    // The width and the band's height come from the caller, and this static function knows no
    // factor. The buttons travel through the table as an int and become flags again here.
    QCOMPARE(FramelessGeometry::inDoubleClickBand(pos, Qt::MouseButtons(buttons), 888, 35), toggles);
}

// A QApplication is needed, since maximiseAndRestoreExactly() creates a QWidget.
TOVANE_TEST_MAIN(TestFramelessGeometry, QApplication)

#include "tst_frameless_geometry.moc"
