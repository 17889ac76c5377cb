// The login record, the entries it switches on, enterprise registration and
// joining, and the campaign page.
#include "cmainwindownew.h"

#include "ui_cmainwindownew.h"

#include "account/httpqueryuserjoinapply.h"
#include "addcompanymemberwidget.h"
#include "basedialogex.h"
#include "core/commonfun.h"
#include "maineventprocess.h"
#include "mainwindowlog.h"
#include "programmersdaywebpagemanager.h"
#include "records/contacts/frienddata.h"
#include "settings/userconfig.h"
#include "settings/usersettingdata.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>

namespace {

// Opens the add-members wizard as a window of its own, without a parent; a
// registration or a join it completes relogs in where `relogin` is set. It
// deletes itself when closed, and goes with the program should that end
// first.
void openCompanyWizard(CMainWindowNew *window, int mode, bool relogin,
                       const QStringList &texts = QStringList())
{
    auto *wizard = new AddCompanyMemberWidget(mode, texts.value(0), texts.value(1), texts.value(2),
                                              texts.value(3), nullptr);
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, wizard,
                     &QObject::deleteLater);
    if (relogin)
        QObject::connect(wizard, &AddCompanyMemberWidget::signal_loginAgain, window,
                         &CMainWindowNew::slot_reloginAfterChangeMultiCompany);
    wizard->showNormal();
    wizard->activateWindow();
}

void showNotice(const QString &content)
{
    BaseDialogEx notice(nullptr, CMainWindowNew::tr("tip"), content, 180, 4, 0);
    notice.exec();
}

} // namespace

void CMainWindowNew::setLoginConfig(LoginConfigData record)
{
    m_loginUser = record;
    if (m_bFirstLogin)
        submitLoginTypeLog(m_loginUser.loginType);

    if (m_loginUser.agent) {
        ui->btnCustomerService->show();
        if (!UserConfig::getBasicIsagent()) {
            if (!m_pCustomerServiceRedDot)
                m_pCustomerServiceRedDot = makeRedDot(ui->btnCustomerService);
            UserConfig::setBasicIsagent(true);
        }
    } else if (UserConfig::getBasicIsagent()) {
        UserConfig::setBasicIsagent(false);
    }
    ui->btnMail->setVisible(CommonFun::isFeatureEnabled(19));
    ui->btnSchedule->setVisible(CommonFun::isFeatureEnabled(52));

    UserSettingData *settings = CommonFun::getUserSettings();
    if (!m_loginUser.mobileLogin || !settings || !QFileInfo::exists(settings->strUsersInfoIni))
        return;
    const QString key = QStringLiteral("/company/needAddMember");
    QStringList pending
        = storedStringList(CommonFun::readConfigValue(settings->strUsersInfoIni, key, QVariant()));
    if (!pending.removeOne(m_loginUser.accountName))
        return;
    CommonFun::setConfigValues(settings->strUsersInfoIni, QVariantMap { { key, pending } }, 1);
    openCompanyWizard(this, 1, false);
}

void CMainWindowNew::slot_openEnterpriseRegisterWidget()
{
    const VcardInfo own = MainEventProcess::getMyFriendData().card;
    openCompanyWizard(this, 0, true, { own.mobile, own.nickName });
}

void CMainWindowNew::slot_openEnterpriseJoinWidget()
{
    const QString mobile = MainEventProcess::getMyFriendData().card.mobile;
    auto *query = new HttpQueryUserJoinApply;
    connect(query, &HttpQueryUserJoinApply::signal_OnRequestFinish, this,
            &CMainWindowNew::slot_queryUserJoinApplyFinish);
    query->queryUserJoinApply(mobile);
}

void CMainWindowNew::slot_queryUserJoinApplyFinish(bool ok, int code, QueryUserJoinApplyResult result)
{
    if (!ok) {
        showNotice(QStringLiteral("网络状况不佳，请耐心等待？"));
        return;
    }
    const VcardInfo own = MainEventProcess::getMyFriendData().card;
    if (code == 0)
        openCompanyWizard(this, 2, true,
                          { own.mobile, own.nickName, result.companyName, result.companyAdmin });
    else if (code == 1)
        openCompanyWizard(this, 3, false, { own.mobile, own.nickName });
    else
        showNotice(QStringLiteral("加载失败"));
}

void CMainWindowNew::slot_notifyRegisterState(int)
{
}

void CMainWindowNew::slot_openProgramers(QString title, QString url)
{
    ProgrammersDayWebPageManager *manager = ProgrammersDayWebPageManager::instance();
    // An open page is only brought to the front; it keeps its address.
    if (!manager->page()) {
        manager->createPage();
        manager->setUrl(url);
        manager->setTitle(title);
    }
    manager->showPage();
}

void CMainWindowNew::slot_closeProgrammersDayWebPage()
{
    // The campaign page manager forgets its page itself when it closes.
}
