/*
 * Checks two comma-separated lists of plugin library names: a fixed whitelist, called directly in
 * this process, and a macOS list that an ini file can override. For the second, each data row sets
 * up a directory with a copy of a small probe program and perhaps an ini file, runs the probe
 * there and compares the key and value lines it prints. The row data says whether to write the
 * file, what it holds and which list must come out.
 */
#include "constants/pluginlists.h"
#include "testmain.h"
#include "testpaths.h"

#include <QProcess>

namespace {
const QString kDefaultMacList = QStringLiteral(
    "libTalkCore.1.0.0.dylib,libSlabCore.1.0.0.dylib,libSignInCore.1.0.0.dylib,"
    "libSignInPanel.1.0.0.dylib,libPeerCore.1.0.0.dylib,libPeerPanel.1.0.0.dylib");
} // namespace

class TestPluginLists : public QObject
{
    Q_OBJECT

private slots:
    void whitelist();
    void macPluginList_data();
    void macPluginList();
};

void TestPluginLists::whitelist()
{
    const QString list = getPluginWhitelist();
    QCOMPARE(list, QStringLiteral("TalkCore.dll,SlabCore.dll,SignInCore.dll,SignInPanel.dll,"
                                  "PeerCore.dll,PeerPanel.dll"));
    // The first check looks for an exact entry, the second for the name anywhere, so it would also
    // catch it inside a longer file name.
    QVERIFY(!list.split(',').contains(QStringLiteral("CallCore.dll")));
    QVERIFY(!list.contains(QStringLiteral("CallCore")));
}

void TestPluginLists::macPluginList_data()
{
    QTest::addColumn<bool>("writeFile");
    QTest::addColumn<QByteArray>("iniText");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no file") << false << QByteArray() << kDefaultMacList;
    QTest::newRow("no key") << true << QByteArray("[other]\nkey=value\n") << kDefaultMacList;
    QTest::newRow("empty value") << true << QByteArray("[plugins]\nmacdylib=\n") << kDefaultMacList;
    QTest::newRow("one name") << true << QByteArray("[plugins]\nmacdylib=libOnly.dylib\n")
                              << "libOnly.dylib";
    // Unquoted commas make a string list, which reads as empty: the default.
    QTest::newRow("unquoted comma list")
        << true << QByteArray("[plugins]\nmacdylib=libA.dylib,libB.dylib\n") << kDefaultMacList;
    QTest::newRow("quoted comma list")
        << true << QByteArray("[plugins]\nmacdylib=\"libA.dylib,libB.dylib\"\n")
        << "libA.dylib,libB.dylib";
}

void TestPluginLists::macPluginList()
{
    QFETCH(bool, writeFile);
    QFETCH(QByteArray, iniText);
    QFETCH(QString, expected);

    // The holder reads "allurl.ini" beside the executable and lives once per
    // process: each case runs a fresh copy of the probe in its own directory.
    const QString dir = TestSupport::makeCaseDir(QStringLiteral("pluginlists"));
    const QString probe = dir + QStringLiteral("/probe");
    // QFile::copy does not overwrite, so this needs a directory that holds no probe yet.
    QVERIFY(QFile::copy(TestPaths::inBuildTree(PLUGIN_LISTS_PROBE), probe));
    QVERIFY(QFile::setPermissions(probe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    if (writeFile) {
        // The file object ends with this block, which closes and flushes the ini before the probe
        // starts.
        QFile ini(dir + QStringLiteral("/allurl.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(iniText);
    }

    QProcess process;
    // A lookup relative to the working directory would miss the ini, and the rows that expect
    // names from it would fail.
    process.setWorkingDirectory(QDir::tempPath()); // not the probe's own directory
    process.start(probe, QStringList());
    // This is also false when the probe could not be started at all.
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);

    const auto values = TestSupport::parseKeyValueLines(process.readAllStandardOutput());
    QCOMPARE(values.value("macdylib"), expected);
    // These last three values do not depend on the row: they must hold with and without an ini
    // file.
    QCOMPARE(values.value("same"), QStringLiteral("1"));
    QCOMPARE(values.value("sameAfterList"), QStringLiteral("1"));
    QCOMPARE(values.value("default"), QStringLiteral("caller-default"));
}

TOVANE_TEST_MAIN(TestPluginLists, QCoreApplication)
#include "tst_plugin_lists.moc"
