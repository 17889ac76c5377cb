/*
 * Loads one fixture page under many addresses and checks that the address alone decides which
 * bridge object a frame gets, which functions it has and which events it takes. Calls go from page
 * to view, where they are recorded with their tag; events go from view to page, mostly carrying a
 * script that adds a text to the page's `received` list. To show that an event was not delivered,
 * a test sends a marker after it under a tag the frame does take and then reads the list. Views
 * are made anew for each test, but the table of kinds sits in a shared manager and is restored
 * after each one.
 */
#include "bridgemessage.h"
#include "bridgeview.h"
#include "core/timeoutscale.h"
#include "fakeservice.h"
#include "pagecase.h"
#include "pagekindtable.h"
#include "pagetest.h"
#include "qcefview/ccefmanager.h"
#include "qcefview/cefviewbrowserapp/pagebridgeclient.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"
#include "qcefview/qcefevent.h"
#include "webfixtures.h"
#include "webgallery.h"
#include "webpagewait.h"
#include "webproxyini.h"
#include "webtestmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

// Every page kind of the bridge in a page: its object and functions, the tags
// its calls carry, and which kind takes which events.
class TestPageKinds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void familyPagesShowTheirObjects_data();
    void familyPagesShowTheirObjects();
    void nameOfAnotherKindSendsNothing();
    void chatAndMailPageShowsTheMailObject();
    void chatSubEventsGoToTheFirstKindHoldingAClient();
    void sharedAndSilentTags();
    void portalPageAndWorkbenchEvents();
    void workbenchObjectWithoutThePortalTab();
    void userFormFrameThatLeavesTakesNoEvents();

private:
    QString serviceUrl(const QString &path) const;
    QString portalUrl(const QString &path) const;
    // A broadcast under the tag whose script notes the text.
    bool broadcastNote(const QString &tag, const QString &text);
    // Waits for the marker event under the tag, then answers what the frame got.
    QString receivedAfterMarker(const QString &tag, const QString &frame = QString());
    // Made by init() and destroyed by cleanup(), so recorded calls and tags never carry over
    // between tests.
    std::unique_ptr<BridgeView> m_view;
    FakeService m_service;
};

using namespace PageCase;

namespace {

// The functions the table lists for a kind, used as the expected value for what a page shows. The
// name must be in the table, since its index goes straight into at().
QStringList kindFunctions(const QString &clientName)
{
    const QVector<PageKind> &rows = PageKindTable::rows();
    return rows.at(PageKindTable::indexOf(rows, clientName)).functions;
}

// A script expression for a frame's window: empty gives "window", and "f0" gives
// "document.getElementById('f0').contentWindow". In these tests f0 and f1 are the frames named by
// the first and second `frame` parameter of the address.
QString frameWindow(const QString &frame)
{
    return frame.isEmpty()
        ? QStringLiteral("window")
        : QStringLiteral("document.getElementById('%1').contentWindow").arg(frame);
}

// Every path a fixture page is served under on the service host.
const QStringList kServicePaths {
    "/res/index/index.html",
    "/res/msgRecordIndex.html",
    "/res/CustomerChatMsgLogIndex.html",
    "/res/NoticeIndex.html",
    "/res/MergeMsgIndex.html",
    "/res/ComplaintsMsgIndex.html",
    "/res/burnMsgIndex.html",
    "/res/userForm.html",
    "/res/favoriteDynamicIndex.html",
    "/res/dynamicIndex.html",
    "/res/forumIndex.html",
    "/res/LiveQAmsgIndex.html",
    "/res/NailMsgIndex.html",
    "/ids/bind/loginSuccess",
    "/res/index/MyUpcomingIndex.html",
    "/lumex-work-pc/index.html",
    "/res/schedule/list.html",
    "/res/VideomsgIndex.html",
    "/res/schedule/index/index.html",
    "/res/host.html",
    "/res/plain.html",
    "/activity/programmersDay/index.html",
};

} // namespace

QString TestPageKinds::serviceUrl(const QString &path) const
{
    return QStringLiteral("http://") + kHost + path;
}

// Takes the first host listed for the portal role. An empty path gives the bare origin, from which
// initTestCase extracts the host name.
QString TestPageKinds::portalUrl(const QString &path) const
{
    return QStringLiteral("http://")
        + PageTest::roleHosts(QStringLiteral("workbench-portal")).first() + path;
}

void TestPageKinds::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(WebProxyIni::writeHttpProxy(QStringLiteral("127.0.0.1"), m_service.port()));
    const QString page = QStringLiteral("kindpage.html");
    // The same page under every path: any difference in the bridge object comes from the address
    // and not from the page's content.
    for (const QString &path : kServicePaths)
        QVERIFY(WebFixtures::serve(&m_service, kHost, path, page));
    // The portal page lives on another host, so it needs an entry of its own.
    QVERIFY(WebFixtures::serve(&m_service, QUrl(portalUrl(QString())).host(),
                               QStringLiteral("/ewpMobile/index.html"), page));
}

void TestPageKinds::cleanupTestCase()
{
    m_service.stop();
}

void TestPageKinds::init()
{
    m_view = std::make_unique<BridgeView>();
    m_view->resize(520, 360);
    m_view->show();
}

// Runs even when a test stops at a failed check, so the table changed by
// workbenchObjectWithoutThePortalTab can't leak into the next test. The view goes first, so no
// page is open when the rows change.
void TestPageKinds::cleanup()
{
    m_view.reset();
    CCefManager::getInstance()->setBridgeRows(PageKindTable::rows());
}

// The text is put between single quotes in the script, so it must not contain one. The result
// tells whether the broadcast was accepted, not whether a page ran it: tags that nobody takes
// still give true.
bool TestPageKinds::broadcastNote(const QString &tag, const QString &text)
{
    QCefEvent event("TestEvent");
    event.setStringProperty("jsContents", QStringLiteral("note('%1')").arg(text));
    return m_view->broadcastEvent(tag, event);
}

// Relies on events arriving in the order they were sent. Once the list ends with "marker",
// anything sent earlier that the frame takes must stand before it: "marker" alone proves silence,
// while "open,marker" would show that a text got through. The tag must be one the frame takes, or
// the wait runs to its limit.
QString TestPageKinds::receivedAfterMarker(const QString &tag, const QString &frame)
{
    // A text that no expected list holds, so the caller's comparison fails and shows why.
    if (!broadcastNote(tag, QStringLiteral("marker")))
        return QStringLiteral("<not sent>");
    const QString script = frameWindow(frame) + QStringLiteral(".received.join()");
    // What arrived by then, marker or not.
    static_cast<void>(WebPageWait::until(
        [&] { return m_view->run(script).toString().endsWith(QLatin1String("marker")); },
        pageWaitMs()));
    return m_view->run(script).toString();
}

// Each row names an address, the window property holding the object, the kind's name in the table,
// one of its functions to call, and the tag that call must carry.
void TestPageKinds::familyPagesShowTheirObjects_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("client");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("tag");
    const auto add = [this](const char *family, const QString &url, const char *property,
                            const char *client, const char *method, const char *tag) {
        QTest::newRow(family) << url << property << client << method << tag;
    };
    add("chat", serviceUrl("/res/index/index.html"), "messageObject", "QChatView",
        "slot_cardclicked", "ChatView");
    add("message record", serviceUrl("/res/msgRecordIndex.html"), "messageObject", "QChatRecord",
        "slot_debug", "ChatRecord");
    add("message log", serviceUrl("/res/CustomerChatMsgLogIndex.html"), "messageObject",
        "QChatMsgLog", "slot_debug", "ChatMsgLog");
    // This and the next four kinds share the tag "ChatSub" but have separate rows and function
    // lists.
    add("announcement", serviceUrl("/res/NoticeIndex.html"), "messageObject", "QChatUiAnnounce",
        "slot_showMenu", "ChatSub");
    add("merged messages", serviceUrl("/res/MergeMsgIndex.html"), "messageObject",
        "QChatUiMergeMsg", "slot_showMenu", "ChatSub");
    add("complaints", serviceUrl("/res/ComplaintsMsgIndex.html"), "messageObject",
        "QChatUiComplaint", "slot_showMenu", "ChatSub");
    add("burn after reading", serviceUrl("/res/burnMsgIndex.html"), "messageObject",
        "QChatUiBurnMsg", "slot_webViewLoadFinished", "ChatSub");
    add("user form", serviceUrl("/res/userForm.html"), "messageObject", "QChatUiChkUsrForm",
        "slot_onOpenFile", "ChatSub");
    add("favourites", serviceUrl("/res/favoriteDynamicIndex.html"), "messageObject",
        "QFavorDynamic", "slot_showShareLink", "FavorDynamic");
    add("feed", serviceUrl("/res/dynamicIndex.html"), "messageObject", "QDynamic", "slot_praise",
        "Dynamic");
    add("forum", serviceUrl("/res/forumIndex.html"), "MsgObject", "QForum", "slot_praise", "Forum");
    add("live Q&A", serviceUrl("/res/LiveQAmsgIndex.html"), "messageObject", "QLiveQAMsg",
        "slot_reply", "LiveQA");
    add("nail message", serviceUrl("/res/NailMsgIndex.html"), "messageObject", "QNailMsg",
        "slot_showErrorMsg", "NailMsg");
    add("login tray", serviceUrl("/ids/bind/loginSuccess"), "imJsInterface", "QLoginTray",
        "getAuthList", "LoginTray");
    // Here the tag of the calls is the same text as the property name; the ticket page below has
    // the same property but another tag.
    add("upcoming", serviceUrl("/res/index/MyUpcomingIndex.html"), "imJsInterface", "QMyUpcoming",
        "slot_onScroll", "imJsInterface");
    // The part after "#" isn't sent to the server, so the page is served under the plain path.
    add("ticket", serviceUrl("/lumex-work-pc/index.html#/chooseType"), "imJsInterface", "QNosey",
        "getAuthList", "nosey");
    add("mail and office", serviceUrl("/res/schedule/list.html"), "messageObject", "QMailCefClient",
        "getCurrentUserInfo", "Mail");
    add("video message", serviceUrl("/res/VideomsgIndex.html"), "messageObject", "QVideoChatMsg",
        "slot_debug", "VideoChat");
    add("portal", portalUrl("/ewpMobile/index.html"), "imJsInterface", "QWebTabInner",
        "getAuthList", "WebTab");
    add("campaign", serviceUrl("/activity/programmersDay/index.html"), "imJsInterface",
        "QProgrammersDay", "callbackToMoblieMethod", "ProgrammersDay");
}

// Checks a kind from both sides: the page must show exactly one bridge object with the table's
// functions, and a call through it must arrive at the view with its tag and arguments.
void TestPageKinds::familyPagesShowTheirObjects()
{
    QFETCH(QString, url);
    QFETCH(QString, property);
    QFETCH(QString, client);
    QFETCH(QString, method);
    QFETCH(QString, tag);
    QVERIFY(m_view->loadAndWait(url));
    // Joining the names makes a second bridge object show up as a difference.
    QCOMPARE(m_view->run(QStringLiteral("bridgeNames().join()")).toString(), property);
    // Compared as lists, so the order of the functions counts as well as their names.
    QCOMPARE(m_view->run(QStringLiteral("bridgeKeys()")).toStringList(), kindFunctions(client));
    QCOMPARE(m_view->run(QStringLiteral("window.%1.%2(1, 'two')").arg(property, method)).toBool(),
             true);
    // The call returns true before the view has recorded it, hence the wait. An entry is the tag,
    // a space and the method, such as "ChatView slot_cardclicked".
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->acceptedTags,
                                 QStringList { tag + QLatin1Char(' ') + method }, pageWaitMs());
    QCOMPARE(m_view->callsOf(method).size(), 1);
    // The number and the string must arrive with their values and order intact.
    QCOMPARE(m_view->callsOf(method).first().arguments,
             (QVariantList { 1, QStringLiteral("two") }));
    // The object listing its keys, for a person to look at: one picture a family.
    if (QByteArray(QTest::currentDataTag()) != "favourites"
        && QByteArray(QTest::currentDataTag()) != "feed") {
        // Saved under the client's name, as in page_kind_QChatView; an empty result from save
        // fails the test.
        QVERIFY(!WebGallery::save(m_view->grab().toImage(), QStringLiteral("page_kind_") + client)
                     .isEmpty());
    }
}

// slot_praise is a function of the feed and forum kinds. On the favourites page the property is
// missing, so calling it throws a TypeError in the page itself.
void TestPageKinds::nameOfAnotherKindSendsNothing()
{
    QVERIFY(m_view->loadAndWait(serviceUrl("/res/favoriteDynamicIndex.html")));
    QCOMPARE(m_view
                 ->run(QStringLiteral("try { messageObject.slot_praise(); 'called' }"
                                      " catch (e) { e.name }"))
                 .toString(),
             QStringLiteral("TypeError"));
    // A valid call made afterwards: if the failed one had sent anything, the list of tags would
    // hold more than this entry.
    QVERIFY(m_view->run(QStringLiteral("messageObject.slot_getFocus()")).toBool());
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->acceptedTags,
                                 QStringList { QStringLiteral("FavorDynamic slot_getFocus") },
                                 pageWaitMs());
}

void TestPageKinds::chatAndMailPageShowsTheMailObject()
{
    // A chat page that is also a schedule page, with an inner frame of no kind.
    QVERIFY(
        m_view->loadAndWait(serviceUrl("/res/schedule/index/index.html?frame=/res/plain.html")));
    // The address fits two kinds, but the page has one object of that name, and it must be the
    // mail one.
    QCOMPARE(m_view->run(QStringLiteral("bridgeKeys()")).toStringList(),
             kindFunctions(QStringLiteral("QMailCefClient")));
    // Tests for the property itself, so even an undefined value under that name would fail.
    QCOMPARE(m_view->run(QStringLiteral("'messageObject' in %1").arg(frameWindow("f0"))).toBool(),
             false);
    // Unlike the object, events aren't limited to one kind: the page takes both tags, in the order
    // sent.
    QVERIFY(broadcastNote(QStringLiteral("ChatView"), QStringLiteral("chat")));
    QVERIFY(broadcastNote(QStringLiteral("Mail"), QStringLiteral("mail")));
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->run(QStringLiteral("received.join()")).toString(),
                                 QStringLiteral("chat,mail"), pageWaitMs());
}

// Several kinds listen to "ChatSub", but a broadcast goes to the frames of one kind only. Four
// pages cover this: one such kind alone, two side by side, one beneath a chat page, and none.
void TestPageKinds::chatSubEventsGoToTheFirstKindHoldingAClient()
{
    // The merged-messages page takes "ChatSub".
    QVERIFY(m_view->loadAndWait(serviceUrl("/res/MergeMsgIndex.html")));
    QVERIFY(broadcastNote(QStringLiteral("ChatSub"), QStringLiteral("sub")));
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->run(QStringLiteral("received.join()")).toString(),
                                 QStringLiteral("sub"), pageWaitMs());

    // Two sub-page kinds in two frames: only the earlier row's frames.
    QVERIFY(m_view->loadAndWait(
        serviceUrl("/res/host.html?frame=/res/NoticeIndex.html&frame=/res/MergeMsgIndex.html")));
    // The inner frame's readiness is waited for separately, so that its script and its list are
    // there when the event comes.
    WEB_TRY_VERIFY_WITH_TIMEOUT(
        m_view->run(frameWindow("f1") + QStringLiteral(".document.readyState === 'complete'"))
            .toBool(),
        pageWaitMs());
    QVERIFY(broadcastNote(QStringLiteral("ChatSub"), QStringLiteral("sub")));
    WEB_TRY_COMPARE_WITH_TIMEOUT(
        m_view->run(frameWindow("f1") + QStringLiteral(".received.join()")).toString(),
        QStringLiteral("sub"), pageWaitMs());
    // Read only after f1 has its text. The announcement frame comes first in the page but gets
    // nothing, because the order of the table decides and not that of the frames.
    QCOMPARE(m_view->run(frameWindow("f0") + QStringLiteral(".received.join()")).toString(),
             QString());

    // A chat page with a merged-messages frame: "ChatSub" addressed to the
    // chat frame is taken and changes nothing.
    QVERIFY(m_view->loadAndWait(serviceUrl("/res/index/index.html?frame=/res/MergeMsgIndex.html")));
    // A recorded call carries the id of the frame that made it, which is how the test learns the
    // chat frame's id.
    QVERIFY(m_view->run(QStringLiteral("messageObject.slot_scroll()")).toBool());
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->callsOf(QStringLiteral("slot_scroll")).size(), 1,
                                 pageWaitMs());
    QCefEvent event("TestEvent");
    event.setStringProperty("jsContents", QStringLiteral("note('addressed')"));
    // Addressing a frame under a tag it doesn't take still reports success.
    QVERIFY(m_view->triggerEvent(m_view->callsOf(QStringLiteral("slot_scroll")).first().frameId,
                                 QStringLiteral("ChatSub"), event));
    // Had the addressed event strayed into the inner frame, this would read "addressed,marker".
    QCOMPARE(receivedAfterMarker(QStringLiteral("ChatSub"), QStringLiteral("f0")),
             QStringLiteral("marker"));
    QCOMPARE(m_view->run(QStringLiteral("received.join()")).toString(), QString());

    // No sub-page kind: nobody takes it.
    QVERIFY(m_view->loadAndWait(serviceUrl("/res/index/index.html")));
    QVERIFY(broadcastNote(QStringLiteral("ChatSub"), QStringLiteral("sub")));
    // The marker goes under "ChatView", which the chat page does take; a "ChatSub" marker would
    // never arrive here.
    QCOMPARE(receivedAfterMarker(QStringLiteral("ChatView")), QStringLiteral("marker"));
}

void TestPageKinds::sharedAndSilentTags()
{
    // "nosey" reaches the upcoming page and a ticket page; "imJsInterface" and
    // "openInterface" reach neither.
    for (const char *path :
         { "/res/index/MyUpcomingIndex.html", "/lumex-work-pc/index.html#/addProblem" }) {
        QVERIFY(m_view->loadAndWait(serviceUrl(path)));
        // On the upcoming page this is the tag its own calls carry, yet events sent under it don't
        // come back to the page.
        QVERIFY(broadcastNote(QStringLiteral("imJsInterface"), QStringLiteral("call tag")));
        QVERIFY(broadcastNote(QStringLiteral("openInterface"), QStringLiteral("open")));
        QCOMPARE(receivedAfterMarker(QStringLiteral("nosey")), QStringLiteral("marker"));
    }
    // "Dynamic" and "WebTab" are taken and run nothing.
    QVERIFY(m_view->loadAndWait(serviceUrl("/res/dynamicIndex.html?frame=/res/forumIndex.html")));
    QVERIFY(broadcastNote(QStringLiteral("Dynamic"), QStringLiteral("feed")));
    // The feed is the outer page and the forum its inner frame. The marker reaches the forum, and
    // the outer list is read after that.
    QCOMPARE(receivedAfterMarker(QStringLiteral("Forum"), QStringLiteral("f0")),
             QStringLiteral("marker"));
    QCOMPARE(m_view->run(QStringLiteral("received.join()")).toString(), QString());
    QVERIFY(m_view->loadAndWait(portalUrl("/ewpMobile/index.html")));
    QVERIFY(broadcastNote(QStringLiteral("WebTab"), QStringLiteral("tab")));
    QVERIFY(broadcastNote(QStringLiteral("WorkBench"), QStringLiteral("bench")));
    // The workbench event was sent last, so once its share call is counted the "WebTab" event
    // before it has had its turn.
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->run(QStringLiteral("shareCalls")).toInt(), 1,
                                 pageWaitMs());
    // The page notes its own share call. Neither "tab" nor "bench" is there, so neither script
    // ran.
    QCOMPARE(m_view->run(QStringLiteral("received.join()")).toString(),
             QStringLiteral("getShareMember()"));
}

void TestPageKinds::portalPageAndWorkbenchEvents()
{
    // The portal page shows the portal tab's object; a workbench event sets
    // its values on the workbench object all the same and calls the page once
    // per addressed frame.
    QVERIFY(m_view->loadAndWait(portalUrl("/ewpMobile/index.html")));
    QCOMPARE(m_view->run(QStringLiteral("bridgeKeys()")).toStringList(),
             kindFunctions(QStringLiteral("QWebTabInner")));
    QCefEvent event("WorkBenchEvent");
    event.setIntProperty("count", 3);
    QVERIFY(m_view->broadcastEvent(QStringLiteral("WorkBench"), event));
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->run(QStringLiteral("shareCalls")).toInt(), 1,
                                 pageWaitMs());
    // The values go to the workbench object, which this page doesn't show, so the visible object
    // has no `count`.
    QCOMPARE(m_view->run(QStringLiteral("'count' in imJsInterface")).toBool(), false);
    // The same event with unchanged values must still call the page again, taking the counter from
    // 1 to 2.
    QVERIFY(m_view->broadcastEvent(QStringLiteral("WorkBench"), event));
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->run(QStringLiteral("shareCalls")).toInt(), 2,
                                 pageWaitMs());
}

// With the portal tab's row gone, the same address shows the workbench object. That makes its
// functions, and the properties that events set on it, visible to scripts.
void TestPageKinds::workbenchObjectWithoutThePortalTab()
{
    // A copy: removing the row leaves the table behind rows() as it was, so cleanup can restore
    // from it.
    QVector<PageKind> rows = PageKindTable::rows();
    rows.remove(PageKindTable::indexOf(rows, QStringLiteral("QWebTabInner")));
    // Set before the page loads, so that its object is built from the shortened table.
    CCefManager::getInstance()->setBridgeRows(rows);
    QVERIFY(m_view->loadAndWait(portalUrl("/ewpMobile/index.html")));
    QCOMPARE(m_view->run(QStringLiteral("bridgeKeys()")).toStringList(),
             kindFunctions(QStringLiteral("QWorkBenchCefClient")));
    // All three functions exist, but only openAppDetail answers true. The accepted tags checked
    // next hold that call alone, so the other two sent nothing.
    QCOMPARE(m_view
                 ->run(QStringLiteral("[typeof imJsInterface.getAuthList(),"
                                      " typeof imJsInterface.startWorkBenchUI(),"
                                      " imJsInterface.openAppDetail('app')].join()"))
                 .toString(),
             QStringLiteral("undefined,undefined,true"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->acceptedTags,
                                 QStringList { QStringLiteral("WorkBench openAppDetail") },
                                 pageWaitMs());

    // Values of four types become read-only properties, then one share call.
    QCefEvent event("WorkBenchEvent");
    event.setBoolProperty("flag", true);
    event.setIntProperty("count", 3);
    event.setDoubleProperty("ratio", 2.5);
    event.setStringProperty("jsContents", QStringLiteral("note('ran')"));
    QVERIFY(m_view->broadcastEvent(QStringLiteral("WorkBench"), event));
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->run(QStringLiteral("shareCalls")).toInt(), 1,
                                 pageWaitMs());
    // The event's own name shows up as a property too, next to the four values.
    QCOMPARE(m_view
                 ->run(QStringLiteral(
                     "[typeof imJsInterface.flag, typeof imJsInterface.count,"
                     " typeof imJsInterface.ratio, typeof imJsInterface.jsContents,"
                     " imJsInterface.count, imJsInterface.ratio, imJsInterface.name].join()"))
                 .toString(),
             QStringLiteral("boolean,number,number,string,3,2.5,WorkBenchEvent"));
    // The assignment raises no error and has no effect, so the page still reads 3.
    QCOMPARE(m_view->run(QStringLiteral("imJsInterface.count = 9; imJsInterface.count")).toInt(),
             3);
    // For a workbench event jsContents is only a value: its script isn't run, so "ran" is missing
    // from the list.
    QCOMPARE(m_view->run(QStringLiteral("received.join()")).toString(),
             QStringLiteral("getShareMember()"));

    // An empty dictionary, or one holding only a list, still calls the page;
    // a later event sets a value again.
    auto *client = static_cast<QCefViewPage *>(m_view->page())->bridgeClient();
    // Builds the message by hand and emits it on the client, so that the dictionary can be empty
    // or hold a list. Each entry is a pair of type name and value, in the order number, tag,
    // dictionary.
    const auto raw = [client](const QJsonArray &dictionary) {
        emit client->TriggerEventNotify(QJsonObject {
            { QStringLiteral("name"), QString::fromLatin1(BridgeMessage::kTriggerEventNotify) },
            { QStringLiteral("entries"),
              QJsonArray { QJsonArray { "int", 0 }, QJsonArray { "string", "WorkBench" },
                           QJsonArray { "dictionary", dictionary } } } });
    };
    raw(QJsonArray {});
    // One entry: the braces around a lone array would copy it, not hold it.
    raw(QJsonArray {
        QJsonValue(QJsonArray { "items", QJsonArray { "list", QJsonArray { 1, 2 } } }) });
    // Two messages, two more share calls: 1 becomes 3, although neither brought a value the page
    // can see.
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->run(QStringLiteral("shareCalls")).toInt(), 3,
                                 pageWaitMs());
    // An entry whose value is a list is left out instead of becoming a property.
    QCOMPARE(m_view->run(QStringLiteral("'items' in imJsInterface")).toBool(), false);
    // Read-only binds the page's scripts, not the events: a later event replaces 3 with 4.
    event.setIntProperty("count", 4);
    QVERIFY(m_view->broadcastEvent(QStringLiteral("WorkBench"), event));
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->run(QStringLiteral("imJsInterface.count")).toInt(), 4,
                                 pageWaitMs());
    QVERIFY(!WebGallery::save(m_view->grab().toImage(), QStringLiteral("page_kind_workbench"))
                 .isEmpty());
}

// A frame that moves on to a page of no kind must drop out of event delivery, both when addressed
// by its old id and in a broadcast.
void TestPageKinds::userFormFrameThatLeavesTakesNoEvents()
{
    QVERIFY(m_view->loadAndWait(serviceUrl("/res/host.html?frame=/res/userForm.html")));
    // Evaluated anew in each script, so after the move it refers to the page then in the frame.
    const QString form = frameWindow(QStringLiteral("f0"));
    WEB_TRY_VERIFY_WITH_TIMEOUT(
        m_view->run(QStringLiteral("'messageObject' in %1").arg(form)).toBool(), pageWaitMs());
    QVERIFY(m_view->run(form + QStringLiteral(".messageObject.slot_onOpenFile()")).toBool());
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_view->callsOf(QStringLiteral("slot_onOpenFile")).size(), 1,
                                 pageWaitMs());
    // Kept from a call made before the move, since the frame has no bridge object to call
    // afterwards.
    const int formId = m_view->callsOf(QStringLiteral("slot_onOpenFile")).first().frameId;
    // Shows first that the form does take "ChatSub", so its later silence comes from leaving.
    QCOMPARE(receivedAfterMarker(QStringLiteral("ChatSub"), QStringLiteral("f0")),
             QStringLiteral("marker"));

    auto *client = static_cast<QCefViewPage *>(m_view->page())->bridgeClient();
    m_view->run(QStringLiteral("document.getElementById('f0').src = '/res/plain.html'; 1"));
    // The move is noticed some time after the address changes; sending earlier could still find
    // the frame registered.
    WEB_TRY_VERIFY_WITH_TIMEOUT(!client->hasFrame(formId), pageWaitMs());
    QCefEvent event("TestEvent");
    event.setStringProperty("jsContents", QStringLiteral("note('late')"));
    // An id that is gone makes the addressed event fail, while the broadcast below is still
    // accepted with nobody to take it.
    QVERIFY(!m_view->triggerEvent(formId, QStringLiteral("ChatSub"), event));
    QVERIFY(broadcastNote(QStringLiteral("ChatSub"), QStringLiteral("late")));
    // The new page must be in place before its list is read.
    WEB_TRY_VERIFY_WITH_TIMEOUT(
        m_view->run(form + QStringLiteral(".document.readyState === 'complete'")).toBool(),
        pageWaitMs());
    QCOMPARE(m_view->run(form + QStringLiteral(".received.join()")).toString(), QString());
    // The outer page is of no kind either, so no frame remains registered.
    QVERIFY(client->frameIds().isEmpty());
}

TOVANE_WEB_TEST_MAIN(TestPageKinds)

#include "tst_page_kinds.moc"
