// The rows of the favourites list: each builder's roles and size hint, the
// time text, the line count, the chat pictures (download asked, late result
// by key, file on disk, emoticon fallbacks), the post thumbnails and video
// previews fetched from the object store, the service pictures' success and
// failure, head reports by code, results after a reset, the post text with
// its links, mentions and topics, hostile names kept inside the folders, and
// a picture rewritten in place showing once its download is reported again.
#include "childprocess.h"
#include "core/displayclock.h"
#include "core/mainsignalsender.h"
#include "downloads/favoritetransfers.h"
#include "fakeobjectstore.h"
#include "favoritelisttestkit.h"
#include "httptestkit.h"
#include "list/favoritedelegate.h"
#include "list/favoritelistview.h"
#include "list/favoriterowroles.h"
#include "testmain.h"

#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QJsonDocument>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QUrlQuery>
#include <cstdio>

using namespace FavoriteListTestKit;
using namespace FavoriteRowRoles;

namespace {

// A favourite's body is itself JSON carried as text inside the record, so the object is flattened
// to one compact string before it goes into an item.
QString bodyOf(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The id becomes the picture's file name and fid the key its download is asked and reported by:
// code 40 with "p40.png" and "f40" gives the request { "40", "f40", "p40.png" }. The defaults
// describe a plain picture; emoticonFallbacks passes tp 3 or 2, and pkid names the folder of a
// designed pack.
QString rowPictureBody(const QString &id, const QString &fid, int tp = 0, const QString &pkid = {})
{
    return bodyOf({ { "id", id },
                    { "fid", fid },
                    { "sz", 10 },
                    { "w", 10 },
                    { "h", 10 },
                    { "tp", tp },
                    { "pkid", pkid } });
}

// Shown by chat, post and video rows whose picture is not on disk yet. The tests compare against
// it to tell a waiting row from a filled one.
const QString kPlaceholder = QStringLiteral("Resources/images/favorite/icon_default.png");
// Service and web cards start with this picture and keep it when the fetch fails, so seeing it
// does not by itself prove that a download has ended.
const QString kServiceFailed = QStringLiteral("Resources/images/favorite/serviceMsgPicFailed.png");

} // namespace

class TestFavoriteRows : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test function, and around each data row of a
    // data-driven one, so no row list or recorded request carries over.
    void init();
    void cleanup();
    void builders_data();
    void builders();
    void fileRowHasThreeParts();
    void lineCounts_data();
    void lineCounts();
    void sizesAtFactorTwo();
    void timeText_data();
    void timeText();
    void chatPictureWaitsForItsKey();
    void chatPictureOnDisk();
    void emoticonFallbacks_data();
    void emoticonFallbacks();
    void postThumbnails_data();
    void postThumbnails();
    void onePostPictureFillsEveryRow();
    void postPictureKeepsTmpInsideItsPath();
    void videoPreview();
    void servicePicture();
    void headReportsByCode();
    void resultsAfterResetChangeNothing();
    void dynamicText_data();
    void dynamicText();
    void hostileNames_data();
    void hostileNames();
    void rewrittenPictureShowsWhenReported();
    void rowsFillWhenFirstRead();

private:
    // Shows a one-item page and returns its row. A code of 0 keeps the code in the item; another
    // value replaces it. The row is looked up in m_view, so the pointer must not be used after the
    // view or its list is reset.
    QStandardItem *build(const QJsonObject &item, qint64 code = 0);
    QStandardItem *row(qint64 code) const { return m_view->itemOf(code); }
    QStringList filesOutsideFolders() const;
    QImage paint(const QStandardItem *item) const;

    // Declared before the view so that it is destroyed after it, the same order cleanup() follows
    // by hand.
    std::unique_ptr<Bed> m_bed;
    std::unique_ptr<FavoriteListView> m_view;
    QList<QStringList> m_pictureRequests; // code, key, name
};

void TestFavoriteRows::init()
{
    // The bed supplies the folders and the fake service the rows work with, so it is up before the
    // view is created.
    m_bed = std::make_unique<Bed>();
    QString error;
    // A failed check returns from init() at once, leaving m_view null. Qt Test then skips the test
    // function but still runs cleanup(), where resetting a null pointer does no harm.
    QVERIFY2(m_bed->start(&error), qPrintable(error));
    m_bed->startBus();
    m_bed->serveFavorites(QJsonArray());
    m_view = std::make_unique<FavoriteListView>();
    m_pictureRequests.clear();
    // Connected before a row is built, so no request is missed. The lambda takes the strings by
    // reference because the signal does, and stores copies that outlive the emit.
    connect(m_view.get(), &FavoriteListView::signal_downMessageDataPic, this,
            [this](qlonglong code, QString &key, QString &name) {
                m_pictureRequests.append({ QString::number(code), key, name });
            });
}

void TestFavoriteRows::cleanup()
{
    // The order matters: the view goes first so that late results find no row, then the transfers
    // and replies drain while the bed can still answer them, and only then is the bed taken down.
    m_view.reset();
    WAIT_VERIFY(FavoriteTransfers::instance()->inFlight() == 0);
    WAIT_VERIFY(HttpTestKit::liveReplies() == 0);
    // timeText() fixes the clock. It is put back here rather than there because cleanup() also
    // runs after a failed check.
    DisplayClock::useSystemTime();
    m_bed.reset();
}

QStandardItem *TestFavoriteRows::build(const QJsonObject &item, qint64 code)
{
    FavoriteData favorite = favoriteOf(item);
    // JSON numbers are doubles here: a code beyond 2^53 is set on the record.
    if (code)
        favorite.favoriteCode = code;
    QList<FavoriteData> page { favorite };
    // A page adds to the rows already listed. Tests that build two rows rely on this when they go
    // on using the first pointer.
    m_view->slot_showServerSearchedResult(page);
    // Looked up by the record's code, not by the parameter, which is 0 when the item's own code is
    // kept.
    return m_view->itemOf(favorite.favoriteCode);
}

// Lists, relative to the user's folder, the files that lie in none of the three picture folders.
// An empty list means that no name led a download to another place in that folder.
QStringList TestFavoriteRows::filesOutsideFolders() const
{
    QStringList outside;
    const QDir root(m_bed->userDir());
    // Hidden files are included, so a name that begins with a dot cannot slip past the check.
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString relative = root.relativeFilePath(it.next());
        // The slash is part of each prefix, so a sibling such as "picFavorite2/a.png" counts as
        // outside.
        if (!relative.startsWith(QLatin1String("picFavorite/"))
            && !relative.startsWith(QLatin1String("dynamic/"))
            && !relative.startsWith(QLatin1String("VideoMsgRec/")))
            outside << relative;
    }
    return outside;
}

void TestFavoriteRows::builders_data()
{
    QTest::addColumn<QJsonObject>("item");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("bodyKind");
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("link");

    QTest::newRow("service card") << serviceItem(1, "Leave plan", "", "https://hr.test/a")
                                  << "serviceMessage" << 0 << "Leave plan" << 125
                                  << "https://hr.test/a";
    QTest::newRow("web link") << webItem(2, "Notes", "", "https://docs.test/n") << "webMessage" << 0
                              << "Notes" << 125 << "https://docs.test/n";
    // The height is written as a sum because it depends on the title: 20 for each line plus a
    // fixed 167, so 187 for one line. lineCounts() checks the same sum for more lines.
    QTest::newRow("mixed, one line") << mixItem(3, "New office", QString()) << "serviceMixMessage"
                                     << 3 << "New office" << 20 + 167 << "";
    QTest::newRow("chat text") << chatItem(4, 1, "hello") << "chatMessage" << 1 << "hello" << 127
                               << "";
    QTest::newRow("chat rich text")
        << chatItem(5, 2, bodyOf({ { "t", "rich" } })) << "chatMessage" << 1 << "rich" << 127 << "";
    // A picture row is 40 taller than a text row, 167 against 127, and has a fixed mark as its
    // body text.
    QTest::newRow("chat picture") << chatItem(6, 3, rowPictureBody("p6.png", "f6")) << "chatMessage"
                                  << 2 << "[pic]" << 167 << "";
    QTest::newRow("post text") << postItem(7, "just words", {}) << "dynamicMessage" << 1
                               << "just words" << 127 << "";
    // The last argument is the attachment type. It adds a mark straight after the words, with no
    // space: "see" with type "1" becomes "see[topic]", and a post with no words shows the mark
    // alone.
    QTest::newRow("post topic mark")
        << postItem(8, "see", {}, "1") << "dynamicMessage" << 1 << "see[topic]" << 127 << "";
    QTest::newRow("post vote mark")
        << postItem(9, "", {}, "4") << "dynamicMessage" << 1 << "[vote]" << 127 << "";
    QTest::newRow("post link mark")
        << postItem(10, "x", {}, "5") << "dynamicMessage" << 1 << "x[webmessage]" << 127 << "";
    QTest::newRow("unsupported kind") << otherItem(11, "noteMessage") << "invalidMessage" << 0
                                      << "favoriteNoSupport" << 127 << "";
    // Chat kinds with no builder fall back to the unsupported row. Adding 20 to the sub type gives
    // the codes 25, 32 and 53, clear of the fixed rows above.
    for (int subType : { 5, 12, 33 })
        QTest::addRow("chat subType %d", subType)
            << chatItem(20 + subType, subType, "{}") << "invalidMessage" << 0 << "favoriteNoSupport"
            << 127 << "";
}

void TestFavoriteRows::builders()
{
    QFETCH(QJsonObject, item);
    QFETCH(QString, kind);
    QFETCH(int, bodyKind);
    QFETCH(QString, body);
    QFETCH(int, height);
    QFETCH(QString, link);
    const QStandardItem *built = build(item);
    QVERIFY(built);
    QCOMPARE(built->data(Kind).toString(), kind);
    QCOMPARE(built->data(BodyKind).toInt(), bodyKind);
    QCOMPARE(built->data(Body).toString(), body);
    QCOMPARE(built->sizeHint(), QSize(249, height));
    // A row without a link has no text under this role, which reads back as an empty string and so
    // matches the empty value in the table.
    QCOMPARE(built->data(Link).toString(), link);
    // The expected code is read from the JSON item, which is exact here because these codes are
    // small.
    QCOMPARE(built->data(Code).toLongLong(), item.value("favoriteCode").toVariant().toLongLong());
    // An unsupported row carries no sender at all. The check is for a null value, which is
    // stricter than an empty text and would catch a builder that sets the role anyway.
    if (kind == QLatin1String("invalidMessage")) {
        QVERIFY(built->data(HeadPath).isNull());
        QVERIFY(built->data(Name).isNull());
    } else {
        QVERIFY(!built->data(HeadPath).toString().isEmpty());
    }
}

// A file row packs its body into one string with "<>" between the parts. The name comes second and
// the readable size third, where 2048 bytes become "2KB". Whoever splits the string depends on
// there being exactly three parts.
void TestFavoriteRows::fileRowHasThreeParts()
{
    const QString body = bodyOf({ { "id", "file-1" }, { "n", "report.docx" }, { "sz", 2048 } });
    const QStandardItem *built = build(chatItem(30, 23, body));
    QVERIFY(built);
    QCOMPARE(built->data(BodyKind).toInt(), int(FileBody));
    QCOMPARE(built->sizeHint(), QSize(249, 117));
    const QStringList parts = built->data(Body).toString().split(QStringLiteral("<>"));
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts.at(1), QStringLiteral("report.docx"));
    QCOMPARE(parts.at(2), QStringLiteral("2KB"));
}

void TestFavoriteRows::lineCounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    // Empty text still counts as one line, so a mixed row without a title keeps the height of 187.
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("short") << "一行" << 1;
    QTest::newRow("two lines") << QString(20, QChar(0x5b57)) << 2;
    // The same character repeated 200 times would need far more lines than the 20 above, yet the
    // count stops at three. That caps a mixed row at 20 * 3 + 167 = 227.
    QTest::newRow("cut at three") << QString(200, QChar(0x5b57)) << 3;
    // A line feed starts a new line even though both parts would fit on one.
    QTest::newRow("line feeds") << "a\nb" << 2;
}

void TestFavoriteRows::lineCounts()
{
    QFETCH(QString, text);
    QFETCH(int, lines);
    QCOMPARE(m_view->countTextLines(text), lines);
    // A mixed message is as tall as its title's lines.
    const QStandardItem *built = build(mixItem(90, text, QString()));
    QCOMPARE(built->data(TextLines).toInt(), lines);
    QCOMPARE(built->sizeHint(), QSize(249, 20 * lines + 167));
}

// The row sizes scale with the screen: the same builders in a process at
// twice the DPI.
void TestFavoriteRows::sizesAtFactorTwo()
{
    const QByteArray own = qgetenv("TOVANE_DPI");
    // The child process inherits the environment, so the value has to be set before it starts. 192
    // is twice the usual 96 DPI.
    qputenv("TOVANE_DPI", "192");
    const TestSupport::ChildResult child = TestSupport::runChild(QStringLiteral("rowSizes"));
    // Put back before the first check, since a failed check returns at once and would leave the
    // doubled value to the tests that follow.
    qputenv("TOVANE_DPI", own);
    // Checked before the exit code, because a crashed child has no meaningful one. Its error
    // output becomes the failure message.
    QVERIFY2(!child.crashed, child.standardError.constData());
    QCOMPARE(child.exitCode, 0);
    const QMap<QString, QString> sizes = TestSupport::parseKeyValueLines(child.standardOutput);
    // Each figure is double the one at factor one: 249x125 gives 498x250, 127 gives 254, and a
    // one-line mixed row gives 2 * (20 + 167) = 374.
    QCOMPARE(sizes.value("service"), QStringLiteral("498x250"));
    QCOMPARE(sizes.value("web"), QStringLiteral("498x250"));
    QCOMPARE(sizes.value("post"), QStringLiteral("498x254"));
    QCOMPARE(sizes.value("mixed"), QStringLiteral("498x374"));
    QCOMPARE(sizes.value("other"), QStringLiteral("498x254"));
}

// Runs in the child that sizesAtFactorTwo() starts and prints one "name=WIDTHxHEIGHT" line for
// each row, which the parent parses. The names here and the keys looked up there must stay the
// same.
TOVANE_CHILD_CASE(rowSizes)
{
    Q_UNUSED(args);
    FavoriteListView view;
    QList<FavoriteData> page { favoriteOf(serviceItem(1, "t", "", "https://a.test")),
                               favoriteOf(webItem(2, "t", "", "https://a.test")),
                               favoriteOf(postItem(3, "words", {})),
                               favoriteOf(mixItem(4, "title", QString())),
                               favoriteOf(otherItem(5, "other")) };
    view.slot_showServerSearchedResult(page);
    const char *names[] = { "service", "web", "post", "mixed", "other" };
    // The codes run from 1 to 5 in the order of names, so code - 1 is the index. An item added to
    // the page needs its name at the matching place.
    for (int code = 1; code <= 5; ++code) {
        const QSize size = view.itemOf(code)->sizeHint();
        std::printf("%s=%dx%d\n", names[code - 1], size.width(), size.height());
    }
    return 0;
}

// The dates only make sense against the moment fixed in timeText(), noon on 15 June 2026. The same
// day gives a word, the same year month and day, and another year the full date.
void TestFavoriteRows::timeText_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("text");
    QTest::newRow("today") << QDateTime(QDate(2026, 6, 15), QTime(8, 0)) << "lgToday";
    QTest::newRow("this year") << QDateTime(QDate(2026, 3, 3), QTime(8, 0)) << "03/03";
    QTest::newRow("other year") << QDateTime(QDate(2019, 3, 3), QTime(8, 0)) << "2019/03/03";
}

void TestFavoriteRows::timeText()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, text);
    // Fixed before the text is asked for, so the result does not depend on the day the test runs.
    DisplayClock::setFixedNow(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
    QCOMPARE(m_view->getTimeStr(time.toMSecsSinceEpoch()), text);
}

// Draws one row into an image with its corner at (0, 0), so pixel positions in the image are
// positions in the row.
QImage TestFavoriteRows::paint(const QStandardItem *item) const
{
    QImage image(249, 127, QImage::Format_ARGB32);
    // A new image holds undefined pixels. The white ground makes sure that a colour found later
    // was really painted.
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = image.rect();
    // Each call uses a new delegate, so a picture kept between two paints is not kept in the
    // delegate object itself.
    FavoriteDelegate().paint(&painter, option, item->index());
    return image;
}

void TestFavoriteRows::chatPictureWaitsForItsKey()
{
    QStandardItem *built = build(chatItem(40, 3, rowPictureBody("p40.png", "f40")));
    // This read comes before the request check on purpose: the row fills, and asks for its
    // picture, when it is first read.
    QCOMPARE(built->data(PicturePath).toString(), kPlaceholder);
    QCOMPARE(m_pictureRequests, (QList<QStringList> { { "40", "f40", "p40.png" } }));
    // The code is right but the key is not, so the row must keep waiting. Both have to match
    // before a path is accepted.
    m_view->updateChatPicture(QStringLiteral("40"), QStringLiteral("other"), QStringLiteral("/x"));
    QCOMPARE(built->data(PicturePath).toString(), kPlaceholder);
    m_view->updateChatPicture(QStringLiteral("40"), QStringLiteral("f40"), QStringLiteral("/p"));
    QCOMPARE(built->data(PicturePath).toString(), QStringLiteral("/p"));
    // Once filled, a repeated report changes nothing.
    m_view->updateChatPicture(QStringLiteral("40"), QStringLiteral("f40"), QStringLiteral("/q"));
    QCOMPARE(built->data(PicturePath).toString(), QStringLiteral("/p"));
}

void TestFavoriteRows::chatPictureOnDisk()
{
    const QString file = m_bed->favoritePicDir() + QStringLiteral("p41.png");
    // Written before the row is read, because the row looks for the file when it fills. Finding it
    // there, it shows the path at once and sends no request.
    FavoriteListTestKit::writePicture(file);
    const QStandardItem *built = build(chatItem(41, 3, rowPictureBody("p41.png", "f41")));
    QCOMPARE(built->data(PicturePath).toString(), file);
    QVERIFY(m_pictureRequests.isEmpty());
}

void TestFavoriteRows::emoticonFallbacks_data()
{
    QTest::addColumn<int>("tp");
    QTest::addColumn<QString>("folder");
    // These folders belong to the application's data location, not to the favourites folder. The
    // folder names, "promption" included, must match the view's spelling letter for letter.
    const QString root = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/designEmotion/u1/");
    QTest::newRow("designed pack") << 3 << root + QStringLiteral("pk1/");
    QTest::newRow("promotion") << 2 << root + QStringLiteral("promption/");
}

// A picture that is not in the favourites folder is an emoticon of its pack
// or of the promotion set when it lies there.
void TestFavoriteRows::emoticonFallbacks()
{
    QFETCH(int, tp);
    QFETCH(QString, folder);
    const QString file = folder + QStringLiteral("e1.gif");
    FavoriteListTestKit::writePicture(file);
    const QStandardItem *built = build(chatItem(42, 3, rowPictureBody("e1.gif", "fe1", tp, "pk1")));
    QVERIFY(built);
    QCOMPARE(built->data(PicturePath).toString(), file);
    QVERIFY(m_pictureRequests.isEmpty());
    // Both data rows use the name e1.gif, so the file is taken away again and the next row finds
    // only the one it writes itself.
    QFile::remove(file);
}

void TestFavoriteRows::postThumbnails_data()
{
    QTest::addColumn<QString>("photoId");
    QTest::addColumn<QString>("fileName");
    // A photo id without a suffix is given ".jpg", and the thumbnail repeats the suffix after the
    // size: "abc" becomes "abc.jpg.256x256.jpg", while "abc.png" keeps its own.
    QTest::newRow("no suffix") << "abc"
                               << "abc.jpg.256x256.jpg";
    QTest::newRow("png") << "abc.png"
                         << "abc.png.256x256.png";
}

void TestFavoriteRows::postThumbnails()
{
    QFETCH(QString, photoId);
    QFETCH(QString, fileName);
    // Stored without a suffix for both data rows, because the object id asked for is the photo id
    // with its suffix cut off: "abc.png" also asks for "abc".
    m_bed->store().putObject(QStringLiteral("abc"), QByteArrayLiteral("thumb"));
    QStandardItem *built = build(postItem(50, "with picture", { photoId }));
    QCOMPARE(built->data(BodyKind).toInt(), int(TextAndPictureBody));
    QCOMPARE(built->data(PicturePath).toString(), kPlaceholder);
    const QString path = m_bed->dynamicDir() + fileName;
    QTRY_COMPARE_WITH_TIMEOUT(built->data(PicturePath).toString(), path, 30000);
    QVERIFY(QFile::exists(path));
    // Counts the requests that reached the service, so that a second fetch for the same row would
    // fail the test even though the picture shows correctly.
    int asked = 0;
    for (const FakeRequest &request : m_bed->service().requests(
             m_bed->centreHost(), QStringLiteral("/center/im/downloadObject.do"))) {
        ++asked;
        const QUrlQuery query(request.query);
        QCOMPARE(query.queryItemValue(QStringLiteral("objectId")), QStringLiteral("abc"));
        QCOMPARE(query.queryItemValue(QStringLiteral("isThumbnail")), QStringLiteral("true"));
    }
    QCOMPARE(asked, 1);
    // On disk now: the next row of that picture fetches nothing.
    const QStandardItem *again = build(postItem(51, "", { photoId }));
    QCOMPARE(again->data(PicturePath).toString(), path);
    // Without words the row becomes a picture-only one and takes the height of 167.
    QCOMPARE(again->data(BodyKind).toInt(), int(PictureBody));
    QCOMPARE(again->sizeHint(), QSize(249, 167));
}

// Both posts name the same photo, so they share one file, "shared.jpg.256x256.jpg", and each row
// has to end up with its path.
void TestFavoriteRows::onePostPictureFillsEveryRow()
{
    m_bed->store().putObject(QStringLiteral("shared"), QByteArrayLiteral("thumb"));
    QStandardItem *first = build(postItem(52, "a", { "shared" }));
    QStandardItem *second = build(postItem(53, "b", { "shared" }));
    const QString path = m_bed->dynamicDir() + QStringLiteral("shared.jpg.256x256.jpg");
    QTRY_COMPARE_WITH_TIMEOUT(first->data(PicturePath).toString(), path, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(second->data(PicturePath).toString(), path, 30000);
}

// Only a trailing ".tmp" leaves the finished file's path: a folder or name
// holding ".tmp" elsewhere stays as it is.
void TestFavoriteRows::postPictureKeepsTmpInsideItsPath()
{
    QStandardItem *built = build(postItem(55, "a", { "p.tmp.x" }));
    // Read once, the row waits for its picture.
    QCOMPARE(built->data(PicturePath).toString(), kPlaceholder);
    const QString folder = m_bed->dynamicDir() + QStringLiteral("a.tmpdir/");
    // The path holds ".tmp" three times: in the folder, inside the id and at the end. Only the
    // last may go, so "a.tmpdir/p.tmp.x.jpg.tmp" must end as "a.tmpdir/p.tmp.x.jpg".
    const QString written = folder + QStringLiteral("p.tmp.x.jpg.tmp");
    FavoriteListTestKit::writePicture(written);
    HttpResponseData result;
    result.filePath = written;
    // The transfer id is the post's photo id. It ties the result to the waiting row, since the
    // file's path alone does not name one.
    result.transferId = QStringLiteral("p.tmp.x");
    m_view->slot_downDynamicFirstPicDone(result);
    const QString finished = folder + QStringLiteral("p.tmp.x.jpg");
    QCOMPARE(built->data(PicturePath).toString(), finished);
    QVERIFY(QFile::exists(finished));
    // The file is renamed, not copied: the finished name exists and the temporary one is gone.
    QVERIFY(!QFile::exists(written));
}

void TestFavoriteRows::videoPreview()
{
    // As with post pictures, the object is stored under the id without its suffix: "prev.jpg" is
    // fetched as "prev".
    m_bed->store().putObject(QStringLiteral("prev"), QByteArrayLiteral("preview"));
    const QJsonObject video {
        { "id", "v1" }, { "n", "v.mp4" }, { "pid", "prev.jpg" }, { "pn", "prev.jpg" }
    };
    QStandardItem *built = build(postItem(54, "clip", {}, "3", video));
    QCOMPARE(built->data(AttachmentType).toString(), QStringLiteral("3"));
    QCOMPARE(built->data(PicturePath).toString(), kPlaceholder);
    QCOMPARE(built->data(Body).toString(), QStringLiteral("clip[video]"));
    // The preview goes to the video folder, not to the one that holds post thumbnails.
    const QString path = m_bed->videoDir() + QStringLiteral("prev.jpg");
    QTRY_COMPARE_WITH_TIMEOUT(built->data(PicturePath).toString(), path, 30000);
}

void TestFavoriteRows::servicePicture()
{
    m_bed->store().putObject(QStringLiteral("svc-pic"), QByteArrayLiteral("card"));
    QStandardItem *good = build(serviceItem(60, "card", "svc-pic", "https://a.test"));
    QStandardItem *bad = build(webItem(61, "link", "no-such", "https://b.test"));
    // These reads also fill the rows and start both fetches. They show the failure picture
    // already, before either answer has come.
    QCOMPARE(good->data(PicturePath).toString(), kServiceFailed);
    QCOMPARE(bad->data(PicturePath).toString(), kServiceFailed);
    QTRY_COMPARE_WITH_TIMEOUT(good->data(PicturePath).toString(),
                              m_bed->favoritePicDir() + QStringLiteral("svc-pic.png"), 30000);
    // A failed fetch changes nothing visible, so there is no new value to wait for. The test waits
    // until no transfer is left and then lets queued results be delivered; without both, the last
    // check could pass too early.
    WAIT_VERIFY(FavoriteTransfers::instance()->inFlight() == 0);
    QCoreApplication::processEvents();
    QCOMPARE(bad->data(PicturePath).toString(), kServiceFailed);
}

void TestFavoriteRows::headReportsByCode()
{
    // This is 2^53 - 1, the end of the range in which a double holds every whole number exactly,
    // so the code survives JSON without being set on the record.
    QStandardItem *built = build(chatItem(Q_INT64_C(9007199254740991), 1, "hi"));
    emit MainSignalSender::instance()->signal_notifyDownloadServiceIconResult(
        QStringLiteral("9007199254740991"), QStringLiteral("/heads/h.png"));
    // Compared right after the emit with no wait, so the report has to reach the row within the
    // emit itself.
    QCOMPARE(built->data(HeadPath).toString(), QStringLiteral("/heads/h.png"));
    // Another program's id changes no row.
    emit MainSignalSender::instance()->signal_notifyDownloadServiceIconResult(
        QStringLiteral("u1@x"), QStringLiteral("/heads/other.png"));
    QCOMPARE(built->data(HeadPath).toString(), QStringLiteral("/heads/h.png"));
}

void TestFavoriteRows::resultsAfterResetChangeNothing()
{
    m_bed->store().putObject(QStringLiteral("late"), QByteArrayLiteral("thumb"));
    // The answer is held back for 300 ms, so a request made before the reset would end after it.
    m_bed->store().setPacing(QStringLiteral("late"), FakeReply().setDelay(300));
    build(postItem(70, "a", { "late" }));
    build(chatItem(71, 3, rowPictureBody("p71.png", "f71")));
    // The pointers returned by the two builds above were not kept, because the reset removes their
    // rows.
    m_view->resetFavoriteList();
    m_view->updateChatPicture(QStringLiteral("71"), QStringLiteral("f71"), QStringLiteral("/x"));
    // The new row takes the old code 71 but is plain text, so a picture path found on it could
    // only have come from the earlier row.
    QList<FavoriteData> page { favoriteOf(chatItem(71, 1, "new")) };
    m_view->slot_showServerSearchedResult(page);
    WAIT_VERIFY(FavoriteTransfers::instance()->inFlight() == 0);
    QCoreApplication::processEvents();
    QVERIFY(!m_view->itemOf(70));
    // Compared with an empty QVariant rather than empty text: the role must never have been set.
    QCOMPARE(m_view->itemOf(71)->data(PicturePath), QVariant());
}

void TestFavoriteRows::dynamicText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "hello"
                           << "hello";
    QTest::newRow("link") << "see http://a.test/x now"
                          << "see networkLink now";
    // An address counts as a link with or without a scheme, and each one is replaced separately.
    QTest::newRow("two links") << "www.a.test and https://b.test"
                               << "networkLink and networkLink";
    QTest::newRow("mention") << "hi {{@u2|Li Na}}!"
                             << "hi @Li Na!";
    // A mention with no id is dropped whole, name included, and only the space before it stays.
    QTest::newRow("mention without id") << "hi {{@|x}}"
                                        << "hi ";
    // The id after the bar is dropped, while the title keeps both of its # signs.
    QTest::newRow("topic") << "{{#Launch#|abc12}} done"
                           << "#Launch# done";
    QTest::newRow("both") << "{{@u2|Li}} in {{#T#|t1}}"
                          << "@Li in #T#";
}

void TestFavoriteRows::dynamicText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(m_view->convertDynamicText(text), shown);
}

void TestFavoriteRows::hostileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent") << "../x";
    QTest::newRow("separator") << "a/b";
    // The length of 7 is passed because the text would otherwise end at the zero character: a, the
    // zero, b, the dot, p, n and g.
    QTest::newRow("nul") << QString::fromUtf16(u"a\u0000b.png", 7);
    QTest::newRow("quotes") << "a\"b'.png";
    // 1 << 20 is 1,048,576 characters, far more than common file systems allow in one name.
    QTest::newRow("long") << QString(1 << 20, QLatin1Char('y'));
}

void TestFavoriteRows::hostileNames()
{
    QFETCH(QString, name);
    // The largest qint64. The rows count down from it to stay distinct, and since JSON doubles
    // cannot hold such codes, build() sets them on the record.
    const qint64 code = Q_INT64_C(9223372036854775807);
    const QList<QStandardItem *> rows {
        build(chatItem(0, 3, rowPictureBody(name, name)), code),
        build(postItem(0, "p", { name }), code - 1),
        build(postItem(0, "v", {}, "3", { { "id", "v" }, { "pid", name }, { "pn", name } }),
              code - 2),
        build(serviceItem(0, "s", name, "https://a.test"), code - 3),
        build(mixItem(0, "m", name), code - 4),
    };
    // Reading a row fills it, which asks for its picture.
    for (const QStandardItem *built : rows) {
        QVERIFY(built);
        QVERIFY(!built->data(PicturePath).toString().isEmpty());
    }
    // The folder is listed only after the transfers have ended, since one still running could
    // write a file later.
    WAIT_VERIFY(FavoriteTransfers::instance()->inFlight() == 0);
    QCOMPARE(filesOutsideFolders(), QStringList());
    for (const QStringList &request : m_pictureRequests)
        QVERIFY(!request.at(2).contains(QLatin1Char('/')));
}

// A download that replaces a picture the row already shows, under the same
// path, reports it again: the row then paints the new picture, not the one
// decoded before (the service picture at (12, 44), the head at (12, 12)).
void TestFavoriteRows::rewrittenPictureShowsWhenReported()
{
    QString pictureId = QStringLiteral("svc-again");
    QString picturePath = m_bed->favoritePicDir() + pictureId + QStringLiteral(".png");
    const QString headPath = m_bed->userDir() + QStringLiteral("/heads/h62.png");
    // Both files exist in red before the row is built, so the first paint decodes the old pictures
    // and a stale copy would show as red later.
    FavoriteListTestKit::writePicture(picturePath, Qt::red);
    FavoriteListTestKit::writePicture(headPath, Qt::red);
    QStandardItem *built = build(serviceItem(62, "card", pictureId, "https://a.test"));
    QCOMPARE(built->data(PicturePath).toString(), picturePath);
    m_view->updateServiceIcon(QStringLiteral("62"), headPath);
    QImage shown = paint(built);
    // With the corners given above, (40, 72) lies 28 pixels into the service picture both ways,
    // and (22, 22) lies 10 pixels into the head.
    QCOMPARE(shown.pixelColor(40, 72), QColor(Qt::red));
    QCOMPARE(shown.pixelColor(22, 22), QColor(Qt::red));

    // Both writes can fall within one tick of the file clock, so the second is dated five seconds
    // ahead to give the files a clearly different time.
    const QDateTime later = QDateTime::currentDateTime().addSecs(5);
    for (const QString &path : { picturePath, headPath }) {
        FavoriteListTestKit::writePicture(path, Qt::blue);
        QFile file(path);
        // Changing a file's time needs it open, and ReadWrite opens it without cutting off the
        // picture just written.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(later, QFileDevice::FileModificationTime));
    }
    // The path is the one the row already holds, so the role's value does not change. The report
    // alone has to make the next paint read the file again.
    m_view->slot_updateServiceImage(true, 62, pictureId, picturePath);
    m_view->updateServiceIcon(QStringLiteral("62"), headPath);
    shown = paint(built);
    QCOMPARE(shown.pixelColor(40, 72), QColor(Qt::blue));
    QCOMPARE(shown.pixelColor(22, 22), QColor(Qt::blue));
}

// A row is built with what lays the list out; what it shows, and the picture
// it fetches, come the first time it is read. A report that reached the row
// before is kept.
void TestFavoriteRows::rowsFillWhenFirstRead()
{
    QStandardItem *chat = build(chatItem(80, 3, rowPictureBody("p80.png", "f80")));
    QStandardItem *card = build(serviceItem(81, "card", "", "https://a.test"));
    // Kind, code and size are what the list needs to lay itself out, so reading them must not fill
    // the row. The empty request list below proves it.
    QCOMPARE(chat->data(Kind).toString(), QStringLiteral("chatMessage"));
    QCOMPARE(chat->data(Code).toLongLong(), 80);
    QCOMPARE(chat->sizeHint(), QSize(249, 167));
    QVERIFY(m_pictureRequests.isEmpty());
    m_view->updateServiceIcon(QStringLiteral("81"), QStringLiteral("/heads/h81.png"));

    // The first read of a shown role fills the row, and its picture request goes out during that
    // read.
    QCOMPARE(chat->data(Body).toString(), QStringLiteral("[pic]"));
    QCOMPARE(m_pictureRequests, (QList<QStringList> { { "80", "f80", "p80.png" } }));
    QCOMPARE(chat->data(PicturePath).toString(), kPlaceholder);
    QCOMPARE(card->data(Body).toString(), QStringLiteral("card"));
    // The head was reported before the card was filled, so filling must not overwrite it with the
    // default one.
    QCOMPARE(card->data(HeadPath).toString(), QStringLiteral("/heads/h81.png"));
    // Filled once: reading again asks for nothing more.
    QCOMPARE(chat->data(Name).toString(), chat->data(Name).toString());
    QCOMPARE(m_pictureRequests.size(), 1);
}

TOVANE_TEST_MAIN(TestFavoriteRows, QApplication)
#include "tst_favorite_rows.moc"
