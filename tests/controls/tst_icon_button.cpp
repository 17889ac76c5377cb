/*
 * Checks CIconButtonEx from the outside: first the exact style sheets it gives its inner push
 * button and its background widget, then the colours that reach the screen, then its clicks and
 * checked state. expectedSheets builds the wanted strings apart from the control, and the Button
 * fixture puts one control in a real window so that pointer moves cause real hover. Each test runs
 * between init and cleanup, which install and drop a context; a test that needs another skin picks
 * it after that. The scaling test starts this program again as a child process and reads the
 * key=value lines it prints.
 */
#include "ciconbuttonex.h"
#include "controlstestkit.h"
#include "core/commonfun.h"
#include "testmain.h"

#include <QPushButton>

using namespace ControlsTestKit;

namespace {

// The sheets are compared as whole strings, so spacing and rule order count as much as the
// colours. kBackground takes a decimal triplet and gives it alpha 0, which leaves the square
// invisible until the hover rule applies: "230,81,61" is #e6513d in decimal.
const QString kGlyphSheet = QStringLiteral("QPushButton{color: %1;background:transparent;}");
const QString kGlyphHover = QStringLiteral("QPushButton::hover{color: %1;background:transparent;}");
const QString kBackground = QStringLiteral("QWidget{border-radius:2px;background-color:rgba(%1,0);}");
const QString kBackgroundHover = QStringLiteral("QWidget::hover{background-color: %1;}");

// The order matters: styleSheets_data loops from Rest to Disabled and uses each value as an index
// into stateNames.
enum State { Rest, Hover, Checked, Disabled };

// The fills of the style-type table, from the default skin's slots.
struct Expected
{
    QString inner;
    QString background;
};

// Works in two steps: the type picks the rest and hover rules, then the state overrides parts of
// them. Rest and Hover give the same strings, because hovering is a rule inside the sheet and not
// a different sheet.
Expected expectedSheets(int type, State state, bool festive)
{
    const QString n = QStringLiteral("#7c7c7c"); // slot 53, the rest colour
    const QString slot54 = QStringLiteral("#34BB9C");
    const QString slot55 = QStringLiteral("#7c7c7c");
    const QString slot56 = QStringLiteral("#e0e0e0");
    const QString slot57 = QStringLiteral("#e6513d");
    const QString slot58 = QStringLiteral("#c8c8c8");
    // Only types 0, 1 and 6 use the accent, so a festive skin changes the expected strings of
    // those types alone.
    const QString accent = festive ? QStringLiteral("#660000") : slot54;

    Expected sheets;
    switch (type) {
    case 0:
    case 1:
    case 6:
        sheets.inner = kGlyphSheet.arg(n) + kGlyphHover.arg(accent);
        if (type == 6)
            sheets.background = QStringLiteral("QWidget{border-radius:2px;background-color:#ffffff;}"
                                               "QWidget::hover{background-color: #ffffff;}");
        break;
    // The rest triplet is that of type 3 too, but with alpha 0 it can't be seen; the two types
    // differ on screen by their hover fills, slot 56 here and slot 57 there.
    case 2:
        sheets.inner = kGlyphSheet.arg(n) + kGlyphHover.arg(slot55);
        sheets.background = kBackground.arg(QStringLiteral("230,81,61")) + kBackgroundHover.arg(slot56);
        break;
    case 3:
        sheets.inner = kGlyphSheet.arg(n) + kGlyphHover.arg(QStringLiteral("#ffffff"));
        sheets.background = kBackground.arg(QStringLiteral("230,81,61")) + kBackgroundHover.arg(slot57);
        break;
    // No hover rule, so the glyph keeps the rest colour under the pointer.
    case 4:
        sheets.inner = kGlyphSheet.arg(n);
        break;
    case 5:
        sheets.inner = kGlyphSheet.arg(QStringLiteral("#888888"));
        sheets.background = QStringLiteral("QWidget{border-radius:14px;background-color:rgba(255,255,255,0);}")
            + kBackgroundHover.arg(QStringLiteral("#eeeff1"));
        break;
    // Types outside the table, tested with 9, look like type 0 in the green skin but keep slot 54
    // in a festive one.
    default:
        sheets.inner = kGlyphSheet.arg(n) + kGlyphHover.arg(slot54);
        break;
    }
    // Checking type 5 changes only its square: 238,239,241 is its hover colour #eeeff1, now opaque
    // and without a hover rule. The other types keep their square and get a glyph in slot 54 with
    // no hover rule.
    if (state == Checked) {
        if (type == 5)
            sheets.background
                = QStringLiteral("QWidget{border-radius:14px;background-color:rgba(238,239,241,255);}");
        else
            sheets.inner = kGlyphSheet.arg(slot54);
    } else if (state == Disabled) {
        // This replaces the glyph sheet of each type, while the background sheet stays as the type
        // set it.
        sheets.inner = kGlyphSheet.arg(slot58);
    }
    return sheets;
}

// A glyph button in a window with room around it for the pointer.
struct Button
{
    // The window must be declared before the button: members are built in this order and the
    // button is created with the window as its parent. The window also owns the button and deletes
    // it, so the reference needs no cleanup.
    QWidget window;
    CIconButtonEx &button;
    QPushButton *inner;
    QWidget *background;

    Button(int type, int pixelSize = 40)
        : button(*new CIconButtonEx(&window))
    {
        window.resize(100, 100);
        button.setGeometry(20, 20, 60, 60);
        // The children are found by object name. If one is renamed in the control, the pointer is
        // null and the tests crash on first use.
        inner = button.findChild<QPushButton *>(QStringLiteral("pushButton"));
        background = button.findChild<QWidget *>(QStringLiteral("widgetBG"));
        button.setIconText(kDotGlyph, pixelSize, type);
        window.show();
        // The result is kept for the tests to check, since pixels and pointer events mean little
        // before the window is on screen.
        exposed = QTest::qWaitForWindowExposed(&window);
    }

    // Real pointer movements: Qt delivers enter and leave and the style
    // sheets see the hover state.
    void enter()
    {
        // Leaving first makes the next move a real entry, even if the pointer was already over the
        // button from earlier.
        leave();
        QTest::mouseMove(inner, inner->rect().center());
    }
    // The button starts at (20, 20), so (5, 5) is on bare window.
    void leave() { QTest::mouseMove(&window, QPoint(5, 5)); }

    // The button is 60 by 60, so (30, 30) is its centre, where the dot glyph is drawn. (3, 3) is
    // clear of both the glyph and the 2px rounded corner.
    QColor glyphPixel() { return grabImage(&button).pixelColor(30, 30); }
    QColor backgroundPixel() { return grabImage(&button).pixelColor(3, 3); }

    bool exposed = false;
};

} // namespace

// Runs in the process that factorTwo starts, where the DPI variable is already set. The names
// before the equals signs are the keys factorTwo looks up.
TOVANE_CHILD_CASE(scaledButton)
{
    Q_UNUSED(args);
    const auto context = installContext();
    Button round(5, 12);
    printf("pixelSize=%d\nroundSheet=%s\n", round.inner->font().pixelSize(),
           qPrintable(round.background->styleSheet()));
    return 0;
}

class TestIconButton : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void styleSheets_data();
    void styleSheets();
    void meaningfulColours_data();
    void meaningfulColours();
    void whiteGlyph_data();
    void whiteGlyph();
    void normalColour();
    void clicks();
    void checkedOnlyWhileCheckable();
    void factorTwo();

private:
    // Held from init to cleanup, so it outlives the buttons a test builds on its stack.
    std::shared_ptr<AppContext> m_context;
};

void TestIconButton::init()
{
    m_context = installContext();
}

void TestIconButton::cleanup()
{
    m_context.reset();
}

void TestIconButton::styleSheets_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("skin");
    const char *stateNames[] = { "rest", "hover", "checked", "disabled" };
    // Two skins, eight types and four states make 64 rows. Type 9 stands for the types that fall
    // to the default branch.
    for (const char *skin : { "ThemeGreen", "NewYear" }) {
        for (int type : { 0, 1, 2, 3, 4, 5, 6, 9 }) {
            for (int state = Rest; state <= Disabled; ++state) {
                QTest::addRow("type %d %s %s", type, stateNames[state], skin)
                    << type << state << QString::fromLatin1(skin);
            }
        }
    }
}

void TestIconButton::styleSheets()
{
    QFETCH(int, type);
    QFETCH(int, state);
    QFETCH(QString, skin);
    // The skin is chosen before the button exists, so the sheets are built from it.
    useSkin(skinNamed(skin));

    Button b(type);
    QVERIFY(b.exposed);
    switch (state) {
    case Rest:
        // The real pointer may still be where an earlier row left it, so it is moved away.
        b.leave();
        break;
    case Hover:
        b.enter();
        break;
    case Checked:
        b.button.setChecked(true);
        QVERIFY(b.button.isChecked());
        break;
    case Disabled:
        b.button.setEnabled(false);
        QVERIFY(!b.button.isEnabled());
        break;
    }
    const Expected expected
        = expectedSheets(type, State(state), skin == QLatin1String("NewYear"));
    QCOMPARE(b.inner->styleSheet(), expected.inner);
    QCOMPARE(b.background->styleSheet(), expected.background);
    // At factor 1 the font has the size asked for in the fixture; factorTwo covers the scaled
    // case.
    QCOMPARE(b.inner->font().pixelSize(), 40);
    QCOMPARE(b.inner->text(), kDotGlyph);
}

// An empty square means the row makes no claim about the background. The strings in glyph and
// square are the colours expected while the pointer is over the button.
void TestIconButton::meaningfulColours_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<QString>("square");

    QTest::newRow("type 3 hover: white on slot 57") << 3 << "ThemeGreen" << "#ffffff" << "#e6513d";
    QTest::newRow("type 3 hover NewYear") << 3 << "NewYear" << "#ffffff" << "#e6513d";
    QTest::newRow("type 2 hover: slot 55 on slot 56") << 2 << "ThemeGreen" << "#7c7c7c" << "#e0e0e0";
    QTest::newRow("type 2 hover NewYear") << 2 << "NewYear" << "#7c7c7c" << "#e0e0e0";
    QTest::newRow("type 0 hover") << 0 << "ThemeGreen" << "#34BB9C" << "";
    QTest::newRow("type 0 hover NewYear") << 0 << "NewYear" << "#660000" << "";
    QTest::newRow("type 0 hover Anniversary") << 0 << "Anniversary" << "#660000" << "";
    QTest::newRow("type 0 hover LittleCat") << 0 << "LittleCat" << "#34BB9C" << "";
}

void TestIconButton::meaningfulColours()
{
    QFETCH(int, type);
    QFETCH(QString, skin);
    QFETCH(QString, glyph);
    QFETCH(QString, square);
    useSkin(skinNamed(skin));

    Button b(type);
    b.leave();
    // Each row starts from the same rest colour. For type 2 the hover glyph has that colour too,
    // so there only the square proves that the hover took effect.
    QVERIFY2(near(b.glyphPixel(), QColor(QStringLiteral("#7c7c7c"))), qPrintable(describe(b.glyphPixel())));
    b.enter();
    QVERIFY2(near(b.glyphPixel(), QColor(glyph)), qPrintable(describe(b.glyphPixel())));
    if (!square.isEmpty()) {
        QVERIFY2(near(b.backgroundPixel(), QColor(square)),
                 qPrintable(describe(b.backgroundPixel())));
    }

    // Disabled, the glyph is slot 58 whatever the pointer does.
    b.button.setEnabled(false);
    // The pointer is still on the button from enter() above, so this would fail if the disabled
    // sheet kept a hover rule.
    QVERIFY2(near(b.glyphPixel(), QColor(QStringLiteral("#c8c8c8"))),
             qPrintable(describe(b.glyphPixel())));
}

void TestIconButton::whiteGlyph_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("type 2") << 2;
    QTest::newRow("type 3") << 3;
}

// No skin is chosen here, so the default one applies. With a white glyph type 2 swaps its pale
// hover square #e0e0e0 for #34BB9C, while type 3 keeps #e6513d.
void TestIconButton::whiteGlyph()
{
    QFETCH(int, type);
    Button b(type);
    b.button.setWhiteGlyph(true);
    b.enter();
    QVERIFY2(near(b.glyphPixel(), Qt::white), qPrintable(describe(b.glyphPixel())));
    const QColor expectedSquare(type == 2 ? QStringLiteral("#34BB9C") : QStringLiteral("#e6513d"));
    QVERIFY2(near(b.backgroundPixel(), expectedSquare), qPrintable(describe(b.backgroundPixel())));
}

void TestIconButton::normalColour()
{
    Button b(0);
    b.button.setNormalColor(QStringLiteral("#123456"));
    // Only the rest half of the sheet takes the new colour; the hover half keeps the accent.
    QCOMPARE(b.inner->styleSheet(), kGlyphSheet.arg("#123456") + kGlyphHover.arg("#34BB9C"));
    // An empty colour keeps the rest colour and only restyles (here with the
    // new skin's accent).
    useSkin(skinNamed(QStringLiteral("NewYear")));
    b.button.setNormalColor(QString());
    QCOMPARE(b.inner->styleSheet(), kGlyphSheet.arg("#123456") + kGlyphHover.arg("#660000"));
}

void TestIconButton::clicks()
{
    Button b(2);
    QVERIFY(b.exposed);
    QSignalSpy clicked(&b.button, &CIconButtonEx::clicked);
    const QPoint inside = b.inner->rect().center();
    // Twenty pixels past the right edge of the inner button. The release is still sent to that
    // button, as happens when a press is dragged off it.
    const QPoint outside(b.inner->width() + 20, inside.y());

    QTest::mousePress(b.inner, Qt::LeftButton, {}, inside);
    QTest::mouseRelease(b.inner, Qt::LeftButton, {}, inside);
    QCOMPARE(clicked.count(), 1);
    // The inner button must get the release as well, or it would stay drawn as pressed after the
    // click.
    QVERIFY(!b.inner->isDown());

    QTest::mousePress(b.inner, Qt::LeftButton, {}, inside);
    QTest::mouseRelease(b.inner, Qt::LeftButton, {}, outside);
    // Neither a release outside nor a right click counts, so the total stays at 1.
    QTest::mouseClick(b.inner, Qt::RightButton, {}, inside);
    QCOMPARE(clicked.count(), 1);

    b.button.setEnabled(false);
    QTest::mouseClick(b.inner, Qt::LeftButton, {}, inside);
    // The background is clicked as well, since a disabled button must not report a click through
    // either child.
    QTest::mouseClick(b.background, Qt::LeftButton, {}, inside);
    QCOMPARE(clicked.count(), 1);

    b.button.setEnabled(true);
    QTest::mouseClick(b.inner, Qt::LeftButton, {}, inside);
    QCOMPARE(clicked.count(), 2);
}

// Turning checkable off hides the checked state and doesn't erase it: isChecked reads true, then
// false, then true again once checkable is back.
void TestIconButton::checkedOnlyWhileCheckable()
{
    Button b(0);
    b.button.setChecked(true);
    QVERIFY(b.button.isChecked());
    b.button.setCheckable(false);
    QVERIFY(!b.button.isChecked());
    b.button.setChecked(false);
    b.button.setCheckable(true);
    // The unchecked call was ignored while not checkable.
    QVERIFY(b.button.isChecked());
}

void TestIconButton::factorTwo()
{
    qputenv("TOVANE_DPI", "192");
    const TestSupport::ChildResult result = TestSupport::runChild(QStringLiteral("scaledButton"));
    // Restored before the result is checked, because QVERIFY2 returns from the test on failure and
    // later tests would run with the wrong value.
    qputenv("TOVANE_DPI", "96");
    QVERIFY2(result.exitCode == 0, result.standardError.constData());
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    // 192 against 96 is factor 2, so the 12 pixel font becomes 24 and the 14px radius in the sheet
    // becomes 28px. A missing key reads as 0 and fails.
    QCOMPARE(values.value(QStringLiteral("pixelSize")).toInt(), 24);
    QCOMPARE(values.value(QStringLiteral("roundSheet")),
             QStringLiteral("QWidget{border-radius:28px;background-color:rgba(255,255,255,0);}"
                            "QWidget::hover{background-color: #eeeff1;}"));
}

TOVANE_TEST_MAIN(TestIconButton, QApplication)
#include "tst_icon_button.moc"
