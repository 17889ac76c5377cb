/*
 * Plays one file at a time in an external mplayer process, sending commands to its standard input
 * and parsing the lines it prints. The path comes from setPlayingId(), which has to run before
 * playFile() starts the process. From then on positionTimer drives the progress reports, and
 * finishTimer, armed once the player has answered its length, ends the playback. The signals carry
 * the owner, and some the playing id, so receivers can tell whose playback is meant.
 */
#include "media/cmediaplayer.h"

#include "log/clogmanger.h"
#include "media/mediaplayerprogram.h"
#include "media/mediaplayertext.h"

#include <QApplication>
#include <QCursor>
#include <QProcess>

namespace {

CMediaPlayer *g_player = nullptr;

} // namespace

CMediaPlayer *CMediaPlayer::instance()
{
    if (!g_player)
        g_player = new CMediaPlayer;
    return g_player;
}

bool CMediaPlayer::endRunningPlayer()
{
    // The pointer is tested directly, since instance() would create a player just to end it. A
    // process that has already exited still counts, because it is held until killProcess() runs.
    if (!g_player || !g_player->process)
        return false;
    g_player->endPlayerProcess();
    return true;
}

CMediaPlayer::CMediaPlayer(QWidget *parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::WindowTitleHint);
    positionTimer.setInterval(100);
    connect(&positionTimer, &QTimer::timeout, this, &CMediaPlayer::slot_UpdatePos);
    connect(&finishTimer, &QTimer::timeout, this, &CMediaPlayer::slot_PlayFinish);
    // The singleton lives until the process ends; its player must not outlive it.
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &CMediaPlayer::endPlayerProcess);
}

CMediaPlayer::~CMediaPlayer()
{
    endPlayerProcess();
}

void CMediaPlayer::endPlayerProcess()
{
    positionTimer.stop();
    finishTimer.stop();
    killProcess();
}

void CMediaPlayer::killProcess()
{
    if (!process)
        return;
    // The member is cleared and the signals are cut before the kill, so nothing that runs during
    // the wait reaches this object through the old process. The finished handler is cut off too,
    // which is why the cursor is restored here.
    QProcess *ending = process;
    process = nullptr;
    ending->disconnect(this);
    ending->kill();
    ending->waitForFinished();
    restoreCursor();
    delete ending;
}

void CMediaPlayer::restoreCursor()
{
    // Qt keeps override cursors on a stack; the flag makes sure that only the one pushed here is
    // popped, and only once.
    if (!cursorOverridden)
        return;
    cursorOverridden = false;
    QApplication::restoreOverrideCursor();
}

void CMediaPlayer::sendCommand(const char *command)
{
    if (process && process->state() == QProcess::Running)
        process->write(command);
}

void CMediaPlayer::setPlayingId(const QString &id, const QString &path)
{
    filePath = path;
    // The old playback is reported before playingId changes, so the signal still names the old id.
    // Setting the same id again leaves the process running until playFile() replaces it.
    if (!playingId.isEmpty() && playingId != id) {
        killProcess();
        emit signal_stopOther(owner, playingId);
    }
    playingId = id;
}

bool CMediaPlayer::playFile(QObject *pObj, qint64 windowId, int quarterTurns, bool noSound)
{
    if (!pObj) {
        IMLOG_INFO << "pObj is NULL";
        return false;
    }
    killProcess();
    if (owner != pObj) {
        IMLOG_INFO << "m_ConnectObject != pObj";
        // The previous owner gets its closing position while owner, isVideo and lengthMs still
        // describe the old playback; they are overwritten further down.
        if (isVideo) {
            positionTimer.stop();
            finishTimer.stop();
            emit signal_videoPlayFinished(owner, MediaPlayerText::positionText(lengthMs, lengthMs));
        }
        owner = pObj;
    }

    playerPath = MediaPlayerProgram::find();
    if (playerPath.isEmpty()) {
        IMLOG_INFO << "mplayer can't open";
        emit signal_stopOther(owner, playingId);
        return false;
    }
    IMLOG_INFO << "mplayer location = " << playerPath;

    process = new QProcess;
    // Error output arrives through the same slot as the answers.
    process->setProcessChannelMode(QProcess::MergedChannels);
    elapsedMs = 0;
    percent = 0;
    lengthMs = 0;
    positionTimer.stop();
    finishTimer.stop();

    // A window id of 0 means sound only, and that choice decides later which progress and finish
    // signals are sent.
    isVideo = windowId != 0;
    const QStringList arguments = MediaPlayerText::playerArguments(
        filePath, windowId, quarterTurns, noSound, MediaPlayerProgram::audioDriver(),
        MediaPlayerProgram::videoDriver());

    // Connected before start(), so that no early signal or output is missed.
    connect(process, &QProcess::readyReadStandardOutput, this, &CMediaPlayer::back_message_slots);
    connect(process, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
            [this](int exitCode) {
                slot_finishVideo(exitCode);
                restoreCursor();
            });
    connect(process, &QProcess::started, this, [this] {
        if (!QApplication::overrideCursor()) {
            QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
            cursorOverridden = true;
        }
    });

    if (auto *widget = qobject_cast<QWidget *>(pObj))
        widget->showNormal();

    process->start(playerPath, arguments, QIODevice::ReadWrite);
    if (!process->waitForStarted()) {
        IMLOG_INFO << "m_process creat failed";
        delete process;
        process = nullptr;
        emit signal_stopOther(owner, playingId);
        return false;
    }
    sizePending = true;
    IMLOG_DEBUG << "start play";

    positionTimer.start();
    // The answer comes back through examineLine(), which arms finishTimer with it.
    sendCommand("get_time_length\n");
    if (isVideo)
        sendCommand("get_time_pos\n");
    playing = true;
    paused = false;
    return true;
}

bool CMediaPlayer::pauseOrResume(QObject *pObj)
{
    if (!pObj || pObj != owner || !playing)
        return false;
    // The player's command is a toggle, so paused has to flip with each one sent. On resume the
    // timer gets what is left after the last reported position: with a length of 60000 ms and a
    // position of 45000 it runs 15000 ms.
    sendCommand("pause\n");
    paused = !paused;
    if (paused) {
        finishTimer.stop();
    } else if (remainingMs() > 0) {
        finishTimer.start(int(remainingMs()));
    } else {
        emit signal_videoPlayFinished(owner, MediaPlayerText::positionText(lengthMs, lengthMs));
    }
    return true;
}

void CMediaPlayer::stop(QObject *pObj)
{
    if (!pObj || pObj != owner || !playing)
        return;
    // The player is asked to quit by itself; the process object stays until the next playFile() or
    // endPlayerProcess().
    sendCommand("stop\n");
    sendCommand("quit\n");
    positionTimer.stop();
    finishTimer.stop();
    playing = false;
    paused = false;
}

void CMediaPlayer::requestPosition(QObject *pObj)
{
    if (pObj && pObj == owner && playing)
        sendCommand("get_time_pos\n");
}

void CMediaPlayer::refreshPausedFrame()
{
    if (!paused)
        return;
    // Two toggles let the player run for a moment and pause again, so the paused flag stays true.
    sendCommand("pause\n");
    sendCommand("pause\n");
}

void CMediaPlayer::clearPaused()
{
    paused = false;
}

float CMediaPlayer::remainingMs() const
{
    // A reported position outside 0..length counts as the nearer end.
    return lengthMs - qBound(0.f, positionMs, lengthMs);
}

bool CMediaPlayer::isPlaying() const
{
    return playing;
}

void CMediaPlayer::setPresetLength(const QString &seconds)
{
    // Text that is not a number converts to 0; "2.5" is passed on as 2500 ms.
    presetLengthMs = MediaPlayerText::usableLengthMs(seconds.toDouble() * 1000);
}

void CMediaPlayer::notifyStopOther()
{
    if (!playingId.isEmpty() && owner)
        emit signal_stopOther(owner, playingId);
}

QString CMediaPlayer::userText() const
{
    return m_userText;
}

void CMediaPlayer::setUserText(const QString &text)
{
    m_userText = text;
}

void CMediaPlayer::nextQuarterTurn(int &quarterTurns)
{
    // Steps through 0 to 3: 3 wraps to 0, and a negative value is first lifted by fours, so -3
    // gives 2.
    quarterTurns += 1;
    while (quarterTurns < 0)
        quarterTurns += 4;
    if (quarterTurns > 3)
        quarterTurns = 0;
}

void CMediaPlayer::back_message_slots()
{
    // An incomplete line stays in the process buffer until its end arrives. The pointer is tested
    // again each round, because a receiver of a signal from examineLine() may have ended the
    // player.
    while (process && process->canReadLine()) {
        QString line = QString::fromLocal8Bit(process->readLine());
        while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!examineLine(line))
            return;
    }
}

// Returning false ends the reading loop in back_message_slots(); lines still buffered wait for the
// next output.
bool CMediaPlayer::examineLine(const QString &line)
{
    QString width;
    QString height;
    if (sizePending && MediaPlayerText::sizeFromLine(line, &width, &height)) {
        sizePending = false;
        emit signal_changSize(width, height);
    }
    // "ANS_LENGTH=12.50" gives 12500 ms. Without "=" the index is -1, so the whole line is parsed,
    // and text that is no number gives 0.
    const auto secondsAfterEquals
        = [&line] { return line.mid(line.indexOf(QLatin1Char('=')) + 1).toFloat() * 1000; };
    if (line.contains(QLatin1String("ANS_LENGTH"))) {
        lengthMs = MediaPlayerText::usableLengthMs(secondsAfterEquals());
        // For sound a preset length takes precedence over the player's answer.
        if (!isVideo && presetLengthMs != 0)
            lengthMs = presetLengthMs;
        // A late answer after stop or pause must not end (or re-end) anything;
        // without a usable length nothing is timed.
        if (playing && !paused) {
            if (lengthMs > 0)
                finishTimer.start(int(lengthMs));
            else
                finishTimer.stop();
        }
    }
    if (line.contains(QLatin1String("ANS_TIME_POSITION"))) {
        // An answer to a question asked just before the end must not take the
        // finished time back.
        if (!playing)
            return true;
        positionMs = secondsAfterEquals();
        if (lengthMs == 0)
            return false;
        if (isVideo)
            emit signal_currentPlayTime(owner, MediaPlayerText::positionText(positionMs, lengthMs));
    }
    return true;
}

void CMediaPlayer::slot_UpdatePos()
{
    if (!process) {
        positionTimer.stop();
        return;
    }
    if (lengthMs == 0)
        lengthMs = presetLengthMs;
    // Counts timer ticks, not the player's position: 1500 ms of a 6000 ms file gives 25 percent.
    // At 100 percent only sound stops the timer here; for video it goes on until playback ends.
    elapsedMs += 100;
    // Until the player answers its length there is nothing to divide by.
    if (lengthMs <= 0)
        return;
    percent = qint64(elapsedMs * 100 / lengthMs);
    if (percent < 100 || isVideo) {
        emit signal_playing_time(owner, playingId, QString::number(percent) + QLatin1Char('%'));
    } else {
        positionTimer.stop();
        percent = 100;
        emit signal_playing_time(owner, playingId, QStringLiteral("100%"));
    }
}

void CMediaPlayer::slot_PlayFinish()
{
    if (isVideo) {
        // Moved to the end so that the closing text shows the full length even if the last answer
        // was a little short of it.
        positionMs = lengthMs;
        emit signal_videoPlayFinished(owner, MediaPlayerText::positionText(positionMs, lengthMs));
    } else {
        emit signal_playing_time(owner, playingId, QStringLiteral("100%"));
    }
    // Clearing playing makes examineLine() ignore position answers that are still on their way.
    if (playing) {
        sendCommand("stop\n");
        sendCommand("quit\n");
        positionTimer.stop();
        finishTimer.stop();
        playing = false;
        paused = false;
    }
}

void CMediaPlayer::slot_finishVideo(int iExitCode)
{
    Q_UNUSED(iExitCode)
}

quint64 numberAfterDash(const QString &text)
{
    // The search starts at index 1 to skip an opening quote, so "ab-12" in quotes is cut before
    // the closing one and gives 12. Without a dash the whole text is parsed, and whatever fails to
    // convert gives 1: "a-b-3" does, since only the first dash counts.
    const int quote = text.indexOf(QLatin1Char('"'), 1);
    const QString cut = quote < 0 ? text : text.left(quote);
    const int dash = cut.indexOf(QLatin1Char('-'));
    bool ok = false;
    const quint64 number = cut.mid(dash + 1).toULongLong(&ok);
    return ok ? number : 1;
}
