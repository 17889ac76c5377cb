/*
 * Hosts an engine page inside a widget and passes its events on to subclasses and listeners.
 * createBrowser builds an Implementation, which gives access to the page, its widget, the browser
 * handler and a CCefWindow relay, and connects the relay's signals to the slots further down;
 * these store, re-emit or are empty hooks. Calls in the other direction, such as navigation,
 * actions and events, go through mainPage() or the handler and have no effect while there is no
 * implementation. That implementation is the state they all share, and loadUrl replaces it, so
 * pointers obtained from it must not be kept.
 */
#include "qcefview/qcefview.h"

#include "qcefview/ccefmanager.h"
#include "qcefview/ccefwindow.h"
#include "qcefview/cefviewbrowserapp/pagebridgeclient.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"
#include "qcefview/eventdictionary.h"
#include "qcefview/qcefpagewidget.h"
#include "qcefview/qcefviewimplementation.h"
#include "qcefview/uploadnamefilter.h"
#include "json/jsonaccess.h"

#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QPointer>
#include <QWebEngineHistory>

#include <json/value.h>

// No page yet: navigateToUrl and navigateToString do nothing until loadUrl has built one.
QCefView::QCefView(QWidget *parent)
    : QWidget(parent)
{ }

QCefView::QCefView(bool flag, QWidget *parent)
    : QCefView(flag, QStringLiteral("about:blank"), parent)
{ }

QCefView::QCefView(bool flag, QString url, QWidget *parent)
    : QWidget(parent)
{
    // Popup and contents-size reports are not connected for a page made here; loadUrl connects
    // them.
    createBrowser(flag, url, false);
}

QCefView::~QCefView()
{
    // Our own listeners go first, so nothing the page reports while it is torn down reaches them.
    disconnect(this, nullptr, nullptr, nullptr);
    // Released before QWidget's destructor deletes the remaining children.
    m_implementation.reset();
}

// Builds implementation, layout and connections anew, for the first page and for each loadUrl.
// connectAll adds the popup and contents-size reports. Handlers set on the previous implementation
// are not passed on to the new one here.
void QCefView::createBrowser(bool flag, const QString &url, bool connectAll)
{
    // The old page and relay go first, with everything they would still report.
    m_implementation.reset();
    // A widget takes one layout at a time, and the new grid would be refused while the old one
    // stands. On the first call this deletes null, which is allowed.
    delete layout();
    m_implementation = std::make_unique<Implementation>(flag, url, this);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_implementation->pageWidget());

    // Queued: no slot runs, and no modal dialog opens, inside an engine
    // callback. The chooser is direct: the page waits for its answer.
    CCefWindow *relay = m_implementation->window();
    const auto queued = Qt::QueuedConnection;
    connect(relay, &CCefWindow::loadingStateChanged, this, &QCefView::onLoadingStateChanged,
            queued);
    connect(relay, &CCefWindow::uploadFile, this, &QCefView::onUpLoadfile, Qt::DirectConnection);
    connect(relay, &CCefWindow::loadStart, this, &QCefView::onLoadStart, queued);
    connect(relay, &CCefWindow::loadEnd, this, &QCefView::onLoadEnd, queued);
    connect(relay, &CCefWindow::loadError, this, &QCefView::onLoadError, queued);
    connect(relay, &CCefWindow::processUrlRequest, this, &QCefView::onQCefUrlRequest, queued);
    connect(relay, &CCefWindow::processQueryRequest, this, &QCefView::onQCefQueryRequest, queued);
    connect(relay, &CCefWindow::invokeMethodNotify, this, &QCefView::onInvokeMethodNotify, queued);
    connect(relay, &CCefWindow::notifyBrowserLifeSpan, this, &QCefView::onNotifyBrowserLifeSpan,
            queued);
    if (connectAll) {
        connect(relay, &CCefWindow::notifyBrowserPopup, this, &QCefView::onNotifyBrowserPopup,
                queued);
    }
    connect(relay, &CCefWindow::toHtmlImg, this, &QCefView::showHtmlImg, queued);
    connect(relay, &CCefWindow::renderProcessTerminated, this,
            &QCefView::slot_renderProcessTerminated, queued);
    connect(relay, &CCefWindow::linkClicked, this, &QCefView::openlinkClicked, queued);
    connect(relay, &CCefWindow::titleChange, this, &QCefView::slot_titleChange, queued);
    connect(relay, &CCefWindow::urlChange, this, &QCefView::slot_urlChange, queued);
    connect(relay, &CCefWindow::loadingProgressChange, this, &QCefView::slot_loadingProgressChange,
            queued);
    connect(relay, &CCefWindow::cookieAdded, this, &QCefView::slot_cookieAdded, queued);
    if (connectAll) {
        connect(relay, &CCefWindow::contentsSizeChanged, this, &QCefView::contentsSizeChanged,
                queued);
    }
    // The top-level window as of now; event and changeEvent move the filter when the view gets
    // another parent. Installing it again on the same window does not double it.
    window()->installEventFilter(this);
}

// Replaces the page and its relay even when one is open, and connects all reports; navigateToUrl
// keeps an open page.
void QCefView::loadUrl(bool flag, QString url)
{
    createBrowser(flag, url, true);
}

// Says that an implementation exists, not that it has a page: mainPage() can still be null.
bool QCefView::isbrowserStartInit() const
{
    return m_implementation != nullptr;
}

// Null in two cases: nothing has been created, or the implementation holds no page at the moment.
QWebEnginePage *QCefView::mainPage() const
{
    return m_implementation ? m_implementation->mainBrowser() : nullptr;
}

// Three cases: an open page loads the address, an implementation without a page reopens one on it,
// and without an implementation the call is dropped.
void QCefView::navigateToUrl(const QString &url)
{
    const QUrl address(url, QUrl::TolerantMode);
    // The cast relies on mainBrowser() giving a QCefViewPage, as do the other casts of mainPage()
    // below.
    if (auto *page = static_cast<QCefViewPage *>(mainPage()))
        page->loadFromProgram(address);
    else if (m_implementation)
        m_implementation->reopen(address);
}

void QCefView::navigateToString(const QString &content, const QString &url)
{
    auto *page = static_cast<QCefViewPage *>(mainPage());
    // Reopened with an empty address just to have a page to put the content in.
    if (!page && m_implementation)
        page = m_implementation->reopen(QUrl());
    if (page)
        page->loadHtmlFromProgram(content, QUrl(url, QUrl::TolerantMode));
}

bool QCefView::browserCanGoBack()
{
    QWebEnginePage *page = mainPage();
    return page && page->history()->canGoBack();
}

bool QCefView::browserCanGoForward()
{
    QWebEnginePage *page = mainPage();
    return page && page->history()->canGoForward();
}

void QCefView::browserGoBack()
{
    triggerPageAction(Back);
}

void QCefView::browserGoForward()
{
    triggerPageAction(Forward);
}

bool QCefView::browserIsLoading()
{
    // The last loading state the page reported.
    QWebEnginePage *page = mainPage();
    return page && static_cast<QCefViewPage *>(page)->isLoading();
}

void QCefView::browserReload()
{
    triggerPageAction(Reload);
}

void QCefView::browserStopLoad()
{
    triggerPageAction(Stop);
}

// Translates the view's own actions into the engine's by name, so the two enums do not need to
// share their numbers. Without a page the action is dropped.
void QCefView::triggerPageAction(QCefView::WebAction action)
{
    QWebEnginePage *page = mainPage();
    if (!page)
        return;
    QWebEnginePage::WebAction engineAction = QWebEnginePage::NoWebAction;
    switch (action) {
    case Back:
        engineAction = QWebEnginePage::Back;
        break;
    case Forward:
        engineAction = QWebEnginePage::Forward;
        break;
    case Stop:
        engineAction = QWebEnginePage::Stop;
        break;
    case Reload:
        engineAction = QWebEnginePage::Reload;
        break;
    case Cut:
        engineAction = QWebEnginePage::Cut;
        break;
    case Copy:
        engineAction = QWebEnginePage::Copy;
        break;
    case Paste:
        engineAction = QWebEnginePage::Paste;
        break;
    case SelectAll:
        engineAction = QWebEnginePage::SelectAll;
        break;
    // These leave the page alone, Undo and Redo included. As there is no default branch, a
    // compiler can warn about an action added to the enum but not handled here.
    case NoWebAction:
    case Undo:
    case Redo:
    case WebActionCount:
        return;
    }
    page->triggerAction(engineAction);
}

// Read from the page itself, while m_url holds the last change delivered through the queue.
QString QCefView::url()
{
    QWebEnginePage *page = mainPage();
    return page ? page->url().toString() : QString();
}

// The last title delivered, empty before the first; createBrowser does not clear it.
QString QCefView::title() const
{
    return m_title;
}

QIcon QCefView::icon() const
{
    return QIcon(QString());
}

// winId() gives the widget a native window if it has none yet. 0 means there is no page widget;
// otherwise the id is narrowed to unsigned int.
unsigned int QCefView::getCefWinId()
{
    if (!m_implementation || !m_implementation->pageWidget())
        return 0;
    return static_cast<unsigned int>(m_implementation->pageWidget()->winId());
}

// As with the setters below, the call is dropped when there is no implementation, so handlers are
// set after the page is created and again after loadUrl.
void QCefView::setContextMenuHandler(CefContextMenuHandler *handler)
{
    if (m_implementation && m_implementation->handler())
        m_implementation->handler()->SetContextMenuHandler(handler);
}

void QCefView::setDialogHandler(CefDialogHandler *handler)
{
    if (m_implementation && m_implementation->handler())
        m_implementation->handler()->SetDialogHandler(handler);
}

void QCefView::setDisplayHandler(CefDisplayHandler *handler)
{
    if (m_implementation && m_implementation->handler())
        m_implementation->handler()->SetDisplayHandler(handler);
}

void QCefView::setDownloadHandler(CefDownloadHandler *handler)
{
    if (m_implementation && m_implementation->handler())
        m_implementation->handler()->SetDownloadHandler(handler);
}

void QCefView::setJSDialogHandler(CefJSDialogHandler *handler)
{
    if (m_implementation && m_implementation->handler())
        m_implementation->handler()->SetJSDialogHandler(handler);
}

void QCefView::setKeyboardHandler(CefKeyboardHandler *handler)
{
    if (m_implementation && m_implementation->handler())
        m_implementation->handler()->SetKeyboardHandler(handler);
}

// False when the tag is empty, there is no page, or the bridge client does not know the frame;
// otherwise the handler's result. A page implies an implementation, which is why that is not
// tested separately.
bool QCefView::triggerEvent(int frameId, const QString &tag, const QCefEvent &event)
{
    auto *page = static_cast<QCefViewPage *>(mainPage());
    if (tag.isEmpty() || !page || !page->bridgeClient()->hasFrame(frameId))
        return false;
    return m_implementation->handler()->SendToMainFrame(
        BridgeMessage::triggerEvent(frameId, tag, EventDictionary::fromEvent(event)));
}

// Sends frame id 0 in place of one checked with hasFrame, so no frame has to be known beforehand.
bool QCefView::broadcastEvent(const QString &tag, const QCefEvent &event)
{
    if (tag.isEmpty() || !mainPage())
        return false;
    return m_implementation->handler()->SendToMainFrame(
        BridgeMessage::triggerEvent(0, tag, EventDictionary::fromEvent(event)));
}

// The id ties the answer to the page's request, so this takes the query that was received, or a
// copy of it, after setResponseResult.
bool QCefView::responseQCefQuery(const QCefQuery &query)
{
    if (!m_implementation || !m_implementation->handler())
        return false;
    return m_implementation->handler()->AnswerQuery(query.id(), query.result(), query.response(),
                                                    query.error());
}

// A negative code files the value under "error", any other under "data": code 0 with value 5 gives
// "code" 0 and "data" 5, while code -1 gives "code" -1 and "error" 5.
QString QCefView::getResultJson(int code, const Json::Value &value) const
{
    Json::Value result(Json::objectValue);
    result["code"] = code;
    result[code < 0 ? "error" : "data"] = value;
    return JsonAccess::writeCompact(result);
}

// Replays the mirrored cookies through the relay, skipping those with an empty name or value. The
// view's connection is queued, so its cookieAdded signals come after this returns.
void QCefView::VisitAllCookies()
{
    if (!m_implementation || !m_implementation->window())
        return;
    CookieStoreMirror *mirror = CCefManager::getInstance()->cookieMirror();
    if (!mirror)
        return;
    CCefWindow *relay = m_implementation->window();
    for (const QNetworkCookie &cookie : mirror->cookies()) {
        if (cookie.name().isEmpty() || cookie.value().isEmpty())
            continue;
        emit relay->cookieAdded(QString::fromUtf8(cookie.name()),
                                QString::fromUtf8(cookie.value()));
    }
}

void QCefView::toHtmlImg(const QString &image)
{
    QWebEnginePage *page = mainPage();
    if (!page || !m_implementation->window())
        return;
    // toHtml answers later, when loadUrl or the destructor may already have dropped the relay; the
    // guarded pointer is null then and the answer is discarded.
    QPointer<CCefWindow> relay(m_implementation->window());
    page->toHtml([relay, image](const QString &html) {
        if (relay)
            emit relay->toHtmlImg(image, html);
    });
}

bool QCefView::eventFilter(QObject *watched, QEvent *event)
{
    // The engine follows its widget's moves itself: nothing to tell it.
    return QWidget::eventFilter(watched, event);
}

void QCefView::changeEvent(QEvent *event)
{
    // ParentChange comes after the move, so window() is already the new top-level window.
    if (event->type() == QEvent::ParentChange)
        window()->installEventFilter(this);
    QWidget::changeEvent(event);
}

bool QCefView::event(QEvent *event)
{
    // ParentAboutToChange comes before the move, while window() still gives the old one. It is
    // caught here because QWidget does not route this event to changeEvent.
    if (event->type() == QEvent::ParentAboutToChange)
        window()->removeEventFilter(this);
    return QWidget::event(event);
}

void QCefView::onLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward)
{
    emit loadingStateChanged(isLoading, canGoBack, canGoForward);
}

// Empty, like several slots below: the relay is already connected to it, so a subclass just
// overrides it.
void QCefView::onLoadStart() { }

// Runs inside the page's request and keeps it waiting, so a cancelled dialog is answered too, with
// an empty list.
void QCefView::onUpLoadfile(QStringList accept_filters)
{
    // No parent: the dialog lives on the stack, and a parent destroyed while it runs would try to
    // delete it.
    QFileDialog dialog(nullptr, QString(), QString(), QString());
    dialog.setWindowTitle(QStringLiteral("打开文件"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(UploadNameFilter::fromAcceptFilters(accept_filters));
    QPointer<QCefView> self(this);
    QStringList chosen;
    if (dialog.exec() == QDialog::Accepted)
        chosen = dialog.selectedFiles();
    // exec() runs an event loop in which the view can be destroyed or its page replaced, so self
    // is tested before any member is read.
    if (self && m_implementation && m_implementation->handler())
        m_implementation->handler()->FinishFileDialog(chosen);
}

void QCefView::onLoadEnd(int httpStatusCode)
{
    Q_UNUSED(httpStatusCode);
}

void QCefView::onLoadError(int errorCode, const QString &errorMsg, const QString &failedUrl)
{
    Q_UNUSED(errorCode);
    Q_UNUSED(errorMsg);
    Q_UNUSED(failedUrl);
}

void QCefView::onQCefUrlRequest(const QString &url)
{
    Q_UNUSED(url);
}

void QCefView::onQCefQueryRequest(const QCefQuery &query)
{
    Q_UNUSED(query);
}

void QCefView::onInvokeMethodNotify(int browserId, int frameId, const QString &method,
                                    const QVariantList &arguments)
{
    Q_UNUSED(browserId);
    Q_UNUSED(frameId);
    Q_UNUSED(method);
    Q_UNUSED(arguments);
}

void QCefView::onNotifyBrowserLifeSpan(bool bResult)
{
    Q_UNUSED(bResult);
}

void QCefView::onNotifyBrowserPopup(const QString &target_url)
{
    Q_UNUSED(target_url);
}

void QCefView::showHtmlImg(const QString &image, const QString &content)
{
    Q_UNUSED(image);
    Q_UNUSED(content);
}

void QCefView::openlinkClicked(const QString &link_url)
{
    emit linkClicked(QUrl(link_url, QUrl::TolerantMode));
}

void QCefView::slot_renderProcessTerminated(int status)
{
    emit renderProcessTerminated(status);
}

// Despite its name, the parameter is the new address.
void QCefView::slot_urlChange(const QString &title)
{
    m_url = title;
    emit urlChange(title);
}

void QCefView::slot_titleChange(const QString &title)
{
    // Stored before the signal, so a slot that calls title() gets the new text.
    m_title = title;
    emit titleChange(title);
}

void QCefView::slot_loadingProgressChange(int progess)
{
    emit loadingProgress(progess);
}

// The cookies that VisitAllCookies replays arrive here as well.
void QCefView::slot_cookieAdded(const QString &cookie_name, const QString &cookie_value)
{
    emit cookieAdded(cookie_name, cookie_value);
}

// Connected for pages made by loadUrl, not for one made in a constructor.
void QCefView::contentsSizeChanged(QSize size)
{
    Q_UNUSED(size);
}
