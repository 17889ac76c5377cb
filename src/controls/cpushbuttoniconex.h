#pragma once

#include <QWidget>

class QTimer;

namespace Ui {
class CPushButtonIconEx;
}

// A flat button with an icon-font glyph beside its text, coloured from the
// current skin; it can act as a toggle. A click is reported 300 ms after the
// press, and presses while that wait runs are swallowed.
class CPushButtonIconEx : public QWidget
{
    Q_OBJECT
public:
    explicit CPushButtonIconEx(QWidget *parent = nullptr);
    ~CPushButtonIconEx() override;

    // type 1 framed, 2 framed and rounded; any other type sets only icon and text.
    void setIconText(const QString &glyph, const QString &text, int type);
    // 0 and 2 dark text, 1 white text.
    void setColorType(int type);
    void setEnabled(bool enabled);
    void setChecked(bool checked);
    void resetStyle();

    // Forwarded to the inner button.
    void setText(const QString &text);
    QString text() const;
    void setFlat(bool flat);
    void setAutoDefault(bool autoDefault);
    void setDefault(bool isDefault);
    void setCheckable(bool checkable);
    bool isCheckable() const;
    bool isChecked() const;

signals:
    void clicked();

public slots:
    void slot_click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyColours(const QString &textColour, const QString &glyphColour, bool typeTwoGlyph);
    void applyLook(bool checked);
    void applyHovered();
    void applyLeft();

    Ui::CPushButtonIconEx *ui;
    bool m_enabled = true;
    int m_colorType = 0;
    int m_iconTextType = 0;
    QString m_glyph;
    QString m_template;
    QTimer *m_clickTimer = nullptr;
};
