#pragma once

// Marks the browser-view family that TovaneIM exports to the plug-ins. The
// program links with a list that exports only symbols of these classes.
#define QCEFVIEW_EXPORT __attribute__((visibility("default")))
