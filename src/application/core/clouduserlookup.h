#pragma once

#include <QStringList>

#include <functional>

// The one way to the cloud-disk user query that event 4233 needs. The query
// blocks its caller (a local event loop) for at most its own time-out.
namespace CloudUserLookup {

// Fills the five strings of the cloud-disk user record; false, leaving
// *fields empty, when nothing was found.
bool queryUser(QStringList *fields);

// Where the cloud-disk client plugs in its query; an empty function restores
// the built-in one, which finds nothing and says so in the log.
void setQuery(std::function<bool(QStringList *)> query);

} // namespace CloudUserLookup
