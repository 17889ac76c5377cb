#pragma once

#include <QPointer>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

class QCefViewPage;

// What a page may read of local files and open of local pages, by every
// route: a script's reads (XHR, fetch), styles, scripts, workers and fonts
// only below the page's folders; pictures and media also from the folders the
// program shows pictures from; a local page or program resource opened in a
// frame only by a local document or by the program itself. Runs on the GUI
// thread, as the engine calls a page's interceptor there.
class LocalReadInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    explicit LocalReadInterceptor(QCefViewPage *page);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    // The rule: whether a request of that type for the target, started by a
    // document of the initiator's origin (empty: by the program), may go on.
    static bool allows(QWebEngineUrlRequestInfo::ResourceType type, const QUrl &target,
                       const QUrl &initiator, bool inPageFolder, bool inPictureFolder);

private:
    QPointer<QCefViewPage> m_page;
};
