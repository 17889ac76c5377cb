#pragma once

#include <QLabel>
#include <QSize>

// A painted hint bubble: a dark translucent body with a small arrow at its top
// left and up to three lines of white text.
class TipLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TipLabel(QWidget *parent = nullptr);

    // Shown at the next paint.
    void setTipText(const QString &text);
    // Size of the body in design pixels; the arrow adds 8 above it.
    void setTipSize(const QSize &size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_tipText;
    QSize m_tipSize;
};
