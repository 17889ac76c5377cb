/*
 * Runs the service calls of an SMS check and turns their answers into signals. Each call makes its
 * own client and connects to it before sending; both ways of asking for a code end in
 * onSendFinished(), the check in onCheckFinished(). The countdown does not depend on the answers:
 * it starts with the request, and tick() runs it down.
 */
#include "smsverification.h"

#include "account/chttpsendmobileverifycode.h"
#include "account/httpchecksmsverifycode.h"
#include "core/timeoutscale.h"

namespace {

// Goes out with both code requests and with the check, so the three calls name the same scene.
const char kSmsScene[] = "1";
const char kSmsByImage[] = "ByImg";
const char kSmsDailyLimit[] = "01001";
const char kSmsCaptcha[] = "-4";
const char kSmsBadNumber[] = "-1";
const int kSmsTickMs = 1000;

} // namespace

SmsVerification::SmsVerification(const Notices &notices, QObject *parent)
    : QObject(parent)
    , m_notices(notices)
{
    connect(&m_timer, &QTimer::timeout, this, &SmsVerification::tick);
}

void SmsVerification::requestCode(const QString &mobile)
{
    m_timer.stop();
    m_countdown = kCountdownSeconds;
    m_timer.start(TimeoutScale::scaled(kSmsTickMs));
    emit countdownChanged(m_countdown);

    auto *client = new CHttpSendMobileVerifyCode;
    connect(client, &CHttpSendMobileVerifyCode::signal_RequestMobileVerifyCodeFinish, this,
            [this](bool success, const QString &code, qlonglong) { onSendFinished(success, code); });
    client->requestMobileVerifyCode(mobile, QLatin1String(kSmsScene), QString(), QString(),
                                    QString());
}

void SmsVerification::requestCodeWithToken(const QString &mobile, const QString &uuid,
                                           const QString &token)
{
    auto *client = new CHttpSendMobileVerifyCode;
    // The token form answers on a signal of its own. The handler is shared, so a second "-4" asks
    // for the captcha again.
    connect(client, &CHttpSendMobileVerifyCode::signal_RequestMobileVerifyCodeByImgFinish, this,
            [this](bool success, const QString &code, qlonglong) { onSendFinished(success, code); });
    client->requestMobileVerifyCode(mobile, QLatin1String(kSmsScene), QLatin1String(kSmsByImage),
                                    uuid, token);
}

bool SmsVerification::checkCode(const QString &mobile, const QString &code)
{
    if (code.size() != kCodeLength)
        return false;
    auto *client = new HttpCheckSmsVerifyCode;
    connect(client, &HttpCheckSmsVerifyCode::signal_OnRequestFinish, this,
            &SmsVerification::onCheckFinished);
    client->checkSmsVerifyCode({ mobile, code, QLatin1String(kSmsScene) });
    // True means only that the request went out; the verdict arrives with codeChecked().
    return true;
}

void SmsVerification::onSendFinished(bool success, const QString &errorCode)
{
    if (success)
        emit codeSent();
    else if (errorCode == QLatin1String(kSmsDailyLimit))
        emit noticeWanted(m_notices.limitReached);
    else if (errorCode == QLatin1String(kSmsCaptcha))
        emit captchaWanted();
    else if (errorCode == QLatin1String(kSmsBadNumber))
        emit noticeWanted(m_notices.badNumber);
    else
        emit noticeWanted(m_notices.unavailable);
}

void SmsVerification::onCheckFinished(int error, const CheckSmsVerifyCodeResult &result)
{
    if (error != 0 || result.code != 0) {
        m_operationCode.clear();
        emit codeChecked(false);
        return;
    }
    // Stored before the signal, so a slot can read operationCode() at once.
    m_operationCode = result.operationCode;
    emit codeChecked(true);
}

void SmsVerification::tick()
{
    --m_countdown;
    // The timer stops before the signal, so at 0 a slot already sees countdownRunning() false.
    // From 60 the ticks give 59 down to 0, sixty in all.
    if (m_countdown < 1)
        m_timer.stop();
    emit countdownChanged(m_countdown);
}
