// The video message player window: its fit to the video, its cover, and the
// real player program (null drivers) on a one-second 1280 x 720 clip.
#include "controlstestkit.h"
#include "media/cmediaplayer.h"
#include "mediasupport/mediaplayertestseam.h"
#include "mediasupport/testmedia.h"
#include "pushbuttonex.h"
#include "testenvironment.h"
#include "testmain.h"
#include "trayhost.h"
#include "video/cvideowindow.h"
#include "video/videofit.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>

using Seam = MediaPlayerTestSeam;
using namespace ControlsTestKit;

namespace {

// Upper limit for one wait, not a fixed delay: the QTRY macros poll and go on as soon as their
// condition holds, so a large value costs time only when a test fails.
const int kPlayerWaitMs = 20000;

// The window's inner widgets are reached by object name. findChild returns null for an unknown
// name, so renaming a widget in the window breaks these helpers at their first use.
QLabel *timeLabel(CVideoWindow *window)
{
    return window->findChild<QLabel *>(QStringLiteral("currentPlayTimeLabel"));
}

QPushButton *playButton(CVideoWindow *window)
{
    return window->findChild<QPushButton *>(QStringLiteral("pausePlayBtn"));
}

// The button has no state to ask, so the picture named in its style sheet decides. The play face
// is expected while the video is paused or has ended, the pause face while it runs.
bool showsPlayFace(CVideoWindow *window)
{
    return playButton(window)->styleSheet().contains(QLatin1String("ChatDialog/play.png"));
}

bool showsPauseFace(CVideoWindow *window)
{
    return playButton(window)->styleSheet().contains(QLatin1String("ChatDialog/pause.png"));
}

bool timerRunning(CVideoWindow *window)
{
    return window->findChild<QTimer *>(QStringLiteral("positionTimer"))->isActive();
}

// The running player's command line.
QStringList playerArguments()
{
    // The arguments are read from the process itself through /proc, so the tests see what the
    // player really got. Without a running player the pid is 0 and the list comes back empty.
    const qint64 pid = Seam::processId(CMediaPlayer::instance());
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (pid == 0 || !file.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments;
    // The kernel ends each argument with a NUL byte, so the split leaves an empty piece after the
    // last one. Skipping empty pieces removes it, along with an argument that really was empty.
    for (const QByteArray &argument : file.readAll().split('\0')) {
        if (!argument.isEmpty())
            arguments << QString::fromLocal8Bit(argument);
    }
    return arguments;
}

// Picks the rotation options out of a command line: the value after -vf, then -flip if present.
// For "-vf mirror -flip" the result is {"mirror", "-flip"}; without -vf it is an empty list, even
// if -flip is there.
QStringList rotationOf(const QStringList &arguments)
{
    const int at = arguments.indexOf(QStringLiteral("-vf"));
    if (at < 0)
        return {};
    QStringList options{arguments.value(at + 1)};
    if (arguments.contains(QStringLiteral("-flip")))
        options << QStringLiteral("-flip");
    return options;
}

} // namespace

// All tests drive the one player behind CMediaPlayer::instance(), so what one test leaves running
// could reach the next. The tests that play go through startPlaying, and cleanup ends the player
// process after every test.
class TestVideoWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void fit_data();
    void fit();
    void coverPath_data();
    void coverPath();
    void coverShown();
    void playsIntoTheVideoArea();
    void pauseAndResume();
    void endThenPlayRestarts();
    void rotations();
    void reportsForAnotherOwner();
    void closeStopsAndHides();
    void languageChange();
    void noPlayerProgram();

private:
    // A window set up for the clip and playing, with the time updates on.
    bool startPlaying(CVideoWindow *window);

    // Held as a member so that the context lives as long as the test object, not just through
    // initTestCase.
    std::shared_ptr<AppContext> m_context;
    // Path of the clip, written once in initTestCase and only read by the tests.
    QString m_video;
};

void TestVideoWindow::initTestCase()
{
    m_context = installContext();
    m_video = TestSupport::makeCaseDir(QStringLiteral("video")) + QStringLiteral("/clip.mp4");
    QString error;
    QVERIFY2(TestMedia::makeMp4(m_video, &error, QSize(1280, 720)), qPrintable(error));
}

void TestVideoWindow::cleanup()
{
    // QtTest calls cleanup after a failed test as well, so a check that returns early cannot leave
    // a player running for the next one.
    CMediaPlayer::instance()->endPlayerProcess();
}

bool TestVideoWindow::startPlaying(CVideoWindow *window)
{
    // Stopping first lets a test play twice in the same window, as closeStopsAndHides does. If
    // play() fails, the function returns before the time updates start and the window is shown.
    window->stop();
    window->setVideo(QStringLiteral("video-1"), m_video, 0, true);
    if (!window->play())
        return false;
    window->startTimeUpdates();
    window->show();
    return true;
}

void TestVideoWindow::fit_data()
{
    // The rows fit this arithmetic at factor 1.0: the video gets at most 1920 - 20 = 1900 by 1040
    // - 30 - 60 = 950, and the window is 50 taller than the video area. For 1280 x 720 that gives
    // a window of 1280 x 770 at x = (1920 - 1280) / 2 = 320 and y = (1040 - 30 - 770 - 10) / 2 =
    // 115.
    QTest::addColumn<QSize>("video");
    QTest::addColumn<int>("quarterTurns");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QPoint>("position");
    // A work area of 1920 x 1040 and a title bar of 30.
    QTest::newRow("fits") << QSize(1280, 720) << 0 << 1.0 << QSize(1280, 770) << QSize(1280, 720)
                          << QPoint(320, 115);
    // An odd number of quarter turns swaps the sides first: 720 x 1280 is too tall, so the height
    // becomes 950 and the width 720 * 950 / 1280 = 534.4, cut to 534.
    QTest::newRow("quarter turn") << QSize(1280, 720) << 1 << 1.0 << QSize(534, 1000) << QSize(534, 950)
                                  << QPoint(693, -0);
    QTest::newRow("three quarter turns") << QSize(1280, 720) << 3 << 1.0 << QSize(534, 1000) << QSize(534, 950)
                                         << QPoint(693, 0);
    QTest::newRow("half turn") << QSize(1280, 720) << 2 << 1.0 << QSize(1280, 770) << QSize(1280, 720)
                               << QPoint(320, 115);
    // Only the width is over the limit: 3800 shrinks to 1900, a factor of one half, and the height
    // follows from 1000 to 500.
    QTest::newRow("too wide") << QSize(3800, 1000) << 0 << 1.0 << QSize(1900, 550) << QSize(1900, 500)
                              << QPoint(10, 225);
    // Both sides are too large, and the smaller factor has to win: 1900 / 2400 is about 0.79, but
    // 950 / 1900 is 0.5, so the area becomes 1200 x 950.
    QTest::newRow("larger both ways, height rules") << QSize(2400, 1900) << 0 << 1.0 << QSize(1200, 1000)
                                                    << QSize(1200, 950) << QPoint(360, 0);
    // At 1.5 the margins are 30, 90, 75 and 15: availW 1890, availH 920.
    QTest::newRow("1.5") << QSize(1280, 720) << 0 << 1.5 << QSize(1280, 795) << QSize(1280, 720)
                         << QPoint(320, 100);
    // Height 1280 shrinks to 920 and the width to 517.5, cut to 517. The left edge, (1920 - 517) /
    // 2 = 701.5, is cut to 701 in the same way.
    QTest::newRow("1.5 too tall") << QSize(720, 1280) << 0 << 1.5 << QSize(517, 995) << QSize(517, 920)
                                  << QPoint(701, 0);
}

void TestVideoWindow::fit()
{
    QFETCH(QSize, video);
    QFETCH(int, quarterTurns);
    QFETCH(double, factor);
    QFETCH(QSize, window);
    QFETCH(QSize, area);
    QFETCH(QPoint, position);
    const VideoFit::Result result = VideoFit::fit(video, quarterTurns, QRect(0, 0, 1920, 1040), 30, factor);
    QCOMPARE(result.window, window);
    QCOMPARE(result.videoArea, area);
    QCOMPARE(result.position, position);
}

void TestVideoWindow::coverPath_data()
{
    QTest::addColumn<QString>("video");
    QTest::addColumn<QString>("cover");
    QTest::newRow("extension") << "/a/b.mp4" << "/a/b.jpg";
    QTest::newRow("no extension") << "/a/b" << "/a/b.jpg";
    // A dot counts as the start of an extension only after the last slash. Cutting this path at
    // its last dot would give "/a.jpg" instead.
    QTest::newRow("dots in a folder only") << "/a.d/b" << "/a.d/b.jpg";
    QTest::newRow("two dots") << "/a/b.c.mp4" << "/a/b.c.jpg";
}

void TestVideoWindow::coverPath()
{
    QFETCH(QString, video);
    QFETCH(QString, cover);
    QCOMPARE(CVideoWindow::coverPathFor(video), cover);
}

void TestVideoWindow::coverShown()
{
    QTemporaryDir folder;
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    // Only the picture is written; clip.mp4 itself never exists. The cover must therefore be found
    // from the video's path alone, by the rule coverPath checks.
    QVERIFY(picture.save(folder.filePath(QStringLiteral("clip.jpg")), "JPG"));
    CVideoWindow window;
    // The window is shown before the video is set, so the label already has its laid-out size when
    // the cover is fitted to it. The 64 x 36 picture has to be scaled to match.
    window.show();
    auto *area = window.findChild<QLabel *>(QStringLiteral("playWidget"));
    window.setVideo(QStringLiteral("v"), folder.filePath(QStringLiteral("clip.mp4")), 0, false);
    QVERIFY(!area->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(area->pixmap(Qt::ReturnByValue).size(), area->size());

    // Without a picture the area stays empty.
    window.setVideo(QStringLiteral("v"), folder.filePath(QStringLiteral("other")), 0, false);
    // The same label still held the first cover, so this also proves that setting a video without
    // a cover clears the old one.
    QVERIFY(area->pixmap(Qt::ReturnByValue).isNull());
}

void TestVideoWindow::playsIntoTheVideoArea()
{
    CVideoWindow window;
    // The spy is in place before playback starts, so a size reported early is still counted.
    QSignalSpy sizes(CMediaPlayer::instance(), &CMediaPlayer::signal_changSize);
    QVERIFY(startPlaying(&window));
    QVERIFY(showsPauseFace(&window));
    const QStringList arguments = playerArguments();
    QVERIFY2(arguments.contains(QStringLiteral("-wid")), qPrintable(arguments.join(' ')));
    // The player must draw into the window's own video area, so the value after -wid has to be
    // that widget's native window id in decimal.
    QCOMPARE(arguments.value(arguments.indexOf(QStringLiteral("-wid")) + 1), QString::number(window.videoWinId()));
    QCOMPARE(rotationOf(arguments), QStringList());

    QTRY_VERIFY_WITH_TIMEOUT(QRegularExpression(QStringLiteral("^00:0[01]/00:01$"))
                                 .match(timeLabel(&window)->text())
                                 .hasMatch(),
                             kPlayerWaitMs);

    // Fitted to the video on the work area.
    QTRY_COMPARE_WITH_TIMEOUT(sizes.size(), 1, kPlayerWaitMs);
    // The player reports width and height as strings, which is why the expected values are text.
    QCOMPARE(sizes.first(), (QList<QVariant>{QStringLiteral("1280"), QStringLiteral("720")}));
    const VideoFit::Result fit = VideoFit::fit(QSize(1280, 720), 0, window.screen()->availableGeometry(),
                                               window.style()->pixelMetric(QStyle::PM_TitleBarHeight), 1.0);
    // The window size is polled because the resize may still be on its way after the signal.
    // Position and area size are then compared directly.
    QTRY_COMPARE(window.size(), fit.window);
    QCOMPARE(window.pos(), fit.position);
    QCOMPARE(window.findChild<QLabel *>(QStringLiteral("playWidget"))->size(), fit.videoArea);
}

void TestVideoWindow::pauseAndResume()
{
    CVideoWindow window;
    QVERIFY(startPlaying(&window));
    // A known length shows that the player has started and answered, so the click below pauses a
    // running video and not one still being opened.
    QTRY_VERIFY_WITH_TIMEOUT(Seam::lengthMs(CMediaPlayer::instance()) > 0, kPlayerWaitMs);
    QTest::mouseClick(playButton(&window), Qt::LeftButton);
    QVERIFY(showsPlayFace(&window));
    QVERIFY(!timerRunning(&window));
    // Button face, timer and player must change together; the check on the player itself catches a
    // window that only looks paused.
    QVERIFY(Seam::isPaused(CMediaPlayer::instance()));

    QTest::mouseClick(playButton(&window), Qt::LeftButton);
    QVERIFY(showsPauseFace(&window));
    QVERIFY(timerRunning(&window));
    QVERIFY(!Seam::isPaused(CMediaPlayer::instance()));
}

void TestVideoWindow::endThenPlayRestarts()
{
    CVideoWindow window;
    QVERIFY(startPlaying(&window));
    QSignalSpy finished(CMediaPlayer::instance(), &CMediaPlayer::signal_videoPlayFinished);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kPlayerWaitMs);
    QVERIFY(showsPlayFace(&window));
    QVERIFY(!timerRunning(&window));
    QCOMPARE(timeLabel(&window)->text(), QStringLiteral("00:01/00:01"));
    // The player's answer to a position asked just before the end comes late.
    Seam::feedLine(CMediaPlayer::instance(), QStringLiteral("ANS_TIME_POSITION=0.9"));
    QCOMPARE(timeLabel(&window)->text(), QStringLiteral("00:01/00:01"));

    // Play starts the video from its beginning.
    QTest::mouseClick(playButton(&window), Qt::LeftButton);
    QVERIFY(showsPauseFace(&window));
    QVERIFY(timerRunning(&window));
    QVERIFY(Seam::processId(CMediaPlayer::instance()) != 0);
    // The spy goes on counting from the first run, so a total of 2 means that the restarted video
    // also played to its end.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, kPlayerWaitMs);
}

void TestVideoWindow::rotations()
{
    CVideoWindow window;
    QVERIFY(startPlaying(&window));
    // One entry per click, each a further quarter turn. A mirror plus an upside-down flip makes
    // the half turn, and the fourth click comes back to no options at all.
    const QList<QStringList> expected{
        {QStringLiteral("rotate=1")},
        {QStringLiteral("mirror"), QStringLiteral("-flip")},
        {QStringLiteral("rotate=0"), QStringLiteral("-flip")},
        {},
    };
    qint64 previous = Seam::processId(CMediaPlayer::instance());
    for (const QStringList &rotation : expected) {
        auto *rotate = window.findChild<QPushButton *>(QStringLiteral("rotateBtn"));
        QTest::mouseClick(rotate, Qt::LeftButton);
        const qint64 now = Seam::processId(CMediaPlayer::instance());
        // Rotation is given on the command line, so each click must replace the process: a new,
        // nonzero id shows that the old player was not simply kept.
        QVERIFY(now != 0 && now != previous);
        previous = now;
        QCOMPARE(rotationOf(playerArguments()), rotation);
        QVERIFY(showsPauseFace(&window));
        QVERIFY(timerRunning(&window));
    }
}

void TestVideoWindow::reportsForAnotherOwner()
{
    CVideoWindow window;
    QVERIFY(startPlaying(&window));
    QObject other;
    // The label gets a known text first, and the test does not spin the event loop before the
    // checks, so a change would point to the two foreign reports. These carry another owner, and
    // the window must ignore them.
    timeLabel(&window)->setText(QStringLiteral("00:00/00:01"));
    emit CMediaPlayer::instance()->signal_currentPlayTime(&other, QStringLiteral("09:09/09:09"));
    emit CMediaPlayer::instance()->signal_videoPlayFinished(&other, QStringLiteral("09:09/09:09"));
    QCOMPARE(timeLabel(&window)->text(), QStringLiteral("00:00/00:01"));
    QVERIFY(showsPauseFace(&window));
    QVERIFY(timerRunning(&window));
}

void TestVideoWindow::closeStopsAndHides()
{
    // The QPointer turns null if the window is destroyed, which lets the test tell hiding from
    // deleting.
    QPointer<CVideoWindow> window = new CVideoWindow;
    QVERIFY(startPlaying(window));
    QSignalSpy closed(window.data(), &CVideoWindow::signal_closeVideo);
    QVERIFY(Seam::processId(CMediaPlayer::instance()) != 0);
    window->close();
    QCOMPARE(closed.size(), 1);
    QCOMPARE(closed.first().first().toInt(), 0);
    QVERIFY(!window->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(Seam::processId(CMediaPlayer::instance()), 0, kPlayerWaitMs);
    // Delivers any pending deleteLater now. Without it, a window that scheduled its own deletion
    // on close could still look alive in the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window);

    // The close button does the same.
    QVERIFY(startPlaying(window));
    // PushButtonEx holds an inner QPushButton, and the click has to go to that one.
    QTest::mouseClick(window->findChild<PushButtonEx *>(QStringLiteral("closeVideoBtn"))->findChild<QPushButton *>(),
                      Qt::LeftButton);
    QCOMPARE(closed.size(), 2);
    QVERIFY(!window->isVisible());
    delete window;
}

void TestVideoWindow::languageChange()
{
    CVideoWindow window;
    auto *button = window.findChild<PushButtonEx *>(QStringLiteral("closeVideoBtn"));
    QCOMPARE(button->text(), QCoreApplication::translate("CVideoWindow", "关闭"));
    // A text no translation gives makes the retranslation visible; without it the old label would
    // pass even if the event were ignored.
    button->setText(QStringLiteral("x"));
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&window, &change);
    QCOMPARE(button->text(), QCoreApplication::translate("CVideoWindow", "关闭"));
}

void TestVideoWindow::noPlayerProgram()
{
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    // PATH points to an empty folder, so no player program can be found through it and play() has
    // to report failure.
    qputenv("PATH", empty.path().toLocal8Bit());
    CVideoWindow window;
    window.setVideo(QStringLiteral("v"), m_video, 0, true);
    const bool played = window.play();
    // PATH is restored before the check because a failing QVERIFY returns at once and would leave
    // the rest of the process with the empty folder.
    qputenv("PATH", path);
    QVERIFY(!played);
}

// The last argument is a statement run ahead of the tests: without a tray host the program ends
// with code 1.
TOVANE_TEST_MAIN_PREPARED(TestVideoWindow, QApplication, if (!TestSupport::TrayHost::start()) return 1)

#include "tst_video_window.moc"
