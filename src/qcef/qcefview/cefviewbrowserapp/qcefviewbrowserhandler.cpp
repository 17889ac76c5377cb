/*
 * Keeps the pages of one view from creation to deletion. A popup starts as an entry of
 * m_candidates; resolvePopup then either refuses it or gives it a window and moves it to m_popups,
 * with the window at the same index of m_popupWindows. Whether a page is forced to close, agrees
 * to close or loses its window, destroyPage takes it out of the members before handing it to
 * discard. Closing requests and the announcement of the main page are posted with a zero timer, so
 * they look at the pages again when they run.
 */
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"

#include "bridgemessage.h"
#include "core/safebasename.h"
#include "core/timeoutscale.h"
#include "log/clogmanger.h"
#include "qcefview/ccefmanager.h"
#include "qcefview/ccefwindow.h"
#include "qcefview/cefviewbrowserapp/pagebridgeclient.h"
#include "qcefview/cefviewbrowserapp/popupallowlist.h"
#include "qcefview/cefviewbrowserapp/qcefqueryhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QWebEngineDownloadItem>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <utility>

namespace {

// Popups a view holds, asked for or open as windows; one more is refused, as
// is a candidate that has not started within the wait (an empty or script
// address, which never loads).
constexpr int kMaxPopups = 8;
constexpr int kPopupCandidateWaitMs = 5000;

// One identifier per page of the process, from 1.
int nextBrowserId()
{
    // Shared by all handlers and not locked, so calls must stay on one thread. Since the first
    // page gets 1, a m_mainBrowserId of 0 means that no main page was created yet.
    static int lastId = 0;
    return ++lastId;
}

} // namespace

QCefViewBrowserHandler::QCefViewBrowserHandler(CCefWindow *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_queryHandler(new QCefQueryHandler(window, this))
{
    if (QWebEngineProfile *profile = CCefManager::getInstance()->sharedProfile()) {
        // Each handler connects to the same shared profile and so hears of downloads from other
        // views too; onDownloadRequested sorts them out with ownsPage.
        connect(profile, &QWebEngineProfile::downloadRequested, this,
                &QCefViewBrowserHandler::onDownloadRequested);
    }
}

QCefViewBrowserHandler::~QCefViewBrowserHandler()
{
    // The pages are children of this object. Left to QObject's destructor, they would be deleted
    // only after the lists and pointers declared here are gone.
    closeAllNow();
}

QCefViewPage *QCefViewBrowserHandler::createMainPage(const QUrl &url, QWebEngineView *shownIn)
{
    auto *page
        = new QCefViewPage(CCefManager::getInstance()->sharedProfile(), this, nextBrowserId());
    m_mainPage = page;
    m_mainBrowserId = page->identifier();
    m_mainWidget = shownIn;
    if (shownIn)
        shownIn->setPage(page);
    // Capturing the raw pointer is enough here, because the connection ends with the page that
    // sends the signal.
    connect(page, &QWebEnginePage::windowCloseRequested, this, [this, page] { destroyPage(page); });
    QPointer<QCefViewPage> created(page);
    QTimer::singleShot(0, this, [this, created] {
        // The page may have been deleted or replaced before this turn comes; then it is not
        // announced.
        if (!created || created != m_mainPage)
            return;
        m_mainPageAnnounced = true;
        if (m_window)
            emit m_window->notifyBrowserLifeSpan(true);
    });
    if (!url.isEmpty())
        page->loadFromProgram(url);
    return page;
}

bool QCefViewBrowserHandler::hasMainPage() const
{
    return !m_mainPage.isNull();
}

QCefViewPage *QCefViewBrowserHandler::MainBrowser() const
{
    // Null until the posted announcement has run, so SendToMainFrame returns false in the turn
    // that created the page, while hasMainPage is already true.
    return m_mainPageAnnounced ? m_mainPage.data() : nullptr;
}

void QCefViewBrowserHandler::CloseBrowsers(bool force)
{
    QPointer<QCefViewBrowserHandler> self(this);
    QTimer::singleShot(0, this, [self, force] {
        if (!self)
            return;
        // This call only posts, so the main page is asked or deleted first. With force,
        // destroyPage takes the popups along with the main page, and the posted pass then finds
        // none left.
        self->ClosePopupBrowsers(force);
        if (self->m_mainPage)
            self->closePage(self->m_mainPage, force);
    });
}

void QCefViewBrowserHandler::ClosePopupBrowsers(bool force)
{
    QPointer<QCefViewBrowserHandler> self(this);
    QTimer::singleShot(0, this, [self, force] {
        if (!self)
            return;
        // A copy is walked because a forced close removes entries from m_popups on the way.
        const QList<QPointer<QCefViewPage>> popups = self->m_popups;
        for (const QPointer<QCefViewPage> &popup : popups) {
            if (popup)
                self->closePage(popup, force);
        }
    });
}

void QCefViewBrowserHandler::closeAllNow()
{
    // Set before the first page goes: destroyPage then deletes at once instead of through the
    // event loop and sends no life-span report, and createPopupCandidate answers null.
    m_destroying = true;
    const QList<QPointer<QCefViewPage>> popups = m_popups;
    for (const QPointer<QCefViewPage> &popup : popups) {
        if (popup)
            destroyPage(popup);
    }
    // A candidate has no window and no entry in m_popups, so it needs no destroyPage. Deleting it
    // only clears its QPointer; the list itself does not change during the loop.
    for (const QPointer<QCefViewPage> &candidate : qAsConst(m_candidates))
        delete candidate.data();
    m_candidates.clear();
    if (m_mainPage)
        destroyPage(m_mainPage);
}

void QCefViewBrowserHandler::closePage(QCefViewPage *page, bool force)
{
    IMLOG_DEBUG << "~DoClose";
    // Records that closing was asked for, before the page has agreed or gone.
    if (page == m_mainPage)
        m_mainBrowserClosing = true;
    if (force) {
        destroyPage(page);
        return;
    }
    // The page runs its leave-page question and asks for its window to close
    // (windowCloseRequested) when it agrees.
    page->triggerAction(QWebEnginePage::RequestClose);
}

void QCefViewBrowserHandler::destroyPage(QCefViewPage *page)
{
    if (!page)
        return;
    IMLOG_DEBUG << "~OnBeforeClose";
    // The page leaves the lists before its window is deleted. The window's destroyed signal comes
    // back into the lambda of resolvePopup, which finds no index and stops instead of destroying
    // the page twice.
    const int index = m_popups.indexOf(page);
    QPointer<QWebEngineView> shownIn;
    if (index >= 0) {
        m_popups.removeAt(index);
        // Taken at the same index to keep both lists in step: when popup 0 of three goes, popups 1
        // and 2 become 0 and 1 in each. The pointer is null when the user closed the window.
        shownIn = m_popupWindows.takeAt(index);
    }
    if (page == m_mainPage) {
        // Cleared before the popups go and the report is sent, so that whatever runs from there
        // finds no main page and resolvePopup opens no further popup.
        m_mainPage = nullptr;
        m_mainPageAnnounced = false;
        // The view is left empty: without a page its widget would make one
        // on the engine's default profile, which writes to disk.
        shownIn = std::exchange(m_mainWidget, nullptr);
        // Popups do not outlive the main page.
        const QList<QPointer<QCefViewPage>> popups = m_popups;
        // The nested calls go one level deep only, since a popup never enters this branch.
        for (const QPointer<QCefViewPage> &popup : popups) {
            if (popup)
                destroyPage(popup);
        }
        if (!m_destroying && m_window)
            emit m_window->notifyBrowserLifeSpan(false);
    }
    if (m_choosingPage == page)
        m_choosingPage = nullptr;
    // Must come before discard, which may delete the page on the spot; the pointer is not to be
    // used after that.
    m_queryHandler->cancelPage(page);
    // Deleting a page inside one of its own signals is left to the event loop.
    page->discard(m_destroying, shownIn);
}

bool QCefViewBrowserHandler::SendToMainFrame(const BridgeMessage &message)
{
    QCefViewPage *page = MainBrowser();
    if (message.name().isEmpty() || !page)
        return false;
    page->bridgeClient()->sendEvent(message.toJson().toObject());
    runCommonScript(page, message);
    return true;
}

void QCefViewBrowserHandler::runCommonScript(QCefViewPage *page, const BridgeMessage &message)
{
    // No page kind listens under "CommonJs": its script runs from here, in the
    // main frame's page world, whatever kinds the page has.
    const QVariantList entries = message.entries();
    // A message with too few entries gives an invalid value here, which compares unequal, so it is
    // skipped like any other event.
    if (message.name() != QLatin1String(BridgeMessage::kTriggerEventNotify)
        || entries.value(1).toString() != QLatin1String("CommonJs"))
        return;
    // An entry of another type gives an empty dictionary, and no script runs.
    const auto dictionary = entries.value(2).value<BridgeMessage::Dictionary>();
    for (const auto &entry : dictionary) {
        if (entry.first == QLatin1String("jsContents"))
            page->runJavaScript(entry.second.toString(), QWebEngineScript::MainWorld);
    }
}

bool QCefViewBrowserHandler::AnswerQuery(qint64 queryId, bool success, const QString &response,
                                         int error)
{
    return m_queryHandler->Answer(queryId, success, response, error);
}

bool QCefViewBrowserHandler::ReadInvokeMessage(QCefViewPage *page, const BridgeMessage &message)
{
    BridgeMessage::InvokeCall call;
    // A popup candidate is not owned yet, so its calls are refused until resolvePopup has accepted
    // it.
    if (!m_window || !ownsPage(page) || !message.readInvokeCall(&call))
        return false;
    if (!page->bridgeClient()->holdsCall(call.frameId, message.callTag(), call.method))
        return false;
    emit m_window->invokeMethodNotify(page->identifier(), call.frameId, call.method,
                                      call.arguments);
    return true;
}

void QCefViewBrowserHandler::FinishFileDialog(const QStringList &paths)
{
    if (!m_choosingPage || !m_choosingPage->isChoosingFiles())
        return;
    // Only stores the paths: chooseFilesNow returns them to the engine once its uploadFile signal
    // returns, so the answer has to come while that signal is handled.
    m_choosingPage->setChosenFiles(paths);
    m_choosingPage = nullptr;
}

CCefWindow *QCefViewBrowserHandler::window() const
{
    return m_window.data();
}

void QCefViewBrowserHandler::beginFileChooser(QCefViewPage *page)
{
    m_choosingPage = page;
}

void QCefViewBrowserHandler::endFileChooser(QCefViewPage *page)
{
    // Another page may have opened its chooser meanwhile; its mark stays.
    if (m_choosingPage == page)
        m_choosingPage = nullptr;
}

QList<QCefViewPage *> QCefViewBrowserHandler::popupBrowsers() const
{
    QList<QCefViewPage *> popups;
    for (const QPointer<QCefViewPage> &popup : m_popups) {
        if (popup)
            popups << popup.data();
    }
    return popups;
}

QWebEngineView *QCefViewBrowserHandler::popupWindow(QCefViewPage *popup) const
{
    const int index = m_popups.indexOf(popup);
    return index >= 0 ? m_popupWindows.at(index).data() : nullptr;
}

QCefViewPage *QCefViewBrowserHandler::createPopupCandidate(const QCefViewPage *opener)
{
    // Deleted candidates leave null entries, which would otherwise count towards the limit: with 3
    // live candidates and 5 popups the sum is 8 and the next request gets null.
    m_candidates.removeAll(nullptr);
    if (m_destroying || m_candidates.size() + m_popups.size() >= kMaxPopups)
        return nullptr;
    auto *candidate
        = new QCefViewPage(CCefManager::getInstance()->sharedProfile(), this, nextBrowserId());
    // What the opener's script can reach through it is what the opener reaches.
    if (opener)
        candidate->setPageFolders(opener->pageFolders());
    candidate->setPopupCandidate(true);
    m_candidates << candidate;
    QPointer<QCefViewPage> guarded(candidate);
    QTimer::singleShot(TimeoutScale::scaled(kPopupCandidateWaitMs), this, [this, guarded] {
        if (!guarded || !guarded->isPopupCandidate())
            return;
        // Cleared first, as acceptNavigationRequest does, so that a candidate is resolved only
        // once, by its navigation or by this timer.
        guarded->setPopupCandidate(false);
        const QUrl shown = guarded->url().isEmpty() ? QUrl(QStringLiteral("about:blank"))
                                                    : guarded->url();
        resolvePopup(guarded, shown);
    });
    return candidate;
}

bool QCefViewBrowserHandler::resolvePopup(QCefViewPage *candidate, const QUrl &url)
{
    m_candidates.removeAll(candidate);
    if (!isPopupAllowed(url) || !m_mainPage) {
        if (m_window)
            emit m_window->notifyBrowserPopup(url.toString());
        // Not deleted directly, because the call can come from the candidate's own
        // acceptNavigationRequest, which is still running.
        candidate->deleteLater();
        return false;
    }
    auto *window = new QWebEngineView();
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The page remains a child of the handler, so the window does not delete it; the destroyed
    // connection below sees to that.
    window->setPage(candidate);
    window->resize(800, 600);
    connect(candidate, &QWebEnginePage::windowCloseRequested, this,
            [this, candidate] { destroyPage(candidate); });
    // The user closing the window closes its page.
    QPointer<QCefViewPage> guarded(candidate);
    connect(window, &QObject::destroyed, this, [this, guarded] {
        const int index = m_popups.indexOf(guarded);
        if (index < 0)
            return;
        // The window is already being destroyed, so destroyPage must get no widget to delete.
        m_popupWindows[index] = nullptr;
        destroyPage(guarded);
    });
    m_popups << candidate;
    m_popupWindows << window;
    window->show();
    window->activateWindow();
    window->setFocus();
    return true;
}

bool QCefViewBrowserHandler::isPopupAllowed(const QUrl &url)
{
    return PopupAllowList::allows(url);
}

// Candidates pass here too, as they are not in m_popups yet and resolvePopup judges them. True is
// not the last word: acceptNavigationRequest still applies the navigation policy.
bool QCefViewBrowserHandler::allowsNavigation(QCefViewPage *page, const QUrl &url)
{
    // A popup window has no address bar: it shows only allow-listed pages, at
    // its first navigation (resolvePopup) and at every one after it, a
    // script's, a redirect's or a named window opened again.
    if (!m_popups.contains(page) || isPopupAllowed(url))
        return true;
    if (m_window)
        emit m_window->notifyBrowserPopup(url.toString());
    return false;
}

bool QCefViewBrowserHandler::ownsPage(const QObject *page) const
{
    // Without this check a null page would equal a null m_mainPage and count as owned.
    if (!page)
        return false;
    if (page == m_mainPage)
        return true;
    for (const QPointer<QCefViewPage> &popup : m_popups) {
        if (popup == page)
            return true;
    }
    return false;
}

void QCefViewBrowserHandler::onDownloadRequested(QWebEngineDownloadItem *item)
{
    if (!ownsPage(item->page()) || item->state() != QWebEngineDownloadItem::DownloadRequested)
        return;
    const QString name = safeBaseName(QFileInfo(item->suggestedFileName()).fileName());
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The dialog opens in the folder only when it exists, as a browser's would.
    QDir().mkpath(folder);
    QFileDialog dialog;
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDirectory(folder);
    dialog.selectFile(QDir::toNativeSeparators(folder + QLatin1Char('/') + name));
    // The dialog runs its own event loop, in which the download can be deleted, so the item is
    // used again only through this pointer.
    QPointer<QWebEngineDownloadItem> guarded(item);
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (!guarded)
        return;
    if (!accepted) {
        guarded->cancel();
        return;
    }
    const QFileInfo target(dialog.selectedFiles().constFirst());
    // Folder and name are set apart, and before accept, which starts the download: "/tmp/a.pdf"
    // gives "/tmp" and "a.pdf".
    guarded->setDownloadDirectory(target.absolutePath());
    guarded->setDownloadFileName(target.fileName());
    guarded->accept();
}
