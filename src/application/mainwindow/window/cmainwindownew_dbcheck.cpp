// The check of the user's databases and the hand-over to the repair program:
// from the menu, from the plug-ins and after a failed self-test.
#include "cmainwindownew.h"

#include "basedialogex.h"
#include "checks/helperprogram.h"
#include "core/cdbcheckthread.h"
#include "core/commonfun.h"
#include "core/db.h"
#include "core/safebasename.h"
#include "cwaitloading.h"
#include "errormessage.h"
#include "handover/programend.h"
#include "log/clogmanger.h"
#include "maineventprocess.h"
#include "mainwindowlog.h"
#include "monitor/cmonitorloggeraccess.h"
#include "records/services/agentdata.h"
#include "settings/usersettingdata.h"
#include "workers/basicinfodboperatethread.h"
#include "workers/dbmessageoperatethread.h"

#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <cstdio>
#include <cstdlib>

namespace {

// The user's data folder, absolute; empty without a logged-in user.
QString userDataPath()
{
    const UserSettingData *settings = CommonFun::getUserSettings();
    if (!settings || settings->strUserDir.isEmpty())
        return QString();
    return QFileInfo(settings->strUserDir).absoluteFilePath();
}

void runNotice(const QString &text)
{
    auto *notice = new BaseDialogEx(nullptr, QObject::tr("tip"), text, 180, 6, 0);
    notice->execDialog();
    delete notice;
}

bool askUser(const QString &question)
{
    ErrorMessage prompt;
    prompt.setButtonText(QObject::tr("sure"), QObject::tr("cancel"));
    prompt.showConfirmMessage(QObject::tr("tip"), question);
    return prompt.m_bAccepted;
}

// Whether a file the repair of `code` needs is still there.
bool repairHasFiles(int code, const QString &dataPath, const QString &agentPath)
{
    const auto exists = [](const QString &path) { return QFileInfo::exists(path); };
    const bool basic = exists(dataPath + QStringLiteral("/basicInfo.db"));
    const bool messages = exists(dataPath + QStringLiteral("/localDataNew.db"));
    const bool agent
        = !agentPath.isEmpty() && exists(agentPath + QStringLiteral("/agentDataNew.db"));
    switch (code) {
    case 1:
        return basic;
    case 2:
        return messages;
    case 3:
        return agent;
    case 4:
        return basic || messages;
    default:
        return basic || messages || agent;
    }
}

} // namespace

void CMainWindowNew::checkDB()
{
    MAINWINDOW_LOG(3) << "entry CMainWindowNew::checkDB(const QString &strUserName)";
    m_bCheckDB = true;
    const QString dataPath = userDataPath();
    if (dataPath.isEmpty()) {
        MAINWINDOW_LOG(3) << "CMainWindowNew::checkDB:strDataPath.isEmpty()";
        return;
    }
    // The repair program needs SQLite's shell; without it no repair could follow.
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) {
        MAINWINDOW_LOG(3) << "CMainWindowNew::checkDB:sqlite3.exe not exists";
        return;
    }
    if (!m_pWaitLoading) {
        m_pWaitLoading = new CWaitLoading;
        connect(m_pWaitLoading, &CWaitLoading::signal_cancel, this,
                &CMainWindowNew::slot_cancelCheck);
    }
    m_pWaitLoading->setWindowTitleText(QObject::tr("checkDatabase"));
    m_pWaitLoading->setText(QObject::tr("waitMonmentForDatabaseCheck"));
    m_pWaitLoading->show();

    // A check already running answers this call too; its inputs stay as they were.
    if (!m_pDBCheckThread) {
        m_pDBCheckThread = new CDBCheckThread;
        connect(m_pDBCheckThread, &CDBCheckThread::signal_dbCheckResult, this,
                &CMainWindowNew::slot_dbCheckResult);
        const QString agentFolder = m_loginUser.agent ? agentChannelFolder() : QString();
        m_pDBCheckThread->startCheck(dataPath, agentFolder, true);
    }
}

void CMainWindowNew::slot_cancelCheck()
{
    m_bCheckDB = false;
    // The check stops at once; its result then only cleans up. A check asked
    // for later gets a run of its own, not this one's answer.
    if (m_pDBCheckThread) {
        m_pDBCheckThread->cancelCheck();
        m_pDBCheckThread = nullptr;
    }
}

void CMainWindowNew::slot_dbCheckResult(int nResult)
{
    MAINWINDOW_LOG(3) << "enter CMainWindowNew::slot_dbCheckResult：" << nResult;
    // A cancelled run that ends while a later check runs: that check keeps
    // its waiting window and answers for itself.
    if (m_pDBCheckThread && sender() && sender() != m_pDBCheckThread) {
        MAINWINDOW_LOG(3) << "exit CMainWindowNew::slot_dbCheckResult:m_bCheckDB is false";
        return;
    }
    if (m_pWaitLoading) {
        disconnect(m_pWaitLoading, &CWaitLoading::signal_cancel, this,
                   &CMainWindowNew::slot_cancelCheck);
        delete m_pWaitLoading;
        m_pWaitLoading = nullptr;
    }
    // The worker deletes itself once its thread has ended.
    m_pDBCheckThread = nullptr;
    if (!m_bCheckDB) {
        MAINWINDOW_LOG(3) << "exit CMainWindowNew::slot_dbCheckResult:m_bCheckDB is false";
        return;
    }

    if (nResult > 0) {
        m_dbCheckMonitor.markBegin();
        m_dbCheckMonitor.id = monitorTimeNow();
        m_dbCheckMonitor.category = QStringLiteral("biz");
        m_dbCheckMonitor.kind = QStringLiteral("DBCheck");
        m_dbCheckMonitor.addField(QStringLiteral("StatusCode"), QString::number(nResult),
                                  QStringLiteral("S"));
        m_dbCheckMonitor.addField(QStringLiteral("KE"), CommonFun::getCurrentUserId(),
                                  QStringLiteral("S"));
        CMonitorLoggerAccess::instance()->addCustomLog(m_dbCheckMonitor);
        m_dbCheckMonitor.fields.clear();
    }

    QPointer<CMainWindowNew> self(this);
    if (nResult == 0) {
        runNotice(QObject::tr("sqlnormal"));
    } else if (nResult < 0) {
        // Not checked to the end: neither sound nor a reason to repair.
        runNotice(QObject::tr("sqlcheckunfinished"));
    } else if (askUser(QObject::tr("sqldamage")) && self) {
        const QString dataPath = userDataPath();
        QString agentPath;
        if (nResult == 3 || nResult == 5) {
            const QString folder = agentChannelFolder();
            if (!folder.isEmpty())
                agentPath = QFileInfo(dataPath + QLatin1Char('/') + folder).absoluteFilePath();
        }
        if (!repairHasFiles(nResult, dataPath, agentPath)) {
            runNotice(QObject::tr("sqlnotexist"));
            return;
        }
        handOverToRepair(dataPath, agentPath, nResult);
    }
    MAINWINDOW_LOG(3) << "exit CMainWindowNew::slot_dbCheckResult";
}

QString CMainWindowNew::agentChannelFolder()
{
    // The channel id names a folder: anything but a plain name reads none.
    return safeBaseName(MainEventProcess::queryEvent4748(CommonFun::getCurrentUserId()).channelId);
}

void CMainWindowNew::handOverToRepair(const QString &dataPath, const QString &agentPath, int code)
{
    const QStringList arguments {
        QStringLiteral("datapath:") + dataPath,
        QStringLiteral("agentDataPath:") + agentPath,
        QStringLiteral("repariType:") + QString::number(code),
        QStringLiteral("environment:")
            + HelperProgram::environmentName(CommonFun::getEnvironmentType()),
    };
    if (!HelperProgram::start(QStringLiteral("DbMend.exe"), arguments)) {
        // Nothing is closed: the program goes on with its files as they are.
        ErrorMessage notice(QStringLiteral("确定"));
        notice.showMessage(tr("tip"), tr("repairStartFailed"));
        return;
    }
    DB::closeAllDatabases();
    // The repair works on closed files, so the program ends here, without the
    // logout report or the plug-ins' shutdown; what the settings writer and
    // the log still hold is written first.
    ProgramEnd::now(QStringLiteral("MainWindowNew.cpp:") + QString::number(__LINE__),
                    QStringLiteral("exit for the database repair"));
}

void CMainWindowNew::slot_checkLocalDataBase()
{
    // The workers of now: a file opened anew since the last self-test has a
    // new one. Each is connected once, so every answer reaches the handler
    // once; the request goes through the worker's post, so a stopped worker
    // holds it and that of a closed file reports it.
    if (DBMessageOperateThread *messages = CommonFun::getDBMessageOperateThread()) {
        connect(messages, &DBMessageOperateThread::signal_checkMessageDBResult, this,
                &CMainWindowNew::onLocalDataBaseChecked, Qt::UniqueConnection);
        messages->checkMessageDB();
    }
    if (BasicInfoDBOperateThread *basicInfo = CommonFun::getBasicInfoDBOperateThread()) {
        connect(basicInfo, &BasicInfoDBOperateThread::signal_checkMessageDBResult, this,
                &CMainWindowNew::onLocalDataBaseChecked, Qt::UniqueConnection);
        basicInfo->checkMessageDB();
    }
}

void CMainWindowNew::onLocalDataBaseChecked(bool ok)
{
    MAINWINDOW_LOG(3) << "local database self-test answered: " << ok;
    if (ok || m_bLocalDBPrompted)
        return;
    m_bLocalDBPrompted = true;
    QPointer<CMainWindowNew> self(this);
    if (askUser(QObject::tr("localDatabseMayError")) && self)
        checkDB();
}
