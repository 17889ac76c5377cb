/*
 * Downloads pack files so that requests for the same path share one transfer. fetch looks the path
 * up in a registry and either hands back the running transfer or registers a new one and starts an
 * HttpPicFun client for it. The client's answer takes the transfer out of the registry, goes on to
 * the listeners and ends the transfer.
 */
#include "emojipack/emojipackettransfer.h"

#include "records/messages/httptransferrequest.h"

#include <QHash>
#include <QPointer>

namespace {

QHash<QString, QPointer<EmojiPacketTransfer>> &transfersByPath()
{
    // The QPointers turn null when a transfer is destroyed, so a leftover entry reads as no
    // transfer.
    static QHash<QString, QPointer<EmojiPacketTransfer>> transfers;
    return transfers;
}

} // namespace

EmojiPacketTransfer *EmojiPacketTransfer::fetch(const QString &localPath, const QString &objectId,
                                                const QString &fileName)
{
    if (EmojiPacketTransfer *running = transfersByPath().value(localPath))
        return running;
    auto *transfer = new EmojiPacketTransfer(localPath);
    transfersByPath().insert(localPath, transfer);
    HttpTransferRequest request;
    request.setType(6);
    request.localPath = localPath;
    request.fileName = fileName;
    request.objectId = objectId;
    request.isThumbnail = false;
    auto *client = new HttpPicFun;
    connect(client, &HttpPicFun::signal_downloadPicDone, transfer,
            &EmojiPacketTransfer::slot_downloadPicDone);
    client->downloadPic(request);
    return transfer;
}

int EmojiPacketTransfer::inFlight()
{
    int count = 0;
    for (const QPointer<EmojiPacketTransfer> &transfer : qAsConst(transfersByPath()))
        count += transfer ? 1 : 0;
    return count;
}

EmojiPacketTransfer::EmojiPacketTransfer(const QString &localPath)
    : m_localPath(localPath)
{ }

EmojiPacketTransfer::~EmojiPacketTransfer()
{
    // A listener may have started a new transfer for this path before deleteLater took effect;
    // that entry must stay.
    if (transfersByPath().value(m_localPath) == this)
        transfersByPath().remove(m_localPath);
}

void EmojiPacketTransfer::slot_downloadPicDone(Error_Code nCode, const QString &errorStr,
                                               const QString &requestId)
{
    // Out of the registry first: a listener may ask for the same path again.
    if (transfersByPath().value(m_localPath) == this)
        transfersByPath().remove(m_localPath);
    emit signal_downloadPicDone(nCode, errorStr, requestId);
    deleteLater();
}
