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
// interface. The members named msg... are the plug-ins' own; the others are
// read or written by the main program (the tray, the prompts, the favourites).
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
    QString body; // the stored body; the favourites renderer leaves its HTML here
    QString time;
    int chatType = 2; // 3 is a group room
    bool msgFlag1 = false;
    QString chatJid;
    QString senderName; // the sender's name as the message carries it
    bool msgFlag2 = false;
    QString targetId; // the id a file message names as its owner
    QString nameColor; // colour of the shown sender name
    QString displayName; // the sender name to show
    bool msgFlag3 = false;
    QString mediaDuration;
    bool msgFlag4 = false;
    QString mediaName;
    QString mediaSizeText; // formatted, with its unit
    QString mediaLocalPath;
    QString mediaId;
    QString posterId;
    QString posterLocalPath;
    QString posterName;
    QString videoRotation;
    QString msgText16;
    QString msgText17;
    bool msgFlag5 = false;
    bool msgFlag6 = false;
    bool msgFlag7 = false;
    bool msgFlag8 = false;
    int displayKind = 0; // 14 cloud file, 17 discussion-group file, 39 no attachment
    QString latitudeText;
    QString longitudeText;
    QString address;
    QString locationLink;
    QString cardPicture;
    bool cardSystemAvatar = false;
    QString cardEnterpriseCode;
    QString cardId;
    QString cardName;
    QString msgText26;
    QString msgText27;
    QString fileName;
    QString fileSizeText; // bytes in decimal, or formatted for a received-file notice
    QString fileOwnerId;
    QString fileId;
    bool msgFlag10 = false;
    QString cloudFileId;
    QString msgText32;
    MessageCarriedSlots msgSlots;
    bool mentionsMe = false; // a group text names the user or everyone
    int msgValue1 = 1;
    QString content;
    QString summary; // the one-line digest
    QString fileStatus;
    QString msgText35;
    QMap<QString, QString> picDownloads; // pictures to fetch: download key -> local name
    QString altHtml; // the second HTML form of a rendered message
    bool burnAfterRead = false;
    QString picNames; // local names of the pictures, joined by ","
    QString sequence; // put on emoticon pictures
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
    int recallType = 0; // 1 by its sender, 2 by an administrator, 3 reported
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
