#pragma once

#include "windowdrag.h"

#include <QWidget>

namespace Ui {
class AndroidMsg;
}
class QTimer;

// The corner notice that the account logged in or went offline on another
// terminal (the mobile client or a pad): the user's avatar and name, the
// terminal and the hint to change the password. Closes after 15 s or on its
// close button and deletes itself; the next notice builds it anew. It can be
// dragged. GUI thread only.
class AndroidMsg : public QWidget
{
    Q_OBJECT

public:
    // The live notice, made when none is.
    static AndroidMsg *instance();
    ~AndroidMsg() override;

    // In the corner, shown, filled with the user's profile, closing in 15 s.
    void showAtCorner();
    void setLoginInfo(int clientType, bool islogin);
    void setMyprofile();

public slots:
    void slot_close();
    // At most 12 width units (a CJK character counts 2), then "…".
    QString getElidedText(const QString &strtext);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    AndroidMsg();
    void retranslate();

    Ui::AndroidMsg *ui;
    QTimer *m_pTimer = nullptr;
    WindowDrag m_drag;
};
