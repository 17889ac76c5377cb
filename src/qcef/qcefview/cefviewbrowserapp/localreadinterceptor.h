#pragma once

#include <QStringList>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

class QCefViewPage;

// What a page may read of local files and open of local pages, by every
// route: a script's reads (XHR, fetch), styles, scripts, workers and fonts
// only below the page's folders; pictures and media also from the folders the
// program keeps pictures in; a local page opened, or a program resource
// opened or read, only by a local document or by the program itself.
// Each page has one for its own requests. The profile has one more, without a
// page, for requests of contents no page holds (a window the engine made and
// no page took): it judges by the folders of the pages showing the request's
// top document. Runs on the GUI thread, where the engine calls both.
class LocalReadInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    LocalReadInterceptor(QCefViewPage *page, QObject *parent);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    // The rule: whether a request of that type for the target, started by a
    // document of the initiator's origin (empty: of no origin) or by the
    // program itself, may go on. A file of a picture folder counts only when
    // it holds a picture or media.
    static bool allows(QWebEngineUrlRequestInfo::ResourceType type, const QUrl &target,
                       const QUrl &initiator, bool byProgram, bool inPageFolder,
                       bool inPictureFolder);

private:
    // Whether the request is the main-frame load a page's program started:
    // this page's, or for the profile's, any page's.
    bool isProgramRequest(const QUrl &target) const;
    // The page's folders; for the profile's, those of every page showing the
    // top document.
    QStringList pageFoldersFor(const QUrl &topDocument) const;

    QCefViewPage *const m_page;
};
