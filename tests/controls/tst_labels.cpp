/*
 * Tests three text widgets: MyLabel with its copying, selection, line breaking and tooltip,
 * TipLabel by the pixels it paints, and HotLabel by how hovering changes its text. Menus are
 * opened by sending a context menu event, with a timer queued first to look at the menu and close
 * it. Painting at factor 2 is checked in a child process, started with another DPI value, that
 * prints its measurements.
 */
#include "cmenuex.h"
#include "controlstestkit.h"
#include "hotlabel.h"
#include "mylabel.h"
#include "testmain.h"
#include "tiplabel.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

using namespace ControlsTestKit;

namespace {

// Rows of the image holding white text pixels, counted as separate bands.
int textBands(const QImage &image)
{
    // A band starts where a row with white pixels follows one without, so rows white, white, dark,
    // white give 2. The tip's own body, (50, 50, 50, 216), passes the alpha test but is far too
    // dark for the lightness test and isn't counted.
    int bands = 0;
    bool inBand = false;
    for (int y = 0; y < image.height(); ++y) {
        bool white = false;
        for (int x = 0; x < image.width() && !white; ++x)
            white = image.pixelColor(x, y).lightness() > 180 && image.pixelColor(x, y).alpha() > 200;
        if (white && !inBand)
            ++bands;
        inBand = white;
    }
    return bands;
}

} // namespace

class TestLabels : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void copySelection_data();
    void copySelection();
    void copyDisabledWithoutSelection();
    void focusOutClearsTheSelection_data();
    void focusOutClearsTheSelection();
    void insertLineBreaks_data();
    void insertLineBreaks();
    void toolTipIsEscaped();
    void tipLabel();
    void tipLabelAtFactorTwo();
    void hotLabel();

private:
    std::shared_ptr<AppContext> m_context;
};

void TestLabels::init()
{
    m_context = installContext();
}

void TestLabels::cleanup()
{
    m_context.reset();
}

// Both rows copy the same text, "  alpha   beta  ". Without removal the outer spaces go and inner
// runs shrink to one; with removal no space is left.
void TestLabels::copySelection_data()
{
    QTest::addColumn<bool>("removeSpaces");
    QTest::addColumn<QString>("copied");
    QTest::newRow("simplified") << false << "alpha beta";
    QTest::newRow("without spaces") << true << "alphabeta";
}

void TestLabels::copySelection()
{
    QFETCH(bool, removeSpaces);
    QFETCH(QString, copied);
    MyLabel label;
    label.setText(QStringLiteral("  alpha   beta  "));
    label.setRemoveSpaces(removeSpaces);
    label.setSelection(0, label.text().size());
    QVERIFY(label.hasSelectedText());
    // A known value goes in first, so that text left by an earlier copy can't pass for a new one.
    // The same is done before the slot is called directly.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(&label, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), copied);

    QApplication::clipboard()->setText(QStringLiteral("before"));
    label.slot_myCopy();
    QCOMPARE(QApplication::clipboard()->text(), copied);
}

void TestLabels::copyDisabledWithoutSelection()
{
    MyLabel label;
    label.setText(QStringLiteral("some words"));
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));

    // Returns the enabled state of each menu action. The timer must be queued before the event is
    // sent: it has to fire while sendEvent is still running the menu, read the actions and close
    // the menu so that sendEvent returns. Without a menu the list stays empty and the comparison
    // fails.
    const auto openMenu = [&label]() {
        QList<bool> enabled;
        QTimer::singleShot(0, &label, [&label, &enabled] {
            auto *menu = label.findChild<CMenuEx *>();
            if (!menu)
                return;
            for (QAction *action : menu->actions())
                enabled << action->isEnabled();
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), label.mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&label, &event);
        return enabled;
    };
    // The first action is the copy entry, which depends on the selection; the second is enabled in
    // both cases.
    QCOMPARE(openMenu(), (QList<bool> { false, true }));
    label.setSelection(0, 4);
    QCOMPARE(openMenu(), (QList<bool> { true, true }));
    // One menu, made on first use.
    QCOMPARE(label.findChildren<CMenuEx *>().size(), 1);
    QCOMPARE(label.findChild<CMenuEx *>()->actions().first()->text(), MyLabel::tr("duplicate"));
}

void TestLabels::focusOutClearsTheSelection_data()
{
    QTest::addColumn<QString>("focusGoesTo");
    QTest::addColumn<bool>("kept");
    QTest::newRow("another control") << "control" << false;
    QTest::newRow("another window") << "window" << false;
    // Kept while the label's own menu is open, so Copy still sees it.
    QTest::newRow("the label's menu") << "menu" << true;
}

// The label gets focus and a selection of "some", then loses focus in the way the row names. What
// counts is the selection at that moment, so each branch records it itself.
void TestLabels::focusOutClearsTheSelection()
{
    QFETCH(QString, focusGoesTo);
    QFETCH(bool, kept);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *label = new MyLabel;
    label->setText(QStringLiteral("some words"));
    auto *edit = new QLineEdit;
    layout->addWidget(label);
    layout->addWidget(edit);
    window.show();
    QApplication::setActiveWindow(&window);
    // Qt gives keyboard focus only within the active window, so setFocus below would have no
    // effect before this.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    label->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(label->hasFocus());
    label->setSelection(0, 4);
    QVERIFY(label->hasSelectedText());

    bool selectedMeanwhile = false;
    if (focusGoesTo == QLatin1String("control")) {
        edit->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(edit->hasFocus());
        selectedMeanwhile = label->hasSelectedText();
    } else if (focusGoesTo == QLatin1String("window")) {
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // Read before the branch ends, because the other window is destroyed there and focus may
        // move again.
        selectedMeanwhile = label->hasSelectedText();
    } else {
        // Queued before the menu opens, as in the copy test, so that it runs while the menu is up.
        // If no menu appears the flag stays false, and the row that expects true fails.
        QTimer::singleShot(0, label, [label, &selectedMeanwhile] {
            auto *menu = label->findChild<CMenuEx *>();
            selectedMeanwhile = menu && menu->isVisible() && label->hasSelectedText();
            if (menu)
                menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                label->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(label, &event);
    }
    QCOMPARE(selectedMeanwhile, kept);
}

void TestLabels::insertLineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("7 by 3") << "abcdefg" << 3 << "abc\ndef\ng";
    // A text that ends exactly on a full line gets no trailing break.
    QTest::newRow("6 by 3") << "abcdef" << 3 << "abc\ndef";
    QTest::newRow("3 by 3") << "abc" << 3 << "abc";
    QTest::newRow("shorter") << "ab" << 3 << "ab";
    QTest::newRow("empty") << "" << 3 << "";
    // A line never ends between the halves of a character of two units.
    QTest::newRow("face across a break") << "ab" + kFace + "cd" << 3 << "ab\n" + kFace + "c\nd";
    // Lengths count UTF-16 units, and a face takes two: "a" and the face fill a line of 3. In the
    // row above, "ab" leaves one unit free, so the face moves whole to the next line.
    QTest::newRow("face at a break") << "a" + kFace + "cd" << 3 << "a" + kFace + "\ncd";
    // With a length of 1 a face doesn't fit at all; it still stays whole, on a line that is longer
    // than asked.
    QTest::newRow("faces by 1") << kFace + kFace << 1 << kFace + "\n" + kFace;
}

void TestLabels::insertLineBreaks()
{
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(MyLabel::insertLineBreaks(text, n), expected);
}

void TestLabels::toolTipIsEscaped()
{
    MyLabel label;
    label.setToolTipText(QStringLiteral("<b>bold</b> & 1<2"));
    // Only "<" is replaced, which is enough to stop Qt from reading the text as markup; ">" and
    // "&" stay as typed.
    QCOMPARE(label.toolTip(), QStringLiteral("&lt;b>bold&lt;/b> & 1&lt;2"));
}

void TestLabels::tipLabel()
{
    TipLabel tip;
    // Lets the unpainted area keep alpha 0 in the grabbed image, which the checks beside the arrow
    // rely on.
    tip.setAttribute(Qt::WA_TranslucentBackground);
    tip.setTipSize(QSize(120, 70));
    QCOMPARE(tip.size(), QSize(120, 70));

    tip.setTipText(QStringLiteral("one line"));
    QCOMPARE(textBands(grabImage(&tip)), 1);
    // A text that needs four lines shows three.
    tip.setTipText(QString(QStringLiteral("word ")).repeated(40));
    const QImage image = grabImage(&tip);
    QCOMPARE(textBands(image), 3);
    // A point near the left edge of the body, clear of the text, so the exact fill and alpha can
    // be compared.
    QCOMPARE(image.pixelColor(4, 12), QColor(50, 50, 50, 216));
    // Above the body only the arrow is painted.
    QCOMPARE(image.pixelColor(60, 2).alpha(), 0);
    QVERIFY(image.pixelColor(23, 6).alpha() > 0);
}

// At factor 2 the bubble grows with its text: a 120 x 70 tip is 240 pixels wide.
TOVANE_CHILD_CASE(tipAtFactorTwo)
{
    Q_UNUSED(args)
    TipLabel tip;
    tip.setAttribute(Qt::WA_TranslucentBackground);
    tip.setTipSize(QSize(120, 70));
    tip.setTipText(QStringLiteral("one line"));
    const QImage image = ControlsTestKit::grabImage(&tip);
    // The pixel at x 230 is among the last ten of a 240 pixel image, so the body's alpha there
    // shows that the painting was scaled along with the widget.
    std::printf("width=%d\nfarBody=%d\n", image.width(), image.pixelColor(230, 40).alpha());
    std::fflush(stdout);
    return 0;
}

void TestLabels::tipLabelAtFactorTwo()
{
    qputenv("TOVANE_DPI", "192");
    const TestSupport::ChildResult result = TestSupport::runChild(QStringLiteral("tipAtFactorTwo"));
    // Put back before any check can return early, so the tests that follow keep factor 1.
    qputenv("TOVANE_DPI", "96");
    QVERIFY2(result.exitCode == 0, result.standardError.constData());
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    QCOMPARE(values.value(QStringLiteral("width")).toInt(), 240);
    // 216 is the alpha of the tip's body, the same value the factor 1 test finds.
    QCOMPARE(values.value(QStringLiteral("farBody")).toInt(), 216);
}

void TestLabels::hotLabel()
{
    HotLabel label;
    QCOMPARE(label.objectName(), QStringLiteral("HotLabel"));
    const QString plain = HotLabel::tr("modifyhotkey");
    label.setText(plain);
    QSignalSpy clicked(&label, &HotLabel::signal_clickNameLabel);

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&label, &enter);
    // Hovering wraps the text in an anchor and leaving puts the plain text back.
    const QString link = QStringLiteral("<a href=\"#\">") + plain + QStringLiteral("</a>");
    QCOMPARE(label.text(), link);
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    // The signal carries the text as it stands at the click, so a receiver gets the anchor markup
    // while the pointer is over the label and the plain text otherwise.
    QCOMPARE(clicked.first().first().toString(), link);
    QTest::mouseClick(&label, Qt::RightButton);
    QCOMPARE(clicked.count(), 1);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&label, &leave);
    QCOMPARE(label.text(), plain);
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(clicked.last().first().toString(), plain);
}

TOVANE_TEST_MAIN(TestLabels, QApplication)
#include "tst_labels.moc"
