// The updater's fetch of a package with its signature check, against a plain
// QNetworkAccessManager download of the same body into a QFile, both from the
// service's stand-in in the same run. Each side runs in a child process of
// its own (the stand-in stays in this one, so its buffers count for neither),
// in rounds that alternate which goes first. Prints the medians of the times,
// their ratio (mark 1.2) and the peak resident memory each side adds while it
// downloads (mark: the fetch at most 32 MiB above the plain download). Plain
// timed program: 64 MiB and five rounds by default, 256 MiB and five rounds
// with --full; --smoke fetches 4 MiB once.
//
// The fetch reads through a 1 MiB reply buffer and streams into the ".part":
// it takes about half the plain download's time, which with Qt's unbounded
// reply buffer holds nearly the whole package in memory. The signature check
// reads the file once more from the page cache; it is a small part of the time.
#include "benchchildrun.h"
#include "benchmark.h"
#include "benchpeakmemory.h"
#include "fakeservice.h"
#include "networkthreadcheck.h"
#include "updatepackagefetch.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

const QString kBenchHost = QStringLiteral("dl.tovane.test");
const QString kBenchPath = QStringLiteral("/bench/package.exe");

// A fresh RSA key: the private half signs, the public half as PEM.
bool makeKey(EVP_PKEY **key, QByteArray *publicPem)
{
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr), EVP_PKEY_CTX_free);
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1
        || EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(), 2048) != 1
        || EVP_PKEY_keygen(context.get(), key) != 1)
        return false;
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_PUBKEY(bio.get(), *key);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    *publicPem = QByteArray(data, int(size));
    return true;
}

QByteArray sign(EVP_PKEY *key, const QByteArray &data)
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    EVP_MD_CTX_free);
    size_t size = 0;
    EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key);
    EVP_DigestSignUpdate(context.get(), data.constData(), size_t(data.size()));
    EVP_DigestSignFinal(context.get(), nullptr, &size);
    QByteArray signature(int(size), '\0');
    EVP_DigestSignFinal(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &size);
    signature.resize(int(size));
    return signature;
}

double plainDownload(const QUrl &url, const QString &target, bool *ok)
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
    *ok = reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double fetched(const QUrl &url, const QString &folder, const QByteArray &key, bool *verified)
{
    const auto start = Clock::now();
    UpdatePackageFetch fetch;
    QEventLoop loop;
    QObject::connect(&fetch, &UpdatePackageFetch::finished, [&](bool ok, const QString &reason) {
        *verified = ok;
        if (!ok)
            std::fprintf(stderr, "refused: %s\n", qPrintable(reason));
        loop.quit();
    });
    fetch.start({ url }, folder, QStringLiteral("package.exe"), key);
    loop.exec();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One side in this child process: "--side plain|fetch <url> <folder> <key file>".
// Prints "<milliseconds> <KiB the peak grew by>"; fails when the work did.
int runSide(const QStringList &args)
{
    const QString side = args.value(0);
    const QUrl url(args.value(1));
    const QString folder = args.value(2);
    QFile keyFile(args.value(3));
    if (!keyFile.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray key = keyFile.readAll();
    resetPeak();
    const long before = peakKib();
    bool ok = false;
    const double ms = side == QLatin1String("plain")
        ? plainDownload(url, folder + QStringLiteral("/plain.exe"), &ok)
        : fetched(url, folder, key, &ok);
    const long grown = peakKib() - before;
    QFile::remove(folder + QStringLiteral("/plain.exe"));
    QFile::remove(folder + QStringLiteral("/package.exe"));
    std::printf("%.3f %ld\n", ms, grown);
    return ok ? 0 : 1;
}

// The benchmark with its application object, which has ended on return.
int run(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--side"))
        return runSide(args.mid(1));
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    const int megabytes = smoke ? 4 : size == BenchMark::Size::Full ? 256 : 64;
    const int rounds = smoke ? 1 : 5;
    QByteArray package(megabytes * 1024 * 1024, '\0');
    for (int i = 0; i < package.size(); i += 4096)
        package[i] = char(i / 4096);

    EVP_PKEY *key = nullptr;
    QByteArray publicPem;
    if (!makeKey(&key, &publicPem))
        return 1;
    FakeService service;
    if (!service.start())
        return 1;
    service.exportProxyEnvironment();
    service.setReply(kBenchHost, kBenchPath, FakeReply().setBody(package));
    service.setReply(kBenchHost, kBenchPath + ".sig", FakeReply().setBody(sign(key, package)));
    EVP_PKEY_free(key);
    package.clear();
    package.squeeze();
    QTemporaryDir folder;
    const QString keyPath = folder.filePath(QStringLiteral("update-key.pem"));
    QFile keyFile(keyPath);
    if (!keyFile.open(QIODevice::WriteOnly) || keyFile.write(publicPem) != publicPem.size())
        return 1;
    keyFile.close();

    const QString url = QStringLiteral("http://") + kBenchHost + kBenchPath;
    const QString program = QCoreApplication::applicationFilePath();
    const auto side = [&](const char *name) {
        return runBenchChild(
            program,
            { QStringLiteral("--side"), QLatin1String(name), url, folder.path(), keyPath });
    };
    ChildRunMedians medians;
    // Ours first in even rounds, the plain download first in odd ones.
    const bool ran = runBenchRounds(
        rounds,
        [&](int round) {
            if (round % 2 == 0) {
                const ChildRun ours = side("fetch");
                return std::make_pair(ours, side("plain"));
            }
            const ChildRun plain = side("plain");
            return std::make_pair(side("fetch"), plain);
        },
        &medians);
    service.stop();
    if (!ran) {
        std::printf("a download failed or was refused\n");
        return 1;
    }

    const long difference = long(medians.kb - medians.baseKb);
    std::printf("%d MiB, median of %d rounds\n", megabytes, rounds);
    std::printf("plain download: %.0f ms, peak +%.0f KiB\n", medians.baseMs, medians.baseKb);
    std::printf("UpdatePackageFetch: %.0f ms, peak +%.0f KiB, verified\n", medians.ms, medians.kb);
    std::printf("ratio %.2f (mark 1.2); peak difference %ld KiB (mark 32768: %s)\n",
                medians.timeRatio(), difference, difference <= 32768 ? "met" : "missed");
    if (!smoke) {
        const QByteArray sized = QByteArray::number(megabytes) + " MiB";
        BenchMark::ratio(("UpdatePackageFetch / plain download, " + sized + ", time").constData(),
                         medians.timeRatio(), 1.2);
        BenchMark::peakMemory(("UpdatePackageFetch, " + sized + ", peak growth").constData(),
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
