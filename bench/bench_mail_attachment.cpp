// The mail container's attachment download from the object store's stand-in,
// against a plain QNetworkAccessManager download of the same object into a
// QFile in the same run. Each side runs in a child process of its own, which
// makes the container first (its page view is no part of the download) and
// checks the saved file's SHA-1; the stand-in stays in this process, so its
// buffers count for neither side. Rounds alternate which side goes first.
// Prints the medians of the times, their ratio (mark 1.2) and the peak
// resident memory each side adds while it downloads (mark: the container at
// most 16 MiB above the plain download). Plain timed program: 16 MiB and five
// rounds by default, 64 MiB and five rounds with --full; --smoke fetches
// 4 MiB once.
//
// The container reads through a 1 MiB reply buffer: the attachment waits for
// the disk instead of piling up in memory (a 64 MiB download grew the process
// by 52 MiB before, by 4 MiB now), and the reply hands over fewer, larger
// pieces, so it takes about half the time of the plain download, whose reply
// buffer is Qt's unbounded default.
#include "benchchildrun.h"
#include "benchmark.h"
#include "benchpeakmemory.h"
#include "container/ctovanemailcontainer.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "fakeobjectstore.h"
#include "fakeservice.h"
#include "networkthreadcheck.h"
#include "qcefview/ccefmanager.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double plainDownload(const QUrl &url, const QString &target)
{
    const auto start = Clock::now();
    QNetworkAccessManager network;
    QFile file(target);
    file.open(QIODevice::WriteOnly);
    QNetworkReply *reply = network.get(QNetworkRequest(url));
    QObject::connect(reply, &QIODevice::readyRead, [&] { file.write(reply->readAll()); });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    file.write(reply->readAll());
    file.close();
    reply->deleteLater();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double containerDownload(CTovaneMailContainer *container, const QUrl &url, const QString &target)
{
    const auto start = Clock::now();
    container->startDownload(url.toString(), target);
    while (container->runningDownloads() > 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

QByteArray sha1Of(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QByteArray();
    return hash.result().toHex();
}

// One side in this child process:
// "--side plain|container <url> <target> <CA file> <expected SHA-1>".
// Prints "<milliseconds> <KiB the peak grew by>"; fails on wrong bytes.
int runSide(const QStringList &args)
{
    const QString side = args.value(0);
    const QUrl url(args.value(1));
    const QString target = args.value(2);
    const QList<QSslCertificate> ca = QSslCertificate::fromPath(args.value(3));
    if (ca.isEmpty())
        return 2;
    FakeService::trustCertificate(ca.first());
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    AppContext context;
    CommonFun::setAppContext(&context);
    // Made on both sides before the download, so neither pays for its page view.
    auto *container = new CTovaneMailContainer(0);
    QCoreApplication::processEvents();
    resetPeak();
    const long before = peakKib();
    const double ms = side == QLatin1String("plain") ? plainDownload(url, target)
                                                     : containerDownload(container, url, target);
    const long grown = peakKib() - before;
    delete container;
    CommonFun::setAppContext(nullptr);
    const bool complete = sha1Of(target) == args.value(4).toLatin1();
    QFile::remove(target);
    if (!complete) {
        std::fprintf(stderr, "%s: wrong bytes\n", qPrintable(side));
        return 1;
    }
    std::printf("%.3f %ld\n", ms, grown);
    return 0;
}

// The benchmark with its application object, which has ended on return.
int run(int argc, char *argv[])
{
    CCefManager::prepareApplication();
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--side"))
        return runSide(args.mid(1));
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    const int megabytes = smoke ? 4 : size == BenchMark::Size::Full ? 64 : 16;
    const int rounds = smoke ? 1 : 5;
    QByteArray attachment(megabytes * 1024 * 1024, '\0');
    for (int i = 0; i < attachment.size(); i += 4096)
        attachment[i] = char(i / 4096);

    QTemporaryDir folder;
    FakeService service;
    FakeObjectStore store(folder.filePath(QStringLiteral("store")),
                          QStringLiteral("center.tovane.test"));
    if (!service.start())
        return 1;
    store.install(&service);
    service.exportProxyEnvironment();
    const QString caPath = folder.filePath(QStringLiteral("ca.pem"));
    if (!service.writeCaCertificate(caPath))
        return 1;
    const QString objectId = store.putObject(attachment);
    // Handed out in pieces as the connection drains, as a storage does, not
    // written whole into the stand-in's socket at once.
    store.setPacing(objectId, FakeReply().setThrottle(256 * 1024, 1));
    const QString url = store.signedUrl(objectId);
    const QString expected = QString::fromLatin1(
        QCryptographicHash::hash(attachment, QCryptographicHash::Sha1).toHex());
    attachment.clear();
    attachment.squeeze();

    const QString program = QCoreApplication::applicationFilePath();
    const auto side = [&](const char *name) {
        return runBenchChild(program,
                             { QStringLiteral("--side"), QLatin1String(name), url,
                               folder.filePath(QStringLiteral("saved.bin")), caPath, expected });
    };
    ChildRunMedians medians;
    // Ours first in even rounds, the plain download first in odd ones.
    const bool ran = runBenchRounds(
        rounds,
        [&](int round) {
            if (round % 2 == 0) {
                const ChildRun ours = side("container");
                return std::make_pair(ours, side("plain"));
            }
            const ChildRun plain = side("plain");
            return std::make_pair(side("container"), plain);
        },
        &medians);
    service.stop();
    if (!ran) {
        std::printf("a download failed or saved wrong bytes\n");
        return 1;
    }

    const long difference = long(medians.kb - medians.baseKb);
    std::printf("%d MiB, median of %d rounds\n", megabytes, rounds);
    std::printf("plain download: %.0f ms, peak +%.0f KiB, complete\n", medians.baseMs,
                medians.baseKb);
    std::printf("CTovaneMailContainer: %.0f ms, peak +%.0f KiB, complete\n", medians.ms,
                medians.kb);
    std::printf("ratio %.2f (mark 1.2); peak difference %ld KiB (mark 16384: %s)\n",
                medians.timeRatio(), difference, difference <= 16384 ? "met" : "missed");
    if (!smoke) {
        const QByteArray sized = QByteArray::number(megabytes) + " MiB";
        BenchMark::ratio(("CTovaneMailContainer / plain download, " + sized + ", time").constData(),
                         medians.timeRatio(), 1.2);
        BenchMark::peakMemory(("CTovaneMailContainer, " + sized + ", peak growth").constData(),
                              long(medians.kb));
        BenchMark::peakMemory(("plain download, " + sized + ", peak growth").constData(),
                              long(medians.baseKb));
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    return TestSupport::checkedExitStatus(run(argc, argv));
}
