/*
 * Hands out the urgent-message connection, main or pooled, with a null main connection when no
 * application context exists.
 */
#include "dbduumsg.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "dbconnectpool.h"

QSqlDatabase DBDuuMsg::getDuuDB()
{
    const AppContext *context = CommonFun::getAppContext();
    return DBConnectPool::mainOrPooled(context ? context->getDuuDb() : nullptr,
                                       DBConnectPool::DuuMsg);
}

QSqlDatabase DBDuuMsg::getDuuReadDB()
{
    return getDuuDB();
}
