/*
 * Joins the current skin's check box and radio button styles into one application style sheet,
 * then checks that no warning is logged and that a disabled, checked box is painted with its
 * picture. init() installs a message handler that copies warnings into a list, the test function
 * reads that list, and cleanup() puts the former handler back.
 */
#include "controlstestkit.h"
#include "core/commonfun.h"
#include "testmain.h"

#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>

using namespace ControlsTestKit;

namespace {

QStringList g_warnings;
QtMessageHandler g_handlerBeforeStyleCheck = nullptr;

void recordWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg)
        g_warnings << message;
    // Messages of every type go on to the earlier handler, so recording hides nothing from it.
    g_handlerBeforeStyleCheck(type, context, message);
}

} // namespace

class TestDefaultStyleSheet : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void checkBoxAndRadioTextsParse();

private:
    std::shared_ptr<AppContext> m_context;
};

void TestDefaultStyleSheet::init()
{
    m_context = installContext();
    g_warnings.clear();
    // Recording starts after installContext(), so warnings from that setup are not counted.
    g_handlerBeforeStyleCheck = qInstallMessageHandler(recordWarning);
}

void TestDefaultStyleSheet::cleanup()
{
    qInstallMessageHandler(g_handlerBeforeStyleCheck);
    qApp->setStyleSheet(QString());
    m_context.reset();
}

void TestDefaultStyleSheet::checkBoxAndRadioTextsParse()
{
    const SysUIData skin = CommonFun::getCurrentSkin();
    const QString sheet = skin.checkBoxStyle + skin.checkBoxUncheckedHoverStyle
        + skin.checkBoxCheckedStyle + skin.checkBoxCheckedHoverStyle + skin.checkBoxDisabledStyle
        + skin.radioButtonStyle + skin.radioUncheckedHoverStyle + skin.radioCheckedStyle
        + skin.radioCheckedHoverStyle + skin.radioDisabledStyle;
    qApp->setStyleSheet(sheet);

    QWidget window;
    auto *box = new QCheckBox(QStringLiteral("box"), &window);
    box->setChecked(true);
    box->setEnabled(false);
    window.resize(100, 40);
    box->setGeometry(0, 0, 100, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Qt reports a style sheet it cannot parse as a warning. The list is read once the window is
    // exposed, so warnings raised while styling and showing the box count too.
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(QLatin1Char('\n'))));

    // The indicator shows the disabled-checked picture: three of its opaque
    // pixels (where it is transparent, the window shows through).
    const QImage picture(QStringLiteral("Resources/images/icon/checkbox_disableChecked.png"));
    QVERIFY(!picture.isNull());
    QList<QPoint> opaque;
    // Samples rows 2, 5, 8 and columns 2, 7, 12 and so on, stopping at three opaque pixels.
    for (int y = 2; y < picture.height() && opaque.size() < 3; y += 3) {
        for (int x = 2; x < picture.width() && opaque.size() < 3; x += 5) {
            if (picture.pixelColor(x, y).alpha() == 255)
                opaque.append(QPoint(x, y));
        }
    }
    QCOMPARE(opaque.size(), 3);
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    // Picture coordinates are added to the indicator's corner unscaled, so its size has to be
    // known first.
    QCOMPARE(indicator.size(), QSize(16, 16));
    const QImage image = grabImage(box);
    for (const QPoint &point : qAsConst(opaque)) {
        const QColor expected = picture.pixelColor(point);
        const QColor actual = image.pixelColor(indicator.topLeft() + point);
        QVERIFY2(near(actual, expected, 3), qPrintable(describe(actual) + " != " + describe(expected)));
    }
}

TOVANE_TEST_MAIN(TestDefaultStyleSheet, QApplication)
#include "tst_default_stylesheet.moc"
