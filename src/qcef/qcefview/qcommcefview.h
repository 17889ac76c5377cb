#pragma once

#include "qcefview/qcefview.h"

// The general page view for pages without a bridge of their own: load
// reports as signals, and scripts run in the page's main frame. Exported for
// the plug-ins.
class QCEFVIEW_EXPORT QCommCefView : public QCefView
{
    Q_OBJECT

public:
    explicit QCommCefView(QWidget *parent = nullptr);
    QCommCefView(bool flag, QWidget *parent = nullptr);
    QCommCefView(bool flag, const QString &url, QWidget *parent = nullptr);
    ~QCommCefView() override;

    // Runs the script in the main frame of the page, whatever its kinds;
    // dropped before the page exists.
    void runJsProc(const QString &js);

signals:
    void loadStart();
    void loadFinished(bool);
    void loadError(int errorCode, const QString &errorMsg, const QString &failedUrl);
    void notifyBrowserLifeSpan(bool result);
    // For plug-ins and subclasses: the view itself never raises it.
    void signal_mailShare(int nMaxCount);
    void signal_notifyBrowserPopup(const QString &target_url);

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
    void onNotifyBrowserLifeSpan(bool bResult) override;
    void onNotifyBrowserPopup(const QString &target_url) override;
};
