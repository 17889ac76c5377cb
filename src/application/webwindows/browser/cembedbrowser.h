#pragma once

#include "frameless/framelesswindowframe.h"

#include <QString>
#include <QWidget>

namespace Ui {
class CEmbedBrowser;
}

// The in-app browser window: one address in the browser panel under a title
// bar of its own (minimise, maximise, close), moved, resized and maximised
// without a window frame. The favorites' link viewer opens links in it, and
// the page's popups open further windows of this kind. Deletes itself when
// closed; a close from outside completes one event-loop turn later.
class CEmbedBrowser : public QWidget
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

    int hitTestEdges(int x, int y) const;
    void setEdgeCursor(int mask);
    void setButtonBarVisible(bool visible);

signals:
    void signal_closeWidget();

public slots:
    void slot_close();
    void slot_min();
    void slot_max();
    void slot_titleChanged(QString strTitle);
    void slot_Transmit();
    void slot_Favorite();
    void slot_ShareToFriends();
    void slot_notifyBrowserPopup(const QString &target_url);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void initWidget();
    void setMaxButtonFace(bool maximised);

    Ui::CEmbedBrowser *ui;
    FramelessWindowFrame m_frame;
    QString m_messageId;
    QString m_url;
    QString m_chatId;
    bool m_closeGuard = true;

    static CEmbedBrowser *s_instance;
};
