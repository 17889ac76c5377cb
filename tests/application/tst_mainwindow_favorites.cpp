// The main window as the favourites' host: a post's person and topic open the
// colleague-circle page with the feed plug-in told what to show, and a post's
// video plays in the one video window the host keeps (real player program,
// null drivers).
#include "busrecorder.h"
#include "cfeaturecontrol.h"
#include "core/commonfun.h"
#include "mainwindowtestkit.h"
#include "media/cmediaplayer.h"
#include "mediasupport/mediaplayertestseam.h"
#include "mediasupport/testmedia.h"
#include "operationstestkit.h"
#include "testenvironment.h"
#include "testmain.h"
#include "trayhost.h"
#include "video/cvideowindow.h"
#include "window/cmainwindownew.h"
#include "window/mainwindowfavoritehost.h"

#include <QApplication>
#include <QPointer>
#include <QStackedWidget>
#include <QTemporaryDir>

using namespace MainWindowTestKit;
using namespace OperationsTestKit;

// The tests share the main window, the event recorder, one generated clip and the single
// CMediaPlayer instance, while each builds its own favourites host. The recorder is emptied before
// a test and the player process ended after it, so neither events nor a running player pass from
// one test to the next.
class TestMainWindowFavorites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void personAndTopicOpenTheCircle();
    void videoPlaysInOneWindow();
    void videoThatCannotStart();

private:
    MainWindowBed m_bed;
    QString m_clip;
};

void TestMainWindowFavorites::initTestCase()
{
    QVERIFY(m_bed.start(QStringLiteral("favorites")));
    addOnDemandStandins();
    m_bed.recorder->standInForMain(everyCode());
    CommonFun::setConnected(true);
    CFeatureControl::setFeatureSwitches({ { QStringLiteral("WEIBO_TOPIC"), QStringLiteral("1") } });
    window();
    // The clip is made once and only read afterwards, so the tests can share it.
    m_clip = TestSupport::makeCaseDir(QStringLiteral("favorite-video")) + QStringLiteral("/clip.mp4");
    QString error;
    QVERIFY2(TestMedia::makeMp4(m_clip, &error), qPrintable(error));
}

void TestMainWindowFavorites::init()
{
    m_bed.recorder->clear();
}

void TestMainWindowFavorites::cleanup()
{
    // Runs after a failed check too, so a test that stops halfway leaves no player process behind.
    CMediaPlayer::instance()->endPlayerProcess();
}

void TestMainWindowFavorites::cleanupTestCase()
{
    m_bed.stop();
}

void TestMainWindowFavorites::personAndTopicOpenTheCircle()
{
    MainWindowFavoriteHost host;
    // Hidden first, so that being visible afterwards is the work of showDynamicPanel().
    window()->hide();
    host.showDynamicPanel(QStringLiteral("u7"));
    QVERIFY(window()->isVisible());
    QCOMPARE(currentPage(), 3);
    host.showDynamicTopic(QStringLiteral("t9"));
    QCOMPARE(currentPage(), 3);
    const auto sent = eventsTo(*m_bed.recorder, QStringLiteral("FeedPanel"), 4311);
    QCOMPARE(sent.size(), 2);
    // The person's posts, then the topic (page kind 3).
    QCOMPARE(argsOf(sent.at(0)).value(1).toString(), QStringLiteral("u7"));
    QCOMPARE(argsOf(sent.at(1)).value(1).toString(), QStringLiteral("t9"));
    QCOMPARE(argsOf(sent.at(1)).value(3).toInt(), 3);
}

void TestMainWindowFavorites::videoPlaysInOneWindow()
{
    MainWindowFavoriteHost host;
    // The window is made by the first video, not together with the host.
    QVERIFY(!host.videoWindow());
    QVERIFY(host.playVideo(QStringLiteral("v1"), m_clip, 1));
    // Held in a QPointer because stopVideo() destroys the window, and the test must be able to see
    // that.
    QPointer<CVideoWindow> shown = host.videoWindow();
    QVERIFY(shown);
    QVERIFY(shown->isVisible());
    QVERIFY(!shown->parentWidget());
    QCOMPARE(shown->windowTitle(), QCoreApplication::translate("FavoriteDynamicDialog", "video"));
    QCOMPARE(MediaPlayerTestSeam::owner(CMediaPlayer::instance()), shown.data());
    QVERIFY(MediaPlayerTestSeam::processId(CMediaPlayer::instance()) != 0);
    QVERIFY(shown->findChild<QTimer *>(QStringLiteral("positionTimer"))->isActive());

    // The next video plays in the same window.
    QVERIFY(host.playVideo(QStringLiteral("v2"), m_clip, 0));
    QCOMPARE(host.videoWindow(), shown.data());
    QVERIFY(shown->isVisible());

    // The post page going away takes the window and stops the player.
    host.stopVideo();
    // Checked without running the event loop, so the window has to be gone when stopVideo()
    // returns.
    QVERIFY(!shown);
    QVERIFY(!host.videoWindow());
    // The process needs a moment to end, hence the wait. Both sides must have the same type for
    // the comparison, hence qint64.
    QTRY_COMPARE(MediaPlayerTestSeam::processId(CMediaPlayer::instance()), qint64(0));

    // A later video gets a new window.
    QVERIFY(host.playVideo(QStringLiteral("v3"), m_clip, 0));
    QVERIFY(host.videoWindow());
}

void TestMainWindowFavorites::videoThatCannotStart()
{
    MainWindowFavoriteHost host;
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    // PATH names only an empty directory for the time of the call, so no player program can be
    // found through it.
    qputenv("PATH", empty.path().toLocal8Bit());
    const bool played = host.playVideo(QStringLiteral("v1"), m_clip, 0);
    // Restored before the checks: a failing QVERIFY returns at once and would leave the empty PATH
    // to later tests.
    qputenv("PATH", path);
    QVERIFY(!played);
    // The window exists even though the player did not start, but it must not be shown.
    QVERIFY(host.videoWindow());
    QVERIFY(!host.videoWindow()->isVisible());
}

TOVANE_TEST_MAIN_PREPARED(TestMainWindowFavorites, QApplication, TestSupport::TrayHost::start())
#include "tst_mainwindow_favorites.moc"
