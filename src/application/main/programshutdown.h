#pragma once

// What TovaneIM does once its event loop has ended, however it ended (the
// exit, a quit from the bus, a termination signal), before the application
// object goes: the plug-ins are deleted; the windows that a close deletes and
// that are still there go, with the requests they run; the stores' workers
// run what they were given (what comes after is reported) and the databases
// close; the uploads and requests end and the queued settings writes reach
// their files.
namespace ProgramShutdown {

void afterEventLoop();

// Deletes the windows without a parent that a close would delete
// (Qt::WA_DeleteOnClose), open or hidden, with what they own. They are
// deleted, not closed: a close may ask the user or be refused. Windows that
// live for the process or belong to another object stay for their owner.
void deleteClosableWindows();

// Once the application object has gone: the network managers' threads still
// running (each in a TLS handshake or closing a connection would work on state
// the process's exit frees), after a moment for those just ending; one ERROR
// line names them. Returns their number.
int logNetworkThreadsLeft();

} // namespace ProgramShutdown
