#pragma once

#include "records/feed/voteoptionitem.h"

// A poll as the poll detail window shows it.
struct VoteInfoData
{
    qint64 endTime = 0;
    qint64 createTime = 0;
    int voteType = 0;
    bool sharingMode = false;
    int partakeNum = 0;
    QString voteTitle;
    QString voteId;
    QString userId;
    QString userName;
    qint8 voteSubType = 0;
    qint8 voteResType = 0;
    int voteStatus = 0; // 3 when the detail reply's "code" is 1
    // Twelve bytes the poll windows keep for themselves.
    int voteValue1 = 0;
    int voteValue2 = 0;
    int voteValue3 = 0;
    bool voteFlag1 = false;
    bool userSubStatus = false;
    QString companyCode;
    int voteNum = 0;
    bool anonYmous = false;
    QList<VoteOptionItem> options;
};

Q_DECLARE_METATYPE(VoteInfoData)
