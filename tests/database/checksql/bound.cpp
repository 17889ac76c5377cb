// Fixture of tools/check-sql: the sound forms, which pass.
const char kTable[] = "last_time";

bool saveVersion(QSqlQuery &query, qint64 version, const QString &key, const QString &table)
{
    query.prepare(QStringLiteral("UPDATE last_time SET lastTime = ? WHERE sessionId = ?"));
    query.addBindValue(QString::number(version));
    query.addBindValue(key);
    // A table name can't be bound in SQL, so it passes through identifier quoting, while the
    // pattern stays a placeholder.
    const QString sql = QStringLiteral("SELECT count(*) FROM ") + DBSql::quoteIdentifier(table)
        + QStringLiteral(" WHERE v LIKE ?") + DBSql::likeEscapeClause()
        + " AND k IN (" + DBSql::inPlaceholders(3) + ")";
    // The joined name is a constant of this file, so no runtime value enters the text and the key
    // keeps its placeholder.
    const QString named = "DELETE FROM " + QString(kTable) + " WHERE sessionId = ?";
    const QString constant = QStringLiteral("SELECT * FROM ") + kTable + " WHERE a = ?";
    IMLOG_ERROR << "update sessionSet error " << key;
    return query.exec() && !sql.isEmpty() && !named.isEmpty() && !constant.isEmpty();
}
