// The updater program against the service's stand-in, with a key pair made
// for the test: a good package is fetched to ".part", verified and named, and
// the installer stand-in records it; every refusal leaves no package, no
// ".part" and no installer behind and says why; bad argument counts exit 2.
#include "core/timeoutscale.h"
#include "fakereply.h"
#include "fakeservice.h"
#include "gzipbody.h"
#include "rsasupport/opensslkeys.h"
#include "testenvironment.h"
#include "testmain.h"
#include "updatepackagefetch.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>

namespace {

const QString kPackageHost = QStringLiteral("dl.tovane.test");
const QString kPath = QStringLiteral("/pkg/TovaneIM-5.45.0.0.exe");
const QString kName = QStringLiteral("TovaneIM-5.45.0.0.exe");

QString packageAddress(const QString &path = kPath)
{
    return QStringLiteral("http://") + kPackageHost + path;
}

QList<QJsonObject> readRecords(const QString &path)
{
    QList<QJsonObject> records;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return records;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty())
            records << QJsonDocument::fromJson(line).object();
    }
    return records;
}

struct Run
{
    int exitCode = -1;
    QList<QJsonObject> netpatch;
    QList<QJsonObject> setup;
    QString updates;
    QString reason() const
    {
        for (const QJsonObject &step : netpatch) {
            if (step.value("step").toString() == QLatin1String("refused"))
                return step.value("reason").toString();
        }
        return QString();
    }
    QStringList files() const { return QDir(updates).entryList(QDir::Files); }
};

} // namespace

class TestNetPatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void goodPackage();
    void refusals_data();
    void refusals();
    void redirectFollowed();
    void boundsAndRedirects_data();
    void boundsAndRedirects();
    void compressedPackagesComeAsStored_data();
    void compressedPackagesComeAsStored();
    void secondAddressAfterTheFirstFails();
    void olderPackageKeptUntilTheNewOneVerifies();
    void wrongArgumentCount();

private:
    Run run(const QStringList &arguments, const QString &keyPath);
    void servePackage(const QByteArray &package, const QString &path = kPath);

    FakeService m_service;
    TestKeyPair m_keys;
    TestKeyPair m_otherKeys;
    QString m_caseDir;
    QByteArray m_package;
};

void TestNetPatch::initTestCase()
{
    QVERIFY(m_service.start());
    m_service.exportProxyEnvironment();
    // Only this process trusts the service's CA: the updater runs keep failing
    // on its certificates.
    m_service.trustCaCertificate();
    const QString keys = TestSupport::makeCaseDir(QStringLiteral("keys"));
    QString error;
    m_keys = OpenSslKeys::makeRsaPair(keys, QStringLiteral("update"), 2048, &error);
    QVERIFY2(!m_keys.publicPath.isEmpty(), qPrintable(error));
    m_otherKeys = OpenSslKeys::makeRsaPair(keys, QStringLiteral("other"), 2048, &error);
    QVERIFY2(!m_otherKeys.publicPath.isEmpty(), qPrintable(error));
    for (int i = 0; i < 300000; ++i)
        m_package.append(char(i * 7 % 251));
}

void TestNetPatch::init()
{
    m_service.clearReplies();
    m_service.clearLog();
    m_caseDir = TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentTestFunction()) + "-"
                                         + QString::fromLatin1(QTest::currentDataTag()));
}

void TestNetPatch::cleanupTestCase()
{
    m_service.stop();
}

void TestNetPatch::servePackage(const QByteArray &package, const QString &path)
{
    QByteArray signature;
    QString error;
    QVERIFY2(OpenSslKeys::sign(m_keys.privatePath, package, &signature, &error), qPrintable(error));
    m_service.setReply(kPackageHost, path, FakeReply().setBody(package));
    m_service.setReply(kPackageHost, path + ".sig", FakeReply().setBody(signature));
}

Run TestNetPatch::run(const QStringList &arguments, const QString &keyPath)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", m_caseDir + "/data");
    environment.insert("TOVANE_STANDIN_RECORD", m_caseDir);
    environment.insert("TOVANE_TIMEOUT_SCALE", "0.02");
    if (keyPath.isEmpty())
        environment.remove("TOVANE_UPDATE_KEY");
    else
        environment.insert("TOVANE_UPDATE_KEY", keyPath);
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationDirPath() + "/NetPatch.exe", arguments);
    Run result;
    if (!process.waitForFinished(60000)) {
        qWarning("NetPatch did not end");
        process.kill();
        process.waitForFinished();
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.netpatch = readRecords(m_caseDir + "/NetPatch.jsonl");
    result.updates = m_caseDir + "/data/TovaneIM/updates";
    // The installer runs detached: wait for its record.
    if (result.exitCode == 0)
        QTest::qWaitFor([&] { return QFile::exists(m_caseDir + "/tovane-setup.jsonl"); }, 10000);
    result.setup = readRecords(m_caseDir + "/tovane-setup.jsonl");
    return result;
}

void TestNetPatch::goodPackage()
{
    servePackage(m_package);
    const Run result = run({ packageAddress(), "https://www.tovane.test/update", kName, "SIT" },
                           m_keys.publicPath);
    QCOMPARE(result.exitCode, 0);
    QStringList steps;
    for (const QJsonObject &step : result.netpatch)
        steps << step.value("step").toString();
    QCOMPARE(steps, (QStringList { "arguments", "fetched", "verified", "installer started" }));
    QCOMPARE(result.files(), QStringList { kName });
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
        | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFileInfo(result.updates).permissions() & others, QFile::Permissions());
    QCOMPARE(result.setup.size(), 1);
    const QJsonObject installer = result.setup.at(0);
    QCOMPARE(installer.value("args").toArray().at(0).toString(), result.updates + "/" + kName);
    QCOMPARE(installer.value("args").toArray().at(1).toString(), QStringLiteral("SIT"));
    QCOMPARE(installer.value("size").toDouble(), double(m_package.size()));
    QCOMPARE(installer.value("sha256").toString(),
             QString::fromLatin1(
                 QCryptographicHash::hash(m_package, QCryptographicHash::Sha256).toHex()));
}

void TestNetPatch::refusals_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason"); // a part of the refusal's reason

    const QStringList plain { packageAddress(), "", kName, "PRD" };
    QTest::newRow("no key") << "no key" << plain << "no update key";
    QTest::newRow("wrong signature") << "other key" << plain << "does not match";
    QTest::newRow("another file's signature") << "other file" << plain << "does not match";
    QTest::newRow("no signature") << "no sig" << plain << "signature: ";
    QTest::newRow("404") << "404" << plain << "package: ";
    QTest::newRow("500") << "500" << plain << "package: ";
    QTest::newRow("cut") << "cut" << plain << "package: ";
    QTest::newRow("declared length above the body") << "long" << plain << "package: ";
    QTest::newRow("stall") << "stall" << plain << "no data for too long";
    QTest::newRow("untrusted certificate")
        << "none" << QStringList { "https://" + kPackageHost + kPath, "", kName, "PRD" }
        << "package: ";
    QTest::newRow("redirect to file:") << "redirect file" << plain << "package: ";
    QTest::newRow("file: address")
        << "none" << QStringList { "file:///etc/hosts", "", kName, "PRD" } << "not http or https";
    QTest::newRow("ftp: address") << "none"
                                  << QStringList { "ftp://" + kPackageHost + kPath, "", kName,
                                                   "PRD" }
                                  << "not http or https";
    QTest::newRow("file: page") << "none"
                                << QStringList { packageAddress(), "file:///etc/hosts", kName,
                                                 "PRD" }
                                << "not http or https";
    QTest::newRow("name ../x") << "none" << QStringList { packageAddress(), "", "../x", "PRD" }
                               << "plain file name";
    QTest::newRow("name a/b") << "none" << QStringList { packageAddress(), "", "a/b", "PRD" }
                              << "plain file name";
    QTest::newRow("empty name") << "none" << QStringList { packageAddress(), "", "", "PRD" }
                                << "plain file name";
    QTest::newRow("unknown environment")
        << "none" << QStringList { packageAddress(), "", kName, "DEV" } << "unknown environment";
}

void TestNetPatch::refusals()
{
    QFETCH(QString, failure);
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);
    QString key = m_keys.publicPath;
    servePackage(m_package);
    if (failure == QLatin1String("no key")) {
        key.clear();
    } else if (failure == QLatin1String("other key")) {
        key = m_otherKeys.publicPath;
    } else if (failure == QLatin1String("other file")) {
        QByteArray other = m_package;
        other[1000] = char(other[1000] ^ 1);
        m_service.setReply(kPackageHost, kPath, FakeReply().setBody(other));
    } else if (failure == QLatin1String("no sig")) {
        m_service.removeReply(kPackageHost, kPath + ".sig");
        m_service.setReply(kPackageHost, kPath + ".sig", FakeReply().setStatus(404));
    } else if (failure == QLatin1String("404") || failure == QLatin1String("500")) {
        m_service.setReply(kPackageHost, kPath,
                           FakeReply().setStatus(failure.toInt()).setBody("no"));
    } else if (failure == QLatin1String("cut")) {
        FakeReply cut = FakeReply().setBody(m_package);
        cut.cutAfter = 1000;
        m_service.setReply(kPackageHost, kPath, cut);
    } else if (failure == QLatin1String("long")) {
        FakeReply longer = FakeReply().setBody(m_package);
        longer.declaredLength = m_package.size() + 10;
        longer.cutAfter = m_package.size();
        m_service.setReply(kPackageHost, kPath, longer);
    } else if (failure == QLatin1String("stall")) {
        FakeReply stall = FakeReply().setBody(m_package);
        stall.stallAfter = 1000;
        m_service.setReply(kPackageHost, kPath, stall);
    } else if (failure == QLatin1String("redirect file")) {
        m_service.setReply(kPackageHost, kPath,
                           FakeReply().setStatus(302).addHeader("Location", "file:///etc/hosts"));
    }
    const Run result = run(arguments, key);
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.reason().contains(reason), qPrintable(result.reason()));
    QCOMPARE(result.files(), QStringList());
    QVERIFY(result.setup.isEmpty());
    QVERIFY(!QFile::exists(m_caseDir + "/tovane-setup.jsonl"));
}

void TestNetPatch::redirectFollowed()
{
    servePackage(m_package, "/mirror/TovaneIM-5.45.0.0.exe");
    m_service.setReply(kPackageHost, kPath,
                       FakeReply().setStatus(302).addHeader(
                           "Location", packageAddress("/mirror/TovaneIM-5.45.0.0.exe").toLatin1()));
    // The signature is fetched beside the address asked for.
    QByteArray signature;
    QString error;
    QVERIFY(OpenSslKeys::sign(m_keys.privatePath, m_package, &signature, &error));
    m_service.setReply(kPackageHost, kPath + ".sig", FakeReply().setBody(signature));
    const Run result = run({ packageAddress(), "", kName, "PRD" }, m_keys.publicPath);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.files(), QStringList { kName });
}

// The fetch itself, with a small package bound: a package without a length
// stops at the bound and one announced beyond it is refused (either would fill
// the disk); a redirect leads only to the host asked for or a service host,
// never from https to http, and a loop is named as one.
void TestNetPatch::boundsAndRedirects_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<FakeReply>("answer"); // of kPath
    QTest::addColumn<int>("hops"); // else kPath, "/hop/1", ... redirect on to the mirror
    QTest::addColumn<QString>("reason"); // empty: verified

    const QByteArray mirror = "http://" + kPackageHost.toLatin1() + "/mirror/TovaneIM-5.45.0.0.exe";
    FakeReply chunked = FakeReply().setBody(m_package).setThrottle(16 * 1024, 1);
    chunked.chunked = true;
    QTest::newRow("chunked, within the bound") << "http" << chunked << 0 << "";
    FakeReply endless = chunked;
    endless.stallAfter = 250 * 1024; // never ends
    QTest::newRow("chunked without end, past the bound")
        << "http" << endless << 0 << "package: the package is larger than 204800 bytes";
    // Every data chunk that was sent is whole, but the last chunk never comes.
    FakeReply cutChunked = chunked;
    cutChunked.cutAfter = 100 * 1024;
    QTest::newRow("chunked, cut before its last chunk")
        << "http" << cutChunked << 0 << "package: transfer failed: Connection closed (status 200)";
    FakeReply announced = FakeReply().setBody(m_package);
    announced.declaredLength = 300 * 1024 * 1024;
    announced.stallAfter = 100 * 1024;
    QTest::newRow("announced beyond the bound")
        << "http" << announced << 0 << "package: the package is larger than 204800 bytes";
    QTest::newRow("redirect loop")
        << "http" << FakeReply().setStatus(302).addHeader("Location", packageAddress().toLatin1())
        << 0 << "package: a redirect loop";
    QTest::newRow("ten redirects") << "http" << FakeReply() << 9 << "";
    QTest::newRow("eleven redirects")
        << "http" << FakeReply() << 10 << "package: more than 10 redirects";
    QTest::newRow("redirect to another host")
        << "http"
        << FakeReply().setStatus(302).addHeader("Location",
                                                "http://elsewhere.test/TovaneIM-5.45.0.0.exe")
        << 0 << "package: a redirect to another host";
    QTest::newRow("redirect to a service host")
        << "http"
        << FakeReply().setStatus(302).addHeader(
               "Location", "http://imcenter.prd.tovane.test/pkg/TovaneIM-5.45.0.0.exe")
        << 0 << "";
    QTest::newRow("redirect on the host asked for")
        << "https" << FakeReply().setStatus(302).addHeader("Location", "https" + mirror.mid(4)) << 0
        << "";
    QTest::newRow("redirect from https to http")
        << "https" << FakeReply().setStatus(302).addHeader("Location", mirror) << 0
        << "package: a redirect from https to http";
    // An answer that is not the package is never written, and its page ends
    // within its bound and its time, however it comes: without end, or a
    // byte every three quarters of the stall limit.
    FakeReply endlessPage
        = FakeReply().setStatus(404).setRepeatedBody(QByteArray(4096, 'p'), Q_INT64_C(1) << 40);
    endlessPage.chunked = true;
    FakeReply tricklingPage = endlessPage;
    tricklingPage.setThrottle(1, TimeoutScale::scaled(UpdatePackageFetch::kStallMs) * 3 / 4);
    QTest::newRow("404 with a page without end")
        << "http" << endlessPage << 0 << "package: an answer's page longer than 65536 bytes";
    QTest::newRow("404 with a page trickling")
        << "http" << tricklingPage << 0 << "package: an answer's page not over in time";
    QTest::newRow("redirect with a page without end")
        << "http" << FakeReply(endlessPage).setStatus(302).addHeader("Location", mirror) << 0
        << "package: an answer's page longer than 65536 bytes";
    QTest::newRow("redirect with a page trickling")
        << "http" << FakeReply(tricklingPage).setStatus(302).addHeader("Location", mirror) << 0
        << "package: an answer's page not over in time";
}

void TestNetPatch::boundsAndRedirects()
{
    QFETCH(QString, scheme);
    QFETCH(FakeReply, answer);
    QFETCH(int, hops);
    QFETCH(QString, reason);
    servePackage(m_package);
    servePackage(m_package, "/mirror/TovaneIM-5.45.0.0.exe");
    m_service.setReply("imcenter.prd.tovane.test", kPath, FakeReply().setBody(m_package));
    m_service.setReply(kPackageHost, kPath, answer);
    for (int hop = 0; hop <= hops && hops > 0; ++hop) {
        const QString next = hop < hops ? QStringLiteral("/hop/%1").arg(hop + 1)
                                        : QStringLiteral("/mirror/TovaneIM-5.45.0.0.exe");
        m_service.setReply(
            kPackageHost, hop == 0 ? kPath : QStringLiteral("/hop/%1").arg(hop),
            FakeReply().setStatus(302).addHeader("Location", packageAddress(next).toLatin1()));
    }
    QFile key(m_keys.publicPath);
    QVERIFY(key.open(QIODevice::ReadOnly));
    const QString folder = m_caseDir + "/updates";
    QVERIFY(QDir().mkpath(folder));

    UpdatePackageFetch fetch;
    fetch.setMaxPackageBytes(200 * 1024 + (reason.isEmpty() ? 200 * 1024 : 0));
    QSignalSpy finished(&fetch, &UpdatePackageFetch::finished);
    fetch.start({ QUrl(scheme + "://" + kPackageHost + kPath) }, folder, kName, key.readAll());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, TimeoutScale::scaled(120000));
    QCOMPARE(finished.at(0).at(1).toString(), reason);
    QCOMPARE(finished.at(0).at(0).toBool(), reason.isEmpty());
    QCOMPARE(QDir(folder).entryList(QDir::Files),
             reason.isEmpty() ? QStringList { kName } : QStringList());
    if (reason.isEmpty()) {
        QFile package(fetch.packagePath());
        QVERIFY(package.open(QIODevice::ReadOnly));
        QCOMPARE(package.readAll(), m_package);
    }
    if (reason.contains(QLatin1String("page"))) {
        // Of a page without end, the service sent little before the fetch went.
        QTRY_VERIFY(m_service.requests(kPackageHost, kPath).value(0).clientAborted);
        const qint64 sent = m_service.requests(kPackageHost, kPath).value(0).bodyBytesSent;
        QVERIFY2(sent < 4 * 1024 * 1024, qPrintable(QString::number(sent)));
    }
}

// A package is fetched as it is stored and signed, never inflated: a body
// marked compressed, a few kilobytes that inflate to 64 MiB, is taken as its
// bytes, within a bound 300 times smaller than it would inflate to.
void TestNetPatch::compressedPackagesComeAsStored_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::newRow("gzip") << QByteArray("gzip");
    QTest::newRow("deflate") << QByteArray("deflate");
}

void TestNetPatch::compressedPackagesComeAsStored()
{
    QFETCH(QByteArray, encoding);
    const QByteArray stored = GzipBody::make("MZ", '\0', 64 * 1024 * 1024);
    QVERIFY(!stored.isEmpty() && stored.size() < 200 * 1024);
    servePackage(stored);
    m_service.setReply(kPackageHost, kPath,
                       FakeReply().setBody(stored).addHeader("Content-Encoding", encoding));
    QFile key(m_keys.publicPath);
    QVERIFY(key.open(QIODevice::ReadOnly));
    const QString folder = m_caseDir + "/updates";
    QVERIFY(QDir().mkpath(folder));

    UpdatePackageFetch fetch;
    fetch.setMaxPackageBytes(200 * 1024);
    QSignalSpy fetched(&fetch, &UpdatePackageFetch::fetched);
    QSignalSpy finished(&fetch, &UpdatePackageFetch::finished);
    fetch.start({ QUrl(packageAddress()) }, folder, kName, key.readAll());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, TimeoutScale::scaled(120000));
    QCOMPARE(finished.at(0).at(1).toString(), QString());
    QCOMPARE(fetched.size(), 1);
    QCOMPARE(fetched.at(0).at(1).toLongLong(), qint64(stored.size()));
    QFile package(fetch.packagePath());
    QVERIFY(package.open(QIODevice::ReadOnly));
    QCOMPARE(package.readAll(), stored);
    for (const FakeRequest &request : m_service.requests(kPackageHost))
        QCOMPARE(request.header("Accept-Encoding"), QByteArray("identity"));
}

void TestNetPatch::secondAddressAfterTheFirstFails()
{
    servePackage(m_package, "/second/TovaneIM-5.45.0.0.exe");
    m_service.setReply(kPackageHost, kPath, FakeReply().setStatus(404));
    const Run result
        = run({ packageAddress(), packageAddress("/second/TovaneIM-5.45.0.0.exe"), kName, "PRE" },
              m_keys.publicPath);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.files(), QStringList { kName });
    QCOMPARE(m_service.requests(kPackageHost, kPath).size(), 1);
    QCOMPARE(m_service.requests(kPackageHost, "/second/TovaneIM-5.45.0.0.exe").size(), 1);
}

void TestNetPatch::olderPackageKeptUntilTheNewOneVerifies()
{
    const QString updates = m_caseDir + "/data/TovaneIM/updates";
    QVERIFY(QDir().mkpath(updates));
    QFile older(updates + "/" + kName);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("older package");
    older.close();
    // A new package with a wrong signature leaves the older one.
    servePackage(m_package);
    QCOMPARE(run({ packageAddress(), "", kName, "PRD" }, m_otherKeys.publicPath).exitCode, 1);
    QFile kept(updates + "/" + kName);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("older package"));
    kept.close();
    // A verified one replaces it.
    QFile::remove(m_caseDir + "/NetPatch.jsonl");
    QCOMPARE(run({ packageAddress(), "", kName, "PRD" }, m_keys.publicPath).exitCode, 0);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), m_package);
}

void TestNetPatch::wrongArgumentCount()
{
    QCOMPARE(run({ packageAddress(), "", kName }, m_keys.publicPath).exitCode, 2);
    QCOMPARE(run({ packageAddress(), "", kName, "PRD", "extra" }, m_keys.publicPath).exitCode, 2);
    QCOMPARE(m_service.requests(kPackageHost).size(), 0);
}

TOVANE_TEST_MAIN(TestNetPatch, QCoreApplication)
#include "tst_netpatch.moc"
