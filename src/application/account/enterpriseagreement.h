#pragma once

#include "windowdrag.h"

#include <QWidget>

namespace Ui {
class EnterpriseAgreement;
}

// The service agreement of the enterprise registration form (EnterpriseRegister
// opens it): agree, or go back without agreeing. The answer arrives as
// signal_return; the window deletes itself when it closes.
class EnterpriseAgreement : public QWidget
{
    Q_OBJECT

public:
    explicit EnterpriseAgreement(QWidget *parent = nullptr);
    ~EnterpriseAgreement() override;

signals:
    void signal_return(bool agreement);

public slots:
    void slot_agreement();
    void slot_return();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    Ui::EnterpriseAgreement *ui;
    WindowDrag m_drag{WindowDrag::Target::NotOrigin};
};
