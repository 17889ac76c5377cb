// Video through the real player program on a one-second 320x240 MP4: the
// picture size, position texts, the end, a second owner taking the player,
// and the redraw while paused. Registered twice: with the null video output
// offscreen, and drawing into a shown native widget on an X display.
#include "media/cmediaplayer.h"
#include "mediasupport/mediaplayertestseam.h"
#include "mediasupport/testmedia.h"

#include "testmain.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QWidget>

#include <memory>

using Seam = MediaPlayerTestSeam;

using TestMedia::kPlayerWaitMs;

namespace {

// A window with the native area the player draws into.
struct VideoOwner
{
    VideoOwner()
    {
        window.resize(320, 240);
        area = new QWidget(&window);
        area->setGeometry(0, 0, 320, 240);
        area->setAttribute(Qt::WA_NativeWindow);
    }
    qint64 videoArea() const { return qint64(area->winId()); }

    QWidget window;
    QWidget *area = nullptr;
};

} // namespace

class TestMediaPlayerVideo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sizePositionAndEnd();
    void anotherOwnerTakesOver_data();
    void anotherOwnerTakesOver();
    void redrawWhilePaused();

private:
    QString m_video;
};

void TestMediaPlayerVideo::initTestCase()
{
    m_video = TestSupport::makeCaseDir(QStringLiteral("media")) + QStringLiteral("/clip 1s.mp4");
    QString error;
    QVERIFY2(TestMedia::makeMp4(m_video, &error), qPrintable(error));
}

void TestMediaPlayerVideo::sizePositionAndEnd()
{
    CMediaPlayer player;
    VideoOwner owner;
    QSignalSpy size(&player, &CMediaPlayer::signal_changSize);
    QSignalSpy position(&player, &CMediaPlayer::signal_currentPlayTime);
    QSignalSpy finished(&player, &CMediaPlayer::signal_videoPlayFinished);

    player.setPlayingId(QStringLiteral("video-1"), m_video);
    QVERIFY(player.playFile(&owner.window, owner.videoArea(), 0, true));
    QVERIFY(owner.window.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(Seam::lengthMs(&player) > 0, kPlayerWaitMs);
    player.requestPosition(&owner.window);
    QTRY_VERIFY_WITH_TIMEOUT(!position.isEmpty(), kPlayerWaitMs);
    const QRegularExpression positionForm(QStringLiteral("^00:0[01]/00:01$"));
    for (const QList<QVariant> &signal : position) {
        QCOMPARE(signal.at(0).value<QObject *>(), &owner.window);
        QVERIFY2(positionForm.match(signal.at(1).toString()).hasMatch(),
                 qPrintable(signal.at(1).toString()));
    }

    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, kPlayerWaitMs);
    QCOMPARE(finished.first().at(0).value<QObject *>(), &owner.window);
    QCOMPARE(finished.first().at(1).toString(), QStringLiteral("00:01/00:01"));
    QVERIFY(!player.isPlaying());
    // The library's pointer-address line comes first and does not count;
    // of the size lines only the first does.
    QCOMPARE(size.size(), 1);
    QCOMPARE(size.first(), (QList<QVariant> { QStringLiteral("320"), QStringLiteral("240") }));

    // The next playback reports its size again.
    QVERIFY(player.playFile(&owner.window, owner.videoArea(), 1, true));
    QTRY_COMPARE_WITH_TIMEOUT(size.size(), 2, kPlayerWaitMs);
    player.stop(&owner.window);
}

void TestMediaPlayerVideo::anotherOwnerTakesOver_data()
{
    QTest::addColumn<bool>("newId");
    QTest::newRow("new id through setPlayingId") << true;
    QTest::newRow("same id") << false;
}

void TestMediaPlayerVideo::anotherOwnerTakesOver()
{
    QFETCH(bool, newId);
    CMediaPlayer player;
    VideoOwner first;
    VideoOwner second;
    QSignalSpy finished(&player, &CMediaPlayer::signal_videoPlayFinished);
    QSignalSpy stopOther(&player, &CMediaPlayer::signal_stopOther);

    player.setPlayingId(QStringLiteral("video-A"), m_video);
    QVERIFY(player.playFile(&first.window, first.videoArea(), 0, true));
    const qint64 firstPid = Seam::processId(&player);
    QTRY_VERIFY_WITH_TIMEOUT(Seam::lengthMs(&player) > 0, kPlayerWaitMs);

    player.setPlayingId(newId ? QStringLiteral("video-B") : QStringLiteral("video-A"), m_video);
    QVERIFY(player.playFile(&second.window, second.videoArea(), 0, true));
    QVERIFY(!processExists(firstPid));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).value<QObject *>(), &first.window);
    QCOMPARE(finished.first().at(1).toString(), QStringLiteral("00:01/00:01"));
    QCOMPARE(stopOther.size(), newId ? 1 : 0);
    if (newId) {
        QCOMPARE(stopOther.first().at(0).value<QObject *>(), &first.window);
        QCOMPARE(stopOther.first().at(1).toString(), QStringLiteral("video-A"));
    }
    // The first owner no longer commands the player.
    QVERIFY(!player.pauseOrResume(&first.window));
    player.stop(&first.window);
    QVERIFY(player.isPlaying());
    player.stop(&second.window);
    QVERIFY(!player.isPlaying());
}

void TestMediaPlayerVideo::redrawWhilePaused()
{
    CMediaPlayer player;
    VideoOwner owner;
    player.setPlayingId(QStringLiteral("video-2"), m_video);
    QVERIFY(player.playFile(&owner.window, owner.videoArea(), 0, true));
    QTRY_VERIFY_WITH_TIMEOUT(Seam::finishTimerActive(&player), kPlayerWaitMs);

    player.refreshPausedFrame(); // not paused: nothing is sent
    QCOMPARE(Seam::askProperty(&player, "pause"), QStringLiteral("no"));
    QVERIFY(player.pauseOrResume(&owner.window));
    QCOMPARE(Seam::askProperty(&player, "pause"), QStringLiteral("yes"));
    player.refreshPausedFrame();
    QVERIFY(Seam::isPaused(&player));
    QCOMPARE(Seam::askProperty(&player, "pause"), QStringLiteral("yes"));
    QVERIFY(!Seam::finishTimerActive(&player));

    player.clearPaused();
    QVERIFY(!Seam::isPaused(&player));
    player.refreshPausedFrame(); // the flag says not paused: nothing is sent
    QCOMPARE(Seam::askProperty(&player, "pause"), QStringLiteral("yes"));
    player.stop(&owner.window);
}

TOVANE_TEST_MAIN(TestMediaPlayerVideo, QApplication)
#include "tst_mediaplayer_video.moc"
