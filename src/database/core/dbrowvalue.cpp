#include "core/dbrowvalue.h"

#include "core/dbsql.h"

#include <QSqlDriver>

bool DBRowValue::textFlag(const QVariant &value)
{
    const QString stored = value.toString();
    return !(stored.isEmpty() || stored == QLatin1String("0")
             || stored.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

QString DBRowValue::flagText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

QString DBRowValue::letterFlag(bool value)
{
    return value ? QStringLiteral("T") : QStringLiteral("F");
}

QVariantList DBRowValue::texts(const QStringList &values)
{
    QVariantList bound;
    bound.reserve(values.size());
    for (const QString &value : values)
        bound.append(DBSql::nonNull(value));
    return bound;
}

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
