#include "trayhost.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QThread>

#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kHostVariable[] = "TOVANE_TRAY_HOST_DISPLAY";
const int kStartTimeoutMs = 20000;

pid_t g_server = 0;
pid_t g_tray = 0;

// Starts `argv` with `keepFd` left open; the process gets SIGTERM when this
// one dies, so nothing outlives a crashed test.
pid_t spawn(const char *const argv[], int keepFd)
{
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
        if (devNull != keepFd)
            close(devNull);
    }
    execvp(argv[0], const_cast<char *const *>(argv));
    _exit(127);
}

void stopProcess(pid_t *pid)
{
    if (*pid <= 0)
        return;
    kill(*pid, SIGTERM);
    waitpid(*pid, nullptr, 0);
    *pid = 0;
}

void stopHost()
{
    stopProcess(&g_tray);
    stopProcess(&g_server);
}

// The display number Xvfb writes to `fd` once it accepts connections.
QByteArray readDisplayNumber(int fd)
{
    QByteArray number;
    char c = 0;
    while (read(fd, &c, 1) == 1 && c != '\n')
        number.append(c);
    return number;
}

bool trayHasOwner(Display *connection)
{
    const Atom selection = XInternAtom(connection, "_NET_SYSTEM_TRAY_S0", False);
    return XGetSelectionOwner(connection, selection) != None;
}

// A display whose tray did not come up stays open until the next try has
// its own, so that Xvfb hands the next try another number.
pid_t g_failedServer = 0;

bool fail(const char *reason)
{
    std::fprintf(stderr, "tray host: %s\n", reason);
    stopProcess(&g_tray);
    stopProcess(&g_failedServer);
    g_failedServer = g_server;
    g_server = 0;
    return false;
}

// One try at the display and its notification area.
bool startHost()
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return fail("no pipe");
    const QByteArray fdText = QByteArray::number(pipeFds[1]);
    // -noreset: the server would otherwise start over whenever its last
    // client leaves, and a client that connects meanwhile can be refused.
    const char *const server[] = { "Xvfb", "-displayfd", fdText.constData(), "-screen", "0",
                                   "1920x1080x24", "-nolisten", "tcp", "-noreset", nullptr };
    g_server = spawn(server, pipeFds[1]);
    close(pipeFds[1]);
    const QByteArray number = readDisplayNumber(pipeFds[0]);
    close(pipeFds[0]);
    if (g_server <= 0 || number.isEmpty())
        return fail("Xvfb did not start");
    const QByteArray display = ':' + number;

    // The display must take a client before the tray is started on it; the
    // same connection then watches for the tray.
    Display *connection = XOpenDisplay(display.constData());
    if (!connection)
        return fail("Xvfb refused a connection");
    qputenv("DISPLAY", display);
    const char *const tray[] = { "trayer", "--edge", "bottom", "--align", "right",
                                 "--widthtype", "request", "--height", "24",
                                 "--SetDockType", "true", "--expand", "true", nullptr };
    g_tray = spawn(tray, -1);
    QElapsedTimer waited;
    waited.start();
    bool owned = false;
    while (g_tray > 0 && !(owned = trayHasOwner(connection))) {
        if (waited.elapsed() > kStartTimeoutMs || waitpid(g_tray, nullptr, WNOHANG) != 0)
            break;
        QThread::msleep(20);
    }
    XCloseDisplay(connection);
    if (g_tray <= 0)
        return fail("trayer did not start");
    if (!owned)
        return fail("trayer did not take the _NET_SYSTEM_TRAY_S0 selection");
    qputenv(kHostVariable, display);
    return true;
}

} // namespace

bool TestSupport::TrayHost::start()
{
    const QByteArray running = qgetenv(kHostVariable);
    if (!running.isEmpty() && running == qgetenv("DISPLAY"))
        return true; // a child of the program that started it
    std::atexit(stopHost);
    // Tests start displays side by side: a number another server has just
    // given up can still be going away when ours takes it, and the tray then
    // finds no display. The next try runs on a fresh server of another number.
    const int kAttempts = 3;
    bool started = false;
    for (int attempt = 0; attempt < kAttempts && !started; ++attempt)
        started = startHost();
    stopProcess(&g_failedServer);
    if (!started)
        return false;
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Widgets on the tray host need no OpenGL. Without the GLX integration no
    // GL driver is loaded: a program that also links the web engine would
    // otherwise load Mesa's software driver, whose option strings stay behind
    // when it is unloaded.
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    return true;
}

QString TestSupport::TrayHost::display()
{
    return QString::fromLocal8Bit(qgetenv(kHostVariable));
}
