// A settings write as the GUI thread makes it: the time of the
// CommonFun::setConfigValue call beside the time until the configuration
// writer has applied it to the file. Plain timed program; --smoke runs briefly.
#include "benchstats.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "settings/cmodifyconfigfile.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    using Clock = std::chrono::steady_clock;
    QCoreApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int writes = smoke ? 20 : 1000;

    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/newConfig.ini");
    {
        // A user's file of a usual size: some sixty keys in a dozen groups.
        QSettings settings(path, QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        for (int i = 0; i < 60; ++i)
            settings.setValue(QStringLiteral("/group%1/key%2").arg(i % 12).arg(i),
                              QStringLiteral("value number %1").arg(i));
    }
    AppContext context;
    auto *writer = new CModifyConfigFile;
    context.setModifyConfigFile(writer);
    CommonFun::setAppContext(&context);

    std::vector<double> callTimes, appliedTimes;
    for (int i = 0; i < writes; ++i) {
        const auto start = Clock::now();
        CommonFun::setConfigValue(path, QStringLiteral("/SkinSetting/AlphaBackground"), i, 1);
        const auto returned = Clock::now();
        // Returns once the writer's thread has come past the write.
        QMetaObject::invokeMethod(
            writer, [] {}, Qt::BlockingQueuedConnection);
        const auto applied = Clock::now();
        callTimes.push_back(std::chrono::duration<double, std::micro>(returned - start).count());
        appliedTimes.push_back(std::chrono::duration<double, std::micro>(applied - start).count());
    }
    std::printf("setConfigValue on the calling thread (%d writes): p50 %.1f us, p99 %.1f us\n",
                writes, percentile(callTimes, 0.50), percentile(callTimes, 0.99));
    std::printf("until the writer has applied it:               p50 %.1f us, p99 %.1f us\n",
                percentile(appliedTimes, 0.50), percentile(appliedTimes, 0.99));

    CommonFun::deleteModifyConfigFile();
    CommonFun::setAppContext(nullptr);
    return 0;
}
