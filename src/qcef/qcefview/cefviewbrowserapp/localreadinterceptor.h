#pragma once

#include <QWebEngineUrlRequestInterceptor>

class QCefViewPage;

// The page's requests that read a local file by script (XHR, fetch): only
// files below the page's folders, as for its own navigations; any other is
// blocked. Pictures, styles and scripts of local pages load as before. Runs on
// the GUI thread, as the engine calls a page's interceptor there.
class LocalReadInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    explicit LocalReadInterceptor(QCefViewPage *page);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    QCefViewPage *m_page;
};
