/*
 * Keeps agent records in cs_agentInfo, with one row looked up by agentJid. Saving a list checks
 * for each usable agent whether its row exists and then updates or inserts it inside one batch.
 * Both statements draw their values from one shared helper, whose order has to match the SQL.
 * Work-group ids are stored as a single comma-separated text and split again on reading. Writes
 * use the thread's connection, reads the one from DB::getBasicInfoDB().
 */
#include "basicinfo/services/dbagentinfo.h"

#include "basicinfo/services/dbcstable.h"
#include "core/db.h"
#include "core/dbbatch.h"
#include "core/dbrowvalue.h"
#include "core/dbsql.h"

#include <QSqlQuery>

namespace {

// Eight values followed by the jid for the WHERE clause; saveAgentInfoList() and updateAgentInfo()
// both bind in this order.
const QString kAgentUpdate = QStringLiteral(
    "UPDATE cs_agentInfo SET name = ?, userName = ?, workGroupId = ?, channelId = ?, "
    "iconName = ?,status = ?, maxChats = ?, version = ? WHERE agentJid = ?");
const char *const kAgentUpdateMessage
    = "DBAgentInfo::updateAgentInfo(),ERROR:更新客服信息失败.agentJid=";

// The non-empty work-group ids joined with ",".
QString joinedWorkGroups(const QStringList &ids)
{
    // Dropping empty ids avoids stray commas: "a", "", "b" become "a,b". An id must not contain a
    // comma itself, or it would come back as two.
    QStringList kept;
    for (const QString &id : ids) {
        if (!id.isEmpty())
            kept.append(id);
    }
    return kept.join(QLatin1Char(','));
}

// The eight columns besides the jid, in the order of both the UPDATE and the INSERT. A change here
// needs the same change in both statements.
QVariantList agentValues(const AgentData &agent)
{
    return { agent.name,      agent.userName,     joinedWorkGroups(agent.workGroupIds),
             agent.channelId, agent.iconName,     agent.status,
             agent.maxChats,  agent.version };
}

} // namespace

void DBAgentInfo::saveAgentInfoList(const QList<AgentData> &agents)
{
    const QSqlDatabase db = DB::getBasicInfoThreadDB();
    DBBatch batch(db, QStringLiteral("DBAgentInfo::saveAgentInfoList"));
    for (const AgentData &agent : agents) {
        // Once the batch is no longer ok the remaining agents are skipped, and control still
        // reaches commit().
        if (!batch.ok())
            break;
        if (agent.agentJid.isEmpty())
            continue;
        // The lookup uses the batch's own connection and therefore sees rows written earlier in
        // the loop. If a jid is listed twice, the second entry updates the row inserted by the
        // first.
        if (DBCsTable::hasRow(db,
                              QStringLiteral("SELECT agentJid FROM cs_agentInfo WHERE agentJid = ?"),
                              agent.agentJid)) {
            // The jid goes last for the UPDATE, where it belongs to WHERE, but first for the
            // INSERT below, where it is the first column.
            QVariantList values = agentValues(agent);
            values << agent.agentJid;
            DBCsTable::runLogged(db, kAgentUpdate, values, kAgentUpdateMessage, agent.agentJid);
        } else {
            QVariantList values { agent.agentJid };
            values += agentValues(agent);
            DBCsTable::runLogged(
                db,
                QStringLiteral("INSERT INTO cs_agentInfo (agentJid, name, userName, workGroupId, "
                               "channelId, iconName, status, maxChats, version) VALUES (?, ?, ?, "
                               "?, ?, ?, ?, ?, ?)"),
                values, "DBAgentInfo::saveChannel（）,ERROR:保存客服信息失败.getAgentJid=",
                agent.agentJid);
        }
    }
    batch.commit();
}

// Changes an existing row only; an unknown jid is not inserted.
void DBAgentInfo::updateAgentInfo(const AgentData &agent)
{
    QVariantList values = agentValues(agent);
    values << agent.agentJid;
    DBCsTable::runLogged(DB::getBasicInfoThreadDB(), kAgentUpdate, values, kAgentUpdateMessage,
                         agent.agentJid);
}

void DBAgentInfo::deleteAgent(const QString &agentJid)
{
    DBCsTable::runLogged(DB::getBasicInfoThreadDB(),
                         QStringLiteral("delete from cs_agentInfo where agentJid = ?"), { agentJid },
                         "DBAgentInfo::deleteAgent(),ERROR:删除客服信息失败.channelId=", agentJid);
}

AgentData DBAgentInfo::getAgentInfo(const QString &agentJid)
{
    AgentData agent;
    QSqlQuery query(DB::getBasicInfoDB());
    if (DBSql::exec(query,
                    QStringLiteral("SELECT name, userName, workGroupId, channelId, iconName,status, "
                                   "maxChats, version FROM cs_agentInfo WHERE agentJid = ?"),
                    { DBSql::nonNull(agentJid) })
        && query.next()) {
        // Set only when a row was found, so an empty agentJid in the result marks a missing agent
        // when a non-empty one was asked for.
        agent.agentJid = agentJid;
        agent.name = DBRowValue::text(query.value(0));
        agent.userName = DBRowValue::text(query.value(1));
        // Empty parts are kept by this split: an empty column gives a list with one empty string,
        // which joinedWorkGroups() drops again on saving.
        agent.workGroupIds = DBRowValue::text(query.value(2)).split(QLatin1Char(','));
        agent.channelId = DBRowValue::text(query.value(3));
        agent.setIconName(DBRowValue::text(query.value(4)));
        agent.status = query.value(5).toInt();
        agent.maxChats = query.value(6).toInt();
        agent.version = query.value(7).toLongLong();
    }
    return agent;
}

qint64 DBAgentInfo::getAgentVersion(const QString &agentJid)
{
    return DBCsTable::firstValue(DB::getBasicInfoDB(),
                                 QStringLiteral("SELECT version FROM cs_agentInfo WHERE agentJid = ?"),
                                 agentJid, 0)
        .toLongLong();
}
