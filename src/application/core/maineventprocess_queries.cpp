/*
 * Asks plug-ins for data and hands the decoded answers back as ordinary C++ values. A query packs
 * its arguments with payloadOf, lets ask send them under a numeric code to one target, and passes
 * the Answer to plainAnswer for simple values or to takeRecord for records. The group and
 * service-number lookups try the context's cache before asking. getHeadImage works differently: it
 * chooses a path on its own and sends its events asynchronously, without waiting for a reply.
 */
#include "maineventprocess.h"

#include "core/commonfun.h"
#include "pluginids.h"
#include "records/account/loginconfigdata.h"
#include "records/contacts/frienddata.h"
#include "records/contacts/mucdata.h"
#include "records/contacts/myprofiledata.h"
#include "records/contacts/presencedata.h"
#include "records/messages/messagedata.h"
#include "records/services/agentdata.h"
#include "records/services/cschanneldata.h"
#include "records/services/cservicenumdata.h"

#include <QFileInfo>

namespace {

// The entry the context's cache holds for `key`, in *result.
template<typename T> bool findKnown(const QMap<QString, T> &known, const QString &key, T *result)
{
    // On a miss *result stays untouched, so the caller can go on to fill the same default record
    // from a plug-in.
    const auto found = known.constFind(key);
    if (found == known.constEnd())
        return false;
    *result = found.value();
    return true;
}

} // namespace

// Sends with Sync because the payload is read as soon as send returns. The request is kept beside
// the reply so that answeredRecord can recognise a payload nobody changed.
MainEventProcess::Answer MainEventProcess::ask(int code, const char *target,
                                               const QByteArray &request, Source source)
{
    Answer answer;
    answer.request = request;
    answer.reached = send({ code, target, Sync, request, {}, {}, source }, &answer.payload);
    return answer;
}

void *MainEventProcess::answeredRecord(const Answer &answer)
{
    // A payload still holding the request (nobody answered, or a plug-in left
    // it) carries no address: its first bytes are the request's.
    if (answer.reached == 0 || answer.payload.isEmpty() || answer.payload == answer.request)
        return nullptr;
    QDataStream in(answer.payload);
    qint64 address = 0;
    in >> address;
    // Fewer than eight bytes leave the stream in an error state, and a zero address counts as no
    // record.
    if (in.status() != QDataStream::Ok || address == 0)
        return nullptr;
    // The address is only meaningful inside this process and carries no type, so the caller must
    // cast it to the record type that belongs to the event code.
    return reinterpret_cast<void *>(quintptr(address));
}

FriendData MainEventProcess::getFriendData(const QString &userId)
{
    FriendData result;
    takeRecord(ask(4157, PLUGIN_ID_TALKCORE, payloadOf(userId), Source::Empty), &result);
    return result;
}

// For example, 4294967301 (2^32 + 5) comes back as 5, while -1 stays -1.
int MainEventProcess::queryEvent4200()
{
    // The answer is 64 bits wide; the caller gets the low 32.
    return int(quint32(quint64(plainAnswer<qint64>(ask(4200, PLUGIN_ID_SIGNINPANEL, {})))));
}

int MainEventProcess::queryEvent4255(const QString &chatId)
{
    return plainAnswer<qint32>(ask(4255, PLUGIN_ID_TALKPANEL, payloadOf(chatId), Source::Empty));
}

QMap<QString, QList<MessageData>> MainEventProcess::queryEvent4259()
{
    // The plug-in's map object is released after the copy took its own
    // reference to the data.
    QMap<QString, QList<MessageData>> result;
    takeRecord(ask(4259, PLUGIN_ID_TALKPANEL, {}, Source::Empty), &result);
    return result;
}

QString MainEventProcess::queryEvent4260(const QString &html)
{
    return plainAnswer<QString>(ask(4260, PLUGIN_ID_TALKPANEL, payloadOf(html)));
}

QString MainEventProcess::queryEvent4261(const QString &text)
{
    return plainAnswer<QString>(ask(4261, PLUGIN_ID_TALKPANEL, payloadOf(text), Source::Empty));
}

bool MainEventProcess::queryEvent4296(const QString &localPath)
{
    return plainAnswer<bool>(ask(4296, PLUGIN_ID_SLABCORE, payloadOf(localPath)));
}

bool MainEventProcess::queryEvent4298()
{
    return plainAnswer<bool>(ask(4298, PLUGIN_ID_SLABCORE, {}));
}

bool MainEventProcess::queryEvent4339(const QString &userId)
{
    return plainAnswer<bool>(ask(4339, PLUGIN_ID_TALKCORE, payloadOf(userId)));
}

// The caller owns the returned object. It is allocated before the request goes out, so the pointer
// is non-null even when nobody answers and cannot serve as a success test.
LoginConfigData *MainEventProcess::getLoginUserRecord()
{
    auto *result = new LoginConfigData;
    takeRecord(ask(4341, PLUGIN_ID_SIGNINCORE, {}), result);
    return result;
}

QString MainEventProcess::queryEvent4366()
{
    return plainAnswer<QString>(ask(4366, PLUGIN_ID_PEERCORE, {}));
}

// A cached record wins and no event is sent. A record fetched from the plug-in is not written to
// the map here.
MucData MainEventProcess::getMucData(const QString &groupId)
{
    MucData result;
    if (!findKnown(CommonFun::getMucDataMap(), groupId, &result))
        takeRecord(ask(4422, PLUGIN_ID_SLABCORE, payloadOf(groupId)), &result);
    return result;
}

QString MainEventProcess::queryEvent4457(const QString &senderId, const QString &field2,
                                         const QString &field3)
{
    return plainAnswer<QString>(ask(4457, PLUGIN_ID_SLABCORE, payloadOf(senderId, field2, field3)));
}

PresenceData MainEventProcess::queryEvent4602(const QString &userId)
{
    PresenceData result;
    // Set before asking, so the record handed to takeRecord already names its user instead of
    // being blank.
    result.userId = userId;
    takeRecord(ask(4602, PLUGIN_ID_PEERCORE, payloadOf(userId)), &result);
    return result;
}

CServiceNumData MainEventProcess::getServiceNumData(const QString &code)
{
    CServiceNumData result;
    if (!findKnown(CommonFun::getServiceNumMap(), code, &result))
        takeRecord(ask(4628, PLUGIN_ID_TALKCORE, payloadOf(code)), &result);
    return result;
}

AgentData MainEventProcess::queryEvent4748(const QString &userId)
{
    // The plug-in keeps its record: copied, never freed here.
    AgentData result;
    takeRecord(ask(4748, PLUGIN_ID_TALKCORE, payloadOf(userId)), &result, true);
    return result;
}

CSChannelData MainEventProcess::queryEvent4799(const QString &channelId)
{
    CSChannelData result;
    takeRecord(ask(4799, PLUGIN_ID_TALKCORE, payloadOf(channelId)), &result);
    return result;
}

// Decodes a 32-bit count followed by that many strings. The result is all or nothing: if three
// strings are announced and only two arrive, the list comes back empty.
QStringList MainEventProcess::queryEvent4918()
{
    const Answer answer = ask(4918, PLUGIN_ID_TALKPANEL, {});
    QStringList result;
    if (answer.reached == 0)
        return result;
    QDataStream in(answer.payload);
    // Example: a 40-byte payload that claims 4000000000 strings reserves room for 10.
    quint32 count = 0;
    in >> count;
    // Room for no more strings than the bytes can hold (four each at least):
    // a count from a cut-short answer must not reserve gigabytes.
    result.reserve(int(qMin<qint64>(count, answer.payload.size() / 4)));
    // A failed read still appends its empty text before the loop stops; the clear below removes
    // it.
    for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString text;
        in >> text;
        result.append(text);
    }
    if (in.status() != QDataStream::Ok)
        result.clear();
    return result;
}

int MainEventProcess::getChatLeftWidth()
{
    return plainAnswer<qint32>(ask(4933, PLUGIN_ID_TALKPANEL, {}));
}

QString MainEventProcess::startShareSelect(int maxCount, bool forMail)
{
    return plainAnswer<QString>(ask(5002, PLUGIN_ID_TALKPANEL, payloadOf(maxCount, forMail)));
}

QString MainEventProcess::startScheduleSelect(int maxCount)
{
    return plainAnswer<QString>(ask(5003, PLUGIN_ID_TALKPANEL, payloadOf(maxCount)));
}

QString MainEventProcess::startSelectUser(int maxCount)
{
    return plainAnswer<QString>(ask(5004, PLUGIN_ID_TALKPANEL, payloadOf(maxCount)));
}

// Returns a usable picture path at once. Bundled resource paths come back unchanged, existing
// files come back as they are, and a missing file yields a placeholder chosen by kind while event
// 4634 goes out.
QString MainEventProcess::getHeadImage(const QString &userId, const QString &path, unsigned kind,
                                       const QString &extra)
{
    // The placeholders returned below contain "Resources/images" too, so passing one back in
    // returns it without a disk check or an event.
    if (path.contains(QLatin1String("Resources/SystemAvatar"))
        || path.contains(QLatin1String("Resources/images")))
        return path;

    // An empty path does not exist, so it falls through to the placeholder.
    if (QFileInfo::exists(path)) {
        // Each existing picture is reported once per run and user.
        if (kind == 0 && !CommonFun::getHeadImageRequestedIds().contains(userId)) {
            // The check goes by user id alone: once the id is recorded, another path for the same
            // user sends nothing. Kinds other than 0 are not reported.
            send({ 4635, PLUGIN_ID_PEERCORE, Async, payloadOf(userId, path) });
            CommonFun::addHeadImageRequestedId(userId);
        }
        return path;
    }

    QString fallback;
    // Kinds 4 and 5 share one picture; 0 and anything above 5 get the default head.
    switch (kind) {
    case 1:
        fallback = QStringLiteral("Resources/images/CommonCtrls/keim_muchead_max.png");
        break;
    case 2:
        fallback = QStringLiteral("Resources/images/FriendDetail/ic_portrait_server_90.png");
        break;
    case 3:
        fallback = QStringLiteral("Resources/images/FriendDetail/ic_portrait_public.png");
        break;
    case 4:
    case 5:
        fallback = QStringLiteral("Resources/images/CommonCtrls/keim_customer.png");
        break;
    default:
        fallback = QStringLiteral("Resources/images/FriendDetail/defaultHead.png");
        break;
    }
    // With no path there is no file name to pass on, so only the placeholder is returned. For
    // "heads/u1.png" the payload carries "u1.png" as well as the full path.
    if (!path.isEmpty()) {
        send({ 4634, PLUGIN_ID_PEERCORE, Async,
               payloadOf(userId, QFileInfo(path).fileName(), path, int(kind), extra) });
    }
    return fallback;
}

FriendData MainEventProcess::getMyFriendData()
{
    // The user's own contact: the contact core of the profile the context holds.
    FriendData result;
    // Assigning through the base reference copies just the ContactCoreData part; the fields
    // FriendData adds keep their defaults.
    static_cast<ContactCoreData &>(result) = CommonFun::getMyFriendData();
    return result;
}

bool MainEventProcess::isFeatureEnabled(int number)
{
    return EventManager::instance()->isFeatureEnabled(number);
}

bool MainEventProcess::isConnected()
{
    return CommonFun::isConnected();
}
