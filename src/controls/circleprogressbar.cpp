/*
 * Paints a progress ring around a round picture by laying filled shapes over each other, each one
 * covering part of the last. The setters only store the picture and the arc length in degrees, and
 * paintEvent reads them at the next repaint. A separate wave overlay is drawn by drawWave, whose
 * level and height come from upAutoTime, called by a timer every 100 ms.
 */
#include "circleprogressbar.h"

#include "core/commonfun.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QtMath>

#include <cmath>

namespace {

const QColor kTrack(QStringLiteral("#f0f1f0"));
const QColor kArc(QStringLiteral("#46b754"));
const int kMaximumDegrees = 330;

// Matches the painted ring: 200 less 8 on either side gives 184, before scaling.
int faceDiameter()
{
    return CommonFun::scaleByDpi(184);
}

} // namespace

CircleProgressBar::CircleProgressBar(QWidget *parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CircleClass"));
    setFixedSize(200, 200);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(4, 4, 4, 4);
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    layout->addWidget(label);
    setWindowTitle(QCoreApplication::translate("CircleClass", "Circle"));

    m_animationTimer = new QTimer(this);
    connect(m_animationTimer, &QTimer::timeout, this, &CircleProgressBar::upAutoTime);
    m_animationTimer->start(100);
}

void CircleProgressBar::setPixmap(const QPixmap &picture)
{
    if (picture.isNull()) {
        m_face = QPixmap();
        return;
    }
    // A 640 x 480 picture gives side 480 and a square starting at x 80, y 0.
    const int side = qMin(picture.width(), picture.height());
    const QRect square((picture.width() - side) / 2, (picture.height() - side) / 2, side, side);
    m_face = CommonFun::roundPixmap(picture.copy(square), faceDiameter());
}

void CircleProgressBar::setPixmapFile(const QString &path)
{
    m_face = CommonFun::roundPixmapFromFile(path, faceDiameter());
}

void CircleProgressBar::setProgress(double value, double maximum)
{
    // NaN is tested by name because it fails every comparison and must not reach the int cast. An
    // infinite value passes and is capped at the maximum.
    if (!std::isfinite(maximum) || maximum <= 0 || std::isnan(value) || value <= 0) {
        m_progress = 0;
        return;
    }
    const double share = qMin(value, maximum) / maximum;
    // The cast drops the fraction: 50 of 200 is 82.5 degrees, stored as 82.
    m_progress = qBound(0, int(share * kMaximumDegrees), kMaximumDegrees);
}

int CircleProgressBar::progress() const
{
    return m_progress;
}

// Until the first tick the level is 1.0 and the amplitude 0, which puts the wave flat on the
// bottom edge.
void CircleProgressBar::upAutoTime()
{
    m_waveLevel = 0.6;
    m_waveAmplitude = 0.06;
}

void CircleProgressBar::paintEvent(QPaintEvent *)
{
    const int d = CommonFun::scaleByDpi(200);
    const int ring = CommonFun::scaleByDpi(4);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    const QRect whole(0, 0, d, d);
    painter.fillRect(whole, Qt::white);
    painter.setBrush(kTrack);
    painter.drawEllipse(whole);
    // Qt counts angles in sixteenths of a degree, counter-clockwise.
    painter.setBrush(kArc);
    // Zero is at three o'clock and -90 at the bottom, so the arc starts 15 degrees left of the
    // bottom and runs clockwise. A full 330 degrees ends at -75.
    painter.drawPie(whole, -105 * 16, -m_progress * 16);
    painter.setBrush(Qt::white);
    // Whitens the track from -105 to -75, the gap centred on the bottom.
    painter.drawPie(whole, -105 * 16, 30 * 16);
    // This disc leaves only the outer 4 pixels of the pies visible, before scaling.
    painter.drawEllipse(QRect(ring, ring, CommonFun::scaleByDpi(192), CommonFun::scaleByDpi(192)));
    if (!m_face.isNull())
        painter.drawPixmap(2 * ring, 2 * ring, m_face);
}

void CircleProgressBar::drawWave(QPainter *painter)
{
    const int d = CommonFun::scaleByDpi(200);
    QPixmap wave(d, d);
    wave.fill(Qt::transparent);

    m_wavePhase += 0.05;
    if (m_wavePhase > d / 2.0)
        m_wavePhase = 0;

    QPainterPath path(QPointF(0, d));
    // One and a half sine periods across the width. With d = 200, level 0.6 and amplitude 0.06, y
    // swings between 108 and 132.
    for (int i = 0; i <= d; ++i)
        path.lineTo(i, std::sin(i * 3 * M_PI / d + m_wavePhase) * m_waveAmplitude * d
                           + m_waveLevel * d);
    path.lineTo(d + 1, d);

    QPainter wavePainter(&wave);
    wavePainter.setRenderHint(QPainter::Antialiasing, true);
    wavePainter.fillPath(path, QColor(255, 255, 255, 100));
    // Painting has to end before the pixmap is read below.
    wavePainter.end();

    const int offset = 2 * CommonFun::scaleByDpi(4);
    painter->drawPixmap(offset, offset, CommonFun::roundPixmap(wave, faceDiameter()));
}
