// Fixture of tools/check-sql: a value pasted into a statement.
bool removeFriend(QSqlQuery &query, const QString &jid)
{
    return query.exec("DELETE FROM deletedfriendnew WHERE jid = '" + jid + "'");
}
