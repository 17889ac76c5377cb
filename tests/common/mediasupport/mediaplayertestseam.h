#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class CMediaPlayer;

// What the media player tests read of a player's state, and the one answer
// the player program will not give on demand (fed as if it had printed it).
class MediaPlayerTestSeam
{
public:
    static void feedLine(CMediaPlayer *player, const QString &line);
    static float elapsedMs(const CMediaPlayer *player);
    static float lengthMs(const CMediaPlayer *player);
    static bool isPaused(const CMediaPlayer *player);
    static QObject *owner(const CMediaPlayer *player);
    static bool positionTimerActive(const CMediaPlayer *player);
    static bool finishTimerActive(const CMediaPlayer *player);
    static int finishTimerInterval(const CMediaPlayer *player);
    static bool hasProcessObject(const CMediaPlayer *player);
    // The player process's id while it runs, else 0.
    static qint64 processId(const CMediaPlayer *player);
    // Asks the running player program a property without changing its pause
    // state; the answer's value ("" when none came).
    static QString askProperty(CMediaPlayer *player, const QByteArray &property);
};

// Whether a process with this id exists (a finished, reaped one does not).
bool processExists(qint64 processId);
