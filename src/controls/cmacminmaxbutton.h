#pragma once

#include <QWidget>

class QPushButton;

// Four round title-bar buttons (close, minimise, maximise, restore) in the
// manner of traffic lights: a coloured dot at rest, the button's symbol while
// the pointer is over the group. It only emits; the window decides what the
// buttons mean.
class CMacMinMaxButton : public QWidget
{
    Q_OBJECT

public:
    explicit CMacMinMaxButton(QWidget *parent = nullptr);

    // which: 1 close, 2 minimise, 3 maximise, anything else restore.
    void showButton(const QString &hoverGlyph, int which);
    // Gives all four buttons the glyph size and hides them all.
    void setIconPixelSize(int px);
    void hideAllButtons();
    void setCloseButtonVisible(bool visible);
    void setMinButtonVisible(bool visible);

    void setEnabled(bool enabled);
    bool isEnabled() const;

    // Forwarded to all four buttons.
    void setAutoDefault(bool autoDefault);
    void setDefault(bool isDefault);
    void setDisabled(bool disabled);
    void setFlat(bool flat);
    void setIconSize(const QSize &size);

signals:
    void closeClicked();
    void minClicked();
    void maxClicked();
    void normalClicked();

public slots:
    void slot_close();
    void slot_min();
    void slot_max();
    void slot_normal();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum { Close, Min, Max, Normal, ButtonCount };

    QPushButton *m_buttons[ButtonCount];
    QString m_hoverGlyphs[ButtonCount];
    bool m_enabled = true;
    int m_glyphPixelSize = 12;
};
