#pragma once

#include "log/clogstatement.h"

#include <QString>

// Log statements of the emoticon store carry "Emoticon\" and the class's file
// as their location, whatever folder the source sits in.
inline CLogStatement emoticonLog(const char *file, int level, int line)
{
    return CLogStatement(level, QLatin1String("Emoticon\\") + QLatin1String(file)
                                    + QLatin1Char(':') + QString::number(line));
}

#define EMOTICON_LOG(file, level) emoticonLog((file), (level), __LINE__)
