#pragma once

#include <QSqlDatabase>

// A transaction around a batch, begun only when wanted and when the driver
// has transactions; commit() and rollback() end only one that was begun.
class DBBatch
{
public:
    explicit DBBatch(const QSqlDatabase &db, bool wanted = true);
    ~DBBatch();
    bool began() const { return m_began; }
    void commit();
    // For batches that keep all or nothing.
    void rollback();

private:
    QSqlDatabase m_db;
    bool m_began = false;
};
