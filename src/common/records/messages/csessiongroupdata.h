#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

// One session group and the sessions inside it.
struct CSessionGroupData
{
    CSessionGroupData();

    // Equal when id, name, pin and icon are equal and both lists hold the same
    // JIDs, in any order.
    bool operator==(const CSessionGroupData &other) const;
    bool operator!=(const CSessionGroupData &other) const { return !(*this == other); }

    // Stores the name without line feeds.
    void setName(const QString &name);
    // Cleans the stored name of line feeds (and keeps it so), then returns it,
    // or "会话分组" when it is empty.
    QString displayName();

    QString sessionGroupId;
    QString sessionGroupName;
    QStringList sessionJidList;
    bool isTop = false;
    qint64 IconType = 0;
};

Q_DECLARE_METATYPE(CSessionGroupData)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int csessiongroupdataMetaTypeIds[] = {
    qRegisterMetaType<CSessionGroupData>("CSessionGroupData"),
};
