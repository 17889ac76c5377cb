/*
 * Stores service channels with their work groups, a per-user list of top channels and the quick
 * replies. A channel is written as one row, and its work groups are replaced as a whole by
 * deleting the old ones and inserting those of the record. Shared helpers fix the column order for
 * writing and reading, so the SQL texts and the helpers must change together. Quick replies are
 * delegated to a DBCsListTable set up with their statements. Writes issued here run on the
 * thread's connection, reads on DB::getBasicInfoDB().
 */
#include "basicinfo/services/dbchannel.h"

#include "basicinfo/services/dbcslisttable.h"
#include "basicinfo/services/dbcstable.h"
#include "basicinfo/services/dbworkgroup.h"
#include "core/db.h"
#include "core/dbbatch.h"
#include "core/dbrowvalue.h"
#include "core/dbsql.h"

#include <QSqlQuery>

namespace {

// These texts end with "channelId=" because the id is passed beside them to the logging call.
const char *const kChannelInsertMessage
    = "DBChannel::saveChannel（）,ERROR:保存频道信息失败.channelId=";
const char *const kChannelUpdateMessage
    = "DBChannel::updateChannel(),ERROR:更新频道信息失败.channelId=";

// Takes the twelve values of channelValues() and then the channel id, thirteen in all.
const QString kChannelUpdate = QStringLiteral(
    "UPDATE cs_channel SET channelName=?, photoName=?, welcome=?, status=?, allowClose=?, "
    "version=?, allowOpen=?, isAgentFormExist=?, isEnableRobot = ?, namePY = ?, "
    "robotNickName = ?, robotICon = ?  WHERE channelId = ?");
// Takes the channel id first and then the twelve values of channelValues().
const QString kChannelInsert = QStringLiteral(
    "INSERT INTO cs_channel (channelId, channelName, photoName, welcome, status, allowClose, "
    "version, allowOpen, isAgentFormExist, isEnableRobot, namePY,robotNickName,robotICon) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
// The id stands at column 10, between namePY and robotNickName, where readChannelColumns() expects
// it. Each LIKE gets its own escape clause, since ESCAPE applies to one LIKE expression. The text
// is put together during static initialisation, so likeEscapeClause() must not depend on anything
// main() sets up.
const QString kChannelSearch = QStringLiteral(
    "SELECT channelName, photoName, welcome, status, allowClose, version, allowOpen, "
    "isAgentFormExist, isEnableRobot,namePY,channelId,robotNickName,robotICon FROM cs_channel "
    "WHERE channelName like ?")
    + DBSql::likeEscapeClause() + QStringLiteral(" or  namePY like ?")
    + DBSql::likeEscapeClause();

// The twelve columns besides the id, in the order shared by the UPDATE and the INSERT. The id is
// left out because the two statements need it at opposite ends.
QVariantList channelValues(const CSChannelData &channel)
{
    return { channel.channelName,
             channel.photoName,
             channel.welcome,
             channel.status,
             DBRowValue::flag(channel.allowClose),
             channel.version,
             DBRowValue::flag(channel.allowOpen),
             DBRowValue::flag(channel.isAgentFormExist),
             DBRowValue::flag(channel.isEnableRobot),
             channel.namePY,
             channel.robotNickName,
             channel.robotICon };
}

// The channel's columns from the query's first on, in the order of the channel
// readers: twelve, or thirteen with the id at column 10 when `withIdAt10`.
void readChannelColumns(const QSqlQuery &query, CSChannelData &channel, bool withIdAt10)
{
    int column = 0;
    // Each call moves on by one column, so the order of the assignments below is the order of the
    // SELECT. Adding, dropping or swapping one shifts all that follow.
    const auto next = [&query, &column]() { return query.value(column++); };
    channel.channelName = DBRowValue::text(next());
    channel.photoName = DBRowValue::text(next());
    channel.welcome = DBRowValue::text(next());
    channel.status = next().toInt();
    channel.allowClose = DBRowValue::nonZero(next());
    channel.version = next().toLongLong();
    channel.allowOpen = DBRowValue::nonZero(next());
    // This flag and the next are read with isOne(), unlike the two allow flags, which use
    // nonZero(); keep the test that belongs to each column.
    channel.isAgentFormExist = DBRowValue::isOne(next());
    channel.isEnableRobot = DBRowValue::isOne(next());
    channel.namePY = DBRowValue::text(next());
    // Without the id, robotNickName and robotICon are columns 10 and 11; with it they move to 11
    // and 12.
    if (withIdAt10)
        channel.channelId = DBRowValue::text(next());
    channel.robotNickName = DBRowValue::text(next());
    channel.robotICon = DBRowValue::text(next());
}

// One shared table description, built on first use. Its entries are positional: lookup, insert,
// update, delete, list, content search, then the log texts for save, update and delete.
const DBCsListTable &quickReplies()
{
    // The insert and the list name the id first and the other four columns in the same order,
    // while the update needs the id last. The search leaves out rows whose quikrplyIsGrp is not 0,
    // so groups are not found by their content.
    static const DBCsListTable table({
        QStringLiteral("SELECT quikrplyId FROM cs_quikrply WHERE quikrplyId = ?"),
        QStringLiteral("INSERT INTO cs_quikrply (quikrplyId, quikrplyIsGrp, quikrplyName, "
                       "quikrplyCont, quikrplyPId) VALUES (?, ?, ?, ?, ?)"),
        QStringLiteral("UPDATE cs_quikrply SET quikrplyIsGrp=?, quikrplyName=?, quikrplyCont=?, "
                       "quikrplyPId=? WHERE quikrplyId = ?"),
        QStringLiteral("delete from cs_quikrply where quikrplyId = ?"),
        QStringLiteral("SELECT quikrplyId, quikrplyIsGrp, quikrplyName, quikrplyCont, "
                       "quikrplyPId FROM cs_quikrply"),
        QStringLiteral("SELECT quikrplyCont FROM cs_quikrply WHERE quikrplyIsGrp = 0 AND "
                       "quikrplyCont like ?")
            + DBSql::likeEscapeClause(),
        "DBChannel::saveQuickReply（）,ERROR:保存频道信息失败.QuickReplyId=",
        "DBSession::updateQuickReply(),ERROR:更新快捷回复失败.quikrplyId=",
        "DBChannel::deleteQuickReply(),ERROR:删除快捷回复失败.quikrplyId=",
    });
    return table;
}

} // namespace

// Writes the channel and its work groups in one batch. The record's group list is taken as
// complete: a stored group that is not in it is gone afterwards, and an empty list removes the
// channel's groups.
void DBChannel::saveChannel(const CSChannelData &channel)
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    // Opened before the lookup, so that the lookup and the writes below all fall within the batch
    // on this connection.
    DBBatch batch(db, QStringLiteral("DBChannel::saveChannel"));
    if (DBCsTable::hasRow(db, QStringLiteral("SELECT channelId FROM cs_channel WHERE channelId = ?"),
                          channel.channelId)) {
        QVariantList values = channelValues(channel);
        values << DBSql::nonNull(channel.channelId);
        DBCsTable::runLogged(db, kChannelUpdate, values, kChannelUpdateMessage, channel.channelId);
    } else {
        QVariantList values { DBSql::nonNull(channel.channelId) };
        values += channelValues(channel);
        DBCsTable::runLogged(db, kChannelInsert, values, kChannelInsertMessage, channel.channelId);
    }
    // Must run before the inserts below, or it would remove the new groups as well.
    DBCsTable::runLoggedWithoutKey(
        db, QStringLiteral("delete from cs_workgroup where channelId = ?"),
        { DBSql::nonNull(channel.channelId) },
        "DBWorkgroup::deleteWorkgroupByChannel(),ERROR:删除分组信息失败，数据库错误:");
    // Each group is stored under the id of the channel being saved. The loop ends early once the
    // batch is no longer ok.
    for (const CSWorkGroupData &group : channel.workGroups) {
        if (!batch.ok())
            break;
        DBCsTable::runLoggedWithoutKey(
            db,
            QStringLiteral("INSERT INTO cs_workgroup (workgroupId,workgroupName,channelId,welcome) "
                           "VALUES (?,?,?,?)"),
            { group.workgroupId, group.workgroupName, DBSql::nonNull(channel.channelId),
              group.welcome },
            "DBChannel::saveChannel(),ERROR:保存分组信息失败，数据库错误:");
    }
    batch.commit();
}

// Updates an existing channel row and replaces its groups; a channel that is not stored yet needs
// saveChannel().
void DBChannel::updateChannel(const CSChannelData &channel)
{
    QVariantList values = channelValues(channel);
    values << DBSql::nonNull(channel.channelId);
    DBCsTable::runLogged(DB::getBasicInfoThreadDB(), kChannelUpdate, values,
                         kChannelUpdateMessage, channel.channelId);
    // The old groups have to go before the new ones are saved, since the delete selects by channel
    // id alone.
    DBWorkgroup::deleteWorkgroupByChannel(channel.channelId);
    DBWorkgroup::saveWorkgroupList(channel.channelId, channel.workGroups);
}

// Removes the channel row and then its work groups, which would otherwise stay behind under an id
// without a channel.
void DBChannel::deleteChannel(const QString &channelId)
{
    DBCsTable::runLogged(DB::getBasicInfoThreadDB(),
                         QStringLiteral("delete from cs_channel where channelId = ?"),
                         { DBSql::nonNull(channelId) },
                         "DBChannel::deleteChannel(),ERROR:删除频道信息失败.channelId=", channelId);
    DBWorkgroup::deleteWorkgroupByChannel(channelId);
}

CSChannelData DBChannel::getChannel(const QString &channelId)
{
    CSChannelData channel;
    QSqlQuery query(DB::getBasicInfoDB());
    if (DBSql::exec(query,
                    QStringLiteral("SELECT channelName, photoName, welcome, status, allowClose, "
                                   "version, allowOpen, isAgentFormExist, isEnableRobot,namePY,"
                                   "robotNickName,robotICon FROM cs_channel WHERE channelId = ?"),
                    { DBSql::nonNull(channelId) })
        && query.next()) {
        // The SELECT does not return the id, so it is copied from the argument, and the column
        // reader is told not to expect one. It stays unset when there is no row.
        channel.channelId = channelId;
        readChannelColumns(query, channel, false);
    }
    // Read from the group table by id, whether or not a channel row was found.
    channel.workGroups = DBWorkgroup::getWorkgroupList(channelId);
    return channel;
}

// Gives 0 when the channel has no row, so a caller can compare versions without checking first.
qint64 DBChannel::getChannelVersion(const QString &channelId)
{
    return DBCsTable::firstValue(DB::getBasicInfoDB(),
                                 QStringLiteral("SELECT version FROM cs_channel WHERE channelId = ?"),
                                 channelId, 0)
        .toLongLong();
}

// Finds channels whose channelName or namePY contains the keyword. The results carry no work
// groups; use getChannel() for those. A failed query gives an empty list.
QList<CSChannelData> DBChannel::searchChannel(const QString &keyword)
{
    QList<CSChannelData> list;
    const QString pattern = DBSql::likeContains(keyword);
    QSqlQuery query(DB::getBasicInfoDB());
    // One pattern is bound twice, once for each LIKE.
    if (!DBSql::exec(query, kChannelSearch, { pattern, pattern }))
        return list;
    while (query.next()) {
        CSChannelData channel;
        readChannelColumns(query, channel, true);
        list.append(channel);
    }
    return list;
}

// Keeps one row per user, updated if present and inserted otherwise. The list is one text with the
// channel ids separated by commas, the form that getChannelTopList() splits.
bool DBChannel::saveChannelTopList(const QString &userId, const QString &topChannelList)
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    if (DBCsTable::hasRow(db,
                          QStringLiteral("SELECT UserID FROM cs_topchannelIdlist WHERE UserID = ?"),
                          userId))
        return DBSql::run(db,
                          QStringLiteral("UPDATE cs_topchannelIdlist SET TopChannelList = ? WHERE "
                                         "UserID = ?"),
                          { topChannelList, DBSql::nonNull(userId) })
            .ok;
    return DBSql::run(db,
                      QStringLiteral("INSERT INTO cs_topchannelIdlist (UserID, TopChannelList) "
                                     "VALUES (? ,?)"),
                      { DBSql::nonNull(userId), DBSql::nonNull(topChannelList) })
        .ok;
}

QStringList DBChannel::getChannelTopList(const QString &userId)
{
    QSqlQuery query(DB::getBasicInfoDB());
    if (!DBSql::exec(query,
                     QStringLiteral("SELECT UserID, TopChannelList FROM cs_topchannelIdlist WHERE "
                                    "UserID = ?"),
                     { DBSql::nonNull(userId) })
        || !query.next())
        return {};
    // Column 1 is the list, as column 0 repeats the user id. Empty parts are skipped: "a,,b" gives
    // two ids, and an empty text gives an empty list rather than one empty id.
    return DBRowValue::text(query.value(1)).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// The record is first turned into a generic row; the shared table then supplies the statements and
// the log texts.
void DBChannel::saveQuickReply(const CstSrvQukRplyData &reply)
{
    quickReplies().save(DBCsListTable::rowOf(reply));
}

void DBChannel::updateQuickReply(const CstSrvQukRplyData &reply)
{
    quickReplies().update(DBCsListTable::rowOf(reply));
}

void DBChannel::deleteQuickReply(const QString &quikrplyId)
{
    quickReplies().remove(quikrplyId);
}

// The generic rows of the list statement are turned back into reply records, the reverse of
// rowOf() in the writers.
QList<CstSrvQukRplyData> DBChannel::getAllQuickReply()
{
    return DBCsListTable::replies(quickReplies().all());
}

// Looks in the reply contents, not in their names, and hands back the texts through `contents`.
bool DBChannel::searchQuickReply(const QString &keyword, QStringList &contents)
{
    return quickReplies().searchContents(keyword, contents);
}
