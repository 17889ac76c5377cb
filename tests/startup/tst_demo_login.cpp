#include "demoprogramrun.h"
#include "devserviceprocess.h"
#include "platform.h"
#include "testenvironment.h"
#include "testmain.h"
#include "testpaths.h"
#include "trayhost.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>

#include <csignal>
#include <functional>
#include <memory>

namespace {

const QString kDemoExitLine = QStringLiteral("IM退出") + QString(49, QLatin1Char('-'));

// The program's icon-sized windows on the tray host's display (its tray
// icon, embedded in the host), as xwininfo lists them.
QStringList trayIcons()
{
    QProcess tree;
    tree.start(QStringLiteral("xwininfo"), { "-root", "-tree" });
    tree.waitForFinished(10000);
    static const QRegularExpression iconSized(QStringLiteral("\\)\\s+(\\d+)x(\\d+)\\+"));
    QStringList found;
    for (const QString &line : QString::fromUtf8(tree.readAllStandardOutput()).split('\n')) {
        const QRegularExpressionMatch size = iconSized.match(line);
        if (line.contains(QLatin1String("(\"TovaneIM\" \"TovaneIM\")")) && size.hasMatch()
            && size.captured(1).toInt() <= 64 && size.captured(2).toInt() <= 64)
            found.append(line.trimmed());
    }
    return found;
}

// Runs the event loop until `done` holds or `ms` milliseconds of real time
// have passed (QTRY's time-out counts its pauses, not the checks' own time).
bool waitUntil(const std::function<bool()> &done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(50);
    }
    return true;
}

// run-demo's own "afterLogin" events.
QJsonArray demoAfterLogin()
{
    const QJsonObject fixture
        = DemoProgramRun::runDemoFixture(TestPaths::inBuildTree(RUN_DEMO_SCRIPT), QString());
    return fixture.value("SignInPanel").toObject().value("afterLogin").toArray();
}

// Hands `push` to the dev service's feed, which the stand-in it names polls.
bool pushToStandin(const QJsonObject &push)
{
    QNetworkAccessManager network;
    const QUrl proxy(QString::fromLocal8Bit(qgetenv("http_proxy")));
    network.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, proxy.host(), quint16(proxy.port())));
    QNetworkRequest request(QUrl(QStringLiteral("http://pushes.tovane.test/pushes")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = network.post(request, QJsonDocument(push).toJson());
    const bool answered = waitUntil([reply] { return reply->isFinished(); }, 10000);
    const bool accepted = answered && reply->error() == QNetworkReply::NoError;
    delete reply;
    return accepted;
}

// Whether a line of `record` is event `code` carrying `text`.
bool recorded(const QString &record, int code, const QString &text)
{
    const QString codeField = QStringLiteral("\"code\":%1").arg(code);
    for (const QString &line : record.split('\n')) {
        if (line.contains(codeField) && line.contains(text))
            return true;
    }
    return false;
}

} // namespace

// tools/run-demo's service and fixture with the login made at once: the real
// program shows its main window and its tray icon; an "afterLogin" close with
// exit chosen ends it with 0 after the logout report reached the service; a
// forced logout from another device starts the next copy, which asks its
// login panel for "forcelogout", and ends this one with 0.
class TestDemoLogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void loginThenExit();
    void signalEndsTheLoggedInProgram();
    void forcedLogoutStartsTheNextCopy();

private:
    QString caFile() const { return m_root + QStringLiteral("/devservice-ca.pem"); }
    // The main window and the tray icon appear; the chat panel is loaded and
    // the after-login start asks the service for the notice count, the
    // tasks, the activity entry and the reminders. The service's output so
    // far goes to `requests`.
    void waitForTheStartAfterLogin(QProcess *program, QByteArray *requests);

    DevServiceProcess m_service;
    QString m_root;
    std::unique_ptr<DemoProgramRun> m_run;
};

void TestDemoLogin::initTestCase()
{
    m_root = TestSupport::makeCaseDir(QStringLiteral("demo"));
    QString error;
    QVERIFY2(m_service.start(TestPaths::inBuildTree(DEVSERVICE_PROGRAM),
                             TestPaths::inBuildTree(SAMPLE_REPLIES), m_root, &error),
             qPrintable(error));
}

void TestDemoLogin::cleanup()
{
    // Whatever a case left running (a copy it started included) ends here.
    m_run.reset();
}

void TestDemoLogin::waitForTheStartAfterLogin(QProcess *program, QByteArray *requests)
{
    bool windowSeen = false;
    bool trayIconSeen = false;
    const QList<QByteArray> afterLogin { "/center/notice/getCount.do 200",
                                         "/workbench/getTaskAppList.do 200",
                                         "/workbench/getEventInfo.do 200",
                                         "/center/reminder/getReminder.do 200" };
    const bool started = waitUntil(
        [&] {
            if (!windowSeen)
                windowSeen = Platform::findProcessMainWindow(program->processId()) != 0;
            if (!trayIconSeen)
                trayIconSeen = !trayIcons().isEmpty();
            *requests += m_service.takeOutput();
            bool asked = true;
            for (const QByteArray &request : afterLogin)
                asked = asked && requests->contains(request);
            return (windowSeen && trayIconSeen && asked)
                   || program->state() == QProcess::NotRunning;
        },
        120000);
    QVERIFY2(started, requests->constData());
    QVERIFY(windowSeen);
    QVERIFY(trayIconSeen);
}

void TestDemoLogin::loginThenExit()
{
    m_run = std::make_unique<DemoProgramRun>(TestPaths::inBuildTree(TOVANE_MAIN_PROGRAM),
                                             TestPaths::inBuildTree(RUN_DEMO_SCRIPT));
    QString error;
    QVERIFY2(m_run->prepare(m_root + QStringLiteral("/exit"), caFile(), demoAfterLogin(), &error),
             qPrintable(error));
    m_service.takeOutput();

    QProcess program;
    program.setProcessEnvironment(m_run->environment());
    program.setProgram(m_run->program());
    program.start();
    QVERIFY2(program.waitForStarted(30000), qPrintable(program.errorString()));
    QByteArray requests;
    waitForTheStartAfterLogin(&program, &requests);
    if (QTest::currentTestFailed())
        return;
    // The camera's video reader (some two hundred codec and media libraries,
    // half a second and 50 MB at start) waits for a camera to open.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    QVERIFY2(!maps.readAll().contains("libopencv_videoio"), "the video reader loaded at start");
    // The chat panel's plug-in was loaded: it received the feature switches.
    QVERIFY(recorded(m_run->recordOf(QStringLiteral("TalkPanel")), 4600, QString()));

    // Closing the window, as the login panel asks, with exit chosen ends it.
    QVERIFY(pushToStandin(QJsonObject { { "sender", "SignInCore" }, { "code", 4656 } }));
    const bool ended = waitUntil([&] { return program.state() == QProcess::NotRunning; }, 120000);
    QVERIFY2(ended, "TovaneIM did not end within two minutes");
    const QByteArray errors = program.readAllStandardError();
    QVERIFY2(program.exitStatus() == QProcess::NormalExit, errors.constData());
    QVERIFY2(program.exitCode() == 0, errors.constData());

    QFile log(m_run->debugLog());
    QVERIFY(log.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    QVERIFY2(lines.last().endsWith(kDemoExitLine), qPrintable(lines.last()));
    requests += m_service.takeOutput();
    QVERIFY2(requests.contains("POST https://passport.prd.tovane.test/ids/login 200"),
             requests.constData());
    QVERIFY2(requests.contains("/monitor-web/log/submitLogAnonymous.do 200"), requests.constData());
    // The demo's switches leave face login off: the login asks the face
    // service nothing, so no face-login tip invites the user to enrol.
    QVERIFY2(!requests.contains("/frpm/recognition/findperson.do"), requests.constData());
    // The after-login events of every family ran: the forward reached the
    // chat panel, and no row or window was missing on the way.
    QVERIFY(recorded(m_run->recordOf(QStringLiteral("TalkPanel")), 4491, QString()));
    for (const QString &line : qAsConst(lines)) {
        QVERIFY2(!line.contains(QLatin1String("window not available")), qPrintable(line));
        QVERIFY2(!line.contains(QLatin1String("inbound row")), qPrintable(line));
    }
}

// A termination signal while the user is logged in ends the program by its
// quit road: it exits with 0 and its log's exit line, and at the process's
// very end no store worker and no network manager runs any more (the stores'
// files were closed, their queues run).
void TestDemoLogin::signalEndsTheLoggedInProgram()
{
    m_run = std::make_unique<DemoProgramRun>(TestPaths::inBuildTree(TOVANE_MAIN_PROGRAM),
                                             TestPaths::inBuildTree(RUN_DEMO_SCRIPT));
    QString error;
    const QString root = m_root + QStringLiteral("/signal");
    QVERIFY2(m_run->prepare(root, caFile(), demoAfterLogin(), &error), qPrintable(error));
    const QString probeFolder = TestSupport::makeCaseDir(QStringLiteral("exitthreads"));
    QProcessEnvironment environment = m_run->environment();
    environment.insert(QStringLiteral("LD_PRELOAD"), TestPaths::inBuildTree(EXIT_THREAD_PROBE));
    environment.insert(QStringLiteral("TOVANE_EXIT_THREAD_PROBE"), probeFolder);
    // The sanitizers' runtime lets a library be preloaded before it.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS"))
                           + QStringLiteral(":verify_asan_link_order=0"));
    m_service.takeOutput();

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProgram(m_run->program());
    program.start();
    QVERIFY2(program.waitForStarted(30000), qPrintable(program.errorString()));
    QByteArray requests;
    waitForTheStartAfterLogin(&program, &requests);
    if (QTest::currentTestFailed())
        return;

    const qint64 processId = program.processId();
    ::kill(pid_t(processId), SIGTERM);
    QVERIFY2(waitUntil([&] { return program.state() == QProcess::NotRunning; }, 120000),
             "TovaneIM did not end within two minutes of the signal");
    const QByteArray errors = program.readAllStandardError();
    QVERIFY2(program.exitStatus() == QProcess::NormalExit, errors.right(3000).constData());
    QVERIFY2(program.exitCode() == 0, errors.right(3000).constData());

    QFile log(m_run->debugLog());
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    QVERIFY2(lines.last().endsWith(kDemoExitLine), qPrintable(lines.last()));

    QFile threads(probeFolder + QLatin1Char('/') + QString::number(processId)
                  + QStringLiteral(".threads"));
    QVERIFY2(threads.open(QIODevice::ReadOnly), qPrintable(threads.fileName()));
    const QList<QByteArray> names = threads.readAll().split('\n');
    QVERIFY(names.contains("TovaneIM"));
    QCOMPARE(names.count("DBOperateThread"), 0);
    QCOMPARE(names.count("QNetworkAccessM"), 0);
}

void TestDemoLogin::forcedLogoutStartsTheNextCopy()
{
    m_run = std::make_unique<DemoProgramRun>(TestPaths::inBuildTree(TOVANE_MAIN_PROGRAM),
                                             TestPaths::inBuildTree(RUN_DEMO_SCRIPT));
    QString error;
    const QJsonObject forcedLogout { { "code", 4803 },
                                     { "payload", QJsonArray { QJsonObject {
                                                      { "string", "mobile" } } } } };
    QVERIFY2(m_run->prepare(m_root + QStringLiteral("/relogin"), caFile(),
                            QJsonArray { forcedLogout }, &error),
             qPrintable(error));

    QProcess program;
    program.setProcessEnvironment(m_run->environment());
    program.setProgram(m_run->program());
    // The next copy inherits the first one's output channels: nothing here
    // reads them, so neither copy can fill a pipe and stall.
    program.setStandardOutputFile(m_root + QStringLiteral("/relogin/stdout.log"));
    program.setStandardErrorFile(m_root + QStringLiteral("/relogin/stderr.log"));
    program.start();
    QVERIFY2(program.waitForStarted(30000), qPrintable(program.errorString()));
    QVERIFY(program.waitForFinished(120000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(recorded(m_run->recordOf(QStringLiteral("SignInPanel")), 4179,
                     QStringLiteral("newlogin")));

    // The next copy runs on its own and asks its login panel for a forced
    // logout's login, naming the user and the other device.
    QVERIFY2(waitUntil(
                 [&] {
                     return recorded(m_run->recordOf(QStringLiteral("SignInPanel")), 4179,
                                     QStringLiteral("forcelogout"));
                 },
                 120000),
             "the next copy asked for no forced logout's login within two minutes");
    QCOMPARE(m_run->runningCopies().size(), 1);
}

TOVANE_TEST_MAIN_PREPARED(TestDemoLogin, QApplication, TestSupport::TrayHost::start())
#include "tst_demo_login.moc"
