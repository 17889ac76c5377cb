#include "dbmsgrecord.h"

#include "appcontext.h"
#include "commonfun.h"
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
