/*
 * Writes one proxy ini after another, lets the CCefManager singleton read it, and checks the type,
 * address and port it then holds and the switches that OnBeforeCommandLineProcessing builds from
 * them. The rows share that one manager, so some expect an address and port left by an earlier
 * row, and their order matters. Each row also counts the warning it should cause in
 * m_warnedGroups, which the last test compares with the log written since initTestCase. The
 * start-up configuration and the joining of engine flags are checked on fixed inputs.
 */
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "httptestkit.h"
#include "qcefview/ccefmanager.h"
#include "qcefview/ccefstartupconfig.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserapp.h"
#include "testmain.h"
#include "webproxyini.h"

#include <QFile>

// The engine's start-up values from real ini files: the proxy choice, the
// switches it becomes and the configuration. No engine is started.
class TestCefStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void proxyChoice_data();
    void proxyChoice();
    void startupConfiguration();
    void engineFlagsFollowWhatWasThere();
    // Reads the log back, so it comes last.
    void logNamesGroupsNeverCredentials();

private:
    AppContext m_context;
    QString m_logPath;
    // Group name to the number of warnings expected in the log. After all rows it holds 3 for
    // NetSetting1, 1 for NetSetting2 and 1 for NetSetting3.
    QMap<QString, int> m_warnedGroups;
};

namespace {

// The name and the code are distinctive texts, so a plain substring search shows whether either
// one reached the switches or the log.
const QString kUserName = QStringLiteral("proxy-user-丙");
const QString kCode = QStringLiteral("proxy-code-s3cret");
const QString kLimit = QStringLiteral("--renderer-process-limit=1");
const QString kDirect = QStringLiteral("--no-proxy-server");

} // namespace

void TestCefStartup::initTestCase()
{
    CommonFun::setAppContext(&m_context);
    m_logPath = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
    // The log has to run before the first proxyChoice row, or warnings counted in m_warnedGroups
    // would be missing from the file.
    HttpTestKit::startLog(&m_context, m_logPath);
}

void TestCefStartup::cleanupTestCase()
{
    // Reading values started nothing.
    QVERIFY(!CCefManager::getInstance()->sharedProfile());
    QCOMPARE(CCefManager::getInstance()->useCount(), 0);
    // Computing the helper's path in startupConfiguration must not export it. The check also fails
    // when the test is run with this variable already set.
    QVERIFY(qEnvironmentVariableIsEmpty("QTWEBENGINEPROCESS_PATH"));
    CommonFun::setAppContext(nullptr);
}

void TestCefStartup::proxyChoice_data()
{
    QTest::addColumn<QStringList>("keys"); // "key=value"; null: no file
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("address");
    QTest::addColumn<uint>("port");
    QTest::addColumn<QString>("warnedGroup");
    QTest::addColumn<QStringList>("flags");

    const QStringList secrets = { QStringLiteral("NetSetting1/username=") + kUserName,
                                  QStringLiteral("NetSetting1/code=") + kCode };

    QTest::newRow("no file") << QStringList() << 0 << QString() << 0u << QString()
                             << QStringList { kLimit, kDirect };
    QTest::newRow("type 1, with credentials")
            << (QStringList { "type/agenttype=1", "NetSetting1/ip=10.0.0.8",
                              "NetSetting1/port=808" }
                + secrets)
            << 1 << "10.0.0.8" << 808u << QString()
            << QStringList { kLimit, "--proxy-server=10.0.0.8:808" };
    QTest::newRow("type 0 keeps the groups unused")
            << QStringList { "type/agenttype=0", "NetSetting1/ip=10.0.0.9",
                             "NetSetting1/port=9" }
            << 0 << "10.0.0.8" << 808u << QString() << QStringList { kLimit, kDirect };
    QTest::newRow("type 2 is SOCKS5")
            << QStringList { "type/agenttype=2", "NetSetting2/ip=10.0.0.8",
                             "NetSetting2/port=808" }
            << 2 << "10.0.0.8" << 808u << QString()
            << QStringList { kLimit, "--proxy-server=socks5://10.0.0.8:808" };
    QTest::newRow("type 3 reads NetSetting3")
            << QStringList { "type/agenttype=3", "NetSetting1/ip=10.0.0.1",
                             "NetSetting1/port=11", "NetSetting3/ip=proxy.corp.test",
                             "NetSetting3/port=3128" }
            << 3 << "proxy.corp.test" << 3128u << QString()
            << QStringList { kLimit, "--proxy-server=proxy.corp.test:3128" };
    // An unknown type becomes 0 and leaves the address alone: proxy.corp.test and 3128 still stand
    // from the type 3 row.
    QTest::newRow("type 7 is none")
            << QStringList { "type/agenttype=7", "NetSetting1/ip=10.0.0.8" } << 0
            << "proxy.corp.test" << 3128u << QString() << QStringList { kLimit, kDirect };
    QTest::newRow("type abc is none")
            << QStringList { "type/agenttype=abc" } << 0 << "proxy.corp.test" << 3128u
            << QString() << QStringList { kLimit, kDirect };
    // From here on the group is read but cannot be used: the type falls back to 0 and the switch
    // to no proxy, while address and port show what was read, here 0 for the missing port.
    QTest::newRow("port missing")
            << (QStringList { "type/agenttype=1", "NetSetting1/ip=10.0.0.8" } + secrets) << 0
            << "10.0.0.8" << 0u << "NetSetting1" << QStringList { kLimit, kDirect };
    // The port must be a number as a whole: 80a gives 0, not 80.
    QTest::newRow("port not a number")
            << QStringList { "type/agenttype=2", "NetSetting2/ip=10.0.0.8",
                             "NetSetting2/port=80a" }
            << 0 << "10.0.0.8" << 0u << "NetSetting2" << QStringList { kLimit, kDirect };
    QTest::newRow("empty address")
            << (QStringList { "type/agenttype=1", "NetSetting1/ip=", "NetSetting1/port=808" }
                + secrets)
            << 0 << QString() << 808u << "NetSetting1" << QStringList { kLimit, kDirect };
    QTest::newRow("port 0")
            << QStringList { "type/agenttype=3", "NetSetting3/ip=10.0.0.8",
                             "NetSetting3/port=0" }
            << 0 << "10.0.0.8" << 0u << "NetSetting3" << QStringList { kLimit, kDirect };
    // Passed on, this address would bring a second switch to the engine's command line. It is kept
    // as read, but no --proxy-server is built from it.
    QTest::newRow("address holding a switch")
            << QStringList { "type/agenttype=1",
                             "NetSetting1/ip=10.0.0.8 --remote-debugging-port=9222",
                             "NetSetting1/port=808" }
            << 0 << "10.0.0.8 --remote-debugging-port=9222" << 808u << "NetSetting1"
            << QStringList { kLimit, kDirect };
}

void TestCefStartup::proxyChoice()
{
    QFETCH(QStringList, keys);
    QFETCH(int, type);
    QFETCH(QString, address);
    QFETCH(uint, port);
    QFETCH(QString, warnedGroup);
    QFETCH(QStringList, flags);

    if (keys.isEmpty()) {
        QVERIFY(WebProxyIni::remove());
    } else {
        QMap<QString, QString> values;
        for (const QString &pair : keys) {
            // Splits at the first equals sign, so "NetSetting1/ip=" gives that key with an empty
            // value.
            const int eq = pair.indexOf(QLatin1Char('='));
            values.insert(pair.left(eq), pair.mid(eq + 1));
        }
        QVERIFY(WebProxyIni::write(values));
    }
    // Counted before the comparisons, so a row that fails one of them does not upset the count in
    // the log test too.
    if (!warnedGroup.isEmpty())
        ++m_warnedGroups[warnedGroup];

    CCefManager *manager = CCefManager::getInstance();
    manager->readProxySettings();
    QCOMPARE(manager->proxyType(), type);
    QCOMPARE(manager->proxyIp(), address);
    QCOMPARE(manager->proxyPort(), port);

    QStringList built;
    // A temporary object is enough, because the switches follow from what the manager has just
    // read.
    QCefViewBrowserApp().OnBeforeCommandLineProcessing(&built);
    QCOMPARE(built, flags);
    QVERIFY(!built.join(QLatin1Char(' ')).contains(kUserName));
    QVERIFY(!built.join(QLatin1Char(' ')).contains(kCode));
}

void TestCefStartup::startupConfiguration()
{
    const QString directory = QStringLiteral("/opt/即时 通讯/bin");
    const CCefStartupConfig config = CCefStartupConfig::compute(directory);
    QCOMPARE(config.subprocessPath, directory + QStringLiteral("/TovaneIMWeb"));
    QCOMPARE(config.userAgent, QStringLiteral("TovaneIM (Windows; en-us)"));
    QCOMPARE(config.locale, QStringLiteral("zh-CN"));
    // What the engine reads back from its variable is the same path.
    QCOMPARE(QFile::decodeName(config.subprocessPathVariable()), config.subprocessPath);

    const CCefStartupConfig &own = CCefStartupConfig::instance();
    QCOMPARE(own.subprocessPath,
             QCoreApplication::applicationDirPath() + QStringLiteral("/TovaneIMWeb"));
    QCOMPARE(&own, &CCefStartupConfig::instance());
}

void TestCefStartup::engineFlagsFollowWhatWasThere()
{
    const QStringList switches { kLimit, kDirect };
    QCOMPARE(CCefManager::combinedEngineFlags(QByteArray(), switches),
             QByteArray("--renderer-process-limit=1 --no-proxy-server"));
    // The trailing blank of the flags already there must not be doubled where the switches are
    // joined on.
    QCOMPARE(CCefManager::combinedEngineFlags("--enable-logging --v=1 ", switches),
             QByteArray("--enable-logging --v=1 --renderer-process-limit=1 --no-proxy-server"));
}

void TestCefStartup::logNamesGroupsNeverCredentials()
{
    const QStringList lines = HttpTestKit::finishLog(m_logPath);
    // With an empty log the loop below would check nothing.
    QVERIFY(!lines.isEmpty());
    QMap<QString, int> warned;
    for (const QString &line : lines) {
        QVERIFY2(!line.contains(kUserName) && !line.contains(kCode), qPrintable(line));
        if (!line.contains(QLatin1String("[WARN]")))
            continue;
        const int at = line.indexOf(QLatin1String("NetSetting"));
        QVERIFY2(at >= 0, qPrintable(line));
        // "NetSetting" has 10 characters, so 11 take in the one digit after it, as in NetSetting3.
        ++warned[line.mid(at, 11)];
    }
    QCOMPARE(warned, m_warnedGroups);
}

TOVANE_TEST_MAIN(TestCefStartup, QCoreApplication)
#include "tst_cef_startup.moc"
