#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

class BridgeMessage;
class CCefWindow;
class QCefQueryHandler;
class CefContextMenuHandler;
class CefDialogHandler;
class CefDisplayHandler;
class CefDownloadHandler;
class CefJSDialogHandler;
class CefKeyboardHandler;
class QCefViewPage;
class QWebEngineDownloadItem;
class QWebEngineView;

// Follows every page of one view: the main page and the popups it opens. It
// owns them, decides which popups open, closes them and tells the view through
// the relay, which it holds through QPointer: reports after the relay is gone
// are dropped. GUI thread only.
class QCefViewBrowserHandler : public QObject
{
    Q_OBJECT

public:
    explicit QCefViewBrowserHandler(CCefWindow *window, QObject *parent = nullptr);
    ~QCefViewBrowserHandler() override;

    // Creates the main page, shown in the widget (if any), and starts its
    // load (none for an empty address); MainBrowser answers it from the next
    // event-loop turn on, when notifyBrowserLifeSpan(true) goes out. The
    // widget goes with the page. When the page goes while the view stays (it
    // closed itself, or CloseBrowsers), notifyBrowserLifeSpan(false) says so.
    QCefViewPage *createMainPage(const QUrl &url, QWebEngineView *shownIn = nullptr);
    // Whether there is a main page, announced or not.
    bool hasMainPage() const;

    QCefViewPage *MainBrowser() const;
    int MainBrowserId() const { return m_mainBrowserId; }
    bool IsMainBrowserClosing() const { return m_mainBrowserClosing; }

    // Both return at once and act on the next turn: force deletes the pages,
    // otherwise each page is asked (its leave-page question) and deleted when
    // it agrees. Popups go before the main page.
    void CloseBrowsers(bool force);
    void ClosePopupBrowsers(bool force);
    // The view is going: every page goes now.
    void closeAllNow();

    // Emits the event to the main page's bridge; false for a message without
    // a name or without a main page. A "CommonJs" event's script also runs in
    // the main frame.
    bool SendToMainFrame(const BridgeMessage &message);
    // The page's answer to a query; false when it is not pending.
    bool AnswerQuery(qint64 queryId, bool success, const QString &response, int error);
    // A page's call: passed to the view when it is an invoke message of a
    // registered frame holding a kind with its tag and method.
    bool ReadInvokeMessage(QCefViewPage *page, const BridgeMessage &message);
    QCefQueryHandler *queryHandler() const { return m_queryHandler; }

    // The paths the view chose for the page whose chooser is open; a late or
    // second answer does nothing.
    void FinishFileDialog(const QStringList &paths);

    QList<QCefViewPage *> popupBrowsers() const;
    QWebEngineView *popupWindow(QCefViewPage *popup) const;

    void SetContextMenuHandler(CefContextMenuHandler *handler) { m_contextMenu = handler; }
    void SetDialogHandler(CefDialogHandler *handler) { m_dialog = handler; }
    void SetDisplayHandler(CefDisplayHandler *handler) { m_display = handler; }
    void SetDownloadHandler(CefDownloadHandler *handler) { m_download = handler; }
    void SetJSDialogHandler(CefJSDialogHandler *handler) { m_jsDialog = handler; }
    void SetKeyboardHandler(CefKeyboardHandler *handler) { m_keyboard = handler; }
    CefContextMenuHandler *contextMenuHandler() const { return m_contextMenu; }
    CefDialogHandler *dialogHandler() const { return m_dialog; }
    CefDisplayHandler *displayHandler() const { return m_display; }
    CefJSDialogHandler *jsDialogHandler() const { return m_jsDialog; }
    CefKeyboardHandler *keyboardHandler() const { return m_keyboard; }

    // What the pages use.
    CCefWindow *window() const;
    // A page for a popup the opener asked for, with the opener's folders;
    // null past the most popups a view holds, asked for or open. A candidate that has not
    // started to load within a wait is resolved with its address.
    QCefViewPage *createPopupCandidate(const QCefViewPage *opener);
    // The candidate's first navigation: it becomes a popup (true) or is
    // refused, reported and deleted (false).
    bool resolvePopup(QCefViewPage *candidate, const QUrl &url);
    void beginFileChooser(QCefViewPage *page);
    void endFileChooser(QCefViewPage *page);

    // Whether the page may show the address in its main frame: a popup only
    // an allow-listed one; a refused address is reported as a popup of it.
    bool allowsNavigation(QCefViewPage *page, const QUrl &url);

    // Allow-listed popup addresses: the host, in any case, is one of the list.
    static bool isPopupAllowed(const QUrl &url);

private:
    void closePage(QCefViewPage *page, bool force);
    void destroyPage(QCefViewPage *page);
    void onDownloadRequested(QWebEngineDownloadItem *item);
    bool ownsPage(const QObject *page) const;
    static void runCommonScript(QCefViewPage *page, const BridgeMessage &message);

    QPointer<CCefWindow> m_window;
    QCefQueryHandler *m_queryHandler = nullptr;
    QPointer<QCefViewPage> m_mainPage;
    QPointer<QWebEngineView> m_mainWidget; // shows the main page, goes with it
    bool m_mainPageAnnounced = false;
    int m_mainBrowserId = 0;
    bool m_mainBrowserClosing = false;
    bool m_destroying = false;
    QList<QPointer<QCefViewPage>> m_popups;
    QList<QPointer<QCefViewPage>> m_candidates;
    QList<QPointer<QWebEngineView>> m_popupWindows; // in the order of m_popups
    QPointer<QCefViewPage> m_choosingPage;
    CefContextMenuHandler *m_contextMenu = nullptr;
    CefDialogHandler *m_dialog = nullptr;
    CefDisplayHandler *m_display = nullptr;
    CefDownloadHandler *m_download = nullptr;
    CefJSDialogHandler *m_jsDialog = nullptr;
    CefKeyboardHandler *m_keyboard = nullptr;
};
