#pragma once

#include <QByteArray>

#include <sys/types.h>

namespace TestSupport {

// The private X servers of the tray host and the gallery: processes started
// before the application object exists, which get SIGTERM when the program
// that started them dies, so nothing outlives a crashed test.
namespace XvfbServer {

// Starts `argv` with `keepFd` left open (-1: none) and standard input and
// output on /dev/null; 0 or less when the fork failed.
pid_t spawn(const char *const argv[], int keepFd);

// Starts Xvfb with one screen of `geometry` ("1280x800x24") and waits until it
// takes clients. Answers its display name (":N") and its process in *server;
// an empty name when it did not come up (*server is then the process, if
// any, for stop()).
QByteArray start(const char *geometry, pid_t *server);

// Ends the process *server and clears it; nothing when it is 0.
void stop(pid_t *server);

} // namespace XvfbServer

} // namespace TestSupport
