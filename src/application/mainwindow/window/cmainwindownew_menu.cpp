// The main menu behind the "more" button: its items, where it opens and what
// each item does.
#include "cmainwindownew.h"

#include "ui_cmainwindownew.h"

#include "appcenter/chttpgetthirdpartyreallink.h"
#include "changemulticompany.h"
#include "cmenuex.h"
#include "constants/endpointregistry.h"
#include "core/commonfun.h"
#include "maineventprocess.h"
#include "mainwindowlog.h"
#include "pluginids.h"
#include "records/contacts/multiplevcard.h"
#include "settings/userconfig.h"
#include "statistics/statisticslogaccess.h"
#include "windowplacement.h"

#include <QAction>

// Builds the menu the first time it is opened, renews its texts on later openings and runs the
// entry the user picks. The settings button in slot_buttonClicked chooses between buildMainMenu
// and refreshMainMenu by whether m_pMainMenu exists. A chosen action arrives through the triggered
// signal in slot_handleMenu, which recognises it by comparing pointers with the action members
// stored here. Entries that depend on the account are decided at build time, so their members need
// a null check wherever they are used.
void CMainWindowNew::buildMainMenu()
{
    m_pMainMenu = new CMenuEx(tr("mucsetting"));
    m_pMainMenu->setMenuStyle(2);
    auto add = [this](const QString &text) {
        // The window is the parent and so owns the action; the menu only lists it.
        auto *action = new QAction(text, this);
        m_pMainMenu->addAction(action);
        // Separators are not counted. slot_buttonClicked multiplies this by 30 to lift the menu
        // above its button: the seven fixed entries give 210, and both optional ones bring it to
        // 270.
        ++m_nMenuItemCount;
        return action;
    };
    m_pActFileManager = add(tr("fileManager"));
    m_pActMsgManager = add(tr("msgManager"));
    m_pMainMenu->addSeparator();
    m_pActSetting = add(tr("systemSetting"));
    // The red dot appears as long as the stored flag is unset; clearSessionSyncTip takes it off a
    // menu that is already built.
    if (!UserConfig::getRedStarTipSyncLastSessionIsOpened())
        m_pMainMenu->setActionRedPoint(m_pActSetting, true);
    m_pMainMenu->addSeparator();
    m_pActDbRepair = add(tr("databaseRepair"));
    m_pActUploadLog = add(tr("uploadLog"));
    m_pMainMenu->addSeparator();
    m_pActCheckVersion = add(tr("checkNewVersion"));
    m_pActMobile = add(tr("mobilelumex"));
    if (CommonFun::isEnterpriseManager()) {
        m_pMainMenu->addSeparator();
        m_pActEnterpriseManage = add(tr("enterpriseManage"));
    }
    // With a single company there is nothing to switch to, so the entry needs at least two cards.
    if (CommonFun::getMultipleVcardList().size() >= 2) {
        m_pMainMenu->addSeparator();
        m_pActSwitchEnterprise = add(tr("switchBusinesses"));
    }
    connect(m_pMainMenu, &QMenu::triggered, this, &CMainWindowNew::slot_handleMenu);
}

// Changes the texts in place instead of building again, which keeps the action pointers that
// slot_handleMenu compares and leaves m_nMenuItemCount as it was.
void CMainWindowNew::refreshMainMenu()
{
    m_pMainMenu->setTitle(tr("mucsetting"));
    m_pActFileManager->setText(tr("fileManager"));
    m_pActMsgManager->setText(tr("msgManager"));
    m_pActSetting->setText(tr("systemSetting"));
    m_pActCheckVersion->setText(tr("checkNewVersion"));
    m_pActMobile->setText(tr("mobilelumex"));
    if (m_pActDbRepair)
        m_pActDbRepair->setText(tr("databaseRepair"));
    if (m_pActUploadLog)
        m_pActUploadLog->setText(tr("uploadLog"));
    if (CommonFun::isEnterpriseManager() && m_pActEnterpriseManage)
        m_pActEnterpriseManage->setText(tr("enterpriseManage"));
    if (m_pActSwitchEnterprise) {
        // An item not built at the first build is never added later.
        const bool several = CommonFun::getMultipleVcardList().size() >= 2;
        if (several)
            m_pActSwitchEnterprise->setText(tr("switchBusinesses"));
        // A list that has shrunk below two hides the entry, and one that grows back shows it again
        // with a fresh text.
        m_pActSwitchEnterprise->setVisible(several);
    }
}

void CMainWindowNew::slot_showSysMenu()
{
}

void CMainWindowNew::slot_handleMenu(QAction *pAction)
{
    MAINWINDOW_LOG(2) << "entry CMainWindowNew::slot_handleMenu(QAction *action)";
    StatisticsLogAccess *statistics = StatisticsLogAccess::instance();
    // Null is caught first; otherwise it would match the null member of an optional entry that was
    // not built.
    if (!pAction) {
    } else if (pAction == m_pActSetting) {
        statistics->submitLog(QStringLiteral("2_3_3"));
        MainEventProcess::showSysSetting(0);
    } else if (pAction == m_pActFileManager) {
        statistics->submitLog(QStringLiteral("2_3_1"));
        openFileManager(QStringLiteral("mucsharefile"), QString());
        submitUsageLog(3);
    } else if (pAction == m_pActMsgManager) {
        statistics->submitLog(QStringLiteral("2_3_2"));
        MainEventProcess::sendEvent4254(QString());
        submitUsageLog(2);
    } else if (pAction == m_pActDbRepair) {
        statistics->submitLog(QStringLiteral("2_3_4"));
        checkDB();
    } else if (pAction == m_pActCheckVersion) {
        statistics->submitLog(QStringLiteral("2_3_6"));
        slot_checkUpdate();
    } else if (pAction == m_pActMobile) {
        statistics->submitLog(QStringLiteral("2_3_7"));
        showMobileDownload();
    } else if (pAction == m_pActEnterpriseManage) {
        statistics->submitLog(QStringLiteral("2_3_8"));
        // An empty address ends this branch after the statistics entry, without a request.
        const QString url = getUrlIdsLoginEadmin2();
        if (!url.isEmpty()) {
            // The answer goes to the slot that opens the system browser, not to the mail
            // container's slot, so no "type" property is set on this resolver.
            auto *resolver = new CHttpGetThirdPartyRealLink;
            connect(resolver,
                    qOverload<bool, QString>(
                        &CHttpGetThirdPartyRealLink::signal_GetThirdPartyRealLinkFinish),
                    this, &CMainWindowNew::slot_GetThirdPartyRealLinkFinish);
            resolver->GetThirdPartyRealLink(url, false);
        }
    } else if (pAction == m_pActUploadLog) {
        statistics->submitLog(QStringLiteral("2_3_5"));
        // The plug-in is asked for before event 5053 goes out.
        loadOnDemand(PLUGIN_ID_AVCORE);
        MainEventProcess::sendEvent5053();
    } else if (pAction == m_pActSwitchEnterprise) {
        statistics->submitLog(QStringLiteral("2_3_9"));
        auto *dialog = new ChangeMultiCompany(nullptr);
        dialog->setCompanyList(CommonFun::getMultipleVcardList());
        connect(dialog, &ChangeMultiCompany::signal_relogin, this,
                &CMainWindowNew::slot_reloginAfterChangeMultiCompany);
        // Placed before it is shown. The dialog is not run modally, so a change of company comes
        // back later through signal_relogin.
        WindowPlacement::centreOnMainWindow(dialog);
        dialog->showNormal();
        dialog->activateWindow();
    }
    MAINWINDOW_LOG(2) << "exit CMainWindowNew::slot_handleMenu(QAction *action)";
}
