/*
 * Fetches one emoji pack by its id and reports it as a result code plus a record. The request
 * method posts a form and connects the session's finished signal to the slot, which parses the
 * reply and emits the result.
 */
#include "emoji/httpgetemojipacketinfo.h"

#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "core/httpclientsupport.h"
#include "emoji/emojipacketreader.h"
#include "emoji/emojipacketreply.h"
#include "log/clogmanger.h"

HttpGetEmojiPacketInfo::HttpGetEmojiPacketInfo(QObject *parent)
    : QObject(parent)
{ }

int HttpGetEmojiPacketInfo::getEmojiPacketInfo(const QString &packetId)
{
    m_session = HttpClientSupport::postForm(this, getUrlCenterEmojiPacketGetEmojiPacketInfo(),
                                            { { QStringLiteral("emojiPacketId"), packetId },
                                              { QStringLiteral("source"), QStringLiteral("pc") } },
                                            IMLOG_LOCATION);
    connect(m_session, &CHttpSession::finished, this,
            &HttpGetEmojiPacketInfo::slot_OnRequestFinish);
    return 0;
}

void HttpGetEmojiPacketInfo::slot_OnRequestFinish(QNetworkReply *reply)
{
    const EmojiPacketReply answer(reply, IMLOG_LOCATION);
    int code = answer.code();
    EmojiPacketDetail packet;
    // A success code alone is not enough: an unreadable body or a pack without an id is turned
    // into kNotFound.
    if (code == EmojiPacketReply::kSuccess
        && (!EmojiPacketReader::readPacket(answer.data(), &packet) || packet.packetId.isEmpty())) {
        code = EmojiPacketReply::kNotFound;
        // The record may already hold fields when its id is empty, so it is reset before being
        // emitted.
        packet = EmojiPacketDetail();
    }
    emit signal_OnRequestFinish(code, packet);
}
