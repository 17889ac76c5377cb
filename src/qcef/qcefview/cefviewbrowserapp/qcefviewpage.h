#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWebEnginePage>

#include <functional>
#include <memory>

class CCefWindow;
class CefJSDialogHandler;
class LocalReadInterceptor;
class PageBridgeClient;
class QCefQueryHandler;
class QCefViewBrowserHandler;
class QWebEngineView;
class QWidget;

// One page of a view: the main page or a popup. It turns the engine's page
// events into the relay's signals (the relay of its browser handler) and
// applies the navigation, popup, file-chooser, dialog and certificate rules.
//
// Nothing of the page runs once its destruction has begun: the engine answers
// pending script callbacks from its own destructor, after this class's has
// ended, so every callback, timer and queued call of the page reaches it
// through its lifetime token (or its own context object) and finds it gone;
// its connections to itself and to its handler end first.
//
// No page is deleted while a dialog of its own is open (an alert, confirm or
// prompt, the leave-page question, a file chooser): the engine answers the
// dialog on the page once the call returns. A page asked to go meanwhile
// (discard) leaves its handler at once, reports nothing and takes no step,
// ends the engine's box, and goes once the dialog has returned. That box is
// a child of the widget showing the page, so the widget goes with the page,
// never before it.
class QCefViewPage : public QWebEnginePage
{
    Q_OBJECT

public:
    QCefViewPage(QWebEngineProfile *profile, QCefViewBrowserHandler *handler, int identifier);
    ~QCefViewPage() override;

    int identifier() const { return m_identifier; }
    // The page's channel object "QCefClient", and what it reports to.
    PageBridgeClient *bridgeClient() const { return m_bridgeClient; }
    QCefViewBrowserHandler *browserHandler() const { return m_handler.data(); }
    QCefQueryHandler *queryHandler() const;

    // Deletes the page with the widget showing it (null for none): the page
    // at once or from the event loop, the widget at once; both once the
    // page's open dialog has returned.
    void discard(bool now, QWidget *shownIn);

    // Loads the program asks for: outside the navigation policy only where
    // the address is one only the program opens (about:blank, an HTML string).
    // The policy judges an address before the engine sees it, since the
    // engine acts on some at once, with no navigation to refuse (a script
    // address runs in the page shown, a debug address kills or hangs the
    // renderer): one it refuses is handed on as a clicked link or dropped,
    // and is not what a reload after the renderer's death repeats.
    void loadFromProgram(const QUrl &url);
    void loadHtmlFromProgram(const QString &html, const QUrl &url);

    // Whether the request is the main-frame load the program started last,
    // its own load, reload or history step (marked when the engine starts
    // it, at the address the engine requests), until the main frame's next
    // navigation: asked by the interceptors (the engine asks both for one
    // request) for a request no document started.
    bool isProgramRequest(const QUrl &target) const;

    // A popup candidate waits for its first navigation to learn its address.
    void setPopupCandidate(bool candidate) { m_popupCandidate = candidate; }
    bool isPopupCandidate() const { return m_popupCandidate; }

    // The paths the view chose for this page's pending chooser.
    void setChosenFiles(const QStringList &paths);
    bool isChoosingFiles() const { return m_choosingFiles; }
    // The last loading state reported.
    bool isLoading() const { return m_loading; }

    void triggerAction(WebAction action, bool checked = false) override;

    // Whether the local file lies below the folder of a local page the program
    // loaded into this page (links and ".." resolved): where the page's own
    // navigations and script reads may reach.
    bool isInPageFolder(const QUrl &target) const;
    QStringList pageFolders() const { return m_pageFolders; }
    void setPageFolders(const QStringList &folders) { m_pageFolders = folders; }
    // The page's interceptor, put again on the contents the engine gave it.
    void reinstallInterceptor();

    // The largest document an HTML string may make (the engine's address limit).
    static constexpr int kMaxHtmlAddressLength = 2 * 1024 * 1024;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                            const QStringList &acceptedMimeTypes) override;
    bool certificateError(const QWebEngineCertificateError &error) override;
    void javaScriptAlert(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptConfirm(const QUrl &securityOrigin, const QString &msg) override;
    bool javaScriptPrompt(const QUrl &securityOrigin, const QString &msg,
                          const QString &defaultValue, QString *result) override;

private:
    CCefWindow *relay() const;
    CefJSDialogHandler *jsDialogHandler() const;
    // Runs one of the page's dialogs; a page discarded meanwhile goes after it.
    void runDialog(const std::function<void()> &dialog);
    // The program's reload or history step waits for its navigation; the
    // mark ends there, or when the step cannot happen any more.
    void markProgramStep(WebAction action);
    void endProgramStep() { m_programStepPending = false; }
    bool takeProgramStep(NavigationType type);
    QStringList chooseFilesNow(FileSelectionMode mode, const QStringList &oldFiles,
                               const QStringList &acceptedMimeTypes);
    void onLoadStarted();
    void onLoadFinished(bool ok);
    void onUrlChanged(const QUrl &url);
    void onTitleChanged(const QString &title);
    void onLoadProgress(int progress);
    void onRenderProcessTerminated(RenderProcessTerminationStatus status, int exitCode);
    void repeatProgramLoad();
    void reportLoadingState(bool loading);
    // Whether the target is only another fragment of the current document.
    bool isSameDocument(const QUrl &target) const;
    // A main-frame navigation to the target: the old document's queries end.
    void leaveDocument(const QUrl &target);
    // A main-frame navigation refused: the page stays, its queries end; false.
    bool refuseMainFrameNavigation(const QUrl &url);
    // The folder of a local page the program loaded, where the page's own
    // navigations may reach local files (below it, links resolved).
    void addPageFolder(const QUrl &page);

    // What the page's callbacks reach it through: null from the start of its
    // destruction on.
    const std::shared_ptr<QCefViewPage *> m_alive;
    QPointer<QCefViewBrowserHandler> m_handler;
    PageBridgeClient *m_bridgeClient = nullptr;
    LocalReadInterceptor *m_interceptor = nullptr;
    const int m_identifier;
    bool m_popupCandidate = false;
    bool m_programLoadPending = false; // the program's empty page or string is yet to start
    bool m_programStepPending = false; // the program's reload or history step is yet to start
    bool m_programStepIsReload = false;
    int m_programStepEntry = -1; // the history entry it goes to, -1 while unknown
    QUrl m_programTarget; // where the program's main-frame load goes, until the next one
    bool m_htmlLoad = false; // the current document came from an HTML string
    bool m_stopRequested = false;
    bool m_navigationCancelled = false; // the failed end that follows is no error
    QUrl m_navigationUrl; // the main frame's last accepted navigation
    bool m_loading = false;
    quint64 m_navigationSerial = 0; // main-frame navigations accepted
    bool m_choosingFiles = false;
    QStringList m_chosenFiles;
    QStringList m_pageFolders; // canonical, of the local pages the program loaded
    QElapsedTimer m_lastAutoReload;
    int m_openDialogs = 0;
    bool m_discarded = false; // goes once its dialog has returned
    QPointer<QWidget> m_discardedWidget; // the widget that showed it, going with it
    // The program's last load that was carried out (an address, or an HTML
    // string under it), loaded again when the renderer dies.
    QUrl m_lastProgramUrl;
    QString m_lastProgramHtml; // null for an address
};
