#include "testmain.h"

#include "mixdriver.h"
#include "rtmpserver.h"
#include "sdktestsupport.h"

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
const int kEventWait = 30000;

const MixDriver::Stream kRed { "a", 81, 90, 240 };
const MixDriver::Stream kBlue { "b", 41, 240, 110 };

// Two side-by-side 640x360 windows in the middle of the 1280x720 canvas.
const char kLayout[] = R"({"title": "two", "key": 2, "wincnt": 2,
    "source0": {"index": 0, "left": 0, "top": 180, "width": 640, "height": 360},
    "source1": {"index": 1, "left": 640, "top": 180, "width": 640, "height": 360}})";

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
    if (!driver.load(QStringLiteral(MIXTRO_FILE), &error)) {
        fact("error", error);
        return false;
    }
    const bool initialised = driver.configureAndInit();
    fact("init", initialised ? "true" : "false");
    if (!initialised)
        return false;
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

} // namespace

// Publishes two streams to the URL given for about five seconds.
TOVANE_CHILD_CASE(publish)
{
    MixDriver driver;
    if (!startDriver(driver))
        return 1;
    const QList<MixDriver::Stream> streams { kRed, kBlue };
    driver.push(streams, 1000);
    fact("start", QString::number(driver.mixtro()->startStreaming(args.value(0).toUtf8())));
    driver.push(streams, kEventWait, 0,
                [&] { return driver.waitForEvent(0, QStringLiteral("start streaming"), 0); });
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
    driver.push(streams, kEventWait, 0, [&] { return !stopEvent().isEmpty(); });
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
    const QList<MixDriver::Stream> streams { kRed, kBlue };
    driver.push(streams, 300);
    fact("noslash", QString::number(driver.mixtro()->startStreaming("no-slash-here")));
    fact("noslashErrors", codes(driver.errorCodes()));
    fact("closed", QString::number(driver.mixtro()->startStreaming(args.value(0).toUtf8())));
    driver.push(streams, kEventWait, 0, [&] {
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
    const QList<MixDriver::Stream> streams { kRed, kBlue };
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
    TestSupport::ChildResult runClient(const QString &name, const QString &dir,
                                       const QStringList &args);
};

QString TestE2e::makeWorkDir(const QString &name)
{
    const QString dir = TestSupport::makeCaseDir(name);
    QDir().mkpath(dir + QStringLiteral("/work/layouts/720P"));
    QFile layout(dir + QStringLiteral("/work/layouts/720P/two.json"));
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

} // namespace

void TestE2e::publishes()
{
    const QString dir = makeWorkDir(QStringLiteral("publish"));
    RtmpServer server;
    QString error;
    QVERIFY2(server.start(dir + QStringLiteral("/server"), &error), qPrintable(error));

    const TestSupport::ChildResult client
        = runClient(QStringLiteral("publish"), dir, { server.url(QStringLiteral("test")) });
    QVERIFY(server.stop());
    QVERIFY(!client.crashed && client.exitCode == 0);
    const QMap<QString, QString> seen = facts(client.standardOutput);
    QCOMPARE(seen.value("init"), QStringLiteral("true"));
    QCOMPARE(seen.value("start"), QStringLiteral("0"));
    QCOMPARE(seen.value("started"), QStringLiteral("true"));
    QCOMPARE(seen.value("again"), QStringLiteral("-1"));
    QCOMPARE(seen.value("stop"), QStringLiteral("0"));
    QCOMPARE(seen.value("errors"), QStringLiteral("111"));
    QCOMPARE(seen.value("events").count(QStringLiteral("0:start streaming")), 1);

    // libobs logs how many pictures it could not render in time. On a machine
    // so busy that most were lost, the encoders get too few pictures for the
    // stream to be checked (its output may send none at all).
    const QRegularExpressionMatch lag
        = QRegularExpression(QStringLiteral("lagged frames due to rendering lag/stalls: "
                                            "[0-9]+ \\(([0-9.]+)%\\)"))
              .match(QString::fromUtf8(client.standardOutput + client.standardError));
    if (lag.hasMatch() && lag.captured(1).toDouble() > 25)
        QSKIP(qPrintable(QStringLiteral("libobs lost %1% of the pictures to rendering lag")
                             .arg(lag.captured(1))));

    const QString recording = server.recording(QStringLiteral("test"));
    QVERIFY2(QFile::exists(recording), qPrintable(recording));
    const QJsonObject probe
        = QJsonDocument::fromJson(
              run(QStringLiteral(FFPROBE_PROGRAM),
                  { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"),
                    QStringLiteral("json"), QStringLiteral("-show_streams"),
                    QStringLiteral("-show_format"), recording }))
              .object();
    bool video = false;
    bool audio = false;
    for (const QJsonValue &value : probe.value(QStringLiteral("streams")).toArray()) {
        const QJsonObject stream = value.toObject();
        const QString type = stream.value(QStringLiteral("codec_type")).toString();
        if (type == QLatin1String("video")) {
            video = true;
            QCOMPARE(stream.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
            QCOMPARE(stream.value(QStringLiteral("width")).toInt(), 1280);
            QCOMPARE(stream.value(QStringLiteral("height")).toInt(), 720);
            QCOMPARE(stream.value(QStringLiteral("r_frame_rate")).toString(),
                     QStringLiteral("25/1"));
        } else if (type == QLatin1String("audio")) {
            audio = true;
            QCOMPARE(stream.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
            QCOMPARE(stream.value(QStringLiteral("sample_rate")).toString(),
                     QStringLiteral("44100"));
            QCOMPARE(stream.value(QStringLiteral("channels")).toInt(), 2);
        }
    }
    QVERIFY2(video && audio,
             QJsonDocument(probe).toJson(QJsonDocument::Compact).left(3000).constData());
    const double duration = probe.value(QStringLiteral("format"))
                                .toObject()
                                .value(QStringLiteral("duration"))
                                .toString()
                                .toDouble();
    QVERIFY2(duration >= 4 && duration < 9, qPrintable(QString::number(duration)));

    // The tone: well above silence, and most of it within a narrow band at 1 kHz.
    const double whole = meanVolume(recording, QString());
    const double band = meanVolume(recording, QStringLiteral("bandpass=f=1000:width_type=q:w=20,"));
    QVERIFY2(whole > -30, qPrintable(QString::number(whole)));
    QVERIFY2(band > whole - 4, qPrintable(QStringLiteral("%1 %2").arg(band).arg(whole)));

    // Pictures from the middle on: red in window 0, blue in window 1, black
    // above and below them.
    const auto near = [](const QByteArray &picture, int x, int y, QList<int> wanted) {
        const int at = (y * 1280 + x) * 3;
        for (int i = 0; i < 3; ++i)
            if (qAbs(int(uchar(picture[at + i])) - wanted[i]) > 40)
                return false;
        return true;
    };
    QStringList seenPictures;
    bool shown = false;
    for (double at : { 0.5, 0.65, 0.8 }) {
        const QByteArray picture
            = run(QStringLiteral(FFMPEG_PROGRAM),
                  { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-ss"),
                    QString::number(duration * at), QStringLiteral("-i"), recording,
                    QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"),
                    QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"),
                    QStringLiteral("-") });
        QCOMPARE(picture.size(), 1280 * 720 * 3);
        const bool red = near(picture, 320, 360, { 255, 0, 0 });
        const bool blue = near(picture, 960, 360, { 0, 0, 255 });
        const bool black
            = near(picture, 640, 60, { 0, 0, 0 }) && near(picture, 640, 680, { 0, 0, 0 });
        seenPictures
            << QStringLiteral("%1: red %2 blue %3 black %4").arg(at).arg(red).arg(blue).arg(black);
        shown = shown || (red && blue && black);
    }
    QVERIFY2(shown, qPrintable(seenPictures.join(QStringLiteral("; "))));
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
