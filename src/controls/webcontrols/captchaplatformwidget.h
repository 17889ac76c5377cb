#pragma once

#include "windowdrag.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

class QMovie;
class QNetworkAccessManager;
class QNetworkReply;

namespace Ui {
class CaptchaPlatformWidget;
}

// The picture-captcha page of the dialogs that send SMS codes: fetches a
// verify-code ticket under a fresh UUID, shows the service's captcha page
// with that ticket and reports the token the page returns with the UUID.
// Only the latest request counts: a retry aborts the one before it.
class CaptchaPlatformWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CaptchaPlatformWidget(QWidget *parent = nullptr);
    ~CaptchaPlatformWidget() override;

    void getVerifyCodeTicket(int index);

signals:
    void signal_captchaPlatformToken(QString uuid, QString token, int index);
    void signal_cancelToken(int index);

public slots:
    void slot_getVerifyCodeTicketFinish(QNetworkReply *reply);
    void slot_getVerifyCodeTicketTimeOut();
    void slot_retryGetTicket();
    void slot_loadFinished(bool ok);
    void slot_setToken(QString token);
    void slot_cancelToken();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void showErrorPage();

    Ui::CaptchaPlatformWidget *ui;
    QString m_uuid;
    QString m_ticket;
    int m_index = 0;
    QMovie *m_loadingMovie = nullptr;
    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    WindowDrag m_drag;
};
