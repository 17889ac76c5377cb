#pragma once

#include <QRect>
#include <QWidget>

namespace Ui {
class ActivityWidget;
}

// The activity entry of the main window: a picture the user may drag within
// the window and click to open the activity page.
class ActivityWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ActivityWidget(QWidget *parent);
    ~ActivityWidget() override;

    // Keeps the widget at its place relative to the parent after the parent
    // changed size.
    void reanchor(QWidget *parent);

signals:
    void signal_clickActivityWidget();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    Ui::ActivityWidget *ui;
    int m_nOffsetX = 0;
    int m_nOffsetY = 0;
    QRect m_parentRect;
    bool m_bDragged = false;
};
