// The main menu behind "more": which items it is built with, where it opens,
// how a later account list changes it, and what each item does.
#include "busrecorder.h"
#include "appcenter/chttpgetthirdpartyreallink.h"
#include "changemulticompany.h"
#include "childprocess.h"
#include "cmenuex.h"
#include "constants/endpointregistry.h"
#include "core/commonfun.h"
#include "fakeservice.h"
#include "mainwindowtestkit.h"
#include "modalanswerer.h"
#include "operationstestkit.h"
#include "pluginmanager.h"
#include "recordinglauncher.h"
#include "records/contacts/multiplevcard.h"
#include "settings/userconfig.h"
#include "standinbed.h"
#include "testmain.h"
#include "trayhost.h"
#include "windowplacementcheck.h"
#include "window/cmainwindownew.h"

#include <QAction>
#include <QApplication>
#include <QStackedWidget>
#include <QTimer>

using namespace MainWindowTestKit;
using namespace OperationsTestKit;

namespace {

// Makes accounts that differ by company code alone: a count of 2 gives c0 and c1, and 0 hands over
// an empty list. The menu does not see this until it is next opened.
void useAccounts(int count)
{
    QList<MULTIPLEVCARD> accounts;
    for (int i = 0; i < count; ++i) {
        MULTIPLEVCARD account;
        account.companyCode = QStringLiteral("c%1").arg(i);
        accounts.append(account);
    }
    CommonFun::setMultipleVcardList(accounts);
}

// One reading of the menu. Empty items means no popup was caught, which openMenu() takes as the
// sign to click again.
struct MenuSeen
{
    QStringList items; // the visible actions' texts, "|" for a separator
    bool redPoint = false; // a red dot on the settings item's row
    // A popup is a top-level window, so its pos() is in screen coordinates and can be compared
    // with a mapToGlobal() result.
    QPoint at;
};

// Whether the menu, as it shows now, has red pixels on the action's row.
bool redDotOnRow(QMenu *menu, QAction *action)
{
    // grab() renders the widget itself rather than copying the screen, and actionGeometry() is
    // relative to the menu, so at a device pixel ratio of 1 the row's coordinates index straight
    // into the image.
    const QImage image = menu->grab().toImage();
    const QRect row = menu->actionGeometry(action);
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x <= row.right(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // Red must be strong while green and blue stay low: (230, 60, 60) counts, white (255,
            // 255, 255) fails on green, and dark text fails on red.
            if (colour.red() > 200 && colour.green() < 150 && colour.blue() < 150)
                return true;
        }
    }
    return false;
}

// Clicks "more" and reads the menu while it runs, then closes it.
MenuSeen openMenuOnce()
{
    MenuSeen seen;
    QTimer poll;
    // Nothing after the click processes events, so this handler can run only from inside
    // slot_buttonClicked(), while the menu holds it there. The locals it captures by reference
    // outlive it, because poll ends with the function.
    QObject::connect(&poll, &QTimer::timeout, [&seen, &poll] {
        auto *menu = qobject_cast<CMenuEx *>(QApplication::activePopupWidget());
        // The popup may not be up at this tick; the timer keeps running and looks again 20 ms
        // later.
        if (!menu || !menu->isVisible())
            return;
        // Stopped before reading, so that a further tick cannot append the same actions a second
        // time.
        poll.stop();
        for (QAction *action : menu->actions()) {
            // A separator is listed without asking whether it is visible, while a hidden action
            // leaves no text. An item that is merely hidden therefore drops out of the list, but a
            // separator beside it can remain.
            if (action->isSeparator())
                seen.items.append(QStringLiteral("|"));
            else if (action->isVisible())
                seen.items.append(action->text());
            // The dot has to be looked for in this same tick, as the menu is closed at the end of
            // it.
            if (action->text() == mainWindowText("systemSetting"))
                seen.redPoint = redDotOnRow(menu, action);
        }
        seen.at = menu->pos();
        menu->close();
    });
    // The timer must run before the click, since the click does not return until the menu has
    // closed.
    poll.start(20);
    window()->slot_buttonClicked(6);
    return seen;
}

// Without a window manager a popup's pointer grab may fail and close it at
// once; the click is then made again.
MenuSeen openMenu()
{
    MenuSeen seen;
    // Each attempt replaces the last result. After five failures the list is still empty, and the
    // caller's comparison reports it.
    for (int attempt = 0; attempt < 5 && seen.items.isEmpty(); ++attempt)
        seen = openMenuOnce();
    return seen;
}

// Finds an item by its displayed text, so the key goes through the same translation as the menu.
// The actions must exist already, which is why initTestCase() opens the menu once; otherwise the
// result is null.
QAction *action(const char *key)
{
    for (QAction *each : window()->findChildren<QAction *>()) {
        if (each->text() == mainWindowText(key))
            return each;
    }
    return nullptr;
}

// Counts the link resolvers that ended: each answers, then deletes itself.
class ResolverWatch : public QObject
{
public:
    // Installed on the application, it sees the events of other objects too. DeferredDelete
    // arrives before the destructor runs, so the cast still recognises the resolver, and returning
    // false lets the deletion go ahead.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::DeferredDelete
            && qobject_cast<CHttpGetThirdPartyRealLink *>(watched))
            ++ended;
        return false;
    }
    int ended = 0;
};

} // namespace

// A first build in a fresh process: args manager (0/1), accounts, sync-tip seen (0/1).
TOVANE_CHILD_CASE(menuBuild)
{
    // The account flag, the account list and the tip setting are put in place before the window is
    // created, so the first opening of the menu already finds them.
    MainWindowBed bed;
    // Exit code 2 tells the parent that the bed did not start; build() accepts nothing but 0.
    if (!bed.start(QStringLiteral("menu-") + args.join(QLatin1Char('-'))))
        return 2;
    bed.account.loginFlag10 = args.value(0) == QLatin1String("1");
    useAccounts(args.value(1).toInt());
    UserConfig::setRedStarTipSyncLastSessionIsOpened(args.value(2) == QLatin1String("1"));
    CMainWindowNew *main = CMainWindowNew::instance();
    main->show();
    QTest::qWaitForWindowExposed(main);
    const MenuSeen seen = openMenu();
    QWidget *more = main->findChild<QWidget *>(QStringLiteral("btnSetting"));
    QWidget *title = main->findChild<QWidget *>(QStringLiteral("titleWidget"));
    QWidget *central = main->findChild<QWidget *>(QStringLiteral("centralWidget"));
    // mapToParent() adds a widget's own position, so the chain sums the offsets of the central
    // widget, the title and the button. With the three nested, that is the button's top left
    // corner in the window, which is then turned into screen coordinates.
    const QPoint reference = main->mapToGlobal(more->mapToParent(title->mapToParent(central->pos())));
    std::printf("items=%s\n", qPrintable(seen.items.join(QLatin1Char(','))));
    std::printf("redPoint=%d\n", int(seen.redPoint));
    std::printf("offset=%d,%d\n", seen.at.x() - reference.x(), seen.at.y() - reference.y());
    // Flushed before the bed stops, so the readings are out even if the shutdown goes wrong.
    std::fflush(stdout);
    bed.stop();
    return 0;
}

// Built with `args`[0] accounts, opened again with `args`[1].
TOVANE_CHILD_CASE(menuAccountsChange)
{
    MainWindowBed bed;
    if (!bed.start(QStringLiteral("menuchange-") + args.join(QLatin1Char('-'))))
        return 2;
    useAccounts(args.value(0).toInt());
    CMainWindowNew *main = CMainWindowNew::instance();
    main->show();
    // The first opening builds the menu for the starting number of accounts. Its reading is
    // dropped, as the one after the change is what counts.
    openMenu();
    useAccounts(args.value(1).toInt());
    const MenuSeen seen = openMenu();
    std::printf("items=%s\n", qPrintable(seen.items.join(QLatin1Char(','))));
    std::fflush(stdout);
    bed.stop();
    return 0;
}

// Tests that depend on how the menu is first built run in child processes, because a process keeps
// the menu it has built. The item tests share one window and one menu here, prepared by
// initTestCase().
class TestMainWindowMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void build_data();
    void build();
    void accountsChange_data();
    void accountsChange();
    void items_data();
    void items();
    void enterpriseManagement_data();
    void enterpriseManagement();

private:
    MainWindowBed m_bed;
    Service m_service;
    RecordingLauncher m_launcher;
    ModalAnswerer m_answerer;
};

void TestMainWindowMenu::initTestCase()
{
    QVERIFY(m_bed.start(QStringLiteral("menu")));
    QVERIFY(m_service.start(m_bed));
    addOnDemandStandins();
    m_bed.recorder->standInForMain(everyCode());
    // The manager flag and two accounts are needed before the first opening: without them the
    // management and switch items would not be built, and action() could not find them later.
    m_bed.account.loginFlag10 = true;
    useAccounts(2);
    // From here links that would be opened land in m_launcher.urls, where enterpriseManagement()
    // reads them.
    ShellLauncher::setCurrent(&m_launcher);
    window()->show();
    openMenu();
}

// Qt Test calls this before each data row as well, so the recorded events, requests and links
// belong to a single row.
void TestMainWindowMenu::init()
{
    m_bed.recorder->clear();
    m_service.fake().clearLog();
    m_launcher.urls.clear();
}

void TestMainWindowMenu::cleanupTestCase()
{
    // m_launcher is a member of this object, so the pointer to it is withdrawn before the object
    // goes.
    ShellLauncher::setCurrent(nullptr);
    m_bed.stop();
}

void TestMainWindowMenu::build_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("redPoint"); // until the session-sync tip has been seen
    // What every build contains. The separators are entries of their own here but are left out of
    // the count column.
    const QStringList seven { mainWindowText("fileManager"),
                              mainWindowText("msgManager"),
                              "|",
                              mainWindowText("systemSetting"),
                              "|",
                              mainWindowText("databaseRepair"),
                              mainWindowText("uploadLog"),
                              "|",
                              mainWindowText("checkNewVersion"),
                              mainWindowText("mobilelumex") };
    QTest::newRow("7 items, 3 separators") << QStringList { "0", "1", "1" } << seven << 7 << false;
    // No accounts in this row and one in the row before both leave the switch item out; two and
    // three accounts in the later rows bring it in. The third argument is the reverse of redPoint.
    QTest::newRow("8 with management")
        << QStringList { "1", "0", "1" }
        << seven + QStringList { "|", mainWindowText("enterpriseManage") } << 8 << false;
    QTest::newRow("8 with the switch")
        << QStringList { "0", "2", "0" }
        << seven + QStringList { "|", mainWindowText("switchBusinesses") } << 8 << true;
    QTest::newRow("9 items") << QStringList { "1", "3", "0" }
                             << seven
            + QStringList { "|", mainWindowText("enterpriseManage"), "|",
                            mainWindowText("switchBusinesses") }
                             << 9 << true;
}

void TestMainWindowMenu::build()
{
    QFETCH(QStringList, args);
    QFETCH(QStringList, items);
    // The number sets the expected height: 7 items give an offset of 50,-210 and 9 items give
    // 50,-270. Separators do not move the menu.
    QFETCH(int, count);
    QFETCH(bool, redPoint);
    const TestSupport::ChildResult result = TestSupport::runChild(QStringLiteral("menuBuild"), args);
    QCOMPARE(result.exitCode, 0);
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    QCOMPARE(values.value(QStringLiteral("items")), items.join(QLatin1Char(',')));
    QCOMPARE(values.value(QStringLiteral("redPoint")), QString::number(int(redPoint)));
    // 50 to the right of the reference point and 30 per item above it.
    QCOMPARE(values.value(QStringLiteral("offset")), QStringLiteral("50,%1").arg(-30 * count));
}

void TestMainWindowMenu::accountsChange_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("switchShown");
    // The first number is the count at the first opening, the second the count at the next. An
    // item that was not built is not added later, while one that was built can be hidden again.
    QTest::newRow("grows to two: nothing added") << QStringList { "1", "2" } << false;
    QTest::newRow("shrinks below two: hidden") << QStringList { "2", "1" } << false;
    QTest::newRow("stays at two") << QStringList { "2", "3" } << true;
}

void TestMainWindowMenu::accountsChange()
{
    QFETCH(QStringList, args);
    QFETCH(bool, switchShown);
    const TestSupport::ChildResult result
        = TestSupport::runChild(QStringLiteral("menuAccountsChange"), args);
    QCOMPARE(result.exitCode, 0);
    const QString items = TestSupport::parseKeyValueLines(result.standardOutput)
                              .value(QStringLiteral("items"));
    // A search for the item's text in the joined list, so separators play no part in the result.
    QCOMPARE(items.contains(mainWindowText("switchBusinesses")), switchShown);
}

// An empty receiver skips the bus check, leaving the click id as the thing tested. A row with a
// receiver must list at least one code, since items() takes the first one to look up the
// arguments.
void TestMainWindowMenu::items_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("clickId");
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QList<int>>("codes");
    QTest::addColumn<QVariantList>("args");
    QTest::newRow("settings") << "systemSetting" << "2_3_3" << "PrefPanel" << QList<int> { 4306 }
                              << QVariantList { 0 };
    QTest::newRow("file manager") << "fileManager" << "2_3_1" << "DocCore" << QList<int> { 4577 }
                                  << QVariantList { "mucsharefile", "" };
    QTest::newRow("message manager") << "msgManager" << "2_3_2" << "TalkPanel" << QList<int> { 4254 }
                                     << QVariantList { "" };
    QTest::newRow("log upload loads AvCore") << "uploadLog" << "2_3_5" << "AvCore" << QList<int> { 5053 }
                                             << QVariantList {};
    // The checks answer in windows of their own (the answerer closes the notice).
    QTest::newRow("database repair") << "databaseRepair" << "2_3_4" << "" << QList<int> {} << QVariantList {};
    QTest::newRow("version check") << "checkNewVersion" << "2_3_6" << "" << QList<int> {} << QVariantList {};
    // Their windows come with other parts of the program.
    QTest::newRow("mobile app") << "mobilelumex" << "2_3_7" << "" << QList<int> {} << QVariantList {};
    QTest::newRow("enterprise switch") << "switchBusinesses" << "2_3_9" << "" << QList<int> {} << QVariantList {};
}

void TestMainWindowMenu::items()
{
    QFETCH(QString, key);
    QFETCH(QString, clickId);
    QFETCH(QString, receiver);
    QFETCH(QList<int>, codes);
    QFETCH(QVariantList, args);
    QAction *chosen = action(key.toLatin1().constData());
    QVERIFY(chosen);
    // The click ids pile up over the whole run, so the ones from before are cut off; exactly one
    // new id must remain.
    const int before = clickIds().size();
    window()->slot_handleMenu(chosen);
    QCOMPARE(clickIds().mid(before), QStringList { clickId });
    if (!receiver.isEmpty()) {
        // Waits, because delivery may need the event loop. Once the codes match, the event whose
        // arguments are read below is sure to exist.
        QTRY_COMPARE(codesTo(*m_bed.recorder, receiver), codes);
        QCOMPARE(argsOf(eventsTo(*m_bed.recorder, receiver, codes.first()).first()), args);
    }
    if (key == QLatin1String("switchBusinesses")) {
        // The switch-enterprise dialog opens on its list, without a parent.
        ChangeMultiCompany *dialog = nullptr;
        // Having no parent, the dialog cannot be found among the window's children, so the
        // top-level widgets are searched. The cast leaves null behind when nothing matches.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if ((dialog = qobject_cast<ChangeMultiCompany *>(top)))
                break;
        }
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        // An empty string stands for a correct placement relative to the window; otherwise the
        // text describes the fault and shows in the failure.
        QCOMPARE(TestSupport::placementFault(dialog, window()), QString());
        QCOMPARE(dialog->findChild<QStackedWidget *>()->currentWidget()->objectName(),
                 QStringLiteral("companyListPage"));
        // No parent will delete it, and left open it would still be among the top-level widgets
        // for later tests.
        delete dialog;
    }
}

// The target comes from the service's redirect, and just the web schemes may reach the launcher.
// The other two rows expect nothing to be opened.
void TestMainWindowMenu::enterpriseManagement_data()
{
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << QByteArray("https://admin.tovane.test/eadmin-web/") << true;
    QTest::newRow("http") << QByteArray("http://admin.tovane.test/eadmin-web/") << true;
    QTest::newRow("file") << QByteArray("file:///etc") << false;
    QTest::newRow("other scheme") << QByteArray("tovane-run:calc") << false;
}

void TestMainWindowMenu::enterpriseManagement()
{
    QFETCH(QByteArray, location);
    QFETCH(bool, opened);
    const QUrl link(getUrlIdsLoginEadmin2());
    // The fake answers the login link with a redirect, whose Location is the address the resolver
    // hands back.
    m_service.fake().setReply(link.host(), link.path(),
                              FakeReply().setStatus(302).addHeader("Location", location));
    ResolverWatch resolvers;
    // Must be in place before the item is chosen, or a quick resolver could end uncounted.
    QCoreApplication::instance()->installEventFilter(&resolvers);
    window()->slot_handleMenu(action("enterpriseManage"));
    // The window has had the answer once its resolver goes.
    QTRY_COMPARE(resolvers.ended, 1);
    QCoreApplication::instance()->removeEventFilter(&resolvers);
    QCOMPARE(m_service.fake().requests(link.host(), link.path()).size(), 1);
    // An empty list means something here because the resolver has ended; checked earlier, it would
    // match before the answer had arrived.
    QCOMPARE(m_launcher.urls,
             opened ? QList<QUrl> { QUrl(QString::fromLatin1(location)) } : QList<QUrl>());
}

TOVANE_TEST_MAIN_PREPARED(TestMainWindowMenu, QApplication, TestSupport::TrayHost::start())
#include "tst_mainwindow_menu.moc"
