// The request tree: clicks on a row's delete area, inactive rows, and the
// hover flag it keeps for the delegate, offscreen.
#include "testmain.h"
#include "views/requesttree.h"

#include <QSignalSpy>
#include <QStandardItemModel>

namespace {

// Where the delegate would draw a row's delete area: 16 px square at the right.
QRect deleteArea(const QRect &row)
{
    return QRect(row.right() - 20, row.top() + 1, 16, qMax(1, row.height() - 2));
}

} // namespace

// Every test gets its own three-row model and view. The helpers turn a row number into a point in
// the viewport, and send() delivers a mouse event there, so no real pointer is involved.
class TestRequestTree : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void releases_data();
    void releases();
    void leavingTheAreaClearsTheFlag();
    void emptySpaceChangesNothing();

private:
    QStandardItem *item(int row) const { return m_model->item(row); }
    QRect rowRect(int row) const { return m_view->visualRect(m_model->index(row, 0)); }
    QPoint inArea(int row) const { return deleteArea(rowRect(row)).center(); }
    // 30 px in from the row's left edge, well clear of the delete area, which begins 20 px before
    // the right edge.
    QPoint onName(int row) const { return QPoint(rowRect(row).left() + 30, rowRect(row).center().y()); }
    // The event goes to the viewport, where an item view receives its mouse input, and is handled
    // before the call returns. The button is the one that changed and the buttons are those still
    // held, so a release passes Qt::NoButton for the second.
    void send(QEvent::Type type, const QPoint &at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, m_view->viewport()->mapToGlobal(at), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(m_view->viewport(), &event);
    }
    void move(const QPoint &at) { send(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton); }

    std::unique_ptr<QStandardItemModel> m_model;
    std::unique_ptr<ReQuestTree> m_view;
};

void TestRequestTree::init()
{
    m_model = std::make_unique<QStandardItemModel>();
    for (const char *name : { "Li Na wants to join", "Wang Qiang (withdrawn)", "Zhao Lei" })
        m_model->appendRow(new QStandardItem(QString::fromLatin1(name)));
    // Row 1 is the inactive one; the data rows of releases() and its closing check count on that.
    item(1)->setData(true, ReQuestTree::InactiveRole);
    m_view = std::make_unique<ReQuestTree>();
    m_view->setModel(m_model.get());
    m_view->setHeaderHidden(true);
    m_view->resize(320, 240);
    m_view->show();
    // The row rectangles come from the view's layout, so the delete areas are worked out only
    // after the view has its size and is on screen. Without them in the model, the tree would have
    // no area to test the pointer against.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    // The delegate's part: the rows' delete areas.
    for (int row = 0; row < m_model->rowCount(); ++row)
        item(row)->setData(deleteArea(rowRect(row)), ReQuestTree::DeleteAreaRole);
}

void TestRequestTree::cleanup()
{
    // The view goes before the model it shows, so it is not left pointing at a deleted one.
    m_view.reset();
    m_model.reset();
}

// Two rules are covered. A signal comes only from a left click over the delete area of an active
// row, while a click on an active row selects it wherever it lands and whichever of the two
// buttons is used. Row 0 with the right button therefore expects no signal but a selection.
void TestRequestTree::releases_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("onArea");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("emitted");
    QTest::addColumn<bool>("selected");
    QTest::newRow("left over the delete area") << 0 << true << int(Qt::LeftButton) << 1 << true;
    QTest::newRow("right over the delete area") << 0 << true << int(Qt::RightButton) << 0 << true;
    QTest::newRow("left on the name") << 2 << false << int(Qt::LeftButton) << 0 << true;
    QTest::newRow("inactive row's delete area") << 1 << true << int(Qt::LeftButton) << 0 << false;
    QTest::newRow("inactive row's name") << 1 << false << int(Qt::LeftButton) << 0 << false;
}

void TestRequestTree::releases()
{
    QFETCH(int, row);
    QFETCH(bool, onArea);
    QFETCH(int, button);
    QFETCH(int, emitted);
    QFETCH(bool, selected);
    QSignalSpy deleted(m_view.get(), &ReQuestTree::signal_delindex);
    const QPoint at = onArea ? inArea(row) : onName(row);
    const auto mouseButton = Qt::MouseButton(button);
    // The move comes before the press, as with a real mouse, so the tree has seen the pointer on
    // the spot before the button goes down.
    move(at);
    send(QEvent::MouseButtonPress, at, mouseButton, mouseButton);
    send(QEvent::MouseButtonRelease, at, mouseButton, Qt::NoButton);
    QCOMPARE(deleted.size(), emitted);
    // With no signal expected the spy's list is empty and first() must not be called on it. When
    // one is expected, the size check above has already ended the test if the list is empty.
    if (emitted)
        QCOMPARE(deleted.first().first().value<QModelIndex>(), m_model->index(row, 0));
    QCOMPARE(m_view->selectionModel()->isRowSelected(row, QModelIndex()), selected);
    // An inactive row keeps no hover flag, whatever the mouse did.
    QVERIFY(!item(1)->data(ReQuestTree::DeleteHoverRole).toBool());
}

void TestRequestTree::leavingTheAreaClearsTheFlag()
{
    move(inArea(0));
    QCOMPARE(item(0)->data(ReQuestTree::DeleteHoverRole).toBool(), true);
    move(onName(0));
    QCOMPARE(item(0)->data(ReQuestTree::DeleteHoverRole).toBool(), false);
    // The pointer shape has to go back along with the flag, or the name would still look like
    // something to click.
    QCOMPARE(m_view->cursor().shape(), Qt::ArrowCursor);
}

void TestRequestTree::emptySpaceChangesNothing()
{
    QSignalSpy entered(m_view.get(), &QAbstractItemView::entered);
    QSignalSpy viewportEntered(m_view.get(), &QAbstractItemView::viewportEntered);
    move(inArea(2));
    // One entered signal shows that moves over a row do reach the base view, which gives the zero
    // count of viewportEntered further down its meaning.
    QCOMPARE(entered.size(), 1);
    QCOMPARE(item(2)->data(ReQuestTree::DeleteHoverRole).toBool(), true);
    // The point keeps the x of the delete area but lies 60 px under the last row, so only the
    // missing row makes the difference. The indexAt() check confirms that nothing is there.
    const QPoint below(inArea(2).x(), rowRect(2).bottom() + 60);
    QVERIFY(!m_view->indexAt(below).isValid());
    move(below);
    // The flag stays as it was, and the tree itself never saw the move.
    QCOMPARE(item(2)->data(ReQuestTree::DeleteHoverRole).toBool(), true);
    QCOMPARE(viewportEntered.size(), 0);
    // Row 2 still carries its hover flag at this point, so a click in the empty space must not be
    // taken for a click on that row's delete area.
    QSignalSpy deleted(m_view.get(), &ReQuestTree::signal_delindex);
    send(QEvent::MouseButtonPress, below, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, below, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(deleted.size(), 0);
}

TOVANE_TEST_MAIN(TestRequestTree, QApplication)
#include "tst_request_tree.moc"
