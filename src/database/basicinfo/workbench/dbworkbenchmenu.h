#pragma once

#include "records/feed/dbmenutreedata.h"

#include <QList>
#include <QMap>
#include <QString>

// The menu tree of each workbench function (workbenchmenutree, keyed by node
// id and function) and each tree's version (workbenchfunctionversion).
// Writers run on the calling thread's pooled connection, readers on
// DB::getBasicInfoDB(). Nothing here logs.
class DBWorkBenchMenu
{
public:
    DBWorkBenchMenu() = delete;

    // False at once for an empty function id.
    static bool saveWorkBenchFunctionVersion(const QString &strFunctionId,
                                             const QString &strVersion);
    // One node of the function's tree, inserted or updated.
    static bool saveWorkBenchMenuTree(const DBMenuTreeData &data, const QString &strFunctionId);
    // Replaces the function's whole tree and stores its version, all or
    // nothing.
    static bool saveWorkBenchMenuTreeAndVersion(const QList<DBMenuTreeData> &listDBdata,
                                                const QString &strFunctionId,
                                                const QString &strVersion);

    // Function id -> version.
    static QMap<QString, QString> getAllWorkBenchFunctionVersion();
    // The function's nodes under the parent (an empty parent id selects the
    // nodes whose parent is empty), by node id; empty for an empty function id.
    static QMap<QString, DBMenuTreeData> getWorkBenchMenuTreeByParent(const QString &strParentId,
                                                                      const QString &strFunctionId);
    // Always empty: the stored nodes do not name a role.
    static QMap<QString, DBMenuTreeData> getWorkBenchMenuTreeByRole(const QString &strRoleId);
};
