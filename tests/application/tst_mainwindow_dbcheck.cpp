// The check of the user's databases on real SQLite files damaged by
// overwriting a page: the result codes and their notices, the monitor record,
// cancelling, one run for two requests, the self-test's question and the
// hand-over to the repair program (in a child, which it ends).
#include "busrecorder.h"
#include "core/cdbcheckthread.h"
#include "core/commonfun.h"
#include "core/db.h"
#include "core/dbconnectpool.h"
#include "core/programstarter.h"
#include "cwaitloading.h"
#include "log/clogthread.h"
#include "log/logfilewriter.h"
#include "logsupport/logcapture.h"
#include "maineventprocess.h"
#include "mainwindowtestkit.h"
#include "modalanswerer.h"
#include "monitor/cmonitorlogger.h"
#include "monitor/cmonitorloggeraccess.h"
#include "monitor/monitorbodies.h"
#include "records/account/loginconfigdata.h"
#include "settings/cmodifyconfigfile.h"
#include "standinbed.h"
#include "standinprobe.h"
#include "testmain.h"
#include "trayhost.h"
#include "window/cmainwindownew.h"
#include "workers/basicinfodboperatethread.h"
#include "workers/dbmessageoperatethread.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <functional>
#include <QTimer>

#include <cstdio>

using namespace MainWindowTestKit;

namespace {

// Bits that can be added together: Basic + Agent is 5 and damages two files. They are not the
// result codes of the check, where a damaged agent file alone gives 3.
enum Damage { Basic = 1, Messages = 2, Agent = 4 };

// Names the agent's folder and is also the channel in the scripted agent record; the two must
// match for the check to find the file made here.
const char kChannel[] = "ch1";

QString userDir()
{
    return CommonFun::getUserSettings()->strUserDir;
}

QString basicPath()
{
    return userDir() + QStringLiteral("/basicInfo.db");
}

QString messagesPath()
{
    return userDir() + QStringLiteral("/localDataNew.db");
}

// Lies one folder deeper than the other two databases, in the folder of the agent's channel.
QString agentPath()
{
    return userDir() + QLatin1Char('/') + QLatin1String(kChannel)
        + QStringLiteral("/agentDataNew.db");
}

// Runs `work` on a connection of its own to the file at `path`; false when
// it does not open or `work` fails.
bool onDatabase(const QString &path, const std::function<bool(QSqlDatabase &)> &work)
{
    bool done = false;
    {
        // The inner block ends the life of this object before the connection is removed; Qt wants
        // no open use of a connection left at that point. The fixed name means that calls must not
        // be nested.
        QSqlDatabase db
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
        db.setDatabaseName(path);
        if (db.open()) {
            done = work(db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("maker"));
    return done;
}

// A sound database of a few pages.
bool makeDatabase(const QString &path)
{
    // Removes what an earlier row left, damaged or not. A file that does not exist is no error
    // here.
    QFile::remove(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return onDatabase(path, [](QSqlDatabase &db) {
        QSqlQuery query(db);
        bool made = query.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, text TEXT)"));
        // One transaction around the inserts spares SQLite a separate commit to disk for each of
        // the 200 rows.
        db.transaction();
        // 200 rows of 200 characters make about 40000 bytes, or roughly ten pages of 4096, well
        // above the three pages damage() asks for.
        for (int i = 0; made && i < 200; ++i) {
            query.prepare(QStringLiteral("INSERT INTO t (text) VALUES (?)"));
            query.addBindValue(QString(200, QChar('a' + i % 26)));
            made = query.exec();
        }
        db.commit();
        return made;
    });
}

// Gives the sound file at `path` an index whose expression makes, for every
// row the check reads, a value past the longest one the check computes.
bool makeCostly(const QString &path)
{
    // The index is first built on the plain id, then its stored definition is rewritten in the
    // schema table, so the costly expression is not computed here. For id 1, hex() doubles
    // 60000001 zero bytes to 120000002 characters, and multiplying that length by 0 leaves 1, the
    // value already in the index. The file thus stays sound and is merely expensive to check.
    return onDatabase(path, [](QSqlDatabase &db) {
        QSqlQuery query(db);
        return query.exec(QStringLiteral("CREATE INDEX t_id ON t(id)"))
            && query.exec(QStringLiteral("PRAGMA writable_schema=ON"))
            && query.exec(QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE INDEX t_id ON "
                                         "t(id + 0 * length(hex(zeroblob(60000000 + id))))' "
                                         "WHERE name = 't_id'"));
    });
}

// Overwrites the second page with noise.
bool damage(const QString &path)
{
    // Counts on pages of 4096 bytes, SQLite's default. The first page, with the file header and
    // the schema, stays intact, so bytes 4096 to 8191 are hit. A file under 12288 bytes is
    // refused.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || file.size() < 3 * 4096 || !file.seek(4096))
        return false;
    return file.write(QByteArray(4096, char(0xA5))) == 4096;
}

// Makes the three files anew and then damages those whose bit is set, stopping at the first step
// that fails. For 6 that is localDataNew.db and the agent's file.
bool prepareFiles(int damaged)
{
    return makeDatabase(basicPath()) && makeDatabase(messagesPath()) && makeDatabase(agentPath())
        && (!(damaged & Basic) || damage(basicPath()))
        && (!(damaged & Messages) || damage(messagesPath()))
        && (!(damaged & Agent) || damage(agentPath()));
}

// The flag in the login record decides whether the agent's database is checked. The scripted reply
// to 4748 names the agent in either case, so the rows without the flag differ in that one point.
void setAgent(bool agent)
{
    LoginConfigData record;
    record.userId = QStringLiteral("u1");
    record.agent = agent;
    window()->setLoginConfig(record);
    StandinBed::probe(QStringLiteral("TalkCore"))
        ->setReply(4748,
                   QJsonObject { { "record", "AgentData" },
                                 { "fields",
                                   QJsonObject { { "agentJid", "a1" },
                                                 { "name", "Agent" },
                                                 { "channelId", kChannel } } } });
}

// Qt lists hidden top-level widgets too, so a result of 0 means that the waiting window is gone
// and not just out of sight.
int waitingWindows()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        count += qobject_cast<CWaitLoading *>(widget) ? 1 : 0;
    return count;
}

// Cancels the check through its waiting window, as the user does; false
// when no waiting window is shown.
bool cancelWaiting()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *waiting = qobject_cast<CWaitLoading *>(widget)) {
            emit waiting->signal_cancel();
            return true;
        }
    }
    return false;
}

// The logger's records pile up over the run, so tests take the size beforehand and look at what
// was added.
QList<MonitorRecord> dbCheckRecords()
{
    QList<MonitorRecord> found;
    for (const MonitorRecord &record :
         CMonitorLoggerAccess::instance()->logger()->customBatch().records) {
        if (record.kind == QLatin1String("DBCheck"))
            found.append(record);
    }
    return found;
}

// Presses the accepting button of a confirm prompt (ModalAnswerer's confirm
// closes it, which declines).
void acceptPrompt(QWidget *dialog)
{
    // The name may belong to the button itself or to a widget that contains it. If neither is
    // found, the dialog stays open and the waiting test runs into its time limit.
    QWidget *outer = dialog->findChild<QWidget *>(QStringLiteral("acceptBtn"));
    auto *button = qobject_cast<QAbstractButton *>(outer);
    if (!button && outer)
        button = outer->findChild<QPushButton *>();
    if (button)
        button->click();
}

// Looks the notice up by its key in the QObject context, so the comparison follows whatever
// translation is loaded.
QString objectText(const char *key)
{
    return QCoreApplication::translate("QObject", key);
}

} // namespace

// Records the programs it is asked to start, into a file as well: the
// process may end right after.
class RepairStarter : public ProgramStarter
{
public:
    bool start(const QString &absolutePath, const QStringList &arguments) override
    {
        ++calls;
        // The file is closed at the end of this block, before the caller learns the result and may
        // end the process. Line one holds the program's file name, line two its arguments joined
        // with "|"; repair() reads them in that order.
        if (!recordFile.isEmpty()) {
            QFile file(recordFile);
            if (file.open(QIODevice::WriteOnly)) {
                file.write(QFileInfo(absolutePath).fileName().toUtf8() + '\n');
                file.write(arguments.join(QLatin1Char('|')).toUtf8() + '\n');
            }
        }
        return succeed;
    }
    int calls = 0;
    // Refuses by default, so a repair started in the test process does not count as handed over
    // and cannot end it.
    bool succeed = false;
    QString recordFile;
};

// A repair accepted: args the damage bits, agent flag, "start" or "fail",
// the record file, the environment kind. Prints its folders first: a repair
// that starts ends the process.
TOVANE_CHILD_CASE(repair)
{
    // Otherwise closing the last dialog could end the event loop before the repair has run its
    // course.
    QApplication::setQuitOnLastWindowClosed(false);
    MainWindowBed bed;
    if (!bed.start(QStringLiteral("repair")))
        return 2;
    LogCapture log;
    log.bind(&bed.context, TestSupport::makeCaseDir(QStringLiteral("repairlog")) + "/Debug.log");
    // A missing argument reads as an empty string and so as 0.
    bed.context.setEnvironmentType(args.value(4).toInt());
    setAgent(args.value(1) == QLatin1String("1"));
    // Exit code 2 stands for a failed preparation, which the parent sees as a failed comparison
    // with 0.
    if (!prepareFiles(args.value(0).toInt()))
        return 2;
    RepairStarter starter;
    starter.succeed = args.value(2) == QLatin1String("start");
    starter.recordFile = args.value(3);
    ProgramStarter::setCurrent(&starter);
    std::printf("user=%s\n", qPrintable(QFileInfo(bed.settings.strUserDir).absoluteFilePath()));
    std::printf("log=%s\n", qPrintable(log.path));
    // Flushed now, because a repair that starts ends the process and text still in the buffer
    // might be lost.
    std::fflush(stdout);
    // The repair is accepted with a settings write still queued. A repair
    // that starts ends the process; one that does not ends with a notice.
    ModalAnswerer answerer;
    // Answers the repair question. The settings write is queued just before accepting, so the
    // parent can check that the hand-over lets it reach the file.
    answerer.push([&bed](QWidget *dialog) {
        CommonFun::setConfigValue(bed.settings.strNewConfigIni, QStringLiteral("/probe/queued"),
                                  QStringLiteral("kept"), 1);
        acceptPrompt(dialog);
    });
    // Answers the notice of a refused start. The exit is queued so that the dialog is confirmed
    // first.
    answerer.push([](QWidget *dialog) {
        ModalAnswerer::confirm(dialog);
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    });
    window();
    // Queued, so that the check begins once the event loop below is running.
    QTimer::singleShot(0, [] { window()->checkDB(); });
    QCoreApplication::exec();
    // Only a repair that did not start comes back here.
    std::printf("calls=%d\n", starter.calls);
    std::printf(
        "failNotice=%d\n",
        answerer.showed(QCoreApplication::translate("CMainWindowNew", "repairStartFailed")));
    std::fflush(stdout);
    // The starter lives on this function's stack, so the global pointer to it must go before the
    // function returns.
    ProgramStarter::setCurrent(nullptr);
    log.thread->stop();
    bed.stop();
    return 0;
}

// The self-test: args "real" (the workers probe closed files twice),
// "oneFails" (the files open and sound; one worker reports a failure) or
// "renewed" (the files open and sound, then basicInfo.db opened anew: its
// new worker's probe finds its table gone).
TOVANE_CHILD_CASE(selfTest)
{
    QApplication::setQuitOnLastWindowClosed(false);
    MainWindowBed bed;
    if (!bed.start(QStringLiteral("selftest-") + args.value(0)))
        return 2;
    LogCapture log;
    log.bind(&bed.context, TestSupport::makeCaseDir(QStringLiteral("selftestlog")) + "/Debug.log");
    DB::registerWithAppContext();
    const bool renewed = args.value(0) == QLatin1String("renewed");
    // Both modes begin with open databases, so that a failure comes from the step the mode adds
    // and not from closed files.
    if (args.value(0) == QLatin1String("oneFails") || renewed) {
        // Open and sound: both probes pass.
        if (!DB::openDB(QStringLiteral("u1"), bed.settings.strMsgFilePath, true))
            return 2;
        if (!CommonFun::getDBConnectPool())
            bed.context.setDBConnectPool(new DBConnectPool);
    }
    ModalAnswerer answerer;
    // Two answers are prepared although one question is expected: a second one would then be
    // closed and counted rather than left open.
    answerer.push(&ModalAnswerer::cancel);
    answerer.push(&ModalAnswerer::cancel);
    // Counts the self-test answers in the log from its start, so the number is a running total: 2
    // after the first run and 4 after the second.
    const auto answers = [&log] {
        bool arrived = false;
        int count = 0;
        for (const LogFileText::Entry &entry : log.entriesUpToNow(&arrived))
            count += entry.message.startsWith(QLatin1String("local database self-test answered"))
                ? 1
                : 0;
        return count;
    };
    // One run brings two answers, one from each worker's probe.
    window()->slot_checkLocalDataBase();
    const bool first = QTest::qWaitFor([&] { return answers() >= 2; }, 60000);
    if (renewed) {
        // Kept to prove that reopening gives a different worker. With the same one the case would
        // not show that a new worker is connected as well, so the child gives up with code 2.
        const BasicInfoDBOperateThread *before = CommonFun::getBasicInfoDBOperateThread();
        DB::closeBasicInfoDB();
        if (!DB::openDB(QStringLiteral("u1"), bed.settings.strMsgFilePath, true)
            || CommonFun::getBasicInfoDBOperateThread() == before)
            return 2;
        const QString path = DB::getBasicInfoDB().databaseName();
        // The table is dropped through a separate connection to the same file, so the worker
        // learns of it by its own failing probe.
        if (!onDatabase(path, [](QSqlDatabase &db) {
                return QSqlQuery(db).exec(QStringLiteral("DROP TABLE latestfriendnew"));
            }))
            return 2;
    }
    window()->slot_checkLocalDataBase();
    const bool second = QTest::qWaitFor([&] { return answers() >= 4; }, 20000);
    std::printf("answered=%d\n", first && second ? 1 : 0);
    // Adds a fifth answer by sending the worker's failure signal by hand; in this mode the four
    // real ones pass.
    if (args.value(0) == QLatin1String("oneFails"))
        emit CommonFun::getBasicInfoDBOperateThread()->signal_checkMessageDBResult(false);
    // Leaves time for surplus answers or a second question to turn up before they are counted.
    QTest::qWait(300);
    std::printf("answers=%d\n", answers());
    std::printf("asked=%d\n", answerer.seen());
    std::printf("question=%d\n", answerer.showed(objectText("localDatabseMayError")));
    std::fflush(stdout);
    DB::closeAllDatabases();
    log.thread->stop();
    bed.stop();
    return 0;
}

class TestMainWindowDbCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void results_data();
    void results();
    void oneRunForTwoRequests();
    void cancelledCheckShowsNothing();
    void unfinishedCheckIsNeitherSoundNorDamage();
    void checkAfterACancelRunsOnItsOwn();
    void missingDataPathOrShell();
    void entries_data();
    void entries();
    void repair_data();
    void repair();
    void repairOfAMissingFile();
    void repairThatDoesNotStart();
    void selfTest_data();
    void selfTest();

private:
    // Returns the messages logged after the first given number of them. A test notes logCount()
    // before it acts and so reads its own lines alone.
    QStringList logSince(int before);
    int logCount() { return logSince(0).size(); }

    MainWindowBed m_bed;
    LogCapture m_log;
    // Stands in for the real starter in this process. Its count must be back at 0 when the run
    // ends, so a test that expects a start resets it.
    RepairStarter m_starter;
};

QStringList TestMainWindowDbCheck::logSince(int before)
{
    return m_log.textsUpToNow([](const LogFileText::Entry &entry) { return entry.message; })
        .mid(before);
}

void TestMainWindowDbCheck::initTestCase()
{
    QVERIFY(m_bed.start(QStringLiteral("dbcheck")));
    m_log.bind(&m_bed.context, TestSupport::makeCaseDir(QStringLiteral("log")) + "/Debug.log");
    // Nothing in this process may start the repair: it would end the test.
    ProgramStarter::setCurrent(&m_starter);
    window();
}

void TestMainWindowDbCheck::init()
{
    setAgent(true);
    // Confirms that the scripted agent record arrives with the channel whose folder holds the
    // agent's file; with another channel the agent rows would check the wrong place.
    QCOMPARE(MainEventProcess::queryEvent4748(QStringLiteral("u1")).channelId, QString(kChannel));
    // Each row begins with three sound files; tests that need damage make them again.
    QVERIFY(prepareFiles(0));
}

void TestMainWindowDbCheck::cleanupTestCase()
{
    // Shows that no test left behind a repair start it did not account for.
    QCOMPARE(m_starter.calls, 0);
    ProgramStarter::setCurrent(nullptr);
    m_bed.stop();
    // The thread is stopped before it and its writer are deleted.
    m_log.thread->stop();
    delete m_log.thread;
    delete m_log.writer;
}

// One damaged file gives 1, 2 or 3, the two user files together give 4, and the agent's file with
// either or both of the others gives 5. Without the agent flag the agent's damage does not count,
// so damage to all three gives 4 and damage to the agent's alone gives 0.
void TestMainWindowDbCheck::results_data()
{
    QTest::addColumn<int>("damaged");
    QTest::addColumn<bool>("agent");
    QTest::addColumn<int>("code");

    QTest::newRow("sound") << 0 << true << 0;
    QTest::newRow("basicInfo.db") << int(Basic) << true << 1;
    QTest::newRow("localDataNew.db") << int(Messages) << true << 2;
    QTest::newRow("agentDataNew.db") << int(Agent) << true << 3;
    QTest::newRow("basicInfo.db and localDataNew.db") << Basic + Messages << true << 4;
    QTest::newRow("basicInfo.db and the agent's") << Basic + Agent << true << 5;
    QTest::newRow("localDataNew.db and the agent's") << Messages + Agent << true << 5;
    QTest::newRow("all three") << Basic + Messages + Agent << true << 5;
    QTest::newRow("the agent's, no agent flag") << int(Agent) << false << 0;
    QTest::newRow("all three, no agent flag") << Basic + Messages + Agent << false << 4;
}

void TestMainWindowDbCheck::results()
{
    QFETCH(int, damaged);
    QFETCH(bool, agent);
    QFETCH(int, code);
    setAgent(agent);
    QVERIFY(prepareFiles(damaged));
    ModalAnswerer answerer;
    answerer.push(&ModalAnswerer::cancel); // the repair question, when there is one
    // Taken before the check, as records and log lines of earlier rows are still there.
    const int records = dbCheckRecords().size();
    const int before = logCount();

    window()->checkDB();
    // The waiting window must be up as soon as the call returns, and gone once the result dialog
    // has been answered.
    QCOMPARE(waitingWindows(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen(), 1, 30000);
    QCOMPARE(waitingWindows(), 0);
    // The colon in the logged text is the full-width character; an ordinary one would not match.
    QVERIFY(logSince(before).contains(
        QStringLiteral("enter CMainWindowNew::slot_dbCheckResult：%1").arg(code)));
    QVERIFY(answerer.showed(objectText(code == 0 ? "sqlnormal" : "sqldamage")));

    const QList<MonitorRecord> added = dbCheckRecords().mid(records);
    if (code == 0) {
        QCOMPARE(added.size(), 0);
    } else {
        // Cancelling the repair leaves the monitor record and nothing else.
        QCOMPARE(added.size(), 1);
        QCOMPARE(added.first().category, QStringLiteral("biz"));
        // For code 4 the fields are "StatusCode:4:S" and "KE:u1:S", the latter with the user from
        // setAgent().
        QCOMPARE(added.first().fields,
                 (QStringList { QStringLiteral("StatusCode:%1:S").arg(code), "KE:u1:S" }));
        QCOMPARE(added.first().id.size(), 17);
    }
    // A short wait in which a second dialog or a repair start would show up.
    QTest::qWait(100);
    QCOMPARE(answerer.seen(), 1);
    QCOMPARE(m_starter.calls, 0);
}

// The second request comes while the first check is running and must join it: one waiting window,
// one dialog and one result in the log.
void TestMainWindowDbCheck::oneRunForTwoRequests()
{
    QVERIFY(prepareFiles(Messages));
    ModalAnswerer answerer;
    answerer.push(&ModalAnswerer::cancel);
    const int before = logCount();
    window()->checkDB();
    window()->checkDB();
    QCOMPARE(waitingWindows(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen(), 1, 30000);
    QTest::qWait(300);
    QCOMPARE(answerer.seen(), 1);
    QCOMPARE(
        logSince(before).filter(QStringLiteral("enter CMainWindowNew::slot_dbCheckResult")).size(),
        1);
    QCOMPARE(waitingWindows(), 0);
}

void TestMainWindowDbCheck::cancelledCheckShowsNothing()
{
    // Damaged on purpose: if the cancel were ignored, a question and a monitor record would give
    // it away.
    QVERIFY(prepareFiles(Basic));
    ModalAnswerer answerer;
    const int records = dbCheckRecords().size();
    const int before = logCount();
    window()->checkDB();
    QVERIFY(cancelWaiting());
    // The cancelled run still reports its result, and this line shows that the window dropped it.
    // Waiting for it makes the checks below meaningful, since the run is over by then.
    QTRY_VERIFY_WITH_TIMEOUT(
        logSince(before).contains("exit CMainWindowNew::slot_dbCheckResult:m_bCheckDB is false"),
        30000);
    QCOMPARE(waitingWindows(), 0);
    QTest::qWait(100);
    QCOMPARE(answerer.seen(), 0);
    QCOMPARE(dbCheckRecords().size(), records);
}

// A check stopped by its bound tells the user so: no "sound" notice, no
// repair question, no monitor record.
void TestMainWindowDbCheck::unfinishedCheckIsNeitherSoundNorDamage()
{
    // Leaves the agent's file out, so the costly file is the one that decides the outcome.
    setAgent(false);
    QVERIFY(prepareFiles(0));
    // The file is sound but too expensive to check through, so the check must end without a
    // verdict.
    QVERIFY(makeCostly(messagesPath()));
    ModalAnswerer answerer;
    const int records = dbCheckRecords().size();
    const int before = logCount();
    window()->checkDB();
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen(), 1, 60000);
    QVERIFY(answerer.showed(objectText("sqlcheckunfinished")));
    // The result travels under a constant of its own, taken from the thread class so that the test
    // follows it if it changes.
    QVERIFY(logSince(before).contains(
        QStringLiteral("enter CMainWindowNew::slot_dbCheckResult：%1")
            .arg(CDBCheckThread::kResultUnfinished)));
    QCOMPARE(waitingWindows(), 0);
    QCOMPARE(dbCheckRecords().size(), records);
}

// A check asked for while a cancelled one still ends gets a run of its own:
// the cancelled run's answer neither closes its waiting window nor stands
// for its result.
void TestMainWindowDbCheck::checkAfterACancelRunsOnItsOwn()
{
    setAgent(false);
    QVERIFY(prepareFiles(0));
    QVERIFY(makeCostly(messagesPath()));
    ModalAnswerer answerer;
    const int before = logCount();
    window()->checkDB();
    QVERIFY(cancelWaiting());
    window()->checkDB();
    QTRY_VERIFY_WITH_TIMEOUT(
        logSince(before).contains("exit CMainWindowNew::slot_dbCheckResult:m_bCheckDB is false"),
        30000);
    // The first run's answer has been dropped by now, and the one window left belongs to the
    // second run, which has shown nothing yet.
    QCOMPARE(waitingWindows(), 1);
    QCOMPARE(answerer.seen(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen(), 1, 60000);
    QVERIFY(answerer.showed(objectText("sqlcheckunfinished")));
    // Two results in the log, one for the cancelled run and one for its successor, prove that the
    // second request did not join the first.
    QCOMPARE(
        logSince(before).filter(QStringLiteral("enter CMainWindowNew::slot_dbCheckResult")).size(),
        2);
    QCOMPARE(waitingWindows(), 0);
}

void TestMainWindowDbCheck::missingDataPathOrShell()
{
    ModalAnswerer answerer;
    const int before = logCount();
    const QString dir = m_bed.settings.strUserDir;
    // The path is put back right after the call, before a check can fail and leave the later tests
    // without a data folder.
    m_bed.settings.strUserDir.clear();
    window()->checkDB();
    m_bed.settings.strUserDir = dir;

    const QByteArray path = qgetenv("PATH");
    // A search path with one empty folder hides the sqlite3 program from the window. It too is
    // restored before the first check.
    qputenv("PATH", QFile::encodeName(TestSupport::makeCaseDir(QStringLiteral("noshell"))));
    window()->checkDB();
    qputenv("PATH", path);

    // Gives a check that was started after all the time to show a window or a dialog.
    QTest::qWait(200);
    const QStringList lines = logSince(before);
    QVERIFY(lines.contains("CMainWindowNew::checkDB:strDataPath.isEmpty()"));
    QVERIFY(lines.contains("CMainWindowNew::checkDB:sqlite3.exe not exists"));
    QCOMPARE(waitingWindows(), 0);
    QCOMPARE(answerer.seen(), 0);
}

void TestMainWindowDbCheck::entries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("event 4705") << "4705";
    QTest::newRow("event 5117") << "5117";
    QTest::newRow("menu") << "menu";
}

void TestMainWindowDbCheck::entries()
{
    QFETCH(QString, entry);
    ModalAnswerer answerer;
    // The menu row hands the found action straight to the window's slot; the other rows use their
    // text as the event number.
    if (entry == QLatin1String("menu")) {
        QAction *item = mainMenuAction("databaseRepair");
        QVERIFY(item);
        window()->slot_handleMenu(item);
    } else {
        postFromStandin(entry.toInt());
    }
    QCOMPARE(waitingWindows(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(answerer.seen(), 1, 30000);
    // init() left the files sound, so each way in must end with the same good result.
    QVERIFY(answerer.showed(objectText("sqlnormal")));
}

// The arguments column holds the result code and the environment name for each kind; the unknown
// kind 7 falls back to PRD. The agent's folder is expected for codes 3 and 5, where the agent's
// file is damaged, and stays empty for 1, 2 and 4 although the child has the agent flag set.
void TestMainWindowDbCheck::repair_data()
{
    QTest::addColumn<int>("damaged");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("agentArgument"); // "agent": the agent folder
    QTest::addColumn<QString>("arguments");

    QTest::newRow("1, PRD") << int(Basic) << 0 << ""
                            << "1|environment:PRD";
    QTest::newRow("2, SIT") << int(Messages) << 1 << ""
                            << "2|environment:SIT";
    QTest::newRow("3, PRE") << int(Agent) << 2 << "agent"
                            << "3|environment:PRE";
    QTest::newRow("4, PREXG") << Basic + Messages << 3 << ""
                              << "4|environment:PREXG";
    QTest::newRow("5, unknown kind") << Basic + Agent << 7 << "agent"
                                     << "5|environment:PRD";
}

void TestMainWindowDbCheck::repair()
{
    QFETCH(int, damaged);
    QFETCH(int, kind);
    QFETCH(QString, agentArgument);
    QFETCH(QString, arguments);
    // Chosen by the parent, because the child ends inside the hand-over and can no longer report
    // what it started.
    const QString record
        = TestSupport::makeCaseDir(QStringLiteral("repairrecord")) + QStringLiteral("/started.txt");
    const TestSupport::ChildResult result = TestSupport::runChild(
        QStringLiteral("repair"),
        { QString::number(damaged), "1", "start", record, QString::number(kind) });
    QVERIFY2(!result.crashed, result.standardError.constData());
    QCOMPARE(result.exitCode, 0);
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    // The process ended in the hand-over: nothing after it ran.
    QVERIFY2(!values.contains("calls"), result.standardOutput.constData());

    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("DbMend.exe"));
    const QString dataPath = values.value("user");
    // An empty value would mean that the child stopped before printing its folders, and the paths
    // below would then compare nonsense.
    QVERIFY(!dataPath.isEmpty());
    const QString agentPath
        = agentArgument.isEmpty() ? QString() : dataPath + QStringLiteral("/ch1");
    // The expected text keeps the spelling "repariType", as the arguments are compared letter by
    // letter. With D for the user's folder, the row for code 4 gives
    // "datapath:D|agentDataPath:|repariType:4|environment:PREXG".
    QCOMPARE(lines.value(1),
             QStringLiteral("datapath:%1|agentDataPath:%2|repariType:%3")
                 .arg(dataPath, agentPath, arguments));

    // The queued settings write and the log's last lines reached their files.
    QSettings ini(dataPath + QStringLiteral("/newConfig.ini"), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("probe/queued")).toString(), QStringLiteral("kept"));
    QFile log(values.value("log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QByteArray logText = log.readAll();
    // The first character of the arguments column is the result code.
    QVERIFY(logText.contains(QStringLiteral("enter CMainWindowNew::slot_dbCheckResult：%1")
                                 .arg(arguments.left(1))
                                 .toUtf8()));
    // This must be the last line of the log, so nothing was logged after the hand-over and nothing
    // before it was lost.
    QVERIFY(logText.trimmed().endsWith("exit for the database repair"));
}

void TestMainWindowDbCheck::repairOfAMissingFile()
{
    // Damaged when checked, gone when the repair is accepted.
    QVERIFY(prepareFiles(Messages));
    {
        ModalAnswerer answerer;
        // The file disappears while the question is open, after the check found it damaged and
        // before the repair looks for it.
        answerer.push([](QWidget *dialog) {
            QFile::remove(messagesPath());
            acceptPrompt(dialog);
        });
        window()->checkDB();
        // Two dialogs: the repair question and the notice that the file is missing.
        QTRY_COMPARE_WITH_TIMEOUT(answerer.seen(), 2, 30000);
        QVERIFY(answerer.showed(objectText("sqlnotexist")));
        QCOMPARE(m_starter.calls, 0);
    }

    // Code 4 with basicInfo.db gone but localDataNew.db there still repairs:
    // here the start is refused, so the refusal notice shows.
    QVERIFY(prepareFiles(Basic + Messages));
    ModalAnswerer second;
    second.push([](QWidget *dialog) {
        QFile::remove(basicPath());
        acceptPrompt(dialog);
    });
    window()->checkDB();
    QTRY_COMPARE_WITH_TIMEOUT(second.seen(), 2, 30000);
    QVERIFY(second.showed(QCoreApplication::translate("CMainWindowNew", "repairStartFailed")));
    // The start was asked for once and refused, since the starter's result is false by default.
    QCOMPARE(m_starter.calls, 1);
    // cleanupTestCase() expects no starts, so the one accounted for here is taken back.
    m_starter.calls = 0;
}

// Runs the child with a starter that refuses. Unlike in repair(), the child comes back from its
// event loop and prints the number of starts and whether the notice was shown.
void TestMainWindowDbCheck::repairThatDoesNotStart()
{
    const QString record
        = TestSupport::makeCaseDir(QStringLiteral("failrecord")) + QStringLiteral("/r.txt");
    const TestSupport::ChildResult result = TestSupport::runChild(
        QStringLiteral("repair"), { QString::number(Basic), "0", "fail", record, "0" });
    QVERIFY2(!result.crashed, result.standardError.constData());
    QCOMPARE(result.exitCode, 0);
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    QCOMPARE(values.value("calls"), QStringLiteral("1"));
    QCOMPARE(values.value("failNotice"), QStringLiteral("1"));
}

// Two runs with two answers each make 4; the failure sent by hand in the second row makes 5.
void TestMainWindowDbCheck::selfTest_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("answers");
    QTest::newRow("both fail, checked twice") << "real" << 4;
    QTest::newRow("one fails") << "oneFails" << 5;
    QTest::newRow("a renewed worker fails") << "renewed" << 4;
}

void TestMainWindowDbCheck::selfTest()
{
    QFETCH(QString, mode);
    QFETCH(int, answers);
    const TestSupport::ChildResult result
        = TestSupport::runChild(QStringLiteral("selfTest"), { mode });
    QVERIFY2(!result.crashed, result.standardError.constData());
    QCOMPARE(result.exitCode, 0);
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    // Each answer reaches the window once: the connections are made once.
    QCOMPARE(values.value("answered"), QStringLiteral("1"));
    QCOMPARE(values.value("answers"), QString::number(answers));
    // The question appears once per process, however many answers report a failure: in the first
    // row both probes fail in both runs.
    QCOMPARE(values.value("asked"), QStringLiteral("1"));
    QCOMPARE(values.value("question"), QStringLiteral("1"));
}

TOVANE_TEST_MAIN_PREPARED(TestMainWindowDbCheck, QApplication, TestSupport::TrayHost::start())
#include "tst_mainwindow_dbcheck.moc"
