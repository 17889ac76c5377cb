// The database core as sign-in uses it: DB::openDB with the schema pass on a
// fresh file, on an up-to-date file and on an older file that needs upgrades;
// and DBConnectPool::getConnection from several threads at once. Plain timed
// program; --smoke runs it briefly.
#include "benchstats.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "db.h"
#include "dbconnectpool.h"
#include "records/account/loginuserinfo.h"
#include "settings/usersettingdata.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void signIn(AppContext &context, UserSettingData &settings, const QString &root,
            const QString &user)
{
    context.getLoginUserInfo()->userId = user;
    const QString dir = root + QLatin1Char('/') + user;
    settings.strBasicInfoDb = QFileInfo(dir + QStringLiteral("/basicInfo.db")).absoluteFilePath();
    settings.strSessionManagerDb
        = QFileInfo(dir + QStringLiteral("/sessionManager.db")).absoluteFilePath();
    settings.strLocalDataDb
        = QFileInfo(dir + QStringLiteral("/localDataNew.db")).absoluteFilePath();
}

// An older file from the upgrade fixture of the tests.
bool makeOldFile(const QString &path)
{
    QFile script(QStringLiteral(TOVANE_SOURCE_DIR "/tests/database/fixtures/old_basicinfo.sql"));
    if (!script.open(QIODevice::ReadOnly))
        return false;
    QDir().mkpath(QFileInfo(path).path());
    bool ok = true;
    {
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(path);
        ok = db.open();
        for (const QString &statement : QString::fromUtf8(script.readAll()).split(";\n")) {
            QString sql;
            for (const QString &line : statement.split(QLatin1Char('\n')))
                if (!line.startsWith(QLatin1String("--")))
                    sql += line + QLatin1Char('\n');
            if (ok && !sql.trimmed().isEmpty())
                ok = QSqlQuery(db).exec(sql);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
    return ok;
}

void report(const char *what, const std::vector<double> &ms)
{
    std::printf("DB::openDB, %s: p50 %.2f ms, p90 %.2f ms (%zu openings)\n", what,
                percentile(ms, 0.5), percentile(ms, 0.9), ms.size());
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int openings = smoke ? 2 : 20;
    const int threads = 8;
    const int requests = smoke ? 200 : 20000;

    QTemporaryDir dir;
    AppContext context;
    UserSettingData settings;
    LoginUserInfo account;
    context.setUserSettings(&settings);
    context.setLoginUserInfo(&account);
    CommonFun::setAppContext(&context);
    const QString root = dir.path();

    std::vector<double> fresh;
    std::vector<double> current;
    std::vector<double> old;
    for (int i = 0; i < openings; ++i) {
        const QString user = QStringLiteral("fresh%1").arg(i);
        signIn(context, settings, root, user);
        auto start = Clock::now();
        if (!DB::openDB(user, root, true))
            return 1;
        fresh.push_back(millisecondsSince(start));
        DB::closeAllDatabases();

        start = Clock::now();
        DB::openDB(user, root, true);
        current.push_back(millisecondsSince(start));
        DB::closeAllDatabases();

        const QString oldUser = QStringLiteral("old%1").arg(i);
        signIn(context, settings, root, oldUser);
        if (!makeOldFile(root + QLatin1Char('/') + oldUser + QStringLiteral("/basicInfo.db")))
            return 1;
        start = Clock::now();
        DB::openDB(oldUser, root, true);
        old.push_back(millisecondsSince(start));
        DB::closeAllDatabases();
    }
    report("fresh file (all 62 tables)", fresh);
    report("up-to-date file", current);
    report("older file (columns, row fixes, index, local files moved)", old);

    // Contention: every thread asks for its three connections over and over.
    signIn(context, settings, root, QStringLiteral("fresh0"));
    DB::openDB(QStringLiteral("fresh0"), root, true);
    for (const QString &path : { settings.strSessionManagerDb, settings.strLocalDataDb }) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
    }
    std::vector<std::vector<double>> latencies(threads);
    std::atomic<int> ready { 0 };
    QList<QThread *> workers;
    for (int t = 0; t < threads; ++t) {
        workers << QThread::create([t, requests, threads, &latencies, &ready] {
            ++ready;
            while (ready.load() < threads)
                QThread::yieldCurrentThread();
            std::vector<double> &mine = latencies[size_t(t)];
            mine.reserve(size_t(requests));
            for (int i = 0; i < requests; ++i) {
                const auto start = Clock::now();
                const QSqlDatabase db = DBConnectPool::getConnection((i % 3 == 0) ? 0 : i % 3 + 1);
                mine.push_back(
                    std::chrono::duration<double, std::micro>(Clock::now() - start).count());
                if (!db.isOpen())
                    std::printf("connection not open\n");
            }
        });
    }
    const auto start = Clock::now();
    for (QThread *worker : qAsConst(workers))
        worker->start();
    for (QThread *worker : qAsConst(workers)) {
        worker->wait();
        delete worker;
    }
    const double seconds = millisecondsSince(start) / 1000.0;
    std::vector<double> all;
    for (const auto &mine : latencies)
        all.insert(all.end(), mine.begin(), mine.end());
    std::printf("DBConnectPool::getConnection, %d threads: p50 %.1f us, p99 %.1f us, "
                "%.0f requests/s (first request of a thread opens the file)\n",
                threads, percentile(all, 0.5), percentile(all, 0.99), all.size() / seconds);

    DB::closeAllDatabases();
    context.releaseDBConnectPool();
    CommonFun::setAppContext(nullptr);
    return 0;
}
