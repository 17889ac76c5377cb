/*
 * Downloads a card's picture by object id and announces where it was stored. The request goes
 * through the shared FavoriteTransfers, and its report returns to slot_downloadFinished(), which
 * emits or logs and then schedules the object's deletion.
 */
#include "downloads/shareservicepicdownload.h"

#include "downloads/favoritedownloadpaths.h"
#include "downloads/favoritetransfers.h"
#include "log/clogmanger.h"
#include "records/messages/httptransferrequest.h"

ShareServicePicDownload::ShareServicePicDownload(QObject *parent)
    : QObject(parent)
{ }

void ShareServicePicDownload::downloadServicePicture(const QString &strKept,
                                                     const QString &strObjectId)
{
    IMLOG_INFO << "entry fun ServicePicDownload::downloadServicePicture().";
    m_kept = strKept;
    m_objectId = strObjectId;

    HttpTransferRequest request;
    request.setType(5);
    request.objectId = strObjectId;
    request.fileName = strObjectId;
    request.isThumbnail = false;
    // Folder and name are formed as in FavoriteServicePicDownload, so both asking for one id at
    // the same time share a single transfer. An id "abc" is stored as "abc.png".
    request.localPath
        = FavoriteDownloadPaths::pictureDir() + FavoriteDownloadPaths::pictureFileName(strObjectId);
    request.transferId = strObjectId;
    FavoriteTransfers::instance()->fetch(
        request, this, [this](const HttpResponseData &result) { slot_downloadFinished(result); });
    IMLOG_INFO << "exit ServicePicDownload::downloadServicePicture().";
}

void ShareServicePicDownload::slot_downloadFinished(HttpResponseData responseData)
{
    IMLOG_INFO << "entry fun ServicePicDownload::slot_downloadFinished().";
    if (!responseData.errorMsg.isEmpty()) {
        // A failure goes to the log alone; a caller waiting for the signal hears nothing.
        IMLOG_ERROR << "ServicePicDownload::slot_downloadFinished(),error,msg="
                    << responseData.errorMsg << ",objectId=" << m_objectId;
    } else {
        emit signal_downloadServicePhotoSucess(
            FavoriteDownloadPaths::finishedPath(responseData.filePath));
    }
    IMLOG_INFO << "exit fun ServicePicDownload::slot_downloadFinished().";
    // Runs on both outcomes, and deferred because the report is still being delivered to this
    // object.
    deleteLater();
}
