/*
 * Writes group-chat rooms to mucrecord and keeps one room-list version per user in
 * mucroomidversion. The two save methods look a key up and then update or insert inside a single
 * batch, so that the decision and the write belong together. The remaining room setters each run
 * one UPDATE keyed by roomJid through a shared helper and never create a room. Values are bound by
 * position, so each SQL text and its value list must be changed as a pair.
 */
#include "basicinfo/contacts/dbmuc.h"

#include "core/db.h"
#include "core/dbbatch.h"
#include "core/dbrowvalue.h"
#include "core/dbsql.h"

#include <QSqlQuery>

namespace {

// Takes 23 column values and then roomJid. It leaves jid, ownerJid, version, topsigntype and
// topsigndate as stored, so saving a known room does not overwrite them. Both existence marks are
// set to 'T' again, which makes a room that had been marked as left present once more.
const QString kMucUpdate = QStringLiteral(
    "UPDATE mucrecord SET  roomName = ?, managerJid = ?, memberCount = ?, createTime = ?, "
    "classify = ?, noticesubject = ?, noticecontent = ?, localExist = 'T', isExist = 'T', "
    "headImage = ?, isOpenBarCode = ?, isOpenJoinValidate = ?, isOpenWaterMark = ?, "
    "isInnerMuc = ?, companyCode = ?, namePY = ?, maxUsers = ?, isChatDisable = ?, "
    "subOwners = ?, isLargeRoom = 0, roomnumber = ?, isnumsearchable = ?, isOwnerAtAll = ?, "
    "largeRoomType = ?, roomRemarks = ?, roomRemarksPY = ? WHERE roomJid = ?");

// Names 32 columns, including the five that the UPDATE leaves alone. The existence marks and
// isLargeRoom are literals in the UPDATE but bound values here, so the two value lists differ in
// length as well as in order.
const QString kMucInsert = QStringLiteral(
    "INSERT INTO mucrecord(jid, roomJid, roomName, ownerJid, managerJid, memberCount, "
    "createTime, version, topsigntype, topsigndate, classify, noticesubject, noticecontent, "
    "localExist, isExist,headImage,isOpenBarCode,isOpenJoinValidate,isOpenWaterMark,isInnerMuc,"
    "companyCode, namePY, maxUsers, isChatDisable, subOwners,isLargeRoom, roomnumber, "
    "isnumsearchable,isOwnerAtAll,largeRoomType,roomRemarks,roomRemarksPY) VALUES (?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// Runs one statement on the calling thread's connection and reports only whether it succeeded, not
// whether a row matched.
bool runMucUpdate(const QString &sql, const QVariantList &values)
{
    return DBSql::run(DB::getBasicInfoThreadDB(), sql, values).ok;
}

} // namespace

// Saves a whole room, choosing between UPDATE and INSERT by whether roomJid already has a row. The
// jid argument is used only by the INSERT; a known room keeps the jid it was stored with.
bool DBMuc::updateMuc(const QString &jid, const MucData &mucData)
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    const QString roomJid = DBSql::nonNull(mucData.roomJid);
    // A room without a manager gets its owner as manager. With an empty managerJid and the owner
    // "a", the managerJid column receives "a".
    const QString manager = DBSql::nonNull(mucData.managerJid.isEmpty() ? mucData.ownerJid
                                                                         : mucData.managerJid);
    const QString classify = QString::number(int(mucData.classify));
    // Stored as one comma-separated text, so the owners "a" and "b" become "a,b". updateSubOwners
    // uses the same form, and the two must stay alike.
    const QString subOwners = DBSql::nonNull(mucData.subOwners.join(QLatin1Char(',')));
    // The lookup and its write in one transaction under the file's write
    // lock: two writers of one new room would otherwise both insert it
    // (mucrecord has no unique key on roomJid).
    DBBatch batch(db, QStringLiteral("DBMuc::updateMuc"));
    QSqlQuery query(db);
    // Three outcomes are kept apart: the lookup failed, the room is known, or it is new. Treating
    // a failed lookup as a new room could insert a second row for it.
    const bool lookedUp = DBSql::exec(
        query, QStringLiteral("SELECT 1 FROM mucrecord WHERE roomJid = ?"), { roomJid });
    const bool known = lookedUp && query.next();
    // Closes the lookup's cursor before the same query object runs the write.
    query.finish();
    bool written = false;
    if (lookedUp && known)
        written = DBSql::exec(
            query, kMucUpdate,
            { DBSql::nonNull(mucData.roomName), manager, DBSql::nonNull(mucData.memberCount),
              DBSql::nonNull(mucData.createTime), classify, DBSql::nonNull(mucData.noticesubject),
              DBSql::nonNull(mucData.noticecontent), DBSql::nonNull(mucData.headImage),
              DBRowValue::flag(mucData.isOpenBarCode), DBRowValue::flag(mucData.isOpenJoinValidate),
              DBRowValue::flag(mucData.isOpenWaterMark), DBRowValue::flag(mucData.isInnerMuc),
              DBSql::nonNull(mucData.companyCode), DBSql::nonNull(mucData.namePY),
              mucData.maxUsers, DBRowValue::flag(mucData.isChatDisable), subOwners,
              DBSql::nonNull(mucData.roomnumber), DBRowValue::flag(mucData.isnumsearchable),
              DBRowValue::flag(mucData.isOwnerAtAll), mucData.largeRoomType,
              DBSql::nonNull(mucData.roomRemarks), DBSql::nonNull(mucData.roomRemarksPY),
              roomJid });
    else if (lookedUp)
        written = DBSql::exec(
            query, kMucInsert,
            { DBSql::nonNull(jid), roomJid, DBSql::nonNull(mucData.roomName),
              DBSql::nonNull(mucData.ownerJid), manager, DBSql::nonNull(mucData.memberCount),
              DBSql::nonNull(mucData.createTime), DBSql::nonNull(mucData.version), 0,
              QStringLiteral(""), classify, DBSql::nonNull(mucData.noticesubject),
              DBSql::nonNull(mucData.noticecontent), QStringLiteral("T"), QStringLiteral("T"),
              DBSql::nonNull(mucData.headImage), DBRowValue::flag(mucData.isOpenBarCode),
              DBRowValue::flag(mucData.isOpenJoinValidate), DBRowValue::flag(mucData.isOpenWaterMark),
              DBRowValue::flag(mucData.isInnerMuc), DBSql::nonNull(mucData.companyCode),
              DBSql::nonNull(mucData.namePY), mucData.maxUsers,
              DBRowValue::flag(mucData.isChatDisable), subOwners, 0,
              DBSql::nonNull(mucData.roomnumber), DBRowValue::flag(mucData.isnumsearchable),
              DBRowValue::flag(mucData.isOwnerAtAll), mucData.largeRoomType,
              DBSql::nonNull(mucData.roomRemarks), DBSql::nonNull(mucData.roomRemarksPY) });
    // Also reached when the lookup failed, since neither branch ran and written is still false.
    // The failure has to be passed to the batch before commit, whose result is what the caller
    // receives.
    if (!written)
        batch.failOn(query);
    return batch.commit();
}

// The enum is stored as its number in text form, the same way updateMuc stores it, so renumbering
// MucClassify would change the meaning of existing rows.
bool DBMuc::updateMucClassify(const QString &strRoomJid, MucData::MucClassify classify)
{
    return runMucUpdate(QStringLiteral("UPDATE mucrecord SET classify = ? WHERE roomJid = ?"),
                        { QString::number(int(classify)), DBSql::nonNull(strRoomJid) });
}

bool DBMuc::updateMucHeadImage(const QString &strRoomJid, const QString &strHeadPath)
{
    return runMucUpdate(QStringLiteral("UPDATE mucrecord SET headImage = ? WHERE roomJid = ?"),
                        { DBSql::nonNull(strHeadPath), DBSql::nonNull(strRoomJid) });
}

bool DBMuc::updateMucIsChatDisable(const QString &strRoomJid, bool bChatDisable)
{
    return runMucUpdate(QStringLiteral("UPDATE mucrecord SET isChatDisable = ? WHERE roomJid = ?"),
                        { DBRowValue::flag(bChatDisable), DBSql::nonNull(strRoomJid) });
}

// Changes isExist only and leaves localExist alone. As a room needs both marks at 'T' to count as
// the user's, any other value here takes it out of that set until updateMuc saves it again. The
// outcome is not reported.
void DBMuc::updateMucIsExit(const QString &strRoomJid, const QString &strExist)
{
    runMucUpdate(QStringLiteral("UPDATE mucrecord SET isExist = ? WHERE roomJid = ?"),
                 { DBSql::nonNull(strExist), DBSql::nonNull(strRoomJid) });
}

bool DBMuc::updateMucIsOpenBarCode(const QString &strRoomJid, bool bOpen)
{
    return runMucUpdate(QStringLiteral("UPDATE mucrecord SET isOpenBarCode = ? WHERE roomJid = ?"),
                        { DBRowValue::flag(bOpen), DBSql::nonNull(strRoomJid) });
}

bool DBMuc::updateMucIsOpenJoinValidate(const QString &strRoomJid, bool bOpen)
{
    return runMucUpdate(
        QStringLiteral("UPDATE mucrecord SET isOpenJoinValidate = ? WHERE roomJid = ?"),
        { DBRowValue::flag(bOpen), DBSql::nonNull(strRoomJid) });
}

bool DBMuc::updateMucIsOpenWaterMark(const QString &strRoomJid, bool bOpen)
{
    return runMucUpdate(
        QStringLiteral("UPDATE mucrecord SET isOpenWaterMark = ? WHERE roomJid = ?"),
        { DBRowValue::flag(bOpen), DBSql::nonNull(strRoomJid) });
}

// Stores the manager as given. The fallback to the owner that updateMuc applies to an empty
// manager does not happen here.
bool DBMuc::updateMucManager(const QString &strRoomJid, const QString &strManagerJid)
{
    return runMucUpdate(QStringLiteral("UPDATE mucrecord SET managerJid = ? WHERE roomJid = ?"),
                        { DBSql::nonNull(strManagerJid), DBSql::nonNull(strRoomJid) });
}

// Subject and content are replaced together in one statement, so a reader cannot see the new
// subject with the old content. Passing an empty text for one of them clears it.
bool DBMuc::updateMucNotice(const QString &strRoomJid, const QString &strSubject,
                            const QString &strContent)
{
    return runMucUpdate(
        QStringLiteral("UPDATE mucrecord SET noticesubject = ?, noticecontent = ? WHERE roomJid = ?"),
        { DBSql::nonNull(strSubject), DBSql::nonNull(strContent), DBSql::nonNull(strRoomJid) });
}

// updateMuc writes the version only when it inserts a room, so a known room gets a newer one
// through this method.
void DBMuc::updateMucVersion(const QString &strRoomJid, const QString &strVersion)
{
    runMucUpdate(QStringLiteral("UPDATE mucrecord SET version = ? WHERE roomJid = ?"),
                 { DBSql::nonNull(strVersion), DBSql::nonNull(strRoomJid) });
}

// Despite its name, the id parameter is matched against roomJid, as it is in updateRoomOwnerAtAll
// and updateLargRoomType.
bool DBMuc::updateRoomNumberEnableSearch(const QString &strRoomId, bool bSearchEnable)
{
    return runMucUpdate(
        QStringLiteral("UPDATE mucrecord SET isnumsearchable = ? WHERE roomJid = ?"),
        { DBRowValue::flag(bSearchEnable), DBSql::nonNull(strRoomId) });
}

bool DBMuc::updateRoomOwnerAtAll(const QString &strRoomId, bool bOpen)
{
    return runMucUpdate(QStringLiteral("UPDATE mucrecord SET isOwnerAtAll = ? WHERE roomJid = ?"),
                        { DBRowValue::flag(bOpen), DBSql::nonNull(strRoomId) });
}

// Sets the remark and its companion text in one statement so that the two stay in step.
bool DBMuc::updateRoomRemarks(const QString &strRoomJid, const QString &strRoomRemarks,
                              const QString &strRoomRemarksPY)
{
    return runMucUpdate(
        QStringLiteral("UPDATE mucrecord SET roomRemarks = ? , roomRemarksPY = ? WHERE roomJid = ?"),
        { DBSql::nonNull(strRoomRemarks), DBSql::nonNull(strRoomRemarksPY),
          DBSql::nonNull(strRoomJid) });
}

// Replaces the whole list and does not add to it: pass every remaining sub-owner, or an empty list
// to clear the column.
bool DBMuc::updateSubOwners(const QString &strRoomJid, const QStringList &subOwnerList)
{
    return runMucUpdate(QStringLiteral("UPDATE mucrecord SET subOwners = ? WHERE roomJid = ?"),
                        { DBSql::nonNull(subOwnerList.join(QLatin1Char(','))),
                          DBSql::nonNull(strRoomJid) });
}

// Type and user limit change together. The isLargeRoom column is not touched; updateMuc keeps it
// at 0, so the kind of room is carried by largeRoomType.
void DBMuc::updateLargRoomType(const QString &strRoomId, int nRoomType, int nMaxUsers)
{
    runMucUpdate(
        QStringLiteral("UPDATE mucrecord SET largeRoomType = ?,maxUsers=? WHERE roomJid = ?"),
        { nRoomType, nMaxUsers, DBSql::nonNull(strRoomId) });
}

// The user's jid is the key and is held in the versiontype column. Nothing is returned, so a
// caller cannot see a failed save except by reading the version back.
void DBMuc::saveRoomIdVersion(const QString &myJid, const QString &version)
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    const QString jid = DBSql::nonNull(myJid);
    // One transaction: the lookup decides between UPDATE and INSERT, and a
    // second writer between them would add a second row of the user.
    DBBatch batch(db, QStringLiteral("DBMuc::saveRoomIdVersion"));
    QSqlQuery query(db);
    // The user's row is updated whatever it holds, so an empty stored
    // version does not block every later one on the key.
    const bool lookedUp = DBSql::exec(
        query, QStringLiteral("SELECT version FROM mucroomidversion WHERE versiontype = ?"),
        { jid });
    // Only the presence of a row counts here, not the version it holds.
    const bool hasRow = lookedUp && query.next();
    query.finish();
    bool written = false;
    if (lookedUp && hasRow)
        written = DBSql::exec(
            query, QStringLiteral("UPDATE mucroomidversion SET version = ? WHERE versiontype = ?"),
            { DBSql::nonNull(version), jid });
    else if (lookedUp)
        written = DBSql::exec(
            query,
            QStringLiteral("INSERT INTO mucroomidversion (versiontype, version) VALUES (?, ?)"),
            { jid, DBSql::nonNull(version) });
    // Covers a failed lookup as well as a failed write, because written becomes true only when one
    // of the two statements succeeds.
    if (!written)
        batch.failOn(query);
    batch.commit();
}

// The "0" is also returned when the query fails. It is not applied to a row that exists with an
// empty version, so callers should be ready for a text that is not a number.
QString DBMuc::getRoomIdVersion(const QString &myJid)
{
    QSqlQuery query(DB::getBasicInfoDB());
    if (DBSql::exec(query,
                    QStringLiteral("SELECT version FROM mucroomidversion WHERE versiontype = ?"),
                    { DBSql::nonNull(myJid) })
        && query.next())
        return DBRowValue::text(query.value(0));
    return QStringLiteral("0");
}
