// The file-transfer client against a plain QNetworkAccessManager moving the
// same bytes: a type-4 download of a stored object, checked against the
// file's SHA-1 the request gives, against a GET of the same signed URL into a
// file, and type-1 uploads (each storage scheme) against a
// PUT of the same file to an upload the store opened without the centre's
// step, so the store takes both sides' bytes out of the form and keeps them
// alike. Each side's time ends with its network manager put away. The object
// store runs in this process on FakeService's thread; every phase runs in a
// child process of its own, so each one's peak resident memory is its own.
// Rounds alternate which side of a phase goes first. Reports the medians of MiB/s, their ratio to the
// baseline (mark: at least 0.85), peak memory (mark: the client at most
// 32 MiB above the baseline) and the ".cfg" writer's longest queue (at most
// one write waiting, or the run fails).
// Release build figures only: 16 MiB per phase and five rounds by default,
// 256 MiB and five rounds with --full; --smoke moves 8 MiB once; --download
// runs the download phase alone.
//
// The client's storage download reads through a 1 MiB reply buffer, so the
// file waits for the disk instead of piling up in memory; its unbuffered
// writes already kept it near that bound, and at 256 MiB it moves the bytes
// faster than the plain GET, whose unbounded reply held 221 MiB at its peak.
#include "benchmark.h"
#include "benchpeakmemory.h"
#include "benchstats.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "fakeobjectstore.h"
#include "fakeservice.h"
#include "networkthreadcheck.h"
#include "records/messages/httpresponsedata.h"
#include "records/messages/httptransferrequest.h"
#include "settings/cmodifyconfigfile.h"
#include "transfer/chttpfunnew.h"
#include "transfer/resumefilewriter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>
#include <memory>
#include <vector>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// The child's own peak: getrusage's ru_maxrss would keep the high-water mark
// of the parent's memory the child was forked from, which execve carries over.
qint64 peakResidentKiB()
{
    return peakKib();
}

// One phase in this (child) process; prints "ok=", "ms=", "peak=", "queue=".
int runPhase(const QStringList &args)
{
    const QString phase = args.value(0);
    const QUrl proxy(args.value(1));
    const QList<QSslCertificate> ca = QSslCertificate::fromPath(args.value(2));
    const QString target = args.value(3); // URL, object id or file
    const QString local = args.value(4);
    if (ca.isEmpty())
        return 2;
    FakeService::trustCertificate(ca.first());
    FakeService::exportProxyEnvironment(proxy);
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    // The resume file goes through the configuration writer, as in the program.
    AppContext context;
    CPassportLoginServer holder;
    context.setPassportLoginServer(&holder);
    CModifyConfigFile writer;
    context.setModifyConfigFile(&writer);
    CommonFun::setAppContext(&context);

    QEventLoop loop;
    bool ok = false;
    QElapsedTimer clock;
    clock.start();
    // The client's own manager goes with the client, its HTTP thread joined,
    // inside the time; the plain side's manager is put away inside it too.
    auto manager = std::make_unique<QNetworkAccessManager>();
    if (phase == "baseline-get") {
        QFile file(local);
        file.open(QIODevice::WriteOnly);
        QNetworkReply *reply = manager->get(QNetworkRequest(QUrl(target)));
        QObject::connect(reply, &QNetworkReply::readyRead, [&] { file.write(reply->readAll()); });
        QObject::connect(reply, &QNetworkReply::finished, [&] {
            file.write(reply->readAll());
            ok = reply->error() == QNetworkReply::NoError;
            loop.quit();
        });
        loop.exec();
        delete reply;
    } else if (phase == "baseline-put") {
        auto *file = new QFile(local);
        file->open(QIODevice::ReadOnly);
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       "form-data; name=\"file\";filename=\"b.bin\"");
        part.setBodyDevice(file);
        file->setParent(multi);
        multi->append(part);
        QNetworkRequest request { QUrl(target) };
        request.setRawHeader("authorization", args.value(5).toUtf8());
        request.setRawHeader("date", args.value(6).toUtf8());
        QNetworkReply *reply = manager->put(request, multi);
        multi->setParent(reply);
        QObject::connect(reply, &QNetworkReply::finished, [&] {
            ok = reply->error() == QNetworkReply::NoError;
            loop.quit();
        });
        loop.exec();
        delete reply;
    } else {
        HttpTransferRequest request;
        const bool download = phase == "client-download";
        request.setType(download ? 4 : 1);
        request.localPath = local;
        request.fileName = QFileInfo(local).fileName();
        request.objectId = target;
        request.fileSize = QString::number(QFileInfo(local).size());
        // The download is checked against the file's hash, as a caller that
        // knows it asks.
        if (download)
            request.fileSha1 = args.value(5);
        request.transferId = phase;
        auto *client = new CHttpFunNew;
        QObject::connect(client, &CHttpFunNew::signal_httpRequestFinished,
                         [&](const HttpResponseData &data) {
                             ok = data.errorMsg.isEmpty();
                             if (!ok)
                                 out() << "error=" << data.errorMsg << "\n";
                         });
        QObject::connect(client, &QObject::destroyed, &loop, &QEventLoop::quit);
        client->startRequest(request);
        loop.exec();
    }
    manager.reset();
    out() << "ok=" << (ok ? 1 : 0) << "\n"
          << "ms=" << clock.elapsed() << "\n"
          << "peak=" << peakResidentKiB() << "\n"
          << "queue=" << ResumeFileWriter::longestQueue() << "\n";
    out().flush();
    CommonFun::setAppContext(nullptr);
    return ok ? 0 : 1;
}

struct Phase
{
    bool ok = false;
    qint64 ms = 0;
    qint64 peakKiB = 0;
    int queue = 0;
};

Phase runChild(const QStringList &args)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList { "--phase" } + args);
    Phase phase;
    // The parent's event loop serves the store while the child runs.
    while (child.state() != QProcess::NotRunning || !child.waitForFinished(0)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (child.state() == QProcess::NotRunning)
            break;
        child.waitForFinished(20);
    }
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const int eq = line.indexOf('=');
        const QByteArray key = line.left(eq);
        const QByteArray value = line.mid(eq + 1);
        if (key == "ok")
            phase.ok = value == "1";
        else if (key == "ms")
            phase.ms = value.toLongLong();
        else if (key == "peak")
            phase.peakKiB = value.toLongLong();
        else if (key == "queue")
            phase.queue = value.toInt();
        else if (key == "error")
            out() << "  " << line << "\n";
    }
    phase.ok = phase.ok && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    return phase;
}

double mibPerSecond(qint64 bytes, const Phase &phase)
{
    return phase.ms > 0 ? bytes / 1048576.0 / (phase.ms / 1000.0) : 0;
}

// The benchmark with its application object, which has ended on return.
int run(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.value(0) == "--phase")
        return runPhase(args.mid(1));
    const BenchMark::Size benchSize = BenchMark::size(argc, argv);
    const bool smoke = benchSize == BenchMark::Size::Smoke;
    const int megabytes = smoke ? 8 : benchSize == BenchMark::Size::Full ? 256 : 16;
    const qint64 size = qint64(megabytes) * 1048576;
    const int rounds = smoke ? 1 : 5;
    // "--download": the download phase alone (the 256 MiB uploads take long).
    const bool downloadOnly = args.contains(QStringLiteral("--download"));

    QTemporaryDir dir;
    FakeService service;
    if (!dir.isValid() || !service.start()) {
        out() << "bench_file_transfer: cannot start the service\n";
        return 1;
    }
    const QString caPath = dir.filePath("ca.pem");
    service.writeCaCertificate(caPath);
    FakeObjectStore store(dir.filePath("store"), QUrl(getUrlCenterImUploadFile()).host());
    store.install(&service);

    QByteArray bytes(int(size), Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), int(size / 4));
    const QString objectId = store.putObject(bytes);
    const QString sha1
        = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
    // The store hands the object out in pieces as the connection drains, as a
    // storage does: written whole, the stand-in's thread would hold the body
    // and its encrypted copy at once and stall every other connection while it
    // encrypts (a 256 MiB object outlasted the transfers' 20 s step time-out).
    store.setPacing(objectId, FakeReply().setThrottle(256 * 1024, 1));
    const QString source = dir.filePath("source.bin");
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != size)
        return 1;
    file.close();
    bytes.clear();
    bytes.squeeze();
    const QString proxy = service.proxyUrl().toString();

    // One phase's rounds: the medians of each side.
    struct Row
    {
        const char *name;
        const char *mark; // what the MARK line says
        Phase client; // medians; ok when every round was
        Phase baseline;
    };
    const auto median = [](const QList<Phase> &phases) {
        Phase result;
        result.ok = !phases.isEmpty();
        std::vector<double> ms, peak;
        for (const Phase &phase : phases) {
            result.ok = result.ok && phase.ok;
            result.queue = qMax(result.queue, phase.queue);
            ms.push_back(double(phase.ms));
            peak.push_back(double(phase.peakKiB));
        }
        result.ms = qint64(percentile(ms, 0.5));
        result.peakKiB = qint64(percentile(peak, 0.5));
        return result;
    };
    const auto runRounds = [&](Row *row, const std::function<Phase()> &client,
                               const std::function<Phase()> &baseline) {
        QList<Phase> clients, baselines;
        for (int round = 0; round < rounds; ++round) {
            if (round % 2 == 0) {
                clients.append(client());
                baselines.append(baseline());
            } else {
                baselines.append(baseline());
                clients.append(client());
            }
        }
        row->client = median(clients);
        row->baseline = median(baselines);
    };
    QList<Row> rows;

    // Download: the client's type 4 against a GET of a signed URL.
    Row download { "download (type 4)", "CHttpFunNew / plain GET, download (type 4)", {}, {} };
    runRounds(
        &download,
        [&] {
            return runChild(
                { "client-download", proxy, caPath, objectId, dir.filePath("d1"), sha1 });
        },
        [&] {
            return runChild(
                { "baseline-get", proxy, caPath, store.signedUrl(objectId), dir.filePath("d2") });
        });
    rows.append(download);

    // Uploads: type 1 per scheme against a PUT of the same file to the store.
    // Each upload starts beside the same objects: what the last one stored goes.
    const auto dropUploads = [&] {
        for (const QString &id : store.objectIds()) {
            if (id != objectId)
                QFile::remove(store.objectPath(id));
        }
    };
    const auto schemes = downloadOnly
        ? QList<FakeObjectStore::Scheme>()
        : QList<FakeObjectStore::Scheme> { FakeObjectStore::Scheme::Vessa,
                                           FakeObjectStore::Scheme::Other };
    for (const auto scheme : schemes) {
        const bool vessa = scheme == FakeObjectStore::Scheme::Vessa;
        Row upload { vessa ? "upload (type 1, vessa)" : "upload (type 1, other)",
                     vessa ? "CHttpFunNew / plain PUT, upload (type 1, vessa)"
                           : "CHttpFunNew / plain PUT, upload (type 1, other)",
                     {},
                     {} };
        runRounds(
            &upload,
            [&] {
                store.setScheme(scheme);
                const Phase phase = runChild({ "client-upload", proxy, caPath, QString(), source });
                dropUploads();
                return phase;
            },
            [&] {
                // The same upload without the centre's step: the store takes the
                // part out of the form and keeps it, as it does the client's.
                const FakeObjectStore::VessaUpload upload = store.openVessaUpload();
                Phase phase = runChild({ "baseline-put", proxy, caPath, upload.url, source,
                                         upload.authorization, upload.date });
                phase.ok = phase.ok && !store.objectOfRequest(upload.requestId).isEmpty();
                dropUploads();
                return phase;
            });
        rows.append(upload);
    }

    bool pass = true;
    out() << "bench_file_transfer: " << megabytes << " MiB per phase, median of " << rounds
          << " rounds\n";
    for (const Row &row : rows) {
        const double client = mibPerSecond(size, row.client);
        const double baseline = mibPerSecond(size, row.baseline);
        const double ratio = baseline > 0 ? client / baseline : 0;
        const qint64 extraMiB = (row.client.peakKiB - row.baseline.peakKiB) / 1024;
        out() << QString("  %1: client %2 MiB/s, baseline %3 MiB/s, ratio %4 (mark 0.85); peak "
                         "%5 MiB vs %6 MiB (mark: at most 32 MiB more, %7); longest .cfg queue "
                         "%8%9\n")
                     .arg(QLatin1String(row.name))
                     .arg(client, 0, 'f', 1)
                     .arg(baseline, 0, 'f', 1)
                     .arg(ratio, 0, 'f', 2)
                     .arg(row.client.peakKiB / 1024)
                     .arg(row.baseline.peakKiB / 1024)
                     .arg(extraMiB <= 32 ? "met" : "missed")
                     .arg(row.client.queue)
                     .arg(row.client.ok ? "" : " (client failed)");
        out().flush();
        // A missed mark is a figure; a failed transfer or a piled-up writer fails the run.
        pass = pass && row.client.ok && row.baseline.ok && row.client.queue <= 1;
        if (!smoke) {
            const QByteArray sized = ", " + QByteArray::number(megabytes) + " MiB";
            BenchMark::ratio((row.mark + sized + ", MiB/s").constData(), ratio, 0.85,
                             BenchMark::Better::Higher);
            BenchMark::peakMemory(
                (QByteArray("CHttpFunNew, ") + row.name + sized + ", peak").constData(),
                long(row.client.peakKiB));
            BenchMark::peakMemory(
                (QByteArray("plain QNetworkAccessManager, ") + row.name + sized + ", peak")
                    .constData(),
                long(row.baseline.peakKiB));
        }
    }
    out().flush();
    return pass ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    return TestSupport::checkedExitStatus(run(argc, argv));
}
