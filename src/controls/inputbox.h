#pragma once

#include "inputboxconfig.h"

#include <QWidget>

class QPixmap;

namespace Ui {
class InputBox;
}

// The one-line input row of the account windows: optional glyph on the left,
// a borderless edit, an optional eye for passwords, picture-captcha button,
// code button and countdown label, with a thin line under the row. The owner
// drives the countdown with its own timer.
class InputBox : public QWidget
{
    Q_OBJECT
public:
    explicit InputBox(QWidget *parent = nullptr);
    ~InputBox() override;

    void init(InputBoxConfig config);
    QString text() const;
    void setText(const QString &text);
    void clear();
    void setPlaceholderText(const QString &text);
    void setReadOnly(bool readOnly);
    void setFocus();
    void setVerifyCodeDisabled(bool disabled);
    void setVerifyCodeVisible(bool visible);
    void resetVerifyCodeText();
    void setCountdown(int seconds);
    void setCountdownVisible(bool visible);
    void setVerifyImage(const QPixmap &picture);
    void setVerifyImageDisabled(bool disabled);

signals:
    void signal_clicked();
    void signal_clickedPic();
    void signal_textChanged(QString strText);

private:
    void onTextChanged(const QString &text);
    void toggleEcho();

    Ui::InputBox *ui;
    bool m_password = false;
};
