// The emoji-pack downloader against a plain QNetworkAccessManager: a pack of
// 100 emojis (thumbnails and pictures of about 20 KB, a cover, a background
// and a diagram) fetched through the downloader from the object store of the
// service stand-in, against the same 203 files fetched one after another by
// GETs of the same storage routes into files, in rounds that alternate which
// goes first, each into an empty folder. Reports the medians of both times,
// their ratio (mark 1.2), the peak resident memory each side adds, and what
// the start of the complete pack, which sends nothing, costs per file. A
// third figure fetches the files the plain way with a new manager per file,
// as a transfer with a storage connection of its own for every file would.
// The monitor's uploads are answered. Five rounds by default, eleven with
// --full; --smoke uses a pack of 5 emojis once and checks only that
// everything arrives.
//
// What made the downloader 1.7 to 2.9 times the plain GETs was mostly the
// run itself: the monitor's uploads went unanswered, and each failed one
// read and rewrote the growing failed-upload file (half the downloader's
// time); and the pack folder was deleted between rounds, so every new file
// cost the file system a search for an inode. Of the downloader's own work,
// the local-time text its monitor records ask for several times a step is
// now made once a millisecond. The mark is mostly missed on the loaded
// shared machine (1.2 to 1.8): there the wall time follows the processor
// time spent, and per file the downloader spends about twice the plain
// loop's on the GUI thread: the first step through the session pool (its
// decoration, cookies and queue), the monitor's sample and record, the log
// lines, the picture check that keeps a refusal page from taking a picture's
// place, and the temporary file renamed at the end. Each is asked for by the
// downloader's contract, so meeting 1.2 there would take fewer of them per
// file; the two transfer chains that run side by side (thumbnails and
// pictures) only pay back on an idle machine.
#include "benchmark.h"
#include "benchpeakmemory.h"
#include "benchstats.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "emojipack/emojipacketdownloader.h"
#include "emojipack/emojipacketpaths.h"
#include "fakeobjectstore.h"
#include "fakeservice.h"
#include "networkthreadcheck.h"
#include "records/account/loginuserinfo.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr double kMark = 1.2;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// A small picture padded to the size: the downloader keeps only files that
// read as pictures, and the baseline writes the same bytes.
QByteArray fileBytes(const QString &id, int size)
{
    QImage picture(1, 1, QImage::Format_RGB32);
    picture.fill(QRgb(qHash(id)));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    buffer.close();
    quint32 state = qHash(id) | 1u;
    while (bytes.size() < size) {
        state = state * 1664525u + 1013904223u;
        bytes.append(char(state >> 24));
    }
    return bytes;
}

EmojiPacketDetail makePack(FakeObjectStore *store, int emojiCount, int fileSize)
{
    EmojiPacketDetail pack;
    pack.packetId = QStringLiteral("bench-pack");
    pack.coverId = QStringLiteral("bench-cover");
    pack.coverName = QStringLiteral("cover.png");
    pack.backgroundId = QStringLiteral("bench-bg");
    pack.backgroundName = QStringLiteral("background.png");
    pack.diagramId = QStringLiteral("bench-diagram");
    pack.diagramName = QStringLiteral("diagram.gif");
    QStringList ids { pack.coverId, pack.backgroundId, pack.diagramId };
    for (int i = 0; i < emojiCount; ++i) {
        EmojiDetail emoji;
        emoji.index = i;
        emoji.packetId = pack.packetId;
        emoji.emojiId = QStringLiteral("bench-e%1").arg(i);
        emoji.emojiName = QStringLiteral("e%1.gif").arg(i);
        emoji.thumbnailId = QStringLiteral("bench-t%1").arg(i);
        emoji.thumbnailName = QStringLiteral("t%1.png").arg(i);
        pack.emojis.append(emoji);
        ids << emoji.thumbnailId << emoji.emojiId;
    }
    for (const QString &id : ids)
        store->putObject(id, fileBytes(id, fileSize));
    return pack;
}

// The downloader's whole pack, to its end; -1 when it failed.
qint64 timeDownloader(const EmojiPacketDetail &pack)
{
    QEventLoop loop;
    bool success = false;
    QObject context;
    QObject::connect(EmojiPacketDownloader::instance(),
                     &EmojiPacketDownloader::signal_downloadPackageFinish, &context,
                     [&](const QString &, bool result) {
                         success = result;
                         loop.quit();
                     });
    QElapsedTimer clock;
    clock.start();
    EmojiPacketDownloader::instance()->downloadEmotionPacket(pack, true);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    loop.exec();
    const qint64 elapsed = clock.elapsed();
    return success ? elapsed : -1;
}

QNetworkReply *wait(QNetworkReply *reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    return reply;
}

// The same objects by the same routes, one after another into files: the
// centre's form POST answered with the signed storage URL, then its GET;
// -1 on a failure.
qint64 timeBaseline(const QStringList &ids, const QString &folder, bool freshManager)
{
    std::unique_ptr<QNetworkAccessManager> shared(new QNetworkAccessManager);
    QElapsedTimer clock;
    clock.start();
    for (const QString &id : ids) {
        std::unique_ptr<QNetworkAccessManager> own(freshManager ? new QNetworkAccessManager
                                                                : nullptr);
        QNetworkAccessManager &manager = freshManager ? *own : *shared;
        QNetworkRequest first { QUrl(getUrlCenterImDownloadObject()) };
        first.setHeader(QNetworkRequest::ContentTypeHeader,
                        QStringLiteral("application/x-www-form-urlencoded"));
        first.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                           QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *located = wait(
            manager.post(first, "fileType=temporary&isThumbnail=false&requestId=" + id.toUtf8()));
        const QUrl storage = located->header(QNetworkRequest::LocationHeader).toUrl();
        located->deleteLater();
        QNetworkReply *reply = wait(manager.get(QNetworkRequest(storage)));
        QFile file(folder + QLatin1Char('/') + id);
        const bool ok = reply->error() == QNetworkReply::NoError && file.open(QIODevice::WriteOnly)
            && file.write(reply->readAll()) > 0;
        reply->deleteLater();
        if (!ok)
            return -1;
    }
    return clock.elapsed();
}

// The benchmark with its application object, which has ended on return.
int run(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    const int emojiCount = smoke ? 5 : 100;
    const int rounds = smoke ? 1 : size == BenchMark::Size::Full ? 11 : 5;
    const int fileSize = 20 * 1024;

    QTemporaryDir sandbox;
    qputenv("HOME", sandbox.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", sandbox.filePath(QStringLiteral("data")).toLocal8Bit());
    AppContext context;
    CPassportLoginServer holder;
    context.setPassportLoginServer(&holder);
    LoginUserInfo account;
    account.userId = QStringLiteral("bench");
    context.setLoginUserInfo(&account);
    CommonFun::setAppContext(&context);
    context.setEnvironmentType(2);

    FakeService service;
    if (!service.start()) {
        out() << "FakeService: " << service.errorString() << Qt::endl;
        return 2;
    }
    service.exportProxyEnvironment();
    service.trustCaCertificate();
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    FakeObjectStore store(sandbox.filePath(QStringLiteral("store")),
                          QUrl(getUrlCenterImDownloadObject()).host());
    store.install(&service);
    // The monitor's uploads of the transfers' samples are answered as the
    // service does: unanswered, each would rewrite the failed-upload file.
    for (const QString &beacon : { getUrlPerfSDK(), getUrlCustomSDK(), getUrlHttpSampling() })
        service.setReply(QUrl(beacon).host(), QUrl(beacon).path(), FakeReply());

    EmojiPacketDetail pack = makePack(&store, emojiCount, fileSize);
    QStringList ids { pack.coverId, pack.backgroundId, pack.diagramId };
    for (const EmojiDetail &emoji : pack.emojis)
        ids << emoji.thumbnailId << emoji.emojiId;

    // Every side of every round writes into a folder of its own that nothing
    // was deleted from: files made where many were just deleted cost the file
    // system a search for free inodes, which would land on either side at random.
    std::vector<double> downloaderMs, baselineMs, freshMs, downloaderPeak, baselinePeak;
    const auto measure = [](std::vector<double> *times, std::vector<double> *peaks,
                            const std::function<qint64()> &side) {
        resetPeak();
        const long before = peakKib();
        const qint64 ms = side();
        if (peaks)
            peaks->push_back(double(peakKib() - before));
        times->push_back(double(ms));
        return ms >= 0;
    };
    const auto freshFolder = [&](const QString &name, int round) {
        const QString folder = sandbox.filePath(name + QString::number(round));
        QDir().mkpath(folder);
        return folder;
    };
    bool ok = true;
    for (int round = 0; round < rounds && ok; ++round) {
        EmojiPacketDetail roundPack = pack;
        roundPack.packetId = pack.packetId + QString::number(round);
        for (EmojiDetail &emoji : roundPack.emojis)
            emoji.packetId = roundPack.packetId;
        const auto downloaderSide = [&] {
            return measure(&downloaderMs, &downloaderPeak,
                           [&] { return timeDownloader(roundPack); });
        };
        const auto baselineSide = [&] {
            const QString folder = freshFolder(QStringLiteral("baseline"), round);
            return measure(&baselineMs, &baselinePeak,
                           [&] { return timeBaseline(ids, folder, false); });
        };
        // Alternate which goes first, so neither gains from the other's warm connections.
        ok = round % 2 == 0 ? downloaderSide() && baselineSide()
                            : baselineSide() && downloaderSide();
        const QString folder = freshFolder(QStringLiteral("fresh"), round);
        ok = ok && measure(&freshMs, nullptr, [&] { return timeBaseline(ids, folder, true); });
        pack = roundPack;
    }
    if (!ok) {
        out() << "a download failed" << Qt::endl;
        return 1;
    }

    // The pack is complete now: a start looks every file up and sends nothing.
    service.clearLog();
    QElapsedTimer clock;
    clock.start();
    const int starts = smoke ? 3 : 50;
    int reported = 0;
    QObject watch;
    QObject::connect(EmojiPacketDownloader::instance(),
                     &EmojiPacketDownloader::signal_downloadPackageFinish, &watch,
                     [&](const QString &, bool result) { reported += result ? 1 : 0; });
    for (int i = 0; i < starts; ++i)
        EmojiPacketDownloader::instance()->downloadEmotionPacket(pack, true);
    const double perFileUs = double(clock.nsecsElapsed()) / 1000.0 / starts / ids.size();
    QCoreApplication::processEvents();
    const int requests = service.requestCount();

    const double downloader = percentile(downloaderMs, 0.5);
    const double baseline = percentile(baselineMs, 0.5);
    const double fresh = percentile(freshMs, 0.5);
    const double ratio = baseline > 0 ? downloader / baseline : 0;
    const double freshRatio = baseline > 0 ? fresh / baseline : 0;
    out() << "files: " << ids.size() << " of " << fileSize << " bytes, median of " << rounds
          << " rounds" << Qt::endl;
    out() << "downloader: " << downloader << " ms, peak +" << percentile(downloaderPeak, 0.5)
          << " KiB" << Qt::endl;
    out() << "plain QNetworkAccessManager, one after another: " << baseline << " ms, peak +"
          << percentile(baselinePeak, 0.5) << " KiB" << Qt::endl;
    out() << "the same, a new manager per file: " << fresh << " ms" << Qt::endl;
    out() << "ratio: " << QString::number(ratio, 'f', 2) << " (mark " << kMark << ")" << Qt::endl;
    out() << "complete pack start: " << QString::number(perFileUs, 'f', 2)
          << " us per file, requests " << requests << Qt::endl;
    service.stop();
    if (!smoke) {
        BenchMark::ratio("downloader / plain GETs, pack of 100 emojis (203 files), time", ratio,
                         kMark);
        BenchMark::figure("plain GETs, a manager per file / one manager, 203 files, time",
                          freshRatio);
        BenchMark::peakMemory("downloader, pack of 100 emojis, peak growth",
                              long(percentile(downloaderPeak, 0.5)));
        BenchMark::peakMemory("plain GETs, pack of 100 emojis, peak growth",
                              long(percentile(baselinePeak, 0.5)));
    }
    // A missed mark is a figure; only lost files or requests fail the run.
    return reported == starts && requests == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    return TestSupport::checkedExitStatus(run(argc, argv));
}
