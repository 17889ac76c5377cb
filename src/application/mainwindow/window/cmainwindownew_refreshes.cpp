// Small pieces of user data the window keeps fresh: the followed people, the
// pinyin of friends' names, the newest colleague-circle status, the promotion
// emoticon, the reminders, and the show-or-hide hot key.
#include "cmainwindownew.h"

#include "basicinfo/contacts/dbconcernjidlist.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "facade/httpmgr.h"
#include "maineventprocess.h"
#include "mainwindowlog.h"
#include "panel/cimageselect.h"
#include "records/feed/dynamicresponsedata.h"
#include "records/feed/reminderdata.h"
#include "refreshes/followedids.h"
#include "reminders/remidepage.h"
#include "reminder/httpreminder.h"
#include "tray/systemtraymanager.h"
#include "workers/basicinfodboperatethread.h"

namespace {

// Replaces the whole list in memory. Without an application context the ids are dropped silently.
void storeFollowed(const QStringList &ids)
{
    if (AppContext *context = CommonFun::getAppContext())
        context->setConcernPeopleList(ids);
}

// The database keeps the ids as one string. FollowedIds::split undoes the FollowedIds::join used
// when a new list is stored, so the two have to change together.
void loadStoredFollowed(const QString &uid)
{
    storeFollowed(FollowedIds::split(DBConcernJidList::getConcernJids(uid)));
}

} // namespace

void CMainWindowNew::getAllConcernedPeople()
{
    // "0" for a user without a stored list.
    if (m_concernVersion == QLatin1String("-1"))
        m_concernVersion = DBConcernJidList::getVersion(CommonFun::getCurrentUserId());
    // The version goes along so that the answer can be compared with it in
    // slot_queryConcernPeopleListFinished. "-1" stands for "not read yet", so the database is
    // asked for it only until a version is known.
    HttpMgr::instance()->queryConcernPeopleList(m_concernVersion);
}

void CMainWindowNew::slot_queryConcernPeopleListFinished(bool bIsSucess, QStringList &strJids,
                                                         QString &strVersion)
{
    const QString uid = CommonFun::getCurrentUserId();
    // On failure the stored list is used and m_concernVersion stays, so the next query asks from
    // the same version.
    if (!bIsSucess) {
        MAINWINDOW_LOG(2) << "slot_queryConcernPeopleListFinished failed";
        loadStoredFollowed(uid);
        return;
    }
    // An unchanged version means the stored list is current, and strJids is ignored. Holding "7",
    // an answer "7" loads from the database, while "8" takes the new list.
    if (strVersion == m_concernVersion) {
        loadStoredFollowed(uid);
        return;
    }
    storeFollowed(strJids);
    // Version and ids are written in one call, so a stored version is not paired with an older
    // list.
    if (BasicInfoDBOperateThread *worker = BasicInfoDBOperateThread::instance())
        worker->updateTimeAndJids(uid, strVersion, FollowedIds::join(strJids));
    m_concernVersion = strVersion;
}

void CMainWindowNew::slot_updateFriendNamePY(int nType, QMap<QString, QString> mapData)
{
    // Only type 0 is handled. It goes to the database through the worker and then to the names in
    // memory.
    if (nType != 0)
        return;
    if (BasicInfoDBOperateThread *worker = BasicInfoDBOperateThread::instance())
        worker->updateFriendFirstNamePY(mapData);
    MainEventProcess::updateFriendNamePY(mapData);
}

void CMainWindowNew::slot_getLatestStatusId()
{
    // Feature 0 wins when both are enabled. With neither, no request is sent and m_nCircleKind
    // keeps its value.
    if (MainEventProcess::isFeatureEnabled(0)) {
        m_nCircleKind = 0;
        HttpMgr::instance()->getLatestStatusId(false, 0);
    } else if (MainEventProcess::isFeatureEnabled(13)) {
        m_nCircleKind = 1;
        HttpMgr::instance()->getLatestStatusId(true, 1);
    }
    // The flag limits this to one connection. Without it each further call would add another, and
    // one answer would run the slot several times.
    if (!m_bStatusIdConnected) {
        connect(HttpMgr::instance(), &HttpMgr::signal_getLatestStatusIdDone, this,
                &CMainWindowNew::slot_getLatestStatusIdDone);
        m_bStatusIdConnected = true;
    }
}

void CMainWindowNew::slot_getLatestStatusIdDone(bool, int, const DynamicResponseData &)
{
}

void CMainWindowNew::slot_getCloudPromotionEnableFinished(bool bSucced, int nCode, bool bIsEnable,
                                                          const QString &strIconId,
                                                          const QString &)
{
    // On a failure or a non-zero code the earlier state is kept, and an existing picker is given
    // that state again.
    if (bSucced && nCode == 0) {
        m_bPromotionEnabled = bIsEnable;
        m_strPromotionIconId = strIconId;
    }
    // A picker not made yet gets the state when it is made.
    if (m_pImageSelect)
        m_pImageSelect->setPromotionEmoticon(m_bPromotionEnabled, m_strPromotionIconId);
}

void CMainWindowNew::slot_showRemindPage()
{
    auto *reminder = new HttpReminder;
    // The page is not opened here but in slot_getReminderListFinished, once the list has arrived.
    connect(reminder, &HttpReminder::signal_getReminderListFinished, this,
            &CMainWindowNew::slot_getReminderListFinished);
    reminder->getReminderList();
}

void CMainWindowNew::slot_getReminderListFinished(bool ok, const QList<ReminderData> &reminders)
{
    // A failed request opens nothing; a successful but empty list is still passed to the page.
    if (!ok)
        return;
    RemidePage::instance()->showReminders(reminders);
}

void CMainWindowNew::slot_showReceiveMessage()
{
    SystemTrayManager *tray = SystemTrayManager::instance();
    // Pending messages come first, even when this window is active. Otherwise the key toggles: the
    // active window hides, and one that is hidden or merely behind another is brought up.
    if (tray->hasPendingMessages())
        tray->clickTrayIcon();
    else if (isActiveWindow())
        hide();
    else
        slot_showMainWindow();
}
