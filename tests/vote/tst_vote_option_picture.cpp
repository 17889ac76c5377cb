// The option pictures: cache names, cache hits, downloads from the object
// store of the service stand-in cut to the 142 x 142 square, GIFs, failures,
// the folder made on first use, one download shared by two widgets, hostile
// object ids, and the log lines each widget class writes.
#include "constants/endpointregistry.h"
#include "fakeobjectstore.h"
#include "httptestkit.h"
#include "logprobe.h"
#include "picturebomb.h"
#include "options/votemsgitemwidget.h"
#include "options/votepicitemwidget.h"
#include "shared/voteoptionpicture.h"
#include "testmain.h"
#include "votetestkit.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QImageWriter>
#include <QLabel>
#include <QUrlQuery>

using namespace VoteTestKit;

namespace {

// One of the three widgets that carry the loader, behind one face.
struct Shown
{
    // Exactly one of the two pointers is set here, and the other methods choose by testing `row`.
    // A kind other than "row" therefore makes a tile, including a misspelt one.
    explicit Shown(const QString &kind)
    {
        if (kind == QLatin1String("row"))
            row.reset(new VoteMsgItemWidget);
        else
            tile.reset(new VotePicItemWidget);
    }
    void show(const QString &objectId)
    {
        if (row)
            row->setVoteItemPic(objectId);
        else
            tile->setVoteItemPic(objectId);
    }
    QString path() const { return row ? row->pictureFile() : tile->pictureFile(); }
    QString style() const
    {
        // The style sheet is read from the child the loader paints on, found by object name. It is
        // empty on a new widget, so the tests take a non-empty sheet as the sign that a picture or
        // the placeholder has been applied.
        return row ? row->findChild<QLabel *>(QStringLiteral("piclbl"))->styleSheet()
                   : tile->findChild<QWidget *>(QStringLiteral("widget"))->styleSheet();
    }
    // `stretched` matters for the tile alone: border-image when true, background-image when false.
    // A row has the same border-image rule in both cases, so a test that must tell the two apart
    // has to use a tile.
    QString expectedStyle(const QString &path, bool stretched) const
    {
        if (row)
            return QStringLiteral("QLabel#piclbl{border-image:url('%1');}").arg(path);
        return stretched
            ? QStringLiteral(
                  "QWidget#widget{border-image:url('%1'); background-repeat: no-repeat;}")
                  .arg(path)
            : QStringLiteral(
                  "QWidget#widget{background-image:url('%1'); background-repeat: no-repeat;}")
                  .arg(path);
    }
    std::unique_ptr<VoteMsgItemWidget> row;
    std::unique_ptr<VotePicItemWidget> tile;
};

// The buffer writes straight into `bytes`, so nothing has to be copied out after saving. The
// format is named explicitly because a buffer has no file suffix to take it from.
QByteArray encoded(const QImage &picture, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

// Two frames of different colours.
QByteArray twoFrameGif()
{
    // GIF89a, 2 x 2, global palette of two colours, two image blocks.
    const unsigned char bytes[]
        = { 'G',  'I',  'F',  '8',  '9', 'a',  2,  0, 2, 0,    0x80, 0, 0,
            0xff, 0,    0,    0,    0,   0xff, // palette: red, blue
            0x21, 0xf9, 4,    0,    10,  0,    0,  0, // graphic control, 0.1 s
            0x2c, 0,    0,    0,    0,   2,    0,  2, 0, 0,    2,    2, 0x44,
            0x01, 0,    0x21, 0xf9, 4,   0,    10, 0, 0, 0,    0x2c, 0, 0,
            0,    0,    2,    0,    2,   0,    0,  2, 2, 0x8c, 0x01, 0, 0x3b };
    // The length is passed because the data holds zero bytes, at which a plain C string would end.
    // QByteArray makes its own copy, so the local array may go out of scope.
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof(bytes));
}

// Collects the fields of the query string first and those of the body second, both
// percent-decoded. When a name occurs in both, the body's value replaces the query's.
QHash<QString, QString> requestFields(const FakeRequest &request)
{
    QHash<QString, QString> fields;
    for (const QString &text : { request.query, QString::fromUtf8(request.body) }) {
        const QUrlQuery query(text);
        for (const auto &pair : query.queryItems(QUrl::FullyDecoded))
            fields.insert(pair.first, pair.second);
    }
    return fields;
}

// Every file under `folder`, relative to it.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    // Hidden and system files are included so that a leftover of any kind shows up in the
    // comparison. A folder that does not exist gives an empty list, the same as an empty folder.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order, and the callers compare whole lists.
    files.sort();
    return files;
}

// The square the loader must leave: the picture scaled to cover the side and
// cut at its middle.
QImage expectedSquare(const QImage &picture, int side)
{
    // For a 100 x 300 picture and side 142 the scaled picture is 142 x 426, so x is 0 and y is
    // (426 - 142) / 2 = 142. A 300 x 100 picture becomes 426 x 142 and is cut at x = 142, y = 0.
    const QImage scaled
        = picture.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const int x = scaled.width() >= scaled.height() ? (scaled.width() - side) / 2 : 0;
    const int y = scaled.width() >= scaled.height() ? 0 : (scaled.height() - side) / 2;
    return scaled.copy(x, y, side, side).convertToFormat(QImage::Format_RGB32);
}

// Gives the largest step between two pictures in a single red, green or blue channel; alpha is not
// compared. The loops follow the size of `a`, so `b` must be at least as large, and callers check
// the size of the result before they come here.
int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            largest = std::max({ largest, qAbs(p.red() - q.red()), qAbs(p.green() - q.green()),
                                 qAbs(p.blue() - q.blue()) });
        }
    }
    return largest;
}

} // namespace

// At factor 2 the square is 284 x 284.
TOVANE_CHILD_CASE(resizeAtFactorTwo)
{
    // Runs in a child process and reports through its exit code: 2 when resizePic refuses the
    // file, 1 when the size or the pixels are wrong, 0 when all is well.
    const QString path = args.value(0);
    if (!VoteMsgItemWidget::resizePic(path))
        return 2;
    const QImage result(path);
    // 100 x 300 scaled to cover 284 is 284 x 852, so the expected cut starts at row (852 - 284) /
    // 2 = 284. The size test below comes first in the condition, so the pixels are compared only
    // when both pictures have the same size.
    const QImage expected = expectedSquare(testPicture(100, 300), 284);
    return result.size() == QSize(284, 284)
            && largestDifference(result.convertToFormat(QImage::Format_RGB32), expected) <= 2
        ? 0
        : 1;
}

// Qt Test runs init() and cleanup() around each data row, not just once per function, so every row
// starts with a new bed, an empty store and no recorded requests. A slot ending in _data supplies
// the rows for the slot of the same name without that ending.
class TestVoteOptionPicture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void names_data();
    void names();
    void cacheHit_data();
    void cacheHit();
    void download_data();
    void download();
    void temporaryLookingIds_data();
    void temporaryLookingIds();
    void factorTwo();
    void gifs_data();
    void gifs();
    void picturesBeyondTheBoundsShowThePlaceholder_data();
    void picturesBeyondTheBoundsShowThePlaceholder();
    void notFound();
    void folderMade();
    void sharedDownload();
    void hostileIds_data();
    void hostileIds();
    void logLines_data();
    void logLines();

private:
    // The download requests the service has recorded since its log was last cleared. init() clears
    // it, so counts start at zero for each row; notFound() clears it again for each widget class.
    QList<FakeRequest> downloads()
    {
        return m_environment.service().requests(centreHost(),
                                                QStringLiteral("/center/im/downloadObject.do"));
    }
    // Taken from the upload address, and used both to install the store and to filter the
    // requests, so the two cannot drift apart.
    QString centreHost() const { return QUrl(getUrlCenterImUploadFile()).host(); }
    void waitForDownloads() { WAIT_VERIFY(HttpTestKit::liveReplies() == 0); }

    // The environment, the log folder and the probe last for the whole run, while the three
    // pointers below are renewed by init(). The store is declared after its folder and is
    // therefore destroyed before it.
    HttpTestKit::Environment m_environment;
    std::unique_ptr<Bed> m_bed;
    std::unique_ptr<QTemporaryDir> m_storeDir;
    std::unique_ptr<FakeObjectStore> m_store;
    QTemporaryDir m_logDir;
    LogProbe m_log;
};

void TestVoteOptionPicture::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_environment.setEnvironmentType(2);
    // The logger and the probe must be given the same file, or the log checks would find nothing.
    const QString logPath = m_logDir.filePath(QStringLiteral("Debug.log"));
    HttpTestKit::startLog(m_environment.context(), logPath);
    m_log.setPath(logPath);
}

void TestVoteOptionPicture::init()
{
    // Order matters: old replies and requests are cleared before the store is installed, and the
    // store needs its new folder to exist first.
    m_bed.reset(new Bed(m_environment.context()));
    m_environment.service().clearReplies();
    m_environment.service().clearLog();
    m_storeDir.reset(new QTemporaryDir);
    m_store.reset(new FakeObjectStore(m_storeDir->path(), centreHost()));
    m_store->install(&m_environment.service());
}

void TestVoteOptionPicture::cleanup()
{
    // Downloads still running are let finish, and the event loop gets 20 ms more for work they
    // queued, before the store and the bed they may use are taken away. The replies are cleared
    // while the store still exists.
    waitForDownloads();
    QTest::qWait(20);
    m_environment.service().clearReplies();
    m_store.reset();
    m_bed.reset();
}

// The rule the rows pin down: the cache name is the whole id, then ".256x256.", then what follows
// the last dot. "a.b.c" gives "a.b.c.256x256.c", and an id with no dot takes "jpg" both before and
// after the size.
void TestVoteOptionPicture::names_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("objectId");
    QTest::addColumn<QString>("name");
    for (const char *kind : { "row", "tile" }) {
        QTest::addRow("%s no dot", kind) << kind << "a1b2"
                                         << "a1b2.jpg.256x256.jpg";
        QTest::addRow("%s png", kind) << kind << "a1b2.png"
                                      << "a1b2.png.256x256.png";
        QTest::addRow("%s last dot", kind) << kind << "a.b.c"
                                           << "a.b.c.256x256.c";
        QTest::addRow("%s dot first", kind) << kind << ".x"
                                            << ".x.256x256.x";
    }
}

void TestVoteOptionPicture::names()
{
    QFETCH(QString, kind);
    QFETCH(QString, objectId);
    QFETCH(QString, name);
    QCOMPARE(VoteOptionPicture::cacheName(objectId), name);
    // With the picture already in the cache, show() has to find it under the expected name, and no
    // request may go out.
    m_bed->cachePicture(objectId, testPicture(142, 142));
    Shown shown(kind);
    shown.show(objectId);
    QCOMPARE(shown.path(), m_bed->cacheFolder() + QLatin1Char('/') + name);
    QVERIFY(QFileInfo::exists(shown.path()));
    QVERIFY(downloads().isEmpty());

    // No id: the placeholder, nothing asked.
    Shown empty(kind);
    empty.show(QString());
    // The path is resolved against the current directory, so the test has to be started where the
    // Resources folder lies. The existence check below catches a wrong start folder.
    const QString placeholder
        = QDir::current().absoluteFilePath("Resources/images/icon/keim_ic_vote_background.png");
    QCOMPARE(empty.path(), placeholder);
    QVERIFY(QFileInfo::exists(placeholder));
    QCOMPARE(empty.style(), empty.expectedStyle(placeholder, true));
    // A request sent by mistake would not show until the event loop has run, so it is given a
    // moment before the count is checked.
    QTest::qWait(20);
    QVERIFY(downloads().isEmpty());
}

void TestVoteOptionPicture::cacheHit_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("objectId");
    QTest::addColumn<bool>("stretched");
    for (const char *kind : { "row", "tile" }) {
        QTest::addRow("%s jpeg", kind) << kind << "p1" << false;
        QTest::addRow("%s png", kind) << kind << "p2.png" << false;
        // GIFs are the stretched case, visible as border-image on the tile; the row's sheet has
        // the same form for all three.
        QTest::addRow("%s gif", kind) << kind << "p3.gif" << true;
    }
}

void TestVoteOptionPicture::cacheHit()
{
    QFETCH(QString, kind);
    QFETCH(QString, objectId);
    QFETCH(bool, stretched);
    // A picture larger than the square: a resize would show in its bytes.
    const QByteArray bytes = objectId.endsWith(QLatin1String(".gif"))
        ? twoFrameGif()
        : encoded(testPicture(300, 100), "PNG");
    // The bytes are PNG even for "p1", whose cache name ends in .jpg. A cache hit must leave the
    // file alone whatever its name says, so the content need not match.
    const QString path = m_bed->cacheBytes(objectId, bytes);
    Shown shown(kind);
    shown.show(objectId);
    QCOMPARE(shown.path(), path);
    // Compared without waiting: a cached picture must be applied before show() returns.
    QCOMPARE(shown.style(), shown.expectedStyle(path, stretched));
    QTest::qWait(20);
    QVERIFY(downloads().isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
}

void TestVoteOptionPicture::download_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("objectId");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("tolerance");
    for (const char *kind : { "row", "tile" }) {
        // PNG loses nothing, so the result must match the expected square exactly, with tolerance
        // 0.
        QTest::addRow("%s portrait png", kind)
            << kind << "tall.png" << QSize(100, 300) << QByteArray("PNG") << 0;
        // Saved again as JPEG (quality 100): its sharp edges ring a little.
        // A wrong cut differs by more than a hundred steps.
        QTest::addRow("%s landscape jpeg", kind)
            << kind << "wide" << QSize(300, 100) << QByteArray("JPEG") << 32;
    }
}

void TestVoteOptionPicture::download()
{
    QFETCH(QString, kind);
    QFETCH(QString, objectId);
    QFETCH(QSize, size);
    QFETCH(QByteArray, format);
    QFETCH(int, tolerance);
    const QImage original = testPicture(size.width(), size.height());
    const QByteArray bytes = encoded(original, format.constData());
    m_store->putObject(objectId, bytes);

    Shown shown(kind);
    shown.show(objectId);
    // The path is known as soon as show() is called, before any file exists there; the style sheet
    // follows only after the reply.
    const QString path = VoteOptionPicture::cachePath(objectId);
    QCOMPARE(shown.path(), path);
    // Nothing new until the reply.
    QVERIFY(shown.style().isEmpty());
    // The file is read right after this wait, so the loader must have finished cutting and saving
    // it before it sets the style sheet.
    WAIT_VERIFY(shown.style() == shown.expectedStyle(path, false));
    QCOMPARE(downloads().size(), 1);
    const QHash<QString, QString> fields = requestFields(downloads().first());
    // The request carries the cache name as the file name and the unchanged id beside it.
    QCOMPARE(fields.value("fileName"), VoteOptionPicture::cacheName(objectId));
    QCOMPARE(fields.value("objectId"), objectId);
    QCOMPARE(fields.value("isThumbnail"), QStringLiteral("true"));

    // Decoded from the original's own encoding, so only the square's cut counts.
    const QImage decoded = QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32);
    const QImage result = QImage(path).convertToFormat(QImage::Format_RGB32);
    // Must stay ahead of the pixel comparison, which reads the same coordinates from both
    // pictures.
    QCOMPARE(result.size(), QSize(142, 142));
    const QImage expected = expectedSquare(decoded, 142);
    QVERIFY2(largestDifference(result, expected) <= tolerance,
             qPrintable(QString::number(largestDifference(result, expected))));
    // The cut is the middle: rows (or columns) 142 to 283 of the 426 scale.
    const QImage scaled
        = decoded.scaled(142, 142, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    // Checks the worked numbers themselves, so that the comparison with `middle` below does not
    // rest on the arithmetic in expectedSquare().
    QCOMPARE(scaled.size(), size.width() < size.height() ? QSize(142, 426) : QSize(426, 142));
    const QImage middle = size.width() < size.height() ? scaled.copy(0, 142, 142, 142)
                                                       : scaled.copy(142, 0, 142, 142);
    QVERIFY(largestDifference(result, middle.convertToFormat(QImage::Format_RGB32)) <= tolerance);
    // The transfer's temporary name is the path plus ".tmp", and it must be gone once the picture
    // is shown.
    QVERIFY(!QFileInfo::exists(path + QStringLiteral(".tmp")));
}

// An id whose cache name ends like a transfer's temporary file: the
// download lands where the next show looks, and is not asked for again.
void TestVoteOptionPicture::temporaryLookingIds_data()
{
    // Where the suffix is "tmp" the cache name gets a trailing underscore: "shot.tmp" becomes
    // "shot.tmp.256x256.tmp_". Without it the finished file would end in ".tmp", just like a
    // transfer still under way.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("objectId");
    QTest::addColumn<QString>("cacheName");
    for (const char *kind : { "row", "tile" }) {
        QTest::addRow("%s .tmp", kind) << kind << "shot.tmp"
                                       << "shot.tmp.256x256.tmp_";
        QTest::addRow("%s .png.tmp", kind) << kind << "shot.png.tmp"
                                           << "shot.png.tmp.256x256.tmp_";
    }
}

void TestVoteOptionPicture::temporaryLookingIds()
{
    QFETCH(QString, kind);
    QFETCH(QString, objectId);
    QFETCH(QString, cacheName);
    m_store->putObject(objectId, encoded(testPicture(142, 142), "PNG"));
    const QString path = m_bed->cacheFolder() + QLatin1Char('/') + cacheName;
    {
        // The first widget is destroyed at the end of this block, so the second one below can find
        // the picture only through the file in the cache.
        Shown shown(kind);
        shown.show(objectId);
        QCOMPARE(shown.path(), path);
        WAIT_VERIFY(!shown.style().isEmpty());
        QCOMPARE(shown.path(), path);
        QCOMPARE(shown.style(), shown.expectedStyle(path, false));
    }
    // An exact list, so a leftover temporary file or a second copy under another name fails here.
    QCOMPARE(filesUnder(m_bed->cacheFolder()), QStringList { cacheName });
    Shown again(kind);
    again.show(objectId);
    // Shown at once: found in the cache, not fetched again.
    QCOMPARE(again.path(), path);
    QCOMPARE(again.style(), again.expectedStyle(path, false));
    // One request in total for both widgets.
    QCOMPARE(downloads().size(), 1);
}

void TestVoteOptionPicture::factorTwo()
{
    const QString path = m_bed->cacheFolder() + QStringLiteral("/f2.png.256x256.png");
    // Saving an image does not create missing folders, so the cache folder is made by hand here.
    QDir().mkpath(m_bed->cacheFolder());
    QVERIFY(testPicture(100, 300).save(path));
    // 192 is twice the 96 set again below, which gives the factor of 2. The child inherits the
    // variable when it starts, so it has to be set before runChild() and put back after it, or
    // later tests would see the changed value.
    qputenv("TOVANE_DPI", "192");
    const TestSupport::ChildResult child
        = TestSupport::runChild(QStringLiteral("resizeAtFactorTwo"), { path });
    qputenv("TOVANE_DPI", "96");
    QVERIFY2(child.exitCode == 0, child.standardError.constData());
}

// Only the spellings ".gif" and ".GIF" count as a GIF; mixed case is handled as an ordinary
// picture although the bytes are the same.
void TestVoteOptionPicture::gifs_data()
{
    QTest::addColumn<QString>("objectId");
    QTest::addColumn<bool>("gif");
    QTest::newRow(".gif") << "moving.gif" << true;
    QTest::newRow(".GIF") << "moving.GIF" << true;
    QTest::newRow(".Gif is another picture") << "moving.Gif" << false;
}

void TestVoteOptionPicture::gifs()
{
    QFETCH(QString, objectId);
    QFETCH(bool, gif);
    const QByteArray bytes = twoFrameGif();
    m_store->putObject(objectId, bytes);
    // A tile, because its style sheet differs between a stretched GIF and another picture; a row
    // would pass in both cases.
    Shown shown(QStringLiteral("tile"));
    shown.show(objectId);
    const QString path = VoteOptionPicture::cachePath(objectId);
    WAIT_VERIFY(!shown.style().isEmpty());
    QCOMPARE(shown.style(), shown.expectedStyle(path, gif));
    // A GIF is shown as it came; another picture is cut to the square, which
    // a ".Gif" cannot be written as: the file stays as it came, not emptied.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
}

// A picture goes into the style sheet, which Qt decodes whole with its own
// detection: one the reader refuses, cached or just downloaded, shows the
// placeholder instead.
void TestVoteOptionPicture::picturesBeyondTheBoundsShowThePlaceholder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("cached");
    QTest::addColumn<QByteArray>("bytes");
    // Both pictures are built once and shared by the rows; QByteArray copies are cheap because the
    // data is shared.
    const QByteArray hidden = PictureBomb::gifHidingFrameBytes(16000, 16000);
    const QByteArray xbm = PictureBomb::xbmBytes(32767, 32767);
    for (const char *kind : { "row", "tile" }) {
        QTest::addRow("%s, cached GIF hiding a large frame", kind) << kind << true << hidden;
        QTest::addRow("%s, downloaded GIF hiding a large frame", kind) << kind << false << hidden;
        // The test gives every id the ending .gif, so these XBM bytes arrive under a GIF name and
        // the outcome cannot rest on the suffix.
        QTest::addRow("%s, downloaded XBM", kind) << kind << false << xbm;
    }
}

void TestVoteOptionPicture::picturesBeyondTheBoundsShowThePlaceholder()
{
    QFETCH(QString, kind);
    QFETCH(bool, cached);
    QFETCH(QByteArray, bytes);
    // Hashing the row's tag gives each row its own id, so no row depends on a file of another. The
    // value need only hold within one run.
    const QString objectId
        = QStringLiteral("hostile%1.gif").arg(qHash(QByteArray(QTest::currentDataTag())));
    // The same bytes enter by one of two routes, straight into the cache folder or through the
    // store, and both must end at the placeholder.
    if (cached)
        m_bed->cacheBytes(objectId, bytes);
    else
        m_store->putObject(objectId, bytes);
    Shown shown(kind);
    shown.show(objectId);
    WAIT_VERIFY(!shown.style().isEmpty());
    QCOMPARE(shown.style(), shown.expectedStyle(VoteOptionPicture::placeholderPath(), true));
}

void TestVoteOptionPicture::notFound()
{
    const QStringList owners { "VoteMsgItemWidget", "VotePicItemWidget" };
    for (const QString &owner : owners) {
        // A failed download leaves the style sheet as it was, so there is nothing on the widget to
        // wait for. The log line written when the slot ends is the sign that the reply has been
        // handled.
        const QString answered = QStringLiteral("exit fun %1::slot_downPicDone").arg(owner);
        // Both classes run inside one test function, so the request log and the log mark are reset
        // here by hand; init() does not run between them.
        m_environment.service().clearLog();
        m_log.mark();
        Shown shown(owner == owners.first() ? QStringLiteral("row") : QStringLiteral("tile"));
        shown.show(QString()); // the placeholder first
        const QString before = shown.style();
        shown.show(QStringLiteral("missing"));
        WAIT_VERIFY(m_log.count(answered) == 1);
        QCOMPARE(downloads().size(), 1);
        // The picture shown before, here the placeholder, stays in place after the failure.
        QCOMPARE(shown.style(), before);
        QCOMPARE(filesUnder(m_bed->cacheFolder()), QStringList());
        // Nothing was cached, so showing it again asks again.
        shown.show(QStringLiteral("missing"));
        // The count runs on from the same mark, so the second answer brings it to 2, as it does
        // the number of requests.
        WAIT_VERIFY(m_log.count(answered) == 2);
        QCOMPARE(downloads().size(), 2);
        QCOMPARE(shown.style(), before);
    }
}

void TestVoteOptionPicture::folderMade()
{
    // Makes sure the new bed has not created the folder itself; otherwise the test would prove
    // nothing about the loader.
    QVERIFY(!QFileInfo::exists(m_bed->cacheFolder()));
    m_store->putObject(QStringLiteral("first.png"), encoded(testPicture(142, 142), "PNG"));
    Shown shown(QStringLiteral("row"));
    shown.show(QStringLiteral("first.png"));
    WAIT_VERIFY(!shown.style().isEmpty());
    QVERIFY(QFileInfo::exists(VoteOptionPicture::cachePath(QStringLiteral("first.png"))));
}

void TestVoteOptionPicture::sharedDownload()
{
    m_store->putObject(QStringLiteral("both.png"), encoded(testPicture(100, 300), "PNG"));
    Shown row(QStringLiteral("row"));
    Shown tile(QStringLiteral("tile"));
    // The two calls follow each other without a wait, so the second widget asks while the first
    // one's download is still open.
    row.show(QStringLiteral("both.png"));
    tile.show(QStringLiteral("both.png"));
    const QString path = VoteOptionPicture::cachePath(QStringLiteral("both.png"));
    // Both widgets must be told of the one reply, not just the one that started the download.
    WAIT_VERIFY(!row.style().isEmpty() && !tile.style().isEmpty());
    QCOMPARE(row.style(), row.expectedStyle(path, false));
    QCOMPARE(tile.style(), tile.expectedStyle(path, false));
    QCOMPARE(downloads().size(), 1);
    QCOMPARE(QImage(path).size(), QSize(142, 142));
}

// Ids that would leave the folder, or name a subfolder, if they were pasted into a path as they
// stand.
void TestVoteOptionPicture::hostileIds_data()
{
    QTest::addColumn<QString>("objectId");
    QTest::newRow("../x") << "../x";
    QTest::newRow("a/b") << "a/b";
    QTest::newRow("a\\b") << "a\\b";
    QTest::newRow("..") << "..";
    // Joined from pieces to put a NUL character in the middle of the id, with a path step after
    // it.
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + QStringLiteral("/../b");
    // 1 << 20 is 1,048,576 characters, far longer than the file names common file systems accept.
    QTest::newRow("1 MB") << QString(1 << 20, QLatin1Char('x'));
}

void TestVoteOptionPicture::hostileIds()
{
    QFETCH(QString, objectId);
    m_store->putObject(objectId, encoded(testPicture(142, 142), "PNG"));
    for (const QString &kind : { QStringLiteral("row"), QStringLiteral("tile") }) {
        Shown shown(kind);
        shown.show(objectId);
        // Together the two checks say that the path is a direct child of the cache folder: it
        // begins with the folder, and what remains has no further slash.
        QVERIFY(shown.path().startsWith(m_bed->cacheFolder() + QLatin1Char('/')));
        QVERIFY(!shown.path().mid(m_bed->cacheFolder().size() + 1).contains(QLatin1Char('/')));
        // The first pause lets a request start, since otherwise there might be no live reply to
        // wait for. The last one leaves time for files to be written before the folder is
        // searched. Whether a request is sent at all is left open.
        QTest::qWait(20);
        waitForDownloads();
        QTest::qWait(50);
    }
    // Files only in the cache folder itself, none in a folder of their own.
    for (const QString &file : filesUnder(m_bed->userDir()))
        QVERIFY2(file.startsWith(QLatin1String("votePic/")) && file.count(QLatin1Char('/')) == 1,
                 qPrintable(file.left(200)));
    // filesUnder() does not report empty folders, so the entries of the user folder are checked as
    // well. The cache folder may be absent, for an id that never led to a file.
    QCOMPARE(QDir(m_bed->userDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QFileInfo::exists(m_bed->cacheFolder()) ? QStringList { "votePic" } : QStringList());
}

void TestVoteOptionPicture::logLines_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("owner");
    QTest::newRow("row") << "row"
                         << "VoteMsgItemWidget";
    QTest::newRow("tile") << "tile"
                          << "VotePicItemWidget";
}

void TestVoteOptionPicture::logLines()
{
    QFETCH(QString, kind);
    QFETCH(QString, owner);
    // 100 x 300 is not square, so the resize has real work to do and its log lines belong to the
    // expected sequence.
    m_store->putObject(QStringLiteral("logged.png"), encoded(testPicture(100, 300), "PNG"));
    const QString path = VoteOptionPicture::cachePath(QStringLiteral("logged.png"));
    Shown shown(kind);
    // Marked after the widget is built, so that lines from its constructor are not counted.
    m_log.mark();
    shown.show(QStringLiteral("logged.png"));
    WAIT_VERIFY(!shown.style().isEmpty());
    // The texts are compared character by character, including leading and trailing spaces and the
    // doubled closing bracket. Where two values go in, arg(owner, path) fills both in one pass, so
    // a percent sign in the path is not taken for a place marker.
    const QStringList expected {
        QStringLiteral("enter fun %1::setVoteItemPic(const QString& strObjectId))").arg(owner),
        QStringLiteral(" %1::setVoteItemPic    m_strPicPath = %2").arg(owner, path),
        QStringLiteral(" %1::setVoteItemPic    picObjectId = logged.png").arg(owner),
        QStringLiteral("exit fun %1::setVoteItemPic(const QString& strObjectId))").arg(owner),
        QStringLiteral("enter fun %1::slot_downPicDone(const HttpResponseData & repData) ")
            .arg(owner),
        QStringLiteral("enter fun %1::resizePic(QString strFilePath)").arg(owner),
        QStringLiteral("%1::resizePic  pixmap load success !").arg(owner),
        QStringLiteral("%1::resizePic  tmpPic save:1   strFilePath:%2").arg(owner, path),
        QStringLiteral("exit fun %1::resizePic(QString strFilePath)").arg(owner),
        QStringLiteral(" %1::slot_downPicDone    m_strPicPath = %2").arg(owner, path),
        QStringLiteral("exit fun %1::slot_downPicDone(const HttpResponseData & repData)")
            .arg(owner),
    };
    QStringList logged;
    for (const QString &line : m_log.linesSinceMark()) {
        // Only debug lines that name this widget class are kept, so output from other code does
        // not disturb the comparison.
        if (!line.contains(QLatin1String("[DEBUG]")) || !line.contains(owner))
            continue;
        // Drops the logger's prefix: the text starts 3 characters after the first "]: ", which is
        // the length of that mark.
        logged << line.mid(line.indexOf(QLatin1String("]: ")) + 3);
    }
    // Whole lists are compared, so a missing, extra or reordered line fails.
    QCOMPARE(logged, expected);
}

// Widgets and style sheets need a QApplication. The moc file is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
TOVANE_TEST_MAIN(TestVoteOptionPicture, QApplication)
#include "tst_vote_option_picture.moc"
