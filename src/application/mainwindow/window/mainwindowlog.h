#pragma once

#include "log/clogmanger.h"

#include <QString>

// The main window logs under the file name its log readers know.
inline CLogStatement mainWindowLog(int level, int line)
{
    return CLogStatement(level, QStringLiteral("MainWindowNew.cpp:") + QString::number(line));
}

#define MAINWINDOW_LOG(level) mainWindowLog((level), __LINE__)
