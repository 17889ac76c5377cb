// The blocking ticket request: it returns as soon as the reply is in, gives
// nothing after its limit (aborting the request), reports failures to the
// monitor, never logs the ticket and is gone after the call.
#include "httpsuperticket.h"

#include "constants/endpointregistry.h"
#include "httptestkit.h"
#include "monitorwatch.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

using namespace HttpTestKit;

namespace {

const QByteArray kTicket = "ST-7781-TicketSecret";

QString ticketHost()
{
    return QUrl(getUrlIdsSuperTicket()).host();
}

QString ticketPath()
{
    return QUrl(getUrlIdsSuperTicket()).path();
}

} // namespace

// At a fifth of the limit: a stalled reply ends the call early enough.
TOVANE_CHILD_CASE(stallPastLimit)
{
    Q_UNUSED(args);
    Environment environment;
    QString error;
    if (!environment.start(&error))
        return 2;
    // A first call opens the tunnel, so the stalled one reaches the service
    // well inside the short limit.
    environment.service().queueReply(ticketHost(), ticketPath(), FakeReply::json(kTicket));
    environment.service().setReply(ticketHost(), ticketPath(), FakeReply::stall());
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (!(new httpSuperTicket)->requestSuperTicket().isEmpty())
            break;
        environment.service().queueReply(ticketHost(), ticketPath(), FakeReply::json(kTicket));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // No answer left queued from a warm-up that ran out of time.
    environment.service().removeReply(ticketHost(), ticketPath());
    environment.service().setReply(ticketHost(), ticketPath(), FakeReply::stall());
    environment.service().clearLog();
    QElapsedTimer clock;
    clock.start();
    QPointer<httpSuperTicket> client = new httpSuperTicket;
    const QString result = client->requestSuperTicket();
    printf("elapsed=%lld\n", static_cast<long long>(clock.elapsed()));
    printf("empty=%d\n", int(result.isEmpty()));
    if (!QTest::qWaitFor([&client] { return client.isNull(); }, 5000))
        return 3;
    FakeService &service = environment.service();
    if (!QTest::qWaitFor(
            [&service] { return service.requests(ticketHost(), ticketPath()).value(0).isFinished(); },
            10000)) {
        const QList<FakeRequest> all = service.requests();
        printf("requests=%d\n", int(all.size()));
        for (const FakeRequest &request : all)
            printf("request=%s %s%s aborted=%d\n", request.method.constData(),
                   qPrintable(request.host), qPrintable(request.path), int(request.clientAborted));
        return 4;
    }
    const FakeRequest request = environment.service().requests(ticketHost(), ticketPath()).value(0);
    printf("aborted=%d status=%d\n", int(request.clientAborted), request.status);
    return 0;
}

class TestSuperTicket : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void replyReturnsAtOnce();
    void stallGivesEmptyAndAborts();
    void notFoundIsEmptyWithErrorCode();

private:
    Environment m_environment;
    MonitorWatch m_monitor{m_environment.service()};
    QString m_logPath;
};

void TestSuperTicket::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_logPath = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
    startLog(m_environment.context(), m_logPath);
}

void TestSuperTicket::init()
{
    m_monitor.reset();
    m_environment.service().clearLog();
}

void TestSuperTicket::cleanupTestCase()
{
    const QStringList lines = finishLog(m_logPath);
    QVERIFY(!lines.isEmpty());
    for (const QString &line : lines)
        QVERIFY2(!line.contains(QString::fromLatin1(kTicket)), qPrintable(line));
}

void TestSuperTicket::replyReturnsAtOnce()
{
    // The limit is a minute here (the scale is 60); the gate opens while the
    // call waits, and the call returns with the body long before the limit.
    FakeService &service = m_environment.service();
    service.setReply(ticketHost(), ticketPath(), FakeReply::json(kTicket).setGated(true));
    QTimer::singleShot(100, &service, [&service] {
        QTRY_VERIFY(service.gateHeld() == 1);
        service.releaseGate();
    });
    QElapsedTimer clock;
    clock.start();
    QPointer<httpSuperTicket> client = new httpSuperTicket;
    const QString result = client->requestSuperTicket();
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(result, QString::fromLatin1(kTicket));
    QTRY_VERIFY(client.isNull());
    const QList<FakeRequest> requests = service.requests(ticketHost(), ticketPath());
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).method, QByteArray("GET"));
    QVERIFY(requests.at(0).body.isEmpty());
}

void TestSuperTicket::stallGivesEmptyAndAborts()
{
    // The real one-second limit: at a fifth of it, a loaded machine's call
    // ended while its tunnel was still being opened, before the service saw it.
    qputenv("TOVANE_TIMEOUT_SCALE", "1");
    const TestSupport::ChildResult result = TestSupport::runChild(QStringLiteral("stallPastLimit"));
    qputenv("TOVANE_TIMEOUT_SCALE", "60");
    QVERIFY2(result.exitCode == 0,
             qPrintable(QStringLiteral("exit %1: ").arg(result.exitCode)
                        + QString::fromUtf8(result.standardOutput + result.standardError)));
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    QCOMPARE(values.value(QStringLiteral("empty")), QStringLiteral("1"));
    // The one-second limit. A limit ten times longer never ends the call
    // before ten times this, so the bound below catches it while leaving a
    // busy machine room for late timers.
    const int limit = 1000;
    const int elapsed = values.value(QStringLiteral("elapsed")).toInt();
    QVERIFY2(elapsed >= limit * 95 / 100 && elapsed < 9 * limit,
             qPrintable(QString::number(elapsed)));
    QVERIFY2(result.standardOutput.contains("aborted=1 status=0"), result.standardOutput.constData());
}

void TestSuperTicket::notFoundIsEmptyWithErrorCode()
{
    FakeService &service = m_environment.service();
    service.setReply(ticketHost(), ticketPath(), FakeReply().setStatus(404).setBody(kTicket));
    QPointer<httpSuperTicket> client = new httpSuperTicket;
    QVERIFY(client->requestSuperTicket().isEmpty());
    QTRY_VERIFY(client.isNull());
    QList<MonitorWatch::Sample> samples;
    QTRY_VERIFY_WITH_TIMEOUT(!(samples = m_monitor.samples()).isEmpty(), 30000);
    const MonitorWatch::Sample sample = samples.last();
    QCOMPARE(sample.url, getUrlIdsSuperTicket());
    QCOMPARE(sample.status, QStringLiteral("404"));
    QCOMPARE(sample.errorCode, QStringLiteral("203"));
    QVERIFY(!sample.errorText.isEmpty());
}

TOVANE_TEST_MAIN(TestSuperTicket, QCoreApplication)
#include "tst_account_super_ticket.moc"
