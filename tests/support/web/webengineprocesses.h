#pragma once

#include <QList>
#include <QString>

// The processes descended from this one, read from /proc: for checking which
// program the engine ran and of what kind.
struct EngineProcess
{
    qint64 pid = 0;
    QString exe; // /proc/<pid>/exe resolved
    QString type; // the value of "--type=" on its command line, empty when absent
    // What the process is. The engine forks its render processes from the
    // zygote without "--no-zygote-sandbox" (and utilities from the other), and
    // a forked process keeps its zygote's command line: such a child reads
    // "renderer" (or "utility") here, every other process its "--type=".
    QString kind;
};

class WebEngineProcesses
{
public:
    // Every live (not zombie) descendant of the process, nearest first.
    static QList<EngineProcess> descendants(qint64 rootPid);
    // Those of this process that carry "--type=".
    static QList<EngineProcess> ofThisProcess();
    static bool isRunning(qint64 pid);
};
