#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTimer>

class QProcess;

// The process-wide audio and video player. It drives the player program in
// slave mode (commands on its standard input, answers on its standard
// output) for one owner at a time: the window that asked for the playback and
// that every signal names first. A new owner ends the previous playback and
// tells its owner. Never shown; everything runs on the GUI thread.
class CMediaPlayer : public QDialog
{
    Q_OBJECT

public:
    static CMediaPlayer *instance();

    explicit CMediaPlayer(QWidget *parent = nullptr);
    ~CMediaPlayer() override;

    // The file and the caller's id of the item to play next; a different id
    // than the playing one kills the player and tells its owner.
    void setPlayingId(const QString &id, const QString &filePath);
    // windowId 0 plays audio; else the native id of the owner's video area.
    // True when the player process started.
    bool playFile(QObject *owner, qint64 windowId, int quarterTurns, bool noSound);
    bool pauseOrResume(QObject *owner);
    void stop(QObject *owner);
    void requestPosition(QObject *owner);
    // While paused, makes the player draw its current picture again.
    void refreshPausedFrame();
    void clearPaused();
    bool isPlaying() const;
    void setPresetLength(const QString &seconds);
    void notifyStopOther();
    QString userText() const;
    void setUserText(const QString &text);
    // Steps the picture rotation: 0, 1, 2, 3, 0, ...
    static void nextQuarterTurn(int &quarterTurns);

    // Ends the player process this object started, and only that one.
    void endPlayerProcess();
    // Ends the player process of the process-wide player when one was made
    // and runs a player; true when a player was told to end. Makes no player.
    static bool endRunningPlayer();

signals:
    void signal_playing_time(QObject *pObject, QString filePath, QString strPercent);
    void signal_stopOther(QObject *pObject, QString id);
    void signal_currentPlayTime(QObject *pObject, QString strCurPlayTime);
    void signal_videoPlayFinished(QObject *pObject, QString strCurPlayTime);
    void signal_changSize(QString width, QString height);

public slots:
    void back_message_slots();
    void slot_UpdatePos();
    void slot_PlayFinish();
    void slot_finishVideo(int iExitCode);

private:
    friend class MediaPlayerTestSeam;

    // False when the rest of the output is to wait for the next read.
    bool examineLine(const QString &line);
    // The length less the last reported position (taken within 0..length).
    float remainingMs() const;
    void sendCommand(const char *command);
    void killProcess();
    void restoreCursor();

    QString filePath;
    QString playingId;
    QString playerPath;
    QProcess *process = nullptr;
    bool playing = false;
    QTimer positionTimer;
    QTimer finishTimer;
    float lengthMs = 0;
    float presetLengthMs = 0;
    float positionMs = 0;
    float elapsedMs = 0;
    qint64 percent = 0;
    QPointer<QObject> owner;
    bool isVideo = false;
    bool paused = false;
    QString m_userText;
    bool sizePending = false;
    bool cursorOverridden = false; // the arrow cursor is ours to restore
};

// The number after the first "-" of the text cut before its first double
// quote at index 1 or later; 1 when that is no unsigned decimal number.
quint64 numberAfterDash(const QString &text);
