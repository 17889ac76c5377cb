/*
 * Downloads one media file to a path given by the caller and reports the outcome by signal.
 * download() keeps the caller's identifiers, turns the media type into request settings and hands
 * the request to the shared FavoriteTransfers. The report arrives in slot_downloadFinished(),
 * which puts the finished file in place, emits and lets the object go. Those kept identifiers
 * belong to one download, so an object must not be started twice.
 */
#include "downloads/sharemediadownload.h"

#include "downloads/favoritedownloadpaths.h"
#include "downloads/favoritetransfers.h"
#include "log/clogmanger.h"
#include "records/messages/httptransferrequest.h"

#include <QDir>
#include <QFileInfo>

ShareMediaDownload::ShareMediaDownload(QObject *parent)
    : QObject(parent)
{ }

void ShareMediaDownload::download(const QString &strSessionId, const QString &strSequenceId,
                                  MediaFileType eType, const QString &strFilePath,
                                  const QString &strFileId)
{
    m_sessionId = strSessionId;
    m_sequenceId = strSequenceId;
    m_type = eType;
    m_filePath = strFilePath;
    m_fileId = strFileId;

    HttpTransferRequest request;
    int resourceType = 0;
    switch (eType) {
    case MediaFilePicture:
        request.setType(5);
        request.isThumbnail = false;
        break;
    case MediaFileStored:
        request.setType(14);
        break;
    case MediaFileVideo:
        request.setType(4);
        resourceType = 15;
        break;
    default:
        request.setType(4);
        break;
    }
    // A picture is requested by its object id alone; the other types also carry the session and
    // sequence.
    if (eType != MediaFilePicture) {
        request.sessionId = strSessionId;
        request.sequence = strSequenceId;
    }
    request.objectId = strFileId;
    request.fileName = QFileInfo(strFilePath).fileName();
    request.localPath = strFilePath;
    request.transferId = strFileId;
    const QString folder = QFileInfo(strFilePath).absolutePath();
    if (!strFilePath.isEmpty())
        QDir().mkpath(folder);
    FavoriteTransfers::instance()->fetch(
        request, this, [this](const HttpResponseData &result) { slot_downloadFinished(result); },
        resourceType);
}

void ShareMediaDownload::slot_downloadFinished(HttpResponseData responseData)
{
    IMLOG_INFO << "entry fun MediaFileDownload::slot_downloadFinished().";
    if (!responseData.errorMsg.isEmpty()) {
        IMLOG_ERROR << "MediaFileDownload::slot_downloadFinished(),error,msg="
                    << responseData.errorMsg << ",fileId=" << m_fileId;
        // A failure reports the path and id that were asked for, since no file path can be taken
        // from the result.
        emit singal_downloadFinished(false, m_sessionId, m_sequenceId, m_type, m_filePath,
                                     m_fileId);
    } else {
        const QString path = FavoriteDownloadPaths::finishedPath(responseData.filePath);
        // Must come before the signal, so that listeners look for the file under its final name
        // and not under ".tmp".
        FavoriteDownloadPaths::completeDownload(path);
        // transferId is this requester's own file id even in a joined transfer, because
        // FavoriteTransfers puts it back in.
        emit singal_downloadFinished(true, m_sessionId, m_sequenceId, m_type, path,
                                     responseData.transferId);
    }
    deleteLater();
    IMLOG_INFO << "exit fun MediaFileDownload::slot_downloadFinished().";
}
