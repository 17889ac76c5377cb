#include "busrecorder.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "maineventprocess.h"
#include "pluginmanager.h"
#include "standinbed.h"
#include "testmain.h"
#include "testpaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QTimer>

#include <csignal>

namespace {

// Compared with endsWith(), so whatever the logger puts in front of the text does not matter, but
// the count of 49 dashes does.
const QString kStartLine = QStringLiteral("IM启动") + QString(49, QLatin1Char('-'));
const QString kExitLine = QStringLiteral("IM退出") + QString(49, QLatin1Char('-'));
// Bare names: startAndStop() puts a slash before and ".dll" after each one, so that only a whole
// file name matches.
const QStringList kCoreStandins
    = { "TalkCore", "SlabCore", "SignInCore", "SignInPanel", "PeerCore", "PeerPanel" };

// The form in which a password is expected in a recorded request: the prefix and 64 lower-case hex
// digits of the digest of its UTF-8 bytes.
QString sha256(const QString &text)
{
    return QStringLiteral("sha256:")
        + QString::fromLatin1(
               QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The decoded values of a recorded login request, as texts.
QStringList valuesOf(const QJsonObject &event)
{
    QStringList values;
    for (const QJsonValue &arg : event.value(QLatin1String("args")).toArray()) {
        const QJsonValue value = arg.toObject().value(QLatin1String("value"));
        // QJsonValue::toString() gives an empty string for a boolean, so booleans are spelled out
        // here; a number would still come out empty.
        values.append(value.isBool() ? QString::fromLatin1(value.toBool() ? "true" : "false")
                                     : value.toString());
    }
    return values;
}

// Keeps the requests in recorded order and skips other traffic; an event without a code reads as 0
// and is skipped too. It reads the file afresh on each call, so it can be polled while the program
// runs.
QList<QJsonObject> loginRequests(const QString &recordDir)
{
    QList<QJsonObject> requests;
    for (const QJsonObject &event :
         BusRecorder::readRecordFile(recordDir + QStringLiteral("/SignInPanel.jsonl"))) {
        const int code = event.value(QLatin1String("code")).toInt();
        if (code == 4179 || code == 4205 || code == 4206)
            requests.append(event);
    }
    return requests;
}

QStringList logLines(const QString &path)
{
    QFile file(path);
    // A missing log and an unreadable one both give an empty list, which startAndStop() reports
    // together with the path.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // A final newline makes split() return an empty last element: "a\nb\n" gives "a", "b" and "".
    // Without this loop lines.last() would not be the exit line.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// One run of the real program in a sandbox of its own.
struct ProgramSandbox
{
    // Must stay the first member: the other paths are built from it, and members are initialised
    // in the order of their declaration.
    QString root;
    QString home;
    QString dataHome;
    QString recordDir;

    explicit ProgramSandbox(const QString &caseName)
        : root(TestSupport::makeCaseDir(caseName))
        , home(root + QStringLiteral("/home"))
        , dataHome(root + QStringLiteral("/data"))
        , recordDir(root + QStringLiteral("/record"))
    {
        for (const char *sub : { "home", "data", "config", "cache", "runtime", "record" })
            QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
        // The XDG rules ask for a runtime directory that only its owner can use, and Qt warns
        // about other modes.
        QFile::setPermissions(root + QStringLiteral("/runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                  | QFileDevice::ExeOwner);
        // Closed, and so written out, when the constructor returns, before any program can be
        // started with its path.
        QFile fixture(root + QStringLiteral("/fixture.json"));
        if (fixture.open(QIODevice::WriteOnly))
            fixture.write(R"({"SignInPanel": {"loginWindow": true}})");
    }

    // Starts from the caller's environment, so that settings such as library paths survive, and
    // then redirects the home and XDG directories into the sandbox. The user's own settings and
    // logs thus stay out of the run.
    QProcessEnvironment environment(bool crashHandlerFails) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TOVANE_STANDIN_RECORD"), recordDir);
        env.insert(QStringLiteral("TOVANE_STANDIN_FIXTURE"),
                   root + QStringLiteral("/fixture.json"));
        // Removed first, since a value inherited from the calling shell would otherwise make the
        // ordinary rows run with a failing crash handler.
        env.remove(QStringLiteral("TOVANE_CRASHHANDLER_FAIL"));
        if (crashHandlerFails)
            env.insert(QStringLiteral("TOVANE_CRASHHANDLER_FAIL"), QStringLiteral("1"));
        return env;
    }

    QString logDir() const { return dataHome + QStringLiteral("/TovaneIM/IMLog"); }
    QString settingsDir(const QString &folder) const
    {
        return home + QStringLiteral("/Documents/") + folder;
    }
    // Serves twice in startAndStop(): polled as the sign that start-up is done, and read after the
    // exit for the whole sequence of calls.
    QList<QJsonObject> crashHandlerCalls() const
    {
        return BusRecorder::readRecordFile(recordDir + QStringLiteral("/ZoCrashHandler.jsonl"));
    }
};

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls a slot ending in
// _data first, to fill the table for its namesake. loginWindowAfterTheRequest() makes the
// application quit, so new tests belong before it.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void environments_data();
    void environments();
    void productionEnvironment_data();
    void productionEnvironment();
    void launchActions_data();
    void launchActions();
    void userActions_data();
    void userActions();
    void handOvers_data();
    void handOvers();
    void firstRunSettings_data();
    void firstRunSettings();
    void passwordHandedOver();
    void loginWindowAfterTheRequest();

private:
    static void addColumns();
    void startAndStop();

    // Handed over by address in loginWindowAfterTheRequest(); as a member it outlives that
    // function.
    AppContext m_context;
};

// Every row starts the real program once: the rows are split into groups
// that run as tests of their own, side by side.
void TestStartup::addColumns()
{
    // Each row must stream its values in this order and with exactly these types, or Qt Test
    // aborts. That is why the rows wrap even a single argument in a QStringList.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("logFile");
    QTest::addColumn<QString>("folder"); // settings folder under Documents
    QTest::addColumn<int>("code"); // the one login request, 0 for none
    QTest::addColumn<QStringList>("values");
    // This column and the next are both bool, so swapping their values in a row goes unnoticed by
    // the type check.
    QTest::addColumn<bool>("crashHandlerFails");
    QTest::addColumn<bool>("migrated");
    QTest::addColumn<int>("stopSignal");
}

// The environments beside production, each with its log and settings folder.
void TestStartup::environments_data()
{
    addColumns();
    // In the order in which sendLoginAction() takes them: action, user ID, a flag and a last text.
    // The flag is a text here because valuesOf() turns booleans into texts.
    const QStringList newLogin = { "newlogin", "", "true", "" };
    // The reference return type has to be spelled out: a deduced type would be QTestData by value,
    // which cannot be copied.
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };

    // An environment argument on its own leaves the action alone: the request is the same newlogin
    // as for a start without arguments.
    row("SIT") << QStringList { "/SysEnvironment:SIT" } << "DebugSit.log"
               << "TovaneImSit" << 4179 << newLogin << false << false << SIGTERM;
    row("PRE") << QStringList { "/SysEnvironment:PRE" } << "DebugPre.log"
               << "TovaneImPre" << 4179 << newLogin << false << false << SIGTERM;
    row("PREXG") << QStringList { "/SysEnvironment:PREXG" } << "DebugPreXG.log"
                 << "TovaneImPreXG" << 4179 << newLogin << false << false << SIGTERM;
}

void TestStartup::environments()
{
    startAndStop();
}

// Production, named, by an unknown name or by default.
void TestStartup::productionEnvironment_data()
{
    addColumns();
    const QStringList newLogin = { "newlogin", "", "true", "" };
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };

    row("PRD") << QStringList { "/SysEnvironment:PRD" } << "Debug.log"
               << "TovaneIm" << 4179 << newLogin << false << false << SIGTERM;
    // Environment names are case-sensitive: "SIT" leads to DebugSit.log and TovaneImSit, "sit" to
    // the production names.
    row("sit is production") << QStringList { "/SysEnvironment:sit" } << "Debug.log"
                             << "TovaneIm" << 4179 << newLogin << false << false << SIGTERM;
    row("no environment, no action") << QStringList() << "Debug.log"
                                     << "TovaneIm" << 4179 << newLogin << false << false << SIGTERM;
}

void TestStartup::productionEnvironment()
{
    startAndStop();
}

void TestStartup::launchActions_data()
{
    addColumns();
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };

    // Differs from a plain start only in the flag, which is false instead of true. It is also the
    // row that stops the program with SIGINT, which must end in the same orderly exit as SIGTERM.
    row("-autorun, stopped by Ctrl-C")
        << QStringList { "-autorun" } << "Debug.log"
        << "TovaneIm" << 4179 << QStringList { "newlogin", "", "false", "" } << false << false
        << SIGINT;
    // The two extra arguments must leave no trace in the recorded values.
    row("changeUser") << QStringList { "/action:changeUser", "x", "y" } << "Debug.log"
                      << "TovaneIm" << 4179 << QStringList { "changeUser", "", "false", "" }
                      << false << false << SIGTERM;
}

void TestStartup::launchActions()
{
    startAndStop();
}

// The actions for a given user.
void TestStartup::userActions_data()
{
    addColumns();
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };

    // The environment argument may stand anywhere: here it sits between the user ID and the login
    // flag, and the request must look as if it were not there, while the log and settings folder
    // still follow it.
    row("relogin, SIT between its arguments")
        << QStringList { "/action:relogin", "/userID:u100", "/SysEnvironment:SIT",
                         "/IsMobileLogin:false" }
        << "DebugSit.log"
        << "TovaneImSit" << 4179 << QStringList { "relogin", "u100", "false", "" } << false << false
        << SIGTERM;
    // The platform has no value of its own in the request; it is appended to the action after a
    // slash, so forcelogout and android become "forcelogout/android".
    row("forcelogout") << QStringList { "/action:forcelogout", "/userID:u7", "/IsMobileLogin:true",
                                        "/Platform:android" }
                       << "Debug.log"
                       << "TovaneIm" << 4179
                       << QStringList { "forcelogout/android", "u7", "true", "" } << false << false
                       << SIGTERM;
    // There is no /action argument here; the action follows from the others. The argument is
    // spelled "quicklunch" and the recorded action "quicklink", so the two must not be brought
    // into line.
    row("quick launch") << QStringList { "/uin:u5", "/IsMobileLogin:false", "/quicklunch:q1" }
                        << "Debug.log"
                        << "TovaneIm" << 4179 << QStringList { "quicklink", "u5", "false", "q1" }
                        << false << false << SIGTERM;
}

void TestStartup::userActions()
{
    startAndStop();
}

void TestStartup::handOvers_data()
{
    addColumns();
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };

    // The password goes in as plain text and must arrive as its digest; the phone number arrives
    // unchanged.
    row("relogin after enterprise register")
        << QStringList { "/action:reloginAfterEnterpriseRegister", "/userPhone:13800000000",
                         "/password:dummy-secret" }
        << "Debug.log"
        << "TovaneIm" << 4205 << QStringList { "13800000000", sha256("dummy-secret") } << false
        << false << SIGTERM;
    // Same as above with another code and the company code in front, so three values instead of
    // two.
    row("relogin after changing company")
        << QStringList { "/action:reloginAfterChangeMultiCompany", "/companycode:c9",
                         "/account:acct", "/password:dummy-secret" }
        << "Debug.log"
        << "TovaneIm" << 4206 << QStringList { "c9", "acct", sha256("dummy-secret") } << false
        << false << SIGTERM;
    // Without /IsMobileLogin, which the complete relogin row has, no request may be sent at all.
    // The program must nevertheless start, stay up until the signal and exit with 0.
    row("malformed relogin") << QStringList { "/action:relogin", "/userID:u1" } << "Debug.log"
                             << "TovaneIm" << 0 << QStringList() << false << false << SIGTERM;
    // Neither an error exit nor a fallback to newlogin: the program runs on without a login
    // request.
    row("unknown first argument") << QStringList { "--help" } << "Debug.log"
                                  << "TovaneIm" << 0 << QStringList() << false << false << SIGTERM;
}

void TestStartup::handOvers()
{
    startAndStop();
}

void TestStartup::firstRunSettings_data()
{
    addColumns();
    const QStringList newLogin = { "newlogin", "", "true", "" };
    const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };

    // Only here does startAndStop() write an old settings file before the start.
    row("migrated message-file path") << QStringList() << "Debug.log"
                                      << "TovaneIm" << 4179 << newLogin << false << true << SIGTERM;
    // The login request is expected as usual, because the failure must not hold up start-up. Only
    // the recorded crash-handler calls differ.
    row("crash handler cannot be created")
        << QStringList { "/SysEnvironment:PRE" } << "DebugPre.log"
        << "TovaneImPre" << 4179 << newLogin << true << false << SIGTERM;
}

// One start and stop of the program with the current row.
void TestStartup::startAndStop()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, logFile);
    QFETCH(QString, folder);
    QFETCH(int, code);
    QFETCH(QStringList, values);
    QFETCH(bool, crashHandlerFails);
    QFETCH(bool, migrated);
    QFETCH(int, stopSignal);

    ProgramSandbox sandbox(QStringLiteral("run"));
    const QString settingsDir = sandbox.settingsDir(folder);
    // Contains a space, and is not created here, so that its existence after the run can be put
    // down to the program.
    const QString customPath = sandbox.root + QStringLiteral("/custom files");
    if (migrated) {
        QDir().mkpath(settingsDir);
        // The old file is IMInfo.ini, while the results are read from newIMInfo.ini. QSettings
        // writes its values at the latest when destroyed, so this object must go out of scope
        // before the program starts.
        QSettings old(settingsDir + QStringLiteral("/IMInfo.ini"), QSettings::IniFormat);
        old.setValue(QStringLiteral("msgSetting/msgfilepath"), customPath);
        old.setValue(QStringLiteral("msgSetting/SaveToRoot"), QStringLiteral("1"));
    }

    // The destructor of QProcess kills a process that is still running, so a check that fails and
    // returns early leaves no program behind.
    QProcess program;
    program.setProcessEnvironment(sandbox.environment(crashHandlerFails));
    program.setProgram(TestPaths::inBuildTree(TOVANE_MAIN_PROGRAM));
    program.setArguments(arguments);
    program.start();
    QVERIFY2(program.waitForStarted(30000), qPrintable(program.errorString()));

    // The crash handler's creation is the last step before the event loop.
    const auto started = [&] { return !sandbox.crashHandlerCalls().isEmpty(); };
    // Also ends when the program has died, so that a crash at start-up is reported at once and not
    // after two minutes; the next check tells the two cases apart.
    QTRY_VERIFY_WITH_TIMEOUT(started() || program.state() == QProcess::NotRunning, 120000);
    QVERIFY2(program.state() == QProcess::Running, program.readAllStandardError().constData());

    ::kill(pid_t(program.processId()), stopSignal);
    QVERIFY(program.waitForFinished(60000));
    const QByteArray errors = program.readAllStandardError();
    // A process killed by an unhandled signal counts as CrashExit. A normal exit with code 0
    // therefore shows that the program caught the signal and shut down by itself.
    QVERIFY2(program.exitStatus() == QProcess::NormalExit, errors.constData());
    QVERIFY2(program.exitCode() == 0, errors.constData());
    // What ships beside the program (catalogues, icon font, font aliases) is
    // found: no warning of a missing file or font; the application style
    // sheet parses.
    for (const char *sign : { "QFont", "font", "No such file", "annot open", "not found",
                              "missing", "stylesheet" })
        QVERIFY2(!errors.contains(sign), errors.constData());

    // Exactly the expected login request, with its values.
    const QList<QJsonObject> requests = loginRequests(sandbox.recordDir);
    if (code == 0) {
        // value(0) yields an empty object when there is no request, where first() must not be
        // called on an empty list.
        QVERIFY2(requests.isEmpty(), QJsonDocument(requests.value(0)).toJson().constData());
    } else {
        // The count comes first: it catches a request sent twice and makes the calls of first()
        // below valid.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().value(QLatin1String("code")).toInt(), code);
        QCOMPARE(valuesOf(requests.first()), values);
    }

    // The environment's log: the start line first, the stand-ins loaded, the
    // exit line last.
    const QStringList lines = logLines(sandbox.logDir() + QLatin1Char('/') + logFile);
    // Has to come before the checks of the first and last line, which need a non-empty list;
    // QVERIFY2 returns from the function on failure.
    QVERIFY2(!lines.isEmpty(), qPrintable(sandbox.logDir() + QLatin1Char('/') + logFile));
    QVERIFY2(lines.first().contains(QStringLiteral("[INFO]")) && lines.first().endsWith(kStartLine),
             qPrintable(lines.first()));
    QVERIFY2(lines.last().contains(QStringLiteral("[INFO]")) && lines.last().endsWith(kExitLine),
             qPrintable(lines.last()));
    for (const QString &name : kCoreStandins) {
        const QString loaded = QStringLiteral("load plugin finished name=");
        // The range stops before the exit line, which is already checked. The slash keeps a longer
        // file name that merely ends in the same letters from matching.
        const bool found = std::any_of(lines.begin(), lines.end() - 1, [&](const QString &line) {
            return line.contains(loaded) && line.contains(QLatin1Char('/') + name + ".dll");
        });
        QVERIFY2(found, qPrintable(name));
    }

    // The message-file settings: defaults on a first run, a migrated path kept.
    QSettings settings(settingsDir + QStringLiteral("/newIMInfo.ini"), QSettings::IniFormat);
    // Must come before the first value is read. Qt 5 otherwise takes the bytes of an INI file for
    // Latin-1 and would garble a path with other characters.
    settings.setIniCodec("UTF-8");
    if (migrated) {
        // Both values come from the old file; SaveToRoot tells the cases apart, since a first run
        // sets it to 0.
        QCOMPARE(settings.value(QStringLiteral("msgSetting/msgfilepath")).toString(), customPath);
        QCOMPARE(settings.value(QStringLiteral("msgSetting/SaveToRoot")).toString(),
                 QStringLiteral("1"));
        QVERIFY(QFileInfo(customPath).isDir());
    } else {
        // Of the three places to save to, a first run selects exactly one, the documents folder.
        QCOMPARE(settings.value(QStringLiteral("msgSetting/SaveToRoot")).toString(),
                 QStringLiteral("0"));
        QCOMPARE(settings.value(QStringLiteral("msgSetting/SaveToMyDoc")).toString(),
                 QStringLiteral("1"));
        QCOMPARE(settings.value(QStringLiteral("msgSetting/SaveToMyChosen")).toString(),
                 QStringLiteral("0"));
        QCOMPARE(settings.value(QStringLiteral("msgSetting/MaxTransferFileNum")).toString(),
                 QStringLiteral("5"));
        // The environment's suffix stays at the end: TovaneImPre becomes TovaneImFilesPre. The
        // copy is needed because replace() changes the string it is called on.
        const QString filesRoot
            = QString(folder).replace(QStringLiteral("TovaneIm"), QStringLiteral("TovaneImFiles"));
        QCOMPARE(settings.value(QStringLiteral("msgSetting/msgfilepath")).toString(),
                 sandbox.settingsDir(filesRoot));
    }

    // The crash handler: created with the program's texts, destroyed at the
    // end; a failed creation is undone at once and start-up goes on.
    const QList<QJsonObject> calls = sandbox.crashHandlerCalls();
    QStringList callNames;
    for (const QJsonObject &call : calls)
        callNames.append(call.value(QLatin1String("call")).toString());
    // Compares the full sequence, so a missing, extra or reordered call fails. After a failed
    // creation the first destroy is the immediate undo and the second the one at the program's
    // end.
    QCOMPARE(callNames,
             crashHandlerFails ? QStringList({ "create", "destroy", "destroy" })
                               : QStringList({ "create", "destroy" }));
    const QJsonObject create = calls.first();
    QCOMPARE(create.value(QLatin1String("result")).toBool(), !crashHandlerFails);
    const QJsonArray fields = create.value(QLatin1String("fields")).toArray();
    // Checked before the fields are read by index. Fields 2, 3 and 6 are only counted, not
    // compared.
    QCOMPARE(fields.size(), 7);
    QCOMPARE(fields.at(0).toString(), QStringLiteral("TovaneIM"));
    QCOMPARE(fields.at(1).toString(), CommonFun::getClientVersionString());
    QCOMPARE(fields.at(4).toString(), sandbox.logDir());
    QCOMPARE(fields.at(5).toString(), QStringLiteral("TovaneIM_WAIT"));
    // Being stopped by a signal must not count as a crash.
    QVERIFY(!QFile::exists(sandbox.logDir() + QStringLiteral("/TovaneIM_crash.txt")));
}

void TestStartup::firstRunSettings()
{
    startAndStop();
}

// A relogin after a company switch as the running copy starts it: the
// password in a hand-off file, which the new copy reads and deletes before
// its login request; its command line never holds the password.
void TestStartup::passwordHandedOver()
{
    ProgramSandbox sandbox(QStringLiteral("handoff"));
    const QString folder = sandbox.dataHome + QStringLiteral("/TovaneIM/handoff");
    QVERIFY(QDir().mkpath(folder));
    // The modes are set explicitly, 0700 for the folder and 0600 for the file, so they do not
    // depend on the umask of the test run.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                              | QFileDevice::ExeOwner));
    const QString file = folder + QStringLiteral("/relogin-test");
    {
        // The inner block closes the file, so its content is on disk before the program starts.
        QFile handoff(file);
        QVERIFY(handoff.open(QIODevice::WriteOnly));
        // The space belongs to the password: the digest compared below covers all eleven
        // characters.
        handoff.write("s3cret pass");
    }
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    QProcess program;
    program.setProcessEnvironment(sandbox.environment(false));
    program.setProgram(TestPaths::inBuildTree(TOVANE_MAIN_PROGRAM));
    program.setArguments({ "/action:reloginAfterChangeMultiCompany", "/companycode:c9",
                           "/account:acct", "/passwordFile:" + file });
    program.start();
    QVERIFY2(program.waitForStarted(30000), qPrintable(program.errorString()));
    // Waits for the login request and not for the crash handler, as the request is what this test
    // is about.
    QTRY_VERIFY_WITH_TIMEOUT(!loginRequests(sandbox.recordDir).isEmpty()
                                 || program.state() == QProcess::NotRunning,
                             120000);
    // Read before the signal, while the process exists. Had the program already ended, processId()
    // would be 0 and opening the file would fail the test.
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(program.processId()));
    QVERIFY(commandLine.open(QIODevice::ReadOnly));
    // Looks for the part before the space only, so a password split into two arguments would be
    // found as well.
    QVERIFY(!commandLine.readAll().contains("s3cret"));
    ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(60000));

    const QList<QJsonObject> requests = loginRequests(sandbox.recordDir);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().value(QLatin1String("code")).toInt(), 4206);
    QCOMPARE(valuesOf(requests.first()), (QStringList { "c9", "acct", sha256("s3cret pass") }));
    QVERIFY(!QFile::exists(file));
}

// Last: closing the window asks the application to quit.
void TestStartup::loginWindowAfterTheRequest()
{
    CommonFun::setAppContext(&m_context);
    StandinBed::useFixture(QStringLiteral("loginWindow"),
                           { { "SignInPanel", QJsonObject { { "loginWindow", true } } } });
    StandinBed::makePluginsDir(QStringLiteral("loginWindow"), { "SignInPanel.dll" });
    PluginManager::instance()->loadPlugin();

    // Searches anew on each call, because the window appears only after a while and is gone after
    // closing. Null means that there is no such window or that it is not a QLabel.
    const auto loginWindow = [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("SignInPanelLoginWindow"))
                return qobject_cast<QLabel *>(widget);
        }
        // The cast gives both return statements the same type, which the lambda needs to deduce
        // its own.
        return static_cast<QLabel *>(nullptr);
    };
    MainEventProcess::sendLoginAction(QStringLiteral("newlogin"), QString(), true, QString());
    // Nothing is shown inside the request, which comes before the event loop.
    QVERIFY(!loginWindow());
    QTRY_VERIFY(loginWindow() && loginWindow()->isVisible());
    QCOMPARE(loginWindow()->windowTitle(), QStringLiteral("SignInPanel"));
    QCOMPARE(loginWindow()->text(), QStringLiteral("newlogin"));

    QEventLoop loop;
    // Fires only once loop.exec() runs, so the window closes inside the loop and the resulting
    // quit ends that loop with 0.
    QTimer::singleShot(0, loginWindow(), &QWidget::close);
    // Keeps the test from hanging: without a quit the loop ends with 1 after 30 seconds and the
    // comparison fails. With the loop as its context, the timer cannot call the lambda after the
    // loop is gone.
    QTimer::singleShot(30000, &loop, [&loop] { loop.exit(1); });
    QCOMPARE(loop.exec(), 0); // ended by the application's quit
    // topLevelWidgets() also lists hidden widgets, so the window must have been destroyed, not
    // merely hidden.
    QVERIFY(!loginWindow());
    StandinBed::reset();
}

// Needs a QApplication, as the last test deals with real widgets.
TOVANE_TEST_MAIN(TestStartup, QApplication)
#include "tst_startup.moc"
