#pragma once

#include <QLabel>

// The link-like label of the hot-key conflict page: plain text at rest, a
// link while the pointer is over it.
class HotLabel : public QLabel
{
    Q_OBJECT

public:
    explicit HotLabel(QWidget *parent = nullptr);

signals:
    void signal_clickNameLabel(QString name);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
