#pragma once

#include "monitor/httpmonitorrecord.h"
#include "monitor/monitorrecord.h"
#include "records/messages/httptransferrequest.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>

class CHttpSession;
class ExclusiveDownloadFile;
class HttpFileDownload;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;
class QUrl;

// The result of a picture download, as signal_downloadPicDone carries it.
// Callers connect by the signature text, so the type keeps this name.
enum Error_Code {
    PicDownloaded = 0,
    PicDiskFull = 1000, // a write failed and what is still to come does not fit
    PicFileNotOpened = 1001, // the temporary file could not be opened for writing
    PicNoReply = 1002, // a reply slot was called without its reply
    PicFirstStepTimeout = 1003,
    PicSecondStepTimeout = 1004,
    PicRenameFailed = 1006, // the picture could not take its place at the target
    PicHttpFailed = 1007, // no storage redirect, or the storage refused
    PicWriteFailed = 1008, // a write failed with room on the volume
    PicNetworkError = 1009, // the storage connection broke while data arrived
    PicNotPicture = 1010, // the storage answered with what no picture reader takes
};

Q_DECLARE_METATYPE(Error_Code)

// Moves one picture between a local file and the object storage in two steps:
// the IM centre's file API answers with the signed storage URL of the picture
// (a redirect the first-step session hands back) or with an upload ticket, and
// the bytes then go to or come from the storage on the network manager the
// thread's picture transfers share, TLS verified. An upload to the vessa storage ends with the
// service's callback.
//
// Callers create one client per picture, connect its signal and call
// downloadPic or uploadPic once; the client deletes itself after its result
// (one without an owner, still running when the application object goes, is
// deleted then, with its replies and its own storage manager).
// Every transfer ends in exactly one signal: a download in
// signal_downloadPicDone (code 0 and empty texts on success; its third text
// is the request's objectId), an upload in signal_uploadPicDone (an empty
// error text and the service's request id on success). Steps give up after
// 20 s without progress (scaled by TimeoutScale); a download's body has a
// deadline besides, from its answer's head, which arriving bytes cannot move.
//
// A download writes "<target>.tmp" beside the target and replaces the target
// with it in one step at the end; a picture already at the target stays until
// then, whatever the outcome.
class HttpPicFun : public QObject
{
    Q_OBJECT

public:
    static constexpr int kStepTimeoutMs = 20000;

    explicit HttpPicFun(QObject *parent = nullptr);
    ~HttpPicFun() override;

    void downloadPic(HttpTransferRequest request);
    void uploadPic(HttpTransferRequest request);

    // The first steps' form body: pairs in ascending key order, every value
    // percent-encoded from UTF-8. Public for its tests.
    static QString buildFormBody(const HttpTransferRequest &request);

signals:
    void signal_uploadPicDone(const QString &errorStr, const QString &id,
                              const QString &requestId = QString());
    void signal_downloadPicDone(Error_Code nCode = PicDownloaded,
                                const QString &errorStr = QString(),
                                const QString &requestId = QString());

private slots:
    void slot_firstUpRequestFinished(QNetworkReply *pReply);
    void slot_secondUpRequestFinished();
    void slot_firstDownRequestFinished(QNetworkReply *pReply);
    void slot_secondDownRequestFinished();
    void slot_readyRead();
    void slot_firstReplyTimeOut();
    void slot_secondReplyTimeOut();
    void slot_httpProgress(qlonglong done, qlonglong total);
    void slot_vessaCallbackFinished(QNetworkReply *pReply);

private:
    enum class Operation { None, Download, Upload };

    void sendFirstStep(CHttpSession *session);
    void sendSecondDownRequest(const QUrl &storageUrl);
    void sendSecondUpRequest(const QString &url, const QString &authorization,
                             const QString &date, const QString &accessKeyId,
                             const QString &callbackUri);
    void sendVessaCallback(qint64 fileSize);
    void writeArrivedData();
    void failWrite();
    void startDownloadDeadline();
    void downloadDeadlinePassed();
    QNetworkAccessManager *storageManager();

    // The one result of each operation; the client goes after it.
    void finishDownload(Error_Code code, const QString &text);
    void finishUpload(const QString &errorStr, const QString &requestId = QString());
    void endTransfer();
    void stepTimedOut(bool firstStep);
    void closeTemporaryFile();
    void reportFirstSample(QNetworkReply *reply, const QByteArray &body);
    void addEndFields(int status);

    HttpTransferRequest m_request;
    Operation m_operation = Operation::None;
    CHttpSession *m_uploadSession;
    HttpFileDownload *m_downloadSession;
    CHttpSession *m_callbackSession = nullptr;
    QNetworkReply *m_secondReply = nullptr;
    QTimer *m_firstTimer = nullptr;
    QTimer *m_secondTimer = nullptr;
    QTimer *m_deadlineTimer = nullptr;
    bool m_onSharedManager = false; // holds a place on the thread's shared manager
    std::unique_ptr<ExclusiveDownloadFile> m_tempFile;
    QString m_targetPath;
    QString m_tempPath;
    qint64 m_received = 0;
    bool m_isVessa = false;
    QString m_requestId;
    QString m_objectId;
    HttpMonitorRecord m_monitorRecord;
    MonitorRecord m_transferRecord;
    MonitorRecord m_writeFailureRecord;
    qint64 m_startTime = 0;
    bool m_finished = false;
};
