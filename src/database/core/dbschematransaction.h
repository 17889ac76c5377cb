#pragma once

#include <QSqlDatabase>

// Holds a file's schema pass in one transaction on its main connection, so
// that a fresh file is made with one commit instead of one per statement. The
// pass commits when the object goes; a transaction that cannot commit is
// rolled back whole (one ERROR line naming `where`), so a file never holds
// half a pass. Every pass makes only what is missing, so the next opening
// runs it again. Without a transaction (none could begin) the statements run
// one by one, as they would without this object.
class DBSchemaTransaction
{
public:
    DBSchemaTransaction(QSqlDatabase db, const char *where);
    ~DBSchemaTransaction();

    DBSchemaTransaction(const DBSchemaTransaction &) = delete;
    DBSchemaTransaction &operator=(const DBSchemaTransaction &) = delete;

private:
    QSqlDatabase m_db;
    const char *m_where;
    bool m_open;
};
