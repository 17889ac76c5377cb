#include "messages/dbmessage.h"

#include "core/dbrowreader.h"
#include "core/dbsql.h"
#include "core/displayclock.h"
#include "messages/dbmessagerow.h"
#include "messages/dbmessagesql.h"
#include "messages/dbmsgrecord.h"
#include "records/messages/dbmessagesave.h"

#include <QDateTime>
#include <QSqlQuery>

#include <algorithm>
#include <numeric>
#include <vector>

// The chat-record search. The keyword is taken literally: bound as a LIKE
// pattern with its wildcards escaped, and unchanged for the sender test.

namespace {

const QString kPeriod = QStringLiteral("(time BETWEEN ? AND ?) AND ");
// The keyword as the sender, or inside true_content or extension1; the kind
// and chat searches take extension1 only beside an extension2.
const QString kMatch = QStringLiteral("(sender=? or true_content LIKE ?")
    + DBSql::likeEscapeClause() + QStringLiteral(" or extension1 LIKE ?")
    + DBSql::likeEscapeClause() + QStringLiteral(") AND readed != 3");
const QString kMatchWithExtension2 = QStringLiteral("(sender=? or true_content LIKE ?")
    + DBSql::likeEscapeClause() + QStringLiteral(" or (extension1 LIKE ?")
    + DBSql::likeEscapeClause() + QStringLiteral(" and extension2 != '')) AND readed != 3");
const QString kSearchBaseWhere = QStringLiteral("msgrecord WHERE ");
const QString kBaseChatWhere = QStringLiteral("msgrecord WHERE unique_jid=? AND ");
const QString kSearchWhere = QStringLiteral(" WHERE ");
const QString kKindPrefix = QStringLiteral("message_flag=? AND ");

// The conditions of one search call and their bound values.
class SearchFilter
{
public:
    SearchFilter(const QString &keyword, int selection)
        : m_sender(DBSql::nonNull(keyword))
        , m_pattern(DBSql::likeContains(keyword))
        , m_periodStart(DBMessage::getStartTimeBySelection(selection))
        , m_periodEnd(
              DisplayClock::now().addDays(1).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
    { }

    // "[time BETWEEN ..] AND (match) AND readed != 3"; the kind and chat
    // searches take an extension1 match only with an extension2.
    QString condition(bool needsExtension2, QVariantList &values) const
    {
        QString text;
        if (!m_periodStart.isEmpty()) {
            text = kPeriod;
            values << m_periodStart << m_periodEnd;
        }
        text += needsExtension2 ? kMatchWithExtension2 : kMatch;
        values << m_sender << m_pattern << m_pattern;
        return text;
    }

private:
    QString m_sender;
    QString m_pattern;
    QString m_periodStart;
    QString m_periodEnd;
};

// Matches in time order; equal times give the later-read first.
class SearchResult
{
public:
    void take(DBRowReader &rows)
    {
        while (rows.next())
            m_matches.push_back(readMessageSaveFromRow(rows));
    }
    void run(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
    {
        DBRowReader rows(db, sql, values);
        take(rows);
    }
    QList<DBMessageSave> inTimeOrder() const
    {
        // Positions from the last read to the first, so that the stable sort
        // leaves equal times with the later-read first.
        std::vector<int> order(m_matches.size());
        std::iota(order.rbegin(), order.rend(), 0);
        std::stable_sort(order.begin(), order.end(), [this](int left, int right) {
            return m_matches[size_t(left)].time < m_matches[size_t(right)].time;
        });
        QList<DBMessageSave> ordered;
        ordered.reserve(int(order.size()));
        for (const int position : order)
            ordered.append(m_matches[size_t(position)]);
        return ordered;
    }

private:
    std::vector<DBMessageSave> m_matches;
};

// The base table's and every chat table's terms; `prefix` comes before the
// condition (message_flag for a kind search).
QList<DBMessageSave> searchEveryTable(const SearchFilter &filter, bool needsExtension2,
                                      const QString &prefix, const QVariantList &prefixValues)
{
    const QSqlDatabase db = DBMsgRecord::getDB();
    SearchResult result;
    QVariantList values = prefixValues;
    const QString condition = filter.condition(needsExtension2, values);
    result.run(db, kSelectMessageBase + kSearchBaseWhere + prefix + condition, values);
    DBMessageSql::runUnionBatches(
        db, DBMessage::getAllMessageTableNames(db),
        [&](const QString &table, QVariantList &termValues) {
            termValues << prefixValues;
            return kSelectMessage + DBSql::quoteIdentifier(table) + kSearchWhere + prefix
                + filter.condition(needsExtension2, termValues);
        },
        [&result](DBRowReader &rows) { result.take(rows); });
    return result.inTimeOrder();
}

void searchChat(const QSqlDatabase &db, const SearchFilter &filter, const QString &myJid,
                const QString &chatId, SearchResult &result)
{
    QVariantList values { DBMessageSql::pairId(myJid, chatId) };
    const QString baseCondition = filter.condition(true, values);
    result.run(db, kSelectMessageBase + kBaseChatWhere + baseCondition, values);
    if (!DBMessageSql::chatTableExists(chatId))
        return;
    values.clear();
    const QString chatCondition = filter.condition(true, values);
    result.run(db,
               kSelectMessage + DBSql::quoteIdentifier(DBMessageSql::chatTableName(chatId))
                   + kSearchWhere + chatCondition,
               values);
}

} // namespace

QList<DBMessageSave> DBMessage::searchAllMessages(const QString &strKeyWord, int m_selection)
{
    return searchEveryTable(SearchFilter(strKeyWord, m_selection), false, QString(), {});
}

QList<DBMessageSave> DBMessage::searchMessagesByRange(const QString &strRange,
                                                      const QString &strKeyWord, int m_selection)
{
    return searchEveryTable(SearchFilter(strKeyWord, m_selection), true, kKindPrefix,
                            { DBSql::nonNull(strRange) });
}

QList<DBMessageSave> DBMessage::searchChatMessages(const QString &strMyJid,
                                                   const QString &strFriendJid,
                                                   const QString &strKeyWord, int m_selection)
{
    SearchResult result;
    searchChat(DBMsgRecord::getDB(), SearchFilter(strKeyWord, m_selection), strMyJid, strFriendJid,
               result);
    return result.inTimeOrder();
}

QList<DBMessageSave> DBMessage::searchMessagesOfChats(const QString &strMyJid,
                                                      const QStringList &chatIds,
                                                      const QString &strKeyWord, int m_selection)
{
    const QSqlDatabase db = DBMsgRecord::getDB();
    const SearchFilter filter(strKeyWord, m_selection);
    SearchResult result;
    for (const QString &chatId : chatIds)
        searchChat(db, filter, strMyJid, chatId, result);
    return result.inTimeOrder();
}
