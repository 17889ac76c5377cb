#include "core/dbsql.h"

#include "core/dbbatch.h"
#include "log/clogmanger.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QThread>

namespace {

constexpr int kSqliteConstraint = 19;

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
    return acceptsStatements(query.driver()) && query.prepare(sql);
}

bool DBSql::exec(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    // A failed batch runs nothing more: after a full disk SQLite may have
    // ended its transaction, and each later statement would commit alone.
    if (DBBatch::refuses(query.driver()))
        return false;
    if (!prepare(query, sql)) {
        DBBatch::noteFailure(query.driver(), sql, query.lastError());
        return false;
    }
    for (const QVariant &value : values)
        query.addBindValue(bindable(value));
    if (query.exec())
        return true;
    DBBatch::noteFailure(query.driver(), sql, query.lastError());
    return false;
}

DBSql::Result DBSql::run(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    Result result;
    if (!db.isOpen()) {
        result.error
            = QSqlError(QStringLiteral("database not open"), QString(), QSqlError::ConnectionError);
        return result;
    }
    if (DBBatch::refuses(db.driver())) {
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
        const bool pair = c.isHighSurrogate() && i + 1 < size && name.at(i + 1).isLowSurrogate();
        if (pair) {
            text += c;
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

QVariant DBSql::bindable(const QVariant &value)
{
    if (value.userType() != QMetaType::QString)
        return value;
    const QString text = value.toString();
    const int size = text.size();
    int i = 0;
    for (; i < size; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            break;
    }
    if (i >= size)
        return value;
    QString valid = text;
    for (; i < size; ++i) {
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
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('!');
        escaped += c;
    }
    return escaped;
}

QString DBSql::likeContains(const QString &text)
{
    return QLatin1Char('%') + escapeLike(text) + QLatin1Char('%');
}

bool DBSql::isStorageError(const QSqlError &error)
{
    if (error.type() == QSqlError::NoError)
        return false;
    bool numeric = false;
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

bool DBSql::isConstraintError(const QSqlError &error)
{
    if (error.type() == QSqlError::NoError)
        return false;
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    // Extended result codes keep the primary code in their low byte.
    return numeric && (code & 0xff) == kSqliteConstraint;
}
