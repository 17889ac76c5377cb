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
    // The service's code for this poll (a list item's "code", or the vote
    // reply's) as a signed 8-bit value: 300 reads 44.
    int code = 0;
    // Eight bytes the poll windows keep for themselves.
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

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int voteinfodataMetaTypeIds[] = {
    qRegisterMetaType<VoteInfoData>("VoteInfoData"),
    qRegisterMetaType<QList<VoteInfoData>>("QList<VoteInfoData>"),
};
