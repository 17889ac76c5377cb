/*
 * Runs nm on each built SDK library listed in exports_data() and compares the names it defines
 * with a fixed list, so a missing function fails the row as surely as an extra one, such as a
 * mangled C++ name.
 */
#include "testmain.h"
#include "testpaths.h"

#include <QProcess>
#include <QSet>

// The SDK's libraries show their callers C functions by plain name and nothing else.
class TestSdkExports : public QObject
{
    Q_OBJECT

private slots:
    void exports_data();
    void exports();
};

void TestSdkExports::exports_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QStringList>("symbols");

    // Keep each list in sorted order: the names found are sorted and then compared entry by entry.
    QTest::newRow("ravolog") << TestPaths::inBuildTree(RAVOLOG_FILE)
                             << QStringList { "Config", "Log" };
    QTest::newRow("obsrtc") << TestPaths::inBuildTree(OBSRTC_FILE)
                            << QStringList { "obs_fill_rtc_audio_frame", "obs_fill_rtc_video_frame",
                                             "obs_remove_kertc_source",  "obs_rtc_frame_alloc",
                                             "obs_rtc_frame_free",       "obs_set_kertc_source",
                                             "obs_source_push_rtc_frame" };
    QTest::newRow("libobs-kertc") << TestPaths::inBuildTree(
        KERTC_FILE) << QStringList { "kertc_source_open",      "kertc_source_start",
                                     "obs_module_description", "obs_module_free_locale",
                                     "obs_module_get_string",  "obs_module_load",
                                     "obs_module_set_locale",  "obs_module_set_pointer",
                                     "obs_module_unload",      "obs_module_ver" };
}

void TestSdkExports::exports()
{
    QFETCH(QString, library);
    QFETCH(QStringList, symbols);

    QProcess nm;
    // -D reads the dynamic symbol table, --defined-only leaves out what the library imports, and
    // the posix format puts the name first on each line, where the split below picks it up.
    nm.start(QStringLiteral("nm"),
             { QStringLiteral("-D"), QStringLiteral("--defined-only"),
               QStringLiteral("--format=posix"), library });
    // waitForFinished() also returns false when nm cannot be started, so a machine without it
    // fails here.
    QVERIFY2(nm.waitForFinished(30000) && nm.exitCode() == 0,
             nm.readAllStandardError().constData());
    QStringList found;
    for (const QByteArray &line : nm.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            found << QString::fromUtf8(line.split(' ').value(0));
    }
    found.sort();
    QCOMPARE(found, symbols);
}

TOVANE_TEST_MAIN(TestSdkExports, QCoreApplication)
#include "tst_sdk_exports.moc"
