#pragma once

#include "account/accountrecords.h"

#include <QObject>
#include <QString>
#include <QTimer>

// The SMS check both onboarding windows run before a new password: a code
// request starts the 60 s resend countdown, "-4" from the service asks for
// the picture captcha, whose token repeats the request ("ByImg") without
// restarting the countdown, and a 6-character code goes to the service,
// whose operation code then travels with the registration or the password.
// The windows own the pages; this step tells them what to show.
class SmsVerification : public QObject
{
    Q_OBJECT

public:
    static constexpr int kCountdownSeconds = 60;
    static constexpr int kCodeLength = 6;

    // The notices that differ between the windows, already translated.
    struct Notices
    {
        QString limitReached; // "01001"
        QString badNumber;    // "-1"
        QString unavailable;  // any other failure
    };

    SmsVerification(const Notices &notices, QObject *parent = nullptr);

    // A code for `mobile`; the countdown starts again at 60.
    void requestCode(const QString &mobile);
    // The captcha's answer: the code again, countdown untouched.
    void requestCodeWithToken(const QString &mobile, const QString &uuid, const QString &token);
    // False, sending nothing, unless the code has exactly 6 characters.
    bool checkCode(const QString &mobile, const QString &code);

    int secondsLeft() const { return m_countdown; }
    bool countdownRunning() const { return m_timer.isActive(); }
    // The proof of the last good check; empty after a failed one.
    QString operationCode() const { return m_operationCode; }

signals:
    // At each request and each tick; below 1 the resend button replaces the label.
    void countdownChanged(int secondsLeft);
    // The service sent a code.
    void codeSent();
    // The service wants the picture captcha first.
    void captchaWanted();
    void noticeWanted(const QString &text);
    // The result of checkCode; `accepted` true with operationCode() set.
    void codeChecked(bool accepted);

private:
    void onSendFinished(bool success, const QString &errorCode);
    void onCheckFinished(int error, const CheckSmsVerifyCodeResult &result);
    void tick();

    Notices m_notices;
    QTimer m_timer;
    int m_countdown = kCountdownSeconds;
    QString m_operationCode;
};
