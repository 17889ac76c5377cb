// The program's end, however it comes (the exit, a quit, a termination
// signal), as TovaneIM's main runs it after its event loop: the windows still
// open go with the requests they run, the stores' workers run what they were
// given and the files close, and a second signal ends at once. Each end runs
// in a child process, which it ends.
#include "captchaplatformwidget.h"
#include "changemulticompany.h"
#include "childprocess.h"
#include "constants/endpointregistry.h"
#include "container/ctovanemailcontainer.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "face/httpfacedetect.h"
#include "fakeservice.h"
#include "log/clogmanger.h"
#include "logsupport/logfiletext.h"
#include "programshutdown.h"
#include "terminationsignalpipe.h"
#include "testenvironment.h"
#include "webtestmain.h"
#include "workercase.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QProcess>
#include <QSemaphore>
#include <QSslCertificate>
#include <QUrl>

#include <csignal>
#include <memory>

namespace {

// 20,000 rows in requests of a hundred.
constexpr int kEndRequests = 200;
constexpr int kEndRequestRows = 100;
const QString kEndChat = QStringLiteral("ending");

// Long enough for any end the program takes; only a failing case waits it.
constexpr int kEndWaitMs = 120000;

const QString kStalledAttachmentHost = QStringLiteral("files.tovane.test");
const QString kStalledAttachmentPath = QStringLiteral("/stalled.bin");

QUrl faceEnrolmentUrl()
{
    return QUrl(getUrlIdsFrpmUpdateRecognition());
}

QUrl captchaTicketUrl()
{
    return QUrl(getUrlIdsGetVerifyCodeTicket());
}

// The route a window's request of `kind` takes.
QUrl windowRequestUrl(const QString &kind)
{
    if (kind == QLatin1String("switch-enterprise"))
        return faceEnrolmentUrl();
    if (kind == QLatin1String("captcha"))
        return captchaTicketUrl();
    return QUrl(QStringLiteral("https://") + kStalledAttachmentHost + kStalledAttachmentPath);
}

// Opens the window of `kind` with its request on its way, as the user leaves it.
bool openWindowWithRequest(const QString &kind, const QString &folder)
{
    if (kind == QLatin1String("switch-enterprise")) {
        // The face enrolment of the switch, as the dialog sends it once the
        // service has taken the password: its client is the dialog's child.
        auto *dialog = new ChangeMultiCompany;
        dialog->show();
        auto *client = new HttpFaceDetect(dialog);
        client->updateRecpgnition(QStringLiteral("u-other"), QString(), QStringLiteral("cipher"),
                                  QStringLiteral("face"), 0);
        return true;
    }
    if (kind == QLatin1String("captcha")) {
        auto *captcha = new CaptchaPlatformWidget;
        captcha->show();
        captcha->getVerifyCodeTicket(0);
        return true;
    }
    auto *mail = new CTovaneMailContainer(0);
    mail->show();
    mail->startDownload(windowRequestUrl(kind).toString(), folder + QStringLiteral("/a.bin"));
    return mail->runningDownloads() == 1;
}

int openRequests(const FakeService &service, const QUrl &url)
{
    int open = 0;
    for (const FakeRequest &request : service.requests(url.host(), url.path()))
        open += request.isFinished() ? 0 : 1;
    return open;
}

QList<DBMessageSave> endRequestRows(int request)
{
    QList<DBMessageSave> rows;
    for (int row = 0; row < kEndRequestRows; ++row) {
        const QString id = QStringLiteral("r%1-%2").arg(request).arg(row);
        rows << MessageCase::message(kEndChat, id, id);
    }
    return rows;
}

// The ERROR lines that report a lost write of the ending chat.
int reportedRequests(const QString &logPath)
{
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    int reports = 0;
    for (const LogFileText::Entry &entry : LogFileText::parse(QString::fromUtf8(file.readAll()))) {
        if (entry.level == QLatin1String("ERROR")
            && entry.message.contains(QLatin1String("nothing of it was kept"))
            && entry.message.contains(QStringLiteral("msgrecord_") + kEndChat))
            ++reports;
    }
    return reports;
}

} // namespace

// Trusts the parent's service (CA in args[0]), opens the window args[2] names
// with its request on a stalled route, waits until the parent has seen the
// request arrive (the file args[1] appears) and ends as the program does
// after its event loop.
TOVANE_CHILD_CASE(endsWithWindowOpen)
{
    const QList<QSslCertificate> ca = QSslCertificate::fromPath(args.value(0));
    if (ca.isEmpty())
        return 2;
    FakeService::trustCertificate(ca.constFirst());
    CommonFun::setAppContext(new AppContext);
    if (!openWindowWithRequest(args.value(2), TestSupport::makeCaseDir(QStringLiteral("window"))))
        return 3;
    const QString go = args.value(1);
    if (!QTest::qWaitFor([&go] { return QFile::exists(go); }, kEndWaitMs))
        return 4;
    ProgramShutdown::afterEventLoop();
    return 0;
}

// Trusts the parent's service (CA in args[0]); with args[2] "left", a network
// manager of no owner has a request on a stalled route when the end's check
// runs (once the file args[1] appears). Deletes it then, and prints what the
// check answered and the log's path.
TOVANE_CHILD_CASE(networkThreadAtTheEnd)
{
    const QList<QSslCertificate> ca = QSslCertificate::fromPath(args.value(0));
    if (ca.isEmpty())
        return 2;
    FakeService::trustCertificate(ca.constFirst());
    static AppContext *const context = new AppContext;
    CommonFun::setAppContext(context);
    DBTestKit::LogCapture::start(context);
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    QNetworkAccessManager manager;
    std::unique_ptr<QNetworkReply> reply;
    if (args.value(2) == QLatin1String("left")) {
        reply.reset(manager.get(QNetworkRequest(windowRequestUrl(QStringLiteral("mail")))));
        const QString go = args.value(1);
        if (!QTest::qWaitFor([&go] { return QFile::exists(go); }, kEndWaitMs))
            return 4;
    }
    const int left = ProgramShutdown::logNetworkThreadsLeft();
    reply.reset();
    CLogManger::shutdown(IMLOG_LOCATION, QStringLiteral("end"));
    std::printf("left=%d\nlog=%s\n", left, qPrintable(DBTestKit::LogCapture::filePath()));
    return 0;
}

// A signed-in user's files open under args[0]; 20,000 rows posted to the
// message worker; then the file args[1] appears and the case runs its event
// loop until a termination signal ends it, and ends as the program does.
// Prints the log's path.
TOVANE_CHILD_CASE(endedBySignal)
{
    // Never deleted, as the program's context: only the end's road closes the
    // files. A static keeps it reachable to the end.
    static DBTestKit::Environment *const env = WorkerCase::open(args.value(0)).release();
    if (!env)
        return 2;
    TerminationSignalPipe terminationPipe;
    QObject::connect(&terminationPipe, &TerminationSignalPipe::signal_terminationRequested, qApp,
                     &QCoreApplication::quit);
    for (int request = 0; request < kEndRequests; ++request)
        DBMessageOperateThread::instance()->batchSaveMessage(endRequestRows(request));
    QFile(args.value(1)).open(QIODevice::WriteOnly);
    const int code = QCoreApplication::exec();
    ProgramShutdown::afterEventLoop();
    CLogManger::shutdown(IMLOG_LOCATION, QStringLiteral("end"));
    std::printf("log=%s\n", qPrintable(DBTestKit::LogCapture::filePath()));
    std::fflush(stdout);
    return code;
}

// A termination signal ends the event loop; then the end blocks (as a drain
// that never finishes would) after the file args[0] appears. Only a second
// signal ends it.
TOVANE_CHILD_CASE(endThatHangs)
{
    TerminationSignalPipe terminationPipe;
    QObject::connect(&terminationPipe, &TerminationSignalPipe::signal_terminationRequested, qApp,
                     &QCoreApplication::quit);
    QFile(args.value(0) + QStringLiteral(".running")).open(QIODevice::WriteOnly);
    QCoreApplication::exec();
    QFile(args.value(0)).open(QIODevice::WriteOnly);
    QSemaphore never;
    never.tryAcquire(1, kEndWaitMs);
    return 3;
}

class TestProgramEnd : public QObject
{
    Q_OBJECT

private slots:
    void windowsOpenAtTheEnd_data();
    void windowsOpenAtTheEnd();
    void threadsLeftAreLogged_data();
    void threadsLeftAreLogged();
    void rowsLandOrAreReported_data();
    void rowsLandOrAreReported();
    void secondSignalEndsAtOnce_data();
    void secondSignalEndsAtOnce();

private:
    static void addSignalRows();
};

void TestProgramEnd::windowsOpenAtTheEnd_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("switch-enterprise dialog enrolling the face") << "switch-enterprise";
    QTest::newRow("mail container downloading an attachment") << "mail";
    QTest::newRow("captcha widget asking for its ticket") << "captcha";
}

// A window still open at the end, its request stalled inside a TLS tunnel:
// the window goes with its client before the application object, and no
// network thread is left when main returns (the entry point fails the child
// otherwise).
void TestProgramEnd::windowsOpenAtTheEnd()
{
    QFETCH(QString, kind);
    FakeService service;
    QVERIFY2(service.start(), qPrintable(service.errorString()));
    service.exportProxyEnvironment();
    const QUrl stalled = windowRequestUrl(kind);
    service.setReply(stalled.host(), stalled.path(), FakeReply::stall());
    const QString folder = TestSupport::makeCaseDir(QStringLiteral("windowend"));
    const QString ca = folder + QStringLiteral("/ca.pem");
    const QString go = folder + QStringLiteral("/go");
    QVERIFY(service.writeCaCertificate(ca));

    std::unique_ptr<QProcess> child(
        TestSupport::startChild(QStringLiteral("endsWithWindowOpen"), { ca, go, kind }));
    QVERIFY(child);
    QTRY_VERIFY_WITH_TIMEOUT(openRequests(service, stalled) == 1
                                 || child->state() == QProcess::NotRunning,
                             kEndWaitMs);
    QVERIFY2(child->state() == QProcess::Running, child->readAllStandardError().right(3000));
    QFile(go).open(QIODevice::WriteOnly);
    QVERIFY(child->waitForFinished(kEndWaitMs));
    const QByteArray errors = child->readAllStandardError();
    QVERIFY2(child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0,
             errors.right(3000).constData());
    QTRY_COMPARE_WITH_TIMEOUT(openRequests(service, stalled), 0, kEndWaitMs);
}

void TestProgramEnd::threadsLeftAreLogged_data()
{
    QTest::addColumn<bool>("left");
    QTest::newRow("a manager with its request on its way") << true;
    QTest::newRow("none") << false;
}

// The program's own check at its end names the network threads still
// running in its log, and says nothing when none is.
void TestProgramEnd::threadsLeftAreLogged()
{
    QFETCH(bool, left);
    FakeService service;
    QVERIFY2(service.start(), qPrintable(service.errorString()));
    service.exportProxyEnvironment();
    const QUrl stalled = windowRequestUrl(QStringLiteral("mail"));
    service.setReply(stalled.host(), stalled.path(), FakeReply::stall());
    const QString folder = TestSupport::makeCaseDir(QStringLiteral("threadcheck"));
    const QString ca = folder + QStringLiteral("/ca.pem");
    const QString go = folder + QStringLiteral("/go");
    QVERIFY(service.writeCaCertificate(ca));

    std::unique_ptr<QProcess> child(TestSupport::startChild(
        QStringLiteral("networkThreadAtTheEnd"), { ca, go, left ? "left" : "none" }));
    QVERIFY(child);
    if (left) {
        QTRY_VERIFY_WITH_TIMEOUT(openRequests(service, stalled) == 1
                                     || child->state() == QProcess::NotRunning,
                                 kEndWaitMs);
        QFile(go).open(QIODevice::WriteOnly);
    }
    QVERIFY(child->waitForFinished(kEndWaitMs));
    QVERIFY2(child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0,
             child->readAllStandardError().right(3000).constData());
    const auto values = TestSupport::parseKeyValueLines(child->readAllStandardOutput());
    QCOMPARE(values.value(QStringLiteral("left")), QString::number(left ? 1 : 0));
    QStringList errors;
    for (const LogFileText::Entry &entry :
         LogFileText::parse(LogFileText::readFile(values.value(QStringLiteral("log"))))) {
        if (entry.level == QLatin1String("ERROR"))
            errors << entry.message;
    }
    QCOMPARE(errors, left ? QStringList { QStringLiteral(
                                "1 network manager thread(s) still running after the application "
                                "object ended: their managers outlived their owners") }
                          : QStringList());
}

void TestProgramEnd::addSignalRows()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestProgramEnd::rowsLandOrAreReported_data()
{
    addSignalRows();
}

// 20,000 rows are on their way to the message file when a signal ends the
// program: each lands in the file or is reported, none is lost without a word.
void TestProgramEnd::rowsLandOrAreReported()
{
    QFETCH(int, signalNumber);
    const QString root = TestSupport::makeCaseDir(QStringLiteral("rowsend"));
    const QString posted = root + QStringLiteral("/posted");
    std::unique_ptr<QProcess> child(
        TestSupport::startChild(QStringLiteral("endedBySignal"), { root, posted }));
    QVERIFY(child);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(posted) || child->state() == QProcess::NotRunning,
                             kEndWaitMs);
    QVERIFY2(child->state() == QProcess::Running, child->readAllStandardError().right(3000));
    ::kill(pid_t(child->processId()), signalNumber);
    QVERIFY(child->waitForFinished(kEndWaitMs));
    const QByteArray errors = child->readAllStandardError();
    QVERIFY2(child->exitStatus() == QProcess::NormalExit && child->exitCode() == 0,
             errors.right(3000).constData());

    const QString file = root + QLatin1Char('/') + MessageCase::kUser + QStringLiteral("/localDataNew.db");
    const int stored = MessageCase::query(file, QStringLiteral("SELECT count(*) FROM msgrecord_")
                                                    + kEndChat)
                           .value(0)
                           .toInt();
    const auto values = TestSupport::parseKeyValueLines(child->readAllStandardOutput());
    const int reported = reportedRequests(values.value(QStringLiteral("log")));
    qInfo("%d rows stored, %d requests reported", stored, reported);
    QVERIFY(reported >= 0);
    QCOMPARE(stored + reported * kEndRequestRows, kEndRequests * kEndRequestRows);
}

void TestProgramEnd::secondSignalEndsAtOnce_data()
{
    addSignalRows();
}

// The first signal takes the quit road; one more while the end still runs
// ends the process by that signal.
void TestProgramEnd::secondSignalEndsAtOnce()
{
    QFETCH(int, signalNumber);
    const QString ending = TestSupport::makeCaseDir(QStringLiteral("hangingend"))
        + QStringLiteral("/ending");
    std::unique_ptr<QProcess> child(
        TestSupport::startChild(QStringLiteral("endThatHangs"), { ending }));
    QVERIFY(child);
    const QString running = ending + QStringLiteral(".running");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(running) || child->state() == QProcess::NotRunning,
                             kEndWaitMs);
    ::kill(pid_t(child->processId()), signalNumber);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(ending) || child->state() == QProcess::NotRunning,
                             kEndWaitMs);
    QVERIFY2(child->state() == QProcess::Running, child->readAllStandardError().right(3000));
    ::kill(pid_t(child->processId()), signalNumber);
    QVERIFY(child->waitForFinished(kEndWaitMs));
    QCOMPARE(child->exitStatus(), QProcess::CrashExit);
}

TOVANE_WEB_TEST_MAIN(TestProgramEnd)
#include "tst_program_end.moc"
