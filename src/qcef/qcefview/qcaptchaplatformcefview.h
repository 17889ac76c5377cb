#pragma once

#include "qcefview/qcefview.h"

// The view of the picture-captcha page: the page's token and ticket calls
// become signals, and result scripts answer it. Exported for the plug-ins.
class QCEFVIEW_EXPORT QCaptchaPlatformCefView : public QCefView
{
    Q_OBJECT

public:
    explicit QCaptchaPlatformCefView(QWidget *parent = nullptr);
    QCaptchaPlatformCefView(bool flag, const QString &url, QWidget *parent = nullptr);
    QCaptchaPlatformCefView(bool flag, QWidget *parent = nullptr);
    ~QCaptchaPlatformCefView() override;

    // Runs the script in the captcha page; dropped before the page exists.
    void runJsProc(const QString &js);
    // Answers the page's "startSetTicketUI".
    void onStartSetTicketUIResult(int code, const Json::Value &data);

signals:
    void loadFinished(bool);
    void loadError(int errorCode, const QString &errorMsg, const QString &failedUrl);
    void signal_setToken(const QString &strToken);
    void signal_cancelToken();
    void signal_startSetCaptchaTokenUI(const QString &strToken);
    void signal_startCancelCaptchaTokenUI();
    void signal_startSetTicketUI();

protected:
    // Overrides of the base's slots, reached through its meta-object: the
    // class adds no slots of its own.
    void onLoadStart() override;
    void onLoadEnd(int httpStatusCode) override;
    void onLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl) override;
    void onQCefUrlRequest(const QString &url) override;
    void onQCefQueryRequest(const QCefQuery &query) override;
    void onInvokeMethodNotify(int browserId, int frameId, const QString &method,
                              const QVariantList &arguments) override;

    // Sends an authorisation-list result, the answer to the page's
    // "getAuthList", which a subclass handles.
    virtual void onGetAuthListResult(int code, const Json::Value &data);
};
