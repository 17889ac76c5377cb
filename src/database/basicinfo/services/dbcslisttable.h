#pragma once

#include "records/services/chatsummarydata.h"
#include "records/services/cstsrvqukrplydata.h"

#include <QList>
#include <QString>
#include <QStringList>

// One of the customer-service list tables (quick replies, channel quick
// replies, chat summaries): trees of groups and entries with the same five
// columns: id (key), group flag, name, content, parent group id.
class DBCsListTable
{
public:
    struct Row
    {
        QString id;
        bool isGroup = false;
        QString name;
        QString content;
        QString parentId;
    };

    // The fixed statements and error messages of one table.
    struct Statements
    {
        QString selectKey;
        QString insert;
        QString update;
        QString remove;
        QString selectAll;
        // Entries (not groups) whose content matches a bound LIKE pattern.
        QString searchContents;
        const char *insertMessage;
        const char *updateMessage;
        const char *removeMessage;
    };

    explicit DBCsListTable(const Statements &statements);

    static Row rowOf(const CstSrvQukRplyData &reply);
    static Row rowOf(const ChatSummaryData &summary);
    static QList<CstSrvQukRplyData> replies(const QList<Row> &rows);
    static QList<ChatSummaryData> summaries(const QList<Row> &rows);

    // Nothing for an empty id; else update the stored row or insert.
    void save(const Row &row) const;
    void update(const Row &row) const;
    void remove(const QString &id) const;
    // Every row, or the rows the statement and its bound values select.
    QList<Row> rows(const QString &sql, const QVariantList &values) const;
    QList<Row> all() const { return rows(m_statements.selectAll, {}); }
    // Appends the contents of the entries containing `keyword` literally;
    // false when the statement failed.
    bool searchContents(const QString &keyword, QStringList &contents) const;

private:
    Statements m_statements;
};
