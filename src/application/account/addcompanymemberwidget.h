#pragma once

#include "account/accountrecords.h"
#include "windowdrag.h"

#include <QWidget>

class NoticeWidgetWithIcon;
class SmsVerification;

namespace Ui {
class AddCompanyMemberWidget;
}

// The small wizard around an enterprise account, one page a step. The opener
// picks the procedure: 0 registers an enterprise after an SMS check, 1 adds
// members one at a time, 2 shows a join application still waiting for the
// administrator, any other value (3) joins an enterprise by its code. A
// registration or a join ends in signal_loginAgain, which the opener turns
// into a new login. Service texts are shown as plain text; the clear
// password travels only in that signal.
class AddCompanyMemberWidget : public QWidget
{
    Q_OBJECT

public:
    AddCompanyMemberWidget(int mode, const QString &phone, const QString &userName,
                           const QString &companyName, const QString &companyAdmin,
                           QWidget *parent = nullptr);
    ~AddCompanyMemberWidget() override;

    // 6 to 20 characters, as the page's hint says: digits, letters, "!$#%@&"
    // and "*" to "_" in ASCII order (so also "+,-./:;<=>?[\]^"), with at least
    // three of the four kinds digits, lower case, upper case and "_!$#%@&*-".
    static bool checkPasswordRule(const QString &password);

signals:
    void signal_loginAgain(QString strCompanyCode, QString strAccount, QString password);
    void signal_closeWidget();

private slots:
    void slot_addEmployeeFinish(int iCode);
    void slot_registerAccountFinish(int iCode, RegisterAccountResult result);
    void slot_getCompanyInfoByInviteCodeFinish(bool bSuccess, int iCode, QString strCompanyName);
    void slot_ensureJoinCompany();
    void slot_joinCompanyFinish(bool bSuccess, int iCode, QString strUserId);
    void slot_captchaPlatformToken(QString strUUID, QString strToken, int nIndex);
    void slot_captchaPlatformCancel(int nIndex);
    void slot_close();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void initControls();
    void initStyles();
    void initConnections();
    void initMode(const QString &companyName, const QString &companyAdmin);
    void requestSmsCode();
    void onSmsCountdown(int secondsLeft);
    void onVerifyPhoneNumNext();
    void onSmsCodeChecked(bool accepted);
    void onShowPassword();
    void onSetPasswordNext();
    void onFillCompanyNext();
    void onAddMember();
    void onEnterCompanyCodeNext();
    void onJoinSuccessNext();
    void updateAddMemberButton(bool nameChanged);
    // Notices near the title; dy 10 for input checks, 50 for service answers.
    void showNotice(const QString &text, int dy, int seconds = 2);
    // A modal tip with OK alone; the message is shown as plain text.
    void runTip(const QString &message);
    void showPage(QWidget *page);

    Ui::AddCompanyMemberWidget *ui;
    int m_mode;
    QString m_phone;
    QString m_userName;
    QString m_userId;
    SmsVerification *m_sms;
    NoticeWidgetWithIcon *m_notice = nullptr;
    bool m_closeGuard = true;
    WindowDrag m_drag{WindowDrag::Target::NotOrigin};
};
