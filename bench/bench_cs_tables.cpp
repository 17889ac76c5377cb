// The customer-service and blacklist tables of basicInfo.db against plain
// statements on the same schema in the same run: the agent and blacklist
// batches against one prepared statement in one transaction, and paging
// through the blacklist against the bare LIMIT/OFFSET SELECT. The sides
// alternate round by round; prints each case's median, its ratio to the
// baseline and a MARK line. No argument: 5 rounds of the sizes below;
// --full: 9 rounds; --smoke: a brief run.
#include "basicinfo/contacts/dbblacklist.h"
#include "basicinfo/services/dbagentinfo.h"
#include "benchalternating.h"
#include "benchbasicinfo.h"
#include "benchmark.h"
#include "core/db.h"
#include "core/dbsql.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// Takes the whole DELETE statement, not a table name, and runs it through DBSql::run. The cases
// use it to reset their table between sides.
void emptyTable(const char *sql)
{
    DBSql::run(DB::getBasicInfoDB(), QString::fromLatin1(sql));
}

// One prepared statement, one transaction, one bound row per item.
void preparedBatch(const QString &sql, int count,
                   const std::function<QVariantList(int)> &valuesOf)
{
    // A QSqlDatabase is a handle: this copy and the query made from it share one connection, so
    // the transaction covers each exec of the loop.
    QSqlDatabase db = DB::getBasicInfoDB();
    db.transaction();
    QSqlQuery query(db);
    query.prepare(sql);
    for (int i = 0; i < count; ++i) {
        // The row's list is built inside the loop, so making its values is part of the baseline's
        // time. Its length and order have to match the ? marks of `sql`.
        for (const QVariant &value : valuesOf(i))
            query.addBindValue(value);
        // exec puts the bind position back to the first ?, which lets the next row reuse the
        // statement without another prepare.
        query.exec();
    }
    db.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    const int items = smoke ? 100 : 1000;
    // A multiple of the page size of 20: 10,000 rows make 500 full pages, and the 400 of a smoke
    // run make 20.
    const int blacklistRows = smoke ? 400 : 10000;
    const int rounds = size == BenchMark::Size::Full ? 9 : 5;

    BenchBasicInfo basicInfo;
    if (!basicInfo.isOpen())
        return 1;

    // The three lists are made once and only read afterwards, so both sides of every round work on
    // the same data. uids follows the order of `blocked`, so the delete case names exactly the
    // rows that case puts in.
    QList<AgentData> agents;
    QList<FriendData> blocked;
    QStringList uids;
    for (int i = 0; i < items; ++i) {
        AgentData agent;
        agent.agentJid = QStringLiteral("agent%1").arg(i);
        agent.name = QStringLiteral("Agent %1").arg(i);
        agent.workGroupIds = QStringList { QStringLiteral("g1"), QStringLiteral("g2") };
        agent.version = i;
        agents << agent;
        FriendData friendData(QStringLiteral("user%1").arg(i));
        friendData.card.nickName = QStringLiteral("User %1").arg(i);
        friendData.card.version = i;
        blocked << friendData;
        uids << friendData.jid;
    }

    // The agents keep their ids from round to round. Emptying the table before each side makes
    // every save one of new agents.
    const auto noAgents = [] { emptyTable("DELETE FROM cs_agentInfo"); };
    const AlternatingTimes agentsSave = alternateMs(
        rounds, noAgents, [&] { DBAgentInfo::saveAgentInfoList(agents); },
        [&] {
            preparedBatch(QStringLiteral("INSERT INTO cs_agentInfo (agentJid, name, userName, "
                                         "workGroupId, channelId, iconName, status, maxChats, "
                                         "version) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          items, [&](int i) {
                              const AgentData &agent = agents.at(i);
                              // The values stand in the order of the column list above. The two
                              // groups come as the ready text g1,g2, so the baseline does not pay
                              // for joining them, and status and maxChats are plain zeros.
                              return QVariantList { agent.agentJid,
                                                    agent.name,
                                                    agent.userName,
                                                    QStringLiteral("g1,g2"),
                                                    agent.channelId,
                                                    agent.iconName,
                                                    0,
                                                    0,
                                                    agent.version };
                          });
        });
    reportTimes("saveAgentInfoList (new agents)",
                formatted("saveAgentInfoList / prepared INSERT, %s agents, time",
                          groupedCount(items).c_str()),
                agentsSave);

    const auto noBlacklist = [] { emptyTable("DELETE FROM friendsblacklist"); };
    // One text for three uses: the baseline of the save, the refill before each delete and the
    // rows for paging. The column names have to stay spelled as in the schema.
    const auto blacklistInsert = QStringLiteral(
        "INSERT INTO friendsblacklist (uid, nickname, accountno, signature, samllversion, "
        "photoname, companycode) VALUES (?, ?, ?, ?, ?, ?, ?)");
    const auto blacklistValues = [&](int i) {
        const FriendData &friendData = blocked.at(i);
        // A QString() is null and is bound as NULL, so accountno, signature, photoname and
        // companycode stay without a value.
        return QVariantList { friendData.jid, friendData.card.nickName, QString(), QString(),
                              friendData.card.version, QString(), QString() };
    };
    const AlternatingTimes blacklistSave = alternateMs(
        rounds, noBlacklist, [&] { DBBlackList::saveBatchBlackList(blocked); },
        [&] { preparedBatch(blacklistInsert, items, blacklistValues); });
    reportTimes("saveBatchBlackList (new friends)",
                formatted("saveBatchBlackList / prepared INSERT, %s friends, time",
                          groupedCount(items).c_str()),
                blacklistSave);

    // Empties before it fills, so a side starts from the same rows whatever the one before left
    // behind. Inserting over leftovers would change how many rows there are to delete.
    const auto fullBlacklist = [&] {
        noBlacklist();
        preparedBatch(blacklistInsert, items, blacklistValues);
    };
    const AlternatingTimes blacklistDelete = alternateMs(
        rounds, fullBlacklist, [&] { DBBlackList::deleteBlackListById(uids); },
        [&] {
            // One DELETE per uid with a single commit at the end: 1,000 executions of one prepared
            // statement in the default run.
            preparedBatch(QStringLiteral("DELETE FROM friendsblacklist WHERE uid = ?"), items,
                          [&](int i) { return QVariantList { uids.at(i) }; });
        });
    reportTimes("deleteBlackListById",
                formatted("deleteBlackListById / prepared DELETE, %s friends, time",
                          groupedCount(items).c_str()),
                blacklistDelete);

    // Clears what the delete case left, so the table holds exactly blacklistRows rows and the last
    // page ends at its last row.
    noBlacklist();
    preparedBatch(blacklistInsert, blacklistRows, [](int i) {
        return QVariantList { QStringLiteral("row%1").arg(i), QStringLiteral("Row"), QString(),
                              QString(), i, QString(), QString() };
    });
    const auto nothing = [] {};
    const auto pageOurs = [&] {
        // The offsets run 0, 20, 40 up to 9,980. SQLite steps over the skipped rows on each call,
        // so later pages cost more; over the 500 pages that is about 2.5 million skipped rows, the
        // same for both sides.
        for (int offset = 0; offset < blacklistRows; offset += 20)
            DBBlackList::getBlackListPage(20, offset);
    };
    const AlternatingTimes pages = alternateMs(rounds, nothing, pageOurs, [&] {
        QSqlQuery query(DB::getBasicInfoDB());
        for (int offset = 0; offset < blacklistRows; offset += 20) {
            // Prepared again for each page, so the baseline pays for the preparation on every
            // page, as a page asked for on its own would.
            query.prepare(QStringLiteral("SELECT uid, nickname, accountno, signature, "
                                         "samllversion, photoname, companycode FROM "
                                         "friendsblacklist limit ? offset ?"));
            query.addBindValue(20);
            query.addBindValue(offset);
            query.exec();
            // The body is empty on purpose: next() makes SQLite produce the rows, and the baseline
            // leaves their values unread.
            while (query.next()) {
            }
        }
    });
    reportTimes("getBlackListPage, every page of 20",
                formatted("getBlackListPage / bare LIMIT OFFSET SELECT, %s rows, time",
                          groupedCount(blacklistRows).c_str()),
                pages);

    return 0;
}
