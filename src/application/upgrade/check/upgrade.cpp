/*
 * Sends the version query and carries out what its reply leads to. connectToServer posts the form,
 * the session's finished signal brings the reply to slot_finishGetVersion, and the decision made
 * there comes back here as showUpgradeLog, offer, showNewestVersion or showQueryFailed. A
 * postponed offer waits on a timer and then queries again. Accepting an update runs slot_download,
 * which starts the updater, sends a logout report and ends the process when that report finishes.
 * m_dialogShown and m_errorBoxShown keep windows from piling up while a nested event loop runs.
 */
#include "upgrade.h"

#include "basedialogex.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "core/db.h"
#include "core/httpclientsupport.h"
#include "core/timeoutscale.h"
#include "dialogs/updateissearching.h"
#include "dialogs/upgradedialog.h"
#include "handover/programend.h"
#include "handover/updaterhandover.h"
#include "maineventprocess.h"
#include "monitor/monitorrecord.h"
#include "settings/chttpsubmitlog.h"
#include "settings/usersettingdata.h"
#include "tray/systemtraymanager.h"
#include "upgradedecision.h"
#include "upgradelog.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <climits>

namespace {

// BaseDialogEx's prompt page, its buttons and icons.
const int kPromptPage = 180;
const int kCloseOkCancel = 14;
const int kCloseAndOneButton = 10;
const int kSingleButton = 8;
const int kInformationIcon = 2;
const int kWarningIcon = 5;
const int kLogoutReportType = 2;

// One draw function shared by every upGrade object, created on first use. While it is empty, offer
// falls back to CommonFun::randomDelay.
std::function<qint64(qint64)> &delayDraw()
{
    static std::function<qint64(qint64)> draw;
    return draw;
}

} // namespace

upGrade::upGrade(QWidget *parent)
    : QWidget(parent)
    , m_session(new CHttpSession(this))
{
    // Connected once for the object's life, so each query reuses the same session and slot.
    connect(m_session, &CHttpSession::finished, this, &upGrade::slot_finishGetVersion);
}

// A dialog still running goes with its checker; its exec then returns.
upGrade::~upGrade()
{
    // The dialog is created without a parent, so Qt's child clean-up would not reach it. Deleting
    // a null pointer is harmless when none is open.
    delete m_dialog;
}

void upGrade::setDelayDrawForTests(std::function<qint64(qint64)> draw)
{
    delayDraw() = std::move(draw);
}

QString upGrade::getVersion()
{
    const QString version = CommonFun::getClientVersion();
    UPGRADE_LOG(3) << "upGrade::getVersion() 读取到的版本号为：" << version;
    return version;
}

// Without user settings the base path is empty and the result is just "/allusers/usersInfo.ini".
QString upGrade::usersInfoIni() const
{
    const UserSettingData *settings = CommonFun::getUserSettings();
    return (settings ? settings->getAbsoluteDataPath() : QString())
        + QStringLiteral("/allusers/usersInfo.ini");
}

// The two modes are separate: isAuto goes into the form and silences the failure box for a network
// error or an empty reply, while m_manual steers the search popup and the decision.
void upGrade::connectToServer(bool isAuto)
{
    UPGRADE_LOG(3) << "entry fun upGrade::connectToServer()";
    m_isAuto = isAuto;
    // Forgets the last reply's type, so a query that fails before parsing does not leave the beta
    // channel selected.
    m_type = -1;
    if (m_manual && m_showSearching) {
        // The popup is built on the first visible check and reused by later ones.
        if (!m_searching)
            m_searching = new UpdateIsSearching(this);
        m_searching->showPopup();
    }
    const QString version = getVersion();
    if (UserSettingData *settings = CommonFun::getUserSettings())
        settings->strClientVersion = version;

    const QString endpoint = getUrlCenterClientVersionCheck();
    // Version and address are percent-encoded so that a reserved character such as & cannot split
    // the form into extra fields.
    const QString body = QStringLiteral("platformId=PC&usId=tovane&versionNo=")
        + QString::fromLatin1(QUrl::toPercentEncoding(version)) + QStringLiteral("&ip=")
        + QString::fromLatin1(QUrl::toPercentEncoding(CommonFun::getLocalIpAddress()))
        + QStringLiteral("&isAuto=") + (isAuto ? QStringLiteral("true") : QStringLiteral("false"));
    // The start time and the sample are set before the post; slot_finishGetVersion completes,
    // reports and then clears the sample.
    m_requestStartMs = HttpClientSupport::nowMs();
    m_sample.beginTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    m_sample.url = endpoint;
    m_sample.requestBody = body;

    QNetworkRequest request = HttpClientSupport::formRequest(QUrl(endpoint));
    if (const AppContext *context = CommonFun::getAppContext())
        request = context->prepareRequest(request);
    m_session->post(request, body);
}

// Shows the dialog at once when the postpone time is 0 or negative. Otherwise it only arms the
// timer: the later dialog is built from a fresh reply, not from this one.
void upGrade::offer()
{
    if (m_postponeTime <= 0) {
        showChangeLog();
        return;
    }
    const qint64 delay
        = delayDraw() ? delayDraw()(m_postponeTime) : CommonFun::randomDelay(m_postponeTime);
    if (!m_postponeTimer) {
        m_postponeTimer = new QTimer(this);
        m_postponeTimer->setSingleShot(true);
        connect(m_postponeTimer, &QTimer::timeout, this, &upGrade::slot_timeOut);
    }
    // The seconds are held between 0 and INT_MAX / 1000 = 2147483 before the multiplication, so
    // the largest value is 2147483000 ms and still fits an int. Starting a timer that already runs
    // replaces its wait.
    m_postponeTimer->start(
        TimeoutScale::scaled(int(qBound<qint64>(0, delay, INT_MAX / 1000) * 1000)));
}

void upGrade::slot_timeOut()
{
    if (m_postponeTimer) {
        m_postponeTimer->stop();
        m_postponeTimer->disconnect(this);
        // This slot runs inside the timer's own signal, so the timer must outlive the call.
        // Clearing the pointer makes the next offer build a new one.
        m_postponeTimer->deleteLater();
        m_postponeTimer = nullptr;
    }
    // A dialog or result box is already open, so the repeated query is dropped.
    if (m_dialogShown)
        return;
    // The repeated query counts as a background check: no search popup, no "newest version" box
    // and no "query failed" box.
    m_manual = false;
    m_showSearching = false;
    connectToServer(false);
}

void upGrade::showChangeLog()
{
    runNewVersionDialog(false);
}

void upGrade::showUpgradeLog()
{
    runNewVersionDialog(true);
}

// Runs the dialog modally and acts on the choice. A forced update hides both the close button and
// the no-reminder option; a manual offer hides only the latter.
void upGrade::runNewVersionDialog(bool forced)
{
    // Only one new-version dialog at a time: another reply can arrive while this one's nested loop
    // runs.
    if (m_dialog)
        return;
    m_dialogShown = true;
    // The beta look needs an unforced update of type 2; a forced one uses the formal look whatever
    // its type.
    const int mode = !forced && m_type == 2 ? UpgradeDialog::Beta : UpgradeDialog::Formal;
    m_dialog = new UpgradeDialog(mode);
    m_dialog->setVersion(m_versionNo);
    m_dialog->setUpdateSize(m_versionSize);
    m_dialog->setDescription(m_changeLog);
    if (forced) {
        m_dialog->setCloseButtonVisible(false);
        m_dialog->setNoRemindVisible(false);
    } else if (m_manual) {
        m_dialog->setNoRemindVisible(false);
    }
    // The nested loop may delete this object. After it returns, members may be touched only if the
    // guard is still set.
    QPointer<upGrade> self(this);
    const int choice = m_dialog->execChoice();
    if (!self)
        return;
    // The dialog is removed and the flag cleared before the choice is acted on, so slot_download
    // starts with no dialog left open.
    delete m_dialog;
    m_dialog = nullptr;
    m_dialogShown = false;
    // A closed dialog leaves everything as it is.
    if (choice == UpgradeDialog::NoRemind)
        slot_writeTipVersion(true);
    else if (choice == UpgradeDialog::Upgrade)
        slot_download();
}

void upGrade::showResultBox(const QString &text, int icon, const QString &buttonText)
{
    m_dialogShown = true;
    // The box is a child: it goes with this object if that is deleted meanwhile.
    QPointer<upGrade> self(this);
    QPointer<BaseDialogEx> box
        = new BaseDialogEx(this, tr("update"), text, kPromptPage, kCloseAndOneButton, icon);
    box->setButtonText(kSingleButton, buttonText, QSize(70, 30));
    box->setDefaultButton(kSingleButton);
    box->execDialog();
    if (!self)
        return;
    delete box;
    m_dialogShown = false;
}

void upGrade::showNewestVersion()
{
    if (!m_showSearching)
        return;
    showResultBox(tr("versionupdated"), kInformationIcon, tr("sure"));
}

void upGrade::showQueryFailed()
{
    if (!m_showSearching || m_dialogShown)
        return;
    showResultBox(tr("versionqueryfailed") + QChar(0xFF01), kWarningIcon, tr("close"));
}

void upGrade::showFailureBox(const QString &text)
{
    // Kept apart from m_dialogShown: slot_finishGetVersion reads it to avoid a second failure box,
    // and isDialogShown does not report this box.
    m_errorBoxShown = true;
    QPointer<upGrade> self(this);
    QPointer<BaseDialogEx> box
        = new BaseDialogEx(this, tr("tip"), text, kPromptPage, kCloseOkCancel, 0);
    box->execDialog();
    if (!self)
        return;
    delete box;
    m_errorBoxShown = false;
}

// Stores or clears the user's "no reminder" choice for the channel m_type selects. The version is
// stored with the mark, so skipping 5.2 does not silence a later 5.3. Clearing resets only the
// mark; the stored version then has no effect, because the decision needs both.
void upGrade::slot_writeTipVersion(bool ischeaked)
{
    const QString ini = usersInfoIni();
    const QString checkedKey = UpgradeDecision::noTipCheckedKey(m_type);
    if (ischeaked) {
        CommonFun::setConfigValue(ini, checkedKey, QStringLiteral("1"), 1);
        CommonFun::setConfigValue(ini, UpgradeDecision::noTipVersionKey(m_type), m_offeredVersion,
                                  1);
    } else {
        CommonFun::setConfigValue(ini, checkedKey, QStringLiteral("0"), 1);
    }
}

void upGrade::slot_download()
{
    // The first non-empty address wins: class, then district, then the general one. The general
    // address is also passed on its own.
    QString downloadUrl = m_classdownUrl;
    if (downloadUrl.isEmpty())
        downloadUrl = m_districtUrl;
    if (downloadUrl.isEmpty())
        downloadUrl = m_url;
    if (!UpdaterHandOver::start(downloadUrl, m_url, m_imName)) {
        // Nothing is closed or ended: the client goes on as it was.
        QPointer<BaseDialogEx> notice
            = new BaseDialogEx(this, tr("tip"), tr("upgradeStartFailed"), kPromptPage,
                               kCloseAndOneButton, kWarningIcon);
        notice->setButtonText(kSingleButton, tr("sure"), QSize(70, 30));
        notice->setDefaultButton(kSingleButton);
        notice->execDialog();
        delete notice;
        return;
    }
    // Reached only once the updater has started; from here the client is on its way out.
    SystemTrayManager::instance()->hideIcon();
    submitLogoutReport();
}

void upGrade::submitLogoutReport()
{
    MainEventProcess::sendEvent4327();
    DB::closeAllDatabases();
    auto *submit = new CHttpSubmitLog;
    // Connected before the submit starts, so the finish signal that ends the process cannot be
    // missed.
    connect(submit, &CHttpSubmitLog::signal_logoutSubmitFinish, this, &upGrade::slot_logoutTimeout);
    submit->submitLogAnonymous(kLogoutReportType, CHttpSubmitLog::logoutContent());
}

void upGrade::slot_logoutTimeout()
{
    ProgramEnd::now(QStringLiteral("upgrade.cpp:") + QString::number(__LINE__),
                    QStringLiteral("exit for the update"));
}
