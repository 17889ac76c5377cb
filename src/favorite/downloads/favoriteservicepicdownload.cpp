/*
 * Downloads one picture by its id and reports the outcome by signal. The start keeps the code and
 * id and hands a request to the shared FavoriteTransfers, whose report comes back to
 * slot_downloadFinished(). Use one object for one download, since a second start would overwrite
 * the members the first report reads.
 */
#include "downloads/favoriteservicepicdownload.h"

#include "downloads/favoritedownloadpaths.h"
#include "downloads/favoritetransfers.h"
#include "log/clogmanger.h"
#include "records/messages/httptransferrequest.h"

FavoriteServicePicDownload::FavoriteServicePicDownload(QObject *parent)
    : QObject(parent)
{ }

void FavoriteServicePicDownload::downloadServicePicture(qint64 favoriteCode,
                                                        const QString &pictureId)
{
    IMLOG_INFO << "entry fun FavoriteServicePicDownload::downloadServicePicture().";
    m_favoriteCode = favoriteCode;
    m_pictureId = pictureId;

    HttpTransferRequest request;
    request.setType(5);
    request.objectId = pictureId;
    request.fileName = pictureId;
    request.localPath
        = FavoriteDownloadPaths::pictureDir() + FavoriteDownloadPaths::pictureFileName(pictureId);
    request.transferId = pictureId;
    FavoriteTransfers::instance()->fetch(
        request, this, [this](const HttpResponseData &result) { slot_downloadFinished(result); });
    IMLOG_INFO << "exit FavoriteServicePicDownload::downloadServicePicture().";
}

void FavoriteServicePicDownload::slot_downloadFinished(HttpResponseData responseData)
{
    IMLOG_INFO << "entry fun FavoriteServicePicDownload::slot_downloadFinished().";
    const bool success = responseData.errorMsg.isEmpty();
    QString localPath
        = success ? FavoriteDownloadPaths::finishedPath(responseData.filePath) : QString();
    // The signal takes its texts by non-const reference, so it needs named variables; with this
    // copy a listener cannot change m_pictureId.
    QString pictureId = m_pictureId;
    emit signal_downloadFinished(success, m_favoriteCode, pictureId, localPath);
    IMLOG_INFO << "exit fun FavoriteServicePicDownload::slot_downloadFinished().";
    // Deferred, because the transfer's callback is still running on this object.
    deleteLater();
}
