#pragma once

namespace TestSupport {

// The threads of Qt's network managers (each runs its manager's HTTP and TLS
// work) still alive in this process, by their system names.
int runningNetworkThreads();

// A program's exit status once its application object is gone: the status
// itself while no network thread is left, else a failure with a line on
// standard error. Such a thread, still in a TLS handshake or closing a
// connection, works on state the process's exit frees: the manager that owns
// it must be deleted, joining it, before main returns. A thread that has
// finished lingers in the system's list while it frees its thread-local
// state (on a loaded machine for more than two seconds), so the check waits
// up to half a minute for the list to empty.
int checkedExitStatus(int status);

} // namespace TestSupport
