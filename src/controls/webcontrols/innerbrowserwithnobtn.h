#pragma once

#include "windowdrag.h"

#include <QNetworkReply>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class QFile;
class QNetworkAccessManager;
class QNetworkCookieJar;
class SysUIData;

namespace Ui {
class InnerBrowserWithNoBtn;
}

// A small frameless window showing one page (the greeting page, or a page at
// a size a plug-in asks for), with a minimise and close bar at its foot or no
// buttons at all. It is deleted when closed. It also carries a download path
// that follows redirects on its own network manager.
class InnerBrowserWithNoBtn : public QWidget
{
    Q_OBJECT

public:
    // Redirects a download follows before it gives up.
    static constexpr int kMaxRedirects = 10;

    explicit InnerBrowserWithNoBtn(bool withoutButtons, QWidget *parent = nullptr);
    ~InnerBrowserWithNoBtn() override;

    void loadWishPage();
    void openUrl(int width, int height, const QString &url);
    void setSkin(const SysUIData &skin);
    void startDownload(const QUrl &url);

signals:
    void signal_close();
    void signal_loadFinished(bool ok);

public slots:
    void slot_close();
    void slot_min();
    void slot_readyRead();
    void slot_downlaodFinished();
    void slot_downloadError(QNetworkReply::NetworkError error);
    void replyFinished(QNetworkReply *reply);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void download(const QUrl &url, int redirects);

    Ui::InnerBrowserWithNoBtn *ui;
    bool m_withoutButtons;
    WindowDrag m_drag;
    QUrl m_downloadUrl;
    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QFile *m_file = nullptr;
    QNetworkCookieJar *m_cookieJar = nullptr;
    QString m_filePath;
    int m_redirects = 0;
};
