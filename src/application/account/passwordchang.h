#pragma once

#include "core/chttpsession.h"
#include "monitor/httpmonitorrecord.h"
#include "windowdrag.h"

#include <QWidget>

class QNetworkReply;

namespace Ui {
class CPassWordChang;
}

// The dialog in which the logged-in user replaces the account password: the
// current, the new and the confirmed password, checked while typing and on
// leaving a field, posted to the password-change endpoint. On success the
// login core learns the new password and the dialog closes; refusals show
// under the current field, transport failures in a prompt. OK stays disabled
// while a request runs. The passwords are never logged.
class CPassWordChang : public QWidget
{
    Q_OBJECT

public:
    explicit CPassWordChang(QWidget *parent = nullptr);
    ~CPassWordChang() override;

    // One dialog for the process, made at the first call.
    static CPassWordChang *instance();

    void resetInput();
    // 1 the current, 2 the new, 3 the confirm tip alone; else none.
    void showTip(int which);

public slots:
    void slot_OKBtnclicked();
    void slot_CancelBtnclicked();
    void slot_close();
    void slot_curPassWordChanged(const QString &text);
    void slot_curPassWordFoucsOut();
    void slot_newPassWordChanged(const QString &text);
    void slot_newPassWordFoucsOut();
    void slot_configPassWordChanged(const QString &text);
    void slot_configPassWordFoucsOut();
    void slot_httpRequestResult(QNetworkReply *reply);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void initDialog();
    void initConnections();
    void applyFormPlaceholders();
    void updateTexts();
    void updateOkButton();
    bool checkNewPassword();
    void requestChangePassword();
    void runPrompt(const QString &message);

    Ui::CPassWordChang *ui;
    WindowDrag m_drag{WindowDrag::Target::NotOrigin};
    CHttpSession m_session;
    QString m_labelStyle;
    HttpMonitorRecord m_monitor;
    qint64 m_startTime = 0;
    bool m_requestRunning = false;
};
