// The close decision and the exit: what the close button does by the
// settings, the exit's messages in order, the size kept for the next start,
// the media player ended, the logout report at the service and the quit after
// its answer or its time-out; no web page outliving the engine's profile.
// Every exit runs in a child, which it ends.
#include "busrecorder.h"
#include "constants/endpointregistry.h"
#include "core/commonfun.h"
#include "core/timeoutscale.h"
#include "fakeservice.h"
#include "mainwindowtestkit.h"
#include "media/cmediaplayer.h"
#include "mediasupport/mediaplayertestseam.h"
#include "feed/favoritedynamicdialog.h"
#include "json/jsonaccess.h"
#include "mediasupport/testmedia.h"
#include "panel/favoritewidget.h"
#include "pluginmanager.h"
#include "qcefview/ccefmanager.h"
#include "records/feed/favoritedata.h"
#include "standinbed.h"
#include "standinprobe.h"
#include "testmain.h"
#include "tray/mainwindowwarn.h"
#include "trayhost.h"
#include "window/cmainwindownew.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QNetworkProxyFactory>
#include <QProcess>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <csignal>
#include <cstdio>

using namespace MainWindowTestKit;

namespace {

bool processAlive(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

const QList<int> kExitCodes { 4299, 4867, 4576, 4597, 4327 };

// What the web engine prints when a page is still alive as its profile goes.
const QByteArray kPageOutlivedProfile = "WebEnginePage still not deleted";

// The favourites panel showing a favourited post on its page, as the user
// opens it; true once the page has loaded.
bool openFavoritePost(CMainWindowNew *shown)
{
    shown->showFavoritePanel();
    Json::Value item;
    if (!JsonAccess::parse(QByteArrayLiteral(
                               R"({"favoriteCode": 7, "createTime": 0,
                                   "favoriteType": "dynamicMessage",
                                   "content": {"creater": "u2", "nickName": "Li Na",
                                               "content": "Outing", "create": 0,
                                               "pictures": []}})"),
                           &item))
        return false;
    FavoriteData post;
    post.fromJson(item);
    FavoriteWidget::instance()->slot_openFavoriteDiag(post);
    return QTest::qWaitFor(
        [] {
            const FavoriteDynamicDialog *page = FavoriteDynamicDialog::existing();
            return page && page->isPageLoaded();
        },
        TimeoutScale::scaled(60000));
}

} // namespace

// args: mainwindowWarn, closeMainWindow, window ("normal", "collapsed",
// "collapsed-height", "collapsed-width", "resized-tiny", "maximised"), service
// ("answer", "silent"), for a close that keeps the program running the outcome
// that ends the case ("prompt", "hidden", "minimised"), and "post" to open a
// favourited post's page first.
TOVANE_CHILD_CASE(close)
{
    QApplication::setQuitOnLastWindowClosed(false); // as the program runs
    FakeService service;
    if (!service.start())
        return 2;
    service.trustCaCertificate();
    service.exportProxyEnvironment();
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    const QUrl report(getUrlMonitorWebLogSubmitLogAnonymous());
    FakeReply reply = FakeReply().setJson("{\"code\":\"0\"}");
    reply.gated = args.value(3) == QLatin1String("silent");
    service.setReply(report.host(), report.path(), reply);

    qputenv("TOVANE_STANDIN_RECORD", QFile::encodeName(TestSupport::makeCaseDir("exit-records")));
    MainWindowBed bed;
    if (!bed.start(QStringLiteral("exit")))
        return 2;
    StandinBed::copyAs(PluginManager::pluginsDirectory(), QStringLiteral("AvCore.dll"),
                       QStringLiteral("AvCore.dll"));
    PluginManager::instance()->loadPluginDllInst(QStringLiteral("AvCore.dll"));
    bed.recorder->watchPlugins();
    StandinBed::probe(QStringLiteral("TalkPanel"))->setReply(4933, QJsonObject { { "int", 280 } });
    bed.settings.strMainWindowWarn = args.value(0);
    bed.settings.strCloseMainWindow = args.value(1);

    CMainWindowNew *shown = window();
    shown->show();
    QTest::qWaitForWindowExposed(shown);
    shown->resize(1000, 700);
    if (args.value(2).startsWith(QLatin1String("collapsed"))) {
        // Folded to a line at a screen edge: one pixel high, wide or both.
        // Maximised and restored first, so the window's normal size is its
        // own and not the one it opened with.
        shown->maxMainWindow();
        shown->maxMainWindow();
        shown->setMinimumSize(1, 1);
        if (args.value(2) == QLatin1String("collapsed"))
            shown->resize(1, 1);
        else if (args.value(2) == QLatin1String("collapsed-height"))
            shown->resize(1000, 1);
        else
            shown->resize(1, 700);
    } else if (args.value(2) == QLatin1String("resized-tiny")) {
        // Resized through the rubber band by its bottom-right corner, then
        // made a few pixels small: the band's rectangle is the normal one.
        const QPoint corner(999, 699);
        mouseToWindow(QEvent::MouseMove, corner, Qt::NoButton, Qt::NoButton);
        mouseToWindow(QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
        const QPoint to = shown->mapToGlobal(QPoint(1100, 750));
        mouseToWindowAtGlobal(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        mouseToWindowAtGlobal(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        if (!QTest::qWaitFor([shown] { return shown->size() == QSize(1100, 750); }, 30000)) {
            std::fprintf(stderr, "the band's resize did not apply\n");
            return 2;
        }
        shown->setMinimumSize(1, 1);
        shown->resize(3, 3);
    } else if (args.value(2) == QLatin1String("maximised")) {
        shown->maxMainWindow();
    }
    if (args.value(5) == QLatin1String("post") && !openFavoritePost(shown)) {
        std::fprintf(stderr, "the post page did not load\n");
        return 2;
    }

    // A player of this program, and one of another.
    const QString wav = TestSupport::makeCaseDir(QStringLiteral("media")) + QStringLiteral("/tone.wav");
    TestMedia::writeWav(wav, 60000);
    QObject owner;
    CMediaPlayer::instance()->setPlayingId(QStringLiteral("m1"), wav);
    CMediaPlayer::instance()->playFile(&owner, 0, 0, true);
    const qint64 ourPlayer = MediaPlayerTestSeam::processId(CMediaPlayer::instance());
    QProcess outside;
    outside.start(QStringLiteral("mplayer"),
                  { "-really-quiet", "-ao", "null", "-vo", "null", "-loop", "0", wav });
    outside.waitForStarted();

    bool quit = false;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { quit = true; });
    bool prompted = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() == MainWindowWarn::instance()) {
            prompted = true;
            MainWindowWarn::instance()->reject();
        }
    });
    watch.start(20);
    // A close that keeps the program ends the case once its outcome shows and
    // the exit's own time-out (the report's) has passed again without a quit.
    const QString kept = args.value(4);
    QTimer outcome;
    QObject::connect(&outcome, &QTimer::timeout, [&] {
        if ((kept == QLatin1String("prompt") && prompted)
            || (kept == QLatin1String("hidden") && !shown->isVisible())
            || (kept == QLatin1String("minimised") && shown->isMinimized())) {
            outcome.stop();
            QTimer::singleShot(TimeoutScale::scaled(2000) * 21 / 20 + 1, Qt::PreciseTimer,
                               [] { QCoreApplication::exit(3); });
        }
    });
    outcome.start(20);
    QElapsedTimer clock;
    QTimer::singleShot(0, [&] {
        clock.start();
        postFromStandin(4656);
    });
    const int code = QCoreApplication::exec();
    quit = quit && code == 0;

    QStringList order;
    for (const QJsonObject &event : bed.recorder->events()) {
        const int code = event.value("code").toInt();
        if (kExitCodes.contains(code))
            order.append(QString::number(code) + QLatin1Char(':') + argValues(event).join(','));
    }
    QSettings ini(bed.settings.strNewConfigIni, QSettings::IniFormat);
    QStringList calls;
    for (const QJsonObject &call : BusRecorder::readRecordFile(
             QDir(qEnvironmentVariable("TOVANE_STANDIN_RECORD")).filePath("VkWrapper.jsonl")))
        calls.append(call.value("call").toString());
    QString content;
    for (const FakeRequest &request : service.requests(report.host(), report.path())) {
        const QUrlQuery form(QString::fromUtf8(request.body));
        content = form.queryItemValue(QStringLiteral("content"), QUrl::FullyDecoded)
                  + QStringLiteral("|type=") + form.queryItemValue(QStringLiteral("type"));
    }

    std::printf("quit=%d\n", quit ? 1 : 0);
    std::printf("elapsed=%lld\n", clock.elapsed());
    std::printf("prompted=%d\n", prompted ? 1 : 0);
    std::printf("visible=%d\n", shown->isVisible() ? 1 : 0);
    std::printf("minimised=%d\n", shown->isMinimized() ? 1 : 0);
    std::printf("order=%s\n", qPrintable(order.join(' ')));
    std::printf("vk=%s\n", qPrintable(calls.join(',')));
    std::printf("height=%s\n", qPrintable(ini.value("RectNew/height").toString()));
    std::printf("width=%s\n", qPrintable(ini.value("RectNew/width").toString()));
    std::printf("leftwidth=%s\n", qPrintable(ini.value("RectNew/leftwidth").toString()));
    std::printf("ourPlayer=%d\n", ourPlayer > 0 ? (processAlive(ourPlayer) ? 1 : 0) : -1);
    std::printf("outsidePlayer=%d\n", processAlive(outside.processId()) ? 1 : 0);
    std::printf("content=%s\n", qPrintable(QString(content).replace('\n', ' ')));
    std::fflush(stdout);
    outside.kill();
    outside.waitForFinished();
    service.releaseGate();
    bed.stop();
    return 0;
}

class TestMainWindowExit : public QObject
{
    Q_OBJECT

private slots:
    void closeDecision_data();
    void closeDecision();
    void closeHidesOrMinimises_data();
    void closeHidesOrMinimises();
    void exitSequence();
    void sizeKept_data();
    void sizeKept();
    void silentServiceTimesOut();
    void noPageOutlivesTheProfile();
};

void TestMainWindowExit::closeDecision_data()
{
    QTest::addColumn<QString>("warn");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("warn empty") << "" << "1" << "prompt";
    QTest::newRow("warn 0") << "0" << "1" << "prompt";
    QTest::newRow("exit") << "1" << "1" << "exit";
}

// The choices that keep the program running without a prompt.
void TestMainWindowExit::closeHidesOrMinimises_data()
{
    QTest::addColumn<QString>("warn");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("hide") << "1" << "0" << "hidden";
    QTest::newRow("minimise") << "1" << "2" << "minimised";
}

void TestMainWindowExit::closeHidesOrMinimises()
{
    closeDecision();
}

void TestMainWindowExit::closeDecision()
{
    QFETCH(QString, warn);
    QFETCH(QString, choice);
    QFETCH(QString, outcome);
    const TestSupport::ChildResult result = TestSupport::runChild(
        QStringLiteral("close"), { warn, choice, "normal", "answer", outcome });
    QVERIFY2(!result.standardError.contains(kPageOutlivedProfile),
             result.standardError.right(3000).constData());
    QVERIFY2(result.exitCode == 0, result.standardError.right(3000).constData());
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    QCOMPARE(values.value("prompted") == "1", outcome == QLatin1String("prompt"));
    QCOMPARE(values.value("quit") == "1", outcome == QLatin1String("exit"));
    if (outcome == QLatin1String("hidden"))
        QCOMPARE(values.value("visible"), QStringLiteral("0"));
    if (outcome == QLatin1String("minimised"))
        QCOMPARE(values.value("minimised"), QStringLiteral("1"));
    if (outcome != QLatin1String("exit"))
        QCOMPARE(values.value("content"), QString()); // no logout report
}

void TestMainWindowExit::exitSequence()
{
    const TestSupport::ChildResult result
        = TestSupport::runChild(QStringLiteral("close"), { "1", "1", "normal", "answer" });
    QVERIFY2(!result.standardError.contains(kPageOutlivedProfile),
             result.standardError.right(3000).constData());
    QVERIFY2(result.exitCode == 0, result.standardError.right(3000).constData());
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    QCOMPARE(values.value("quit"), QStringLiteral("1"));
    QCOMPARE(values.value("order"), QStringLiteral("4299:true 4867: 4576: 4597: 4327:0"));
    QVERIFY2(values.value("vk").endsWith("Exit"), qPrintable(values.value("vk")));
    // Only the player this program started ends.
    QCOMPARE(values.value("ourPlayer"), QStringLiteral("0"));
    QCOMPARE(values.value("outsidePlayer"), QStringLiteral("1"));
    // The report: five members in key order, as type 2.
    const QString content = values.value("content");
    QVERIFY2(content.endsWith("|type=2"), qPrintable(content));
    const QJsonObject report
        = QJsonDocument::fromJson(content.section('|', 0, 0).toUtf8()).object();
    QCOMPARE(report.keys(), (QStringList { "appVersion", "deviceName", "deviceType",
                                           "deviceVersion", "logoutUser" }));
    QCOMPARE(report.value("deviceType").toString(), QStringLiteral("PC"));
    QCOMPARE(report.value("logoutUser").toString(), QStringLiteral("u1"));
    QVERIFY(content.indexOf("appVersion") < content.indexOf("deviceName"));
    QVERIFY(content.indexOf("deviceVersion") < content.indexOf("logoutUser"));
    // jsoncpp's styled text (its line feeds printed as blanks): three-blank
    // indents and " : " between a name and its value.
    QVERIFY2(content.startsWith("{    \"appVersion\" : \""), qPrintable(content));
    QVERIFY2(content.contains(",    \"deviceType\" : \"PC\","), qPrintable(content));
}

void TestMainWindowExit::sizeKept_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("leftwidth");
    QTest::newRow("normal") << "normal" << "700" << "1000" << "247";
    QTest::newRow("collapsed") << "collapsed" << "620" << "890" << "247";
    QTest::newRow("collapsed in height only") << "collapsed-height" << "620" << "890" << "247";
    QTest::newRow("collapsed in width only") << "collapsed-width" << "620" << "890" << "247";
    QTest::newRow("resized by the band, then a few pixels small")
        << "resized-tiny" << "750" << "1100" << "247";
    QTest::newRow("maximised, the chat panel's left width") << "maximised" << "" << "" << "280";
}

void TestMainWindowExit::sizeKept()
{
    QFETCH(QString, window);
    QFETCH(QString, height);
    QFETCH(QString, width);
    QFETCH(QString, leftwidth);
    const TestSupport::ChildResult result
        = TestSupport::runChild(QStringLiteral("close"), { "1", "1", window, "answer" });
    QVERIFY2(!result.standardError.contains(kPageOutlivedProfile),
             result.standardError.right(3000).constData());
    QVERIFY2(result.exitCode == 0, result.standardError.right(3000).constData());
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    if (!height.isEmpty()) {
        QCOMPARE(values.value("height"), height);
        QCOMPARE(values.value("width"), width);
    }
    QCOMPARE(values.value("leftwidth"), leftwidth);
}

void TestMainWindowExit::silentServiceTimesOut()
{
    const TestSupport::ChildResult result
        = TestSupport::runChild(QStringLiteral("close"), { "1", "1", "normal", "silent" });
    QVERIFY2(!result.standardError.contains(kPageOutlivedProfile),
             result.standardError.right(3000).constData());
    QVERIFY2(result.exitCode == 0, result.standardError.right(3000).constData());
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    QCOMPARE(values.value("quit"), QStringLiteral("1"));
    // The report's own time-out, scaled.
    QVERIFY2(values.value("elapsed").toLongLong() >= TimeoutScale::scaled(2000) * 9 / 10,
             qPrintable(values.value("elapsed")));
}

// The exit after the favourites' post page was opened, as a user tours the
// program: every page goes before the profile it shows on.
void TestMainWindowExit::noPageOutlivesTheProfile()
{
    const TestSupport::ChildResult result = TestSupport::runChild(
        QStringLiteral("close"), { "1", "1", "normal", "answer", "", "post" });
    QVERIFY2(!result.standardError.contains(kPageOutlivedProfile),
             result.standardError.right(3000).constData());
    QVERIFY2(result.exitCode == 0, result.standardError.right(3000).constData());
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    QCOMPARE(values.value("quit"), QStringLiteral("1"));
}

TOVANE_TEST_MAIN_PREPARED(TestMainWindowExit, QApplication,
                          (CCefManager::prepareApplication(), TestSupport::TrayHost::start()))
#include "tst_mainwindow_exit.moc"
