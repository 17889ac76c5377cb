// Fixture of tools/check-sql: a statement filled with .arg().
bool readVersion(QSqlQuery &query, const QString &user)
{
    return query.exec(QStringLiteral("SELECT version FROM cloudimgversion WHERE myjid = '%1'")
                          .arg(user));
}
