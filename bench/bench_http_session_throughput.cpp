// The request decoration and CHttpSession against bare QNetworkAccessManagers
// sending the same requests (same URLs, proxy route, concurrency and number of
// managers, taken in turn as the session's pool takes them), against
// FakeService on its own thread, over plain http and https:
// - latency with one request in flight (p50 and p99);
// - requests per second with sixteen in flight.
// Release build figures only; --smoke runs a few requests to keep it working.
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "fakeservice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QTextStream>

#include "benchstats.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

const QByteArray kBody("userId=bench&sessionId=s-1&top=true");

// As many managers as the session's pool holds.
constexpr int kManagers = 5;

struct Figures
{
    int requests = 0;
    int failures = 0;
    qint64 elapsedMs = 0;
    std::vector<double> latenciesMs; // one per request
    double perSecond() const { return elapsedMs > 0 ? requests * 1000.0 / elapsedMs : 0; }
};

// Keeps `concurrency` requests in flight until `total` have finished; `send`
// starts one and calls back with its success when it has finished.
Figures drive(int total, int concurrency,
              const std::function<void(int slot, std::function<void(bool)>)> &send)
{
    Figures figures;
    QEventLoop loop;
    int started = 0;
    int finished = 0;
    QElapsedTimer clock;
    std::function<void(int)> next = [&](int slot) {
        if (started == total)
            return;
        ++started;
        const qint64 sentNs = clock.nsecsElapsed();
        send(slot, [&, slot, sentNs](bool ok) {
            figures.latenciesMs.push_back((clock.nsecsElapsed() - sentNs) / 1e6);
            ++finished;
            if (!ok)
                ++figures.failures;
            if (finished == total)
                loop.quit();
            else
                next(slot);
        });
    };
    clock.start();
    for (int slot = 0; slot < concurrency && slot < total; ++slot)
        next(slot);
    if (finished < total)
        loop.exec();
    figures.elapsedMs = clock.elapsed();
    figures.requests = total;
    return figures;
}

Figures throughSessions(AppContext &context, const QUrl &target, int total, int concurrency)
{
    std::vector<std::unique_ptr<CHttpSession>> sessions;
    std::vector<std::function<void(bool)>> done(concurrency);
    for (int i = 0; i < concurrency; ++i) {
        sessions.push_back(std::make_unique<CHttpSession>());
        QObject::connect(sessions.back().get(), &CHttpSession::finished,
                         [&done, i](QNetworkReply *reply) {
                             const bool ok = reply->error() == QNetworkReply::NoError
                                 && !reply->readAll().isEmpty();
                             reply->deleteLater();
                             done[i](ok);
                         });
    }
    return drive(total, concurrency, [&](int slot, std::function<void(bool)> callback) {
        done[slot] = std::move(callback);
        QNetworkRequest request(target);
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        request.setRawHeader("User-Agent", "PcClient");
        sessions[slot]->post(context.prepareRequest(request), QString::fromLatin1(kBody));
    });
}

Figures throughBareManagers(const std::vector<std::unique_ptr<QNetworkAccessManager>> &managers,
                            const QUrl &target, int total, int concurrency)
{
    size_t turn = 0;
    return drive(total, concurrency, [&](int, std::function<void(bool)> callback) {
        QNetworkAccessManager &manager = *managers[turn];
        turn = (turn + 1) % managers.size();
        QNetworkRequest request(target);
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        request.setRawHeader("User-Agent", "PcClient");
        request.setRawHeader("Cookie", "imAuthId=bench-auth");
        QNetworkReply *reply = manager.post(request, kBody);
        QObject::connect(reply, &QNetworkReply::finished, [reply, callback] {
            const bool ok = reply->error() == QNetworkReply::NoError && !reply->readAll().isEmpty();
            reply->deleteLater();
            callback(ok);
        });
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const bool smoke = app.arguments().contains(QStringLiteral("--smoke"));
    const int total = smoke ? 10 : 5000;
    const int concurrency = smoke ? 4 : 16;
    QTextStream out(stdout);

    AppContext context;
    CPassportLoginServer holder;
    holder.setAuthId(QStringLiteral("bench-auth"));
    context.setPassportLoginServer(&holder);
    CommonFun::setAppContext(&context);

    FakeService service; // serves from a thread of its own
    if (!service.start()) {
        out << "bench_http_session_throughput: FakeService: " << service.errorString() << '\n';
        return 1;
    }
    service.exportProxyEnvironment();
    service.trustCaCertificate();
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    const QString host = QUrl(getUrlCenterClientVersionCheck()).host();
    service.setReply(host, QStringLiteral("/center/bench.do"),
                     FakeReply::json("{\"code\":\"0\",\"data\":{\"networkLimit\":false,"
                                     "\"settings\":[1,2,3,4,5,6,7,8]}}"));

    // Managers for the whole run, so that they keep their warm connections as
    // the session pool does.
    std::vector<std::unique_ptr<QNetworkAccessManager>> bareManagers;
    for (int i = 0; i < kManagers; ++i)
        bareManagers.push_back(std::make_unique<QNetworkAccessManager>());
    const int oneInFlight = smoke ? 10 : 1000;
    int failures = 0;
    for (const char *scheme : { "http", "https" }) {
        const QUrl target(
            QStringLiteral("%1://%2/center/bench.do?sign=s-1").arg(QLatin1String(scheme), host));
        // Warm-up: connections, TLS sessions, the pool.
        if (!smoke) {
            throughSessions(context, target, concurrency * 5, concurrency);
            throughBareManagers(bareManagers, target, concurrency * 5, concurrency);
        }

        const Figures sessionOne = throughSessions(context, target, oneInFlight, 1);
        const Figures bareOne = throughBareManagers(bareManagers, target, oneInFlight, 1);
        const Figures session = throughSessions(context, target, total, concurrency);
        const Figures bare = throughBareManagers(bareManagers, target, total, concurrency);
        failures += sessionOne.failures + bareOne.failures + session.failures + bare.failures;
        const auto ms = [](double value) { return QString::number(value, 'f', 2); };
        const auto ratio = [](double part, double whole) {
            return QString::number(whole > 0 ? part / whole : 0, 'f', 2);
        };
        out << scheme << ", one in flight, " << oneInFlight << " posts:\n"
            << "  decoration + CHttpSession: p50 " << ms(percentile(sessionOne.latenciesMs, 0.5))
            << " ms, p99 " << ms(percentile(sessionOne.latenciesMs, 0.99)) << " ms, "
            << qRound(sessionOne.perSecond()) << " requests/s\n"
            << "  bare, " << kManagers << " managers in turn: p50 "
            << ms(percentile(bareOne.latenciesMs, 0.5)) << " ms, p99 "
            << ms(percentile(bareOne.latenciesMs, 0.99)) << " ms, " << qRound(bareOne.perSecond())
            << " requests/s\n"
            << "  ratio session/bare (requests/s): "
            << ratio(sessionOne.perSecond(), bareOne.perSecond()) << '\n';
        out << scheme << ", " << concurrency << " in flight, " << total << " posts:\n"
            << "  decoration + CHttpSession: " << qRound(session.perSecond()) << " requests/s ("
            << session.elapsedMs << " ms)\n"
            << "  bare, " << kManagers << " managers in turn: " << qRound(bare.perSecond())
            << " requests/s (" << bare.elapsedMs << " ms)\n"
            << "  ratio session/bare: " << ratio(session.perSecond(), bare.perSecond()) << '\n';
        out.flush();
    }
    CommonFun::setAppContext(nullptr);
    if (failures) {
        out << "bench_http_session_throughput: " << failures << " requests failed\n";
        return 1;
    }
    return 0;
}
