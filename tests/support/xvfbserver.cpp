/*
 * Forks and executes an X server, learns its display number through a pipe that the child
 * inherits, and later terminates and reaps it. start() hands the pipe's write end to spawn(); the
 * caller keeps the process id for stop().
 */
#include "xvfbserver.h"

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

pid_t TestSupport::XvfbServer::spawn(const char *const argv[], int keepFd)
{
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The death signal covers only a parent that dies after the prctl; one lost between the fork
    // and that call shows up as a changed parent id.
    if (getppid() != parent)
        _exit(127);
    const int devNull = open("/dev/null", O_RDWR);
    if (devNull >= 0) {
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        if (devNull != keepFd)
            close(devNull);
    }
    execvp(argv[0], const_cast<char *const *>(argv));
    _exit(127);
}

QByteArray TestSupport::XvfbServer::start(const char *geometry, pid_t *server)
{
    *server = 0;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return QByteArray();
    const QByteArray fdText = QByteArray::number(pipeFds[1]);
    // -noreset: the server would otherwise start over whenever its last
    // client leaves, and a client that connects meanwhile can be refused.
    const char *const argv[] = { "Xvfb", "-displayfd", fdText.constData(), "-screen", "0",
                                 geometry, "-nolisten", "tcp", "-noreset", nullptr };
    *server = spawn(argv, pipeFds[1]);
    // With the parent's copy still open, the read below would find no end of file when the server
    // exits without a number, and start() would hang.
    close(pipeFds[1]);
    // Xvfb writes its display number once it accepts connections.
    QByteArray number;
    char c = 0;
    while (*server > 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n')
        number.append(c);
    close(pipeFds[0]);
    return *server > 0 && !number.isEmpty() ? ':' + number : QByteArray();
}

void TestSupport::XvfbServer::stop(pid_t *server)
{
    if (*server <= 0)
        return;
    kill(*server, SIGTERM);
    waitpid(*server, nullptr, 0);
    *server = 0;
}
