// The updater's fetch of a 256 MiB package with its signature check, against
// a plain QNetworkAccessManager download of the same body into a QFile, both
// from the service's stand-in in the same run. Prints the times, their ratio
// (mark 1.3) and the peak resident memory of each (mark: the fetch at most
// 32 MiB above the plain download). Plain timed program; --smoke fetches 4 MiB
// once.
#include "benchpeakmemory.h"
#include "fakeservice.h"
#include "updatepackagefetch.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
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

double plainDownload(const QString &target)
{
    const auto start = Clock::now();
    QNetworkAccessManager network;
    QFile file(target);
    file.open(QIODevice::WriteOnly);
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl("http://" + kBenchHost + kBenchPath)));
    QObject::connect(reply, &QIODevice::readyRead, [&] { file.write(reply->readAll()); });
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    file.write(reply->readAll());
    file.close();
    reply->deleteLater();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double fetched(const QString &folder, const QByteArray &key, bool *verified)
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
    fetch.start({ QUrl("http://" + kBenchHost + kBenchPath) }, folder,
                QStringLiteral("package.exe"), key);
    loop.exec();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int megabytes = smoke ? 4 : 256;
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
    QTemporaryDir folder;

    resetPeak();
    const long before = peakKib();
    const double plainMs = plainDownload(folder.filePath(QStringLiteral("plain.exe")));
    const long plainPeak = peakKib() - before;
    QFile::remove(folder.filePath(QStringLiteral("plain.exe")));
    resetPeak();
    bool verified = false;
    const double fetchMs = fetched(folder.path(), publicPem, &verified);
    const long fetchPeak = peakKib() - before;
    service.stop();

    std::printf("plain download: %.0f ms, peak +%ld KiB\n", plainMs, plainPeak);
    std::printf("UpdatePackageFetch: %.0f ms, peak +%ld KiB, %s\n", fetchMs, fetchPeak,
                verified ? "verified" : "refused");
    std::printf("ratio %.2f (mark 1.3); peak difference %ld KiB (mark 32768)\n",
                plainMs > 0 ? fetchMs / plainMs : 0.0, fetchPeak - plainPeak);
    return verified ? 0 : 1;
}
