/*
 * Requests a list of emoji packs, either the whole listing or the user's own, and emits the packs
 * with a code and a list version. The type given to the request is kept in a member, because the
 * slot needs it again when the reply arrives.
 */
#include "emoji/httpgetemojipacketlist.h"

#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "core/httpclientsupport.h"
#include "emoji/emojipacketreader.h"
#include "emoji/emojipacketreply.h"
#include "log/clogmanger.h"

HttpGetEmojiPacketList::HttpGetEmojiPacketList(QObject *parent)
    : QObject(parent)
{
    // Queued connections can carry the signal's list argument only if its type is registered under
    // this name.
    qRegisterMetaType<QList<EmojiPacketDetail>>("QList<EmojiPacketDetail>");
}

int HttpGetEmojiPacketList::getEmojiPacketList(int type, const QString &version)
{
    m_type = type;
    HttpClientSupport::FormFields fields { { QStringLiteral("type"), QString::number(type) } };
    // Only the own list sends a version; without one the call returns before any session is made.
    if (type == kTypeOwn) {
        if (version.isEmpty()) {
            IMLOG_INFO << "User: " << CommonFun::getCurrentUserId() << " version can not be empty";
            return kMissingVersion;
        }
        fields.append({ QStringLiteral("version"), version });
    }
    m_session = HttpClientSupport::postForm(this, getUrlCenterEmojiPacketGetEmojiPacketList(),
                                            fields, IMLOG_LOCATION);
    connect(m_session, &CHttpSession::finished, this,
            &HttpGetEmojiPacketList::slot_OnRequestFinish);
    return 0;
}

void HttpGetEmojiPacketList::slot_OnRequestFinish(QNetworkReply *reply)
{
    const EmojiPacketReply answer(reply, IMLOG_LOCATION);
    int code = answer.code();
    QList<EmojiPacketDetail> packets;
    QString version;
    if (code == EmojiPacketReply::kSuccess) {
        // Type 1 gives the packs status 1, any other type 0. An unreadable list becomes kNotFound
        // and leaves the version empty.
        if (EmojiPacketReader::readPacketList(answer.data(), m_type == kTypeOwn ? 1 : 0, &packets))
            version = EmojiPacketReader::listVersion(answer.data());
        else
            code = EmojiPacketReply::kNotFound;
    }
    emit signal_OnRequestFinish(code, packets, version);
}
