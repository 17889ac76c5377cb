// The custom section of the emoticon panel: the group bar with its paging and
// menus, the sliding window of the custom grid, and adding, importing and
// exporting pictures through the emoticon manager.
#include "panel/cimageselect.h"
#include "ui_cimageselect.h"

#include "cmenuex.h"
#include "constants/windowconstants.h"
#include "core/commonfun.h"
#include "custom/cemoticonmanager.h"
#include "custom/emoticonlog.h"
#include "custom/loademotionthread.h"
#include "errormessage.h"
#include "panel/addfolderhistory.h"
#include "panel/cimagetable.h"
#include "panel/deleteemogroupwidget.h"
#include "panel/groupnameprompt.h"
#include "records/account/sysuidata.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QScrollBar>

#define CUSTOM_LOG(level) EMOTICON_LOG("CImageSelect", (level))

namespace {

// The limit is kept by disabling the menu entries, not by addGroup, so another caller of addGroup
// needs its own test. The tests compare for equality, which works as groups are added one at a
// time.
const int kMaxCustomGroups = 10;
// Number of records added by one scroll step, and the size of the first fill.
const int kBatch = 24;
// Number of rows the grid may keep after scrolling, four batches. Rows beyond it are dropped at
// the opposite end.
const int kWindow = 96;

// Sets whose translated keys no custom group may take.
const char *const kReservedKeys[] = { "lumexemotion",     "dragonballemotion", "mavroemotion",
                                      "lionarriveemotion", "pelemojiemotion",   "cloudImg",
                                      "prompImg" };

// A free function, so the title is translated explicitly in the context of CImageSelect.
void showNotice(const QString &text)
{
    ErrorMessage notice(QString(), QStringLiteral("确定"), nullptr);
    notice.showMessage(CImageSelect::tr("tip"), text);
}

} // namespace

void CImageSelect::initGroups()
{
    // Remembered separately because retranslateDefaultGroupButton has to find the button by its
    // old text.
    m_defaultGroupName = QObject::tr("default");
    m_fixedGroups = QStringList { QObject::tr("default") };
    m_customGroups = CEmoticonManager::instance()->getGroupList();
    rebuildAllGroups();
}

void CImageSelect::rebuildAllGroups()
{
    // Fixed groups come first; showGroupButtons and deleteGroup rely on this when they turn custom
    // indexes into rows.
    m_allGroups = m_fixedGroups + m_customGroups;
}

int CImageSelect::groupBarBudget() const
{
    // The wrap's width is fixed; before the panel is first laid out its
    // geometry does not show it yet.
    return ui->groupWrapWidget->minimumWidth() - 2;
}

int CImageSelect::groupTextWidth(const QWidget *button, const QString &name) const
{
    QFont measuring = button->font();
    measuring.setWeight(CommonFun::scaleByDpi(12));
    return QFontMetrics(measuring).horizontalAdvance(name);
}

CPushBttonWithMenu *CImageSelect::makeGroupButton(const QString &name) const
{
    // The panel becomes the parent and so owns the button; the const_cast is needed because this
    // method is const. The skin colours are read once, so a button keeps them until it is styled
    // again or rebuilt.
    auto *button = new CPushBttonWithMenu(const_cast<CImageSelect *>(this));
    button->setText(name);
    button->setCheckable(true);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setRightClickMenu(true);
    const SysUIData skin = CommonFun::getCurrentSkin();
    button->setStyleSheet(CommonFun::scaleStyleSheetByDpi(
        CImageSelectConstants::TEXT_TAB_STYLE.arg(skin.color54, skin.color53)));
    return button;
}

// m_groupWidths is left alone here, since slot_pageUpBtnClicked and pageStartOf need the widths of
// groups that are no longer shown.
void CImageSelect::clearGroupButtons()
{
    for (QWidget *button : qAsConst(m_groupButtons)) {
        ui->groupWidgetLayout->removeWidget(button);
        button->close();
        // Deletion waits for the event loop because a rebuild can be started by a signal of one of
        // these very buttons, such as its menu action. Deleting it here would destroy the sender
        // while it is still emitting.
        button->deleteLater();
    }
    m_groupBarUsed = 0;
    m_groupButtons.clear();
}

void CImageSelect::uncheckGroupButtons()
{
    // The cast holds because showGroupButtons stores CPushBttonWithMenu objects, which are
    // abstract buttons, in this map.
    for (QWidget *button : qAsConst(m_groupButtons))
        static_cast<QAbstractButton *>(button)->setChecked(false);
}

// Fills one page of the bar, adding buttons from row first until the next one would exceed the
// budget. Callers that change the group list rebuild m_allGroups beforehand, as the menu limits
// and page arrows are worked out from it.
void CImageSelect::showGroupButtons(int first, const QStringList &groups)
{
    // Turning back from row 0 would ask for row -1, which is taken as 0.
    m_firstGroupIndex = first < 0 ? 0 : first;
    clearGroupButtons();
    const int budget = groupBarBudget();
    for (int row = m_firstGroupIndex; row < groups.size(); ++row) {
        const QString &name = groups.at(row);
        CPushBttonWithMenu *button = makeGroupButton(name);
        button->setFixedSize(CommonFun::scaleByDpi(groupTextWidth(button, name) + 5),
                             CommonFun::scaleByDpi(30));
        // The spacing of the layout is counted with each button, so the sum can be compared
        // directly with the budget.
        const int counted = button->width() + CommonFun::scaleByDpi(10);
        // With a budget of 300 and counted widths of 90, three buttons make 270 and the fourth
        // would make 360, so it is dropped. It can be deleted at once because it is not in the
        // layout and has no signals connected yet.
        if (m_groupBarUsed + counted > budget) {
            button->close();
            delete button;
            break;
        }
        m_lastGroupIndex = row;
        m_groupBarUsed += counted;
        // A width is known only once its group has fitted on a page; until then the paging methods
        // count that group as 0.
        m_groupWidths.insert(name, counted);
        ui->groupWidgetLayout->addWidget(button, 0, Qt::AlignLeft);
        m_groupButtons.insert(name, button);
        // The entries are later recognised by their translated text, so slot_triggerGroupAction
        // has to use the same keys.
        for (const char *item : { "addDiscussion", "renameGroup", "delGroup", "topPostion",
                                  "moveFrontGroup", "moveBackGroup" })
            button->addMenuAction(tr(item));
        connect(button, &QAbstractButton::clicked, this, &CImageSelect::slot_groupBtnClicked);
        connect(button, &CPushBttonWithMenu::signal_triggerAction, this,
                &CImageSelect::slot_triggerGroupAction);

        // Restores the selection after a rebuild. The old checked button may still exist, as its
        // deletion is deferred, so it is unchecked before the pointer moves on. The grid is
        // refilled as well and returns to the top of the group.
        if (m_currentGroup == name) {
            if (m_checkedButton)
                m_checkedButton->setChecked(false);
            m_checkedButton = button;
            button->setChecked(true);
            showEmoticonByGroup(m_currentGroup);
        }

        // Row 0 is the default group: it keeps its place and name and cannot be deleted, but a new
        // group can still be added after it.
        if (row == 0) {
            for (const char *item :
                 { "topPostion", "moveFrontGroup", "renameGroup", "moveBackGroup", "delGroup" })
                button->setActionEnabled(tr(item), false);
        }
        // The first custom group has only fixed groups before it, so it cannot move further
        // forward. With one fixed group this is row 1.
        if (row == m_fixedGroups.size()) {
            button->setActionEnabled(tr("topPostion"), false);
            button->setActionEnabled(tr("moveFrontGroup"), false);
        }
        // The last group has nothing behind it to change places with.
        if (row == m_allGroups.size() - 1)
            button->setActionEnabled(tr("moveBackGroup"), false);
        button->setActionEnabled(tr("addDiscussion"), m_customGroups.size() != kMaxCustomGroups);
    }
    ui->pageUpBtn->setEnabled(m_firstGroupIndex != 0);
    // With 8 groups and last row 4, 8 > 5 leaves paging down enabled; with last row 7, 8 > 8 is
    // false.
    ui->pageDownBtn->setEnabled(m_allGroups.size() > m_lastGroupIndex + 1);
    // Both arrows appear as soon as one is usable, so the bar shows either a pair or none.
    const bool paging = ui->pageUpBtn->isEnabled() || ui->pageDownBtn->isEnabled();
    ui->pageUpBtn->setVisible(paging);
    ui->pageDownBtn->setVisible(paging);
}

void CImageSelect::slot_pageDownBtnClicked()
{
    showGroupButtons(m_lastGroupIndex + 1);
}

// Walks back from the row before the page, adding up known widths until the budget is reached.
// With a budget of 300, widths of 90 and first row 6, rows 5, 4 and 3 make 270 and row 2 would
// make 360, so the new page starts at 3.
void CImageSelect::slot_pageUpBtnClicked()
{
    const int budget = groupBarBudget();
    // Preset to the previous row, so that the bar moves back even if that one group fills the
    // whole budget.
    int start = m_firstGroupIndex - 1;
    int sum = 0;
    for (int n = m_firstGroupIndex - 1; n >= 0; --n) {
        sum += m_groupWidths.value(m_allGroups.at(n), 0);
        if (sum >= budget)
            break;
        start = n;
    }
    showGroupButtons(start);
}

// Replays the paging from row 0. With a budget of 300 and widths of 90, rows 0 to 2 make 270 and
// row 3 starts a new page with a sum of 90, so target 4 gives 3. A target of -1 never enters the
// loop and gives 0.
int CImageSelect::pageStartOf(int target) const
{
    const int budget = groupBarBudget();
    int pageStart = 0;
    int sum = 0;
    for (int index = 0; index < m_allGroups.size() && index <= target; ++index) {
        const int width = m_groupWidths.value(m_allGroups.at(index), 0);
        sum += width;
        if (sum > budget) {
            pageStart = index;
            sum = width;
        }
    }
    return pageStart;
}

void CImageSelect::clickCustomGroupButton(const QString &name)
{
    // A name without a button on the shown page yields null, and the call does nothing.
    if (auto *button = qobject_cast<QAbstractButton *>(m_groupButtons.value(name)))
        button->click();
}

void CImageSelect::slot_selfDefineEmo()
{
    ui->stackedWidget->setCurrentIndex(1);
    ui->btnDefine->setText(QString(QChar(0xF685)));
    ui->btnDefine->setChecked(true);
    // The first visit clicks the default group, which goes through slot_groupBtnClicked as a
    // user's click would. Later visits return to the group last asked for, provided its button is
    // on the shown page.
    if (!m_customOpened) {
        if (m_groupButtons.contains(QObject::tr("default")))
            clickCustomGroupButton(QObject::tr("default"));
        m_customOpened = true;
        // slot_loadedDefineEmo enables the button again when the requested group has loaded.
        ui->Set_Emo->setEnabled(false);
    } else if (!m_requestedGroup.isEmpty() && m_groupButtons.contains(m_requestedGroup)) {
        clickCustomGroupButton(m_requestedGroup);
    }
}

void CImageSelect::appendRecords(const QList<GIFEMOTICON> &list, int from, int count)
{
    // Both count and the list's end bound the loop. The start is passed by value, so a caller may
    // hand in m_endIndex although the loop advances it.
    for (int i = from; i < from + count && i < list.size(); ++i) {
        ui->defineTable->addEmoticon(list.at(i), true);
        ++m_endIndex;
    }
}

void CImageSelect::insertRecordsAbove(const QList<GIFEMOTICON> &list)
{
    // From m_firstIndex 30 this stops at 6 and takes in 24 records; from 10 it stops at 0 and
    // takes in ten.
    const int stop = qMax(m_firstIndex - kBatch, 0);
    // Runs backwards because each record goes in at the top: the last one inserted has the lowest
    // index, which leaves the rows in list order.
    for (int i = m_firstIndex - 1; i >= stop; --i) {
        if (i < list.size())
            ui->defineTable->addEmoticon(list.at(i), false);
        --m_firstIndex;
    }
}

// Works in two passes for a group not yet loaded: the first shows the loading page and starts the
// loader, the second comes from slot_loadedDefineEmo and fills the grid. A loaded group is filled
// straight away.
void CImageSelect::showEmoticonByGroup(const QString &group)
{
    CUSTOM_LOG(2) << "entry fun CImageSelect::showEmoticonByGroup(),group=" << group;
    if (m_loadedGroups.contains(group)) {
        const QList<GIFEMOTICON> list = CEmoticonManager::getEmoticonByGroup(group);
        m_requestedGroup = group;
        // Reset before the grid is cleared and scrolled, so that a scroll notice for position 0
        // finds m_firstIndex at 0 and inserts nothing above.
        m_endIndex = m_firstIndex = 0;
        ui->defineTable->clearData();
        ui->defineTable->verticalScrollBar()->setValue(0);
        ui->defineTable->setGroupName(group);
        if (!list.isEmpty()) {
            ui->selfDefineStackWidget->setCurrentIndex(0);
            // A group of 24 records is shown whole and is at its end; of 25 records the first 24
            // are shown and the last waits for a scroll.
            m_atEnd = list.size() <= kBatch;
            appendRecords(list, 0, m_atEnd ? list.size() : kBatch);
        } else {
            ui->selfDefineStackWidget->setCurrentIndex(1);
            // Page 1 serves both as the loading page and as the page of an empty group; which
            // button is visible tells them apart.
            ui->loadBtn->hide();
            ui->addButton->show();
        }
        CUSTOM_LOG(2) << "exit fun CImageSelect::showEmoticonByGroup(),group=" << group;
        return;
    }
    // Set before the loader starts, since slot_loadedDefineEmo compares the finished group with
    // it.
    m_requestedGroup = group;
    ui->loadBtn->show();
    ui->addButton->hide();
    ui->selfDefineStackWidget->setCurrentIndex(1);
    m_requestedGroupLoaded = false;
    auto *loader = new LoadEmotionThread(CommonFun::getCurrentUserId());
    connect(loader, &LoadEmotionThread::signal_defineEmoLoadedFinish, this,
            &CImageSelect::slot_loadedDefineEmo);
    loader->loadDefineEmo(group);
}

void CImageSelect::slot_loadedDefineEmo(QString group)
{
    // Has to come before showEmoticonByGroup, which would otherwise find the group not loaded and
    // start another load.
    m_loadedGroups.append(group);
    // If the user has gone on to another group meanwhile, this one is only remembered and its next
    // opening needs no load.
    if (!m_requestedGroupLoaded && group == m_requestedGroup) {
        m_requestedGroupLoaded = true;
        showEmoticonByGroup(m_requestedGroup);
        ui->Set_Emo->setEnabled(true);
    }
}

void CImageSelect::setIndex()
{
    ui->selfDefineStackWidget->setCurrentIndex(
        CEmoticonManager::getEmoticonByGroup(m_currentGroup).isEmpty() ? 1 : 0);
}

// Moves the slice of records in the grid. Reaching the top takes in a batch above and trims the
// bottom; reaching the bottom takes in a batch below and trims the top. The grid thus stays near
// kWindow rows however large the group is.
void CImageSelect::slot_tableViewValueChang(int nValue)
{
    CUSTOM_LOG(2) << "entry fun CImageSelect::slot_tableViewValueChang(int nValue)";
    const QList<GIFEMOTICON> list = CEmoticonManager::getEmoticonByGroup(m_currentGroup);
    if (list.isEmpty())
        return;
    QScrollBar *bar = ui->defineTable->verticalScrollBar();
    // With records 24 to 119 in the grid, the batch above makes it 0 to 119, which is 24 rows too
    // many. The last 24 go and m_endIndex falls from 120 to 96.
    if (nValue == 0 && m_firstIndex > 0) {
        insertRecordsAbove(list);
        const int excess = m_endIndex - m_firstIndex - kWindow;
        if (excess > 0) {
            ui->defineTable->removeRows(false, excess);
            m_endIndex -= excess;
            // The trimmed records now lie below the slice, so scrolling down has to load again.
            m_atEnd = false;
        }
        // Moves the bar off 0, so that scrolling up to the top again is a change of value and can
        // bring in the next batch.
        bar->setValue(CommonFun::scaleByDpi(20));
    }
    if (!m_atEnd && nValue == bar->maximum()) {
        int count = list.size() - m_endIndex;
        // With 24 or fewer records left this is the last batch. Of 200 records, m_endIndex 96
        // leaves 104, so 24 are added; m_endIndex 192 leaves 8, and these end the group.
        if (count < kBatch + 1)
            m_atEnd = true;
        else
            count = kBatch;
        appendRecords(list, m_endIndex, count);
        // From 0 to 96, a further batch gives 120 rows, so the top 24 go and m_firstIndex becomes
        // 24. Row removal and index have to change together, or the indexes no longer match the
        // grid.
        if (m_endIndex - m_firstIndex > kWindow) {
            ui->defineTable->removeRows(true, kBatch);
            m_firstIndex += kBatch;
        }
        // Steps back from the old maximum, so that reaching the bottom again is a new change of
        // value.
        bar->setValue(nValue - CommonFun::scaleByDpi(20));
    }
    CUSTOM_LOG(2) << "exit fun CImageSelect::slot_tableViewValueChang(int nValue)";
}

// Shows newly added pictures while their group is open. Other groups need nothing here, as
// showEmoticonByGroup reads the manager's list when they are opened.
void CImageSelect::slot_AddEmot(QString strJid, QString strGroup, QList<GIFEMOTICON> emoList,
                                int nGrpEmoSize)
{
    CUSTOM_LOG(2) << "entry fun CImageSelect::AddEmot() strJid=" << strJid
                  << " strGroup=" << strGroup;
    if (strJid != m_jid) {
        CUSTOM_LOG(2) << "CImageSelect::slot_AddEmot,直接返回,strJid != m_strJid";
        return;
    }
    if (!m_loadedGroups.contains(strGroup) || m_currentGroup.isEmpty()
        || m_currentGroup != strGroup || emoList.isEmpty())
        return;
    // The group now has more records than the slice reaches, so scrolling must look for them. If
    // the pictures added below already cover them, the next scroll to the bottom sets the flag
    // again.
    if (m_atEnd && m_endIndex < nGrpEmoSize)
        m_atEnd = false;
    // Negative while there is space: 56 rows give 56 - 96 = -40, so at most 40 pictures are added.
    // The rest are picked up by scrolling.
    const int room = m_endIndex - m_firstIndex - kWindow;
    if (m_endIndex == 0 || room < 0) {
        // The first picture of an empty group also has to bring the grid forward in place of the
        // empty page.
        ui->stackedWidget->setCurrentIndex(1);
        ui->selfDefineStackWidget->setCurrentIndex(0);
        int count = emoList.size();
        if (room < 0)
            count = qMin(count, -room);
        for (int i = 0; i < count; ++i) {
            ui->defineTable->addPicture(emoList.at(i).imagePath);
            ++m_endIndex;
        }
    }
    CUSTOM_LOG(2) << "exit fun CImageSelect::AddEmot(QString emopath),strGroup=" << strGroup;
}

// Ends the busy state that AddEmotion and the import set, and gives back the grid menu they
// disabled.
void CImageSelect::slot_addEmoticonFinished(QString strJid, QString strGroup)
{
    Q_UNUSED(strGroup);
    if (strJid != m_jid)
        return;
    m_busy = false;
    ui->defineTable->setMenuEnabled(true);
    if (ui->stackedWidget->currentIndex() == 1) {
        m_importAction->setEnabled(true);
        m_exportAction->setEnabled(true);
        // There is nothing to export while the empty page is showing.
        if (ui->selfDefineStackWidget->currentIndex() == 1)
            m_exportAction->setEnabled(false);
    }
    if (m_customGroups.size() == kMaxCustomGroups)
        m_newGroupAction->setEnabled(false);
}

// The jid is not compared, so a message is shown whichever chat the job was started from; an empty
// text shows nothing.
void CImageSelect::slot_AddEmoTips(QString strJid, QString strTitle, QString strTips)
{
    Q_UNUSED(strJid);
    if (strTips.isEmpty())
        return;
    ErrorMessage notice(QString(), QStringLiteral("确定"), nullptr);
    notice.showMessage(strTitle, strTips);
}

void CImageSelect::slot_deleteSigleEmo()
{
    const QList<GIFEMOTICON> list = CEmoticonManager::getEmoticonByGroup(m_currentGroup);
    if (m_endIndex >= 0 && m_endIndex < list.size())
        ui->defineTable->addEmoticon(list.at(m_endIndex), true);
}

// Takes the deleted row out and refills the slice from below. With 24 of 30 records shown,
// m_endIndex drops to 23, the record now at index 23 is added, and m_endIndex is 24 again. This
// relies on the manager's list no longer holding the deleted record.
void CImageSelect::slot_delemo(QString strJid)
{
    if (strJid != m_jid)
        return;
    ui->defineTable->removePendingRow();
    m_endIndex -= 1;
    if (m_endIndex <= 0) {
        ui->selfDefineStackWidget->setCurrentIndex(1);
        return;
    }
    const QList<GIFEMOTICON> list = CEmoticonManager::getEmoticonByGroup(m_currentGroup);
    if (m_endIndex < list.size()) {
        ui->defineTable->addEmoticon(list.at(m_endIndex), true);
        m_endIndex += 1;
    }
    // When few rows are left and records lie above, a batch is taken in there, so the grid does
    // not run short while the group still has content.
    if (m_firstIndex > 0 && m_endIndex - m_firstIndex <= kBatch)
        insertRecordsAbove(list);
}

void CImageSelect::slot_deleteAllEmotion()
{
    activateWindow();
    show();
    // With both at 0, slot_AddEmot takes the grid for empty and brings its page forward for the
    // next pictures.
    m_endIndex = m_firstIndex = 0;
}

void CImageSelect::slot_delAllEmotion(QString strJid)
{
    if (strJid == m_jid)
        ui->selfDefineStackWidget->setCurrentIndex(1);
}

void CImageSelect::slot_moveToFirst(QString strGroup, QString strImage)
{
    if (strGroup != m_currentGroup)
        return;
    // One row leaves and one enters, so m_firstIndex and m_endIndex stay as they are.
    ui->defineTable->removePendingRow();
    const QList<GIFEMOTICON> list = CEmoticonManager::getEmoticonByGroup(m_currentGroup);
    GIFEMOTICON record;
    if (m_firstIndex != 0 && m_firstIndex < list.size()) {
        record = list.at(m_firstIndex);
        record.explain.clear();
        record.shortcut.clear();
        record.showImagePath.clear();
    }
    record.imagePath = strImage;
    ui->defineTable->addEmoticon(record, false);
}

void CImageSelect::slot_delEmoGroupFinish(QString strJid)
{
    if (strJid != m_jid)
        return;
    show();
    activateWindow();
}

void CImageSelect::showPanelAgain()
{
    activateWindow();
    show();
}

// Buttons, widths and loaded groups are all looked up by name, so two groups of the same name
// would share one entry. The comparison is case-sensitive.
bool CImageSelect::isGroupNameTaken(const QString &name) const
{
    if (m_allGroups.contains(name))
        return true;
    for (const char *key : kReservedKeys) {
        if (name == QObject::tr(key))
            return true;
    }
    return false;
}

void CImageSelect::addGroup(const QString &after)
{
    // The panel may be destroyed while the prompt is open. The guard is tested inside the name
    // check and again before any member is touched.
    QPointer<CImageSelect> self(this);
    const QString name
        = GroupNamePrompt::ask(tr("newgroup"), QString(), [self](const QString &name) {
              return self && self->isGroupNameTaken(name);
          });
    if (!self)
        return;
    showPanelAgain();
    if (name.isEmpty())
        return;
    int position = 0;
    // With custom groups A, B and C, adding after B gives 1 + 1 = 2, between B and C. After a
    // fixed group, or a name not found, the new group comes first at 0.
    if (!after.isEmpty() && !m_fixedGroups.contains(after))
        position = 1 + m_customGroups.indexOf(after);
    m_customGroups.insert(position, name);
    m_currentGroup = name;
    // A new group has nothing to load; without this entry the rebuild below would start a loader
    // for it.
    if (!m_loadedGroups.contains(name))
        m_loadedGroups.append(name);
    rebuildAllGroups();
    CEmoticonManager *manager = CEmoticonManager::instance();
    // The group is created before the bar is rebuilt, because the rebuild reads the current
    // group's records from the manager.
    manager->createGroup(name);
    manager->saveGroupList(m_customGroups);
    showGroupButtons(m_firstGroupIndex);
    setCustomActionsEnabled(true);
}

void CImageSelect::renameGroup(const QString &oldName)
{
    QPointer<CImageSelect> self(this);
    const QString name
        = GroupNamePrompt::ask(tr("changeGroupName"), oldName, [self](const QString &name) {
              return self && self->isGroupNameTaken(name);
          });
    if (!self)
        return;
    showPanelAgain();
    if (name.isEmpty())
        return;
    const int index = m_customGroups.indexOf(oldName);
    if (index >= 0)
        m_customGroups[index] = name;
    // The old width belongs to the old text; showGroupButtons measures the new name when its
    // button is shown.
    m_groupWidths.remove(oldName);
    rebuildAllGroups();
    // The panel follows the new name, so the next job goes to this group's
    // folder and its button stays checked; the manager learns it first, as
    // the group is read back under it.
    CEmoticonManager::instance()->renameGroup(oldName, name);
    // The new name counts as loaded only if the old one did; otherwise opening the group still
    // starts a load.
    if (m_loadedGroups.removeAll(oldName) > 0)
        m_loadedGroups.append(name);
    if (m_requestedGroup == oldName)
        m_requestedGroup = name;
    if (m_currentGroup == oldName)
        m_currentGroup = name;
    showGroupButtons(m_firstGroupIndex);
}

// Chooses the group to show next and turns the bar to the page that holds it. The manager is told
// last.
void CImageSelect::deleteGroup(const QString &name)
{
    int index = m_customGroups.indexOf(name);
    m_customGroups.removeAll(name);
    m_groupWidths.remove(name);
    int target = 0;
    if (m_currentGroup == name) {
        // The group in front takes over. Deleting current B from A, B, C turns index 1 into 0, so
        // A is shown and its row is 0 + 1 = 1. Deleting A gives -1, which falls back to the
        // default group.
        index -= 1;
        if (index < 0 || index >= m_customGroups.size()) {
            m_currentGroup = QObject::tr("default");
            target = m_fixedGroups.size() - 1;
        } else {
            m_currentGroup = m_customGroups.at(index);
            target = index + m_fixedGroups.size();
        }
        rebuildAllGroups();
    } else {
        rebuildAllGroups();
        // The current group stays, but its row may have shifted by one, so it is looked up in the
        // rebuilt list.
        target = m_allGroups.indexOf(m_currentGroup);
    }
    showGroupButtons(pageStartOf(target));
    CEmoticonManager::instance()->deleteGroup(name);
}

void CImageSelect::slot_delEmoGroup(int mode, QString group, QString target)
{
    // A running add or import may be writing to one of these groups, so nothing is deleted or
    // merged until it has finished.
    if (m_busy) {
        showNotice(tr("addEmoFail"));
        return;
    }
    if (mode == 0) {
        deleteGroup(group);
        return;
    }
    m_customGroups.removeAll(group);
    m_groupWidths.remove(group);
    // The target is made current, so that the bar turns to its page and the grid shows it.
    m_currentGroup = target;
    rebuildAllGroups();
    showGroupButtons(pageStartOf(m_allGroups.indexOf(target)));
    CEmoticonManager::instance()->mergeGroup(group, target);
}

// Carries out a group button's menu entry. The button's text serves as the group's name, and the
// entry is recognised by its translated text.
void CImageSelect::slot_triggerGroupAction(QString strBtnText, QString strActText)
{
    CUSTOM_LOG(2) << "entry fun CImageSelect::slot_triggerGroupAction()";
    const QString group = strBtnText;
    CEmoticonManager *manager = CEmoticonManager::instance();
    if (strActText == tr("addDiscussion")) {
        addGroup(group);
    } else if (strActText == tr("renameGroup")) {
        renameGroup(group);
    } else if (strActText == tr("delGroup")) {
        // An empty group goes without a question; otherwise the dialog asks, and its answer comes
        // back through slot_delEmoGroup.
        if (CEmoticonManager::getEmoticonByGroup(group).isEmpty()) {
            deleteGroup(group);
        } else {
            // Built once and reused, so the signal is connected a single time and one answer
            // causes one deletion.
            if (!m_deleteGroupDialog) {
                m_deleteGroupDialog = new DeleteEmoGroupWidget(this);
                connect(m_deleteGroupDialog, &DeleteEmoGroupWidget::signal_delEmoGroup, this,
                        &CImageSelect::slot_delEmoGroup);
            }
            m_deleteGroupDialog->showDialog(group, m_customGroups);
        }
    } else if (strActText == tr("topPostion")) {
        m_customGroups.removeAll(group);
        m_customGroups.prepend(group);
        rebuildAllGroups();
        showGroupButtons(m_firstGroupIndex);
        manager->saveGroupList(m_customGroups);
    } else if (strActText == tr("moveFrontGroup") || strActText == tr("moveBackGroup")) {
        const int index = m_customGroups.indexOf(group);
        const bool front = strActText == tr("moveFrontGroup");
        // The bounds make a move past either end do nothing. Moving C forward in A, B, C swaps
        // indexes 1 and 2 and gives A, C, B.
        if (front && index >= 1)
            m_customGroups.swapItemsAt(index - 1, index);
        else if (!front && index >= 0 && index < m_customGroups.size() - 1)
            m_customGroups.swapItemsAt(index, index + 1);
        rebuildAllGroups();
        showGroupButtons(m_firstGroupIndex);
        manager->saveGroupList(m_customGroups);
    }
    CUSTOM_LOG(2) << "exit fun CImageSelect::slot_triggerGroupAction()";
}

void CImageSelect::im_export_menu()
{
    if (m_busy) {
        // The menu still opens, but greyed out; it is enabled again the next time it is opened
        // after the job has ended.
        m_settingsMenu->setEnabled(false);
    } else {
        m_settingsMenu->setEnabled(true);
        if (ui->stackedWidget->currentIndex() == 1 && ui->selfDefineStackWidget->currentIndex() == 1)
            m_exportAction->setEnabled(false);
        // Worked out at each opening, so the entry comes back after a group has been deleted.
        m_newGroupAction->setEnabled(m_customGroups.size() != kMaxCustomGroups);
    }
    m_settingsMenu->exec(ui->Set_Emo->mapToGlobal(QPoint(0, ui->Set_Emo->height())));
}

void CImageSelect::menu_clicked(QAction *act)
{
    CUSTOM_LOG(2) << "entry fun CImageSelect::menu_clicked(QAction *act)";
    CEmoticonManager *manager = CEmoticonManager::instance();
    const QString filter = tr("expressPacket") + QStringLiteral(" (*.zip)");
    if (act == m_newGroupAction) {
        addGroup(QObject::tr("default"));
    } else if (act == m_importAction) {
        // The file dialog runs its own event loop, in which the panel can be destroyed, so the
        // guard is tested before any member is used again.
        QPointer<CImageSelect> self(this);
        const QString zip = QFileDialog::getOpenFileName(nullptr, tr("open"), QString(), filter);
        if (!self)
            return;
        activateWindow();
        showNormal();
        repaint();
        if (!zip.isEmpty()) {
            // Set before the worker starts, as the finish slot is what clears it.
            m_busy = true;
            ui->defineTable->setMenuEnabled(false);
            manager->setCurrentGroup(m_currentGroup);
            manager->setImportParam(zip, manager->getGroupDir(m_currentGroup) + QLatin1Char('/'));
            // The argument chooses the job: 0 adds pictures, 1 imports, 2 exports. The group and
            // the paths have to be set on the manager first.
            manager->startWorker(1);
        }
    } else if (act == m_exportAction) {
        // The checked button may be gone after a page change; the current group's name then serves
        // as the proposed file name.
        const QString proposed = (m_checkedButton ? m_checkedButton->text() : m_currentGroup)
            + QStringLiteral(".zip");
        QPointer<CImageSelect> self(this);
        const QString path = QFileDialog::getSaveFileName(nullptr, tr("saveas"), proposed, filter);
        if (!self)
            return;
        activateWindow();
        showNormal();
        repaint();
        if (!path.isEmpty()) {
            // Without the group's XML file there is nothing to export, and the user gets a notice
            // instead of a job.
            if (QFile::exists(manager->getGroupXmlPath(m_currentGroup))) {
                manager->setCurrentGroup(m_currentGroup);
                manager->setExportPath(path);
                manager->startWorker(2);
            } else {
                showNotice(tr("exportExpressFail"));
            }
        }
    } else if (act == m_addPictureAction) {
        AddEmotion();
    }
    CUSTOM_LOG(2) << "exit fun CImageSelect::menu_clicked(QAction *act)";
}

// Lets the user pick pictures and hands them to the manager's worker for the current group.
// Cancelling the dialog leaves everything as it was, as m_busy is set only after a choice has been
// made.
void CImageSelect::AddEmotion()
{
    if (m_busy) {
        showNotice(tr("dealEmoWait"));
        return;
    }
    QPointer<CImageSelect> self(this);
    const QStringList files = QFileDialog::getOpenFileNames(
        nullptr, tr("selectpic"), AddFolderHistory::folder(),
        tr("imageFile") + QStringLiteral("(*.png *.xpm *.jpg *.jpeg *.ico *.gif *.bmp)"));
    if (!self)
        return;
    activateWindow();
    showNormal();
    repaint();
    if (files.isEmpty())
        return;
    m_busy = true;
    ui->defineTable->setMenuEnabled(false);
    CEmoticonManager *manager = CEmoticonManager::instance();
    manager->setCurrentGroup(m_currentGroup);
    manager->setAddFileList(files);
    manager->startWorker(0);
    // The list is not empty at this point, so first() is valid.
    AddFolderHistory::remember(files.first());
    setIndex();
}

void CImageSelect::retranslateDefaultGroupButton()
{
    for (QWidget *widget : qAsConst(m_groupButtons)) {
        auto *button = static_cast<QAbstractButton *>(widget);
        // Compares with the name in the previous language; the remembered name is then replaced,
        // so that the next language change finds the button again.
        if (button->text() != m_defaultGroupName)
            continue;
        button->setText(QObject::tr("default"));
        m_defaultGroupName = QObject::tr("default");
        // The fixed width was measured for the old text and has to follow the new one.
        button->setFixedWidth(QFontMetrics(button->font()).horizontalAdvance(button->text())
                              + CommonFun::scaleByDpi(12));
        break;
    }
}
