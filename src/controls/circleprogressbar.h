#pragma once

#include <QPixmap>
#include <QWidget>

class QPainter;
class QTimer;

// The face-capture ring: a 200 x 200 circle with the captured face in the
// middle and an arc that grows from 0 to 330 degrees, open at the bottom.
class CircleProgressBar : public QWidget
{
    Q_OBJECT

public:
    explicit CircleProgressBar(QWidget *parent = nullptr);

    // A null picture clears the face; any other is cut to its centred square.
    void setPixmap(const QPixmap &picture);
    void setPixmapFile(const QString &path);
    // Degrees = min(value, maximum) / maximum x 330, kept within 0..330; a
    // maximum of 0 or less, or a value or maximum that is not a number, gives
    // 0. The owner repaints.
    void setProgress(double value, double maximum);
    int progress() const;
    void drawWave(QPainter *painter);

public slots:
    void upAutoTime();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_face;
    int m_progress = 0;
    double m_wavePhase = 0;
    double m_waveLevel = 1.0;
    double m_waveAmplitude = 0.0;
    QTimer *m_animationTimer = nullptr;
};
