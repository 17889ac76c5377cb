#include "networkthreadcheck.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdio>

namespace TestSupport {
namespace {

// The system keeps 15 bytes of a thread's name: Qt names the thread of every
// network manager "QNetworkAccessManager thread".
const QByteArray kNetworkThreadName = QByteArrayLiteral("QNetworkAccessM");

} // namespace

int runningNetworkThreads()
{
    int running = 0;
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task"))
                                  .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile name(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == kNetworkThreadName)
            ++running;
    }
    return running;
}

int checkedExitStatus(int status)
{
    const QDeadlineTimer deadline(30000);
    int running = runningNetworkThreads();
    while (running > 0 && !deadline.hasExpired()) {
        QThread::msleep(10);
        running = runningNetworkThreads();
    }
    if (running == 0)
        return status;
    std::fprintf(stderr,
                 "FAIL at exit: %d network manager thread(s) still running after the "
                 "application object ended; the process's exit would free the TLS state "
                 "they use (delete their managers before main returns)\n",
                 running);
    std::fflush(stderr);
    return status != 0 ? status : 1;
}

} // namespace TestSupport
