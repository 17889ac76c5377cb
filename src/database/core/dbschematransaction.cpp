#include "core/dbschematransaction.h"

#include "log/clogmanger.h"

#include <QSqlError>

DBSchemaTransaction::DBSchemaTransaction(QSqlDatabase db, const char *where)
    : m_db(db)
    , m_where(where)
    , m_open(m_db.isOpen() && m_db.transaction())
{
}

DBSchemaTransaction::~DBSchemaTransaction()
{
    if (!m_open || m_db.commit())
        return;
    IMLOG_ERROR << m_where << "(): the schema pass did not commit, database error:"
                << m_db.lastError().text();
    m_db.rollback();
}
