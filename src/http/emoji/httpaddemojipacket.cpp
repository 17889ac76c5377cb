/*
 * Posts the request to add a pack and turns its reply into one signal with the code, the new
 * version and the pack. EmojiPacketReply judges the reply as a whole, and EmojiPacketReader then
 * reads its data. A success that lacks a usable pack is turned into a failure here, so receivers
 * of code 0 can rely on a pack id.
 */
#include "emoji/httpaddemojipacket.h"

#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "core/httpclientsupport.h"
#include "emoji/emojipacketreader.h"
#include "emoji/emojipacketreply.h"
#include "log/clogmanger.h"

HttpAddEmojiPacket::HttpAddEmojiPacket(QObject *parent)
    : QObject(parent)
{ }

int HttpAddEmojiPacket::addEmojiPacket(const QString &packetId)
{
    m_session = HttpClientSupport::postForm(this, getUrlCenterEmojiPacketAddEmojiPacket(),
                                            { { QStringLiteral("emojiPacketId"), packetId },
                                              { QStringLiteral("source"), QStringLiteral("pc") } },
                                            IMLOG_LOCATION);
    connect(m_session, &CHttpSession::finished, this, &HttpAddEmojiPacket::slot_OnRequestFinish);
    return 0;
}

void HttpAddEmojiPacket::slot_OnRequestFinish(QNetworkReply *reply)
{
    const EmojiPacketReply answer(reply, IMLOG_LOCATION);
    int code = answer.code();
    QString version;
    EmojiPacketDetail packet;
    if (code == EmojiPacketReply::kSuccess) {
        const Json::Value &data = answer.data();
        // Null data passes the type check and reads as version "0", but its pack has no id, so it
        // still ends as kNotFound.
        const bool read = (data.isNull() || data.isObject())
            && EmojiPacketReader::readCollectionVersion(data, &version)
            && EmojiPacketReader::readPacket(data.isObject() ? data["emojiPacket"] : Json::Value(),
                                             &packet);
        // Without its id the added pack could be neither stored nor shown.
        if (!read || packet.packetId.isEmpty()) {
            code = EmojiPacketReply::kNotFound;
            // The version may have been read before the pack failed; clearing both keeps a failure
            // from carrying half an answer.
            version.clear();
            packet = EmojiPacketDetail();
        }
    }
    emit signal_OnRequestFinish(code, version, packet);
}
