/*
 * Forwards the page's reports from the base view as signals. Load start, load error, life-span and
 * popup reports pass on unchanged, a load end is first reduced to success or failure, and queries
 * are answered through PageViewSupport with this view. Calls the page makes by method name end
 * here without effect.
 */
#include "qcefview/qcommcefview.h"

#include "qcefview/pageviewsupport.h"

QCommCefView::QCommCefView(QWidget *parent)
    : QCefView(parent)
{ }

QCommCefView::QCommCefView(bool flag, QWidget *parent)
    : QCefView(flag, parent)
{ }

QCommCefView::QCommCefView(bool flag, const QString &url, QWidget *parent)
    : QCefView(flag, url, parent)
{ }

QCommCefView::~QCommCefView() = default;

void QCommCefView::runJsProc(const QString &js)
{
    PageViewSupport::runScript(this, "CommonJsEvent", QStringLiteral("CommonJs"), js);
}

void QCommCefView::onLoadStart()
{
    emit loadStart();
}

void QCommCefView::onLoadEnd(int httpStatusCode)
{
    // The signal carries only the verdict on the status; a receiver that needs the code itself
    // must override this slot.
    emit loadFinished(PageViewSupport::loadSucceeded(httpStatusCode));
}

void QCommCefView::onLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl)
{
    emit loadError(errorCode, errorMsg, failedUrl);
}

void QCommCefView::onQCefUrlRequest(const QString &url)
{
    Q_UNUSED(url);
    PageViewSupport::noteUrlRequest();
}

void QCommCefView::onQCefQueryRequest(const QCefQuery &query)
{
    PageViewSupport::answerQuery(this, query);
}

void QCommCefView::onInvokeMethodNotify(int browserId, int frameId, const QString &method,
                                        const QVariantList &arguments)
{
    // A subclass whose page calls methods by name has to override this slot, since nothing is
    // passed on.
    Q_UNUSED(browserId);
    Q_UNUSED(frameId);
    Q_UNUSED(method);
    Q_UNUSED(arguments);
}

void QCommCefView::onNotifyBrowserLifeSpan(bool bResult)
{
    emit notifyBrowserLifeSpan(bResult);
}

void QCommCefView::onNotifyBrowserPopup(const QString &target_url)
{
    emit signal_notifyBrowserPopup(target_url);
}
