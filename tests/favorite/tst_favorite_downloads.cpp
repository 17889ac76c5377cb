// The favourites' one-shot downloads against the object store of the service
// stand-in: the service picture (".png" on the local name only, failure with
// an empty path, gone after its report), the media download's transfer per
// media type, its ".tmp" and ".cfg" handling and its failure report, the card
// picture download's signal on success only, one transfer for two requests
// of one file, hostile ids and names kept inside the picture folder, and a
// completion that moves only a download's own file over the target.
#include "downloads/favoritedownloadpaths.h"
#include "downloads/favoriteservicepicdownload.h"
#include "downloads/favoritetransfers.h"
#include "downloads/sharemediadownload.h"
#include "downloads/shareservicepicdownload.h"
#include "fakeobjectstore.h"
#include "favoritelisttestkit.h"
#include "httptestkit.h"
#include "testmain.h"
#include "transfer/exclusivedownloadfile.h"

#include <QDirIterator>
#include <QPointer>
#include <QSignalSpy>
#include <QUrlQuery>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace FavoriteListTestKit;

namespace {

// The reports of service picture downloads (their signal passes references,
// which QSignalSpy cannot record).
struct PictureReports
{
    // Holds copies of the signal's arguments. The strings arrive as references, so a report must
    // own its values to be readable after the emission is over.
    struct Report
    {
        bool success = false;
        qint64 code = 0;
        QString pictureId;
        QString path;
    };
    // The lambda keeps this object's address and the connection names no receiver that could end
    // it, so the object must stay in place until the watched download has made its last report.
    // One object may watch several downloads; their reports then stand in the order in which they
    // were emitted.
    void watch(FavoriteServicePicDownload *download)
    {
        QObject::connect(download, &FavoriteServicePicDownload::signal_downloadFinished,
                         [this](bool success, qint64 code, QString &id, QString &path) {
                             reports.append({ success, code, id, path });
                         });
    }
    QList<Report> reports;
};

} // namespace

// Qt Test runs each private slot as a case, with init() and cleanup() around every data row, and
// feeds a case from the slot of the same name ending in _data. Each row thus starts with its own
// bed, and the requests counted in it are its own.
class TestFavoriteDownloads : public QObject
{
    Q_OBJECT

private slots:
    // A failed start() ends the case here with the bed's own error text, as Qt Test does not run a
    // test function whose init() failed.
    void init();
    void cleanup();
    void servicePicture_data();
    void servicePicture();
    void servicePictureFailure();
    void mediaTypes_data();
    void mediaTypes();
    void mediaFailureReportsTheCallersValues();
    void storedMediaFinishesItsTemporaryFile();
    void completionMovesOnlyItsFile_data();
    void completionMovesOnlyItsFile();
    void cardPictureSignalsOnSuccessOnly();
    void twoRequestsShareOneTransfer();
    void hostileIds_data();
    void hostileIds();

private:
    // One query per recorded download request, repeats included, which is why its size can tell a
    // shared transfer from two separate ones.
    QList<QUrlQuery> downloadQueries() const;
    QStringList filesOutsidePictures() const;

    // Made in init() and released in cleanup(), so the test functions and both helpers may use it
    // without a null check.
    std::unique_ptr<Bed> m_bed;
};

void TestFavoriteDownloads::init()
{
    m_bed = std::make_unique<Bed>();
    QString error;
    QVERIFY2(m_bed->start(&error), qPrintable(error));
}

void TestFavoriteDownloads::cleanup()
{
    // The transfers object is a singleton that outlives the case. The bed may go only when nothing
    // is in flight, or a leftover transfer would lose its service and be counted by the next
    // case's inFlight().
    WAIT_VERIFY(FavoriteTransfers::instance()->inFlight() == 0);
    m_bed.reset();
}

QList<QUrlQuery> TestFavoriteDownloads::downloadQueries() const
{
    QList<QUrlQuery> queries;
    for (const FakeRequest &request : m_bed->service().requests(
             m_bed->centreHost(), QStringLiteral("/center/im/downloadObject.do")))
        queries << QUrlQuery(request.query);
    return queries;
}

// Every file below the user folder that is not in one of the favourites'
// folders, relative to it.
QStringList TestFavoriteDownloads::filesOutsidePictures() const
{
    QStringList outside;
    const QDir root(m_bed->userDir());
    // Hidden files are asked for too, since a name built from an odd id may begin with a dot and
    // would otherwise be missed.
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        // The slash at the end of each prefix matters: "picFavorite/x.png" is accepted, while a
        // file "picFavorite.png" or a folder "picFavorite2" beside it is still reported.
        if (!relative.startsWith(QLatin1String("picFavorite/"))
            && !relative.startsWith(QLatin1String("dynamic/"))
            && !relative.startsWith(QLatin1String("VideoMsgRec/")))
            outside << relative;
    }
    return outside;
}

// Each row pairs the id sent to the service with the file name expected on disk. Only the local
// name changes: "pic1" has no dot and becomes "pic1.png", "pic2.jpg" stays, and the endings of
// temporary files get an underscore.
void TestFavoriteDownloads::servicePicture_data()
{
    QTest::addColumn<QString>("pictureId");
    QTest::addColumn<QString>("localName");
    QTest::newRow("no dot gets .png locally") << "pic1"
                                              << "pic1.png";
    QTest::newRow("a dot keeps the name") << "pic2.jpg"
                                          << "pic2.jpg";
    // Never the name of another download's temporary file or resume record.
    QTest::newRow("ending .tmp") << "pic3.png.tmp"
                                 << "pic3.png.tmp_";
    QTest::newRow("ending .tmp.cfg") << "pic4.png.tmp.cfg"
                                     << "pic4.png.tmp.cfg_";
    // A name already carrying the underscore gets one more. If "pic5.tmp_" were kept, it would
    // share a local file with the id "pic5.tmp", which by the same rule is stored as "pic5.tmp_".
    QTest::newRow("ending .tmp_") << "pic5.tmp_"
                                  << "pic5.tmp__";
}

void TestFavoriteDownloads::servicePicture()
{
    QFETCH(QString, pictureId);
    QFETCH(QString, localName);
    m_bed->store().putObject(pictureId, QByteArrayLiteral("picture bytes"));
    // The test never deletes the download. The QPointer turns null when the object is gone, which
    // the last line of the case waits for.
    QPointer<FavoriteServicePicDownload> download = new FavoriteServicePicDownload;
    // The largest qint64 is used as the code, so a conversion to int or double anywhere on the way
    // to the report would change it and fail the comparison.
    download->downloadServicePicture(Q_INT64_C(9223372036854775807), pictureId);
    PictureReports finished;
    // Watching starts after the request, so the report has to come later from the event loop. One
    // made inside downloadServicePicture() would be missed, and the wait below would time out.
    finished.watch(download);
    QTRY_COMPARE_WITH_TIMEOUT(finished.reports.size(), 1, 30000);
    const QString path = m_bed->favoritePicDir() + localName;
    QCOMPARE(finished.reports.first().success, true);
    QCOMPARE(finished.reports.first().code, Q_INT64_C(9223372036854775807));
    QCOMPARE(finished.reports.first().pictureId, pictureId);
    QCOMPARE(finished.reports.first().path, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArrayLiteral("picture bytes"));
    // The service was asked for the id as it is, the ".png" is local only.
    const QList<QUrlQuery> queries = downloadQueries();
    QVERIFY(!queries.isEmpty());
    QCOMPARE(queries.last().queryItemValue(QStringLiteral("objectId")), pictureId);
    QCOMPARE(queries.last().queryItemValue(QStringLiteral("fileName")), pictureId);
    QTRY_VERIFY(download.isNull());
}

// Nothing is stored under "missing", so the service has no such object. The report must still
// come, with success false and no path, and the download must still delete itself.
void TestFavoriteDownloads::servicePictureFailure()
{
    QPointer<FavoriteServicePicDownload> download = new FavoriteServicePicDownload;
    download->downloadServicePicture(7, QStringLiteral("missing"));
    PictureReports finished;
    finished.watch(download);
    QTRY_COMPARE_WITH_TIMEOUT(finished.reports.size(), 1, 30000);
    QCOMPARE(finished.reports.first().success, false);
    QCOMPARE(finished.reports.first().path, QString());
    // Checked under the local name with ".png", because that is where a wrongly kept answer would
    // lie.
    QVERIFY(!QFile::exists(m_bed->favoritePicDir() + QStringLiteral("missing.png")));
    QTRY_VERIFY(download.isNull());
}

// The type decides how the service is asked: 3 sends the object's id, while 2, 1 and 0 send a
// request id with session and sequence. The column byObjectId tells mediaTypes() which of the two
// forms to expect.
void TestFavoriteDownloads::mediaTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("byObjectId");
    QTest::newRow("3 picture by object id") << 3 << true;
    QTest::newRow("2 stored file") << 2 << false;
    QTest::newRow("1 stored file on the video queue") << 1 << false;
    QTest::newRow("0 stored file") << 0 << false;
}

void TestFavoriteDownloads::mediaTypes()
{
    QFETCH(int, type);
    QFETCH(bool, byObjectId);
    // The type is part of the id, so type 3 asks for "media3" and writes "media3.jpg". An answer
    // meant for another type could not pass for this one.
    const QString fileId = QStringLiteral("media%1").arg(type);
    m_bed->store().putObject(fileId, QByteArrayLiteral("media bytes"));
    const QString target = m_bed->videoDir() + fileId + QStringLiteral(".jpg");
    auto *download = new ShareMediaDownload;
    QSignalSpy finished(download, &ShareMediaDownload::singal_downloadFinished);
    download->download(QStringLiteral("s1"), QStringLiteral("q1"), MediaFileType(type), target,
                       fileId);
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().at(0).toBool(), true);
    QCOMPARE(finished.first().at(1).toString(), QStringLiteral("s1"));
    QCOMPARE(finished.first().at(2).toString(), QStringLiteral("q1"));
    // Argument 3, the media type, is left out here; mediaFailureReportsTheCallersValues() checks
    // it. The others must come back exactly as they were passed in.
    QCOMPARE(finished.first().at(4).toString(), target);
    QCOMPARE(finished.first().at(5).toString(), fileId);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArrayLiteral("media bytes"));
    // Both side files must be gone by the time the signal arrives, as a listener may take the
    // target as finished from then on.
    QVERIFY(!QFile::exists(target + QStringLiteral(".tmp")));
    QVERIFY(!QFile::exists(target + QStringLiteral(".tmp.cfg")));

    const QUrlQuery query = downloadQueries().last();
    // The two keys exclude each other: a query has either objectId or requestId. Checking both
    // directions catches a request that carries the two together.
    QCOMPARE(query.hasQueryItem(QStringLiteral("objectId")), byObjectId);
    QCOMPARE(query.hasQueryItem(QStringLiteral("requestId")), !byObjectId);
    if (byObjectId) {
        QCOMPARE(query.queryItemValue(QStringLiteral("isThumbnail")), QStringLiteral("false"));
    } else {
        QCOMPARE(query.queryItemValue(QStringLiteral("sessionId")), QStringLiteral("s1"));
        QCOMPARE(query.queryItemValue(QStringLiteral("sequence")), QStringLiteral("q1"));
    }
}

// The caller's session, type, path and id come back with the failure, so that a listener serving
// several downloads can tell which one failed. No file may appear at the target.
void TestFavoriteDownloads::mediaFailureReportsTheCallersValues()
{
    const QString target = m_bed->videoDir() + QStringLiteral("none.jpg");
    auto *download = new ShareMediaDownload;
    QSignalSpy finished(download, &ShareMediaDownload::singal_downloadFinished);
    download->download(QStringLiteral("42"), QString(), MediaFilePicture, target,
                       QStringLiteral("absent"));
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().at(0).toBool(), false);
    QCOMPARE(finished.first().at(1).toString(), QStringLiteral("42"));
    // The argument is read back as the enum itself, so this also needs the signal's parameter type
    // to be known to the meta-object system; otherwise the spy could not record it.
    QCOMPARE(finished.first().at(3).value<MediaFileType>(), MediaFilePicture);
    QCOMPARE(finished.first().at(4).toString(), target);
    QCOMPARE(finished.first().at(5).toString(), QStringLiteral("absent"));
    QVERIFY(!QFile::exists(target));
}

// A stored-file transfer leaves "<path>.tmp" and its resume record; the
// download moves the one over the target and removes the other.
void TestFavoriteDownloads::storedMediaFinishesItsTemporaryFile()
{
    m_bed->store().putObject(QStringLiteral("stored"), QByteArrayLiteral("new bytes"));
    const QString target = m_bed->videoDir() + QStringLiteral("stored.mp4");
    // The folder is made here because the old file has to be written before any download runs.
    QDir().mkpath(m_bed->videoDir());
    {
        // The inner block closes the file, so "old" is on disk before the transfer starts. The
        // full comparison with "new bytes" later shows that the old content was replaced and not
        // added to.
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    auto *download = new ShareMediaDownload;
    QSignalSpy finished(download, &ShareMediaDownload::singal_downloadFinished);
    download->download(QString(), QString(), MediaFileStored, target, QStringLiteral("stored"));
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().at(0).toBool(), true);
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArrayLiteral("new bytes"));
    QVERIFY(!QFile::exists(target + QStringLiteral(".tmp")));
    QVERIFY(!QFile::exists(target + QStringLiteral(".tmp.cfg")));
}

// Only the first row is a plain finished file. Each other row breaks one condition for a move, and
// two of them look like ordinary files: a hard link shows only in its link count, and a held file
// only in the transfer that still has it open.
void TestFavoriteDownloads::completionMovesOnlyItsFile_data()
{
    QTest::addColumn<QString>("atTmp"); // what is at "<target>.tmp"
    QTest::addColumn<bool>("moved");
    QTest::newRow("the download's file") << "file" << true;
    QTest::newRow("nothing") << "nothing" << false;
    QTest::newRow("a link to a file outside") << "symbolic link" << false;
    QTest::newRow("a second name of a file outside") << "hard link" << false;
    QTest::newRow("a pipe") << "fifo" << false;
    QTest::newRow("a folder") << "folder" << false;
    QTest::newRow("a file a transfer still writes") << "held" << false;
    QTest::newRow("another user's file") << "another's" << false;
}

// The completion of a 4 or 14 moves "<target>.tmp" over the target only when
// it is a download's file: one regular file of the user, under that one name,
// that no transfer still writes. Anything else leaves the target as it was
// and is left where it is.
void TestFavoriteDownloads::completionMovesOnlyItsFile()
{
    QFETCH(QString, atTmp);
    QFETCH(bool, moved);
    // Giving a file away needs root. The skip comes before anything is created, so a normal user's
    // run leaves nothing half prepared.
    if (atTmp == "another's" && ::geteuid() != 0)
        QSKIP("only root can give a file to another user");
    const QString folder = m_bed->videoDir();
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + QStringLiteral("done.mp4");
    const QString temporary = target + QStringLiteral(".tmp");
    const QString outside = m_bed->userDir() + QStringLiteral("/outside.bin");
    // A short write counts as a failure too, so a full disk shows up in the preparation and not as
    // a wrong result later.
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    const auto read = [](const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    };
    QVERIFY(write(target, "the file before"));
    QVERIFY(write(outside, "a file outside"));
    // The resume record is put down in every row, but only the moved case goes on to check that it
    // was removed.
    QVERIFY(write(temporary + QStringLiteral(".cfg"), "[FileInfo]\n"));
    const QByteArray name = QFile::encodeName(temporary);
    // Declared outside the branches so that in the "held" row the file is still open for writing
    // while completeDownload() runs. Inside its branch it would be released too early, and the row
    // would test a finished file.
    std::unique_ptr<ExclusiveDownloadFile> writing;
    if (atTmp == "file" || atTmp == "another's") {
        QVERIFY(write(temporary, "the new file"));
    } else if (atTmp == "symbolic link") {
        QVERIFY(QFile::link(outside, temporary));
    } else if (atTmp == "hard link") {
        QCOMPARE(::link(QFile::encodeName(outside).constData(), name.constData()), 0);
    } else if (atTmp == "fifo") {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (atTmp == "folder") {
        QVERIFY(QDir().mkdir(temporary));
    } else if (atTmp == "held") {
        writing = std::make_unique<ExclusiveDownloadFile>(temporary);
        QCOMPARE(writing->open(0), ExclusiveDownloadFile::Opening::Opened);
        QCOMPARE(writing->file()->write("half a file"), qint64(11));
    }
    if (atTmp == "another's")
        QCOMPARE(::chown(name.constData(), 4242, 4242), 0);
    // lstat() looks at the name itself and does not follow a link. In the "nothing" row it fails,
    // tmpExisted is false, and the inode and mode checks at the end are skipped.
    struct stat before = {};
    const bool tmpExisted = ::lstat(name.constData(), &before) == 0;

    FavoriteDownloadPaths::completeDownload(target);

    // Had the symbolic link been moved, the target would now be a link to the outside file, and
    // reading it would show that file's content. The type is therefore checked on its own.
    const QFileInfo targetInfo(target);
    QVERIFY(targetInfo.isFile() && !targetInfo.isSymLink());
    QCOMPARE(read(outside), QByteArray("a file outside"));
    struct stat targetStatus = {};
    QCOMPARE(::lstat(QFile::encodeName(target).constData(), &targetStatus), 0);
    // A moved hard link would leave the target as a second name of the outside file, with a link
    // count of 2. Later writes to either would then change both.
    QCOMPARE(targetStatus.st_nlink, nlink_t(1));
    if (moved) {
        QCOMPARE(read(target), QByteArray("the new file"));
        QVERIFY(!QFileInfo(temporary).exists());
        QVERIFY(!QFile::exists(temporary + QStringLiteral(".cfg")));
        return;
    }
    QCOMPARE(read(target), QByteArray("the file before"));
    // What was at the name is there still, untouched.
    struct stat after = {};
    QCOMPARE(::lstat(name.constData(), &after) == 0, tmpExisted);
    if (tmpExisted) {
        // The same inode and mode show that the entry was neither replaced nor changed in kind or
        // permissions. Its content is not read, because opening a pipe that has no writer would
        // block.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_mode, before.st_mode);
    }
}

// A failed card picture download gives no signal at all, so its end can be seen only by the
// object's disappearance. That is why the test waits for bad to turn null before it counts its
// signals; an earlier count of 0 would prove nothing.
void TestFavoriteDownloads::cardPictureSignalsOnSuccessOnly()
{
    m_bed->store().putObject(QStringLiteral("card"), QByteArrayLiteral("card"));
    QPointer<ShareServicePicDownload> good = new ShareServicePicDownload;
    QSignalSpy goodSpy(good.data(), &ShareServicePicDownload::signal_downloadServicePhotoSucess);
    good->downloadServicePicture(QString(), QStringLiteral("card"));
    QPointer<ShareServicePicDownload> bad = new ShareServicePicDownload;
    QSignalSpy badSpy(bad.data(), &ShareServicePicDownload::signal_downloadServicePhotoSucess);
    bad->downloadServicePicture(QString(), QStringLiteral("nothing"));
    QVERIFY(goodSpy.wait(30000));
    QCOMPARE(goodSpy.first().first().toString(),
             m_bed->favoritePicDir() + QStringLiteral("card.png"));
    QTRY_VERIFY(bad.isNull());
    QTRY_VERIFY(good.isNull());
    QCOMPARE(badSpy.count(), 0);
}

void TestFavoriteDownloads::twoRequestsShareOneTransfer()
{
    m_bed->store().putObject(QStringLiteral("shared"), QByteArrayLiteral("shared"));
    // The delay keeps the first transfer running while the second download asks for the same file.
    // Without it the sharing would depend on timing.
    m_bed->store().setPacing(QStringLiteral("shared"), FakeReply().setDelay(200));
    PictureReports finished;
    auto *first = new FavoriteServicePicDownload;
    first->downloadServicePicture(1, QStringLiteral("shared"));
    finished.watch(first);
    auto *second = new FavoriteServicePicDownload;
    second->downloadServicePicture(2, QStringLiteral("shared"));
    finished.watch(second);
    // No event loop has run since the two requests, so both downloads are still waiting, and the
    // count of 1 shows that the second joined the first's transfer.
    QCOMPARE(FavoriteTransfers::instance()->inFlight(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(finished.reports.size(), 2, 30000);
    // Each download reports its own code although they share one transfer, and the reports come in
    // the order of the requests: 1, then 2.
    QCOMPARE(finished.reports.at(0).code, 1);
    QCOMPARE(finished.reports.at(1).code, 2);
    QCOMPARE(finished.reports.at(0).success, true);
    QCOMPARE(finished.reports.at(1).success, true);
    // This is the service's view of the same rule: a single request reached it, so the second file
    // was not fetched again after the first had finished.
    QCOMPARE(downloadQueries().size(), 1);
}

void TestFavoriteDownloads::hostileIds_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("parent") << "../x";
    QTest::newRow("separator") << "a/b";
    QTest::newRow("deep parent") << "../../../../etc/passwd";
    // The length 3 is given outright. Without it the string would end at the null character, and
    // the id would be a harmless "a".
    QTest::newRow("nul") << QString::fromUtf16(u"a\u0000b", 3);
    QTest::newRow("quotes") << "a\"b'c";
    // 1 << 20 gives 1048576 characters, far beyond what a file system takes as one name. The id
    // has to be shortened or refused, and still end in a report.
    QTest::newRow("long") << QString(1 << 20, QLatin1Char('x'));
    QTest::newRow("dots") << "..";
}

void TestFavoriteDownloads::hostileIds()
{
    QFETCH(QString, id);
    // The store keeps objects as files named after their ids.
    if (id.size() < 200)
        m_bed->store().putObject(id, QByteArrayLiteral("hostile"));
    auto *picture = new FavoriteServicePicDownload;
    picture->downloadServicePicture(3, id);
    PictureReports pictureSpy;
    pictureSpy.watch(picture);
    auto *card = new ShareServicePicDownload;
    // The card download is silent when it fails, so its destruction is the one sign that comes in
    // both outcomes.
    QSignalSpy cardSpy(card, &QObject::destroyed);
    card->downloadServicePicture(QString(), id);
    QTRY_COMPARE_WITH_TIMEOUT(pictureSpy.reports.size(), 1, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(cardSpy.count(), 1, 30000);
    // An id may be refused or stored under a changed name, and both are accepted. Only a success
    // has a path to check, and that file must lie directly in the picture folder, not in a folder
    // below it.
    if (pictureSpy.reports.first().success) {
        const QString path = pictureSpy.reports.first().path;
        QCOMPARE(QFileInfo(path).absolutePath() + QLatin1Char('/'),
                 QFileInfo(m_bed->favoritePicDir()).absoluteFilePath());
    }
    // This looks at the whole user folder whatever the reports said, so a stray file left by a
    // failed download is found as well.
    QCOMPARE(filesOutsidePictures(), QStringList());
}

TOVANE_TEST_MAIN(TestFavoriteDownloads, QApplication)
#include "tst_favorite_downloads.moc"
