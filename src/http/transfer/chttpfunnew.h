#pragma once

#include "core/serviceclientcall.h"
#include "monitor/httpmonitorrecord.h"
#include "monitor/monitorrecord.h"
#include "records/messages/httpresponsedata.h"
#include "records/messages/httptransferrequest.h"

#include <QObject>
#include <QString>

#include <memory>

class ExclusiveDownloadFile;
class FileSha1;
class HttpFileDownload;
class HttpReplyReader;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class ResumeFileWriter;

// Moves one file between the local disk and the service's object storage.
//
// A transfer takes two steps: the IM centre's file API answers with an upload
// ticket or with the signed storage URL of the file (a redirect that the
// first-step session, HttpFileDownload, hands back instead of following);
// then the bytes go to or come from storage on the client's own network
// manager. Uploads end with the object id, a vessa callback, an object-id
// query, a cloud save or a group share, as their type asks.
//
// Callers create the client without parent, connect signal_httpRequestFinished
// (and signal_httpProgress), call startRequest once and never delete it:
// every transfer ends in exactly one signal_httpRequestFinished, delivered from
// the event loop, after which the client deletes itself. A result is a
// success when its errorMsg is empty.
//
// Transfer types: uploads 1, 16 (permanent object), 3 (temporary), 9 (then
// cloud save), 13 (then group share); downloads 4 and 14 (into "<path>.tmp",
// with the "<path>.tmp.cfg" resume file, both left to the caller), 5 (moved
// over the target at the end), 6 and 10 (replacing the target at the end).
// Every other type is refused at once.
class CHttpFunNew : public QObject
{
    Q_OBJECT

public:
    // The storage steps and the object-id and share queries give up after
    // this long without progress (scaled by TimeoutScale).
    static constexpr int kStepTimeoutMs = 20000;
    // A download's body, however steadily it arrives, has kStepTimeoutMs and
    // a second per this many bytes of the size its answer states (scaled);
    // without a stated size, kUnsizedDeadlineMs.
    static constexpr qint64 kSlowestBytesPerSecond = 8 * 1024;
    static constexpr int kUnsizedDeadlineMs = 30 * 60 * 1000;

    explicit CHttpFunNew(QObject *parent = nullptr);
    ~CHttpFunNew() override;

    void startRequest(const HttpTransferRequest &request);
    // Before startRequest: the first step's queue (15: the video queue of 6).
    void setResourceType(int type);

    // Pure helpers, public for their tests.
    static QString buildRequestBody(HttpTransferRequest *request);
    static QString storageFileName(const QString &fileName, const QString &localPath, bool keepDot);
    static QString fileTypeOf(int type);
    // The URL without query and fragment, for logs and the monitor: signed
    // storage URLs carry their signature in the query.
    static QString urlForLog(const QUrl &url);

signals:
    void signal_httpRequestFinished(HttpResponseData data);
    void signal_httpProgress(QString id, qlonglong done, qlonglong total);

public slots:
    void slot_httpProgress(qint64 done, qint64 total);
    void slot_uploadFinished();
    void slot_vessaCallbackFinished(QNetworkReply *reply);
    void slot_downloadFinished();
    void slot_sendSecondRequest();
    void slot_sendFileDownloadSecondRequest(QNetworkReply *reply);
    void slot_readyRead();
    void slot_QueryObjectID(QNetworkReply *reply);
    void slot_ShareMucFileFinish(QNetworkReply *reply);
    void slot_SecondReplyDisconnect();
    void slot_QueryObjectIDDisconnect();
    void slot_ShareMucFileDisconnect();
    void slot_SaveToCloudFinish(QNetworkReply *reply);
    void slot_CancelFileTransfer(QString id);

private:
    enum class Direction { None, Upload, Download };
    static Direction directionOf(int type);

    void ensureFirstStepSession();
    HttpResponseData resultBase(bool withContext2 = true) const;
    // The one result: emitted once, then the client goes.
    void finishWith(const HttpResponseData &result);
    void failWith(const QString &errorMsg, const QString &code = QString(),
                  bool withContext2 = true);
    void cancelTransfer();

    // Upload.
    void httpUpload(const HttpResponseData &ticket);
    void sendVessaCallback(const QString &requestId, const QString &fileType,
                           const QString &objectId, qint64 fileSize, const QString &fileName);
    void finishUpload(const QString &transferId, const QString &requestId, const QString &objectId,
                      int type, qint64 fileSize);
    void queryObjectID();
    void SaveToCloud(const QString &requestId);
    void ShareMucFile(const QString &requestId);
    qint64 requestFileSize() const;

    // Download.
    qint64 expectedDownloadSize() const;
    void httpDownload(const QString &url);
    bool openDownloadFile();
    bool checkDownloadStatus();
    // Whether `reply` names the version the held bytes came from.
    bool namesHeldObject(QNetworkReply *reply) const;
    void judgeAnswerWithoutFile(QNetworkReply *reply, int status);
    bool hashHeldBytes();
    void checkFileHash();
    void downloadDeadlinePassed();
    void takeArrivedData();
    void writeDownloadedData(const QByteArray &data);
    void failDownload(const QString &errorMsg, const QString &code = QString());
    QVariantMap resumeFileValues(bool withSize) const;
    bool isInProgramResources(const QString &path) const;

    // A step of the IM centre (callback, object id, share, cloud save).
    ServiceClientCall *makeCall(std::unique_ptr<ServiceClientCall> *slot);
    QNetworkAccessManager *networkManager();
    void addEndFields(int status);

    HttpTransferRequest m_request;
    QNetworkAccessManager *m_networkManager = nullptr;
    QNetworkReply *m_firstReply = nullptr;
    QNetworkReply *m_secondReply = nullptr;
    std::unique_ptr<ServiceClientCall> m_objectIdCall;
    std::unique_ptr<ServiceClientCall> m_shareCall;
    std::unique_ptr<ServiceClientCall> m_cloudSaveCall;
    bool m_cancelled = false;
    std::unique_ptr<ExclusiveDownloadFile> m_downloadFile;
    qint64 m_transferredSize = 0;
    QString m_filePath;
    QTimer *m_secondTimer = nullptr;
    QTimer *m_objectIdTimer = nullptr;
    QTimer *m_shareTimer = nullptr;
    QTimer *m_deadlineTimer = nullptr;
    HttpFileDownload *m_firstStepSession = nullptr;
    HttpMonitorRecord m_httpMonitorRecord;
    MonitorRecord m_performanceRecord;
    qint64 m_startTime = 0;
    bool m_isVessa = false;
    QString m_storageRequestId;
    QString m_objectId;
    std::unique_ptr<ServiceClientCall> m_callbackCall;

    // Download state beyond the record of the original.
    QString m_writtenPath; // the file the bytes go to
    std::unique_ptr<ResumeFileWriter> m_resumeFile;
    qint64 m_fileBytes = 0; // bytes in the file written, offset included
    qint64 m_rangeOffset = 0; // the offset asked for with "Range"
    QString m_heldValidator; // the held bytes' ETag or Last-Modified, from the ".cfg"
    QByteArray m_expectedSha1; // the file's SHA-1 the request gives; empty when none
    std::unique_ptr<FileSha1> m_fileHash; // of the bytes in the file so far
    bool m_fileGone = false; // the storage says the file is gone, or is another
    bool m_allHeld = false; // a 416 to a resume that holds the whole file
    qint64 m_expectedEnd = -1; // the file's size once the answer is in; -1 unknown
    qint64 m_bodyLimit = -1; // what the file may hold at most once the answer is in
    bool m_statusChecked = false;
    bool m_answerUnusable = false; // an answer that is not the file, or does not continue it
    bool m_firstStepPending = false;
    QString m_downloadError; // why the download fails though its reply may not
    bool m_finished = false;
};
