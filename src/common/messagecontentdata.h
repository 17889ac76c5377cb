/*
 * Holds one message content as plain public fields, with no checks that tie them together.
 */
#pragma once

#include "noticeitem.h"
#include "picmessagecontent.h"

#include <QList>

// The content of a service-number message, application notice or
// virtual-team notice, held inside MessageData and ServerMessageData.
struct MessageContentData
{
    // Declaring the copy members and the destructor leaves the struct without implicit move
    // members, so std::move on it still copies.
    MessageContentData();
    MessageContentData(const MessageContentData &other);
    MessageContentData &operator=(const MessageContentData &other);
    ~MessageContentData();

    QString sc;
    QString title;
    QString tp;
    QString content;
    QString img;
    QString label;
    QString hlink;
    QString plink;
    QString mlink;
    QString reqId;
    // Built-in types need these initialisers, as the defaulted constructor would leave them
    // indeterminate; the QString members start empty by themselves.
    qint64 w = 0;
    qint64 h = 0;
    int srvType = 0;
    QString businessCode;
    int status = 0;
    bool fd = false;
    bool se = false;
    int reservedInt = 0;
    QString at;
    QString fileName;
    QString objectId;
    int duration = 0;
    QString rId;
    QString ak;
    QString s;
    QString r;
    QList<NoticeItem> items;
    QList<PicMessageContent> imgs;
    QString uid;
    QString nn;
    QString cc;
    QString cn;
    QString vti;
    QString vtn;
    QString cuid;
    QString cec;
    QString cr;
    QString ccc;
    QString ccn;
    int au = 0;
    QString monthStamp;
};

// Lets a QVariant hold the struct, which needs the public default constructor, copy constructor
// and destructor. The macro must stay at global scope.
Q_DECLARE_METATYPE(MessageContentData)
