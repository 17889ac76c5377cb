/*
 * Turns a failed write into a log line and, where a monitor logger exists, a business error queued
 * to that logger's thread.
 */
#include "core/dbwritefailure.h"

#include "core/appcontext.h"
#include "core/commonfun.h"
#include "log/clogmanger.h"
#include "monitor/businesserrorrecord.h"
#include "monitor/cmonitorlogger.h"

#include <QMetaObject>
#include <QSqlError>

void DBWriteFailure::report(const QString &store, const QString &table, const QSqlError &error)
{
    // The database's own message is preferred; the general text stands in when the driver gave
    // none.
    const QString message = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    IMLOG_ERROR << store + QStringLiteral(": the write failed and nothing of it was kept, table ")
            + table + QStringLiteral(", database error: ") + message;
    AppContext *context = CommonFun::getAppContext();
    CMonitorLogger *logger = context ? context->getMonitorLogger() : nullptr;
    // Without a context or logger, the log line above is the whole report.
    if (!logger)
        return;
    // The lambda captures the record by value, so it outlives this call until the queued event
    // runs.
    BusinessErrorRecord record;
    record.module = QStringLiteral("database");
    record.activityName = store;
    record.errorInterface = table;
    record.errorCode = error.nativeErrorCode();
    record.errorDetail = message;
    // The monitor belongs to its own thread; a logger gone by then drops it.
    QMetaObject::invokeMethod(
        logger, [logger, record] { logger->addBusinessError(record); }, Qt::QueuedConnection);
}
