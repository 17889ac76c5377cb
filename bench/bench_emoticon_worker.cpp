// The emoticon worker's add and pack import against the plain work they are
// made of, measured in the same run: an add of generated pictures until its
// end message against hashing (MD5, 4096-byte chunks) and copying the same
// files on one thread; an import of a pack against plain QuaZip extraction of
// the same entries. Also the time to the first batch of 24 and the GUI
// thread's longest stall during the add (a probe timer's worst lateness).
// Ours and the plain work alternate round by round; marks: 2 for both ratios.
// The default run takes 500 pictures of about 24 KB in 5 rounds, --full the
// same in 15 rounds; --smoke 30 pictures once. It fails only when a job does
// not add every picture.
//
// The import misses its mark (2.8 to 3.6 in Release): for every entry it also
// hashes the bytes for the stored name, checks the picture's declared size and
// that it decodes under its suffix, and rewrites the group file, which plain
// extraction does not; what remains is that work itself.
#include "benchalternating.h"
#include "benchmark.h"
#include "benchtiming.h"
#include "custom/cimagethread.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <cstdio>

namespace {

constexpr int kHashChunk = 4096;
constexpr int kProbeIntervalMs = 5;

// A small PNG followed by filler, about 24 KB, different for every seed.
QByteArray generatedPicture(int seed)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(QRgb(0xff000000u | (quint32(seed) * 2654435761u >> 8))));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    QRandomGenerator random { quint32(seed) };
    QByteArray filler(24 * 1024, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32 *>(filler.data()), filler.size() / 4);
    return bytes + filler;
}

struct AddRun
{
    double totalMs = 0;
    double firstBatchMs = 0;
    double worstStallMs = 0;
    int added = 0;
};

// One job on a fresh group folder, until its end message.
AddRun runJob(const QString &groupFolder, const std::function<void(CImageThread *)> &start)
{
    auto *worker = new CImageThread;
    worker->setParam(QStringLiteral("bench"), groupFolder + QStringLiteral("/UserDefine.xml"),
                     groupFolder, 0, {});
    AddRun run;
    QElapsedTimer clock;
    QEventLoop loop;
    QObject::connect(worker, &CImageThread::signal_addEmoticon, &loop,
                     [&](const QString &, const QList<GIFEMOTICON> &batch) {
                         if (run.firstBatchMs == 0)
                             run.firstBatchMs = clock.nsecsElapsed() / 1e6;
                         run.added += batch.size();
                     });
    QObject::connect(worker, &CImageThread::signal_addEmoFinished, &loop, [&] {
        run.totalMs = clock.nsecsElapsed() / 1e6;
        loop.quit();
    });
    QTimer probe;
    QElapsedTimer sinceTick;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, &loop, [&] {
        run.worstStallMs = qMax(run.worstStallMs, sinceTick.nsecsElapsed() / 1e6 - kProbeIntervalMs);
        sinceTick.restart();
    });
    clock.start();
    sinceTick.start();
    probe.start(kProbeIntervalMs);
    start(worker);
    loop.exec();
    return run;
}

void hashAndCopy(const QStringList &files, const QString &folder)
{
    QDir().mkpath(folder);
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QCryptographicHash hash(QCryptographicHash::Md5);
        while (!file.atEnd())
            hash.addData(file.read(kHashChunk));
        const QString name = QString::fromLatin1(hash.result().toHex().toUpper());
        QFile::copy(path, folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}

void plainExtract(const QString &zipPath, const QString &folder)
{
    QDir().mkpath(folder);
    QuaZip zip(zipPath);
    zip.open(QuaZip::mdUnzip);
    QuaZipFile entry(&zip);
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        entry.open(QIODevice::ReadOnly);
        const QByteArray bytes = entry.readAll();
        entry.close();
        QFile out(folder + QLatin1Char('/') + entry.getActualFileName());
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    const int count = smoke ? 30 : 500;
    const int rounds = smoke ? 1 : size == BenchMark::Size::Full ? 15 : 5;
    QTemporaryDir dir;
    QStringList files;
    {
        QuaZip zip(dir.filePath(QStringLiteral("pack.zip")));
        zip.open(QuaZip::mdCreate);
        for (int i = 0; i < count; ++i) {
            const QByteArray bytes = generatedPicture(i);
            const QString path = dir.filePath(QStringLiteral("src/p%1.png").arg(i));
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            files.append(path);
            QuaZipFile entry(&zip);
            entry.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("p%1.png").arg(i)));
            entry.write(bytes);
            entry.close();
        }
        zip.close();
    }

    int round = 0;
    std::vector<double> firstBatch;
    std::vector<double> stalls;
    bool complete = true;
    const AlternatingTimes add = alternateMs(
        rounds, [&] { ++round; },
        [&] {
            const AddRun run = runJob(dir.filePath(QStringLiteral("add%1").arg(round)),
                                      [&](CImageThread *worker) { worker->addEmo(files); });
            firstBatch.push_back(run.firstBatchMs);
            stalls.push_back(run.worstStallMs);
            complete &= run.added == count;
        },
        [&] { hashAndCopy(files, dir.filePath(QStringLiteral("copy%1").arg(round))); });
    const AlternatingTimes import = alternateMs(
        rounds, [&] { ++round; },
        [&] {
            const QString folder = dir.filePath(QStringLiteral("import%1").arg(round));
            const AddRun run = runJob(folder, [&](CImageThread *worker) {
                worker->importEmo(dir.filePath(QStringLiteral("pack.zip")),
                                  folder + QLatin1Char('/'));
            });
            complete &= run.added == count;
        },
        [&] {
            plainExtract(dir.filePath(QStringLiteral("pack.zip")),
                         dir.filePath(QStringLiteral("extract%1").arg(round)));
        });

    std::printf("pictures: %d, %d rounds\n", count, rounds);
    reportRatio("add until its end message vs hash and copy", add.oursMedian(), add.baselineMedian());
    reportRatio("pack import vs plain QuaZip extraction", import.oursMedian(), import.baselineMedian());
    std::printf("first batch of 24 after %.2f ms (median)\n", percentile(firstBatch, 0.5));
    std::printf("GUI thread's longest stall during the add: %.2f ms (worst of %d runs)\n",
                *std::max_element(stalls.begin(), stalls.end()), rounds);
    if (!smoke) {
        BenchMark::ratio("add / hash and copy, 500 pictures, time", add.ratio(), 2.0);
        BenchMark::ratio("pack import / QuaZip extraction, 500 pictures, time", import.ratio(),
                         2.0);
    }
    if (!complete) {
        std::printf("bench_emoticon_worker: a job did not add every picture\n");
        return 1;
    }
    return 0;
}
