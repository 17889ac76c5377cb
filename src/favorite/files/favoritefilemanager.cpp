/*
 * Keeps one entry per running download in a table keyed by task id. A request makes the entry and
 * sends the plug-in its event; the plug-in's reports come back as MainSignalSender signals, are
 * matched to the entry by id and go out again as the manager's own signals. Being in the table is
 * what counts as running, so a report for an id that has left it is dropped. A successful end
 * renames the part file to the target and records the path.
 */
#include "files/favoritefilemanager.h"

#include "basicinfo/files/dbfavoritefileinfo.h"
#include "core/commonfun.h"
#include "core/displayclock.h"
#include "core/maineventprocess.h"
#include "core/mainsignalsender.h"
#include "log/clogmanger.h"

#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <limits>
#include <system_error>

namespace {

// A new speed is worked out at most once a second.
constexpr qint64 kSpeedSampleMs = 1000;

// The finished part file takes the target's name, replacing what is there in
// one step.
bool movePartIntoPlace(const FavoriteFileTask &task)
{
    // QFile::rename refuses a target that exists, while std::filesystem::rename replaces it. The
    // overload with an error_code reports failure through it instead of throwing.
    std::error_code error;
    std::filesystem::rename(QFile::encodeName(task.partPath()).toStdString(),
                            QFile::encodeName(task.localPath).toStdString(), error);
    if (error) {
        IMLOG_ERROR << "FavoriteFileManager: downloaded file not moved into place, fileId="
                    << task.fileId << ", " << QString::fromStdString(error.message());
        return false;
    }
    return true;
}

} // namespace

FavoriteFileManager *FavoriteFileManager::instance()
{
    static FavoriteFileManager *manager = new FavoriteFileManager;
    return manager;
}

FavoriteFileManager::FavoriteFileManager()
{
    connect(MainSignalSender::instance(), &MainSignalSender::signal_favoriteFileDownloadFinished,
            this, &FavoriteFileManager::slot_favoriteFileDownlaodFinished);
    connect(MainSignalSender::instance(), &MainSignalSender::signal_favoriteFileDownloadProgress,
            this, &FavoriteFileManager::slot_favoriteFileDownloadProgress);
}

void FavoriteFileManager::downloadFile(const QString &taskId, const QString &fileName,
                                       const QString &fileId, const QString &localPath,
                                       const QString &fileSize, const QString &sender)
{
    if (m_tasks.contains(taskId))
        return;
    FavoriteFileTask task;
    task.taskId = taskId;
    task.fileId = fileId;
    task.localPath = localPath;
    task.sender = sender;
    // The entry goes in before the request is sent, so a report that arrives while sendEvent4717
    // is still running already finds its task.
    m_tasks.insert(taskId, task);
    const qint64 size = fileSize.toLongLong(); // 0 when not a number
    IMLOG_INFO << "FavoriteFileManager::downloadFile fileId=" << fileId << ", size=" << fileSize;
    MainEventProcess::sendEvent4717(sender, taskId, fileName, fileId, task.partPath(), size);
}

void FavoriteFileManager::cancelDownload(const QString &taskId)
{
    const auto found = m_tasks.constFind(taskId);
    if (found == m_tasks.constEnd())
        return;
    // The path is taken first because erase ends the entry. The entry goes before the cancel is
    // sent, so an end report set off by the cancel finds no task and no finished signal goes out.
    const QString part = found->partPath();
    m_tasks.erase(found);
    MainEventProcess::sendEvent4292(taskId);
    // The plug-in has stopped writing when the cancel returns.
    QFile::remove(part);
}

bool FavoriteFileManager::isDownloading(const QString &taskId) const
{
    return m_tasks.contains(taskId);
}

FavoriteFileTask FavoriteFileManager::getTaskInfo(const QString &taskId) const
{
    return m_tasks.value(taskId);
}

bool FavoriteFileManager::saveFilePath(const QString &fileId, const QString &path)
{
    return DBFavoriteFileInfo::replaceFilePath(fileId, path);
}

bool FavoriteFileManager::deleteFilePath(const QString &fileId)
{
    return DBFavoriteFileInfo::deleteFilePath(fileId);
}

void FavoriteFileManager::slot_favoriteFileDownloadProgress(QString strId, qint64 done,
                                                            qint64 total)
{
    const auto found = m_tasks.find(strId);
    if (found == m_tasks.end())
        return;
    FavoriteFileTask &task = found.value();
    // Compared with the last speed sample, not the last report; this keeps done - lastBytes from
    // going negative.
    if (done < task.lastBytes)
        return;
    // A total of 0 or less says nothing about how far the download is.
    qint64 percent = 0;
    // The result stays within 0 to 100: 300 of 1200 bytes gives 300 * 100 / 1200 = 25. For a total
    // above a hundredth of the qint64 range, done * 100 could overflow, so total is divided first.
    if (total > 0 && done >= total)
        percent = 100;
    else if (total > 0)
        percent = total > std::numeric_limits<qint64>::max() / 100 ? done / (total / 100)
                                                                   : done * 100 / total;
    const qint64 now = DisplayClock::now().toMSecsSinceEpoch();
    // Between samples the old speed text is sent again with the new percentage. After a sample at
    // 10000 ms with 2000000 bytes, a report at 11000 ms is not late enough; one at 11200 ms with
    // 2600000 bytes gives 600000 bytes over 1200 ms.
    if (now - task.lastSampleTime > kSpeedSampleMs) {
        task.speedText
            = CommonFun::formatTransferRate(task.lastSampleTime, now, done - task.lastBytes);
        task.lastSampleTime = now;
        task.lastBytes = done;
    }
    task.percent = int(percent);
    emit signal_favoriteFileDownloadProgress(strId, task.percent, task.speedText);
}

void FavoriteFileManager::slot_favoriteFileDownlaodFinished(QString strId, bool bSuccess,
                                                            QString strErrorCode)
{
    const auto found = m_tasks.constFind(strId);
    if (found == m_tasks.constEnd())
        return;
    // A copy, since the entry is erased before the signal: a receiver already sees the task as not
    // running and can start the same id again.
    const FavoriteFileTask task = found.value();
    m_tasks.erase(found);
    bool success = bSuccess;
    // A failed rename turns the plug-in's success into a failure: the part file is removed, no
    // path is recorded, and receivers get false with the plug-in's error code unchanged.
    if (success)
        success = movePartIntoPlace(task);
    if (success)
        saveFilePath(task.fileId, task.localPath);
    else
        QFile::remove(task.partPath());
    IMLOG_INFO << "FavoriteFileManager: download ended, fileId=" << task.fileId
               << ", success=" << success << ", code=" << strErrorCode;
    emit signal_favoriteFileDownloadFinished(strId, success, strErrorCode);
}
