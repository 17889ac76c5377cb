#pragma once

#include <QByteArray>
#include <QMovie>
#include <QString>
#include <QTimer>

// A movie that reads its next frame no sooner than kMinFrameMs after it drew
// the last one, as browsers floor short frames: frames that ask for no delay,
// or for a few milliseconds, would otherwise be decoded and drawn one after
// the other on the thread that plays them. Frames that ask for longer play as
// they ask (unless reading the next one takes all but kMinFrameMs of their
// time). Every animation the program plays, of any format, is played by one.
//
// A short frame is held by setting the movie's speed to 0 until its time is
// up; meanwhile speed() reads 0 and the movie's state is unchanged, so a
// stop() or setPaused(true) in that time is kept.
class PacedMovie : public QMovie
{
    Q_OBJECT

public:
    static constexpr int kMinFrameMs = 20;

    explicit PacedMovie(QObject *parent = nullptr);
    explicit PacedMovie(const QString &fileName, const QByteArray &format = QByteArray(),
                        QObject *parent = nullptr);

private:
    void pace();
    void holdShortFrame();
    void releaseFrame();

    QTimer m_hold;
    // The speed set aside while a frame is held.
    int m_heldSpeed = 100;
};
