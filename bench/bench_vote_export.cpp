// The voters' export against libxlsxwriter used directly: loaded voters
// (30,000 by default, 100,000 in 21 sheets with --full) written by the
// window's writeExportFile until its complete notice, against this program
// writing the same cells, widths and sheets with libxlsxwriter itself, with
// the same workbook options (constant memory, temporary files beside the
// target). Each side runs in a child process of this program holding the same
// voters, in turn, 5 rounds (--smoke: 6,000 voters once); the window's side
// counts its own peak resident memory and the helper's (read from /proc while
// it runs). Under AddressSanitizer the sides run without its quarantine of
// freed memory. (This program may link libxlsxwriter: nothing in it brings
// QuaZip.) Marks: the export within 1.3 times the direct time and 1.5 times
// its memory; a missed mark is a figure, not a failure.
#include "benchchildrun.h"
#include "benchmark.h"
#include "benchstats.h"
#include "noticewidget.h"
#include "voters/voteoptiondetail.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

long peakResidentKB(const QString &process = QStringLiteral("self"))
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The helper's peak resident memory, read from /proc while it runs: the
// children's figure of getrusage would count the pages of this process that
// the helper's fork shared before its exec.
class HelperWatch
{
public:
    HelperWatch()
        : m_thread([this] { watch(); })
    { }
    ~HelperWatch() { stop(); }
    long stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_peakKB;
    }

private:
    void watch()
    {
        const QString parent = QString::number(QCoreApplication::applicationPid());
        QString helper;
        while (!m_stop) {
            if (helper.isEmpty()) {
                for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
                    QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
                    if (!stat.open(QIODevice::ReadOnly))
                        continue;
                    const QByteArray line = stat.readAll();
                    const int close = line.lastIndexOf(')');
                    if (line.contains("(tovane-xlsxwri")
                        && line.mid(close + 2).split(' ').value(1) == parent.toLatin1())
                        helper = entry;
                }
            } else {
                m_peakKB = qMax(m_peakKB, peakResidentKB(helper));
            }
            // Looking for it walks /proc: not too often while the cells are made.
            std::this_thread::sleep_for(std::chrono::milliseconds(helper.isEmpty() ? 20 : 2));
        }
    }

    std::atomic<bool> m_stop { false };
    long m_peakKB = 0;
    std::thread m_thread;
};

QList<VoteOptionSelectInfo> makeVoters(int count)
{
    const qint64 firstVote = QDateTime(QDate(2025, 3, 1), QTime(8, 0)).toMSecsSinceEpoch();
    QList<VoteOptionSelectInfo> voters;
    for (int i = 0; i < count; ++i) {
        VoteOptionSelectInfo voter;
        voter.userId = QStringLiteral("p%1").arg(i, 6, 10, QLatin1Char('0'));
        voter.userName = QStringLiteral("投票人%1").arg(i);
        voter.employeeCode = QStringLiteral("E%1").arg(i);
        voter.subTime = firstVote + qint64(i) * 60000;
        voters << voter;
    }
    return voters;
}

// The direct side: prints milliseconds and its peak KB.
int runDirect(int count, const QString &target)
{
    const QList<VoteOptionSelectInfo> voters = makeVoters(count);
    QElapsedTimer clock;
    clock.start();
    QByteArray folder = QFileInfo(target).absolutePath().toLocal8Bit();
    const QByteArray temporary = (target + QStringLiteral(".part")).toLocal8Bit();
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = folder.data();
    lxw_workbook *workbook = workbook_new_opt(temporary.constData(), &options);
    const QByteArray headers[] = {
        QCoreApplication::translate("VoteOptionDetail", "jobNumber").toUtf8(),
        QCoreApplication::translate("VoteOptionDetail", "userName").toUtf8(),
        QCoreApplication::translate("VoteOptionDetail", "votingTime").toUtf8(),
    };
    lxw_worksheet *sheet = nullptr;
    int sheetNumber = 1;
    lxw_row_t row = 0;
    for (const VoteOptionSelectInfo &voter : voters) {
        if (row == 0 || row > 4999) {
            const QByteArray name = "Sheet" + QByteArray::number(sheetNumber++);
            sheet = workbook_add_worksheet(workbook, name.constData());
            worksheet_set_column(sheet, 2, 2, 16.0, nullptr);
            for (lxw_col_t column = 0; column < 3; ++column)
                worksheet_write_string(sheet, 0, column, headers[column].constData(), nullptr);
            row = 1;
        }
        worksheet_write_string(sheet, row, 0, voter.employeeCode.toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, row, 1, voter.userName.toUtf8().constData(), nullptr);
        const QString time = QDateTime::fromMSecsSinceEpoch(voter.subTime)
                                 .toString(QStringLiteral("yyyy-MM-dd hh:mm"));
        worksheet_write_string(sheet, row, 2, time.toUtf8().constData(), nullptr);
        ++row;
    }
    if (workbook_close(workbook) != LXW_NO_ERROR
        || std::rename(temporary.constData(), target.toLocal8Bit().constData()) != 0)
        return 2;
    std::printf("%lld %ld\n", static_cast<long long>(clock.elapsed()), peakResidentKB());
    return 0;
}

// The window's side: prints milliseconds and the peak KB of it and its helper.
// A smoke run's helper may end between two looks at /proc on a loaded
// machine: there it may go unseen, and only the window's peak is printed.
int runWindow(int count, const QString &target, bool helperMustBeSeen)
{
    QList<VoteOptionSelectInfo> voters = makeVoters(count);
    VoteOptionDetail window;
    VoteOptionItem option;
    option.optionId = QStringLiteral("o1");
    option.selectNum = count;
    window.setOptionInfo(QStringLiteral("v1"), option, false);
    window.setVoteUsers(true, voters, 200);
    voters.clear(); // the window holds them now
    HelperWatch helper;
    QElapsedTimer clock;
    clock.start();
    window.writeExportFile(target);
    const qint64 elapsed = clock.elapsed();
    QStringList notices;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<NoticeWidget *>(widget))
            notices << widget->findChild<QLabel *>()->text();
    if (notices
        != QStringList { QCoreApplication::translate("VoteOptionDetail",
                                                     "exportVotingOptionDetailsComplete") }) {
        std::fprintf(stderr, "bench_vote_export: %s\n", qPrintable(notices.join(", ")));
        return 2;
    }
    const long helperKB = helper.stop();
    if (helperKB <= 0) {
        std::fprintf(stderr, "bench_vote_export: the helper was not seen\n");
        if (helperMustBeSeen)
            return 2;
    }
    std::printf("%lld %ld\n", static_cast<long long>(elapsed),
                peakResidentKB() + qMax(helperKB, 0L));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    const QStringList args = QCoreApplication::arguments();
    if (args.value(1) == QLatin1String("--window"))
        return runWindow(args.value(2).toInt(), args.value(3),
                         args.value(4) != QLatin1String("--smoke"));
    if (args.value(1) == QLatin1String("--direct"))
        return runDirect(args.value(2).toInt(), args.value(3));
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    const int count = smoke ? 6000 : size == BenchMark::Size::Full ? 100000 : 30000;
    const int rounds = smoke ? 1 : 5;
    QTemporaryDir folder;
    const QStringList windowArguments { QStringLiteral("--window"), QString::number(count) };
    const QStringList smokeArgument
        = smoke ? QStringList { QStringLiteral("--smoke") } : QStringList();
    ChildRunMedians medians;
    const bool ran = runBenchRounds(
        rounds,
        [&](int round) {
            const QString target = folder.filePath(QStringLiteral("voters%1.xlsx").arg(round));
            return std::make_pair(
                runBenchChild(QCoreApplication::applicationFilePath(),
                              windowArguments
                                  + QStringList { target + QStringLiteral(".window.xlsx") }
                                  + smokeArgument),
                runBenchChild(QCoreApplication::applicationFilePath(),
                              { QStringLiteral("--direct"), QString::number(count), target }));
        },
        &medians);
    if (!ran) {
        std::fprintf(stderr, "bench_vote_export: a side failed\n");
        return 1;
    }
    const double timeRatio = medians.timeRatio();
    const double memoryRatio = medians.memoryRatio();
    const int sheets = (count + 4998) / 4999;
    std::printf("%d voters (%d sheets), writeExportFile to its notice: %8.0f ms  direct %8.0f ms  "
                "ratio %.2f (limit 1.3)\n",
                count, sheets, medians.ms, medians.baseMs, timeRatio);
    std::printf("%d voters, peak resident memory (with the helper): %8.0f KB  direct %8.0f KB  "
                "ratio %.2f (limit 1.5)\n",
                count, medians.kb, medians.baseKb, memoryRatio);
    const QByteArray voters = QLocale(QLocale::English).toString(count).toLatin1() + " voters";
    // A smoke run's figures mean nothing: they are shown, never held to a mark.
    const auto mark = [smoke](const QByteArray &what, double ratio, double limit) {
        if (smoke)
            BenchMark::figure(what.constData(), ratio);
        else
            BenchMark::ratio(what.constData(), ratio, limit);
    };
    mark("export / libxlsxwriter direct, " + voters + ", time", timeRatio, 1.3);
    mark("export / libxlsxwriter direct, " + voters + ", peak memory", memoryRatio, 1.5);
    BenchMark::peakMemory(("export with its helper, " + voters).constData(), long(medians.kb));
    BenchMark::peakMemory(("libxlsxwriter direct, " + voters).constData(), long(medians.baseKb));
    // Missed marks are figures; only a side that failed fails the run.
    return 0;
}
