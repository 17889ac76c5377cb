// The activity entry: its picture, dragging within the window, its clicks
// and how it keeps its place when the window changes size.
#include "controlstestkit.h"
#include "core/appcontext.h"
#include "geometry/activityreanchor.h"
#include "testmain.h"
#include "tovaneassets.h"
#include "widgets/activitywidget.h"

#include <QLabel>
#include <QSignalSpy>

// Each test builds its own parent and entry on the stack, the parent first. The entry is then
// destroyed before its parent and leaves the child list, so the parent does not delete it a second
// time.
class TestActivityWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pictureFillsTheWidget();
    void dragStopsAtTheRightEdge();
    void clickWithoutMovingEmitsTwice();
    void reanchor_data();
    void reanchor();
    void unlaidParentKeepsThePlace();

private:
    std::shared_ptr<AppContext> m_context;
};

void TestActivityWidget::initTestCase()
{
    TovaneAssets::initialise();
    m_context = ControlsTestKit::installContext();
}

void TestActivityWidget::pictureFillsTheWidget()
{
    QWidget parent;
    parent.resize(890, 620);
    ActivityWidget entry(&parent);
    QCOMPARE(entry.size(), QSize(100, 112));
    auto *label = entry.findChild<QLabel *>(QStringLiteral("label"));
    QVERIFY(label->pixmap() && !label->pixmap()->isNull());
    QCOMPARE(label->pixmap()->size(), QSize(100, 112));
    QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
}

void TestActivityWidget::dragStopsAtTheRightEdge()
{
    QWidget parent;
    parent.resize(890, 620);
    ActivityWidget entry(&parent);
    entry.move(600, 300);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QSignalSpy clicked(&entry, &ActivityWidget::signal_clickActivityWidget);
    const QPoint grip(10, 10);
    QTest::mousePress(&entry, Qt::LeftButton, Qt::NoModifier, grip);
    // Built by hand to carry the left button as held during the move. The global position lies
    // 1000 pixels to the right: from x = 600 the entry would land at 1600, but it has to stop at
    // 890 - 100 = 790.
    QMouseEvent move(QEvent::MouseMove, grip, entry.mapToGlobal(grip) + QPoint(1000, 0),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&entry, &move);
    QCOMPARE(entry.x() + entry.width(), parent.width());
    QCOMPARE(entry.y(), 300);
    QTest::mouseRelease(&entry, Qt::LeftButton, Qt::NoModifier, grip);
    // Only the press counts as a click once the entry was dragged.
    QCOMPARE(clicked.count(), 1);
}

void TestActivityWidget::clickWithoutMovingEmitsTwice()
{
    QWidget parent;
    parent.resize(890, 620);
    ActivityWidget entry(&parent);
    QSignalSpy clicked(&entry, &ActivityWidget::signal_clickActivityWidget);
    QTest::mousePress(&entry, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(&entry, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    // One signal comes from the press and one from the release. After a drag the release stays
    // silent, as dragStopsAtTheRightEdge shows.
    QCOMPARE(clicked.count(), 2);
}

void TestActivityWidget::reanchor_data()
{
    QTest::addColumn<QSize>("before");
    QTest::addColumn<QSize>("after");
    QTest::addColumn<QPoint>("place");
    QTest::addColumn<QPoint>("expected");
    // 20 pixels from the right and bottom edges stays 20 pixels from them.
    QTest::newRow("near the corner, wider")
        << QSize(890, 620) << QSize(1200, 620) << QPoint(770, 448) << QPoint(1080, 448);
    // The gap below is 620 - 448 - 112 = 60 pixels, so the new y is 800 - 112 - 60 = 628.
    QTest::newRow("near the corner, taller")
        << QSize(890, 620) << QSize(890, 800) << QPoint(770, 448) << QPoint(770, 628);
    // The left gap of 30 is kept, not the right one of 890 - 30 - 100 = 760.
    QTest::newRow("near the left edge") << QSize(890, 620) << QSize(1200, 620) << QPoint(30, 40)
                                        << QPoint(30, 40);
    // A gap wider than half the new width: the relative place instead.
    QTest::newRow("gap over half") << QSize(890, 620) << QSize(700, 620) << QPoint(400, 40)
                                   << QPoint(400 * 700 / 890, 40);
}

// Resizes the parent, reanchors, then goes back to the old size. In the "gap over half" row the
// right gap is 890 - 400 - 100 = 390, more than 700 / 2 = 350, so x becomes 400 * 700 / 890 = 314
// in whole pixels.
void TestActivityWidget::reanchor()
{
    QFETCH(QSize, before);
    QFETCH(QSize, after);
    QFETCH(QPoint, place);
    QFETCH(QPoint, expected);
    QWidget parent;
    parent.resize(before);
    ActivityWidget entry(&parent);
    entry.move(place);
    parent.resize(after);
    entry.reanchor(&parent);
    QCOMPARE(entry.pos(), expected);
    // The new size is the one the next change is measured from.
    parent.resize(before);
    entry.reanchor(&parent);
    // The way back is only checked for rows that end 20 pixels from the right edge, such as 1080 +
    // 100 + 20 = 1200. A scaled place has been rounded and need not return exactly.
    if (expected.x() + entry.width() + 20 == after.width())
        QCOMPARE(entry.pos(), place);
}

void TestActivityWidget::unlaidParentKeepsThePlace()
{
    // A former size of zero gives no gaps to measure, so the place is returned unchanged.
    QCOMPARE(ActivityReanchor::position(QRect(770, 448, 100, 112), QSize(0, 0), QSize(1200, 620)),
             QPoint(770, 448));
    QWidget parent;
    parent.resize(0, 0);
    ActivityWidget entry(&parent);
    entry.move(50, 60);
    parent.resize(890, 620);
    entry.reanchor(&parent);
    QCOMPARE(entry.pos(), QPoint(50, 60));
    // The call before must have taken 890 x 620 as the new base although it did not move the
    // entry. From there the left gap of 50 is the smaller one and is kept.
    parent.resize(1200, 620);
    entry.reanchor(&parent);
    QCOMPARE(entry.pos(), QPoint(50, 60));
}

TOVANE_TEST_MAIN(TestActivityWidget, QApplication)
#include "tst_activity_widget.moc"
