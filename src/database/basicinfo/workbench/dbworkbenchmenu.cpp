/*
 * Stores and reads menu trees and their versions in two tables. Each writer opens a DBBatch on its
 * connection before the first statement and ends with commit(), so a lookup and its write, or a
 * delete and its inserts, belong to one transaction. Single rows go through DBUpsert, while a
 * whole tree is deleted and inserted anew. Reading fills a map from a plain query, and a failed
 * statement gives the same empty map as no rows.
 */
#include "basicinfo/workbench/dbworkbenchmenu.h"

#include "basicinfo/workbench/dbupsert.h"
#include "core/db.h"
#include "core/dbbatch.h"
#include "core/dbrowvalue.h"
#include "core/dbsql.h"

#include <QSqlQuery>

namespace {

const QString kMenuNodeInsert = QStringLiteral(
    "INSERT INTO workbenchmenutree (id, name, parentid, url, isleaf, orderindex, functionId) "
    "VALUES(?, ?, ?, ?, ?, ?, ?)");

// The order must match the column list of kMenuNodeInsert, with functionId last: values are bound
// by position, so a swap would store them in the wrong columns.
QVariantList menuNodeValues(const DBMenuTreeData &data, const QString &functionId)
{
    return { DBSql::nonNull(data.id),       DBSql::nonNull(data.name),
             DBSql::nonNull(data.parentid), DBSql::nonNull(data.url),
             DBRowValue::flag(data.isleaf), data.orderindex,
             DBSql::nonNull(functionId) };
}

bool saveFunctionVersion(QSqlQuery &query, const QString &strFunctionId, const QString &strVersion)
{
    // Qt binds a null QString as SQL NULL, and functionid = NULL matches no row, so the id goes
    // through DBSql::nonNull once and that one value serves lookup, update and insert.
    const QString function = DBSql::nonNull(strFunctionId);
    const QString version = DBSql::nonNull(strVersion);
    return DBUpsert::save(
        query,
        { QStringLiteral("SELECT functionid FROM workbenchfunctionversion WHERE functionid = ?"),
          { function } },
        { QStringLiteral("UPDATE workbenchfunctionversion SET version=? WHERE functionid = ?"),
          { version, function } },
        { QStringLiteral(
              "INSERT INTO workbenchfunctionversion (functionid, version) VALUES(? , ? )"),
          { function, version } });
}

} // namespace

bool DBWorkBenchMenu::saveWorkBenchFunctionVersion(const QString &strFunctionId,
                                                   const QString &strVersion)
{
    // DBUpsert counts a row as present only by non-empty text, so an empty id would never be found
    // and each save would run the INSERT.
    if (strFunctionId.isEmpty())
        return false;
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    // Nothing else is in the transaction: it commits whatever the outcome.
    DBBatch batch(db, QStringLiteral("DBWorkBenchMenu::saveWorkBenchFunctionVersion"));
    QSqlQuery query(db);
    const bool saved = saveFunctionVersion(query, strFunctionId, strVersion);
    // commit() stands first so that it runs even when the save failed; with the operands swapped,
    // && would skip it.
    return batch.commit() && saved;
}

bool DBWorkBenchMenu::saveWorkBenchMenuTree(const DBMenuTreeData &data,
                                            const QString &strFunctionId)
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    DBBatch batch(db, QStringLiteral("DBWorkBenchMenu::saveWorkBenchMenuTree"));
    QSqlQuery query(db);
    const QString id = DBSql::nonNull(data.id);
    const QString function = DBSql::nonNull(strFunctionId);
    // A node is known by id and function together, so the id 5 under functions A and B is two
    // rows. The UPDATE leaves both keys alone.
    const bool saved = DBUpsert::save(
        query,
        { QStringLiteral("SELECT id FROM workbenchmenutree WHERE id = ? AND functionId = ?"),
          { id, function } },
        { QStringLiteral("UPDATE workbenchmenutree SET name = ? ,parentid = ? ,url = ? ,isleaf = ? "
                         ",orderindex = ? WHERE id = ? AND functionId = ?"),
          { DBSql::nonNull(data.name), DBSql::nonNull(data.parentid), DBSql::nonNull(data.url),
            DBRowValue::flagText(data.isleaf), QString::number(data.orderindex), id, function } },
        { kMenuNodeInsert, menuNodeValues(data, strFunctionId) });
    return batch.commit() && saved;
}

bool DBWorkBenchMenu::saveWorkBenchMenuTreeAndVersion(const QList<DBMenuTreeData> &listDBdata,
                                                      const QString &strFunctionId,
                                                      const QString &strVersion)
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    DBBatch batch(db, QStringLiteral("DBWorkBenchMenu::saveWorkBenchMenuTreeAndVersion"));
    QSqlQuery query(db);
    // Deleting first also removes nodes that are no longer in the list; an empty list therefore
    // leaves the function without nodes but still stores the version.
    bool ok
        = DBSql::exec(query, QStringLiteral("DELETE FROM workbenchmenutree WHERE functionId = ?"),
                      { DBSql::nonNull(strFunctionId) });
    // The loop stops at the first failed insert, so query still holds that statement when failOn()
    // gets it below.
    for (auto it = listDBdata.cbegin(); ok && it != listDBdata.cend(); ++it)
        ok = DBSql::exec(query, kMenuNodeInsert, menuNodeValues(*it, strFunctionId));
    if (ok)
        ok = saveFunctionVersion(query, strFunctionId, strVersion);
    // The old tree and version stay until a whole new one is stored.
    if (!ok)
        batch.failOn(query);
    return batch.commit();
}

QMap<QString, QString> DBWorkBenchMenu::getAllWorkBenchFunctionVersion()
{
    QMap<QString, QString> versions;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT functionid, version FROM workbenchfunctionversion")))
        return versions;
    while (query.next())
        versions.insert(query.value(0).toString(), query.value(1).toString());
    return versions;
}

QMap<QString, DBMenuTreeData>
DBWorkBenchMenu::getWorkBenchMenuTreeByParent(const QString &strParentId,
                                              const QString &strFunctionId)
{
    QMap<QString, DBMenuTreeData> nodes;
    if (strFunctionId.isEmpty())
        return nodes;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT id, name, parentid, url, isleaf, orderindex FROM "
                                    "workbenchmenutree WHERE parentid = ? AND functionId = ? "
                                    "order by functionId"),
                     { DBSql::nonNull(strParentId), strFunctionId }))
        return nodes;
    // Only direct children are read; the next level takes another call with a node's id as the
    // parent.
    while (query.next()) {
        DBMenuTreeData node;
        node.id = query.value(0).toString();
        node.name = query.value(1).toString();
        node.parentid = query.value(2).toString();
        node.url = query.value(3).toString();
        node.isleaf = DBRowValue::nonZero(query.value(4));
        node.orderindex = query.value(5).toInt();
        // The map sorts by node id as text, so "10" comes before "9"; siblings in menu order need
        // a sort by orderindex.
        nodes.insert(node.id, node);
    }
    return nodes;
}

QMap<QString, DBMenuTreeData> DBWorkBenchMenu::getWorkBenchMenuTreeByRole(const QString &strRoleId)
{
    Q_UNUSED(strRoleId)
    return {};
}
