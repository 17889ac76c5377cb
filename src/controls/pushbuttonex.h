#pragma once

#include <QWidget>

namespace Ui {
class PushButtonEx;
}

// The text button of the dialogs (confirm, cancel, retry ...): a framed
// QPushButton coloured from the current skin in one of three style types
// (0 primary, 1 secondary, 2 rounded primary). The sheets are rebuilt from the
// skin whenever the pointer enters or leaves, so a skin change shows then.
class PushButtonEx : public QWidget
{
    Q_OBJECT
public:
    explicit PushButtonEx(QWidget *parent = nullptr);
    ~PushButtonEx() override;

    // 0, 1 or 2; any other value behaves as 1.
    void setStyleType(int type);
    void setEnabled(bool enabled);
    bool isEnabled() const;
    void setText(const QString &text);
    QString text() const;
    void setFontPixelSize(int px);
    void refreshStyle();

    // Forwarded to the inner button.
    void setAutoDefault(bool autoDefault);
    void setDefault(bool isDefault);
    void setFlat(bool flat);
    void setCheckable(bool checkable);
    void setChecked(bool checked);
    bool isChecked() const;

signals:
    void clicked();

public slots:
    void slot_btnClicked();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Sheets
    {
        QString normal;
        QString hover;
        QString checked;
        QString disabled;
        QString frame;
    };
    void buildSheets();
    const Sheets &currentSheets() const;

    Ui::PushButtonEx *ui;
    bool m_enabled = true;
    int m_styleType = 1;
    Sheets m_sheets[3];
};
