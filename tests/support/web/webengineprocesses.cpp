/*
 * Builds a process tree from /proc and labels each process below a given root. One pass over the
 * numeric folders maps parents to children; a walk from the root then reads each descendant's
 * executable and command line. Nothing is locked, so a process can exit between the steps, and its
 * entry then lacks what could no longer be read. The engine's own processes are that result
 * filtered by type.
 */
#include "webengineprocesses.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMultiHash>

namespace {

struct ProcStat
{
    // The -1 and '?' stay when the stat entry cannot be read or parsed; callers take them as no
    // such process.
    qint64 parent = -1;
    char state = '?';
};

// The fields after the command name, which may itself hold spaces or ')'.
ProcStat readStat(const QString &pid)
{
    ProcStat stat;
    QFile file(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return stat;
    const QByteArray text = file.readAll();
    const int close = text.lastIndexOf(')');
    if (close < 0)
        return stat;
    // Skips ") ": from "12 (a) b) S 7 ..." the fields start with state S and parent 7.
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    if (fields.size() < 2 || fields.at(0).isEmpty())
        return stat;
    stat.state = fields.at(0).at(0);
    stat.parent = fields.at(1).toLongLong();
    return stat;
}

// The engine rewrites its sub-processes' command lines for their titles, so
// the switch may sit inside one space-separated text as well as in its own
// argument.
QList<QByteArray> commandLine(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = file.readAll();
    // Arguments in cmdline are separated by NUL; turned into spaces, both forms split alike.
    text.replace('\0', ' ');
    return text.split(' ');
}

QString processType(const QList<QByteArray> &arguments)
{
    for (const QByteArray &argument : arguments) {
        if (argument.startsWith("--type="))
            return QString::fromUtf8(argument.mid(7));
    }
    return {};
}

} // namespace

QList<EngineProcess> WebEngineProcesses::descendants(qint64 rootPid)
{
    QMultiHash<qint64, qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        const ProcStat stat = readStat(entry);
        // A process that vanished since the listing has parent -1 and is left out.
        if (stat.parent >= 0 && stat.state != 'Z')
            children.insert(stat.parent, pid);
    }
    QList<EngineProcess> found;
    // The root's own command line is not read, so its direct children keep their own type as their
    // kind.
    QHash<qint64, QList<QByteArray>> commandLines;
    // First in, first out: children are visited before grandchildren, which gives the
    // nearest-first order.
    QList<qint64> pending { rootPid };
    while (!pending.isEmpty()) {
        const qint64 parent = pending.takeFirst();
        const QList<QByteArray> &parentLine = commandLines[parent];
        const bool forkedByZygote = processType(parentLine) == QLatin1String("zygote");
        for (const qint64 pid : children.values(parent)) {
            EngineProcess process;
            process.pid = pid;
            process.exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
            commandLines.insert(pid, commandLine(pid));
            process.type = processType(commandLines.value(pid));
            process.kind = process.type;
            if (forkedByZygote) {
                process.kind = parentLine.contains("--no-zygote-sandbox")
                        ? QStringLiteral("utility")
                        : QStringLiteral("renderer");
            }
            found.append(process);
            pending.append(pid);
        }
    }
    return found;
}

QList<EngineProcess> WebEngineProcesses::ofThisProcess()
{
    QList<EngineProcess> engine;
    for (const EngineProcess &process : descendants(QCoreApplication::applicationPid())) {
        if (!process.type.isEmpty())
            engine.append(process);
    }
    return engine;
}

bool WebEngineProcesses::isRunning(qint64 pid)
{
    const char state = readStat(QString::number(pid)).state;
    // A zombie still has a stat entry though it has ended, so the state decides, not the entry's
    // existence.
    return state != '?' && state != 'Z';
}
