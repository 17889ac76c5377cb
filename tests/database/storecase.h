#pragma once

// What the tests of the urgent-message and session stores share: a
// signed-in user whose basicInfo.db, sessionManager.db and duuInfo.db are
// made by their real openers in the case's directory, the program's log,
// and the sqlite3 shell to read what the files hold.
// Shares caseName(), shell() and onWriterThread() of the basicInfo.db tests.
#include "basicinfocase.h"
#include "sessions/dbsession.h"
#include "urgent/dbduumsg.h"

namespace StoreCase {

// Signs in `userId` and opens its three files; null when one failed.
inline std::unique_ptr<DBTestKit::Environment> open(const QString &userId = QStringLiteral("u1"))
{
    auto env = std::make_unique<DBTestKit::Environment>();
    DBTestKit::LogCapture::start(env->context());
    const QString root = TestSupport::makeCaseDir(BasicInfoCase::caseName());
    env->signIn(userId, root);
    if (!QDir().mkpath(env->userDir()) || !DB::openDB(userId, root, true))
        return nullptr;
    DBSession::openSessionDB(userId, root);
    DBDuuMsg::openDuuDB(userId, root);
    if (!DBSession::getDB().isOpen() || !DBDuuMsg::getDuuDB().isOpen())
        return nullptr;
    return env;
}

// A trigger that makes every `event` ("INSERT", "UPDATE", "DELETE") on
// `table` fail, optionally only for rows where `when` holds.
inline bool failOn(const QString &path, const QString &table, const QString &event,
                   const QString &when = QStringLiteral("1"))
{
    const QString row
        = event == QLatin1String("DELETE") ? QStringLiteral("OLD") : QStringLiteral("NEW");
    return BasicInfoCase::shell(
        path,
        QStringLiteral("CREATE TRIGGER fail_%1_%2 BEFORE %2 ON %1 FOR EACH ROW WHEN %3 "
                       "BEGIN SELECT RAISE(ABORT, 'refused by test'); END;")
            .arg(table, event, QString(when).replace(QLatin1String("ROW."), row + '.')));
}

} // namespace StoreCase
