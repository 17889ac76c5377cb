/*
 * Checks, binds and runs SQL statements on a connection and sorts their failures. run() wraps
 * exec(), which asks the connection's batch whether it still takes work, goes through prepare()
 * with its open and thread checks, binds the values through bindable() and hands a failure to
 * noteFailure(). The quoting and LIKE helpers build the parts of a statement that are not fixed
 * text, while writtenTable() and readTable() go the other way and pull a table name out of
 * finished SQL. The error tests work on SQLite's result codes, and notOpenError() builds errors
 * that fit them.
 */
#include "core/dbsql.h"

#include "core/dbbatch.h"
#include "core/dbconnectpool.h"
#include "core/dbstatementfailure.h"
#include "log/clogmanger.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QThread>

#include <sqlite3.h>

namespace {

constexpr int kSqliteConstraint = 19;

// The name `pattern` captures first in `sql`, without its quotes.
QString tableNamed(const QRegularExpression &pattern, const QString &sql)
{
    const QRegularExpressionMatch match = pattern.match(sql);
    if (!match.hasMatch())
        return QString();
    QString table = match.captured(1);
    // The outer quotes go first, then each doubled quote becomes one: the captured text "a""b"
    // yields a"b.
    if (table.startsWith(QLatin1Char('"')))
        table = table.mid(1, table.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    return table;
}

} // namespace

bool DBSql::acceptsStatements(const QSqlDriver *driver)
{
    if (!driver || !driver->isOpen())
        return false;
    // SQLite connections are not shared between threads: each thread has its
    // own (the pool's rule), and a statement on another thread's is refused.
    if (driver->thread() != QThread::currentThread()) {
        IMLOG_ERROR << "DBSql: statement refused: the connection belongs to another thread";
        return false;
    }
    return true;
}

bool DBSql::prepare(QSqlQuery &query, const QString &sql)
{
    // The check comes first, so a null, closed or foreign-thread driver is not asked to prepare
    // anything.
    return acceptsStatements(query.driver()) && query.prepare(sql);
}

bool DBSql::exec(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    // This runs before the refusal test, so the batch code is told of a statement even when that
    // statement is then refused.
    DBBatch::noteWrite(query.driver(), sql);
    // A failed batch runs nothing more: after a full disk SQLite may have
    // ended its transaction, and each later statement would commit alone.
    if (DBBatch::refuses(query.driver()))
        return false;
    // A statement outside every transaction is a write of its own: its
    // failure is nobody's batch's to report.
    const bool alone = !DBStatementFailure::inTransaction(query.driver());
    if (!prepare(query, sql)) {
        // A closed connection gets an error built here, since the query itself could not name the
        // file.
        const bool open = query.driver() && query.driver()->isOpen();
        noteFailure(query.driver(), sql, open ? query.lastError() : notOpenError(query.driver()),
                    alone);
        return false;
    }
    // Values bind by position, so their order must be that of the "?" marks in the text.
    for (const QVariant &value : values)
        query.addBindValue(bindable(value));
    if (query.exec())
        return true;
    // The `alone` flag was taken before the statement ran. SQLite can end a transaction by itself
    // on some errors, so asking now could make a statement of a transaction look like a single
    // one.
    noteFailure(query.driver(), sql, query.lastError(), alone);
    return false;
}

void DBSql::noteFailure(const QSqlDriver *driver, const QString &sql, const QSqlError &error,
                        bool alone)
{
    // The batch hears of the failure first, because the refuses() call below has to see the state
    // this failure leaves behind.
    DBBatch::noteFailure(driver, sql, error);
    // A batch open on the connection (with or without a transaction) has
    // taken the failure and reports it as a whole.
    DBStatementFailure::note(driver, sql, error, alone && !DBBatch::refuses(driver));
}

DBSql::Result DBSql::run(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    Result result;
    // No query is created on a closed connection. This branch repeats the reporting that exec()
    // would do, so the failure is noted once on either path.
    if (!db.isOpen()) {
        DBBatch::noteWrite(db.driver(), sql);
        result.error = notOpenError(db.driver());
        noteFailure(db.driver(), sql, result.error, !DBStatementFailure::inTransaction(db.driver()));
        return result;
    }
    // exec() would refuse as well, but without running anything its query would hold no error to
    // return. The caller gets an explicit TransactionError instead, and noteFailure() is not
    // called again for the batch.
    if (DBBatch::refuses(db.driver())) {
        DBBatch::noteWrite(db.driver(), sql);
        result.error = QSqlError(QStringLiteral("not run: its batch failed before"), QString(),
                                 QSqlError::TransactionError);
        return result;
    }
    QSqlQuery query(db);
    result.ok = exec(query, sql, values);
    if (!result.ok)
        result.error = query.lastError();
    return result;
}

QString DBSql::inPlaceholders(int count)
{
    // The loop starts at 1 because the first mark is already there: a count of 3 adds two more and
    // gives "?,?,?", while 0 gives a single "?".
    QString text = QStringLiteral("?");
    for (int i = 1; i < count; ++i)
        text += QStringLiteral(",?");
    return text;
}

QString DBSql::identifierText(const QString &name)
{
    QString text;
    const int size = name.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = name.at(i);
        // A high surrogate directly followed by a low one is a single valid character. The bound
        // check keeps a high surrogate at the very end from reading past the text.
        const bool pair = c.isHighSurrogate() && i + 1 < size && name.at(i + 1).isLowSurrogate();
        if (pair) {
            text += c;
            // The increment consumes the low half, which would otherwise be taken for a lone
            // surrogate in the next round.
            text += name.at(++i);
        } else if (c.isSurrogate() || c.isNull()) {
            text += QStringLiteral("\\u")
                + QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'));
        } else {
            text += c;
        }
    }
    return text;
}

bool DBSql::hasLoneSurrogate(const QString &text)
{
    const int size = text.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        // Skipping the low half of a valid pair leaves only unpaired halves for the test below.
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

QVariant DBSql::bindable(const QVariant &value)
{
    // Only a variant holding a QString is examined; other types, byte arrays included, pass
    // through untouched.
    if (value.userType() != QMetaType::QString)
        return value;
    const QString &text = *static_cast<const QString *>(value.constData());
    if (!hasLoneSurrogate(text))
        return value;
    // The original is left alone and a copy is mended. One unit replaces one unit, so the length
    // read below stays right throughout the loop.
    QString valid = text;
    const int size = valid.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = valid.at(i);
        if (c.isHighSurrogate() && i + 1 < size && valid.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            valid[i] = QChar::ReplacementCharacter;
    }
    return valid;
}

QString DBSql::quoteIdentifier(const QString &name)
{
    // Replacing lone surrogates and NULs comes before the doubling of quotes, so no quote can be
    // swallowed by the character in front of it.
    QString quoted = identifierText(name);
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString DBSql::quoteIdentifierList(const QStringList &names)
{
    QStringList quoted;
    quoted.reserve(names.size());
    for (const QString &name : names)
        quoted.append(quoteIdentifier(name));
    return quoted.join(QLatin1String(", "));
}

QString DBSql::escapeLike(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (const QChar c : text) {
        // The escape character has to be escaped too, or a "!" in the text would change the
        // meaning of what follows it: "5%!" becomes "5!%!!".
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('!');
        escaped += c;
    }
    return escaped;
}

QString DBSql::likeContains(const QString &text)
{
    // The outer wildcards are added after escaping and so stay active: "a_b" gives "%a!_b%".
    return QLatin1Char('%') + escapeLike(text) + QLatin1Char('%');
}

QString DBSql::writtenTable(const QString &sql)
{
    // Compiled once and kept for later calls. The match is anchored at the start, and the name is
    // either a quoted identifier or a run up to a space or "(", so "UPDATE t SET x = 1" gives t.
    static const QRegularExpression pattern(
        QStringLiteral(
            R"re(^\s*(?:INSERT\s+(?:OR\s+\w+\s+)?INTO|REPLACE\s+INTO|UPDATE|DELETE\s+FROM)re"
            R"re(|CREATE\s+TABLE(?:\s+IF\s+NOT\s+EXISTS)?|ALTER\s+TABLE))re"
            R"re(\s+("(?:[^"]|"")*"|[^\s(]+))re"),
        QRegularExpression::CaseInsensitiveOption);
    return tableNamed(pattern, sql);
}

QString DBSql::readTable(const QString &sql)
{
    // The lazy match stops at the first FROM followed by a name, even one inside a subquery, and
    // the dot option lets it cross line breaks.
    static const QRegularExpression pattern(
        QStringLiteral(R"re(^\s*SELECT\b.*?\bFROM\s+("(?:[^"]|"")*"|[^\s(),;]+))re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return tableNamed(pattern, sql);
}

sqlite3 *DBSql::nativeHandle(const QSqlDriver *driver)
{
    const QVariant handle = driver && driver->isOpen() ? driver->handle() : QVariant();
    // The variant's type name is compared before the cast below, which would misread the handle of
    // any other driver. The pointer belongs to the connection and must not be used once that
    // closes.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

int DBSql::bindOnHandle(sqlite3_stmt *statement, int index, const QVariant &value)
{
    // Null is tested before the type, since a null QString or integer variant would otherwise bind
    // as empty text or 0.
    if (value.isNull())
        return sqlite3_bind_null(statement, index);
    switch (value.userType()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        // SQLite integers are signed with 64 bits, so a value above the signed maximum keeps its
        // bits but reads back negative: 18446744073709551615 becomes -1.
        return sqlite3_bind_int64(statement, index, qint64(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, index, value.toDouble());
    default: {
        const QString text = bindable(value).toString();
        // The length is in bytes, two for each UTF-16 unit, so "abc" passes 6. SQLITE_TRANSIENT
        // makes SQLite take its own copy, which it needs because `text` is gone when this block
        // ends.
        return sqlite3_bind_text16(statement, index, text.utf16(), int(text.size()) * 2,
                                   SQLITE_TRANSIENT);
    }
    }
}

bool DBSql::isStorageError(const QSqlError &error)
{
    if (error.type() == QSqlError::NoError)
        return false;
    // A connection that is not open ("database not open", Qt's "Driver not
    // loaded"): the file is closed or missing. Qt gives SQLite's own errors
    // of a step (a constraint too) the same type, with SQLite's code.
    if (error.type() == QSqlError::ConnectionError && error.nativeErrorCode().isEmpty())
        return true;
    bool numeric = false;
    // The low byte is the primary code, so an extended I/O error such as 778 is judged as 10. An
    // empty or non-numeric code leaves `numeric` false and is not counted as a storage error.
    const int code = error.nativeErrorCode().toInt(&numeric) & 0xff;
    if (!numeric)
        return false;
    switch (code) {
    case 5: // BUSY
    case 6: // LOCKED
    case 7: // NOMEM
    case 8: // READONLY
    case 9: // INTERRUPT
    case 10: // IOERR
    case 11: // CORRUPT
    case 13: // FULL
    case 14: // CANTOPEN
    case 15: // PROTOCOL
    case 26: // NOTADB
        return true;
    default:
        return false;
    }
}

QSqlError DBSql::notOpenError(const QSqlDriver *driver)
{
    const QString path = DBConnectPool::unopenedFile(driver);
    const QString file = QFileInfo(path).fileName();
    // The path is tested for being empty first, since two empty paths would compare equal and
    // report a missing file that has no name. Code 14 sends this error through the CANTOPEN case
    // of isStorageError().
    if (!path.isEmpty() && path == DBConnectPool::missingFile())
        return QSqlError(QStringLiteral("database not open"),
                         QStringLiteral("unable to open database file: ") + file
                             + QStringLiteral(" is missing"),
                         QSqlError::ConnectionError, QStringLiteral("14"));
    // Without a native code, this error is recognised by the ConnectionError test in
    // isStorageError().
    return QSqlError(QStringLiteral("database not open"),
                     (file.isEmpty() ? QStringLiteral("the file") : file)
                         + QStringLiteral(" is not open"),
                     QSqlError::ConnectionError);
}

bool DBSql::isConstraintError(const QSqlError &error)
{
    if (error.type() == QSqlError::NoError)
        return false;
    bool numeric = false;
    // For example, a UNIQUE violation reported as 2067 has 19 in its low byte.
    const int code = error.nativeErrorCode().toInt(&numeric);
    // Extended result codes keep the primary code in their low byte.
    return numeric && (code & 0xff) == kSqliteConstraint;
}
