#include "missingwindow.h"

#include "mainwindowlog.h"

void MissingWindow::open(const QString &className)
{
    MAINWINDOW_LOG(4) << "window not available: " << className;
}
