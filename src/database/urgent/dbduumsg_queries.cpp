// The read-side questions of the urgent-message store: badge counts, the
// lists by kind and by sender, and the keyword search.
#include "urgent/dbduumsg.h"

#include "core/commonfun.h"
#include "core/dbsql.h"

#include <QSqlQuery>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {

const QString kDuuBefore = QStringLiteral(" AND time < ?");
const QString kDuuByTime = QStringLiteral(" order by time desc limit ? offset 0");
const QString kDuuByAck = QStringLiteral(" order by isMyAckFlag asc, time desc limit ? offset 0");
const QString kDuuByUpdate = QStringLiteral(" order by updateTime desc limit ? offset 0");

// The signed-in user's id as a bound value (the empty text without one).
QString duuMe()
{
    return DBSql::nonNull(CommonFun::getCurrentUserId());
}

int duuCountOf(const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(DBDuuMsg::getDuuReadDB());
    if (DBSql::exec(query, sql, values) && query.next())
        return query.value(0).toInt();
    return 0;
}

QStringList duuSessionIdsOf(const QString &sql)
{
    QStringList ids;
    QSqlQuery query(DBDuuMsg::getDuuReadDB());
    if (DBSql::exec(query, sql))
        while (query.next())
            ids << query.value(0).toString();
    return ids;
}

int duuCapToInt(quint64 count)
{
    return int(std::min<quint64>(count, quint64(std::numeric_limits<int>::max())));
}

// Replies readSeq+1 .. maxSeq that the deleted-reply text does not list.
quint64 unreadReplies(qint64 readSeq, qint64 maxSeq, const QString &deleteSeqs)
{
    if (maxSeq <= readSeq)
        return 0;
    const qint64 first = readSeq + 1;
    // Unsigned, so that the widest span does not overflow.
    const quint64 total = quint64(maxSeq) - quint64(first) + 1;
    if (deleteSeqs.isEmpty())
        return total;
    // The deleted ranges clipped to the unread span, then merged: numbers
    // listed twice or covered by two ranges count once, and no range is
    // ever expanded number by number.
    std::vector<std::pair<qint64, qint64>> ranges;
    const QStringList items = deleteSeqs.split(QLatin1Char(','));
    for (const QString &item : items) {
        if (item.isEmpty())
            continue;
        const QStringList pieces = item.split(QLatin1Char('-'));
        if (pieces.size() > 2)
            continue;
        // Not a number reads 0, as a stored text always did.
        const qint64 start = std::max(pieces.first().toLongLong(), first);
        const qint64 end = std::min(pieces.last().toLongLong(), maxSeq);
        if (start <= end)
            ranges.emplace_back(start, end);
    }
    std::sort(ranges.begin(), ranges.end());
    quint64 deleted = 0;
    bool open = false;
    qint64 runStart = 0;
    qint64 runEnd = 0;
    for (const auto &range : ranges) {
        if (open && range.first <= runEnd) {
            runEnd = std::max(runEnd, range.second);
            continue;
        }
        if (open)
            deleted += quint64(runEnd) - quint64(runStart) + 1;
        runStart = range.first;
        runEnd = range.second;
        open = true;
    }
    if (open)
        deleted += quint64(runEnd) - quint64(runStart) + 1;
    return total - deleted;
}

} // namespace

bool DBDuuMsg::hasDuuMsg(int nType)
{
    switch (nType) {
    case 0:
        return duuCountOf(
                   QStringLiteral("SELECT count(1) AS count FROM duumsginfo WHERE isRecv = 1 "
                                  "AND maxSeq > readSeq"))
            > 0;
    case 1:
        return duuCountOf(
                   QStringLiteral("SELECT count(1) AS count FROM duumsginfo WHERE createrJid "
                                  "= ?  AND maxSeq > readSeq"),
                   { duuMe() })
            > 0;
    case 2:
        return duuCountOf(QStringLiteral("SELECT count(1) AS count FROM duumsginfo WHERE "
                                         "isMyAckFlag=0 AND isRecv = 1 AND (replied = 0) AND "
                                         "(category = 0) AND createrJid !=  ?"),
                          { duuMe() })
            > 0;
    case 7:
        return duuCountOf(QStringLiteral("SELECT count(1) AS count FROM duumsginfo WHERE (maxSeq > "
                                         "readSeq) AND (category = 0) "))
            > 0;
    default:
        return false;
    }
}

int DBDuuMsg::getUnconfirmedCount()
{
    return duuCountOf(QStringLiteral("SELECT count(*) FROM duumsginfo WHERE isRecv = 1 AND "
                                     "isMyAckFlag != 1 AND (category = 0) "));
}

QStringList DBDuuMsg::getUnconfirmedSessionIds()
{
    return duuSessionIdsOf(QStringLiteral("SELECT sessionId FROM duumsginfo WHERE isMyAckFlag != 1 "
                                          "AND (category = 0) "));
}

QStringList DBDuuMsg::getUnreadReplySessionIds()
{
    return duuSessionIdsOf(QStringLiteral("SELECT sessionId FROM duumsginfo WHERE maxSeq > readSeq "
                                          "AND (category = 0) "));
}

int DBDuuMsg::getUnreadReplyCount()
{
    quint64 sum = 0;
    QSqlQuery query(getDuuReadDB());
    if (DBSql::exec(query,
                    QStringLiteral("SELECT readSeq , maxSeq, deleteSeqs FROM duumsginfo "
                                   "WHERE maxSeq > readSeq AND (category = 0) "))) {
        while (query.next()) {
            sum += unreadReplies(query.value(0).toLongLong(), query.value(1).toLongLong(),
                                 query.value(2).toString());
            if (sum > quint64(std::numeric_limits<int>::max()))
                break;
        }
    }
    return duuCapToInt(sum);
}

int DBDuuMsg::countUnreadReplies(qint64 readSeq, qint64 maxSeq, const QString &strDeleteSeqs)
{
    return duuCapToInt(unreadReplies(readSeq, maxSeq, strDeleteSeqs));
}

bool DBDuuMsg::getDuuMsgList(int nType, const QString &strTime, int nLimit, QList<DuuMsgData> &list)
{
    QString condition;
    QString order = kDuuByTime;
    QVariantList values;
    switch (nType) {
    case 0:
        condition = QStringLiteral(" WHERE isRecv = 1");
        break;
    case 1:
        condition = QStringLiteral(" WHERE category = 0 AND createrJid = ?");
        values << duuMe();
        break;
    case 2:
        condition = QStringLiteral(" WHERE isRecv = 1 AND (replied = 0) AND (category = 0) AND "
                                   "isMyAckFlag = 1 AND createrJid !=  ?");
        order = kDuuByAck;
        values << duuMe();
        break;
    case 3:
        condition = QStringLiteral(" WHERE isRecv = 1 AND (category = 0) AND (isMyAckFlag = 0) "
                                   "AND createrJid !=  ?");
        order = kDuuByAck;
        values << duuMe();
        break;
    case 4:
        condition = QStringLiteral(" WHERE category = 1");
        break;
    case 5:
        condition = QStringLiteral(" WHERE (category = 0) ");
        break;
    case 6:
        condition = QStringLiteral(" WHERE maxSeq > readSeq AND (category = 0) ");
        order = kDuuByUpdate;
        break;
    case 7:
        // Every message; the time text does not apply.
        break;
    default:
        return true;
    }
    if (nType != 7 && !strTime.isEmpty()) {
        condition += kDuuBefore;
        values << strTime;
    }
    values << nLimit;
    std::function<bool(const DuuMsgData &)> keep;
    if (nType == 6) {
        // Only messages with replies left unread once deleted ones are out.
        keep = [](const DuuMsgData &data) {
            return unreadReplies(data.readSeq, data.maxSeq, data.deleteSeqs) > 0;
        };
    }
    appendDuuRows(condition + order, values, list, keep);
    return true;
}

bool DBDuuMsg::getDuuMsgByCreater(int nPage, int nPageSize, const QString &strCreaterJid,
                                  QList<DuuMsgData> &list)
{
    appendDuuRows(QStringLiteral(" WHERE createrJid = ? order by time desc limit ? offset ?"),
                  { DBSql::nonNull(strCreaterJid), nPageSize, qint64(nPage - 1) * nPageSize },
                  list);
    return true;
}

bool DBDuuMsg::searchDuuMsg(int nPage, int nPageSize, const QString &strKeyword,
                            QList<DuuMsgData> &list, QList<CreaterMsgCount> &createrList)
{
    const QString pattern = DBSql::likeContains(strKeyword);
    const qint64 offset = qint64(nPage - 1) * nPageSize;
    QSqlQuery senders(getDuuReadDB());
    if (DBSql::exec(senders,
                    QStringLiteral("SELECT createrJid, count(createrJid) AS total, "
                                   "createrNickName FROM duumsginfo where createrNickName like ?")
                        + DBSql::likeEscapeClause() + QStringLiteral(" OR createrJid like ?")
                        + DBSql::likeEscapeClause()
                        + QStringLiteral(" GROUP BY createrJid order by  time desc limit ? "
                                         "offset ?"),
                    { pattern, pattern, nPageSize, offset })) {
        while (senders.next()) {
            CreaterMsgCount count;
            count.createrJid = senders.value(0).toString();
            count.total = senders.value(1).toInt();
            createrList.append(count);
        }
    }
    appendDuuRows(QStringLiteral(" WHERE msgContent like ?") + DBSql::likeEscapeClause()
                      + QStringLiteral(" OR createrJid like ?") + DBSql::likeEscapeClause()
                      + QStringLiteral(" OR createrNickName like ?") + DBSql::likeEscapeClause()
                      + QStringLiteral(" order by time desc limit ? offset ?"),
                  { pattern, pattern, pattern, nPageSize, offset }, list);
    return true;
}
