#include "window/mainwindowfavoritehost.h"

#include "window/cmainwindownew.h"

bool MainWindowFavoriteHost::isMaxWindow() const
{
    return CMainWindowNew::instance()->isMaxWindow();
}

void MainWindowFavoriteHost::maxMainWindow()
{
    CMainWindowNew::instance()->maxMainWindow();
}

void MainWindowFavoriteHost::minimizeMainWindow()
{
    CMainWindowNew::instance()->showMinimized();
}

void MainWindowFavoriteHost::closeMainWindow()
{
    CMainWindowNew::instance()->closeMainWindow();
}
