#pragma once

#include "bodies/servermessagedata.h"
#include "monitor/httpmonitorrecord.h"
#include "records/messages/messagedata.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

class CHttpSession;
class HttpReplyReader;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

// The client of the service's message store: a conversation's history by
// sequence ranges, deletes by range, list or time, and whether messages whose
// sending was never acknowledged reached the service (one, or a list).
//
// One operation per client, then the client is gone: the history fetch and
// the two status checks end in exactly one result signal, the deletes in
// none. The history fetch is sent at most three times on failed statuses and
// never again after its own 20 s time-out; the other requests are sent once.
// Every reply and time-out goes to the monitor as a sample.
class HttpHistoryMsg : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 20000;

    // The manager is not used: requests go through the client's session.
    explicit HttpHistoryMsg(QObject *parent = nullptr, QNetworkAccessManager *manager = nullptr);
    ~HttpHistoryMsg() override;

    // Ranges are inclusive (first, last).
    void getServerMessage(const QString &sessionId, const QList<QPair<qint64, qint64>> &seqRegions,
                          const QString &fromClass);
    void deleteMessageBySequence(const QString &sessionId, const QString &startSeq,
                                 const QString &endSeq);
    void deleteMessageBySequenceList(const QString &sessionId, const QStringList &seqList);
    void deleteMessageByTime(const QString &sessionId, const QString &startTime,
                             const QString &endTime);
    void getNotReceiptMessageSendResult(const MessageData &message);
    void getNotReceiptMsgListSendResult(const QString &sessionId, const QStringList &msgIds);

    // Reads a list-status reply: a JSON object with an integer "code" (missing
    // counts as 0) and "data", an array of {"msgId", "status"}; a later entry
    // of the same id wins. False when the reply is not readable so.
    static bool readStatusList(const QByteArray &body, int *code, QMap<QString, bool> *statuses);
    // The id the status check sends for a message.
    static QString messageIdOf(const MessageData &message);

signals:
    void signal_getServerMessageFinished(bool bSucced, const QString &strSessionId,
                                         const QString &strFromClass,
                                         const QList<ServerMessageData> &msgDataList);
    void signal_getNotReceiptMsgListSendResultFinished(bool bIsSuccess, const QString &strSessionId,
                                                       const QMap<QString, bool> &statusMap);
    // True tells the receiver to mark the message as failed to send.
    void signal_getNotReceiptMessageSendResultFinished(bool bIsNeedSetMsgSendFailStatus,
                                                       const MessageData &messageData);

private slots:
    void slot_getServerMessageFinished(QNetworkReply *pReply);
    void slot_deleteMessageBySequencFinished(QNetworkReply *pReply);
    void slot_deleteMessageByTimeFinished(QNetworkReply *pReply);
    void slot_deleteMessageBySequenceListFinished(QNetworkReply *pReply);
    void slot_getNotReceiptMessageSendResultFinished(QNetworkReply *pReply);
    void slot_getNotReceiptMsgListSendResultFinished(QNetworkReply *pReply);
    void slot_getServerMessageTimeOut();
    void slot_getNotReceiptMessageSendResultTimeOut();
    void slot_getNotReceiptMsgListSendResultTimeOut();

private:
    using ReplySlot = void (HttpHistoryMsg::*)(QNetworkReply *);
    using Fields = QList<QPair<QString, QString>>;

    void send(const QString &url, const Fields &fields, ReplySlot slot, QTimer *timer);
    // The common start of every reply slot; no value once the request has
    // ended (a late reply is only freed).
    std::optional<HttpReplyReader> takeReply(QNetworkReply *reply, QTimer *timer);
    void timedOut(QTimer *timer);
    void retryServerMessage(int status);
    void finishDelete(const HttpReplyReader &reader, const QString &failureText);
    void emitHistoryFailure();
    void emitStatusListFailure();
    void finish();

    CHttpSession *m_session;
    QString m_sessionId;
    QString m_fromClass;
    QList<QPair<qint64, qint64>> m_seqRegions;
    QTimer *m_serverMessageTimer;
    int m_requestCount = 0;
    HttpMonitorRecord m_monitorRecord;
    qint64 m_startMs = 0;
    MessageData m_messageData;
    QTimer *m_sendResultTimer;
    QTimer *m_msgListSendResultTimer;
    bool m_finished = false;
};
