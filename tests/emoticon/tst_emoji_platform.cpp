// The emoji-pack platform against the pack routes and the object store of the
// service stand-in, with the real store "emojis.db": the refresh of the own
// packs and its busy guard, the failed-refresh arrangement, adding, removing,
// pack details, download outcomes and the listing of all packs.
#include "emoji/httpgetemojipacketlist.h"
#include "emojipack/emojipacketdownloader.h"
#include "emojipack/emojipackettransfer.h"
#include "emojipack/emojiplatform.h"
#include "emojipack/emojiplatformdatabaseinterface.h"
#include "emojipackrig.h"
#include "emoticontestkit.h"
#include "servicereplies.h"
#include "testmain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

using namespace ServiceReplies;

namespace {

// Builds the JSON of a pack in one of two shapes. Without emojis it holds only the four keys of a
// list entry. With them it is the full detail body, adding the background, the diagram and the
// emoji array under the key "emojies". Neither shape carries `status` or `downloadStatus`, so a
// test that sees those set knows they did not come from the service.
QJsonObject listPackJson(const EmojiPacketDetail &pack, bool withEmojis = true)
{
    QJsonObject object { { "emojiPacketId", pack.packetId },
                         { "name", pack.name },
                         { "coverId", pack.coverId },
                         { "coverName", pack.coverName } };
    if (!withEmojis)
        return object;
    object.insert("backgroundId", pack.backgroundId);
    object.insert("backgroundName", pack.backgroundName);
    object.insert("diagramId", pack.diagramId);
    object.insert("diagramName", pack.diagramName);
    QJsonArray emojis;
    for (const EmojiDetail &emoji : pack.emojis)
        emojis.append(QJsonObject { { "emojiId", emoji.emojiId },
                                    { "emojiName", emoji.emojiName },
                                    { "thumbnailId", emoji.thumbnailId },
                                    { "thumbnailName", emoji.thumbnailName } });
    object.insert("emojies", emojis);
    return object;
}

// Reduces packs to their ids for comparison, order kept. A default record yields an empty string
// and keeps its place, so a gap shows up as { "A", "", "C" }.
QStringList idsOf(const QList<EmojiPacketDetail> &packs)
{
    QStringList ids;
    for (const EmojiPacketDetail &pack : packs)
        ids.append(pack.packetId);
    return ids;
}

} // namespace

// Each test arranges replies on the rig's service, calls the platform, and then checks up to three
// things: the signals it emitted, the rows and files it left, and the requests the service logged.
// QTest runs `init()` and `cleanup()` around every test and every data row.
class TestEmojiPlatform : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstRefreshFetchesEveryPack();
    void secondRefreshWhileOneRunsIsRefused();
    void unchangedListOnlyStoresTheVersion();
    void packGoneFromTheListIsRemoved();
    void failedRefreshAnswersTheStoredPacks_data();
    void failedRefreshAnswersTheStoredPacks();
    void failedDetailLeavesADefaultRecord();
    void emptyStoredVersionAsksWithMinusOne();
    void stalledListFreesTheGuard();
    void answerFromAnotherObjectLeavesIt();
    void addStoresEmitsAndDownloads();
    void refusedAddNamesThePack();
    void removal_data();
    void removal();
    void packetDetail();
    void downloadOutcomesAreStored();
    void listingMarksOwnedPacks();

private:
    // All tests share this one instance. `init()` empties the tables and resets the rig but does
    // not touch the platform, so what the platform holds in memory carries over from one test to
    // the next.
    EmojiPlatform *platform() { return EmojiPlatform::instance(); }
    // Usable only after `initTestCase()` has created `m_store`.
    EmojiPlatformDatabaseInterface &store() { return *m_store; }
    void serveDetails(const QList<EmojiPacketDetail> &packs);
    void serveList(const QList<EmojiPacketDetail> &packs, int version);
    QStringList detailRequests();
    QStringList listVersionsAsked();
    // Runs one refresh to its answer (or to the freed guard).
    QList<QVariantList> refresh();
    void storeOwnPacks(const QList<EmojiPacketDetail> &packs, const QStringList &order,
                       const QString &version = QStringLiteral("5"));
    void waitQuiet();
    int platformChildren() const;

    // Declared before `m_store`, so it is destroyed after it: the test's database interface goes
    // while the rig still exists.
    EmojiPackTest::Rig m_rig;
    std::unique_ptr<EmojiPlatformDatabaseInterface> m_store;
};

void TestEmojiPlatform::initTestCase()
{
    // QSignalSpy can record an argument only if its type is known to the meta-type system. The
    // name must match the spelling in the signal signatures, including the string-based connect in
    // `answerFromAnotherObjectLeavesIt()`.
    qRegisterMetaType<QList<EmojiPacketDetail>>("QList<EmojiPacketDetail>");
    QString error;
    QVERIFY2(m_rig.start(&error), qPrintable(error));
    QVERIFY(platform());
    // The test's own interface to the store, used to arrange rows and to read back what the
    // platform wrote. `init()` looks up the connection by name, so `initialize()` has to succeed
    // before the first test.
    m_store = std::make_unique<EmojiPlatformDatabaseInterface>();
    QCOMPARE(m_store->initialize(), 0);
}

void TestEmojiPlatform::init()
{
    m_rig.reset();
    // Rows are deleted and the tables kept, so the schema made by `initialize()` stays usable.
    // Table names cannot be bound as query values, which is why they are pasted into the
    // statement.
    QSqlQuery query(QSqlDatabase::database(EmojiPlatformDatabaseInterface::connectionName()));
    for (const char *table :
         { "version", "emojis", "emoji_packets", "emoji_packets_download_status" })
        QVERIFY(query.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));
}

void TestEmojiPlatform::cleanup()
{
    // A timeout inside `waitQuiet()` returns only from that helper, so the comparison after it
    // still runs and reports how many clients were left.
    waitQuiet();
    QCOMPARE(platformChildren(), 0);
}

void TestEmojiPlatform::waitQuiet()
{
    // A reply still held at the gate would keep its client alive, and the wait below would run its
    // full 30 seconds.
    m_rig.service().releaseGate();
    // All at once: a client's answer may start downloads.
    QTRY_VERIFY_WITH_TIMEOUT(EmojiPacketTransfer::inFlight() == 0
                                 && EmojiPacketDownloader::instance()->registeredJobs() == 0
                                 && platformChildren() == 0,
                             30000);
}

// Counts the request clients the platform still owns: every child except its database interface.
// It goes through `EmojiPlatform::instance()` because `platform()` is not const.
int TestEmojiPlatform::platformChildren() const
{
    int clients = 0;
    for (QObject *child : EmojiPlatform::instance()->children())
        clients += dynamic_cast<EmojiPlatformDatabaseInterface *>(child) ? 0 : 1;
    return clients;
}

// Answers detail requests by looking up the posted `emojiPacketId`. The lambda captures its own
// copy of the list, so callers may pass a temporary. A pack left out of the list is refused with
// 404, which is how `failedDetailLeavesADefaultRecord()` makes a single detail fail.
void TestEmojiPlatform::serveDetails(const QList<EmojiPacketDetail> &packs)
{
    m_rig.service().setResponder(
        hostOf(getUrlCenterEmojiPacketGetEmojiPacketInfo()),
        pathOf(getUrlCenterEmojiPacketGetEmojiPacketInfo()), [packs](const FakeRequest &request) {
            const QString id = formField(request, QStringLiteral("emojiPacketId"));
            for (const EmojiPacketDetail &pack : packs) {
                if (pack.packetId == id)
                    return answer(listPackJson(pack));
            }
            return refusal(404, QStringLiteral("no such pack"));
        });
}

// Serves the pack list in the short form, in the order given. That order matters: tests compare it
// with the stored order and with the order of the answer.
void TestEmojiPlatform::serveList(const QList<EmojiPacketDetail> &packs, int version)
{
    QJsonArray list;
    for (const EmojiPacketDetail &pack : packs)
        list.append(listPackJson(pack, false));
    m_rig.service().setReply(hostOf(getUrlCenterEmojiPacketGetEmojiPacketList()),
                             pathOf(getUrlCenterEmojiPacketGetEmojiPacketList()),
                             answer(QJsonObject { { "version", version }, { "list", list } }));
}

// Ids of the packs whose details were asked for, in the order of the service's log, so a
// comparison checks the sequence as well as the set.
QStringList TestEmojiPlatform::detailRequests()
{
    QStringList ids;
    for (const FakeRequest &request :
         m_rig.service().requests(hostOf(getUrlCenterEmojiPacketGetEmojiPacketInfo()),
                                  pathOf(getUrlCenterEmojiPacketGetEmojiPacketInfo())))
        ids.append(formField(request, QStringLiteral("emojiPacketId")));
    return ids;
}

// The version sent with each list request, as text. Its length doubles as the number of list
// requests, which `refresh()` relies on.
QStringList TestEmojiPlatform::listVersionsAsked()
{
    QStringList versions;
    for (const FakeRequest &request :
         m_rig.service().requests(hostOf(getUrlCenterEmojiPacketGetEmojiPacketList()),
                                  pathOf(getUrlCenterEmojiPacketGetEmojiPacketList())))
        versions.append(formField(request, QStringLiteral("version")));
    return versions;
}

// Returns the arguments of every `signal_GetSelfEmojiPacket` seen during the refresh. An empty
// result is a valid outcome: a refresh that brings no new pack ends without that signal, as
// `unchangedListOnlyStoresTheVersion()` shows.
QList<QVariantList> TestEmojiPlatform::refresh()
{
    QSignalSpy answers(platform(), &EmojiPlatform::signal_GetSelfEmojiPacket);
    // The log keeps earlier requests of the same test, so progress is measured against this count.
    // For a second refresh it is 1, and the wait ends once the log holds 2.
    const int listsBefore = listVersionsAsked().size();
    platform()->getSelfEmojiPacket();
    // The guard is free again once the refresh is over.
    [&] {
        // The QTRY macros leave with a bare `return;` on failure, which would not compile in a
        // function returning a list; the void lambda gives them a place to return from. This wait
        // only sees the refresh get going, and `waitQuiet()` then sees it end. Without the first
        // step, a request not yet logged could be missed.
        QTRY_VERIFY_WITH_TIMEOUT(listVersionsAsked().size() > listsBefore || !answers.isEmpty(),
                                 30000);
    }();
    waitQuiet();
    QList<QVariantList> result;
    // Copied out because the spy is local and dies with this call.
    for (const QList<QVariant> &arguments : answers)
        result.append(arguments);
    return result;
}

// Puts packs in the store as owned, with their order and version. `order` is deliberately
// independent of `packs`: the failed-refresh rows name packs that are not stored, or leave out
// stored ones. A failing comparison here returns only from this helper, not from the calling test.
void TestEmojiPlatform::storeOwnPacks(const QList<EmojiPacketDetail> &packs,
                                      const QStringList &order, const QString &version)
{
    QList<EmojiPacketDetail> own = packs;
    // Status 1 marks a pack as owned; `listingMarksOwnedPacks()` expects the same value back from
    // the listing.
    for (EmojiPacketDetail &pack : own)
        pack.status = 1;
    QCOMPARE(store().addEmojiPackets(own), 0);
    QCOMPARE(store().updateEmojiPacketsVersion(version, order), 0);
}

void TestEmojiPlatform::firstRefreshFetchesEveryPack()
{
    // The ids are out of alphabetical order on purpose, so an answer that kept the order of the
    // list can be told from a sorted one.
    const QList<EmojiPacketDetail> packs { m_rig.makePack("pb", 2), m_rig.makePack("pa", 1),
                                           m_rig.makePack("pc", 1) };
    serveList(packs, 7);
    serveDetails(packs);
    // Set up before `refresh()`, because that call also waits for the downloads to end; a later
    // spy would miss their signals.
    QSignalSpy finishes(platform(), &EmojiPlatform::signal_downloadPackageFinish);

    const QList<QVariantList> answers = refresh();

    // With the version table emptied by `init()`, the platform asks with "-1".
    QCOMPARE(listVersionsAsked(), QStringList { "-1" });
    QCOMPARE(detailRequests(), (QStringList { "pb", "pa", "pc" }));
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.first().at(0).toInt(), 0);
    const auto answered = answers.first().at(1).value<QList<EmojiPacketDetail>>();
    QCOMPARE(idsOf(answered), (QStringList { "pb", "pa", "pc" }));
    QCOMPARE(answered.first().emojis.size(), 2);
    for (const QString &id : { "pb", "pa", "pc" }) {
        const EmojiPacketDetail stored = store().getSavedEmojiPacketDetail(id);
        QCOMPARE(stored.status, 1);
    }
    const EmojiPacketVersionInfo version = store().getEmojiPacketVersionInfo();
    QCOMPARE(version.version, QStringLiteral("7"));
    QCOMPARE(version.packets, (QStringList { "pb", "pa", "pc" }));
    // Each pack is downloaded and its outcome stored.
    EMOTICON_WAIT_COMPARE(finishes.size(), 3);
    QVERIFY(EmojiPackTest::Rig::readFile(EmojiPacketPaths::picturePath(packs.first().emojis.last()))
                .size()
            > 0);
    // The stored outcome is waited for rather than compared at once, as it need not be written by
    // the time the finish signal is seen.
    EMOTICON_WAIT_COMPARE(store().getSavedEmojiPacketDetail("pa").downloadStatus, 1);
}

void TestEmojiPlatform::secondRefreshWhileOneRunsIsRefused()
{
    const QList<EmojiPacketDetail> packs { m_rig.makePack("pa", 1) };
    serveList(packs, 2);
    serveDetails(packs);
    // Replaces the reply that `serveList()` set for the same route with a gated one, which holds
    // the first refresh open.
    m_rig.service().setReply(
        hostOf(getUrlCenterEmojiPacketGetEmojiPacketList()),
        pathOf(getUrlCenterEmojiPacketGetEmojiPacketList()),
        answer(QJsonObject { { "version", 2 },
                             { "list", QJsonArray { listPackJson(packs.first(), false) } } })
            .setGated());
    QSignalSpy answers(platform(), &EmojiPlatform::signal_GetSelfEmojiPacket);

    platform()->getSelfEmojiPacket();
    // Once the service holds one reply, the first refresh is certainly under way, so the next call
    // must meet the busy guard.
    EMOTICON_WAIT_COMPARE(m_rig.service().gateHeld(), 1);
    platform()->getSelfEmojiPacket();
    // Checked without returning to the event loop: the refusal is logged within the call itself.
    QCOMPARE(m_rig.log().count(QStringLiteral("You are getting emoji packet, try later again.")),
             1);
    m_rig.service().releaseGate();
    EMOTICON_WAIT_COMPARE(answers.size(), 1);
    waitQuiet();
    // One request and one answer in total, so the refused call neither sent anything nor emitted a
    // signal of its own.
    QCOMPARE(listVersionsAsked().size(), 1);
    QCOMPARE(answers.size(), 1);
}

void TestEmojiPlatform::unchangedListOnlyStoresTheVersion()
{
    const QList<EmojiPacketDetail> packs { m_rig.makePack("pa", 1), m_rig.makePack("pb", 1) };
    // The stored order equals the list served below and only the version differs, 3 against 4.
    // That isolates the case where nothing is to be fetched or removed.
    storeOwnPacks(packs, { "pa", "pb" }, QStringLiteral("3"));
    serveList(packs, 4);

    QCOMPARE(refresh().size(), 0);
    QCOMPARE(listVersionsAsked(), QStringList { "3" });
    QCOMPARE(store().getEmojiPacketVersionInfo().version, QStringLiteral("4"));
    QVERIFY(detailRequests().isEmpty());
    // The guard is free: the next refresh is sent.
    QCOMPARE(refresh().size(), 0);
    QCOMPARE(listVersionsAsked(), (QStringList { "3", "4" }));
}

void TestEmojiPlatform::packGoneFromTheListIsRemoved()
{
    const EmojiPacketDetail kept = m_rig.makePack("pa", 1);
    const EmojiPacketDetail gone = m_rig.makePack("pg", 2);
    storeOwnPacks({ kept, gone }, { "pa", "pg" });
    // The files have to exist first, otherwise the check that they are gone would pass without
    // anything being deleted.
    EmojiPackTest::Rig::writePackFiles(gone);
    serveList({ kept }, 6);

    // A removal alone brings no `signal_GetSelfEmojiPacket`.
    QCOMPARE(refresh().size(), 0);
    QVERIFY(store().getSavedEmojiPacketDetail("pg").packetId.isEmpty());
    // Only the pack's own record goes: its two emoji rows remain in the store.
    QCOMPARE(store().getEmojisByPacketId("pg").size(), 2);
    for (const EmojiDetail &emoji : gone.emojis)
        QVERIFY(!QFileInfo::exists(EmojiPacketPaths::picturePath(emoji)));
    QCOMPARE(store().getEmojiPacketVersionInfo().packets, QStringList { "pa" });
}

// `order` is the stored pack order, `stored` the packs that have records, `answered` the ids
// expected in the signal, and `reset` tells whether version and order are thrown away.
void TestEmojiPlatform::failedRefreshAnswersTheStoredPacks_data()
{
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("answered");
    QTest::addColumn<bool>("reset");

    QTest::newRow("other order") << QStringList { "A", "B" } << QStringList { "B", "A" }
                                 << QStringList { "A", "B" } << false;
    // B is in the order but has no record, so a default record with an empty id fills its place.
    // The answer keeps three entries and the version is kept.
    QTest::newRow("a pack missing") << QStringList { "A", "B", "C" } << QStringList { "A", "C" }
                                    << QStringList { "A", "", "C" } << false;
    // X has a record but is not in the order. Only A is answered, and the version falls back to
    // "-1" with an empty order.
    QTest::newRow("a pack unlisted")
        << QStringList { "A" } << QStringList { "A", "X" } << QStringList { "A" } << true;
    // With no order at all, none of the three stored packs is answered, and the version is reset
    // as well.
    QTest::newRow("no order") << QStringList {} << QStringList { "A", "B", "C" } << QStringList {}
                              << true;
}

void TestEmojiPlatform::failedRefreshAnswersTheStoredPacks()
{
    QFETCH(QStringList, order);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, answered);
    QFETCH(bool, reset);
    QList<EmojiPacketDetail> packs;
    for (const QString &id : stored) {
        EmojiPacketDetail pack = m_rig.makePack(id, 1);
        pack.downloadStatus = 1;
        packs.append(pack);
    }
    storeOwnPacks(packs, order);
    m_rig.service().setReply(hostOf(getUrlCenterEmojiPacketGetEmojiPacketList()),
                             pathOf(getUrlCenterEmojiPacketGetEmojiPacketList()),
                             refusal(500, QStringLiteral("busy")));

    const QList<QVariantList> answers = refresh();
    QCOMPARE(answers.size(), 1);
    // The service refused with 500, yet listeners get code 0 together with the stored packs. The
    // failure itself appears only in the log.
    QCOMPARE(answers.first().at(0).toInt(), 0);
    QCOMPARE(idsOf(answers.first().at(1).value<QList<EmojiPacketDetail>>()), answered);
    QVERIFY(m_rig.log().count(QStringLiteral("HttpGetEmojiPacketList return error: 500")) == 1);
    const EmojiPacketVersionInfo version = store().getEmojiPacketVersionInfo();
    // "5" is the default version of `storeOwnPacks()`, so it means the stored version was left
    // alone.
    QCOMPARE(version.version, reset ? QStringLiteral("-1") : QStringLiteral("5"));
    QCOMPARE(version.packets, reset ? QStringList() : order);
}

void TestEmojiPlatform::failedDetailLeavesADefaultRecord()
{
    const QList<EmojiPacketDetail> packs { m_rig.makePack("pa", 1), m_rig.makePack("pb", 1),
                                           m_rig.makePack("pc", 1) };
    serveList(packs, 2);
    // "pb" is left out, so its detail request gets the 404 of `serveDetails()`.
    serveDetails({ packs.at(0), packs.at(2) });

    const QList<QVariantList> answers = refresh();
    QCOMPARE(answers.size(), 1);
    // The failed pack keeps its position as a record without an id, and "pc" is still asked for
    // after the failure.
    QCOMPARE(idsOf(answers.first().at(1).value<QList<EmojiPacketDetail>>()),
             (QStringList { "pa", "", "pc" }));
    QCOMPARE(detailRequests(), (QStringList { "pa", "pb", "pc" }));
}

void TestEmojiPlatform::emptyStoredVersionAsksWithMinusOne()
{
    // An empty version is a different state from the missing row in
    // `firstRefreshFetchesEveryPack()`, but it must lead to the same "-1".
    QCOMPARE(store().updateEmojiPacketsVersion(QString(), QStringList()), 0);
    serveList({}, 1);
    refresh();
    QCOMPARE(listVersionsAsked(), QStringList { "-1" });
}

void TestEmojiPlatform::stalledListFreesTheGuard()
{
    m_rig.service().setReply(hostOf(getUrlCenterEmojiPacketGetEmojiPacketList()),
                             pathOf(getUrlCenterEmojiPacketGetEmojiPacketList()),
                             FakeReply::stall());
    QSignalSpy answers(platform(), &EmojiPlatform::signal_GetSelfEmojiPacket);
    platform()->getSelfEmojiPacket();
    EMOTICON_WAIT_COMPARE(answers.size(), 1);
    // A list that never arrives still ends in an answer with code 0, as the refused list does.
    QCOMPARE(answers.first().at(0).toInt(), 0);
    serveList({}, 1);
    refresh();
    // The second request was sent, so the stalled refresh did not leave the guard taken.
    QCOMPARE(listVersionsAsked().size(), 2);
}

// The platform deletes the clients it made, by their own pointer: an object
// of someone else's that delivers an answer to the refresh slot stays.
void TestEmojiPlatform::answerFromAnotherObjectLeavesIt()
{
    // Gated so that the platform's own client is still waiting while the other object delivers its
    // answer.
    m_rig.service().setReply(
        hostOf(getUrlCenterEmojiPacketGetEmojiPacketList()),
        pathOf(getUrlCenterEmojiPacketGetEmojiPacketList()),
        answer(QJsonObject { { "version", 2 }, { "list", QJsonArray() } }).setGated());
    QSignalSpy answers(platform(), &EmojiPlatform::signal_GetSelfEmojiPacket);
    platform()->getSelfEmojiPacket();
    EMOTICON_WAIT_COMPARE(m_rig.service().gateHeld(), 1);
    const QList<HttpGetEmojiPacketList *> own
        = platform()->findChildren<HttpGetEmojiPacketList *>();
    QCOMPARE(own.size(), 1);

    // Created without a parent, so it is not a child of the platform. The QPointer turns null if
    // anyone deletes the object, and the scope guard then deletes a null pointer, which does
    // nothing.
    auto *other = new HttpGetEmojiPacketList;
    QPointer<HttpGetEmojiPacketList> watched(other);
    const auto release = qScopeGuard([&watched] { delete watched.data(); });
    // A string-based connect is resolved at run time, so a signature that no longer matches shows
    // up only in the returned connection; hence the check.
    QVERIFY(connect(other, SIGNAL(signal_OnRequestFinish(int, QList<EmojiPacketDetail>, QString)),
                    platform(),
                    SLOT(mergeEmojiPacketWithRemote(int, QList<EmojiPacketDetail>, QString))));
    // Both objects live in this thread, so the slot runs before the emit returns and the answer
    // can be counted on the next line.
    emit other->signal_OnRequestFinish(1, {}, QString());
    QCOMPARE(answers.size(), 1);
    // `deleteLater()` takes effect only when its event is delivered. Forcing those events now
    // means a surviving object was not merely waiting to be deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(watched);
    // That answer ended the refresh: its own client goes unanswered.
    delete own.first();
    // This releases the gate when the client is already gone, so the held reply must not produce a
    // second answer.
    waitQuiet();
    QCOMPARE(answers.size(), 1);
}

void TestEmojiPlatform::addStoresEmitsAndDownloads()
{
    const EmojiPacketDetail pack = m_rig.makePack("pd", 2);
    // "pd" is already in the order but has no record. The add must move it to the front without
    // listing it twice: { "pa", "pd" } becomes { "pd", "pa" }.
    storeOwnPacks({ m_rig.makePack("pa", 1) }, { "pa", "pd" }, QStringLiteral("1"));
    refresh(); // loads the stored order into the platform
    // The add reply carries the complete pack, so the test arranges no detail route.
    m_rig.service().setReply(
        hostOf(getUrlCenterEmojiPacketAddEmojiPacket()),
        pathOf(getUrlCenterEmojiPacketAddEmojiPacket()),
        answer(QJsonObject { { "version", 9 }, { "emojiPacket", listPackJson(pack) } }));
    QSignalSpy added(platform(), &EmojiPlatform::signal_AddEmojiPacket);
    QSignalSpy finishes(platform(), &EmojiPlatform::signal_downloadPackageFinish);

    platform()->addEmojiPacket(QStringLiteral("pd"));
    EMOTICON_WAIT_COMPARE(added.size(), 1);
    QCOMPARE(added.first().at(0).toInt(), 0);
    QCOMPARE(added.first().at(1).value<EmojiPacketDetail>().packetId, QStringLiteral("pd"));
    QCOMPARE(store().getSavedEmojiPacketDetail("pd").status, 1);
    const EmojiPacketVersionInfo version = store().getEmojiPacketVersionInfo();
    QCOMPARE(version.version, QStringLiteral("9"));
    QCOMPARE(version.packets, (QStringList { "pd", "pa" }));
    EMOTICON_WAIT_COMPARE(finishes.size(), 1);
    QCOMPARE(finishes.first(), (QList<QVariant> { "pd", true }));
    QCOMPARE(store().getSavedEmojiPacketDetail("pd").downloadStatus, 1);

    // An empty id sends nothing and answers nothing.
    m_rig.service().clearLog();
    platform()->addEmojiPacket(QString());
    QCOMPARE(m_rig.log().count(QStringLiteral("addEmojiPacket return because id is null.")), 1);
    // Gives a request that was wrongly sent time to reach the service before the count is checked.
    QTest::qWait(50);
    QCOMPARE(added.size(), 1);
    QCOMPARE(m_rig.service().requestCount(), 0);
}

void TestEmojiPlatform::refusedAddNamesThePack()
{
    m_rig.service().setReply(hostOf(getUrlCenterEmojiPacketAddEmojiPacket()),
                             pathOf(getUrlCenterEmojiPacketAddEmojiPacket()),
                             refusal(4001, QStringLiteral("refused")));
    QSignalSpy added(platform(), &EmojiPlatform::signal_AddEmojiPacket);
    platform()->addEmojiPacket(QStringLiteral("px"));
    EMOTICON_WAIT_COMPARE(added.size(), 1);
    QCOMPARE(added.first().at(0).toInt(), 4001);
    // A refusal carries no pack, so the signal brings a record holding just the requested id,
    // which lets a listener tell which add failed.
    const auto failed = added.first().at(1).value<EmojiPacketDetail>();
    QCOMPARE(failed.packetId, QStringLiteral("px"));
    QVERIFY(failed.name.isEmpty());
    QVERIFY(store().getSavedEmojiPacketDetail("px").packetId.isEmpty());
}

// `message` is the service's refusal text, empty when it agrees; `code` is what the signal must
// report, not always what the service sends.
void TestEmojiPlatform::removal_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("removed");

    QTest::newRow("removed") << QString() << 0 << true;
    // A pack the service no longer knows counts as removed: the refusal is reported as code 0 and
    // the local copy goes too.
    QTest::newRow("data not found") << QStringLiteral("data not found") << 0 << true;
    QTest::newRow("refused") << QStringLiteral("not yours") << 4002 << false;
}

void TestEmojiPlatform::removal()
{
    QFETCH(QString, message);
    QFETCH(int, code);
    QFETCH(bool, removed);
    const EmojiPacketDetail pack = m_rig.makePack("pr", 2);
    storeOwnPacks({ pack }, { "pr" });
    EmojiPackTest::Rig::writePackFiles(pack);
    const QString folder = EmojiPacketPaths::packFolder(pack.packetId);
    const QString unfinished = EmojiPacketPaths::picturePath(pack.emojis.last()) + ".tmp";
    QVERIFY(EmojiPackTest::Rig::writeFile(unfinished, "half a picture"));
    // An empty message gives a successful reply. Otherwise the refusal uses the row's code, or
    // 4004 where the row expects 0: "data not found" is sent as 4004 and must come out as 0, while
    // "refused" is sent and reported as 4002.
    m_rig.service().setReply(hostOf(getUrlCenterEmojiPacketRemoveEmojiPacket()),
                             pathOf(getUrlCenterEmojiPacketRemoveEmojiPacket()),
                             message.isEmpty() ? answer(QJsonObject { { "version", 8 } })
                                               : refusal(code ? code : 4004, message));
    QSignalSpy deleted(platform(), &EmojiPlatform::signal_DeleteEmojiPacket);

    platform()->deleteEmojiPacket(QStringLiteral("pr"));
    EMOTICON_WAIT_COMPARE(deleted.size(), 1);
    QCOMPARE(deleted.first(), (QList<QVariant> { code, "pr" }));
    QCOMPARE(store().getSavedEmojiPacketDetail("pr").packetId.isEmpty(), removed);
    // The pack's files go with it, thumbnails, cover and an unfinished
    // download included, and then its emptied folder.
    QCOMPARE(QFileInfo::exists(folder), !removed);
    QCOMPARE(QFileInfo::exists(EmojiPacketPaths::picturePath(pack.emojis.first())), !removed);
    QCOMPARE(QFileInfo::exists(EmojiPacketPaths::thumbnailPath(pack.emojis.first())), !removed);
    QCOMPARE(QFileInfo::exists(EmojiPacketPaths::coverPath(pack)), !removed);
    QCOMPARE(QFileInfo::exists(unfinished), !removed);
}

// Covers both sources of a detail: a stored pack is answered from the store, an unknown one is
// fetched and its files downloaded without becoming an owned pack.
void TestEmojiPlatform::packetDetail()
{
    const EmojiPacketDetail stored = m_rig.makePack("ps", 1);
    storeOwnPacks({ stored }, { "ps" });
    EmojiPacketDetail remote = m_rig.makePack("pn", 2);
    // An emoji naming another pack is still a file of the pack shown.
    remote.emojis[1].packetId = QStringLiteral("ps");
    serveDetails({ remote });
    QSignalSpy details(platform(), &EmojiPlatform::signal_PacketDetail);
    QSignalSpy pictures(platform(), &EmojiPlatform::signal_downloadSinglePackagePictureFinish);
    QSignalSpy backgrounds(platform(), &EmojiPlatform::signal_downloadPackageBackgroundFinish);
    QSignalSpy diagrams(platform(), &EmojiPlatform::signal_downloadPackageDiagramFinish);
    QSignalSpy thumbnails(platform(), &EmojiPlatform::signal_downloadPackageThumbnailsFinish);

    platform()->getPacketDetail(QStringLiteral("ps"));
    // The answer is there before the event loop runs, so a stored pack is reported within the
    // call. The short wait after it confirms that no request follows.
    QCOMPARE(details.size(), 1);
    QCOMPARE(details.first().at(1).value<EmojiPacketDetail>().packetId, QStringLiteral("ps"));
    QTest::qWait(50);
    QCOMPARE(m_rig.service().requestCount(), 0);

    platform()->getPacketDetail(QStringLiteral("pn"));
    EMOTICON_WAIT_COMPARE(details.size(), 2);
    QCOMPARE(details.last().at(0).toInt(), 0);
    QCOMPARE(details.last().at(1).value<EmojiPacketDetail>().emojis.size(), 2);
    EMOTICON_WAIT_COMPARE(pictures.size(), 2);
    // Waiting for the sum makes the order in which the three signals arrive irrelevant.
    EMOTICON_WAIT_COMPARE(backgrounds.size() + diagrams.size() + thumbnails.size(), 3);
    const EmojiDetail shown = details.last().at(1).value<EmojiPacketDetail>().emojis.last();
    QCOMPARE(shown.packetId, QStringLiteral("pn"));
    // The pack id is given outright because this emoji in `remote` names "ps", while its file
    // belongs in the folder of "pn".
    QVERIFY(QFileInfo::exists(EmojiPacketPaths::filePath("pn", remote.emojis.last().emojiName)));
    QVERIFY(!QFileInfo::exists(EmojiPacketPaths::filePath("ps", remote.emojis.last().emojiName)));
    QStringList reported;
    // The fourth argument of the signal is the path of the picture. `qAsConst` keeps the range
    // loop from detaching the spy's list.
    for (const QList<QVariant> &picture : qAsConst(pictures))
        reported.append(picture.at(3).toString());
    QVERIFY(reported.contains(EmojiPacketPaths::filePath("pn", remote.emojis.last().emojiName)));
    QVERIFY(QFileInfo::exists(EmojiPacketPaths::backgroundPath(remote)));
    // Not stored: the detail page only shows it.
    QVERIFY(store().getSavedEmojiPacketDetail("pn").packetId.isEmpty());
}

void TestEmojiPlatform::downloadOutcomesAreStored()
{
    const EmojiPacketDetail good = m_rig.makePack("pok", 1);
    EmojiPacketDetail bad = m_rig.makePack("pko", 1);
    // Taking the object out of the store makes the download of this pack fail while its record
    // stays valid.
    QVERIFY(QFile::remove(m_rig.store().objectPath(bad.emojis.first().emojiId)));
    storeOwnPacks({ good, bad }, { "pok", "pko" });
    QSignalSpy finishes(platform(), &EmojiPlatform::signal_downloadPackageFinish);

    // One download starts from a full record, the other from an id alone, for which the pack was
    // stored beforehand. Both must emit the finish signal, the failed one included.
    platform()->downloadEmojiPacket(good);
    platform()->downloadEmojiPacketById(QStringLiteral("pko"));
    EMOTICON_WAIT_COMPARE(finishes.size(), 2);
    EMOTICON_WAIT_COMPARE(store().getSavedEmojiPacketDetail("pok").downloadStatus, 1);
    // The two outcomes differ in the store: 1 after a complete download, 2 after a failed one.
    EMOTICON_WAIT_COMPARE(store().getSavedEmojiPacketDetail("pko").downloadStatus, 2);
}

void TestEmojiPlatform::listingMarksOwnedPacks()
{
    EmojiPacketDetail owned = m_rig.makePack("po", 1);
    // A value that the list reply does not contain, so finding 2 in the listing proves it was
    // taken from the stored record.
    owned.downloadStatus = 2;
    const EmojiPacketDetail other = m_rig.makePack("pt", 1);
    storeOwnPacks({ owned }, { "po" });
    serveList({ other, owned }, 3);
    QSignalSpy listing(platform(), &EmojiPlatform::signal_GetAllEmojiPacket);

    platform()->getAllEmojiPacket();
    EMOTICON_WAIT_COMPARE(listing.size(), 1);
    const auto packs = listing.first().at(1).value<QList<EmojiPacketDetail>>();
    QCOMPARE(idsOf(packs), (QStringList { "pt", "po" }));
    // "pt" has no record in the store and stays at status 0, in the place the service gave it.
    QCOMPARE(packs.at(0).status, 0);
    QCOMPARE(packs.at(1).status, 1);
    QCOMPARE(packs.at(1).downloadStatus, 2);
}

// The class with Q_OBJECT is defined in this .cpp file, so its generated meta-object code has to
// be included below; without it the test would not link.
TOVANE_TEST_MAIN(TestEmojiPlatform, QCoreApplication)
#include "tst_emoji_platform.moc"
