#pragma once

#include "panel/favoritewindowhost.h"

// The main window as the favourites panel's host: its title buttons act on
// the main window; the link page's pop-ups open in embedded browser windows.
class MainWindowFavoriteHost : public FavoriteWindowHost
{
public:
    bool isMaxWindow() const override;
    void maxMainWindow() override;
    void minimizeMainWindow() override;
    void closeMainWindow() override;
    void openBrowserWindow(const QString &url) override;
};
