#include "qcefview/cefviewbrowserapp/qcefviewpage.h"

#include "core/timeoutscale.h"
#include "qcefview/ccefmanager.h"
#include "qcefview/ccefwindow.h"
#include "qcefview/cefdialoghandler.h"
#include "qcefview/cefdisplayhandler.h"
#include "qcefview/cefjsdialoghandler.h"
#include "qcefview/cefviewbrowserapp/localpicturefolders.h"
#include "qcefview/cefviewbrowserapp/localreadinterceptor.h"
#include "qcefview/cefviewbrowserapp/navigationpolicy.h"
#include "qcefview/cefviewbrowserapp/pagebridgeclient.h"
#include "qcefview/cefviewbrowserapp/qcefqueryhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineCertificateError>
#include <QWebEngineHistory>
#include <QWebEngineQuotaRequest>
#include <QWebEngineScript>
#include <QWebEngineSettings>

#include <utility>

namespace {

// The shortest time between two automatic reloads after a renderer died.
constexpr int kAutoReloadIntervalMs = 10000;

// The engine's document for a failed load lives at this address.
const char kErrorDocumentScheme[] = "chrome-error:";

const char kOpenXmlType[] = "application/vnd.openxmlformats-officedocument";

// The engine's termination kinds as the view reports them; -1 for a normal end.
int reportedStatus(QWebEnginePage::RenderProcessTerminationStatus status)
{
    switch (status) {
    case QWebEnginePage::AbnormalTerminationStatus:
        return 0;
    case QWebEnginePage::KilledTerminationStatus:
        return 1;
    case QWebEnginePage::CrashedTerminationStatus:
        return 2;
    case QWebEnginePage::NormalTerminationStatus:
        break;
    }
    return -1;
}

bool isWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool isBlankPage(const QUrl &url)
{
    return url.scheme() == QLatin1String("about") && url.path() == QLatin1String("blank");
}

bool isLocalPage(const QUrl &url)
{
    return url.isLocalFile() || url.scheme() == QLatin1String("qrc");
}

// Who asked for a navigation: the program with a load of its own (the
// engine's "typed" navigation, which no page can start), the program with a
// reload or a step in the history of the main frame, or the page itself (its
// script, a frame, a redirect, a click, its own reload or history step).
enum class NavigationOrigin { ProgramLoad, ProgramStep, Page };

NavigationOrigin navigationOrigin(QWebEnginePage::NavigationType type, bool isMainFrame,
                                  bool programStepPending)
{
    if (!isMainFrame)
        return NavigationOrigin::Page;
    switch (type) {
    case QWebEnginePage::NavigationTypeTyped:
        return NavigationOrigin::ProgramLoad;
    case QWebEnginePage::NavigationTypeReload:
    case QWebEnginePage::NavigationTypeBackForward:
        return programStepPending ? NavigationOrigin::ProgramStep : NavigationOrigin::Page;
    default:
        return NavigationOrigin::Page;
    }
}

bool isHistoryAction(QWebEnginePage::WebAction action)
{
    return action == QWebEnginePage::Back || action == QWebEnginePage::Forward
        || action == QWebEnginePage::Reload || action == QWebEnginePage::ReloadAndBypassCache;
}

} // namespace

QCefViewPage::QCefViewPage(QWebEngineProfile *profile, QCefViewBrowserHandler *handler,
                           int identifier)
    : QWebEnginePage(profile, handler)
    , m_alive(std::make_shared<QCefViewPage *>(this))
    , m_handler(handler)
    , m_identifier(identifier)
{
    CCefManager::getInstance()->trackPage(this);
    // The bridge's channel, reachable from the bridge's isolated world only.
    // A local page's script reads local files of its folders only.
    m_interceptor = new LocalReadInterceptor(this, this);
    setUrlRequestInterceptor(m_interceptor);
    m_bridgeClient = new PageBridgeClient(this);
    auto *channel = new QWebChannel(this);
    channel->registerObject(QStringLiteral("QCefClient"), m_bridgeClient);
    setWebChannel(channel, QWebEngineScript::ApplicationWorld);
    // Every address reaches the navigation policy, also from redirects and
    // frames without a click; the policy never lets the engine launch one.
    settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
    connect(this, &QWebEnginePage::loadStarted, this, &QCefViewPage::onLoadStarted);
    connect(this, &QWebEnginePage::loadFinished, this, &QCefViewPage::onLoadFinished);
    connect(this, &QWebEnginePage::urlChanged, this, &QCefViewPage::onUrlChanged);
    connect(this, &QWebEnginePage::titleChanged, this, &QCefViewPage::onTitleChanged);
    connect(this, &QWebEnginePage::loadProgress, this, &QCefViewPage::onLoadProgress);
    connect(this, &QWebEnginePage::renderProcessTerminated, this,
            &QCefViewPage::onRenderProcessTerminated);
    connect(this, &QWebEnginePage::contentsSizeChanged, this, [this](const QSizeF &size) {
        if (CCefWindow *window = relay())
            emit window->contentsSizeChanged(size.toSize());
    });
    // Quota requests are refused; authentication requests stay unanswered,
    // which the engine takes as a refusal.
    connect(this, &QWebEnginePage::quotaRequested, this,
            [](QWebEngineQuotaRequest request) { request.reject(); });
}

QCefViewPage::~QCefViewPage()
{
    // The engine's own destructor still runs: what it answers or reports
    // from there finds the page gone.
    *m_alive = nullptr;
    disconnect(this, nullptr, this, nullptr);
    if (m_handler)
        disconnect(this, nullptr, m_handler, nullptr);
    setUrlRequestInterceptor(nullptr);
}

QCefQueryHandler *QCefViewPage::queryHandler() const
{
    return m_handler ? m_handler->queryHandler() : nullptr;
}

CCefWindow *QCefViewPage::relay() const
{
    return m_handler ? m_handler->window() : nullptr;
}

void QCefViewPage::loadFromProgram(const QUrl &url)
{
    // The empty page is the one address outside the policy: any other, data:
    // and blob: included, meets it as a page's own link would.
    // No address at all: the engine would load nothing either.
    if (url.scheme().isEmpty())
        return;
    const bool blank = isBlankPage(url);
    if (!blank) {
        const bool fileExists = url.isLocalFile() && QFile::exists(url.toLocalFile());
        const NavigationPolicy::Decision decision
            = NavigationPolicy::decide(url.scheme(), fileExists, false);
        if (decision == NavigationPolicy::Decision::LinkClicked) {
            // From the event loop, as the engine's own refusals come: a new
            // view connects its relay once its page has been asked to load.
            QPointer<QCefViewPage> self(this);
            const QString link = url.toString(QUrl::FullyEncoded);
            QTimer::singleShot(0, this, [self, link] {
                if (CCefWindow *window = self ? self->relay() : nullptr)
                    emit window->linkClicked(link);
            });
        }
        if (decision != NavigationPolicy::Decision::Proceed)
            return;
    }
    m_programLoadPending = blank;
    endProgramStep();
    m_htmlLoad = false;
    m_lastProgramUrl = url;
    m_lastProgramHtml.clear();
    load(url);
}

bool QCefViewPage::isProgramRequest(const QUrl &target) const
{
    return !m_programTarget.isEmpty()
        && m_programTarget.adjusted(QUrl::RemoveFragment) == target.adjusted(QUrl::RemoveFragment);
}

void QCefViewPage::loadHtmlFromProgram(const QString &html, const QUrl &url)
{
    const QByteArray encoded = html.toUtf8();
    // The engine carries the document in a base64 data address; beyond its
    // limit it would show a cut or empty page, so the load fails instead.
    const qint64 addressLength = 4 * ((qint64(encoded.size()) + 2) / 3) + 64;
    if (addressLength > kMaxHtmlAddressLength) {
        QPointer<QCefViewPage> self(this);
        const QString failedUrl = url.toString();
        QTimer::singleShot(0, this, [self, failedUrl] {
            if (CCefWindow *window = self ? self->relay() : nullptr)
                emit window->loadError(-2, QStringLiteral("net::ERR_FAILED"), failedUrl);
        });
        return;
    }
    m_programLoadPending = true;
    endProgramStep();
    m_htmlLoad = true;
    m_lastProgramUrl = url;
    m_lastProgramHtml = html;
    setHtml(html, url);
}

void QCefViewPage::setChosenFiles(const QStringList &paths)
{
    m_chosenFiles = paths;
}

void QCefViewPage::triggerAction(WebAction action, bool checked)
{
    if (action == Stop) {
        m_stopRequested = true;
        // A step still to start never will.
        endProgramStep();
    }
    if (isHistoryAction(action))
        markProgramStep(action);
    QWebEnginePage::triggerAction(action, checked);
    // The engine holds the entry it goes to from the moment it is asked.
    if (isHistoryAction(action) && m_programStepPending && m_programStepEntry < 0)
        m_programStepEntry = history()->currentItemIndex();
}

void QCefViewPage::markProgramStep(WebAction action)
{
    // The program's own reload or step in the history of the main frame: the
    // engine starts it later, as the main frame's next navigation (it skips
    // entries a page made without the user, so where it goes is its own).
    // The mark ends with the main frame's next navigation, whatever it is, and
    // with a Stop. A step the engine takes within the document never reaches
    // the policy: a new address it commits ends the mark (onUrlChanged); one
    // at the same address commits none, but leaves the engine at the entry,
    // so the page's own step after it is judged by where it goes.
    m_programStepPending = action == Back ? history()->canGoBack()
        : action == Forward                ? history()->canGoForward()
                                           : true;
    m_programStepIsReload = action == Reload || action == ReloadAndBypassCache;
    m_programStepEntry = -1;
}

bool QCefViewPage::takeProgramStep(NavigationType type)
{
    if (!std::exchange(m_programStepPending, false))
        return false;
    if (type != (m_programStepIsReload ? NavigationTypeReload : NavigationTypeBackForward))
        return false;
    return m_programStepEntry < 0 || m_programStepEntry == history()->currentItemIndex();
}

bool QCefViewPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    // A page that is going takes no step.
    if (m_discarded)
        return false;
    if (m_popupCandidate && isMainFrame) {
        m_popupCandidate = false;
        if (!m_handler || !m_handler->resolvePopup(this, url))
            return false;
    } else if (isMainFrame && m_handler && !m_handler->allowsNavigation(this, url)) {
        return refuseMainFrameNavigation(url);
    }
    // The program's empty page or HTML string: a navigation only the program
    // starts (typed, no page can), so the mark waits for it.
    if (isMainFrame && m_programLoadPending && type == NavigationTypeTyped
        && (m_htmlLoad ? url.scheme() == QLatin1String("data") : isBlankPage(url))) {
        m_programLoadPending = false;
        m_programTarget = url;
        leaveDocument(url);
        ++m_navigationSerial;
        m_navigationUrl = url;
        return true;
    }
    const bool programStep = isMainFrame && takeProgramStep(type);
    const NavigationOrigin origin = navigationOrigin(type, isMainFrame, programStep);
    // The program's own load, reload or history step, as the engine will
    // request it; the page's own navigation (a redirect of the program's
    // too) is the program's no longer.
    if (isMainFrame)
        m_programTarget = origin == NavigationOrigin::Page ? QUrl() : url;
    const bool userGesture = type == NavigationTypeLinkClicked;
    const bool fileExists = url.isLocalFile() && QFile::exists(url.toLocalFile());
    // Only the program's own loads name new page folders; its reloads and
    // history steps, like the page's, reach files already inside them.
    const NavigationPolicy::Decision decision = origin == NavigationOrigin::ProgramLoad
        ? NavigationPolicy::decide(url.scheme(), fileExists, userGesture)
        : NavigationPolicy::decideForPage(url.scheme(), fileExists,
                                          fileExists && isInPageFolder(url), userGesture,
                                          origin == NavigationOrigin::ProgramStep
                                              || isLocalPage(this->url()));
    switch (decision) {
    case NavigationPolicy::Decision::Proceed:
        if (origin == NavigationOrigin::ProgramLoad && fileExists)
            addPageFolder(url);
        if (isMainFrame) {
            leaveDocument(url);
            ++m_navigationSerial;
            m_htmlLoad = false;
            m_navigationCancelled = false;
            m_navigationUrl = url;
        }
        return true;
    case NavigationPolicy::Decision::Cancel:
        break;
    case NavigationPolicy::Decision::LinkClicked:
        if (CCefWindow *window = relay())
            emit window->linkClicked(url.toString(QUrl::FullyEncoded));
        // The engine ends a refused outside address, in any frame, as a
        // failed load of the page.
        m_navigationCancelled = true;
        break;
    }
    if (isMainFrame)
        return refuseMainFrameNavigation(url);
    return false;
}

bool QCefViewPage::refuseMainFrameNavigation(const QUrl &url)
{
    m_navigationCancelled = true;
    // Every main-frame navigation cancels the page's queries, also one that
    // is refused; the document and its frames stay.
    if (!isSameDocument(url))
        m_bridgeClient->cancelQueries();
    return false;
}

QWebEnginePage *QCefViewPage::createWindow(WebWindowType type)
{
    // A background tab (ctrl or middle click) is refused without a word.
    if (type == WebBrowserBackgroundTab || !m_handler)
        return nullptr;
    QCefViewPage *candidate = m_handler->createPopupCandidate(this);
    // The engine gives the new page its own contents once this returns, and
    // they carry no interceptor yet: the candidate's goes on them.
    if (candidate) {
        QPointer<QCefViewPage> guarded(candidate);
        QMetaObject::invokeMethod(
            candidate, [guarded] { if (guarded) guarded->reinstallInterceptor(); },
            Qt::QueuedConnection);
    }
    return candidate;
}

void QCefViewPage::reinstallInterceptor()
{
    setUrlRequestInterceptor(nullptr);
    setUrlRequestInterceptor(m_interceptor);
}

QStringList QCefViewPage::chooseFiles(FileSelectionMode mode, const QStringList &oldFiles,
                                      const QStringList &acceptedMimeTypes)
{
    QStringList chosen;
    runDialog([&] { chosen = chooseFilesNow(mode, oldFiles, acceptedMimeTypes); });
    return chosen;
}

QStringList QCefViewPage::chooseFilesNow(FileSelectionMode mode, const QStringList &oldFiles,
                                         const QStringList &acceptedMimeTypes)
{
    if (m_handler && m_handler->dialogHandler()) {
        return m_handler->dialogHandler()->OnFileDialog(
            mode == FileSelectOpenMultiple ? CefDialogHandler::FileDialogOpenMultiple
                                           : CefDialogHandler::FileDialogOpen,
            acceptedMimeTypes);
    }
    if (mode != FileSelectOpenMultiple || !m_handler)
        return QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
    QStringList filters;
    for (const QString &filter : acceptedMimeTypes) {
        if (filter.contains(QLatin1String(kOpenXmlType)))
            return QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
        filters << filter;
    }
    if (filters.isEmpty())
        filters << QStringLiteral("*.*");

    QPointer<QCefViewPage> self(this);
    m_chosenFiles.clear();
    m_choosingFiles = true;
    m_handler->beginFileChooser(this);
    // Direct: the view's chooser answers before the engine gets the paths.
    if (CCefWindow *window = relay())
        emit window->uploadFile(filters);
    if (!self)
        return {};
    m_choosingFiles = false;
    if (m_handler)
        m_handler->endFileChooser(this);
    return std::exchange(m_chosenFiles, QStringList());
}

bool QCefViewPage::certificateError(const QWebEngineCertificateError &error)
{
    // Only an authority the process was told to trust beyond the system's
    // (a test's own CA) lets an otherwise sound certificate pass.
    if (error.error() != QWebEngineCertificateError::CertificateAuthorityInvalid)
        return false;
    const QList<QSslCertificate> chain = error.certificateChain();
    if (chain.isEmpty())
        return false;
    return QSslCertificate::verify(chain, error.url().host()).isEmpty();
}

CefJSDialogHandler *QCefViewPage::jsDialogHandler() const
{
    return m_handler ? m_handler->jsDialogHandler() : nullptr;
}

void QCefViewPage::javaScriptAlert(const QUrl &securityOrigin, const QString &msg)
{
    runDialog([&] {
        if (CefJSDialogHandler *handler = jsDialogHandler())
            handler->OnAlert(securityOrigin.toString(), msg);
        else
            QWebEnginePage::javaScriptAlert(securityOrigin, msg);
    });
}

bool QCefViewPage::javaScriptConfirm(const QUrl &securityOrigin, const QString &msg)
{
    // The engine asks its leave-page question through here too.
    const std::shared_ptr<QCefViewPage *> alive = m_alive;
    bool confirmed = false;
    runDialog([&] {
        CefJSDialogHandler *handler = jsDialogHandler();
        confirmed = handler ? handler->OnConfirm(securityOrigin.toString(), msg)
                            : QWebEnginePage::javaScriptConfirm(securityOrigin, msg);
    });
    // The user stays: the program's step waiting for it is not taken.
    if (*alive && !confirmed)
        endProgramStep();
    return confirmed;
}

bool QCefViewPage::javaScriptPrompt(const QUrl &securityOrigin, const QString &msg,
                                    const QString &defaultValue, QString *result)
{
    bool answered = false;
    runDialog([&] {
        CefJSDialogHandler *handler = jsDialogHandler();
        answered = handler
            ? handler->OnPrompt(securityOrigin.toString(), msg, defaultValue, result)
            : QWebEnginePage::javaScriptPrompt(securityOrigin, msg, defaultValue, result);
    });
    return answered;
}

void QCefViewPage::runDialog(const std::function<void()> &dialog)
{
    const std::shared_ptr<QCefViewPage *> alive = m_alive;
    ++m_openDialogs;
    dialog();
    if (!*alive || --m_openDialogs > 0 || !m_discarded)
        return;
    // The engine answers the dialog on the page once this returns.
    if (m_discardedWidget)
        m_discardedWidget->deleteLater();
    deleteLater();
}

void QCefViewPage::discard(bool now, QWidget *shownIn)
{
    if (m_openDialogs == 0) {
        delete shownIn;
        if (now)
            delete this;
        else
            deleteLater();
        return;
    }
    if (m_discarded)
        return;
    // Gone for the view from now on; the engine's boxes are children of the
    // widget, which stays with the page, hidden, and they end as their
    // Cancel would.
    m_discarded = true;
    if (m_handler)
        disconnect(this, nullptr, m_handler, nullptr);
    m_handler = nullptr;
    setParent(nullptr);
    if (!shownIn)
        return;
    m_discardedWidget = shownIn;
    shownIn->hide();
    shownIn->setParent(nullptr);
    for (QDialog *box : shownIn->findChildren<QDialog *>())
        box->reject();
}

void QCefViewPage::reportLoadingState(bool loading)
{
    m_loading = loading;
    if (CCefWindow *window = relay())
        emit window->loadingStateChanged(loading, history()->canGoBack(),
                                         history()->canGoForward());
}

void QCefViewPage::onLoadStarted()
{
    m_stopRequested = false;
    if (CCefWindow *window = relay())
        emit window->loadStart();
    reportLoadingState(true);
}

void QCefViewPage::onLoadFinished(bool ok)
{
    // Ended by the navigation policy: the page stays as it was.
    if (!ok && m_navigationCancelled) {
        m_navigationCancelled = false;
        return;
    }
    reportLoadingState(false);
    // Ended by stop: not an error for the view.
    const bool stopped = std::exchange(m_stopRequested, false);
    if (!ok && stopped)
        return;
    const QUrl address = url();
    if (ok) {
        const int status = !m_htmlLoad && isWebScheme(address.scheme()) ? 200 : 0;
        if (CCefWindow *window = relay())
            emit window->loadEnd(status);
        return;
    }
    // A failed load shows the engine's error document, or the server's own
    // page for an error status, or leaves the old document (aborted by a newer
    // navigation): only the document's address tells them apart.
    const std::shared_ptr<QCefViewPage *> alive = m_alive;
    const quint64 serial = m_navigationSerial;
    const QUrl requested = m_navigationUrl;
    runJavaScript(
        QStringLiteral("location.href"), [alive, serial, address, requested](const QVariant &href) {
            const QCefViewPage *self = *alive;
            if (!self || self->m_navigationSerial != serial)
                return;
            CCefWindow *window = self->relay();
            if (!window)
                return;
            const QString document = href.toString();
            if (document.startsWith(QLatin1String(kErrorDocumentScheme))) {
                emit window->loadError(-2, QStringLiteral("net::ERR_FAILED"), address.toString());
            } else if (QUrl(document) == requested) {
                emit window->loadEnd(400);
            }
        });
}

void QCefViewPage::onUrlChanged(const QUrl &url)
{
    // A new address committed: the engine shows none of a history step or
    // reload before its navigation commits, so the program's step that is
    // still to start was taken within the document, or not at all.
    endProgramStep();
    const QString text = url.toString();
    if (text.isEmpty())
        return;
    if (m_handler && m_handler->displayHandler()) {
        m_handler->displayHandler()->OnAddressChange(text);
        return;
    }
    if (CCefWindow *window = relay())
        emit window->urlChange(text);
}

void QCefViewPage::onTitleChanged(const QString &title)
{
    if (title.isEmpty())
        return;
    if (m_handler && m_handler->displayHandler()) {
        m_handler->displayHandler()->OnTitleChange(title);
        return;
    }
    if (CCefWindow *window = relay())
        emit window->titleChange(title);
}

void QCefViewPage::onLoadProgress(int progress)
{
    if (m_handler && m_handler->displayHandler()) {
        m_handler->displayHandler()->OnLoadingProgressChange(progress);
        return;
    }
    if (CCefWindow *window = relay())
        emit window->loadingProgressChange(progress);
}

void QCefViewPage::addPageFolder(const QUrl &page)
{
    const QString folder = QFileInfo(page.toLocalFile()).canonicalPath();
    if (!folder.isEmpty() && !m_pageFolders.contains(folder))
        m_pageFolders.append(folder);
}

bool QCefViewPage::isInPageFolder(const QUrl &target) const
{
    // Links and "..", resolved: the file itself must lie below a folder.
    return LocalPictureFolders::isBelowAny(
        LocalPictureFolders::canonicalFile(target.toLocalFile()), m_pageFolders);
}

bool QCefViewPage::isSameDocument(const QUrl &target) const
{
    return target.hasFragment()
        && target.adjusted(QUrl::RemoveFragment) == url().adjusted(QUrl::RemoveFragment);
}

void QCefViewPage::leaveDocument(const QUrl &target)
{
    // A fragment of the same document keeps it, with its queries. The frames
    // stay registered until a new document commits and connects: a
    // navigation that never commits (a reply without content, a refused
    // redirect) leaves the document as it was.
    if (!isSameDocument(target))
        m_bridgeClient->leaveDocument();
}

void QCefViewPage::onRenderProcessTerminated(RenderProcessTerminationStatus status, int exitCode)
{
    Q_UNUSED(exitCode);
    m_bridgeClient->forgetFrames();
    const int reported = reportedStatus(status);
    if (reported < 0)
        return;
    // One automatic reload per interval: a page that kills its renderer again
    // and again is only reported. Posted ahead of the report, so the view
    // hears of the death once the reload is under way.
    if (!m_lastAutoReload.isValid()
        || m_lastAutoReload.elapsed() >= TimeoutScale::scaled(kAutoReloadIntervalMs)) {
        m_lastAutoReload.start();
        QMetaObject::invokeMethod(this, [this] { repeatProgramLoad(); }, Qt::QueuedConnection);
    }
    if (CCefWindow *window = relay())
        emit window->renderProcessTerminated(reported);
}

void QCefViewPage::repeatProgramLoad()
{
    // What the program loaded last, with the rights that load had: a string
    // stays a string and names no folder. A page the program loaded nothing
    // into (a popup) reloads as its own step would.
    if (m_lastProgramUrl.isEmpty())
        QWebEnginePage::triggerAction(Reload);
    else if (m_lastProgramHtml.isNull())
        loadFromProgram(m_lastProgramUrl);
    else
        loadHtmlFromProgram(m_lastProgramHtml, m_lastProgramUrl);
}
