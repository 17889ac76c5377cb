/*
 * Puts the emoji-pack service and store into a known state and reads back what the code under test
 * asked for. A test calls start() once and reset() before each case, then sets replies with the
 * serve methods or fills the store with storeOwnPacks(). Replies are keyed by the host and path of
 * the endpoint, and the request methods search the service's log by the same pair. quiet() tells
 * at the end whether work is still under way.
 */
#pragma once

// What the pack window tests share: the emoji-pack rig, the pack routes of
// the service stand-in answered to order, and the store "emojis.db" emptied
// before every case.
#include "emojipack/emojipacketdownloader.h"
#include "emojipack/emojipackettransfer.h"
#include "emojipack/emojiplatform.h"
#include "emojipack/emojiplatformdatabaseinterface.h"
#include "emojipackrig.h"
#include "emoticontestkit.h"
#include "servicereplies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace PackWindowTest {

using namespace ServiceReplies;

// Without emojis the object has the six keys of a listing entry; with them it also gets
// background, diagram and the "emojies" array, which is there even when the pack has none.
inline QJsonObject packJson(const EmojiPacketDetail &pack, bool withEmojis = true)
{
    QJsonObject object { { "emojiPacketId", pack.packetId },    { "name", pack.name },
                         { "introduction", pack.introduction }, { "description", pack.description },
                         { "coverId", pack.coverId },           { "coverName", pack.coverName } };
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

class Rig : public EmojiPackTest::Rig
{
public:
    bool start(QString *error)
    {
        if (!EmojiPackTest::Rig::start(error))
            return false;
        // The program's pictures are named relative to its folder.
        QDir::setCurrent(QFileInfo(TestSupport::resourcesDir()).absolutePath());
        // Signal arguments of these types can be queued between threads or kept by a signal spy
        // only once the types are registered.
        qRegisterMetaType<QList<EmojiPacketDetail>>("QList<EmojiPacketDetail>");
        qRegisterMetaType<EmojiPacketDetail>("EmojiPacketDetail");
        EmojiPlatform::instance();
        m_store = std::make_unique<EmojiPlatformDatabaseInterface>();
        // A store that fails to initialize makes start() false without adding a text to error.
        return m_store->initialize() == 0;
    }

    void reset()
    {
        EmojiPackTest::Rig::reset();
        // Uses the store's own named connection, so start() must have opened it. Rows go, the
        // tables stay, and the store object can be used on without a new initialize().
        QSqlQuery query(QSqlDatabase::database(EmojiPlatformDatabaseInterface::connectionName()));
        for (const char *table :
             { "version", "emojis", "emoji_packets", "emoji_packets_download_status" })
            query.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        // Takes back an offline state that the case before may have set.
        CommonFun::setConnected(true);
    }

    EmojiPlatformDatabaseInterface &database() { return *m_store; }

    // The listing of all packs (and, as the service does, of the own ones).
    void serveList(const QList<EmojiPacketDetail> &packs, int version = 1)
    {
        QJsonArray list;
        for (const EmojiPacketDetail &pack : packs)
            list.append(packJson(pack, false));
        service().setReply(hostOf(getUrlCenterEmojiPacketGetEmojiPacketList()),
                           pathOf(getUrlCenterEmojiPacketGetEmojiPacketList()),
                           answer(QJsonObject { { "version", version }, { "list", list } }));
    }
    // For replies that serveList() cannot form, such as a refusal or a dropped connection.
    void serveListReply(const FakeReply &reply)
    {
        service().setReply(hostOf(getUrlCenterEmojiPacketGetEmojiPacketList()),
                           pathOf(getUrlCenterEmojiPacketGetEmojiPacketList()), reply);
    }
    int listRequests()
    {
        return service()
            .requests(hostOf(getUrlCenterEmojiPacketGetEmojiPacketList()),
                      pathOf(getUrlCenterEmojiPacketGetEmojiPacketList()))
            .size();
    }

    // The responder holds its own copy of the packs, so the caller's list may go away. With two
    // packs of one id, the first is answered.
    void serveDetails(const QList<EmojiPacketDetail> &packs)
    {
        service().setResponder(hostOf(getUrlCenterEmojiPacketGetEmojiPacketInfo()),
                               pathOf(getUrlCenterEmojiPacketGetEmojiPacketInfo()),
                               [packs](const FakeRequest &request) {
                                   const QString id
                                       = formField(request, QStringLiteral("emojiPacketId"));
                                   for (const EmojiPacketDetail &pack : packs) {
                                       if (pack.packetId == id)
                                           return answer(packJson(pack));
                                   }
                                   // The 404 is the "code" inside the JSON body, not the HTTP
                                   // status.
                                   return refusal(404, QStringLiteral("no such pack"));
                               });
    }
    QStringList detailRequests() { return idsAsked(getUrlCenterEmojiPacketGetEmojiPacketInfo()); }

    // Answers with this pack whichever id is asked for; addRequests() shows the id that was sent.
    void serveAdd(const EmojiPacketDetail &pack)
    {
        service().setReply(
            hostOf(getUrlCenterEmojiPacketAddEmojiPacket()),
            pathOf(getUrlCenterEmojiPacketAddEmojiPacket()),
            answer(QJsonObject { { "version", 9 }, { "emojiPacket", packJson(pack) } }));
    }
    void refuseAdd()
    {
        service().setReply(hostOf(getUrlCenterEmojiPacketAddEmojiPacket()),
                           pathOf(getUrlCenterEmojiPacketAddEmojiPacket()),
                           refusal(4001, QStringLiteral("refused")));
    }
    QStringList addRequests() { return idsAsked(getUrlCenterEmojiPacketAddEmojiPacket()); }

    // Code 0 is success and answers with a version; another code becomes a refusal carrying it.
    void serveRemove(int code)
    {
        service().setReply(hostOf(getUrlCenterEmojiPacketRemoveEmojiPacket()),
                           pathOf(getUrlCenterEmojiPacketRemoveEmojiPacket()),
                           code == 0 ? answer(QJsonObject { { "version", 8 } })
                                     : refusal(code, QStringLiteral("not yours")));
    }
    QStringList removeRequests() { return idsAsked(getUrlCenterEmojiPacketRemoveEmojiPacket()); }

    // Stores packs as the user's own, in this order.
    void storeOwnPacks(QList<EmojiPacketDetail> packs, int downloadStatus = 1)
    {
        // The list is taken by value because both status fields are overwritten here. Packs p1 and
        // p2 give the order { p1, p2 }, stored under version "5".
        QStringList order;
        for (EmojiPacketDetail &pack : packs) {
            pack.status = 1;
            pack.downloadStatus = downloadStatus;
            order.append(pack.packetId);
        }
        m_store->addEmojiPackets(packs);
        m_store->updateEmojiPacketsVersion(QStringLiteral("5"), order);
        // The download status goes in through its own call as well, after the packs exist as rows.
        for (const EmojiPacketDetail &pack : packs)
            m_store->updateDownloadStatus(pack.packetId, downloadStatus);
    }

    // No client, transfer or download job left over.
    static bool quiet()
    {
        // The platform's database interface may stay among its children; any other child counts as
        // a client still at work. One such child is enough for false, even with no transfer or job
        // left.
        int clients = 0;
        for (QObject *child : EmojiPlatform::instance()->children())
            clients += dynamic_cast<EmojiPlatformDatabaseInterface *>(child) ? 0 : 1;
        return clients == 0 && EmojiPacketTransfer::inFlight() == 0
            && EmojiPacketDownloader::instance()->registeredJobs() == 0;
    }

private:
    // Gives one entry per logged request, repeats included. A request without the field adds an
    // empty string, so the list's size is also the number of requests.
    QStringList idsAsked(const QString &url)
    {
        QStringList ids;
        for (const FakeRequest &request : service().requests(hostOf(url), pathOf(url)))
            ids.append(formField(request, QStringLiteral("emojiPacketId")));
        return ids;
    }

    // Null until start() has got past the base rig, so database() and storeOwnPacks() need a
    // successful start.
    std::unique_ptr<EmojiPlatformDatabaseInterface> m_store;
};

} // namespace PackWindowTest
