#pragma once

#include "core/appcontext.h"

#include <QString>

// Writes a value derived from `seed` into members spread over the whole
// context, through the context's own operations, and reads them back. Both the
// test program and the separately built plug-in library compile this, so each
// side writes with its own copy of the operations and the other reads.
void fillContext(AppContext &context, int seed);

// Empty when every member holds what fillContext(seed) wrote, else the first
// difference.
QString checkContext(AppContext &context, int seed);
