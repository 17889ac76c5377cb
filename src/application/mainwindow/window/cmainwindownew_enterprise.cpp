// The login record, the entries it switches on, enterprise registration and
// joining, and the campaign page.
#include "cmainwindownew.h"

#include "ui_cmainwindownew.h"

#include "account/httpqueryuserjoinapply.h"
#include "basedialogex.h"
#include "core/commonfun.h"
#include "maineventprocess.h"
#include "mainwindowlog.h"
#include "missingwindow.h"
#include "records/contacts/frienddata.h"
#include "settings/userconfig.h"
#include "settings/usersettingdata.h"

#include <QFileInfo>
#include <QLabel>

namespace {

// The add-members wizard (AddCompanyMemberWidget) belongs to the onboarding
// windows; `mode` says which of its pages would open, `pending` the two
// texts of a pending application (mode 2).
void openCompanyWizard(int mode, const QStringList &pending = QStringList())
{
    QString name = QStringLiteral("AddCompanyMemberWidget mode %1").arg(mode);
    if (!pending.isEmpty())
        name += QLatin1Char(' ') + pending.join(QLatin1Char(','));
    MissingWindow::open(name);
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
    openCompanyWizard(1);
}

void CMainWindowNew::slot_openEnterpriseRegisterWidget()
{
    // Mode 0 with the own mobile number and name; its relogin request goes
    // to slot_reloginAfterChangeMultiCompany.
    openCompanyWizard(0);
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
    if (code == 0)
        openCompanyWizard(2, { result.companyName, result.companyAdmin });
    else if (code == 1)
        openCompanyWizard(3);
    else
        showNotice(QStringLiteral("加载失败"));
}

void CMainWindowNew::slot_notifyRegisterState(int)
{
}

void CMainWindowNew::slot_openProgramers(QString title, QString)
{
    // The page and its single-instance rule are ProgrammersDayWebPageManager's.
    MissingWindow::open(QStringLiteral("ProgrammersDayWebPageManager ") + title);
}

void CMainWindowNew::slot_closeProgrammersDayWebPage()
{
    // The campaign page manager keeps the page; there is none to forget here.
}
