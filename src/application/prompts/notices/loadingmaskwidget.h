#pragma once

#include <QWidget>

namespace Ui {
class LoadingMaskWidget;
}
class QMovie;

// The overlay a window shows over itself while a long request runs: a small
// dark box with the loading animation and its caption in the middle of a
// transparent, application-modal area of 525 x 415. The owner creates it as
// its child, keeps it hidden, and shows, places, hides it and starts and
// stops the animation itself; hiding leaves the animation running.
class LoadingMaskWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LoadingMaskWidget(QWidget *parent = nullptr);
    ~LoadingMaskWidget() override;

    void startMovie();
    void stopMovie();

private:
    Ui::LoadingMaskWidget *ui;
    QMovie *m_pMovie = nullptr;
};
