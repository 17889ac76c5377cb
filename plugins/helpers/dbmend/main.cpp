// DbMend.exe: repairs the user's damaged database files while the client is
// closed. Started by the main window with four arguments; exits 0 when every
// file it was asked about is sound afterwards, else non-zero with one line
// per file on standard error. It never restarts the client.
#include "dbmendrepair.h"

#include <QCoreApplication>
#include <QTextStream>

#include <sqlite3.h>

#include <csignal>

// What SQLite may hold at once in this program, whatever a damaged file's
// schema asks it to compute: a few times the longest value it rebuilds.
static const sqlite3_int64 kSqliteHeapLimitBytes = sqlite3_int64(512) * 1024 * 1024;

int main(int argc, char *argv[])
{
    // A write past a file-size limit ("ulimit -f") then fails as on a full
    // disk, and the program reports it and removes its working files, where
    // the signal would end it with copies of the user's file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    QCoreApplication app(argc, argv);
    sqlite3_hard_heap_limit64(kSqliteHeapLimitBytes);
    QTextStream err(stderr);
    DbMendRepair repair;
    QString error;
    if (!repair.parseArguments(app.arguments().mid(1), &error)) {
        err << "DbMend: " << error << '\n';
        return 2;
    }
    QStringList report;
    const bool ok = repair.run(&report);
    for (const QString &line : qAsConst(report))
        err << line << '\n';
    return ok ? 0 : 1;
}
