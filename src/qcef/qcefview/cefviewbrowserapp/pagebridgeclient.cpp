#include "qcefview/cefviewbrowserapp/pagebridgeclient.h"

#include "bridgemessage.h"
#include "log/clogmanger.h"
#include "pagekindtable.h"
#include "pagetest.h"
#include "qcefview/ccefmanager.h"
#include "qcefview/cefviewbrowserapp/qcefqueryhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"

#include <QUrl>

#include <utility>

PageBridgeClient::PageBridgeClient(QCefViewPage *page)
    : QObject(page)
{ }

QCefViewPage *PageBridgeClient::page() const
{
    return static_cast<QCefViewPage *>(parent());
}

bool PageBridgeClient::holdsCall(int frameId, const QString &callTag, const QString &method) const
{
    const auto found = m_frames.constFind(frameId);
    if (found == m_frames.constEnd())
        return false;
    const QVector<PageKind> &rows = CCefManager::getInstance()->bridgeRows();
    for (const int row : found.value()) {
        if (row < rows.size() && rows.at(row).callTag == callTag && rows.at(row).sends(method))
            return true;
    }
    return false;
}

void PageBridgeClient::forgetFrames()
{
    m_frames.clear();
    m_documentConnected = false;
    cancelQueries();
}

void PageBridgeClient::leaveDocument()
{
    m_documentConnected = false;
    cancelQueries();
}

void PageBridgeClient::cancelQueries()
{
    if (QCefQueryHandler *queries = page()->queryHandler())
        queries->cancelPage(page());
}

namespace {

// Events a document that never connects can hold back at most.
constexpr int kMaxHeldEvents = 64;

} // namespace

void PageBridgeClient::sendEvent(const QJsonObject &message)
{
    if (m_documentConnected) {
        emit TriggerEventNotify(message);
        return;
    }
    if (m_heldEvents.size() < kMaxHeldEvents)
        m_heldEvents.append(message);
}

void PageBridgeClient::documentStarted()
{
    forgetFrames();
    m_documentConnected = true;
    // The document's script has connected to TriggerEventNotify first.
    const QList<QJsonObject> held = std::exchange(m_heldEvents, {});
    for (const QJsonObject &message : held)
        emit TriggerEventNotify(message);
}

void PageBridgeClient::registerFrame(int frameId, const QStringList &kinds, const QString &address)
{
    if (frameId <= 0)
        return;
    const QVector<PageKind> &rows = CCefManager::getInstance()->bridgeRows();
    const QUrl url(address);
    QList<int> held;
    for (const QString &kind : kinds) {
        const int row = PageKindTable::indexOf(rows, kind);
        if (row >= 0 && !held.contains(row) && PageTest::passes(rows.at(row), url))
            held << row;
    }
    if (!held.isEmpty())
        m_frames.insert(frameId, held);
}

void PageBridgeClient::unregisterFrame(int frameId)
{
    if (!m_frames.remove(frameId))
        return;
    if (QCefQueryHandler *queries = page()->queryHandler())
        queries->cancelFrame(page(), frameId);
}

void PageBridgeClient::InvokeMethodNotify(const QJsonObject &message)
{
    BridgeMessage decoded;
    BridgeMessage::InvokeCall call;
    if (!BridgeMessage::fromJson(message, &decoded) || !decoded.readInvokeCall(&call)) {
        // Refused whole: a call whose arguments moved or were cut would reach
        // the view as another call.
        IMLOG_WARN << QStringLiteral("page call refused: not a call of a page function within "
                                     "its bounds");
        return;
    }
    QCefViewBrowserHandler *handler = page()->browserHandler();
    if (handler && handler->ReadInvokeMessage(page(), decoded))
        emit invokeAccepted(decoded.callTag(), call.method);
}

void PageBridgeClient::query(int frameId, int pageQueryId, const QString &request, bool persistent)
{
    // The page's half counts its queries from 1; no other id can be answered.
    if (pageQueryId < 1)
        return;
    // A request is one text of a page call, bounded as the call's are.
    if (request.size() > BridgeMessage::kMaxTextLength) {
        IMLOG_WARN << QStringLiteral("page query refused: its request is beyond its bound");
        emit queryAnswered(frameId, pageQueryId, false, kQueryNotTaken, QString());
        return;
    }
    QCefQueryHandler *queries = m_frames.contains(frameId) ? page()->queryHandler() : nullptr;
    // A page that keeps asking without answers being given holds no more
    // than its share: the rest fail at once.
    if (queries && queries->pendingCount(page()) >= kMaxPendingQueries) {
        emit queryAnswered(frameId, pageQueryId, false, kTooManyQueries, QString());
        return;
    }
    // A query nobody takes fails at once rather than leaving the page waiting.
    if (!queries || !queries->OnQuery(page(), frameId, pageQueryId, request, persistent))
        emit queryAnswered(frameId, pageQueryId, false, kQueryNotTaken, QString());
}

void PageBridgeClient::cancelQuery(int frameId, int pageQueryId)
{
    if (pageQueryId < 1)
        return;
    if (QCefQueryHandler *queries = page()->queryHandler())
        queries->OnQueryCanceled(page(), frameId, pageQueryId);
}
