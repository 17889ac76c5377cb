// The navigation button: the skin's picture for the five main entries, a
// glyph of the icon font for the others, selected or not, and its click.
#include "controlstestkit.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "mainsignalsender.h"
#include "testmain.h"
#include "tovaneassets.h"
#include "widgets/contactbtn.h"

#include <QLabel>
#include <QSignalSpy>

namespace {

// Looks the label up by object name. The tests dereference the result unchecked, so this name has
// to match the one the button gives its label.
QLabel *iconOf(ContactBtn *button)
{
    return button->findChild<QLabel *>(QStringLiteral("iconLabel"));
}

// Types 0 to 3 have pictures of their own and any other number falls to iconAppNew, so a glyph
// type passed here would get a path without complaint. pictures_data passes 5 as its one type of
// that kind.
QString pictureFor(const SysUIData &skin, int type, bool selected)
{
    switch (type) {
    case 0: return selected ? skin.iconMessageHover : skin.iconMessage;
    case 1: return selected ? skin.iconContactHover : skin.iconContact;
    case 2: return selected ? skin.iconAppManageHover : skin.iconAppManage;
    case 3: return selected ? skin.iconDynamicHover : skin.iconDynamic;
    default: return selected ? skin.iconAppNewHover : skin.iconAppNew;
    }
}

// The comparison in pictures() is exact to the pixel, so the aspect ratio and smoothing modes here
// must equal the button's. A fast transformation would already give other edge pixels.
QImage expectedPicture(const QString &path)
{
    const QSize size = CommonFun::scaleSizeByDpi(QSize(32, 32));
    return QPixmap(path).scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation).toImage();
}

} // namespace

// At factor 2 the glyph is drawn at 32 pixels and the picture at 64.
TOVANE_CHILD_CASE(factorTwo)
{
    Q_UNUSED(args)
    TovaneAssets::initialise();
    // Held in a variable so that the context lasts until both buttons are destroyed.
    auto context = ControlsTestKit::installContext();
    ContactBtn glyph;
    glyph.setType(6);
    glyph.updateStyle();
    ContactBtn picture;
    picture.setType(0);
    picture.updateStyle();
    // The parent test reads these key=value lines back, so both keys must match the ones
    // factorTwo() looks up.
    std::printf("glyphStyle=%s\npictureWidth=%d\n",
                qPrintable(iconOf(&glyph)->styleSheet()), iconOf(&picture)->pixmap()->width());
    std::fflush(stdout);
    return 0;
}

// The tests share one application context. Since skinChangeRedraws() puts another skin into it,
// init() sets a default one before each test, and the tests don't depend on their order.
class TestContactButton : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void pictures_data();
    void pictures();
    void glyphs_data();
    void glyphs();
    void typeOutsideTheTableOnlySetsTheFont();
    void selectionShowsAtTheNextRedraw();
    void skinChangeRedraws();
    void clicks();
    void factorTwo();

private:
    std::shared_ptr<AppContext> m_context;
};

void TestContactButton::initTestCase()
{
    TovaneAssets::initialise();
    m_context = ControlsTestKit::installContext();
}

void TestContactButton::init()
{
    m_context->setCurrentSkin(SysUIData());
    CommonFun::getCurrentSkin();
}

void TestContactButton::pictures_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("selected");
    // Type 4 is left out because it shows a glyph and has its row in glyphs_data(). Five types in
    // two states give ten rows.
    for (int type : { 0, 1, 2, 3, 5 }) {
        QTest::addRow("type %d normal", type) << type << false;
        QTest::addRow("type %d selected", type) << type << true;
    }
}

void TestContactButton::pictures()
{
    QFETCH(int, type);
    QFETCH(bool, selected);
    ContactBtn button;
    button.setType(type);
    // Set before updateStyle(), because the flag alone changes nothing on the label.
    button.m_bSelected = selected;
    button.updateStyle();
    const QString path = pictureFor(CommonFun::getCurrentSkin(), type, selected);
    // A missing file would load as a null pixmap, so the path is checked first and printed on
    // failure.
    QVERIFY2(QFile::exists(path), qPrintable(path));
    const QPixmap *shown = iconOf(&button)->pixmap();
    QVERIFY(shown && !shown->isNull());
    QCOMPARE(shown->size(), QSize(32, 32));
    QCOMPARE(shown->toImage(), expectedPicture(path));
    QVERIFY(iconOf(&button)->text().isEmpty());
}

void TestContactButton::glyphs_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("glyph");
    // The selected glyph stands before the normal one, while the rows below are added normal
    // first. For most types the two codes differ by 0x1000, as 0xF685 and 0xE685 do, but types 6
    // and 13 break that pattern, so both codes are written out.
    const struct
    {
        int type;
        int selected;
        int normal;
    } table[] = { { 4, 0xF685, 0xE685 },  { 6, 0xF605, 0xE6FD },  { 7, 0xF615, 0xE615 },
                  { 8, 0xF733, 0xE733 },  { 9, 0xF677, 0xE677 },  { 10, 0xF618, 0xE618 },
                  { 11, 0xF6C7, 0xE6C7 }, { 12, 0xF6FC, 0xE6FC }, { 13, 0xF672, 0xE703 } };
    for (const auto &row : table) {
        QTest::addRow("type %d normal", row.type) << row.type << false << row.normal;
        QTest::addRow("type %d selected", row.type) << row.type << true << row.selected;
    }
}

void TestContactButton::glyphs()
{
    QFETCH(int, type);
    QFETCH(bool, selected);
    QFETCH(int, glyph);
    ContactBtn button;
    button.setType(type);
    button.m_bSelected = selected;
    button.updateStyle();
    QLabel *icon = iconOf(&button);
    QCOMPARE(icon->text(), QString(QChar(glyph)));
    // Compared as a whole string, so a change of spacing or property order in the button's style
    // fails here too. The 16px holds at factor 1.
    QCOMPARE(icon->styleSheet(),
             QStringLiteral("QLabel#iconLabel{background:transparent;color:%1;font-size:16px;}")
                 .arg(selected ? QStringLiteral("#ffffff") : QStringLiteral("#CDEBE6")));
    QCOMPARE(icon->font().family(), CommonFun::getIconFont().family());
    // The glyph is really in the font: drawn, it leaves ink in its colour.
    button.resize(70, 34);
    button.grab(); // lays out and polishes
    // The label is drawn onto a transparent image without its window background, so what is opaque
    // afterwards comes from the glyph.
    QImage ink(icon->size(), QImage::Format_ARGB32);
    ink.fill(Qt::transparent);
    icon->render(&ink, QPoint(), QRegion(), QWidget::DrawChildren);
    // Smoothed edges are half transparent, so the most opaque pixel is taken as the one closest to
    // the pure text colour. If nothing is drawn, this stays at alpha 0 and the check below fails.
    QColor strongest(0, 0, 0, 0);
    for (int y = 0; y < ink.height(); ++y) {
        for (int x = 0; x < ink.width(); ++x) {
            if (ink.pixelColor(x, y).alpha() > strongest.alpha())
                strongest = ink.pixelColor(x, y);
        }
    }
    QVERIFY2(strongest.alpha() > 200, qPrintable(ControlsTestKit::describe(strongest)));
    // Opacity has been judged by now, so it is set to full and the colour is what remains to
    // compare, with a tolerance of 8.
    strongest.setAlpha(255);
    QVERIFY2(ControlsTestKit::near(strongest, QColor(selected ? "#ffffff" : "#CDEBE6"), 8),
             qPrintable(ControlsTestKit::describe(strongest)));
}

void TestContactButton::typeOutsideTheTableOnlySetsTheFont()
{
    // The numbers just below and just above the known types 0 to 13. A new button per pass keeps
    // one type's result from hiding the other's.
    for (int type : { -1, 14 }) {
        ContactBtn button;
        button.setType(type);
        button.updateStyle();
        QLabel *icon = iconOf(&button);
        QVERIFY(icon->text().isEmpty());
        QVERIFY(!icon->pixmap() || icon->pixmap()->isNull());
        QVERIFY(icon->styleSheet().isEmpty());
        QCOMPARE(button.font().family(), CommonFun::getIconFont().family());
    }
}

// Pins down that m_bSelected is a plain flag: type 6 keeps its normal glyph 0xE6FD after the flag
// is set and changes to 0xF605 with the next updateStyle().
void TestContactButton::selectionShowsAtTheNextRedraw()
{
    ContactBtn button;
    button.setType(6);
    button.updateStyle();
    button.m_bSelected = true;
    QCOMPARE(iconOf(&button)->text(), QString(QChar(0xE6FD)));
    button.updateStyle();
    QCOMPARE(iconOf(&button)->text(), QString(QChar(0xF605)));
}

void TestContactButton::skinChangeRedraws()
{
    ContactBtn button;
    button.setType(1);
    button.updateStyle();
    SysUIData blue = CommonFun::getCurrentSkin();
    blue.themeName = QStringLiteral("ThemeBlue");
    // Another picture than the green skin's (the navigation pictures are white in every theme).
    blue.iconContact = QStringLiteral("Resources/NewThemes/ThemeBlue/icon_contact_hover.png");
    QVERIFY(QFile::exists(blue.iconContact));
    // Guards the last comparison: if both skins showed the same picture, it would pass without a
    // redraw.
    QVERIFY(iconOf(&button)->pixmap()->toImage() != expectedPicture(blue.iconContact));
    // The skin is stored before the signal goes out, so a receiver finds the same skin in
    // CommonFun and in the argument. No updateStyle() or event loop follows, so the redraw has to
    // happen inside the emit.
    CommonFun::setCurrentSkin(blue);
    MainSignalSender::instance()->emitSkinChange(blue);
    QCOMPARE(iconOf(&button)->pixmap()->toImage(), expectedPicture(blue.iconContact));
}

// The releases go to the label, not to the button, and without a press before them. A left release
// there must emit the signal with the button's type, here 7, and a right release must emit
// nothing.
void TestContactButton::clicks()
{
    ContactBtn button;
    button.setType(7);
    button.resize(70, 34);
    QSignalSpy clicked(&button, &ContactBtn::sign_btnClicked);
    QTest::mouseRelease(iconOf(&button), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(clicked.count(), 0);
    QTest::mouseRelease(iconOf(&button), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first().first().toInt(), 7);
}

void TestContactButton::factorTwo()
{
    // The factor is 192 / 96 = 2, which takes the 16px glyph to 32px and the 32 pixel picture to
    // 64. The value is put back before the checks, because a failing check leaves the function at
    // once.
    qputenv("TOVANE_DPI", "192");
    const TestSupport::ChildResult result = TestSupport::runChild(QStringLiteral("factorTwo"));
    qputenv("TOVANE_DPI", "96");
    QVERIFY2(result.exitCode == 0, result.standardError.constData());
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    QVERIFY2(values.value(QStringLiteral("glyphStyle")).contains(QLatin1String("font-size:32px")),
             qPrintable(values.value(QStringLiteral("glyphStyle"))));
    QCOMPARE(values.value(QStringLiteral("pictureWidth")).toInt(), 64);
}

TOVANE_TEST_MAIN(TestContactButton, QApplication)
#include "tst_contact_button.moc"
