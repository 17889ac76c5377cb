#include "ciconbuttonex.h"
#include "controlstestkit.h"
#include "cwaitloading.h"
#include "pushbuttonex.h"
#include "testmain.h"

#include <QLabel>
#include <QMovie>
#include <QPushButton>

using namespace ControlsTestKit;

class TestWaitLoading : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void cancelPaths_data();
    void cancelPaths();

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
    QCOMPARE(movie->state(), QMovie::Running);
    QSignalSpy cancelled(&waiting, &CWaitLoading::signal_cancel);

    for (int round = 0; round < 2; ++round) {
        waiting.show();
        QVERIFY(QTest::qWaitForWindowExposed(&waiting));
        if (path == QLatin1String("escape")) {
            QTest::keyClick(&waiting, Qt::Key_Escape);
        } else {
            QWidget *button = path == QLatin1String("cancel")
                ? static_cast<QWidget *>(waiting.findChild<PushButtonEx *>(QStringLiteral("btnCancel")))
                : static_cast<QWidget *>(waiting.findChild<CIconButtonEx *>(QStringLiteral("btnClose")));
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
    QCOMPARE(cancelled.count(), 2);
}

TOVANE_TEST_MAIN(TestWaitLoading, QApplication)
#include "tst_wait_loading.moc"
