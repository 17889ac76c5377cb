#pragma once

#include "core/serviceclientcall.h"
#include "records/messages/concernmessagedata.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QNetworkReply;

// The client of the special-attention API, one call per object: changes the
// list of specially-attended colleagues, fetches it with its version, pages
// through their messages, deletes them, fetches the sessions to put on top,
// and sends the session receipt. Each call but the receipt ends in exactly
// one result signal (false on any failure, a 10 s time-out included), then
// the object deletes itself; a receipt the service refuses is sent again, up
// to three sends in all, and reports nothing.
class HttpConernOperation : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxReceiptSends = 3;

    explicit HttpConernOperation(QObject *parent = nullptr);
    ~HttpConernOperation() override;

    void operateConcernPeople(QStringList userIds, int type);
    void queryConcernPeopleList(QString version);
    void queryConcernMessageList(qint64 startTime, int pageSize);
    void sendConcernMessageList(QString sessionIds);
    void deleteConcernMsg(int type, QString msg);
    void queryConcernTopSessions();

signals:
    void signal_operateConcernPeopleFinished(bool bIsSucess, QStringList &strOperateJids,
                                             int nType);
    void signal_queryConcernPeopleListFinished(bool bIsSucess, QStringList &strConcernedJids,
                                               QString &strVersion);
    void signal_queryConcernMessageListFinished(bool bIsSucess,
                                                QList<ConcernMessageData> &concernMsgDataList);
    void signal_deleteConcernMessageFinished(bool bIsSucess, QString &strSessionSeq);
    void signal_queryConcernTopSessionsFinished(bool bIsSucess, QStringList strAtMeSessionIds,
                                                QStringList strConcernSessionIds);

private slots:
    void slot_operateConcernPeopleFinished(QNetworkReply *pRply);
    void slot_queryConcernPeopleListFinished(QNetworkReply *pRply);
    void slot_queryConcernMessageListFinished(QNetworkReply *pRply);
    void slot_sendConcernMessageListFinished(QNetworkReply *pRply);
    void slot_deleteConcernMsgFinished(QNetworkReply *pRply);
    void slot_queryConcernTopSessionsFinished(QNetworkReply *pRply);
    void slot_ReplyTimeOut();

private:
    // The reply slot's start: the reply and its status line, or nothing when
    // the call has already ended.
    std::optional<ServiceClientCall::Reply> takeReply(QNetworkReply *reply, const char *slotName);
    void send(const QString &url, const ServiceClientCall::Form &body,
              void (HttpConernOperation::*replySlot)(QNetworkReply *));

    int operateType = -1;
    QStringList strOperateJids;
    int nType = -1;
    QString strSessionSeqIds;
    int sendCount = 0;
    QString strVersion;
    QString strSessionSeq;
    ServiceClientCall m_call;
};
