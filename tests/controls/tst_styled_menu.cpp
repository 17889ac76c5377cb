/*
 * Checks the menu class by its style sheet text, by the pixels it paints and by how it answers
 * mouse and keys. The helpers build the expected sheet, work out where the red dot belongs and
 * scan a grabbed row for dot and letters. A separate child process prints the sheet at double
 * scale, which the parent compares with the same builder at factor 2. The pixel cases popup the
 * menu and wait for it to be exposed before they measure, since entry geometry and grabs depend on
 * the laid-out window.
 */
#include "cmenuex.h"
#include "controlstestkit.h"
#include "core/commonfun.h"
#include "scrollingmenustyle.h"
#include "testmain.h"

#include <QScreen>

using namespace ControlsTestKit;

namespace {

// The pieces with every pixel number multiplied by `f`.
QString expectedSheet(int type, int f = 1)
{
    // Types 0 and 1 need room on the left for icons or check marks, so their text starts at 35
    // pixels; other types use 15. At factor 2 that becomes 70 and 30.
    const int padding = type == 0 || type == 1 ? 35 : 15;
    QString sheet
        = QStringLiteral("QMenu{max-width:%1px;border-radius:%2px;background-color:#ffffff;"
                         "border: %3px solid #e0e0e0;padding-top:%4px;font-size:%5px;"
                         "color:#333333;}")
              .arg(300 * f)
              .arg(2 * f)
              .arg(1 * f)
              .arg(5 * f)
              .arg(12 * f)
        + QStringLiteral("QMenu::item:selected{background: #e0e0e0;color:#333333;}"
                         "QMenu::item:disabled{color:#c8c8c8;}")
        + QStringLiteral("QMenu::item{color:#333333;height:%1px; padding-left:%2px;"
                         "padding-right:%3px;}")
              .arg(30 * f)
              .arg(padding * f)
              .arg(20 * f);
    // A template used twice, since arg() returns a new string. Only the margin scales, from 10 to
    // 20 at factor 2; the 15 by 15 size has no unit and stays as it is.
    const QString mark = QStringLiteral(
        "QMenu::indicator:%1:checked {margin-left:%2px;width:15;height:15;"
        "border-image:url(Resources/images/CommonCtrls/keim_list_ic_selected.png);}");
    // Type 1 adds two indicator rules, type 0 the icon rule, and other types add nothing. The
    // comparison is on the whole text, so the order of the pieces counts too.
    if (type == 1)
        sheet += mark.arg(QLatin1String("non-exclusive")).arg(10 * f)
            + mark.arg(QLatin1String("exclusive")).arg(10 * f);
    else if (type == 0)
        sheet += QStringLiteral("QMenu::icon{padding-left:%1px;}").arg(20 * f);
    return sheet;
}

// The expected dot colour; its lightness of about 176 is above the limit of 140 for letters, so
// dot pixels do not count as text.
const QColor kDotColour(QStringLiteral("#ff6562"));

// The centre of the dot square after the action's text, in menu pixels.
// `iconColumn`: a menu with an icon shifts every entry's text past a column
// of the small icon size and 4 pixels; the dot follows the text there too.
QPoint dotCentre(CMenuEx &menu, QAction *action, int padding, bool iconColumn = false)
{
    // The dot fills an 8 by 8 square that starts 4 pixels after the text, so its centre is 4 + 4
    // pixels on. With text 60 wide, padding 15, no icon column and an entry at (0, 5) of height
    // 30, the centre is (83, 5 + 11 + 4) = (83, 20).
    const QRect item = menu.actionGeometry(action);
    const int textWidth = QFontMetrics(menu.font()).horizontalAdvance(action->text());
    const int column
        = iconColumn ? menu.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &menu) + 4 : 0;
    return QPoint(item.x() + textWidth + padding + column + 4 + 4,
                  item.y() + (item.height() - 8) / 2 + 4);
}

// Where an entry's row shows the red dot (its first and last column; left
// past right when there is none) and its last dark letter (-1 when none).
struct MenuRowScan
{
    int dotLeft;
    int dotRight;
    int lastLetter;
};

MenuRowScan scanMenuRow(const QImage &image, const QRect &row)
{
    // The start values mark "nothing found": without a dot, dotLeft stays at the image width and
    // dotRight at -1, so callers test dotRight >= dotLeft first.
    MenuRowScan scan { image.width(), -1, -1 };
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The wide tolerance takes in the blended rim of the dot. The dot is tested before the
            // letters, and the saturation limit then keeps coloured pixels out of the text: pure
            // blue has a lightness of 127 but a saturation of 255.
            if (near(pixel, kDotColour, 60)) {
                scan.dotLeft = qMin(scan.dotLeft, x);
                scan.dotRight = qMax(scan.dotRight, x);
            } else if (pixel.lightness() < 140 && pixel.saturation() < 60) {
                scan.lastLetter = qMax(scan.lastLetter, x);
            }
        }
    }
    return scan;
}

} // namespace

// Runs in a process of its own that styleSheets() starts with another TOVANE_DPI. The sheet goes
// out as one "sheet=" line, which the parent parses. The context is declared before the menu and
// so outlives it.
TOVANE_CHILD_CASE(scaledMenuSheet)
{
    const auto context = installContext();
    CMenuEx menu;
    menu.setMenuStyle(args.value(0).toInt());
    printf("sheet=%s\n", qPrintable(menu.styleSheet()));
    return 0;
}

class TestStyledMenu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void styleSheets_data();
    void styleSheets();
    void redDots();
    void dotFollowsText_data();
    void dotFollowsText();
    void emptyTextDot();
    void rightReleaseTriggersNothing();
    void scrollingStyle();
    void longMenuScrolls();

private:
    // Installed before and dropped after a case. The menus are locals of the cases, so they are
    // gone by the time cleanup() resets it.
    std::shared_ptr<AppContext> m_context;
};

void TestStyledMenu::init()
{
    m_context = installContext();
}

void TestStyledMenu::cleanup()
{
    m_context.reset();
}

void TestStyledMenu::styleSheets_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("expectedAs");
    QTest::newRow("0 icons") << 0 << 0;
    QTest::newRow("1 check marks") << 1 << 1;
    QTest::newRow("2 plain") << 2 << 2;
    // A type without rules of its own must come out exactly like type 2.
    QTest::newRow("7 plain") << 7 << 2;
}

void TestStyledMenu::styleSheets()
{
    QFETCH(int, type);
    QFETCH(int, expectedAs);
    CMenuEx menu(QStringLiteral("title"));
    QCOMPARE(menu.title(), QStringLiteral("title"));
    // The constructor already applies the type 2 sheet, so a menu is styled even if setMenuStyle()
    // is not called.
    QCOMPARE(menu.styleSheet(), expectedSheet(2)); // from construction
    QCOMPARE(menu.maximumWidth(), 300);
    menu.setMenuStyle(type);
    QCOMPARE(menu.styleSheet(), expectedSheet(expectedAs));

    // At factor 2 every pixel number doubles.
    qputenv("TOVANE_DPI", "192");
    // The child inherits the variable. It is set back to 96 before the first check that could
    // return, so a failure here does not leave the double scale to later cases.
    const TestSupport::ChildResult result
        = TestSupport::runChild(QStringLiteral("scaledMenuSheet"), { QString::number(type) });
    qputenv("TOVANE_DPI", "96");
    QVERIFY2(result.exitCode == 0, result.standardError.constData());
    const QString scaled
        = TestSupport::parseKeyValueLines(result.standardOutput).value(QStringLiteral("sheet"));
    QCOMPARE(scaled, expectedSheet(expectedAs, 2));
}

void TestStyledMenu::redDots()
{
    QWidget owner;
    CMenuEx menu(&owner);
    QAction *marked = menu.addAction(QStringLiteral("Marked entry"));
    QAction *plain = menu.addAction(QStringLiteral("Plain entry"));
    QAction *unmarked = menu.addAction(QStringLiteral("Unmarked entry"));
    QAction *withIcon = menu.addAction(QStringLiteral("With icon"));
    QPixmap icon(16, 16);
    icon.fill(Qt::blue);
    // One icon moves the text of the whole menu to the right. That is why the lambda below asks
    // dotCentre() for the icon column even for entries that have no icon.
    withIcon->setIcon(QIcon(icon));
    QAction outside(QStringLiteral("Not in the menu"));
    menu.setActionRedPoint(marked, true);
    menu.setActionRedPoint(unmarked, true);
    // Set and then withdrawn, to show that a mark can be taken back. The action marked next to it
    // belongs to no menu and must be tolerated without a dot appearing.
    menu.setActionRedPoint(unmarked, false);
    menu.setActionRedPoint(withIcon, true);
    menu.setActionRedPoint(&outside, true);
    menu.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));

    const QImage image = grabImage(&menu);
    const auto dotAt = [&](QAction *action) {
        return image.pixelColor(dotCentre(menu, action, 15, true));
    };
    QVERIFY2(near(dotAt(marked), kDotColour), qPrintable(describe(dotAt(marked))));
    QVERIFY2(near(dotAt(withIcon), kDotColour), qPrintable(describe(dotAt(withIcon))));
    // The wider tolerance of 40 makes these two checks stricter: even a pixel roughly like the dot
    // colour fails them.
    QVERIFY(!near(dotAt(plain), kDotColour, 40));
    QVERIFY(!near(dotAt(unmarked), kDotColour, 40));
    // Nothing red anywhere else: the outside action has no place.
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            red += near(image.pixelColor(x, y), kDotColour, 10) ? 1 : 0;
    // Two marked entries can give at most two squares of 8 by 8, 128 pixels. Round dots leave
    // their corners free and stay below that; a third dot would push the count up.
    QVERIFY2(red > 0 && red < 2 * 64, qPrintable(QString::number(red)));
    // The dot follows the entry's last letter with a gap; it never covers it:
    // no letter reaches into the columns the dot spans.
    const QRect row = menu.actionGeometry(marked);
    const MenuRowScan scan = scanMenuRow(image, row);
    const int dotLeft = scan.dotLeft;
    const int dotRight = scan.dotRight;
    QVERIFY(dotRight >= dotLeft);
    int lettersUnderDot = 0;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        // One column is added on both sides, so a letter that touches the dot counts as well as
        // one beneath it.
        for (int x = dotLeft - 1; x <= dotRight + 1; ++x)
            lettersUnderDot += image.pixelColor(x, y).lightness() < 140 ? 1 : 0;
    }
    QCOMPARE(lettersUnderDot, 0);
    menu.close();
}

void TestStyledMenu::dotFollowsText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("checkedEntry");
    QTest::addColumn<bool>("icon");
    QTest::newRow("0 icons, with an icon") << 0 << false << true;
    QTest::newRow("0 icons, none set") << 0 << false << false;
    QTest::newRow("1 check marks") << 1 << false << false;
    QTest::newRow("1 check marks, one checked") << 1 << true << false;
    QTest::newRow("2 plain") << 2 << false << false;
    QTest::newRow("2 plain, one checked") << 2 << true << false;
}

// In every menu style the dot sits just after the marked entry's last
// letter: a few pixels of gap, never over a letter.
void TestStyledMenu::dotFollowsText()
{
    QFETCH(int, type);
    QFETCH(bool, checkedEntry);
    QFETCH(bool, icon);
    CMenuEx menu;
    menu.setMenuStyle(type);
    QAction *marked = menu.addAction(QStringLiteral("Messages"));
    // The icon or check mark goes on the other entry. The marked row then holds nothing but text
    // and dot, which the scan can tell apart, while its text still shifts with the menu's layout.
    QAction *other = menu.addAction(QStringLiteral("Contacts"));
    if (checkedEntry) {
        other->setCheckable(true);
        other->setChecked(true);
    }
    if (icon) {
        QPixmap picture(16, 16);
        picture.fill(Qt::blue);
        other->setIcon(QIcon(picture));
    }
    menu.setActionRedPoint(marked, true);
    menu.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));

    const QImage image = grabImage(&menu);
    // The names bind by position, so they have to follow the field order of MenuRowScan.
    const auto [dotLeft, dotRight, lastLetter] = scanMenuRow(image, menu.actionGeometry(marked));
    QVERIFY2(dotRight >= dotLeft, "no dot");
    QVERIFY2(lastLetter >= 0, "no text");
    const QString where = QStringLiteral("last letter at %1, dot from %2 to %3")
                              .arg(lastLetter)
                              .arg(dotLeft)
                              .arg(dotRight);
    // With the last letter at column 50 the dot may start from 52 to 57: at least one free column
    // between them, and at most the gap of 4 plus 3 pixels of slack for the blank edge of a
    // letter.
    QVERIFY2(lastLetter < dotLeft - 1, qPrintable(where));
    QVERIFY2(dotLeft - lastLetter <= 4 + 3, qPrintable(where));
    menu.close();
}

void TestStyledMenu::emptyTextDot()
{
    CMenuEx menu;
    menu.addAction(QStringLiteral("First"));
    QAction *empty = menu.addAction(QString());
    menu.setActionRedPoint(empty, true);
    menu.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    const QRect item = menu.actionGeometry(empty);
    // Without text the dot stands right after the padding: 15 + 4 + 4 = 23 pixels from the left.
    const QPoint centre(15 + 4 + 4, item.y() + (item.height() - 8) / 2 + 4);
    const QColor pixel = grabImage(&menu).pixelColor(centre);
    QVERIFY2(near(pixel, kDotColour), qPrintable(describe(pixel)));
    menu.close();
}

void TestStyledMenu::rightReleaseTriggersNothing()
{
    CMenuEx menu;
    QAction *entry = menu.addAction(QStringLiteral("Entry"));
    QSignalSpy triggered(entry, &QAction::triggered);
    menu.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    const QPoint inside = menu.actionGeometry(entry).center();

    // Moving the mouse over the entry first makes it the current one, so the release would have
    // something to trigger.
    QTest::mouseMove(&menu, inside);
    // Qt's own menu triggers an item on a right-button release too.
    QTest::mousePress(&menu, Qt::RightButton, {}, inside);
    QTest::mouseRelease(&menu, Qt::RightButton, {}, inside);
    QCOMPARE(triggered.count(), 0);
    QVERIFY(menu.isVisible());
    // The left click proves that the entry reacts at this very point; without it, the count of 0
    // after the right click could merely mean that the click missed.
    QTest::mousePress(&menu, Qt::LeftButton, {}, inside);
    QTest::mouseRelease(&menu, Qt::LeftButton, {}, inside);
    QCOMPARE(triggered.count(), 1);
}

void TestStyledMenu::scrollingStyle()
{
    ScrollingMenuStyle style;
    QCOMPARE(style.pixelMetric(QStyle::PM_MenuScrollerHeight), 15);
    QCOMPARE(style.styleHint(QStyle::SH_Menu_Scrollable), 1);
    QCOMPARE(style.styleHint(QStyle::SH_Menu_MouseTracking), 1);
    // Other answers are the common style's.
    QCOMPARE(style.baseStyle()->metaObject()->className(), "QCommonStyle");

    // Each menu has its own.
    CMenuEx first;
    CMenuEx second;
    // Comparing the pointers shows that two menus living at the same time do not share a style
    // object.
    QVERIFY(first.style() != second.style());
}

void TestStyledMenu::longMenuScrolls()
{
    CMenuEx menu;
    // At 30 pixels an entry, 60 entries need about 1800 pixels, more than the usual screen height,
    // so the menu must be capped and scroll.
    for (int index = 0; index < 60; ++index)
        menu.addAction(QStringLiteral("Entry %1").arg(index));
    menu.popup(QPoint(0, 0));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    const QRect screen = menu.screen()->availableGeometry();
    QVERIFY2(menu.height() <= screen.height(),
             qPrintable(QStringLiteral("%1 > %2").arg(menu.height()).arg(screen.height())));
    QAction *last = menu.actions().last();
    // The last entry lies below the menu's lower edge, which shows that the content really
    // overflows before scrolling is tested.
    QVERIFY(menu.actionGeometry(last).bottom() > menu.height());

    const int firstTop = menu.actionGeometry(menu.actions().first()).top();
    // End selects the last entry and the menu has to scroll to it. The first entry then moves up,
    // so its top falls below the value noted before, and the last one fits inside the window.
    QTest::keyClick(&menu, Qt::Key_End);
    QTRY_VERIFY(menu.actionGeometry(menu.actions().first()).top() < firstTop);
    QVERIFY(menu.actionGeometry(last).bottom() <= menu.height());
    menu.close();
}

TOVANE_TEST_MAIN(TestStyledMenu, QApplication)
#include "tst_styled_menu.moc"
