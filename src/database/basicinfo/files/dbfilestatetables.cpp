/*
 * Keeps display, transfer, video and receive states in four tables keyed by message or file id.
 * The owner supplies one function for the write connection and one for the read connection; they
 * are called at each use, so no connection is held between calls. Most statements pass through
 * write(), which logs failures, or readRow(), which reports a missing row and a failed query alike
 * as false. The display and file status saves look for the row first and turn into an update when
 * it exists.
 */
#include "basicinfo/files/dbfilestatetables.h"

#include "core/dbsql.h"
#include "log/clogmanger.h"

#include <QSqlQuery>

namespace {

const QString kFileStatusInsert = QStringLiteral(
    "INSERT INTO filestatuslocalinfo (fileid, downloadstatus, savetocloud, transmit) VALUES "
    "(?, ?, ?, ?)");

// A column name cannot be bound as a value, so the index selects a complete statement: 0
// `downloadstatus`, 1 `savetocloud`, 2 `transmit`.
QString fileStatusUpdate(int statusIndex)
{
    switch (statusIndex) {
    case 0:
        return QStringLiteral("UPDATE filestatuslocalinfo SET downloadstatus = ? WHERE fileid = ?");
    case 1:
        return QStringLiteral("UPDATE filestatuslocalinfo SET savetocloud = ? WHERE fileid = ?");
    case 2:
        return QStringLiteral("UPDATE filestatuslocalinfo SET transmit = ? WHERE fileid = ?");
    default:
        // Names no column: fails, as an unknown index must.
        return QStringLiteral("UPDATE filestatuslocalinfo SET  WHERE fileid = ?");
    }
}

QString fileStatusSelect(int statusIndex)
{
    switch (statusIndex) {
    case 0:
        return QStringLiteral("SELECT downloadstatus FROM filestatuslocalinfo WHERE fileid = ?");
    case 1:
        return QStringLiteral("SELECT savetocloud FROM filestatuslocalinfo WHERE fileid = ?");
    // Stands for index 2; fileStatus turns away anything outside 0 to 2 before it asks for a
    // statement.
    default:
        return QStringLiteral("SELECT transmit FROM filestatuslocalinfo WHERE fileid = ?");
    }
}

} // namespace

// Only stores the two functions; neither is called here. `hasVideoDuration` has to agree with the
// real `videoinfo` table, because it decides whether statements name the `videoDuration` column.
DBFileStateTables::DBFileStateTables(Connection writeConnection, Connection readConnection,
                                     bool hasVideoDuration, const LogTexts &logTexts)
    : m_writeConnection(writeConnection)
    , m_readConnection(readConnection)
    , m_hasVideoDuration(hasVideoDuration)
    , m_logTexts(logTexts)
{ }

DBFileStateTables::DBFileStateTables(Connection writeConnection, Connection readConnection,
                                     bool hasVideoDuration)
    : DBFileStateTables(writeConnection, readConnection, hasVideoDuration, LogTexts {})
{ }

bool DBFileStateTables::write(const QString &sql, const QVariantList &values,
                              const char *logText) const
{
    const DBSql::Result result = DBSql::run(m_writeConnection(), sql, values);
    // A null log text means the failure is not logged here, as with saveVideo; the returned bool
    // is then the only sign of it.
    if (!result.ok && logText)
        IMLOG_ERROR << QString::fromUtf8(logText) << result.error.text();
    return result.ok;
}

// Reads the first matching row. `first` and `second` may be null when a value is not wanted, and
// `columns` must tell how many columns the SELECT has, since the second is read only when it is
// above 1. On false neither target is touched.
bool DBFileStateTables::readRow(const QString &sql, const QString &key, int columns,
                                QString *first, QString *second) const
{
    QSqlQuery query(m_readConnection());
    if (!DBSql::exec(query, sql, { DBSql::nonNull(key) }) || !query.next())
        return false;
    if (first)
        *first = query.value(0).toString();
    if (second && columns > 1)
        *second = query.value(1).toString();
    return true;
}

// Answers 0 when the query fails, so hasDisplayStatus and hasFileStatus then say false, just as
// for an unknown id.
int DBFileStateTables::count(const QString &sql, const QString &key) const
{
    QString counted;
    return readRow(sql, key, 1, &counted, nullptr) ? counted.toInt() : 0;
}

bool DBFileStateTables::saveDisplayStatus(const QString &msgId, const QString &status) const
{
    // The count is read on the writer's own connection, where the write goes.
    QSqlQuery query(m_writeConnection());
    // If the count itself fails, `known` is false and the INSERT is tried.
    const bool known = DBSql::exec(query,
                                   QStringLiteral("SELECT COUNT(1) FROM filedisplayinfo WHERE "
                                                  "msgid = ?"),
                                   { DBSql::nonNull(msgId) })
        && query.next() && query.value(0).toInt() != 0;
    // Ends the SELECT before the same connection writes; otherwise it would stay active until
    // `query` is destroyed on return.
    query.finish();
    if (known)
        return updateDisplayStatus(msgId, status);
    return write(QStringLiteral("INSERT INTO filedisplayinfo (msgId, displaystatus) VALUES (?, ?)"),
                 { DBSql::nonNull(msgId), DBSql::nonNull(status) },
                 m_logTexts.saveDisplayStatus);
}

bool DBFileStateTables::updateDisplayStatus(const QString &msgId, const QString &status) const
{
    return write(QStringLiteral("UPDATE filedisplayinfo SET displaystatus = ? WHERE msgid = ?"),
                 { DBSql::nonNull(status), DBSql::nonNull(msgId) },
                 m_logTexts.updateDisplayStatus);
}

// The string stays empty when there is no row or the query fails; hasDisplayStatus tells a missing
// row from a stored empty status.
QString DBFileStateTables::displayStatus(const QString &msgId) const
{
    QString status;
    readRow(QStringLiteral("SELECT displaystatus FROM filedisplayinfo WHERE msgid = ?"), msgId, 1,
            &status, nullptr);
    return status;
}

bool DBFileStateTables::hasDisplayStatus(const QString &msgId) const
{
    return count(QStringLiteral("SELECT COUNT(1) FROM filedisplayinfo WHERE msgid = ?"), msgId)
        != 0;
}

bool DBFileStateTables::saveFileStatus(const QString &fileId, int statusIndex, int status) const
{
    QSqlQuery query(m_writeConnection());
    const bool known = DBSql::exec(query,
                                   QStringLiteral("SELECT COUNT(1) FROM filestatuslocalinfo "
                                                  "WHERE fileid = ?"),
                                   { DBSql::nonNull(fileId) })
        && query.next() && query.value(0).toInt() != 0;
    query.finish();
    if (known)
        return updateFileStatus(fileId, statusIndex, status);
    // A new row starts with "0" in all three states, and the requested one is then replaced. The
    // id sits at position 0, hence the + 1: index 1 with status 3 gives (id, "0", "3", "0").
    QVariantList values { DBSql::nonNull(fileId), QStringLiteral("0"), QStringLiteral("0"),
                          QStringLiteral("0") };
    // With an index outside 0 to 2 a new file still gets its row, with all states "0", whereas for
    // a known file the update fails.
    if (statusIndex >= 0 && statusIndex <= 2)
        values[statusIndex + 1] = QString::number(status);
    return write(kFileStatusInsert, values, m_logTexts.saveFileStatus);
}

bool DBFileStateTables::updateFileStatus(const QString &fileId, int statusIndex, int status) const
{
    // The statement for an unknown index has a single placeholder, so the value list shrinks to
    // the id to match it.
    return write(fileStatusUpdate(statusIndex),
                 statusIndex >= 0 && statusIndex <= 2
                     ? QVariantList { QString::number(status), DBSql::nonNull(fileId) }
                     : QVariantList { DBSql::nonNull(fileId) },
                 m_logTexts.updateFileStatus);
}

// 0 is the answer for an index out of range, a missing row and text that is not a number. It is
// also the starting state of a new row, so use hasFileStatus to learn whether the file is
// recorded.
int DBFileStateTables::fileStatus(const QString &fileId, int statusIndex) const
{
    if (statusIndex < 0 || statusIndex > 2)
        return 0;
    QString status;
    readRow(fileStatusSelect(statusIndex), fileId, 1, &status, nullptr);
    return status.toInt();
}

bool DBFileStateTables::hasFileStatus(const QString &fileId) const
{
    return count(QStringLiteral("SELECT COUNT(1) FROM filestatuslocalinfo WHERE fileid = ?"),
                 fileId)
        != 0;
}

bool DBFileStateTables::saveVideo(const QString &msgId, const QString &videoUrl,
                                  const QString &picUrl, const QString &videoName,
                                  const QString &picName, const QString &duration) const
{
    // The five values both statements share, in column order; the duration is appended last, and
    // only when the table has a column for it. Otherwise it is dropped without notice to the
    // caller.
    QVariantList values { DBSql::nonNull(msgId), DBSql::nonNull(videoUrl),
                          DBSql::nonNull(picUrl), DBSql::nonNull(videoName),
                          DBSql::nonNull(picName) };
    if (!m_hasVideoDuration)
        return write(QStringLiteral("INSERT INTO videoinfo (msgId, videoUrl, picUrl, videoName, "
                                    "videoPicName) VALUES (?, ?, ?, ?, ?)"),
                     values, nullptr);
    values.append(DBSql::nonNull(duration));
    return write(QStringLiteral("INSERT INTO videoinfo (msgId, videoUrl, picUrl, videoName, "
                                "videoPicName, videoDuration) VALUES (?, ?, ?, ?, ?, ?)"),
                 values, nullptr);
}

bool DBFileStateTables::videoUrls(const QString &msgId, QString &videoUrl, QString &picUrl) const
{
    return readRow(QStringLiteral("SELECT videoUrl, picUrl FROM videoinfo WHERE msgId = ?"), msgId,
                   2, &videoUrl, &picUrl);
}

bool DBFileStateTables::videoNames(const QString &msgId, QString &videoName,
                                   QString &picName) const
{
    return readRow(QStringLiteral("SELECT videoName, videoPicName FROM videoinfo WHERE msgId = ?"),
                   msgId, 2, &videoName, &picName);
}

// Without the column no query is sent, since naming it would make the statement fail; `duration`
// then keeps its earlier content.
bool DBFileStateTables::videoDuration(const QString &msgId, QString &duration) const
{
    if (!m_hasVideoDuration)
        return false;
    return readRow(QStringLiteral("SELECT videoDuration FROM videoinfo WHERE msgId = ?"), msgId, 1,
                   &duration, nullptr);
}

bool DBFileStateTables::saveReceiveStatus(const QString &fileId, const QString &status) const
{
    return write(QStringLiteral("INSERT INTO filereceviestatus (fileid, status) VALUES (?, ?)"),
                 { DBSql::nonNull(fileId), DBSql::nonNull(status) },
                 m_logTexts.saveReceiveStatus);
}

// Looks for the exact pair, so a file recorded with another status answers false. It runs its own
// query because readRow binds a single key.
bool DBFileStateTables::hasReceiveStatus(const QString &fileId, const QString &status) const
{
    // Both values bound: a quote in either stays part of the value.
    QSqlQuery query(m_readConnection());
    return DBSql::exec(query,
                       QStringLiteral("SELECT * FROM filereceviestatus WHERE fileid = ? AND "
                                      "status = ?"),
                       { DBSql::nonNull(fileId), DBSql::nonNull(status) })
        && query.next();
}
