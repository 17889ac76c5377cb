#pragma once

#include <QWidget>

class QPushButton;
class SysUIData;

// The program's small glyph button: one icon-font character on a background
// that can light up under the pointer. The style type chooses the whole look;
// colours come from the current skin each time the button restyles.
class CIconButtonEx : public QWidget
{
    Q_OBJECT

public:
    explicit CIconButtonEx(QWidget *parent = nullptr);

    void setIconText(const QString &glyph, int pixelSize, int styleType);

    void setEnabled(bool enabled);
    // Styles as setEnabled(!disabled) but keeps the stored enabled flag.
    void setDisabled(bool disabled);
    bool isEnabled() const;

    void setCheckable(bool checkable);
    void setChecked(bool checked);
    bool isChecked() const;

    // A non-empty colour becomes the rest colour; either way the style type
    // is applied again.
    void setNormalColor(const QString &colour);
    // White glyph on the accent colour, for style types 2 and 3.
    void setWhiteGlyph(bool white);
    void setText(const QString &text);

    // Forwarded to the inner button.
    void setAutoDefault(bool autoDefault);
    void setDefault(bool isDefault);
    void setFlat(bool flat);
    void setIconSize(const QSize &size);

signals:
    void clicked();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyStyleType();
    void applyEnabledLook(bool enabled, const SysUIData &skin);
    QString glyphSheet(const QString &colour, const QString &hoverColour) const;
    QString transparentBackground(const QString &colour, const QString &hoverColour) const;
    QString roundBackground(bool checked) const;

    QWidget *m_background = nullptr;
    QPushButton *m_button = nullptr;
    bool m_enabled = true;
    bool m_checkable = true;
    bool m_checked = false;
    bool m_whiteGlyph = false;
    QString m_glyph;
    int m_pixelSize = 0;
    int m_styleType = 0;
    QString m_normalColour;
    QString m_activeColour;
    QString m_glyphTemplate;
    QString m_glyphHoverTemplate;
    QString m_backgroundTemplate;
    QString m_backgroundHoverTemplate;
    QString m_roundBackgroundTemplate;
};
