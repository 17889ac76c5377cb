/*
 * These tests check the default values of plain records and, in more depth, how FavoriteData
 * copies, assigns and destroys the sub-records it holds through raw pointers. A bit mask states
 * which sub-records a favourite holds: makeFavorite builds one from a mask, bodiesOf reads the
 * mask back, and verifyOwnCopies compares contents and addresses. Values come from a seed, so a
 * test can tell whose data it is looking at and rebuild the expected record later. The rule behind
 * the expected masks is that a copy keeps the sub-records belonging to favoriteType and drops the
 * others.
 */
#include "recordkit.h"
#include "testmain.h"

#include "records/feed/capplicationdatanew.h"
#include "records/feed/cmultimeeinginfo.h"
#include "records/feed/dbapplicationdatanew.h"
#include "records/feed/dbmenutreedata.h"
#include "records/feed/dynamicrequestdata.h"
#include "records/feed/dynamicresponsedata.h"
#include "records/feed/favoritechatdata.h"
#include "records/feed/favoritedata.h"
#include "records/feed/favoriteservicedata.h"
#include "records/feed/favoriteservicemixdata.h"
#include "records/feed/favoritewebdata.h"
#include "records/feed/topicclassdata.h"
#include "records/feed/topicdata.h"

#include <QtTest>

using namespace RecordKit;

// The feed, favourite and workbench records: their defaults, and the
// ownership rules of FavoriteData, whose sub-records no two items may share.
// A sub-record freed twice, read after it was freed or never freed fails the
// sanitizers of the test build.
class TestRecordsFeedFavorite : public QObject
{
    Q_OBJECT

private slots:
    void defaults_data();
    void defaults();
    void defaultValues();
    void copyTakesTheBodyOfItsKind_data();
    void copyTakesTheBodyOfItsKind();
    void assignmentAcrossKinds_data();
    void assignmentAcrossKinds();
    void selfAssignmentKeepsTheFavorite();
    void destructionFreesTheBody();
};

namespace {

// Which sub-records a favourite holds, in member order.
enum Slot {
    // The values are single bits so that they can be combined: Request | Status is 8 + 16 = 24.
    Service = 1,
    Mix = 2,
    Chat = 4,
    Request = 8,
    Status = 16,
    Web = 32,
    // The sum of the six bits, 1 + 2 + 4 + 8 + 16 + 32. A further slot needs the next bit, a
    // larger All, and a line in makeFavorite, bodiesOf and verifyOwnCopies.
    All = 63,
};

// Makes `f` a favourite of `kind` holding the sub-records of `bodies`, each
// filled with values of its own. Built in place: a returned favourite would
// be a copy, which keeps only the body of its kind.
void makeFavorite(FavoriteData &f, const QString &kind, int bodies, int seed)
{
    // The seed keeps favourites apart: seed 3 gives favoriteCode 1003 and createTime 2003.
    f.favoriteCode = 1000 + seed;
    f.createTime = 2000 + seed;
    f.favoriteType = kind;
    f.content = QStringLiteral("{\n   \"k\" : %1\n}\n").arg(seed);
    // The favourite takes ownership of what is allocated here and below. `f` must come in without
    // sub-records, because the pointers are overwritten without freeing what they held. Each slot
    // adds its own offset to the seed, from 1 for the service to 6 for the web body, so no two
    // slots of one favourite share a seed.
    if (bodies & Service)
        f.serviceMessage = new FavoriteServiceData(filled<FavoriteServiceData>(seed + 1));
    if (bodies & Mix)
        f.serviceMixMessage = new FavoriteServiceMixData(filled<FavoriteServiceMixData>(seed + 2));
    if (bodies & Chat)
        f.chatMessage = new FavoriteChatData(filled<FavoriteChatData>(seed + 3));
    if (bodies & Request)
        f.dynamicRequest = new DynamicRequestData(filled<DynamicRequestData>(seed + 4));
    if (bodies & Status)
        f.dynamicMessage = new DynamicResponseData(filled<DynamicResponseData>(seed + 5));
    if (bodies & Web)
        f.webMessage = new FavoriteWebData(filled<FavoriteWebData>(seed + 6));
}

// Turns the non-null pointers back into a mask of Slot bits, so that one comparison checks both
// what is present and what is absent.
int bodiesOf(const FavoriteData &f)
{
    return (f.serviceMessage ? Service : 0) | (f.serviceMixMessage ? Mix : 0)
        | (f.chatMessage ? Chat : 0) | (f.dynamicRequest ? Request : 0)
        | (f.dynamicMessage ? Status : 0) | (f.webMessage ? Web : 0);
}

// The copy holds its own allocation of every sub-record it has, with the
// source's values.
void verifyOwnCopies(const FavoriteData &copy, const FavoriteData &source)
{
    // A failing QCOMPARE or QVERIFY returns from this helper alone; the failure is recorded, but
    // the calling test goes on.
    QCOMPARE(copy.favoriteCode, source.favoriteCode);
    QCOMPARE(copy.createTime, source.createTime);
    QCOMPARE(copy.favoriteType, source.favoriteType);
    QCOMPARE(copy.content, source.content);
    // A sub-record missing from the copy passes, since copies may drop some; callers check with
    // bodiesOf that the right ones are there. If present, it must lie at another address than the
    // source's and have the same dump. The lambda is generic because the six pointers have
    // different types.
    const auto same = [](const auto *mine, const auto *theirs) {
        if (!mine)
            return true;
        return mine != theirs && theirs && dumpOf(*mine) == dumpOf(*theirs);
    };
    QVERIFY(same(copy.serviceMessage, source.serviceMessage));
    QVERIFY(same(copy.serviceMixMessage, source.serviceMixMessage));
    QVERIFY(same(copy.chatMessage, source.chatMessage));
    QVERIFY(same(copy.dynamicRequest, source.dynamicRequest));
    QVERIFY(same(copy.dynamicMessage, source.dynamicMessage));
    QVERIFY(same(copy.webMessage, source.webMessage));
}

} // namespace

void TestRecordsFeedFavorite::defaults_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QStringList>("setTexts");
    QTest::addColumn<QStringList>("setNumbers");

    // A row names the members whose default is not null or not 0; empty lists mean that there are
    // none. The values themselves are checked in defaultValues.
    const auto row
        = [](const QString &record, const QStringList &texts, const QStringList &numbers) {
              QTest::newRow(qPrintable(record)) << record << texts << numbers;
          };
    row(typeName<TopicData>(), { "classifyId" }, {});
    row(typeName<TopicClassData>(), {}, {});
    row(typeName<DynamicRequestData>(), { "cmtId" }, {});
    row(typeName<DynamicResponseData>(), {}, {});
    row(typeName<DynamicVoteCard>(), {}, {});
    row(typeName<DynamicVideoInfo>(), {}, {});
    row(typeName<CApplicationDataNew>(), {},
        { "level", "nodeType", "popularIndex", "commonIndex", "contentIndex", "intelligentIndex" });
    row(typeName<FavoriteServiceMixData>(), {}, {});
    row(typeName<FavoriteChatData>(), {}, {});
    row(typeName<DBApplicationDataNew>(), {}, { "remindversion" });
    row(typeName<DBMenuTreeData>(), {}, {});
    // A failed room start hands over a default room: no number or flag set.
    row(typeName<CMultiMeeingInfo>(), {}, {});
}

void TestRecordsFeedFavorite::defaults()
{
    // Texts start null (so they bind SQL NULL) and numbers 0, except where a
    // default is given.
    QFETCH(QString, record);
    QFETCH(QStringList, setTexts);
    QFETCH(QStringList, setNumbers);
    // Lists are compared in order, so a row must name its members in the order the helper reports
    // them.
    QCOMPARE(nonNullDefaultTexts(record), setTexts);
    QCOMPARE(nonZeroDefaultNumbers(record), setNumbers);
}

void TestRecordsFeedFavorite::defaultValues()
{
    QCOMPARE(TopicData().classifyId, QStringLiteral("none"));
    QCOMPARE(DynamicRequestData().cmtId, QStringLiteral("0"));
    QCOMPARE(DynamicRequestData().reqType, DynamicRequestData::UserStatuses);
    const CApplicationDataNew app;
    QCOMPARE(app.nodeType, 2);
    // Together with nodeType, these are the six numbers that the CApplicationDataNew row lists as
    // non-zero.
    for (int value :
         { app.level, app.popularIndex, app.commonIndex, app.contentIndex, app.intelligentIndex })
        QCOMPARE(value, -1);
    QCOMPARE(DBApplicationDataNew().remindversion, -1);
    const DynamicResponseData status;
    QCOMPARE(status.praiseFlag, false);
    QCOMPARE(status.countPraise, 0);
    QVERIFY(status.replies.isEmpty());

    const FavoriteData favorite;
    QCOMPARE(favorite.favoriteCode, 0);
    QVERIFY(favorite.favoriteType.isNull());
    QCOMPARE(bodiesOf(favorite), 0);

    DynamicResponseData named;
    // The setter fills photoName and must leave the similarly named createrPhotoName null.
    named.setPhotoName(QStringLiteral("p.jpg"));
    QCOMPARE(named.photoName, QStringLiteral("p.jpg"));
    QVERIFY(named.createrPhotoName.isNull());
}

void TestRecordsFeedFavorite::copyTakesTheBodyOfItsKind_data()
{
    QTest::addColumn<QString>("kind");
    // Both masks are sums of Slot bits: what the source is given, and what a copy of it must hold.
    QTest::addColumn<int>("held");
    QTest::addColumn<int>("copied");

    QTest::newRow("service") << "serviceMessage" << int(All) << int(Service);
    QTest::newRow("mixed service") << "serviceMixMessage" << int(All) << int(Mix);
    QTest::newRow("chat") << "chatMessage" << int(All) << int(Chat);
    QTest::newRow("web") << "webMessage" << int(All) << int(Web);
    // This is the one kind that keeps two sub-records. Either may be missing, as the next two rows
    // show, and the copy then holds just the other.
    QTest::newRow("status and request") << "dynamicMessage" << int(All) << int(Request | Status);
    QTest::newRow("status only") << "dynamicMessage" << int(Status) << int(Status);
    QTest::newRow("request only") << "dynamicMessage" << int(Request) << int(Request);
    QTest::newRow("web with a stray service body")
        << "webMessage" << int(Web | Service) << int(Web);
    // The copy ends up empty: the body of its kind is absent, and the two bodies that are present
    // belong to other kinds.
    QTest::newRow("kind without its body") << "chatMessage" << int(Service | Web) << 0;
    QTest::newRow("unknown kind") << "videoMessage" << int(All) << 0;
    QTest::newRow("no kind") << QString() << int(All) << 0;
    // Kinds are matched case-sensitively, so this counts as unknown and no body is copied.
    QTest::newRow("kind in other case") << "ChatMessage" << int(All) << 0;
}

void TestRecordsFeedFavorite::copyTakesTheBodyOfItsKind()
{
    QFETCH(QString, kind);
    QFETCH(int, held);
    QFETCH(int, copied);

    FavoriteData source;
    makeFavorite(source, kind, held, 1);
    // Confirms that the source really holds the stray bodies before the copy is expected to drop
    // them.
    QCOMPARE(bodiesOf(source), held);

    const FavoriteData copy(source);
    QCOMPARE(bodiesOf(copy), copied);
    verifyOwnCopies(copy, source);

    // A copy of the copy, built while the first copy is destroyed, stays whole.
    auto *heap = new FavoriteData(copy);
    // Copies from a favourite that is deleted on the next line. If the two shared a pointer, the
    // checks after it would read freed memory, and the destructor of `second` would free it again.
    const FavoriteData second(*heap);
    delete heap;
    QCOMPARE(bodiesOf(second), copied);
    verifyOwnCopies(second, copy);
}

void TestRecordsFeedFavorite::assignmentAcrossKinds_data()
{
    QTest::addColumn<QString>("targetKind");
    QTest::addColumn<int>("targetHeld");
    QTest::addColumn<QString>("sourceKind");
    QTest::addColumn<int>("sourceHeld");
    QTest::addColumn<int>("result");

    // The result depends on the source alone: its kind picks which of its bodies arrive, and
    // nothing the target held before may remain.
    QTest::newRow("chat over web")
        << "chatMessage" << int(Chat) << "webMessage" << int(Web) << int(Web);
    QTest::newRow("status over mixed") << "serviceMixMessage" << int(Mix) << "dynamicMessage"
                                       << int(Request | Status) << int(Request | Status);
    QTest::newRow("stray bodies are dropped")
        << "webMessage" << int(All) << "serviceMessage" << int(Service | Chat) << int(Service);
    // A source without kind or bodies must clear all six sub-records of the target.
    QTest::newRow("empty over full") << "dynamicMessage" << int(All) << QString() << 0 << 0;
    QTest::newRow("full over empty") << QString() << 0 << "chatMessage" << int(All) << int(Chat);
    QTest::newRow("same kind") << "webMessage" << int(Web) << "webMessage" << int(Web) << int(Web);
}

void TestRecordsFeedFavorite::assignmentAcrossKinds()
{
    QFETCH(QString, targetKind);
    QFETCH(int, targetHeld);
    QFETCH(QString, sourceKind);
    QFETCH(int, sourceHeld);
    QFETCH(int, result);

    FavoriteData target;
    // Seeds 10 and 20 keep the two apart. Even when both are of the same kind, a body left over
    // from the target would differ from the source's.
    makeFavorite(target, targetKind, targetHeld, 10);
    {
        FavoriteData source;
        makeFavorite(source, sourceKind, sourceHeld, 20);
        // The assignment has to release the target's old bodies as well as allocate new ones; the
        // old ones have no other owner.
        target = source;
        QCOMPARE(bodiesOf(target), result);
        // Must run inside the block, while the source still exists to compare with.
        verifyOwnCopies(target, source);
    }
    // The source is gone; what the target holds is its own.
    const FavoriteData check(target);
    QCOMPARE(bodiesOf(check), result);
    // The source was built with seed 20 and the web slot adds 6, hence 26. Rows of other kinds
    // leave webMessage null and skip this.
    if (target.webMessage)
        QCOMPARE(dumpOf(*target.webMessage), dumpOf(filled<FavoriteWebData>(26)));
}

void TestRecordsFeedFavorite::selfAssignmentKeepsTheFavorite()
{
    FavoriteData f;
    makeFavorite(f, QStringLiteral("dynamicMessage"), Request | Status, 3);
    // The dumps are taken before the assignment, since afterwards there is no separate source left
    // to compare with.
    const QStringList status = dumpOf(*f.dynamicMessage);
    const QStringList request = dumpOf(*f.dynamicRequest);
    // Assigning through a reference is still a self-assignment, but without the warning some
    // compilers give for `f = f`. An operator that freed its own bodies before copying would read
    // freed memory here.
    FavoriteData &alias = f;
    f = alias;
    QCOMPARE(bodiesOf(f), int(Request | Status));
    QCOMPARE(dumpOf(*f.dynamicMessage), status);
    QCOMPARE(dumpOf(*f.dynamicRequest), request);
    QCOMPARE(f.favoriteType, QStringLiteral("dynamicMessage"));
    QCOMPARE(f.favoriteCode, 1003);

    // Self-assignment of a favourite holding bodies of other kinds keeps
    // only its own kind's, as any copy does.
    FavoriteData mixed;
    makeFavorite(mixed, QStringLiteral("serviceMixMessage"), All, 4);
    FavoriteData &same = mixed;
    mixed = same;
    QCOMPARE(bodiesOf(mixed), int(Mix));
    // Seed 4 plus the offset 2 of the mixed slot gives 6.
    QCOMPARE(dumpOf(*mixed.serviceMixMessage), dumpOf(filled<FavoriteServiceMixData>(6)));
}

void TestRecordsFeedFavorite::destructionFreesTheBody()
{
    // The leak checker of the test build fails the program if a body of any
    // kind outlives its favourite; a list of favourites copies and frees them
    // as it grows and shrinks.
    {
        // Built in place and not copied, this favourite really holds all six bodies, so its
        // destructor must free those of other kinds too. The non-empty imgs check makes sure that
        // the mixed body has nested data to release.
        FavoriteData mixed;
        makeFavorite(mixed, QStringLiteral("serviceMixMessage"), All, 5);
        QVERIFY(mixed.serviceMixMessage);
        QVERIFY(!mixed.serviceMixMessage->imgs.isEmpty());
    }
    QList<FavoriteData> list;
    for (int i = 0; i < 20; ++i) {
        FavoriteData f;
        makeFavorite(f, QStringLiteral("serviceMixMessage"), Mix | Web, i);
        // Appending copies `f`, so the list element holds only the mixed body; `f` still owns its
        // web body and frees it at the end of each round.
        list << f;
    }
    // QList shares its data implicitly, so this copies no favourites yet. Clearing `list` drops
    // its reference, and the 20 elements must stay intact for `copy`.
    QList<FavoriteData> copy = list;
    list.clear();
    QCOMPARE(copy.size(), 20);
    QCOMPARE(bodiesOf(copy.last()), int(Mix));
    copy.removeFirst();
    copy.clear();
}

TOVANE_TEST_MAIN(TestRecordsFeedFavorite, QCoreApplication)
#include "tst_records_feed_favorite.moc"
