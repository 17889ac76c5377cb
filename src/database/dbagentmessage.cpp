/*
 * Picks the calling thread's connection to the agent file, passing a null main connection when
 * there is no application context.
 */
#include "dbagentmessage.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "dbconnectpool.h"

QSqlDatabase DBAgentMessage::getAgentDB()
{
    const AppContext *context = CommonFun::getAppContext();
    return DBConnectPool::mainOrPooled(context ? context->getAgentDb() : nullptr,
                                       DBConnectPool::AgentMsg);
}

QSqlDatabase DBAgentMessage::getAgentReadDB()
{
    return getAgentDB();
}
