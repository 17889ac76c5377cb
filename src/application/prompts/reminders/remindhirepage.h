#pragma once

#include <QPixmap>
#include <QWidget>

// The hire-anniversary page of the reminder window: its background picture
// fills the page whatever the page's text.
class RemindHirePage : public QWidget
{
    Q_OBJECT

public:
    explicit RemindHirePage(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_background;
};
