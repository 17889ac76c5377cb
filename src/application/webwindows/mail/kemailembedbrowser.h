#pragma once

#include "frameless/framelesspagewindow.h"

#include <QString>

namespace Ui {
class KeMailEmbedBrowser;
}

// The window a mail, calendar or document page opens its popups in: the mail
// chrome under a frameless title bar, as the in-app browser window is.
class KeMailEmbedBrowser : public FramelessPageWindow
{
    Q_OBJECT

public:
    explicit KeMailEmbedBrowser(QWidget *parent = nullptr);
    ~KeMailEmbedBrowser() override;

    static KeMailEmbedBrowser *instance();

    // Loads the address and shows the window where the window system puts it.
    void showUrl(const QString &url);
    void openUrl(const QString &chatId, const QString &messageId, const QString &url);

public slots:
    void slot_onLineDocShare(int nMaxCount);

private:
    Ui::KeMailEmbedBrowser *ui;
    QString m_messageId;
    QString m_url;
    QString m_chatId;

    static KeMailEmbedBrowser *s_instance;
};
