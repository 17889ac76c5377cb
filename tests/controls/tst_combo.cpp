/*
 * Drives ComboboxEx and its popup list with simulated mouse and hover events and checks rows,
 * signals, edit text, popup geometry and painted pixels. record() turns the signals into one list
 * of strings, so a test can compare both what was sent and in which order. pressRow() and
 * hoverRow() act on the list's viewport at points taken from the list's own row rectangles. The
 * quick-reply tests share the rows of openQuickReplies() and the text, edit and discard areas into
 * which ListV splits a row. The layout at each DPI factor is measured in a child process and
 * compared in sizedByFactor().
 */
#include "comboboxex.h"
#include "controlstestkit.h"
#include "core/commonfun.h"
#include "listv.h"
#include "testmain.h"

#include <QLineEdit>
#include <QListView>
#include <QToolTip>
#include <QWindow>

#include <cstdio>

using namespace ControlsTestKit;

namespace {

// The two colours quickReplyPixels() looks for: the background of the row under the pointer, and
// the glyphs drawn in its edit and discard areas.
const QString kHover = QStringLiteral("#e0e0e0");
const QString kGlyphColour = QStringLiteral("#7c7c7c");

// Expected sizes are written for factor one and scaled here, so the checks do not depend on the
// factor the test process runs at.
int s(int value)
{
    return CommonFun::scaleByDpi(value);
}

QLineEdit *editOf(ComboboxEx &combo)
{
    return combo.findChild<QLineEdit *>(QStringLiteral("lineEdit"));
}

// Every signal of the combo, in the order it arrived.
QStringList *record(ComboboxEx &combo, QObject *guard)
{
    // The list belongs to `guard`: it is deleted when the guard is destroyed, and the connections
    // below end with the guard as well. The tests declare the guard after the combo, so it goes
    // first; the returned pointer must not be used beyond it.
    auto *events = new QStringList;
    QObject::connect(guard, &QObject::destroyed, [events] { delete events; });
    // The row and text overloads are written differently, "currentIndexChanged(1)" and
    // "currentIndexChanged:text", so a test can tell which of the two came first.
    QObject::connect(&combo, QOverload<int>::of(&ComboboxEx::currentIndexChanged), guard,
                     [events](int row) { events->append(QStringLiteral("currentIndexChanged(%1)").arg(row)); });
    QObject::connect(&combo, QOverload<QString>::of(&ComboboxEx::currentIndexChanged), guard,
                     [events](const QString &text) { events->append("currentIndexChanged:" + text); });
    QObject::connect(&combo, QOverload<int>::of(&ComboboxEx::activated), guard,
                     [events](int row) { events->append(QStringLiteral("activated(%1)").arg(row)); });
    QObject::connect(&combo, QOverload<QString>::of(&ComboboxEx::activated), guard,
                     [events](const QString &text) { events->append("activated:" + text); });
    QObject::connect(&combo, &ComboboxEx::signal_pressEditArea, guard,
                     [events](int row, const QString &reply) {
                         events->append(QStringLiteral("edit(%1):%2").arg(row).arg(reply));
                     });
    // This signal passes the reply before the row, the reverse of signal_pressEditArea. Both are
    // written row first, as in "edit(1):On my way" and "throw(1):On my way".
    QObject::connect(&combo, &ComboboxEx::signal_pressThrowArea, guard,
                     [events](const QString &reply, int row) {
                         events->append(QStringLiteral("throw(%1):%2").arg(row).arg(reply));
                     });
    return events;
}

// An offset of (-1, -1) means the middle of the row; any other is counted from the row's top-left
// corner. The points are in viewport coordinates, which is what visualRect() returns and what the
// viewport's mouse events use.
void pressRow(ComboboxEx &combo, int row, const QPoint &offset = QPoint(-1, -1))
{
    QListView *list = combo.view();
    const QRect rect = list->visualRect(combo.model()->index(row, 0));
    const QPoint at = offset == QPoint(-1, -1) ? rect.center() : rect.topLeft() + offset;
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Sends the hover event straight to the viewport, so the outcome does not hang on where the real
// pointer is. The old position (-1, -1) lies outside, as if the pointer had just come in.
void hoverRow(ComboboxEx &combo, int row)
{
    QListView *list = combo.view();
    const QPoint at = list->visualRect(combo.model()->index(row, 0)).center();
    QHoverEvent move(QEvent::HoverMove, at, QPoint(-1, -1));
    QApplication::sendEvent(list->viewport(), &move);
}

// Quick-reply rows, shown open: the add row, two replies, the second of which
// cannot be discarded, and the row shown when no reply can be added.
void openQuickReplies(ComboboxEx &combo)
{
    combo.setWidth(260);
    combo.setListMode(ListV::QuickReplyList);
    const QStringList replies{QObject::tr("addnewreply"), QStringLiteral("On my way"),
                              QStringLiteral("In a meeting"), QObject::tr("notaddnewreply")};
    // Each text is stored under two roles: addItem() fills Text, and the line after it fills
    // Reply.
    for (int row = 0; row < replies.size(); ++row) {
        combo.addItem(replies.at(row), ListRoles::Text);
        combo.setItemData(row, replies.at(row), ListRoles::Reply);
    }
    // Row 2 keeps its edit area, but its discard area is dead: the tests expect no glyph, no tool
    // tip and no signal there.
    combo.setItemData(2, QStringLiteral("can_not_del"), ListRoles::Discard);
    combo.show();
    // This slot toggles the popup, so it opens the list only because the list is still closed.
    combo.slot_listViewShow();
}

// One matching pixel is enough, within the tolerance of 8 passed to near(). QRect's right() and
// bottom() are themselves part of the area, hence the <= in both loops; an empty area gives false.
// The area is in image coordinates.
bool hasColour(const QImage &image, const QRect &area, const QColor &colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (near(image.pixelColor(x, y), colour, 8))
                return true;
        }
    }
    return false;
}

} // namespace

// A combo whose owner gives it no width, showing a short and a long row as
// chosen by the program: its size and the edit's texts, at the process's
// DPI factor.
TOVANE_CHILD_CASE(comboSizedByFactor)
{
    Q_UNUSED(args)
    const auto context = installContext();
    ComboboxEx combo;
    CommonFun::scaleWidgetByDpi(&combo);
    // The short text has 8 characters and should fit the edit whole; the long one repeats 3
    // characters 20 times, 60 in all, and has to be cut.
    const QString shortText = QStringLiteral("金融服务与保险业");
    const QString longText = QString(QStringLiteral("制造业")).repeated(20);
    combo.addItems({ shortText, longText });
    combo.setCurrentIndex(0);
    const QString shownShort = editOf(combo)->text();
    combo.setCurrentIndex(1);
    const QString shownLong = editOf(combo)->text();
    combo.show();
    const QFontMetrics metrics(editOf(combo)->font());
    // longRoom is the edit's width less the width of the cut text in the edit's own font, which is
    // the room left over for the arrow.
    std::printf("size=%dx%d\nshortWhole=%d\nlongElided=%d\nlongRoom=%d\n", combo.width(),
                combo.height(), shownShort == shortText, shownLong.endsWith(QChar(0x2026)),
                editOf(combo)->width() - metrics.horizontalAdvance(shownLong));
    // Output to a pipe is buffered; flushing makes sure the lines reach the parent however the
    // child ends.
    std::fflush(stdout);
    return 0;
}

class TestCombo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listHeights();
    void rowOperations();
    void choosingPlainRow();
    void clearAndClearEditText();
    void programmaticChoiceIsSilent();
    void editingFinishedSelectsMatch();
    void popupPlacement();
    void popupNeverShows_data();
    void popupNeverShows();
    void pressWithDropButtonDisabledHides();
    void quickReplyPresses_data();
    void quickReplyPresses();
    void quickReplyPixels();
    void sizedByFactor_data();
    void sizedByFactor();

private:
    std::shared_ptr<AppContext> m_context;
};

void TestCombo::init()
{
    m_context = installContext();
}

void TestCombo::cleanup()
{
    // The combos are local to the test functions, so they are already destroyed when the context
    // is released here.
    m_context.reset();
}

void TestCombo::listHeights()
{
    ComboboxEx combo;
    combo.addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    // Rows count 30 each: three make 90 here, and two make 60 after the removal below.
    QCOMPARE(combo.view()->height(), s(90));
    // The popup height takes effect at once, but the list does not simply get the number asked
    // for: 200 gives 152, while 100 gives 102.
    combo.setPopupHeight(200);
    QCOMPARE(combo.view()->height(), s(152));
    combo.setPopupHeight(100);
    QCOMPARE(combo.view()->height(), s(102));
    combo.removeItem(0);
    // Removing a row works the height out again from the rows, so the 102 set before does not
    // last.
    QCOMPARE(combo.view()->height(), s(60));

    ComboboxEx skipping;
    // addItems() leaves out the empty text, so "b" moves up to row 1 and two rows remain.
    skipping.addItems({QStringLiteral("a"), QString(), QStringLiteral("b")});
    QCOMPARE(skipping.count(), 2);
    QCOMPARE(skipping.itemText(1), QStringLiteral("b"));
}

void TestCombo::rowOperations()
{
    ComboboxEx combo;
    combo.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // -1 and 3 lie just outside the rows 0 to 2. Both removals must then do nothing, setItemData()
    // must report false and itemText() must give an empty text.
    for (int row : {-1, 3}) {
        combo.removeItem(row);
        combo.removeItemsFrom(row);
        QCOMPARE(combo.count(), 3);
        QVERIFY(!combo.setItemData(row, QStringLiteral("x"), ListRoles::Text));
        QCOMPARE(combo.itemText(row), QString());
    }
    QVERIFY(combo.setItemData(1, QStringLiteral("B"), ListRoles::Text));
    // Empty match flags are the same as Qt::MatchExactly, so the whole text has to match.
    QCOMPARE(combo.findText(QStringLiteral("B"), Qt::MatchFlags()), 1);
    QCOMPARE(combo.findText(QStringLiteral("missing"), Qt::MatchFlags()), -1);
    combo.insertItem(0, QStringLiteral("first"), ListRoles::Text);
    QCOMPARE(combo.itemText(0), QStringLiteral("first"));
    // The rows are now first, a, B, c; removing from row 2 onwards leaves first and a.
    combo.removeItemsFrom(2);
    QCOMPARE(combo.count(), 2);
    QCOMPARE(combo.itemText(1), QStringLiteral("a"));
}

void TestCombo::choosingPlainRow()
{
    ComboboxEx combo;
    const QString longText = QStringLiteral("A trade whose name is far too long for the edit field");
    // The last row is marked out by its text alone: even in a plain list, pressing it chooses
    // nothing and sends nothing.
    combo.addItems({QStringLiteral("short"), longText, QObject::tr("notaddnewreply")});
    combo.show();
    QObject guard;
    QStringList *events = record(combo, &guard);

    // A press by the user sends four signals in a fixed order: the index change by row and by
    // text, then the activation by row and by text.
    pressRow(combo, 1);
    QCOMPARE(*events, QStringList({QStringLiteral("currentIndexChanged(1)"), "currentIndexChanged:" + longText,
                                   QStringLiteral("activated(1)"), "activated:" + longText}));
    QLineEdit *edit = editOf(combo);
    QVERIFY(edit->text() != longText);
    // 0x2026 is the ellipsis character. Only the edit holds the shortened text; currentText() and
    // the tool tip keep the full one.
    QVERIFY(edit->text().endsWith(QChar(0x2026)));
    QCOMPARE(edit->toolTip(), longText);
    QCOMPARE(combo.currentText(), longText);
    QVERIFY(!combo.view()->isVisible());

    // Emptied so that the next check sees only what the second press sends.
    events->clear();
    pressRow(combo, 2);
    QVERIFY(events->isEmpty());
    QCOMPARE(combo.currentText(), longText);
}

void TestCombo::clearAndClearEditText()
{
    ComboboxEx combo;
    combo.addItems({QStringLiteral("a"), QStringLiteral("b")});
    combo.setCurrentIndex(1);
    // clear() drops the rows but leaves the edit's text and the chosen row number alone. That is
    // why row 1 of the new rows, "y", is the current text after the refill.
    combo.clear();
    QCOMPARE(combo.count(), 0);
    QCOMPARE(editOf(combo)->text(), QStringLiteral("b"));
    combo.addItems({QStringLiteral("x"), QStringLiteral("y")});
    QCOMPARE(combo.currentText(), QStringLiteral("y"));

    // Unlike clear(), this empties the edit and the current text while the rows stay.
    combo.clearEditText();
    QCOMPARE(editOf(combo)->text(), QString());
    QCOMPARE(combo.currentText(), QString());
}

void TestCombo::programmaticChoiceIsSilent()
{
    ComboboxEx combo;
    combo.addItems({QStringLiteral("a"), QStringLiteral("b")});
    QObject guard;
    QStringList *events = record(combo, &guard);
    // record() does not connect `highlighted`, so that signal gets a spy of its own.
    QSignalSpy highlighted(&combo, QOverload<int>::of(&ComboboxEx::highlighted));
    // The same change as a press on the row makes, but silent: index, current text and edit all
    // follow and no signal is sent. "b" fits the edit, so no tool tip is set either.
    combo.setCurrentIndex(1);
    QVERIFY(events->isEmpty());
    QCOMPARE(highlighted.count(), 0);
    QCOMPARE(combo.currentIndex(), 1);
    QCOMPARE(combo.currentText(), QStringLiteral("b"));
    QCOMPARE(editOf(combo)->text(), QStringLiteral("b"));
    QCOMPARE(editOf(combo)->toolTip(), QString());
}

void TestCombo::editingFinishedSelectsMatch()
{
    ComboboxEx combo;
    combo.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    combo.setCurrentIndex(0);
    QObject guard;
    QStringList *events = record(combo, &guard);
    combo.setLineEditText(QStringLiteral("c"));
    // Emitted by hand in place of the Enter key or a loss of focus, which is when QLineEdit sends
    // it.
    emit editOf(combo)->editingFinished();
    // The index and the current text are kept apart: the match moves currentIndex() to 2, while
    // currentText() still gives the text of row 0.
    QCOMPARE(combo.currentIndex(), 2);
    QCOMPARE(combo.currentText(), QStringLiteral("a")); // the current row stays
    QVERIFY(events->isEmpty());

    // A text that matches no row leaves the index at 2; it does not fall back to -1.
    combo.setLineEditText(QStringLiteral("none of them"));
    emit editOf(combo)->editingFinished();
    QCOMPARE(combo.currentIndex(), 2);
}

void TestCombo::popupPlacement()
{
    QWidget window;
    ComboboxEx combo(&window);
    combo.move(30, 40);
    combo.addItems({QStringLiteral("a"), QStringLiteral("b")});
    window.resize(300, 200);
    window.show();
    // Global positions can be relied on only once the window is really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QLineEdit *edit = editOf(combo);
    QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QListView *list = combo.view();
    QTRY_VERIFY(list->isVisible());
    // A platform that gives windows a frame places the popup's frame there.
    const QMargins frame = list->windowHandle()->frameMargins();
    // The popup's outer corner must meet the point just below the edit's bottom-left corner.
    // geometry() leaves out the window frame, so the frame's left and top margins are taken off
    // first.
    QCOMPARE(list->geometry().topLeft() - QPoint(frame.left(), frame.top()),
             edit->mapToGlobal(QPoint(0, edit->height())));
    QCOMPARE(list->width(), combo.width());
    QCOMPARE(list->height(), s(60));

    // A press on the edit toggles the popup just as slot_listViewShow() does, so this second press
    // closes it.
    QTest::mousePress(edit, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(!list->isVisible());
    combo.slot_listViewShow();
    QVERIFY(list->isVisible());
    combo.slot_listViewShow();
    QVERIFY(!list->isVisible());
}

// Each row leaves a single reason for the popup to stay closed: no rows although it is enabled, or
// a row although it is disabled.
void TestCombo::popupNeverShows_data()
{
    QTest::addColumn<bool>("rows");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("no rows") << false << true;
    QTest::newRow("popup disabled") << true << false;
}

void TestCombo::popupNeverShows()
{
    QFETCH(bool, rows);
    QFETCH(bool, enabled);
    ComboboxEx combo;
    if (rows)
        combo.addItems({QStringLiteral("a")});
    combo.setPopupEnabled(enabled);
    combo.show();
    QTest::mousePress(editOf(combo), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    combo.slot_listViewShow();
    QVERIFY(!combo.view()->isVisible());
}

void TestCombo::pressWithDropButtonDisabledHides()
{
    ComboboxEx combo;
    combo.addItems({QStringLiteral("a")});
    combo.show();
    combo.slot_listViewShow();
    QVERIFY(combo.view()->isVisible());
    // Disabling the drop button does not close the popup; the next press does.
    combo.setDropButtonEnabled(false);
    QTest::mousePress(editOf(combo), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(!combo.view()->isVisible());
    // This second press is the telling one: with the drop button enabled it would open the popup
    // again, and here the list has to stay hidden.
    QTest::mousePress(editOf(combo), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(!combo.view()->isVisible());
}

void TestCombo::quickReplyPresses_data()
{
    QTest::addColumn<int>("row");
    // "text", "edit" or "discard": the area of the row pressed.
    QTest::addColumn<QString>("area");
    QTest::addColumn<QStringList>("expected");
    // The tool tip a move over the same spot shows; empty for none.
    QTest::addColumn<QString>("tip");

    const QString reply = QStringLiteral("On my way");
    // The add row reports itself as an edit of row 0, with no reply text after the colon.
    QTest::newRow("add row") << 0 << "text" << QStringList{QStringLiteral("edit(0):")}
                             << QObject::tr("addnewreply");
    QTest::newRow("text area") << 1 << "text"
                               << QStringList{QStringLiteral("currentIndexChanged(1)"),
                                              "currentIndexChanged:" + reply,
                                              QStringLiteral("activated(1)"), "activated:" + reply}
                               << reply;
    // Pressing the edit or discard area sends its own signal alone; the current row does not
    // change, so no index or activation signal is wanted.
    QTest::newRow("edit area") << 1 << "edit" << QStringList{"edit(1):" + reply}
                               << QObject::tr("edit");
    QTest::newRow("discard area") << 1 << "discard" << QStringList{"throw(1):" + reply}
                                  << QObject::tr("discard");
    QTest::newRow("discard area of a kept row") << 2 << "discard" << QStringList() << QString();
    QTest::newRow("edit area of a kept row") << 2 << "edit"
                                             << QStringList{QStringLiteral("edit(2):In a meeting")}
                                             << QObject::tr("edit");
    // This row sends nothing when pressed, but a move over it still shows a tool tip that says
    // why.
    QTest::newRow("row that cannot add") << 3 << "text" << QStringList()
                                         << QObject::tr("cannotadd");
}

void TestCombo::quickReplyPresses()
{
    QFETCH(int, row);
    QFETCH(QString, area);
    QFETCH(QStringList, expected);
    QFETCH(QString, tip);

    ComboboxEx combo;
    openQuickReplies(combo);
    QListView *list = combo.view();
    QVERIFY(list->isVisible());
    QObject guard;
    QStringList *events = record(combo, &guard);

    // The row's rectangle is split by ListV's own area functions, so the test needs no pixel
    // offsets of its own.
    const QRect rect = list->visualRect(combo.model()->index(row, 0));
    const QRect target = area == QLatin1String("text") ? ListV::textArea(rect)
        : area == QLatin1String("edit")                ? ListV::editArea(rect)
                                                       : ListV::discardArea(rect);
    // Qt hides a tool tip a moment after it is asked to.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    // A plain move with no button held. It comes before the press because choosing a row hides the
    // list.
    QMouseEvent move(QEvent::MouseMove, target.center(), list->viewport()->mapToGlobal(target.center()),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    QCOMPARE(QToolTip::isVisible() ? QToolTip::text() : QString(), tip);

    // pressRow() adds the row's corner back on, so the press lands on target.center(), the same
    // spot the move used.
    pressRow(combo, row, target.center() - rect.topLeft());
    QCOMPARE(*events, expected);
    // Of the presses in the table only this one chooses a row, so only here does the edit take the
    // text and the list close.
    if (area == QLatin1String("text") && row == 1) {
        QCOMPARE(editOf(combo)->text(), QStringLiteral("On my way"));
        QVERIFY(!list->isVisible());
    }
}

void TestCombo::quickReplyPixels()
{
    ComboboxEx combo;
    openQuickReplies(combo);
    QListView *list = combo.view();
    QVERIFY(QTest::qWaitForWindowExposed(list));

    const auto rowRect = [&](int row) { return list->visualRect(combo.model()->index(row, 0)); };
    // visualRect() counts from the viewport, while the grabbed image covers the whole list. Each
    // rectangle is shifted by the viewport's position before it is looked up in the image.
    const QPoint offset = list->viewport()->geometry().topLeft();

    hoverRow(combo, 1);
    QImage image = grabImage(list);
    const QRect hovered = rowRect(1).translated(offset);
    // The background is sampled two pixels in from the row's bottom-right corner, and a failure
    // prints the colour found.
    QVERIFY2(near(image.pixelColor(hovered.right() - 2, hovered.bottom() - 2), QColor(kHover)),
             qPrintable(describe(image.pixelColor(hovered.right() - 2, hovered.bottom() - 2))));
    QVERIFY(
        hasColour(image, ListV::discardArea(rowRect(1)).translated(offset), QColor(kGlyphColour)));
    QVERIFY(hasColour(image, ListV::editArea(rowRect(1)).translated(offset), QColor(kGlyphColour)));
    // Row 2 is not under the pointer yet, so the same spot in it must not have the hover colour.
    const QRect resting = rowRect(2).translated(offset);
    QVERIFY(!near(image.pixelColor(resting.right() - 2, resting.bottom() - 2), QColor(kHover)));

    hoverRow(combo, 2);
    // The first image still shows row 1 hovered, so the list has to be grabbed again. The kept row
    // then shows the edit glyph but no discard glyph.
    image = grabImage(list);
    QVERIFY(hasColour(image, ListV::editArea(rowRect(2)).translated(offset), QColor(kGlyphColour)));
    QVERIFY(
        !hasColour(image, ListV::discardArea(rowRect(2)).translated(offset), QColor(kGlyphColour)));
}

// The test kit's helper supplies the dpi and factor columns that sizedByFactor() fetches.
void TestCombo::sizedByFactor_data()
{
    addFactorRows();
}

// The form's 211 x 28 grows with the factor, and a row chosen by the program
// is elided to the edit as laid out, before the combo is first shown too: a
// short text shows whole, a long one ends in an ellipsis short of the arrow.
void TestCombo::sizedByFactor()
{
    QFETCH(QByteArray, dpi);
    QFETCH(int, factor);
    const TestSupport::ChildResult child
        = TestSupport::runChildAtDpi(QStringLiteral("comboSizedByFactor"), dpi);
    QVERIFY2(child.exitCode == 0, child.standardError.constData());
    const auto values = TestSupport::parseKeyValueLines(child.standardOutput);
    // A factor of 2, for instance, asks for 422x56.
    QCOMPARE(values.value(QStringLiteral("size")),
             QStringLiteral("%1x%2").arg(211 * factor).arg(28 * factor));
    QCOMPARE(values.value(QStringLiteral("shortWhole")), QStringLiteral("1"));
    QCOMPARE(values.value(QStringLiteral("longElided")), QStringLiteral("1"));
    // The arrow's 20 pixels stay clear of the text.
    QVERIFY2(values.value(QStringLiteral("longRoom")).toInt() >= 20 * factor,
             qPrintable(values.value(QStringLiteral("longRoom"))));
}

TOVANE_TEST_MAIN(TestCombo, QApplication)
#include "tst_combo.moc"
