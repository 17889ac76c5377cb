// The event bus with real plug-ins loaded by the plug-in manager:
// - the latency of synchronous queries to the TalkCore stand-in (a contact
//   record answered, copied and freed each time; mostly the stand-in's own
//   recording);
// - the bus's own round trip: the same query to six lean receivers that answer
//   and record nothing, against a bare sendEvent to one such receiver, in
//   alternating rounds of the same run;
// - what the bus allocates when it routes an asynchronous broadcast to the six
//   core stand-ins, per receiver, with a check that every receiver's copy
//   shares the payload bytes.
// The round trip's ratio is also a MARK line (mark 2). No argument: 20,000
// queries, 500 broadcasts, 7 rounds of 200,000 round trips; --full: 100,000
// queries, 2,000 broadcasts, 9 rounds of 1,000,000; --smoke: a brief run.
//
// A round trip is two sendEvents (to the bus, then to the receiver) against
// the bare side's one, so the routing between them must cost less than making
// and destroying the event. It cost three times the bare send: every routing
// asked each of the six plug-ins for its id (a virtual call and a string copy,
// two atomic operations each), copied the plug-in list (two more) and
// compared GUIDs through out-of-line calls. The plug-in manager now keeps
// each id as the plug-in reported it when bound, with its first four
// characters as one number; the walk reads the manager's list in place (a
// list replaced by a plug-in loaded meanwhile is kept until the walk ends) and
// compares whole GUIDs only where those numbers agree. The round trip takes
// about 1.5 times the bare send on the loaded shared machine; some runs land
// on a busier core, where the second sendEvent weighs more and the ratio
// reaches 2.0 to 2.3.
#include "baseevent.h"
#include "benchmark.h"
#include "benchstats.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "eventmanager.h"
#include "iplugin.h"
#include "pluginids.h"
#include "pluginmanager.h"
#include "records/contacts/frienddata.h"
#include "standinprobe.h"
#include "testpaths.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>
#include <vector>

// Every operator new of the process is counted (Qt's containers and events
// allocate through it; QByteArray's bytes do not, see below).
static std::atomic<unsigned long long> g_allocations { 0 };

void *operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void *operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void *p) noexcept
{
    std::free(p);
}
void operator delete[](void *p) noexcept
{
    std::free(p);
}
void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using Clock = std::chrono::steady_clock;

// Remembers where each receiver's payload bytes live.
class PayloadWatch : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == BaseEvent::EventType)
            data.push_back(static_cast<BaseEvent *>(event)->payload.constData());
        return false;
    }
    std::vector<const char *> data;
};

QByteArray written(const QString &text)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << text;
    return bytes;
}

// The bare side of the round-trip comparison: answers like a lean receiver.
class BareReceiver : public QObject
{
public:
    explicit BareReceiver(const QByteArray &answer) : m_answer(answer) { }

protected:
    void customEvent(QEvent *event) override
    {
        if (event->type() != BaseEvent::EventType)
            return;
        auto *e = static_cast<BaseEvent *>(event);
        if (!e->async)
            e->payload = m_answer;
    }

private:
    const QByteArray m_answer;
};

// Mean microseconds per call of `send`, over `count` calls.
template<typename Send>
double timedMicros(int count, Send send)
{
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i)
        send();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count;
}

// The bus's synchronous round trip to six lean receivers against a bare
// sendEvent, alternating rounds; false when a reply is missing.
bool measureBusRoundTrip(int queriesPerRound, int rounds)
{
    PluginManager::instance()->unloadAll();
    PluginManager::setPluginsDirectory(TestPaths::inBuildTree(TOVANE_LEAN_RECEIVERS_DIR));
    PluginManager::instance()->loadPlugin();
    if (PluginManager::instance()->getPlugins().size() != 6) {
        std::fprintf(stderr, "bench_bus: the six lean receivers did not load\n");
        return false;
    }
    const QByteArray request = written(QStringLiteral("u1@tovane"));
    const QString target = QString::fromLatin1(PLUGIN_ID_TALKCORE);
    const QByteArray answer = [] {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << qint64(4157);
        return bytes;
    }();
    BareReceiver bare(answer);
    int answered = 0;
    std::vector<double> busMicros;
    std::vector<double> bareMicros;
    const auto busRound = [&] {
        busMicros.push_back(timedMicros(queriesPerRound, [&] {
            BaseEvent event(4157, request, target, QString());
            EventManager::instance()->dispatch(&event);
            answered += event.payload == answer ? 1 : 0;
        }));
    };
    const auto bareRound = [&] {
        bareMicros.push_back(timedMicros(queriesPerRound, [&] {
            BaseEvent event(4157, request, target, QString());
            QCoreApplication::sendEvent(&bare, &event);
            answered += event.payload == answer ? 1 : 0;
        }));
    };
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            busRound();
            bareRound();
        } else {
            bareRound();
            busRound();
        }
    }
    const double bus = percentile(busMicros, 0.5);
    const double bareSend = percentile(bareMicros, 0.5);
    std::printf("bus round trip, query 4157 to 6 lean receivers: median %.3f us per query; "
                "bare sendEvent: median %.3f us; ratio %.2f (%d rounds of %d)\n",
                bus, bareSend, bus / bareSend, rounds, queriesPerRound);
    BenchMark::ratio("bus / bare sendEvent, synchronous query to 1 of 6 lean receivers, time",
                     bareSend > 0 ? bus / bareSend : std::numeric_limits<double>::quiet_NaN(), 2.0);
    return answered == 2 * rounds * queriesPerRound;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    const bool full = size == BenchMark::Size::Full;
    const int queries = smoke ? 1000 : full ? 100000 : 20000;
    const int broadcasts = smoke ? 20 : full ? 2000 : 500;

    QTemporaryDir root;
    const QString plugins = root.path() + QStringLiteral("/plugins");
    QDir().mkpath(plugins);
    for (const char *name : { "TalkCore.dll", "SlabCore.dll", "SignInCore.dll", "SignInPanel.dll",
                              "PeerCore.dll", "PeerPanel.dll" }) {
        if (!QFile::copy(TestPaths::inBuildTree(TOVANE_PLUGINS_OUTPUT_DIR "/")
                             + QLatin1String(name),
                         plugins + QLatin1Char('/') + QLatin1String(name))) {
            std::fprintf(stderr, "bench_bus: stand-in %s not built\n", name);
            return 1;
        }
    }
    const QString fixture = root.path() + QStringLiteral("/fixture.json");
    QFile fixtureFile(fixture);
    fixtureFile.open(QIODevice::WriteOnly);
    fixtureFile.write(
        QJsonDocument(
            QJsonObject {
                { "TalkCore",
                  QJsonObject {
                      { "replies",
                        QJsonObject {
                            { "4157",
                              QJsonObject {
                                  { "record", "FriendData" },
                                  { "fields",
                                    QJsonObject { { "jid", "u1@tovane" } } } } } } } } } })
            .toJson());
    fixtureFile.close();
    qputenv("TOVANE_STANDIN_FIXTURE", QFile::encodeName(fixture));

    AppContext context;
    CommonFun::setAppContext(&context);
    PluginManager::setPluginsDirectory(plugins);
    PluginManager::instance()->loadPlugin();
    if (PluginManager::instance()->getPlugins().size() != 6) {
        std::fprintf(stderr, "bench_bus: the six core stand-ins did not load\n");
        return 1;
    }
    QList<StandinProbe *> probes;
    for (IPlugin *plugin : PluginManager::instance()->getPlugins())
        probes.append(dynamic_cast<StandinProbe *>(plugin));

    // Synchronous queries, timed in batches of 100.
    const QByteArray request = written(QStringLiteral("u1@tovane"));
    std::vector<double> batchMicros;
    const auto start = Clock::now();
    auto batchStart = start;
    for (int i = 1; i <= queries; ++i) {
        BaseEvent event(4157, request, PLUGIN_ID_TALKCORE, QString());
        EventManager::instance()->dispatch(&event);
        QDataStream in(event.payload);
        qint64 address = 0;
        in >> address;
        auto *record = reinterpret_cast<FriendData *>(quintptr(address));
        const FriendData copy = *record;
        delete record;
        if (copy.jid.isEmpty()) {
            std::fprintf(stderr, "bench_bus: no contact in the reply\n");
            return 1;
        }
        if (i % 100 == 0) {
            const auto now = Clock::now();
            batchMicros.push_back(
                std::chrono::duration<double, std::micro>(now - batchStart).count() / 100);
            batchStart = now;
            probes.first()->clearReceivedEvents();
        }
    }
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("synchronous query 4157 to TalkCore: %d queries, %.3f s, mean %.2f us, "
                "p50 %.2f us, p99 %.2f us (per query, batches of 100)\n",
                queries, total, total * 1e6 / queries, percentile(batchMicros, 0.5),
                percentile(batchMicros, 0.99));

    // Asynchronous broadcasts with a 64 KiB payload: what routing allocates.
    QList<PayloadWatch *> watches;
    for (IPlugin *plugin : PluginManager::instance()->getPlugins()) {
        auto *watch = new PayloadWatch;
        dynamic_cast<QObject *>(plugin)->installEventFilter(watch);
        watches.append(watch);
    }
    const QByteArray payload(64 * 1024, 'x');
    unsigned long long routingAllocations = 0;
    int shared = 0;
    int delivered = 0;
    for (int i = 0; i < broadcasts; ++i) {
        EventManager::instance()->dispatch(
            new BaseEvent(4992, payload, QString(), PLUGIN_ID_MAIN, {}, true, true));
        const unsigned long long before = g_allocations.load();
        QCoreApplication::sendPostedEvents(EventManager::instance());
        routingAllocations += g_allocations.load() - before;
        QCoreApplication::sendPostedEvents();
        for (PayloadWatch *watch : watches) {
            for (const char *data : watch->data) {
                ++delivered;
                shared += data == payload.constData() ? 1 : 0;
            }
            watch->data.clear();
        }
        for (StandinProbe *probe : probes)
            probe->clearReceivedEvents();
    }
    std::printf("asynchronous broadcast to 6 stand-ins, 64 KiB payload: %d broadcasts, "
                "%.2f allocations per receiver while routing; payload bytes shared by %d of %d "
                "copies (copied: %d)\n",
                broadcasts, double(routingAllocations) / (broadcasts * 6.0), shared, delivered,
                delivered - shared);
    qDeleteAll(watches);
    const bool routedOnce = shared == delivered && delivered == broadcasts * 6;

    const int roundTrips = smoke ? 1000 : full ? 1000000 : 200000;
    const bool answered = measureBusRoundTrip(roundTrips, full ? 9 : smoke ? 5 : 7);
    PluginManager::instance()->unloadAll();
    return routedOnce && answered ? 0 : 1;
}
