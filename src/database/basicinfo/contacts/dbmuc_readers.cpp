// The room readers of DBMuc.
#include "basicinfo/contacts/dbmuc.h"

#include "core/db.h"
#include "core/dbrowvalue.h"
#include "core/dbsql.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// roomFromRow finds these columns by name, so their order is free, but renaming one or giving it
// an alias would make that field read as missing.
const QString kRoomColumns = QStringLiteral(
    "SELECT roomJid,roomName,ownerJid,managerJid,memberCount,createTime,version,classify,"
    "noticesubject,noticecontent,headImage,isOpenBarCode,isOpenJoinValidate,isAutoRelease, "
    "isOpenWaterMark, isInnerMuc,companyCode,namePY,maxUsers, isChatDisable, subOwners,"
    "isLargeRoom, roomnumber, isnumsearchable, isOwnerAtAll, largeRoomType, roomRemarks, "
    "roomRemarksPY FROM mucrecord");
// Starts with a space because it is glued directly to kRoomColumns. The test on roomJid drops NULL
// as well as empty jids, since a comparison with NULL is not true.
const QString kRoomsOfUser = QStringLiteral(" where localExist='T' and isExist = 'T' and roomJid !='' ");
const QString kRoomsOfUserSorted = QStringLiteral(" order by namePY ");
// The brackets keep the two state tests in force for all four like terms. searchLocalMucData binds
// its pattern once per term.
const QString kRoomsSearch = QStringLiteral(
    " where localExist='T' and isExist = 'T' and (roomName like ?")
    + DBSql::likeEscapeClause() + QStringLiteral(" or namePY like ?")
    + DBSql::likeEscapeClause() + QStringLiteral(" or roomRemarks like ?")
    + DBSql::likeEscapeClause() + QStringLiteral(" or roomRemarksPY like ?")
    + DBSql::likeEscapeClause() + QStringLiteral(")");
const QString kRoomsInJids = QStringLiteral(" where roomJid in (");
// Finds rooms through their members, with five placeholders for the pattern. The tests on a and c
// drop rows where a left join found nothing. Grouping by roomJid gives one row per room even when
// several members match, and the nickname is then that of one of them. The list has no roomnumber
// or isnumsearchable, which roomFromRow allows for.
const QString kRoomsByMember = QStringLiteral(
    "SELECT distinct a.roomJid,a.roomName,a.ownerJid,a.managerJid,a.memberCount,a.createTime,"
    "a.version,a.classify,a.noticesubject,a.noticecontent,a.headImage,a.isOpenBarCode,"
    "a.isOpenJoinValidate,a.isAutoRelease, a.isOpenWaterMark, a.isInnerMuc,a.companyCode,"
    "a.namePY,c.nickname,a.maxUsers, a.isChatDisable, a.subOwners,a.isOwnerAtAll,"
    "a.largeRoomType,roomRemarks,roomRemarksPY FROM mucmembers b left join mucrecord a on "
    "b.[roomJid] = a.roomJid left join localfriendNew c on b.[memberJid] = c.jid where "
    "a.localExist = 'T' and a.isExist = 'T' and c.isemployee = 1  and (c.mysetname like ?")
    + DBSql::likeEscapeClause() + QStringLiteral(" or c.extension2 like ?")
    + DBSql::likeEscapeClause() + QStringLiteral(" or c.nickname like ?")
    + DBSql::likeEscapeClause() + QStringLiteral(" or c.namePY like ?")
    + DBSql::likeEscapeClause() + QStringLiteral(" or c.firstNameLatterPY like ?")
    + DBSql::likeEscapeClause() + QStringLiteral(") group by a.roomJid");

// How a reader turns isChatDisable back into a flag.
enum class ChatDisableRule { ExactlyOne, NonZero };

// One room row, read by column name: each reader selects its own columns
// and the others keep the record's defaults. Every row starts from a
// default record, so nothing leaks from the row before.
MucData roomFromRow(const QSqlQuery &query, ChatDisableRule chatDisableRule)
{
    const QSqlRecord record = query.record();
    // Needed because the readers select different columns; value() on an absent one would ask the
    // query for index -1 and get an invalid QVariant.
    const auto has = [&record](const char *name) {
        return record.indexOf(QLatin1String(name)) >= 0;
    };
    const auto value = [&query, &record](const char *name) {
        return query.value(record.indexOf(QLatin1String(name)));
    };
    const auto text = [&value](const char *name) { return DBRowValue::text(value(name)); };
    // Only ever raises a flag. When the column is absent or does not hold one, the field keeps the
    // default that MucData gave it.
    const auto setIfOne = [&has, &value](const char *name, bool &field) {
        if (has(name) && DBRowValue::isOne(value(name)))
            field = true;
    };

    MucData room;
    room.roomJid = text("roomJid");
    room.roomName = text("roomName");
    room.ownerJid = text("ownerJid");
    room.managerJid = text("managerJid");
    room.memberCount = text("memberCount");
    room.createTime = text("createTime");
    room.version = text("version");
    // The column is text, so it is parsed: "2" gives 2, while an empty or non-numeric text gives
    // 0.
    bool numeric = false;
    const int classify = text("classify").toInt(&numeric);
    room.classify = static_cast<MucData::MucClassify>(numeric ? classify : 0);
    room.noticesubject = text("noticesubject");
    room.noticecontent = text("noticecontent");
    const QString headImage = text("headImage");
    // An empty image must not overwrite the default that the record starts with.
    if (!headImage.isEmpty())
        room.headImage = headImage;
    setIfOne("isOpenBarCode", room.isOpenBarCode);
    setIfOne("isOpenJoinValidate", room.isOpenJoinValidate);
    setIfOne("isAutoRelease", room.isAutoRelease);
    setIfOne("isOpenWaterMark", room.isOpenWaterMark);
    setIfOne("isInnerMuc", room.isInnerMuc);
    room.companyCode = text("companyCode");
    room.namePY = text("namePY");
    // Of the readers here, only the member search selects a nickname; it carries the matching
    // member's name in roomText1.
    if (has("nickname"))
        room.roomText1 = text("nickname");
    room.maxUsers = value("maxUsers").toInt();
    // A stored 2 counts as disabled under NonZero but not under ExactlyOne.
    room.isChatDisable = chatDisableRule == ChatDisableRule::NonZero
        ? DBRowValue::nonZero(value("isChatDisable"))
        : DBRowValue::isOne(value("isChatDisable"));
    const QString subOwners = text("subOwners");
    // Splitting an empty string would give a list with one empty entry, so the test keeps "no
    // sub-owners" an empty list. "a,b" gives two entries.
    if (!subOwners.isEmpty())
        room.subOwners = subOwners.split(QLatin1Char(','));
    if (has("roomnumber"))
        room.roomnumber = text("roomnumber");
    setIfOne("isnumsearchable", room.isnumsearchable);
    room.isOwnerAtAll = DBRowValue::isOne(value("isOwnerAtAll"));
    room.largeRoomType = value("largeRoomType").toInt();
    room.roomRemarks = text("roomRemarks");
    room.roomRemarksPY = text("roomRemarksPY");
    return room;
}

// The common path of the list readers. `values` must match the placeholders of `sql` in number and
// order. A failed query gives an empty list, the same as no match.
QList<MucData> roomList(const QSqlDatabase &db, const QString &sql, const QVariantList &values,
                        bool skipEmptyJid)
{
    QList<MucData> list;
    QSqlQuery query(db);
    if (!DBSql::exec(query, sql, values))
        return list;
    while (query.next()) {
        const MucData room = roomFromRow(query, ChatDisableRule::ExactlyOne);
        // With skipEmptyJid false, the row is kept whatever its jid.
        if (!skipEmptyJid || !room.roomJid.isEmpty())
            list.append(room);
    }
    return list;
}

QSqlDatabase roomConnection(bool useThreadConnection)
{
    return useThreadConnection ? DB::getBasicInfoThreadDB() : DB::getBasicInfoDB();
}

} // namespace

// The sort clause has to come last, as SQL wants ORDER BY after WHERE. Without it the order is up
// to the database.
QList<MucData> DBMuc::getAllMyLocalMucData(bool useThreadConnection, bool sortByNamePY)
{
    return roomList(roomConnection(useThreadConnection),
                    sortByNamePY ? kRoomColumns + kRoomsOfUser + kRoomsOfUserSorted
                                 : kRoomColumns + kRoomsOfUser,
                    {}, true);
}

// Each result carries the nickname of a matching member in roomText1, so a caller can show why the
// room was found.
QList<MucData> DBMuc::searchLocalMucDataByMember(const QString &text, bool useThreadConnection)
{
    const QString pattern = DBSql::likeContains(text);
    return roomList(roomConnection(useThreadConnection), kRoomsByMember,
                    { pattern, pattern, pattern, pattern, pattern }, false);
}

QList<MucData> DBMuc::searchLocalMucData(const QString &text)
{
    const QString pattern = DBSql::likeContains(text);
    return roomList(DB::getBasicInfoDB(), kRoomColumns + kRoomsSearch,
                    { pattern, pattern, pattern, pattern }, false);
}

// Gives a default record, with an empty roomJid, when the query fails or finds nothing. A row
// whose isExist is NULL is not found either, since NULL != 'F' is not true.
MucData DBMuc::getMucDataByRoomJid(const QString &roomJid)
{
    MucData room;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT * FROM mucrecord WHERE roomJid = ? and isExist != 'F' "),
                     { DBSql::nonNull(roomJid) }))
        return room;
    // The table has no unique key on roomJid, so several rows are possible and the last one read
    // wins.
    while (query.next()) {
        room = roomFromRow(query, ChatDisableRule::NonZero);
        // The record carries the jid in the caller's own spelling.
        room.roomJid = roomJid;
    }
    return room;
}

// A jid without a usable row is simply absent, so the map can be smaller than the list; callers
// should look keys up, not count them.
QMap<QString, MucData> DBMuc::getMucDataByRoomJids(const QStringList &roomJids)
{
    QMap<QString, MucData> map;
    // Avoids building a query with an empty IN list.
    if (roomJids.isEmpty())
        return map;
    const QList<MucData> rooms
        = roomList(DB::getBasicInfoDB(),
                   kRoomColumns + kRoomsInJids + DBSql::inPlaceholders(roomJids.size())
                       + QStringLiteral(")"),
                   DBRowValue::texts(roomJids), true);
    for (const MucData &room : rooms)
        map.insert(room.roomJid, room);
    return map;
}

// Reads the rows of the given jid marked isExist='F'. Only four columns are fetched, by position,
// so the other fields of each record hold defaults and not stored values.
QMap<QString, MucData> DBMuc::getExitMucDataMap(const QString &jid)
{
    QMap<QString, MucData> map;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT roomJid,roomName,headImage,namePY FROM mucrecord "
                                    "where jid = ? and isExist='F' "),
                     { DBSql::nonNull(jid) }))
        return map;
    while (query.next()) {
        MucData room;
        room.roomJid = DBRowValue::text(query.value(0));
        room.roomName = DBRowValue::text(query.value(1));
        const QString headImage = DBRowValue::text(query.value(2));
        if (!headImage.isEmpty())
            room.headImage = headImage;
        room.namePY = DBRowValue::text(query.value(3));
        map.insert(room.roomJid, room);
    }
    return map;
}

QStringList DBMuc::getExitRoomJidList(const QString &jid)
{
    QStringList jids;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT roomJid FROM mucrecord where isExist='F' and jid = ?"),
                     { DBSql::nonNull(jid) }))
        return jids;
    while (query.next()) {
        const QString roomJid = DBRowValue::text(query.value(0));
        // Several rows may name the same room; the list keeps the first and drops repeats,
        // preserving the order of reading.
        if (!roomJid.isEmpty() && !jids.contains(roomJid))
            jids.append(roomJid);
    }
    return jids;
}

// Unlike the two readers above, this one does not filter by the jid column, so an 'F' row of any
// owner answers true. A failed query answers false.
bool DBMuc::isExitedRoom(const QString &roomJid)
{
    QSqlQuery query(DB::getBasicInfoDB());
    return DBSql::exec(query,
                       QStringLiteral("SELECT roomJid FROM mucrecord where isExist='F' and "
                                      "roomJid = ?"),
                       { DBSql::nonNull(roomJid) })
        && query.next();
}

QString DBMuc::getMucVersion(const QString &roomJid)
{
    // Stays "-1" when the query fails or the room has no row. Otherwise the last row's text
    // replaces it, even when that text is empty.
    QString version = QStringLiteral("-1");
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query, QStringLiteral("SELECT version FROM mucrecord WHERE roomJid = ?"),
                     { DBSql::nonNull(roomJid) }))
        return version;
    while (query.next())
        version = DBRowValue::text(query.value(0));
    return version;
}

QStringList DBMuc::getSubOwners(const QString &roomJid)
{
    QString subOwners;
    QSqlQuery query(DB::getBasicInfoDB());
    if (DBSql::exec(query, QStringLiteral("SELECT subOwners FROM mucrecord WHERE roomJid = ?"),
                    { DBSql::nonNull(roomJid) })) {
        while (query.next())
            subOwners = DBRowValue::text(query.value(0));
    }
    // The same rule as in roomFromRow: an empty text becomes an empty list, not a list with one
    // empty name.
    return subOwners.isEmpty() ? QStringList() : subOwners.split(QLatin1Char(','));
}
