#pragma once

#include "monitor/monitorbodies.h"
#include "monitor/uploaditem.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

class HttpMonitorLog;
class QDomDocument;
class QNetworkAccessManager;

// The client side of the monitoring service. API clients hand it their HTTP
// timing samples and business errors, features their custom records (through
// CMonitorLoggerAccess). It batches them, uploads a batch when it is due
// (30 entries, 20000 encoded bytes, a failed request, every business error),
// builds the signed bodies and sends them one at a time; an upload that fails
// is kept in "failMonitorLog.xml" and sent again after a later success.
//
// Secrets and personal data stay out: secret form fields and query
// parameters are masked in samples and custom records, mobile numbers in the
// custom upload, and separators inside values are blanked. Every batch holds
// at most kBatchCap entries (the oldest goes first, with a WARN line). GUI
// thread only; no locks.
//
// The uploads are its children and share one network manager; endUploads()
// and the destructor abort the uploads on their way (without a result) and
// delete the manager, joining its thread. The process-wide logger of
// CMonitorLoggerAccess ends its uploads when the application object goes.
class CMonitorLogger : public QObject
{
    Q_OBJECT

public:
    static constexpr int kUploadEvery = 30;
    static constexpr qint32 kPerfSizeLimit = 20000;
    static constexpr qint32 kEmptiedBatchSize = 69;
    static constexpr int kBatchCap = 1000;
    static constexpr int kFailFileLimit = 1000;
    static constexpr int kFailRetryLimit = 3;

    explicit CMonitorLogger(QObject *parent = nullptr);
    ~CMonitorLogger() override;

    void addHttpSample(const HttpMonitorRecord &sample);
    void addBusinessError(const BusinessErrorRecord &record);
    void addCustomLog(const MonitorRecord &record);
    void addCrash(const CrashRecord &crash);
    void addPerfRecord(const PerfRecord &record);
    void addRunRecord(const RunRecord &record);

    // The last uploads of a run: a run sample, then the performance batch
    // whatever it holds, the custom and business-error batches when not
    // empty, all synchronously; then every batch is emptied.
    void flushAll();

    void uploadPerfData(bool async);
    void uploadCustomLogs(bool async);
    void uploadBusinessErrors(bool async);
    void uploadCrash(bool async);
    void uploadSysData();

    void setStartTime(const QString &time) { m_startTime = time; }
    void setExitTime(const QString &time) { m_exitTime = time; }
    void setAppVersion(const QString &version) { m_sysData.appVersion = version; }
    // The user id of the client description and the "KE" value.
    void setUserId(const QString &userId);
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    // A sub-folder of the failed-upload store, under "FailMonitorLog".
    void setFailLogDir(const QString &folder) { m_failLogDir = folder; }
    void resetSysData();

    QString userValue() const { return m_userValue; }
    const SysDataRecord &sysData() const { return m_sysData; }
    const PerfBatch &perfBatch() const { return m_perfBatch; }
    const CustomBatch &customBatch() const { return m_customBatch; }
    const BusinessErrorBatch &businessErrorBatch() const { return m_businessErrorBatch; }
    int perfCount() const { return m_perfCount; }
    int customCount() const { return m_customCount; }
    // Queued and stored uploads by queue key: the sign, "/" and the MD5 of
    // URL and body, so maps list them in sign order.
    static QString queueKey(const UploadItem &item);
    QMap<QString, UploadItem> pendingUploads() const { return m_pendingUploads; }
    QMap<QString, UploadItem> failedUploads() const { return m_failedUploads; }
    QString failFilePath() const;

    // The send queue: an asynchronous item is started when nothing else is
    // queued and kept until its result; a synchronous one is sent at once,
    // waited for and forgotten.
    void submitUpload(const UploadItem &item);
    // Aborts the uploads on their way without a result (their items stay
    // queued) and deletes the network manager with its thread; a later upload
    // makes a new one.
    void endUploads();
    QList<HttpMonitorLog *> uploadsOnTheirWay() const;
    QNetworkAccessManager *uploadManager() const { return m_uploadManager; }
    // The failed-upload file, mirrored by failedUploads.
    void loadFailFile();
    void appendFailRecord(const UploadItem &item);
    void removeFailRecord(const QString &key);

public slots:
    void slot_runTimeout();
    void slot_uploadLogFinished(bool bSuccess, const QString &strDataSign);

private:
    void appendSample(const HttpMonitorRecord &sample);
    void appendCustom(const MonitorRecord &record);
    void clearPerfBatch();
    bool readFailFile(QDomDocument *document) const;
    void startUpload(const UploadItem &item);
    UploadItem makeItem(const QString &url, const QString &body, bool async) const;
    QNetworkAccessManager *sharedUploadManager();

    PerfBatch m_perfBatch;
    CrashRecord m_crash;
    CustomBatch m_customBatch;
    SysDataRecord m_sysData;
    BusinessErrorBatch m_businessErrorBatch;
    qint32 m_perfCount = 0;
    qint32 m_customCount = 0;
    QString m_startTime;
    QString m_exitTime;
    QString m_userValue;
    QString m_failLogDir;
    // Created and connected; nothing starts it (run samples come from flushAll).
    QTimer *m_runTimer;
    bool m_enabled = true;
    QMap<QString, UploadItem> m_pendingUploads;
    QMap<QString, UploadItem> m_failedUploads;
    bool m_failFileLoaded = false;
    qint32 m_failRetryCount = 0;
    // Keys of the asynchronous uploads on their way, so that none is sent
    // twice while a re-sent stored item and a queued one run side by side.
    QSet<QString> m_inFlight;
    QNetworkAccessManager *m_uploadManager = nullptr;
};
