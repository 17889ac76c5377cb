#include "core/dbbatch.h"

#include <QSqlDriver>

DBBatch::DBBatch(const QSqlDatabase &db, bool wanted)
    : m_db(db)
{
    if (wanted && m_db.isOpen() && m_db.driver()
        && m_db.driver()->hasFeature(QSqlDriver::Transactions))
        m_began = m_db.transaction();
}

DBBatch::~DBBatch()
{
    // Every batch keeps what succeeded: an early return still commits.
    commit();
}

void DBBatch::commit()
{
    if (m_began)
        m_db.commit();
    m_began = false;
}

void DBBatch::rollback()
{
    if (m_began)
        m_db.rollback();
    m_began = false;
}
