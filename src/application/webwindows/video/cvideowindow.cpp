/*
 * Drives the shared media player for one video window and keeps the controls in step with it. A
 * caller gives the file to setVideo, starts it with play, and turns on position polling with
 * startTimeUpdates. Two flags carry the state: m_playing says which way the next click toggles,
 * and m_restartPending says that resuming must start the file again. The player's position and
 * finish signals name the window they concern, and others are ignored. Closing by any route ends
 * in event(), which stops the player.
 */
#include "video/cvideowindow.h"
#include "core/boundedimagereader.h"
#include "ui_cvideowindow.h"

#include "core/commonfun.h"
#include "media/cmediaplayer.h"
#include "video/videofit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

namespace {

constexpr int kPositionIntervalMs = 500;
// Only marks the text for the translation tools; the lookup happens where it is used, and must
// name the same context, "CVideoWindow".
const char *const kCloseText = QT_TRANSLATE_NOOP("CVideoWindow", "关闭");

QString buttonFace(const QString &normal, const QString &hover, const QString &pressed)
{
    return QStringLiteral("QPushButton{border-image:url(%1);}QPushButton:hover{border-image:url(%2);}"
                          "QPushButton:pressed{border-image:url(%3);}")
        .arg(normal, hover, pressed);
}

// The button's face shows what a click will do, so the pause picture is up while the video plays
// and the play picture while it is halted.
const QString kPauseFace = buttonFace(QStringLiteral("Resources/images/ChatDialog/pause.png"),
                                      QStringLiteral("Resources/images/ChatDialog/pauseHover.png"),
                                      QStringLiteral("Resources/images/ChatDialog/pause.png"));
const QString kPlayFace = buttonFace(QStringLiteral("Resources/images/ChatDialog/play.png"),
                                     QStringLiteral("Resources/images/ChatDialog/playHover.png"),
                                     QStringLiteral("Resources/images/ChatDialog/play.png"));

} // namespace

CVideoWindow::CVideoWindow(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::CVideoWindow)
{
    ui->setupUi(this);
    ui->closeVideoBtn->setFlat(true);
    ui->closeVideoBtn->setAutoDefault(false);
    ui->closeVideoBtn->setText(QCoreApplication::translate("CVideoWindow", kCloseText));

    m_positionTimer = new QTimer(this);
    m_positionTimer->setObjectName(QStringLiteral("positionTimer"));
    connect(m_positionTimer, &QTimer::timeout, this, &CVideoWindow::slot_getCurPlayTime);
    CMediaPlayer *player = CMediaPlayer::instance();
    connect(player, &CMediaPlayer::signal_currentPlayTime, this, &CVideoWindow::slot_updataCurPlayTime);
    connect(player, &CMediaPlayer::signal_videoPlayFinished, this, &CVideoWindow::slot_playFinished);
    connect(player, &CMediaPlayer::signal_changSize, this, &CVideoWindow::slot_changeSize);
    connect(ui->pausePlayBtn, &QPushButton::clicked, this, &CVideoWindow::slot_pauseOrPlayVideo);
    connect(ui->closeVideoBtn, &PushButtonEx::clicked, this, &CVideoWindow::slot_closeVideo);
    connect(ui->rotateBtn, &QPushButton::clicked, this, &CVideoWindow::rotateVideo);

    showPauseFace();
    CommonFun::scaleWidgetByDpi(ui->controlWidget);
}

CVideoWindow::~CVideoWindow()
{
    // The player draws into a widget owned by the form, so it is stopped before the form is
    // deleted.
    CMediaPlayer::instance()->stop(this);
    delete ui;
}

// For "/a.b/clip" the name starts at 5 and the last dot is at 2, so the whole path is kept and the
// result is "/a.b/clip.jpg". Without a slash the name starts at 0, and a missing dot (-1) again
// falls before it.
QString CVideoWindow::coverPathFor(const QString &filePath)
{
    // Only a dot in the file's own name starts its extension.
    const int nameStart = filePath.lastIndexOf(QLatin1Char('/')) + 1;
    const int dot = filePath.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot >= nameStart ? filePath.left(dot) : filePath;
    return stem + QStringLiteral(".jpg");
}

void CVideoWindow::showPauseFace()
{
    ui->pausePlayBtn->setStyleSheet(kPauseFace);
}

void CVideoWindow::showPlayFace()
{
    ui->pausePlayBtn->setStyleSheet(kPlayFace);
}

void CVideoWindow::showCover()
{
    QPixmap cover = BoundedImageReader::readPixmap(m_coverPath);
    // The cover is stretched to fill the video area, ignoring its proportions. An unreadable cover
    // stays null and is still set, so the previous video's picture does not remain.
    if (!cover.isNull())
        cover = cover.scaled(ui->playWidget->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    ui->playWidget->setPixmap(cover);
}

// Only records the video and shows its cover; nothing plays until play(). m_playing is already
// true here, so the first click on the button pauses.
void CVideoWindow::setVideo(const QString &id, const QString &filePath, int rotation, bool noSound)
{
    m_playing = true;
    m_restartPending = false;
    m_id = id;
    m_filePath = filePath;
    m_rotation = rotation;
    m_noSound = noSound;
    m_coverPath = coverPathFor(filePath);
    showCover();
}

bool CVideoWindow::play()
{
    showPauseFace();
    CMediaPlayer *player = CMediaPlayer::instance();
    // The id and path are set before playFile, the same order the restart in slot_pauseOrPlayVideo
    // uses. The position timer is not started here; startTimeUpdates does that.
    player->setPlayingId(m_id, m_filePath);
    return player->playFile(this, videoWinId(), m_rotation, m_noSound);
}

void CVideoWindow::stop()
{
    m_playing = true;
    m_restartPending = false;
    showPauseFace();
    m_positionTimer->stop();
    CMediaPlayer::instance()->stop(this);
}

void CVideoWindow::startTimeUpdates()
{
    m_positionTimer->start(kPositionIntervalMs);
}

void CVideoWindow::closeVideo()
{
    slot_closeVideo();
}

qint64 CVideoWindow::videoWinId()
{
    // winId() creates a native window for the video area if it has none yet, which gives the
    // player a handle to draw into.
    return qint64(ui->playWidget->winId());
}

QString CVideoWindow::tag() const
{
    return m_tag;
}

void CVideoWindow::setTag(const QString &tag)
{
    m_tag = tag;
}

// Sets up the same state as a finished video and then acts as a click on play. The toggle turns
// m_playing from false to true, and the pending restart starts the file again with the new
// rotation, since playFile is what takes the rotation.
void CVideoWindow::rotateVideo()
{
    CMediaPlayer::nextQuarterTurn(m_rotation);
    showPlayFace();
    m_positionTimer->stop();
    m_playing = false;
    m_restartPending = true;
    ui->currentPlayTimeLabel->clear();
    slot_pauseOrPlayVideo();
}

void CVideoWindow::slot_pauseOrPlayVideo()
{
    // The flag is flipped first, so everything below sees the new state: false means the click
    // paused, true means it resumed.
    m_playing = !m_playing;
    CMediaPlayer *player = CMediaPlayer::instance();
    player->pauseOrResume(this);
    if (!m_playing) {
        showPlayFace();
        m_positionTimer->stop();
        return;
    }
    showPauseFace();
    m_positionTimer->start(kPositionIntervalMs);
    // After a finish or a rotation, resuming is not enough and the file is started again. The flag
    // is then cleared, so later clicks only pause and resume.
    if (m_restartPending) {
        player->setPlayingId(m_id, m_filePath);
        player->playFile(this, videoWinId(), m_rotation, m_noSound);
        m_restartPending = false;
    }
}

void CVideoWindow::slot_getCurPlayTime()
{
    CMediaPlayer::instance()->requestPosition(this);
}

// The player is shared, so a position meant for another window arrives here too and is dropped.
void CVideoWindow::slot_updataCurPlayTime(QObject *pObject, QString strCurPlayTime)
{
    if (pObject != this)
        return;
    ui->currentPlayTimeLabel->setText(strCurPlayTime);
}

void CVideoWindow::slot_playFinished(QObject *pObject, QString strCurPlayTime)
{
    if (pObject != this)
        return;
    showPlayFace();
    m_positionTimer->stop();
    // With m_playing false and a restart pending, the next click on the button toggles to playing
    // and replays the file.
    m_playing = false;
    m_restartPending = true;
    ui->currentPlayTimeLabel->setText(strCurPlayTime);
}

void CVideoWindow::slot_closeVideo()
{
    m_restartPending = false;
    // close() sends the close event, and event() does the stopping and the notification.
    close();
}

void CVideoWindow::slot_changeSize(QString width, QString height)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    // The sizes come as text; one that is not a number reads as 0, which VideoFit leaves unscaled.
    const VideoFit::Result fit =
        VideoFit::fit(QSize(width.toInt(), height.toInt()), m_rotation, screen->availableGeometry(),
                      titleBar, CommonFun::getDpiScale());
    resize(fit.window);
    // The video area must have its new size before showCover, which scales the picture to that
    // size.
    ui->playWidget->resize(fit.videoArea);
    showCover();
    move(fit.position);
}

// Handles the close event ahead of QWidget, so the timer and player are stopped and
// signal_closeVideo is sent however the close was asked for.
bool CVideoWindow::event(QEvent *event)
{
    if (event->type() == QEvent::Close) {
        m_restartPending = false;
        m_positionTimer->stop();
        CMediaPlayer::instance()->stop(this);
        emit signal_closeVideo(m_index);
    }
    return QWidget::event(event);
}

bool CVideoWindow::eventFilter(QObject *watched, QEvent *event)
{
    return QWidget::eventFilter(watched, event);
}

void CVideoWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    CMediaPlayer::instance()->refreshPausedFrame();
}

void CVideoWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
}

void CVideoWindow::changeEvent(QEvent *event)
{
    // This text is set in code, so it has to be looked up again when the language changes.
    if (event->type() == QEvent::LanguageChange)
        ui->closeVideoBtn->setText(QCoreApplication::translate("CVideoWindow", kCloseText));
    QWidget::changeEvent(event);
}
