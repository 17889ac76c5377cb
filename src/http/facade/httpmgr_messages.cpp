// The server's message history, mentions of the user and special attention.
#include "facade/httpmgr.h"

#include "attention/httpatme.h"
#include "attention/httpconernoperation.h"
#include "message/httphistorymsg.h"

// Relays requests for message history, mentions and concerned people, each through a new client
// whose result signal, where one is relayed, is connected before the request starts. The history
// clients also receive the shared m_networkManager; the others get only this. Five methods, the
// three history deletions and the two send calls, connect nothing, so HttpMgr's listeners hear no
// outcome from them. The remaining methods each report through one Finished signal.
void HttpMgr::getServerMessage(QString sessionId, QList<QPair<qint64, qint64>> seqRegions,
                               QString fromClass)
{
    auto *client = new HttpHistoryMsg(this, m_networkManager);
    connect(client, &HttpHistoryMsg::signal_getServerMessageFinished, this,
            &HttpMgr::signal_getServerMessageFinished);
    client->getServerMessage(sessionId, seqRegions, fromClass);
}

// The bounds are strings and go on unchecked, so their order and format are up to the caller. No
// result is relayed.
void HttpMgr::deleteServerMessageBySeqRange(QString sessionId, QString startSeq, QString endSeq)
{
    auto *client = new HttpHistoryMsg(this, m_networkManager);
    client->deleteMessageBySequence(sessionId, startSeq, endSeq);
}

// For messages that do not form one run: sequences 3, 7 and 9 can be listed here, while a range
// from 3 to 9 also spans those between.
void HttpMgr::deleteServerMessageBySeqList(QString sessionId, QStringList seqList)
{
    auto *client = new HttpHistoryMsg(this, m_networkManager);
    client->deleteMessageBySequenceList(sessionId, seqList);
}

// Takes the same three string types as the sequence-range deletion, so passing times to the wrong
// one of the two would compile.
void HttpMgr::deleteServerMessageByTime(QString sessionId, QString startTime, QString endTime)
{
    auto *client = new HttpHistoryMsg(this, m_networkManager);
    client->deleteMessageByTime(sessionId, startTime, endTime);
}

// Takes a whole message, whereas the list version below needs only a session and message ids. Each
// has its own signal, so a caller has to listen for the one that matches its call.
void HttpMgr::getNotReceiptMessageSendResult(MessageData message)
{
    auto *client = new HttpHistoryMsg(this, m_networkManager);
    connect(client, &HttpHistoryMsg::signal_getNotReceiptMessageSendResultFinished, this,
            &HttpMgr::signal_getNotReceiptMessageSendResultFinished);
    client->getNotReceiptMessageSendResult(message);
}

void HttpMgr::getNotReceiptMsgListSendResult(QString sessionId, QStringList msgIds)
{
    auto *client = new HttpHistoryMsg(this, m_networkManager);
    connect(client, &HttpHistoryMsg::signal_getNotReceiptMsgListSendResultFinished, this,
            &HttpMgr::signal_getNotReceiptMsgListSendResultFinished);
    client->getNotReceiptMsgListSendResult(sessionId, msgIds);
}

// Paging goes by a start time and a size, not a page number; startTime is a qint64 handed on
// without conversion.
void HttpMgr::queryAtMeMessageList(qint64 startTime, int pageSize)
{
    auto *client = new HttpAtMe(this);
    connect(client, &HttpAtMe::signal_queryAtMeMessageListFinished, this,
            &HttpMgr::signal_queryAtMeMessageListFinished);
    client->queryAtMeMessageList(startTime, pageSize);
}

void HttpMgr::deleteAtMeMessage(int type, QString sessionId)
{
    auto *client = new HttpAtMe(this);
    connect(client, &HttpAtMe::signal_deleteAtMeMessageFinished, this,
            &HttpMgr::signal_deleteAtMeMessageFinished);
    client->deleteAtMeMessage(type, sessionId);
}

// sessionIds is one string despite the plural, and nothing here builds or splits it. No signal is
// connected, so a caller cannot wait for completion through HttpMgr.
void HttpMgr::sendAtMeMessageList(QString sessionIds)
{
    auto *client = new HttpAtMe(this);
    client->sendAtMeMessageList(sessionIds);
}

// One call serves every kind of change: type selects it and is not checked here, and all kinds
// come back through the same signal.
void HttpMgr::operateConcernPeople(QStringList userIds, int type)
{
    auto *client = new HttpConernOperation(this);
    connect(client, &HttpConernOperation::signal_operateConcernPeopleFinished, this,
            &HttpMgr::signal_operateConcernPeopleFinished);
    client->operateConcernPeople(userIds, type);
}

void HttpMgr::queryConcernPeopleList(QString version)
{
    auto *client = new HttpConernOperation(this);
    connect(client, &HttpConernOperation::signal_queryConcernPeopleListFinished, this,
            &HttpMgr::signal_queryConcernPeopleListFinished);
    client->queryConcernPeopleList(version);
}

void HttpMgr::queryConcernMessageList(qint64 startTime, int pageSize)
{
    auto *client = new HttpConernOperation(this);
    connect(client, &HttpConernOperation::signal_queryConcernMessageListFinished, this,
            &HttpMgr::signal_queryConcernMessageListFinished);
    client->queryConcernMessageList(startTime, pageSize);
}

void HttpMgr::queryConcernTopSessions()
{
    auto *client = new HttpConernOperation(this);
    connect(client, &HttpConernOperation::signal_queryConcernTopSessionsFinished, this,
            &HttpMgr::signal_queryConcernTopSessionsFinished);
    client->queryConcernTopSessions();
}

// Handed on to deleteConcernMsg, whose name is shorter than this method's. msg is passed as plain
// text, and its meaning may depend on type, so set the two together.
void HttpMgr::deleteConcernMessage(int type, QString msg)
{
    auto *client = new HttpConernOperation(this);
    connect(client, &HttpConernOperation::signal_deleteConcernMessageFinished, this,
            &HttpMgr::signal_deleteConcernMessageFinished);
    client->deleteConcernMsg(type, msg);
}

// The counterpart of sendAtMeMessageList for concerned people: again a single string of ids and no
// relayed result.
void HttpMgr::sendConcernMessageList(QString sessionIds)
{
    auto *client = new HttpConernOperation(this);
    client->sendConcernMessageList(sessionIds);
}
