#pragma once

#include "windowdrag.h"

#include <QWidget>

class QMovie;
class QTimer;

namespace Ui {
class UpdateIsSearching;
}

// The modal popup shown while a manual version check runs: a looping loading
// animation and a status line whose dots grow from one to six every half
// second. Closing it hides it; the check goes on and may still answer.
class UpdateIsSearching : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kTickMs = 500;

    explicit UpdateIsSearching(QWidget *parent = nullptr);
    ~UpdateIsSearching() override;

    void showPopup();
    void closePopup();

    // The number of dots the next tick writes (1 to 6).
    int dotState() const { return m_dots; }
    QMovie *animation() const { return m_movie; }
    QTimer *dotTimer() const { return m_dotTimer; }

public slots:
    void slot_clostUi();
    void slot_changeLineWord();

protected:
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    Ui::UpdateIsSearching *ui;
    QMovie *m_movie = nullptr;
    QTimer *m_dotTimer = nullptr;
    int m_dots = 1;
    WindowDrag m_drag;
};
