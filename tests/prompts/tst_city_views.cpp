// The city views: the chosen-city row painter's pixels and stored icon
// rectangle, clicks and hover on the chosen cities, and the search results
// that follow the mouse, offscreen in the program folder (for the icon).
#include "testmain.h"
#include "views/citydelegate.h"
#include "views/citylistview.h"
#include "views/searchcitylistview.h"

#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>

namespace {

// The expected row colours are compared as exact pixel values, so a change of shade in the
// delegate must be repeated here.
const QColor kSelected(QStringLiteral("#bee0a0"));
const QColor kHovered(QStringLiteral("#c8c8c8"));
// QRect's right() is left + width - 1, so this row ends at x 239 and y 25. The icon arithmetic
// below builds on that.
const QRect kRow(0, 0, 240, 26);

// The count must be 0 to 3, as the loop indexes the three names without a check. The model owns
// its items. The tests declare it before the view, so it is destroyed after the view that shows
// it.
std::unique_ptr<QStandardItemModel> cities(int count)
{
    auto model = std::make_unique<QStandardItemModel>();
    const char *names[] = { "Beijing", "Shanghai", "Guangzhou" };
    for (int i = 0; i < count; ++i)
        model->appendRow(new QStandardItem(QString::fromLatin1(names[i])));
    return model;
}

// Both bounds are inclusive, which fits QRect's bottom() and right(). The area must lie inside the
// image: pixelColor() outside it returns an invalid colour, which would count as different. An
// empty area gives false.
bool pixelsDiffer(const QImage &image, const QRect &area, const QColor &background)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixelColor(x, y) != background)
                return true;
        }
    }
    return false;
}

} // namespace

class TestCityViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void delegatePaints_data();
    void delegatePaints();
    void delegateElidesTheName();
    void clicks_data();
    void clicks();
    void hoverOverTheIcon();
    void searchResultsFollowTheMouse();

private:
    // Delivers the event synchronously to the viewport, with the position in viewport coordinates.
    // The argument button is the one that caused the event, and buttons are those held after it,
    // so a left release passes LeftButton and then NoButton.
    static void send(QAbstractItemView *view, QEvent::Type type, const QPoint &at,
                     Qt::MouseButton button = Qt::NoButton, Qt::MouseButtons buttons = Qt::NoButton)
    {
        QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
    // Keeps the order a real pointer produces: it arrives over the row, then presses, then
    // releases.
    static void click(QAbstractItemView *view, const QPoint &at)
    {
        send(view, QEvent::MouseMove, at);
        send(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        send(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
    // The centre of the remove icon the delegate drew last.
    static QPoint iconCentre(const QModelIndex &index)
    {
        // Without a stored rectangle toRect() yields a null one and the centre means nothing, so
        // the view has to be painted before this is asked.
        return index.data(CityDelegate::IconRectRole).toRect().center();
    }
};

// The icon is found by a path relative to the current directory. Checking the file first makes a
// missing picture fail here and not as a puzzling pixel difference later.
void TestCityViews::initTestCase()
{
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    QVERIFY(QFileInfo::exists(QStringLiteral("Resources/images/weather/keim_cancle_normal.png")));
}

// The style flags travel as a plain int and become a QStyle::State again in delegatePaints(). With
// both flags set the selected colour is expected, and a single city keeps its background but gets
// no icon.
void TestCityViews::delegatePaints_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<bool>("icon");
    const int selected = QStyle::State_Selected;
    const int hovered = QStyle::State_MouseOver;
    QTest::newRow("plain, two cities") << 0 << 2 << QColor(Qt::white) << true;
    QTest::newRow("hovered") << hovered << 2 << kHovered << true;
    QTest::newRow("selected") << selected << 2 << kSelected << true;
    QTest::newRow("selected wins over hovered") << (selected | hovered) << 2 << kSelected << true;
    QTest::newRow("one city: no icon") << selected << 1 << kSelected << false;
}

void TestCityViews::delegatePaints()
{
    QFETCH(int, state);
    QFETCH(int, rows);
    QFETCH(QColor, background);
    QFETCH(bool, icon);
    const auto model = cities(rows);
    CityDelegate delegate;
    // The image is 240 x 30 while the row is 26 high and starts at y 2, so a delegate that ignored
    // the top of option.rect would be caught. Blue is none of the expected backgrounds, so an
    // unpainted pixel cannot pass for one.
    QImage image(kRow.size() + QSize(0, 4), QImage::Format_RGB32);
    image.fill(Qt::blue);
    const QRect rowAt = kRow.translated(0, 2);
    QStyleOptionViewItem option;
    option.rect = rowAt;
    option.state = QStyle::State(state) | QStyle::State_Enabled;
    {
        // The inner block ends the painter before the pixels are read below.
        QPainter painter(&image);
        painter.setBackground(Qt::white);
        delegate.paint(&painter, option, model->index(0, 0));
    }
    const QRect stored = model->item(0)->data(CityDelegate::IconRectRole).toRect();
    // With the row's right edge at 239 and its top at 2 this is QRect(219, 9, 11, 11). It is
    // expected for one city too, where no icon is drawn.
    QCOMPARE(stored, QRect(rowAt.right() - 20, rowAt.top() + 7, 11, 11));
    // The two samples, at (199, 5) and (1, 27), lie outside both the text and the icon, so they
    // show the bare background. The second is on the row's last line, which proves the fill
    // reaches the bottom.
    QCOMPARE(image.pixelColor(rowAt.right() - 40, rowAt.top() + 3), background);
    QCOMPARE(image.pixelColor(rowAt.left() + 1, rowAt.bottom()), background);
    QCOMPARE(pixelsDiffer(image, stored, background), icon);
    // The name is drawn, in white on a selected row.
    const QRect text(rowAt.left() + 5, rowAt.top(), rowAt.width() - 80, rowAt.height());
    QVERIFY(pixelsDiffer(image, text, background));
    // On a white background the flag can never become true, since white text could not be told
    // from it. Such a row is not selected, so false is also what the comparison expects.
    bool white = false;
    for (int x = text.left(); x <= text.right() && !white; ++x) {
        for (int y = text.top(); y <= text.bottom() && !white; ++y)
            white = image.pixelColor(x, y) == QColor(Qt::white) && background != QColor(Qt::white);
    }
    QCOMPARE(white, bool(state & QStyle::State_Selected));

    // Painted again elsewhere, the row stores its new rectangle.
    option.rect = kRow.translated(0, 30);
    // Only the stored rectangle matters in this second pass. The row now starts at y 30, so the
    // expected value is QRect(219, 37, 11, 11).
    QImage other(kRow.width(), 60, QImage::Format_RGB32);
    QPainter painter(&other);
    delegate.paint(&painter, option, model->index(0, 0));
    QCOMPARE(model->item(0)->data(CityDelegate::IconRectRole).toRect(),
             QRect(option.rect.right() - 20, option.rect.top() + 7, 11, 11));
}

void TestCityViews::delegateElidesTheName()
{
    auto model = cities(2);
    // Eighty letters in a name area of 160 pixels would leave two pixels each, so the text cannot
    // fit.
    model->item(0)->setText(QString(80, QLatin1Char('W')));
    CityDelegate delegate;
    QImage image(kRow.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QStyleOptionViewItem option;
    option.rect = kRow;
    {
        QPainter painter(&image);
        painter.setBackground(Qt::white);
        delegate.paint(&painter, option, model->index(0, 0));
    }
    // Nothing of the name beyond its rectangle (the icon stands apart).
    const QRect textEnd(kRow.left() + 5 + kRow.width() - 80, 0, 40, kRow.height());
    QVERIFY(!pixelsDiffer(image, textEnd, Qt::white));
}

// The column onIcon chooses where the click lands, and remove is the flag expected as the signal's
// second argument. With one city left, a click on the icon's place must not ask for removal.
void TestCityViews::clicks_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("onIcon");
    QTest::addColumn<bool>("remove");
    QTest::newRow("one city, the icon's place") << 1 << true << false;
    QTest::newRow("the name") << 2 << false << false;
    QTest::newRow("the icon of two cities") << 2 << true << true;
}

void TestCityViews::clicks()
{
    QFETCH(int, rows);
    QFETCH(bool, onIcon);
    QFETCH(bool, remove);
    const auto model = cities(rows);
    CityListView view;
    CityDelegate delegate;
    // The view takes ownership of neither the delegate nor the model, so both stay with this
    // function.
    view.setItemDelegate(&delegate);
    view.setModel(model.get());
    view.resize(240, 120);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.viewport()->grab(); // painted: the icon rectangles are stored
    const QModelIndex first = model->index(0, 0);
    QVERIFY(!first.data(CityDelegate::IconRectRole).toRect().isEmpty());
    QSignalSpy removed(&view, &CityListView::signal_remove);
    const QRect row = view.visualRect(first);
    const QPoint at = onIcon ? iconCentre(first) : QPoint(row.left() + 10, row.center().y());
    click(&view, at);
    // One signal is expected wherever the click lands. Only its flag tells a removal from a plain
    // choice of the city.
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.first().at(0).value<QModelIndex>(), first);
    QCOMPARE(removed.first().at(1).toBool(), remove);
    // A press on the icon leaves the selection alone; one on the name selects.
    QCOMPARE(view.selectionModel()->isSelected(first), !onIcon);
}

void TestCityViews::hoverOverTheIcon()
{
    const auto model = cities(3);
    CityListView view;
    CityDelegate delegate;
    view.setItemDelegate(&delegate);
    view.setModel(model.get());
    view.resize(240, 120);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.viewport()->grab();
    // The hover flag lives in the model's items, so the lambda reads the rows afresh at each call
    // and returns them in ascending order.
    const auto hovered = [&model] {
        QList<int> rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->item(row)->data(CityListView::IconHoverRole).toBool())
                rows << row;
        }
        return rows;
    };
    const QModelIndex second = model->index(1, 0);
    send(&view, QEvent::MouseMove, iconCentre(second));
    QCOMPARE(hovered(), QList<int> { 1 });
    // To the name of the same row: cleared.
    send(&view, QEvent::MouseMove, QPoint(10, view.visualRect(second).center().y()));
    QCOMPARE(hovered(), QList<int>());
    // From one icon to another row's icon: only the new one.
    send(&view, QEvent::MouseMove, iconCentre(second));
    send(&view, QEvent::MouseMove, iconCentre(model->index(2, 0)));
    QCOMPARE(hovered(), QList<int> { 2 });
    // Off the list.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    QCOMPARE(hovered(), QList<int>());
}

void TestCityViews::searchResultsFollowTheMouse()
{
    const auto model = cities(3);
    SearchCityListView view;
    view.setModel(model.get());
    view.resize(200, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy added(&view, &SearchCityListView::signal_AddCity);
    const QModelIndex second = model->index(1, 0);
    // A move with no button held is enough to make the row under the pointer current.
    send(&view, QEvent::MouseMove, view.visualRect(second).center());
    QCOMPARE(view.currentIndex(), second);
    // A point 40 pixels under the last row hits no item; the next check confirms this before the
    // test relies on it.
    const QPoint below(20, view.visualRect(model->index(2, 0)).bottom() + 40);
    QVERIFY(!view.indexAt(below).isValid());
    send(&view, QEvent::MouseMove, below);
    QVERIFY(!view.currentIndex().isValid());
    // With no row under the pointer a release must add nothing. The spy is still empty here, so
    // the later count of 1 belongs to the third row alone.
    send(&view, QEvent::MouseButtonRelease, below, Qt::LeftButton);
    QCOMPARE(added.size(), 0);
    const QPoint third = view.visualRect(model->index(2, 0)).center();
    send(&view, QEvent::MouseMove, third);
    send(&view, QEvent::MouseButtonPress, third, Qt::LeftButton, Qt::LeftButton);
    send(&view, QEvent::MouseButtonRelease, third, Qt::LeftButton);
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.first().at(0).value<QModelIndex>(), model->index(2, 0));
    QCOMPARE(added.first().at(1).toBool(), true);
    QCOMPARE(view.currentIndex(), model->index(2, 0));
}

// The test class is declared in this source file, so the moc output has to be included below for
// its slots and meta-object to be built.
TOVANE_TEST_MAIN(TestCityViews, QApplication)
#include "tst_city_views.moc"
