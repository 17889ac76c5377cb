/*
 * Turns each open request into one log line at level 4 and shows no window.
 */
#include "missingwindow.h"

#include "mainwindowlog.h"

void MissingWindow::open(const QString &className)
{
    MAINWINDOW_LOG(4) << "window not available: " << className;
}

void MissingWindow::open(const QString &className, const QString &detail)
{
    MAINWINDOW_LOG(4) << "window not available: " << className << " " << detail;
}
