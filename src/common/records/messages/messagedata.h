#pragma once

#include "bodies/agentnoticedata.h"
#include "bodies/approvalmessagecontent.h"
#include "bodies/cardmessagecontent.h"
#include "bodies/docfilemessagecontent.h"
#include "bodies/forwardmessagecontent.h"
#include "bodies/groupnoticedata.h"
#include "bodies/robotmessagecontent.h"
#include "bodies/votemessagecontent.h"
#include "records/messages/messagecontentdata.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QStringList>

// Records the chat plug-ins keep inside MessageData; the main program only
// copies them, so only their layout is ours to keep.
struct MessageCarriedSlots
{
    QString text1;
    QString text2;
    int value1 = 0;
    int value2 = 0;
    QDateTime dateTime;
    QString text3;
    QString text4;
    int value3 = 0;
    int value4 = 0;
    QString text5;
    QString text6;
};

struct MessageCarriedMixed
{
    QString text1;
    QString text2;
    QString text3;
    QString text4;
    int value1 = 0;
    int value2 = 0;
    int value3 = 0;
    QString text5;
    QString text6;
    QString text7;
    QString text8;
};

template<int N> struct MessageCarriedTexts
{
    QString text[N];
};

// One chat message in memory. The chat plug-ins hand it to the main program's
// file prompts, tray and favorites, and receive it back, as a heap copy that
// the receiver frees: member order and types are part of the plug-in
// interface. The members named msg... are the plug-ins' own.
struct MessageData
{
    MessageData();
    MessageData(const MessageData &other);
    MessageData &operator=(const MessageData &other);
    ~MessageData();

    // Messages are equal when their first text and msgText39 (the text before
    // groupNotice) are: the plug-ins keep the message's identity there.
    bool operator==(const MessageData &other) const;
    // True for a one-to-one message that names an attachment in its notice
    // content, unless its display kind carries none (39).
    bool hasAttachmentName() const;

    QString msgText1;
    QString senderJid;
    QString msgText2;
    QString time;
    int chatType = 2; // 3 is a group room
    bool msgFlag1 = false;
    QString chatJid;
    QString msgText3;
    bool msgFlag2 = false;
    QString msgText4;
    QString msgText5;
    QString msgText6;
    bool msgFlag3 = false;
    QString msgText7;
    bool msgFlag4 = false;
    QString msgText8;
    QString msgText9;
    QString msgText10;
    QString msgText11;
    QString msgText12;
    QString msgText13;
    QString msgText14;
    QString msgText15;
    QString msgText16;
    QString msgText17;
    bool msgFlag5 = false;
    bool msgFlag6 = false;
    bool msgFlag7 = false;
    bool msgFlag8 = false;
    int displayKind = 0; // 14 cloud file, 17 discussion-group file, 39 no attachment
    QString msgText18;
    QString msgText19;
    QString msgText20;
    QString msgText21;
    QString msgText22;
    bool msgFlag9 = false;
    QString msgText23;
    QString msgText24;
    QString msgText25;
    QString msgText26;
    QString msgText27;
    QString fileName;
    QString msgText28;
    QString msgText29;
    QString msgText30;
    bool msgFlag10 = false;
    QString msgText31;
    QString msgText32;
    MessageCarriedSlots msgSlots;
    bool msgFlag11 = false;
    int msgValue1 = 1;
    QString content;
    QString msgText33;
    QString msgText34;
    QString msgText35;
    QMap<QString, QString> msgMap;
    QString msgText36;
    bool msgFlag12 = false;
    QString msgText37;
    QString msgText38;
    QString msgText39;
    GroupNoticeData groupNotice;
    MessageContentData noticeContent;
    VoteMessageContent voteContent;
    AgentNoticeData agentNotice;
    int msgValue2 = 0;
    QStringList msgList;
    QString msgText40;
    bool msgFlag13 = false;
    bool msgFlag14 = false;
    QString msgText41;
    QString msgText42;
    int subtp = 0;
    QString msgText43;
    bool msgFlag15 = false;
    QString msgText44;
    QString msgText45;
    QString msgText46;
    QString msgText47;
    ForwardMessageContent forwardContent;
    QString msgText48;
    ApprovalMessageContent approvalContent;
    MessageCarriedMixed msgMixed;
    int msgValue3 = 0;
    int msgValue4 = 0;
    MessageCarriedTexts<6> msgTexts6;
    int msgValue5 = 0;
    int msgValue6 = 0;
    QString msgText49;
    QString msgText50;
    int msgValue7 = 0;
    QString msgText51;
    int msgValue8 = 0;
    QString msgText52;
    QString msgText53;
    QString msgText54;
    QString msgText55;
    QString msgText56;
    QString msgText57;
    QString msgText58;
    QString msgText59;
    int msgValue9 = 0;
    MessageCarriedTexts<9> msgTexts9;
    MessageCarriedTexts<7> msgTexts7;
    DocFileMessageContent docFileContent;
    RobotMessageContent robotContent;
    MessageCarriedTexts<2> msgTexts2;
    int msgValue10 = 0;
    CardMessageContent cardContent;
    QString msgText60;
    QString msgText61;
    QString msgText62;
};

Q_DECLARE_METATYPE(MessageData)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int messagedataMetaTypeIds[] = {
    qRegisterMetaType<MessageData>("MessageData"),
    qRegisterMetaType<QList<MessageData>>("QList<MessageData>"),
    qRegisterMetaType<QMap<QString, MessageData>>("QMap<QString, MessageData>"),
};
