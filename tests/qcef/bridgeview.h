#pragma once

#include "qcefview/qcefview.h"

#include <QList>
#include <QVariantList>

#include <functional>

class QWebEnginePage;

// A view that writes down the page calls and page queries it receives and
// can answer each query as it arrives.
class BridgeView : public QCefView
{
    Q_OBJECT

public:
    struct Call
    {
        int browserId = 0;
        int frameId = 0;
        QString method;
        QVariantList arguments;
    };

    explicit BridgeView(QWidget *parent = nullptr);

    QList<Call> calls;
    QList<QCefQuery> queries;
    // "<call tag> <method>" of each call the main page's channel passed on.
    QStringList acceptedTags;
    bool lifeSpan = false;
    int loadEnds = 0;
    // When set, called with each query as it arrives.
    std::function<void(const QCefQuery &query)> answerer;

    // The calls of one method, in order.
    QList<Call> callsOf(const QString &method) const;
    // The main page, null before the browser exists.
    QWebEnginePage *page() const;
    // Runs the script in the main frame's page world and waits for its value.
    QVariant run(const QString &script);
    // Loads the URL and waits for its load to end and its bridge to connect.
    bool loadAndWait(const QString &url);

protected:
    void onInvokeMethodNotify(int browserId, int frameId, const QString &method,
                              const QVariantList &arguments) override;
    void onQCefQueryRequest(const QCefQuery &query) override;
    void onNotifyBrowserLifeSpan(bool bResult) override;
    void onLoadEnd(int httpStatusCode) override;
};
