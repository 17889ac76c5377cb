#pragma once

#include <QByteArray>

// Sets the root window's resources (RESOURCE_MANAGER) of an X display, as xrdb
// does; false when the display cannot be opened.
bool setRootResources(const QByteArray &display, const QByteArray &resources);
