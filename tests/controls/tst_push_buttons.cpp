/*
 * Exercises three button widgets through their public calls and synthetic events, then checks
 * style sheets, grabbed pixels and emitted signals. init() installs a new context for each test
 * run and cleanup() lets it go, so a skin chosen with useSkin() lasts for one data row. The
 * widgets' inner parts are reached by object name, so renaming "widgetBG", "btnEx" or "pushButton"
 * breaks the lookups. sheetsFor() rebuilds the expected sheets from a skin record, and they are
 * compared character by character.
 */
#include "controlstestkit.h"
#include "core/commonfun.h"
#include "cpushbttonwithmenu.h"
#include "cpushbuttoniconex.h"
#include "pushbuttonex.h"
#include "records/account/sysuidata.h"
#include "skinchange/colourthemes.h"
#include "testmain.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

using namespace ControlsTestKit;

namespace {

// Searches a newly built theme list and returns a copy of the match. If no theme has that name the
// result is a default-constructed record, not an error, so the caller's own checks have to notice.
SysUIData themeBlue()
{
    for (const SysUIData &skin : ColourThemes::build()) {
        if (skin.themeName == QLatin1String("ThemeBlue"))
            return skin;
    }
    return SysUIData();
}

QColor centrePixel(QWidget *widget)
{
    const QImage image = grabImage(widget);
    // Samples the middle column three rows above the bottom edge: in an image 30 pixels high that
    // is row 27. The button text sits around the vertical middle, so the pixel there shows
    // background and not a letter.
    return image.pixelColor(image.width() / 2, image.height() - 3);
}

// The colour of the most opaque pixel of the button's glyph icon.
QColor glyphColour(QPushButton *button)
{
    const QImage image = button->icon().pixmap(button->iconSize()).toImage().convertToFormat(
        QImage::Format_ARGB32);
    // Starts fully transparent, so a blank icon returns alpha 0. The strict comparison keeps the
    // first of equally opaque pixels: alphas 0, 128, 255, 255 give the colour of the first 255.
    // Half-covered edge pixels lose to solid ones.
    QColor best(0, 0, 0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > best.alpha())
                best = pixel;
        }
    }
    return best;
}

// Expected results for one style type: two complete sheets for exact comparison, and two colours
// for comparison with a grabbed pixel.
struct PushButtonSheets
{
    QString frame;
    QString button;
    // Background of the enabled, unchecked button without the mouse over it.
    QString rest;
    QString disabled;
};

// The sheets of a style type, written out from the button's templates.
PushButtonSheets sheetsFor(int type, const SysUIData &skin)
{
    // %1 takes the state suffix, %2 the text colour and %3 the background. An empty suffix gives
    // the base rule "QPushButton#btnEx{...}".
    const QString plain = QStringLiteral("QPushButton#btnEx%1{color:%2;background-color:%3;border-style:none;}");
    const QString round = QStringLiteral("QPushButton#btnEx%1{color:%2;background-color:%3;border-radius:4px;}");
    PushButtonSheets sheets;
    // Types 0 and 2 use the same colours and differ only in their corners. Other values, such as 1
    // and 7, take the branch below.
    if (type == 0 || type == 2) {
        const QString &rule = type == 0 ? plain : round;
        // Rule order and the mix of single and double colons are part of the exact comparison, so
        // neither can be tidied here alone. Among equally specific matching rules the last one
        // wins, which lets the disabled colours override hover and checked.
        sheets.button = rule.arg(QString(), skin.color52, skin.color49)
            + rule.arg(QStringLiteral("::hover"), skin.color52, skin.color50)
            + rule.arg(QStringLiteral(":checked"), skin.color52, skin.color50)
            + rule.arg(QStringLiteral("::disabled"), skin.color52, skin.color51);
        sheets.frame = type == 0
            ? QStringLiteral("QWidget#widgetBG{border:1px solid %1;background-color:transparent;border-style:none;}")
                  .arg(skin.color42)
            : QStringLiteral("QWidget#widgetBG{border:1px solid %1;background-color:transparent;border-radius:4px;}")
                  .arg(skin.color42);
        sheets.rest = skin.color49;
        sheets.disabled = skin.color51;
    } else {
        sheets.button = plain.arg(QString(), skin.color46, skin.color43)
            + plain.arg(QStringLiteral("::hover"), skin.color47, skin.color44)
            + plain.arg(QStringLiteral(":checked"), skin.color47, skin.color44)
            + plain.arg(QStringLiteral("::disabled"), skin.color48, skin.color45);
        sheets.frame = QStringLiteral("QWidget#widgetBG{border:1px solid %1;border-radius:2px;background-color:transparent;}")
                           .arg(skin.color42);
        sheets.rest = skin.color43;
        sheets.disabled = skin.color45;
    }
    return sheets;
}

} // namespace

class TestPushButtons : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void styleTypes_data();
    void styleTypes();
    void enablingDropsCheckedRuleUntilRestyle();
    void skinShowsAfterEnter();
    void iconButtonClickIsDelayedAndSingle();
    void iconButtonColours_data();
    void iconButtonColours();
    void iconButtonTypeZeroKeepsLook();
    void menuButton();

private:
    // Keeps the installed context referenced while a test runs.
    std::shared_ptr<AppContext> m_context;
};

void TestPushButtons::init()
{
    m_context = installContext();
}

void TestPushButtons::cleanup()
{
    m_context.reset();
}

void TestPushButtons::styleTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("blue");
    // Type 7 has no branch of its own and is expected to look like type 1. Default and ThemeBlue
    // rows alternate, so each default row after the first also shows that the previous skin is
    // gone.
    for (int type : {0, 1, 2, 7}) {
        QTest::addRow("type %d default", type) << type << false;
        QTest::addRow("type %d ThemeBlue", type) << type << true;
    }
}

void TestPushButtons::styleTypes()
{
    QFETCH(int, type);
    QFETCH(bool, blue);
    if (blue)
        useSkin(themeBlue());
    const SysUIData skin = CommonFun::getCurrentSkin();
    // Confirms the skin before anything is compared; otherwise a wrong skin would feed both the
    // widget and the expected sheets and go unnoticed.
    QCOMPARE(skin.themeName, blue ? QStringLiteral("ThemeBlue") : QStringLiteral("ThemeGreen"));

    PushButtonEx button;
    button.setText(QStringLiteral("OK"));
    button.resize(70, 30);
    button.setStyleType(type);
    const PushButtonSheets expected = sheetsFor(type, skin);
    auto *frame = button.findChild<QWidget *>(QStringLiteral("widgetBG"));
    auto *inner = button.findChild<QPushButton *>(QStringLiteral("btnEx"));
    QCOMPARE(frame->styleSheet(), expected.frame);
    QCOMPARE(inner->styleSheet(), expected.button);

    button.show();
    // The pixel checks need a window that is laid out and styled, whereas the sheet comparisons
    // above work before it is shown.
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QColor pixel = centrePixel(inner);
    QVERIFY2(near(pixel, QColor(expected.rest)), qPrintable(describe(pixel)));

    button.setEnabled(false);
    QVERIFY(!button.isEnabled());
    pixel = centrePixel(inner);
    QVERIFY2(near(pixel, QColor(expected.disabled)), qPrintable(describe(pixel)));
    // A literal colour, independent of the skin record that supplies the other expected values.
    if (type == 2 && !blue)
        QVERIFY(near(pixel, QColor(QStringLiteral("#c8c8c8"))));
}

void TestPushButtons::enablingDropsCheckedRuleUntilRestyle()
{
    PushButtonEx button;
    auto *inner = button.findChild<QPushButton *>(QStringLiteral("btnEx"));
    button.setStyleType(0);
    QVERIFY(inner->styleSheet().contains(QLatin1String(":checked")));
    // Enabling swaps in a shorter sheet that keeps the hover rule but has no checked or disabled
    // rule.
    button.setEnabled(true);
    QVERIFY(!inner->styleSheet().contains(QLatin1String(":checked")));
    QVERIFY(!inner->styleSheet().contains(QLatin1String("::disabled")));
    QVERIFY(inner->styleSheet().contains(QLatin1String("::hover")));

    QEvent enter(QEvent::Enter);
    // sendEvent() delivers at once, so the rebuilt sheet can be read on the next line without
    // showing the button or moving the mouse.
    QApplication::sendEvent(&button, &enter);
    QVERIFY(inner->styleSheet().contains(QLatin1String(":checked")));

    button.setEnabled(true);
    // Passing the type already in use must still rebuild the sheet, so setStyleType() cannot skip
    // unchanged values.
    button.setStyleType(0);
    QVERIFY(inner->styleSheet().contains(QLatin1String(":checked")));
}

void TestPushButtons::skinShowsAfterEnter()
{
    PushButtonEx button;
    auto *inner = button.findChild<QPushButton *>(QStringLiteral("btnEx"));
    button.setStyleType(0);
    const SysUIData blue = themeBlue();
    // If both skins had the same colour here, the check for the old sheet below would prove
    // nothing.
    QVERIFY(blue.color49 != CommonFun::getCurrentSkin().color49);
    useSkin(blue);
    // A skin change alone leaves the sheet as it was; the Enter event is what brings in the new
    // colours.
    QVERIFY(!inner->styleSheet().contains(blue.color49));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&button, &enter);
    QCOMPARE(inner->styleSheet(), sheetsFor(0, blue).button);
}

void TestPushButtons::iconButtonClickIsDelayedAndSingle()
{
    CPushButtonIconEx button;
    button.resize(120, 30);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    auto *inner = button.findChild<QPushButton *>(QStringLiteral("pushButton"));
    QSignalSpy clicked(&button, &CPushButtonIconEx::clicked);

    // The right button goes first and must add no click to the total checked at the end.
    QTest::mousePress(inner, Qt::RightButton);
    QTest::mouseRelease(inner, Qt::RightButton);

    QElapsedTimer sinceFirst;
    sinceFirst.start();
    QTest::mousePress(inner, Qt::LeftButton);
    QTest::mouseRelease(inner, Qt::LeftButton);
    // Stays -1 unless the signal arrives, which fails the 300 ms check.
    qint64 clickedAfter = -1;
    connect(&button, &CPushButtonIconEx::clicked, this,
            [&] { clickedAfter = sinceFirst.elapsed(); });
    // Lands 100 ms after the first press, while its click is still pending. The event loop inside
    // wait() lets this timer fire.
    QTimer::singleShot(100, inner, [inner] {
        QTest::mousePress(inner, Qt::LeftButton);
        QTest::mouseRelease(inner, Qt::LeftButton);
    });
    QVERIFY(clicked.wait(3000));
    QVERIFY2(clickedAfter >= 300, qPrintable(QString::number(clickedAfter)));
    // Nothing further arrives from the swallowed second press.
    QVERIFY(!clicked.wait(500));
    QCOMPARE(clicked.count(), 1);
}

void TestPushButtons::iconButtonColours_data()
{
    QTest::addColumn<int>("iconTextType");
    QTest::addColumn<int>("colorType");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("glyph");

    // Qt Test calls a _data function before init(), so the colours come from a record filled here
    // and not from the current skin.
    const SysUIData skin = [] {
        SysUIData defaults;
        defaults.fillDefaultSkin();
        return defaults;
    }();
    // "look" matches none of the steps the test acts on, so the button is read right after
    // setIconText().
    QTest::newRow("framed at rest") << 1 << 0 << "look" << skin.color46 << skin.color53;
    QTest::newRow("framed checked") << 1 << 0 << "checked" << skin.color54 << skin.color54;
    QTest::newRow("framed hovered") << 1 << 0 << "hover" << skin.color54 << skin.color54;
    QTest::newRow("framed left, dark") << 1 << 0 << "leave" << skin.color46 << skin.color53;
    // Colour type 1 changes the colours after leaving; types 0 and 2 share theirs.
    QTest::newRow("framed left, white") << 1 << 1 << "leave" << skin.color43 << skin.color43;
    QTest::newRow("framed left, type 2 colours") << 1 << 2 << "leave" << skin.color46 << skin.color53;
    // The round look uses fixed colours, the same for colour types 0 and 1.
    QTest::newRow("round at rest") << 2 << 0 << "look" << "#717680" << "#717680";
    QTest::newRow("round checked") << 2 << 0 << "checked" << "#2FC19F" << "#2FC19F";
    QTest::newRow("round hovered") << 2 << 1 << "hover" << "#2FC19F" << "#2FC19F";
    QTest::newRow("round left") << 2 << 1 << "leave" << "#717680" << "#717680";
}

void TestPushButtons::iconButtonColours()
{
    QFETCH(int, iconTextType);
    QFETCH(int, colorType);
    QFETCH(QString, step);
    QFETCH(QString, text);
    QFETCH(QString, glyph);

    CPushButtonIconEx button;
    auto *inner = button.findChild<QPushButton *>(QStringLiteral("pushButton"));
    button.setCheckable(true);
    button.setColorType(colorType);
    if (step == QLatin1String("checked"))
        inner->setChecked(true);
    // The checked state is already set at this point, so this call has to take it into account.
    button.setIconText(QString(QChar(0xE629)), QStringLiteral("Search"), iconTextType);
    // Leaving is preceded by an Enter, as in a real visit of the mouse.
    if (step == QLatin1String("hover") || step == QLatin1String("leave")) {
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(inner, &enter);
    }
    if (step == QLatin1String("leave")) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(inner, &leave);
    }
    QVERIFY2(inner->styleSheet().contains(QStringLiteral("color:%1;").arg(text)),
             qPrintable(inner->styleSheet()));
    // The text colour is read from the sheet, but the glyph is a picture, so its colour must come
    // from the pixels.
    const QColor drawn = glyphColour(inner);
    QVERIFY2(near(drawn, QColor(glyph), 8), qPrintable(describe(drawn)));
}

void TestPushButtons::iconButtonTypeZeroKeepsLook()
{
    CPushButtonIconEx button;
    auto *inner = button.findChild<QPushButton *>(QStringLiteral("pushButton"));
    button.setIconText(QString(QChar(0xE629)), QStringLiteral("First"), 1);
    const QString framed = inner->styleSheet();
    // Makes sure the framed look is really in place before it serves as the reference.
    QVERIFY(framed.contains(QLatin1String("border:1px solid #e1e2e1")));
    button.setIconText(QString(QChar(0xE62C)), QStringLiteral("Second"), 0);
    QCOMPARE(inner->styleSheet(), framed);
    QCOMPARE(button.text(), QStringLiteral("Second"));
    QVERIFY(!inner->icon().isNull());
}

void TestPushButtons::menuButton()
{
    CPushBttonWithMenu button;
    button.setText(QStringLiteral("More"));
    button.resize(80, 30);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    button.addMenuAction(QStringLiteral("Copy"));
    button.addMenuAction(QStringLiteral("Forward"));
    // A repeated name adds a third action instead of replacing the first.
    button.addMenuAction(QStringLiteral("Copy"));
    auto *menu = button.findChild<QMenu *>();
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 3);

    // The map holds the second "Copy"; the first stays in the menu as it was.
    button.setActionEnabled(QStringLiteral("Copy"), false);
    QVERIFY(menu->actions().at(0)->isEnabled());
    QVERIFY(!menu->actions().at(2)->isEnabled());
    button.setActionEnabled(QStringLiteral("Unknown"), false);
    QVERIFY(menu->actions().at(1)->isEnabled());

    // Right-click mode off: a right press opens nothing.
    QWidget *seenPopup = nullptr;
    // Should a menu open, its nested event loop would run this callback, which closes it so that
    // the test cannot hang. Otherwise qWait(0) runs it.
    QTimer::singleShot(0, this, [&] {
        seenPopup = QApplication::activePopupWidget();
        if (seenPopup)
            seenPopup->close();
    });
    QTest::mousePress(&button, Qt::RightButton);
    QTest::mouseRelease(&button, Qt::RightButton);
    QTest::qWait(0);
    QVERIFY(!seenPopup);

    // On: the menu runs, and the chosen action is reported with the button text.
    button.setRightClickMenu(true);
    QSignalSpy chosen(&button, &CPushBttonWithMenu::signal_triggerAction);
    // Must be queued before the press, which does not return until the menu has closed.
    QTimer::singleShot(0, this, [&] {
        seenPopup = QApplication::activePopupWidget();
        auto *popup = qobject_cast<QMenu *>(seenPopup);
        if (!popup)
            return;
        QAction *forward = popup->actions().at(1);
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(forward).center());
    });
    QTest::mousePress(&button, Qt::RightButton);
    // Still null if no popup was open, so a menu that did not appear fails here.
    QCOMPARE(seenPopup, menu);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("More"));
    QCOMPARE(chosen.at(0).at(1).toString(), QStringLiteral("Forward"));
}

// Widgets need a full QApplication.
TOVANE_TEST_MAIN(TestPushButtons, QApplication)
#include "tst_push_buttons.moc"
