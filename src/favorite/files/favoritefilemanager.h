#pragma once

#include "files/favoritefiletask.h"

#include <QHash>
#include <QObject>
#include <QString>

// The main program's side of favourited file downloads: asks the file plug-in
// for one (4717) or cancels it (4292), follows its progress (4718) and end
// (4719) reports, turns byte counts into a percentage and a speed text, and
// remembers where each finished file went (favoriteFileLocalInfo). One per
// process, never deleted.
class FavoriteFileManager : public QObject
{
    Q_OBJECT

public:
    static FavoriteFileManager *instance();

    // Nothing when the task is already running. The plug-in writes beside
    // localPath; the file takes that name when the download succeeds.
    void downloadFile(const QString &taskId, const QString &fileName, const QString &fileId,
                      const QString &localPath, const QString &fileSize, const QString &sender);
    void cancelDownload(const QString &taskId);
    bool isDownloading(const QString &taskId) const;
    // A copy; a task of initial values when there is none.
    FavoriteFileTask getTaskInfo(const QString &taskId) const;

    // The recorded path of the file id replaces any earlier one.
    static bool saveFilePath(const QString &fileId, const QString &path);
    static bool deleteFilePath(const QString &fileId);

signals:
    void signal_favoriteFileDownloadFinished(QString strId, bool bSuccess, QString strErrorCode);
    void signal_favoriteFileDownloadProgress(QString strId, int nProgress, QString strSpeed);

public slots:
    void slot_favoriteFileDownlaodFinished(QString strId, bool bSuccess, QString strErrorCode);
    void slot_favoriteFileDownloadProgress(QString strId, qint64 done, qint64 total);

private:
    FavoriteFileManager();

    QHash<QString, FavoriteFileTask> m_tasks;
};
