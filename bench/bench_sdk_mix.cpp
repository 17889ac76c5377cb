// The streaming SDK against ffmpeg: 2 and then 4 pushed 640x360 streams mixed
// into a 1280x720 layout and published to a private nginx for a fixed number of
// frames. Our side is a child that drives mixtro through its exports at 25
// frames per second with a tone; the reference is ffmpeg composing test sources
// at the same rectangles (libx264 veryfast at CBR 2500 kbit/s, AAC at 192
// kbit/s, the rate the SDK's output asks of its AAC encoder). The table holds
// each child's CPU seconds (user plus system) and peak resident memory, the
// ratios SDK / ffmpeg, the SDK output's dropped frames (of those it sent), its
// late frames (canvas not drawn in time, or missed by the encoder) and the
// audio bit rate each recording really carries (AAC payload over its duration).
// Each layout runs in rounds that alternate the SDK and ffmpeg; the table
// gives the medians of the rounds (the SDK's drops and late frames summed over
// them, the audio of the last round) and the ratios are of the medians. No
// marks: the ratios are figures.
//
//   bench_sdk_mix [frames]   (5 rounds of 50 frames; --full 5 rounds of 250;
//                             --smoke one round of a handful)
#include "mixdriver.h"
#include "rtmpserver.h"
#include "sdktestsupport.h"
#include "testpaths.h"

#include "benchmark.h"
#include "benchstats.h"

#include <obs.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const int kFps = 25;

struct Window
{
    int left, top;
};

// The layouts' windows, each 640x360 on the 1280x720 canvas.
const Window kTwo[] = { { 0, 180 }, { 640, 180 } };
const Window kFour[] = { { 0, 0 }, { 640, 0 }, { 0, 360 }, { 640, 360 } };

const Window *windowsOf(int streams)
{
    return streams == 2 ? kTwo : kFour;
}

QByteArray layoutFile(int streams)
{
    QByteArray json = "{\"title\": \"bench\", \"key\": " + QByteArray::number(streams)
        + ", \"wincnt\": " + QByteArray::number(streams);
    for (int i = 0; i < streams; ++i) {
        const Window &window = windowsOf(streams)[i];
        json += QStringLiteral(", \"source%1\": {\"index\": %1, \"left\": %2, \"top\": %3, "
                               "\"width\": 640, \"height\": 360}")
                    .arg(i)
                    .arg(window.left)
                    .arg(window.top)
                    .toUtf8();
    }
    return json + "}";
}

const MixDriver::Stream kColours[] = {
    { "s0", 81, 90, 240 }, // red
    { "s1", 41, 240, 110 }, // blue
    { "s2", 145, 54, 34 }, // green
    { "s3", 210, 16, 146 }, // yellow
};
const char *const kLavfiColours[] = { "red", "blue", "green", "yellow" };

struct Usage
{
    bool ok = false;
    double cpuSeconds = 0;
    double peakMegabytes = 0;
    QByteArray output;
};

// Runs a program in a folder and waits for it, with its resource usage.
Usage runMeasured(const QString &program, const QStringList &args, const QString &folder)
{
    Usage usage;
    QTemporaryFile log;
    if (!log.open())
        return usage;
    std::vector<QByteArray> storage { QFile::encodeName(program) };
    for (const QString &arg : args)
        storage.push_back(arg.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &arg : storage)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const QByteArray dir = QFile::encodeName(folder);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0)
        return usage;
    if (pid == 0) {
        if (::chdir(dir.constData()) != 0)
            ::_exit(126);
        ::dup2(log.handle(), STDOUT_FILENO);
        ::dup2(log.handle(), STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage resources {};
    if (::wait4(pid, &status, 0, &resources) != pid)
        return usage;
    usage.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    usage.cpuSeconds = double(resources.ru_utime.tv_sec) + resources.ru_utime.tv_usec / 1e6
        + double(resources.ru_stime.tv_sec) + resources.ru_stime.tv_usec / 1e6;
    usage.peakMegabytes = double(resources.ru_maxrss) / 1024.0;
    log.seek(0);
    usage.output = log.readAll();
    return usage;
}

// The AAC payload of a recording in kbit/s: the audio packets' bytes over the
// span of their timestamps; 0 when the recording cannot be read.
double audioKbps(const QString &recording)
{
    QProcess probe;
    probe.start(QStringLiteral(FFPROBE_PROGRAM),
                { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                  QStringLiteral("a:0"), QStringLiteral("-show_entries"),
                  QStringLiteral("packet=pts_time,size"), QStringLiteral("-of"),
                  QStringLiteral("csv=p=0"), recording });
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        return 0;
    double bytes = 0;
    double first = -1;
    double last = 0;
    for (const QByteArray &line : probe.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() != 2)
            continue;
        const double pts = fields[0].toDouble();
        if (first < 0)
            first = pts;
        last = pts;
        bytes += fields[1].toDouble();
    }
    return last > first && first >= 0 ? bytes * 8 / (last - first) / 1000 : 0;
}

QString factOf(const QByteArray &output, const char *name)
{
    return SdkTest::facts(output).value(QString::fromLatin1(name));
}

// The child: publishes the streams for the frames given through mixtro's exports.
int drive(int streams, int frames, const QString &url)
{
    SdkTest::keepStreamLibrariesLoaded();
    MixDriver driver;
    QString error;
    if (!driver.load(TestPaths::inBuildTree(MIXTRO_FILE), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Logging set up as an application would: into files, not the console.
    const QByteArray logs = QFile::encodeName(QDir::currentPath() + QStringLiteral("/logs"));
    driver.mixtro()->setLog(true, logs.constData());
    if (!driver.configureAndInit())
        return 1;
    LayoutParam layout { 0, 0, 0, 0, streams };
    driver.mixtro()->setParam(PARAM_LAYOUT, &layout);
    QList<MixDriver::Stream> pushed;
    for (int i = 0; i < streams; ++i) {
        pushed << kColours[i];
        driver.mixtro()->add_kertc_stream(kColours[i].id.constData(), i);
    }
    if (driver.mixtro()->startStreaming(url.toUtf8().constData()) != 0)
        return 1;
    const QString started = QStringLiteral("start streaming");
    driver.push(pushed, 60000, 0, [&] { return driver.waitForEvent(0, started, 0); });
    if (!driver.waitForEvent(0, started, 0))
        return 1;
    const int sent = driver.push(pushed, frames * 1000 / kFps + 60000, frames);
    obs_output_t *output = obs_get_output_by_name("simple_stream");
    SdkTest::fact("frames", QString::number(sent));
    SdkTest::fact("dropped", QString::number(output ? obs_output_get_frames_dropped(output) : -1));
    SdkTest::fact("total", QString::number(output ? obs_output_get_total_frames(output) : -1));
    // Frames the canvas was not drawn in time for, and frames the encoder missed.
    SdkTest::fact("late", QString::number(obs_get_lagged_frames()
                                          + video_output_get_skipped_frames(obs_get_video())));
    obs_output_release(output);
    const int before = driver.events().size();
    driver.mixtro()->stopStreaming();
    driver.push(pushed, 60000, 0, [&] { return driver.events().size() > before; });
    for (int i = 0; i < streams; ++i)
        driver.mixtro()->remove_kertc_stream(kColours[i].id.constData());
    driver.mixtro()->release();
    driver.destroy();
    return 0;
}

// ffmpeg composing the same windows from test sources, for the same frames.
QStringList referenceArgs(int streams, int frames, const QString &url)
{
    const QString seconds = QString::number(double(frames) / kFps, 'f', 2);
    QStringList args { QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                       QStringLiteral("error"), QStringLiteral("-nostdin") };
    for (int i = 0; i < streams; ++i)
        args << QStringLiteral("-re") << QStringLiteral("-f") << QStringLiteral("lavfi")
             << QStringLiteral("-i")
             << QStringLiteral("color=c=%1:s=640x360:r=%2").arg(kLavfiColours[i]).arg(kFps);
    args << QStringLiteral("-re") << QStringLiteral("-f") << QStringLiteral("lavfi")
         << QStringLiteral("-i") << QStringLiteral("sine=frequency=1000:sample_rate=44100");
    QString graph = QStringLiteral("color=c=black:s=1280x720:r=%1[c0]").arg(kFps);
    for (int i = 0; i < streams; ++i) {
        const Window &window = windowsOf(streams)[i];
        graph += QStringLiteral(";[c%1][%1:v]overlay=x=%2:y=%3:shortest=1[c%4]")
                     .arg(i)
                     .arg(window.left)
                     .arg(window.top)
                     .arg(i + 1);
    }
    graph += QStringLiteral(";[%1:a]aformat=channel_layouts=stereo[a]").arg(streams);
    args << QStringLiteral("-filter_complex") << graph << QStringLiteral("-map")
         << QStringLiteral("[c%1]").arg(streams) << QStringLiteral("-map") << QStringLiteral("[a]")
         << QStringLiteral("-c:v") << QStringLiteral("libx264") << QStringLiteral("-preset")
         << QStringLiteral("veryfast") << QStringLiteral("-b:v") << QStringLiteral("2500k")
         << QStringLiteral("-minrate") << QStringLiteral("2500k") << QStringLiteral("-maxrate")
         << QStringLiteral("2500k") << QStringLiteral("-bufsize") << QStringLiteral("2500k")
         << QStringLiteral("-x264-params") << QStringLiteral("nal-hrd=cbr")
         << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-g")
         << QString::number(2 * kFps) << QStringLiteral("-c:a") << QStringLiteral("aac")
         << QStringLiteral("-b:a") << QStringLiteral("192k") << QStringLiteral("-ar")
         << QStringLiteral("44100") << QStringLiteral("-frames:v") << QString::number(frames)
         << QStringLiteral("-t") << seconds << QStringLiteral("-f") << QStringLiteral("flv") << url;
    return args;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--driver"))
        return drive(args.value(2).toInt(), args.value(3).toInt(), args.value(4));

    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    const int rounds = smoke ? 1 : 5;
    int frames = smoke ? 5 : size == BenchMark::Size::Full ? 250 : 50;
    for (const QString &arg : args.mid(1)) {
        if (!arg.startsWith(QLatin1String("--")))
            frames = qMax(1, arg.toInt());
    }

    QTemporaryDir scratch;
    const QString work = scratch.path() + QStringLiteral("/work");
    const QString server = scratch.path() + QStringLiteral("/server");
    QDir().mkpath(work + QStringLiteral("/layouts/720P"));
    QDir().mkpath(server);
    for (int streams : { 2, 4 }) {
        QFile file(work + QStringLiteral("/layouts/720P/%1.json").arg(streams));
        if (!file.open(QIODevice::WriteOnly) || file.write(layoutFile(streams)) < 0)
            return 1;
    }
    if (!SdkTest::copyShippedData(work)) {
        std::fprintf(stderr, "cannot copy the stream library's data\n");
        return 1;
    }
    RtmpServer nginx;
    QString error;
    if (!nginx.start(server, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    std::printf("%d frames per stream at %d fps, 1280x720 output, median of %d rounds\n", frames,
                kFps, rounds);
    std::printf("%-8s %-8s %10s %12s %9s %9s %8s %6s %11s\n", "streams", "side", "cpu s",
                "peak RSS MB", "cpu x", "RSS x", "dropped", "late", "audio kb/s");
    bool ok = true;
    for (int streams : { 2, 4 }) {
        std::vector<double> sdkCpu, sdkPeak, referenceCpu, referencePeak;
        long dropped = 0, total = 0, late = 0;
        QString sdkName;
        QString referenceName;
        for (int round = 0; round < rounds && ok; ++round) {
            sdkName = QStringLiteral("sdk%1-%2").arg(streams).arg(round);
            referenceName = QStringLiteral("ref%1-%2").arg(streams).arg(round);
            const Usage sdk = runMeasured(QCoreApplication::applicationFilePath(),
                                          { QStringLiteral("--driver"), QString::number(streams),
                                            QString::number(frames), nginx.url(sdkName) },
                                          work);
            const Usage reference
                = runMeasured(QStringLiteral(FFMPEG_PROGRAM),
                              referenceArgs(streams, frames, nginx.url(referenceName)), work);
            if (!sdk.ok || !reference.ok) {
                std::fprintf(stderr, "%d streams: %s failed\n%s\n", streams,
                             sdk.ok ? "ffmpeg" : "the SDK driver",
                             (sdk.ok ? reference.output : sdk.output).right(6000).constData());
                ok = false;
                break;
            }
            sdkCpu.push_back(sdk.cpuSeconds);
            sdkPeak.push_back(sdk.peakMegabytes);
            referenceCpu.push_back(reference.cpuSeconds);
            referencePeak.push_back(reference.peakMegabytes);
            dropped += factOf(sdk.output, "dropped").toLong();
            total += factOf(sdk.output, "total").toLong();
            late += factOf(sdk.output, "late").toLong();
        }
        if (!ok)
            continue;
        const double cpu = percentile(sdkCpu, 0.5);
        const double peak = percentile(sdkPeak, 0.5);
        const double referenceCpuMedian = percentile(referenceCpu, 0.5);
        const double referencePeakMedian = percentile(referencePeak, 0.5);
        const double cpuRatio = cpu / qMax(0.001, referenceCpuMedian);
        const double peakRatio = peak / qMax(0.001, referencePeakMedian);
        std::printf("%-8d %-8s %10.2f %12.1f %9.2f %9.2f %8s %6ld %11.1f\n", streams, "SDK", cpu,
                    peak, cpuRatio, peakRatio,
                    qPrintable(QStringLiteral("%1/%2").arg(dropped).arg(total)), late,
                    audioKbps(nginx.recording(sdkName)));
        std::printf("%-8d %-8s %10.2f %12.1f %9s %9s %8s %6s %11.1f\n", streams, "ffmpeg",
                    referenceCpuMedian, referencePeakMedian, "", "", "", "",
                    audioKbps(nginx.recording(referenceName)));
        std::fflush(stdout);
        if (!smoke) {
            const QByteArray cpuWhat
                = QStringLiteral("SDK / ffmpeg, %1 streams mixed, %2 frames, CPU time")
                      .arg(streams)
                      .arg(frames)
                      .toUtf8();
            const QByteArray peakWhat
                = QStringLiteral("SDK / ffmpeg, %1 streams mixed, %2 frames, peak memory")
                      .arg(streams)
                      .arg(frames)
                      .toUtf8();
            BenchMark::figure(cpuWhat.constData(), cpuRatio);
            BenchMark::figure(peakWhat.constData(), peakRatio);
            BenchMark::peakMemory(
                QStringLiteral("SDK, %1 streams mixed").arg(streams).toUtf8().constData(),
                long(peak * 1024));
            BenchMark::peakMemory(
                QStringLiteral("ffmpeg, %1 streams mixed").arg(streams).toUtf8().constData(),
                long(referencePeakMedian * 1024));
        }
    }
    nginx.stop();
    return ok ? 0 : 1;
}
