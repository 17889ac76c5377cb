#include "core/pacedmovie.h"

PacedMovie::PacedMovie(QObject *parent)
    : QMovie(parent)
{
    pace();
}

PacedMovie::PacedMovie(const QString &fileName, const QByteArray &format, QObject *parent)
    : QMovie(fileName, format, parent)
{
    pace();
}

void PacedMovie::pace()
{
    m_hold.setSingleShot(true);
    // A coarse timer may end a few percent early.
    m_hold.setTimerType(Qt::PreciseTimer);
    connect(&m_hold, &QTimer::timeout, this, &PacedMovie::releaseFrame);
    // Emitted after the frame is drawn and before the movie times the next
    // one, which it does only at a speed other than 0.
    connect(this, &QMovie::frameChanged, this, &PacedMovie::holdShortFrame);
}

void PacedMovie::holdShortFrame()
{
    if (state() != QMovie::Running || m_hold.isActive() || speed() == 0)
        return;
    const int delay = nextFrameDelay();
    if (delay >= kMinFrameMs)
        return;
    m_heldSpeed = speed();
    setSpeed(0);
    m_hold.start(kMinFrameMs - delay);
}

void PacedMovie::releaseFrame()
{
    // Times the next frame after the rest of this one's own delay, unless
    // the movie was stopped or paused meanwhile.
    setSpeed(m_heldSpeed);
}
