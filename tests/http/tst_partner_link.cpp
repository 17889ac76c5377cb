// The partner link resolver against the service stand-in: one request per
// link, never following the redirect, the passport cookies only for the
// service's own hosts, verified TLS, and for every kind of reply both result
// signals once, in order, the resolver gone, one sample, and a log without the
// cookies or the queries of link and location.
#include "appcenter/chttpgetthirdpartyreallink.h"
#include "constants/endpointregistry.h"
#include "core/cpassportloginserver.h"
#include "httptestkit.h"
#include "log/clogmanger.h"
#include "allocationcounter.h"
#include "core/timeoutscale.h"
#include "monitorwatch.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkProxyFactory>
#include <QPointer>
#include <QThread>

using namespace HttpTestKit;

namespace {

using Resolver = CHttpGetThirdPartyRealLink;

const QString kTgc = QStringLiteral("tgc-value-77");
const QString kRemember = QStringLiteral("remember-value-88");
const QString kLinkQuery = QStringLiteral("client_id=im&code=link-query-secret");
const QString kLocation
    = QStringLiteral("https://%1/kemweb-mail/index.htm?ticket=location-query-secret#frag-secret");

// The identity service's authorisation path on the passport host.
QString serviceLink(const QString &scheme)
{
    return scheme + QStringLiteral("://") + passportHost()
        + QStringLiteral("/ids/oauth20/authorize?") + kLinkQuery;
}

// The process's peak of resident memory (VmHWM), in KiB.
qint64 peakResidentKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

QString mailHost(int environment)
{
    static const char *const hosts[]
        = { "mail-site.prd.tovane.test", "mail-site.sit.tovane.test", "mail-site.pre.tovane.test" };
    return QString::fromLatin1(hosts[environment]);
}

} // namespace

class TestPartnerLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void declaresTheResolver();
    void resolves_data();
    void resolves();
    // Last: it ends the log.
    void logHoldsNoSecrets();

private:
    int logCount(const QString &text) const;

    Environment m_environment;
    MonitorWatch m_monitor { m_environment.service() };
    QString m_logPath;
};

void TestPartnerLink::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    // As the program does at start: every manager follows the proxy settings.
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    m_logPath = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
    startLog(m_environment.context(), m_logPath);
}

void TestPartnerLink::init()
{
    m_environment.setEnvironmentType(2);
    m_environment.holder()->clear();
    m_environment.holder()->setTGC(kTgc);
    m_environment.holder()->setRemCookie(kRemember);
    m_environment.service().clearReplies();
    m_monitor.reset();
    m_environment.service().clearLog();
}

void TestPartnerLink::cleanup()
{
    m_environment.service().releaseGate();
    for (const QString &host :
         { QStringLiteral("passport.prd.tovane.test"), QStringLiteral("passport.pre.tovane.test") })
        m_environment.service().setTlsIdentity(host, FakeService::TlsIdentity::Trusted);
    WAIT_VERIFY(m_monitor.idle());
}

int TestPartnerLink::logCount(const QString &text) const
{
    CLogManger::instance()->flush();
    QFile file(m_logPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromUtf8(file.readAll()).count(text);
}

void TestPartnerLink::declaresTheResolver()
{
    const QStringList expected {
        "signal_GetThirdPartyRealLinkFinish(bool,QString)",
        "signal_GetThirdPartyRealLinkFinish(bool,QString,bool)",
        "slot_GetThirdPartyRealLinkFinish()",
        "slot_ReplyTimeOut()",
    };
    const QMetaObject &meta = Resolver::staticMetaObject;
    QStringList methods;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        methods << QString::fromLatin1(meta.method(i).methodSignature());
    QCOMPARE(methods, expected);
}

void TestPartnerLink::resolves_data()
{
    QTest::addColumn<int>("environment");
    QTest::addColumn<QString>("link");
    // location, refused (a Location that is no web address), plain, relative, 480, drop,
    // stall, untrusted, endless (a page of 256 MiB without a length)
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("innerBrowser");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QByteArray>("cookie"); // the Cookie header; empty: none

    const QByteArray production = "IMTGC=" + kTgc.toUtf8() + "; im_ids_r_me=" + kRemember.toUtf8();
    const QByteArray pre
        = "PREXG_IMTGC=" + kTgc.toUtf8() + "; prexg_im_ids_r_me=" + kRemember.toUtf8();
    const QByteArray sit = "SIT_IMTGC=" + kTgc.toUtf8() + "; sit_im_ids_r_me=" + kRemember.toUtf8();

    QTest::newRow("302 with a Location, production")
        << 0 << "https"
        << "location" << false << true << kLocation.arg(mailHost(0)) << production;
    QTest::newRow("302 with a Location, SIT, inner browser")
        << 1 << "https"
        << "location" << true << true << kLocation.arg(mailHost(1)) << sit;
    QTest::newRow("302 with a Location, PRE over http")
        << 2 << "http"
        << "location" << false << true << kLocation.arg(mailHost(2)) << pre;
    QTest::newRow("200 without Location: the link") << 2 << "http"
                                                    << "plain" << true << true << QString() << pre;
    // Only absolute http and https addresses reach the browser or the system;
    // any other Location (a bare path would name a local file) is no answer.
    QTest::newRow("a relative Location: not resolved")
        << 0 << "https"
        << "relative" << false << false << "/mail/inbox?state=relative-secret" << production;
    for (const char *location :
         { "file:///etc/passwd", "javascript:alert(document.cookie)",
           "data:text/html,<script>alert(1)</script>", "ftp://files.example.test/x",
           "FILE:///etc/passwd", "mailto:someone@example.test", "https:///no-host" })
        QTest::addRow("a Location %s: not resolved", location)
            << 0 << "https"
            << "refused" << true << false << location << production;
    QTest::newRow("480: the link") << 2 << "http"
                                   << "480" << false << true << QString() << pre;
    // The body is never used: it is not held, and does not keep the answer
    // past the time-out.
    QTest::newRow("a 256 MiB page without a length: the link, in time")
        << 2 << "http"
        << "endless" << false << true << QString() << pre;
    // A 302's page is no more read than another's, and what Qt holds of it
    // stays near the bound: a GiB without a length neither fills memory nor
    // is served far past it.
    QTest::newRow("302 with a GiB of page: the location, memory near the bound")
        << 2 << "http"
        << "endless302" << false << true << kLocation.arg(mailHost(2)) << pre;
    QTest::newRow("dropped: the link") << 0 << "https"
                                       << "drop" << true << true << QString() << production;
    QTest::newRow("stalled past 5 s: the link") << 2 << "http"
                                                << "stall" << false << true << QString() << pre;
    QTest::newRow("an untrusted certificate: nothing sent, the link")
        << 0 << "https"
        << "untrusted" << false << true << QString() << QByteArray();
    QTest::newRow("a host outside the service: no cookies")
        << 0 << "http://partner.example.test/sso/entry?" + kLinkQuery << "location" << false << true
        << kLocation.arg(mailHost(0)) << QByteArray();
    QTest::newRow("an empty link: nothing sent, false")
        << 0 << ""
        << "none" << true << false << QString() << QByteArray();
}

void TestPartnerLink::resolves()
{
    QFETCH(int, environment);
    QFETCH(QString, link);
    QFETCH(QString, reply);
    QFETCH(bool, innerBrowser);
    QFETCH(bool, success);
    QFETCH(QString, result);
    QFETCH(QByteArray, cookie);

    m_environment.setEnvironmentType(environment);
    m_monitor.reset();
    FakeService &service = m_environment.service();
    service.clearLog();
    if (link == QLatin1String("http") || link == QLatin1String("https"))
        link = serviceLink(link);
    if (result.isEmpty() && success)
        result = link;
    const QUrl url(link);

    FakeReply scripted;
    if (reply == QLatin1String("location")) {
        scripted = FakeReply().setStatus(302).addHeader("Location", result.toUtf8());
    } else if (reply == QLatin1String("refused")) {
        scripted = FakeReply().setStatus(302).addHeader("Location", result.toUtf8());
        result.clear();
    } else if (reply == QLatin1String("relative")) {
        scripted = FakeReply().setStatus(301).addHeader("Location", result.toUtf8());
        result.clear();
    } else if (reply == QLatin1String("480")) {
        scripted = FakeReply().setStatus(480).setBody("expired");
    } else if (reply == QLatin1String("drop")) {
        scripted = FakeReply::drop();
    } else if (reply == QLatin1String("endless")) {
        scripted = FakeReply().setRepeatedBody(QByteArray(64 * 1024, 'p'), 256 * 1024 * 1024);
        scripted.chunked = true;
    } else if (reply == QLatin1String("endless302")) {
        scripted = FakeReply()
                       .setStatus(302)
                       .addHeader("Location", result.toUtf8())
                       .setRepeatedBody(QByteArray(64 * 1024, 'p'), Q_INT64_C(1) << 30);
        scripted.chunked = true;
    } else if (reply == QLatin1String("stall")) {
        scripted = FakeReply().setBody("late").setGated();
    } else {
        scripted = FakeReply().setBody("<html>page</html>");
    }
    if (!link.isEmpty())
        service.setReply(url.host(), url.path(), scripted);
    // The location's host answers too, so a followed redirect would show.
    service.setReply(mailHost(environment), QStringLiteral("/kemweb-mail/index.htm"),
                     FakeReply().setBody("followed"));
    if (reply == QLatin1String("untrusted"))
        service.setTlsIdentity(url.host(), FakeService::TlsIdentity::Untrusted);
    const int overdues = logCount("CPassportLoginServer::UserOverdue return direct.");
    const int timeOuts = logCount("Request Time Out!");

    auto *resolver = new Resolver;
    QPointer<Resolver> alive(resolver);
    QObject receiver;
    QStringList emitted;
    QObject::connect(resolver,
                     QOverload<bool, QString>::of(&Resolver::signal_GetThirdPartyRealLinkFinish),
                     &receiver, [&](bool ok, const QString &real) {
                         emitted << QStringLiteral("two %1 %2").arg(ok).arg(real);
                     });
    QObject::connect(
        resolver, QOverload<bool, QString, bool>::of(&Resolver::signal_GetThirdPartyRealLinkFinish),
        &receiver, [&](bool ok, const QString &real, bool inner) {
            emitted << QStringLiteral("three %1 %2 %3").arg(ok).arg(real).arg(inner);
        });
    QElapsedTimer clock;
    clock.start();
    // The peak of resident memory starts again here.
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        QVERIFY(clear.open(QIODevice::WriteOnly) && clear.write("5") == 1);
    }
    const qint64 peakBefore = peakResidentKib();
    TestSupport::AllocationCounter allocations;
    resolver->GetThirdPartyRealLink(link, innerBrowser);
    if (reply == QLatin1String("endless302")) {
        // The GUI thread busy for a second, as a loaded one is: Qt's network
        // thread reads on meanwhile, and what it passes on waits in memory.
        QThread::msleep(1000);
    }
    QCOMPARE(emitted.size(), 0); // never before the call has returned
    WAIT_COMPARE(emitted.size(), 2);
    const qint64 answeredAfter = clock.elapsed();
    if (reply == QLatin1String("endless302")) {
        const qint64 grown = peakResidentKib() - peakBefore;
        QVERIFY2(grown < 24 * 1024, qPrintable(QString::number(grown)));
        WAIT_VERIFY(service.requests(url.host(), url.path()).value(0).clientAborted);
        const qint64 served = service.requests(url.host(), url.path()).value(0).bodyBytesSent;
        QVERIFY2(served < 8 * 1024 * 1024, qPrintable(QString::number(served)));
    }
    if (reply == QLatin1String("endless")) {
        QVERIFY2(answeredAfter < TimeoutScale::scaled(5000), qPrintable(QString::number(answeredAfter)));
        QVERIFY2(allocations.largestBytes() < 4 * 1024 * 1024,
                 qPrintable(QString::number(allocations.largestBytes())));
    }
    WAIT_VERIFY(!alive);
    QTest::qWait(100);
    QCOMPARE(emitted,
             QStringList(
                 { QStringLiteral("two %1 %2").arg(success).arg(result),
                   QStringLiteral("three %1 %2 %3").arg(success).arg(result).arg(innerBrowser) }));

    // One request to the link, none elsewhere (no redirect followed).
    if (link.isEmpty())
        QCOMPARE(service.requests().size(), 0);
    const QList<FakeRequest> toLink
        = link.isEmpty() ? QList<FakeRequest>() : service.requests(url.host(), url.path());
    const bool sent = !link.isEmpty() && reply != QLatin1String("untrusted");
    // Qt's HTTP layer sends a GET again, a few times, over a connection the
    // server closed without answering; every other reply ends it at once.
    if (reply == QLatin1String("drop"))
        QVERIFY(toLink.size() >= 1 && toLink.size() <= 4);
    else
        QCOMPARE(toLink.size(), sent ? 1 : 0);
    QCOMPARE(service.requests(mailHost(environment)).size(), 0);
    if (sent) {
        const FakeRequest &request = toLink.at(0);
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.scheme, url.scheme());
        QCOMPARE(request.query, url.query(QUrl::FullyEncoded));
        QCOMPARE(request.headerValues("Cookie"),
                 cookie.isEmpty() ? QList<QByteArray>() : QList<QByteArray> { cookie });
    }
    if (reply == QLatin1String("stall")) {
        QVERIFY(clock.elapsed() >= 2500 * 9 / 10); // coarse timers may fire 5 % early
        WAIT_VERIFY(service.requests(url.host(), url.path()).value(0).clientAborted);
        WAIT_COMPARE(logCount("Request Time Out!"), timeOuts + 1);
    }
    WAIT_COMPARE(logCount("CPassportLoginServer::UserOverdue return direct."),
                 overdues + (reply == QLatin1String("480") ? 1 : 0));

    // One sample per request, naming the link up to its path.
    WAIT_VERIFY(m_monitor.idle());
    const QList<MonitorWatch::Sample> samples = m_monitor.samples();
    QCOMPARE(samples.size(), link.isEmpty() ? 0 : 1);
    if (!link.isEmpty()) {
        QCOMPARE(samples.at(0).url, url.adjusted(QUrl::RemoveQuery).toString());
        const int status = reply == QLatin1String("location") || reply == QLatin1String("refused")
                || reply == QLatin1String("endless302")
            ? 302
            : reply == QLatin1String("relative") ? 301
            : reply == QLatin1String("480")      ? 480
            : reply == QLatin1String("plain") || reply == QLatin1String("endless") ? 200
                                                 : 0;
        QCOMPARE(samples.at(0).status, QString::number(status));
    }
    QCOMPARE(m_monitor.businessErrors().size(), 0);
}

void TestPartnerLink::logHoldsNoSecrets()
{
    QVERIFY(logCount("GetThirdPartyRealLink oldUrl=") > 0);
    QVERIFY(logCount("slot_GetThirdPartyRealLinkFinish(),httpStatusCode=302, location=https://")
            > 0);
    const QString text = finishLog(m_logPath).join(QLatin1Char('\n'));
    QVERIFY(!text.isEmpty());
    for (const QString &secret :
         { kTgc, kRemember, QStringLiteral("link-query-secret"),
           QStringLiteral("location-query-secret"), QStringLiteral("frag-secret"),
           QStringLiteral("relative-secret") })
        QVERIFY2(!text.contains(secret), qPrintable(secret));
}

TOVANE_TEST_MAIN(TestPartnerLink, QCoreApplication)
#include "tst_partner_link.moc"
