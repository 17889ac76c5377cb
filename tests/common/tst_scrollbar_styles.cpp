/*
 * Checks the style sheets in three ways: each is applied to a matching widget while Qt's warnings
 * are collected, the scroll-bar sheets are rendered and sampled by colour, and the start-up sheet
 * is built in a child process at 144 dpi. The child is needed because the scale has to be in place
 * when the process starts. It reports through its exit code, which the last test compares with 0.
 */
#include "constants/shareddefinitions.h"
#include "constants/windowconstants.h"
#include "records/account/sysuidata.h"
#include "startuphelpers.h"
#include "testmain.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// A message handler is a plain function with no place for state, so the messages go through this
// global. It has to be cleared before each use.
QStringList g_styleWarnings;

void collectStyleWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Warnings, critical and fatal messages are kept, as debug and info output says nothing about
    // a bad sheet.
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_styleWarnings.append(message);
}

// The colour at the middle of a row of the grabbed widget.
QColor pixelAt(QWidget *widget, int x, int y)
{
    // Each call renders the widget afresh together with its children, so a pixel of the frame also
    // shows what the bar draws, or leaves undrawn, on top of it.
    return widget->grab().toImage().pixelColor(x, y);
}

} // namespace

// Start-up's application sheet at 144 dpi: the scroll-bar sheet keeps its one
// scaling; the file's texts and the check-box styles are scaled here.
TOVANE_CHILD_CASE(startupSheetAtOnePointFive)
{
    // Each check returns its own number, so the parent's failure message tells which one failed.
    Q_UNUSED(args);
    SysUIData skin;
    skin.checkBoxStyle = QStringLiteral("QCheckBox::indicator{width:16px;}");
    const QString sheet = StartupHelpers::applicationStyleSheet(
        { QStringLiteral("QWidget{font-size:12px;}") }, skin);
    if (!sheet.contains(SCROLLBAR_STYLE_LEAVE))
        return 1;
    // The bar's 6px becomes 9px at 1.5. A second pass over 9px would give 13.5, hence the search
    // for 13px.
    if (!sheet.contains(QStringLiteral("width: 9px")) || sheet.contains(QStringLiteral("13px")))
        return 2;
    // 12px from the file and 16px from the check-box style, each times 1.5.
    if (!sheet.contains(QStringLiteral("font-size:18px")) || !sheet.contains("width:24px"))
        return 3;
    // The file's text has to come first in the joined sheet.
    if (!sheet.startsWith(QStringLiteral("QWidget{")))
        return 4;
    // With no files at all there must still be a sheet.
    return StartupHelpers::applicationStyleSheet({}, skin).isEmpty() ? 0 : 5;
}

class TestScrollbarStyles : public QObject
{
    Q_OBJECT

private slots:
    void sheetsParse_data();
    void sheetsParse();
    void enterShowsTheHandle();
    void leaveShowsTheBarOnlyWhenHovered();
    void startupSheetScalesTheBarOnce();

private:
    // The frame is the bar's parent and deletes it, so the raw pointer is valid as long as the
    // struct lives.
    struct Bar
    {
        QWidget frame;
        QScrollBar *bar = nullptr;
    };
    // Fills a struct owned by the caller, because a QWidget member can be neither copied nor
    // moved.
    void makeBar(Bar *bar, const QString &sheet);
};

void TestScrollbarStyles::sheetsParse_data()
{
    QTest::addColumn<QString>("widgetKind");
    QTest::addColumn<QString>("sheet");

    // The first column picks the widget in sheetsParse(), the second is the finished sheet with
    // its placeholders filled in.
    QTest::newRow("scroll bar enter") << "scrollbar" << SCROLLBAR_STYLE_ENTER;
    QTest::newRow("scroll bar leave") << "scrollbar" << SCROLLBAR_STYLE_LEAVE;
    QTest::newRow("menu") << "menu"
                          << MENU_STYLE_FRAME.arg(PALETTE_WHITE, PALETTE_LIGHT_GREY, PALETTE_TEXT)
            + MENU_STYLE_ITEM.arg(PALETTE_TEXT).arg(20)
            + MENU_STYLE_ITEM_SELECTED.arg(PALETTE_PANEL_GREY, PALETTE_TEXT)
            + MENU_STYLE_ITEM_DISABLED.arg(PALETTE_GREY) + MENU_STYLE_ICON
            + MENU_STYLE_EXCLUSIVE_CHECKED + MENU_STYLE_NON_EXCLUSIVE_CHECKED;
    QTest::newRow("panel frame") << "widget" << CImageSelectConstants::PANEL_STYLE;
    QTest::newRow("group tab") << "button"
                               << CImageSelectConstants::GROUP_TAB_STYLE.arg(
                                      QStringLiteral("Resources/images/icon/01emoji.png"));
    QTest::newRow("text tab") << "button"
                              << CommonFun::scaleStyleSheetByDpi(
                                     CImageSelectConstants::TEXT_TAB_STYLE.arg(PALETTE_GREEN,
                                                                               PALETTE_TEXT));
    QTest::newRow("flat button") << "button"
                                 << CImageSelectConstants::FLAT_BUTTON_STYLE.arg(PALETTE_GREEN);
    QTest::newRow("label") << "label" << CImageSelectConstants::LABEL_STYLE;
    QTest::newRow("outlined button") << "button" << CImageSelectConstants::OUTLINED_BUTTON_STYLE;
    QTest::newRow("vote font") << "label" << QStringLiteral("QLabel{%1}").arg(VOTE_FONT_STYLE);
}

void TestScrollbarStyles::sheetsParse()
{
    QFETCH(QString, widgetKind);
    QFETCH(QString, sheet);

    QWidget frame;
    frame.setObjectName(QStringLiteral("widget"));
    QWidget *target = &frame;
    if (widgetKind == QLatin1String("scrollbar"))
        target = new QScrollBar(Qt::Vertical, &frame);
    else if (widgetKind == QLatin1String("button"))
        target = new QPushButton(QStringLiteral("表情"), &frame);
    else if (widgetKind == QLatin1String("label"))
        target = new QLabel(QStringLiteral("投票"), &frame);
    // Built for each row but used only by the menu one. The checkable action gives the menu an
    // item to lay out and draw.
    QMenu menu;
    menu.addAction(QStringLiteral("复制"))->setCheckable(true);
    if (widgetKind == QLatin1String("menu"))
        target = &menu;

    // The handler is in place only while the sheet is applied and drawn. Polishing and grabbing
    // make the style resolve and paint the rules, so complaints that come later than
    // setStyleSheet() are caught too. The old handler goes back before the check, since a failing
    // QVERIFY2 returns at once.
    g_styleWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectStyleWarnings);
    target->setStyleSheet(sheet);
    target->ensurePolished();
    target->grab();
    qInstallMessageHandler(previous);
    QVERIFY2(g_styleWarnings.isEmpty(), qPrintable(g_styleWarnings.join('\n')));
}

void TestScrollbarStyles::makeBar(Bar *bar, const QString &sheet)
{
    bar->frame.setStyleSheet(QStringLiteral("QWidget#frame{background:#ffffff;}"));
    bar->frame.setObjectName(QStringLiteral("frame"));
    bar->frame.resize(40, 200);
    bar->bar = new QScrollBar(Qt::Vertical, &bar->frame);
    // The handle's share of the bar is the page step over range plus page step: 100 of 200 here,
    // about half, so a sample at y 20 falls on the handle.
    bar->bar->setRange(0, 100);
    bar->bar->setPageStep(100);
    bar->bar->setValue(0);
    bar->bar->setGeometry(10, 0, 20, 200);
    bar->bar->setStyleSheet(sheet);
    bar->frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar->frame));
}

void TestScrollbarStyles::enterShowsTheHandle()
{
    Bar bar;
    makeBar(&bar, SCROLLBAR_STYLE_ENTER);
    // The bar is as wide as the sheet says, the handle is drawn from the top.
    QCOMPARE(bar.bar->sizeHint().width(), 6);
    QCOMPARE(pixelAt(bar.bar, 3, 20), QColor("#999999"));
}

void TestScrollbarStyles::leaveShowsTheBarOnlyWhenHovered()
{
    Bar bar;
    makeBar(&bar, SCROLLBAR_STYLE_LEAVE);
    bar.bar->setValue(0);
    bar.bar->setPageStep(20); // a handle shorter than the bar
    // Not hovered: nothing of the bar is drawn, the frame shows through.
    QCOMPARE(pixelAt(&bar.frame, 13, 20), QColor("#ffffff"));
    QCOMPARE(pixelAt(&bar.frame, 13, 150), QColor("#ffffff"));

    // Hovered over the handle: the bar in #e0e0e0 above a 12-pixel bottom
    // margin, the handle in #7c7c7c.
    QTest::mouseMove(bar.bar, QPoint(3, 10));
    // The move arrives as an event, so the hover state and its repaint are polled for instead of
    // being read at once.
    QTRY_VERIFY(bar.bar->underMouse());
    QTRY_COMPARE(pixelAt(bar.bar, 3, 10), QColor("#7c7c7c"));
    // With a page step of 20 the handle takes about a sixth of the bar and ends well above y 150.
    QCOMPARE(pixelAt(bar.bar, 3, 150), QColor("#e0e0e0"));
    // The margin covers rows 188 to 199: row 187 is the last one of the bar, row 194 shows the
    // frame.
    QCOMPARE(pixelAt(&bar.frame, 13, 200 - 13), QColor("#e0e0e0"));
    QCOMPARE(pixelAt(&bar.frame, 13, 200 - 6), QColor("#ffffff"));
}

void TestScrollbarStyles::startupSheetScalesTheBarOnce()
{
    // The variable is inherited by the child and removed before any check can return, so it
    // doesn't reach later tests.
    qputenv("TOVANE_DPI", "144");
    const TestSupport::ChildResult child
        = TestSupport::runChild(QStringLiteral("startupSheetAtOnePointFive"));
    qunsetenv("TOVANE_DPI");
    QVERIFY2(!child.crashed, child.standardError.constData());
    QCOMPARE(child.exitCode, 0);
}

TOVANE_TEST_MAIN(TestScrollbarStyles, QApplication)
#include "tst_scrollbar_styles.moc"
