// Fixture of tools/check-sql: a number and a quoted value pasted in.
bool saveVersion(QSqlQuery &query, qint64 version, const QString &key)
{
    return query.exec("UPDATE last_time SET lastTime = " + QString::number(version)
                      + " WHERE sessionId = " + CommonFun::quoteSqlValue(key));
}
