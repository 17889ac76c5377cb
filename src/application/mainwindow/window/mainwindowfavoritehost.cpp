#include "window/mainwindowfavoritehost.h"

#include "browser/cembedbrowser.h"
#include "frameless/framelesswindowframe.h"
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

void MainWindowFavoriteHost::openBrowserWindow(const QString &url)
{
    // A fresh window each time, centred by the shared window's size.
    auto *browser = new CEmbedBrowser;
    const QRect available = FramelessWindowFrame::primaryAvailable();
    const QPoint position((available.width() - CEmbedBrowser::instance()->width()) / 2,
                          (available.height() - CEmbedBrowser::instance()->height()) / 2);
    browser->openUrl(QString(), QString(), url);
    browser->move(position);
    browser->show();
    browser->activateWindow();
}
