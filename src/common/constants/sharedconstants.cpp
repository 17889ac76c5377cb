/*
 * Turns a numeric log level into its shared name; a null text marks a number outside 1 to 6.
 */
#include "constants/sharedconstants.h"

QString logLevelName(int level)
{
    switch (level) {
    case 1: return LOG_LEVEL_TRACE;
    case 2: return LOG_LEVEL_DEBUG;
    case 3: return LOG_LEVEL_INFO;
    case 4: return LOG_LEVEL_WARN;
    case 5: return LOG_LEVEL_ERROR;
    case 6: return LOG_LEVEL_FATAL;
    default: return QString();
    }
}
