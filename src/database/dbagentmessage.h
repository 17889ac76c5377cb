#pragma once

#include <QSqlDatabase>

// The connection to "agentDataNew.db": readers and writers share the main connection
// on the thread that opened it; any other thread gets its own pooled
// connection to the same file.
class DBAgentMessage
{
public:
    // Invalid while the file is closed.
    static QSqlDatabase getAgentDB();
    static QSqlDatabase getAgentReadDB();
};
