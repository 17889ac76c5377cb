#pragma once

#include "records/feed/voteoptionitem.h"

// A poll being created; the poll client sends its members as form parameters.
struct VoteCreateData
{
    qint64 endTime = 0;
    int voteType = 0;
    qint8 voteResType = 0;
    bool sharingMode = false;
    bool anonYmous = false;
    QString voteTitle;
    QString roomId; // the chat room the poll is launched in; not sent
    int voteSubType = 0;
    QList<VoteOptionItem> options;
};

Q_DECLARE_METATYPE(VoteCreateData)
