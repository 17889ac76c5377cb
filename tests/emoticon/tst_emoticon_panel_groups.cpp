/*
 * Exercises the panel's custom groups: paging of the group bar, group menus and names, the part of
 * a group that the grid holds, and adding, exporting and importing pictures. All tests share one
 * panel and one CEmoticonManager, so each starts with takeGroups(), which replaces the manager's
 * groups and refreshes the panel; showGroup() then publishes records for a group and makes it the
 * shown one. Adding and importing go on after the call that starts them and keep the panel busy
 * until signal_addEmoticonFinished, so the tests wait for that signal before they look at the
 * result. Scripted closers answer the dialogs.
 */
#include "ciconbuttonex.h"
#include "cmenuex.h"
#include "custom/groupfilelocks.h"
#include "cpushbttonwithmenu.h"
#include "custom/cemoticonmanager.h"
#include "custom/imageexportdialog.h"
#include "dialogcloser.h"
#include "modalanswerer.h"
#include "panel/cimageselect.h"
#include "panel/cimagetable.h"
#include "panel/deleteemogroupwidget.h"
#include "pickertestrig.h"
#include "settings/userconfig.h"
#include "testmain.h"

#include <QAction>
#include <QApplication>
#include <QMutexLocker>
#include <QPointer>
#include <QFileDialog>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTimer>

using namespace PickerTest;

namespace {

const QString kGroupsChat = QStringLiteral("room2@muc.tovane.test");

CImageTable *grid()
{
    return child<CImageTable>("defineTable");
}

// Null for a group without a button on the bar page in view, as the map holds the buttons shown
// now and not all groups.
CPushBttonWithMenu *groupButton(const QString &name)
{
    return static_cast<CPushBttonWithMenu *>(panel()->groupButtons().value(name));
}

// The enabled entries of a group button's menu.
QStringList enabledItems(const QString &group)
{
    QStringList items;
    for (QAction *action : groupButton(group)->findChild<QMenu *>()->actions()) {
        if (action->isEnabled())
            items.append(action->text());
    }
    return items;
}

// The number in the path is the record's index, which lets gridWindow() tell from a cell which
// record it shows.
QList<GIFEMOTICON> pictures(const QString &tag, int count)
{
    QList<GIFEMOTICON> records;
    for (int i = 0; i < count; ++i)
        records.append(record(QStringLiteral("/nowhere/%1/%2.png").arg(tag).arg(i)));
    return records;
}

// The manager's groups become the panel's, shown from the bar's start.
void takeGroups(const QStringList &groups)
{
    CEmoticonManager *manager = CEmoticonManager::instance();
    for (const QString &group : manager->getGroupList())
        manager->deleteGroup(group);
    for (const QString &group : groups)
        manager->createGroup(group);
    // The panel keeps a list of its own, so changes made in the manager need this refresh to reach
    // it.
    panel()->refreshGroups();
    QCOMPARE(panel()->customGroups(), groups);
}

// A group whose records are in the context and counted as loaded, shown.
void showGroup(const QString &group, int records)
{
    publishGroup(group, pictures(group, records));
    panel()->slot_loadedDefineEmo(group);
    QAbstractButton *button = groupButton(group);
    QVERIFY2(button, qPrintable(group));
    if (panel()->currentGroup() == group)
        panel()->clickDefaultSet(); // so the click shows it afresh
    button->click();
    panel()->slot_selfDefineEmo();
    QCOMPARE(panel()->currentGroup(), group);
}

// The grid laid out, then its scroll bar at the bottom as the user drags it.
void scrollToBottom()
{
    grid()->doItemsLayout();
    const int bottom = grid()->verticalScrollBar()->maximum();
    // A bottom of 0 would mean that all rows fit, and the slot would then be told the same value
    // as for the top.
    QVERIFY(bottom > 0);
    panel()->slot_tableViewValueChang(bottom);
}

// The export's progress window, shown while its worker writes the pack.
ImageExportDialog *exportProgress()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<ImageExportDialog *>(window); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Opens the settings menu as "Set_Emo" does and closes it once it shows. The
// menu's own event loop is the first this program runs, with all that waited
// for it: the closing looks again until that menu itself is gone, and a modal
// window come up meanwhile, which would hold the loop for good, is closed and
// named.
void openSettingsMenu()
{
    auto *menu = qobject_cast<QMenu *>(panel()->newGroupAction()->associatedWidgets().value(0));
    QVERIFY(menu);
    QStringList modals;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            modals.append(QString::fromLatin1(modal->metaObject()->className()));
            modal->close();
        } else if (menu->isVisible()) {
            menu->close();
        }
    });
    // Has to start before the menu opens: im_export_menu() returns only once the menu is closed,
    // which is what the timer does.
    closer.start(5);
    panel()->im_export_menu();
    QVERIFY2(modals.isEmpty(), qPrintable(modals.join(QLatin1String(", "))));
}

} // namespace

class TestEmoticonPanelGroups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void groupBarPaging();
    void wideNameShowsNoButton();
    void menuStates();
    void tenGroupsAllowNoMore();
    void newGroupPosition();
    void groupNames_data();
    void groupNames();
    void renamedGroupTakesThePictures();
    void deleteGroups();
    void deleteWhileBusy();
    void gridWindow();
    void otherResultsChangeNothing();
    void importExportAndBusy();

private:
    Rig m_rig;
    QString m_dir;
};

void TestEmoticonPanelGroups::initTestCase()
{
    QString error;
    QVERIFY2(m_rig.start(&error), qPrintable(error));
    m_dir = TestSupport::makeCaseDir(QStringLiteral("groups"));
    panel()->showPanel(kGroupsChat, 0);
    QVERIFY(panel()->isVisible());
    panel()->slot_selfDefineEmo();
    QCOMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), 1);
}

void TestEmoticonPanelGroups::groupBarPaging()
{
    QStringList names;
    // Nine groups and "default" make ten entries, index 0 to 9, so a last index below 9 means that
    // they do not all fit on one page.
    for (int i = 0; i < 9; ++i)
        names.append(QStringLiteral("Group %1").arg(i));
    takeGroups(names);
    const int budget = panel()->groupBarBudget();
    // Widths of the buttons shown so far, spacing included.
    auto span = [&](int from, int to) {
        int sum = 0;
        for (int i = from; i <= to; ++i)
            sum += panel()->groupWidths().value(panel()->allGroups().at(i));
        return sum;
    };
    QCOMPARE(panel()->firstGroupIndex(), 0);
    const int last = panel()->lastGroupIndex();
    QVERIFY(last < 9);
    QVERIFY(span(0, last) <= budget);
    QVERIFY(child("pageDownBtn")->isVisible());
    QVERIFY(!child<CIconButtonEx>("pageUpBtn")->isEnabled());

    panel()->slot_pageDownBtnClicked();
    QCOMPARE(panel()->firstGroupIndex(), last + 1);
    // The width of a name is known only once its button has been shown, so this can be checked
    // after paging down and not before.
    QVERIFY2(span(0, last + 1) > budget, "the first page ends where the next name no longer fits");
    QVERIFY(child<CIconButtonEx>("pageUpBtn")->isEnabled());
    // The page runs from last + 1 to the new last index: with a first page ending at 4 and a
    // second at 9, 9 - 4 gives 5 buttons.
    QCOMPARE(panel()->groupButtons().size(), panel()->lastGroupIndex() - last);

    // Back up: as many of the earlier names as fit.
    const int first = panel()->firstGroupIndex();
    panel()->slot_pageUpBtnClicked();
    const int start = panel()->firstGroupIndex();
    QVERIFY(start < first);
    // Paging down may use the budget exactly, paging up stays below it, hence <= above and < here.
    // The page is as full as it can be when one more name would reach the budget or there is none
    // before it.
    QVERIFY(span(start, first - 1) < budget);
    QVERIFY(start == 0 || span(start - 1, first - 1) >= budget);
}

// A name wider than the bar is given no button at all. The first page ends after "default", and
// the next starts at index 1, the wide group, and stays empty.
void TestEmoticonPanelGroups::wideNameShowsNoButton()
{
    const QString wide(60, QLatin1Char('W'));
    takeGroups({ wide });
    QCOMPARE(panel()->groupButtons().keys(), QStringList { "default" });
    QVERIFY(child("pageDownBtn")->isVisible());
    panel()->slot_pageDownBtnClicked();
    QCOMPARE(panel()->firstGroupIndex(), 1);
    QVERIFY(panel()->groupButtons().isEmpty());
}

void TestEmoticonPanelGroups::menuStates()
{
    takeGroups({ "A", "B", "C" });
    // The entries follow the position: "default" can only add a group, the first custom group
    // cannot move forward, the last cannot move back, and one in between has all six.
    QCOMPARE(enabledItems("default"), QStringList { "addDiscussion" });
    QVERIFY(!enabledItems("A").contains("topPostion"));
    QVERIFY(!enabledItems("A").contains("moveFrontGroup"));
    QVERIFY(enabledItems("A").contains("moveBackGroup"));
    QCOMPARE(enabledItems("B").size(), 6);
    QVERIFY(!enabledItems("C").contains("moveBackGroup"));
    QVERIFY(enabledItems("C").contains("topPostion"));

    // The moves keep the order in the list file.
    panel()->slot_triggerGroupAction("C", "topPostion");
    QCOMPARE(panel()->customGroups(), (QStringList { "C", "A", "B" }));
    panel()->slot_triggerGroupAction("A", "moveBackGroup");
    QCOMPARE(panel()->customGroups(), (QStringList { "C", "B", "A" }));
    panel()->slot_triggerGroupAction("B", "moveFrontGroup");
    QCOMPARE(panel()->customGroups(), (QStringList { "B", "C", "A" }));
    // Reads the list file again, so that the comparison sees the saved order and not the one in
    // memory.
    CEmoticonManager::instance()->readGroupList();
    QCOMPARE(CEmoticonManager::instance()->getGroupList(), (QStringList { "B", "C", "A" }));
}

// The limit of ten counts custom groups and leaves out "default". The action's state is read after
// the settings menu has been opened for the current groups, not straight after takeGroups().
void TestEmoticonPanelGroups::tenGroupsAllowNoMore()
{
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten.append(QString::number(i));
    takeGroups(ten);
    for (QWidget *button : panel()->groupButtons())
        QVERIFY(!enabledItems(static_cast<QAbstractButton *>(button)->text()).contains("addDiscussion"));
    openSettingsMenu();
    QVERIFY(!panel()->newGroupAction()->isEnabled());
    takeGroups({ "A" });
    openSettingsMenu();
    QVERIFY(panel()->newGroupAction()->isEnabled());
}

// The place depends on where the group is added from: the settings menu and the menu of "default"
// put it first, the menu of another group right after that group. From First, A, B the entry on A
// gives First, A, AfterA, B.
void TestEmoticonPanelGroups::newGroupPosition()
{
    takeGroups({ "A", "B" });
    ModalAnswerer answers;
    answers.push(ModalAnswerer::typing("First"));
    panel()->menu_clicked(panel()->newGroupAction());
    QCOMPARE(panel()->customGroups(), (QStringList { "First", "A", "B" }));
    QCOMPARE(panel()->currentGroup(), QStringLiteral("First"));
    QVERIFY(groupButton("First")->isChecked());

    answers.push(ModalAnswerer::typing("AfterA"));
    panel()->slot_triggerGroupAction("A", "addDiscussion");
    QCOMPARE(panel()->customGroups(), (QStringList { "First", "A", "AfterA", "B" }));
    answers.push(ModalAnswerer::typing("Front"));
    panel()->slot_triggerGroupAction("default", "addDiscussion");
    QCOMPARE(panel()->customGroups().first(), QStringLiteral("Front"));
    QCOMPARE(CEmoticonManager::instance()->getGroupList(), panel()->customGroups());
}

// Commas and slashes are taken out before the name is judged, so "a,b" becomes "ab" and "," counts
// as empty. A name in use is refused even for the group that bears it, as in the unchanged rename.
void TestEmoticonPanelGroups::groupNames_data()
{
    QTest::addColumn<QString>("action"); // "new" or "rename"
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("accepted"); // empty: refused, then cancelled
    QTest::addColumn<QString>("refusal");

    QTest::newRow("commas go") << "new" << "a,b" << "ab" << "";
    QTest::newRow("slashes go") << "new" << "a/b" << "ab" << "";
    QTest::newRow("a comma alone is empty") << "new" << "," << "" << "groupNameNoNull";
    QTest::newRow("taken") << "new" << "A" << "" << "groupNameExisted";
    QTest::newRow("the default group") << "new" << "default" << "" << "groupNameExisted";
    QTest::newRow("reserved: the cloud set") << "new" << "cloudImg" << "" << "groupNameExisted";
    QTest::newRow("reserved: the promotion set") << "new" << "prompImg" << "" << "groupNameExisted";
    QTest::newRow("rename, unchanged") << "rename" << "A" << "" << "groupNameExisted";
    QTest::newRow("rename") << "rename" << "A,1" << "A1" << "";
}

void TestEmoticonPanelGroups::groupNames()
{
    QFETCH(QString, action);
    QFETCH(QString, typed);
    QFETCH(QString, accepted);
    QFETCH(QString, refusal);
    takeGroups({ "A", "B" });
    ModalAnswerer answers;
    answers.push(ModalAnswerer::typing(typed));
    // A refused name takes three answers: the typed text, a confirmation of the notice, and a
    // cancel for the name dialog, which is still open. All are queued before the action, which
    // does not return until the dialogs are done.
    if (accepted.isEmpty()) {
        answers.push(&ModalAnswerer::confirm);
        answers.push(&ModalAnswerer::cancel);
    }
    panel()->slot_triggerGroupAction("A", action == QLatin1String("new") ? "addDiscussion" : "renameGroup");
    if (!refusal.isEmpty())
        QVERIFY(answers.showed(refusal));
    if (accepted.isEmpty()) {
        QCOMPARE(panel()->customGroups(), (QStringList { "A", "B" }));
        return;
    }
    const QStringList expected = action == QLatin1String("new") ? QStringList { "A", accepted, "B" }
                                                                : QStringList { accepted, "B" };
    QCOMPARE(panel()->customGroups(), expected);
    QCOMPARE(CEmoticonManager::instance()->getGroupList(), expected);
}

void TestEmoticonPanelGroups::renamedGroupTakesThePictures()
{
    takeGroups({ "A", "B" });
    showGroup("A", 0);
    ModalAnswerer answers;
    answers.push(ModalAnswerer::typing("Renamed"));
    panel()->slot_triggerGroupAction("A", "renameGroup");
    QCOMPARE(panel()->currentGroup(), QStringLiteral("Renamed"));
    QVERIFY(groupButton("Renamed")->isChecked());

    const QString picture = writeSquare(m_dir + "/add/new.png", 14);
    DialogCloser closer([picture](QFileDialog *dialog) { DialogCloser::choose(dialog, picture); });
    // The spy has to exist before the job starts, so that the signal at its end is sure to be
    // caught.
    QSignalSpy finished(CEmoticonManager::instance(), &CEmoticonManager::signal_addEmoticonFinished);
    panel()->AddEmotion();
    QCOMPARE(closer.seen(), 1);
    QVERIFY(panel()->isBusy());
    QVERIFY(finished.wait(10000));
    QVERIFY(!panel()->isBusy());
    const QList<GIFEMOTICON> added = CEmoticonManager::getEmoticonByGroup("Renamed");
    QCOMPARE(added.size(), 1);
    QVERIFY(added.first().imagePath.startsWith(CEmoticonManager::instance()->getGroupDir("Renamed") + "/"));
    QCOMPARE(grid()->itemModel()->rowCount(), 1);
    // The folder is remembered for the next time.
    QCOMPARE(UserConfig::getDefaulOpenPathAddEmotionPath(), m_dir + "/add");
}

void TestEmoticonPanelGroups::deleteGroups()
{
    takeGroups({ "A", "B", "C" });
    publishGroup("C", {});
    // An empty group goes at once, the shown one to the group before it.
    showGroup("B", 0);
    panel()->slot_triggerGroupAction("B", "delGroup");
    QCOMPARE(panel()->customGroups(), (QStringList { "A", "C" }));
    QCOMPARE(panel()->currentGroup(), QStringLiteral("A"));
    QVERIFY(groupButton("A")->isChecked());

    // The first custom group: back to "default".
    panel()->slot_triggerGroupAction("A", "delGroup");
    QCOMPARE(panel()->currentGroup(), QStringLiteral("default"));

    // Another group: the shown one stays.
    takeGroups({ "A", "B", "C" });
    showGroup("C", 0);
    publishGroup("A", {});
    panel()->slot_triggerGroupAction("A", "delGroup");
    QCOMPARE(panel()->currentGroup(), QStringLiteral("C"));
    QVERIFY(groupButton("C") && groupButton("C")->isChecked());

    // A group with pictures asks first.
    publishGroup("B", pictures("B", 2));
    panel()->slot_triggerGroupAction("B", "delGroup");
    QVERIFY(panel()->deleteGroupDialog() && panel()->deleteGroupDialog()->isVisible());
    QCOMPARE(panel()->customGroups(), (QStringList { "B", "C" }));
    // The dialog is closed without a choice and the deleting slot is called by hand, so the test
    // needs no click in the dialog.
    panel()->deleteGroupDialog()->slot_close();
    panel()->slot_delEmoGroup(0, "B", "");
    QCOMPARE(panel()->customGroups(), QStringList { "C" });
}

void TestEmoticonPanelGroups::deleteWhileBusy()
{
    takeGroups({ "A", "B" });
    showGroup("A", 0);
    const QString picture = writeSquare(m_dir + "/busy/one.png", 15);
    DialogCloser closer([picture](QFileDialog *dialog) { DialogCloser::choose(dialog, picture); });
    QSignalSpy finished(CEmoticonManager::instance(), &CEmoticonManager::signal_addEmoticonFinished);
    ModalAnswerer answers;
    {
        // The job waits on its group file until the checks are done.
        QMutexLocker held(GroupFileLocks::lockFor(CEmoticonManager::instance()->getGroupXmlPath("A")));
        panel()->AddEmotion();
        QVERIFY(panel()->isBusy());
        // The job concerns group A, yet deleting B is refused too: a busy panel deletes no group.
        panel()->slot_delEmoGroup(0, "B", "");
        QVERIFY(answers.showed("addEmoFail"));
        panel()->AddEmotion(); // a second add waits too
        QVERIFY(answers.showed("dealEmoWait"));
        // Still one file dialog: the second add is turned away before it asks for a picture.
        QCOMPARE(closer.seen(), 1);
        QCOMPARE(panel()->customGroups(), (QStringList { "A", "B" }));
    }
    // The wait stands outside the block because the lock goes at its end; inside, the job would
    // wait for this thread and this thread for the job. It also keeps the job from running into
    // the next test.
    QVERIFY(finished.wait(10000));
}

// The grid holds a window of the group's records, from windowFirstIndex() up to but not including
// windowEndIndex(). It opens with 24 records at most, grows or moves when the scroll bar reaches
// an end, and stays within 96 cells. With 24 records the window is at the end at once; with 25 one
// record is left, which the first scroll brings in.
void TestEmoticonPanelGroups::gridWindow()
{
    takeGroups({ "W24", "W25", "W200" });
    showGroup("W24", 24);
    QVERIFY(panel()->isAtEnd());
    QCOMPARE(grid()->itemModel()->rowCount(), 24);

    showGroup("W25", 25);
    QVERIFY(!panel()->isAtEnd());
    QCOMPARE(grid()->itemModel()->rowCount(), 24);
    scrollToBottom();
    QVERIFY(panel()->isAtEnd());
    QCOMPARE(grid()->itemModel()->rowCount(), 25);
    QCOMPARE(grid()->itemModel()->item(24)->data(CImageTable::PathRole).toString(),
             QStringLiteral("/nowhere/W25/24.png"));

    showGroup("W200", 200);
    while (!panel()->isAtEnd()) {
        scrollToBottom();
        // A check that fails in scrollToBottom() returns from that helper only. Without this test
        // the window would not move and the loop would never end.
        if (QTest::currentTestFailed())
            return;
        const int cells = grid()->itemModel()->rowCount();
        QVERIFY2(cells <= 96, qPrintable(QString::number(cells)));
        QCOMPARE(cells, panel()->windowEndIndex() - panel()->windowFirstIndex());
    }
    QCOMPARE(panel()->windowEndIndex(), 200);
    QCOMPARE(grid()->itemModel()->item(grid()->itemModel()->rowCount() - 1)->data(CImageTable::PathRole).toString(),
             QStringLiteral("/nowhere/W200/199.png"));

    // Back to the top, 24 at a time; the far end goes beyond 96.
    while (panel()->windowFirstIndex() > 0) {
        // At the end, 200 less at most 96 cells puts the first index at 104 or above. From 104 the
        // steps give 80, 56, 32, 8 and then 0, where qMax() keeps the last one from going below
        // zero.
        const int first = panel()->windowFirstIndex();
        panel()->slot_tableViewValueChang(0);
        QCOMPARE(panel()->windowFirstIndex(), qMax(first - 24, 0));
        QVERIFY(grid()->itemModel()->rowCount() <= 96);
        QCOMPARE(grid()->itemModel()->item(0)->data(CImageTable::PathRole).toString(),
                 QStringLiteral("/nowhere/W200/%1.png").arg(panel()->windowFirstIndex()));
    }
    QVERIFY(!panel()->isAtEnd());
}

// Results reach the panel with a chat and, for added pictures, a group. Those for another chat, or
// for a group not shown, must leave grid, window and page alone; the same batch for the shown chat
// and group adds its two records, 3 + 2 = 5.
void TestEmoticonPanelGroups::otherResultsChangeNothing()
{
    takeGroups({ "S", "T" });
    showGroup("S", 3);
    panel()->slot_loadedDefineEmo("T");
    const QList<GIFEMOTICON> batch = pictures("late", 2);
    panel()->slot_AddEmot("someone@else", "S", batch, 5);
    panel()->slot_AddEmot(kGroupsChat, "T", batch, 2);
    panel()->slot_delemo("someone@else");
    panel()->slot_delAllEmotion("someone@else");
    QCOMPARE(grid()->itemModel()->rowCount(), 3);
    QCOMPARE(panel()->windowEndIndex(), 3);
    QCOMPARE(child<QStackedWidget>("selfDefineStackWidget")->currentIndex(), 0);

    panel()->slot_AddEmot(kGroupsChat, "S", batch, 5);
    QCOMPARE(grid()->itemModel()->rowCount(), 5);
}

void TestEmoticonPanelGroups::importExportAndBusy()
{
    takeGroups({ "P" });
    showGroup("P", 0);
    CEmoticonManager *manager = CEmoticonManager::instance();
    ModalAnswerer answers; // the export refusal and the worker's notices

    // Export of a group without a group file.
    const QString zip = m_dir + "/pack/p.zip";
    QDir().mkpath(m_dir + "/pack");
    {
        DialogCloser closer([zip](QFileDialog *dialog) { DialogCloser::choose(dialog, zip); });
        panel()->menu_clicked(panel()->exportAction());
        QCOMPARE(closer.seen(), 1);
        // The group was only published to the context, so there is no group file to pack. The
        // refusal comes after the file dialog and leaves no pack behind.
        QVERIFY(answers.showed("exportExpressFail"));
        QVERIFY(!QFile::exists(zip));
    }

    // Add one, then export the group and import the pack into another.
    const QString picture = writeSquare(m_dir + "/pack/pic.png", 21);
    // One spy serves the add and the import, since both end with this signal; each wait() waits
    // for a new emission.
    QSignalSpy finished(manager, &CEmoticonManager::signal_addEmoticonFinished);
    {
        DialogCloser closer([picture](QFileDialog *dialog) { DialogCloser::choose(dialog, picture); });
        panel()->menu_clicked(panel()->addPictureAction());
        QVERIFY(finished.wait(10000));
    }
    {
        DialogCloser closer([zip](QFileDialog *dialog) { DialogCloser::choose(dialog, zip); });
        panel()->menu_clicked(panel()->exportAction());
        QCOMPARE(closer.seen(), 1);
        // The pack appears as soon as its writing starts: wait for the export's
        // end (its progress window done), or the groups taken below delete
        // what it still reads, the export fails and removes the pack, and the
        // import's file dialog then asks about a missing file.
        QPointer<ImageExportDialog> progress = exportProgress();
        // A QPointer turns null when the window is deleted, so the wait below ends whether the
        // window is hidden or destroyed.
        QVERIFY(progress);
        QTRY_VERIFY_WITH_TIMEOUT(!progress || !progress->isVisible(), 20000);
        QVERIFY(QFile::exists(zip));
    }
    // This deletes P with its picture and makes it anew, so what Q receives can only have come out
    // of the pack.
    takeGroups({ "P", "Q" });
    showGroup("Q", 0);
    {
        DialogCloser closer([zip](QFileDialog *dialog) { DialogCloser::choose(dialog, zip); });
        panel()->menu_clicked(panel()->importAction());
        QCOMPARE(closer.seen(), 1);
        QVERIFY(panel()->isBusy());
        QVERIFY(!grid()->isMenuEnabled());
        QVERIFY(finished.wait(20000));
    }
    QVERIFY(!panel()->isBusy());
    QVERIFY(grid()->isMenuEnabled());
    QCOMPARE(CEmoticonManager::getEmoticonByGroup("Q").size(), 1);
}

TOVANE_TEST_MAIN(TestEmoticonPanelGroups, QApplication)
#include "tst_emoticon_panel_groups.moc"
