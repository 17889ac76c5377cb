#pragma once

#include "windowdrag.h"

#include <QMap>
#include <QStringList>
#include <QWidget>

class LoadingMaskWidget;
class QLabel;

namespace Ui {
class EnterpriseRegister;
}

// The form in which a user registers a new enterprise: name, short name,
// scale, location, trade and the user's own login password, checked while
// typed, sent once the service agreement is accepted. The service's refusal
// shows on the form or in a tip; a success shows the success page, and
// closing the form from there asks for a new login with the password.
// The window deletes itself when it closes.
class EnterpriseRegister : public QWidget
{
    Q_OBJECT

public:
    explicit EnterpriseRegister(QWidget *parent = nullptr);
    ~EnterpriseRegister() override;

signals:
    void signal_loginAgain(QString strpassword);

public slots:
    void slot_closeEnterpriseRegisterWidget();
    void slot_enterpriseRegister();
    void slot_gotoEnterpriseBackground();
    void slot_enterpriseCityIndexChanged(int index);
    void slot_enterpriseNameTextChanged(const QString &text);
    void slot_enterpriseForShortTextChanged(const QString &text);
    void slot_passwordTextChanged(const QString &text);
    void slot_registerEnterpriseFinish(bool bSuccess, QString strErrorCode);
    void slot_showEnterpriseAgreement();
    void slot_showEnterpriseRegister(bool bAgreement);
    void slot_showPasswordContent();
    void slot_min();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    enum class FieldState { Invalid, Valid };

    void initForm();
    void initTexts();
    void initStyles();
    void initConnections();
    void initScaleList();
    void initProvinceList();
    void initTradeList();
    void showFieldState(QLabel *label, FieldState state);
    void showFieldError(QLabel *error, QLabel *tip, QLabel *state, const QString &text);
    void hideLoadingMask();
    void showTip(int kind);

    Ui::EnterpriseRegister *ui;
    WindowDrag m_drag{WindowDrag::Target::NotOrigin};
    QMap<QString, QStringList> m_cityLists;
    LoadingMaskWidget *m_loadingMask = nullptr;
    bool m_passwordShown = false;
    bool m_agreementAccepted = false;
    bool m_loginAgainAsked = false;
};
