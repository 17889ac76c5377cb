#pragma once

#include "panel/favoritewindowhost.h"

#include <QPointer>

class CVideoWindow;

// The main window as the favourites panel's host: its title buttons act on
// the main window; the link page's pop-ups open in embedded browser windows;
// a post's topic or author opens the colleague-circle page, and its video
// plays in the one video window the host keeps.
class MainWindowFavoriteHost : public FavoriteWindowHost
{
public:
    ~MainWindowFavoriteHost() override;

    bool isMaxWindow() const override;
    void maxMainWindow() override;
    void minimizeMainWindow() override;
    void closeMainWindow() override;
    void openBrowserWindow(const QString &url) override;
    void showDynamicPanel(const QString &userId) override;
    void showDynamicTopic(const QString &topicId) override;
    bool playVideo(const QString &id, const QString &path, int quarterTurns) override;
    void stopVideo() override;

    // The video window; null until a video was played, and again once the
    // post page that played it has gone.
    CVideoWindow *videoWindow() const { return m_videoWindow; }

private:
    QPointer<CVideoWindow> m_videoWindow;
};
