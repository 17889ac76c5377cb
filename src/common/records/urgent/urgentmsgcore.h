#pragma once

#include "records/urgent/dingmsgackuser.h"
#include "records/urgent/dingmsgaudioinfo.h"
#include "records/urgent/dingmsgfileinfo.h"

#include <QList>
#include <QStringList>

// The members and column text forms that the DING message and the newer
// urgent message share, in their order. The text forms escape nothing: an id
// or name holding a separator ("," ":" ";") does not read back as written.
// Stored rows and the plug-ins depend on these exact forms.
struct UrgentMsgCore
{
    UrgentMsgCore();
    UrgentMsgCore(const UrgentMsgCore &other);
    UrgentMsgCore &operator=(const UrgentMsgCore &other);
    ~UrgentMsgCore();

    // Column texts into the record; an empty text changes nothing.
    void setAudio(const QString &text); // id,name,size,duration
    void setFileList(const QString &text); // id,name,size:id,name,size...
    void setPicList(const QString &text); // as setFileList
    void setAckUserList(const QString &text); // userId,time;userId,time...
    void setUnAckUserIds(const QString &text); // id,id,...

    // The record into column texts.
    QString audioToString() const; // empty unless type is 1
    QString fileListToString() const;
    QString picListToString() const;
    QString ackUserListToString() const;
    QString unAckUserIdsToString() const;

    QString reservedText;
    QString sessionId;
    QString createrJid;
    int type = 0; // 1 is a voice message
    qint64 maxSeq = 0;
    qint64 readSeq = 0;
    QString msgContent;
    QString createrNickName;
    QString createrShowName;
    QString time;
    QString updateTime;
    qint64 reservedNumber = 0;
    bool isRecv = false;
    bool isMyAckFlag = false;
    QStringList ackUserIds; // one id per distinct ack time, oldest first
    QStringList unAckUserIds;
    QString newReplyTimeText;
    qint64 newReplyTime = 0;
    DingMsgAudioInfo audio;
    QList<DingMsgFileInfo> fileList;
    QList<DingMsgFileInfo> picList;
    QList<DingMsgAckUser> ackUserList;
    QStringList operatorIds;
    QString pcLink;
    QList<qint64> reservedNumbers;
    bool isAtMyFlag = false;
    bool category = false;
    bool replied = false;
};
