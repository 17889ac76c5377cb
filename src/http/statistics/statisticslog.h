#pragma once

#include "statistics/statisticsloginfo.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

// The click statistics of the main window. Every click is saved at once in the
// user's record file ("failStatisticsLog.xml", at most 5000 records) and kept
// in memory; batches of at most 100 go to HttpStatisticsLog as soon as 100
// clicks wait or when the 30-minute timer fires. A batch that was accepted is
// deleted from the file; the records of a failed one stay there and are
// loaded again at the next login. One per process, on the GUI thread.
class StatisticsLog : public QObject
{
    Q_OBJECT

public:
    static constexpr int kBatchSize = 100;
    static constexpr int kFileLimit = 5000;
    static constexpr int kFileTrim = 1000;
    static constexpr int kAutoUploadMs = 1800000;

    StatisticsLog();
    ~StatisticsLog() override;

    void submitLog(const QString &mod);
    bool saveOneLog(const StatisticsLogInfo &info);
    bool deleteLogs(const QStringList &ids);
    void initLocalLogsMapToUpload();
    void scheduleUpload();
    void uploadLogs();
    void markAppExit() { m_appExiting = true; }

    // The record file of the logged-in user in this environment (the folder
    // is made when missing); before login it lies in the environment folder.
    static QString failLogFilePath();

    int pendingCount() const { return m_pending.size(); }
    int uploadingCount() const { return m_uploading.size(); }
    bool isUploading() const { return m_isUploading; }
    bool isTimerActive() const { return m_uploadTimer.isActive(); }

public slots:
    void slot_uploadFinished(bool bSuccess, const QMap<QString, StatisticsLogInfo> &mapUploadLogs);
    void slot_autoUploadLogs();

private:
    void startTimerIfStopped();
    void moveAllToUploading();

    QList<StatisticsLogInfo> m_pending;
    QList<StatisticsLogInfo> m_uploading;
    QTimer m_uploadTimer;
    bool m_isUploading = false;
    bool m_appExiting = false;
};
