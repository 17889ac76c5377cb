#pragma once

#include <QString>

class QWidget;

// What the favourites panel asks of the window that shows it. The main
// window implements it and sets it (FavoriteWidget::setWindowHost) and tells
// the panel of its size changes (FavoriteWidget::slot_notifyWindowsSize);
// until a host is set, every call logs one warning and does nothing.
class FavoriteWindowHost
{
public:
    virtual ~FavoriteWindowHost();

    virtual bool isMaxWindow() const = 0;
    // Toggles between maximised and normal, then notifies the size change.
    virtual void maxMainWindow() = 0;
    virtual void minimizeMainWindow() = 0;
    // As the user's close setting says.
    virtual void closeMainWindow() = 0;
    // A pop-up of the link page: a new embedded browser window, centred.
    virtual void openBrowserWindow(const QString &url) = 0;

    // The colleague-circle panel, for a user's posts or a topic.
    virtual void showDynamicPanel(const QString &userId);
    virtual void showDynamicTopic(const QString &topicId);
    // Plays a post's video in the window's video window, turned by quarter
    // turns; false when it did not start.
    virtual bool playVideo(const QString &id, const QString &path, int quarterTurns);
    virtual void stopVideo();

    // The host in use: the one set, else the warning stand-in. Never null.
    static FavoriteWindowHost *current();
    // Not owned; null restores the stand-in.
    static void setCurrent(FavoriteWindowHost *host);
};
