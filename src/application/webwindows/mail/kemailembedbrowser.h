#pragma once

#include "frameless/framelesswindowframe.h"

#include <QString>
#include <QWidget>

namespace Ui {
class KeMailEmbedBrowser;
}

// The window a mail, calendar or document page opens its popups in: the mail
// chrome under a frameless title bar, moved, resized and maximised as the
// in-app browser window is. Deletes itself when closed; a close from outside
// completes one event-loop turn later.
class KeMailEmbedBrowser : public QWidget
{
    Q_OBJECT

public:
    explicit KeMailEmbedBrowser(QWidget *parent = nullptr);
    ~KeMailEmbedBrowser() override;

    static KeMailEmbedBrowser *instance();

    // Loads the address and shows the window where the window system puts it.
    void showUrl(const QString &url);
    void openUrl(const QString &chatId, const QString &messageId, const QString &url);
    int hitTestEdges(int x, int y) const;
    void setEdgeCursor(int mask);

signals:
    void signal_closeWidget();

public slots:
    void slot_close();
    void slot_min();
    void slot_max();
    void slot_titleChanged(QString strTitle);
    void slot_onLineDocShare(int nMaxCount);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void initWidget();
    void setMaxButtonFace(bool maximised);

    Ui::KeMailEmbedBrowser *ui;
    FramelessWindowFrame m_frame;
    QString m_messageId;
    QString m_url;
    QString m_chatId;
    bool m_closeGuard = true;

    static KeMailEmbedBrowser *s_instance;
};
