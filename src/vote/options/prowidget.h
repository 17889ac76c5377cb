#pragma once

#include <QString>
#include <QWidget>

// The bar of an option row: the filled part shows the option's share, the
// rest the track; with the frame on, a 1-pixel frame in the skin's button
// colour surrounds both.
class ProWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ProWidget(QWidget *parent = nullptr);

    // 1 results and chosen, 2 results and not chosen, 3 voting and idle,
    // 4 voting with the pointer on the bar; any other number paints as 2.
    // The share is clamped to [0, 1] (a NaN counts as 0), so the fill never
    // leaves the frame.
    void setState(int state, float ratio);
    void setBorder(bool on);

    float ratio() const { return m_fRatio; }
    QString trackColor() const { return m_strTrackColor; }
    QString fillColor() const { return m_strFillColor; }
    bool hasBorder() const { return m_bBorder; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    float m_fRatio = 0;
    QString m_strTrackColor = QStringLiteral("#f4f4f4");
    QString m_strFillColor = QStringLiteral("#dddddd");
    bool m_bBorder = false;
};
