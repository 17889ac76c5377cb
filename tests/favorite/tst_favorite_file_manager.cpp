// Favourited file downloads through the file plug-in: the request the
// SlabCore stand-in receives, the progress reports turned into a percentage
// and a speed, the recorded path on success (a second download replaces it),
// nothing recorded on failure, cancel, and the plug-in's reports reaching the
// manager through the main program's inbound rows.
#include "baseevent.h"
#include "basicinfo/files/dbfavoritefileinfo.h"
#include "busrecorder.h"
#include "core/db.h"
#include "core/displayclock.h"
#include "core/pluginmanager.h"
#include "favoritelisttestkit.h"
#include "files/favoritefilemanager.h"
#include "pluginids.h"
#include "standinbed.h"
#include "standinprobe.h"
#include "testmain.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

using namespace FavoriteListTestKit;

namespace {

// Streams the values in argument order with a fold expression. QDataStream writes no type tags, so
// the number, order and exact types of the arguments form the wire format: a qint64 takes eight
// bytes and a plain int four. Pass typed variables rather than bare literals where the reader
// expects a wide integer.
template<typename... Values> QByteArray payloadOf(const Values &...values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    (out << ... << values);
    return bytes;
}

// The file plug-in reports to the main program.
void postFromSlabCore(int code, const QByteArray &payload)
{
    // Main is the addressee and SlabCore the sender, so the report takes the same way in as one
    // from the real plug-in.
    auto *event = new BaseEvent(code, payload, QLatin1String(PLUGIN_ID_MAIN),
                                QLatin1String(PLUGIN_ID_SLABCORE));
    event->async = true;
    // Posting only queues the event. Flushing the queue here lets callers check signals, files and
    // the database right after the call, without waiting.
    StandinBed::probe(QStringLiteral("SlabCore"))->postAs(event);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

// The qint64 parameters fix the width of both counts in the payload, even when a test passes small
// int literals.
void reportProgress(const QString &id, qint64 done, qint64 total)
{
    postFromSlabCore(4718, payloadOf(id, done, total));
}

void reportEnd(const QString &id, bool success, const QString &code = QString())
{
    postFromSlabCore(4719, payloadOf(id, success, code));
}

void setNow(qint64 ms)
{
    DisplayClock::setFixedNow(QDateTime::fromMSecsSinceEpoch(ms));
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// WriteOnly truncates, so a second call replaces the earlier content. A short write counts as
// failure, and the file is closed on return, before the manager gets to move or delete it.
bool writeCaseFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestFavoriteFileManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void requestGoesToTheFilePlugin();
    void progress_data();
    void progress();
    void reportsOfOtherIdsChangeNothing();
    void successRecordsThePathAndASecondDownloadReplacesIt();
    void successReplacesAnExistingTargetOnlyWhenComplete();
    void failureRecordsNothing_data();
    void failureRecordsNothing();
    void cancelStopsThePluginAndLaterReportsAreIgnored();

private:
    // Returns the argument values of each recorded event with this code, one list per event in
    // recorded order, so index 0 is the oldest since the last clear.
    QList<QVariantList> slabCoreEvents(int code) const;
    // Final path of a download. The manager adds ".part" to it while the download runs, so tests
    // write the plug-in's output to that name.
    QString target(const QString &name) const { return m_bed.userDir() + "/fileRec/" + name; }

    Bed m_bed;
    BusRecorder *m_recorder = nullptr;
    // Borrowed from instance() and not deleted here. The same manager serves every test and data
    // row, so its tasks outlive a single test: each test uses its own ids and ends or cancels what
    // it starts.
    FavoriteFileManager *m_manager = nullptr;
};

void TestFavoriteFileManager::initTestCase()
{
    StandinBed::makePluginsDir(QStringLiteral("favorite-files"));
    PluginManager::instance()->loadPlugin();
    QVERIFY(StandinBed::probe(QStringLiteral("SlabCore")));
    m_recorder = new BusRecorder;
    m_recorder->watchPlugins();
    m_manager = FavoriteFileManager::instance();
}

// Runs before each test and each data row. The bed must start first because the database location
// and the fileRec folder are derived from its user directory. The recorder is cleared last, so
// event counts begin at zero for the test itself.
void TestFavoriteFileManager::init()
{
    QString error;
    QVERIFY2(m_bed.start(&error), qPrintable(error));
    QVERIFY(DB::openDB(QStringLiteral("u1"), QFileInfo(m_bed.userDir()).path(), true));
    QVERIFY(QDir().mkpath(m_bed.userDir() + "/fileRec"));
    m_recorder->clear();
}

void TestFavoriteFileManager::cleanup()
{
    // Undoes the fixed clock set by the progress rows, so a frozen time does not leak into the
    // next test.
    DisplayClock::useSystemTime();
    DB::closeAllDatabases();
}

void TestFavoriteFileManager::cleanupTestCase()
{
    // Delivers what is still queued while the recorder exists, before it is deleted and the bed is
    // reset.
    QCoreApplication::sendPostedEvents();
    delete m_recorder;
    StandinBed::reset();
}

QList<QVariantList> TestFavoriteFileManager::slabCoreEvents(int code) const
{
    // Requests may still be queued when a test asks for them; without this flush the count could
    // come out too low.
    QCoreApplication::sendPostedEvents();
    QList<QVariantList> found;
    for (const QJsonObject &event : m_recorder->eventsFor(QStringLiteral("SlabCore"))) {
        if (event.value(QStringLiteral("code")).toInt() != code)
            continue;
        QVariantList values;
        for (const QJsonValue &arg : event.value(QStringLiteral("args")).toArray())
            values << arg.toObject().value(QStringLiteral("value")).toVariant();
        found.append(values);
    }
    return found;
}

void TestFavoriteFileManager::requestGoesToTheFilePlugin()
{
    const QString path = target("report.pdf");
    m_manager->downloadFile("req-1", "report.pdf", "req-1", path, "2048", "u2");
    const QList<QVariantList> requests = slabCoreEvents(4717);
    QCOMPARE(requests.size(), 1);
    // The plug-in writes beside the target until the download ends.
    QCOMPARE(requests.first(),
             (QVariantList { "u2", "req-1", "report.pdf", "req-1", path + ".part", 2048 }));
    // The task keeps the final path, not the ".part" name that was sent to the plug-in.
    QVERIFY(m_manager->isDownloading("req-1"));
    const FavoriteFileTask task = m_manager->getTaskInfo("req-1");
    QCOMPARE(task.fileId, QStringLiteral("req-1"));
    QCOMPARE(task.localPath, path);
    QCOMPARE(task.sender, QStringLiteral("u2"));

    // A second request for the running download sends nothing.
    m_manager->downloadFile("req-1", "report.pdf", "req-1", target("other.pdf"), "2048", "u2");
    QCOMPARE(slabCoreEvents(4717).size(), 1);
    QCOMPARE(m_manager->getTaskInfo("req-1").localPath, path);

    // A size that is no number goes as 0.
    m_manager->downloadFile("req-2", "a.txt", "req-2", target("a.txt"), "12kb", "u2");
    QCOMPARE(slabCoreEvents(4717).value(1).value(5).toLongLong(), 0);
    // An unknown id yields an empty task rather than an error.
    QCOMPARE(m_manager->getTaskInfo("none").taskId, QString());
    m_manager->cancelDownload("req-1");
    m_manager->cancelDownload("req-2");
}

void TestFavoriteFileManager::progress_data()
{
    // Each report: "ms since the start,done,total"; each emitted signal
    // "percent|speed", "-" for a report that emits nothing.
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QStringList>("emitted");
    QTest::newRow("first report: speed 0B/S")
        << QStringList { "0,10,100" } << QStringList { "10|0B/S" };
    // The speed is measured from the last speed sample, not from the last report. At 1500 ms it is
    // 500 * 1000 / 1500 = 333. At 2000 ms only 500 ms have passed, so 333 stays. At 2501 ms it is
    // (900 - 500) * 1000 / 1001 = 399, rounded down.
    QTest::newRow("a second later: a new speed; within it the speed is kept")
        << QStringList { "0,0,1000", "1500,500,1000", "2000,600,1000", "2501,900,1000" }
        << QStringList { "0|0B/S", "50|333B/S", "60|333B/S", "90|399B/S" };
    // The interval must be longer than 1000 ms, so a report at exactly 1000 ms still shows the
    // first speed.
    QTest::newRow("exactly a second: speed kept")
        << QStringList { "0,0,4096", "1000,2048,4096" } << QStringList { "0|0B/S", "50|0B/S" };
    QTest::newRow("done above total: 100")
        << QStringList { "0,150,100" } << QStringList { "100|0B/S" };
    QTest::newRow("total 0 or less: 0")
        << QStringList { "0,50,0", "10,60,-1" } << QStringList { "0|0B/S", "0|0B/S" };
    // Only a smaller count is dropped. The third report equals the highest count so far and is
    // emitted again, with speed 0 because no bytes were added since the first sample.
    QTest::newRow("backwards: ignored")
        << QStringList { "0,500,1000", "2000,400,1000", "2500,500,1000" }
        << QStringList { "50|0B/S", "-", "50|0B/S" };
    // 100000000000 bytes in 1001 ms is far above the cap, so the text stays at 15.0MB/S while the
    // percentage is still computed normally.
    QTest::newRow("very fast: never above 15.0MB/S")
        << QStringList { "0,0,1000000000000", "1001,100000000000,1000000000000" }
        << QStringList { "0|0B/S", "10|15.0MB/S" };
    // Multiplying 9000000000000000000 by 100 does not fit in a qint64, so the percentage must be
    // computed another way; the exact 97.8 is cut to 97.
    QTest::newRow("huge sizes: no overflow")
        << QStringList { "0,9000000000000000000,9200000000000000000" } << QStringList { "97|0B/S" };
}

void TestFavoriteFileManager::progress()
{
    QFETCH(QStringList, reports);
    QFETCH(QStringList, emitted);
    // An id per row keeps rows apart even when a failed check returns before the cancel at the
    // end.
    const QString id = QStringLiteral("prog-") + QTest::currentDataTag();
    // The requested size of 1000 differs from most totals in the rows: the percentage follows the
    // total in the report, so 10 of 100 gives 10 and not 1.
    m_manager->downloadFile(id, "p.bin", id, target("p.bin"), "1000", "u2");
    QSignalSpy spy(m_manager, &FavoriteFileManager::signal_favoriteFileDownloadProgress);
    const qint64 start = 1765800000000;
    for (int i = 0; i < reports.size(); ++i) {
        const QStringList fields = reports.at(i).split(',');
        // The clock is set before the report is delivered, because the manager reads the time
        // while handling it. Only the differences between reports matter, not the start value.
        setNow(start + fields.at(0).toLongLong());
        spy.clear();
        reportProgress(id, fields.at(1).toLongLong(), fields.at(2).toLongLong());
        const QString got = spy.isEmpty()
            ? QStringLiteral("-")
            : spy.first().at(1).toString() + "|" + spy.first().at(2).toString();
        QVERIFY2(spy.size() <= 1, qPrintable(reports.at(i)));
        QCOMPARE(got, emitted.at(i));
        if (!spy.isEmpty())
            QCOMPARE(spy.first().at(0).toString(), id);
    }
    // The stored task must agree with the last signal: "90|399B/S" leaves percent at 90.
    QCOMPARE(m_manager->getTaskInfo(id).percent,
             emitted.constLast() == "-" ? 0 : emitted.constLast().section('|', 0, 0).toInt());
    m_manager->cancelDownload(id);
}

void TestFavoriteFileManager::reportsOfOtherIdsChangeNothing()
{
    m_manager->downloadFile("mine", "m.bin", "mine", target("m.bin"), "10", "u2");
    QSignalSpy progress(m_manager, &FavoriteFileManager::signal_favoriteFileDownloadProgress);
    QSignalSpy finished(m_manager, &FavoriteFileManager::signal_favoriteFileDownloadFinished);
    reportProgress("someone-else", 5, 10);
    // A success report for an id that was never requested must neither emit a signal nor record a
    // path.
    reportEnd("someone-else", true);
    QCOMPARE(progress.size(), 0);
    QCOMPARE(finished.size(), 0);
    QVERIFY(m_manager->isDownloading("mine"));
    QCOMPARE(DBFavoriteFileInfo::getFilePath("someone-else"), QString());
    m_manager->cancelDownload("mine");
}

void TestFavoriteFileManager::successRecordsThePathAndASecondDownloadReplacesIt()
{
    QSignalSpy finished(m_manager, &FavoriteFileManager::signal_favoriteFileDownloadFinished);
    const QString first = target("report.pdf");
    m_manager->downloadFile("ok-1", "report.pdf", "ok-1", first, "3", "u2");
    // Plays the plug-in's part: the ".part" file must be there before the end report, since the
    // manager then moves it to the target.
    QVERIFY(writeCaseFile(first + ".part", "pdf"));
    reportProgress("ok-1", 3, 3);
    reportEnd("ok-1", true, "0");
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first(), (QVariantList { "ok-1", true, "0" }));
    QCOMPARE(contentOf(first), QByteArray("pdf"));
    QVERIFY(!QFile::exists(first + ".part"));
    QCOMPARE(DBFavoriteFileInfo::getFilePath("ok-1"), first);
    QVERIFY(!m_manager->isDownloading("ok-1"));

    // Downloaded again elsewhere: the new path replaces the stale one.
    const QString second = target("report(1).pdf");
    // The same id is accepted again because the first download has ended; while it was running,
    // this call would have been ignored.
    m_manager->downloadFile("ok-1", "report.pdf", "ok-1", second, "3", "u2");
    QVERIFY(writeCaseFile(second + ".part", "new"));
    reportEnd("ok-1", true);
    QCOMPARE(DBFavoriteFileInfo::getFilePath("ok-1"), second);
    QCOMPARE(contentOf(second), QByteArray("new"));
}

void TestFavoriteFileManager::successReplacesAnExistingTargetOnlyWhenComplete()
{
    // Save as over a file the user chose to replace: it stays until the end.
    const QString path = target("kept.txt");
    QVERIFY(writeCaseFile(path, "old"));
    m_manager->downloadFile("over", "kept.txt", "over", path, "3", "u2");
    QVERIFY(writeCaseFile(path + ".part", "ne"));
    // Progress alone must not touch the target, even though a partial file already lies beside it.
    reportProgress("over", 2, 3);
    QCOMPARE(contentOf(path), QByteArray("old"));
    QVERIFY(writeCaseFile(path + ".part", "new"));
    reportEnd("over", true);
    QCOMPARE(contentOf(path), QByteArray("new"));
    QCOMPARE(DBFavoriteFileInfo::getFilePath("over"), path);
}

void TestFavoriteFileManager::failureRecordsNothing_data()
{
    QTest::addColumn<bool>("pluginSaysSuccess");
    QTest::addColumn<bool>("partWritten");
    QTest::newRow("failure reported") << false << true;
    // The plug-in said yes but left no file: nothing to record.
    QTest::newRow("success without a file") << true << false;
}

void TestFavoriteFileManager::failureRecordsNothing()
{
    QFETCH(bool, pluginSaysSuccess);
    QFETCH(bool, partWritten);
    const QString path = target("lost.txt");
    QVERIFY(writeCaseFile(path, "old"));
    QSignalSpy finished(m_manager, &FavoriteFileManager::signal_favoriteFileDownloadFinished);
    m_manager->downloadFile("bad", "lost.txt", "bad", path, "3", "u2");
    if (partWritten)
        QVERIFY(writeCaseFile(path + ".part", "ha"));
    reportEnd("bad", pluginSaysSuccess, "E9");
    QCOMPARE(finished.size(), 1);
    // The flag in the signal is the manager's own result: in the second row the plug-in reports
    // true, yet false is emitted, with the plug-in's code passed on unchanged.
    QCOMPARE(finished.first(), (QVariantList { "bad", false, "E9" }));
    QCOMPARE(DBFavoriteFileInfo::getFilePath("bad"), QString());
    // The old target survives both kinds of failure, so it may not be removed before the finished
    // ".part" file is known to exist.
    QCOMPARE(contentOf(path), QByteArray("old"));
    QVERIFY(!QFile::exists(path + ".part"));
    QVERIFY(!m_manager->isDownloading("bad"));
}

void TestFavoriteFileManager::cancelStopsThePluginAndLaterReportsAreIgnored()
{
    const QString path = target("c.bin");
    m_manager->downloadFile("cancel-1", "c.bin", "cancel-1", path, "9", "u2");
    QVERIFY(writeCaseFile(path + ".part", "abc"));
    m_manager->cancelDownload("cancel-1");
    // The plug-in is told to stop with the id alone, and the partial file is removed along with
    // the task.
    QCOMPARE(slabCoreEvents(4292), (QList<QVariantList> { { "cancel-1" } }));
    QVERIFY(!m_manager->isDownloading("cancel-1"));
    QVERIFY(!QFile::exists(path + ".part"));

    // The spies are created after the cancel, so they count only what the late reports cause.
    QSignalSpy progress(m_manager, &FavoriteFileManager::signal_favoriteFileDownloadProgress);
    QSignalSpy finished(m_manager, &FavoriteFileManager::signal_favoriteFileDownloadFinished);
    reportProgress("cancel-1", 5, 9);
    reportEnd("cancel-1", true);
    QCOMPARE(progress.size(), 0);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(DBFavoriteFileInfo::getFilePath("cancel-1"), QString());

    // Nothing running: nothing to cancel.
    m_manager->cancelDownload("cancel-1");
    QCOMPARE(slabCoreEvents(4292).size(), 1);
}

// The moc include that follows is needed because the Q_OBJECT class is declared in this source
// file and not in a header.
TOVANE_TEST_MAIN(TestFavoriteFileManager, QApplication)
#include "tst_favorite_file_manager.moc"
