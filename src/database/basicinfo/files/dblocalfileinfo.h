#pragma once

#include "records/messages/localfiledata.h"

#include <QList>
#include <QObject>
#include <QString>

// Local facts about the user's files in basicInfo.db: the file-state tables
// (display status, transfer status, video details, receive status), the
// local paths of cloud and shared files, the local file list and the paths
// kept to resume transfers. Writers run on the calling thread's pooled
// connection, readers on DB::getBasicInfoDB(); nothing is logged.
class DBLocalFileInfo : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static bool SaveFileDisplayStatusInfo(const QString &strMsgID, const QString &strStatus);
    static bool UpdateFileDisplayStatusInfo(const QString &msgId, const QString &status);
    static QString getFileDisplayStatusInfo(const QString &msgId);
    static bool isFileDisplayStatusInfoExist(const QString &msgId);

    static bool SaveFileStatus(const QString &strFileID, int iStatusIndex, int iStatus);
    static bool UpdateFileStatus(const QString &fileId, int statusIndex, int status);
    static int getFileStatus(const QString &fileId, int statusIndex);
    static bool isFileStatusExist(const QString &fileId);

    static bool SaveVideoMessageInfo(const QString &strMsgID, const QString &strVideoUrl,
                                     const QString &strPicUrl, const QString &strVideoName,
                                     const QString &strPicName, const QString &nDuration);
    static bool getVideoMessageUrl(const QString &msgId, QString &videoUrl, QString &picUrl);
    static bool getVideoMessageName(const QString &msgId, QString &videoName, QString &picName);
    static bool getVideoDuration(const QString &msgId, QString &duration);

    static bool saveFileRecevieStatus(const QString &strFileID, const QString &strStatus);
    static bool isFileRecevieStatusExist(const QString &fileId, const QString &status);

    // Insert only: a stored id keeps its first path.
    static bool saveCloudFileLocalPath(const QString &strCloudFileID, const QString &strLocalPath);
    static bool DeleteCloudFileLocalPath(const QString &strCloudFileID);
    static QString getCloudFileLocalPath(const QString &cloudFileId);
    static bool saveShareFileLocalPath(const QString &strShareFileID, const QString &strLocalPath);
    static bool DeleteShareFileLocalPath(const QString &strShareFileID);
    static QString getShareFileLocalPath(const QString &shareFileId);

    static bool saveLocalFileInfo(const LocalFileData &localFileData);
    // Removes every row of the path and time.
    static bool deleteLocalFileInfo(const QString &strLocalFilePath, const QString &strFileTime);
    static QList<LocalFileData> getLocalFileInfoList(bool sent);

    static void saveResumeFileInfo(const QString &strFileID, const QString &strFilePath);
    static void deleteResumeFileInfo(const QString &strFileID);
    static QString getResumeFilePath(const QString &fileId);
};
