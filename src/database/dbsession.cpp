/*
 * Session connections come from DBConnectPool under the SessionMrg key; only getDB offers the
 * context's main database, null when no context exists.
 */
#include "dbsession.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "dbconnectpool.h"

QSqlDatabase DBSession::getDB()
{
    const AppContext *context = CommonFun::getAppContext();
    return DBConnectPool::mainOrPooled(context ? context->getSessionDb() : nullptr,
                                       DBConnectPool::SessionMrg);
}

QSqlDatabase DBSession::getThreadDB()
{
    return DBConnectPool::getConnection(DBConnectPool::SessionMrg);
}
