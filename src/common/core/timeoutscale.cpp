/*
 * Multiplies intervals by a factor read from the environment on first use and then kept, so later
 * changes to the variable have no effect.
 */
#include "core/timeoutscale.h"

#include <QtGlobal>

#include <climits>
#include <cmath>

namespace {

double readFactor()
{
    bool ok = false;
    const double value = qEnvironmentVariable("TOVANE_TIMEOUT_SCALE").toDouble(&ok);
    return ok && value > 0 && std::isfinite(value) ? value : 1.0;
}

} // namespace

double TimeoutScale::factor()
{
    static const double value = readFactor();
    return value;
}

int TimeoutScale::scaled(int ms)
{
    if (ms <= 0)
        return ms;
    const double result = std::round(ms * factor());
    // Checked before the cast, as converting a double beyond int's range is undefined.
    if (result >= double(INT_MAX))
        return INT_MAX;
    // With factor 0.05, 10000 ms gives 500, while 3 ms rounds to 0 and is raised to 1.
    return result < 1 ? 1 : int(result);
}
