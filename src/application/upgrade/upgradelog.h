#pragma once

#include "log/clogmanger.h"

#include <QString>

// The version check logs under the file name its log readers know; levels as
// CLogStatement's (3 info, 5 error).
inline CLogStatement upgradeLog(int level, int line)
{
    return CLogStatement(level, QStringLiteral("upgrade.cpp:") + QString::number(line));
}

#define UPGRADE_LOG(level) upgradeLog((level), __LINE__)
