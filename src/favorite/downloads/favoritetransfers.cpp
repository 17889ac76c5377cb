/*
 * Shares one download among the requesters of the same target file. The first fetch() for a path
 * starts a client, later ones only add a waiter, and finished() hands the result to those waiting.
 */
#include "downloads/favoritetransfers.h"

#include "log/clogmanger.h"
#include "transfer/chttpfunnew.h"

#include <QDir>
#include <QFileInfo>

FavoriteTransfers *FavoriteTransfers::instance()
{
    static FavoriteTransfers *transfers = new FavoriteTransfers;
    return transfers;
}

FavoriteTransfers::FavoriteTransfers(QObject *parent)
    : QObject(parent)
{ }

// "pics/./a.png" and "pics/a.png" give the same key; a relative path counts from the working
// directory.
QString FavoriteTransfers::keyOf(const QString &localPath)
{
    return QDir::cleanPath(QFileInfo(localPath).absoluteFilePath());
}

void FavoriteTransfers::fetch(const HttpTransferRequest &request, QObject *receiver, Report report,
                              int resourceType)
{
    const QString key = keyOf(request.localPath);
    Waiter waiter { request.transferId, receiver, std::move(report) };
    auto running = m_transfers.find(key);
    if (running != m_transfers.end()) {
        IMLOG_DEBUG << "FavoriteTransfers::fetch joins the download of " << request.fileName;
        // A joining request's type and resourceType are not used; the running transfer keeps its
        // own.
        running->append(std::move(waiter));
        return;
    }
    m_transfers.insert(key, { std::move(waiter) });

    auto *client = new CHttpFunNew;
    connect(client, &CHttpFunNew::signal_httpRequestFinished, this,
            [this, key](const HttpResponseData &result) { finished(key, result); });
    if (resourceType != 0)
        client->setResourceType(resourceType);
    client->startRequest(request);
}

void FavoriteTransfers::finished(const QString &key, const HttpResponseData &result)
{
    // Taken out before the reports run, so a report that fetches the same file again starts a new
    // transfer instead of changing this list.
    const QList<Waiter> waiters = m_transfers.take(key);
    for (const Waiter &waiter : waiters) {
        if (!waiter.receiver || !waiter.report)
            continue;
        HttpResponseData own = result;
        own.transferId = waiter.taskId;
        waiter.report(own);
    }
}
