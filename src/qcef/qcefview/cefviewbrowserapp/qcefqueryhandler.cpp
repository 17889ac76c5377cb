/*
 * Relays page queries to the view's window and carries each answer back to the frame that asked.
 * OnQuery files an entry under a fresh id; Answer, OnQueryCanceled, cancelFrame or cancelPage
 * takes it out again. Whichever comes first wins, and later calls for that query find no entry and
 * do nothing.
 */
#include "qcefview/cefviewbrowserapp/qcefqueryhandler.h"

#include "qcefview/ccefwindow.h"
#include "qcefview/cefviewbrowserapp/pagebridgeclient.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"
#include "qcefview/qcefquery.h"

namespace {

// Unique in the process, so a query a view kept from an earlier page of its
// own never answers a later one.
qint64 nextQueryId()
{
    static qint64 lastId = 0;
    return ++lastId;
}

} // namespace

QCefQueryHandler::QCefQueryHandler(CCefWindow *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{ }

bool QCefQueryHandler::OnQuery(QCefViewPage *page, int frameId, int pageQueryId,
                               const QString &request, bool persistent)
{
    Q_UNUSED(persistent); // answered once all the same
    if (!m_window || !page)
        return false;
    const qint64 id = nextQueryId();
    // Stored before the signal goes out, since a directly connected view may call Answer while the
    // emit is still running and would otherwise find no entry.
    m_pending.insert(id, Pending { page, frameId, pageQueryId });
    emit m_window->processQueryRequest(QCefQuery(request, id));
    return true;
}

void QCefQueryHandler::OnQueryCanceled(QCefViewPage *page, int frameId, int pageQueryId)
{
    for (auto pending = m_pending.begin(); pending != m_pending.end(); ++pending) {
        if (pending->page == page && pending->frameId == frameId
            && pending->pageQueryId == pageQueryId) {
            m_pending.erase(pending);
            return;
        }
    }
}

bool QCefQueryHandler::Answer(qint64 queryId, bool success, const QString &response, int error)
{
    const auto found = m_pending.find(queryId);
    if (found == m_pending.end())
        return false;
    // Copied and erased before the emit: erasing invalidates the iterator, and a second Answer for
    // the same id during the emit already finds nothing.
    const Pending pending = found.value();
    m_pending.erase(found);
    // The QPointer is null once the page is destroyed; the entry is then dropped without an
    // answer.
    if (!pending.page)
        return false;
    emit pending.page->bridgeClient()->queryAnswered(pending.frameId, pending.pageQueryId, success,
                                                     error, response);
    return true;
}

void QCefQueryHandler::cancelFrame(QCefViewPage *page, int frameId)
{
    for (auto pending = m_pending.begin(); pending != m_pending.end();) {
        if (pending->page == page && pending->frameId == frameId)
            pending = m_pending.erase(pending);
        else
            ++pending;
    }
}

void QCefQueryHandler::cancelPage(QCefViewPage *page)
{
    for (auto pending = m_pending.begin(); pending != m_pending.end();) {
        // Entries whose page was destroyed no longer match a live page, so they are swept out here
        // as well.
        if (!pending->page || pending->page == page)
            pending = m_pending.erase(pending);
        else
            ++pending;
    }
}

int QCefQueryHandler::pendingCount(const QCefViewPage *page) const
{
    int count = 0;
    for (const Pending &pending : m_pending) {
        if (pending.page == page)
            ++count;
    }
    return count;
}
