// The room members of DBMuc.
#include "basicinfo/contacts/dbmuc.h"

#include "core/db.h"
#include "core/dbbatch.h"
#include "core/dbrowvalue.h"
#include "core/dbsql.h"
#include "log/clogmanger.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// memberFromRow reads these columns by position, so the list and its indexes 0 to 14 must change
// together; b.nickname stands at both 1 and 4. The left join keeps a member who has no
// localfriendNew row, with NULL in the b columns.
const QString kMemberSelect = QStringLiteral(
    "SELECT a.memberJid,b.nickname,a.mucsignature,b.mysetname,b.nickname,b.accountno,"
    "b.photoname,b.samllversion,b.ismyfriend,b.isemployee,b.companycode,b.isoutsidefriend,"
    "b.namePY,b.extension2,a.mucsignaturePY FROM mucmembers a left join localfriendNew b on "
    "a.memberJid = b.jid  WHERE a.roomJid = ?");
// Appended to kMemberSelect. The brackets hold the OR chain together: AND binds tighter, so
// without them the later terms would match members of other rooms. Its eight placeholders are
// filled by count in searchRoomMember. The text is built during static initialisation, so
// likeEscapeClause() must not depend on a global of another source file being ready.
const QString kMemberSearch = QStringLiteral(" and (b.mysetname like ?")
    + DBSql::likeEscapeClause() + QStringLiteral(" or b.extension2 like ?")
    + DBSql::likeEscapeClause() + QStringLiteral(" or b.nickname like ?")
    + DBSql::likeEscapeClause() + QStringLiteral(" or b.namePY like ?")
    + DBSql::likeEscapeClause() + QStringLiteral(" or b.accountno like ?")
    + DBSql::likeEscapeClause() + QStringLiteral(" or a.mucsignature like ?")
    + DBSql::likeEscapeClause() + QStringLiteral(" or a.mucsignaturePY like ?")
    + DBSql::likeEscapeClause() + QStringLiteral("  or b.systemmobile like ?")
    + DBSql::likeEscapeClause() + QStringLiteral(")");
// The IN list is left open here; batchDeleteMucMember adds one placeholder per jid and the closing
// bracket.
const QString kMemberDeleteIn = QStringLiteral(
    "DELETE FROM mucmembers WHERE roomJid = ? AND memberJid in ( ");

// The query must already stand on a row of kMemberSelect, with or without the search clause.
MucMemberData memberFromRow(const QSqlQuery &query)
{
    MucMemberData member;
    member.memberJid = DBRowValue::text(query.value(0));
    member.nickname = DBRowValue::text(query.value(4));
    if (member.nickname.isEmpty())
        member.nickname = DBRowValue::text(query.value(1));
    member.mucsignature = DBRowValue::text(query.value(2));
    member.mysetname = DBRowValue::text(query.value(3));
    member.accountno = DBRowValue::text(query.value(5));
    member.setPhotoName(DBRowValue::text(query.value(6)));
    // A NULL version reads as 0 through toInt(), and a negative one is folded to -1: -7 becomes
    // -1, while 3 stays 3.
    const int version = query.value(7).toInt();
    member.version = version < 0 ? -1 : version;
    member.ismyfriend = DBRowValue::isOne(query.value(8));
    member.isemployee = DBRowValue::nonZero(query.value(9));
    member.companycode = DBRowValue::text(query.value(10));
    member.isoutsidefriend = DBRowValue::isOne(query.value(11));
    member.namePY = DBRowValue::text(query.value(12));
    member.extension2 = DBRowValue::text(query.value(13));
    member.mucsignaturePY = DBRowValue::text(query.value(14));
    return member;
}

// Rewrites the member's signature when the pair has a row, else adds it.
void saveMemberSignature(const QSqlDatabase &db, const QString &roomJid, const QString &memberJid,
                         const QString &sign, const QString &signPY)
{
    // The same two key values serve the lookup, the UPDATE and the INSERT. A comparison with NULL
    // is never true in SQL, so a key bound as NULL would find no row and each save would add
    // another.
    const QString room = DBSql::nonNull(roomJid);
    const QString member = DBSql::nonNull(memberJid);
    QSqlQuery query(db);
    // The mucmembers table has no unique key, so this lookup is what keeps a room and member pair
    // to one row. A failed lookup counts as not known and leads to the INSERT.
    const bool known = DBSql::exec(query,
                                   QStringLiteral("SELECT memberJid FROM mucmembers WHERE "
                                                  "roomJid = ? and memberJid = ?"),
                                   { room, member })
        && query.next();
    // Ends the SELECT and frees its cursor before the same query object is used to write.
    query.finish();
    if (known)
        DBSql::exec(query,
                    QStringLiteral("UPDATE mucmembers SET  mucsignature = ?,mucsignaturePY = ? "
                                   "WHERE roomJid = ? and memberJid = ?"),
                    { DBSql::nonNull(sign), DBSql::nonNull(signPY), room, member });
    else
        DBSql::exec(query,
                    QStringLiteral("INSERT INTO mucmembers (roomJid, memberJid, mucsignature, "
                                   "mucsignaturePY) VALUES (?, ?, ?, ?)"),
                    { room, member, DBSql::nonNull(sign), DBSql::nonNull(signPY) });
}

// Runs on the main connection and returns column 0 of the first row, or an invalid QVariant when
// the query fails or has no row. Through `found` a caller can tell a row holding NULL from no row
// at all.
QVariant memberFirstValue(const QString &sql, const QVariantList &values, bool *found = nullptr)
{
    QSqlQuery query(DB::getBasicInfoDB());
    const bool has = DBSql::exec(query, sql, values) && query.next();
    if (found)
        *found = has;
    return has ? query.value(0) : QVariant();
}

} // namespace

// Of each record only the jid and the two signature texts are stored. Names, photo and flags are
// not written here, because the member queries take them from localfriendNew.
void DBMuc::saveMucMember(const QString &roomJid, const QList<MucMemberData> &dataList)
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    DBBatch batch(db, QStringLiteral("DBMuc::saveMucMember"));
    for (const MucMemberData &member : dataList) {
        // Tested before each member, so no further row is written once the batch has stopped being
        // ok.
        if (!batch.ok())
            break;
        saveMemberSignature(db, roomJid, member.memberJid, member.mucsignature,
                            member.mucsignaturePY);
    }
    // Also reached after an early break, with ok() already false.
    batch.commit();
}

void DBMuc::updateMuSignature(const QString &strRoomJid, const QString &strFriendJid,
                              const QString &strMucSign, const QString &strMucSignPY)
{
    saveMemberSignature(DB::getBasicInfoThreadDB(), strRoomJid, strFriendJid, strMucSign,
                        strMucSignPY);
}

// The map key is the member's jid, so a member occurs at most once per call. The batch is tested
// before each entry, as in saveMucMember.
void DBMuc::updateMuSignatureList(const QString &roomJid,
                                  const QMap<QString, MucMemberSignatureData> &updateSignatureMap)
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    DBBatch batch(db, QStringLiteral("DBMuc::updateMuSignatureList"));
    for (auto it = updateSignatureMap.cbegin(); batch.ok() && it != updateSignatureMap.cend(); ++it)
        saveMemberSignature(db, roomJid, it.key(), it.value().mucsignature,
                            it.value().mucsignaturePY);
    batch.commit();
}

// Removes the member rows alone; the room's own row in mucrecord stays. Afterwards isExistRoom
// answers false for this room.
void DBMuc::deleteMuc(const QString &roomJid)
{
    DBSql::run(DB::getBasicInfoThreadDB(),
               QStringLiteral("DELETE FROM mucmembers WHERE roomJid = ?"),
               { DBSql::nonNull(roomJid) });
}

void DBMuc::deleteMucMember(const QString &roomJid, const QString &memberJid)
{
    DBSql::run(DB::getBasicInfoThreadDB(),
               QStringLiteral("DELETE FROM mucmembers WHERE roomJid = ? AND memberJid = ?"),
               { DBSql::nonNull(roomJid), DBSql::nonNull(memberJid) });
}

void DBMuc::batchDeleteMucMember(const QString &roomJid, const QStringList &listMemberJid)
{
    // An empty IN list deletes nothing.
    if (listMemberJid.isEmpty())
        return;
    // The order of the values follows the placeholders: the room first, then the jids. For two
    // jids that makes three values for three placeholders.
    QVariantList values { DBSql::nonNull(roomJid) };
    values += DBRowValue::texts(listMemberJid);
    DBSql::run(DB::getBasicInfoThreadDB(),
               kMemberDeleteIn + DBSql::inPlaceholders(listMemberJid.size())
                   + QStringLiteral(" ) "),
               values);
}

// Qt ties a database connection to a thread, so the caller picks the connection that belongs to
// the thread it runs on.
QMap<QString, MucMemberData> DBMuc::getRoomMemberByJid(const QString &roomJid,
                                                       bool useThreadConnection)
{
    QMap<QString, MucMemberData> map;
    QSqlQuery query(useThreadConnection ? DB::getBasicInfoThreadDB() : DB::getBasicInfoDB());
    // A failed query gives an empty map, which looks the same as a room without members.
    if (!DBSql::exec(query, kMemberSelect, { DBSql::nonNull(roomJid) }))
        return map;
    while (query.next()) {
        const MucMemberData member = memberFromRow(query);
        // An empty jid cannot identify a member, so its row is left out of the map.
        if (!member.memberJid.isEmpty())
            map.insert(member.memberJid, member);
    }
    return map;
}

QMap<QString, MucMemberData> DBMuc::searchRoomMember(const QString &roomJid, const QString &text)
{
    QMap<QString, MucMemberData> map;
    QVariantList values { DBSql::nonNull(roomJid) };
    const QString pattern = DBSql::likeContains(text);
    // One value for each like term of kMemberSearch. With the room jid that makes nine values, so
    // a term added there needs this count raised too.
    for (int i = 0; i < 8; ++i)
        values.append(pattern);
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query, kMemberSelect + kMemberSearch, values))
        return map;
    while (query.next()) {
        const MucMemberData member = memberFromRow(query);
        map.insert(member.memberJid, member);
    }
    return map;
}

// Rows come in whatever order the database returns them, as the query has no ORDER BY. Repeated
// jids stay in the list, unlike in the maps above.
QStringList DBMuc::getRoomMemberJids(const QString &roomJid)
{
    QStringList jids;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query, QStringLiteral("SELECT memberJid FROM mucmembers WHERE roomJid = ?"),
                     { DBSql::nonNull(roomJid) }))
        return jids;
    while (query.next()) {
        const QString jid = DBRowValue::text(query.value(0));
        if (!jid.isEmpty())
            jids.append(jid);
    }
    return jids;
}

// A member without a row yields an invalid QVariant, so the result does not tell a missing member
// from one without a signature.
QString DBMuc::getMuSignature(const QString &roomJid, const QString &memberJid)
{
    return DBRowValue::text(memberFirstValue(
        QStringLiteral("SELECT mucsignature FROM mucmembers WHERE roomJid = ? and memberJid = ?"),
        { DBSql::nonNull(roomJid), DBSql::nonNull(memberJid) }));
}

// Counts the room's rows other than the given member's. In a room of a, b and c, asking for b
// gives 2, and asking for a jid outside the room gives 3. A failed query gives 0.
int DBMuc::getOtherMemberCount(const QString &roomJid, const QString &memberJid)
{
    return memberFirstValue(QStringLiteral("SELECT count(1) as number FROM mucmembers WHERE "
                                           "roomJid = ? and memberJid != ?"),
                            { DBSql::nonNull(roomJid), DBSql::nonNull(memberJid) })
        .toInt();
}

// Looks in the member table, not in mucrecord: a room that has a record but no member rows does
// not exist for this method.
bool DBMuc::isExistRoom(const QString &roomJid)
{
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query, QStringLiteral("SELECT roomJid FROM mucmembers WHERE roomJid = ?"),
                     { DBSql::nonNull(roomJid) })) {
        IMLOG_ERROR << QStringLiteral("DBMuc::isExistRoom,ERROR:失败.roomJid=") << roomJid
                    << QStringLiteral("，数据库错误:") << query.lastError().text();
        return false;
    }
    // The first row decides; a later row is not looked at.
    return query.next() && !query.value(0).toString().isEmpty();
}

// Uses the `found` flag instead of the value, since the existence of the row is the answer.
bool DBMuc::isExistMember(const QString &roomJid, const QString &memberJid)
{
    bool found = false;
    memberFirstValue(
        QStringLiteral("SELECT memberJid FROM mucmembers WHERE roomJid = ? AND memberJid = ?"),
        { DBSql::nonNull(roomJid), DBSql::nonNull(memberJid) }, &found);
    return found;
}
