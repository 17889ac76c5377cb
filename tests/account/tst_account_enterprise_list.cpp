// The enterprise list: records become rows with their roles, the height
// follows the rows, a release reports the row's record, the delegate paints
// the current enterprise in the accent colour, and the scroll handle shows
// only while the pointer is over the list.
#include "multicompanylistview.h"
#include "multicompanylistviewdelegate.h"

#include "constants/shareddefinitions.h"
#include "controlstestkit.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "records/account/loginuserinfo.h"
#include "testmain.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>

// Makes a list of records usable as a test data column, since addColumn() and QFETCH need a type
// known to the meta-type system. The macro has to stand outside any namespace and before the first
// use.
Q_DECLARE_METATYPE(QList<MULTIPLEVCARD>)

namespace {

// The company code of the logged-in account. A row with this code is the current one.
const QString kLoggedInCode = QStringLiteral("880001");
const QColor kAccent(0x34, 0xBB, 0x9C);
const QColor kBody(0x33, 0x33, 0x33);

MULTIPLEVCARD listedCard(const QString &name, const QString &code, const QString &employee = {})
{
    MULTIPLEVCARD record;
    record.companyName = name;
    record.companyCode = code;
    record.employeeCode = employee;
    return record;
}

// Gives the codes "100", "101", "102" and so on. None of them equals kLoggedInCode, so no row in
// these lists is current.
QList<MULTIPLEVCARD> listedCards(int count)
{
    QList<MULTIPLEVCARD> list;
    for (int i = 0; i < count; ++i)
        list << listedCard(QStringLiteral("企业%1").arg(i), QStringLiteral("10%1").arg(i));
    return list;
}

// Gives null if the view ever uses another kind of model; callers use the result unchecked.
QStandardItemModel *modelOf(MultiCompanyListView *view)
{
    return qobject_cast<QStandardItemModel *>(view->model());
}

void release(QWidget *viewport, Qt::MouseButton button, const QPoint &pos)
{
    // Only a release is sent, with no press before it, so the view has to act on the release
    // alone. The held buttons are empty, as the released one is no longer down. sendEvent()
    // delivers at once, so a signal spy can be read straight afterwards.
    QMouseEvent event(QEvent::MouseButtonRelease, pos, viewport->mapToGlobal(pos), button,
                      Qt::NoButton, {});
    QApplication::sendEvent(viewport, &event);
}

// Counts pixels of `image` inside `area` within a small tolerance of `colour`.
int countNear(const QImage &image, const QRect &area, const QColor &colour)
{
    int count = 0;
    // Clipping keeps pixelColor() inside the image. An area wholly outside becomes an empty
    // rectangle, the loops don't run and the count is 0.
    const QRect clipped = area.intersected(image.rect());
    for (int y = clipped.top(); y <= clipped.bottom(); ++y)
        for (int x = clipped.left(); x <= clipped.right(); ++x)
            if (ControlsTestKit::near(image.pixelColor(x, y), colour, 6))
                ++count;
    return count;
}

// One row painted by the delegate alone into a transparent image.
QImage paintRow(MultiCompanyListView *view, int row)
{
    // 270 by 50 is the size hint that rows() checks for each item. The style option carries no
    // state such as selected or hovered, so two painted rows can differ only through their model
    // data and the delegate.
    QImage image(270, 50, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 270, 50);
    view->itemDelegate()->paint(&painter, option, view->model()->index(row, 0));
    return image;
}

// Empty when `actual` and `expected` agree inside `area`; else the first
// pixel that differs and how many do.
QString differenceIn(const QImage &actual, const QImage &expected, const QRect &area)
{
    int count = 0;
    QString first;
    // right() and bottom() of a QRect are the last pixels inside it, hence "<=": kGlyphRect spans
    // x 248 to 263 and y 24 to 39. Pixels are compared exactly and without clipping, so the area
    // must lie within both images.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (actual.pixel(x, y) == expected.pixel(x, y))
                continue;
            if (first.isEmpty())
                first = QStringLiteral("(%1,%2) %3 vs %4").arg(x).arg(y)
                            .arg(actual.pixel(x, y), 8, 16).arg(expected.pixel(x, y), 8, 16);
            ++count;
        }
    }
    return count == 0 ? QString() : QStringLiteral("%1 pixels differ, first %2").arg(count).arg(first);
}

// Used to predict where a name is cut, so family and size have to agree with the font the delegate
// uses for the name.
QFont rowFont(int pixelSize)
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(pixelSize);
    return font;
}

// The name and code rectangles share their edge row; compared without it.
const QRect kNameRect(38, 8, 200, 19);
// The name area ends at y 26 and this one starts at y 28, which leaves out y 27.
const QRect kCodeRect(38, 28, 200, 16);
const QRect kGlyphRect(248, 24, 16, 16);

} // namespace

// The cases share one account, and which row is current follows from its company code. Some cases
// read the model or the signals, others compare pixels, either of the whole view or of one row
// painted by paintRow().
class TestEnterpriseList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rows_data();
    void rows();
    void laterRecordWinsTheCode();
    void height_data();
    void height();
    void clicks_data();
    void clicks();
    void colours();
    void personalAccount_data();
    void personalAccount();
    void longNameElidedWithWrappedTooltip();
    void scrollHandleOnHover();

private:
    std::shared_ptr<AppContext> m_context;
    // The context is given the address of this object, and personalAccount relies on later changes
    // to companyCode being seen through it. A case that changes the code has to put kLoggedInCode
    // back.
    LoginUserInfo m_account;
};

void TestEnterpriseList::initTestCase()
{
    m_context = ControlsTestKit::installContext();
    m_account.companyCode = kLoggedInCode;
    m_context->setLoginUserInfo(&m_account);
}

void TestEnterpriseList::rows_data()
{
    QTest::addColumn<QList<MULTIPLEVCARD>>("records");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QList<uint>>("current");
    QTest::newRow("none") << QList<MULTIPLEVCARD>() << QStringList() << QList<uint>();
    QTest::newRow("one current")
        << QList<MULTIPLEVCARD>{listedCard(QStringLiteral("甲"), kLoggedInCode)}
        << QStringList{kLoggedInCode} << QList<uint>{1u};
    QTest::newRow("three, middle current")
        << QList<MULTIPLEVCARD>{listedCard(QStringLiteral("甲"), QStringLiteral("1")),
                                listedCard(QStringLiteral("乙"), kLoggedInCode),
                                listedCard(QStringLiteral("丙"), QStringLiteral("3"))}
        << QStringList{QStringLiteral("1"), kLoggedInCode, QStringLiteral("3")}
        << QList<uint>{0u, 1u, 0u};
    // A record without a company code still gets a row. It is not current here, because the
    // logged-in code is not empty.
    QTest::newRow("personal account")
        << QList<MULTIPLEVCARD>{listedCard(QStringLiteral("个人"), QString())}
        << QStringList{QString()} << QList<uint>{0u};
}

void TestEnterpriseList::rows()
{
    QFETCH(QList<MULTIPLEVCARD>, records);
    QFETCH(QStringList, codes);
    QFETCH(QList<uint>, current);
    MultiCompanyListView view;
    // In the "none" row this means that four rows have to go and none may remain.
    view.setCompanyList(listedCards(4)); // replaced, not added to
    view.setCompanyList(records);
    QStandardItemModel *model = modelOf(&view);
    QCOMPARE(model->rowCount(), records.size());
    for (int row = 0; row < records.size(); ++row) {
        QStandardItem *item = model->item(row);
        // The delegate and this test share these role numbers: UserRole + 143 holds the company
        // code, + 161 the name and + 127 the current flag.
        QCOMPARE(item->data(Qt::UserRole + 143).toString(), codes.at(row));
        QCOMPARE(item->data(Qt::UserRole + 161).toString(), records.at(row).companyName);
        const QVariant isCurrent = item->data(Qt::UserRole + 127);
        // The type is checked apart from the value, because toUInt() would also turn a bool or an
        // int into a matching number.
        QCOMPARE(isCurrent.userType(), int(QMetaType::UInt));
        QCOMPARE(isCurrent.toUInt(), current.at(row));
        QCOMPARE(item->sizeHint(), QSize(270, 50));
    }
}

// Records with the same code keep their own rows, but a click looks the record up by code, where
// the later one has replaced the earlier. So both rows report "e2".
void TestEnterpriseList::laterRecordWinsTheCode()
{
    MultiCompanyListView view;
    view.resize(270, 300);
    view.setCompanyList(
        {listedCard(QStringLiteral("早"), QStringLiteral("7"), QStringLiteral("e1")),
         listedCard(QStringLiteral("晚"), QStringLiteral("7"), QStringLiteral("e2"))});
    QCOMPARE(modelOf(&view)->rowCount(), 2);
    QSignalSpy clicked(&view, &MultiCompanyListView::signal_ItemClicked);
    // Either row reports the later record.
    release(view.viewport(), Qt::LeftButton, QPoint(20, 25));
    release(view.viewport(), Qt::LeftButton, QPoint(20, 75));
    QCOMPARE(clicked.count(), 2);
    for (const QList<QVariant> &arguments : clicked)
        QCOMPARE(arguments.at(0).value<MULTIPLEVCARD>().employeeCode, QStringLiteral("e2"));
}

// The height is 50 per row up to the view's maximum. Six rows make exactly 300 and need no scroll
// bar; seven would need 350, are capped at 300 and scroll.
void TestEnterpriseList::height_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("none") << 0 << 0 << false;
    QTest::newRow("one") << 1 << 50 << false;
    QTest::newRow("six fit") << 6 << 300 << false;
    QTest::newRow("seven capped") << 7 << 300 << true;
}

void TestEnterpriseList::height()
{
    QFETCH(int, count);
    QFETCH(int, height);
    QFETCH(bool, scrolls);
    QWidget page;
    // At 320 the page is taller than the 300 allowed for the list, so the limit being tested is
    // the view's own.
    page.resize(300, 320);
    auto *view = new MultiCompanyListView(&page);
    // Set before the records, since the height is worked out when the list is filled.
    view->setMaximumHeight(300);
    // A frame or a horizontal scroll bar would take some of the 300 pixels, and six rows would no
    // longer fit without scrolling.
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setFixedWidth(280);
    view->setCompanyList(listedCards(count));
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QCOMPARE(view->height(), height);
    // Retried, since the scroll bar may be shown or hidden only after a pending layout has run.
    QTRY_COMPARE(view->verticalScrollBar()->isVisible(), scrolls);
}

// With rows of 50, y 20, 70 and 120 hit the first, second and third row, and y 190 lies below the
// last, which ends at 150. Left and middle releases report a row, the current one included; a
// right release doesn't. A null string stands for no signal.
void TestEnterpriseList::clicks_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QString>("reported");
    QTest::newRow("left on first") << int(Qt::LeftButton) << QPoint(30, 20) << QStringLiteral("100");
    QTest::newRow("left on current") << int(Qt::LeftButton) << QPoint(30, 70) << kLoggedInCode;
    QTest::newRow("middle on third") << int(Qt::MiddleButton) << QPoint(30, 120)
                                     << QStringLiteral("102");
    QTest::newRow("right on first") << int(Qt::RightButton) << QPoint(30, 20) << QString();
    QTest::newRow("below last row") << int(Qt::LeftButton) << QPoint(30, 190) << QString();
}

void TestEnterpriseList::clicks()
{
    QFETCH(int, button);
    QFETCH(QPoint, position);
    QFETCH(QString, reported);
    MultiCompanyListView view;
    view.setFrameShape(QFrame::NoFrame);
    view.resize(280, 200);
    view.setCompanyList({listedCard(QStringLiteral("甲"), QStringLiteral("100")),
                         listedCard(QStringLiteral("乙"), kLoggedInCode),
                         listedCard(QStringLiteral("丙"), QStringLiteral("102"))});
    // Filling the list sets its height to the rows, 3 * 50 = 150. It is raised to 200 again, and
    // then fixed there, so that y 190 is inside the view but under the last row.
    view.resize(280, 200);
    view.setFixedHeight(200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy clicked(&view, &MultiCompanyListView::signal_ItemClicked);
    release(view.viewport(), Qt::MouseButton(button), position);
    // Tests for null and not for empty, so an empty company code could still be used as an
    // expected value.
    if (reported.isNull()) {
        QCOMPARE(clicked.count(), 0);
    } else {
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).value<MULTIPLEVCARD>().companyCode, reported);
    }
}

void TestEnterpriseList::colours()
{
    MultiCompanyListView view;
    view.setFrameShape(QFrame::NoFrame);
    // Gives the text a known opaque background to blend with.
    view.setStyleSheet(QStringLiteral("QListView{background: white;}"));
    view.resize(280, 100);
    view.setCompanyList({listedCard(QStringLiteral("当前企业名称"), kLoggedInCode),
                         listedCard(QStringLiteral("另一企业名称"), QStringLiteral("55"))});
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage image = ControlsTestKit::grabImage(view.viewport());
    // Smoothed glyph edges blend with the background and only part of the strokes reach the full
    // colour, so a few matching pixels are enough. The opposite colour must be absent altogether.
    QVERIFY(countNear(image, kNameRect, kAccent) > 5);
    QCOMPARE(countNear(image, kNameRect, kBody), 0);
    QVERIFY(countNear(image, kCodeRect, kAccent) > 3);
    // The second row lies 50 pixels lower, so the same areas are shifted by one row height.
    const QRect otherName = kNameRect.translated(0, 50);
    QVERIFY(countNear(image, otherName, kBody) > 5);
    QCOMPARE(countNear(image, otherName, kAccent), 0);
    QCOMPARE(countNear(image, kCodeRect.translated(0, 50), kAccent), 0);
}

void TestEnterpriseList::personalAccount_data()
{
    QTest::addColumn<QString>("loggedInCode");
    QTest::addColumn<bool>("current");
    QTest::newRow("logged in to an enterprise") << kLoggedInCode << false;
    QTest::newRow("logged in personally") << QString() << true;
}

void TestEnterpriseList::personalAccount()
{
    // The row without a code paints as a row named tr("personalAccount")
    // with the code "user" would, current exactly when the logged-in code is
    // empty too.
    QFETCH(QString, loggedInCode);
    QFETCH(bool, current);
    // Set before the list is filled, because setCompanyList() stores the current flag in each
    // item.
    m_account.companyCode = loggedInCode;
    MultiCompanyListView personal;
    personal.setCompanyList({listedCard(QStringLiteral("某个名字"), QString())});
    // The reference row has the code "user", so it becomes current only when the account has that
    // code too. This gives both views the same state without relying on an empty code in the
    // second.
    m_account.companyCode = current ? QStringLiteral("user") : kLoggedInCode;
    MultiCompanyListView named;
    named.setCompanyList(
        {listedCard(MultiCompanyListViewDelegate::tr("personalAccount"), QStringLiteral("user"))});
    // Restored before the first check, so a failure can't leave a changed account to later cases.
    // Both rows are also painted after this point, so their look must come from the flag stored in
    // the model and not from the account at paint time.
    m_account.companyCode = kLoggedInCode;
    const QImage row = paintRow(&personal, 0);
    QCOMPARE(differenceIn(row, paintRow(&named, 0), row.rect()), QString());
    // Accent for the current one, else body text and the hint grey.
    QCOMPARE(countNear(row, kNameRect, kAccent) > 5, current);
    QCOMPARE(countNear(row, kNameRect, kBody) > 5, !current);
    QCOMPARE(countNear(row, kGlyphRect, kAccent) > 3, current);
    QCOMPARE(countNear(row, kGlyphRect, QColor(0x99, 0x99, 0x99)) > 3, !current);
    // The glyphs differ: the current one is not the other's.
    MultiCompanyListView other;
    // An ordinary row that is not current, as "y" is not the logged-in code. Its glyph must equal
    // that of the personal row when that one is not current either, and differ when it is.
    other.setCompanyList({listedCard(QStringLiteral("x"), QStringLiteral("y"))});
    const QImage otherRow = paintRow(&other, 0);
    QCOMPARE(differenceIn(row, otherRow, kGlyphRect).isEmpty(), !current);
}

void TestEnterpriseList::longNameElidedWithWrappedTooltip()
{
    // The leading "<b>" shows whether the name is taken as markup, and the 60 wide characters make
    // it far too long for the row.
    const QString name = QStringLiteral("<b>") + QString(60, QChar(0x4F01));
    MultiCompanyListView view;
    view.setCompanyList({listedCard(name, QStringLiteral("77"))});
    const QImage row = paintRow(&view, 0);
    // 200 is the width of kNameRect. The check for the ellipsis makes sure that the name really
    // was cut, as the comparisons below would otherwise prove nothing.
    const QString elided = QFontMetrics(rowFont(14)).elidedText(name, Qt::ElideRight, 200);
    QVERIFY(elided.endsWith(QChar(0x2026)));
    MultiCompanyListView shortView;
    // A name that is already cut to fit must paint the same picture as the long one, so the
    // delegate cuts at the same place.
    shortView.setCompanyList({listedCard(elided, QStringLiteral("77"))});
    QCOMPARE(differenceIn(row, paintRow(&shortView, 0), row.rect()), QString());
    MultiCompanyListView fullView;
    // The extra "x" lies behind the cut and must not change a single pixel.
    fullView.setCompanyList({listedCard(name + QStringLiteral("x"), QStringLiteral("77"))});
    QCOMPARE(differenceIn(row, paintRow(&fullView, 0), row.rect()), QString());

    const QString tooltip = modelOf(&view)->item(0)->toolTip();
    // Only "<" is escaped, which is enough to keep the tooltip from being read as rich text; ">"
    // stays as it is.
    QVERIFY(tooltip.startsWith(QStringLiteral("&lt;b>")));
    QVERIFY(!tooltip.contains(QLatin1Char('<')));
    const QStringList lines = tooltip.split(QLatin1Char('\n'));
    // The name is 3 + 60 * 2 = 123 columns wide. At no more than 51 columns a line it needs at
    // least three lines.
    QVERIFY2(lines.size() >= 3, qPrintable(tooltip));
    // The escape is undone before measuring, so that "&lt;" counts as the one column it takes on
    // screen and not as four.
    for (const QString &line : lines)
        QVERIFY(CommonFun::getDisplayWidth(QString(line).replace(QStringLiteral("&lt;"),
                                                                 QStringLiteral("<")))
                <= 51); // a two-column character crossing 50 stays on its line
    // With the line breaks removed, the tooltip must give the whole escaped name again, so
    // wrapping neither loses nor adds a character.
    QCOMPARE(QString(tooltip).remove(QLatin1Char('\n')),
             QString(name).replace(QLatin1Char('<'), QStringLiteral("&lt;")));
}

void TestEnterpriseList::scrollHandleOnHover()
{
    MultiCompanyListView view;
    view.setCompanyList(listedCards(3));
    // Enter and leave events are sent straight to the view, so the case needs no shown window and
    // doesn't depend on where the real pointer is. The style sheet is compared as text right after
    // each event, which requires the view to switch it at once.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&view, &enter);
    QCOMPARE(view.verticalScrollBar()->styleSheet(), SCROLLBAR_STYLE_ENTER);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    QCOMPARE(view.verticalScrollBar()->styleSheet(), SCROLLBAR_STYLE_LEAVE);
}

TOVANE_TEST_MAIN(TestEnterpriseList, QApplication)
#include "tst_account_enterprise_list.moc"
