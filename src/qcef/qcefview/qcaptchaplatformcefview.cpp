/*
 * Links a captcha page with Qt code in both directions. Results for the page become a script call
 * in the two result handlers, and runJsProc broadcasts it under this page's event name and tag.
 * Calls from the page arrive in onInvokeMethodNotify, which turns a known method name into a
 * signal. Load ends and errors also leave as signals, while queries are answered on the spot.
 */
#include "qcefview/qcaptchaplatformcefview.h"

#include "qcefview/pageviewsupport.h"

QCaptchaPlatformCefView::QCaptchaPlatformCefView(QWidget *parent)
    : QCefView(parent)
{ }

QCaptchaPlatformCefView::QCaptchaPlatformCefView(bool flag, const QString &url, QWidget *parent)
    : QCefView(flag, url, parent)
{ }

QCaptchaPlatformCefView::QCaptchaPlatformCefView(bool flag, QWidget *parent)
    : QCefView(flag, parent)
{ }

QCaptchaPlatformCefView::~QCaptchaPlatformCefView() = default;

void QCaptchaPlatformCefView::runJsProc(const QString &js)
{
    PageViewSupport::runScript(this, "CaptchaPlatformEvent", QStringLiteral("CaptchaPlatform"), js);
}

void QCaptchaPlatformCefView::onStartSetTicketUIResult(int code, const Json::Value &data)
{
    // The JSON text travels inside a quoted literal, so its own backslashes are doubled on the
    // way: a JSON \n is sent as \\n and reaches the page function as \n again, still valid to
    // parse.
    runJsProc(PageViewSupport::resultScript(QStringLiteral("onStartSetTicketUIResult"),
                                            getResultJson(code, data)));
}

void QCaptchaPlatformCefView::onGetAuthListResult(int code, const Json::Value &data)
{
    runJsProc(PageViewSupport::resultScript(QStringLiteral("onGetAuthListResult"),
                                            getResultJson(code, data)));
}

void QCaptchaPlatformCefView::onLoadStart() { }

void QCaptchaPlatformCefView::onLoadEnd(int httpStatusCode)
{
    emit loadFinished(PageViewSupport::loadSucceeded(httpStatusCode));
}

void QCaptchaPlatformCefView::onLoadError(int errorCode, const QString &errorMsg,
                                          const QString &failedUrl)
{
    emit loadError(errorCode, errorMsg, failedUrl);
}

void QCaptchaPlatformCefView::onQCefUrlRequest(const QString &url)
{
    Q_UNUSED(url);
    PageViewSupport::noteUrlRequest();
}

void QCaptchaPlatformCefView::onQCefQueryRequest(const QCefQuery &query)
{
    PageViewSupport::answerQuery(this, query);
}

void QCaptchaPlatformCefView::onInvokeMethodNotify(int browserId, int frameId,
                                                   const QString &method,
                                                   const QVariantList &arguments)
{
    Q_UNUSED(browserId);
    Q_UNUSED(frameId);
    // The first equal name decides; a wrong count drops the call.
    if (method == QLatin1String("slot_setToken")) {
        // The count is checked first because at(0) needs an element. A value that has no string
        // form still emits the signal, with an empty string.
        if (arguments.size() == 1)
            emit signal_setToken(arguments.at(0).toString());
    } else if (method == QLatin1String("slot_cancelToken")) {
        // The count is not looked at here, so extra arguments are ignored.
        emit signal_cancelToken();
    } else if (method == QLatin1String("startSetCaptchaTokenUI")) {
        if (arguments.size() == 1)
            emit signal_startSetCaptchaTokenUI(arguments.at(0).toString());
    } else if (method == QLatin1String("startCancelCaptchaTokenUI")) {
        emit signal_startCancelCaptchaTokenUI();
    } else if (method == QLatin1String("startSetTicketUI")) {
        // Names are compared with case, and one that matches no branch ends here without a signal.
        emit signal_startSetTicketUI();
    }
}
