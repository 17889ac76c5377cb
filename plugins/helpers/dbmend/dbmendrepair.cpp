#include "dbmendrepair.h"

#include "core/dbintegrity.h"
#include "core/timeoutscale.h"
#include "platform.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QThread>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long a file still held by another process is waited for.
const int kUnusedWaitMs = 30000;
// How long the shell may take over one file.
const int kShellTimeoutMs = 600000;
// How long replaying the shell's text into the new file may take.
const int kReplayTimeoutMs = 600000;
// How long one integrity check may take.
const int kCheckTimeoutMs = 600000;
// How many virtual-machine steps pass between two looks at the replay's
// clock: small, so that a short but costly statement is stopped too.
const int kProgressSteps = 100;
// What the new file's rows may take beyond twice the text they are made
// from; every table and index defined gets its own pages on top.
const qint64 kSizeMarginBytes = qint64(64) * 1024 * 1024;
const int kPageSize = 4096;
// The most pages one table definition may make: its own and its automatic
// indexes' first pages.
const int kMaxPagesPerTable = 2048;
// The indexes, views and triggers kept until the rows are in.
const qint64 kMaxLateBytes = qint64(64) * 1024 * 1024;
const char *const kSideSuffixes[] = { "-journal", "-wal", "-shm" };

QString valueAfterColon(const QString &argument, const QString &key, bool *ok)
{
    *ok = argument.startsWith(key + QLatin1Char(':'));
    return *ok ? argument.mid(key.size() + 1) : QString();
}

bool copyInto(const QString &source, const QString &target)
{
    QFile::remove(target);
    return QFile::copy(source, target);
}

// Whether something of that name is there, a link included; its own kind in
// `regular` (a link is not followed).
bool existsAs(const QString &path, bool *regular)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    *regular = S_ISREG(info.st_mode);
    return true;
}

// The schema as SQLite reads it from the file, "|"-joined rows in order; the
// side files left out when `mainFileOnly` (SQLite reads an "immutable" file
// alone). False when it cannot be read.
bool readSchema(const QString &path, bool mainFileOnly, QStringList *schema)
{
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded()
        + (mainFileOnly ? "?immutable=1" : "?mode=ro");
    sqlite3 *handle = nullptr;
    const int opened = sqlite3_open_v2(uri.constData(), &handle,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> database(handle, sqlite3_close);
    if (opened != SQLITE_OK)
        return false;
    sqlite3_stmt *compiled = nullptr;
    if (sqlite3_prepare_v2(handle,
                           "SELECT type, name, tbl_name, sql FROM sqlite_master "
                           "ORDER BY type, name",
                           -1, &compiled, nullptr)
        != SQLITE_OK)
        return false;
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> owned(compiled, sqlite3_finalize);
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(compiled)) == SQLITE_ROW) {
        QStringList row;
        for (int column = 0; column < 4; ++column)
            row << QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(compiled, column)));
        schema->append(row.join(QLatin1Char('|')));
    }
    return result == SQLITE_DONE;
}

// Whether the file read through its -wal has other tables than the file
// alone (or either cannot be read).
bool logChangesTables(const QString &path)
{
    QStringList own, withLog;
    return !readSchema(path, true, &own) || !readSchema(path, false, &withLog) || own != withLog;
}

QString integrityConnectionName()
{
    return QStringLiteral("dbmend_check_%1").arg(quintptr(QThread::currentThreadId()));
}

DBIntegrity::Verdict integrityOf(const QString &path)
{
    DBIntegrity integrity(0, TimeoutScale::scaled(kCheckTimeoutMs));
    return integrity.check(path, integrityConnectionName());
}

// A rebuilt file is a repair only when it passes the check and holds tables:
// an empty file passes too, but replacing anything with it loses everything.
bool isUsableRebuild(const QString &path)
{
    if (integrityOf(path) != DBIntegrity::Intact)
        return false;
    bool hasTables = false;
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), integrityConnectionName());
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = "
                                           "'table'"),
                            db);
            hasTables = query.next() && query.value(0).toInt() > 0;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(integrityConnectionName());
    return hasTables;
}

// Waits for a started process; false (killed) past the bound.
bool finishedWithZero(QProcess &process, int timeoutMs)
{
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// True when the line starts a shell dot-command at a statement's start,
// where the sqlite3 shell would run it.
bool isShellCommand(const QByteArray &pending, const QByteArray &line)
{
    return pending.trimmed().isEmpty() && line.trimmed().startsWith('.');
}

// Cuts the shell's SQL text into single statements: at a ";" outside quotes
// and comments that completes one (a trigger's body holds several).
class StatementSplitter
{
public:
    // False for a shell dot-command at a statement's start.
    bool feed(const QByteArray &line, QList<QByteArray> *statements)
    {
        if (isShellCommand(m_pending, line))
            return false;
        for (const char c : line) {
            m_pending += c;
            if (m_lineComment) {
                m_lineComment = c != '\n';
            } else if (m_blockComment) {
                m_blockComment = !(c == '/' && m_pending.endsWith("*/"));
            } else if (m_quote) {
                if (c == m_quote)
                    m_quote = 0;
            } else if (c == '\'' || c == '"' || c == '`') {
                m_quote = c;
            } else if (c == '[') {
                m_quote = ']';
            } else if (c == '-' && m_pending.endsWith("--")) {
                m_lineComment = true;
            } else if (c == '*' && m_pending.endsWith("/*")) {
                m_blockComment = true;
            } else if (c == ';' && sqlite3_complete(m_pending.constData())) {
                statements->append(m_pending);
                m_pending.clear();
            }
        }
        return true;
    }
    // What is left: a comment, or a statement cut short.
    QByteArray rest() const { return m_pending; }

private:
    QByteArray m_pending;
    char m_quote = 0;
    bool m_lineComment = false;
    bool m_blockComment = false;
};

// What a statement of the shell's text is to a rebuild.
enum class StatementKind {
    Skipped, // the shell's own transaction and settings: never run
    Table, // a table's definition
    Row, // a row of a table
    Late, // an index, view or trigger: defined once every row is in
    Refused, // anything else
};

// The statement's first words, upper case, comments and quotes left out.
QList<QByteArray> leadingWords(const QByteArray &statement, int count)
{
    QList<QByteArray> words;
    QByteArray word;
    int i = 0;
    while (i < statement.size() && words.size() < count) {
        const char c = statement.at(i);
        if (statement.mid(i, 2) == "--") {
            const int end = statement.indexOf('\n', i);
            i = end < 0 ? statement.size() : end + 1;
        } else if (statement.mid(i, 2) == "/*") {
            const int end = statement.indexOf("*/", i + 2);
            i = end < 0 ? statement.size() : end + 2;
        } else if (QChar::isLetterOrNumber(uchar(c)) || c == '_') {
            word += char(QChar::toUpper(uchar(c)));
            ++i;
            continue;
        } else {
            ++i;
        }
        if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
        if (c == '"' || c == '\'' || c == '`' || c == '[' || c == '(')
            break; // a name or a list follows: the words that count are read
    }
    if (!word.isEmpty() && words.size() < count)
        words.append(word);
    return words;
}

StatementKind kindOf(const QByteArray &statement)
{
    QList<QByteArray> words = leadingWords(statement, 4);
    if (words.isEmpty())
        return StatementKind::Skipped; // a comment only
    const QByteArray first = words.takeFirst();
    if (first == "PRAGMA" || first == "BEGIN" || first == "COMMIT" || first == "END")
        return StatementKind::Skipped;
    // The planner's statistics (a dump makes their table with ANALYZE) are
    // left out: the next ANALYZE gathers them again.
    if (first == "ANALYZE"
        || (first == "INSERT" && words.value(0) == "INTO"
            && words.value(1).startsWith("SQLITE_STAT")))
        return StatementKind::Skipped;
    // A dump empties the counters of AUTOINCREMENT before it writes them: in
    // the new file they are empty already.
    if (first == "DELETE") {
        QByteArray plain = statement.simplified().toLower();
        plain.replace('"', QByteArray());
        if (plain == "delete from sqlite_sequence;")
            return StatementKind::Skipped;
    }
    if (first == "INSERT")
        return StatementKind::Row;
    if (first != "CREATE" || words.isEmpty())
        return StatementKind::Refused;
    if (words.first() == "UNIQUE")
        words.removeFirst();
    const QByteArray what = words.value(0);
    if (what == "TABLE")
        return StatementKind::Table;
    if (what == "INDEX" || what == "VIEW" || what == "TRIGGER")
        return StatementKind::Late;
    return StatementKind::Refused; // temporary or virtual tables among them
}

// Whether the statement is one schema entry's own: a CREATE of a table,
// index, view or trigger, alone.
bool isSingleDefinition(const QByteArray &text)
{
    StatementSplitter splitter;
    QList<QByteArray> statements;
    if (!splitter.feed(text + ";\n", &statements) || statements.size() != 1
        || !splitter.rest().trimmed().isEmpty())
        return false;
    const StatementKind kind = kindOf(statements.first());
    return kind == StatementKind::Table || kind == StatementKind::Late;
}

// The shell writes each schema entry's text as it stands, followed by ";":
// an entry holding more than one statement would put the rest into the
// rebuild script as statements of their own, rows among them. SQLite itself
// never writes such an entry, so a file holding one is not rebuilt. The
// entries are read as the shell reads them for its text: with
// writable_schema on (an entry SQLite cannot parse is read too), in the
// order of their rows and, past a damaged page, from the end backwards.
bool schemaEntriesAreSingleStatements(const QString &path, QString *error)
{
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?mode=ro";
    sqlite3 *handle = nullptr;
    const int opened = sqlite3_open_v2(uri.constData(), &handle,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> database(handle, sqlite3_close);
    if (opened != SQLITE_OK
        || sqlite3_exec(handle, "PRAGMA writable_schema = ON", nullptr, nullptr, nullptr)
            != SQLITE_OK) {
        *error = QStringLiteral("its schema cannot be read");
        return false;
    }
    int entries = 0;
    const auto readEntries = [&](const char *select) {
        sqlite3_stmt *compiled = nullptr;
        if (sqlite3_prepare_v2(handle, select, -1, &compiled, nullptr) != SQLITE_OK)
            return false;
        std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> owned(compiled,
                                                                          sqlite3_finalize);
        int result = SQLITE_ROW;
        while ((result = sqlite3_step(compiled)) == SQLITE_ROW) {
            ++entries;
            if (sqlite3_column_type(compiled, 1) == SQLITE_NULL)
                continue; // an automatic index: no text
            const QByteArray text(reinterpret_cast<const char *>(sqlite3_column_text(compiled, 1)),
                                  sqlite3_column_bytes(compiled, 1));
            if (!isSingleDefinition(text)) {
                *error = QStringLiteral("its schema entry \"%1\" holds more than one statement "
                                        "or no definition")
                             .arg(QString::fromUtf8(reinterpret_cast<const char *>(
                                                        sqlite3_column_text(compiled, 0)))
                                      .left(64));
                return false;
            }
        }
        return result == SQLITE_DONE;
    };
    if (!readEntries("SELECT name, sql FROM sqlite_master")) {
        if (!error->isEmpty())
            return false;
        if (!readEntries("SELECT name, sql FROM sqlite_master ORDER BY rowid DESC")
            && !error->isEmpty())
            return false;
    }
    if (entries == 0) {
        *error = QStringLiteral("its schema cannot be read");
        return false;
    }
    return true;
}

bool isSchemaTable(const char *name)
{
    return name
        && (qstricmp(name, "sqlite_master") == 0 || qstricmp(name, "sqlite_schema") == 0
            || qstricmp(name, "sqlite_temp_master") == 0
            || qstricmp(name, "sqlite_temp_schema") == 0);
}

// What a replayed statement may do, told by SQLite's authorizer as the
// statement is compiled: a definition defines, a row inserts literal values
// into a table. Nothing reads another table into a new one, calls a function
// that makes data, changes the schema by hand, or sets anything.
struct ReplayGuard
{
    StatementKind kind = StatementKind::Refused;
    QByteArray refusal;

    bool allows(int action, const char *first, const char *second) const
    {
        switch (action) {
        case SQLITE_INSERT:
            // Defining writes the schema; a row goes into an ordinary table.
            return kind == StatementKind::Row ? !isSchemaTable(first) : isSchemaTable(first);
        case SQLITE_UPDATE:
            return kind != StatementKind::Row && isSchemaTable(first);
        case SQLITE_READ:
            // A new index reads its table; a table's CHECK constraints and
            // generated columns read its own columns.
            return kind == StatementKind::Late || kind == StatementKind::Table;
        case SQLITE_CREATE_TABLE:
            return kind == StatementKind::Table;
        case SQLITE_CREATE_INDEX:
            // A PRIMARY KEY or UNIQUE constraint, and a table WITHOUT ROWID,
            // make their index as part of the table.
            return kind == StatementKind::Late
                || (kind == StatementKind::Table && first
                    && qstrnicmp(first, "sqlite_autoindex_", 17) == 0);
        case SQLITE_CREATE_VIEW:
        case SQLITE_CREATE_TRIGGER:
        case SQLITE_REINDEX:
            return kind == StatementKind::Late;
        case SQLITE_FUNCTION:
            // The dump writes texts with line breaks as replace(..., char(10));
            // an index on an expression and a table's constraints name
            // functions too. What they cost is bounded by the replay's clock,
            // the value length and the heap limit.
            return kind == StatementKind::Late || kind == StatementKind::Table
                || (kind == StatementKind::Row
                    && (qstricmp(second, "replace") == 0 || qstricmp(second, "char") == 0
                        || qstricmp(second, "unistr") == 0));
        default:
            return false;
        }
    }
};

int authorizeReplay(void *context, int action, const char *first, const char *second,
                    const char *, const char *)
{
    auto *guard = static_cast<ReplayGuard *>(context);
    if (guard->allows(action, first, second))
        return SQLITE_OK;
    if (guard->refusal.isEmpty())
        guard->refusal = QByteArray::number(action) + ' ' + QByteArray(first ? first : "")
            + ' ' + QByteArray(second ? second : "");
    return SQLITE_DENY;
}

// How long a replay may take, checked between statements and between
// SQLite's steps.
struct ReplayClock
{
    QElapsedTimer timer;
    qint64 boundMs = 0;

    bool overTime() const { return timer.elapsed() > boundMs; }
};

int replayOverTime(void *context)
{
    return static_cast<const ReplayClock *>(context)->overTime() ? 1 : 0;
}

// The new file's page count, or -1.
qint64 pageCountOf(sqlite3 *handle)
{
    sqlite3_stmt *compiled = nullptr;
    if (sqlite3_prepare_v2(handle, "PRAGMA page_count", -1, &compiled, nullptr) != SQLITE_OK)
        return -1;
    std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> owned(compiled, sqlite3_finalize);
    return sqlite3_step(compiled) == SQLITE_ROW ? sqlite3_column_int64(compiled, 0) : -1;
}

bool setMaxPageCount(sqlite3 *handle, qint64 pages)
{
    const QByteArray setting = "PRAGMA max_page_count = " + QByteArray::number(pages);
    return sqlite3_exec(handle, setting.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Replays the shell's SQL text into a new file through SQLite itself, as a
// rebuild needs it and nothing more: table definitions and their rows as
// they come, then the indexes, views and triggers, so that no trigger fires
// on a replayed row. The shell's transaction and settings (PRAGMA) are left
// out; any other statement, a shell dot-command, a table made from a query,
// a row that is not literal values or a hand-made schema change refuses the
// whole rebuild. The replay is bounded in time (between statements and every
// few steps within one), in the length of any value, and in the new file's
// size: the rows may take twice the text and a margin, each definition the
// pages it makes; no statement can reach a second file (ATTACH and VACUUM
// INTO both need an attached slot) or load an extension.
bool applyScript(const QString &scriptPath, const QString &newPath, QString *error)
{
    QFile script(scriptPath);
    if (!script.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("the rebuild script could not be read");
        return false;
    }
    sqlite3 *handle = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(newPath).constData(), &handle,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> database(handle, sqlite3_close);
    if (opened != SQLITE_OK) {
        *error = QStringLiteral("the rebuilt file could not be made");
        return false;
    }
    sqlite3_limit(handle, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, DBIntegrity::kMaxValueBytes);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    const qint64 rowPages = (2 * script.size() + kSizeMarginBytes) / kPageSize + 1;
    qint64 definitionPages = 1; // the schema's own first page
    const QByteArray setup = "PRAGMA page_size = " + QByteArray::number(kPageSize) + "; BEGIN;";
    if (sqlite3_exec(handle, setup.constData(), nullptr, nullptr, nullptr) != SQLITE_OK
        || !setMaxPageCount(handle, rowPages + definitionPages)) {
        *error = QStringLiteral("the rebuilt file could not be made");
        return false;
    }
    ReplayClock clock;
    clock.boundMs = TimeoutScale::scaled(kReplayTimeoutMs);
    clock.timer.start();
    sqlite3_progress_handler(handle, kProgressSteps, replayOverTime, &clock);
    ReplayGuard guard;
    sqlite3_set_authorizer(handle, authorizeReplay, &guard);

    const auto overTime = [&]() {
        if (!clock.overTime())
            return false;
        *error = QStringLiteral("the rebuild took too long");
        return true;
    };
    // A table's definition may make as many pages as it needs (its own first
    // page and its automatic indexes'); an index, view or trigger one.
    const auto allowDefinition = [&](StatementKind kind, qint64 *pagesBefore) {
        sqlite3_set_authorizer(handle, nullptr, nullptr);
        *pagesBefore = pageCountOf(handle);
        const qint64 allowance = kind == StatementKind::Table ? kMaxPagesPerTable : 1;
        const bool set = *pagesBefore >= 0
            && setMaxPageCount(handle, rowPages + definitionPages + allowance);
        sqlite3_set_authorizer(handle, authorizeReplay, &guard);
        return set;
    };
    const auto countDefinition = [&](StatementKind kind, qint64 pagesBefore) {
        sqlite3_set_authorizer(handle, nullptr, nullptr);
        const qint64 pagesAfter = pageCountOf(handle);
        definitionPages += kind == StatementKind::Table ? qMax<qint64>(0, pagesAfter - pagesBefore)
                                                        : 1;
        const bool set = pagesAfter >= 0 && setMaxPageCount(handle, rowPages + definitionPages);
        sqlite3_set_authorizer(handle, authorizeReplay, &guard);
        return set;
    };
    const auto run = [&](const QByteArray &statement, StatementKind kind) {
        if (overTime())
            return false;
        guard.kind = kind;
        guard.refusal.clear();
        const bool defines = kind == StatementKind::Table || kind == StatementKind::Late;
        qint64 pagesBefore = 0;
        if (defines && !allowDefinition(kind, &pagesBefore)) {
            *error = QStringLiteral("the rebuild failed: ")
                + QString::fromUtf8(sqlite3_errmsg(handle));
            return false;
        }
        sqlite3_stmt *compiled = nullptr;
        const char *tail = nullptr;
        int result = sqlite3_prepare_v2(handle, statement.constData(), statement.size(),
                                        &compiled, &tail);
        std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> owned(compiled,
                                                                          sqlite3_finalize);
        if (result == SQLITE_OK && tail && sqlite3_complete(tail)) {
            *error = QStringLiteral("the rebuild script holds two statements in one");
            return false;
        }
        if (result == SQLITE_OK && compiled) {
            do {
                result = sqlite3_step(compiled);
            } while (result == SQLITE_ROW);
        }
        if (result == SQLITE_OK || result == SQLITE_DONE) {
            if (defines && !countDefinition(kind, pagesBefore)) {
                *error = QStringLiteral("the rebuild failed: ")
                    + QString::fromUtf8(sqlite3_errmsg(handle));
                return false;
            }
            return true;
        }
        if (!guard.refusal.isEmpty())
            *error = QStringLiteral("the rebuild script holds a statement a rebuild does not "
                                    "need (%1)")
                         .arg(QString::fromUtf8(guard.refusal));
        else if (!overTime())
            *error = QStringLiteral("the rebuild failed: ")
                + QString::fromUtf8(sqlite3_errmsg(handle));
        return false;
    };
    const auto runKind = [&](const QByteArray &statement, QList<QByteArray> *late,
                             qint64 *lateBytes) {
        const StatementKind kind = kindOf(statement);
        switch (kind) {
        case StatementKind::Skipped:
            return true;
        case StatementKind::Late:
            *lateBytes += statement.size();
            if (*lateBytes > kMaxLateBytes) {
                *error = QStringLiteral("the rebuild script's definitions are too long");
                return false;
            }
            late->append(statement);
            return true;
        case StatementKind::Refused:
            *error = QStringLiteral("the rebuild script holds a statement a rebuild does not "
                                    "need");
            return false;
        default:
            return run(statement, kind);
        }
    };

    StatementSplitter splitter;
    QList<QByteArray> late;
    qint64 lateBytes = 0;
    while (!script.atEnd()) {
        if (overTime())
            return false;
        QList<QByteArray> statements;
        if (!splitter.feed(script.readLine(), &statements)) {
            *error = QStringLiteral("the rebuild script holds a shell command");
            return false;
        }
        for (const QByteArray &statement : qAsConst(statements))
            if (!runKind(statement, &late, &lateBytes))
                return false;
    }
    if (script.error() != QFileDevice::NoError) {
        *error = QStringLiteral("the rebuild script could not be read");
        return false;
    }
    // What is left is a comment, or a statement cut short, which fails.
    if (!splitter.rest().trimmed().isEmpty() && !runKind(splitter.rest(), &late, &lateBytes))
        return false;
    for (const QByteArray &statement : qAsConst(late))
        if (!run(statement, StatementKind::Late))
            return false;
    sqlite3_set_authorizer(handle, nullptr, nullptr);
    if (sqlite3_exec(handle, "COMMIT;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *error = QStringLiteral("the rebuild failed: ") + QString::fromUtf8(sqlite3_errmsg(handle));
        return false;
    }
    return true;
}

} // namespace

bool DbMendRepair::parseArguments(const QStringList &arguments, QString *error)
{
    const QStringList keys { QStringLiteral("datapath"), QStringLiteral("agentDataPath"),
                             QStringLiteral("repariType"), QStringLiteral("environment") };
    if (arguments.size() != keys.size()) {
        *error = QStringLiteral("expected the four arguments datapath:, agentDataPath:, "
                                "repariType:, environment:");
        return false;
    }
    QStringList values;
    for (int i = 0; i < keys.size(); ++i) {
        bool ok = false;
        values << valueAfterColon(arguments.at(i), keys.at(i), &ok);
        if (!ok) {
            *error = QStringLiteral("argument %1 is not \"%2:\"").arg(i + 1).arg(keys.at(i));
            return false;
        }
    }
    bool numeric = false;
    m_repairType = values.at(2).toInt(&numeric);
    if (!numeric || m_repairType < 1 || m_repairType > 5) {
        *error = QStringLiteral("repariType must be 1 to 5");
        return false;
    }
    if (!QStringList { "PRD", "SIT", "PRE", "PREXG" }.contains(values.at(3))) {
        *error = QStringLiteral("unknown environment");
        return false;
    }
    m_dataPath = values.at(0);
    m_agentDataPath = values.at(1);
    if (QDir::isRelativePath(m_dataPath) || !QFileInfo(m_dataPath).isDir()) {
        *error = QStringLiteral("datapath is not an absolute folder");
        return false;
    }
    if (!m_agentDataPath.isEmpty()
        && (QDir::isRelativePath(m_agentDataPath) || !QFileInfo(m_agentDataPath).isDir())) {
        *error = QStringLiteral("agentDataPath is not an absolute folder");
        return false;
    }
    m_sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (m_sqlite3.isEmpty()) {
        *error = QStringLiteral("the sqlite3 shell is not installed");
        return false;
    }
    return true;
}

QStringList DbMendRepair::filesToCheck() const
{
    const QString basic = QFileInfo(m_dataPath + QStringLiteral("/basicInfo.db")).absoluteFilePath();
    const QString messages
        = QFileInfo(m_dataPath + QStringLiteral("/localDataNew.db")).absoluteFilePath();
    const QString agent = m_agentDataPath.isEmpty()
        ? QString()
        : QFileInfo(m_agentDataPath + QStringLiteral("/agentDataNew.db")).absoluteFilePath();
    QStringList files;
    switch (m_repairType) {
    case 1:
        files << basic;
        break;
    case 2:
        files << messages;
        break;
    case 3:
        files << agent;
        break;
    case 4:
        files << basic << messages;
        break;
    default:
        files << basic << messages << agent;
        break;
    }
    files.removeAll(QString());
    return files;
}

bool DbMendRepair::run(QStringList *report)
{
    bool allSound = true;
    for (const QString &path : filesToCheck()) {
        QString outcome;
        allSound = repairFile(path, &outcome) && allSound;
        report->append(path + QStringLiteral(": ") + outcome);
    }
    return allSound;
}

bool DbMendRepair::repairFile(const QString &path, QString *outcome)
{
    if (!QFileInfo::exists(path)) {
        *outcome = QStringLiteral("not there, nothing to do");
        return true;
    }
    if (!QFileInfo(path).isFile()) {
        *outcome = QStringLiteral("not a regular file, left as it is");
        return false;
    }
    // A side file that is a pipe or a device would be waited on for ever by
    // SQLite's check and by the copy: only regular ones are read.
    bool hasWal = false;
    for (const char *suffix : kSideSuffixes) {
        bool regular = false;
        if (!existsAs(path + QLatin1String(suffix), &regular))
            continue;
        if (!regular) {
            *outcome = QStringLiteral("its %1 file is not a regular file, left as it is")
                           .arg(QLatin1String(suffix));
            return false;
        }
        hasWal = hasWal || QLatin1String(suffix) == QLatin1String("-wal");
    }
    if (!waitUntilUnused(path)) {
        *outcome = QStringLiteral("still in use by another process, left as it is");
        return false;
    }
    // A write-ahead log names no database: one left beside the file by
    // another database is read as this file's latest pages. What can be seen
    // is whether the log changes the file's tables; such a log is never taken
    // as the file's own (a log of its own that still holds a schema change is
    // told the same way).
    const bool hasLog = hasWal && QFileInfo(path + QStringLiteral("-wal")).size() > 0;
    const DBIntegrity::Verdict verdict = integrityOf(path);
    if (verdict == DBIntegrity::Intact) {
        // A file that passes the check only as that other database is not
        // called sound, and is left alone.
        if (hasLog && logChangesTables(path)) {
            *outcome = QStringLiteral("its -wal file changes its tables and may be another "
                                      "database's, left as it is");
            return false;
        }
        *outcome = QStringLiteral("sound, left as it is");
        return true;
    }
    if (verdict == DBIntegrity::Unfinished) {
        *outcome = QStringLiteral("its check did not finish within its bounds, left as it is");
        return false;
    }
    // The work happens beside the file, so that the final rename stays on one
    // file system; the folder goes with everything in it.
    QTemporaryDir work(QFileInfo(path).absolutePath() + QStringLiteral("/.dbmend-XXXXXX"));
    if (!work.isValid()) {
        *outcome = QStringLiteral("no temporary folder, left as it is");
        return false;
    }
    const QString name = QFileInfo(path).fileName();
    const QString copy = work.path() + QLatin1Char('/') + name;
    bool copied = copyInto(path, copy);
    for (const char *suffix : kSideSuffixes) {
        const QString side = path + QLatin1String(suffix);
        bool regular = false;
        if (copied && existsAs(side, &regular))
            copied = regular && copyInto(side, copy + QLatin1String(suffix));
    }
    if (!copied) {
        *outcome = QStringLiteral("could not be copied, left as it is");
        return false;
    }
    // The rebuild reads the copy alone then; the log stays with the damaged
    // file's other side files.
    QString logNote;
    if (hasLog && logChangesTables(copy)) {
        QFile::remove(copy + QStringLiteral("-wal"));
        QFile::remove(copy + QStringLiteral("-shm"));
        logNote = QStringLiteral("; its -wal file changes its tables and may be another "
                                 "database's: left out and kept with the damaged copy");
    }
    const QString rebuilt = work.path() + QStringLiteral("/rebuilt.db");
    QString error;
    if (!schemaEntriesAreSingleStatements(copy, &error) || !rebuild(copy, rebuilt, &error)
        || !replaceWithRebuilt(path, rebuilt, &error)) {
        *outcome = error + QStringLiteral(", left as it is");
        return false;
    }
    *outcome = QStringLiteral("repaired") + logNote;
    return true;
}

bool DbMendRepair::waitUntilUnused(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    const int bound = TimeoutScale::scaled(kUnusedWaitMs);
    forever {
        bool used = false;
        for (const QString &file : { path, path + QStringLiteral("-journal"),
                                     path + QStringLiteral("-wal") })
            used = used || !Platform::processesHoldingFile(file).isEmpty();
        if (!used)
            return true;
        if (timer.elapsed() > bound)
            return false;
        QThread::msleep(100);
    }
}

bool DbMendRepair::rebuild(const QString &copyPath, const QString &newPath, QString *error)
{
    if (runRecover(copyPath, newPath, error) && isUsableRebuild(newPath))
        return true;
    // A shell built without the page reader cannot recover; what .dump can
    // still read is the next best thing, accepted on the same terms.
    QFile::remove(newPath);
    error->clear();
    if (runDump(copyPath, newPath, error) && isUsableRebuild(newPath))
        return true;
    if (error->isEmpty())
        *error = QStringLiteral("nothing sound could be rebuilt");
    return false;
}

bool DbMendRepair::runShell(const QString &copyPath, const QString &command,
                            const QString &scriptPath, QString *error)
{
    QProcess reader;
    reader.setProgram(m_sqlite3);
    reader.setArguments({ QStringLiteral("-batch"), copyPath, command });
    reader.setStandardOutputFile(scriptPath);
    reader.start();
    if (!reader.waitForStarted()) {
        *error = QStringLiteral("the sqlite3 shell did not start");
        return false;
    }
    if (!finishedWithZero(reader, TimeoutScale::scaled(kShellTimeoutMs))) {
        *error = QStringLiteral("the shell could not read it");
        return false;
    }
    return true;
}

bool DbMendRepair::runRecover(const QString &copyPath, const QString &newPath, QString *error)
{
    const QString script = newPath + QStringLiteral(".sql");
    if (!runShell(copyPath, QStringLiteral(".recover"), script, error)) {
        *error = QStringLiteral("the shell could not recover it");
        return false;
    }
    const bool applied = applyScript(script, newPath, error);
    QFile::remove(script);
    return applied;
}

bool DbMendRepair::runDump(const QString &copyPath, const QString &newPath, QString *error)
{
    const QString script = newPath + QStringLiteral(".sql");
    if (!runShell(copyPath, QStringLiteral(".dump"), script, error))
        return false;
    // A dump that met damage ends by rolling back what it read; keep it.
    QFile file(script);
    if (!file.open(QIODevice::ReadWrite)) {
        *error = QStringLiteral("the dump could not be read");
        return false;
    }
    const QByteArray rollback("ROLLBACK; -- due to errors\n");
    if (file.size() >= rollback.size()) {
        file.seek(file.size() - rollback.size());
        if (file.read(rollback.size()) == rollback) {
            file.resize(file.size() - rollback.size());
            file.seek(file.size());
            file.write("COMMIT;\n");
        }
    }
    file.close();
    const bool applied = applyScript(script, newPath, error);
    QFile::remove(script);
    return applied;
}

bool DbMendRepair::replaceWithRebuilt(const QString &path, const QString &newPath, QString *error)
{
    struct stat original {};
    if (::stat(QFile::encodeName(path).constData(), &original) != 0
        || ::chmod(QFile::encodeName(newPath).constData(), original.st_mode & 07777) != 0) {
        *error = QStringLiteral("the file's mode could not be kept");
        return false;
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    QString damaged = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 1; QFileInfo::exists(damaged); ++n)
        damaged = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);

    // Hard links: the damaged file and its side files stay as they are under
    // the new names, and the original names keep them until the rename.
    QStringList linked;
    const auto undoLinks = [&linked]() {
        for (const QString &link : qAsConst(linked))
            QFile::remove(link);
    };
    QStringList sideFiles;
    bool ok = ::link(QFile::encodeName(path).constData(), QFile::encodeName(damaged).constData())
        == 0;
    if (ok)
        linked << damaged;
    for (const char *suffix : kSideSuffixes) {
        const QString side = path + QLatin1String(suffix);
        if (!ok || !QFileInfo::exists(side))
            continue;
        const QString sideLink = damaged + QLatin1String(suffix);
        ok = ::link(QFile::encodeName(side).constData(), QFile::encodeName(sideLink).constData())
            == 0;
        if (ok) {
            linked << sideLink;
            sideFiles << side;
        }
    }
    if (!ok) {
        undoLinks();
        *error = QStringLiteral("the damaged file could not be kept aside");
        return false;
    }
    // A journal beside the new file would be played back into it: the side
    // files go first (they are kept under the damaged name).
    for (const QString &side : qAsConst(sideFiles))
        QFile::remove(side);
    if (::rename(QFile::encodeName(newPath).constData(), QFile::encodeName(path).constData())
        != 0) {
        for (const QString &side : qAsConst(sideFiles)) {
            const QString kept = damaged + side.mid(path.size());
            ::link(QFile::encodeName(kept).constData(), QFile::encodeName(side).constData());
        }
        undoLinks();
        *error = QStringLiteral("the rebuilt file could not be put in place");
        return false;
    }
    return true;
}
