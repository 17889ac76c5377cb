// The mail container's attachment download of 64 MiB from the object store's
// stand-in, against a plain QNetworkAccessManager download of the same object
// into a QFile in the same run. Prints the times, their ratio (mark 1.2) and
// the peak resident memory of each (mark: the container at most 16 MiB above
// the plain download). Plain timed program; --smoke fetches 4 MiB once.
#include "benchpeakmemory.h"
#include "container/ctovanemailcontainer.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "fakeobjectstore.h"
#include "fakeservice.h"
#include "qcefview/ccefmanager.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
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

} // namespace

int main(int argc, char *argv[])
{
    CCefManager::prepareApplication();
    QApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int megabytes = smoke ? 4 : 64;
    QByteArray attachment(megabytes * 1024 * 1024, '\0');
    for (int i = 0; i < attachment.size(); i += 4096)
        attachment[i] = char(i / 4096);

    AppContext context;
    CommonFun::setAppContext(&context);
    QTemporaryDir folder;
    FakeService service;
    FakeObjectStore store(folder.filePath(QStringLiteral("store")), QStringLiteral("center.tovane.test"));
    if (!service.start())
        return 1;
    store.install(&service);
    service.exportProxyEnvironment();
    service.trustCaCertificate();
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    const QString objectId = store.putObject(attachment);
    const QUrl url(store.signedUrl(objectId));
    const QByteArray expected = QCryptographicHash::hash(attachment, QCryptographicHash::Sha1).toHex();
    attachment.clear();
    attachment.squeeze();

    // Made before either phase: its page view is not part of the download.
    auto *container = new CTovaneMailContainer(0);
    resetPeak();
    const long before = peakKib();
    const QString plainPath = folder.filePath(QStringLiteral("plain.bin"));
    const double plainMs = plainDownload(url, plainPath);
    const long plainPeak = peakKib() - before;
    const bool plainOk = sha1Of(plainPath) == expected;
    QFile::remove(plainPath);
    resetPeak();
    const QString savedPath = folder.filePath(QStringLiteral("saved.bin"));
    const double containerMs = containerDownload(container, url, savedPath);
    const long containerPeak = peakKib() - before;
    const bool savedOk = sha1Of(savedPath) == expected;
    delete container;
    service.stop();
    CommonFun::setAppContext(nullptr);

    std::printf("plain download: %.0f ms, peak +%ld KiB, %s\n", plainMs, plainPeak,
                plainOk ? "complete" : "wrong bytes");
    std::printf("CTovaneMailContainer: %.0f ms, peak +%ld KiB, %s\n", containerMs, containerPeak,
                savedOk ? "complete" : "wrong bytes");
    std::printf("ratio %.2f (mark 1.2); peak difference %ld KiB (mark 16384)\n",
                plainMs > 0 ? containerMs / plainMs : 0.0, containerPeak - plainPeak);
    return plainOk && savedOk ? 0 : 1;
}
