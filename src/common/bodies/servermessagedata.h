#pragma once

#include "bodies/agentnoticedata.h"
#include "bodies/groupnoticedata.h"
#include "records/messages/messagecontentdata.h"

class JsonPullReader;

namespace Json {
class Value;
}

// One message of a session's server history.
struct ServerMessageData
{
    ServerMessageData();
    ServerMessageData(const ServerMessageData &other);
    ServerMessageData &operator=(const ServerMessageData &other);
    ~ServerMessageData();

    // Fills the record from one element of the history reply. An element that
    // cannot be read (not an object, "tp" not a number, a value of a type its
    // member cannot take) leaves the record at its defaults, with `type`
    // empty, which no readable element gives.
    void fromJson(const Json::Value &message);
    // Fills the record from the element at the reader's position, read
    // straight from the text as fromJson() reads it from its tree. False
    // where the tree is to read the element (a value of another kind, a key
    // given twice, anything the pull reader does not take); the record is
    // then half read, for the caller to drop.
    bool readPlain(JsonPullReader &json);

    QString sid;
    QString ctr;
    QString ctrRsc;
    qint64 ct = 0;
    qint64 seq = 0;
    QString mid;
    bool bar = false;
    QString bd;
    QString ats;
    QString ctrNn;
    int subtp = 0;
    qint64 arc = 0;
    QString type;
    GroupNoticeData groupNotice;
    MessageContentData noticeContent;
    AgentNoticeData agentNotice;
    bool fw = false;
    bool extraFlag = false;
    QString tid;
    QString tn;
    QString sc;
    int fm = 0;
    int rtp = 0;
    bool his = true;
};

Q_DECLARE_METATYPE(ServerMessageData)
