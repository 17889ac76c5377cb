#pragma once

#include "frameless/framelesspagewindow.h"

#include <QString>

namespace Ui {
class CEmbedBrowser;
}

// The in-app browser window: one address in the browser panel under a title
// bar of its own. The favorites' link viewer opens links in it, and the
// page's popups open further windows of this kind.
class CEmbedBrowser : public FramelessPageWindow
{
    Q_OBJECT

public:
    explicit CEmbedBrowser(QWidget *parent = nullptr);
    ~CEmbedBrowser() override;

    // A hidden window, created on first use, that openers take as the size
    // reference when they centre a new window.
    static CEmbedBrowser *instance();

    // Stores the three texts and loads the address; does not show the
    // window. Without a message id the "transmit" and "favorite" actions
    // leave the more-menu.
    void openUrl(const QString &chatId, const QString &messageId, const QString &url);

    void setButtonBarVisible(bool visible);

public slots:
    void slot_Transmit();
    void slot_Favorite();
    void slot_ShareToFriends();
    void slot_notifyBrowserPopup(const QString &target_url);

private:
    Ui::CEmbedBrowser *ui;
    QString m_messageId;
    QString m_url;
    QString m_chatId;

    static CEmbedBrowser *s_instance;
};
