#pragma once

#include <QString>

// The suffix the per-environment files carry after their base name: none for
// production (and any unknown kind), "Sit", "Pre" or "PreXG" ("DebugSit.log",
// "FailStatisticsLogSit").
inline QString environmentFileSuffix(int environmentType)
{
    switch (environmentType) {
    case 1:
        return QStringLiteral("Sit");
    case 2:
        return QStringLiteral("Pre");
    case 3:
        return QStringLiteral("PreXG");
    default:
        return QString();
    }
}
