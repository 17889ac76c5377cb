/*
 * Checks the CommonFun functions that read, write and remove settings in an ini file. With a
 * CModifyConfigFile present, ordinary writes are queued to its thread; the synchronous form, and
 * ordinary writes when no writer exists, are on disk when the call returns. init() gives each test
 * a new fixture and a file of its own, and tests of queued writes call waitForWriter() before they
 * look at the file. Where the timing matters, a semaphore holds the writer's thread. The failure
 * case runs in a child process and is judged by its log.
 */
#include "configsupport/configfixture.h"
#include "core/commonfun.h"
#include "log/clogmanger.h"
#include "log/clogthread.h"
#include "log/logfilewriter.h"
#include "logsupport/logfiletext.h"
#include "settings/cmodifyconfigfile.h"
#include "testmain.h"

#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>

#include <memory>

using ConfigSteps = std::function<void(const QString &path)>;
// Needed so that a function can be a column of the test data and be fetched again in
// queuedRequests().
Q_DECLARE_METATYPE(ConfigSteps)

class TestConfigWriter : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void queuedRequests_data();
    void queuedRequests();
    void emptyMapTouchesNothing();
    void emptyKeyInAMapIsSkipped();
    void readSeesAQueuedWriteOnceApplied();
    void readOfAMissingFileGivesTheDefault();
    void synchronousWriteIsOnDiskAtOnce();
    void requestsComeFromEveryThreadInTheirOrder();
    void deletingTheWriterLosesNothing();
    void withoutAWriterWritesAreSynchronous();
    void unwritableFileIsLoggedWithoutItsValue();

private:
    // A pointer, so that a test can end the fixture early and carry on without a writer.
    std::unique_ptr<ConfigFixture> m_fixture;
    QString m_path;
};

void TestConfigWriter::init()
{
    m_fixture = std::make_unique<ConfigFixture>();
    // The function name and the row's tag make up the directory name, so rows do not see each
    // other's files. Tests without data have no tag, which adds nothing to the name.
    m_path = TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentTestFunction())
                                      + QString::fromLatin1(QTest::currentDataTag()))
        + QStringLiteral("/settings.ini");
}

void TestConfigWriter::cleanup()
{
    // Does nothing when the test has already released the fixture itself.
    m_fixture.reset();
}

void TestConfigWriter::queuedRequests_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<ConfigSteps>("steps");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value"); // read back; invalid when absent
    QTest::addColumn<QString>("stored"); // raw text in the file; null when absent

    QTest::newRow("the later of two writes wins")
        << QByteArray() << ConfigSteps([](const QString &path) {
               CommonFun::setConfigValue(path, "/g/k", "first", 1);
               CommonFun::setConfigValue(path, "/g/k", "second", 1);
           })
        << "/g/k" << QVariant("second") << "second";
    // An ini file keeps no types, so the bool comes back as the text "true". Callers have to
    // convert it.
    QTest::newRow("a bool reads back as text")
        << QByteArray() << ConfigSteps([](const QString &path) {
               CommonFun::setConfigValue(path, "/g/on", true, 1);
           })
        << "/g/on" << QVariant("true") << "true";
    QTest::newRow("an int is stored in decimal")
        << QByteArray()
        << ConfigSteps([](const QString &path) { CommonFun::setConfigValue(path, "/g/n", -42, 1); })
        << "/g/n" << QVariant("-42") << "-42";
    // QSettings writes a string list as "a, b" and splits it again on reading, so the list
    // survives as a list.
    QTest::newRow("a list and a byte array keep their forms")
        << QByteArray() << ConfigSteps([](const QString &path) {
               CommonFun::setConfigValues(
                   path,
                   { { "/g/list", QStringList { "a", "b" } }, { "/g/bytes", QByteArray("xy") } },
                   1);
           })
        << "/g/list" << QVariant(QStringList { "a", "b" }) << "a, b";
    QTest::newRow("non-Latin text is UTF-8")
        << QByteArray() << ConfigSteps([](const QString &path) {
               CommonFun::setConfigValue(path, "/g/t", QStringLiteral("微软雅黑"), 1);
           })
        << "/g/t" << QVariant(QStringLiteral("微软雅黑")) << QStringLiteral("微软雅黑");
    // The key given is the name of a group. Removal takes everything below it, which is why the
    // neighbouring group is checked in the next row.
    QTest::newRow("removing a group removes all its keys")
        << QByteArray("[g]\na=1\nb=2\n[h]\nc=3\n")
        << ConfigSteps([](const QString &path) { CommonFun::removeConfigKey(path, "/g", 1); })
        << "/g/b" << QVariant() << QString();
    QTest::newRow("removing a group keeps the others")
        << QByteArray("[g]\na=1\n[h]\nc=3\n")
        << ConfigSteps([](const QString &path) { CommonFun::removeConfigKey(path, "/g", 1); })
        << "/h/c" << QVariant("3") << "3";
    // Uses three different kinds of request on one key. If the removal were applied last the key
    // would be gone, and if the first write were, the value would be 1.
    QTest::newRow("write, remove, write: applied in request order")
        << QByteArray() << ConfigSteps([](const QString &path) {
               CommonFun::setConfigValue(path, "/g/k", 1, 1);
               CommonFun::removeConfigKey(path, "/g/k", 1);
               CommonFun::setConfigValues(path, { { "/g/k", 2 } }, 1);
           })
        << "/g/k" << QVariant("2") << "2";
    QTest::newRow("write then remove leaves nothing")
        << QByteArray() << ConfigSteps([](const QString &path) {
               CommonFun::setConfigValue(path, "/g/k", 1, 1);
               CommonFun::removeConfigKey(path, "/g/k", 1);
           })
        << "/g/k" << QVariant() << QString();
    QTest::newRow("an empty key stores nothing")
        << QByteArray("[g]\nk=old\n")
        << ConfigSteps([](const QString &path) { CommonFun::setConfigValue(path, "", "x", 1); })
        << "/g/k" << QVariant("old") << "old";
    // QSettings takes removal of an empty key as removal of all keys, so such a request must be
    // dropped before it gets there. A lone slash counts as empty too.
    QTest::newRow("removing an empty key removes nothing")
        << QByteArray("[g]\nk=old\n") << ConfigSteps([](const QString &path) {
               CommonFun::removeConfigKey(path, "", 1);
               CommonFun::removeConfigKey(path, "/", 1);
           })
        << "/g/k" << QVariant("old") << "old";
    // Qt's native format for a file path is that same ini file here.
    QTest::newRow("another format selector writes the same file")
        << QByteArray() << ConfigSteps([](const QString &path) {
               CommonFun::setConfigValue(path, "/g/k", "native", 0);
           })
        << "/g/k" << QVariant("native") << "native";
}

void TestConfigWriter::queuedRequests()
{
    QFETCH(QByteArray, before);
    QFETCH(ConfigSteps, steps);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QString, stored);

    // A null array means that no file exists beforehand, so those rows also show that a write
    // creates it.
    if (!before.isNull())
        IniText::writeFile(m_path, before);
    steps(m_path);
    // The steps have only queued their requests. Without this wait the file could be read before
    // they are applied.
    m_fixture->waitForWriter();
    QCOMPARE(CommonFun::readConfigValue(m_path, key, QVariant()), value);
    // "/g/k" splits at the slashes into "", "g" and "k", so section 1 is the group and the rest is
    // the key.
    QCOMPARE(IniText::storedText(m_path, key.section('/', 1, 1), key.section('/', 2)), stored);
}

void TestConfigWriter::emptyMapTouchesNothing()
{
    // The spies watch both signals that carry write requests. They show that nothing was even
    // queued, which an absent file alone would not prove.
    QSignalSpy single(m_fixture->writer(), &CModifyConfigFile::signal_changeConfigValue);
    QSignalSpy several(m_fixture->writer(), &CModifyConfigFile::signal_changeConfigValues);
    CommonFun::setConfigValues(m_path, {}, 1);
    CommonFun::setConfigValuesSync(m_path, {}, 1);
    m_fixture->waitForWriter();
    QCOMPARE(single.count() + several.count(), 0);
    QVERIFY(!QFile::exists(m_path));
}

void TestConfigWriter::emptyKeyInAMapIsSkipped()
{
    QSignalSpy several(m_fixture->writer(), &CModifyConfigFile::signal_changeConfigValues);
    CommonFun::setConfigValues(m_path, { { "", "dropped" }, { "/g/a", 1 }, { "/g/b", "two" } }, 1);
    m_fixture->waitForWriter();
    // The whole map travels as one request, not one per key.
    QCOMPARE(several.count(), 1);
    QCOMPARE(several.at(0).at(2).toInt(), 1);
    QSettings settings(m_path, QSettings::IniFormat);
    QCOMPARE(settings.allKeys(), (QStringList { "g/a", "g/b" }));
}

void TestConfigWriter::readSeesAQueuedWriteOnceApplied()
{
    IniText::writeFile(m_path, "[g]\nk=old\n");
    // Hold the writer's thread, so the read is sure to come first.
    QSemaphore held;
    // The semaphore starts at zero, so this queued call blocks the writer's thread until
    // release(). The lambda refers to a local, so the thread must have left it before the test
    // returns.
    QMetaObject::invokeMethod(m_fixture->writer(), [&held] { held.acquire(); });
    CommonFun::setConfigValue(m_path, "/g/k", "new", 1);
    // A read goes to the file and does not look at waiting requests, so the old value is still
    // what callers get.
    QCOMPARE(CommonFun::readConfigValue(m_path, "/g/k", QVariant()).toString(),
             QStringLiteral("old"));
    // Has to come before the wait, because the writer cannot reach the queued write while it is
    // held.
    held.release();
    m_fixture->waitForWriter();
    QCOMPARE(CommonFun::readConfigValue(m_path, "/g/k", QVariant()).toString(),
             QStringLiteral("new"));
}

void TestConfigWriter::readOfAMissingFileGivesTheDefault()
{
    QCOMPARE(CommonFun::readConfigValue(m_path, "/g/k", 7).toInt(), 7);
    // An empty path also gives the default.
    QCOMPARE(CommonFun::readConfigValue(QString(), "/g/k", "d").toString(), QStringLiteral("d"));
    // Reading must not create the file as a side effect.
    QVERIFY(!QFile::exists(m_path));
}

void TestConfigWriter::synchronousWriteIsOnDiskAtOnce()
{
    // Even while the writer's thread is busy.
    QSemaphore held;
    QMetaObject::invokeMethod(m_fixture->writer(), [&held] { held.acquire(); });
    CommonFun::setConfigValuesSync(m_path, { { "/g/k", "now" }, { "", "skipped" } }, 1);
    // Checked before the release: the writer's thread is still blocked, so the value can only have
    // been written by the calling thread.
    QCOMPARE(IniText::storedText(m_path, "g", "k"), QStringLiteral("now"));
    held.release();
    m_fixture->waitForWriter();
}

void TestConfigWriter::requestsComeFromEveryThreadInTheirOrder()
{
    const int threads = 4, perThread = 50;
    QList<QThread *> writers;
    for (int t = 0; t < threads; ++t) {
        // Each thread writes to its own group, so the result does not depend on how the threads
        // interleave. Only the order within one thread is tested.
        writers << QThread::create([this, t] {
            for (int i = 0; i < perThread; ++i)
                CommonFun::setConfigValue(m_path, QStringLiteral("/t%1/last").arg(t), i, 1);
        });
        writers.last()->start();
    }
    for (QThread *thread : qAsConst(writers)) {
        // Once a thread has ended, its 50 requests have been made, so the later waitForWriter()
        // covers them all. Threads from QThread::create() belong to the caller, hence the delete.
        QVERIFY(thread->wait(30000));
        delete thread;
    }
    m_fixture->waitForWriter();
    for (int t = 0; t < threads; ++t)
        QCOMPARE(IniText::storedText(m_path, QStringLiteral("t%1").arg(t), "last"),
                 QString::number(perThread - 1));
}

void TestConfigWriter::deletingTheWriterLosesNothing()
{
    QSemaphore held;
    // Holding the writer lets the 20 requests pile up, so the deletion that follows the release
    // has a backlog to finish and cannot simply discard it.
    QMetaObject::invokeMethod(m_fixture->writer(), [&held] { held.acquire(); });
    for (int i = 0; i < 20; ++i)
        CommonFun::setConfigValue(m_path, QStringLiteral("/g/k%1").arg(i), i, 1);
    held.release();
    CommonFun::deleteModifyConfigFile();

    // Both ways to reach the writer must be cleared, the static instance and the context's
    // pointer, or a later call would use a deleted object.
    QCOMPARE(CModifyConfigFile::instance(), nullptr);
    QCOMPARE(m_fixture->context().getModifyConfigFile(), nullptr);
    QCOMPARE(IniText::storedText(m_path, "g", "k19"), QStringLiteral("19"));
    QSettings settings(m_path, QSettings::IniFormat);
    QCOMPARE(settings.allKeys().size(), 20);
    // With no writer left, a write is applied before the call returns.
    CommonFun::setConfigValue(m_path, "/g/after", "x", 1);
    QCOMPARE(IniText::storedText(m_path, "g", "after"), QStringLiteral("x"));
}

void TestConfigWriter::withoutAWriterWritesAreSynchronous()
{
    m_fixture.reset(); // no context, no writer
    QCOMPARE(CModifyConfigFile::instance(), nullptr);
    IniText::writeFile(m_path, "[g]\nold=1\n");
    CommonFun::setConfigValue(m_path, "/g/a", 1, 1);
    CommonFun::setConfigValues(m_path, { { "/g/b", 2 } }, 1);
    CommonFun::removeConfigKey(m_path, "/g/old", 1);
    // No wait is needed before this check, since each of the three calls has finished its work on
    // return.
    QSettings settings(m_path, QSettings::IniFormat);
    QCOMPARE(settings.allKeys(), (QStringList { "g/a", "g/b" }));
}

// The log and the writer together, as the program runs them; its own process,
// because the log front end binds to the first context's log thread.
TOVANE_CHILD_CASE(unwritableSettingsFile)
{
    const QString dir = args.value(0);
    AppContext context;
    auto *logWriter = new LogFileWriter(dir + QStringLiteral("/Debug.log"));
    auto *logThread = new CLogThread;
    context.setLogFileWriter(logWriter);
    context.setLogThread(logThread);
    auto *writer = new CModifyConfigFile;
    context.setModifyConfigFile(writer);
    CommonFun::setAppContext(&context);
    logThread->start();

    // A plain file stands where the path needs a directory, so the settings file cannot be
    // created, whatever rights the user has.
    const QString blocker = dir + QStringLiteral("/plainfile");
    QFile(blocker).open(QIODevice::WriteOnly);
    const QString path = blocker + QStringLiteral("/settings.ini");
    // The first write fails on the writer's thread and the second on this one, so both routes have
    // to report the failure.
    CommonFun::setConfigValue(path, "/secretGroup/token", "s3cr3t-value", 1);
    CommonFun::setConfigValuesSync(path, { { "/g/a", "other-value" } }, 1);
    // Comes before the log is shut down, so that the queued write has been tried and its warning
    // logged by then.
    CommonFun::deleteModifyConfigFile();
    CLogManger::shutdown(IMLOG_LOCATION, QStringLiteral("end"));
    // Detaches the context before the log objects it points to are deleted.
    CommonFun::setAppContext(nullptr);
    delete logThread;
    delete logWriter;
    // An exit code of 1 tells the parent that the file came into being after all, in which case
    // the test proves nothing.
    return QFile::exists(path) ? 1 : 0;
}

void TestConfigWriter::unwritableFileIsLoggedWithoutItsValue()
{
    const QString dir = QFileInfo(m_path).absolutePath();
    const TestSupport::ChildResult result
        = TestSupport::runChild(QStringLiteral("unwritableSettingsFile"), { dir });
    QCOMPARE(result.exitCode, 0);
    const QString log = LogFileText::readFile(dir + QStringLiteral("/Debug.log"));
    QStringList warnings;
    for (const LogFileText::Entry &entry : LogFileText::parse(log)) {
        if (entry.level == QLatin1String("WARN"))
            warnings << entry.message;
    }
    // One line per failed write, in whichever order the two threads wrote.
    QCOMPARE(warnings.size(), 2);
    // Sorting makes the comparison independent of which thread logged first. "/g/a" sorts before
    // "/secretGroup/token".
    warnings.sort();
    const QString path = dir + QStringLiteral("/plainfile/settings.ini");
    QCOMPARE(warnings,
             (QStringList { "settings file not written: " + path + ", key /g/a",
                            "settings file not written: " + path + ", key /secretGroup/token" }));
    // Searches the whole log and not just the warnings, so a value written at another level would
    // be found too.
    QVERIFY(!log.contains("s3cr3t-value"));
    QVERIFY(!log.contains("other-value"));
}

TOVANE_TEST_MAIN(TestConfigWriter, QCoreApplication)
#include "tst_configwriter.moc"
