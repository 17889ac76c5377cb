/*
 * Keeps the chat summaries of cs_chatsummary through a shared DBCsListTable that holds this
 * table's statements and log messages. Records are converted to table rows for writing and back
 * after reading. Only the keyword search builds its SQL here, by adding a condition to the select
 * of the whole table.
 */
#include "basicinfo/services/dbchatsummary.h"

#include "basicinfo/services/dbcslisttable.h"
#include "core/dbsql.h"

namespace {

const QString kChatSumSelectAll = QStringLiteral(
    "SELECT chatsumId, chatsumIsGrp, chatsumName, chatsumCont, chatsumPId FROM cs_chatsummary");
const QString kChatSumContains
    = QStringLiteral(" WHERE (chatsumCont LIKE ?") + DBSql::likeEscapeClause() + QStringLiteral(")");

const DBCsListTable &chatSummaries()
{
    // The entries are matched to the fields of Statements by position, so the blank searchContents
    // slot has to stay; the keyword search below goes through rows() instead.
    static const DBCsListTable table({
        QStringLiteral("SELECT chatsumId FROM cs_chatsummary WHERE chatsumId = ?"),
        QStringLiteral("INSERT INTO cs_chatsummary (chatsumId, chatsumIsGrp, chatsumName, "
                       "chatsumCont, chatsumPId) VALUES (?, ?, ?, ?, ?)"),
        QStringLiteral("UPDATE cs_chatsummary SET chatsumIsGrp=?, chatsumName=?, chatsumCont=?, "
                       "chatsumPId=? WHERE chatsumId = ?"),
        QStringLiteral("delete from cs_chatsummary where chatsumId = ?"),
        kChatSumSelectAll,
        QString(),
        "DBChatSummary::saveChatSum（）,ERROR:保存频道信息失败.chatsumId=",
        "DBChatSummary::updateChatSum(),ERROR:更新会话小结失败.chatsumId=",
        "DBChatSummary::deleteChatSum(),ERROR:删除会话小结失败.chatsumId=",
    });
    return table;
}

} // namespace

void DBChatSummary::saveChatSum(const ChatSummaryData &summary)
{
    chatSummaries().save(DBCsListTable::rowOf(summary));
}

void DBChatSummary::updateChatSum(const ChatSummaryData &summary)
{
    chatSummaries().update(DBCsListTable::rowOf(summary));
}

void DBChatSummary::deleteChatSum(const QString &chatsumId)
{
    chatSummaries().remove(chatsumId);
}

QList<ChatSummaryData> DBChatSummary::getChatSumList(const QString &keyword)
{
    if (keyword.isEmpty())
        return DBCsListTable::summaries(chatSummaries().all());
    // Reusing the same select keeps the columns in the order in which rows() reads them. Groups
    // are not filtered out, so a group whose content matches is returned too.
    return DBCsListTable::summaries(chatSummaries().rows(kChatSumSelectAll + kChatSumContains,
                                                         { DBSql::likeContains(keyword) }));
}
