#include "controlstestkit.h"
#include "core/commonfun.h"
#include "testmain.h"

#include <QCheckBox>
#include <QStyle>
#include <QStyleOptionButton>

using namespace ControlsTestKit;

namespace {

QStringList g_warnings;
QtMessageHandler g_previousHandler = nullptr;

void recordWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg)
        g_warnings << message;
    g_previousHandler(type, context, message);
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
    g_previousHandler = qInstallMessageHandler(recordWarning);
}

void TestDefaultStyleSheet::cleanup()
{
    qInstallMessageHandler(g_previousHandler);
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
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(QLatin1Char('\n'))));

    // The indicator shows the disabled-checked picture: its middle pixel.
    const QImage picture(QStringLiteral("Resources/images/icon/checkbox_disableChecked.png"));
    QVERIFY(!picture.isNull());
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QCOMPARE(indicator.size(), QSize(16, 16));
    const QImage image = grabImage(box);
    for (const QPoint &point : { QPoint(8, 8), QPoint(4, 8), QPoint(8, 4) }) {
        const QColor expected = picture.pixelColor(point);
        const QColor actual = image.pixelColor(indicator.topLeft() + point);
        QVERIFY2(near(actual, expected, 3), qPrintable(describe(actual) + " != " + describe(expected)));
    }
}

TOVANE_TEST_MAIN(TestDefaultStyleSheet, QApplication)
#include "tst_default_stylesheet.moc"
