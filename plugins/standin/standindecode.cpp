/*
 * Turns an event and its binary payload into JSON, and builds heap records from JSON fixtures.
 * describeEvent picks a signature by the event's direction, and decodePayload reads the arguments
 * in the signature's order. A record travels as a bare address: its type name is looked up in
 * kinds(), whose entry knows how to delete, create and describe that type. Records met on the way
 * are collected for freeReceived, which must run after the description, since describing reads the
 * live object. The tables are built on first use and then stay unchanged, so pointers into them
 * remain valid.
 */
#include "standindecode.h"

#include "baseevent.h"
#include "eventrecords.h"
#include "outboundtable.h"
#include "pluginids.h"
#include "records/account/loginconfigdata.h"
#include "records/account/sysuidata.h"
#include "records/account/traynoticedata.h"
#include "records/contacts/frienddata.h"
#include "records/contacts/mucdata.h"
#include "records/contacts/presencedata.h"
#include "records/contacts/requestdata.h"
#include "records/feed/appointdata.h"
#include "records/feed/chatvotecard.h"
#include "records/feed/dynamicservicecard.h"
#include "records/feed/dynamicvotecard.h"
#include "records/messages/messagecontentdata.h"
#include "records/messages/messagedata.h"
#include "records/services/agentdata.h"
#include "records/services/cschanneldata.h"
#include "records/services/cservicenumdata.h"
#include "records/messages/latermsgdata.h"
#include "records/urgent/dingmsgdata.h"
#include "records/urgent/dingreplydata.h"
#include "records/urgent/duumsgdata.h"

#include <QDataStream>
#include <QMap>
#include <QPixmap>
#include <QSize>
#include <QStringList>

namespace StandinDecode {

namespace {

// The identifying text members of each record type.
template<typename T> struct TextFields;
// Specialises TextFields for one record type as a list of JSON keys and pointers to members. The
// macro is variadic because the preprocessor splits the braced pairs at their commas, and
// __VA_ARGS__ joins them again. The general template is only declared, so passing a type without
// such a list to plainKind does not compile.
#define TEXT_FIELDS(TYPE, ...)                                                                     \
    template<> struct TextFields<TYPE>                                                             \
    {                                                                                              \
        static QList<QPair<const char *, QString TYPE::*>> list() { return { __VA_ARGS__ }; }      \
    };
// plainKind uses each pair in both directions: { "jid": "a" } sets jid, and the description shows
// the member under the same key. A renamed key therefore changes both the fixtures and the
// descriptions.
TEXT_FIELDS(FriendData, { "jid", &FriendData::jid }, { "groupName", &FriendData::groupName })
TEXT_FIELDS(MucData, { "roomJid", &MucData::roomJid }, { "roomName", &MucData::roomName })
TEXT_FIELDS(MessageData, { "msgText1", &MessageData::msgText1 },
            { "chatJid", &MessageData::chatJid }, { "content", &MessageData::content })
TEXT_FIELDS(CServiceNumData, { "servicecode", &CServiceNumData::servicecode },
            { "name", &CServiceNumData::name })
TEXT_FIELDS(CSChannelData, { "channelId", &CSChannelData::channelId },
            { "channelName", &CSChannelData::channelName })
TEXT_FIELDS(AgentData, { "agentJid", &AgentData::agentJid }, { "name", &AgentData::name },
            { "channelId", &AgentData::channelId })
TEXT_FIELDS(AppointData, { "preId", &AppointData::preId }, { "subject", &AppointData::subject },
            { "roomId", &AppointData::roomId }, { "creator", &AppointData::creator })
TEXT_FIELDS(PresenceData, { "userId", &PresenceData::userId })
TEXT_FIELDS(SysUIData, { "themeName", &SysUIData::themeName })
TEXT_FIELDS(LoginConfigData, { "accountName", &LoginConfigData::accountName },
            { "userId", &LoginConfigData::userId })
TEXT_FIELDS(TrayNoticeData, { "invitationId", &TrayNoticeData::invitationId },
            { "requestId", &TrayNoticeData::requestId })
TEXT_FIELDS(MessageContentData, { "sc", &MessageContentData::sc },
            { "title", &MessageContentData::title })
TEXT_FIELDS(DingMsgData, { "sessionId", &DingMsgData::sessionId },
            { "msgContent", &DingMsgData::msgContent })
TEXT_FIELDS(DuuMsgData, { "sessionId", &DuuMsgData::sessionId },
            { "msgContent", &DuuMsgData::msgContent })
TEXT_FIELDS(DynamicServiceCard, { "iServiceCode", &DynamicServiceCard::iServiceCode },
            { "title", &DynamicServiceCard::title })
TEXT_FIELDS(MeetingStartRecord, { "subject", &MeetingStartRecord::subject },
            { "extra", &MeetingStartRecord::extra })
TEXT_FIELDS(ChatVoteCard, { "uid", &ChatVoteCard::uid }, { "n", &ChatVoteCard::n },
            { "t", &ChatVoteCard::t }, { "vid", &ChatVoteCard::vid })
TEXT_FIELDS(DynamicVoteCard, { "vid", &DynamicVoteCard::vid }, { "t", &DynamicVoteCard::t },
            { "n", &DynamicVoteCard::n }, { "uid", &DynamicVoteCard::uid })
TEXT_FIELDS(FourTextRecord, { "text1", &FourTextRecord::text1 },
            { "text2", &FourTextRecord::text2 }, { "text3", &FourTextRecord::text3 },
            { "text4", &FourTextRecord::text4 })
TEXT_FIELDS(ThreeTextRecord, { "text1", &ThreeTextRecord::text1 },
            { "text2", &ThreeTextRecord::text2 }, { "text3", &ThreeTextRecord::text3 })
#undef TEXT_FIELDS

// Further members a fixture's record reply may fill (the names and pictures
// the windows show); not part of a record's description.
template<typename T> void fillExtra(T *, const QJsonObject &) { }

// A missing key or a value that is not a string gives an empty string; a number is not converted
// to text.
QString textOf(const QJsonObject &fields, const char *key)
{
    return fields.value(QLatin1String(key)).toString();
}

// A missing key or a value that is not an array gives an empty list. An element that is not a
// string keeps its place as an empty text: ["a", 5] gives "a" and "".
QStringList textsOf(const QJsonObject &fields, const char *key)
{
    QStringList texts;
    for (const QJsonValue &value : fields.value(QLatin1String(key)).toArray())
        texts.append(value.toString());
    return texts;
}

// The specialisations of fillExtra and describeExtra have to stand before kinds(), where plainKind
// first instantiates them. They assign without asking whether a key is present, so a missing text
// ends up empty whatever the record's constructor had set.
template<> void fillExtra(FriendData *record, const QJsonObject &fields)
{
    record->mysetname = textOf(fields, "mysetname");
    record->card.nickName = textOf(fields, "nickName");
    record->card.employeeCode = textOf(fields, "employeeCode");
    record->card.mobile = textOf(fields, "mobile");
    record->card.photoPath = textOf(fields, "photoPath");
    // Missing, or not a whole number, gives -1, which keeps an absent version apart from a version
    // of 0.
    record->card.version = fields.value(QLatin1String("version")).toInt(-1);
}

template<> void fillExtra(MucData *record, const QJsonObject &fields)
{
    record->roomRemarks = textOf(fields, "roomRemarks");
    record->headImage = textOf(fields, "headImage");
    // Who may speak in the group (the vote form's launch check).
    record->ownerJid = textOf(fields, "ownerJid");
    record->managerJid = textOf(fields, "managerJid");
    // False unless the fixture holds a real JSON true; the text "true" or the number 1 does not
    // count.
    record->isChatDisable = fields.value(QLatin1String("isChatDisable")).toBool();
    record->subOwners = textsOf(fields, "subOwners");
    record->roomList1 = textsOf(fields, "roomList1");
    record->roomList2 = textsOf(fields, "roomList2");
}

// The members the urgent-message popups show.
void fillUrgent(UrgentMsgCore *record, const QJsonObject &fields)
{
    // Works on the base that both urgent record types share, so that their fillExtra versions read
    // the same keys. Like them, it expects a newly made record.
    record->createrJid = textOf(fields, "createrJid");
    record->createrNickName = textOf(fields, "createrNickName");
    record->createrShowName = textOf(fields, "createrShowName");
    record->time = textOf(fields, "time");
    record->type = fields.value(QLatin1String("type")).toInt();
    record->unAckUserIds = textsOf(fields, "unAckUserIds");
    // Each name becomes one file entry whose other members keep their initial values. The entries
    // are appended, so filling the same record twice would list the pictures twice.
    for (const QString &name : textsOf(fields, "pictures")) {
        DingMsgFileInfo picture;
        picture.name = name;
        record->picList.append(picture);
    }
}

template<> void fillExtra(DingMsgData *record, const QJsonObject &fields)
{
    fillUrgent(record, fields);
}

template<> void fillExtra(DuuMsgData *record, const QJsonObject &fields)
{
    fillUrgent(record, fields);
    // These two members belong to this type alone and so are not read by fillUrgent.
    record->level = fields.value(QLatin1String("level")).toInt();
    record->category = fields.value(QLatin1String("category")).toBool();
}

// These members are filled but not described: the JSON made from such a record shows invitationId
// and requestId only.
template<> void fillExtra(TrayNoticeData *record, const QJsonObject &fields)
{
    record->kind = fields.value(QLatin1String("kind")).toInt();
    record->number1 = fields.value(QLatin1String("number1")).toInt();
    record->name = textOf(fields, "name");
}

template<> void fillExtra(CSChannelData *record, const QJsonObject &fields)
{
    record->photoName = textOf(fields, "photoName");
}

template<> void fillExtra(PresenceData *record, const QJsonObject &fields)
{
    // The number is cast without a check, so a fixture has to give the number of an existing
    // enumerator. A missing key gives 0.
    record->pcShow = PresenceData::ePcShowType(fields.value(QLatin1String("pcShow")).toInt());
    record->reservedInt1 = fields.value(QLatin1String("reservedInt1")).toInt();
}

template<> void fillExtra(ChatVoteCard *record, const QJsonObject &fields)
{
    // describeExtra writes the flag under the same key, so it survives a trip from fixture to
    // record and back to JSON.
    record->sm = fields.value(QLatin1String("sm")).toBool();
}

template<> void fillExtra(DynamicVoteCard *record, const QJsonObject &fields)
{
    record->sm = fields.value(QLatin1String("sm")).toBool();
}

template<> void fillExtra(LoginConfigData *record, const QJsonObject &fields)
{
    record->statusText = textOf(fields, "statusText");
    record->status = fields.value(QLatin1String("status")).toInt();
    record->mobileLogin = fields.value(QLatin1String("mobileLogin")).toBool();
    record->agent = fields.value(QLatin1String("agent")).toBool();
    // Read as an int and narrowed to eight bits, so fixtures have to stay within -128 to 127; 200
    // would typically arrive as -56.
    record->loginType = qint8(fields.value(QLatin1String("loginType")).toInt());
}

// Further members a record's description carries when they are set (what
// the receivers read); a record without them is described by its texts.
template<typename T> void describeExtra(const T *, QJsonObject *) { }

template<> void describeExtra(const LoginConfigData *record, QJsonObject *fields)
{
    // Zero is left out, so a record without a status is described by its account name and user id
    // alone. fillExtra reads the missing key back as 0.
    if (record->status != 0)
        fields->insert(QStringLiteral("status"), record->status);
}

// A vote card's sharing flag: a receiver's card shows whether it may be passed on.
template<> void describeExtra(const ChatVoteCard *record, QJsonObject *fields)
{
    // Left out when false, so a description without the key and one made from a false flag are the
    // same.
    if (record->sm)
        fields->insert(QStringLiteral("sm"), true);
}

template<> void describeExtra(const DynamicVoteCard *record, QJsonObject *fields)
{
    if (record->sm)
        fields->insert(QStringLiteral("sm"), true);
}

// A shared booking's meeting type and live marker, when they differ from a
// new record's.
template<> void describeExtra(const AppointData *record, QJsonObject *fields)
{
    // A fresh record supplies the default, so this comparison keeps working if the type's initial
    // value changes. fillExtra falls back on the same default, and so a type left out here is
    // restored correctly.
    if (record->type != AppointData().type)
        fields->insert(QStringLiteral("type"), record->type);
    if (record->reservedFlag1)
        fields->insert(QStringLiteral("live"), true);
}

template<> void fillExtra(AppointData *record, const QJsonObject &fields)
{
    // The reverse of describeExtra: a missing type must become a new record's type and not 0, or
    // describing the record again could add a type the fixture never gave.
    record->type = fields.value(QLatin1String("type")).toInt(AppointData().type);
    record->reservedFlag1 = fields.value(QLatin1String("live")).toBool();
}

// A started meeting's kind and participants, when set.
template<> void describeExtra(const MeetingStartRecord *record, QJsonObject *fields)
{
    // There is no fillExtra for this type, so a record made from a fixture has only its two texts
    // set, and kind and members stay as the constructor left them.
    if (record->kind != 0)
        fields->insert(QStringLiteral("kind"), record->kind);
    if (!record->members.isEmpty())
        fields->insert(QStringLiteral("members"), QJsonArray::fromStringList(record->members));
}

// Makes the table entry for a record type whose texts are listed in TextFields. The functions take
// void pointers, so the type is known only through the entry's name: a pointer must be handed to
// the entry of the very type it was created as, or the casts and the delete are undefined.
template<typename T> RecordKind plainKind(const char *name)
{
    return RecordKind {
        name,
        [](void *record) { delete static_cast<T *>(record); },
        [](const QJsonObject &fields) -> void * {
            // The new record belongs to whoever asked for it, and the entry's delete function is
            // its counterpart.
            auto *record = new T;
            // Every listed text is assigned, a missing key as an empty string. Keys that neither
            // the list nor fillExtra knows are ignored.
            for (const auto &field : TextFields<T>::list())
                record->*field.second = fields.value(QLatin1String(field.first)).toString();
            fillExtra(record, fields);
            return record;
        },
        [](const void *record) {
            QJsonObject fields;
            // The listed texts are written even when empty, so a type's descriptions share these
            // keys. Only the members added by describeExtra come and go with their values.
            for (const auto &field : TextFields<T>::list())
                fields.insert(QLatin1String(field.first),
                              static_cast<const T *>(record)->*field.second);
            describeExtra(static_cast<const T *>(record), &fields);
            return fields;
        },
    };
}

using FriendMap = QMap<QString, FriendData>;
using StringMapRecord = QMap<QString, QString>;
using RequestList = QList<RequestData>;
using MessageListMap = QMap<QString, QList<MessageData>>;
using DingReplyList = QList<DingReplyData>;
using LaterMessageList = QList<LaterMsgData>;

// The short description of a container: the keys "a" and "b" give { "keys": ["a", "b"] }. The
// contents behind the keys are not shown, so two containers with equal keys look alike.
QJsonObject keysOf(const QStringList &keys)
{
    return QJsonObject { { QStringLiteral("keys"), QJsonArray::fromStringList(keys) } };
}

// The list is built once, on the first call, and never changed. RecordRef keeps pointers to its
// entries, so it must not be rebuilt or extended later. A new record type needs an entry here
// before its fields can be described; recordKind takes the first entry whose name matches.
const QList<RecordKind> &kinds()
{
    static const QList<RecordKind> all = {
        plainKind<FriendData>("FriendData"),
        plainKind<MucData>("MucData"),
        plainKind<MessageData>("MessageData"),
        plainKind<CServiceNumData>("CServiceNumData"),
        plainKind<CSChannelData>("CSChannelData"),
        plainKind<AgentData>("AgentData"),
        plainKind<AppointData>("AppointData"),
        plainKind<PresenceData>("PresenceData"),
        plainKind<SysUIData>("SysUIData"),
        plainKind<LoginConfigData>("LoginConfigData"),
        plainKind<TrayNoticeData>("TrayNoticeData"),
        plainKind<MessageContentData>("MessageContentData"),
        plainKind<DingMsgData>("DingMsgData"),
        plainKind<DuuMsgData>("DuuMsgData"),
        RecordKind {
            // The replies of event 4818: "replies", objects of the members shown.
            "QList<DingReplyData>",
            [](void *record) { delete static_cast<DingReplyList *>(record); },
            [](const QJsonObject &fields) -> void * {
                auto *list = new DingReplyList;
                // An element that is not an object still adds a reply, with empty texts and the
                // number 0, so the count of replies equals the length of the array.
                for (const QJsonValue &value : fields.value(QLatin1String("replies")).toArray()) {
                    const QJsonObject one = value.toObject();
                    DingReplyData reply;
                    reply.sessionId = textOf(one, "sessionId");
                    reply.replierJid = textOf(one, "replierJid");
                    reply.replierName = textOf(one, "replierName");
                    reply.content = textOf(one, "content");
                    // The fixture's key differs from the member's name: "number" fills openValue.
                    reply.openValue = one.value(QLatin1String("number")).toInt();
                    list->append(reply);
                }
                return list;
            },
            [](const void *record) {
                // Only the session ids are shown, in list order and with repeats. The description
                // is therefore not a fixture that would rebuild the list, which needs "replies".
                QStringList keys;
                for (const DingReplyData &reply : *static_cast<const DingReplyList *>(record))
                    keys.append(reply.sessionId);
                return keysOf(keys);
            },
        },
        RecordKind {
            // The unfinished messages of event 5058: "messages" of key, text and time.
            "QList<LaterMsgData>",
            [](void *record) { delete static_cast<LaterMessageList *>(record); },
            [](const QJsonObject &fields) -> void * {
                auto *list = new LaterMessageList;
                for (const QJsonValue &value : fields.value(QLatin1String("messages")).toArray()) {
                    const QJsonObject one = value.toObject();
                    LaterMsgData message;
                    // The key is kept in laterText1, the member the description below reads back;
                    // the text and the time are not part of the description.
                    message.laterText1 = textOf(one, "key");
                    message.laterText5 = textOf(one, "text");
                    message.laterText6 = textOf(one, "time");
                    list->append(message);
                }
                return list;
            },
            [](const void *record) {
                // As with the replies, the order and any repeated keys are kept, and the result
                // uses "keys" where a fixture uses "messages".
                QStringList keys;
                for (const LaterMsgData &message : *static_cast<const LaterMessageList *>(record))
                    keys.append(message.laterText1);
                return keysOf(keys);
            },
        },
        plainKind<DynamicServiceCard>("DynamicServiceCard"),
        plainKind<MeetingStartRecord>("MeetingStartRecord"),
        plainKind<ChatVoteCard>("ChatVoteCard"),
        plainKind<DynamicVoteCard>("DynamicVoteCard"),
        plainKind<FourTextRecord>("FourTextRecord"),
        plainKind<ThreeTextRecord>("ThreeTextRecord"),
        RecordKind {
            "QMap<QString,FriendData>",
            [](void *record) { delete static_cast<FriendMap *>(record); },
            [](const QJsonObject &fields) -> void * {
                auto *map = new FriendMap;
                // Each friend is built from its key alone. A repeated key replaces the earlier
                // entry, and QMap sorts: ["b", "a", "b"] gives two friends, described as ["a",
                // "b"].
                for (const QJsonValue &key : fields.value(QLatin1String("keys")).toArray())
                    map->insert(key.toString(), FriendData(key.toString()));
                return map;
            },
            [](const void *record) {
                return keysOf(static_cast<const FriendMap *>(record)->keys());
            },
        },
        RecordKind {
            "QMap<QString,QString>",
            [](void *record) { delete static_cast<StringMapRecord *>(record); },
            [](const QJsonObject &fields) -> void * {
                auto *map = new StringMapRecord;
                // The fixture object itself is the map, with no "keys" around it, so each of its
                // members becomes an entry. A value that is not a string is stored as an empty
                // text.
                for (auto it = fields.begin(); it != fields.end(); ++it)
                    map->insert(it.key(), it.value().toString());
                return map;
            },
            [](const void *record) {
                QJsonObject fields;
                const auto *map = static_cast<const StringMapRecord *>(record);
                for (auto it = map->begin(); it != map->end(); ++it)
                    fields.insert(it.key(), it.value());
                return fields;
            },
        },
        RecordKind {
            // One message per chat, the chat's id in its chatJid.
            "QMap<QString,QList<MessageData>>",
            [](void *record) { delete static_cast<MessageListMap *>(record); },
            [](const QJsonObject &fields) -> void * {
                // The list under each key holds a single message with only its chatJid filled in.
                // Repeated keys collapse into one entry, as in the friend map.
                auto *map = new MessageListMap;
                for (const QJsonValue &key : fields.value(QLatin1String("keys")).toArray()) {
                    MessageData message;
                    message.chatJid = key.toString();
                    map->insert(key.toString(), { message });
                }
                return map;
            },
            [](const void *record) {
                // Shows which chats are present, but not how many messages each has or what they
                // say.
                return keysOf(static_cast<const MessageListMap *>(record)->keys());
            },
        },
        RecordKind {
            // A picture: "width" and "height", filled with one colour.
            "QPixmap",
            [](void *record) { delete static_cast<QPixmap *>(record); },
            [](const QJsonObject &fields) -> void * {
                // A missing side counts as 1, because a pixmap with a side of 0 is null: {
                // "width": 40 } gives 40 by 1. A QPixmap also needs a running GUI application.
                auto *picture = new QPixmap(fields.value(QLatin1String("width")).toInt(1),
                                            fields.value(QLatin1String("height")).toInt(1));
                // A new pixmap's contents are undefined until it is filled.
                picture->fill(Qt::darkCyan);
                return picture;
            },
            [](const void *record) {
                const auto *picture = static_cast<const QPixmap *>(record);
                // The size stands for the picture; its pixels are not compared or shown.
                return QJsonObject { { QStringLiteral("width"), picture->width() },
                                     { QStringLiteral("height"), picture->height() } };
            },
        },
        RecordKind {
            "QSize",
            [](void *record) { delete static_cast<QSize *>(record); },
            [](const QJsonObject &fields) -> void * {
                // Here a missing side is 0, not 1 as for a picture. An empty fixture thus gives 0
                // by 0, which differs from a default QSize of -1 by -1.
                return new QSize(fields.value(QLatin1String("width")).toInt(),
                                 fields.value(QLatin1String("height")).toInt());
            },
            [](const void *record) {
                const auto *size = static_cast<const QSize *>(record);
                return QJsonObject { { QStringLiteral("width"), size->width() },
                                     { QStringLiteral("height"), size->height() } };
            },
        },
        RecordKind {
            "QList<RequestData>",
            [](void *record) { delete static_cast<RequestList *>(record); },
            [](const QJsonObject &fields) -> void * {
                auto *list = new RequestList;
                // One request per key, in the given order. Being a list, it keeps repeated keys,
                // unlike the maps above.
                for (const QJsonValue &text : fields.value(QLatin1String("keys")).toArray()) {
                    RequestData request;
                    request.setText2(text.toString());
                    list->append(request);
                }
                return list;
            },
            [](const void *record) {
                // Reads the same text that the creating function sets, so "keys" comes back
                // unchanged.
                QStringList keys;
                for (const RequestData &request : *static_cast<const RequestList *>(record))
                    keys.append(request.text2());
                return keysOf(keys);
            },
        },
    };
    return all;
}

// The name has to match an entry of kinds(), apart from spacing. With an unknown name the argument
// still decodes, but it shows just the address and no fields, and the record is not collected for
// freeing.
ArgSpec rec(const char *type)
{
    return ArgSpec { Arg::Record, type };
}

const ArgSpec kString { Arg::String };
const ArgSpec kInt { Arg::Int };
const ArgSpec kBool { Arg::Bool };
const ArgSpec kInt64 { Arg::Int64 };
const ArgSpec kStringMap { Arg::StringMap };

// Events plug-ins send to the main program. A code can mean one thing there
// and another to a plug-in (4600).
const QList<CodeSignature> &toMainSignatures()
{
    // The arguments stand in the order in which the sender writes them. The stream carries no type
    // marks, so one wrong or missing entry makes the rest of the payload be misread. For record
    // arguments this is worse than a wrong text, since the misread number is used as an address.
    // An empty list means a known event without a payload, which is not the same as a code missing
    // from the table.
    static const QList<CodeSignature> all = {
        { 4098, { kInt } },
        { 4099, { kInt } },
        { 4105, { rec("QMap<QString,FriendData>") } },
        { 4346, { kString } },
        { 4347, { kString } },
        { 4573, { rec("TrayNoticeData") } },
        { 4617, { rec("TrayNoticeData") } },
        { 4816, { kBool, kInt, kBool, kInt, rec("DingMsgData") } },
        { 4818, { kBool, kInt, kInt, kInt, kInt, rec("QList<DingReplyData>") } },
        { 4865, { kString, kString, kString, kString, kInt } },
        { 4962, { kString, kString, kInt, kString, kString } },
        { 5057, { kString, kString, kString } },
        { 5058, { rec("QList<LaterMsgData>") } },
        { 5064, { kString, kInt, kString, kInt, kInt, kInt } },
        { 5072, { kBool, kInt, kBool, kInt, rec("DuuMsgData") } },
        { 4400, { rec("QList<RequestData>") } },
        { 4522, { rec("SysUIData") } },
        { 4599, { kInt } },
        { 4600, { kStringMap } },
        { 4650, { kInt } },
        // A login panel's login.
        { 4174, { rec("LoginConfigData") } },
        { 4177, { kInt } },
        { 4134, { kBool } },
        { 4198, { kString } },
        { 5118, { kString } },
        { 5119, { kString } },
        { 4171, { kString, kInt } },
        { 4175, { kString } },
        // The picture stays the sender's (the main program only shows it).
        { 4280, { rec("QPixmap") }, Owner::Sender },
        { 4559, { kInt } },
        { 4560, {} },
        { 4565, { kBool } },
        { 4405, { kString, kInt, kString } },
        { 4406, { kString, kInt, kString } },
        { 4407, { kString, kInt } },
        // Passed on to the chat panel as it came.
        { 4491, {} },
        { 4281, { kString, kString, rec("QPixmap"), rec("QSize"), kString } },
        { 4183, {} },
        { 4187, { kInt } },
        { 4193, { kString, rec("MessageData") } },
        { 4195, { kString, kString, kString, kString, kBool } },
        { 4196, { kBool, kString, kString } },
        { 4262, { kInt64, kBool } },
        { 4345, { rec("MessageData") } },
        { 4386, { kString, kString, kString, kString } },
        { 4387, { kString, kString, kString, kString, kString, kString } },
        { 4644, { kString } },
        { 5109, { kString, kString, kString } },
        { 5112, { kString, kString, kString, kString } },
        { 5115, { kString, kString, kString } },
    };
    return all;
}

// Events to plug-ins: the main program's orders from the outbound table, and
// its queries.
const QList<CodeSignature> &toPluginSignatures()
{
    // Filled on the first call and not at program start, so it does not depend on the order in
    // which static objects of different source files are initialised.
    static const QList<CodeSignature> all = [] {
        QList<CodeSignature> list;
        // The joined list is a temporary that lives until the loop ends, and the signatures take
        // copies of what they need. Orders come before queries, so if both used one code, find
        // would return the order.
        for (const OutboundTable::Row &row : OutboundTable::rows() + OutboundTable::queries()) {
            list.append(CodeSignature { row.code, row.args, row.owner, row.reply.kept });
            for (const OutboundTable::Target &target : row.targets) {
                // A target with a code of its own receives the same payload under that code, so it
                // needs a second entry. Code 0 means the row's code, which has been added already.
                // With a row code of 10 and targets coded 0, 10 and 12, the list gets entries for
                // 10 and 12.
                if (target.code && target.code != row.code)
                    list.append(CodeSignature { target.code, row.args, row.owner });
            }
        }
        return list;
    }();
    return all;
}

// Returns the first match, or null. The pointer refers into the list passed in, so that list has
// to outlive it, as the static tables do; a temporary list would leave it dangling.
const CodeSignature *find(const QList<CodeSignature> &list, int code)
{
    for (const CodeSignature &signature : list) {
        if (signature.code == code)
            return &signature;
    }
    return nullptr;
}

// The common form of a decoded value, for example { "type": "int", "value": 7 }. Record arguments
// do not use it, as they carry an address and fields instead of a value.
QJsonObject typed(const char *type, const QJsonValue &value)
{
    return QJsonObject { { QStringLiteral("type"), QLatin1String(type) },
                         { QStringLiteral("value"), value } };
}

} // namespace

// Without a direction, the meaning at the main program wins for a code that both tables hold.
// Callers that know the direction should use the overload below.
const CodeSignature *signatureOf(int code)
{
    const CodeSignature *signature = find(toMainSignatures(), code);
    return signature ? signature : find(toPluginSignatures(), code);
}

// The table for the given direction is asked first. A code found only in the other table is still
// recognised through the fallback, so an event going an unlisted way is decoded instead of being
// left raw.
const CodeSignature *signatureOf(int code, bool toMain)
{
    const CodeSignature *signature = find(toMain ? toMainSignatures() : toPluginSignatures(), code);
    return signature ? signature : signatureOf(code);
}

const RecordKind *recordKind(const QString &name)
{
    // Normalising both sides makes the spelling irrelevant: "QMap<QString, FriendData>" finds the
    // entry "QMap<QString,FriendData>". An unknown name gives null, which callers have to check.
    const QString normalized = QString::fromLatin1(QMetaObject::normalizedType(name.toLatin1()));
    for (const RecordKind &kind : kinds()) {
        if (normalized.toLatin1() == QMetaObject::normalizedType(kind.name))
            return &kind;
    }
    return nullptr;
}

// Decimal text, because JSON numbers are doubles and hold integers exactly only up to 2^53.
// decodePayload and freeReceived both use this form, so their addresses can be compared as
// strings.
QString addressText(qint64 address)
{
    return QString::number(address);
}

// Deletes the collected records and returns their addresses. The list is left as it was but its
// addresses are dead afterwards, so it must not be passed in again, and no address may stand in it
// twice.
QJsonArray freeReceived(const CodeSignature *signature, const QList<RecordRef> &records)
{
    QJsonArray freed;
    // When the signature names another owner, nothing is deleted and the result is empty; deleting
    // here would free the record a second time. Without a signature the records count as the
    // receiver's.
    if (signature && signature->owner != Owner::Receiver)
        return freed;
    for (const RecordRef &ref : records) {
        // The entry's own delete function restores the real type, so the destructor that runs is
        // the right one.
        ref.kind->destroy(reinterpret_cast<void *>(quintptr(ref.address)));
        freed.append(addressText(ref.address));
    }
    return freed;
}

// Knows no direction, so a code with two meanings is read the main program's way. Pass the
// signature itself where the direction is known.
QJsonArray decodePayload(int code, const QByteArray &payload, QList<RecordRef> *records, bool *ok)
{
    return decodePayload(signatureOf(code), payload, records, ok);
}

// Returns the arguments that could be read in full. Both records and ok may be null. A null
// signature gives an empty array and sets ok to true, so ok does not tell whether the code was
// known.
QJsonArray decodePayload(const CodeSignature *signature, const QByteArray &payload,
                         QList<RecordRef> *records, bool *ok)
{
    QJsonArray args;
    // Uses the stream's default version and byte order, so the payload has to be written with the
    // same settings.
    QDataStream in(payload);
    bool good = true;
    for (const ArgSpec &spec : signature ? signature->args : QList<ArgSpec>()) {
        QJsonObject arg;
        switch (spec.kind) {
        case Arg::String: {
            QString value;
            in >> value;
            arg = typed("QString", value);
            break;
        }
        case Arg::Int: {
            // The width is fixed at four bytes, which the sender has to match: writing a qint64
            // here would shift the arguments that follow.
            qint32 value = 0;
            in >> value;
            arg = typed("int", value);
            break;
        }
        case Arg::Bool: {
            bool value = false;
            in >> value;
            arg = typed("bool", value);
            break;
        }
        case Arg::Int64: {
            qint64 value = 0;
            in >> value;
            // Kept as text for the same reason as an address: as a JSON number, 9007199254740993
            // could come out as 9007199254740992.
            arg = typed("qint64", QString::number(value));
            break;
        }
        case Arg::StringList: {
            QStringList value;
            in >> value;
            arg = typed("QStringList", QJsonArray::fromStringList(value));
            break;
        }
        case Arg::Bytes: {
            QByteArray value;
            in >> value;
            // JSON has no type for raw bytes, so they are shown in hexadecimal: the bytes 1 and
            // 255 become "01ff".
            arg = typed("QByteArray", QString::fromLatin1(value.toHex()));
            break;
        }
        case Arg::StringMap: {
            QMap<QString, QString> value;
            in >> value;
            QJsonObject map;
            for (auto it = value.begin(); it != value.end(); ++it)
                map.insert(it.key(), it.value());
            arg = typed("QMap<QString,QString>", map);
            break;
        }
        case Arg::Record: {
            // The payload holds the record's address, not its contents, so it can be decoded only
            // in the process that owns the record and while the record is alive.
            qint64 address = 0;
            in >> address;
            const RecordKind *kind = recordKind(QLatin1String(spec.record));
            arg = QJsonObject { { QStringLiteral("type"), QStringLiteral("record") },
                                { QStringLiteral("record"), QLatin1String(spec.record) },
                                { QStringLiteral("address"), addressText(address) } };
            // The address is used only after a complete read, when it is not zero and its type is
            // known. Otherwise a cut-off payload or a null record would be dereferenced. A null
            // record still appears as an argument, with address "0" and no fields.
            if (in.status() == QDataStream::Ok && address != 0 && kind) {
                arg.insert(QStringLiteral("fields"),
                           kind->describe(reinterpret_cast<const void *>(quintptr(address))));
                // Collected only after describing, together with the entry that can delete it, so
                // freeReceived needs no second lookup by name.
                if (records)
                    records->append(RecordRef { kind, address });
            }
            break;
        }
        }
        // Checked once per argument, after the switch, so that this break leaves the loop. The
        // half-read argument is dropped and the earlier ones stay: for a string and an int, a
        // payload ending after the string gives one argument and ok false. Records collected
        // before the failure remain in the list.
        if (in.status() != QDataStream::Ok) {
            good = false;
            break;
        }
        args.append(arg);
    }
    // False means that the payload could not be read to the last argument. Bytes left over after
    // that argument do not change the result.
    if (ok)
        *ok = good;
    return args;
}

QJsonObject describeEvent(const BaseEvent &event, QList<RecordRef> *records)
{
    // Written as text, like other 64-bit numbers, so that large values keep all their digits.
    QJsonArray values;
    for (qint64 value : event.values)
        values.append(QString::number(value));
    // The raw payload is always included in hexadecimal, so an event whose code has no signature
    // can still be inspected and compared.
    QJsonObject json { { QStringLiteral("code"), event.code },
                       { QStringLiteral("source"), event.source },
                       { QStringLiteral("target"), event.target },
                       { QStringLiteral("flag"), event.flag },
                       { QStringLiteral("async"), event.async },
                       { QStringLiteral("values"), values },
                       { QStringLiteral("payload"), QString::fromLatin1(event.payload.toHex()) } };
    // The target decides the direction, and with it the meaning of a code such as 4600. Anything
    // not addressed to the main program is looked up as an event to a plug-in first.
    const bool toMain = event.target == QLatin1String(PLUGIN_ID_MAIN);
    // An unknown code gets no "args" at all, while a known event without a payload gets an empty
    // array; readers can tell the two apart by the key.
    if (const CodeSignature *signature = signatureOf(event.code, toMain)) {
        bool ok = true;
        // Records are read through their addresses here, so the event has to be described before
        // its receiver frees them. "truncated" is added only after a failed read and is otherwise
        // absent, not false.
        json.insert(QStringLiteral("args"), decodePayload(signature, event.payload, records, &ok));
        if (!ok)
            json.insert(QStringLiteral("truncated"), true);
    }
    return json;
}

} // namespace StandinDecode
