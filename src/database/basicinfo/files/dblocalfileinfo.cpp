/*
 * Stores and reads facts about local files through two routes. Display, transfer, video and
 * receive states are forwarded to one shared DBFileStateTables object, which holds their SQL.
 * Cloud paths, share paths, the local file list and resume paths have their SQL here, mostly run
 * through a small write helper and a small read helper. Writes take their connection from
 * DB::getBasicInfoThreadDB() and the plain reads from DB::getBasicInfoDB(). The methods keep no
 * state of their own between calls, so what one call leaves for the next is in the database.
 */
#include "basicinfo/files/dblocalfileinfo.h"

#include "basicinfo/files/dbfilestatetables.h"
#include "core/db.h"
#include "core/dbrowvalue.h"
#include "core/dbsql.h"

#include <QSqlQuery>

namespace {

// Built on the first call and then shared; C++ makes the initialisation of a local static safe
// when several threads arrive together.
const DBFileStateTables &basicInfoFileStates()
{
    // The connections are handed over as functions rather than open handles, because Qt allows a
    // QSqlDatabase to be used only in the thread that created it. The last argument says that
    // videoinfo has its duration column here, and the constructor without log texts keeps failures
    // silent.
    static const DBFileStateTables tables(&DB::getBasicInfoThreadDB, &DB::getBasicInfoDB, true);
    return tables;
}

// Runs one statement with its values bound in the order of the question marks and passes on
// whether it succeeded. Nothing is logged, so the returned flag is the sole trace of a failure.
bool writeLocalFile(const QString &sql, const QVariantList &values)
{
    return DBSql::run(DB::getBasicInfoThreadDB(), sql, values).ok;
}

// Returns the first column of the first matching row. A failed query and a missing row both give a
// null string, so callers cannot tell the two apart.
QString readLocalFileText(const QString &sql, const QString &key)
{
    QSqlQuery query(DB::getBasicInfoDB());
    // The key passes through DBSql::nonNull() as it does in the writers, so that a lookup binds
    // the same form of the key that was stored.
    if (DBSql::exec(query, sql, { DBSql::nonNull(key) }) && query.next())
        return DBRowValue::text(query.value(0));
    return QString();
}

} // namespace

bool DBLocalFileInfo::SaveFileDisplayStatusInfo(const QString &strMsgID, const QString &strStatus)
{
    return basicInfoFileStates().saveDisplayStatus(strMsgID, strStatus);
}

bool DBLocalFileInfo::UpdateFileDisplayStatusInfo(const QString &msgId, const QString &status)
{
    return basicInfoFileStates().updateDisplayStatus(msgId, status);
}

QString DBLocalFileInfo::getFileDisplayStatusInfo(const QString &msgId)
{
    return basicInfoFileStates().displayStatus(msgId);
}

bool DBLocalFileInfo::isFileDisplayStatusInfoExist(const QString &msgId)
{
    return basicInfoFileStates().hasDisplayStatus(msgId);
}

bool DBLocalFileInfo::SaveFileStatus(const QString &strFileID, int iStatusIndex, int iStatus)
{
    return basicInfoFileStates().saveFileStatus(strFileID, iStatusIndex, iStatus);
}

bool DBLocalFileInfo::UpdateFileStatus(const QString &fileId, int statusIndex, int status)
{
    return basicInfoFileStates().updateFileStatus(fileId, statusIndex, status);
}

int DBLocalFileInfo::getFileStatus(const QString &fileId, int statusIndex)
{
    return basicInfoFileStates().fileStatus(fileId, statusIndex);
}

bool DBLocalFileInfo::isFileStatusExist(const QString &fileId)
{
    return basicInfoFileStates().hasFileStatus(fileId);
}

// The duration is passed on as text and is kept, since the shared tables object was set up with
// the duration column.
bool DBLocalFileInfo::SaveVideoMessageInfo(const QString &strMsgID, const QString &strVideoUrl,
                                           const QString &strPicUrl, const QString &strVideoName,
                                           const QString &strPicName, const QString &nDuration)
{
    return basicInfoFileStates().saveVideo(strMsgID, strVideoUrl, strPicUrl, strVideoName,
                                           strPicName, nDuration);
}

bool DBLocalFileInfo::getVideoMessageUrl(const QString &msgId, QString &videoUrl, QString &picUrl)
{
    return basicInfoFileStates().videoUrls(msgId, videoUrl, picUrl);
}

bool DBLocalFileInfo::getVideoMessageName(const QString &msgId, QString &videoName,
                                          QString &picName)
{
    return basicInfoFileStates().videoNames(msgId, videoName, picName);
}

bool DBLocalFileInfo::getVideoDuration(const QString &msgId, QString &duration)
{
    return basicInfoFileStates().videoDuration(msgId, duration);
}

bool DBLocalFileInfo::saveFileRecevieStatus(const QString &strFileID, const QString &strStatus)
{
    return basicInfoFileStates().saveReceiveStatus(strFileID, strStatus);
}

bool DBLocalFileInfo::isFileRecevieStatusExist(const QString &fileId, const QString &status)
{
    return basicInfoFileStates().hasReceiveStatus(fileId, status);
}

// A plain insert without a lookup. To give an id another path, call DeleteCloudFileLocalPath()
// first and then save again.
bool DBLocalFileInfo::saveCloudFileLocalPath(const QString &strCloudFileID,
                                             const QString &strLocalPath)
{
    return writeLocalFile(
        QStringLiteral("INSERT INTO cloudfilelocalinfo (cloudfileid, localpath) VALUES (?, ?)"),
        { DBSql::nonNull(strCloudFileID), DBSql::nonNull(strLocalPath) });
}

bool DBLocalFileInfo::DeleteCloudFileLocalPath(const QString &strCloudFileID)
{
    return writeLocalFile(QStringLiteral("DELETE FROM cloudfilelocalinfo WHERE cloudfileid = ?"),
                          { DBSql::nonNull(strCloudFileID) });
}

QString DBLocalFileInfo::getCloudFileLocalPath(const QString &cloudFileId)
{
    return readLocalFileText(
        QStringLiteral("SELECT localpath FROM cloudfilelocalinfo WHERE cloudfileid = ?"),
        cloudFileId);
}

// Works like saveCloudFileLocalPath() but on its own table, so the same id may stand in both
// without conflict.
bool DBLocalFileInfo::saveShareFileLocalPath(const QString &strShareFileID,
                                             const QString &strLocalPath)
{
    return writeLocalFile(
        QStringLiteral("INSERT INTO sharefilelocalinfo (sharefileid, localpath) VALUES (?, ?)"),
        { DBSql::nonNull(strShareFileID), DBSql::nonNull(strLocalPath) });
}

bool DBLocalFileInfo::DeleteShareFileLocalPath(const QString &strShareFileID)
{
    return writeLocalFile(QStringLiteral("DELETE FROM sharefilelocalinfo WHERE sharefileid = ?"),
                          { DBSql::nonNull(strShareFileID) });
}

QString DBLocalFileInfo::getShareFileLocalPath(const QString &shareFileId)
{
    return readLocalFileText(
        QStringLiteral("SELECT localpath FROM sharefilelocalinfo WHERE sharefileid = ?"),
        shareFileId);
}

// The values must stay in the order of the seven named columns. The uniqueKey of the record is not
// stored, because getLocalFileInfoList() rebuilds it from path and time.
bool DBLocalFileInfo::saveLocalFileInfo(const LocalFileData &localFileData)
{
    // sendType is reduced to a flag before it is stored: 0 stays "not sent", while 1 and 2 are
    // both written as the flag for true. The list reader filters on that same flag, so a raw value
    // here would be missed by its comparison.
    return writeLocalFile(
        QStringLiteral("INSERT INTO localfileinfonew (filepath, fromJid, filetime, fileId, "
                       "fileSize, type, sendType) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        { DBSql::nonNull(localFileData.filePath), DBSql::nonNull(localFileData.fromJid),
          DBSql::nonNull(localFileData.fileTime), DBSql::nonNull(localFileData.fileId),
          DBSql::nonNull(localFileData.fileSize), localFileData.type,
          DBRowValue::flag(localFileData.sendType != 0) });
}

// Path and time together pick the rows, the same pair that getLocalFileInfoList() joins into
// uniqueKey.
bool DBLocalFileInfo::deleteLocalFileInfo(const QString &strLocalFilePath,
                                          const QString &strFileTime)
{
    return writeLocalFile(
        QStringLiteral("DELETE FROM localfileinfonew WHERE filepath = ? AND filetime = ?"),
        { DBSql::nonNull(strLocalFilePath), DBSql::nonNull(strFileTime) });
}

// Lists the rows of one direction. The statement has no ORDER BY, so callers must not rely on the
// order, and a failed query gives the same empty list as a table without matches.
QList<LocalFileData> DBLocalFileInfo::getLocalFileInfoList(bool sent)
{
    QList<LocalFileData> list;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT filepath, fromJid, filetime, fileId, fileSize, type "
                                    "FROM localfileinfonew WHERE sendType = ?"),
                     { DBRowValue::flag(sent) }))
        return list;
    while (query.next()) {
        LocalFileData data;
        data.filePath = DBRowValue::text(query.value(0));
        data.fromJid = DBRowValue::text(query.value(1));
        data.fileTime = DBRowValue::text(query.value(2));
        data.fileId = DBRowValue::text(query.value(3));
        data.fileSize = DBRowValue::text(query.value(4));
        data.type = query.value(5).toInt();
        // Path and time are joined without a separator: "/a/b.txt" and "1700" give "/a/b.txt1700".
        data.uniqueKey = data.filePath + data.fileTime;
        // sendType is not among the selected columns; the WHERE clause has already fixed it, so it
        // is filled in from the argument.
        data.sendType = DBRowValue::flag(sent);
        list.append(data);
    }
    return list;
}

// Updates the path of a known file id, else inserts a new row. Neither outcome is reported to the
// caller.
void DBLocalFileInfo::saveResumeFileInfo(const QString &strFileID, const QString &strFilePath)
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    const QString id = DBSql::nonNull(strFileID);
    QSqlQuery query(db);
    // The lookup runs on the write connection, the one the following statement uses too. A lookup
    // that fails counts as "not known" and leads to the insert.
    const bool known = DBSql::exec(query,
                                   QStringLiteral("SELECT fileID FROM resumefile WHERE fileID = ?"),
                                   { id })
        && query.next();
    // Ends the SELECT before the same query object is used again, so that its open result does not
    // hold the table while the write runs.
    query.finish();
    // The update binds the id twice, once for SET and once for WHERE, so the stored id itself does
    // not change.
    if (known)
        DBSql::exec(query,
                    QStringLiteral("UPDATE resumefile SET fileID = ?, filePath = ? WHERE fileID = ?"),
                    { id, DBSql::nonNull(strFilePath), id });
    else
        DBSql::exec(query, QStringLiteral("INSERT INTO resumefile (fileID, filePath) VALUES (?, ?)"),
                    { id, DBSql::nonNull(strFilePath) });
}

void DBLocalFileInfo::deleteResumeFileInfo(const QString &strFileID)
{
    writeLocalFile(QStringLiteral("DELETE FROM resumefile WHERE fileID = ?"),
                   { DBSql::nonNull(strFileID) });
}

// An empty result means that no path is kept for this file, or that the read failed.
QString DBLocalFileInfo::getResumeFilePath(const QString &fileId)
{
    return readLocalFileText(QStringLiteral("select filePath from resumefile WHERE fileID = ?"),
                             fileId);
}
