// The repair program (DbMend.exe) on the three files of a large account, made
// by the program's own stores: 6,000 messages in 30 chats, 1,500 agent
// messages and 50 rooms, every text holding U+0000; one leaf page of each
// file's largest table damaged. The baseline is the bare route a repair can
// take with the sqlite3 shell: its `.dump` of each damaged file replayed by a
// second shell into a new file (which cuts every text at U+0000, so it does
// less than the repair). Time and peak memory are the child processes' own
// (wall clock, and the peak /usr/bin/time reports), the median of
// alternating rounds.
//
// TOVANE_DBMEND_PROGRAM names another build of the repair program to time
// (the one before a change); --full: ten times the rows; --smoke: a brief run.
#include "agent/dbagentmessage.h"
#include "basicinfo/contacts/dbmuc.h"
#include "benchbasicinfo.h"
#include "benchmark.h"
#include "benchstats.h"
#include "core/db.h"
#include "messages/dbmessage.h"
#include "messages/dbmsgrecord.h"
#include "records/contacts/mucdata.h"
#include "records/messages/dbmessagesave.h"
#include "testpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const QString kUser = QStringLiteral("bench");
const QString kAgentDir = QStringLiteral("agent1");

struct Cost
{
    int exitCode = -1; // -1: did not end by itself
    double ms = 0;
    long kib = 0;
};

// Runs the program to its end with its standard input and output on the
// files named (none: /dev/null), its errors on the bench's; its exit code,
// wall time and own peak. The peak comes from /usr/bin/time, which starts
// the program: a child forked by the bench itself would count the bench's
// own high-water mark, which execve carries over.
Cost run(const QString &program, const QStringList &args, const QString &input = QString(),
         const QString &output = QString())
{
    QTemporaryFile peak;
    if (!peak.open())
        return {};
    std::vector<QByteArray> storage {
        "/usr/bin/time",           "-f", "%M", "-o", QFile::encodeName(peak.fileName()),
        QFile::encodeName(program)
    };
    for (const QString &arg : args)
        storage.push_back(QFile::encodeName(arg));
    std::vector<char *> argv;
    for (QByteArray &arg : storage)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const QByteArray in = QFile::encodeName(input.isEmpty() ? QStringLiteral("/dev/null") : input);
    const QByteArray out
        = QFile::encodeName(output.isEmpty() ? QStringLiteral("/dev/null") : output);
    std::fflush(nullptr);
    QElapsedTimer timer;
    timer.start();
    const pid_t pid = ::fork();
    if (pid < 0)
        return {};
    if (pid == 0) {
        const int inFile = ::open(in.constData(), O_RDONLY);
        const int outFile = ::open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (inFile < 0 || outFile < 0)
            ::_exit(126);
        ::dup2(inFile, STDIN_FILENO);
        ::dup2(outFile, STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return {};
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // After a line on a failed exit, if any: the peak in KiB.
    const QList<QByteArray> lines = peak.readAll().trimmed().split('\n');
    return { WIFEXITED(status) ? WEXITSTATUS(status) : -1, ms, lines.last().toLong() };
}

DBMessageSave message(const QString &chat, int number)
{
    DBMessageSave record;
    record.id = QStringLiteral("%1-r%2").arg(chat).arg(number);
    record.messageid = QStringLiteral("%1-m%2").arg(chat).arg(number);
    record.unique_jid = chat;
    record.jid = chat;
    record.sender = kUser;
    record.message_type = 1;
    record.content = QStringLiteral("message %1 of %2").arg(number).arg(chat) + QChar(0)
        + QStringLiteral("and what follows U+0000 in it");
    record.time = QStringLiteral("2026-01-05 09:00:00");
    record.ztime = QStringLiteral("2026-01-05 09:00:00.000");
    record.sequenceId = QString::number(number);
    return record;
}

QList<DBMessageSave> messages(int count, int chats)
{
    QList<DBMessageSave> list;
    for (int i = 0; i < count; ++i)
        list << message(QStringLiteral("chat%1").arg(i % chats), i);
    return list;
}

// The account's three files under `account`'s folder, made by the stores.
bool makeFiles(BenchBasicInfo *account, int messageCount, int agentCount, int roomCount)
{
    bool made = account->isOpen();
    for (int i = 0; made && i < roomCount; ++i) {
        MucData room(QStringLiteral("room%1@muc").arg(i));
        room.roomName = QStringLiteral("room ") + QChar(0) + QString::number(i);
        made = DBMuc::updateMuc(kUser, room);
    }
    // The basic-information opener made the connection pool the stores share.
    DB::registerWithAppContext();
    DBMsgRecord::initOpenMsgDataBase(account->root() + QLatin1Char('/') + kUser);
    DBMessage::saveMessage(messages(messageCount, 30));
    DBAgentMessage::openAgentDB(kAgentDir, account->root());
    DBAgentMessage::saveMessage(kUser, messages(agentCount, 10));
    DB::closeAllDatabases();
    return made;
}

// Overwrites part of a leaf page in the middle of the file's table or index
// of the most entries.
bool damageLargestTable(const QString &path)
{
    sqlite3 *handle = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(
        handle,
        "WITH largest AS (SELECT name FROM dbstat WHERE name NOT LIKE 'sqlite%' GROUP BY "
        "name ORDER BY sum(ncell) DESC LIMIT 1), pages AS (SELECT pageno, "
        "row_number() OVER (ORDER BY pageno) AS n, count(*) OVER () AS total "
        "FROM dbstat WHERE name = (SELECT name FROM largest) AND pagetype = "
        "'leaf') SELECT pageno FROM pages WHERE n = total / 2 + 1",
        -1, &statement, nullptr);
    const qint64 page
        = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    QFile file(path);
    if (page < 1 || !file.open(QIODevice::ReadWrite))
        return false;
    file.seek((page - 1) * 4096 + 8);
    return file.write(QByteArray(3000, '\x5a')) == 3000;
}

bool copyTree(const QString &from, const QString &to)
{
    QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString target = to + source.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(source, target))
            return false;
    }
    return true;
}

QStringList damagedFiles(const QString &root)
{
    return { root + QLatin1Char('/') + kUser + QStringLiteral("/basicInfo.db"),
             root + QLatin1Char('/') + kUser + QStringLiteral("/localDataNew.db"),
             root + QLatin1Char('/') + kAgentDir + QStringLiteral("/agentDataNew.db") };
}

Cost repair(const QString &program, const QString &root)
{
    return run(program,
               { QStringLiteral("datapath:") + root + QLatin1Char('/') + kUser,
                 QStringLiteral("agentDataPath:") + root + QLatin1Char('/') + kAgentDir,
                 QStringLiteral("repariType:5"), QStringLiteral("environment:PRD") });
}

// Each file dumped by the shell and the text replayed by a second one; the
// shells report the damage they meet and fail, the work is done all the same.
Cost dumpAndReplay(const QString &shell, const QString &root)
{
    Cost total { 0, 0, 0 };
    for (const QString &file : damagedFiles(root)) {
        const QString script = file + QStringLiteral(".sql");
        const Cost dump = run(shell, { QStringLiteral("-batch"), file, QStringLiteral(".dump") },
                              QString(), script);
        const Cost replay
            = run(shell, { QStringLiteral("-batch"), file + QStringLiteral(".new") }, script);
        if (dump.exitCode < 0 || replay.exitCode < 0)
            total.exitCode = -1;
        total.ms += dump.ms + replay.ms;
        total.kib = qMax(total.kib, qMax(dump.kib, replay.kib));
    }
    return total;
}

double median(std::vector<double> values)
{
    return percentile(std::move(values), 0.5);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    const int scale = size == BenchMark::Size::Full ? 10 : 1;
    const int rounds = smoke ? 1 : 5;
    const QString other = qEnvironmentVariable("TOVANE_DBMEND_PROGRAM");
    const QString program = other.isEmpty() ? TestPaths::inBuildTree(TOVANE_DBMEND) : other;
    const QString shell = QStringLiteral("/usr/bin/sqlite3");

    QTemporaryDir dir;
    BenchBasicInfo account;
    const QString fixture = account.root();
    if (!makeFiles(&account, smoke ? 300 : 6000 * scale, smoke ? 100 : 1500 * scale,
                   smoke ? 10 : 50 * scale)) {
        std::fprintf(stderr, "the account's files could not be made\n");
        return 1;
    }
    for (const QString &file : damagedFiles(fixture)) {
        if (!damageLargestTable(file)) {
            std::fprintf(stderr, "%s could not be damaged\n", qPrintable(file));
            return 1;
        }
    }

    std::vector<double> oursMs, oursKib, baseMs, baseKib;
    for (int round = 0; round < rounds; ++round) {
        const QString ours = dir.path() + QStringLiteral("/ours%1").arg(round);
        const QString base = dir.path() + QStringLiteral("/base%1").arg(round);
        if (!copyTree(fixture, ours) || !copyTree(fixture, base)) {
            std::fprintf(stderr, "the files could not be copied\n");
            return 1;
        }
        const Cost repaired = repair(program, ours);
        const Cost replayed = dumpAndReplay(shell, base);
        if (repaired.exitCode != 0 || replayed.exitCode < 0) {
            std::fprintf(stderr, "round %d failed: repair %d, dump and replay %d\n", round,
                         repaired.exitCode, replayed.exitCode);
            return 1;
        }
        oursMs.push_back(repaired.ms);
        oursKib.push_back(double(repaired.kib));
        baseMs.push_back(replayed.ms);
        baseKib.push_back(double(replayed.kib));
        QDir(ours).removeRecursively();
        QDir(base).removeRecursively();
    }

    const double ms = median(oursMs), kib = median(oursKib);
    const double bareMs = median(baseMs), bareKib = median(baseKib);
    std::printf("%-44s %12s %12s\n", "three damaged files", "ms", "peak KiB");
    std::printf("%-44s %12.1f %12.0f\n", "repair program", ms, kib);
    std::printf("%-44s %12.1f %12.0f\n", "shell dump and replay", bareMs, bareKib);
    BenchMark::figure("repair / shell dump and replay, time", bareMs > 0 ? ms / bareMs : 0);
    BenchMark::figure("repair / shell dump and replay, peak memory",
                      bareKib > 0 ? kib / bareKib : 0);
    BenchMark::peakMemory("repair program", long(kib));
    return 0;
}
