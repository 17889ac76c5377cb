/*
 * Drives real CEmbedBrowser windows against pages from a local FakeService and checks their look,
 * loading, popups, closing, resizing and maximising. initTestCase() starts the service, routes web
 * traffic through it and registers the pages, so it has to succeed before a test can load
 * anything. The tests then act on a window by calls or by mouse events and wait for results that
 * arrive through the event loop. cleanup() deletes leftover windows and empties the request log,
 * so counts and window searches start afresh.
 */
#include "browser/cembedbrowser.h"
#include "cinnerbrowner.h"
#include "cmacminmaxbutton.h"
#include "controlstestkit.h"
#include "core/myrubberband.h"
#include "fakeservice.h"
#include "trayhost.h"
#include "webpagewait.h"
#include "webproxyini.h"
#include "webtestmain.h"

#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

using namespace ControlsTestKit;

namespace {

constexpr int kPageWait = 30000;
const QString kPageHost = QStringLiteral("links.pre.tovane.test");

QByteArray titledPage(const QString &title)
{
    // The title appears in the head and in the body. An empty one leaves an empty title element.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                          "<body style=\"font:24px sans-serif\">%1</body></html>")
        .arg(title)
        .toUtf8();
}

FakeReply html(const QByteArray &body)
{
    // The charset has to match the bytes, which titledPage() encodes as UTF-8.
    return FakeReply().setBody(body).addHeader("Content-Type", "text/html; charset=utf-8");
}

QString pageAddress(const QString &path)
{
    return QStringLiteral("http://") + kPageHost + path;
}

QString browserGlyph(QWidget *window, const char *button)
{
    // The named widget is a wrapper and the glyph is the text of the push button inside it.
    // Neither lookup is checked, so the name must exist in the window.
    return window->findChild<QWidget *>(QLatin1String(button))->findChild<QPushButton *>()->text();
}

// The band is a window of its own over the desktop.
MyRubberBand *browserRubberBand()
{
    // The first band found is returned whether or not it is shown, so callers test its visibility
    // themselves.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *band = qobject_cast<MyRubberBand *>(widget))
            return band;
    }
    return nullptr;
}

QList<CEmbedBrowser *> openBrowsers()
{
    QList<CEmbedBrowser *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // Hidden windows are left out: a browser that was created but not shown does not count as
        // open.
        if (auto *browser = qobject_cast<CEmbedBrowser *>(widget); browser && browser->isVisible())
            found << browser;
    }
    return found;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot whose name ends in
// _data supplies the rows for the slot named without it. cleanup() runs after each row, not just
// after each test function.
class TestEmbedBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void setUp_data();
    // Not a hook of Qt Test, despite the name: it runs as an ordinary test, once for each row of
    // setUp_data().
    void setUp();
    void openUrlLoadsWithoutShowing();
    void titleFollowsThePage();
    void popups_data();
    void popups();
    void sharedInstance();
    void closeFromOutsideIsDeferred();
    void edgeCursorsAndBand();
    void maximisedIgnoresPresses();
    void doubleClickToggles_data();
    void doubleClickToggles();

private:
    // Held as a member so that the context lives as long as the test object, across the test
    // functions.
    std::shared_ptr<AppContext> m_context;
    FakeService m_service;
};

void TestEmbedBrowser::initTestCase()
{
    m_context = installContext();
    // The service must be running before traffic is routed to it. A failure here ends
    // initTestCase(), and Qt Test then runs none of the tests.
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(WebProxyIni::routeThrough(&m_service));
    m_service.setReply(kPageHost, QStringLiteral("/first.html"),
                       html(titledPage(QStringLiteral("First page"))));
    m_service.setReply(kPageHost, QStringLiteral("/untitled.html"), html(titledPage(QString())));
    m_service.setReply(kPageHost, QStringLiteral("/popup.html"),
                       html(titledPage(QStringLiteral("Popup"))));
    // The tests place windows and drag targets at fixed coordinates, such as a corner dragged to
    // (1386, 866), which need a screen of this size.
    QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(1920, 1080));
}

void TestEmbedBrowser::cleanupTestCase()
{
    m_service.stop();
}

void TestEmbedBrowser::cleanup()
{
    // Guarded pointers, because deleting one window may delete another: that entry then turns
    // null, and deleting null does nothing. Windows that a test made on its stack are gone by now,
    // so this catches popups and windows left over when a test stops early.
    QList<QPointer<CEmbedBrowser>> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *browser = qobject_cast<CEmbedBrowser *>(widget))
            windows << browser;
    }
    qDeleteAll(windows);
    // openUrlLoadsWithoutShowing() expects exactly one request for its page, so requests of
    // earlier tests must not stay in the log.
    m_service.clearLog();
}

void TestEmbedBrowser::setUp_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("glyph");
    QTest::addColumn<QString>("tooltip");
    // Qt Test stores a plain string literal as a QString, which fits the column type. The tooltips
    // go through tr() here, when the rows are built, so they use the translation in force at that
    // time.
    QTest::newRow("close") << "btnClose" << QString(QChar(0xE62C)) << QObject::tr("close");
    QTest::newRow("min") << "btnMin" << QString(QChar(0xE62A)) << QObject::tr("min");
    QTest::newRow("max") << "btnMax" << QString(QChar(0xE62B)) << QObject::tr("max");
}

void TestEmbedBrowser::setUp()
{
    QFETCH(QString, button);
    QFETCH(QString, glyph);
    QFETCH(QString, tooltip);
    CEmbedBrowser window;
    QVERIFY(window.testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(window.testAttribute(Qt::WA_MouseTracking));
    // The whole set of flags is compared, so one flag more or less fails the test.
    QCOMPARE(int(window.windowFlags()),
             int(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint));
    // Equal minimum and maximum sizes mean that a new window starts with a fixed size.
    QCOMPARE(window.minimumSize(), QSize(888, 618));
    QCOMPARE(window.maximumSize(), QSize(888, 618));
    QCOMPARE(window.windowTitle(), QCoreApplication::translate("CEmbedBrowser", "CEmbedBrowser"));
    QCOMPARE(browserGlyph(&window, qPrintable(button)), glyph);
    QCOMPARE(window.findChild<QWidget *>(button)->toolTip(), tooltip);
    window.show();
    // isHidden() tells that the widget itself was hidden, where !isVisible() would also hold for a
    // child of a window that is not shown.
    QVERIFY(window.findChild<CMacMinMaxButton *>(QStringLiteral("macMinMaxWidget"))->isHidden());
    QVERIFY(window.findChild<QWidget *>(QStringLiteral("menuButton"))->isHidden());
    QCOMPARE(window.findChild<QWidget *>(QStringLiteral("titleWidget"))->height(), 35);
}

void TestEmbedBrowser::openUrlLoadsWithoutShowing()
{
    CEmbedBrowser window;
    auto *menu = window.findChild<QMenu *>();
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 2);
    // Both ids are empty here, and openUrl() then takes the two menu actions away before it
    // returns.
    window.openUrl(QString(), QString(), pageAddress(QStringLiteral("/first.html")));
    QCOMPARE(menu->actions().size(), 0);
    QVERIFY(!window.isVisible());
    WEB_TRY_COMPARE_WITH_TIMEOUT(
        m_service.requests(kPageHost, QStringLiteral("/first.html")).size(), 1, kPageWait);
    // Checked again once the request has reached the service, since loading the page must not
    // bring the window up either.
    QVERIFY(!window.isVisible());

    // With a message id the two actions stay.
    CEmbedBrowser withMessage;
    // This load is not waited for: the menu is already settled when openUrl() returns.
    withMessage.openUrl(QStringLiteral("u1"), QStringLiteral("m1"),
                        pageAddress(QStringLiteral("/first.html")));
    QCOMPARE(withMessage.findChild<QMenu *>()->actions().size(), 2);
}

void TestEmbedBrowser::titleFollowsThePage()
{
    CEmbedBrowser window;
    window.show();
    window.openUrl(QString(), QString(), pageAddress(QStringLiteral("/first.html")));
    WEB_TRY_COMPARE_WITH_TIMEOUT(window.windowTitle(), QStringLiteral("First page"), kPageWait);
    // The slot is called directly, without a page, to reach the fallback title for an empty one.
    window.slot_titleChanged(QString());
    QCOMPARE(window.windowTitle(), QObject::tr("embedBrowser"));
}

void TestEmbedBrowser::popups_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("opens");
    QTest::newRow("mailto") << "mailto:someone@example.test" << false;
    // An ordinary page address that merely has mailto: in its query is expected to open nothing as
    // well.
    QTest::newRow("mailto inside a query")
        << pageAddress(QStringLiteral("/go?to=mailto:a@b.test")) << false;
    QTest::newRow("page") << pageAddress(QStringLiteral("/popup.html")) << true;
}

void TestEmbedBrowser::popups()
{
    QFETCH(QString, target);
    QFETCH(bool, opens);
    CEmbedBrowser opener;
    // Requests up to here belong to earlier work. mid(requestsBefore) below looks only at those
    // logged afterwards.
    const int requestsBefore = m_service.requests().size();
    // The opener is never shown, so openBrowsers() finds just the popup. The search follows at
    // once, which means that the popup must be visible when the slot returns.
    opener.slot_notifyBrowserPopup(target);
    const QList<CEmbedBrowser *> opened = openBrowsers();
    QCOMPARE(opened.size(), opens ? 1 : 0);
    if (!opens) {
        // Nothing loads the address. A page of an earlier case may still ask
        // for its icon; any other request is this case's.
        WebPageWait::idle(100);
        QStringList loaded;
        for (const FakeRequest &request : m_service.requests().mid(requestsBefore)) {
            if (request.path != QLatin1String("/favicon.ico"))
                loaded << request.host + request.path;
        }
        QCOMPARE(loaded, QStringList());
        return;
    }
    CEmbedBrowser *popup = opened.first();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The popup is centred by halving the spare space: an available width of 1920 gives x = (1920
    // - 888) / 2 = 516. The area's own offset is not added.
    QCOMPARE(popup->pos(), QPoint((available.width() - 888) / 2, (available.height() - 618) / 2));
    WEB_TRY_VERIFY_WITH_TIMEOUT(popup->isActiveWindow(), kPageWait);
    WEB_TRY_COMPARE_WITH_TIMEOUT(popup->windowTitle(), QStringLiteral("Popup"), kPageWait);
    // No actions remain, as with openUrl() and empty ids.
    QCOMPARE(popup->findChild<QMenu *>()->actions().size(), 0);
}

void TestEmbedBrowser::sharedInstance()
{
    CEmbedBrowser *shared = CEmbedBrowser::instance();
    QCOMPARE(CEmbedBrowser::instance(), shared);
    QVERIFY(!shared->isVisible());
    QCOMPARE(shared->size(), QSize(888, 618));

    // Any window's end clears it; the next call makes a fresh one.
    delete new CEmbedBrowser;
    CEmbedBrowser *fresh = CEmbedBrowser::instance();
    QVERIFY(fresh);
    QVERIFY(!fresh->isVisible());
    delete shared;
    // If deleting shared clears the pointer once more, as said above of any window, instance()
    // makes another window here and fresh is left for cleanup() to delete.
    delete CEmbedBrowser::instance();
}

void TestEmbedBrowser::closeFromOutsideIsDeferred()
{
    QPointer<CEmbedBrowser> outside = new CEmbedBrowser;
    outside->show();
    QVERIFY(QTest::qWaitForWindowExposed(outside));
    // close() returns false when the window refuses the close event. The window stays up for the
    // moment and is deleted later from the event loop, which the guarded pointer shows by turning
    // null.
    QVERIFY(!outside->close());
    QVERIFY(outside && outside->isVisible());
    WEB_TRY_VERIFY_WITH_TIMEOUT(outside.isNull(), kPageWait);

    QPointer<CEmbedBrowser> button = new CEmbedBrowser;
    button->show();
    QVERIFY(QTest::qWaitForWindowExposed(button));
    // The click goes to the push button inside btnClose. This way the window hides at once, and
    // only its deletion comes later.
    QTest::mouseClick(button->findChild<QWidget *>(QStringLiteral("btnClose"))->findChild<QPushButton *>(),
                      Qt::LeftButton);
    QVERIFY(!button->isVisible());
    WEB_TRY_VERIFY_WITH_TIMEOUT(button.isNull(), kPageWait);
}

void TestEmbedBrowser::edgeCursorsAndBand()
{
    CEmbedBrowser window;
    window.move(400, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect before = window.frameGeometry();

    QTest::mouseMove(&window, QPoint(1, 300));
    WEB_TRY_COMPARE(window.cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(&window, QPoint(886, 616));
    WEB_TRY_COMPARE(window.cursor().shape(), Qt::SizeFDiagCursor);
    // Back inside, over the title bar.
    QTest::mouseMove(&window, QPoint(400, 20));
    WEB_TRY_COMPARE(window.cursor().shape(), Qt::ArrowCursor);
    // Mask 6 is top (2) plus right (4). The window is 888 wide, so x = 886 is one pixel short of
    // its last column.
    QCOMPARE(window.hitTestEdges(886, 1), 6);

    // A press on the bottom-right corner shows the band; a drag moves only
    // the band; the release gives the window the band's frame.
    QTest::mouseMove(&window, QPoint(886, 616));
    WEB_TRY_COMPARE(window.cursor().shape(), Qt::SizeFDiagCursor);
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(886, 616));
    MyRubberBand *band = browserRubberBand();
    QVERIFY(band && band->isVisible());
    QCOMPARE(band->geometry(), before);
    // Built by hand so that it names the left button as held, with NoButton as the button that
    // changed, as Qt reports a drag. sendEvent() delivers it before returning, so the band can be
    // compared straight away.
    QMouseEvent drag(QEvent::MouseMove, QPoint(986, 666), window.mapToGlobal(QPoint(986, 666)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drag);
    // A QRect made from two points includes both. With the window at (400, 200) the corner is
    // (1386, 866), so the target is 987 x 667, larger than the maximum size setUp() finds on a new
    // window.
    const QRect target(before.topLeft(), window.mapToGlobal(QPoint(986, 666)));
    QCOMPARE(band->geometry(), target);
    QCOMPARE(window.frameGeometry(), before);
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(986, 666));
    QVERIFY(!band->isVisible());
    WEB_TRY_COMPARE(window.geometry(), target);
}

void TestEmbedBrowser::maximisedIgnoresPresses()
{
    CEmbedBrowser window;
    window.move(300, 150);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect normal = window.frameGeometry();
    window.slot_max();
    const QRect available = window.screen()->availableGeometry();
    // A maximised window reaches 4 pixels past the work area on each side: a width of 1920 becomes
    // 1928, starting at -4.
    WEB_TRY_COMPARE(window.geometry(), available.adjusted(-4, -4, 4, 4));
    QCOMPARE(browserGlyph(&window, "btnMax"), QString(QChar(0xE635)));
    QCOMPARE(window.findChild<QWidget *>(QStringLiteral("btnMax"))->toolTip(), QObject::tr("restore"));

    // An edge shows the arrow; a press and a drag change nothing.
    QTest::mouseMove(&window, QPoint(6, 400));
    QTest::mouseMove(&window, QPoint(5, 400));
    WEB_TRY_COMPARE(window.cursor().shape(), Qt::ArrowCursor);
    const QRect maximised = window.geometry();
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 400));
    QMouseEvent drag(QEvent::MouseMove, QPoint(200, 500), window.mapToGlobal(QPoint(200, 500)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drag);
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, QPoint(200, 500));
    QCOMPARE(window.geometry(), maximised);
    MyRubberBand *band = browserRubberBand();
    // No band at all and a hidden band are both accepted, since only a visible one would mean that
    // a resize had begun.
    QVERIFY(!band || !band->isVisible());

    // The second call restores the window, which must get back its exact former frame and the
    // glyph it had before.
    window.slot_max();
    WEB_TRY_COMPARE(window.frameGeometry(), normal);
    QCOMPARE(browserGlyph(&window, "btnMax"), QString(QChar(0xE62B)));
}

void TestEmbedBrowser::doubleClickToggles_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("toggles");
    // The title bar is 35 high, so y = 20 lies in it and y = 200 in the page below.
    QTest::newRow("title band") << QPoint(300, 20) << int(Qt::LeftButton) << true;
    QTest::newRow("below the band") << QPoint(300, 200) << int(Qt::LeftButton) << false;
    QTest::newRow("right button held as well") << QPoint(300, 20) << int(Qt::LeftButton | Qt::RightButton)
                                               << false;
}

void TestEmbedBrowser::doubleClickToggles()
{
    QFETCH(QPoint, pos);
    QFETCH(int, buttons);
    QFETCH(bool, toggles);
    CEmbedBrowser window;
    window.move(300, 150);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect normal = window.frameGeometry();
    // Built by hand because the button that clicked and the buttons held are separate values: the
    // last row clicks with the left one while the right one is down too.
    QMouseEvent click(QEvent::MouseButtonDblClick, pos, window.mapToGlobal(pos), Qt::LeftButton,
                      Qt::MouseButtons(buttons), Qt::NoModifier);
    QApplication::sendEvent(&window, &click);
    if (toggles)
        WEB_TRY_COMPARE(window.geometry(),
                        window.screen()->availableGeometry().adjusted(-4, -4, 4, 4));
    else
        QCOMPARE(window.frameGeometry(), normal);
}

// A tray host that does not start makes the preparation return 1, before prepareApplication() is
// reached.
TOVANE_TEST_MAIN_PREPARED(TestEmbedBrowser, QApplication,
                          if (!TestSupport::TrayHost::start()) return 1;
                          CCefManager::prepareApplication())

#include "tst_embed_browser.moc"
