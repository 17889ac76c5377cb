// Relogin, account switching and forced logout: a new copy of the program
// logs in with launch arguments, and this one exits.
#include "cmainwindownew.h"

#include "accounts/callluserinfodb.h"
#include "basedialogex.h"
#include "core/commonfun.h"
#include "core/passwordhandoff.h"
#include "core/programstarter.h"
#include "errormessage.h"
#include "maineventprocess.h"
#include "mainwindowlog.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>

// Builds the launch arguments for the next copy from the mode: 0 relogin, 1 changeUser, 2
// forcelogout. Only mode 2 uses the platform. If the start succeeds, startNextCopy ends this
// program, so callers should have nothing left to do afterwards.
void CMainWindowNew::restartLoginWidget(int mode, const QString &platform)
{
    MAINWINDOW_LOG(3) << "entry fun CMainWindowNew::restartLoginWidget().";
    MainEventProcess::sendEvent4576();

    // The prefix stays bare for a mode other than 0, 1 and 2. Mode 2 with platform "X" gives
    // /action:forcelogout, then the user id and the mobile flag, and /Platform:X last.
    QString action = QStringLiteral("/action:");
    QString platformArgument;
    if (mode == 0) {
        action += QStringLiteral("relogin");
    } else if (mode == 1) {
        action += QStringLiteral("changeUser");
    } else if (mode == 2) {
        action += QStringLiteral("forcelogout");
        platformArgument = QStringLiteral("/Platform:") + platform;
    }
    QStringList arguments { action, QStringLiteral("/userID:") + m_loginUser.userId,
                            m_loginUser.mobileLogin ? QStringLiteral("/IsMobileLogin:true")
                                                    : QStringLiteral("/IsMobileLogin:false") };
    // Tests for mode 2 indirectly: the argument already holds its prefix there, so it is appended
    // even when the platform is empty.
    if (!platformArgument.isEmpty())
        arguments.append(platformArgument);
    // No password file and no replaced account are passed, so the saved accounts keep their marks
    // whatever the outcome.
    startNextCopy(arguments, QString());
}

namespace {

// The first entry with this id decides. An id that is not saved counts as not deleted.
bool savedAsDeleted(const QString &userId)
{
    const QList<UserUidInfoData> accounts = CAllUserInfoDB::getAllUserInfo();
    for (const UserUidInfoData &account : accounts) {
        if (account.Uid == userId)
            return account.isDelete != 0;
    }
    return false;
}

} // namespace

// Starts the next copy and ends this one. When the copy does not start, this
// one keeps running and says so; the password file, if any, goes. A copy
// that replaces the login of `replacedUserId` finds that account marked
// deleted; when it does not start, the saved login stays as it was.
void CMainWindowNew::startNextCopy(const QStringList &arguments, const QString &passwordFile,
                                   const QString &replacedUserId)
{
    // Read before the mark is set; afterwards the account would look deleted in any case, and a
    // failed start could not tell what to restore.
    const bool wasDeleted = !replacedUserId.isEmpty() && savedAsDeleted(replacedUserId);
    // Done before the start, because the new copy runs alongside this one and may read the
    // accounts at once.
    if (!replacedUserId.isEmpty())
        CAllUserInfoDB::setUserDeleted(replacedUserId);
    const QString program = QCoreApplication::applicationFilePath();
    if (!ProgramStarter::current()->start(program, arguments)) {
        // No copy is there to read the file, so the password must not stay on disk.
        if (!passwordFile.isEmpty())
            QFile::remove(passwordFile);
        // Takes back only the mark set above. An account that was already deleted before the call
        // stays deleted.
        if (!replacedUserId.isEmpty() && !wasDeleted)
            CAllUserInfoDB::setUserDeleted(replacedUserId, false);
        reportNextCopyFailed();
        return;
    }
    MAINWINDOW_LOG(3) << "exit fun CMainWindowNew::restartLoginWidget().exe" << program;
    // Reached only after a successful start, so a failure never leaves the user without a running
    // program. The password file is left in place for the new copy.
    slot_exitWithoutNotice();
}

// Only tells the user; the window keeps running. It serves a failed start as well as a password
// file that could not be written.
void CMainWindowNew::reportNextCopyFailed()
{
    MAINWINDOW_LOG(5) << "the next copy of the program could not be started";
    ErrorMessage notice(QStringLiteral("确定"));
    notice.showMessage(tr("tip"), tr("restartProgramFailed"));
}

void CMainWindowNew::slot_changeUser(QString)
{
    restartLoginWidget(1, QString());
}

void CMainWindowNew::slot_forceLogoutByMobile(QString platform)
{
    restartLoginWidget(2, platform);
}

void CMainWindowNew::slot_accountHasLocked()
{
    auto *notice = new BaseDialogEx(nullptr, tr("tip"), tr("accountIsLocked"), 180, 6, 0);
    // exec runs its own event loop, in which this window may be destroyed. The dialog has no
    // parent, so it outlives the window and is deleted by hand before the check.
    QPointer<CMainWindowNew> self(this);
    notice->exec();
    delete notice;
    if (self)
        restartLoginWidget(1, QString());
}

void CMainWindowNew::slot_UserOverdue()
{
    auto *notice = new BaseDialogEx(nullptr, tr("tip"), tr("contactadminstrator"), 180, 6, 0);
    QPointer<CMainWindowNew> self(this);
    notice->exec();
    delete notice;
    // Same sequence as for a locked account, but mode 0 asks for a relogin where the locked case
    // asks for a change of user.
    if (self)
        restartLoginWidget(0, QString());
}

void CMainWindowNew::onHttpLoginFailed(const QString &strErrorCode, const QString &,
                                       const QString &, const QString &)
{
    MAINWINDOW_LOG(3) << "entry fun CMainWindowNew::onHttpLoginFailed(). strErrorCode = "
                      << strErrorCode;
    // Other error codes are only logged. The pointer test keeps repeated failures from stacking up
    // notices while one is open.
    if (strErrorCode == QLatin1String("loginPassportByWrongParam") && !m_pLoginNoticeDlg) {
        m_pLoginNoticeDlg
            = new BaseDialogEx(nullptr, tr("tip"), tr("reloginbecauseofexpiredaccount"), 180, 6, 0);
        // Modal, yet opened with show() and not exec(), so this function returns at once. The
        // user's choice arrives through the two signals connected below.
        m_pLoginNoticeDlg->setModal(true);
        // Gone once closed; the pointer then lets a later failure show it again.
        m_pLoginNoticeDlg->setAttribute(Qt::WA_DeleteOnClose);
        // Confirming restarts the program for a relogin; closing only clears the pointer and
        // leaves this copy running.
        connect(m_pLoginNoticeDlg, &BaseDialogEx::signal_OkBtnClicked, this,
                &CMainWindowNew::slot_backToLoginWindow);
        connect(m_pLoginNoticeDlg, &BaseDialogEx::signal_CloseBtnClicked, this,
                &CMainWindowNew::slot_closeLoginNoticeDlg);
        m_pLoginNoticeDlg->show();
        m_pLoginNoticeDlg->activateWindow();
    }
    MAINWINDOW_LOG(3) << "exit fun CMainWindowNew::onHttpLoginFailed().";
}

void CMainWindowNew::slot_backToLoginWindow()
{
    restartLoginWidget(0, QString());
}

void CMainWindowNew::slot_closeLoginNoticeDlg()
{
    // Only forgets the dialog. Deleting it is left to WA_DeleteOnClose, so a delete here would
    // free it twice.
    m_pLoginNoticeDlg = nullptr;
}


void CMainWindowNew::slot_reloginAfterChangeMultiCompany(QString companyCode, QString account,
                                                         QString password)
{
    MAINWINDOW_LOG(3) << "entry fun CMainWindowNew::slot_reloginAfterChangeMultiCompany().";
    MainEventProcess::sendEvent4576();
    // The password travels in a file and only the path goes into the arguments, since other
    // processes can often read a command line.
    const QString passwordFile = PasswordHandoff::write(password);
    // An empty path means the file could not be written. Returning here comes before any account
    // is marked deleted.
    if (passwordFile.isEmpty()) {
        reportNextCopyFailed();
        return;
    }
    const QStringList arguments { QStringLiteral("/action:reloginAfterChangeMultiCompany"),
                                  QStringLiteral("/companycode:") + companyCode,
                                  QStringLiteral("/account:") + account,
                                  QStringLiteral("/passwordFile:") + passwordFile };
    MAINWINDOW_LOG(3) << "exit fun CMainWindowNew::slot_reloginAfterChangeMultiCompany().";
    // Passing the current user id has this account marked deleted for the new copy; startNextCopy
    // takes the mark back if the start fails.
    startNextCopy(arguments, passwordFile, CommonFun::getCurrentUserId());
}

void CMainWindowNew::slot_reloginAfterEnterpriseRegister(QString password)
{
    MAINWINDOW_LOG(3) << "entry fun CMainWindowNew::slot_reloginAfterEnterpriseRegister().";
    MainEventProcess::sendEvent4576();
    const QString passwordFile = PasswordHandoff::write(password);
    if (passwordFile.isEmpty()) {
        reportNextCopyFailed();
        return;
    }
    // The account name of the present login serves as the phone number, and no company code is
    // passed, unlike in the company change above.
    const QStringList arguments { QStringLiteral("/action:reloginAfterEnterpriseRegister"),
                                  QStringLiteral("/userPhone:") + m_loginUser.accountName,
                                  QStringLiteral("/passwordFile:") + passwordFile };
    MAINWINDOW_LOG(3) << "exit fun CMainWindowNew::slot_reloginAfterEnterpriseRegister().";
    // Handles the current account and the password file in the same way as the company change,
    // including the clean-up after a failed start.
    startNextCopy(arguments, passwordFile, CommonFun::getCurrentUserId());
}
