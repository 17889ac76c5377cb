#pragma once

#include <QString>

namespace TestSupport {

// A notification area for tests of the tray icon: a private Xvfb display of
// 1920 x 1080 with `trayer` on it as the system-tray host. start() runs before
// the application object exists: it starts both, waits until the
// "_NET_SYSTEM_TRAY_S0" selection has an owner, and points DISPLAY (and the
// Qt platform, xcb) at the display, so the program and every child it starts
// use it. A child started by runChild() finds the host running and reuses it.
// Both processes stop when the program exits, and die with it if it crashes.
namespace TrayHost {

// False, with the reason on stderr, when the display or the host did not come
// up within a few seconds.
bool start();
// The display name (":N") of the running host; empty before start().
QString display();

} // namespace TrayHost

} // namespace TestSupport
