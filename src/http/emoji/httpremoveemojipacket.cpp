/*
 * Posts the removal of one pack and emits a code with a single string, whose meaning depends on
 * that code. On success the string is the collection version read from the reply, otherwise it is
 * the reply's message.
 */
#include "emoji/httpremoveemojipacket.h"

#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "core/httpclientsupport.h"
#include "emoji/emojipacketreader.h"
#include "emoji/emojipacketreply.h"
#include "log/clogmanger.h"

HttpRemoveEmojiPacket::HttpRemoveEmojiPacket(QObject *parent)
    : QObject(parent)
{ }

int HttpRemoveEmojiPacket::removeEmojiPacket(const QString &packetId)
{
    m_session = HttpClientSupport::postForm(this, getUrlCenterEmojiPacketRemoveEmojiPacket(),
                                            { { QStringLiteral("emojiPacketId"), packetId },
                                              { QStringLiteral("source"), QStringLiteral("pc") } },
                                            IMLOG_LOCATION);
    connect(m_session, &CHttpSession::finished, this, &HttpRemoveEmojiPacket::slot_OnRequestFinish);
    return 0;
}

void HttpRemoveEmojiPacket::slot_OnRequestFinish(QNetworkReply *reply)
{
    const EmojiPacketReply answer(reply, IMLOG_LOCATION);
    int code = answer.code();
    // A refusal carries the service's text ("data not found" counts as removed).
    QString version = answer.message();
    // The reader runs only after a success code, so a refusal's text stays in the string
    // untouched.
    if (code == EmojiPacketReply::kSuccess
        && !EmojiPacketReader::readCollectionVersion(answer.data(), &version)) {
        code = EmojiPacketReply::kNotFound;
        // Without this, the message of a reply that lacks a readable version would be emitted
        // along with kNotFound.
        version.clear();
    }
    emit signal_OnRequestFinish(code, version);
}
