/*
 * Replaces one property on the default root window over a connection opened just for the call.
 */
#include "xresources.h"

// Xlib last: its macros clash with Qt names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

bool setRootResources(const QByteArray &display, const QByteArray &resources)
{
    Display *connection = XOpenDisplay(display.constData());
    if (!connection)
        return false;
    const Atom property = XInternAtom(connection, "RESOURCE_MANAGER", False);
    XChangeProperty(connection, DefaultRootWindow(connection), property, XA_STRING, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(resources.constData()),
                    resources.size());
    // Waits until the server has processed the request, so the new value is in place before the
    // function returns.
    XSync(connection, False);
    XCloseDisplay(connection);
    return true;
}
