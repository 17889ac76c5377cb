#pragma once

#include "qcefview/qcefquery.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The relay between a view's pages and the view: the browser handler and its
// pages emit these signals, the view connects them to its slots. It holds one
// use of the engine for its life, so the first relay of the process starts the
// engine. Owned by the view's implementation; emitters hold it through QPointer
// and emit nothing once it is gone.
class CCefWindow : public QObject
{
    Q_OBJECT

public:
    explicit CCefWindow(QObject *parent = nullptr);
    ~CCefWindow() override;

signals:
    void uploadFile(QStringList fileList);
    void loadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward);
    void loadStart();
    void loadEnd(int httpStatusCode);
    void loadError(int errorCode, QString errorMsg, QString failedUrl);
    void processUrlRequest(QString url);
    void processQueryRequest(QCefQuery query);
    void invokeMethodNotify(int browserId, int frameId, QString method, QVariantList arguments);
    void notifyBrowserLifeSpan(bool result);
    void notifyBrowserPopup(QString target_url);
    void toHtmlImg(QString image, QString html);
    void cookieAdded(QString cookie_name, QString cookie_value);
    void linkClicked(QString html);
    void renderProcessTerminated(int status);
    void urlChange(QString url_);
    void titleChange(QString title_);
    void loadingProgressChange(int progress);
    void contentsSizeChanged(QSize size);
};
