/*
 * Ties one immediate transaction to the object's scope: the constructor begins it and the
 * destructor commits or rolls back.
 */
#include "core/dbschematransaction.h"

#include "core/dbsql.h"
#include "log/clogmanger.h"

#include <QSqlError>

DBSchemaTransaction::DBSchemaTransaction(QSqlDatabase db, const char *where)
    : m_db(db)
    , m_where(where)
    // The write lock from the start: another connection's writer waits.
    , m_open(m_db.isOpen() && DBSql::run(m_db, QStringLiteral("BEGIN IMMEDIATE")).ok)
{
}

DBSchemaTransaction::~DBSchemaTransaction()
{
    // When BEGIN failed, m_open is false and there is nothing to end.
    if (!m_open || m_db.commit())
        return;
    IMLOG_ERROR << m_where << "(): the schema pass did not commit, database error:"
                << m_db.lastError().text();
    m_db.rollback();
}
