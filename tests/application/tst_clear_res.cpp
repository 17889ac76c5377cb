// Trimming the three caches: the head pictures and the colleague-circle files
// past their size and count limits, the downloaded updates past two; files on
// the exclusion list, links and everything outside a cache stay. Sparse files
// make the sizes without writing them.
#include "checks/cachetrimpass.h"
#include "checks/clearres.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "settings/usersettingdata.h"
#include "testmain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <unistd.h>

namespace {

// Being qint64, it gives the products in the data rows the type of the `total` column, which QTest
// requires to match exactly.
const qint64 kMiB = 1024 * 1024;

// A sparse file of `size` bytes last changed `ageSeconds` ago.
bool makeFile(const QString &path, qint64 size, int ageSeconds)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // resize() sets the length without writing data. It also changes the modification time, so the
    // age has to be set afterwards, while the file is still open.
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return false;
    return file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                            QFileDevice::FileModificationTime);
}

// Lists files and links recursively. A link is reported under its own path and never entered, and
// QDir::System keeps broken links in the list. Sorting makes two listings comparable whatever
// order the file system returns.
QStringList filesUnder(const QString &folder)
{
    QStringList found;
    QDir dir(folder);
    for (const QFileInfo &entry :
         dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (entry.isDir() && !entry.isSymLink())
            found += filesUnder(entry.absoluteFilePath());
        else
            found += entry.absoluteFilePath();
    }
    std::sort(found.begin(), found.end());
    return found;
}

// Keeps the order of `before`. As filesUnder() sorts, the result is sorted too, and the expected
// lists have to be sorted before comparing.
QStringList removedFrom(const QStringList &before, const QStringList &after)
{
    QStringList removed;
    for (const QString &path : before) {
        if (!after.contains(path))
            removed.append(path);
    }
    return removed;
}

// Files the test deletes from inside a pass: after its first deletion.
QStringList g_vanishing;
// A path that duringPass() creates once, with an age that makes it older than the test's other
// files.
QString g_createdLate;
// Given to run() as its callback. Both globals are emptied after use, so further calls within the
// same pass change nothing.
void duringPass()
{
    for (const QString &path : g_vanishing)
        QFile::remove(path);
    g_vanishing.clear();
    if (!g_createdLate.isEmpty()) {
        makeFile(g_createdLate, 1, 999999);
        g_createdLate.clear();
    }
}

} // namespace

class TestClearRes : public QObject
{
    Q_OBJECT

private slots:
    void limits_data();
    void limits();
    void walkOrderDecidesInTheCircleCache();
    void excludedNeverCountedOrDeleted_data();
    void excludedNeverCountedOrDeleted();
    void linksAreNeitherFollowedNorDeleted();
    void missingFolderIsAnEmptyPass();
    void undeletableFilesStaySilently();
    void filesCreatedAfterTheWalkStay();
    void workerTrimsTheUsersCachesAndGoes();
};

// With a size limit, files go only when the size and the count are both exceeded, and then just
// down to the count: 2500 - 2000 = 500. The rows with 1800 files and with 150 MiB each break one
// of the two conditions. The row with exactly 200 MiB shows that reaching the limit is not yet
// exceeding it.
void TestClearRes::limits_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("keep");
    QTest::addColumn<bool>("sizeLimited");
    QTest::addColumn<int>("deleted"); // always the oldest

    QTest::newRow("head pictures: 250 MiB in 2500") << 2500 << 250 * kMiB << 2000 << true << 500;
    QTest::newRow("head pictures: 250 MiB in 1800") << 1800 << 250 * kMiB << 2000 << true << 0;
    QTest::newRow("head pictures: 150 MiB in 5000") << 5000 << 150 * kMiB << 2000 << true << 0;
    QTest::newRow("head pictures: 200 MiB exactly") << 2500 << 200 * kMiB << 2000 << true << 0;
    QTest::newRow("updates: 5") << 5 << 5 * kMiB << 2 << false << 3;
    QTest::newRow("updates: 2") << 2 << 2 * kMiB << 2 << false << 0;
}

void TestClearRes::limits()
{
    QFETCH(int, count);
    QFETCH(qint64, total);
    QFETCH(int, keep);
    QFETCH(bool, sizeLimited);
    QFETCH(int, deleted);

    const QString folder = TestSupport::makeCaseDir(QStringLiteral("limits"));
    // Ages that do not follow the names: the walk's order is not the age order.
    QStringList byAge; // oldest first
    QVector<QPair<int, QString>> aged;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("/f%1.png").arg(i, 5, 10, QLatin1Char('0'));
        // Spreads the remainder so that the sum is exact, which the row at exactly 200 MiB depends
        // on. For 250 MiB in 2500 files the quotient is 104857, and the first 1500 files get one
        // byte more.
        const qint64 size = total / count + (i < total % count ? 1 : 0);
        // 7919 shares no factor with the counts used, so the offsets are all different. With 5
        // files the ages are 1000, 1004, 1003, 1002 and 1001, so f1 is the oldest, followed by f2
        // and f3.
        const int age = 1000 + (i * 7919) % count;
        QVERIFY(makeFile(path, size, age));
        aged.append({ age, path });
    }
    std::sort(aged.begin(), aged.end(), [](auto a, auto b) { return a.first > b.first; });
    for (const auto &entry : aged)
        byAge.append(QFileInfo(entry.second).absoluteFilePath());

    const QStringList before = filesUnder(folder);
    // A limit of -1 switches the size condition off, leaving only the count to decide. The last
    // field selects deletion by age instead of by walk order.
    const CacheTrimPass::Rule rule { keep, sizeLimited ? ClearRes::kSizeLimit : -1, true };
    QCOMPARE(CacheTrimPass(folder, rule, {}).run(), deleted);
    QStringList removed = removedFrom(before, filesUnder(folder));
    QStringList oldest = byAge.mid(0, deleted);
    // `removed` is in path order, so the expected files have to leave their age order.
    std::sort(oldest.begin(), oldest.end());
    QCOMPARE(removed, oldest);
}

void TestClearRes::walkOrderDecidesInTheCircleCache()
{
    // 300 MiB in 2100 files over three folders, the first of the walk the newest.
    const QString folder = TestSupport::makeCaseDir(QStringLiteral("dynamic"));
    // The mixed case matters: the walk is expected to take "a" before "B", whereas plain byte
    // order would put the capital first.
    const QStringList subFolders { QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("c") };
    QStringList walkOrder;
    int index = 0;
    for (const QString &sub : subFolders) {
        for (int i = 0; i < 700; ++i, ++index) {
            const QString path
                = QStringLiteral("%1/%2/p%3").arg(folder, sub).arg(i, 4, 10, QLatin1Char('0'));
            // The division rounds down, so one byte is added to keep the total from falling below
            // 300 MiB: 2100 files of 149797 bytes.
            QVERIFY(makeFile(path, 300 * kMiB / 2100 + 1, 5000 - index));
            walkOrder.append(QFileInfo(path).absoluteFilePath());
        }
    }
    const QStringList before = filesUnder(folder);
    // 2100 - 2000 = 100 files have to go, and "a" alone holds 700, so the other two folders stay
    // whole.
    QCOMPARE(CacheTrimPass(folder, { 2000, ClearRes::kSizeLimit, false }, {}).run(), 100);
    QStringList removed = removedFrom(before, filesUnder(folder));
    QStringList first = walkOrder.mid(0, 100);
    std::sort(first.begin(), first.end());
    QCOMPARE(removed, first);
}

void TestClearRes::excludedNeverCountedOrDeleted_data()
{
    QTest::addColumn<bool>("sizeLimited");
    QTest::addColumn<bool>("oldestFirst");
    QTest::addColumn<int>("keep");
    QTest::addColumn<bool>("byFullPath");

    // An exclusion may be given as a full path or as a bare file name, and both forms have to work
    // under each of the three rules.
    for (const bool fullPath : { true, false }) {
        const char *form = fullPath ? "full path" : "bare name";
        QTest::newRow(qPrintable(QStringLiteral("head pictures, %1").arg(form)))
            << true << true << 2000 << fullPath;
        QTest::newRow(qPrintable(QStringLiteral("circle files, %1").arg(form)))
            << true << false << 2000 << fullPath;
        QTest::newRow(qPrintable(QStringLiteral("updates, %1").arg(form)))
            << false << true << 2 << fullPath;
    }
}

void TestClearRes::excludedNeverCountedOrDeleted()
{
    QFETCH(bool, sizeLimited);
    QFETCH(bool, oldestFirst);
    QFETCH(int, keep);
    QFETCH(bool, byFullPath);

    // `keep` small files and one excluded that is the largest, the oldest and
    // the first of the walk: counted, it would trim the folder.
    const QString folder = TestSupport::makeCaseDir(QStringLiteral("excluded"));
    const QString excludedPath = folder + QStringLiteral("/0000-shown.png");
    QVERIFY(makeFile(excludedPath, 250 * kMiB, 90000));
    // With the excluded file there are keep + 1 files. Counting it would exceed the number kept
    // and, in the size-limited rows, its 250 MiB would exceed the limit as well.
    for (int i = 0; i < keep; ++i)
        QVERIFY(makeFile(folder + QStringLiteral("/f%1").arg(i, 5, 10, QLatin1Char('0')), 1, 10));
    const QStringList excluded { byFullPath ? QFileInfo(excludedPath).absoluteFilePath()
                                            : QStringLiteral("0000-shown.png") };
    const CacheTrimPass::Rule rule { keep, sizeLimited ? ClearRes::kSizeLimit : -1, oldestFirst };
    QCOMPARE(CacheTrimPass(folder, rule, excluded).run(), 0);
    QCOMPARE(filesUnder(folder).size(), keep + 1);

    // One file more than kept: exactly that one goes, never the excluded one.
    if (!sizeLimited) {
        // Left out for the size-limited rows, where the one-byte files could never pass the limit.
        // At 50000 seconds "zz" is older than the kept files but younger than the excluded one, so
        // a pass that ignored the list would pick the wrong file.
        QVERIFY(makeFile(folder + QStringLiteral("/zz"), 1, 50000));
        QCOMPARE(CacheTrimPass(folder, rule, excluded).run(), 1);
        QVERIFY(QFile::exists(excludedPath));
        QVERIFY(!QFile::exists(folder + QStringLiteral("/zz")));
    }
}

// The cache holds three one-byte files of its own, a link to a folder and a link to a file.
// Following either link would show in the size, in the count or in the files outside.
void TestClearRes::linksAreNeitherFollowedNorDeleted()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("links"));
    const QString outside = root + QStringLiteral("/outside");
    const QString cache = root + QStringLiteral("/cache");
    for (int i = 0; i < 10; ++i)
        QVERIFY(makeFile(outside + QStringLiteral("/old%1").arg(i), 50 * kMiB, 90000 + i));
    for (int i = 0; i < 3; ++i)
        QVERIFY(makeFile(cache + QStringLiteral("/own%1").arg(i), 1, 100 * (i + 1)));
    QVERIFY(QFile::link(outside, cache + QStringLiteral("/folderLink")));
    QVERIFY(QFile::link(outside + QStringLiteral("/old0"), cache + QStringLiteral("/fileLink")));
    const QStringList outsideBefore = filesUnder(outside);

    // The links' 500 MiB would pass the size limit: nothing is counted.
    QCOMPARE(CacheTrimPass(cache, { 0, ClearRes::kSizeLimit, true }, {}).run(), 0);
    // Without a size condition only the folder's own files go, oldest first.
    QCOMPARE(CacheTrimPass(cache, { 2, -1, true }, {}).run(), 1);
    QVERIFY(!QFile::exists(cache + QStringLiteral("/own2")));
    QVERIFY(QFileInfo(cache + QStringLiteral("/folderLink")).isSymLink());
    QVERIFY(QFileInfo(cache + QStringLiteral("/fileLink")).isSymLink());
    QCOMPARE(filesUnder(outside), outsideBefore);
    // Keeping none removes own0 and own1, and the links still do not add to the number returned.
    QCOMPARE(CacheTrimPass(cache, { 0, -1, true }, {}).run(), 2);
    QCOMPARE(filesUnder(outside), outsideBefore);
}

void TestClearRes::missingFolderIsAnEmptyPass()
{
    const QString missing
        = TestSupport::makeCaseDir(QStringLiteral("missing")) + QStringLiteral("/none");
    QCOMPARE(CacheTrimPass(missing, { 0, -1, true }, {}).run(), 0);
    // QDir takes an empty path for the current directory. With nothing to keep, a pass that walked
    // it would delete whatever lies there, so zero is the required result.
    QCOMPARE(CacheTrimPass(QString(), { 0, -1, true }, {}).run(), 0);
    // The pass must not create the folder it was asked to trim.
    QVERIFY(!QFileInfo::exists(missing));
}

void TestClearRes::undeletableFilesStaySilently()
{
    const QString folder = TestSupport::makeCaseDir(QStringLiteral("undeletable"));
    for (int i = 0; i < 6; ++i)
        QVERIFY(makeFile(folder + QStringLiteral("/f%1").arg(i), 1, 1000 - i));
    // f1 goes away behind the pass's back: its deletion fails, the rest goes on.
    g_vanishing = QStringList { folder + QStringLiteral("/f1") };
    // Six files with two to keep makes four candidates, f0 to f3, oldest first. f1 is already gone
    // when its turn comes, so three deletions are counted and f4 and f5 remain.
    QCOMPARE(CacheTrimPass(folder, { 2, -1, true }, {}).run(&duringPass), 3);
    QCOMPARE(filesUnder(folder).size(), 2);

    if (::geteuid() == 0)
        return; // the owner of everything deletes in a read-only folder too
    const QString locked = folder + QStringLiteral("/locked");
    for (int i = 0; i < 3; ++i)
        QVERIFY(makeFile(locked + QStringLiteral("/old%1").arg(i), 1, 90000));
    // Without write permission the folder can still be listed, but its entries cannot be removed.
    QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    // The locked files are the oldest and come first. Their failures must neither be counted nor
    // stop the pass before f4 and f5.
    QCOMPARE(CacheTrimPass(folder, { 0, -1, true }, {}).run(), 2);
    QCOMPARE(filesUnder(locked).size(), 3);
    // Gives write permission back so that the case folder can be removed later.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestClearRes::filesCreatedAfterTheWalkStay()
{
    const QString folder = TestSupport::makeCaseDir(QStringLiteral("late"));
    for (int i = 0; i < 4; ++i)
        QVERIFY(makeFile(folder + QStringLiteral("/f%1").arg(i), 1, 1000 - i));
    // Older than everything, but made after the walk.
    g_createdLate = folder + QStringLiteral("/late");
    // The candidates are fixed by the walk, so f0 and f1 go. A fresh listing during the pass would
    // find "late" as the oldest file.
    QCOMPARE(CacheTrimPass(folder, { 2, -1, true }, {}).run(&duringPass), 2);
    QVERIFY(QFile::exists(folder + QStringLiteral("/late")));
    QVERIFY(QFile::exists(folder + QStringLiteral("/f2")));
    QVERIFY(QFile::exists(folder + QStringLiteral("/f3")));
}

// Runs the real worker over all three caches at once. Context and settings live on this stack and
// are handed over as pointers, so they have to outlast the worker, and the context is taken back
// at the end.
void TestClearRes::workerTrimsTheUsersCachesAndGoes()
{
    const QString root = TestSupport::makeCaseDir(QStringLiteral("worker"));
    AppContext context;
    CommonFun::setAppContext(&context);
    UserSettingData settings;
    settings.strUserDir = root + QStringLiteral("/u1");
    settings.strDesignHeadImageDir = settings.strUserDir + QStringLiteral("/designHeadImage/");
    context.setUserSettings(&settings);
    const QString heads = settings.strDesignHeadImageDir;
    const QString circle = settings.strUserDir + QStringLiteral("/dynamic/");
    const QString updates = CommonFun::getAppSettingsDir() + QStringLiteral("/Update/");

    for (int i = 0; i < 2010; ++i) {
        // 2010 files of 104858 bytes exceed 200 MiB even without the excluded one. The head
        // pictures grow younger with i while the circle files grow older, so the same numbers
        // disappearing from both shows that the circle cache ignores age.
        QVERIFY(makeFile(heads + QStringLiteral("h%1").arg(i, 4, 10, QLatin1Char('0')),
                         201 * kMiB / 2010 + 1, 5000 - i));
        QVERIFY(makeFile(circle + QStringLiteral("c%1").arg(i, 4, 10, QLatin1Char('0')),
                         201 * kMiB / 2010 + 1, 1 + i));
    }
    // One excluded file leaves three to count against the two kept, so only setup1 goes. The size
    // checked below holds only if nothing else lies in that folder.
    for (int i = 0; i < 4; ++i)
        QVERIFY(makeFile(updates + QStringLiteral("setup%1.exe").arg(i), kMiB, 100 - i));
    // The oldest of each cache is still shown by the chat panel.
    const QStringList excluded { QStringLiteral("h0000"),
                                 QFileInfo(circle + "c0000").absoluteFilePath(),
                                 QStringLiteral("setup0.exe") };

    QPointer<ClearRes> worker = new ClearRes;
    // Has to come before start(), because the pass needs the list from its first deletion on.
    worker->setExcludeList(excluded);
    worker->start();
    // The worker deletes itself when done, so nothing here does. The QPointer then turns null, and
    // the macro keeps the event loop running meanwhile, which a deferred deletion needs.
    QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 60000);

    // 2009 counted files less 2000 kept makes nine deletions, h0001 to h0009. The excluded file
    // comes on top of the 2000.
    QCOMPARE(filesUnder(heads).size(), 2001);
    QVERIFY(QFile::exists(heads + QStringLiteral("h0000")));
    QVERIFY(!QFile::exists(heads + QStringLiteral("h0001")));
    QVERIFY(QFile::exists(heads + QStringLiteral("h2009")));
    QCOMPARE(filesUnder(circle).size(), 2001);
    QVERIFY(QFile::exists(circle + QStringLiteral("c0000")));
    QVERIFY(!QFile::exists(circle + QStringLiteral("c0001")));
    // c0001 to c0009 went although they are newer than c0010, because walk order decides here.
    QVERIFY(QFile::exists(circle + QStringLiteral("c0010")));
    QCOMPARE(filesUnder(updates).size(), 3);
    QVERIFY(QFile::exists(updates + QStringLiteral("setup0.exe")));
    QVERIFY(!QFile::exists(updates + QStringLiteral("setup1.exe")));
    QVERIFY(QFile::exists(updates + QStringLiteral("setup3.exe")));
    CommonFun::setAppContext(nullptr);
}

TOVANE_TEST_MAIN(TestClearRes, QCoreApplication)
#include "tst_clear_res.moc"
