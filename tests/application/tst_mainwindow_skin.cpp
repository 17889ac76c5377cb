// How the main window takes on a skin: the saved one after login, later
// changes from the bus, the skin picker and the first-run tips.
#include "basemainformex.h"
#include "busrecorder.h"
#include "core/commonfun.h"
#include "mainwindowtestkit.h"
#include "records/account/bubblepackdata.h"
#include "records/account/sysuidata.h"
#include "skinchange/cskinchangewidget.h"
#include "testmain.h"
#include "tiplabel.h"
#include "trayhost.h"
#include "window/cmainwindownew.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSettings>

using namespace MainWindowTestKit;

namespace {

// Searches the published skin list and returns a copy of the first theme with that name. With an
// unknown name or an empty list the result is a default SysUIData, which gives the caller no
// error.
SysUIData themeNamed(const QString &name)
{
    for (const SysUIData &theme : CommonFun::getSkinList()) {
        if (theme.themeName == name)
            return theme;
    }
    return SysUIData();
}

QImage grab(QWidget *widget)
{
    // A fixed format without alpha makes pixel values comparable with plain colours.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Compares the channels one by one, so a large error in one is not hidden by the others. With the
// default tolerance a red of 127 accepts 124 to 130.
bool colorNear(QRgb actual, const QColor &expected, int tolerance = 3)
{
    return qAbs(qRed(actual) - expected.red()) <= tolerance
           && qAbs(qGreen(actual) - expected.green()) <= tolerance
           && qAbs(qBlue(actual) - expected.blue()) <= tolerance;
}

QString colorName(QRgb pixel)
{
    return QColor(pixel).name();
}

QImage statusPicture(const QString &skinName)
{
    // Loads the offline picture from the folder of the test program, for "ThemeBlue" the file
    // keOffline_ThemeBlue.png. A missing file gives a null image, not an error.
    return QPixmap(QCoreApplication::applicationDirPath()
                   + QStringLiteral("/Resources/Images/MainWindow/keOffline_%1.png").arg(skinName))
        .toImage();
}

void setTipsSwitch(bool on)
{
    // WEIBO_TOPIC is in the map either way, so the two states differ in SEND_BLESSINGS alone and
    // turning the tips off does not publish an empty map.
    QMap<QString, QString> switches { { QStringLiteral("WEIBO_TOPIC"), QStringLiteral("1") } };
    if (on)
        switches.insert(QStringLiteral("SEND_BLESSINGS"), QStringLiteral("1"));
    CommonFun::setFeatureSwitches(switches);
}

} // namespace

// init() resets the lists, the saved settings and the switch, but not the window or the current
// skin, which carry over between cases. The order matters: tipsNeedTheSwitch() must find no tips
// at first, and the tips it creates are the ones pickerOpening() expects.
class TestMainWindowSkin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void savedSkin_data();
    void savedSkin();
    void mediterraneanGradient();
    void littleCatPresencePictures();
    void savedSkinRedrawsTheDot();
    void tipsNeedTheSwitch();
    void skinChangeFromThePlugins();
    void pickerOpening();

private:
    MainWindowBed m_bed;
    // Copies of the lists as they were loaded. init() publishes them again, because some rows of
    // savedSkin() empty the published ones.
    QList<SysUIData> m_themes;
    QList<BubblePackData> m_packs;
};

void TestMainWindowSkin::initTestCase()
{
    QVERIFY(m_bed.start(QStringLiteral("skin")));
    window();
    QVERIFY(m_bed.loadSkinLists());
    m_themes = CommonFun::getSkinList();
    m_packs = CommonFun::getBubblePackList();
    // The "saved bubble pack" row uses index 1, so at least two packs are needed.
    QVERIFY(m_packs.size() >= 2);
}

void TestMainWindowSkin::init()
{
    m_bed.context.setSkinList(m_themes);
    m_bed.context.setBubblePackList(m_packs);
    // An empty name counts as nothing saved, so a case starts without the skin or bubble pack of
    // the one before it.
    m_bed.writeSetting(QStringLiteral("SkinSetting/SkinName"), QString());
    m_bed.writeSetting(QStringLiteral("SkinSetting/ChatBubble"), QString());
    setTipsSwitch(false);
}

void TestMainWindowSkin::cleanupTestCase()
{
    m_bed.stop();
}

void TestMainWindowSkin::savedSkin_data()
{
    QTest::addColumn<bool>("listsPublished");
    QTest::addColumn<QString>("savedName");
    QTest::addColumn<int>("savedPack"); // -1 none, -2 an unknown pack
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<QString>("expectedSetting");
    // Both rows without a saved skin end with ThemeGreen, but the stored setting differs: it stays
    // empty while the lists are published and becomes "ThemeGreen" when they are empty.
    QTest::newRow("nothing saved, lists published") << true << "" << -1 << "ThemeGreen" << "";
    QTest::newRow("nothing saved, lists empty") << false << "" << -1 << "ThemeGreen"
                                                << "ThemeGreen";
    QTest::newRow("saved theme") << true << "ThemeBlue" << -1 << "ThemeBlue" << "ThemeBlue";
    QTest::newRow("saved theme missing") << false << "ThemeBlue" << -1 << "ThemeGreen"
                                         << "ThemeGreen";
    QTest::newRow("saved bubble pack") << true << "ThemeBlue" << 1 << "ThemeBlue" << "ThemeBlue";
    QTest::newRow("unknown bubble pack") << true << "ThemeBlue" << -2 << "ThemeBlue"
                                         << "ThemeBlue";
}

void TestMainWindowSkin::savedSkin()
{
    QFETCH(bool, listsPublished);
    QFETCH(QString, savedName);
    QFETCH(int, savedPack);
    QFETCH(QString, expectedName);
    QFETCH(QString, expectedSetting);
    if (!listsPublished) {
        m_bed.context.setSkinList({});
        m_bed.context.setBubblePackList({});
        // The current skin is cleared too, so a ThemeGreen found afterwards cannot be left from an
        // earlier row.
        m_bed.context.setCurrentSkin(SysUIData());
    }
    m_bed.writeSetting(QStringLiteral("SkinSetting/SkinName"), savedName);
    // -1 leaves the id empty, 1 takes the id of the second pack, and -2 is replaced below by an id
    // that is meant to match no pack.
    QString packId = savedPack >= 0 ? m_packs.at(savedPack).packId : QString();
    if (savedPack == -2)
        packId = QStringLiteral("NoSuchPack");
    m_bed.writeSetting(QStringLiteral("SkinSetting/ChatBubble"), packId);

    // This event makes the window apply the saved skin. The settings must be in place before it,
    // and the results are read right after it without waiting.
    postFromStandin(4198, payload(QStringLiteral("unused")));

    const SysUIData current = CommonFun::getCurrentSkin();
    QCOMPARE(current.themeName, expectedName);
    QCOMPARE(m_bed.setting(QStringLiteral("SkinSetting/SkinName")), expectedSetting);
    // With empty lists there is no published theme to compare with, so the current skin stands on
    // both sides of the bubble checks, and such a row rests on the name, the setting and the
    // hidden widgets.
    SysUIData expected = listsPublished ? themeNamed(expectedName) : current;
    // A known pack replaces the theme's bubble images and paddings and puts its id into
    // iconThemeName. For an unknown pack the theme's own bubbles are expected.
    if (savedPack >= 0) {
        const BubblePackData &pack = m_packs.at(savedPack);
        expected.setRightBubbleImage(pack.rightImage);
        expected.setRightBubblePadding(pack.rightPadding);
        expected.setLeftBubbleImage(pack.leftImage);
        expected.setLeftBubblePadding(pack.leftPadding);
        QCOMPARE(current.iconThemeName, pack.packId);
    }
    QCOMPARE(current.leftBubbleImage, expected.leftBubbleImage);
    QCOMPARE(current.leftBubblePadding, expected.leftBubblePadding);
    QCOMPARE(current.rightBubbleImage, expected.rightBubbleImage);
    QCOMPARE(current.rightBubblePadding, expected.rightBubblePadding);
    QVERIFY(child(QStringLiteral("widget_MacButton"))->isHidden());
    QVERIFY(child(QStringLiteral("newYearWidget"))->isHidden());
}

void TestMainWindowSkin::mediterraneanGradient()
{
    m_bed.writeSetting(QStringLiteral("SkinSetting/SkinName"), QStringLiteral("MediterraneanSea"));
    window()->applySavedSkin();
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    QWidget *area = child(QStringLiteral("transWidget"));
    const QImage picture = grab(area);
    // The samples lie just inside the upper and lower edge, where the gradient is almost at its
    // end colours. Red runs from 127 to 79, so over 480 pixels, for instance, it moves by 0.1 a
    // pixel, well within the tolerance.
    const QRgb top = picture.pixel(2, 1);
    const QRgb bottom = picture.pixel(2, picture.height() - 2);
    QVERIFY2(colorNear(top, QColor(QStringLiteral("#7fc1ef"))), qPrintable(colorName(top)));
    QVERIFY2(colorNear(bottom, QColor(QStringLiteral("#4f98e3"))), qPrintable(colorName(bottom)));
    window()->hide();
}

void TestMainWindowSkin::littleCatPresencePictures()
{
    const SysUIData cat = themeNamed(QStringLiteral("LittleCat"));
    QVERIFY(cat.skinFlag2);
    CommonFun::setCurrentSkin(cat);
    window()->slot_skinChange(cat);
    auto *dot = child<QLabel>(QStringLiteral("lblStatus"));
    // This theme has skinFlag2 set, and the dot then shows ThemeGreen's picture instead of one
    // under its own name.
    QCOMPARE(dot->pixmap()->toImage(), statusPicture(QStringLiteral("ThemeGreen")));
}

// On a login the connection's dot comes before the saved skin: the dot drawn
// without a skin name takes the saved skin's picture.
void TestMainWindowSkin::savedSkinRedrawsTheDot()
{
    window()->slot_skinChange(SysUIData());
    auto *dot = child<QLabel>(QStringLiteral("lblStatus"));
    // A label without a picture may give a null pointer or an empty pixmap, and both are accepted.
    QVERIFY(!dot->pixmap() || dot->pixmap()->isNull());
    m_bed.writeSetting(QStringLiteral("SkinSetting/SkinName"), QStringLiteral("ThemeBlue"));
    m_bed.writeSetting(QStringLiteral("SkinSetting/ChatBubble"), QString());
    postFromStandin(4198, payload(QStringLiteral("unused")));
    QVERIFY(dot->pixmap());
    QCOMPARE(dot->pixmap()->toImage(), statusPicture(QStringLiteral("ThemeBlue")));
}

void TestMainWindowSkin::tipsNeedTheSwitch()
{
    window()->applySavedSkin();
    QVERIFY(!window()->findChild<QLabel *>(QStringLiteral("skinTipDot")));
    QVERIFY(!window()->findChild<TipLabel *>(QStringLiteral("skinTipLabel")));
    QVERIFY(child(QStringLiteral("widget_MacButton"))->isHidden());

    setTipsSwitch(true);
    // The tips are created while the skin is applied, so turning the switch on is not enough by
    // itself.
    window()->applySavedSkin();
    auto *dot = window()->findChild<QLabel *>(QStringLiteral("skinTipDot"));
    auto *skinTip = window()->findChild<TipLabel *>(QStringLiteral("skinTipLabel"));
    auto *activityTip = window()->findChild<TipLabel *>(QStringLiteral("activityTipLabel"));
    QVERIFY(dot && skinTip && activityTip);
    QCOMPARE(dot->size(), QSize(8, 8));
    QVERIFY(dot->styleSheet().contains(QLatin1String("border-radius:4px;background-color:#ff6562")));

    // The resize places the two skin tips; the activity tip has no entry to point at.
    window()->setGeometry(300, 150, 1000, 700);
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    QWidget *central = child(QStringLiteral("centralWidget"));
    // Positions count back from the right edge: at a width of 1000 the dot is at x 900 and the
    // skin tip at 872. The first comparison waits because the resize may still be on its way
    // through the event loop.
    QTRY_COMPARE(dot->pos(), QPoint(central->width() - 100, 10));
    QVERIFY(dot->isVisible());
    QCOMPARE(skinTip->pos(), QPoint(central->width() - 128, 26));
    QVERIFY(skinTip->isVisible());
    QVERIFY(!activityTip->isVisible());
    window()->hide();
}

void TestMainWindowSkin::skinChangeFromThePlugins()
{
    // The dot must be in its offline state, as statusPicture() loads the offline picture.
    CommonFun::setConnected(false);
    SysUIData blue = themeNamed(QStringLiteral("ThemeBlue"));
    // The changed colour sets this copy apart from the published ThemeBlue, so finding it on
    // screen proves that the posted skin was used.
    blue.color10 = QStringLiteral("#123456");
    window()->setGeometry(300, 150, 1000, 700);
    window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(window()));
    // The skin travels as a pointer in a 64-bit number. It is a heap copy that this case does not
    // delete after posting.
    postFromStandin(4522, payload(qint64(quintptr(new SysUIData(blue)))));
    QWidget *central = child(QStringLiteral("centralWidget"));
    const QImage picture = grab(central);
    const QRgb body = picture.pixel(central->width() - 40, central->height() / 2);
    QVERIFY2(colorNear(body, QColor(QStringLiteral("#123456"))), qPrintable(colorName(body)));
    auto *dot = child<QLabel>(QStringLiteral("lblStatus"));
    QCOMPARE(dot->pixmap()->toImage(), statusPicture(QStringLiteral("ThemeBlue")));
    window()->hide();
}

void TestMainWindowSkin::pickerOpening()
{
    // The tips exist (the previous case) and the picker was never opened.
    QVERIFY(window()->findChild<QLabel *>(QStringLiteral("skinTipDot")));
    postFromStandin(4523);
    CSkinChangeWidget *picker = CSkinChangeWidget::instance();
    QVERIFY(picker->isVisible());
    // The picker is centred on the screen under the mouse pointer, which need not be the window's
    // screen.
    const QRect screen = QGuiApplication::screenAt(QCursor::pos())->availableGeometry();
    // The tolerance covers rounding when a size is odd: one pixel off in both directions adds up
    // to 2.
    QVERIFY2((picker->frameGeometry().center() - screen.center()).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(picker->x()).arg(picker->y())));
    QCOMPARE(m_bed.setting(QStringLiteral("SkinSetting/SkinWidgetOpen")), QStringLiteral("1"));
    QVERIFY(!window()->findChild<QLabel *>(QStringLiteral("skinTipDot")));
    QVERIFY(!window()->findChild<TipLabel *>(QStringLiteral("skinTipLabel")));

    // Minimised, it comes back where it was; the setting is not written again.
    m_bed.writeSetting(QStringLiteral("SkinSetting/SkinWidgetOpen"), 0);
    picker->move(100, 120);
    // A move may take effect later than the call, so the new position is awaited before the picker
    // is minimised; otherwise it might return to the old one.
    QTRY_COMPARE(picker->pos(), QPoint(100, 120));
    picker->showMinimized();
    QTRY_VERIFY(picker->isMinimized());
    postFromStandin(4523);
    QTRY_VERIFY(!picker->isMinimized());
    QCOMPARE(picker->pos(), QPoint(100, 120));
    QCOMPARE(m_bed.setting(QStringLiteral("SkinSetting/SkinWidgetOpen")), QStringLiteral("0"));
    picker->hide();
}

TOVANE_TEST_MAIN_PREPARED(TestMainWindowSkin, QApplication, TestSupport::TrayHost::start())
#include "tst_mainwindow_skin.moc"
