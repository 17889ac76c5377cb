// DbMend.exe: repairs the user's damaged database files while the client is
// closed. Started by the main window with four arguments; exits 0 when every
// file it was asked about is sound afterwards, else non-zero with one line
// per file on standard error. It never restarts the client.
#include "dbmendrepair.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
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
