// The version checks: the update window's timed and manual checks, the beta
// offer, the gray-release offer and the hand-over to the updater.
#include "cmainwindownew.h"

#include "basedialogex.h"
#include "checks/updateoffer.h"
#include "check/upgrade.h"
#include "dialogs/upgradedialog.h"
#include "handover/updaterhandover.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/db.h"
#include "errormessage.h"
#include "eventmanager.h"
#include "mainwindowlog.h"
#include "settings/chttpcheckversion.h"
#include "settings/usersettingdata.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

// The interval of the timed check, counted from the last automatic one.
const int kAutoUpdateIntervalMs = 14400000;

// Without user settings the path stays empty; appending the suffix anyway would give the rooted
// path "/allusers/usersInfo.ini". Both the beta and the gray offer are built on this one file.
QString usersInfoIni()
{
    const UserSettingData *settings = CommonFun::getUserSettings();
    if (!settings)
        return QString();
    return settings->getAbsoluteDataPath() + QStringLiteral("/allusers/usersInfo.ini");
}

void logNoUpdateBeforeVista()
{
    MAINWINDOW_LOG(3) << "Window XP is not support update!";
}

} // namespace

// The timed check. It runs quietly: no searching display, and the manual flag is off, unlike in
// slot_checkUpdate.
void CMainWindowNew::slot_autoUpdate()
{
    m_pUpdateTimer->stop();
    // A delayed first check still waiting would bring a second check soon after this one, so it is
    // dropped.
    if (m_pDelayedUpdateTimer->isActive())
        m_pDelayedUpdateTimer->stop();
    // Re-armed before the early returns below, so a run that is skipped still leaves the next one
    // due in 14400000 ms, which is 4 hours.
    m_pUpdateTimer->start(kAutoUpdateIntervalMs);
    EventManager::instance()->requestFeatureSwitches();
    if (!CommonFun::isVistaOrLater()) {
        logNoUpdateBeforeVista();
        return;
    }
    // The flags are left alone while a dialog is up, since a manual check may have set them on the
    // same object.
    if (m_pUpGrade->isDialogShown())
        return;
    m_pUpGrade->setManualCheck(false);
    m_pUpGrade->setShowSearching(false);
    m_pUpGrade->connectToServer(true);
}

// The user asked for this check, so an unsupported system is reported in a dialog and not just in
// the log. The timer of slot_autoUpdate keeps its pace.
void CMainWindowNew::slot_checkUpdate()
{
    if (!CommonFun::isVistaOrLater()) {
        logNoUpdateBeforeVista();
        auto *notice = new BaseDialogEx(
            nullptr, QObject::tr("tip"),
            QStringLiteral("XP系统已无法提供更新，请升级系统后再尝试更新"), 180, 6, 0);
        notice->execDialog();
        delete notice;
        return;
    }
    if (m_pUpGrade->isDialogShown())
        return;
    // Both flags are set on every run, before connecting, because the timed check sets the same
    // object to the opposite values.
    m_pUpGrade->setManualCheck(true);
    m_pUpGrade->setShowSearching(true);
    m_pUpGrade->connectToServer(false);
}

void CMainWindowNew::slot_checkVersion()
{
    if (!CommonFun::isConnected())
        return;
    if (!CommonFun::isVistaOrLater()) {
        logNoUpdateBeforeVista();
        return;
    }
    auto *check = new CHttpCheckVersion;
    // Connected before the request starts, so the answer cannot arrive with nobody listening. It
    // comes back in slot_CheckVersionResult.
    connect(check, &CHttpCheckVersion::signal_CheckVersionResult, this,
            &CMainWindowNew::slot_CheckVersionResult);
    check->checkVersion();
}

// Chooses which offer follows a version answer. An empty version ends the matter, a success of
// type 2 leads to the beta offer, and whatever else carries a version falls through to the gray
// check.
void CMainWindowNew::slot_CheckVersionResult(bool bSuccess, QString versionNo, bool,
                                             QString changeLog, QString downloadUrl, QString imName,
                                             QString url, qlonglong, qlonglong type,
                                             qlonglong versionSize)
{
    if (!CommonFun::isVistaOrLater()) {
        logNoUpdateBeforeVista();
        return;
    }
    // A failed or timed-out check carries no version.
    if (versionNo.isEmpty())
        return;
    // For example, a success with type 1 goes to the gray check, and so does a type 2 answer whose
    // success flag is false.
    if (!bSuccess || type != 2) {
        slot_checkGrayVersion();
        return;
    }
    const UpdateOffer offer(UpdateOffer::Beta, usersInfoIni());
    if (!offer.worthOffering(versionNo, CommonFun::getClientVersion()))
        return;
    // The lambda captures by value, so it holds its own copies of the offer and the addresses. The
    // updater starts only if applyChoice returns true for the user's choice.
    offerUpdate(UpdateOffer::Beta, versionNo, versionSize, changeLog, [=](int choice) {
        if (offer.applyChoice(choice, versionNo))
            handOverToUpdater(downloadUrl, url, imName);
    });
}

// Sends no request: the gray version, size and change log are read from the application context,
// which has to be filled beforehand.
void CMainWindowNew::slot_checkGrayVersion()
{
    // One offer at a time: a check reached while a dialog runs does nothing.
    if (m_pUpgradeDialog)
        return;
    if (!CommonFun::isVistaOrLater()) {
        logNoUpdateBeforeVista();
        return;
    }
    const AppContext *context = CommonFun::getAppContext();
    // A null context gives an empty version and so returns below. That is why the context can be
    // used without another check when the offer is made.
    const QString version = context ? context->getGrayVersionNo() : QString();
    if (version.isEmpty())
        return;
    const UpdateOffer offer(UpdateOffer::Gray, usersInfoIni());
    if (!offer.worthOffering(version, CommonFun::getClientVersion()))
        return;
    offerUpdate(UpdateOffer::Gray, version, context->getGrayVersionSize(),
                context->getGrayChangeLog(), [=](int choice) {
                    // Download takes the same path as a direct call of
                    // slot_updateNewestGrayVersion, which reads the addresses from the context
                    // afresh. The other choices go to applyChoice, whose result is not needed
                    // here.
                    if (choice == UpdateOffer::Download)
                        slot_updateNewestGrayVersion();
                    else
                        offer.applyChoice(choice, version);
                });
}

void CMainWindowNew::slot_updateNewestGrayVersion()
{
    // Choosing the update withdraws an earlier skip, and this happens even if the missing context
    // then prevents the hand-over.
    UpdateOffer(UpdateOffer::Gray, usersInfoIni()).clearSkip();
    const AppContext *context = CommonFun::getAppContext();
    if (!context)
        return;
    handOverToUpdater(context->getGrayDownloadUrl(), context->getGrayUrl(),
                      context->getGrayImName());
}

void CMainWindowNew::slot_noMoreRemindCurtGrayUpdate()
{
    const AppContext *context = CommonFun::getAppContext();
    UpdateOffer(UpdateOffer::Gray, usersInfoIni())
        .skip(context ? context->getGrayVersionNo() : QString());
}

// Runs one offer dialog to its end and then passes the choice on. m_pUpgradeDialog doubles as the
// busy flag: while it is set, a further offer returns without calling afterChoice.
void CMainWindowNew::offerUpdate(int mode, const QString &version, qint64 size,
                                 const QString &changeLog,
                                 const std::function<void(int)> &afterChoice)
{
    if (m_pUpgradeDialog)
        return;
    m_pUpgradeDialog = new UpgradeDialog(mode);
    m_pUpgradeDialog->setVersion(version);
    m_pUpgradeDialog->setUpdateSize(size);
    m_pUpgradeDialog->setDescription(changeLog);
    const int choice = m_pUpgradeDialog->execChoice();
    // The dialog is gone and the pointer cleared before the callback runs, because the callback
    // may quit the program or show a message of its own.
    delete m_pUpgradeDialog;
    m_pUpgradeDialog = nullptr;
    afterChoice(choice);
}

// The updater is started first, as the only step that can fail here. Closing the databases earlier
// would leave a program that goes on running without them.
void CMainWindowNew::handOverToUpdater(const QString &downloadUrl, const QString &url,
                                       const QString &imName)
{
    if (!UpdaterHandOver::start(downloadUrl, url, imName)) {
        // Nothing is closed: the program goes on as it was.
        ErrorMessage notice(QStringLiteral("确定"));
        notice.showMessage(tr("tip"), tr("updaterStartFailed"));
        return;
    }
    DB::closeAllDatabases();
    QCoreApplication::quit();
}

void CMainWindowNew::slot_readyRead() { }

void CMainWindowNew::slot_downlaodFinished() { }

void CMainWindowNew::slot_downloadError(QNetworkReply::NetworkError) { }

void CMainWindowNew::replyFinished(QNetworkReply *) { }
