/*
 * Stores what the page reports in public lists and counters, which the tests read directly.
 * loadAndWait() comes first: it starts the browser if needed and returns once the page can
 * exchange events. After that, run() evaluates scripts, while the overridden notifications keep
 * filling the records.
 */
#include "bridgeview.h"

#include "core/timeoutscale.h"
#include "qcefview/cefviewbrowserapp/pagebridgeclient.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"
#include "webpagewait.h"

#include <QTest>

BridgeView::BridgeView(QWidget *parent)
    : QCefView(parent)
{ }

QList<BridgeView::Call> BridgeView::callsOf(const QString &method) const
{
    QList<Call> found;
    for (const Call &call : calls) {
        if (call.method == method)
            found << call;
    }
    return found;
}

QWebEnginePage *BridgeView::page() const
{
    auto *handler = findChild<QCefViewBrowserHandler *>();
    return handler ? handler->MainBrowser() : nullptr;
}

QVariant BridgeView::run(const QString &script)
{
    QVariant value;
    // A visible marker rather than an invalid value, so that a failed run differs from a script
    // that returned nothing.
    if (!page() || !WebPageWait::runScript(page(), script, &value))
        return QVariant(QStringLiteral("<no result>"));
    return value;
}

bool BridgeView::loadAndWait(const QString &url)
{
    // Counted before the load starts, so the end of an earlier load cannot satisfy the wait.
    const int ends = loadEnds;
    if (!isbrowserStartInit())
        loadUrl(false, url);
    else
        navigateToUrl(url);
    // Loaded, and its bridge connected: events reach it from then on.
    return WebPageWait::until(
        [&] {
            auto *main = static_cast<QCefViewPage *>(page());
            return lifeSpan && loadEnds > ends && main
                && main->bridgeClient()->isDocumentConnected();
        },
        TimeoutScale::scaled(30000));
}

void BridgeView::onInvokeMethodNotify(int browserId, int frameId, const QString &method,
                                      const QVariantList &arguments)
{
    calls << Call { browserId, frameId, method, arguments };
}

void BridgeView::onQCefQueryRequest(const QCefQuery &query)
{
    queries << query;
    if (answerer)
        answerer(query);
}

void BridgeView::onNotifyBrowserLifeSpan(bool bResult)
{
    lifeSpan = bResult;
    // The accepted calls can be followed only from here on, since the bridge client belongs to a
    // page that must exist first.
    if (auto *main = static_cast<QCefViewPage *>(page())) {
        connect(main->bridgeClient(), &PageBridgeClient::invokeAccepted, this,
                [this](const QString &callTag, const QString &method) {
                    acceptedTags << callTag + QLatin1Char(' ') + method;
                });
    }
}

void BridgeView::onLoadEnd(int httpStatusCode)
{
    Q_UNUSED(httpStatusCode);
    ++loadEnds;
}
