#pragma once

// Marks the browser-view family that the plug-ins build against: they take
// these classes from the qcef module's library that TovaneIM loads.
#define QCEFVIEW_EXPORT __attribute__((visibility("default")))
