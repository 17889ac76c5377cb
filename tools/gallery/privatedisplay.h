#pragma once

// A display of the gallery's own: a private Xvfb of 1280 x 800. Pictures taken
// from the screen (what a player draws into a window) then show this
// program's windows only, never those of programs sharing the display it was
// started on. start() runs before the application object exists: it starts
// the server, waits until it takes clients and points DISPLAY (and the Qt
// platform, xcb) at it, so every child of the program uses it too; a child
// finds it running and reuses it. The server stops when the program exits,
// and dies with it if it crashes.
namespace PrivateDisplay {

// False, with the reason on stderr, when the server did not come up.
bool start();

} // namespace PrivateDisplay
