#pragma once

#include "records/urgent/dingmsgaudioinfo.h"
#include "records/urgent/dingmsgfileinfo.h"

#include <QList>
#include <QStringList>

// One reply to a DING message, handed over in lists by pointer.
struct DingReplyData
{
    QString reservedText;
    QString sessionId;
    QString replierJid;
    int type = 0; // 1 is a voice reply
    int openValue = 0;
    QString content;
    QString replierName;
    QString reservedText2;
    DingMsgAudioInfo audio;
    QList<DingMsgFileInfo> picList;
    QStringList idList;
};

Q_DECLARE_METATYPE(DingReplyData)
