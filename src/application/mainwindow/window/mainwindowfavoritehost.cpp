/*
 * Passes the favourites panel's window requests on to the main window and plays its videos in a
 * window of its own. The main window is looked up at each call and not stored. The host's one
 * piece of state is the QPointer m_videoWindow: playVideo fills it on demand, and stopVideo or the
 * destructor deletes the window. The pointer turns null by itself when the window dies, so the
 * next playVideo simply builds another.
 */
#include "window/mainwindowfavoritehost.h"

#include "browser/cembedbrowser.h"
#include "frameless/framelesswindowframe.h"
#include "video/cvideowindow.h"
#include "window/cmainwindownew.h"

#include <QCoreApplication>

MainWindowFavoriteHost::~MainWindowFavoriteHost()
{
    // A host that outlives the application leaves the window to the end of
    // the process.
    if (QCoreApplication::instance())
        delete m_videoWindow.data();
}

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
    // With 1920 available and a shared window 1000 wide, x is (1920 - 1000) / 2 = 460.
    const QPoint position((available.width() - CEmbedBrowser::instance()->width()) / 2,
                          (available.height() - CEmbedBrowser::instance()->height()) / 2);
    browser->openUrl(QString(), QString(), url);
    browser->move(position);
    browser->show();
    browser->activateWindow();
}

void MainWindowFavoriteHost::showDynamicPanel(const QString &userId)
{
    CMainWindowNew::instance()->showDynamicPanel(userId);
}

void MainWindowFavoriteHost::showDynamicTopic(const QString &topicId)
{
    CMainWindowNew::instance()->showDynamicTopic(topicId);
}

// Returns false if playback does not start. This call then neither raises nor shows the window,
// but keeps it for the next video.
bool MainWindowFavoriteHost::playVideo(const QString &id, const QString &path, int quarterTurns)
{
    if (!m_videoWindow) {
        m_videoWindow = new CVideoWindow;
        m_videoWindow->setWindowTitle(QCoreApplication::translate("FavoriteDynamicDialog", "video"));
    }
    // The window is reused and may still be playing the previous video, so that one is stopped
    // before the new one is set.
    m_videoWindow->stop();
    m_videoWindow->setVideo(id, path, quarterTurns, false);
    if (!m_videoWindow->play())
        return false;
    m_videoWindow->startTimeUpdates();
    m_videoWindow->raise();
    m_videoWindow->show();
    return true;
}

void MainWindowFavoriteHost::stopVideo()
{
    // Deleting the window stops its playback.
    delete m_videoWindow.data();
}
