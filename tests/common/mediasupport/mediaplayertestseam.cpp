/*
 * Reads a player's members directly, feeds it a line as if the program had printed it, and can
 * question the running program itself. For such a question the program's output is taken away from
 * the player until the answer is in or the wait ends, then handed back.
 */
#include "mediaplayertestseam.h"

#include "media/cmediaplayer.h"

#include <QFile>
#include <QProcess>
#include <QTest>

void MediaPlayerTestSeam::feedLine(CMediaPlayer *player, const QString &line)
{
    player->examineLine(line);
}

float MediaPlayerTestSeam::elapsedMs(const CMediaPlayer *player)
{
    return player->elapsedMs;
}

float MediaPlayerTestSeam::lengthMs(const CMediaPlayer *player)
{
    return player->lengthMs;
}

bool MediaPlayerTestSeam::isPaused(const CMediaPlayer *player)
{
    return player->paused;
}

QObject *MediaPlayerTestSeam::owner(const CMediaPlayer *player)
{
    return player->owner;
}

bool MediaPlayerTestSeam::positionTimerActive(const CMediaPlayer *player)
{
    return player->positionTimer.isActive();
}

bool MediaPlayerTestSeam::finishTimerActive(const CMediaPlayer *player)
{
    return player->finishTimer.isActive();
}

int MediaPlayerTestSeam::finishTimerInterval(const CMediaPlayer *player)
{
    return player->finishTimer.interval();
}

bool MediaPlayerTestSeam::hasProcessObject(const CMediaPlayer *player)
{
    return player->process != nullptr;
}

qint64 MediaPlayerTestSeam::processId(const CMediaPlayer *player)
{
    // The process object may exist while its program is not running, hence the check of the state
    // as well as the pointer.
    return player->process && player->process->state() == QProcess::Running
        ? player->process->processId()
        : 0;
}

QString MediaPlayerTestSeam::askProperty(CMediaPlayer *player, const QByteArray &property)
{
    QProcess *process = player->process;
    if (!process || process->state() != QProcess::Running)
        return QString();
    // The answer is read here, not by the player.
    QObject::disconnect(process, &QProcess::readyReadStandardOutput, player,
                        &CMediaPlayer::back_message_slots);
    // Drops output already buffered, so that an older answer to the same property cannot pass for
    // the new one.
    process->readAll();
    process->write("pausing_keep_force get_property " + property + '\n');
    const QByteArray key = "ANS_" + property + '=';
    QString value;
    const bool answered = QTest::qWaitFor(
        [&] {
            // Takes complete lines only; half a line stays buffered for the next round. Lines that
            // do not match are used up here and do not reach the player.
            while (process->canReadLine()) {
                const QByteArray line = process->readLine().trimmed();
                if (line.startsWith(key)) {
                    value = QString::fromLatin1(line.mid(key.size()));
                    return true;
                }
            }
            return false;
        },
        20000);
    Q_UNUSED(answered) // no answer leaves the value empty
    QObject::connect(process, &QProcess::readyReadStandardOutput, player,
                     &CMediaPlayer::back_message_slots);
    return value;
}

bool processExists(qint64 processId)
{
    // Looks for the process's folder under /proc, so it needs Linux. Zero, which processId() gives
    // for no running program, counts as not existing.
    return processId > 0 && QFile::exists(QStringLiteral("/proc/%1").arg(processId));
}
