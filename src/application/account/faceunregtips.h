#pragma once

#include "windowdrag.h"

#include <QWidget>

namespace Ui {
class FaceUnregTips;
}

// Tells the user that no face is registered for the account yet and where
// the mobile client collects it. Not modal; deletes itself when closed.
class FaceUnregTips : public QWidget
{
    Q_OBJECT

public:
    explicit FaceUnregTips(QWidget *parent = nullptr);
    ~FaceUnregTips() override;

public slots:
    void slot_min();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void initDialog();

    Ui::FaceUnregTips *ui;
    WindowDrag m_drag{WindowDrag::Target::NotOrigin};
};
