// A settings write as the GUI thread makes it: the time of the
// CommonFun::setConfigValue call beside the time until the configuration
// writer has applied it to the file, each against the bare Qt way of the same
// write on the calling thread (QSettings::setValue and sync on a copy of the
// file), alternating write by write. No argument: 300 writes; --full: 1,000;
// --smoke: 20.
#include "benchalternating.h"
#include "benchmark.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "settings/cmodifyconfigfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    using Clock = std::chrono::steady_clock;
    QCoreApplication app(argc, argv);
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const int writes = size == BenchMark::Size::Smoke ? 20
        : size == BenchMark::Size::Full               ? 1000
                                                      : 300;

    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/newConfig.ini");
    const QString barePath = dir.path() + QStringLiteral("/bareConfig.ini");
    {
        // A user's file of a usual size: some sixty keys in a dozen groups.
        QSettings settings(path, QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        for (int i = 0; i < 60; ++i)
            settings.setValue(QStringLiteral("/group%1/key%2").arg(i % 12).arg(i),
                              QStringLiteral("value number %1").arg(i));
    }
    if (!QFile::copy(path, barePath)) {
        std::fprintf(stderr, "bench_settings: could not copy the file\n");
        return 1;
    }
    AppContext context;
    auto *writer = new CModifyConfigFile;
    context.setModifyConfigFile(writer);
    CommonFun::setAppContext(&context);

    const auto milliseconds = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    };
    AlternatingTimes call, applied;
    for (int i = 0; i < writes; ++i) {
        const auto ours = [&] {
            const auto start = Clock::now();
            CommonFun::setConfigValue(path, QStringLiteral("/SkinSetting/AlphaBackground"), i, 1);
            const auto returned = Clock::now();
            // Returns once the writer's thread has come past the write.
            QMetaObject::invokeMethod(
                writer, [] {}, Qt::BlockingQueuedConnection);
            call.ours.push_back(milliseconds(start, returned));
            applied.ours.push_back(milliseconds(start, Clock::now()));
        };
        const auto bare = [&] {
            const auto start = Clock::now();
            QSettings settings(barePath, QSettings::IniFormat);
            settings.setIniCodec("UTF-8");
            settings.setValue(QStringLiteral("/SkinSetting/AlphaBackground"), i);
            settings.sync();
            const double elapsed = milliseconds(start, Clock::now());
            call.baseline.push_back(elapsed);
            applied.baseline.push_back(elapsed);
        };
        if (i % 2 == 0) {
            ours();
            bare();
        } else {
            bare();
            ours();
        }
    }
    std::printf("%d writes, in ms (baseline: QSettings::setValue and sync on the calling "
                "thread)\n",
                writes);
    std::printf("setConfigValue on the calling thread: p50 %.4f ms, p99 %.4f ms\n",
                percentile(call.ours, 0.50), percentile(call.ours, 0.99));
    std::printf("until the writer has applied it:      p50 %.4f ms, p99 %.4f ms\n",
                percentile(applied.ours, 0.50), percentile(applied.ours, 0.99));
    std::printf("QSettings::setValue and sync:         p50 %.4f ms, p99 %.4f ms\n",
                percentile(call.baseline, 0.50), percentile(call.baseline, 0.99));
    const std::string count = groupedCount(writes) + " writes";
    reportTimes("setConfigValue, the caller's time",
                "setConfigValue call / QSettings setValue and sync, " + count + ", time", call);
    reportTimes("setConfigValue, until applied",
                "setConfigValue until applied / QSettings setValue and sync, " + count + ", time",
                applied);

    CommonFun::deleteModifyConfigFile();
    CommonFun::setAppContext(nullptr);
    return 0;
}
