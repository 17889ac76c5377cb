/*
 * Drives InputBox by typing and clicking on its child widgets, after init has shaped the box from
 * an InputBoxConfig. The tests cover the password eye, the filtered code field, the countdown text
 * and the drawn colour of the code button. Children are looked up by object name, so those names
 * must match the control's.
 */
#include "controlstestkit.h"
#include "inputbox.h"
#include "testmain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ControlsTestKit;

namespace {

// The most opaque pixel: the core of the drawn text.
QColor textColour(QWidget *widget)
{
    // The best pixel starts fully transparent, so an image with nothing drawn returns transparent
    // black. Edge pixels of smoothed text are partly transparent and lose to the solid core; among
    // equals the first one found stays.
    const QImage image = grabImage(widget);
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

} // namespace

class TestInputBox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void passwordEye();
    void codeRowPattern();
    void countdown();
    void disabledCodeButtonColour();

private:
    std::shared_ptr<AppContext> m_context;
};

void TestInputBox::init()
{
    m_context = installContext();
}

void TestInputBox::cleanup()
{
    m_context.reset();
}

void TestInputBox::passwordEye()
{
    InputBox box;
    InputBoxConfig config;
    config.password = true;
    config.showLeftLabel = true;
    config.leftLabelText = QString(QChar(0xE6A1));
    box.init(config);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto *edit = box.findChild<QLineEdit *>(QStringLiteral("lineEdit"));
    auto *eye = box.findChild<QPushButton *>(QStringLiteral("btnRight"));
    QSignalSpy changed(&box, &InputBox::signal_textChanged);

    // The eye shows only while there is text: hidden at first, shown after one letter, hidden
    // again after Backspace. isVisible needs the box on screen, hence the wait above.
    QVERIFY(!eye->isVisible());
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    QTest::keyClicks(edit, QStringLiteral("s"));
    QVERIFY(eye->isVisible());
    QCOMPARE(eye->text(), QString(QChar(0xF66F)));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QVERIFY(!eye->isVisible());
    // One signal for the letter typed and one for its removal.
    QCOMPARE(changed.count(), 2);

    QTest::keyClicks(edit, QStringLiteral("pw"));
    QTest::mouseClick(eye, Qt::LeftButton);
    QCOMPARE(edit->echoMode(), QLineEdit::Normal);
    QCOMPARE(eye->text(), QString(QChar(0xF671)));
    QTest::mouseClick(eye, Qt::LeftButton);
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    // Toggling the echo mode twice must leave the text itself alone.
    QCOMPARE(box.text(), QStringLiteral("pw"));
}

void TestInputBox::codeRowPattern()
{
    InputBox box;
    InputBoxConfig config;
    config.placeholder = QStringLiteral("code");
    config.maxLength = 6;
    config.pattern = QStringLiteral("[0-9]*");
    config.showVerifyCodeButton = true;
    box.init(config);
    auto *edit = box.findChild<QLineEdit *>(QStringLiteral("lineEdit"));
    QTest::keyClicks(edit, QStringLiteral("12a3"));
    // The pattern drops the "a" and typing goes on after it. Of the next four digits the 7 is
    // dropped, because "123456" already fills the length of 6.
    QCOMPARE(box.text(), QStringLiteral("123"));
    QTest::keyClicks(edit, QStringLiteral("4567"));
    QCOMPARE(box.text(), QStringLiteral("123456"));
    // The box isn't shown in this test, so isVisible would be false for each child. isVisibleTo
    // tells whether the child would appear if the box did.
    QVERIFY(box.findChild<QPushButton *>(QStringLiteral("btnVerifiyCode"))->isVisibleTo(&box));
    QVERIFY(!box.findChild<QPushButton *>(QStringLiteral("btnVerifyImage"))->isVisibleTo(&box));
    QVERIFY(!box.findChild<QLabel *>(QStringLiteral("lblTime"))->isVisibleTo(&box));
}

void TestInputBox::countdown()
{
    InputBox box;
    InputBoxConfig config;
    config.showCountdown = true;
    box.init(config);
    box.setCountdown(59);
    // The unit comes from the control's own translation, so the check holds in any language.
    // Number and unit are joined with nothing between them, and a translation with a leading space
    // would put a gap there.
    QCOMPARE(box.findChild<QLabel *>(QStringLiteral("lblTime"))->text(),
             QStringLiteral("59") + InputBox::tr("second"));
    QVERIFY(!InputBox::tr("second").startsWith(QLatin1Char(' ')));
}

void TestInputBox::disabledCodeButtonColour()
{
    InputBox box;
    InputBoxConfig config;
    config.showVerifyCodeButton = true;
    box.init(config);
    box.resize(507, 40);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto *button = box.findChild<QPushButton *>(QStringLiteral("btnVerifiyCode"));
    // The colour is read from the drawn text and not from a style sheet, so it also shows that the
    // rule reaches the button in both states.
    QColor drawn = textColour(button);
    QVERIFY2(near(drawn, QColor(QStringLiteral("#34BB9C")), 12), qPrintable(describe(drawn)));
    box.setVerifyCodeDisabled(true);
    drawn = textColour(button);
    QVERIFY2(near(drawn, QColor(QStringLiteral("#E1E2E1")), 12), qPrintable(describe(drawn)));
}

TOVANE_TEST_MAIN(TestInputBox, QApplication)
#include "tst_input_box.moc"
