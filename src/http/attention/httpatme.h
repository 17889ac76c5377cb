#pragma once

#include "core/serviceclientcall.h"
#include "records/messages/concernmessagedata.h"

#include <QList>
#include <QObject>
#include <QString>

class QNetworkReply;

// The client of the mentions API, one call per object: pages through the
// messages that mention the user, removes them for one session or all, and
// sends the session receipt. Shaped as the special-attention client: one
// result signal per call but the receipt (false on any failure, a 10 s
// time-out included), a refused receipt sent again up to three sends in all.
class HttpAtMe : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxReceiptSends = 3;

    explicit HttpAtMe(QObject *parent = nullptr);
    ~HttpAtMe() override;

    void queryAtMeMessageList(qint64 startTime, int pageSize);
    void sendAtMeMessageList(QString sessionIds);
    void deleteAtMeMessage(int removeType, QString sessionId);

signals:
    void signal_queryAtMeMessageListFinished(bool bIsSucess,
                                             QList<ConcernMessageData> &concernMsgDataList);
    void signal_deleteAtMeMessageFinished(bool bIsSucess, QString &strSessionSeq);

private slots:
    void slot_queryAtMeMessageListFinished(QNetworkReply *pRply);
    void slot_sendAtMeMessageListFinished(QNetworkReply *pRply);
    void slot_deleteAtMeMessage(QNetworkReply *pRply);
    void slot_ReplyTimeOut();

private:
    std::optional<ServiceClientCall::Reply> takeReply(QNetworkReply *reply, const char *slotName);
    void send(const QString &url, const ServiceClientCall::Form &body,
              void (HttpAtMe::*replySlot)(QNetworkReply *));

    int operateType = -1;
    QString strSessionSeqIds;
    int sendCount = 0;
    QString strSessionSeq;
    ServiceClientCall m_call;
};
