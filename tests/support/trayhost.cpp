#include "trayhost.h"

#include "xvfbserver.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QThread>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

namespace {

const char kHostVariable[] = "TOVANE_TRAY_HOST_DISPLAY";
const int kStartTimeoutMs = 20000;

pid_t g_server = 0;
pid_t g_tray = 0;

void stopHost()
{
    TestSupport::XvfbServer::stop(&g_tray);
    TestSupport::XvfbServer::stop(&g_server);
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
    TestSupport::XvfbServer::stop(&g_tray);
    TestSupport::XvfbServer::stop(&g_failedServer);
    g_failedServer = g_server;
    g_server = 0;
    return false;
}

// One try at the display and its notification area.
bool startHost()
{
    const QByteArray display = TestSupport::XvfbServer::start("1920x1080x24", &g_server);
    if (display.isEmpty())
        return fail("Xvfb did not start");

    // The display must take a client before the tray is started on it; the
    // same connection then watches for the tray.
    Display *connection = XOpenDisplay(display.constData());
    if (!connection)
        return fail("Xvfb refused a connection");
    qputenv("DISPLAY", display);
    const char *const tray[] = { "trayer", "--edge", "bottom", "--align", "right",
                                 "--widthtype", "request", "--height", "24",
                                 "--SetDockType", "true", "--expand", "true", nullptr };
    g_tray = TestSupport::XvfbServer::spawn(tray, -1);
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
    TestSupport::XvfbServer::stop(&g_failedServer);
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
