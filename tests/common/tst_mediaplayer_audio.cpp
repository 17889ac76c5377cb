// Audio through the real player program (null audio output) on a one-second
// WAV: progress, preset length, an unplayable file, pause and resume, an id
// change, and what the log says.
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "log/clogthread.h"
#include "log/logfilewriter.h"
#include "logsupport/logcapture.h"
#include "media/cmediaplayer.h"
#include "mediasupport/mediaplayertestseam.h"
#include "mediasupport/testmedia.h"

#include "testmain.h"

#include <QSignalSpy>
#include <QStandardPaths>

using Seam = MediaPlayerTestSeam;

using TestMedia::kPlayerWaitMs;

// Each case makes its own CMediaPlayer, which starts a player process, and an owner object that
// stands for whoever asked for the playback. The seam reads the player's timers, position and
// process, and can feed it lines as if the process had printed them. The log is shared by all
// cases.
class TestMediaPlayerAudio : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void progressToTheEnd();
    void presetLength();
    void unplayableFile();
    void pauseAndResume();
    void lengthAnswers_data();
    void lengthAnswers();
    void newIdEndsThePrevious();
    void logLines();
    void cleanupTestCase();

private:
    AppContext m_context;
    LogCapture m_log;
    QString m_wav;
    QString m_longWav;
};

// The one-second file is for cases that reach or compute the end; the one-minute file keeps
// playing while lengthAnswers() feeds its own lines. Both names contain a space, so the playbacks
// also cover such paths.
void TestMediaPlayerAudio::initTestCase()
{
    m_log.bind(&m_context,
               TestSupport::makeCaseDir(QStringLiteral("log")) + QStringLiteral("/Debug.log"));
    m_wav = TestSupport::makeCaseDir(QStringLiteral("media")) + QStringLiteral("/tone 1s.wav");
    QVERIFY(TestMedia::writeWav(m_wav, 1000));
    m_longWav = TestSupport::makeCaseDir(QStringLiteral("media")) + QStringLiteral("/tone 60s.wav");
    QVERIFY(TestMedia::writeWav(m_longWav, 60000));
}

void TestMediaPlayerAudio::progressToTheEnd()
{
    CMediaPlayer player;
    QObject owner;
    QSignalSpy progress(&player, &CMediaPlayer::signal_playing_time);
    // Whether the length answer had come when each progress signal went out.
    QList<bool> lengthKnown;
    // Looks at the length at the moment of each signal, since by the end of the playback it would
    // be known in any case.
    connect(&player, &CMediaPlayer::signal_playing_time, this,
            [&] { lengthKnown << (Seam::lengthMs(&player) > 0); });

    player.setPlayingId(QStringLiteral("msg-1"), m_wav);
    QVERIFY(player.playFile(&owner, 0, 0, false));
    QVERIFY(player.isPlaying());
    const qint64 pid = Seam::processId(&player);
    QVERIFY(processExists(pid));

    QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), kPlayerWaitMs);
    QVERIFY(!lengthKnown.contains(false));
    // The position advances 100 ms a tick, which is 10% of the one-second file. Ticks before the
    // length answer send nothing, so the first value may be above 10% and only the direction is
    // checked, not each step.
    int previous = 0;
    int hundreds = 0;
    for (const QList<QVariant> &signal : progress) {
        QCOMPARE(signal.at(0).value<QObject *>(), &owner);
        QCOMPARE(signal.at(1).toString(), QStringLiteral("msg-1"));
        const QString text = signal.at(2).toString();
        QVERIFY2(text.endsWith(QLatin1Char('%')), qPrintable(text));
        const int value = text.chopped(1).toInt();
        QVERIFY2(value % 10 == 0 && value >= previous && value > 0, qPrintable(text));
        // 100 is the one value that may repeat; the others have to rise strictly.
        if (value == 100)
            ++hundreds;
        else
            QVERIFY2(value > previous, qPrintable(text));
        previous = value;
    }
    // Once from the position timer, once more from the finish timer.
    QCOMPARE(hundreds, 2);
    QVERIFY(!Seam::positionTimerActive(&player));
    QVERIFY(!Seam::finishTimerActive(&player));
    // Told to quit: the process ends; its object stays until the next playback.
    QTRY_VERIFY_WITH_TIMEOUT(!processExists(pid), kPlayerWaitMs);
    QVERIFY(Seam::hasProcessObject(&player));
}

// The preset is in seconds and sets the scale from the first tick: 100 ms of 2000 ms is 5%, so
// neighbouring signals differ by exactly 5, although the file itself lasts only one second.
void TestMediaPlayerAudio::presetLength()
{
    CMediaPlayer player;
    QObject owner;
    player.setPresetLength(QStringLiteral("2"));
    QSignalSpy progress(&player, &CMediaPlayer::signal_playing_time);
    player.setPlayingId(QStringLiteral("msg-2"), m_wav);
    QVERIFY(player.playFile(&owner, 0, 0, false));
    QTRY_VERIFY_WITH_TIMEOUT(progress.size() >= 3, kPlayerWaitMs);
    player.stop(&owner);
    QVERIFY(!player.isPlaying());
    // Stopping keeps the length, so it can still be read here.
    QCOMPARE(Seam::lengthMs(&player), 2000.f);
    for (int i = 1; i < progress.size(); ++i) {
        const int before = progress.at(i - 1).at(2).toString().chopped(1).toInt();
        const int now = progress.at(i).at(2).toString().chopped(1).toInt();
        QCOMPARE(now - before, 5);
        QCOMPARE(now % 5, 0);
    }
}

void TestMediaPlayerAudio::unplayableFile()
{
    const QString broken
        = TestSupport::makeCaseDir(QStringLiteral("broken")) + QStringLiteral("/noise.wav");
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("this is no sound at all\n");
    file.close();

    CMediaPlayer player;
    QObject owner;
    QSignalSpy progress(&player, &CMediaPlayer::signal_playing_time);
    player.setPlayingId(QStringLiteral("msg-3"), broken);
    // True only says that the process was started; whether the file can be played is not known
    // yet.
    QVERIFY(player.playFile(&owner, 0, 0, false));
    const qint64 pid = Seam::processId(&player);
    QVERIFY(processExists(pid));
    // The length never comes: time counts, nothing is divided, nothing is sent.
    QTRY_VERIFY_WITH_TIMEOUT(Seam::elapsedMs(&player) > 500, kPlayerWaitMs);
    QCOMPARE(progress.size(), 0);
    QCOMPARE(Seam::lengthMs(&player), 0.f);
    player.stop(&owner);
    QTRY_VERIFY_WITH_TIMEOUT(!processExists(pid), kPlayerWaitMs);
    QCOMPARE(progress.size(), 0);
}

// Goes through the two timers in turn: the position timer, which drives the progress signals, and
// the finish timer, which runs only while the playback is not paused and reports the end. The
// steps build on each other, so their order matters.
void TestMediaPlayerAudio::pauseAndResume()
{
    CMediaPlayer player;
    QObject owner;
    QObject stranger;
    QSignalSpy progress(&player, &CMediaPlayer::signal_playing_time);
    QSignalSpy finished(&player, &CMediaPlayer::signal_videoPlayFinished);
    player.setPlayingId(QStringLiteral("msg-4"), m_wav);
    QVERIFY(player.playFile(&owner, 0, 0, false));
    QTRY_VERIFY_WITH_TIMEOUT(Seam::finishTimerActive(&player),
                             kPlayerWaitMs); // the length has come
    const qint64 pid = Seam::processId(&player);

    // Only the owner may pause; another object gets false and the state stays as it was.
    QVERIFY(!player.pauseOrResume(&stranger));
    QVERIFY(!Seam::isPaused(&player));
    QVERIFY(player.pauseOrResume(&owner));
    QVERIFY(Seam::isPaused(&player));
    // Asks the player process itself, so the pause is known to have reached it and not just the
    // flag.
    QCOMPARE(Seam::askProperty(&player, "pause"), QStringLiteral("yes"));
    QVERIFY(!Seam::finishTimerActive(&player));
    // The position timer runs on and stops at 100%; the finish timer stays off.
    QTRY_VERIFY_WITH_TIMEOUT(!Seam::positionTimerActive(&player), kPlayerWaitMs);
    // The position timer ends only when the whole length of 1000 ms has been counted.
    QVERIFY(Seam::elapsedMs(&player) >= 1000);
    QVERIFY(processExists(pid));
    QVERIFY(player.isPlaying());
    QCOMPARE(progress.last().at(2).toString(), QStringLiteral("100%"));
    const int progressBefore = progress.size();

    // Resuming runs the finish timer for what is left after the last position.
    Seam::feedLine(&player, QStringLiteral("ANS_TIME_POSITION=0.4"));
    QVERIFY(player.pauseOrResume(&owner));
    QVERIFY(!Seam::isPaused(&player));
    QVERIFY(Seam::finishTimerActive(&player));
    // 1000 ms of length less the 400 ms just fed leaves 600 ms.
    QCOMPARE(Seam::finishTimerInterval(&player), 600);

    // At the end already: the end is reported at once.
    QVERIFY(player.pauseOrResume(&owner));
    // A position equal to the length leaves 0 ms, so resuming sends signal_videoPlayFinished
    // straight away instead of starting the finish timer.
    Seam::feedLine(&player, QStringLiteral("ANS_TIME_POSITION=1.0"));
    QVERIFY(player.pauseOrResume(&owner));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).value<QObject *>(), &owner);
    QCOMPARE(finished.first().at(1).toString(), QStringLiteral("00:01/00:01"));
    QVERIFY(!Seam::finishTimerActive(&player));
    // Neither resume sent further progress after the 100%.
    QCOMPARE(progress.size(), progressBefore);

    // A stranger's stop changes nothing; the owner's ends the process.
    player.stop(&stranger);
    QVERIFY(player.isPlaying());
    player.stop(&owner);
    QVERIFY(!player.isPlaying());
    // After the stop even the former owner can no longer pause or resume.
    QVERIFY(!player.pauseOrResume(&owner));
    QTRY_VERIFY_WITH_TIMEOUT(!processExists(pid), kPlayerWaitMs);
    // A length answer after the end starts no finish timer that would report
    // the end again and again.
    Seam::feedLine(&player, QStringLiteral("ANS_LENGTH=1.00"));
    QVERIFY(!Seam::finishTimerActive(&player));
}

// Each row gives the lines to feed, then the length and the finish timer interval expected after
// the last one. The file's own answer has already set a length and started the timer, so a row
// with 0 and -1 shows that a bad answer clears both.
void TestMediaPlayerAudio::lengthAnswers_data()
{
    // What is fed as the player's output ("pause" pauses and resumes).
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<float>("lengthMs");
    QTest::addColumn<int>("finishInterval"); // -1: no finish timer
    QTest::newRow("2.5 s") << QStringList { "ANS_LENGTH=2.50" } << 2500.f << 2500;
    // 86400 s are 86400000 ms, which still fits an int timer interval.
    QTest::newRow("a day") << QStringList { "ANS_LENGTH=86400" } << 86400000.f << 86400000;
    // Lengths no timer can run for are no length at all.
    QTest::newRow("1e30") << QStringList { "ANS_LENGTH=1e30" } << 0.f << -1;
    QTest::newRow("nan") << QStringList { "ANS_LENGTH=nan" } << 0.f << -1;
    // 2147484 s are 2147484000 ms, just above the largest int, 2147483647.
    QTest::newRow("beyond the int range") << QStringList { "ANS_LENGTH=2147484" } << 0.f << -1;
    QTest::newRow("1e10") << QStringList { "ANS_LENGTH=1e10" } << 0.f << -1;
    QTest::newRow("negative") << QStringList { "ANS_LENGTH=-3" } << 0.f << -1;
    QTest::newRow("zero") << QStringList { "ANS_LENGTH=0" } << 0.f << -1;
    // Resuming times what is left after a position taken within the length.
    QTest::newRow("resumed before the start")
        << QStringList { "ANS_LENGTH=2.50", "ANS_TIME_POSITION=-1e30", "pause" } << 2500.f << 2500;
    // A position of 1 s leaves 2500 - 1000 = 1500 ms. In the row before, the negative position
    // counts as 0 and the full 2500 ms remain.
    QTest::newRow("resumed halfway")
        << QStringList { "ANS_LENGTH=2.50", "ANS_TIME_POSITION=1", "pause" } << 2500.f << 1500;
}

void TestMediaPlayerAudio::lengthAnswers()
{
    QFETCH(QStringList, lines);
    QFETCH(float, lengthMs);
    QFETCH(int, finishInterval);
    CMediaPlayer player;
    QObject owner;
    player.setPlayingId(QStringLiteral("msg-length"), m_longWav);
    QVERIFY(player.playFile(&owner, 0, 0, false));
    // The file's real answer has to be in before anything is fed; arriving later, it would replace
    // the fed length.
    QTRY_VERIFY_WITH_TIMEOUT(Seam::finishTimerActive(&player), kPlayerWaitMs); // its own answer
    for (const QString &line : lines) {
        if (line == QLatin1String("pause")) {
            // The first call pauses and the second resumes, which starts the finish timer anew
            // from the last position.
            QVERIFY(player.pauseOrResume(&owner));
            QVERIFY(player.pauseOrResume(&owner));
        } else {
            Seam::feedLine(&player, line);
        }
    }
    QCOMPARE(Seam::lengthMs(&player), lengthMs);
    QCOMPARE(Seam::finishTimerActive(&player), finishInterval >= 0);
    // Without an active timer there is no interval to compare.
    if (finishInterval >= 0)
        QCOMPARE(Seam::finishTimerInterval(&player), finishInterval);
    player.stop(&owner);
}

// Setting a different id ends the running process but leaves the playing flag to stop(), so the
// order is new id, stop by the old owner, then playFile() for the next one.
void TestMediaPlayerAudio::newIdEndsThePrevious()
{
    CMediaPlayer player;
    QObject first;
    QObject second;
    QSignalSpy stopOther(&player, &CMediaPlayer::signal_stopOther);
    player.setPlayingId(QStringLiteral("msg-5"), m_wav);
    QVERIFY(player.playFile(&first, 0, 0, false));
    const qint64 pid = Seam::processId(&player);
    QVERIFY(processExists(pid));

    player.setPlayingId(QStringLiteral("msg-5"), m_wav); // the same id: nothing ends
    QCOMPARE(stopOther.size(), 0);
    QVERIFY(processExists(pid));

    player.setPlayingId(QStringLiteral("msg-6"), m_wav);
    QVERIFY(!processExists(pid)); // killed and reaped at once
    QVERIFY(!Seam::hasProcessObject(&player));
    // Flags and timers are left to the caller; without a process stop still
    // does the rest of its work.
    QVERIFY(player.isPlaying());
    player.stop(&first);
    QVERIFY(!player.isPlaying());
    QVERIFY(!Seam::positionTimerActive(&player));
    // The new id and the stop together send the signal once. It names the old owner and the old
    // id, msg-5, although msg-6 was set before the stop.
    QCOMPARE(stopOther.size(), 1);
    QCOMPARE(stopOther.first().at(0).value<QObject *>(), &first);
    QCOMPARE(stopOther.first().at(1).toString(), QStringLiteral("msg-5"));

    QVERIFY(player.playFile(&second, 0, 0, false));
    // The new playback belongs to the object passed to playFile(), not to the one before.
    QCOMPARE(Seam::owner(&player), &second);
    player.stop(&second);
}

void TestMediaPlayerAudio::logLines()
{
    CMediaPlayer player;
    QObject owner;
    player.setPlayingId(QStringLiteral("msg-7"), m_wav);
    QVERIFY(player.playFile(&owner, 0, 0, false));
    player.stop(&owner);
    // A null owner is refused before anything is played.
    QVERIFY(!player.playFile(nullptr, 0, 0, false));

    bool arrived = false;
    const QList<LogFileText::Entry> entries = m_log.entriesUpToNow(&arrived);
    // Checked first, so that a log thread lagging behind is not taken for a line that was never
    // logged.
    QVERIFY(arrived);
    QStringList messages;
    for (const LogFileText::Entry &entry : entries)
        messages << entry.level + QLatin1Char('|') + entry.message;
    // The player logs the program it found; the same search along the PATH gives the expected
    // location.
    const QString location = QStringLiteral("INFO|mplayer location = ")
        + QStandardPaths::findExecutable(QStringLiteral("mplayer"));
    // Looks for single lines and not for an exact list, as nothing empties the log between the
    // cases and other lines may stand in it.
    QVERIFY2(messages.contains(location), qPrintable(messages.join(QLatin1Char('\n'))));
    QVERIFY(messages.contains(QStringLiteral("DEBUG|start play")));
    QVERIFY(messages.contains(QStringLiteral("INFO|pObj is NULL")));
    QVERIFY(messages.contains(QStringLiteral("INFO|m_ConnectObject != pObj")));
}

// The thread must have ended before it is deleted, as destroying a running QThread aborts the
// program. The writer goes last because the thread writes through it until then.
void TestMediaPlayerAudio::cleanupTestCase()
{
    m_log.thread->stop();
    m_log.thread->wait();
    CommonFun::setAppContext(nullptr);
    delete m_log.thread;
    delete m_log.writer;
}

TOVANE_TEST_MAIN(TestMediaPlayerAudio, QApplication)
#include "tst_mediaplayer_audio.moc"
