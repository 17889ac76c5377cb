/*
 * Tests whether a table takes writes by inserting a marker row and deleting it again, all through
 * DBSql::run().
 */
#include "core/dbwriteprobe.h"

#include "core/dbsql.h"

bool DBWriteProbe::accepts(const QSqlDatabase &db, const QString &tableName,
                           const QString &keyColumn)
{
    const QString deleteProbe = QStringLiteral("DELETE FROM ") + DBSql::quoteIdentifier(tableName)
        + QStringLiteral(" WHERE ") + DBSql::quoteIdentifier(keyColumn) + QStringLiteral(" = ?");
    const QString probeId = QStringLiteral("checkid");
    // Removes a marker left by an earlier interrupted probe. The result is ignored, since the
    // insert decides.
    DBSql::run(db, deleteProbe, { probeId });
    const DBSql::Result insert
        = DBSql::run(db,
                     QStringLiteral("INSERT INTO ") + DBSql::quoteIdentifier(tableName)
                         + QStringLiteral(" (") + DBSql::quoteIdentifier(keyColumn)
                         + QStringLiteral(")VALUES (?)"),
                     { probeId });
    if (!insert.ok && !DBSql::isConstraintError(insert.error))
        return false;
    // The final delete's result does not change the answer either.
    DBSql::run(db, deleteProbe, { probeId });
    return true;
}
