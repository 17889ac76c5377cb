// The browser view and its page bridge against bare QtWebEngine, in one run:
// 1. load to the first grab showing the page's colour: a fresh QCefView each
//    time against a fresh QWebEngineView on a bare off-the-record profile,
//    both on the same file page, each side first in every other round; the
//    first (cold) load, the view's, is reported apart;
// 2. a page query's round trip (page -> program -> page), timed in the page
//    over sequential calls: QCefQuery answered by the view through
//    responseQCefQuery, against a bare QWebChannel object whose slot returns
//    its argument to the page's callback, in rounds that alternate the two.
// Ratios are of the medians. Mark: a load within 1.3 times the bare view's.
// Release build figures only. Sizes: no argument 20 loads and 5 rounds of 100
// round trips a side, --full 30 loads and 5 rounds of 400, --smoke a few.
#include "bridgeview.h"
#include "platform.h"
#include "qcefview/ccefmanager.h"
#include "webfixtures.h"
#include "webpagewait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include "benchmark.h"
#include "benchstats.h"

#include <functional>
#include <memory>
#include <vector>

namespace {

const QColor kPageColour(0x1e, 0x8c, 0xc8);

// The bare baseline's channel object.
class Echo : public QObject
{
    Q_OBJECT

public slots:
    QString echo(const QString &text) { return text; }
};

bool showsColour(QWidget *widget)
{
    return widget->grab().toImage().pixelColor(20, 20) == kPageColour;
}

// Milliseconds from the start to the first grab showing the page's colour.
double timeToColour(const std::function<QWidget *()> &open)
{
    QElapsedTimer timer;
    timer.start();
    QWidget *widget = open();
    widget->resize(320, 240);
    widget->show();
    if (!WebPageWait::until([widget] { return showsColour(widget); }, 30000))
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

// The in-page round trips in microseconds, from a loop the page runs.
std::vector<double> pageRoundTrips(QWebEnginePage *page, const QString &loop, int count)
{
    QVariant ignored;
    WebPageWait::runScript(page, loop.arg(count), &ignored);
    std::vector<double> times;
    if (!WebPageWait::waitForScript(page, QStringLiteral("window.benchDone === true"), 120000))
        return times;
    QVariant value;
    WebPageWait::runScript(page, QStringLiteral("window.benchTimes"), &value);
    for (const QVariant &time : value.toList())
        times.push_back(time.toDouble() * 1000.0);
    return times;
}

// Each round trip starts when the last one ended.
const char kQueryLoop[] = "window.benchDone = false; window.benchTimes = [];"
                          "(function next(left) {"
                          "  if (!left) { window.benchDone = true; return; }"
                          "  var start = performance.now();"
                          "  QCefQuery({ request: 'ping', onSuccess: function () {"
                          "    benchTimes.push(performance.now() - start); next(left - 1); } });"
                          "})(%1); 1";
const char kEchoLoop[] = "window.benchDone = false; window.benchTimes = [];"
                         "new QWebChannel(qt.webChannelTransport, function (channel) {"
                         "  (function next(left) {"
                         "    if (!left) { window.benchDone = true; return; }"
                         "    var start = performance.now();"
                         "    channel.objects.echo.echo('ping', function () {"
                         "      benchTimes.push(performance.now() - start); next(left - 1); });"
                         "  })(%1);"
                         "}); 1";

double ratioOf(double ours, double bare)
{
    return bare > 0 ? ours / bare : 0;
}

void report(QTextStream &out, const QString &what, const std::vector<double> &ours,
            const std::vector<double> &bare, const QString &unit)
{
    const double ours50 = percentile(ours, 0.5);
    const double ours99 = percentile(ours, 0.99);
    const double bare50 = percentile(bare, 0.5);
    const double bare99 = percentile(bare, 0.99);
    out << what << ": QCefView p50 " << ours50 << ' ' << unit << ", p99 " << ours99 << ' ' << unit
        << "; bare p50 " << bare50 << ' ' << unit << ", p99 " << bare99 << ' ' << unit
        << "; ratio p50 " << (bare50 > 0 ? ours50 / bare50 : 0) << ", p99 "
        << (bare99 > 0 ? ours99 / bare99 : 0) << '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    CCefManager::prepareApplication();
    QApplication app(argc, argv);
    Platform::keepGraphicsDriversLoaded();
    const BenchMark::Size size = BenchMark::size(argc, argv);
    const bool smoke = size == BenchMark::Size::Smoke;
    const int loads = smoke ? 2 : size == BenchMark::Size::Full ? 30 : 20;
    const int tripRounds = smoke ? 2 : 5;
    const int trips = smoke ? 10 : size == BenchMark::Size::Full ? 400 : 100;
    QTextStream out(stdout);

    QTemporaryDir folder;
    const QString solid = WebFixtures::writeTo(folder.path(), QStringLiteral("solid.html"));
    const QString captcha
        = WebFixtures::writeTo(folder.path(), QStringLiteral("CaptchaPlatformIndex.html"));
    if (solid.isEmpty() || captcha.isEmpty())
        return 1;
    const QUrl solidUrl = QUrl::fromLocalFile(solid);

    // The engine starts as a view's first use starts it (sub-process, switches,
    // shared profile); the bare profile, made after it, would otherwise start
    // it first, without them.
    CCefManager::getInstance()->initializeCef();
    QWebEngineProfile bareProfile;

    // 1. Load to colour, alternating, each on a fresh widget.
    std::vector<double> viewLoads;
    std::vector<double> bareLoads;
    double viewCold = -1;
    double bareCold = -1;
    for (int round = 0; round <= loads; ++round) {
        std::unique_ptr<QCefView> view;
        const auto loadView = [&] {
            return timeToColour([&] {
                view = std::make_unique<QCefView>();
                view->loadUrl(false, solidUrl.toString());
                return view.get();
            });
        };
        std::unique_ptr<QWebEngineView> bare;
        const auto loadBare = [&] {
            return timeToColour([&] {
                bare = std::make_unique<QWebEngineView>();
                bare->setPage(new QWebEnginePage(&bareProfile, bare.get()));
                bare->load(solidUrl);
                return bare.get();
            });
        };
        // Each side goes first every other round: the second load of a round
        // finds the engine busy ending the last round's pages less often.
        double viewTime = -1;
        double bareTime = -1;
        if (round % 2 == 0) {
            viewTime = loadView();
            bareTime = loadBare();
        } else {
            bareTime = loadBare();
            viewTime = loadView();
        }
        if (viewTime < 0 || bareTime < 0) {
            out << "a page never showed its colour\n";
            return 1;
        }
        if (round == 0) {
            viewCold = viewTime;
            bareCold = bareTime;
            continue;
        }
        viewLoads.push_back(viewTime);
        bareLoads.push_back(bareTime);
    }
    out << "cold load to colour: QCefView " << viewCold << " ms, bare " << bareCold << " ms\n";
    report(out, QStringLiteral("load to colour"), viewLoads, bareLoads, QStringLiteral("ms"));

    // 2. Query round trips, alternating rounds of each.
    BridgeView view;
    view.resize(320, 240);
    view.show();
    view.answerer = [&view](const QCefQuery &query) {
        query.setResponseResult(true, query.reqeust(), 0);
        view.responseQCefQuery(query);
    };
    if (!view.loadAndWait(QUrl::fromLocalFile(captcha).toString()))
        return 1;

    QWebEnginePage barePage(&bareProfile);
    QFile library(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    library.open(QIODevice::ReadOnly);
    QWebEngineScript script;
    script.setSourceCode(QString::fromUtf8(library.readAll()));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    barePage.scripts().insert(script);
    QWebChannel channel;
    Echo echo;
    channel.registerObject(QStringLiteral("echo"), &echo);
    barePage.setWebChannel(&channel);
    bool loaded = false;
    if (!WebPageWait::load(&barePage, QUrl::fromLocalFile(captcha), &loaded) || !loaded)
        return 1;
    std::vector<double> queryTimes;
    std::vector<double> echoTimes;
    std::vector<double> queryMedians;
    std::vector<double> echoMedians;
    for (int round = 0; round < tripRounds; ++round) {
        const std::vector<double> queries
            = pageRoundTrips(view.page(), QString::fromLatin1(kQueryLoop), trips);
        const std::vector<double> echoes
            = pageRoundTrips(&barePage, QString::fromLatin1(kEchoLoop), trips);
        if (int(queries.size()) != trips || int(echoes.size()) != trips) {
            out << "round trips missing: " << queries.size() << ", " << echoes.size() << '\n';
            return 1;
        }
        queryTimes.insert(queryTimes.end(), queries.begin(), queries.end());
        echoTimes.insert(echoTimes.end(), echoes.begin(), echoes.end());
        queryMedians.push_back(percentile(queries, 0.5));
        echoMedians.push_back(percentile(echoes, 0.5));
    }
    report(out, QStringLiteral("query round trip"), queryTimes, echoTimes, QStringLiteral("us"));
    out.flush();

    if (!smoke) {
        const double loadRatio = ratioOf(percentile(viewLoads, 0.5), percentile(bareLoads, 0.5));
        const double tripRatio
            = ratioOf(percentile(queryMedians, 0.5), percentile(echoMedians, 0.5));
        BenchMark::ratio("QCefView / bare QWebEngineView, load to first paint, time", loadRatio,
                         1.3);
        BenchMark::figure("QCefView / bare QWebEngineView, first load of the process, time",
                          ratioOf(viewCold, bareCold));
        BenchMark::figure("QCefQuery / bare QWebChannel call, round trip, time", tripRatio);
    }
    CCefManager::getInstance()->uninitializeCef();
    return 0;
}

#include "bench_webview.moc"
