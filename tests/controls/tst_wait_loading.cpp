/*
 * Checks CWaitLoading, a waiting window with a running animation, a text and three ways to cancel.
 * Escape, the Cancel button and the close glyph must each emit the cancel signal once, hide the
 * window and stop the animation, and the same window must work again when shown a second time. Its
 * size under other screen factors is measured in a child process, which prints it for the parent
 * test to compare.
 */
#include "ciconbuttonex.h"
#include "controlstestkit.h"
#include "cwaitloading.h"
#include "pushbuttonex.h"
#include "testmain.h"

#include <QLabel>
#include <QMovie>
#include <QPushButton>

#include <cstdio>

using namespace ControlsTestKit;

// The window's size at the process's DPI factor.
TOVANE_CHILD_CASE(waitingSizedByFactor)
{
    Q_UNUSED(args)
    const auto context = installContext();
    CWaitLoading waiting;
    waiting.setText(QStringLiteral("正在检测本地数据库，请稍候……"));
    waiting.show();
    // Lets the events caused by show run first, so the size printed is the one the window settles
    // on.
    QApplication::processEvents();
    std::printf("size=%dx%d\n", waiting.width(), waiting.height());
    // Output to a pipe is buffered, so it is flushed before the child case ends.
    std::fflush(stdout);
    return 0;
}

class TestWaitLoading : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cancelPaths_data();
    void cancelPaths();
    void sizedByFactor_data();
    void sizedByFactor();

private:
    std::shared_ptr<AppContext> m_context;
};

void TestWaitLoading::init()
{
    m_context = installContext();
}

void TestWaitLoading::cleanup()
{
    m_context.reset();
}

void TestWaitLoading::cancelPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("Escape") << "escape";
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("close glyph") << "glyph";
}

void TestWaitLoading::cancelPaths()
{
    QFETCH(QString, path);
    CWaitLoading waiting;
    waiting.setWindowTitleText(QStringLiteral("checkDatabase"));
    waiting.setText(QStringLiteral("waitMonmentForDatabaseCheck"));
    QMovie *movie = waiting.findChild<QLabel *>(QStringLiteral("lblLoading"))->movie();
    QVERIFY(movie && movie->isValid());
    // The animation already runs before the window is first shown, which gives the later
    // NotRunning check its meaning.
    QCOMPARE(movie->state(), QMovie::Running);
    QSignalSpy cancelled(&waiting, &CWaitLoading::signal_cancel);

    // The second round shows that cancelling only hides the window: it can be shown and cancelled
    // again, with one more signal each time.
    for (int round = 0; round < 2; ++round) {
        waiting.show();
        QVERIFY(QTest::qWaitForWindowExposed(&waiting));
        if (path == QLatin1String("escape")) {
            QTest::keyClick(&waiting, Qt::Key_Escape);
        } else {
            // The two buttons are of different classes, so both are cast to QWidget to give the
            // conditional one type.
            QWidget *button = path == QLatin1String("cancel")
                ? static_cast<QWidget *>(waiting.findChild<PushButtonEx *>(QStringLiteral("btnCancel")))
                : static_cast<QWidget *>(waiting.findChild<CIconButtonEx *>(QStringLiteral("btnClose")));
            // These controls wrap a QPushButton, and the click has to go to that inner button.
            QTest::mouseClick(button->findChild<QPushButton *>(), Qt::LeftButton);
        }
        QCOMPARE(cancelled.count(), round + 1);
        QVERIFY(!waiting.isVisible());
        QCOMPARE(movie->state(), QMovie::NotRunning);
    }
    // Other keys are swallowed and change nothing.
    waiting.show();
    QTest::keyClick(&waiting, Qt::Key_Return);
    QVERIFY(waiting.isVisible());
    // Still the two signals from the rounds above, so Return has not cancelled.
    QCOMPARE(cancelled.count(), 2);
}

void TestWaitLoading::sizedByFactor_data()
{
    addFactorRows();
}

// The form's 285 x 130 grows with the factor, so the text keeps its margins.
void TestWaitLoading::sizedByFactor()
{
    QFETCH(QByteArray, dpi);
    QFETCH(int, factor);
    const TestSupport::ChildResult child
        = TestSupport::runChildAtDpi(QStringLiteral("waitingSizedByFactor"), dpi);
    QVERIFY2(child.exitCode == 0, child.standardError.constData());
    const auto values = TestSupport::parseKeyValueLines(child.standardOutput);
    // With factor 2 the child must report 570x260.
    QCOMPARE(values.value(QStringLiteral("size")),
             QStringLiteral("%1x%2").arg(285 * factor).arg(130 * factor));
}

TOVANE_TEST_MAIN(TestWaitLoading, QApplication)
#include "tst_wait_loading.moc"
