#include "dbmendrebuild.h"

#include "core/dbintegrity.h"
#include "dbmenddefinition.h"
#include "dbmendrowcomparison.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <memory>

namespace {

// What the new file's rows may take beyond twice the damaged file; every
// table and index defined gets its own pages on top.
const qint64 kSizeMarginBytes = qint64(64) * 1024 * 1024;
// The most pages one table definition may make: its own and its automatic
// indexes' first pages.
const int kMaxPagesPerTable = 2048;
// What a row of the new file may take beyond the longest value: the rest of
// its columns and the record's header.
const int kRowMarginBytes = 1024 * 1024;

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

bool isSchemaTable(const char *name)
{
    return name
        && (qstricmp(name, "sqlite_master") == 0 || qstricmp(name, "sqlite_schema") == 0
            || qstricmp(name, "sqlite_temp_master") == 0
            || qstricmp(name, "sqlite_temp_schema") == 0);
}

} // namespace

DbMendRebuild::DbMendRebuild(const QString &damagedPath, const QString &newPath, int timeLimitMs)
    : m_damagedPath(damagedPath)
    , m_newPath(newPath)
    , m_deadline(timeLimitMs)
    , m_source(m_deadline)
{ }

DbMendRebuild::~DbMendRebuild()
{
    sqlite3_close(m_handle);
}

bool DbMendRebuild::run(QString *error)
{
    QList<DbMendSource::Entry> entries;
    if (!m_source.open(m_damagedPath, error) || !m_source.readEntries(&entries, error))
        return false;
    for (const DbMendSource::Entry &entry : qAsConst(entries)) {
        const DbMendDefinition::Kind kind
            = entry.sql.isEmpty() ? DbMendDefinition::Table : DbMendDefinition::kindOf(entry.sql);
        if (kind == DbMendDefinition::Virtual) {
            *error = QStringLiteral("its virtual table \"%1\" and its shadow tables are not "
                                    "rebuilt")
                         .arg(QString::fromUtf8(entry.name).left(64));
            return false;
        }
        if (kind == DbMendDefinition::Other) {
            *error = QStringLiteral("its schema entry \"%1\" holds more than one statement or no "
                                    "definition")
                         .arg(QString::fromUtf8(entry.name).left(64));
            return false;
        }
    }
    if (!openNewFile(error))
        return false;
    QList<DbMendSource::Table> tables;
    bool hasSequences = false;
    for (const DbMendSource::Entry &entry : qAsConst(entries)) {
        if (entry.sql.isEmpty() || DbMendDefinition::kindOf(entry.sql) != DbMendDefinition::Table)
            continue;
        // SQLite makes the counters of AUTOINCREMENT itself, filled below;
        // the planner's statistics are gathered again by the next ANALYZE.
        if (entry.name.toLower().startsWith("sqlite_")) {
            hasSequences = hasSequences || entry.name.toLower() == "sqlite_sequence";
            continue;
        }
        DbMendSource::Table table;
        if (!define(entry, Step::Table, error) || !m_source.describe(entry.name, &table, error)
            || !copyRows(table, error))
            return false;
        tables << table;
    }
    // Only a file with an AUTOINCREMENT table has them.
    if (hasSequences && hasNewTable("sqlite_sequence")) {
        DbMendSource::Table sequences;
        if (!m_source.describe("sqlite_sequence", &sequences, error)
            || !exec("DELETE FROM sqlite_sequence", error) || !copyRows(sequences, error))
            return false;
        tables << sequences;
    }
    for (const DbMendSource::Entry &entry : qAsConst(entries))
        if (!entry.sql.isEmpty() && DbMendDefinition::kindOf(entry.sql) == DbMendDefinition::Late
            && !define(entry, Step::Late, error))
            return false;
    if (!exec("COMMIT", error))
        return false;
    DbMendRowComparison comparison(&m_source, m_handle);
    for (const DbMendSource::Table &table : qAsConst(tables))
        if (!comparison.compare(table, error))
            return false;
    return true;
}

bool DbMendRebuild::openNewFile(QString *error)
{
    if (sqlite3_open_v2(QFile::encodeName(m_newPath).constData(), &m_handle,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        *error = QStringLiteral("the rebuilt file could not be made");
        return false;
    }
    sqlite3_limit(m_handle, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_limit(m_handle, SQLITE_LIMIT_LENGTH, DBIntegrity::kMaxValueBytes + kRowMarginBytes);
    sqlite3_db_config(m_handle, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(m_handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    DbMendSource::stopAtDeadline(m_handle, &m_deadline);
    // The new file keeps what the damaged file's header sets: its text
    // encoding (texts are copied as they are stored), its page size and
    // vacuum mode, which only an empty file takes, and the numbers its
    // program keeps there.
    const QByteArray encoding = m_source.headerValue("encoding");
    bool pageSizeRead = false, autoVacuumRead = false, userVersionRead = false,
         applicationIdRead = false;
    const int pageSize = m_source.headerValue("page_size").toInt(&pageSizeRead);
    const int autoVacuum = m_source.headerValue("auto_vacuum").toInt(&autoVacuumRead);
    const qint32 userVersion = m_source.headerValue("user_version").toInt(&userVersionRead);
    const qint32 applicationId = m_source.headerValue("application_id").toInt(&applicationIdRead);
    const bool headerRead
        = (encoding == "UTF-8" || encoding == "UTF-16le" || encoding == "UTF-16be") && pageSizeRead
        && pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0
        && autoVacuumRead && autoVacuum >= 0 && autoVacuum <= 2 && userVersionRead
        && applicationIdRead;
    if (!headerRead) {
        *error = QStringLiteral("its header cannot be read");
        return false;
    }
    m_rowPages = (2 * QFileInfo(m_damagedPath).size() + kSizeMarginBytes) / pageSize + 1;
    if (!exec("PRAGMA encoding = '" + encoding + "'", error)
        || !exec("PRAGMA page_size = " + QByteArray::number(pageSize), error)
        || !exec("PRAGMA auto_vacuum = " + QByteArray::number(autoVacuum), error)
        || !exec("PRAGMA user_version = " + QByteArray::number(userVersion), error)
        || !exec("PRAGMA application_id = " + QByteArray::number(applicationId), error)
        || !exec("BEGIN", error) || !setMaxPageCount(m_rowPages + m_definitionPages)) {
        *error = QStringLiteral("the rebuilt file could not be made");
        return false;
    }
    return true;
}

bool DbMendRebuild::define(const DbMendSource::Entry &entry, Step step, QString *error)
{
    // A table's definition may make as many pages as it needs (its own first
    // page and its automatic indexes'); an index, view or trigger one.
    const qint64 pagesBefore = pageCount();
    if (pagesBefore < 0
        || !setMaxPageCount(m_rowPages + m_definitionPages
                            + (step == Step::Table ? kMaxPagesPerTable : 1)))
        return failed(error);
    m_step = step;
    m_refusal.clear();
    sqlite3_set_authorizer(m_handle, authorize, this);
    sqlite3_stmt *compiled = nullptr;
    const char *tail = nullptr;
    int result
        = sqlite3_prepare_v2(m_handle, entry.sql.constData(), entry.sql.size(), &compiled, &tail);
    Statement owned(compiled, sqlite3_finalize);
    if (result == SQLITE_OK && (!compiled || (tail && sqlite3_complete(tail))))
        result = SQLITE_ERROR; // no statement, or two in one
    while (result == SQLITE_OK || result == SQLITE_ROW)
        result = sqlite3_step(compiled);
    sqlite3_set_authorizer(m_handle, nullptr, nullptr);
    if (result != SQLITE_DONE) {
        if (m_refusal.isEmpty())
            return failed(error);
        *error = QStringLiteral("its definition of \"%1\" does more than define (%2)")
                     .arg(QString::fromUtf8(entry.name).left(64), QString::fromUtf8(m_refusal));
        return false;
    }
    const qint64 pagesAfter = pageCount();
    m_definitionPages += step == Step::Table ? qMax<qint64>(0, pagesAfter - pagesBefore) : 1;
    return (pagesAfter >= 0 && setMaxPageCount(m_rowPages + m_definitionPages)) || failed(error);
}

bool DbMendRebuild::copyRows(const DbMendSource::Table &table, QString *error)
{
    const bool keyed = !table.rowid.isEmpty();
    const int values = table.columns.size() + (keyed ? 1 : 0);
    QByteArray markers = "?";
    for (int i = 1; i < values; ++i)
        markers += ", ?";
    const QByteArray sql = "INSERT INTO " + DbMendSource::quoted(table.name) + " ("
        + DbMendSource::columnList(table, keyed) + ") VALUES (" + markers + ")";
    m_step = Step::Row;
    sqlite3_set_authorizer(m_handle, authorize, this);
    sqlite3_stmt *compiled = nullptr;
    sqlite3_prepare_v2(m_handle, sql.constData(), sql.size(), &compiled, nullptr);
    sqlite3_set_authorizer(m_handle, nullptr, nullptr);
    Statement insert(compiled, sqlite3_finalize);
    if (!insert)
        return failed(error);
    bool written = true;
    qint64 rows = 0;
    bool damaged = false;
    const bool read = m_source.readRows(
        table,
        [&](sqlite3_stmt *row) {
            for (int column = 0; column < values; ++column)
                sqlite3_bind_value(insert.get(), column + 1, sqlite3_column_value(row, column));
            written = sqlite3_step(insert.get()) == SQLITE_DONE;
            sqlite3_reset(insert.get());
            rows += written ? 1 : 0;
            return written;
        },
        error, &damaged);
    if (!read)
        return !written && failed(error);
    if (damaged)
        noteLoss(table, rows);
    return true;
}

// How many rows of the table damage kept from the rebuild, as its indexes
// count them; only that some were when none can tell.
void DbMendRebuild::noteLoss(const DbMendSource::Table &table, qint64 rowsRead)
{
    const QString name = QString::fromUtf8(table.name).left(64);
    const qint64 counted = m_source.rowsCountedByAnIndex(table);
    if (counted == rowsRead)
        return;
    if (counted < rowsRead)
        m_losses << QStringLiteral("some rows of \"%1\" could not be read").arg(name);
    else
        m_losses << QStringLiteral("%1 %2 of \"%3\" could not be read")
                        .arg(counted - rowsRead)
                        .arg(counted - rowsRead == 1 ? QStringLiteral("row")
                                                     : QStringLiteral("rows"),
                             name);
}

bool DbMendRebuild::hasNewTable(const char *name)
{
    sqlite3_stmt *compiled = nullptr;
    sqlite3_prepare_v2(m_handle, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?",
                       -1, &compiled, nullptr);
    const Statement owned(compiled, sqlite3_finalize);
    if (!owned)
        return false;
    sqlite3_bind_text(compiled, 1, name, -1, SQLITE_STATIC);
    return sqlite3_step(compiled) == SQLITE_ROW;
}

bool DbMendRebuild::exec(const QByteArray &sql, QString *error)
{
    return sqlite3_exec(m_handle, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK
        || failed(error);
}

bool DbMendRebuild::setMaxPageCount(qint64 pages)
{
    const QByteArray setting = "PRAGMA max_page_count = " + QByteArray::number(pages);
    return sqlite3_exec(m_handle, setting.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

qint64 DbMendRebuild::pageCount()
{
    sqlite3_stmt *compiled = nullptr;
    sqlite3_prepare_v2(m_handle, "PRAGMA page_count", -1, &compiled, nullptr);
    const Statement owned(compiled, sqlite3_finalize);
    return owned && sqlite3_step(compiled) == SQLITE_ROW ? sqlite3_column_int64(compiled, 0) : -1;
}

bool DbMendRebuild::failed(QString *error) const
{
    *error = m_deadline.hasExpired()
        ? QStringLiteral("the rebuild took too long")
        : QStringLiteral("the rebuild failed: ") + QString::fromUtf8(sqlite3_errmsg(m_handle));
    return false;
}

int DbMendRebuild::authorize(void *self, int action, const char *first, const char *second,
                             const char *, const char *)
{
    auto *rebuild = static_cast<DbMendRebuild *>(self);
    if (rebuild->allows(action, first))
        return SQLITE_OK;
    if (rebuild->m_refusal.isEmpty())
        rebuild->m_refusal = QByteArray::number(action) + ' ' + QByteArray(first ? first : "") + ' '
            + QByteArray(second ? second : "");
    return SQLITE_DENY;
}

// What a statement may do, told by SQLite's authorizer as it is compiled: a
// definition defines, a row goes into an ordinary table. Nothing reads
// another table into a new one, changes the schema by hand, or sets
// anything.
bool DbMendRebuild::allows(int action, const char *first) const
{
    switch (action) {
    case SQLITE_INSERT:
        // Defining writes the schema.
        return m_step == Step::Row ? !isSchemaTable(first) : isSchemaTable(first);
    case SQLITE_UPDATE:
        return m_step != Step::Row && isSchemaTable(first);
    case SQLITE_READ:
    case SQLITE_FUNCTION:
        // A new index reads its table; a table's CHECK constraints, defaults
        // and generated columns read its own columns and call functions.
        return m_step != Step::Row;
    case SQLITE_CREATE_TABLE:
        return m_step == Step::Table;
    case SQLITE_CREATE_INDEX:
        // A PRIMARY KEY or UNIQUE constraint, and a table WITHOUT ROWID,
        // make their index as part of the table.
        return m_step == Step::Late
            || (m_step == Step::Table && first && qstrnicmp(first, "sqlite_autoindex_", 17) == 0);
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_REINDEX:
        return m_step == Step::Late;
    default:
        return false;
    }
}
