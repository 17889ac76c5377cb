// The environment's public key of the password fields: the build's two keys,
// never one from "newIMInfo.ini", a broken key, many threads, and that the
// password itself never reaches the log or standard output.
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/rsapublickeyfortests.h"
#include "log/clogthread.h"
#include "log/logfilewriter.h"
#include "logsupport/logcapture.h"
#include "rsasupport/opensslkeys.h"

#include "testmain.h"
#include "testpaths.h"

#include <QDir>
#include <QFile>
#include <QSettings>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Encrypted by the tests and then searched for in logs and output. It has to stay a text that
// nothing else would write, or the searches would report a leak that is none.
const char kPassword[] = "Zq7-unique-passphrase";

QString fileText(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty string, so a caller that compares keys must first make
    // sure that the expected one is not empty.
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}

// Writes (or with an empty text removes) a key in the current environment's
// settings, where an older build read it from.
void writeKeySetting(const QString &pem)
{
    // The path is looked up on each call, so the environment must be set before and stay the same
    // between writing and removing.
    const QString iniPath = CommonFun::getNewIMInfoIniPath();
    QDir().mkpath(QFileInfo(iniPath).absolutePath());
    // QSettings saves its changes at the latest when it is destroyed, so the file is up to date
    // once this function returns.
    QSettings ini(iniPath, QSettings::IniFormat);
    if (pem.isEmpty())
        ini.remove(QStringLiteral("serviceKeys/rsaPublicKey"));
    else
        ini.setValue(QStringLiteral("serviceKeys/rsaPublicKey"), pem);
}

// The thread is stopped and waited for before anything is deleted, since it may still be using the
// writer, and the context is detached before the log's objects go. The pointers in log are not
// reset, so call this once and do not use the log afterwards.
void endLog(LogCapture &log)
{
    log.thread->stop();
    log.thread->wait();
    CommonFun::setAppContext(nullptr);
    delete log.thread;
    delete log.writer;
}

} // namespace

// The whole road of a password with a log of its own: the build's key, a
// test's key, a broken key. Prints what happened as "key=value".
TOVANE_CHILD_CASE(encrypt_password_everywhere)
{
    AppContext context;
    LogCapture log;
    log.bind(&context, args.value(0));
    context.setEnvironmentType(2);
    const QString password = QString::fromLatin1(kPassword);
    // No test key is set yet in this new process, so this call uses the build's key for
    // environment 2.
    const std::optional<QString> byDefault = CommonFun::rsaEncryptByEnv(password);
    RsaPublicKeyForTests::set(fileText(args.value(1)));
    const std::optional<QString> configured = CommonFun::rsaEncryptByEnv(password);
    RsaPublicKeyForTests::set(
        QStringLiteral("-----BEGIN PUBLIC KEY-----\nbroken\n-----END PUBLIC KEY-----\n"));
    const std::optional<QString> broken = CommonFun::rsaEncryptByEnv(password);
    // An empty text takes the test key away again and brings back the build's.
    RsaPublicKeyForTests::set(QString());
    bool arrived = false;
    // Waits for the log to catch up, so that the parent reads a complete file; arrived tells
    // whether it did.
    log.entriesUpToNow(&arrived);
    // The bool values are promoted to int in the call, so each prints as 0 or 1.
    std::printf("default=%d\nconfigured=%d\nbroken=%d\nflushed=%d\n", byDefault.has_value(),
                configured.has_value(), broken.has_value(), arrived);
    std::fflush(stdout);
    endLog(log);
    return 0;
}

// The tests share one context, one log and the key override, which holds for the whole process. A
// test that sets a key has to clear it again, because init() resets only the environment.
class TestRsaKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void buildDefaults_data();
    void buildDefaults();
    void settingIsNotRead_data();
    void settingIsNotRead();
    void testKeyReplacesTheBuilds();
    void invalidKey_data();
    void invalidKey();
    void threads();
    void passwordNeverShown();
    void cleanupTestCase();

private:
    AppContext m_context;
    LogCapture m_log;
    QString m_dir;
    TestKeyPair m_pair;
    TestKeyPair m_ecPair;
};

void TestRsaKeys::initTestCase()
{
    // The log is bound before any test runs, so that cleanupTestCase can search everything these
    // tests logged.
    m_log.bind(&m_context,
               TestSupport::makeCaseDir(QStringLiteral("log")) + QStringLiteral("/Debug.log"));
    m_dir = TestSupport::makeCaseDir(QStringLiteral("keys"));
    QString error;
    m_pair = OpenSslKeys::makeRsaPair(m_dir, QStringLiteral("configured"), 1024, &error);
    QVERIFY2(!m_pair.publicPem.isEmpty(), qPrintable(error));
    m_ecPair = OpenSslKeys::makeEcPair(m_dir, QStringLiteral("ec"), &error);
    QVERIFY2(!m_ecPair.publicPem.isEmpty(), qPrintable(error));
}

// Qt Test calls this before each data row, so a row starts from environment 0 whatever the one
// before it chose.
void TestRsaKeys::init()
{
    m_context.setEnvironmentType(0);
}

void TestRsaKeys::buildDefaults_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("keyFile");

    QTest::newRow("0 production") << 0 << TestPaths::inBuildTree(RSA_PUBLIC_KEY_PRD_FILE);
    QTest::newRow("1 SIT") << 1 << TestPaths::inBuildTree(RSA_PUBLIC_KEY_TEST_FILE);
    QTest::newRow("2 PRE") << 2 << TestPaths::inBuildTree(RSA_PUBLIC_KEY_TEST_FILE);
    QTest::newRow("3 PREXG") << 3 << TestPaths::inBuildTree(RSA_PUBLIC_KEY_TEST_FILE);
    // A number without an environment of its own gets the production key, not the test key and not
    // an error.
    QTest::newRow("5 unknown") << 5 << TestPaths::inBuildTree(RSA_PUBLIC_KEY_PRD_FILE);
}

void TestRsaKeys::buildDefaults()
{
    QFETCH(int, kind);
    QFETCH(QString, keyFile);
    m_context.setEnvironmentType(kind);
    // Without a settings file the key can only come from the build. Qt Test runs the functions in
    // the order of their declaration, so this one stays ahead of settingIsNotRead, which writes
    // such a file.
    QVERIFY(!QFile::exists(CommonFun::getNewIMInfoIniPath()));

    const QString expected = fileText(keyFile);
    // Catches a key file that could not be read: its empty text could otherwise match an equally
    // empty key in the next check.
    QCOMPARE(expected.size(), 272);
    QCOMPARE(CommonFun::getRsaPublicKey(), expected);
    const std::optional<QString> cipher
        = CommonFun::rsaEncryptByEnv(QString::fromLatin1(kPassword));
    QVERIFY(cipher);
    // 172 characters are the Base64 form of 128 bytes, so the build's key has 1024 bits.
    QCOMPARE(cipher->size(), 172);
}

// Whoever can write the settings file cannot choose the key a password goes
// out under, nor stop it going out.
void TestRsaKeys::settingIsNotRead_data()
{
    QTest::addColumn<QString>("pem");
    // A working key whose private half the test holds, so its use by mistake would show when the
    // cipher is decrypted.
    QTest::newRow("another RSA key") << m_pair.publicPem;
    QTest::newRow("no key") << QStringLiteral("not a key at all");
}

void TestRsaKeys::settingIsNotRead()
{
    QFETCH(QString, pem);
    m_context.setEnvironmentType(1);
    writeKeySetting(pem);
    const QString key = CommonFun::getRsaPublicKey();
    const std::optional<QString> cipher
        = CommonFun::rsaEncryptByEnv(QString::fromLatin1(kPassword));
    // Removed before the first check, because a failing check returns at once and would leave the
    // setting behind for later tests.
    writeKeySetting(QString());
    QCOMPARE(key, fileText(TestPaths::inBuildTree(RSA_PUBLIC_KEY_TEST_FILE)));
    QVERIFY(cipher);
    QCOMPARE(cipher->size(), 172);
    // Either outcome passes, no value or some other text; only getting the password back would
    // prove that the key in the settings was used.
    QVERIFY(CommonFun::rsaDecryptFromBase64(m_pair.privatePem, *cipher)
            != QString::fromLatin1(kPassword));
}

void TestRsaKeys::testKeyReplacesTheBuilds()
{
    m_context.setEnvironmentType(1);
    RsaPublicKeyForTests::set(m_pair.publicPem);
    QCOMPARE(CommonFun::getRsaPublicKey(), m_pair.publicPem);
    const std::optional<QString> cipher
        = CommonFun::rsaEncryptByEnv(QString::fromLatin1(kPassword));
    QVERIFY(cipher);
    // Only the private half of the test key recovers the password, so this shows which key was
    // used, not merely that encryption worked.
    QCOMPARE(CommonFun::rsaDecryptFromBase64(m_pair.privatePem, *cipher),
             QString::fromLatin1(kPassword));
    // The override does not belong to an environment: it stays in force after the switch. Once it
    // is cleared, environment 0 gives the production key.
    m_context.setEnvironmentType(0);
    QCOMPARE(CommonFun::getRsaPublicKey(), m_pair.publicPem);

    RsaPublicKeyForTests::set(QString());
    QCOMPARE(CommonFun::getRsaPublicKey(),
             fileText(TestPaths::inBuildTree(RSA_PUBLIC_KEY_PRD_FILE)));
}

void TestRsaKeys::invalidKey_data()
{
    QTest::addColumn<QString>("pem");

    QTest::newRow("private key") << m_pair.privatePem;
    QTest::newRow("EC public key") << m_ecPair.publicPem;
    QTest::newRow("garbage") << QStringLiteral("not a key at all");
}

void TestRsaKeys::invalidKey()
{
    QFETCH(QString, pem);
    m_context.setEnvironmentType(3);
    RsaPublicKeyForTests::set(pem);
    bool arrived = false;
    // Lets entries from earlier rows reach the writer before it is cleared, so that they are not
    // counted among this row's warnings.
    m_log.entriesUpToNow(&arrived);
    QVERIFY(arrived);
    m_log.writer->clear(); // the log thread is idle: it wrote the mark

    // Never a silent fall back to another key.
    QVERIFY(!CommonFun::rsaEncryptByEnv(QString::fromLatin1(kPassword)));
    RsaPublicKeyForTests::set(QString());

    const QList<LogFileText::Entry> entries = m_log.entriesUpToNow(&arrived);
    QVERIFY(arrived);
    QList<LogFileText::Entry> warnings;
    for (const LogFileText::Entry &entry : entries) {
        if (entry.level == QLatin1String("WARN"))
            warnings << entry;
    }
    // One failed encryption logs exactly one warning. The check also makes first() below valid,
    // which needs a list that is not empty.
    QCOMPARE(warnings.size(), 1);
    const QString text = warnings.first().message;
    QVERIFY2(text.contains(QLatin1String("is no RSA public key")), qPrintable(text));
    QVERIFY(!text.contains(QLatin1String(kPassword)));
    // Empty parts must go, as every text contains the empty string and the check below would fail.
    // Marker lines are passed over since they hold no key data; the garbage row is a single line
    // and is checked whole.
    const QStringList keyLines = pem.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : keyLines) {
        if (!line.startsWith(QLatin1String("-----")))
            QVERIFY2(!text.contains(line), qPrintable(text));
    }
}

void TestRsaKeys::threads()
{
    m_context.setEnvironmentType(2);
    RsaPublicKeyForTests::set(m_pair.publicPem);
    const int threadCount = 8;
    const int perThread = 10;
    std::atomic<int> good { 0 };
    std::vector<std::thread> workers;
    for (int t = 0; t < threadCount; ++t) {
        // t is captured by value because the loop changes it while the workers run. The rest is by
        // reference and outlives them, since they are joined before the function ends.
        workers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                // Each call has its own text, from "pw-0-0" to "pw-7-9", so a result mixed up
                // between threads does not count as good.
                const QString plain = QStringLiteral("pw-%1-%2").arg(t).arg(i);
                const std::optional<QString> cipher = CommonFun::rsaEncryptByEnv(plain);
                if (cipher && CommonFun::rsaDecryptFromBase64(m_pair.privatePem, *cipher) == plain)
                    ++good;
            }
        });
    }
    // Joined before the key is cleared, or a late worker would encrypt with the build's key and
    // fail to decrypt. Destroying a std::thread that was not joined would end the program.
    for (std::thread &worker : workers)
        worker.join();
    RsaPublicKeyForTests::set(QString());
    QCOMPARE(good.load(), threadCount * perThread);
}

void TestRsaKeys::passwordNeverShown()
{
    const QString logPath
        = TestSupport::makeCaseDir(QStringLiteral("childlog")) + QStringLiteral("/Debug.log");
    const TestSupport::ChildResult child = TestSupport::runChild(
        QStringLiteral("encrypt_password_everywhere"), { logPath, m_pair.publicPath });
    QCOMPARE(child.exitCode, 0);
    const QMap<QString, QString> values = TestSupport::parseKeyValueLines(child.standardOutput);
    QCOMPARE(values.value(QStringLiteral("default")), QStringLiteral("1"));
    QCOMPARE(values.value(QStringLiteral("configured")), QStringLiteral("1"));
    QCOMPARE(values.value(QStringLiteral("broken")), QStringLiteral("0"));
    // Together with the warning looked for below, this shows that the log was written in full, so
    // the missing password means something.
    QCOMPARE(values.value(QStringLiteral("flushed")), QStringLiteral("1"));
    const QString log = LogFileText::readFile(logPath);
    QVERIFY(log.contains(QLatin1String("is no RSA public key")));
    QVERIFY(!log.contains(QLatin1String(kPassword)));
    QVERIFY(!child.standardOutput.contains(kPassword));
    QVERIFY(!child.standardError.contains(kPassword));
}

void TestRsaKeys::cleanupTestCase()
{
    bool arrived = false;
    // The file is searched only after the log has caught up, and endLog comes last because this
    // call still needs the log thread.
    m_log.entriesUpToNow(&arrived);
    QVERIFY(arrived);
    QVERIFY(!LogFileText::readFile(m_log.path).contains(QLatin1String(kPassword)));
    endLog(m_log);
}

TOVANE_TEST_MAIN(TestRsaKeys, QCoreApplication)
#include "tst_rsa_keys.moc"
