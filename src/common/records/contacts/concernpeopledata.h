#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

// The user's specially followed contacts as the client keeps them: one
// myconcernjidlist row, its ids split at ",".
struct ConcernPeopleData
{
    QString userId;
    QString version;
    QStringList concernedIds;
};

Q_DECLARE_METATYPE(ConcernPeopleData)

// Known to the metatype system under this name before main, so queued
// signals carry it across threads.
[[maybe_unused]] static const int concernpeopledataMetaTypeIds[] = {
    qRegisterMetaType<ConcernPeopleData>("ConcernPeopleData"),
};
