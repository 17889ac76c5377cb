/*
 * Checks CMacMinMaxButton, a row of four flat title bar buttons that show a coloured dot at rest
 * and their symbols while the pointer is over the group. showButton picks a button by number,
 * gives it a symbol and a colour, and shows it; setIconPixelSize sets the glyph size and hides all
 * four, so it comes first where only one button should be seen. The tests reach the buttons by
 * object name. Sizes under other screen factors are measured in a child process, which prints them
 * for the parent test to compare.
 */
#include "cmacminmaxbutton.h"
#include "controlstestkit.h"
#include "core/commonfun.h"
#include "testmain.h"

#include <QPushButton>

using namespace ControlsTestKit;

namespace {

const QString kMaximiseSymbol(QChar(0xF6EF));
const QString kRestoreSymbol(QChar(0xF6EA));
// The order matters: layout expects the buttons from left to right in it, and
// clicksEmitTheirSignal pairs it with its spies.
const char *const kNames[] = { "btnClose", "btnMin", "btnMax", "btnNormal" };

QPushButton *button(CMacMinMaxButton &group, const char *name)
{
    return group.findChild<QPushButton *>(QLatin1String(name));
}

// The colour at the middle of the button's resting dot.
QColor dotColour(QPushButton *button)
{
    // Relies on the dot covering the middle of the button, so that the pixel shows the glyph's
    // colour and not the background.
    return grabImage(button).pixelColor(button->width() / 2, button->height() / 2);
}

} // namespace

// The group at the screen's factor: its size, and the glyph size of a button
// shown at the default size and of every button after a size is set.
TOVANE_CHILD_CASE(titleButtonsScaled)
{
    Q_UNUSED(args);
    // Declared before the group, so the context is released only after the group has been
    // destroyed.
    const auto context = installContext();
    CMacMinMaxButton group;
    group.showButton(QString(), 1);
    // The names before the equals signs are the keys that glyphsFollowTheFactor looks up, so both
    // places must change together.
    printf("size=%dx%d\nshownDefault=%d\n", group.width(), group.height(),
           button(group, "btnClose")->font().pixelSize());
    group.setIconPixelSize(14);
    // btnMax has not been shown by number here, which proves that the size reaches buttons other
    // than those in use.
    printf("set=%d\n", button(group, "btnMax")->font().pixelSize());
    // Showing a button after a size was set must keep that size and not go back to the default.
    group.showButton(QString(), 2);
    printf("shown=%d\n", button(group, "btnMin")->font().pixelSize());
    return 0;
}

class TestTitleButtons : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void layout();
    void showButton_data();
    void showButton();
    void littleCatClose();
    void hoverShowsSymbols();
    void clicksEmitTheirSignal();
    void iconPixelSizeHidesAll();
    void enabledFlagReachesEveryButton();
    void glyphsFollowTheFactor_data();
    void glyphsFollowTheFactor();

private:
    std::shared_ptr<AppContext> m_context;
};

void TestTitleButtons::init()
{
    m_context = installContext();
}

void TestTitleButtons::cleanup()
{
    m_context.reset();
}

void TestTitleButtons::layout()
{
    CMacMinMaxButton group;
    group.show();
    QVERIFY(QTest::qWaitForWindowExposed(&group));
    // Four buttons of 20 take 80 of the 92 pixels across and 20 of the 24 down; the rest stays
    // free at the right and the bottom.
    QCOMPARE(group.size(), QSize(92, 24));
    QCOMPARE(group.objectName(), QStringLiteral("CMacMinMaxButton"));
    for (int index = 0; index < 4; ++index) {
        QPushButton *b = button(group, kNames[index]);
        QVERIFY(b);
        // mapTo gives the position within the group even if a button sits in a nested widget.
        QCOMPARE(QRect(b->mapTo(&group, QPoint(0, 0)), b->size()),
                 QRect(20 * index, 0, 20, 20));
        QVERIFY(b->isFlat());
        QVERIFY(b->isVisible());
        // No dot is drawn until showButton or a hover has given the button a text.
        QVERIFY(b->text().isEmpty());
    }
}

void TestTitleButtons::showButton_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("styleSheet");
    QTest::addColumn<QString>("colour");

    // Style sheets are compared as whole strings, so the spacing, which differs from the other
    // three, is part of the expectation.
    const QString restore = QStringLiteral("QPushButton{ color:#34BB9C; background:transparent; }");
    QTest::newRow("1 close") << 1 << "btnClose"
                             << "QPushButton{color:#FF7968; background:transparent;}"
                             << "#FF7968";
    QTest::newRow("2 minimise") << 2 << "btnMin"
                                << "QPushButton{color:#FFBE2D; background:transparent;}"
                                << "#FFBE2D";
    QTest::newRow("3 maximise") << 3 << "btnMax"
                                << "QPushButton{color:#63EA78; background:transparent;}"
                                << "#63EA78";
    // Numbers other than 1 to 3 fall through to the restore button, tried here with 0 and with one
    // value beyond each end.
    QTest::newRow("0 restore") << 0 << "btnNormal" << restore << "#34BB9C";
    QTest::newRow("4 restore") << 4 << "btnNormal" << restore << "#34BB9C";
    QTest::newRow("-1 restore") << -1 << "btnNormal" << restore << "#34BB9C";
}

void TestTitleButtons::showButton()
{
    QFETCH(int, which);
    QFETCH(QString, name);
    QFETCH(QString, styleSheet);
    QFETCH(QString, colour);

    CMacMinMaxButton group;
    // Hides all four, so that afterwards only the button shown by the next call is not hidden.
    group.setIconPixelSize(18);
    group.showButton(kMaximiseSymbol, which);
    QPushButton *shown = button(group, qPrintable(name));
    // The group itself is not shown in this test, so isVisible would be false for each child;
    // isHidden tells the button's own state.
    QVERIFY(!shown->isHidden());
    for (const char *other : kNames) {
        if (name != QLatin1String(other))
            QVERIFY(button(group, other)->isHidden());
    }
    QCOMPARE(shown->styleSheet(), styleSheet);
    // The symbol handed to showButton is kept for hovering; at rest the button shows the dot.
    QCOMPARE(shown->text(), kDotGlyph);
    QCOMPARE(shown->font().pixelSize(), 18);
    const QColor pixel = dotColour(shown);
    QVERIFY2(near(pixel, QColor(colour)), qPrintable(describe(pixel)));
}

void TestTitleButtons::littleCatClose()
{
    CMacMinMaxButton group;
    group.setIconPixelSize(18);
    // Has to come before showButton, which looks up the skin to choose the colour: #e35050 for
    // close here, #FF7968 under ThemeGreen.
    useSkin(skinNamed(QStringLiteral("LittleCat")));
    group.showButton(QString(), 1);
    QPushButton *close = button(group, "btnClose");
    QCOMPARE(close->styleSheet(),
             QStringLiteral("QPushButton{color:#e35050; background:transparent;}"));
    QVERIFY2(near(dotColour(close), QColor(QStringLiteral("#e35050"))),
             qPrintable(describe(dotColour(close))));

    // The skin is read at each call: a switch shows at the next one only.
    useSkin(skinNamed(QStringLiteral("ThemeGreen")));
    QVERIFY(close->styleSheet().contains(QLatin1String("#e35050")));
    group.showButton(QString(), 1);
    QCOMPARE(close->styleSheet(),
             QStringLiteral("QPushButton{color:#FF7968; background:transparent;}"));
}

void TestTitleButtons::hoverShowsSymbols()
{
    CMacMinMaxButton group;
    const QString close(QChar(0xE62C));
    const QString minimise(QChar(0xE62A));
    group.showButton(close, 1);
    group.showButton(minimise, 2);
    // The symbol is free for the caller to choose, so the maximise button can carry the restore
    // symbol and show it on hover.
    group.showButton(kRestoreSymbol, 3);
    // btnNormal is never shown.

    QEvent enter(QEvent::Enter);
    // Sent straight to the group, so the test does not depend on where the real pointer is.
    QApplication::sendEvent(&group, &enter);
    QCOMPARE(button(group, "btnClose")->text(), close);
    QCOMPARE(button(group, "btnMin")->text(), minimise);
    QCOMPARE(button(group, "btnMax")->text(), kRestoreSymbol);
    // Without a call to showButton it has no symbol, and hovering leaves it empty.
    QCOMPARE(button(group, "btnNormal")->text(), QString());
    // The colour does not change on hover.
    QCOMPARE(button(group, "btnMin")->styleSheet(),
             QStringLiteral("QPushButton{color:#FFBE2D; background:transparent;}"));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&group, &leave);
    // Leaving puts the dot on all four, including btnNormal, which had no text before.
    for (const char *name : kNames)
        QCOMPARE(button(group, name)->text(), kDotGlyph);
}

void TestTitleButtons::clicksEmitTheirSignal()
{
    CMacMinMaxButton group;
    group.show();
    QVERIFY(QTest::qWaitForWindowExposed(&group));
    QSignalSpy closeSpy(&group, &CMacMinMaxButton::closeClicked);
    QSignalSpy minSpy(&group, &CMacMinMaxButton::minClicked);
    QSignalSpy maxSpy(&group, &CMacMinMaxButton::maxClicked);
    QSignalSpy normalSpy(&group, &CMacMinMaxButton::normalClicked);
    // Same order as kNames, so that spy and button share an index.
    QSignalSpy *spies[] = { &closeSpy, &minSpy, &maxSpy, &normalSpy };

    for (int index = 0; index < 4; ++index) {
        QTest::mouseClick(button(group, kNames[index]), Qt::LeftButton);
        // The counts add up over the rounds: after the click on btnMin they read 1, 1, 0, 0. A
        // click that set off a second signal would show at once.
        for (int other = 0; other < 4; ++other)
            QCOMPARE(spies[other]->count(), other <= index ? 1 : 0);
    }
}

void TestTitleButtons::iconPixelSizeHidesAll()
{
    CMacMinMaxButton group;
    group.show();
    QVERIFY(QTest::qWaitForWindowExposed(&group));
    group.setIconPixelSize(14);
    for (const char *name : kNames) {
        QVERIFY(button(group, name)->isHidden());
        QCOMPARE(button(group, name)->font().pixelSize(), 14);
    }
    // Brings back just this one button, and at 14, the size set while it was hidden.
    group.showButton(QString(), 2);
    QVERIFY(button(group, "btnMin")->isVisible());
    QCOMPARE(button(group, "btnMin")->font().pixelSize(), 14);
}

void TestTitleButtons::enabledFlagReachesEveryButton()
{
    CMacMinMaxButton group;
    group.show();
    QVERIFY(QTest::qWaitForWindowExposed(&group));
    QSignalSpy closeSpy(&group, &CMacMinMaxButton::closeClicked);
    // Disabled comes first and one spy serves both rounds, so the count must be 0 after the first
    // click and 1 after the second.
    for (const bool enabled : { false, true }) {
        group.setEnabled(enabled);
        QCOMPARE(group.isEnabled(), enabled);
        for (const char *name : kNames)
            QVERIFY2(button(group, name)->isEnabled() == enabled, name);
        QTest::mouseClick(button(group, "btnClose"), Qt::LeftButton);
        QCOMPARE(closeSpy.count(), enabled ? 1 : 0);
    }
}

void TestTitleButtons::glyphsFollowTheFactor_data()
{
    addFactorRows();
}

// Runs titleButtonsScaled in a child process for each factor and compares the sizes it printed.
// With factor 2 the group is 184x48, the default glyph 24 and a set size of 14 becomes 28.
void TestTitleButtons::glyphsFollowTheFactor()
{
    QFETCH(QByteArray, dpi);
    QFETCH(int, factor);
    const TestSupport::ChildResult child
        = TestSupport::runChildAtDpi(QStringLiteral("titleButtonsScaled"), dpi);
    // Checked before the output is parsed, so that a child that failed reports its own error text
    // instead of missing values.
    QVERIFY2(child.exitCode == 0, child.standardError.constData());
    const auto values = TestSupport::parseKeyValueLines(child.standardOutput);
    QCOMPARE(values.value(QStringLiteral("size")),
             QStringLiteral("%1x%2").arg(92 * factor).arg(24 * factor));
    QCOMPARE(values.value(QStringLiteral("shownDefault")).toInt(), 12 * factor);
    QCOMPARE(values.value(QStringLiteral("set")).toInt(), 14 * factor);
    QCOMPARE(values.value(QStringLiteral("shown")).toInt(), 14 * factor);
}

TOVANE_TEST_MAIN(TestTitleButtons, QApplication)
#include "tst_title_buttons.moc"
