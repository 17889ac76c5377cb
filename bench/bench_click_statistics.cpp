// One click of the main window: the time of StatisticsLog::submitLog, which
// reads, parses and rewrites the whole record file, with 100, 1,000 and 5,000
// records in it, against the bare Qt way of the same work (QDomDocument read
// from the file, one element appended, saved through QSaveFile), clicks of
// the two alternating. Uploads are kept off (as after the logout time-out),
// and the file is laid anew before every timed click. The ratios carry no
// mark. Plain timed program; --smoke runs briefly, --full with more clicks.
#include "benchmark.h"
#include "benchstats.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "statistics/statisticslog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDomDocument>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>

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

// Whether the file holds that many records.
bool holdsRecords(const QString &path, int records)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().count("<StatisticsLog ") == records;
}

bool layFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(content) == content.size();
}

// The records a click leaves in a file of `records`: one more, and the oldest
// trimmed once the file holds too many.
int recordsAfterClick(int records)
{
    const int after = records + 1;
    return after > StatisticsLog::kFileLimit ? after - StatisticsLog::kFileTrim : after;
}

// The same click in bare Qt: the file read whole, one record appended, the
// oldest trimmed past the limit, the file written anew beside itself and
// renamed over.
bool bareClick(const QString &path, int serial)
{
    QDomDocument document;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return false;
    file.close();
    QDomElement element = document.createElement(QStringLiteral("StatisticsLog"));
    element.setAttribute(QStringLiteral("id"), QStringLiteral("bare%1").arg(serial));
    element.setAttribute(QStringLiteral("time"),
                         QString::number(QDateTime::currentMSecsSinceEpoch()));
    element.setAttribute(QStringLiteral("content"), QStringLiteral("2_1_1"));
    QDomElement root = document.documentElement();
    root.appendChild(element);
    if (root.childNodes().count() > StatisticsLog::kFileLimit) {
        for (int i = 0; i < StatisticsLog::kFileTrim; ++i)
            root.removeChild(root.firstChildElement());
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QTextStream stream(&out);
    stream.setCodec("UTF-8");
    document.save(stream, 4);
    stream.flush();
    return out.commit();
}

} // namespace

int main(int argc, char *argv[])
{
    using Clock = std::chrono::steady_clock;
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    // The record file lies under the data location: keep it in a scratch folder.
    QTemporaryDir scratch;
    qputenv("XDG_DATA_HOME", scratch.path().toUtf8());
    QCoreApplication app(argc, argv);

    AppContext context;
    CommonFun::setAppContext(&context);
    StatisticsLog log;
    log.markAppExit();
    const QString path = StatisticsLog::failLogFilePath();

    for (const int records : { 100, 1000, 5000 }) {
        const QByteArray content = recordFile(records);
        const int fullClicks = records <= 1000 ? 200 : 40;
        const int clicks = smoke ? 1 : size == BenchMark::Size::Full ? fullClicks : fullClicks / 2;
        std::vector<double> times;
        std::vector<double> bareTimes;
        for (int i = 0; i < clicks; ++i) {
            if (!layFile(path, content)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
            Clock::time_point start = Clock::now();
            log.submitLog(QStringLiteral("2_1_1"));
            times.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            if (i == 0 && !holdsRecords(path, recordsAfterClick(records))) {
                std::fprintf(stderr, "submitLog did not add its record to %s\n", qPrintable(path));
                return 1;
            }

            if (!layFile(path, content)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
            start = Clock::now();
            const bool bareWrote = bareClick(path, i);
            bareTimes.push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            if (!bareWrote || (i == 0 && !holdsRecords(path, recordsAfterClick(records)))) {
                std::fprintf(stderr, "the bare click could not rewrite %s\n", qPrintable(path));
                return 1;
            }
        }
        const double median = percentile(times, 0.50);
        const double bareMedian = percentile(bareTimes, 0.50);
        std::printf("submitLog with %5d records in the file (%3d clicks): p50 %9.1f us, p99 %9.1f "
                    "us; bare Qt p50 %9.1f us, ratio %.2f\n",
                    records, clicks, median, percentile(times, 0.99), bareMedian,
                    bareMedian > 0 ? median / bareMedian : 0.0);
        if (!smoke && bareMedian > 0)
            BenchMark::figure(("submitLog / bare QDomDocument rewrite, "
                               + QLocale(QLocale::English).toString(records).toLatin1()
                               + " records, time")
                                  .constData(),
                              median / bareMedian);
    }
    CommonFun::setAppContext(nullptr);
    return 0;
}
