#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

namespace Ui {
class CVideoWindow;
}

// The player window of a stored video message: the media player draws into
// its video area; the window adds the cover picture, play and pause, a
// quarter-turn rotation, the position and length, and a close button, and
// fits itself to the video's size. Closing stops the player and hides the
// window, which is used again for the next video.
class CVideoWindow : public QWidget
{
    Q_OBJECT

public:
    explicit CVideoWindow(QWidget *parent = nullptr);
    ~CVideoWindow() override;

    // The cover is the file's own name with ".jpg" in place of its extension.
    void setVideo(const QString &id, const QString &filePath, int rotation, bool noSound);
    // False when the player program cannot be found or started.
    bool play();
    void stop();
    void startTimeUpdates();
    void closeVideo();
    qint64 videoWinId();
    QString tag() const;
    void setTag(const QString &tag);
    void rotateVideo();

    // The cover picture's path for a video file.
    static QString coverPathFor(const QString &filePath);

signals:
    void signal_closeVideo(int iIndex);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void slot_pauseOrPlayVideo();
    void slot_getCurPlayTime();
    void slot_updataCurPlayTime(QObject *pObject, QString strCurPlayTime);
    void slot_playFinished(QObject *pObject, QString strCurPlayTime);
    void slot_closeVideo();
    void slot_changeSize(QString width, QString height);

private:
    void showPauseFace();
    void showPlayFace();
    void showCover();

    Ui::CVideoWindow *ui;
    bool m_playing = true;
    bool m_restartPending = false;
    QTimer *m_positionTimer = nullptr;
    QString m_filePath;
    QString m_id;
    int m_rotation = 0;
    bool m_noSound = false;
    int m_index = 0;
    QString m_tag;
    QString m_coverPath;
};
