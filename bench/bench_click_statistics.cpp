// One click of the main window: the time of StatisticsLog::submitLog, which
// reads, parses and rewrites the whole record file, with 100, 1,000 and 5,000
// records in it. Uploads are kept off (as after the logout time-out), and the
// file is laid anew before every timed click. Plain timed program; --smoke
// runs briefly.
#include "benchstats.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "statistics/statisticslog.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

QByteArray recordFile(int records)
{
    QByteArray xml = "<StatisticsLogs>\n";
    for (int i = 0; i < records; ++i)
        xml += "    <StatisticsLog id=\"" + QByteArray::number(100000 + i)
            + "AbCdEfGhIjKlMnOp\" time=\"1700000000000\" content=\"2_1_1\"/>\n";
    return xml + "</StatisticsLogs>\n";
}

} // namespace

int main(int argc, char *argv[])
{
    using Clock = std::chrono::steady_clock;
    // The record file lies under the data location: keep it in a scratch folder.
    QTemporaryDir scratch;
    qputenv("XDG_DATA_HOME", scratch.path().toUtf8());
    QCoreApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));

    AppContext context;
    CommonFun::setAppContext(&context);
    StatisticsLog log;
    log.markAppExit();
    const QString path = StatisticsLog::failLogFilePath();

    for (const int records : { 100, 1000, 5000 }) {
        const QByteArray content = recordFile(records);
        const int clicks = smoke ? 1 : (records <= 1000 ? 200 : 40);
        std::vector<double> times;
        for (int i = 0; i < clicks; ++i) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
            file.write(content);
            file.close();
            const auto start = Clock::now();
            log.submitLog(QStringLiteral("2_1_1"));
            times.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        std::printf(
            "submitLog with %5d records in the file (%3d clicks): p50 %9.1f us, p99 %9.1f us\n",
            records, clicks, percentile(times, 0.50), percentile(times, 0.99));
    }
    CommonFun::setAppContext(nullptr);
    return 0;
}
