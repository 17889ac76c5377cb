#include "busrecorder.h"
#include "controlstestkit.h"
#include "fakeservice.h"
#include "mail/kemailembedbrowser.h"
#include "mail/kemailinnerbrowner.h"
#include "mailpagefixture.h"
#include "pluginmanager.h"
#include "qcefview/qmailcefview.h"
#include "standinbed.h"
#include "trayhost.h"
#include "webpagewait.h"
#include "webproxyini.h"
#include "webtestmain.h"

#include <QJsonArray>
#include <QMenu>
#include <QPointer>
#include <QScreen>

using namespace ControlsTestKit;
using namespace MailPageFixture;

namespace {

// Null if the window has no child of that name. The callers look the view up again at each use
// instead of keeping the pointer.
QMailCefView *popupView(QWidget *window)
{
    return window->findChild<QMailCefView *>(QStringLiteral("webEngineView"));
}

} // namespace

class TestMailPopup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void showUrlLoadsAndShowsInPlace();
    void setUpDiffersFromTheBrowserWindow();
    void onlineDocumentShare_data();
    void onlineDocumentShare();
    void frameBehavesAsTheFamily();

private:
    std::shared_ptr<AppContext> m_context;
    FakeService m_service;
    QString m_pluginsDir;
    QString m_inbox;
    QString m_slowInbox;
};

void TestMailPopup::initTestCase()
{
    m_context = installContext();
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(WebProxyIni::routeThrough(&m_service));
    m_inbox = serve(&m_service, QStringLiteral("documents"), QStringLiteral("Documents"));
    // The same page in pieces of 64 bytes every 50 ms: its document is made,
    // and its bridge connects, well before its script has arrived.
    const QString slowPath = QStringLiteral("/mail/slow.html");
    // Every 64 bytes cost 50 ms, so a page of 6400 bytes would take about five seconds. The page
    // has to stay small enough to arrive within kWait.
    m_service.setReply(kHost, slowPath,
                       FakeReply()
                           .setBody(page(QStringLiteral("Documents")))
                           .addHeader("Content-Type", "text/html; charset=utf-8")
                           .setThrottle(64, 50));
    m_slowInbox = address(slowPath);
    m_pluginsDir = StandinBed::makePluginsDir(QStringLiteral("popup"),
                                              StandinBed::coreFiles() << QStringLiteral("TalkPanel.dll"));
}

void TestMailPopup::cleanupTestCase()
{
    StandinBed::reset();
    m_service.stop();
}

void TestMailPopup::cleanup()
{
    // A failed check leaves its test at once, with the window still open, so the windows are
    // collected here and not in the tests. The pointers are guarded: if deleting one window takes
    // another with it, the entry turns null and deleting it does nothing.
    QList<QPointer<KeMailEmbedBrowser>> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<KeMailEmbedBrowser *>(widget))
            windows << window;
    }
    qDeleteAll(windows);
    StandinBed::reset();
}

void TestMailPopup::showUrlLoadsAndShowsInPlace()
{
    auto *popup = new KeMailEmbedBrowser;
    QPointer<KeMailEmbedBrowser> guard(popup);
    const QPoint before = popup->pos();
    popup->showUrl(m_inbox);
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->pos(), before);
    WEB_TRY_COMPARE_WITH_TIMEOUT(popup->windowTitle(), QStringLiteral("Documents"), kWait);
    // The service log is not cleared between the tests, so the count of 1 relies on this test
    // running before onlineDocumentShare, which loads the same page.
    QCOMPARE(m_service.requests(kHost, QStringLiteral("/mail/documents.html")).size(), 1);
    QCOMPARE(popup->size(), QSize(888, 618));
}

// Looks at a window that is never shown. The connections are probed with disconnect, which returns
// true only if it removed something; since that really cuts them, these checks stand last and the
// window is not used afterwards.
void TestMailPopup::setUpDiffersFromTheBrowserWindow()
{
    KeMailEmbedBrowser popup;
    auto *chrome = popup.findChild<KeMailInnerBrowner *>(QStringLiteral("webWidget"));
    QVERIFY(chrome);
    QCOMPARE(popup.windowTitle(), QObject::tr("embedBrowser"));
    QCOMPARE(chrome->findChild<QWidget *>(QStringLiteral("buttonWidget"))->styleSheet(),
             QStringLiteral("QWidget#buttonWidget{background:transparent;border-bottom:1px solid #e1e2e1;}"));
    QCOMPARE(chrome->findChild<QMenu *>()->actions().size(), 4);
    QVERIFY(chrome->findChild<QWidget *>(QStringLiteral("menuButton"))->isHidden());

    // The window listens to the chrome's title and document share only.
    QVERIFY(!QObject::disconnect(chrome, SIGNAL(signal_Transmit()), nullptr, nullptr));
    QVERIFY(!QObject::disconnect(chrome, SIGNAL(signal_Favorite()), nullptr, nullptr));
    QVERIFY(!QObject::disconnect(chrome, SIGNAL(signal_ShareToFriends()), nullptr, nullptr));
    QVERIFY(!QObject::disconnect(chrome, SIGNAL(signal_mailShare(int)), nullptr, nullptr));
    // Limited to the popup as receiver, so a connection from the chrome to some other object would
    // not satisfy the check.
    QVERIFY(QObject::disconnect(chrome, SIGNAL(signal_titleChanged(QString)), &popup, nullptr));
    QVERIFY(QObject::disconnect(chrome, SIGNAL(signal_onLineDocShare(int)), &popup, nullptr));
}

void TestMailPopup::onlineDocumentShare_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("received");
    QTest::addColumn<bool>("slowPage");
    QTest::newRow("room and two users") << "room1,u1,u2"
                                        << "share:u1,u2|room1" << false;
    QTest::newRow("group and one user") << "of9,u1"
                                        << "share:u1|of9" << false;
    QTest::newRow("two users") << "u1,u2"
                               << "share:u1,u2|" << false;
    QTest::newRow("room only") << "room1"
                               << "share:|room1" << false;
    // Only the room is taken off: "room1,,u2" leaves an empty part and u2, which are joined again
    // as ",u2".
    QTest::newRow("an empty part kept") << "room1,,u2"
                                        << "share:,u2|room1" << false;
    // An empty expectation means that the page gets no call, so the test looks for the marker
    // alone.
    QTest::newRow("nothing chosen") << ""
                                    << "" << false;
    QTest::newRow("page arriving slowly") << "of9,u1"
                                          << "share:u1|of9" << true;
}

// The page asks for a document share; the chat panel's selection answers
// the synchronous query 5002, and the page gets the members.
void TestMailPopup::onlineDocumentShare()
{
    QFETCH(QString, selection);
    QFETCH(QString, received);
    QFETCH(bool, slowPage);
    const QJsonObject replies{{QStringLiteral("5002"), QJsonObject{{QStringLiteral("string"), selection}}}};
    // The replies must be in place before the plug-in loads, and the recorder is made after
    // loading so that it counts only the share.
    StandinBed::useFixture(QTest::currentDataTag(),
                           QJsonObject{{QStringLiteral("TalkPanel"), QJsonObject{{QStringLiteral("replies"), replies}}}});
    PluginManager::setPluginsDirectory(m_pluginsDir);
    PluginManager::instance()->loadPlugin();
    PluginManager::instance()->loadPluginDllInst(QStringLiteral("TalkPanel.dll"));
    BusRecorder recorder;
    recorder.watchPlugins();

    auto *popup = new KeMailEmbedBrowser;
    popup->showUrl(slowPage ? m_slowInbox : m_inbox);
    // The script below needs the page's messageObject, so it must not run before the page is
    // ready; the slow row depends on this wait.
    WEB_TRY_VERIFY_WITH_TIMEOUT(pageReady(popupView(popup)), kWait);
    run(popupView(popup), QStringLiteral("messageObject.slot_onLineDocShare(4); 1"));
    // The request comes from the page over the bridge and not from a direct call, so the event has
    // to be waited for.
    WEB_TRY_COMPARE_WITH_TIMEOUT(recorder.events().size(), 1, kWait);
    const QJsonObject event = recorder.events().first();
    QCOMPARE(event.value("code").toInt(), 5002);
    QCOMPARE(recorder.receivers(), QStringList{QStringLiteral("TalkPanel")});
    QJsonArray request;
    for (const QJsonValue &argument : event.value("args").toArray())
        request.append(argument.toObject().value("value"));
    QCOMPARE(request, (QJsonArray{4, false}));

    // A marker after the answer: once it is in, the answer would be too.
    popup->findChild<KeMailInnerBrowner *>()->runSelectUserResult(QStringLiteral("marker"));
    // For "of9,u1" this is "share:u1|of9", the control character, then "result:marker". The hex
    // escape ends before the r, which is not a hex digit.
    const QString expected = received.isEmpty() ? QStringLiteral("result:marker")
                                                : received + QStringLiteral("\x01result:marker");
    WEB_TRY_COMPARE_WITH_TIMEOUT(
        run(popupView(popup), QStringLiteral("received.join('\\x01')")).toString(), expected,
        kWait);
}

void TestMailPopup::frameBehavesAsTheFamily()
{
    QPointer<KeMailEmbedBrowser> popup = new KeMailEmbedBrowser;
    popup->move(200, 100);
    popup->show();
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    const QRect start = popup->frameGeometry();

    // A drag on the title bar moves the window with the cursor.
    const QPoint grip(400, 15);
    QTest::mouseMove(popup, grip);
    QTest::mousePress(popup, Qt::LeftButton, Qt::NoModifier, grip);
    // Built by hand to state what a move during a drag looks like: no button has changed, but the
    // left one is held. The global position is worked out before the window moves and lies 50 to
    // the right of the grip and 30 below it, the distance the window must then travel.
    QMouseEvent drag(QEvent::MouseMove, grip + QPoint(50, 30), popup->mapToGlobal(grip) + QPoint(50, 30),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(popup, &drag);
    QTest::mouseRelease(popup, Qt::LeftButton, Qt::NoModifier, grip + QPoint(50, 30));
    WEB_TRY_COMPARE(popup->frameGeometry().topLeft(), start.topLeft() + QPoint(50, 30));

    const QRect normal = popup->frameGeometry();
    popup->slot_max();
    // Maximized, the window reaches 4 pixels beyond the available area on each side: an area of
    // 1920 by 1040 at 0,0 gives 1928 by 1048 at -4,-4. The second call of the slot must bring back
    // the place reached by the drag.
    WEB_TRY_COMPARE(popup->geometry(), popup->screen()->availableGeometry().adjusted(-4, -4, 4, 4));
    popup->slot_max();
    WEB_TRY_COMPARE(popup->frameGeometry(), normal);

    // The window refuses the close event, so close returns false and the object still exists right
    // after it. It deletes itself a little later, which the guarded pointer shows by turning null.
    QVERIFY(!popup->close());
    QVERIFY(popup);
    WEB_TRY_VERIFY_WITH_TIMEOUT(popup.isNull(), kWait);
}

TOVANE_TEST_MAIN_PREPARED(TestMailPopup, QApplication,
                          if (!TestSupport::TrayHost::start()) return 1;
                          CCefManager::prepareApplication())

#include "tst_mail_popup.moc"
