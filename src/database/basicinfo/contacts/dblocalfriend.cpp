/*
 * Stores contact records in the localfriendNew table and reads them back as FriendData. A save
 * looks each jid up, then binds one of two hand-ordered value lists to the matching UPDATE or
 * INSERT text. Full-record readers append a WHERE clause to one shared SELECT and decode its rows
 * by column position, so the SQL texts, value lists and row decoder must change together. Removing
 * a friend clears a flag and leaves the row, so list and search queries filter on flags while
 * lookups by jid still find it.
 */
#include "basicinfo/contacts/dblocalfriend.h"

#include "core/db.h"
#include "core/dbbatch.h"
#include "core/dbrowvalue.h"
#include "core/dbsql.h"

#include <QObject>
#include <QSqlQuery>

// Compared with a row's jid in listedFriend; the match is exact and case-sensitive.
const char *const DBLocalFriend::kOfficialAccountJid = "ke6005626532";

namespace {

// Has 35 placeholders: 34 columns, then the jid of the WHERE clause. friendUpdateValues must
// supply them in exactly this order, since binding is by position and a swapped pair of text
// columns would be stored without an error.
const QString kLocalFriendUpdate = QStringLiteral(
    "UPDATE localfriendNew SET mysetname = ?, nickname = ?, accountuid = ?, accountno = ?, "
    "signature = ?, sex = ?, photoName = ?, groupid = ?, department = ?, fulldepartment = ?, "
    "profession = ?, systemmobile = ?, otherphone = ?, extensionnum = ?, mail = ?, "
    "isemployee = ?, leadername = ?, leaderuid = ?, worklocation = ?, isAdmin = ?, "
    "companycode = ?, ismyfriend = ?, samllversion = ?, fullversion = ?, isoutsidefriend = ?, "
    "extension1 = ?, extension2 = ?, namePY = ?, authType = ?, shopName = ?, "
    "lableObjectID = ?, firstNameLatterPY = ?, gloryLevel = ?, userMedalId = ? WHERE jid = ?");

// Names 36 columns and differs from the UPDATE in order: jid comes first, samllversion sits before
// sex, and leaderuid precedes leadername. It also fills iscooperate, which the UPDATE leaves
// alone. friendInsertValues follows this order, so a list built for one statement cannot be bound
// to the other.
const QString kLocalFriendInsert = QStringLiteral(
    "INSERT INTO localfriendNew (jid, mysetname, nickname, accountuid,accountno, signature, "
    "samllversion, sex, photoname, groupid, department,fulldepartment, profession, "
    "systemmobile, otherphone, extensionnum, mail, isemployee, leaderuid, leadername, "
    "worklocation, isAdmin, iscooperate, companycode, fullversion, ismyfriend, "
    "isoutsidefriend,extension1,extension2, namePY, authType, shopName, lableObjectID, "
    "firstNameLatterPY, gloryLevel, userMedalId) VALUES (?, ?, ?,?, ?, ?, ?, ?,?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// The 40 columns every full-record reader selects, with both group joins.
const QString kLocalFriendSelect = QStringLiteral(
    "SELECT a.jid, a.mysetname, a.nickname, a.accountuid, a.accountno, a.issys, a.signature, "
    "a.samllversion, a.birthday, a.sex, a.photoname, a.groupid, a.department, "
    "a.fulldepartment, a.profession, a.systemmobile, a.otherphone, a.extensionnum, a.mail, "
    "a.leadername, a.leaderuid, a.worklocation, a.isemployee, a.isadmin, a.iscooperate, "
    "a.companycode, a.ismyfriend, a.fullversion, a.extension1, a.extension2, b.groupName, "
    "a.isoutsidefriend, c.groupName, a.namePY, a.authType, a.shopName, a.lableObjectID, "
    "a.firstNameLatterPY, a.gloryLevel, a.userMedalId FROM localfriendNew a "
    "left join grouptable b on a.groupid = b.groupId "
    "left join friendGrouptable c on a.extension1 = c.groupId ");

// This and the three clauses below are appended to kLocalFriendSelect, so they start with a space
// and use its alias a.
const QString kLocalFriendByJid = QStringLiteral(" WHERE a.jid = ?");
// Needs a group other than -1 and at least one of the two friend flags. A NULL groupid makes the
// comparison NULL, which drops the row as well.
const QString kLocalFriendAll
    = QStringLiteral(" where a.groupid != -1 and (a.ismyfriend=1 or a.isoutsidefriend=1)");
// Leaves its parenthesis open; getFriendInfoByJids adds the placeholders and the closing one.
const QString kLocalFriendInJids = QStringLiteral(" where a.jid in (");
// The eight LIKE tests share one pattern, which searchFriendInfo binds eight times; a column added
// here needs that count raised too. The parentheses around the OR groups are needed because AND
// binds tighter, and without them a match on one name would bypass the group and friend-flag
// filters.
const QString kLocalFriendSearch = QStringLiteral(
    " where a.groupid != -1  and (a.mysetname like ? or a.extension2 like ? or a.nickname "
    "like ? or a.namePY like ? or a.accountno like ? or a.systemmobile like ? or a.otherphone "
    "like ? or a.extensionnum like ?)  and (a.ismyfriend=1 or a.isoutsidefriend=1)");

// Builds the values for kLocalFriendUpdate in placeholder order, with the jid last because it
// belongs to the WHERE clause. Versions, authType and gloryLevel are bound as text here and as
// numbers in friendInsertValues. friendFromRow reads them with toInt, which gives 12 for either
// "12" or 12.
QVariantList friendUpdateValues(const FriendData &data)
{
    // Contact-level fields such as the own-set name, group and friend flags come from data; the
    // rest of the person's details come from its card.
    const VcardInfo &card = data.card;
    return {
        DBSql::nonNull(data.mysetname),
        DBSql::nonNull(card.nickName),
        DBSql::nonNull(card.userId),
        DBSql::nonNull(card.employeeCode),
        DBSql::nonNull(card.sign),
        DBSql::nonNull(card.sex),
        DBSql::nonNull(card.photoName),
        DBSql::nonNull(data.groupid),
        DBSql::nonNull(card.department),
        DBSql::nonNull(card.fulldepartment),
        DBSql::nonNull(card.duty),
        DBSql::nonNull(card.mobile),
        DBSql::nonNull(card.otherPhone),
        DBSql::nonNull(card.extension),
        DBSql::nonNull(card.email),
        DBRowValue::flagText(card.isemployee),
        DBSql::nonNull(card.leaderName),
        DBSql::nonNull(card.leaderUserId),
        DBSql::nonNull(card.location),
        card.isadmin ? QStringLiteral("true") : QStringLiteral("false"),
        DBSql::nonNull(card.companyCode),
        DBRowValue::flagText(data.ismyfriend),
        QString::number(card.version),
        QString::number(card.fullVersion),
        DBRowValue::flagText(data.isoutsidefriend),
        DBSql::nonNull(data.extension1),
        DBSql::nonNull(data.extension2),
        DBSql::nonNull(card.namePY),
        QString::number(card.authType),
        DBSql::nonNull(card.shopName),
        DBSql::nonNull(card.lableObjectID),
        DBSql::nonNull(card.firstNameLatterPY),
        QString::number(card.gloryLevel),
        DBSql::nonNull(card.userMedalId),
        DBSql::nonNull(data.jid),
    };
}

// Builds the values for kLocalFriendInsert in its column order, starting with the jid. The literal
// 0 after the admin text fills iscooperate, which has no FriendData source here. Removing it would
// shift the company code and everything after it by one column.
QVariantList friendInsertValues(const FriendData &data)
{
    const VcardInfo &card = data.card;
    return {
        DBSql::nonNull(data.jid),
        DBSql::nonNull(data.mysetname),
        DBSql::nonNull(card.nickName),
        DBSql::nonNull(card.userId),
        DBSql::nonNull(card.employeeCode),
        DBSql::nonNull(card.sign),
        card.version,
        DBSql::nonNull(card.sex),
        DBSql::nonNull(card.photoName),
        DBSql::nonNull(data.groupid),
        DBSql::nonNull(card.department),
        DBSql::nonNull(card.fulldepartment),
        DBSql::nonNull(card.duty),
        DBSql::nonNull(card.mobile),
        DBSql::nonNull(card.otherPhone),
        DBSql::nonNull(card.extension),
        DBSql::nonNull(card.email),
        DBRowValue::flag(card.isemployee),
        DBSql::nonNull(card.leaderUserId),
        DBSql::nonNull(card.leaderName),
        DBSql::nonNull(card.location),
        card.isadmin ? QStringLiteral("true") : QStringLiteral("false"),
        0,
        DBSql::nonNull(card.companyCode),
        card.fullVersion,
        DBRowValue::flag(data.ismyfriend),
        DBRowValue::flag(data.isoutsidefriend),
        DBSql::nonNull(data.extension1),
        DBSql::nonNull(data.extension2),
        DBSql::nonNull(card.namePY),
        card.authType,
        DBSql::nonNull(card.shopName),
        DBSql::nonNull(card.lableObjectID),
        DBSql::nonNull(card.firstNameLatterPY),
        int(card.gloryLevel),
        DBSql::nonNull(card.userMedalId),
    };
}

// One joined row of kLocalFriendSelect.
FriendData friendFromRow(const QSqlQuery &query)
{
    // The indexes below count the columns of kLocalFriendSelect from 0. Positions 5 (issys), 8
    // (birthday) and 24 (iscooperate) are selected but not read, so the numbering skips them. A
    // new column belongs at the end as index 40; put anywhere earlier, it would shift every later
    // index.
    FriendData data;
    VcardInfo card;
    data.jid = DBRowValue::text(query.value(0));
    data.setMySetName(DBRowValue::text(query.value(1)));
    card.nickName = DBRowValue::text(query.value(2));
    card.userId = DBRowValue::text(query.value(3));
    card.employeeCode = DBRowValue::text(query.value(4));
    card.sign = DBRowValue::text(query.value(6));
    card.version = query.value(7).toInt();
    card.sex = DBRowValue::text(query.value(9));
    card.setPhotoName(DBRowValue::text(query.value(10)));
    data.groupid = DBRowValue::text(query.value(11));
    card.department = DBRowValue::text(query.value(12));
    card.fulldepartment = DBRowValue::text(query.value(13));
    card.duty = DBRowValue::text(query.value(14));
    card.mobile = DBRowValue::text(query.value(15));
    card.otherPhone = DBRowValue::text(query.value(16));
    card.extension = DBRowValue::text(query.value(17));
    card.email = DBRowValue::text(query.value(18));
    card.leaderName = DBRowValue::text(query.value(19));
    card.leaderUserId = DBRowValue::text(query.value(20));
    card.location = DBRowValue::text(query.value(21));
    // Employee and admin are decoded with textFlag, as the writers store admin as the words "true"
    // and "false". The two friend flags go through nonZero instead, matching the numeric tests in
    // the WHERE clauses.
    card.isemployee = DBRowValue::textFlag(query.value(22));
    card.isadmin = DBRowValue::textFlag(query.value(23));
    card.companyCode = DBRowValue::text(query.value(25));
    data.ismyfriend = DBRowValue::nonZero(query.value(26));
    card.fullVersion = query.value(27).toInt();
    data.extension1 = DBRowValue::text(query.value(28));
    data.setExtension2(DBRowValue::text(query.value(29)));
    // Index 30 is the group joined through groupid, index 32 the one joined through extension1.
    // Both are left joins, so a contact without a matching group still yields a row, with NULL in
    // that name.
    data.groupName = DBRowValue::text(query.value(30));
    data.isoutsidefriend = DBRowValue::nonZero(query.value(31));
    data.friendGroupName = DBRowValue::text(query.value(32));
    card.namePY = DBRowValue::text(query.value(33));
    card.authType = query.value(34).toInt();
    card.shopName = DBRowValue::text(query.value(35));
    card.lableObjectID = DBRowValue::text(query.value(36));
    card.firstNameLatterPY = DBRowValue::text(query.value(37));
    // Narrowed to a short, so only levels from -32768 to 32767 come back unchanged.
    card.gloryLevel = static_cast<short>(query.value(38).toInt());
    card.userMedalId = DBRowValue::text(query.value(39));
    // The card is filled as a separate local and handed over last, when all its fields are set.
    data.setVcardInfo(card);
    return data;
}

// The list readers show the official account under the "service" group.
FriendData listedFriend(const QSqlQuery &query)
{
    // Decodes the row first and then overrides only the group name in the returned record; the
    // table is not touched. The label goes through tr, so it follows the installed translation and
    // should not be compared with a fixed text.
    FriendData data = friendFromRow(query);
    if (data.jid == QLatin1String(DBLocalFriend::kOfficialAccountJid))
        data.groupName = QObject::tr("service");
    return data;
}

// Runs a complete SELECT for the list readers and decodes each row through listedFriend. A failed
// query returns an empty list, which the caller cannot tell from a query without matches.
QList<FriendData> friendList(const QString &sql, const QVariantList &values)
{
    QList<FriendData> list;
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query, sql, values))
        return list;
    // Rows are appended as they arrive, without removing duplicates or sorting, since none of the
    // clauses has an ORDER BY.
    while (query.next())
        list.append(listedFriend(query));
    return list;
}

// The first row's first column, or `missing` without a row.
QVariant localFriendFirstValue(const QString &sql, const QString &jid, const QVariant &missing)
{
    // A failed query gives the fallback too, just like a missing row. A row whose column is NULL
    // does not: it returns the null value itself, which is why the version readers can tell -1
    // from 0.
    QSqlQuery query(DB::getBasicInfoDB());
    if (DBSql::exec(query, sql, { DBSql::nonNull(jid) }) && query.next())
        return query.value(0);
    return missing;
}

} // namespace

// Handles each record with a lookup followed by a write on the same connection. A jid that occurs
// twice in the list is therefore inserted the first time and found and updated the second, so the
// later record wins.
void DBLocalFriend::batchSaveFriendInfoList(const QList<FriendData> &listFrddata)
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    // The last argument is false for a list of zero or one record, which needs no transaction
    // around it.
    DBBatch batch(db, QStringLiteral("DBLocalFriend::batchSaveFriendInfoList"),
                  listFrddata.size() > 1);
    for (const FriendData &data : listFrddata) {
        // Checked before each record so that no further statements run once the batch has stopped
        // being ok.
        if (!batch.ok())
            break;
        QSqlQuery query(db);
        const bool known
            = DBSql::exec(query, QStringLiteral("SELECT jid FROM localfriendNew WHERE jid = ?"),
                          { DBSql::nonNull(data.jid) })
            && query.next() && !query.value(0).toString().isEmpty();
        // Ends the SELECT before the same query object is reused for the write, so its cursor does
        // not stay open.
        query.finish();
        if (known)
            DBSql::exec(query, kLocalFriendUpdate, friendUpdateValues(data));
        else
            DBSql::exec(query, kLocalFriendInsert, friendInsertValues(data));
    }
    batch.commit();
}

// The flag chosen by bInnerFriend is the only column changed, so a contact that is both kinds of
// friend stays listed through the other one. With both flags at 0 the row disappears from
// getAllFriendInfo and searchFriendInfo, yet getFriendInfoByJid and isFriendExist still find it.
// True means the statement ran, not that the jid had a row.
bool DBLocalFriend::delFriendInfoByJid(const QString &myjid, const QString &frdjid,
                                       bool bInnerFriend)
{
    Q_UNUSED(myjid)
    return DBSql::run(DB::getBasicInfoThreadDB(),
                      bInnerFriend ? QStringLiteral("UPDATE localfriendNew SET ismyfriend = 0 "
                                                    "WHERE jid = ?")
                                   : QStringLiteral("UPDATE localfriendNew SET isoutsidefriend = 0 "
                                                    "WHERE jid = ?"),
                      { DBSql::nonNull(frdjid) })
        .ok;
}

// The companion text goes into extension2, which searchFriendInfo matches alongside mysetname.
// Both are set in one statement so that a search cannot meet the new name with the old companion
// text.
bool DBLocalFriend::updateFriendMysetName(const QString &strJid, const QString &strMysetName,
                                          const QString &strMysetNamePY)
{
    return DBSql::run(DB::getBasicInfoThreadDB(),
                      QStringLiteral("UPDATE localfriendNew SET  mysetname = ? ,extension2 = ? "
                                     "WHERE jid = ?"),
                      { DBSql::nonNull(strMysetName), DBSql::nonNull(strMysetNamePY),
                        DBSql::nonNull(strJid) })
        .ok;
}

// Touches the photo column alone, so neither stored version number changes with it.
bool DBLocalFriend::updateFriendPhotoName(const QString &strJid, const QString &strPhotoName)
{
    return DBSql::run(DB::getBasicInfoThreadDB(),
                      QStringLiteral("UPDATE localfriendNew SET  photoname = ? WHERE jid = ?"),
                      { DBSql::nonNull(strPhotoName), DBSql::nonNull(strJid) })
        .ok;
}

// The map is keyed by jid, with the new firstNameLatterPY as the value. A jid without a row
// matches nothing and adds none. One query object serves the whole loop and is cleared before each
// entry, so no state carries over from the previous one.
void DBLocalFriend::updateFriendFirstNamePY(const QMap<QString, QString> &mapData)
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    DBBatch batch(db, QStringLiteral("DBLocalFriend::updateFriendFirstNamePY"));
    QSqlQuery query(db);
    for (auto it = mapData.cbegin(); batch.ok() && it != mapData.cend(); ++it) {
        query.clear();
        DBSql::exec(query,
                    QStringLiteral("update localfriendNew set firstNameLatterPY = ?  where jid = ?"),
                    { DBSql::nonNull(it.value()), DBSql::nonNull(it.key()) });
    }
    batch.commit();
}

// Applies neither the group nor the friend-flag filter, so it also returns contacts that have been
// removed as friends. It decodes with friendFromRow directly, so the official account keeps its
// stored group name here, unlike in the lists.
FriendData DBLocalFriend::getFriendInfoByJid(const QString &myjid, const QString &frdjid)
{
    Q_UNUSED(myjid)
    QSqlQuery query(DB::getBasicInfoDB());
    FriendData data;
    if (DBSql::exec(query, kLocalFriendSelect + kLocalFriendByJid, { DBSql::nonNull(frdjid) })
        && query.next())
        data = friendFromRow(query);
    return data;
}

QList<FriendData> DBLocalFriend::getAllFriendInfo()
{
    return friendList(kLocalFriendSelect + kLocalFriendAll, {});
}

// Returns the rows that exist, in the order the database yields them and not that of jids. Unknown
// jids are left out and a repeated jid does not repeat its row, so match results by their jid and
// not by position. Friend flags are not checked.
QList<FriendData> DBLocalFriend::getFriendInfoByJids(const QStringList &jids)
{
    // Without this return an empty list would leave nothing between the parentheses of the IN
    // clause.
    if (jids.isEmpty())
        return {};
    QVariantList values;
    for (const QString &jid : jids)
        values.append(DBSql::nonNull(jid));
    // The number of placeholders must equal the number of bound values; both come from jids, so
    // three jids give three of each.
    return friendList(kLocalFriendSelect + kLocalFriendInJids
                          + DBSql::inPlaceholders(jids.size()) + QStringLiteral(")"),
                      values);
}

// Results are keyed by jid, so they iterate in jid order and a second row with the same jid
// replaces the first. A failed query yields an empty map.
QMap<QString, FriendData> DBLocalFriend::searchFriendInfo(const QString &pattern)
{
    QMap<QString, FriendData> map;
    QSqlQuery query(DB::getBasicInfoDB());
    QVariantList values;
    // One copy for each of the eight LIKE placeholders in kLocalFriendSearch.
    for (int i = 0; i < 8; ++i)
        values.append(DBSql::nonNull(pattern));
    if (!DBSql::exec(query, kLocalFriendSelect + kLocalFriendSearch, values))
        return map;
    while (query.next()) {
        const FriendData data = listedFriend(query);
        map.insert(data.jid, data);
    }
    return map;
}

// True for any stored row with this jid, whatever its friend flags say. A failed query counts as
// not existing, because the null fallback turns into an empty string.
bool DBLocalFriend::isFriendExist(const QString &jid)
{
    return !localFriendFirstValue(QStringLiteral("SELECT jid FROM localfriendNew WHERE jid = ?"),
                                  jid, QVariant())
                .toString()
                .isEmpty();
}

// A failed query also returns -1, so that value means no version could be read.
int DBLocalFriend::getFriendFullVersion(const QString &jid)
{
    return localFriendFirstValue(
               QStringLiteral("SELECT fullversion FROM localfriendNew WHERE jid = ?"), jid, -1)
        .toInt();
}

int DBLocalFriend::getFriendSmallVersion(const QString &jid)
{
    return localFriendFirstValue(
               QStringLiteral("SELECT samllversion FROM localfriendNew WHERE jid = ?"), jid, -1)
        .toInt();
}

// Stops at the first row that has a nickname but an empty firstNameLatterPY. NULL in either column
// fails its comparison, so such rows are not reported. An entry written by updateFriendFirstNamePY
// with an empty text is still found afterwards.
bool DBLocalFriend::hasFriendWithoutFirstNamePY()
{
    QSqlQuery query(DB::getBasicInfoDB());
    return DBSql::exec(query,
                       QStringLiteral("SELECT jid FROM localfriendNew where nickname !='' and "
                                      "firstNameLatterPY = '' limit 0,1"))
        && query.next() && !query.value(0).toString().isEmpty();
}
