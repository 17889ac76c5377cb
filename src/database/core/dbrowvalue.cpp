/*
 * Converts flags and text lists between column values and the types the stores work with.
 */
#include "core/dbrowvalue.h"

#include "core/dbsql.h"


bool DBRowValue::textFlag(const QVariant &value)
{
    // Compared as stored, without trimming: "FALSE" and the integer 0 are false, " 0" and "00" are
    // true.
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
