#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One node of a workbench function's menu tree. The function it belongs to
// travels beside it.
struct DBMenuTreeData
{
    QString id;
    QString name;
    QString parentid;
    QString url; // the page the entry opens
    bool isleaf = false;
    int orderindex = 0;
};

Q_DECLARE_METATYPE(DBMenuTreeData)

// Known to the metatype system under these names before main: the worker's
// menu requests are queued across threads.
[[maybe_unused]] static const int dbmenutreedataMetaTypeIds[] = {
    qRegisterMetaType<DBMenuTreeData>("DBMenuTreeData"),
    qRegisterMetaType<QList<DBMenuTreeData>>("QList<DBMenuTreeData>"),
};
