#pragma once

#include <QLabel>

// A clickable avatar: the label's picture over its whole area, the default
// head when it has none, greyed while the client is offline. A left click
// reports itself; a picture set from a file also rounds the label's corners.
class HeadLabel : public QLabel
{
    Q_OBJECT

public:
    explicit HeadLabel(QWidget *parent = nullptr);

    // The picture of `path` (its suffix corrected to its real format), or the
    // default head when it is no picture, scaled to the label.
    void setHeadPath(const QString &path);

signals:
    void signal_clickHeadLabel();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
