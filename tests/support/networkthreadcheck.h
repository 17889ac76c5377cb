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
// finished may linger a moment in the system's list, so the check waits up
// to two seconds for the list to empty.
int checkedExitStatus(int status);

} // namespace TestSupport
