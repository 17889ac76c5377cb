/*
 * Runs the reads and writes of the customer-service list tables, which share one column layout,
 * from the statements given at construction. Records become a Row through rowOf() and come back
 * through replies() or summaries(). Writes use the thread connection and log a failure with the
 * row's id; reads use getBasicInfoDB and answer a failure with an empty list or false. The object
 * itself holds no rows.
 */
#include "basicinfo/services/dbcslisttable.h"

#include "basicinfo/services/dbcstable.h"
#include "core/db.h"
#include "core/dbrowvalue.h"
#include "core/dbsql.h"

#include <QSqlQuery>

DBCsListTable::DBCsListTable(const Statements &statements)
    : m_statements(statements)
{ }

DBCsListTable::Row DBCsListTable::rowOf(const CstSrvQukRplyData &reply)
{
    return { reply.quikrplyId, reply.quikrplyIsGrp, reply.quikrplyName, reply.quikrplyCont,
             reply.quikrplyPId };
}

DBCsListTable::Row DBCsListTable::rowOf(const ChatSummaryData &summary)
{
    return { summary.chatsumId, summary.chatsumIsGrp, summary.chatsumName, summary.chatsumCont,
             summary.chatsumPId };
}

QList<CstSrvQukRplyData> DBCsListTable::replies(const QList<Row> &rows)
{
    QList<CstSrvQukRplyData> list;
    // The braces pass the values by position, so the record must take them as id, group flag,
    // name, content, parent id.
    for (const Row &row : rows)
        list.append({ row.id, row.isGroup, row.name, row.content, row.parentId });
    return list;
}

QList<ChatSummaryData> DBCsListTable::summaries(const QList<Row> &rows)
{
    QList<ChatSummaryData> list;
    for (const Row &row : rows)
        list.append({ row.id, row.isGroup, row.name, row.content, row.parentId });
    return list;
}

void DBCsListTable::save(const Row &row) const
{
    if (row.id.isEmpty())
        return;
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    // A failed lookup also counts as no row; the insert is then tried, and its own failure is
    // logged.
    if (DBCsTable::hasRow(db, m_statements.selectKey, row.id)) {
        update(row);
        return;
    }
    DBCsTable::runLogged(db, m_statements.insert,
                         { DBSql::nonNull(row.id), DBRowValue::flag(row.isGroup), row.name,
                           row.content, row.parentId },
                         m_statements.insertMessage, row.id);
}

void DBCsListTable::update(const Row &row) const
{
    // The id is bound last here, for the WHERE clause, whereas the insert binds it first. An id
    // that is not stored changes no row and logs nothing, since the statement itself succeeds.
    DBCsTable::runLogged(DB::getBasicInfoThreadDB(), m_statements.update,
                         { DBRowValue::flag(row.isGroup), row.name, row.content, row.parentId,
                           DBSql::nonNull(row.id) },
                         m_statements.updateMessage, row.id);
}

void DBCsListTable::remove(const QString &id) const
{
    DBCsTable::runLogged(DB::getBasicInfoThreadDB(), m_statements.remove, { DBSql::nonNull(id) },
                         m_statements.removeMessage, id);
}

QList<DBCsListTable::Row> DBCsListTable::rows(const QString &sql, const QVariantList &values) const
{
    QList<Row> list;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query, sql, values))
        return list;
    while (query.next()) {
        Row row;
        // The positions follow the column list of the selects, so a statement passed to rows()
        // must keep the order id, group flag, name, content, parent id.
        row.id = DBRowValue::text(query.value(0));
        row.isGroup = DBRowValue::nonZero(query.value(1));
        row.name = DBRowValue::text(query.value(2));
        row.content = DBRowValue::text(query.value(3));
        row.parentId = DBRowValue::text(query.value(4));
        list.append(row);
    }
    return list;
}

bool DBCsListTable::searchContents(const QString &keyword, QStringList &contents) const
{
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query, m_statements.searchContents, { DBSql::likeContains(keyword) }))
        return false;
    while (query.next())
        contents.append(DBRowValue::text(query.value(0)));
    return true;
}
