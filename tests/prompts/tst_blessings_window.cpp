// The blessings window on the web rig: the blessings page from the service
// stand-in behind the passport's sign-in hop, a page at a size of its own,
// the close and minimise buttons, the input-method filter, the skin and the
// window drag.
#include "constants/endpointregistry.h"
#include "cmacminmaxbutton.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "core/timeoutscale.h"
#include "httptestkit.h"
#include "mainsignalsender.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"
#include "qcefview/qcefview.h"
#include "records/account/sysuidata.h"
#include "sendblessings.h"
#include "webpagewait.h"
#include "webproxyini.h"
#include "webtestmain.h"

#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEnginePage>

#include <memory>

namespace {

// The 30000 ms is a base that TimeoutScale adjusts, and the waits on page titles below share the
// result.
int waitMs()
{
    return TimeoutScale::scaled(30000);
}

// The pages differ only in their title, so the title is what tells the tests which page has
// loaded.
FakeReply html(const QByteArray &title)
{
    return FakeReply()
        .setBody("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title
                 + "</title></head><body style=\"background:#e85d4a\">wishes</body></html>")
        .addHeader("Content-Type", "text/html; charset=utf-8");
}

// Gives null when the window has no QCefView child of that object name. pageTitle allows for that,
// while inputMethodFilter uses the result directly.
QCefView *viewOf(SendBlessings *window)
{
    return window->findChild<QCefView *>(QStringLiteral("webEngineView"));
}

// Any stage not reached yet (no view, no handler, no main browser) reads as an empty title. That
// lets callers poll it straight after a load call, as long as the title they wait for is not
// empty.
QString pageTitle(SendBlessings *window)
{
    QCefView *view = viewOf(window);
    auto *handler = view ? view->findChild<QCefViewBrowserHandler *>() : nullptr;
    return handler && handler->MainBrowser() ? handler->MainBrowser()->title() : QString();
}

// A mouse event as the window system delivers it: the cursor's global
// position and the buttons held.
void sendGlobalMouse(QWidget *window, QEvent::Type type, const QPoint &global,
                     Qt::MouseButton button, Qt::MouseButtons held)
{
    // Worked out anew for each event, because the window moves between events during a drag and
    // the same global point then has another local one. The window is top-level, so the local
    // position also serves as the window position.
    const QPoint local = window->mapFromGlobal(global);
    QMouseEvent event(type, local, local, global, button, held, Qt::NoModifier);
    // sendEvent returns only after the window has handled the event, so its position can be
    // compared on the next line without waiting.
    QApplication::sendEvent(window, &event);
}

// The name belongs to a container widget, and the click goes to the push button inside it. Both
// lookups must succeed, since neither result is checked.
void clickButton(SendBlessings *window, const char *name)
{
    QTest::mouseClick(window->findChild<QWidget *>(QLatin1String(name))->findChild<QPushButton *>(),
                      Qt::LeftButton);
}

} // namespace

class TestBlessingsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void blessingPageWithPassportCookies();
    void pageAtItsOwnSize();
    void closeButtons_data();
    void closeButtons();
    void minimiseKeepsThePage();
    void inputMethodFilter();
    void skinChangeReachesTheFrame();
    void drag_data();
    void drag();

private:
    // Shared by all the test functions: the replies set in initTestCase stay registered for the
    // tests that run later.
    HttpTestKit::Environment m_environment;
};

void TestBlessingsWindow::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_environment.setEnvironmentType(2);
    // The port is read from the running service, so start() has to come first. With the service as
    // the HTTP proxy, requests for made-up hosts such as pages.pre.tovane.test are answered
    // locally.
    QVERIFY(WebProxyIni::writeHttpProxy(QStringLiteral("127.0.0.1"), m_environment.service().port()));
    const QUrl wish(getUrlResWishIndex());
    // Replies are keyed on host and path without the query, so this one also answers the later
    // request that carries ?ticket=ST-1.
    m_environment.service().setReply(wish.host(), wish.path(), html("wishes"));
    m_environment.service().setReply(QStringLiteral("pages.pre.tovane.test"),
                                     QStringLiteral("/other.html"), html("other"));
}

void TestBlessingsWindow::blessingPageWithPassportCookies()
{
    FakeService &service = m_environment.service();
    // Clears earlier requests so that the exact counts below cover this load alone.
    service.clearLog();
    m_environment.holder()->setTGC(QStringLiteral("TGT-42"));
    m_environment.holder()->setRemCookie(QStringLiteral("remember-7"));
    // The page signs in through the passport first, as the service's pages do.
    const QUrl wish(getUrlResWishIndex());
    const QUrl login(getUrlIdsLogin());
    // Queued, so it answers the first request only, and the second falls back to the standing page
    // from initTestCase. The path is wish, 302 to login with ?service=, 302 back to wish with
    // ?ticket=ST-1, then the page titled "wishes".
    service.queueReply(wish.host(), wish.path(),
                       FakeReply().setStatus(302).addHeader(
                           "Location", login.toEncoded() + "?service=" + wish.toEncoded()));
    service.setReply(login.host(), login.path(),
                     FakeReply().setStatus(302).addHeader(
                         "Location", wish.toEncoded() + "?ticket=ST-1"));

    auto window = std::make_unique<SendBlessings>();
    window->show();
    window->loadBlessingPage();
    WEB_TRY_COMPARE_WITH_TIMEOUT(pageTitle(window.get()), QStringLiteral("wishes"), waitMs());
    // One request was redirected to the sign-in, the other came back with the ticket.
    QCOMPARE(service.requests(wish.host(), wish.path()).size(), 2);
    const QList<FakeRequest> signIn = service.requests(login.host(), login.path());
    QCOMPARE(signIn.size(), 1);
    const QString cookies = QString::fromLatin1(signIn.first().header("Cookie"));
    // Looks for the name=value pair inside the header, so the order of the cookies and any others
    // beside them do not matter.
    QVERIFY2(cookies.contains(CommonFun::getTgcCookieName() + QStringLiteral("=TGT-42")),
             qPrintable(cookies));
    QVERIFY2(cookies.contains(CommonFun::getRememberMeCookieName() + QStringLiteral("=remember-7")),
             qPrintable(cookies));
    QCOMPARE(window->size(), CommonFun::scaleSizeByDpi(QSize(400, 600)));
    // The sign-in redirect was set as a standing reply and would otherwise outlast this test.
    service.removeReply(login.host(), login.path());
}

void TestBlessingsWindow::pageAtItsOwnSize()
{
    auto window = std::make_unique<SendBlessings>();
    window->show();
    window->loadPage(300, 500, QStringLiteral("http://pages.pre.tovane.test/other.html"));
    // loadPage takes the height before the width: 300, 500 gives a window 500 wide and 300 high.
    // Unequal numbers make a swap show.
    QCOMPARE(window->size(), QSize(500, 300));
    // Equal limits mean that the window is fixed at the page's size and cannot be resized.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    WEB_TRY_COMPARE_WITH_TIMEOUT(pageTitle(window.get()), QStringLiteral("other"), waitMs());
}

void TestBlessingsWindow::closeButtons_data()
{
    QTest::addColumn<bool>("titleGroup");
    QTest::newRow("btnClose") << false;
    QTest::newRow("the title group's close") << true;
}

void TestBlessingsWindow::closeButtons()
{
    QFETCH(bool, titleGroup);
    // A plain pointer, because the window deletes itself on closing and an owning pointer would
    // delete it a second time. The guard turns null when it has gone.
    auto *window = new SendBlessings;
    QPointer<SendBlessings> guard(window);
    window->show();
    // Attached before the click so that the signal is not missed. The spy keeps its records after
    // the window is destroyed, which allows the count to be checked last.
    QSignalSpy closed(window, &SendBlessings::signal_close);
    if (titleGroup)
        emit window->findChild<CMacMinMaxButton *>(QStringLiteral("macMinMaxWidget"))->closeClicked();
    else
        clickButton(window, "btnClose");
    WEB_TRY_VERIFY(guard.isNull());
    QCOMPARE(closed.size(), 1);
}

void TestBlessingsWindow::minimiseKeepsThePage()
{
    auto *window = new SendBlessings;
    QPointer<SendBlessings> guard(window);
    // This window is expected to survive, so it needs an owner to delete it at the end of the
    // test. The guard only observes whether it is still alive.
    std::unique_ptr<SendBlessings> owner(window);
    window->show();
    window->loadPage(300, 400, QStringLiteral("http://pages.pre.tovane.test/other.html"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(pageTitle(window), QStringLiteral("other"), waitMs());
    QSignalSpy closed(window, &SendBlessings::signal_close);
    clickButton(window, "btnMin");
    WEB_TRY_VERIFY(window->isMinimized());
    // Closing deletes the window a little later, not at once, so a wrongly triggered close gets
    // 100 ms to show itself before the checks.
    WebPageWait::idle(100);
    QVERIFY(guard);
    QCOMPARE(closed.size(), 0);
    QCOMPARE(pageTitle(window), QStringLiteral("other"));
}

// The accepted flag shows how far an event got. A new event starts out accepted and QWidget's
// default input-method handler ignores it, so the flag stays set only if the event is stopped
// before that handler.
void TestBlessingsWindow::inputMethodFilter()
{
    auto window = std::make_unique<SendBlessings>();
    window->show();
    QCefView *view = viewOf(window.get());
    // Composition only: held back (the filter takes it).
    QInputMethodEvent composing(QStringLiteral("zhong"), {});
    QApplication::sendEvent(view, &composing);
    QVERIFY(composing.isAccepted());
    // Committed text goes on to the view, which leaves it to the page.
    QInputMethodEvent committed(QString(), {});
    committed.setCommitString(QStringLiteral("中"));
    QApplication::sendEvent(view, &committed);
    QVERIFY(!committed.isAccepted());
    // With composition and committed text in one event, the committed text decides and the event
    // goes on.
    QInputMethodEvent both(QStringLiteral("wen"), {});
    both.setCommitString(QStringLiteral("中"));
    QApplication::sendEvent(view, &both);
    QVERIFY(!both.isAccepted());
}

void TestBlessingsWindow::skinChangeReachesTheFrame()
{
    auto window = std::make_unique<SendBlessings>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QWidget *frame = window->findChild<QWidget *>(QStringLiteral("bgWidget"));
    // grab() renders the widget itself and does not read the screen, so windows lying over it
    // cannot change the result.
    const QImage before = frame->grab().toImage();
    // A copy of the current skin with one colour replaced, so a difference between the two images
    // comes from color10.
    SysUIData skin = CommonFun::getCurrentSkin();
    skin.color10 = QStringLiteral("#d01010");
    // The second image is taken without a wait, so the frame must have taken up the skin by the
    // time the emit returns.
    emit MainSignalSender::instance()->signal_skinChange(skin);
    const QImage after = frame->grab().toImage();
    // The bar under the page shows the frame's new colour (through the
    // frame's texture), redder than before.
    const QPoint inBar(frame->width() / 4, frame->height() - 10);
    const QColor was = before.pixelColor(inBar);
    const QColor now = after.pixelColor(inBar);
    // Compares how far red exceeds green instead of an exact colour, since the texture alters the
    // shade. The plain #d01010 has 208 - 16 = 192.
    QVERIFY2(now.red() - now.green() > was.red() - was.green(),
             qPrintable(was.name() + QLatin1String(" -> ") + now.name()));
}

void TestBlessingsWindow::drag_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("follows");
    QTest::newRow("left button") << int(Qt::LeftButton) << true;
    QTest::newRow("right button") << int(Qt::RightButton) << false;
    QTest::newRow("middle button") << int(Qt::MiddleButton) << false;
}

// A left press anywhere on the window takes it along with the cursor, with
// no clamping to the screen; after the release the cursor goes alone. Other
// buttons move nothing.
void TestBlessingsWindow::drag()
{
    QFETCH(int, button);
    QFETCH(bool, follows);
    const auto pressed = Qt::MouseButton(button);
    auto window = std::make_unique<SendBlessings>();
    window->move(200, 150);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Read back after showing, because the window system may not place the window exactly at the
    // requested 200, 150.
    const QPoint start = window->pos();
    const QPoint grip = start + QPoint(40, 12);
    sendGlobalMouse(window.get(), QEvent::MouseButtonPress, grip, pressed, pressed);
    const QPoint off = QPoint(-400, -300); // beyond the screen's top-left corner
    // A move reports no button of its own, only those held. From a start of (200, 150) the grip is
    // (240, 162), the cursor goes to (275, 182) and the window to (235, 170).
    sendGlobalMouse(window.get(), QEvent::MouseMove, grip + QPoint(35, 20), Qt::NoButton, pressed);
    QCOMPARE(window->pos(), follows ? start + QPoint(35, 20) : start);
    // The offset counts from the grip and not from the previous move, so the window ends at start
    // + (-400, -300) with the earlier (35, 20) not added.
    sendGlobalMouse(window.get(), QEvent::MouseMove, grip + off, Qt::NoButton, pressed);
    const QPoint dropped = follows ? start + off : start;
    QCOMPARE(window->pos(), dropped);
    sendGlobalMouse(window.get(), QEvent::MouseButtonRelease, grip + off, pressed, Qt::NoButton);
    // No button is held any more, so this move must leave the window where it was dropped.
    sendGlobalMouse(window.get(), QEvent::MouseMove, grip + QPoint(90, 90), Qt::NoButton,
                    Qt::NoButton);
    QCOMPARE(window->pos(), dropped);
}

// Supplies main(). The moc file is included after it because the Q_OBJECT class is declared in
// this .cpp.
TOVANE_WEB_TEST_MAIN(TestBlessingsWindow)
#include "tst_blessings_window.moc"
