// On a real notification area: a remote-assistance request that timed out
// comes back while the pointer rests on the flashing tray icon.
#include "core/timeoutscale.h"
#include "corner/cornerpopups.h"
#include "corner/vncmsgbox.h"
#include "popuptestkit.h"
#include "records/account/traynoticedata.h"
#include "testmain.h"
#include "tray/systemtraymanager.h"
#include "trayhost.h"

#include <QCursor>
#include <QSystemTrayIcon>
#include <QTimer>

using namespace PopupTestKit;

namespace {

// Polls for up to 5 s, because the icon gets its place in the notification area some time after it
// is shown. An empty rectangle means the wait ran out, so the caller checks for that before it
// aims the pointer.
QRect embeddedIcon()
{
    QSystemTrayIcon *icon = SystemTrayManager::instance()->findChild<QSystemTrayIcon *>();
    const bool embedded = QTest::qWaitFor(
        [icon] {
            const QRect geometry = icon->geometry();
            return !geometry.isEmpty() && geometry.top() > 540;
        },
        5000);
    return embedded ? icon->geometry() : QRect();
}

} // namespace

class TestRemoteHover : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void hoverBringsRequestBack();

private:
    Bed *m_bed = nullptr;
};

void TestRemoteHover::initTestCase()
{
    QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
    m_bed = new Bed(QStringLiteral("remotehover"));
    QVERIFY(CornerPopups::install());
    SystemTrayManager::instance()->loginFinished(1);
}

void TestRemoteHover::cleanupTestCase()
{
    delete m_bed;
}

void TestRemoteHover::hoverBringsRequestBack()
{
    // The pointer is parked away from the icon first, so the box can time out undisturbed and the
    // later move onto the icon counts as a fresh hover.
    QCursor::setPos(200, 200);
    TrayNoticeData *request = new TrayNoticeData;
    request->kind = 1;
    request->requestId = QStringLiteral("r1");
    request->name = QStringLiteral("张伟");
    // Only the address of the request travels in the payload, as a 64-bit integer, so the object
    // is made on the heap and not on this function's stack.
    sendToMain(4617, payload(qint64(quintptr(request))));
    VNCMsgBox *box = VNCMsgBox::instance();
    QVERIFY(box->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!box->isVisible(), 2000); // the scaled 5 s
    // Timing out hides the box but leaves the request pending. The hover below depends on that.
    QVERIFY(SystemTrayManager::instance()->hasRemoteNotice());

    const QRect icon = embeddedIcon();
    QVERIFY(!icon.isEmpty());
    QCursor::setPos(icon.center());
    QTRY_VERIFY_WITH_TIMEOUT(box->isVisible(), 3000);
    // A box brought back by hovering runs on the scaled 1 s interval, not the 5 s of a new
    // request.
    QCOMPARE(box->findChild<QTimer *>()->interval(), TimeoutScale::scaled(1000));
    QCursor::setPos(200, 200);
    QTRY_VERIFY_WITH_TIMEOUT(!box->isVisible(), 2000);
    // Hiding after the pointer has left still keeps the request; dismiss() is what drops it.
    QVERIFY(SystemTrayManager::instance()->hasRemoteNotice());
    box->dismiss();
    QVERIFY(!SystemTrayManager::instance()->hasRemoteNotice());
}

TOVANE_TEST_MAIN_PREPARED(TestRemoteHover, QApplication,
                          if (!TestSupport::TrayHost::start()) return 1)
#include "tst_remote_hover.moc"
