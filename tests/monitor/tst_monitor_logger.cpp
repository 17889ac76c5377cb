// The monitor logger against the service stand-in: when batches go out, what
// their bodies hold, the send queue and the failed-upload file, and the
// uploader's single result.
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/timeoutscale.h"
#include "fakeservice.h"
#include "gzipbody.h"
#include "monitor/cmonitorlogger.h"
#include "monitor/httpmonitorlog.h"
#include "monitor/servicenetwork.h"

#include "testmain.h"

// Generous waits: under a full parallel run with the sanitizers, a TLS tunnel
// through the stand-in can take seconds. They end as soon as the condition holds.
#define WAIT_COMPARE(actual, expected) QTRY_COMPARE_WITH_TIMEOUT(actual, expected, 30000)
// Both macros keep the event loop running while they poll, which the asynchronous uploads need to
// make progress. The first argument is evaluated again on each try, so it must not have side
// effects.
#define WAIT_VERIFY(condition) QTRY_VERIFY_WITH_TIMEOUT(condition, 30000)

#include <QCryptographicHash>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>

namespace {

// Written to the settings in initTestCase, from where the logger's signs get it. The tests use it
// to compute the signs they expect.
const QString kLoggerSalt = QStringLiteral("Lg4Salt77");

QString md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// The fake service keys its replies and its request log by host and path, so the tests split the
// program's endpoint addresses with this function and the next.
QString hostOf(const QString &url)
{
    return QUrl(url).host();
}

QString pathOf(const QString &url)
{
    return QUrl(url).path();
}

// The default address is only text inside the record. Nothing in these tests connects to it.
HttpMonitorRecord sample(const QString &status,
                         const QString &url = QStringLiteral("https://h.test/api"))
{
    HttpMonitorRecord record;
    record.url = url;
    record.statusCode = status;
    return record;
}

// The decoded value of one form part of a posted body.
QString formPart(const QByteArray &body, const QByteArray &name)
{
    // Works for bodies whose values are percent-encoded: an "&" inside a value arrives as "%26",
    // so a plain one can only separate parts.
    for (const QByteArray &part : body.split('&')) {
        // The "=" belongs to the comparison, so that a name does not match a longer one that
        // begins with it.
        if (part.startsWith(name + '='))
            return QUrl::fromPercentEncoding(part.mid(name.size() + 1));
    }
    // Tells a part that is absent from one that is present but empty, which several tests expect.
    return QStringLiteral("<missing>");
}

// The empty text needs its own case, because splitting it would give one empty line instead of
// none. "a#@#b" gives 2.
int lineCount(const QString &decoded)
{
    return decoded.isEmpty() ? 0 : decoded.split(QStringLiteral("#@#")).size();
}

// One element of the failed-upload file with its attributes as plain text. async is therefore "1"
// and not a bool.
struct FileItem
{
    QString sign;
    QString body;
    QString url;
    QString async;
};

// A file that is absent, unreadable or malformed gives an empty list, just like a file without
// items. A test that needs to know the difference has to look at the file itself.
QList<FileItem> readFailFile(const QString &path)
{
    QList<FileItem> items;
    QFile file(path);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return items;
    for (QDomElement e = document.documentElement().firstChildElement(QStringLiteral("MonitorLog"));
         !e.isNull(); e = e.nextSiblingElement(QStringLiteral("MonitorLog")))
        items.append({ e.attribute("sign"), e.attribute("logData"), e.attribute("url"),
                       e.attribute("Async") });
    return items;
}

void writeFailFile(const QString &path, const QList<FileItem> &items)
{
    // QFile does not create directories, and the logger may not have written its file yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("MonitorLogs"));
    document.appendChild(root);
    for (const FileItem &item : items) {
        QDomElement e = document.createElement(QStringLiteral("MonitorLog"));
        e.setAttribute("sign", item.sign);
        e.setAttribute("logData", item.body);
        e.setAttribute("url", item.url);
        e.setAttribute("Async", item.async);
        root.appendChild(e);
    }
    QFile file(path);
    // QVERIFY in a helper marks the test as failed but returns only from the helper. The calling
    // test runs on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(document.toByteArray(4));
}

// The sign is a short label chosen by the test and not a digest. It identifies the upload and
// decides its place in the queue, so free labels let the tests set the order.
UploadItem item(const QString &url, const QString &sign, const QString &text)
{
    return UploadItem { url, QStringLiteral("data=") + text + QStringLiteral("&sign=") + sign, true,
                        sign };
}

} // namespace

// The service, the context and the settings last for the whole run. init and cleanup run around
// each test and each data row, so every one of them starts with a new logger, default replies, an
// empty request log and no failed-upload file.
class TestMonitorLogger : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void performanceBatchAtThirty();
    void failedSample_data();
    void failedSample();
    void customBatchReachingThirty();
    void emptiedBatchStartsAt69();
    void disabledLogger();
    void mobileNumbersMaskedAndSent_data();
    void mobileNumbersMaskedAndSent();
    void batchCap();
    void redactedSample();

    void queueSendsInSignOrder();
    void samePendingSignSentOnce();
    void failureStoredOnce();
    void successResendsStoredItems();
    void threeFailedResendsDropItem();
    void fullFileUnchanged();
    void invalidFileReplaced_data();
    void invalidFileReplaced();
    void synchronousFailureLeavesNoTrace();

    void uploaderStatus_data();
    void uploaderStatus();
    void synchronousUploadToClosedPort();
    void stalledReplyReportsOnce_data();
    void stalledReplyReportsOnce();
    void endlessAnswerIsCut();

private:
    QString perfHost() const { return hostOf(getUrlPerfSDK()); }
    QList<FakeRequest> perfRequests()
    {
        return m_service.requests(perfHost(), pathOf(getUrlPerfSDK()));
    }
    QList<FakeRequest> customRequests()
    {
        return m_service.requests(hostOf(getUrlCustomSDK()), pathOf(getUrlCustomSDK()));
    }
    // An upload stays in the list while its request is on the way, so an empty list means that
    // nothing is waiting and nothing is in flight.
    bool queueIdle() const { return m_logger->pendingUploads().isEmpty(); }

    FakeService m_service;
    AppContext m_context;
    // Owned by the test: created in init and deleted in cleanup.
    CMonitorLogger *m_logger = nullptr;
};

void TestMonitorLogger::initTestCase()
{
    CommonFun::setAppContext(&m_context);
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    // The uploads go to the program's own endpoint addresses. The proxy setting leads them to the
    // fake service, and its CA certificate must be accepted for the TLS tunnels to open. Both have
    // to be in place before the first request below.
    m_service.exportProxyEnvironment();
    m_service.trustCaCertificate();
    const QString ini = CommonFun::getNewIMInfoIniPath();
    QVERIFY(QDir().mkpath(QFileInfo(ini).absolutePath()));
    // The temporary QSettings is destroyed at the end of this statement, which writes the value
    // out, so the check that follows already reads it from the file. If the salt were not taken
    // over, every comparison of signs would fail with a misleading message.
    QSettings(ini, QSettings::IniFormat)
        .setValue(QStringLiteral("serviceKeys/monitorSalt"), kLoggerSalt);
    QCOMPARE(CommonFun::getMonitorSalt(), kLoggerSalt);

    // The stand-in makes a host's certificate at its first tunnel, which can
    // take seconds under a loaded sanitizer run: do it before any time-out runs.
    QScopedPointer<QNetworkAccessManager> manager(ServiceNetwork::newManager(nullptr));
    for (const QString &url : { getUrlPerfSDK(), getUrlCustomSDK(), getUrlCrashSDK(),
                                getUrlBusinessErrorSDK4Json(), getUrlHttpSampling() }) {
        QScopedPointer<QNetworkReply> reply(manager->get(QNetworkRequest(QUrl(url))));
        // Only the end of the request matters, not its status, as the replies are not set until
        // init.
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 120000);
    }
    m_service.clearLog();
}

void TestMonitorLogger::init()
{
    // Replies set by the test before, such as a 500 or a gated one, must go before the defaults
    // are set.
    m_service.clearReplies();
    m_service.clearLog();
    for (const QString &url : { getUrlPerfSDK(), getUrlCustomSDK(), getUrlCrashSDK(),
                                getUrlBusinessErrorSDK4Json(), getUrlHttpSampling() })
        m_service.setReply(hostOf(url), pathOf(url), FakeReply().setBody("GIF89a"));
    m_logger = new CMonitorLogger;
    // The path comes from the logger, so the file can be removed only after it is created. That is
    // early enough, because stored items are read at the first successful upload. A file left
    // behind would cause resends that the next test does not expect.
    QFile::remove(m_logger->failFilePath());
}

void TestMonitorLogger::cleanup()
{
    // Let uploads still on their way end before the logger goes.
    WAIT_VERIFY(queueIdle());
    delete m_logger;
    m_logger = nullptr;
}

void TestMonitorLogger::performanceBatchAtThirty()
{
    for (int i = 0; i < 29; ++i)
        m_logger->addHttpSample(sample(QStringLiteral("200")));
    QCOMPARE(m_logger->perfCount(), 29);
    QVERIFY(queueIdle());

    // The thirtieth sample empties the batch within the call, so the counts can be compared at
    // once. Only the request has to be waited for.
    m_logger->addHttpSample(sample(QStringLiteral("200")));
    QCOMPARE(m_logger->perfCount(), 0);
    QCOMPARE(m_logger->perfBatch().http.size(), 0);
    WAIT_COMPARE(perfRequests().size(), 1);
    const FakeRequest request = perfRequests().constFirst();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QVERIFY(!request.hasHeader("Cookie"));
    QCOMPARE(lineCount(formPart(request.body, "http_data")), 30);
    // The sign covers the (empty) run part only.
    QCOMPARE(formPart(request.body, "sign"), md5Hex(kLoggerSalt.toLatin1()));
    WAIT_VERIFY(queueIdle());
    // Samples with status 200 leave nothing in the custom batch.
    QVERIFY(customRequests().isEmpty());
}

void TestMonitorLogger::failedSample_data()
{
    QTest::addColumn<int>("before");
    // A failing sample sends both batches at once, whatever their size. If it also fills the
    // performance batch (29 + 1 = 30), only that batch goes out and no custom record is made for
    // the sample.
    QTest::addColumn<int>("customUploads");
    QTest::newRow("fifth sample fails") << 4 << 1;
    QTest::newRow("thirtieth sample fails") << 29 << 0;
}

void TestMonitorLogger::failedSample()
{
    QFETCH(int, before);
    QFETCH(int, customUploads);
    for (int i = 0; i < before; ++i)
        m_logger->addHttpSample(sample(QStringLiteral("200")));
    // Set before the failing sample, since the custom record takes the user id as its KE field.
    m_logger->setUserId(QStringLiteral("alice"));
    m_logger->addHttpSample(sample(QStringLiteral("500")));

    WAIT_COMPARE(perfRequests().size(), 1);
    // The queue must be empty before the custom uploads are counted. Otherwise the expected 0
    // could be met just because a request had not arrived yet.
    WAIT_VERIFY(queueIdle());
    QCOMPARE(customRequests().size(), customUploads);
    QCOMPARE(lineCount(formPart(perfRequests().constFirst().body, "http_data")), before + 1);
    QVERIFY(m_logger->customBatch().records.isEmpty());
    if (customUploads) {
        const QString custom = formPart(customRequests().constFirst().body, "custom_data");
        QCOMPARE(lineCount(custom), 1);
        // A custom line is id, category, kind and fields, joined by "|". The fields are joined by
        // "#$#", each as name, value and type. The search starts behind the id, which the test
        // does not fix.
        QVERIFY(custom.contains(QLatin1String("|biz|HttpCustom|KE:alice:S#$#Url:")));
        QVERIFY(custom.contains(QLatin1String("StatusCode:500:S")));
        // The custom upload goes first; the queue sends one at a time.
        QVERIFY(customRequests().constFirst().index < perfRequests().constFirst().index);
    }
}

void TestMonitorLogger::customBatchReachingThirty()
{
    // With 29 records waiting, the failing sample adds the thirtieth and so triggers the upload at
    // the limit. The failure itself then uploads the custom batch again, now empty, and after it
    // the performance batch: two custom requests and one for performance.
    for (int i = 0; i < 29; ++i) {
        MonitorRecord record;
        record.id = QString::number(i);
        record.category = QStringLiteral("biz");
        record.kind = QStringLiteral("DBCheck");
        m_logger->addCustomLog(record);
    }
    QVERIFY(queueIdle());
    m_logger->addHttpSample(sample(QStringLiteral("404")));

    WAIT_COMPARE(customRequests().size(), 2);
    WAIT_COMPARE(perfRequests().size(), 1);
    QCOMPARE(lineCount(formPart(customRequests().at(0).body, "custom_data")), 30);
    // Uploaded once more while empty: its data part is empty, its sign the salt's.
    QCOMPARE(formPart(customRequests().at(1).body, "custom_data"), QString());
    QCOMPARE(formPart(customRequests().at(1).body, "sign"), md5Hex(kLoggerSalt.toLatin1()));
}

void TestMonitorLogger::emptiedBatchStartsAt69()
{
    // A sample whose line adds 19931 bytes: below the limit in the first batch
    // of a run, at it once a batch has been emptied (69 + 19931 = 20000).
    HttpMonitorRecord big = sample(QStringLiteral("200"));
    // An "a" stays one byte when encoded, so the filler adds exactly its own length. Its size is
    // the target minus the size of the line with an empty errorText. The check below confirms that
    // the record takes the text over unchanged.
    big.errorText = QString(19931 - MonitorBodies::encodedLineSize(big.toLine()), QLatin1Char('a'));
    QCOMPARE(MonitorBodies::encodedLineSize(big.toLine()), 19931);

    // A first batch counts from 0, so 19931 stays below 20000, and one sample is far from the
    // limit of thirty. Nothing may be sent yet.
    m_logger->addHttpSample(big);
    QCOMPARE(m_logger->perfBatch().encodedSize, 19931);
    QCOMPARE(m_logger->perfCount(), 1);
    QVERIFY(queueIdle());

    m_logger->uploadPerfData(true);
    QCOMPARE(m_logger->perfBatch().encodedSize, CMonitorLogger::kEmptiedBatchSize);
    WAIT_VERIFY(queueIdle());

    // The same sample that stayed in the batch before now sends it. The request must hold this one
    // line, which shows that the size and not the count was the cause.
    m_logger->addHttpSample(big);
    QCOMPARE(m_logger->perfCount(), 0);
    WAIT_COMPARE(perfRequests().size(), 2);
    QCOMPARE(lineCount(formPart(perfRequests().at(1).body, "http_data")), 1);
}

void TestMonitorLogger::disabledLogger()
{
    // While the logger is off, records are dropped on arrival and not collected for later, so
    // nothing is left to send if it is switched on again.
    m_logger->setEnabled(false);
    BusinessErrorRecord error;
    error.errorCode = QStringLiteral("lumex-x-1");
    m_logger->addBusinessError(error);
    m_logger->addHttpSample(sample(QStringLiteral("500")));
    QVERIFY(m_logger->businessErrorBatch().records.isEmpty());
    QVERIFY(m_logger->perfBatch().http.isEmpty());
    QVERIFY(queueIdle());

    // The last flush still uploads an empty performance batch, synchronously.
    m_logger->flushAll();
    // Compared without waiting, because the flush returns only when its request has been answered.
    // An asynchronous upload would show 0 requests here.
    QCOMPARE(perfRequests().size(), 1);
    QCOMPARE(formPart(perfRequests().constFirst().body, "run_data"), QString());
    QCOMPARE(formPart(perfRequests().constFirst().body, "http_data"), QString());
    // The empty business error batch is not posted, in contrast to the performance one.
    QCOMPARE(
        m_service
            .requests(hostOf(getUrlBusinessErrorSDK4Json()), pathOf(getUrlBusinessErrorSDK4Json()))
            .size(),
        0);
}

void TestMonitorLogger::mobileNumbersMaskedAndSent_data()
{
    QTest::addColumn<QString>("userId");
    QTest::addColumn<QString>("url");
    QTest::newRow("number in a url") << "alice"
                                     << "https://h.test/a?phone=13812345678";
    // This number reaches the body through the user id alone, once in the system data and once in
    // the KE field of the custom record.
    QTest::newRow("user id of that shape") << "13912345678"
                                           << "https://h.test/a";
}

void TestMonitorLogger::mobileNumbersMaskedAndSent()
{
    QFETCH(QString, userId);
    QFETCH(QString, url);
    m_logger->setUserId(userId);
    m_logger->addHttpSample(sample(QStringLiteral("500"), url));
    WAIT_COMPARE(customRequests().size(), 1);
    WAIT_VERIFY(queueIdle());
    QVERIFY(m_logger->customBatch().records.isEmpty());

    // A second failure shows that the number does not hold back later custom uploads: the batch
    // was emptied and goes out again.
    m_logger->addHttpSample(sample(QStringLiteral("502"), url));
    WAIT_COMPARE(customRequests().size(), 2);
    for (const FakeRequest &request : customRequests()) {
        // Percent-encoding leaves digits as they are, so a search in the raw body finds a number
        // in any of its parts.
        QVERIFY(!request.body.contains("13812345678"));
        QVERIFY(!request.body.contains("13912345678"));
        QVERIFY(formPart(request.body, "custom_data").contains(QStringLiteral("***********")));
    }
}

void TestMonitorLogger::batchCap()
{
    // A record the masking cannot see (a control character before the digits,
    // which turns into "%13" only in the body) holds custom uploads back.
    MonitorRecord held;
    // The line holds only nine digits, so there is nothing to mask. In the body the control
    // character becomes "%13", and with the digits after it this reads 13123456789, eleven digits
    // in the shape of a mobile number. The upload is then held back.
    held.id = QString(QChar(0x13)) + QStringLiteral("123456789");
    held.category = QStringLiteral("biz");
    held.kind = QStringLiteral("k");
    m_logger->addCustomLog(held);
    MonitorRecord plain;
    plain.id = QStringLiteral("t");
    plain.category = QStringLiteral("biz");
    plain.kind = QStringLiteral("k");
    // Starts at 1 because the held record already takes one place. After the loop the batch is
    // exactly full.
    for (int i = 1; i < CMonitorLogger::kBatchCap; ++i)
        m_logger->addCustomLog(plain);
    QCOMPARE(m_logger->customBatch().records.size(), CMonitorLogger::kBatchCap);
    QVERIFY(queueIdle());

    // The next record pushes the oldest out; the batch can go again.
    m_logger->addCustomLog(plain);
    QVERIFY(m_logger->customBatch().records.isEmpty());
    WAIT_COMPARE(customRequests().size(), 1);
    const QString custom = formPart(customRequests().constFirst().body, "custom_data");
    // One record more than the cap was added and one was dropped. The missing control character
    // shows that it was the oldest, and that the plain records were all sent.
    QCOMPARE(lineCount(custom), CMonitorLogger::kBatchCap);
    QVERIFY(!custom.contains(QChar(0x13)));
}

void TestMonitorLogger::redactedSample()
{
    HttpMonitorRecord failed
        = sample(QStringLiteral("500"), QStringLiteral("https://h.test/login?user=a&password=pw1"));
    // One value that must be hidden is in the address and one is in the request body, so both
    // places are covered. The account beside them has to stay readable.
    failed.requestBody = QStringLiteral("account=a&smsCode=4711");
    m_logger->addHttpSample(failed);
    WAIT_COMPARE(perfRequests().size(), 1);
    WAIT_COMPARE(customRequests().size(), 1);
    // The sample goes into both batches, so both bodies are searched.
    const QByteArray all = perfRequests().constFirst().body + customRequests().constFirst().body;
    QVERIFY(!all.contains("pw1"));
    QVERIFY(!all.contains("4711"));
    // formPart undoes one round of encoding, and the field value still has its own, hence "%3D",
    // "%26" and "%2A". Three stars replace the four digits, so the mask does not give away the
    // length.
    QVERIFY(formPart(customRequests().constFirst().body, "custom_data")
                .contains(QStringLiteral("RequestBody:account%3Da%26smsCode%3D%2A%2A%2A:S")));
}

void TestMonitorLogger::queueSendsInSignOrder()
{
    // A gated reply holds each request until it is released, which makes the order visible and
    // keeps the later items waiting in the queue.
    m_service.setReply(perfHost(), pathOf(getUrlPerfSDK()), FakeReply().setGated());
    // The first item finds an empty queue and is sent at once, so it stays first although its sign
    // sorts last. The other two wait and go out by sign: "aa" before "bb".
    m_logger->submitUpload(item(getUrlPerfSDK(), QStringLiteral("cc"), QStringLiteral("1")));
    m_logger->submitUpload(item(getUrlPerfSDK(), QStringLiteral("bb"), QStringLiteral("2")));
    m_logger->submitUpload(item(getUrlPerfSDK(), QStringLiteral("aa"), QStringLiteral("3")));
    WAIT_COMPARE(m_service.gateHeld(), 1);
    QCOMPARE(perfRequests().size(), 1);
    // The request held at the gate still counts as pending, hence 3 and not 2.
    QCOMPARE(m_logger->pendingUploads().size(), 3);

    QCOMPARE(m_service.releaseGate(), 1);
    WAIT_COMPARE(m_service.gateHeld(), 1);
    QCOMPARE(m_service.releaseGate(), 1);
    WAIT_COMPARE(m_service.gateHeld(), 1);
    QCOMPARE(m_service.releaseGate(), 1);
    WAIT_VERIFY(queueIdle());
    QStringList signs;
    for (const FakeRequest &request : perfRequests())
        signs.append(formPart(request.body, "sign"));
    QCOMPARE(signs, (QStringList { "cc", "aa", "bb" }));
}

void TestMonitorLogger::samePendingSignSentOnce()
{
    m_service.setReply(perfHost(), pathOf(getUrlPerfSDK()), FakeReply().setGated());
    // This item occupies the queue, so the first "bb" is still waiting when the second one
    // arrives. The second is then dropped, as an upload with its sign is already pending.
    m_logger->submitUpload(item(getUrlPerfSDK(), QStringLiteral("aa"), QStringLiteral("1")));
    m_logger->submitUpload(item(getUrlPerfSDK(), QStringLiteral("bb"), QStringLiteral("2")));
    m_logger->submitUpload(item(getUrlPerfSDK(), QStringLiteral("bb"), QStringLiteral("2")));
    QCOMPARE(m_logger->pendingUploads().size(), 2);
    WAIT_COMPARE(m_service.gateHeld(), 1);
    m_service.releaseGate();
    WAIT_COMPARE(m_service.gateHeld(), 1);
    m_service.releaseGate();
    WAIT_VERIFY(queueIdle());
    QCOMPARE(perfRequests().size(), 2);
}

void TestMonitorLogger::failureStoredOnce()
{
    m_service.setReply(perfHost(), pathOf(getUrlPerfSDK()), FakeReply().setStatus(500));
    const UploadItem failing = item(getUrlPerfSDK(), QStringLiteral("ab12"), QStringLiteral("x"));
    m_logger->submitUpload(failing);
    WAIT_VERIFY(queueIdle());
    QList<FileItem> stored = readFailFile(m_logger->failFilePath());
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.at(0).sign, failing.sign);
    // The body contains "&", which XML has to escape in an attribute. It must come back unchanged,
    // because it is sent again under the same sign.
    QCOMPARE(stored.at(0).body, failing.body);
    QCOMPARE(stored.at(0).url, failing.url);
    QCOMPARE(stored.at(0).async, QStringLiteral("1"));

    // A second failure of the same upload adds no second element.
    m_logger->submitUpload(failing);
    // Sent again although the sign is the same: only a pending upload blocks its double, and the
    // first one is finished. The request log was not cleared, so the total is 2.
    WAIT_COMPARE(perfRequests().size(), 2);
    WAIT_VERIFY(queueIdle());
    QCOMPARE(readFailFile(m_logger->failFilePath()).size(), 1);
    QCOMPARE(m_logger->failedUploads().size(), 1);
    // Line ends are "\n".
    QFile file(m_logger->failFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains('\r'));
}

void TestMonitorLogger::successResendsStoredItems()
{
    // Same host but another path, so that resends can be counted apart from the new uploads.
    const QString storeUrl
        = QStringLiteral("https://") + perfHost() + QStringLiteral("/stored.gif");
    m_service.setReply(perfHost(), QStringLiteral("/stored.gif"), FakeReply());
    // Written in the order "bb", "aa". The resends below must arrive as "aa", "bb", so the order
    // comes from the signs and not from the file.
    writeFailFile(m_logger->failFilePath(),
                  { { "bb", "stored=2&sign=bb", storeUrl, "1" },
                    { "aa", "stored=1&sign=aa", storeUrl, "1" } });

    m_logger->submitUpload(item(getUrlPerfSDK(), QStringLiteral("ff"), QStringLiteral("new")));
    // The file was read at the first success; an element added later is not.
    WAIT_COMPARE(
        m_logger->failedUploads().size() + m_service.requests(perfHost(), "/stored.gif").size(), 2);
    QList<FileItem> later = readFailFile(m_logger->failFilePath());
    // "a0" sorts before "aa" and "bb", so if it were picked up it would be among the next to go
    // out. It must stay in the file instead.
    later.append({ "a0", "stored=0&sign=a0", storeUrl, "1" });
    writeFailFile(m_logger->failFilePath(), later);

    WAIT_COMPARE(m_service.requests(perfHost(), "/stored.gif").size(), 2);
    WAIT_VERIFY(m_logger->failedUploads().isEmpty());
    const QList<FakeRequest> resent = m_service.requests(perfHost(), "/stored.gif");
    QCOMPARE(resent.at(0).body, QByteArray("stored=1&sign=aa"));
    QCOMPARE(resent.at(1).body, QByteArray("stored=2&sign=bb"));
    // The two items that were sent are gone and "a0" is still there. Sent items must therefore be
    // taken out of the file as it is now; writing back the list read earlier would lose the new
    // element.
    const QList<FileItem> left = readFailFile(m_logger->failFilePath());
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.at(0).sign, QStringLiteral("a0"));
}

void TestMonitorLogger::threeFailedResendsDropItem()
{
    const QString storeUrl
        = QStringLiteral("https://") + perfHost() + QStringLiteral("/stored.gif");
    m_service.setReply(perfHost(), QStringLiteral("/stored.gif"), FakeReply().setStatus(500));
    writeFailFile(m_logger->failFilePath(), { { "aa", "stored=1&sign=aa", storeUrl, "1" } });

    // Each round posts a new upload that succeeds, and that success triggers one more try of the
    // stored item, which gets a 500. The new uploads have signs of their own ("f1", "f2", "f3") so
    // that the rounds stay separate.
    for (int round = 1; round <= 3; ++round) {
        m_logger->submitUpload(
            item(getUrlPerfSDK(), QStringLiteral("f%1").arg(round), QString::number(round)));
        WAIT_COMPARE(m_service.requests(perfHost(), "/stored.gif").size(), round);
        WAIT_VERIFY(m_service.requests(perfHost(), "/stored.gif").constLast().isFinished());
        WAIT_VERIFY(queueIdle());
        // After rounds 1 and 2 the item must still be in the list and in the file. After round 3
        // it must be gone from both. The waits are needed because the logger handles the answer
        // only after the service has finished it.
        WAIT_COMPARE(m_logger->failedUploads().isEmpty(), round == 3);
        WAIT_COMPARE(readFailFile(m_logger->failFilePath()).isEmpty(), round == 3);
    }
}

void TestMonitorLogger::fullFileUnchanged()
{
    QList<FileItem> full;
    for (int i = 0; i < CMonitorLogger::kFailFileLimit; ++i)
        full.append({ QStringLiteral("s%1").arg(i), "b", "https://x.test/", "1" });
    writeFailFile(m_logger->failFilePath(), full);
    QFile file(m_logger->failFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    m_service.setReply(perfHost(), pathOf(getUrlPerfSDK()), FakeReply().setStatus(500));
    m_logger->submitUpload(item(getUrlPerfSDK(), QStringLiteral("zz"), QStringLiteral("1")));
    WAIT_VERIFY(queueIdle());
    // The new failure is kept in memory even though the file takes no more. The items in the file
    // are not counted here, because they are read only after a successful upload, and there was
    // none.
    QCOMPARE(m_logger->failedUploads().size(), 1);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Comparing bytes, not parsed items, also rules out that an old element was swapped for the
    // new one or that the file was written again in another layout.
    QCOMPARE(file.readAll(), before);
}

void TestMonitorLogger::invalidFileReplaced_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("cut short") << QByteArray("<MonitorLogs><MonitorLog sign=");
    // Too deep for the DOM parser: replaced, not a stack overflow.
    QTest::newRow("nested 60,000 deep")
        << "<MonitorLogs>" + QByteArray("<MonitorLog>").repeated(60000)
            + QByteArray("</MonitorLog>").repeated(60000) + "</MonitorLogs>";
}

void TestMonitorLogger::invalidFileReplaced()
{
    QFETCH(QByteArray, content);
    const QString path = m_logger->failFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    // A failing upload makes the logger store an item, and for that it has to deal with the broken
    // file. The result must be a valid document with the new item alone.
    m_service.setReply(perfHost(), pathOf(getUrlPerfSDK()), FakeReply().setStatus(500));
    m_logger->submitUpload(item(getUrlPerfSDK(), QStringLiteral("zz"), QStringLiteral("1")));
    WAIT_VERIFY(queueIdle());
    const QList<FileItem> stored = readFailFile(path);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.at(0).sign, QStringLiteral("zz"));
}

void TestMonitorLogger::synchronousFailureLeavesNoTrace()
{
    m_service.setReply(perfHost(), pathOf(getUrlPerfSDK()), FakeReply().setStatus(500));
    UploadItem sync = item(getUrlPerfSDK(), QStringLiteral("aa"), QStringLiteral("1"));
    sync.async = false;
    m_logger->submitUpload(sync);
    // Synchronous: the request has been answered when the call returns.
    QCOMPARE(perfRequests().size(), 1);
    QVERIFY(queueIdle());
    QVERIFY(m_logger->failedUploads().isEmpty());
    // readFailFile would return an empty list for an empty document too, so the test asks for the
    // file itself. A synchronous upload is not kept for a later try.
    QVERIFY(!QFile::exists(m_logger->failFilePath()));
}

void TestMonitorLogger::uploaderStatus_data()
{
    QTest::addColumn<int>("status");
    // Success means status 200 in these rows. A 204 is a failure although it is a 2xx status, and
    // a 302 is reported as it is instead of being followed.
    QTest::addColumn<bool>("success");
    QTest::addColumn<QByteArray>("encoding"); // of the body; empty: none
    QTest::newRow("200") << 200 << true << QByteArray();
    QTest::newRow("204") << 204 << false << QByteArray();
    QTest::newRow("302") << 302 << false << QByteArray();
    QTest::newRow("500") << 500 << false << QByteArray();
    // The body is asked for as stored, so a small one that would inflate far
    // past anything worth holding is taken as its few kilobytes.
    QTest::newRow("200, gzip inflating to 64 MiB") << 200 << true << QByteArray("gzip");
}

void TestMonitorLogger::uploaderStatus()
{
    QFETCH(int, status);
    QFETCH(bool, success);
    QFETCH(QByteArray, encoding);
    FakeReply reply = FakeReply().setStatus(status).setBody("any body");
    if (status == 302)
        reply.addHeader("Location", "/elsewhere");
    if (!encoding.isEmpty()) {
        const QByteArray bomb = GzipBody::make("GIF89a", '\0', 64 * 1024 * 1024);
        // Checks the test data: the body has to be small as sent, or the row would show nothing
        // about inflating.
        QVERIFY(!bomb.isEmpty() && bomb.size() < 1024 * 1024);
        reply.setBody(bomb).addHeader("Content-Encoding", encoding);
    }
    m_service.setReply(perfHost(), pathOf(getUrlPerfSDK()), reply);
    // The object deletes itself after its report, so the caller must not delete it. The QPointer
    // turns null when that happens, which the test waits for below.
    QPointer<HttpMonitorLog> upload = new HttpMonitorLog;
    QSignalSpy spy(upload.data(), &HttpMonitorLog::signal_uploadFinished);
    upload->upload(getUrlPerfSDK(), QStringLiteral("a=中"), QStringLiteral("s1"), true);
    WAIT_COMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), success);
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("s1"));
    WAIT_VERIFY(upload.isNull());
    QCOMPARE(perfRequests().size(), 1);
    // Latin-1 bytes, "?" for anything else.
    QCOMPARE(perfRequests().constFirst().body, QByteArray("a=?"));
    // Qt asks for gzip and unpacks the answer by itself unless the request sets this header.
    // Setting it keeps the body as it was sent.
    QCOMPARE(perfRequests().constFirst().header("Accept-Encoding"), QByteArray("identity"));
}

void TestMonitorLogger::synchronousUploadToClosedPort()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    // Listening and closing again yields a port of this machine where nothing listens, so a
    // connection is refused at once.
    server.close();
    const QByteArray oldNoProxy = qgetenv("no_proxy");
    // Without this exception the request would go to the proxy, and the proxy's answer would take
    // the place of the refused connection.
    qputenv("no_proxy", "127.0.0.1");

    auto *upload = new HttpMonitorLog;
    QSignalSpy spy(upload, &HttpMonitorLog::signal_uploadFinished);
    QElapsedTimer clock;
    clock.start();
    upload->upload(QStringLiteral("http://127.0.0.1:%1/perfSDK.gif").arg(port),
                   QStringLiteral("a=1"), QStringLiteral("s"), false);
    const qint64 elapsed = clock.elapsed();
    // Restored before the checks, because a failing check returns from the test and would leave
    // the exception in place for the tests after it.
    qputenv("no_proxy", oldNoProxy);

    // The signal has already been sent when the synchronous call returns, so there is no wait.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    // The refusal ends the wait, not the time-out.
    QVERIFY2(elapsed < TimeoutScale::scaled(HttpMonitorLog::kTimeoutMs),
             qPrintable(QString::number(elapsed)));
}

void TestMonitorLogger::stalledReplyReportsOnce_data()
{
    QTest::addColumn<bool>("lateAnswer");
    QTest::newRow("never answered") << false;
    QTest::newRow("answered after the time-out") << true;
}

void TestMonitorLogger::stalledReplyReportsOnce()
{
    QFETCH(bool, lateAnswer);
    const int timeout = TimeoutScale::scaled(HttpMonitorLog::kTimeoutMs);
    // The late answer comes at twice the time-out, long after the upload should have given up. The
    // other row gets no answer at all.
    m_service.setReply(perfHost(), pathOf(getUrlPerfSDK()),
                       lateAnswer ? FakeReply().setDelay(timeout * 2) : FakeReply::stall());
    QSignalSpy settled(&m_service, &FakeService::requestFinished);
    QPointer<HttpMonitorLog> upload = new HttpMonitorLog;
    QSignalSpy spy(upload.data(), &HttpMonitorLog::signal_uploadFinished);
    QElapsedTimer clock;
    clock.start();
    upload->upload(getUrlPerfSDK(), QStringLiteral("a=1"), QStringLiteral("s"), true);

    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, timeout * 10);
    // A coarse timer may fire up to 5 % early.
    QVERIFY2(clock.elapsed() >= timeout * 9 / 10, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    WAIT_VERIFY(upload.isNull());
    // The request was aborted: the service sees the client go away.
    QTRY_VERIFY_WITH_TIMEOUT(!perfRequests().isEmpty() && perfRequests().constFirst().isFinished(),
                             timeout * 10);
    QVERIFY(perfRequests().constFirst().clientAborted);
    // Checked again after the abort. Aborting a reply makes Qt emit its finished signal as well,
    // and this must not lead to a second report.
    QCOMPARE(spy.count(), 1);
}

// Only the status counts: an answer without end is cut short, not read whole,
// and the upload is reported in time.
void TestMonitorLogger::endlessAnswerIsCut()
{
    // The body repeats a block of 64 KiB up to 256 MiB, far more than the client should take in.
    FakeReply endless = FakeReply().setRepeatedBody(QByteArray(64 * 1024, 'x'), 256 * 1024 * 1024);
    // A chunked answer carries no length, so the client cannot tell from the headers how much is
    // to come.
    endless.chunked = true;
    m_service.setReply(perfHost(), pathOf(getUrlPerfSDK()), endless);
    QPointer<HttpMonitorLog> upload = new HttpMonitorLog;
    QSignalSpy spy(upload.data(), &HttpMonitorLog::signal_uploadFinished);
    QElapsedTimer clock;
    clock.start();
    upload->upload(getUrlPerfSDK(), QStringLiteral("a=1"), QStringLiteral("s"), true);
    WAIT_COMPARE(spy.count(), 1);
    // Ending before the time-out shows that the upload stopped by itself and was not cut off by
    // the timer.
    QVERIFY2(clock.elapsed() < TimeoutScale::scaled(HttpMonitorLog::kTimeoutMs),
             qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    WAIT_VERIFY(upload.isNull());
    WAIT_VERIFY(!perfRequests().isEmpty() && perfRequests().constFirst().clientAborted);
    // 16 MiB leaves room for what the sockets and the proxy have buffered before the abort is
    // noticed, and is still a small part of the 256 MiB on offer.
    QVERIFY2(perfRequests().constFirst().bodyBytesSent < 16 * 1024 * 1024,
             qPrintable(QString::number(perfRequests().constFirst().bodyBytesSent)));
}

// No window is needed, so a QCoreApplication is enough. It provides the event loop on which the
// uploads, the timers and the waits depend.
TOVANE_TEST_MAIN(TestMonitorLogger, QCoreApplication)
#include "tst_monitor_logger.moc"
