#pragma once

#include "monitor/businesserrorrecord.h"
#include "monitor/httpmonitorrecord.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class CHttpSession;
class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The face-login calls: the password check (through a request session), the
// face enrolment, the signed look-up of a person in the face library and the
// download of the face-capture thresholds (on the client's own network
// manager, with verified TLS and the process's proxy settings).
//
// Each call ends in exactly one result signal. Every call has a 10 s limit
// (scaled by TimeoutScale): at the limit the request is aborted and forgotten
// and the time-out result is emitted; nothing comes of the aborted reply. A
// reply that is not JSON or holds wrong types is a failure. The face key only
// keys the look-up's signature: it is never sent, logged or monitored.
//
// One client may serve several calls; a new call of a kind still under way
// replaces it, and the replaced one ends without a result. The client
// deletes itself only after a threshold download, else its caller releases it.
class HttpFaceDetect : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 10000;
    // The code of a failed or timed-out look-up and enrolment.
    static constexpr int kFailureCode = 1000;

    explicit HttpFaceDetect(QObject *parent = nullptr);
    ~HttpFaceDetect() override;

    // `password` comes RSA-encrypted (Base64).
    void checkPassword(QString user, QString password);
    void findPerson(QString ctfno);
    void getARFaceThreshold(qint64 version);
    // Sends nothing, and never signals, when `encryptPassword` or
    // `regFileData` is empty.
    void updateRecpgnition(QString userId, QString rememberMeValue, QString encryptPassword,
                           QString regFileData, int type);

    // The look-up signature: HMAC-SHA256, keyed by `appKey`, over the
    // timestamp's decimal text, the nonce and the application id sorted by
    // code unit and joined; 64 lowercase hexadecimal digits.
    static QString makeSign(const QString &appId, const QString &appKey, qint64 timestamp,
                            const QString &nonce);
    // The look-up body for one timestamp and nonce (styled JSON, UTF-8).
    static QByteArray findPersonBody(const QString &ctfno, qint64 timestamp, const QString &nonce);

signals:
    void signal_updateRecpgnitionFinish(bool bSuccess, int nCode, QString strMsg, int nTime);
    void signal_CheckPasswordFinish(bool bSuccess, QString strErrorCode);
    void signal_aRFaceThresholdFinish(bool bSuccess, int nCode, qlonglong nVersion, QString strMsg,
                                      QString strClarityScore, QString strAngleScore,
                                      QString strBrightScore, QString strConfidence);
    void signal_findPersonFaceFinish(bool bSuccess, int nCode, QString strMsg,
                                     QString strRequestId);

public slots:
    void slot_updateRecpgnition();
    void slot_findPersonFaceFinish();
    void slot_ReplyUpdateTimeOut();
    void slot_ReplyCheckTimeOut();
    void slot_findPersonFaceTimeOut();
    void slot_HttpRequestReplyFinish(QNetworkReply *pReply);
    void slot_aRFaceThresholdFinish(QNetworkReply *pReply);

private:
    // Posts on the client's own manager; a reply still in `slot` is dropped.
    QNetworkReply *postOwn(const QNetworkRequest &request, const QByteArray &body,
                           QNetworkReply **slot);
    // Takes the reply out of `slot`, aborts it without a result and deletes it.
    void abortOwn(QNetworkReply **slot);
    void thresholdTimedOut();
    void emitThresholdFailure(int code);

    QTimer updateTimer;
    QTimer checkTimer;
    QTimer findPersonTimer;
    QTimer m_thresholdTimer;
    QNetworkReply *updateReply = nullptr;
    QNetworkReply *findPersonReply = nullptr;
    QNetworkReply *m_thresholdReply = nullptr;
    CHttpSession *m_session;
    QNetworkAccessManager *manager;
    bool m_checkPending = false;
    // One sample and start per timed call, so calls that overlap keep theirs.
    HttpMonitorRecord m_checkSample;
    HttpMonitorRecord m_findPersonSample;
    HttpMonitorRecord m_updateSample;
    qint64 m_checkStartMs = 0;
    qint64 m_findPersonStartMs = 0;
    qint64 m_updateStartMs = 0;
    QElapsedTimer m_updateClock;
    BusinessErrorRecord m_errorRecord;
};
