#pragma once

#include "logger/faceloginfo.h"

#include <QObject>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

namespace Json {
class Value;
}

// Posts one face or login diagnostic record to the service's anonymous log
// endpoint, as a form of its kind's number and the record as styled JSON.
// Meant for one submission: the first reply or time-out (10 s) deletes the
// logger, dropping anything still in flight. Replies are only logged.
class FaceDetectLogger : public QObject
{
    Q_OBJECT

public:
    static constexpr int kReplyTimeoutMs = 10000;

    explicit FaceDetectLogger(QObject *parent = nullptr);

    void submitFaceLog(FaceLogInfo info);
    void submitFaceTimeCostLog(FaceLogInfo info);
    // Posts nothing when the record's result is empty.
    void submitLoginLogToZNW(FaceLogInfo info);
    void submitLoginTimeCostLogToZNW(FaceLogInfo info);

    // The form body of a record: "type=N&content=" and the percent-encoded
    // JSON text.
    static QByteArray formBody(int type, const Json::Value &content);

private slots:
    void slot_ReplyFaceTimeOut();
    void slot_ReplyFaceTimeCostTimeOut();
    void slot_ReplyLoginTimeOut();
    void slot_ReplyLoginTimeCostTimeOut();
    void slot_submitLogFinish(QNetworkReply *pReply);
    void slot_submitTimeCostLogFinish(QNetworkReply *pReply);
    void slot_submitLoginLogToZNWFinish(QNetworkReply *pReply);
    void slot_submitLoginTimeCostLogToZNWFinish(QNetworkReply *pReply);

private:
    void post(int type, const Json::Value &content, QNetworkAccessManager *manager, QTimer *timer);
    void finish(const char *slotName, QNetworkReply *reply, QTimer *timer);
    void timeOut(const char *slotName, QTimer *timer);

    QTimer m_faceLogTimer;
    QTimer m_faceTimeCostTimer;
    QTimer m_loginLogTimer;
    QTimer m_loginTimeCostTimer;
    QNetworkAccessManager *m_faceLogManager;
    QNetworkAccessManager *m_faceTimeCostManager;
    QNetworkAccessManager *m_loginLogManager;
    QNetworkAccessManager *m_loginTimeCostManager;
    // The first reply or time-out ends the logger.
    bool m_ended = false;
};
