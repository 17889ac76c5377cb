/*
 * Both functions take connections from DBConnectPool under the MessageRecord key; only getDB
 * offers it the context's main database, or null without a context.
 */
#include "dbmsgrecord.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "dbconnectpool.h"

QSqlDatabase DBMsgRecord::getDB()
{
    const AppContext *context = CommonFun::getAppContext();
    return DBConnectPool::mainOrPooled(context ? context->getMessageDb() : nullptr,
                                       DBConnectPool::MessageRecord);
}

QSqlDatabase DBMsgRecord::getThreadDB()
{
    return DBConnectPool::getConnection(DBConnectPool::MessageRecord);
}
