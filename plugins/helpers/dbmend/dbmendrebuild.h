#pragma once

#include "dbmendsource.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

struct sqlite3;

// A new file made from what a damaged file still holds, through SQLite
// itself: with the damaged file's header values (encoding, page size, vacuum
// mode, user version, application id) and its definitions as it stores
// them, tables first,
// then every row it can read, each value bound as it was read (texts with
// any character, blobs), then its indexes, views and triggers, so that no
// trigger fires on a copied row. Before it is called a rebuild, every row
// the damaged file reads is compared with the new file's.
//
// The damaged file's schema is outside input: an entry that is not one
// CREATE of a table, index, view or trigger refuses the rebuild, and each
// definition is compiled under SQLite's authorizer, which lets it define
// and nothing else. The work is bounded however costly the schema makes it:
// in time, in the length of any value, and in the new file's size (twice
// the damaged file and a margin for the rows, the pages each definition
// makes on top).
class DbMendRebuild
{
public:
    DbMendRebuild(const QString &damagedPath, const QString &newPath, int timeLimitMs);
    ~DbMendRebuild();
    DbMendRebuild(const DbMendRebuild &) = delete;
    DbMendRebuild &operator=(const DbMendRebuild &) = delete;

    // False, with `error`, when nothing sound and whole could be made.
    bool run(QString *error);
    // After a run: one line for each table whose damage kept rows from the
    // new file, with how many where an index of it counts them.
    QStringList losses() const { return m_losses; }

private:
    enum class Step { Table, Late, Row };

    bool openNewFile(QString *error);
    bool define(const DbMendSource::Entry &entry, Step step, QString *error);
    bool copyRows(const DbMendSource::Table &table, QString *error);
    void noteLoss(const DbMendSource::Table &table, qint64 rowsRead);
    bool hasNewTable(const char *name);
    bool exec(const QByteArray &sql, QString *error);
    bool setMaxPageCount(qint64 pages);
    qint64 pageCount();
    bool failed(QString *error) const;
    static int authorize(void *self, int action, const char *first, const char *second,
                         const char *, const char *);
    bool allows(int action, const char *first) const;

    const QString m_damagedPath;
    const QString m_newPath;
    QDeadlineTimer m_deadline;
    DbMendSource m_source;
    sqlite3 *m_handle = nullptr;
    Step m_step = Step::Row;
    QByteArray m_refusal;
    qint64 m_rowPages = 0;
    qint64 m_definitionPages = 1; // the schema's own first page
    QStringList m_losses;
};
