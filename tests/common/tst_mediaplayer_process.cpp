// Which player program runs and which process the player ends: the
// application's "Player" folder first, then the system path, never the
// writable data location; a missing or unstartable program; and at exit only
// the player's own process ends, never another mplayer on the machine.
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "log/clogthread.h"
#include "log/logfilewriter.h"
#include "logsupport/logcapture.h"
#include "media/cmediaplayer.h"
#include "media/mediaplayerprogram.h"
#include "mediasupport/mediaplayertestseam.h"
#include "mediasupport/testmedia.h"

#include "testmain.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <cstdio>

using Seam = MediaPlayerTestSeam;

using TestMedia::kPlayerWaitMs;

namespace {

// Creates the parent folders, replaces any earlier file and counts a short write as a failure.
// With executable false the file exists but has no execute bit, which is how a player that must be
// passed over is made.
bool writeScript(const QString &path, const QByteArray &text, bool executable)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return false;
    // The text must be flushed and the handle closed before the script runs; Linux refuses to
    // execute a file that is still open for writing.
    file.close();
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    return file.setPermissions(permissions);
}

// Searches PATH again at each call and gives an empty string when nothing is found, so the result
// follows any change a test makes to PATH.
QString systemPlayer()
{
    return QStandardPaths::findExecutable(QStringLiteral("mplayer"));
}

// One key=value line for the parent, which reads it back with parseKeyValueLines. The flush gets
// each value out at once, so those already printed survive a later crash of the child.
void printValue(const char *key, const QString &value)
{
    std::printf("%s=%s\n", key, qPrintable(value));
    std::fflush(stdout);
}

} // namespace

// Plays args[1] as audio or, with args[0] "video", as video with quarter turn
// 1, and reports: the program found, whether it started, the window id, the
// stop-other signals and whether a timer was left running after a failure.
TOVANE_CHILD_CASE(play_and_report)
{
    const bool video = args.value(0) == QLatin1String("video");
    CMediaPlayer player;
    QWidget window;
    QWidget *area = new QWidget(&window);
    area->setAttribute(Qt::WA_NativeWindow);
    // A window id of 0 asks for audio, a real one for video. The native window attribute gives the
    // area an id of its own instead of sharing the top-level window's.
    const qint64 windowId = video ? qint64(area->winId()) : 0;
    QSignalSpy stopOther(&player, &CMediaPlayer::signal_stopOther);

    printValue("location", MediaPlayerProgram::find());
    printValue("wid", QString::number(windowId));
    player.setPlayingId(QStringLiteral("child-1"), args.value(1));
    // Quarter turn 1 and no sound are passed in both modes; the audio row of
    // applicationFolderPlayer expects neither to reach the command line.
    const bool played = player.playFile(&window, windowId, 1, true);
    printValue("played", QString::number(played));
    printValue("stopOther", QString::number(stopOther.size()));
    printValue(
        "timers",
        QString::number(Seam::positionTimerActive(&player) || Seam::finishTimerActive(&player)));
    if (played) {
        // Taken before stop(), because afterwards the player may no longer have a process to ask.
        const qint64 pid = Seam::processId(&player);
        // A length above 0 means the program has opened the media and replied, which a successful
        // start alone does not show.
        const bool answered
            = QTest::qWaitFor([&] { return Seam::lengthMs(&player) > 0; }, kPlayerWaitMs);
        printValue("answered", QString::number(answered));
        player.stop(&window);
        printValue(
            "ended",
            QString::number(QTest::qWaitFor([&] { return !processExists(pid); }, kPlayerWaitMs)));
    }
    // Exit code 0 even when playback did not start: the parent judges the printed values, and a
    // nonzero code is left to mean that the child itself went wrong.
    return 0;
}

// Plays through the program's one player and quits the application.
TOVANE_CHILD_CASE(play_and_quit)
{
    QObject owner;
    CMediaPlayer::instance()->setPlayingId(QStringLiteral("quit-1"), args.value(0));
    // Exit code 2 keeps a failed start apart from a normal quit, for which the parent expects 0.
    if (!CMediaPlayer::instance()->playFile(&owner, 0, 0, false))
        return 2;
    printValue("pid", QString::number(Seam::processId(CMediaPlayer::instance())));
    // Calling quit() before exec() would have no effect, so it is queued and runs as soon as the
    // loop starts. The player is still in use then, and nothing here stops it explicitly.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    return qApp->exec();
}

// The slots share one installed copy of this program and rewrite its "Player/mplayer" in turn, so
// a slot that runs the copy must first put there the script it needs. Slots run in the order they
// are declared.
class TestMediaPlayerProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void applicationFolderPlayer_data();
    void applicationFolderPlayer();
    void systemPlayerNotDataLocation();
    void noPlayerOnThePath();
    void playerThatCannotStart();
    void onlyItsOwnProcessEnds();
    void cleanupTestCase();

private:
    // Runs the copy of this program with its "Player/mplayer".
    QMap<QString, QString> runCopy(const QStringList &args, TestSupport::ChildResult *child);

    AppContext m_context;
    LogCapture m_log;
    QString m_wav;
    QString m_video;
    QString m_copyDir;
    QString m_copy;
};

void TestMediaPlayerProcess::initTestCase()
{
    m_log.bind(&m_context,
               TestSupport::makeCaseDir(QStringLiteral("log")) + QStringLiteral("/Debug.log"));
    // Needs a real mplayer on PATH, and no "Player" folder beside this program, since otherwise
    // the lookups made in this process would not reach the system path.
    QVERIFY(!systemPlayer().isEmpty());
    QVERIFY(!QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/Player")));
    const QString media = TestSupport::makeCaseDir(QStringLiteral("media"));
    m_wav = media + QStringLiteral("/tone.wav");
    QVERIFY(TestMedia::writeWav(m_wav, 1000));
    m_video = media + QStringLiteral("/clip.mp4");
    QString error;
    QVERIFY2(TestMedia::makeMp4(m_video, &error), qPrintable(error));

    // The application's folder is where its executable lies. A real copy gives the child a folder
    // the tests can fill; a symbolic link would not do, as Linux resolves it to the original
    // place.
    m_copyDir = TestSupport::makeCaseDir(QStringLiteral("installed"));
    m_copy = m_copyDir + QStringLiteral("/")
        + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), m_copy));
}

// Fills child with the exit code and raw output, and returns the printed values by key. A key that
// was not printed gives an empty string, which fails a comparison with "0" or "1".
QMap<QString, QString> TestMediaPlayerProcess::runCopy(const QStringList &args,
                                                       TestSupport::ChildResult *child)
{
    *child = TestSupport::runChild(QStringLiteral("play_and_report"), args, m_copy);
    return TestSupport::parseKeyValueLines(child->standardOutput);
}

void TestMediaPlayerProcess::applicationFolderPlayer_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("audio") << "audio";
    QTest::newRow("video, quarter turn 1") << "video";
}

void TestMediaPlayerProcess::applicationFolderPlayer()
{
    QFETCH(QString, mode);
    const QString wrapper = m_copyDir + QStringLiteral("/Player/mplayer");
    const QString recorded = m_copyDir + QStringLiteral("/Player/arguments.txt");
    // Both rows use the same record file; a leftover from the audio row must not pass for the
    // video row's arguments.
    QFile::remove(recorded);
    // The wrapper writes its arguments one per line and then becomes the system player. Because
    // exec keeps the process id, the process the child started and the real player are one, so
    // "ended" speaks of the real player.
    QVERIFY(writeScript(wrapper,
                        "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/arguments.txt\"\n"
                        "exec '"
                            + systemPlayer().toUtf8() + "' \"$@\"\n",
                        true));

    const bool video = mode == QLatin1String("video");
    TestSupport::ChildResult child;
    const QMap<QString, QString> values = runCopy({ mode, video ? m_video : m_wav }, &child);
    QVERIFY2(child.exitCode == 0, child.standardError.constData());
    QCOMPARE(values.value(QStringLiteral("location")), wrapper);
    QCOMPARE(values.value(QStringLiteral("played")), QStringLiteral("1"));
    QCOMPARE(values.value(QStringLiteral("answered")), QStringLiteral("1"));
    QCOMPARE(values.value(QStringLiteral("ended")), QStringLiteral("1"));

    QFile file(recorded);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList arguments
        = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The window id is only known inside the child, so the expected list takes it from the child's
    // report. Everything after "--" is a file name, so the media path comes last.
    const QStringList expected = video
        ? QStringList { "-slave", "-quiet",
                        "-idle",  "-vo",
                        "null",   "-nokeepaspect",
                        "-zoom",  "-nosound",
                        "-wid",   values.value(QStringLiteral("wid")),
                        "-vf",    "rotate=1",
                        "--",     m_video }
        : QStringList { "-slave", "-quiet", "-idle", "-ao", "null", "--", m_wav };
    QCOMPARE(arguments, expected);
    // In the video row the id must not be 0, which would have meant audio. In the audio row the
    // comparison is with "x", which no number equals.
    QVERIFY(values.value(QStringLiteral("wid")) != QLatin1String(video ? "0" : "x"));
}

void TestMediaPlayerProcess::systemPlayerNotDataLocation()
{
    // Where downloads can write: such a program must never run.
    const QString marker
        = TestSupport::makeCaseDir(QStringLiteral("marker")) + QStringLiteral("/ran");
    // The planted program would play normally after creating the marker, so only the marker can
    // reveal that it ran.
    const QByteArray planted = "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\nexec '"
        + systemPlayer().toUtf8() + "' \"$@\"\n";
    // On Linux both locations are the same folder and the second write just replaces the first;
    // elsewhere they can differ.
    for (const auto location :
         { QStandardPaths::AppLocalDataLocation, QStandardPaths::AppDataLocation }) {
        QVERIFY(writeScript(QStandardPaths::writableLocation(location)
                                + QStringLiteral("/Player/mplayer"),
                            planted, true));
    }
    QCOMPARE(MediaPlayerProgram::find(), systemPlayer());

    CMediaPlayer player;
    QObject owner;
    player.setPlayingId(QStringLiteral("sys-1"), m_wav);
    QVERIFY(player.playFile(&owner, 0, 0, false));
    // Waits for the player's answer before looking for the marker: by then the program has
    // certainly run, so an absent marker means something.
    QTRY_VERIFY_WITH_TIMEOUT(Seam::lengthMs(&player) > 0, kPlayerWaitMs);
    player.stop(&owner);
    QVERIFY(!QFile::exists(marker));

    // A file in the application's folder that cannot run is passed over.
    QVERIFY(writeScript(m_copyDir + QStringLiteral("/Player/mplayer"),
                        "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n", false));
    TestSupport::ChildResult child;
    const QMap<QString, QString> values = runCopy({ QStringLiteral("audio"), m_wav }, &child);
    // The system player is reported although a "Player/mplayer" exists in the copy's folder,
    // because that file has no execute permission.
    QCOMPARE(values.value(QStringLiteral("location")), systemPlayer());
    QCOMPARE(values.value(QStringLiteral("played")), QStringLiteral("1"));
    QCOMPARE(values.value(QStringLiteral("answered")), QStringLiteral("1"));
    QVERIFY(!QFile::exists(marker));
}

void TestMediaPlayerProcess::noPlayerOnThePath()
{
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", TestSupport::makeCaseDir(QStringLiteral("emptypath")).toUtf8());
    CMediaPlayer player;
    QObject owner;
    QSignalSpy stopOther(&player, &CMediaPlayer::signal_stopOther);
    player.setPlayingId(QStringLiteral("none-1"), m_wav);
    const bool played = player.playFile(&owner, 0, 0, false);
    // Restored before the first check: a failing QVERIFY returns at once and would leave the later
    // slots with an empty search path.
    qputenv("PATH", path);

    QVERIFY(!played);
    QVERIFY(!player.isPlaying());
    // With no program found, the one stop signal names the very owner and id that asked to play,
    // and that owner stays recorded while no timer runs.
    QCOMPARE(stopOther.size(), 1);
    QCOMPARE(stopOther.first().at(0).value<QObject *>(), &owner);
    QCOMPARE(stopOther.first().at(1).toString(), QStringLiteral("none-1"));
    QCOMPARE(Seam::owner(&player), &owner);
    QVERIFY(!Seam::positionTimerActive(&player));

    bool arrived = false;
    QStringList messages;
    for (const LogFileText::Entry &entry : m_log.entriesUpToNow(&arrived))
        messages << entry.message;
    QVERIFY(arrived);
    // Compares whole messages, so a log line with text added before or after does not count.
    QVERIFY(messages.contains(QStringLiteral("mplayer can't open")));
}

// The script is executable, so the lookup accepts it, but its interpreter does not exist and the
// start fails. The system player is not tried instead: played is 0, with one stop signal and no
// timer left.
void TestMediaPlayerProcess::playerThatCannotStart()
{
    QVERIFY(writeScript(m_copyDir + QStringLiteral("/Player/mplayer"), "#!/no/such/interpreter\n",
                        true));
    TestSupport::ChildResult child;
    const QMap<QString, QString> values = runCopy({ QStringLiteral("audio"), m_wav }, &child);
    QVERIFY2(child.exitCode == 0, child.standardError.constData());
    QCOMPARE(values.value(QStringLiteral("location")),
             m_copyDir + QStringLiteral("/Player/mplayer"));
    QCOMPARE(values.value(QStringLiteral("played")), QStringLiteral("0"));
    QCOMPARE(values.value(QStringLiteral("stopOther")), QStringLiteral("1"));
    QCOMPARE(values.value(QStringLiteral("timers")), QStringLiteral("0"));
    QVERIFY(QFile::remove(m_copyDir + QStringLiteral("/Player/mplayer")));
}

void TestMediaPlayerProcess::onlyItsOwnProcessEnds()
{
    // Someone else's player, idle, on the same machine.
    QProcess unrelated;
    // With -idle and no file this mplayer waits for commands on its input, so it lives until told
    // to quit.
    unrelated.start(systemPlayer(),
                    { QStringLiteral("-slave"), QStringLiteral("-idle"), QStringLiteral("-quiet"),
                      QStringLiteral("-ao"), QStringLiteral("null"), QStringLiteral("-vo"),
                      QStringLiteral("null") });
    QVERIFY(unrelated.waitForStarted());

    {
        CMediaPlayer player;
        QObject owner;
        player.setPlayingId(QStringLiteral("own-1"), m_wav);
        QVERIFY(player.playFile(&owner, 0, 0, false));
        const qint64 pid = Seam::processId(&player);
        QVERIFY(processExists(pid));
        player.endPlayerProcess();
        // Checked without waiting: the process must be gone when endPlayerProcess() returns,
        // whereas the child case allows time after stop().
        QVERIFY(!processExists(pid));
        QVERIFY(!Seam::hasProcessObject(&player));
        QVERIFY(!Seam::positionTimerActive(&player));
        QCOMPARE(unrelated.state(), QProcess::Running);
    }

    // Covers the other way out, where the application quits during playback without a call to
    // stop().
    const TestSupport::ChildResult child
        = TestSupport::runChild(QStringLiteral("play_and_quit"), { m_wav });
    QVERIFY2(child.exitCode == 0, child.standardError.constData());
    const qint64 childPlayer = TestSupport::parseKeyValueLines(child.standardOutput)
                                   .value(QStringLiteral("pid"))
                                   .toLongLong();
    // A pid that was not printed or is no number converts to 0, which must not be taken for a
    // process that has ended.
    QVERIFY(childPlayer > 0);
    QVERIFY(!processExists(childPlayer));
    QCOMPARE(unrelated.state(), QProcess::Running);
    QVERIFY(processExists(unrelated.processId()));

    // Ends the idle player by its own command and waits for it, so that no running process is left
    // when the QProcess is destroyed.
    unrelated.write("quit\n");
    QVERIFY(unrelated.waitForFinished());
}

void TestMediaPlayerProcess::cleanupTestCase()
{
    // The order matters: the thread is asked to stop and waited for, the shared context pointer is
    // cleared, and only then are the thread and writer deleted.
    m_log.thread->stop();
    m_log.thread->wait();
    CommonFun::setAppContext(nullptr);
    delete m_log.thread;
    delete m_log.writer;
}

// A QApplication is needed because play_and_report, which runs from this same executable, creates
// widgets.
TOVANE_TEST_MAIN(TestMediaPlayerProcess, QApplication)
#include "tst_mediaplayer_process.moc"
