#include "testmain.h"

#include "mixdriver.h"
#include "rtmpserver.h"
#include "sdktestsupport.h"
#include "testpaths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>

using SdkTest::fact;
using SdkTest::facts;

namespace {

// Software rendering and encoding under the sanitizers are slow on a busy machine.
const int kPublishWait = 30000;

const MixDriver::Stream kRedStream { "a", 81, 90, 240 };
const MixDriver::Stream kBlueStream { "b", 41, 240, 110 };

// The test publishes the 540P canvas, the lightest preset, so that software
// rendering and encoding keep up on two busy processors.
const int kCanvasPreset = 0;
const int kCanvasWidth = 960;
const int kCanvasHeight = 540;

// Two side-by-side windows of half the width in the middle of the canvas.
const char kLayout[] = R"({"title": "two", "key": 2, "wincnt": 2,
    "source0": {"index": 0, "left": 0, "top": 135, "width": 480, "height": 270},
    "source1": {"index": 1, "left": 480, "top": 135, "width": 480, "height": 270}})";

QString codes(const QList<int> &list)
{
    QStringList parts;
    for (int code : list)
        parts << QString::number(code);
    return parts.join(QLatin1Char(','));
}

QString eventList(const MixDriver &driver)
{
    QStringList parts;
    for (const MixDriver::Event &event : driver.events())
        parts << QStringLiteral("%1:%2").arg(event.code).arg(event.text);
    return parts.join(QLatin1Char('|'));
}

bool startDriver(MixDriver &driver)
{
    SdkTest::keepStreamLibrariesLoaded();
    QString error;
    if (!driver.load(TestPaths::inBuildTree(MIXTRO_FILE), &error)) {
        fact("error", error);
        return false;
    }
    const bool initialised = driver.configureAndInit(44100, 2, kCanvasPreset, kCanvasPreset);
    fact("init", initialised ? "true" : "false");
    if (!initialised) {
        fact("initErrors", codes(driver.errorCodes()));
        return false;
    }
    LayoutParam layout { 0, 0, 0, 0, 2 };
    driver.mixtro()->setParam(PARAM_LAYOUT, &layout);
    driver.mixtro()->add_kertc_stream("a", 0);
    driver.mixtro()->add_kertc_stream("b", 1);
    return true;
}

void finish(MixDriver &driver)
{
    driver.mixtro()->remove_kertc_stream("a");
    driver.mixtro()->remove_kertc_stream("b");
    driver.mixtro()->release();
    fact("events", eventList(driver));
    fact("errors", codes(driver.errorCodes()));
    driver.destroy();
}

// Pushes for `leadMs`, starts streaming to `url` and pushes on until the
// output reports its start (or the wait ends); startStreaming's result.
int startLive(MixDriver &driver, const QList<MixDriver::Stream> &streams, const QString &url,
              int leadMs)
{
    driver.push(streams, leadMs);
    const int result = driver.mixtro()->startStreaming(url.toUtf8());
    driver.push(streams, kPublishWait, 0,
                [&] { return driver.waitForEvent(0, QStringLiteral("start streaming"), 0); });
    return result;
}

} // namespace

// Streams briefly to the URL given, checking nothing: the software renderer
// compiles the shaders of a live stream, on first use, into the shader cache
// that the test's child processes share.
TOVANE_CHILD_CASE(warmUp)
{
    MixDriver driver;
    if (!startDriver(driver))
        return 2;
    const QList<MixDriver::Stream> streams { kRedStream, kBlueStream };
    startLive(driver, streams, args.value(0), 300);
    driver.push(streams, 1000);
    driver.mixtro()->stopStreaming();
    finish(driver);
    return 0;
}

// Publishes two streams to the URL given for about five seconds.
TOVANE_CHILD_CASE(publish)
{
    MixDriver driver;
    if (!startDriver(driver))
        return 2;
    const QList<MixDriver::Stream> streams { kRedStream, kBlueStream };
    fact("start", QString::number(startLive(driver, streams, args.value(0), 1000)));
    fact("started",
         driver.waitForEvent(0, QStringLiteral("start streaming"), 0) ? "true" : "false");
    driver.push(streams, 2500);
    fact("again", QString::number(driver.mixtro()->startStreaming(args.value(0).toUtf8())));
    // The stop is forced, as the controller does it: what the encoders and
    // the connection still hold is lost, over a second in a sanitizer build.
    // Pushing that much longer leaves about five seconds in the recording.
    driver.push(streams, 4000);
    // The stop event: the stream library's code with its last error text. A
    // forced stop may report it before stopStreaming() returns.
    const int before = driver.events().size();
    driver.mixtro()->stopStreaming();
    const auto stopEvent = [&]() -> QString {
        const QList<MixDriver::Event> events = driver.events();
        for (int i = before; i < events.size(); ++i)
            if (events[i].text != QLatin1String("stream stopping"))
                return QString::number(events[i].code);
        return QString();
    };
    driver.push(streams, kPublishWait, 0, [&] { return !stopEvent().isEmpty(); });
    fact("stop", stopEvent().isEmpty() ? QStringLiteral("none") : stopEvent());
    finish(driver);
    return 0;
}

// An address the service refuses, then a port nothing listens on.
TOVANE_CHILD_CASE(refused)
{
    MixDriver driver;
    if (!startDriver(driver))
        return 1;
    const QList<MixDriver::Stream> streams { kRedStream, kBlueStream };
    driver.push(streams, 300);
    fact("noslash", QString::number(driver.mixtro()->startStreaming("no-slash-here")));
    fact("noslashErrors", codes(driver.errorCodes()));
    fact("closed", QString::number(driver.mixtro()->startStreaming(args.value(0).toUtf8())));
    driver.push(streams, kPublishWait, 0, [&] {
        for (const MixDriver::Event &event : driver.events())
            if (event.code < 0)
                return true;
        return false;
    });
    finish(driver);
    return 0;
}

// Publishing without one of the encoders' modules.
TOVANE_CHILD_CASE(noencoder)
{
    MixDriver driver;
    if (!startDriver(driver))
        return 1;
    const QList<MixDriver::Stream> streams { kRedStream, kBlueStream };
    driver.push(streams, 300);
    fact("start", QString::number(driver.mixtro()->startStreaming(args.value(0).toUtf8())));
    driver.push(streams, 300);
    driver.mixtro()->stopStreaming();
    finish(driver);
    return 0;
}

class TestE2e : public QObject
{
    Q_OBJECT

private slots:
    void publishes();
    void refusedAddresses();
    void missingEncoders_data();
    void missingEncoders();

private:
    QString makeWorkDir(const QString &name);
    void warmUpRenderer();
    QString publishOnce(const QString &name, QString *skip);
    QString checkRecording(const QString &recording, const TestSupport::ChildResult &client);
    TestSupport::ChildResult runClient(const QString &name, const QString &dir,
                                       const QStringList &args);
};

QString TestE2e::makeWorkDir(const QString &name)
{
    const QString dir = TestSupport::makeCaseDir(name);
    QDir().mkpath(dir + QStringLiteral("/work/layouts/540P"));
    QFile layout(dir + QStringLiteral("/work/layouts/540P/two.json"));
    if (layout.open(QIODevice::WriteOnly))
        layout.write(kLayout);
    layout.close();
    SdkTest::copyShippedData(dir + QStringLiteral("/work"));
    QDir().mkpath(dir + QStringLiteral("/server"));
    return dir;
}

TestSupport::ChildResult TestE2e::runClient(const QString &name, const QString &dir,
                                            const QStringList &args)
{
    const TestSupport::ChildResult result
        = TestSupport::runChild(name, args, QString(), dir + QStringLiteral("/work"));
    if (result.crashed || result.exitCode != 0)
        qWarning("client failed:\n%s\n%s", result.standardOutput.right(3000).constData(),
                 result.standardError.right(8000).constData());
    return result;
}

namespace {

QByteArray run(const QString &program, const QStringList &args, QByteArray *errors = nullptr)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(120000))
        process.kill();
    if (errors)
        *errors = process.readAllStandardError();
    return process.readAllStandardOutput();
}

double meanVolume(const QString &file, const QString &filter)
{
    QByteArray log;
    QStringList args { QStringLiteral("-hide_banner"), QStringLiteral("-i"), file };
    args << QStringLiteral("-vn") << QStringLiteral("-af")
         << filter + QStringLiteral("volumedetect") << QStringLiteral("-f")
         << QStringLiteral("null") << QStringLiteral("-");
    run(QStringLiteral(FFMPEG_PROGRAM), args, &log);
    const QRegularExpressionMatch match
        = QRegularExpression(QStringLiteral("mean_volume: (-?[0-9.]+) dB"))
              .match(QString::fromUtf8(log));
    return match.hasMatch() ? match.captured(1).toDouble() : -1000;
}

// What libobs said about the sources' sound: shown when the tone is missing.
QByteArray audioNotes(const TestSupport::ChildResult &client)
{
    QByteArrayList notes;
    for (const QByteArray &line : (client.standardOutput + client.standardError).split('\n'))
        if ((line.contains("audio") || line.contains("Audio")) && !line.contains("pushAudioFrame"))
            notes << line;
    if (notes.size() > 60)
        notes = notes.mid(0, 30) + QByteArrayList { "..." } + notes.mid(notes.size() - 30);
    return notes.join('\n');
}

} // namespace

// Compiling a live stream's shaders in software takes seconds of the render
// thread, which a stream would lose as lagged pictures: they are compiled once
// before any stream is judged.
void TestE2e::warmUpRenderer()
{
    const QString dir = makeWorkDir(QStringLiteral("warm-up"));
    RtmpServer server;
    QString error;
    if (!server.start(dir + QStringLiteral("/server"), &error))
        return;
    runClient(QStringLiteral("warmUp"), dir, { server.url(QStringLiteral("warm")) });
    server.stop();
}

// One publish and every check of what the server recorded. Empty when all
// hold; otherwise the first check that failed. `skip` is set instead when the
// stream library itself could not start here (no display or renderer).
QString TestE2e::publishOnce(const QString &name, QString *skip)
{
    const QString dir = makeWorkDir(name);
    RtmpServer server;
    QString error;
    if (!server.start(dir + QStringLiteral("/server"), &error))
        return error;

    const TestSupport::ChildResult client
        = runClient(QStringLiteral("publish"), dir, { server.url(QStringLiteral("test")) });
    if (!server.stop())
        return QStringLiteral("the server did not stop");
    const QMap<QString, QString> seen = facts(client.standardOutput);
    // 105: libobs did not start; 107: it found no renderer for its video.
    if (!client.crashed && client.exitCode == 2 && seen.value("init") == QLatin1String("false")
        && QStringList { "105", "107" }.contains(seen.value("initErrors"))) {
        *skip = QStringLiteral("the stream library could not start here (code %1)")
                    .arg(seen.value("initErrors"));
        return QString();
    }
    if (client.crashed || client.exitCode != 0)
        return QStringLiteral("the client failed");
    const QList<QPair<const char *, QString>> wanted {
        { "init", QStringLiteral("true") },    { "start", QStringLiteral("0") },
        { "started", QStringLiteral("true") }, { "again", QStringLiteral("-1") },
        { "stop", QStringLiteral("0") },       { "errors", QStringLiteral("111") },
    };
    for (const auto &fact : wanted)
        if (seen.value(QLatin1String(fact.first)) != fact.second)
            return QStringLiteral("%1: %2, not %3")
                .arg(QLatin1String(fact.first), seen.value(QLatin1String(fact.first)), fact.second);
    if (seen.value("events").count(QStringLiteral("0:start streaming")) != 1)
        return QStringLiteral("events: ") + seen.value("events");

    // The recording is judged however busy the machine was; libobs's count of
    // the pictures it could not render in time explains a failure.
    const QString failure = checkRecording(server.recording(QStringLiteral("test")), client);
    const QRegularExpressionMatch lag
        = QRegularExpression(QStringLiteral("lagged frames due to rendering lag/stalls: "
                                            "[0-9]+ \\(([0-9.]+)%\\)"))
              .match(QString::fromUtf8(client.standardOutput + client.standardError));
    if (failure.isEmpty() || !lag.hasMatch())
        return failure;
    return failure
        + QStringLiteral(" (libobs lost %1% of the pictures to rendering lag)").arg(lag.captured(1));
}

// What the server recorded: codecs, size, rate, length, the tone and the
// pictures. Empty when all hold; otherwise the first check that failed.
QString TestE2e::checkRecording(const QString &recording, const TestSupport::ChildResult &client)
{
    if (!QFile::exists(recording))
        return QStringLiteral("nothing recorded at ") + recording;
    const QJsonObject probe
        = QJsonDocument::fromJson(
              run(QStringLiteral(FFPROBE_PROGRAM),
                  { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"),
                    QStringLiteral("json"), QStringLiteral("-show_streams"),
                    QStringLiteral("-show_format"), recording }))
              .object();
    const QString probed
        = QString::fromUtf8(QJsonDocument(probe).toJson(QJsonDocument::Compact).left(3000));
    bool video = false;
    bool audio = false;
    for (const QJsonValue &value : probe.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject stream = value.toObject();
        const QString type = stream.value(QStringLiteral("codec_type")).toString();
        if (type == QLatin1String("video")) {
            video = stream.value(QStringLiteral("codec_name")).toString() == QLatin1String("h264")
                && stream.value(QStringLiteral("width")).toInt() == kCanvasWidth
                && stream.value(QStringLiteral("height")).toInt() == kCanvasHeight
                && stream.value(QStringLiteral("r_frame_rate")).toString() == QLatin1String("25/1");
        } else if (type == QLatin1String("audio")) {
            audio = stream.value(QStringLiteral("codec_name")).toString() == QLatin1String("aac")
                && stream.value(QStringLiteral("sample_rate")).toString() == QLatin1String("44100")
                && stream.value(QStringLiteral("channels")).toInt() == 2;
        }
    }
    if (!video || !audio)
        return QStringLiteral("streams: ") + probed;
    const double duration = probe.value(QStringLiteral("format"))
                                .toObject()
                                .value(QStringLiteral("duration"))
                                .toString()
                                .toDouble();
    if (duration < 4 || duration >= 9)
        return QStringLiteral("duration %1").arg(duration);

    // The tone: well above silence, and most of it within a narrow band at 1 kHz.
    const double whole = meanVolume(recording, QString());
    const double band = meanVolume(recording, QStringLiteral("bandpass=f=1000:width_type=q:w=20,"));
    if (whole <= -30 || band <= whole - 4)
        return QStringLiteral("tone: mean %1 dB, %2 dB at 1 kHz; libobs on the sound:\n%3")
            .arg(whole)
            .arg(band)
            .arg(QString::fromUtf8(audioNotes(client)));

    // Pictures from the middle on: red in window 0, blue in window 1, black
    // above and below them.
    const auto near = [](const QByteArray &picture, int x, int y, QList<int> wanted) {
        const int at = (y * kCanvasWidth + x) * 3;
        for (int i = 0; i < 3; ++i)
            if (qAbs(int(uchar(picture[at + i])) - wanted[i]) > 40)
                return false;
        return true;
    };
    QStringList seenPictures;
    for (double at : { 0.5, 0.65, 0.8 }) {
        const QByteArray picture
            = run(QStringLiteral(FFMPEG_PROGRAM),
                  { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-ss"),
                    QString::number(duration * at), QStringLiteral("-i"), recording,
                    QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"),
                    QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"),
                    QStringLiteral("-") });
        if (picture.size() != kCanvasWidth * kCanvasHeight * 3)
            return QStringLiteral("a picture of %1 bytes at %2").arg(picture.size()).arg(at);
        const int middle = kCanvasHeight / 2;
        const bool red = near(picture, kCanvasWidth / 4, middle, { 255, 0, 0 });
        const bool blue = near(picture, kCanvasWidth * 3 / 4, middle, { 0, 0, 255 });
        const bool black = near(picture, kCanvasWidth / 2, 45, { 0, 0, 0 })
            && near(picture, kCanvasWidth / 2, kCanvasHeight - 30, { 0, 0, 0 });
        if (red && blue && black)
            return QString();
        seenPictures
            << QStringLiteral("%1: red %2 blue %3 black %4").arg(at).arg(red).arg(blue).arg(black);
    }
    return QStringLiteral("pictures: ") + seenPictures.join(QStringLiteral("; "));
}

// Sound and pictures travel in real time through encoders that drop what
// comes late, so a single stall of the machine can spoil one recording. One
// more publish must then hold every check; a fault of the mixer spoils both.
void TestE2e::publishes()
{
    warmUpRenderer();
    QString skip;
    const QString first = publishOnce(QStringLiteral("publish"), &skip);
    if (!skip.isEmpty())
        QSKIP(qPrintable(skip));
    if (!first.isEmpty()) {
        qWarning("the first publish failed, publishing again: %s", qPrintable(first));
        const QString second = publishOnce(QStringLiteral("publish-again"), &skip);
        QVERIFY2(skip.isEmpty(), qPrintable(skip));
        QVERIFY2(second.isEmpty(), qPrintable(second));
    }
}

void TestE2e::refusedAddresses()
{
    const QString dir = makeWorkDir(QStringLiteral("refused"));
    const QString closed
        = QStringLiteral("rtmp://127.0.0.1:%1/live/test").arg(RtmpServer::freePort());
    const TestSupport::ChildResult client = runClient(QStringLiteral("refused"), dir, { closed });
    QVERIFY(!client.crashed && client.exitCode == 0);
    const QMap<QString, QString> seen = facts(client.standardOutput);
    QCOMPARE(seen.value("noslash"), QStringLiteral("-1"));
    QCOMPARE(seen.value("noslashErrors"), QStringLiteral("109"));
    QCOMPARE(seen.value("closed"), QStringLiteral("0"));
    QVERIFY2(seen.value("events").contains(QStringLiteral("-2:")),
             qPrintable(seen.value("events")));
    QVERIFY(!seen.value("events").contains(QStringLiteral("start streaming")));
}

void TestE2e::missingEncoders_data()
{
    QTest::addColumn<QString>("missing");
    QTest::newRow("no AAC encoder") << QStringLiteral("obs-ffmpeg");
    QTest::newRow("no x264") << QStringLiteral("obs-x264");
}

// A plug-in folder that lacks one module: publishing reports 113 and nothing crashes.
void TestE2e::missingEncoders()
{
    QFETCH(QString, missing);
    const QString dir = makeWorkDir(QStringLiteral("noencoder-") + missing);
    const QString plugins = dir + QStringLiteral("/plugins");
    QDir().mkpath(plugins);
    for (const QFileInfo &module : QDir(QStringLiteral(MIXTRO_OBS_PLUGIN_DIR))
                                       .entryInfoList({ QStringLiteral("*.so") }, QDir::Files)) {
        if (module.completeBaseName() != missing)
            QVERIFY(QFile::link(module.absoluteFilePath(),
                                plugins + QLatin1Char('/') + module.fileName()));
    }
    const QString closed
        = QStringLiteral("rtmp://127.0.0.1:%1/live/test").arg(RtmpServer::freePort());
    qputenv("MIXTRO_OBS_PLUGIN_DIR", QFile::encodeName(plugins));
    const TestSupport::ChildResult client = runClient(QStringLiteral("noencoder"), dir, { closed });
    qunsetenv("MIXTRO_OBS_PLUGIN_DIR");
    QVERIFY(!client.crashed && client.exitCode == 0);
    const QMap<QString, QString> seen = facts(client.standardOutput);
    QCOMPARE(seen.value("init"), QStringLiteral("true"));
    QCOMPARE(seen.value("start"), QStringLiteral("0"));
    QCOMPARE(seen.value("errors"), QStringLiteral("113"));
}

TOVANE_TEST_MAIN(TestE2e, QCoreApplication)

#include "tst_e2e.moc"
