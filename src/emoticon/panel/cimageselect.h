/*
 * Declares the single panel widget and the state that its custom and service sections share. In
 * the custom section, m_allGroups is the list the group bar pages through, and putting the current
 * group's button on the bar leads to showEmoticonByGroup. That method either fills the grid from
 * the manager or starts a load, whose finish slot calls it again. The grid holds a slice of the
 * group, bounded by m_firstIndex and m_endIndex, which the scroll, add and delete slots move
 * along. Adding and importing set m_busy and run through the manager; several of the slots that
 * receive results compare the jid they are given with m_jid first.
 */
#pragma once

#include "records/account/cloudemotiondata.h"
#include "records/account/emojipacketdetail.h"
#include "records/account/gifemoticon.h"
#include "transfer/httppicfun.h"

#include <QList>
#include <QMap>
#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class CImageTable;
class CMenuEx;
class CPushBttonWithMenu;
class DeleteEmoGroupWidget;
class QAbstractButton;
class QAction;
class QMovie;
class SysUIData;

namespace Ui {
class CImageSelect;
}

// The emoticon picker: one frameless pop-up panel for the whole program,
// opened above a point of the chat window that asks for it. The set bar at
// the bottom switches between the built-in sets, the user's custom groups
// (with their own group bar, menus and a sliding grid window) and the
// service's pages; a chosen emoticon leaves through the event bus (4807 or
// 4808) and hides the panel, and so does leaving it.
//
// The sources are split by concern: cimageselect.cpp the panel, its set bar
// and the selection; cimageselect_custom.cpp the custom section;
// cimageselect_service.cpp the service-fed buttons; cimageselect_servicepages.cpp
// the cloud page, the promotion set, the pack buttons and pages and the pack
// manager window.
class CImageSelect : public QWidget
{
    Q_OBJECT

public:
    static CImageSelect *instance();
    ~CImageSelect() override;

    void showPanel(const QString &jid, int panelKind);
    void setPromotionEmoticon(bool enabled, const QString &iconId);
    void refreshGroups();
    void setCustomEntryVisible(bool visible);
    void hidePanel();
    QString jid() const { return m_jid; }
    void setPromotionButtonHidden(bool hidden);
    void clickDefaultSet();

    void setDefaultEmoticonData();
    void setClassicEmoticonData();
    void setDragonBallEmoticonData();
    void setKELionEmoticonData();
    void setMavroEmoticonData();
    void setLionArriveEmoticonData();
    void setPelEmojiEmoticonData();

    // What the tests and the gallery look at.
    QString currentGroup() const { return m_currentGroup; }
    int panelKind() const { return m_panelKind; }
    // Reads null once the checked button has been destroyed, so callers need a null test.
    QAbstractButton *checkedButton() const { return m_checkedButton.data(); }
    QStringList customGroups() const { return m_customGroups; }
    QStringList allGroups() const { return m_allGroups; }
    // First and last rows of m_allGroups that have a button on the shown page, both inclusive.
    int firstGroupIndex() const { return m_firstGroupIndex; }
    int lastGroupIndex() const { return m_lastGroupIndex; }
    QMap<QString, QWidget *> groupButtons() const { return m_groupButtons; }
    // Keeps the widths of groups whose buttons are on other pages, as turning back a page needs
    // them.
    QMap<QString, int> groupWidths() const { return m_groupWidths; }
    int groupBarBudget() const;
    QList<QWidget *> setButtons() const { return m_setButtons; }
    CPushBttonWithMenu *addPackButton() const { return m_addPackButton; }
    CMenuEx *settingsMenu() const { return m_settingsMenu; }
    QAction *newGroupAction() const { return m_newGroupAction; }
    QAction *importAction() const { return m_importAction; }
    QAction *exportAction() const { return m_exportAction; }
    QAction *addPictureAction() const { return m_addPictureAction; }
    // The grid shows the records from this index up to, but not including, windowEndIndex(): 24
    // and 120 mean records 24 to 119.
    int windowFirstIndex() const { return m_firstIndex; }
    int windowEndIndex() const { return m_endIndex; }
    bool isAtEnd() const { return m_atEnd; }
    bool isBusy() const { return m_busy; }
    QStringList loadedGroups() const { return m_loadedGroups; }
    DeleteEmoGroupWidget *deleteGroupDialog() const { return m_deleteGroupDialog; }

    // The service pages: a re-sync of the cloud page, and what tests look at.
    void resetCloudPage();
    QWidget *packManager() const { return m_packManager.data(); }
    QMap<QString, QWidget *> packButtons() const { return m_packButtons; }
    QString promotionIconId() const { return m_promotionIconId; }
    bool isPromotionEnabled() const { return m_promotionEnabled; }

public slots:
    void slot_selectEmoticon(QString strGroup, QString strShortCut, QString strImageName);
    void slot_groupBtnClicked();
    void slot_AutoHide();
    void slot_emotionMenuPrevious();
    void slot_emotionMenuNext();
    void slot_emotionScrollChange(int value);
    void slot_defaultEmotion();
    void slot_classicEmotion();
    void slot_dragonBallEmotion();
    void slot_LionEmotion();
    void slot_MavroEmotion();
    void slot_LnArriveEmotion();
    void slot_PelEmojiEmotion();
    void slot_skinChange(const SysUIData &skin);

    // The custom section.
    void AddEmotion();
    void menu_clicked(QAction *act);
    void im_export_menu();
    // Shows the grid page or the empty page, depending on whether the manager holds records for
    // the current group.
    void setIndex();
    // nGrpEmoSize is compared with m_endIndex to tell whether the group has records below the
    // grid's slice.
    void slot_AddEmot(QString strJid, QString strGroup, QList<GIFEMOTICON> emoList, int nGrpEmoSize);
    void slot_delemo(QString strJid);
    void slot_delAllEmotion(QString strJid);
    void slot_AddEmoTips(QString strJid, QString strTitle, QString strTips);
    void slot_addEmoticonFinished(QString strJid, QString strGroup);
    void slot_delEmoGroupFinish(QString strJid);
    void slot_moveToFirst(QString strGroup, QString strImage);
    void slot_tableViewValueChang(int nValue);
    void slot_triggerGroupAction(QString strBtnText, QString strActText);
    void slot_pageUpBtnClicked();
    void slot_pageDownBtnClicked();
    void slot_deleteAllEmotion();
    void slot_deleteSigleEmo();
    // Mode 0 deletes the group; any other mode merges it into target, which then becomes the
    // current group.
    void slot_delEmoGroup(int mode, QString group, QString target);
    // Receives the end of a group's load. A group the user has left meanwhile is only marked as
    // loaded, not shown.
    void slot_loadedDefineEmo(QString group);
    void slot_selfDefineEmo();

    // The service pages.
    void slot_getCloudEmotionListFinished(bool bSucced, int nCode, QList<CloudEmotionData> dataList,
                                          const QString &strVersion);
    void slot_loadedLocalCloudEmotion();
    void slot_addCloudEmotionFinished(QList<GIFEMOTICON> emoList);
    void slot_deleteCloudEmotionFinished(const QStringList &reqIdList);
    void slot_moveCloudEmotionFinished(QList<GIFEMOTICON> emoList);
    void slot_upadteImagePath(const QString &strReqId, const QString &strImagePath, int nType);
    void slot_isCloudTableMenuEnable(bool bEnable);
    void slot_PromEmoLoadedFinish();
    void slot_downPicDone(Error_Code nCode, const QString &errorStr, const QString &id);
    void slot_GetSelfEmojiPacket(int iCode, QList<EmojiPacketDetail> listEmojiPacket);
    void slot_downloadPackageProgress(QString strPackageID, qint64 iComplete, qint64 iTotal);
    void slot_downloadPackageFinish(QString strPackageID, bool bResult);
    void slot_RetryDownloadEmotionPackage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Private, so that outside code gets the panel through instance().
    CImageSelect();

    void initStyle();
    void initSetBar();
    void updatePromotionButton();
    void updateMenuArrows();
    void setCustomActionsEnabled(bool enabled);
    void fillGrid(CImageTable *grid, const char *setKey);
    void sendCustomSelection(const QString &code, QString path);
    void reportPackUsage(const QString &code);
    bool isBuiltInSet(const QString &group) const;

    // The custom section.
    void initGroups();
    // Rebuilds the bar from row first on and, if the current group is on that page, reloads the
    // grid as well.
    void showGroupButtons(int first, const QStringList &groups);
    void showGroupButtons(int first) { showGroupButtons(first, m_allGroups); }
    void clearGroupButtons();
    void uncheckGroupButtons();
    CPushBttonWithMenu *makeGroupButton(const QString &name) const;
    int groupTextWidth(const QWidget *button, const QString &name) const;
    // Gives the row at which the page holding target starts, using the widths measured so far.
    int pageStartOf(int target) const;
    void showEmoticonByGroup(const QString &group);
    // Has to follow a change of m_customGroups and come before anything that reads rows from
    // m_allGroups.
    void rebuildAllGroups();
    bool isGroupNameTaken(const QString &name) const;
    void addGroup(const QString &after);
    void renameGroup(const QString &oldName);
    void deleteGroup(const QString &name);
    void retranslateDefaultGroupButton();
    void clickCustomGroupButton(const QString &name);
    // Adds at the bottom and moves m_endIndex up by one for each row added.
    void appendRecords(const QList<GIFEMOTICON> &list, int from, int count);
    // Adds up to one batch at the top and moves m_firstIndex down to match.
    void insertRecordsAbove(const QList<GIFEMOTICON> &list);
    void showPanelAgain();

    // The service-fed buttons and pages.
    void openPackManager();
    void showCloudPage();
    void showPromotionPage();
    void showAddedEmotionPackage(const QString &packetId);
    void addCloudPictures();
    void connectServicePages();
    void showCloudEmoticons(bool skipServer);
    void showEmojiPacketButtons(const QList<EmojiPacketDetail> &packets);
    QString promotionPicturePath(const QString &iconId) const;
    void setSetBarScroll(int value);

    Ui::CImageSelect *ui;
    // Several job slots drop a result whose jid differs from this one.
    QString m_jid;
    bool m_defaultLoaded = false;
    bool m_classicLoaded = false;
    bool m_dragonBallLoaded = false;
    CMenuEx *m_settingsMenu = nullptr;
    QAction *m_newGroupAction = nullptr;
    QAction *m_importAction = nullptr;
    QAction *m_exportAction = nullptr;
    QAction *m_addPictureAction = nullptr;
    // The fixed groups followed by the custom ones. A row here is therefore the index in
    // m_customGroups plus the number of fixed groups: with one fixed group, custom index 2 is row
    // 3.
    QStringList m_allGroups;
    QStringList m_fixedGroups;
    // The order here is the order on the bar and the one handed to the manager for saving.
    QStringList m_customGroups;
    int m_firstGroupIndex = 0;
    int m_lastGroupIndex = 0;
    // Name of the group that adding, importing and exporting work on; the scroll and delete slots
    // read their records by it too.
    QString m_currentGroup;
    // True when no records are left below the slice, so that scrolling to the bottom loads nothing
    // more. Trimming the bottom, or a group that has grown, clears it again.
    bool m_atEnd = false;
    // Holds the buttons of the shown page only, keyed by group name.
    QMap<QString, QWidget *> m_groupButtons;
    QMap<QString, int> m_groupWidths;
    // Sum of the counted widths on the shown page, held at or below groupBarBudget().
    int m_groupBarUsed = 0;
    // A group button may go while checked; the pointer then reads null.
    QPointer<QAbstractButton> m_checkedButton;
    bool m_lionLoaded = false;
    bool m_lionArriveLoaded = false;
    bool m_pelEmojiLoaded = false;
    // Set by the first visit to the custom section, which opens the default group; later visits
    // return to m_requestedGroup.
    bool m_customOpened = false;
    DeleteEmoGroupWidget *m_deleteGroupDialog = nullptr;
    int m_panelKind = 0;
    // The default group's name as last translated. It is the text by which its button is found
    // after a language change.
    QString m_defaultGroupName;
    QTimer m_hideTimer;
    // Cleared when a load starts and set when its result is shown, so that a second finish signal
    // for the group does not refill the grid.
    bool m_requestedGroupLoaded = false;
    // The group whose content was last asked for. A finished load is shown only if it matches.
    QString m_requestedGroup;
    // One past the last record in the grid, so m_endIndex - m_firstIndex is the number of rows the
    // slice should have.
    int m_endIndex = 0;
    int m_firstIndex = 0;
    // True from the start of an add or import job until slot_addEmoticonFinished. It holds back
    // another add and the deletion or merging of groups.
    bool m_busy = false;
    QString m_promotionIconId;
    bool m_promotionEnabled = false;
    QList<QWidget *> m_setButtons;
    CPushBttonWithMenu *m_addPackButton = nullptr;
    QMap<QString, QWidget *> m_packButtons;
    // Groups whose records can be read from the manager without starting a load. A new group is
    // entered at once.
    QStringList m_loadedGroups;

    // The service pages.
    bool m_cloudShown = false;
    bool m_cloudLocalLoaded = false;
    bool m_cloudServerAnswered = false;
    bool m_cloudServerFailed = true;
    QMovie *m_cloudMovie = nullptr;
    QMovie *m_promotionMovie = nullptr;
    QList<CloudEmotionData> m_serverCloudList;
    bool m_cloudRequestPending = false;
    QString m_cloudVersion;
    bool m_promotionFirstOpen = true;
    // The window deletes itself when closed; the pointer then reads null.
    QPointer<QWidget> m_packManager;

    static CImageSelect *s_instance;
};
