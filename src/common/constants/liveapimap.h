#pragma once

#include <QString>

// The URL of a live-broadcast, booking or meeting API for the current
// environment kind, by its key ("LIVE_CREATE_ROOM"). Keys are compared exactly,
// case included; an unknown key gives an empty, not null, string. The table is
// built on the first call, once, even when several threads make it together.
QString getLiveApiUrl(QString key);

// How often the table has been built in this process: 0 before the first
// lookup, 1 afterwards. For tests.
int liveApiTableBuildCount();
