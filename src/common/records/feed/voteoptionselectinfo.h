#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One voter of one poll option, as the voters list shows them.
struct VoteOptionSelectInfo
{
    QString userId;
    QString objectId; // the voter's picture
    QString userName;
    QString employeeCode;
    qint64 subTime = 0; // when the vote was cast, as the service gives it
};

Q_DECLARE_METATYPE(VoteOptionSelectInfo)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int voteoptionselectinfoMetaTypeIds[] = {
    qRegisterMetaType<VoteOptionSelectInfo>("VoteOptionSelectInfo"),
    qRegisterMetaType<QList<VoteOptionSelectInfo>>("QList<VoteOptionSelectInfo>"),
};
