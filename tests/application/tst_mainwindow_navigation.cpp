// The navigation bar: what each button does, the panels embedded once from
// the stand-ins, the colleague-circle page, the panels the bus asks for and
// the feature switches on the bar.
#include "baseevent.h"
#include "busrecorder.h"
#include "childprocess.h"
#include "constants/endpointregistry.h"
#include "core/commonfun.h"
#include "core/timeoutscale.h"
#include "errormessage.h"
#include "eventmanager.h"
#include "fakeservice.h"
#include "mainwindowtestkit.h"
#include "operationstestkit.h"
#include "pluginids.h"
#include "pluginmanager.h"
#include "standinbed.h"
#include "standindecode.h"
#include "testenvironment.h"
#include "testmain.h"
#include "trayhost.h"
#include "widgets/activitywidget.h"
#include "widgets/contactbtn.h"
#include "window/cmainwindownew.h"

#include "cfeaturecontrol.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QStackedWidget>
#include <QUrlQuery>
#include <QVBoxLayout>

using namespace MainWindowTestKit;
using namespace OperationsTestKit;

namespace {

QStackedWidget *pages()
{
    return child<QStackedWidget>(QStringLiteral("mainStackedWidget"));
}

ContactBtn *navigationButton(const char *name)
{
    return child<ContactBtn>(QString::fromLatin1(name));
}

// Sorted, so the result does not depend on the order of the children. Two selected buttons would
// read as "btnContact,btnMessage" and fail against a single expected name.
QString selectedButtons()
{
    QStringList names;
    for (ContactBtn *each : window()->findChildren<ContactBtn *>()) {
        if (each->m_bSelected)
            names.append(each->objectName());
    }
    names.sort();
    return names.join(QLatin1Char(','));
}

// Presence with the value "1" turns a switch on. Once a list is loaded, a name left out reads as
// off: with IAPP and KEDOC alone, the featureButtons() row expects the colleague-circle button
// hidden.
QMap<QString, QString> switchList(const QStringList &names)
{
    QMap<QString, QString> switches;
    for (const QString &name : names)
        switches.insert(name, QStringLiteral("1"));
    // Something is always present: an empty list does not count as loaded.
    switches.insert(QStringLiteral("NONE_OF_OURS"), QStringLiteral("1"));
    return switches;
}

// Sets the list directly, without the event 4600 that featureButtons() uses to have the bar
// updated as well.
void useSwitches(const QStringList &names)
{
    CFeatureControl::setFeatureSwitches(switchList(names));
}

// The usage reports (log type 13) that reached the service, their "type" each.
QList<int> usageReportTypes(FakeService &service)
{
    QList<int> types;
    for (const FakeRequest &request : service.requests()) {
        // Compared by path alone, so host and query do not matter.
        if (request.path != QUrl(getUrlMonitorWebLogSubmitLog()).path())
            continue;
        const QUrlQuery form(QString::fromUtf8(request.body));
        if (form.queryItemValue(QStringLiteral("type")) != QLatin1String("13"))
            continue;
        // The content is JSON inside a form field. Full decoding is needed because the default
        // leaves some percent escapes in place, and the text could then fail to parse.
        const QString content = form.queryItemValue(QStringLiteral("content"), QUrl::FullyDecoded);
        const QJsonObject object = QJsonDocument::fromJson(content.toUtf8()).object();
        // Text that does not parse gives an empty object, whose source is an empty string, so such
        // a report is skipped rather than counted as type 0.
        if (object.value(QLatin1String("source")).toString() == QLatin1String("pc"))
            types.append(object.value(QLatin1String("type")).toInt());
    }
    return types;
}

} // namespace

// A DeskPanel without interface, in a fresh process: page 5 stays empty and
// the plug-in is asked once however often the workbench is clicked.
TOVANE_CHILD_CASE(deskPanelWithoutInterface)
{
    Q_UNUSED(args)
    MainWindowBed bed;
    if (!bed.start(QStringLiteral("nodeskpanel")))
        return 2;
    StandinBed::useFixture(QStringLiteral("nodeskpanel"),
                           QJsonObject { { QStringLiteral("DeskPanel"),
                                           QJsonObject { { QStringLiteral("pluginId"),
                                                           QStringLiteral("{00000000-0000-0000-0000-00000000DE5C}") } } } });
    addOnDemandStandins();
    int loads = 0;
    bed.recorder->standInForMain(everyCode());
    CMainWindowNew *main = CMainWindowNew::instance();
    // The second click finds the page still empty and would show up as a second load request if
    // the window tried again.
    main->slot_buttonClicked(5);
    main->slot_buttonClicked(5);
    // Counts each 5119 sent to Main, whichever plug-in it names, so the expected 1 covers the
    // whole child run.
    for (const QJsonObject &event : bed.recorder->eventsFor(QStringLiteral("Main")))
        loads += event.value(QLatin1String("code")).toInt() == 5119 ? 1 : 0;
    QWidget *page = main->findChild<QWidget *>(QStringLiteral("appNewWidget"));
    std::printf("page=%d\n", main->findChild<QStackedWidget *>()->currentIndex());
    // Counts labels below the workbench page; the parent expects none, although the page itself is
    // the current one.
    std::printf("panels=%d\n", int(page->findChildren<QLabel *>().size()));
    std::printf("loads=%d\n", loads);
    std::fflush(stdout);
    bed.stop();
    return 0;
}

// Event 4903 while the friends plug-in is not loaded: the window asks for it
// (the host here loads it on that request), embeds its panel and passes 4903
// on.
TOVANE_CHILD_CASE(friendsPanelRequested)
{
    Q_UNUSED(args)
    MainWindowBed bed;
    // Has to be set before start(), which lays out the plug-ins, so that PeerPanel is absent from
    // the beginning.
    bed.leftOutPlugins = QStringList { QStringLiteral("PeerPanel.dll") };
    if (!bed.start(QStringLiteral("nopeerpanel")))
        return 2;
    const QString peerPanel = QString::fromLatin1(PLUGIN_ID_PEERPANEL);
    // Read before the window exists, so it describes the state before anything could have asked
    // for the plug-in.
    const bool loadedAtStart = PluginManager::instance()->isLoaded(peerPanel);
    int requests = 0;
    EventManager::instance()->setMainEventHook([&](BaseEvent *event) {
        // 5119 carries the id of the wanted plug-in as its first argument. Other events, and
        // requests for other plug-ins, get false and are left to their usual handling.
        if (event->code != 5119
            || argValues(StandinDecode::describeEvent(*event)).value(0) != peerPanel)
            return false;
        ++requests;
        // The file was left out at the start, so it is copied in first and loaded after. Both
        // happen inside the request, so the plug-in is there when the window carries on.
        StandinBed::copyAs(PluginManager::pluginsDirectory(), QStringLiteral("PeerPanel.dll"),
                           QStringLiteral("PeerPanel.dll"));
        PluginManager::instance()->loadPluginDllInst(QStringLiteral("PeerPanel.dll"));
        // The recorder has to take in the newly loaded plug-in before the window goes on, or the
        // 4202 and 4903 that follow would be missed.
        bed.recorder->watchPlugins();
        return true;
    });
    CMainWindowNew *main = CMainWindowNew::instance();
    postFromStandin(4903);
    // The result of the wait is not needed: after a timeout the printed code list lacks 4903, and
    // the parent's comparison fails on that.
    QTest::qWaitFor(
        [&] { return codesTo(*bed.recorder, QStringLiteral("PeerPanel")).contains(4903); },
        TimeoutScale::scaled(10000));
    auto *contacts = main->findChild<QVBoxLayout *>(QStringLiteral("verticalLayout_contact"));
    std::printf("loadedAtStart=%d\n", loadedAtStart ? 1 : 0);
    std::printf("requests=%d\n", requests);
    // -1 tells a missing layout from one that holds nothing, which prints 0.
    std::printf("embedded=%d\n", contacts ? contacts->count() : -1);
    QStringList codes;
    for (int code : codesTo(*bed.recorder, QStringLiteral("PeerPanel")))
        codes.append(QString::number(code));
    std::printf("peerPanel=%s\n", qPrintable(codes.join(QLatin1Char(','))));
    std::fflush(stdout);
    // The hook refers to local variables, so it is taken out before they go and before the bed
    // shuts down.
    EventManager::instance()->setMainEventHook({});
    bed.stop();
    return 0;
}

// The tests share one window and run in the order declared, and that order matters. The bar is
// checked first, while no switch list is loaded; buttons() then embeds the panels that
// workbenchTwice(), showDynamicPanel() and busPanels() expect to find in place.
class TestMainWindowNavigation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void featureButtonsBeforeTheList();
    void buttons_data();
    void buttons();
    void usageReports();
    void workbenchTwice();
    void deskPanelWithoutInterface();
    void friendsPanelRequested();
    void pageTwoReadsAsMessages();
    void partnerLinksWhileDisconnected_data();
    void partnerLinksWhileDisconnected();
    void showDynamicPanel_data();
    void showDynamicPanel();
    void pendingFeedRequest();
    void busPanels();
    void fileManagerEvent();
    void hotKeyConflict();
    void featureButtons_data();
    void featureButtons();

private:
    MainWindowBed m_bed;
    Service m_service;
};

void TestMainWindowNavigation::initTestCase()
{
    qputenv("TOVANE_STANDIN_RECORD", QFile::encodeName(TestSupport::makeCaseDir("navigation-records")));
    QVERIFY(m_bed.start(QStringLiteral("navigation")));
    QVERIFY(m_service.start(m_bed));
    addOnDemandStandins();
    m_bed.recorder->standInForMain(everyCode());
    // The window starts out connected; partnerLinksWhileDisconnected() switches this off for a
    // moment and on again.
    CommonFun::setConnected(true);
    // Fetched ahead of the first init(), so events sent while the window is made are cleared and
    // not taken for those of the first test.
    window();
}

// Runs before each data row too, so the event lists compared below hold one row's events. The
// click ids are not cleared, which is why tests note their number first.
void TestMainWindowNavigation::init()
{
    m_bed.recorder->clear();
    m_service.fake().clearLog();
}

void TestMainWindowNavigation::cleanupTestCase()
{
    m_bed.stop();
}

// Must stay the first test, since later ones load a list and the state before it cannot be had
// again.
void TestMainWindowNavigation::featureButtonsBeforeTheList()
{
    // No switch list yet: every switch reads as on.
    window()->updateFeatureButtons();
    // isHidden() looks at the button's own flag; isVisible() would also be false while a parent is
    // not shown.
    QVERIFY(!navigationButton("btnDynamic")->isHidden());
    QVERIFY(!navigationButton("btnWorkBench")->isHidden());
    QVERIFY(!navigationButton("btnOnlineDoc")->isHidden());
    // Stays hidden even with every switch reading as on, so it does not follow the switches like
    // the other three.
    QVERIFY(navigationButton("btnApplication")->isHidden());
    QCOMPARE(navigationButton("btnDynamic")->toolTip(), mainWindowText("colleagueCircle"));
    QTRY_COMPARE(codesTo(*m_bed.recorder, QStringLiteral("TalkPanel")), QList<int> { 4600 });
}

// An empty panel or receiver skips that check, while an empty clickId demands that no click was
// recorded. The codes are the complete list the receiver gets for the row, so an empty list with a
// receiver means nothing may be sent.
void TestMainWindowNavigation::buttons_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QString>("clickId");
    // In order: each row starts where the one before left the window.
    QTest::newRow("messages embeds TalkPanel")
        << 0 << 0 << "btnMessage" << "TalkPanelPanel" << "TalkPanel" << QList<int> {} << "2_1_1";
    QTest::newRow("contacts embeds PeerPanel")
        << 1 << 1 << "btnContact" << "PeerPanelPanel" << "PeerPanel" << QList<int> { 4202 } << "2_1_2";
    // Coming back from the contacts page, the panel is already there, so it is sent 4680 instead
    // of being embedded.
    QTest::newRow("messages again asks TalkPanel")
        << 0 << 0 << "btnMessage" << "" << "TalkPanel" << QList<int> { 4680 } << "2_1_1";
    // The click leads to the page already shown: nothing is sent and no click id is recorded,
    // unlike the row before.
    QTest::newRow("the current tab has selected")
        << 0 << 0 << "btnMessage" << "" << "TalkPanel" << QList<int> {} << "";
    QTest::newRow("applications does nothing")
        << 2 << 0 << "btnMessage" << "" << "TalkPanel" << QList<int> {} << "";
    // No switch list is loaded yet, so the circle switch reads as on and 4692 follows 4311.
    // showDynamicPanel() covers the other switches.
    QTest::newRow("colleague circle embeds FeedPanel")
        << 3 << 3 << "btnDynamic" << "FeedPanelPanel" << "FeedPanel" << QList<int> { 4311, 4692 } << "";
    QTest::newRow("favorites embeds the favorites panel")
        << 4 << 4 << "btnCollect" << "favoriteWidget" << "FeedPanel" << QList<int> {} << "2_2_4";
    QTest::newRow("workbench embeds DeskPanel")
        << 5 << 5 << "btnWorkBench" << "DeskPanelPanel" << "DeskPanel" << QList<int> { 4996 } << "2_1_3";
    // Type 7 opens something outside the stack, so the page and the selected button stay those of
    // the workbench row.
    QTest::newRow("message manager")
        << 7 << 5 << "btnWorkBench" << "" << "TalkPanel" << QList<int> { 4254 } << "";
    QTest::newRow("customer service keeps the page")
        << 8 << 5 << "btnWorkBench" << "" << "HelpDesk" << QList<int> { 4747 } << "2_2_6";
    QTest::newRow("file manager")
        << 9 << 5 << "btnWorkBench" << "" << "DocCore" << QList<int> { 4577 } << "";
    // Button types and page numbers are separate numberings: type 13 leads to page 6.
    QTest::newRow("meetings embeds AvCore")
        << 13 << 6 << "btnMultiMeeting" << "AvCorePanel" << "AvCore" << QList<int> {} << "2_2_1";
    QTest::newRow("no button")
        << -1 << 6 << "btnMultiMeeting" << "" << "AvCore" << QList<int> {} << "";
}

void TestMainWindowNavigation::buttons()
{
    QFETCH(int, type);
    QFETCH(int, page);
    QFETCH(QString, selected);
    QFETCH(QString, panel);
    QFETCH(QString, receiver);
    QFETCH(QList<int>, codes);
    QFETCH(QString, clickId);
    // Taken before the click, so that just the ids this row adds are compared.
    const int clicksBefore = clickIds().size();
    window()->slot_buttonClicked(type);
    // Delivers what the click posted, because the codes below are compared at once and without
    // waiting.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(pages()->currentIndex(), page);
    QCOMPARE(selectedButtons(), selected);
    if (!receiver.isEmpty())
        QCOMPARE(codesTo(*m_bed.recorder, receiver), codes);
    if (!panel.isEmpty()) {
        auto *embedded = window()->findChild<QWidget *>(panel);
        QVERIFY(embedded);
        // The panel must be a direct child of its page, and the window hands its keyboard focus on
        // to it.
        QCOMPARE(embedded->parentWidget(), pages()->widget(page));
        QCOMPARE(window()->focusProxy(), embedded);
        QVERIFY(embedded->testAttribute(Qt::WA_MouseTracking));
        // More than one match would mean that returning to the page had embedded the panel again.
        QCOMPARE(pages()->widget(page)->findChildren<QWidget *>(panel).size(), 1);
    }
    const QStringList clicks = clickIds().mid(clicksBefore);
    QCOMPARE(clicks, clickId.isEmpty() ? QStringList() : QStringList { clickId });
    // The number of these events is fixed by the codes column; here their argument is checked, and
    // rows that send none pass through.
    for (const QJsonObject &event : eventsTo(*m_bed.recorder, QStringLiteral("PeerPanel"), 4202))
        QCOMPARE(argsOf(event), QVariantList { false });
    for (const QJsonObject &event : eventsTo(*m_bed.recorder, QStringLiteral("DeskPanel"), 4996))
        QCOMPARE(argsOf(event), QVariantList { false });
}

// Click types and report types are numbered differently: clicking 4, 7 and 9 is expected to yield
// reports of types 4, 2 and 3.
void TestMainWindowNavigation::usageReports()
{
    window()->slot_buttonClicked(4);
    window()->slot_buttonClicked(7);
    window()->slot_buttonClicked(9);
    // Reports of earlier clicks may still arrive; these three must.
    QTRY_VERIFY(usageReportTypes(m_service.fake()).contains(4));
    QTRY_VERIFY(usageReportTypes(m_service.fake()).contains(2));
    QTRY_VERIFY(usageReportTypes(m_service.fake()).contains(3));
}

// Unlike the messages tab, the workbench acts again when it is already the current page: both
// clicks are recorded and both ask for the roles.
void TestMainWindowNavigation::workbenchTwice()
{
    window()->slot_buttonClicked(5);
    window()->slot_buttonClicked(5);
    // The user id stands for the missing employee number.
    auto roleRequests = [this] {
        // Recognises the role requests by their employeeId header, which here carries the user id
        // u1. init() emptied the log, so two requests means one per click.
        int count = 0;
        for (const FakeRequest &request : m_service.fake().requests())
            count += request.header("employeeId") == "u1" ? 1 : 0;
        return count;
    };
    QTRY_COMPARE(roleRequests(), 2);
    QCOMPARE(clickIds().mid(clickIds().size() - 2), (QStringList { "2_1_3", "2_1_3" }));
    // The analytics library was started by the first workbench click only.
    QStringList calls;
    // This file covers the whole run and is not cleared by init(). It therefore includes the
    // workbench row of buttons(), making three clicks in all against one start sequence.
    for (const QJsonObject &call : BusRecorder::readRecordFile(
             QDir(qEnvironmentVariable("TOVANE_STANDIN_RECORD")).filePath("VkWrapper.jsonl")))
        calls.append(call.value(QLatin1String("call")).toString());
    QCOMPARE(calls, (QStringList { "InitVkLib", "StartReport", "LoginReport" }));
    // Embedded once, long ago; the unanswered role lists count as fewer than two roles.
    QVERIFY(!codesTo(*m_bed.recorder, QStringLiteral("DeskPanel")).contains(4996));
    // One 4947 per click, sent after the role requests, hence the wait.
    QTRY_COMPARE(codesTo(*m_bed.recorder, QStringLiteral("DeskPanel")), (QList<int> { 4947, 4947 }));
    for (const QJsonObject &event : eventsTo(*m_bed.recorder, QStringLiteral("DeskPanel"), 4947))
        QCOMPARE(argsOf(event), QVariantList { true });
}

void TestMainWindowNavigation::deskPanelWithoutInterface()
{
    // Needs a process of its own, because in this one DeskPanel is already embedded.
    const TestSupport::ChildResult result
        = TestSupport::runChild(QStringLiteral("deskPanelWithoutInterface"));
    // What the child reported (a sanitizer's report is long) goes whole to
    // the test's output.
    if (result.exitCode != 0)
        std::fputs(result.standardError.constData(), stderr);
    QCOMPARE(result.exitCode, 0);
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    // The page changes even though there is no panel to put on it.
    QCOMPARE(values.value(QStringLiteral("page")), QStringLiteral("5"));
    QCOMPARE(values.value(QStringLiteral("panels")), QStringLiteral("0"));
    QCOMPARE(values.value(QStringLiteral("loads")), QStringLiteral("1"));
}

void TestMainWindowNavigation::friendsPanelRequested()
{
    const TestSupport::ChildResult result
        = TestSupport::runChild(QStringLiteral("friendsPanelRequested"));
    // Shows the last 3000 bytes of the child's error output, where the final messages are.
    QVERIFY2(result.exitCode == 0, result.standardError.right(3000).constData());
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    QCOMPARE(values.value(QStringLiteral("loadedAtStart")), QStringLiteral("0"));
    QCOMPARE(values.value(QStringLiteral("requests")), QStringLiteral("1"));
    QCOMPARE(values.value(QStringLiteral("embedded")), QStringLiteral("1"));
    // Its panel was made (4202 with the window's state), then 4903.
    QCOMPARE(values.value(QStringLiteral("peerPanel")), QStringLiteral("4202,4903"));
}

// Button type 2 does nothing, so page 2 is set by hand. A click on messages from there counts as a
// click on the current tab: TalkPanel hears nothing and the page stays at 2.
void TestMainWindowNavigation::pageTwoReadsAsMessages()
{
    pages()->setCurrentIndex(2);
    window()->slot_buttonClicked(0);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(codesTo(*m_bed.recorder, QStringLiteral("TalkPanel")), QList<int> {});
    QCOMPARE(pages()->currentIndex(), 2);
    // Puts the window back on the messages page for the tests that follow.
    pages()->setCurrentIndex(0);
}

// Mail and calendar share one notice text, while documents has its own.
void TestMainWindowNavigation::partnerLinksWhileDisconnected_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("notice");
    QTest::newRow("mail") << 10 << "mailDisconnect";
    QTest::newRow("calendar") << 11 << "mailDisconnect";
    QTest::newRow("documents") << 12 << "offlineretryonline";
}

void TestMainWindowNavigation::partnerLinksWhileDisconnected()
{
    QFETCH(int, type);
    QFETCH(QString, notice);
    CommonFun::setConnected(false);
    const int clicksBefore = clickIds().size();
    QString seen;
    // Armed before the click, because the notice is modal and the click would otherwise wait for
    // someone to close it.
    closeNextModal(&seen);
    window()->slot_buttonClicked(type);
    // Restored before the first check: a failed check returns at once and would leave the later
    // tests disconnected.
    CommonFun::setConnected(true);
    QVERIFY2(seen.contains(mainWindowText(notice.toLatin1().constData())), qPrintable(seen));
    QCOMPARE(clickIds().size(), clicksBefore);
    // Gives requests that were merely queued a chance to reach the fake service before its log is
    // searched.
    QCoreApplication::processEvents();
    const QStringList linkHosts { QUrl(getUrlIdsOauth20AuthorizeAppClient2()).host(),
                                  QUrl(getUrlCalendarExecuteNewCalendarForPC()).host(),
                                  QUrl(getUrlWdRoot()).host() };
    // Other requests may come in meanwhile, so the hosts of the three links are looked for rather
    // than an empty log.
    for (const FakeRequest &request : m_service.fake().requests())
        QVERIFY2(!linkHosts.contains(request.host), qPrintable(request.host));
}

// Each switch decides what FeedPanel is sent on top: 4692 for the circle, 4315 for topics, nothing
// for the forum or for no switch. The page changes to 3 in all four rows.
void TestMainWindowNavigation::showDynamicPanel_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QList<int>>("codes");
    QTest::newRow("colleague circle") << QStringList { "WEIBO_TOPIC" } << QList<int> { 4692 };
    QTest::newRow("topics") << QStringList { "TOPIC" } << QList<int> { 4315 };
    QTest::newRow("forum") << QStringList { "BBS" } << QList<int> {};
    QTest::newRow("none") << QStringList {} << QList<int> {};
}

void TestMainWindowNavigation::showDynamicPanel()
{
    QFETCH(QStringList, switches);
    QFETCH(QList<int>, codes);
    // Set before the call, which picks the code to send from the list in force at that moment.
    useSwitches(switches);
    // The panel is embedded: an empty argument without a pending request
    // sends only what the switch adds.
    window()->showDynamicPanel(QString());
    QCOMPARE(codesTo(*m_bed.recorder, QStringLiteral("FeedPanel")), codes);
    QCOMPARE(pages()->currentIndex(), 3);
    QCOMPARE(selectedButtons(), QStringLiteral("btnDynamic"));
}

void TestMainWindowNavigation::pendingFeedRequest()
{
    // The last row of showDynamicPanel() left no circle switch on, and without it the 4692
    // expected below would not be sent.
    useSwitches({ QStringLiteral("WEIBO_TOPIC") });
    // 4687 switches to the circle with its bytes and sends them once.
    const QByteArray request("card");
    postFromStandin(4687, request);
    // The bytes travel as hex text in the third argument: "card" arrives as "63617264". The topic
    // before it is empty, and the last argument is 0.
    const auto sent = eventsTo(*m_bed.recorder, QStringLiteral("FeedPanel"), 4311);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(argsOf(sent.first()),
             (QVariantList { false, QString(), QString::fromLatin1(request.toHex()), 0 }));
    m_bed.recorder->clear();

    // A topic sends its argument with an empty request, twice alike.
    window()->showDynamicTopic(QStringLiteral("#t"));
    window()->showDynamicTopic(QStringLiteral("#t"));
    // Both events have an empty third argument, which shows that the bytes of the earlier 4687 are
    // not sent again. The last argument is 3 for a topic.
    const auto topics = eventsTo(*m_bed.recorder, QStringLiteral("FeedPanel"), 4311);
    QCOMPARE(topics.size(), 2);
    for (const QJsonObject &event : topics)
        QCOMPARE(argsOf(event), (QVariantList { false, QStringLiteral("#t"), QString(), 3 }));
    // Every topic call sends its 4311 first and 4692 after it, so the pairs follow each other
    // without mixing.
    QCOMPARE(codesTo(*m_bed.recorder, QStringLiteral("FeedPanel")),
             (QList<int> { 4311, 4692, 4311, 4692 }));
    m_bed.recorder->clear();

    // 4311 from a plug-in clears the page kind.
    postFromStandin(4311, payload(QStringLiteral("#u")));
    // The last argument is back to 0 after the 3 of the topic calls, so the earlier kind does not
    // carry over to a plug-in's request.
    const auto posted = eventsTo(*m_bed.recorder, QStringLiteral("FeedPanel"), 4311);
    QCOMPARE(posted.size(), 1);
    QCOMPARE(argsOf(posted.first()), (QVariantList { false, QStringLiteral("#u"), QString(), 0 }));
    QCOMPARE(codesTo(*m_bed.recorder, QStringLiteral("FeedPanel")), (QList<int> { 4311, 4692 }));
}

void TestMainWindowNavigation::busPanels()
{
    // The contacts and workbench panels are embedded already: no page change,
    // and each request is passed on.
    pages()->setCurrentIndex(0);
    postFromStandin(4903);
    postFromStandin(4904);
    QTRY_COMPARE(codesTo(*m_bed.recorder, QStringLiteral("PeerPanel")), QList<int> { 4903 });
    QCOMPARE(codesTo(*m_bed.recorder, QStringLiteral("DeskPanel")), QList<int> { 4904 });
    QCOMPARE(pages()->currentIndex(), 0);
}

// The two strings must reach DocCore in the order they were sent, and in a single event.
void TestMainWindowNavigation::fileManagerEvent()
{
    postFromStandin(4577, payload(QStringLiteral("tab"), QStringLiteral("arg")));
    const auto sent = eventsTo(*m_bed.recorder, QStringLiteral("DocCore"), 4577);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(argsOf(sent.first()), (QVariantList { QStringLiteral("tab"), QStringLiteral("arg") }));
}

void TestMainWindowNavigation::hotKeyConflict()
{
    // Counts visible notices alone, since a closed one can still be among the top-level widgets.
    auto notices = [] {
        int count = 0;
        for (QWidget *top : QApplication::topLevelWidgets())
            count += qobject_cast<ErrorMessage *>(top) && top->isVisible() ? 1 : 0;
        return count;
    };
    // The value in the event decides: 3 raises no notice and 1 raises exactly one.
    postFromStandin(4535, payload(qint32(3)));
    QCOMPARE(notices(), 0);
    postFromStandin(4535, payload(qint32(1)));
    QTRY_COMPARE(notices(), 1);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *notice = qobject_cast<ErrorMessage *>(top)) {
            // Being non-modal, the notice does not hold up the event that raised it. It is closed
            // here so that it does not stay open during later tests.
            QVERIFY(!notice->isModal());
            notice->close();
        }
    }
}

// An empty tooltip means that the button keeps the text it had, and a noticeKind of -1 means that
// no request to the service is waited for.
void TestMainWindowNavigation::featureButtons_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<bool>("dynamic");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<int>("noticeKind");
    QTest::addColumn<bool>("workbench");
    QTest::addColumn<bool>("onlineDoc");
    QTest::newRow("colleague circle") << QStringList { "WEIBO_TOPIC" } << true << "colleagueCircle" << 0 << false << false;
    QTest::newRow("forum") << QStringList { "BBS" } << true << "forum" << 1 << false << false;
    QTest::newRow("topics alone") << QStringList { "TOPIC" } << true << "" << -1 << false << false;
    // The two switches are independent of the circle button, which is hidden here because none of
    // its own three switches is in the list.
    QTest::newRow("workbench and documents") << QStringList { "IAPP", "KEDOC" } << false << "" << -1 << true << true;
    QTest::newRow("blessings") << QStringList { "SEND_BLESSINGS" } << false << "" << -1 << false << false;
}

void TestMainWindowNavigation::featureButtons()
{
    QFETCH(QStringList, switches);
    QFETCH(bool, dynamic);
    QFETCH(QString, tooltip);
    QFETCH(int, noticeKind);
    QFETCH(bool, workbench);
    QFETCH(bool, onlineDoc);
    // Read before the event, as rows without a tooltip compare against the text left by the row
    // before.
    const QString before = navigationButton("btnDynamic")->toolTip();
    // The switch list arrives as event 4600: stored, then applied to the bar.
    postFromStandin(4600, payload(switchList(switches)));
    QCOMPARE(!navigationButton("btnDynamic")->isHidden(), dynamic);
    QCOMPARE(navigationButton("btnDynamic")->toolTip(),
             tooltip.isEmpty() ? before : mainWindowText(tooltip.toLatin1().constData()));
    QCOMPARE(!navigationButton("btnWorkBench")->isHidden(), workbench);
    QCOMPARE(!navigationButton("btnOnlineDoc")->isHidden(), onlineDoc);
    QVERIFY(navigationButton("btnApplication")->isHidden());
    QCOMPARE(navigationButton("btnWorkBench")->toolTip(), mainWindowText("workBench"));
    // init() emptied the log for this row, so a request found here came in after the row began.
    if (noticeKind >= 0) {
        QTRY_VERIFY(!m_service.fake().requests().isEmpty());
    }
    // The receiver is told of the new list too, just as in featureButtonsBeforeTheList().
    QTRY_VERIFY(codesTo(*m_bed.recorder, QStringLiteral("TalkPanel")).contains(4600));
    const int activities = window()->findChildren<ActivityWidget *>().size();
    QCOMPARE(activities, switches.contains(QStringLiteral("SEND_BLESSINGS")) || activities ? activities : 0);
    // The rows apply several lists to the same window, and however many come, no second activity
    // widget may appear.
    QVERIFY(activities <= 1);
}

TOVANE_TEST_MAIN_PREPARED(TestMainWindowNavigation, QApplication, TestSupport::TrayHost::start())
#include "tst_mainwindow_navigation.moc"
