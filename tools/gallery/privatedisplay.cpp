/*
 * Gives the program an X display of its own and passes it on through the environment. A child
 * process that inherits both display variables with equal values uses the running server and
 * starts none, so it has none to stop either.
 */
#include "privatedisplay.h"

#include "xvfbserver.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>

namespace {

const char kDisplayVariable[] = "TOVANE_GALLERY_DISPLAY";

pid_t g_server = 0;

void stopServer()
{
    TestSupport::XvfbServer::stop(&g_server);
}

} // namespace

bool PrivateDisplay::start()
{
    const QByteArray running = qgetenv(kDisplayVariable);
    if (!running.isEmpty() && running == qgetenv("DISPLAY"))
        return true; // a child of the program that started it
    const QByteArray display = TestSupport::XvfbServer::start("1280x800x24", &g_server);
    if (display.isEmpty()) {
        std::fprintf(stderr, "gallery: the private display (Xvfb) did not start\n");
        stopServer();
        return false;
    }
    // Registered only once the server is up; the failing branch above stops it directly.
    std::atexit(stopServer);
    qputenv("DISPLAY", display);
    qputenv(kDisplayVariable, display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    return true;
}
