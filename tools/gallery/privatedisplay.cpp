#include "privatedisplay.h"

#include <QByteArray>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kDisplayVariable[] = "TOVANE_GALLERY_DISPLAY";

pid_t g_server = 0;

void stopServer()
{
    if (g_server <= 0)
        return;
    kill(g_server, SIGTERM);
    waitpid(g_server, nullptr, 0);
    g_server = 0;
}

// Xvfb writing its display number to `fd` once it takes clients; it gets
// SIGTERM when this process dies.
pid_t startServer(int fd)
{
    const QByteArray fdText = QByteArray::number(fd);
    // -noreset: the server would otherwise start over whenever its last
    // client leaves, between the two passes.
    const char *const argv[] = { "Xvfb", "-displayfd", fdText.constData(), "-screen", "0",
                                 "1280x800x24", "-nolisten", "tcp", "-noreset", nullptr };
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        _exit(127);
    const int devNull = open("/dev/null", O_RDWR);
    if (devNull >= 0) {
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        if (devNull != fd)
            close(devNull);
    }
    execvp(argv[0], const_cast<char *const *>(argv));
    _exit(127);
}

} // namespace

bool PrivateDisplay::start()
{
    const QByteArray running = qgetenv(kDisplayVariable);
    if (!running.isEmpty() && running == qgetenv("DISPLAY"))
        return true; // a child of the program that started it
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        std::fprintf(stderr, "gallery: no pipe for the private display\n");
        return false;
    }
    g_server = startServer(pipeFds[1]);
    close(pipeFds[1]);
    QByteArray number;
    char c = 0;
    while (read(pipeFds[0], &c, 1) == 1 && c != '\n')
        number.append(c);
    close(pipeFds[0]);
    if (g_server <= 0 || number.isEmpty()) {
        std::fprintf(stderr, "gallery: the private display (Xvfb) did not start\n");
        stopServer();
        return false;
    }
    std::atexit(stopServer);
    const QByteArray display = ':' + number;
    qputenv("DISPLAY", display);
    qputenv(kDisplayVariable, display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}
