// No network work outlives its owner: the request sessions' end and the
// monitor's, in the process, and a program that returns from main while its
// requests, uploads, clients without owner and picture transfers are on their way
// over TLS.
#include "appcenter/chttpgetthirdpartyreallink.h"
#include "childprocess.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "httptestkit.h"
#include "monitor/cmonitorlogger.h"
#include "monitor/cmonitorloggeraccess.h"
#include "networkthreadcheck.h"
#include "statistics/statisticslog.h"
#include "testenvironment.h"
#include "testmain.h"
#include "timerwait.h"
#include "transfer/httppicfun.h"
#include "transfer/storagesteps.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>

using namespace HttpTestKit;

namespace {

const QString kStalledPath = QStringLiteral("/stalled");
// A picture's first step answers with the storage's address, where it stalls.
const QString kPictureStepPath = QStringLiteral("/picture-step");
const QString kPictureStorageHost = QStringLiteral("pics.tovane.test");
const QString kStalledPicturePath = QStringLiteral("/stalled-picture");
// More picture transfers than the thread's shared storage manager takes: the
// last ones run on managers of their own.
const int kPictureTransfers = StorageSteps::kSharedManagerConnections + 2;

QString endCaseHost()
{
    return centerHost();
}

QUrl stalledUrl()
{
    return url(QStringLiteral("https"), endCaseHost(), kStalledPath);
}

// A form post to the stalled route, as the clients make one.
QNetworkRequest stalledRequest()
{
    QNetworkRequest request(stalledUrl());
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    return request;
}

QString perfUploadHost()
{
    return QUrl(getUrlPerfSDK()).host();
}

QUrl clickLogUrl()
{
    return QUrl(getUrlMonitorWebLogClickLog());
}

UploadItem perfUpload(const QString &body)
{
    return UploadItem { getUrlPerfSDK(), body, true, QStringLiteral("sign-") + body };
}

// The requests to `host` and `path` that reached the service, not yet ended.
int openRequests(const FakeService &service, const QString &host, const QString &path)
{
    int open = 0;
    for (const FakeRequest &request : service.requests(host, path))
        open += request.isFinished() ? 0 : 1;
    return open;
}

// Whatever an ended request could still post has had its turn.
void letQueuedEventsRun()
{
    QElapsedTimer started;
    started.start();
    TestSupport::runPastTimer(started, 100);
}

bool allClientsWentAway(const FakeService &service, const QString &host, const QString &path)
{
    const QList<FakeRequest> requests = service.requests(host, path);
    return !requests.isEmpty()
        && std::all_of(requests.begin(), requests.end(),
                       [](const FakeRequest &request) { return request.clientAborted; });
}

} // namespace

// Trusts the parent's service, starts what args[2] names ("monitor",
// "session", "statistics", "partnerlink", or several) on a stalled route,
// waits until the parent has seen it arrive (the file args[1] appears) and
// returns from main at once, leaving the work (its owner never deleted, or
// none) on its way.
TOVANE_CHILD_CASE(returnsWithWorkOnItsWay)
{
    const QList<QSslCertificate> ca = QSslCertificate::fromPath(args.value(0));
    if (ca.isEmpty())
        return 2;
    FakeService::trustCertificate(ca.constFirst());
    // The parent's kind of environment, so the upload goes to its stalled route.
    CommonFun::setAppContext(new AppContext);
    const QString kinds = args.value(2);
    if (kinds.contains(QLatin1String("monitor")))
        CMonitorLoggerAccess::instance()->logger()->submitUpload(perfUpload(QStringLiteral("a=1")));
    if (kinds.contains(QLatin1String("session"))) {
        auto *session = new CHttpSession;
        session->setTimeout(600000);
        session->post(stalledRequest(), QStringLiteral("a=1"));
    }
    if (kinds.contains(QLatin1String("statistics"))) {
        // The program's click statistics, which live as long as its context:
        // a full batch goes at once.
        auto *statistics = new StatisticsLog;
        for (int click = 0; click < StatisticsLog::kBatchSize; ++click)
            statistics->submitLog(QStringLiteral("2_3_%1").arg(click));
    }
    if (kinds.contains(QLatin1String("partnerlink"))) {
        // As the windows make it: without a parent.
        auto *resolver = new CHttpGetThirdPartyRealLink;
        resolver->GetThirdPartyRealLink(stalledUrl().toString(), false);
    }
    if (kinds.contains(QLatin1String("pictures"))) {
        // Made without an owner, as the emoticon code makes them.
        for (int i = 0; i < kPictureTransfers; ++i) {
            HttpTransferRequest request;
            request.setType(6);
            request.url = url(QStringLiteral("https"), endCaseHost(), kPictureStepPath).toString();
            request.localPath
                = QFileInfo(args.value(1)).absolutePath() + QStringLiteral("/picture%1.png").arg(i);
            request.objectId = QStringLiteral("P%1").arg(i);
            (new HttpPicFun)->downloadPic(request);
        }
    }
    const QString go = args.value(1);
    if (!QTest::qWaitFor([&go] { return QFile::exists(go); }, 60000))
        return 3;
    return 0;
}

class TestNetworkEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void sessionsEndWithoutResult();
    void waitingRequestsNeverStart();
    void monitorUploadsEnd();
    void loggerDeletedWithUploadOnItsWay();
    void programReturnsWithWorkOnItsWay_data();
    void programReturnsWithWorkOnItsWay();

private:
    Environment m_environment;
    FakeService &m_service = m_environment.service();
};

void TestNetworkEnd::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
}

void TestNetworkEnd::cleanup()
{
    CHttpSession::endAllRequests();
    m_service.clearReplies();
    m_service.clearLog();
}

// The end aborts every running request without finished(), deletes the
// managers with their threads, and the next request builds them again.
void TestNetworkEnd::sessionsEndWithoutResult()
{
    m_service.setReply(endCaseHost(), kStalledPath, FakeReply::stall());
    const int threadsBefore = TestSupport::runningNetworkThreads();
    QList<CHttpSession *> sessions;
    QList<QSignalSpy *> spies;
    for (int i = 0; i < 3; ++i) {
        auto *session = new CHttpSession(this);
        session->setTimeout(600000);
        sessions.append(session);
        spies.append(new QSignalSpy(session, &CHttpSession::finished));
        session->post(stalledRequest(), QStringLiteral("n=%1").arg(i));
    }
    WAIT_COMPARE(openRequests(m_service, endCaseHost(), kStalledPath), 3);
    QVERIFY(TestSupport::runningNetworkThreads() > threadsBefore);

    CHttpSession::endAllRequests();
    QVERIFY(CHttpSession::networkManagers().isEmpty());
    WAIT_COMPARE(TestSupport::runningNetworkThreads(), 0);
    WAIT_VERIFY(allClientsWentAway(m_service, endCaseHost(), kStalledPath));
    letQueuedEventsRun();
    for (QSignalSpy *spy : qAsConst(spies))
        QCOMPARE(spy->count(), 0);
    qDeleteAll(spies);
    qDeleteAll(sessions);

    // The pool comes back for the next request.
    m_service.setReply(endCaseHost(), QStringLiteral("/answered"), FakeReply().setBody("ok"));
    TestClient client;
    client.session()->get(
        QNetworkRequest(url(QStringLiteral("https"), endCaseHost(), QStringLiteral("/answered"))));
    WAIT_COMPARE(client.finishedCount(), 1);
    QCOMPARE(client.results().constFirst().status, 200);
}

// A queued request still waiting when the end comes never starts, not even
// when a running one's session goes afterwards and frees its slot.
void TestNetworkEnd::waitingRequestsNeverStart()
{
    m_service.setReply(endCaseHost(), kStalledPath, FakeReply::stall());
    QList<CHttpSession *> sessions;
    for (int i = 0; i <= CHttpSession::kActiveLimit; ++i) {
        auto *session = new CHttpSession(this);
        session->setUseQueue(true);
        session->setTimeout(600000);
        sessions.append(session);
        session->post(stalledRequest(), QStringLiteral("n=%1").arg(i));
    }
    QCOMPARE(CHttpSession::waitingCount(0), 1);
    WAIT_COMPARE(openRequests(m_service, endCaseHost(), kStalledPath), CHttpSession::kActiveLimit);

    CHttpSession::endAllRequests();
    QCOMPARE(CHttpSession::waitingCount(0), 0);
    QVERIFY(CHttpSession::activeSessions(0).isEmpty());
    QVERIFY(!sessions.constLast()->isInWaiting());
    delete sessions.takeFirst();
    letQueuedEventsRun();
    QVERIFY(CHttpSession::networkManagers().isEmpty());
    QCOMPARE(m_service.requests(endCaseHost(), kStalledPath).size(), CHttpSession::kActiveLimit);
    qDeleteAll(sessions);
}

// endUploads aborts the upload on its way without a result (nothing stored
// as failed, the item still queued) and deletes the one manager the uploads
// share; the next submission sends the queue again from its first item.
void TestNetworkEnd::monitorUploadsEnd()
{
    m_service.setReply(perfUploadHost(), pathOf(getUrlPerfSDK()), FakeReply::stall());
    const int threadsBefore = TestSupport::runningNetworkThreads();
    CMonitorLogger logger;
    logger.submitUpload(perfUpload(QStringLiteral("a=1")));
    WAIT_COMPARE(openRequests(m_service, perfUploadHost(), pathOf(getUrlPerfSDK())), 1);
    QCOMPARE(logger.uploadsOnTheirWay().size(), 1);
    QVERIFY(logger.uploadManager());

    logger.endUploads();
    QVERIFY(logger.uploadsOnTheirWay().isEmpty());
    QVERIFY(!logger.uploadManager());
    WAIT_VERIFY(TestSupport::runningNetworkThreads() <= threadsBefore);
    WAIT_VERIFY(allClientsWentAway(m_service, perfUploadHost(), pathOf(getUrlPerfSDK())));
    letQueuedEventsRun();
    QVERIFY(logger.failedUploads().isEmpty());
    QCOMPARE(logger.pendingUploads().size(), 1);

    m_service.setReply(perfUploadHost(), pathOf(getUrlPerfSDK()), FakeReply().setBody("ok"));
    logger.submitUpload(perfUpload(QStringLiteral("b=2")));
    WAIT_VERIFY(logger.pendingUploads().isEmpty());
    QStringList bodies;
    for (const FakeRequest &request : m_service.requests(perfUploadHost(), pathOf(getUrlPerfSDK())))
        bodies.append(QString::fromLatin1(request.body));
    QCOMPARE(bodies, (QStringList { QStringLiteral("a=1"), QStringLiteral("a=1"),
                                    QStringLiteral("b=2") }));
    QVERIFY(logger.failedUploads().isEmpty());
}

// The uploads hold replies of the logger's manager: deleting the logger ends
// them before the manager, and the service sees the client go away.
void TestNetworkEnd::loggerDeletedWithUploadOnItsWay()
{
    m_service.setReply(perfUploadHost(), pathOf(getUrlPerfSDK()), FakeReply::stall());
    const int threadsBefore = TestSupport::runningNetworkThreads();
    auto *logger = new CMonitorLogger;
    logger->submitUpload(perfUpload(QStringLiteral("a=1")));
    WAIT_COMPARE(openRequests(m_service, perfUploadHost(), pathOf(getUrlPerfSDK())), 1);
    delete logger;
    // A thread of an earlier case may end meanwhile too: none is left over.
    WAIT_VERIFY(TestSupport::runningNetworkThreads() <= threadsBefore);
    WAIT_VERIFY(allClientsWentAway(m_service, perfUploadHost(), pathOf(getUrlPerfSDK())));
}

void TestNetworkEnd::programReturnsWithWorkOnItsWay_data()
{
    QTest::addColumn<QString>("kinds");
    QTest::addColumn<int>("requests");
    QTest::newRow("monitor upload") << QStringLiteral("monitor") << 1;
    QTest::newRow("service request") << QStringLiteral("session") << 1;
    QTest::newRow("both") << QStringLiteral("monitor,session") << 2;
    QTest::newRow("click statistics upload") << QStringLiteral("statistics") << 1;
    QTest::newRow("partner link lookup") << QStringLiteral("partnerlink") << 1;
    QTest::newRow("more picture transfers than the shared manager takes")
        << QStringLiteral("pictures") << kPictureTransfers;
}

// The program ends while its requests are stalled inside TLS tunnels: they
// end with the application object, and no network thread is left when main
// returns (the entry point fails the program otherwise).
void TestNetworkEnd::programReturnsWithWorkOnItsWay()
{
    QFETCH(QString, kinds);
    QFETCH(int, requests);
    m_service.setReply(endCaseHost(), kStalledPath, FakeReply::stall());
    m_service.setReply(perfUploadHost(), pathOf(getUrlPerfSDK()), FakeReply::stall());
    m_service.setReply(clickLogUrl().host(), clickLogUrl().path(), FakeReply::stall());
    m_service.setReply(
        endCaseHost(), kPictureStepPath,
        FakeReply().setStatus(302).addHeader(
            "Location",
            url(QStringLiteral("https"), kPictureStorageHost, kStalledPicturePath).toEncoded()));
    m_service.setReply(kPictureStorageHost, kStalledPicturePath, FakeReply::stall());
    const QString folder = TestSupport::makeCaseDir(QStringLiteral("networkend"));
    const QString ca = folder + QStringLiteral("/ca.pem");
    const QString go = folder + QStringLiteral("/go");
    QVERIFY(m_service.writeCaCertificate(ca));

    std::unique_ptr<QProcess> child(
        TestSupport::startChild(QStringLiteral("returnsWithWorkOnItsWay"), { ca, go, kinds }));
    QVERIFY(child);
    const auto open = [this] {
        return openRequests(m_service, endCaseHost(), kStalledPath)
            + openRequests(m_service, perfUploadHost(), pathOf(getUrlPerfSDK()))
            + openRequests(m_service, clickLogUrl().host(), clickLogUrl().path())
            + openRequests(m_service, kPictureStorageHost, kStalledPicturePath);
    };
    WAIT_COMPARE(open(), requests);
    QFile(go).open(QIODevice::WriteOnly);
    QVERIFY(child->waitForFinished(60000));
    const QByteArray errors = child->readAllStandardError();
    QVERIFY2(child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0,
             errors.constData());
    WAIT_COMPARE(open(), 0);
}

TOVANE_TEST_MAIN(TestNetworkEnd, QCoreApplication)
#include "tst_network_end.moc"
