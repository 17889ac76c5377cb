#pragma once

#include "windowdrag.h"

#include <QWidget>

namespace Ui {
class FaceDetectLoginAgreement;
}

// The face-login service agreement, read-only, with one way back. It deletes
// itself when it closes.
class FaceDetectLoginAgreement : public QWidget
{
    Q_OBJECT

public:
    explicit FaceDetectLoginAgreement(QWidget *parent = nullptr);
    ~FaceDetectLoginAgreement() override;

signals:
    void signal_return();

public slots:
    void slot_return();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    Ui::FaceDetectLoginAgreement *ui;
    WindowDrag m_drag{WindowDrag::Target::NotOrigin};
};
