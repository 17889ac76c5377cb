#pragma once

class QObject;

// Clients made without an owner (a click upload, a partner-link lookup, the
// facade) end with the application object at the latest: whatever they still
// run, with their network manager's thread, ends before main returns.
namespace EndsWithApplication {

// Deletes `client` when the application object goes, unless it went before.
// Only a client of the application's thread without a parent is taken: one
// with a parent goes with it, and a client of another thread could not be
// deleted there.
void adopt(QObject *client);

} // namespace EndsWithApplication
