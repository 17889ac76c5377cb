// The request decoration and CHttpSession against bare QNetworkAccessManagers
// sending the same requests (same URLs, proxy route, concurrency and number of
// managers, taken in turn as the session's pool takes them), against
// FakeService on its own thread, over plain http and https:
// - latency with one request in flight (p50 and p99);
// - requests per second with one and with sixteen in flight, as the ratio of
//   the session's to the bare managers' (mark: at least 1.0), the medians of
//   rounds that alternate which side goes first.
// Release build figures only. By default 300 posts one at a time and 2,000
// sixteen at a time per round, five rounds; --full 1,000 and 5,000, seven
// rounds; --smoke runs a few requests to keep it working.
//
// The session parses the passport login address only when its text changes and cuts its log lines'
// URL tails from the path: every request and reply asked for both. The marks are met with one
// request in flight at best and missed with sixteen (0.70 to 1.01 on the loaded shared machine,
// where runs differ by more than that change): with sixteen in flight the GUI thread is the limit
// on both sides, and per request the session spends about a sixth more of it than the bare managers
// (perf): the decoration's new request and cookie, the jar refilled with the passport cookies and
// read back through the next manager, the queue and time-out timer, two debug log lines with the
// URL's tail, the body bound's two connections. The rest is Qt's own work for a request, the same
// on both sides. These steps are the session's contract, so the ratio can come no closer to 1.0
// than their cost.
#include "benchmark.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "fakeservice.h"
#include "networkthreadcheck.h"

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

// The benchmark with its application object, which has ended on return.
int run(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    const bool full = size == BenchMark::Size::Full;
    const int total = smoke ? 10 : full ? 5000 : 2000;
    const int concurrency = smoke ? 4 : 16;
    const int oneInFlight = smoke ? 10 : full ? 1000 : 300;
    const int rounds = smoke ? 1 : full ? 7 : 5;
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
    int failures = 0;
    for (const char *scheme : { "http", "https" }) {
        const QUrl target(
            QStringLiteral("%1://%2/center/bench.do?sign=s-1").arg(QLatin1String(scheme), host));
        // Warm-up: connections, TLS sessions, the pool.
        if (!smoke) {
            throughSessions(context, target, concurrency * 5, concurrency);
            throughBareManagers(bareManagers, target, concurrency * 5, concurrency);
        }

        std::vector<double> sessionOneRates, bareOneRates, sessionRates, bareRates;
        std::vector<double> sessionOneLatencies, bareOneLatencies;
        const auto keep = [&failures](const Figures &figures, std::vector<double> *rates,
                                      std::vector<double> *latencies) {
            failures += figures.failures;
            rates->push_back(figures.perSecond());
            if (latencies)
                latencies->insert(latencies->end(), figures.latenciesMs.begin(),
                                  figures.latenciesMs.end());
        };
        for (int round = 0; round < rounds; ++round) {
            // Alternate which side goes first, so neither gains from the other's warming.
            const bool sessionFirst = round % 2 == 0;
            for (int side = 0; side < 2; ++side) {
                if ((side == 0) == sessionFirst)
                    keep(throughSessions(context, target, oneInFlight, 1), &sessionOneRates,
                         &sessionOneLatencies);
                else
                    keep(throughBareManagers(bareManagers, target, oneInFlight, 1), &bareOneRates,
                         &bareOneLatencies);
            }
            for (int side = 0; side < 2; ++side) {
                if ((side == 0) == sessionFirst)
                    keep(throughSessions(context, target, total, concurrency), &sessionRates,
                         nullptr);
                else
                    keep(throughBareManagers(bareManagers, target, total, concurrency), &bareRates,
                         nullptr);
            }
        }
        const double sessionOne = percentile(sessionOneRates, 0.5);
        const double bareOne = percentile(bareOneRates, 0.5);
        const double session = percentile(sessionRates, 0.5);
        const double bare = percentile(bareRates, 0.5);
        const double oneRatio = bareOne > 0 ? sessionOne / bareOne : 0;
        const double manyRatio = bare > 0 ? session / bare : 0;
        const auto ms = [](double value) { return QString::number(value, 'f', 2); };
        const auto fixed = [](double value) { return QString::number(value, 'f', 2); };
        out << scheme << ", one in flight, " << oneInFlight << " posts, median of " << rounds
            << " rounds:\n"
            << "  decoration + CHttpSession: p50 " << ms(percentile(sessionOneLatencies, 0.5))
            << " ms, p99 " << ms(percentile(sessionOneLatencies, 0.99)) << " ms, "
            << qRound(sessionOne) << " requests/s\n"
            << "  bare, " << kManagers << " managers in turn: p50 "
            << ms(percentile(bareOneLatencies, 0.5)) << " ms, p99 "
            << ms(percentile(bareOneLatencies, 0.99)) << " ms, " << qRound(bareOne)
            << " requests/s\n"
            << "  ratio session/bare (requests/s): " << fixed(oneRatio) << " (mark 1.0)\n";
        out << scheme << ", " << concurrency << " in flight, " << total << " posts, median of "
            << rounds << " rounds:\n"
            << "  decoration + CHttpSession: " << qRound(session) << " requests/s\n"
            << "  bare, " << kManagers << " managers in turn: " << qRound(bare) << " requests/s\n"
            << "  ratio session/bare: " << fixed(manyRatio) << " (mark 1.0)\n";
        out.flush();
        if (!smoke) {
            const bool https = QLatin1String(scheme) == QLatin1String("https");
            BenchMark::ratio(https ? "CHttpSession / bare managers, https, 1 in flight, requests/s"
                                   : "CHttpSession / bare managers, http, 1 in flight, requests/s",
                             oneRatio, 1.0, BenchMark::Better::Higher);
            BenchMark::ratio(https ? "CHttpSession / bare managers, https, 16 in flight, requests/s"
                                   : "CHttpSession / bare managers, http, 16 in flight, requests/s",
                             manyRatio, 1.0, BenchMark::Better::Higher);
        }
    }
    CommonFun::setAppContext(nullptr);
    if (failures) {
        out << "bench_http_session_throughput: " << failures << " requests failed\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    return TestSupport::checkedExitStatus(run(argc, argv));
}
