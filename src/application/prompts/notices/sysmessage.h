#pragma once

#include "windowdrag.h"

#include <QString>
#include <QWidget>

namespace Ui {
class SysMessage;
}
struct MessageData;

// A system notice near the bottom-right corner of the desktop: the title
// "通知", the notice as plain text and a close button. The main window holds
// one; closing only hides it, and the next notice shows it again with its
// text. It can be dragged. GUI thread only.
class SysMessage : public QWidget
{
    Q_OBJECT

public:
    explicit SysMessage(QWidget *parent = nullptr);
    ~SysMessage() override;

public slots:
    void slot_showMessage(const MessageData &message);
    void slot_close();

protected:
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    Ui::SysMessage *ui;
    WindowDrag m_drag;
    QString m_backgroundStyle;
    QString m_titleStyle;
};
