/*
 * Keeps the quick replies of cs_channelquikrply by giving one shared DBCsListTable this table's
 * SQL and log messages. A write turns the record into a table row and passes it to save, update or
 * remove; a full read turns the rows back into records, while the search returns contents only.
 * Nothing is cached here: the shared object holds statements, not data.
 */
#include "basicinfo/services/dbchannelquickrply.h"

#include "basicinfo/services/dbcslisttable.h"
#include "core/dbsql.h"

namespace {

const DBCsListTable &channelQuickReplies()
{
    // The initialisers are matched to DBCsListTable::Statements by position, so their order must
    // stay that of its fields. The placeholders matter as much: the insert takes the id first, the
    // update takes it last.
    static const DBCsListTable table({
        QStringLiteral("SELECT quikrplyId FROM cs_channelquikrply WHERE quikrplyId = ?"),
        QStringLiteral("INSERT INTO cs_channelquikrply (quikrplyId, quikrplyIsGrp, quikrplyName, "
                       "quikrplyCont, quikrplyPId) VALUES (?, ?, ?, ?, ?)"),
        QStringLiteral("UPDATE cs_channelquikrply SET quikrplyIsGrp=?, quikrplyName=?, "
                       "quikrplyCont=?, quikrplyPId=? WHERE quikrplyId = ?"),
        QStringLiteral("delete from cs_channelquikrply where quikrplyId = ?"),
        QStringLiteral("SELECT quikrplyId, quikrplyIsGrp, quikrplyName, quikrplyCont, "
                       "quikrplyPId FROM cs_channelquikrply"),
        QStringLiteral("SELECT quikrplyCont FROM cs_channelquikrply WHERE quikrplyIsGrp = 0 AND "
                       "quikrplyCont like ?")
            + DBSql::likeEscapeClause(),
        "DBChannelQuickRply::saveChannelQuickReply（）,ERROR:保存频道信息失败.QuickReplyId=",
        "DBChannelQuickRply::updateChannelQuickReply(),ERROR:更新快捷回复失败.quikrplyId=",
        "DBChannelQuickRply::deleteChannelQuickReply(),ERROR:删除快捷回复失败.quikrplyId=",
    });
    return table;
}

} // namespace

void DBChannelQuickRply::saveChannelQuickReply(const CstSrvQukRplyData &reply)
{
    channelQuickReplies().save(DBCsListTable::rowOf(reply));
}

void DBChannelQuickRply::updateChannelQuickReply(const CstSrvQukRplyData &reply)
{
    channelQuickReplies().update(DBCsListTable::rowOf(reply));
}

void DBChannelQuickRply::deleteChannelQuickReply(const QString &quikrplyId)
{
    channelQuickReplies().remove(quikrplyId);
}

QList<CstSrvQukRplyData> DBChannelQuickRply::getAllChannelQuickReply()
{
    return DBCsListTable::replies(channelQuickReplies().all());
}

bool DBChannelQuickRply::searchChannelQuickReply(const QString &keyword, QStringList &contents)
{
    return channelQuickReplies().searchContents(keyword, contents);
}
