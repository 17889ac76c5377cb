#pragma once

#include "downloads/mediafiletype.h"
#include "records/messages/httpresponsedata.h"

#include <QObject>
#include <QString>

// Fetches one media file (in practice a video's preview picture) to the path
// the caller chooses, reports once with the caller's identifiers and deletes
// itself. The media type picks the transfer: 3 a picture by object id, 2 a
// stored file, 1 a stored file on the video queue, any other a stored file.
class ShareMediaDownload : public QObject
{
    Q_OBJECT

public:
    explicit ShareMediaDownload(QObject *parent = nullptr);

    void download(const QString &strSessionId, const QString &strSequenceId, MediaFileType eType,
                  const QString &strFilePath, const QString &strFileId);

signals:
    void singal_downloadFinished(bool bSuccess, QString strSessionId, QString strSequenceId,
                                 MediaFileType eType, QString strFilePath, QString strFileId);

private slots:
    void slot_downloadFinished(HttpResponseData responseData);

private:
    QString m_sessionId;
    QString m_sequenceId;
    MediaFileType m_type = MediaFilePicture;
    QString m_filePath;
    QString m_fileId;
};
