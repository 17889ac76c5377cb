#include "standindecode.h"

#include "agentdata.h"
#include "appointdata.h"
#include "baseevent.h"
#include "cschanneldata.h"
#include "cservicenumdata.h"
#include "frienddata.h"
#include "messagedata.h"
#include "mucdata.h"
#include "presencedata.h"
#include "requestdata.h"
#include "sysuidata.h"

#include <QDataStream>
#include <QMap>
#include <QStringList>

namespace StandinDecode {

namespace {

// The identifying text members of each record type.
template<typename T> struct TextFields;
#define TEXT_FIELDS(TYPE, ...)                                                                     \
    template<> struct TextFields<TYPE>                                                             \
    {                                                                                              \
        static QList<QPair<const char *, QString TYPE::*>> list() { return { __VA_ARGS__ }; }      \
    };
TEXT_FIELDS(FriendData, { "jid", &FriendData::jid }, { "groupName", &FriendData::groupName })
TEXT_FIELDS(MucData, { "roomJid", &MucData::roomJid }, { "roomName", &MucData::roomName })
TEXT_FIELDS(MessageData, { "msgText1", &MessageData::msgText1 },
            { "chatJid", &MessageData::chatJid }, { "content", &MessageData::content })
TEXT_FIELDS(CServiceNumData, { "servicecode", &CServiceNumData::servicecode },
            { "name", &CServiceNumData::name })
TEXT_FIELDS(CSChannelData, { "channelId", &CSChannelData::channelId },
            { "channelName", &CSChannelData::channelName })
TEXT_FIELDS(AgentData, { "agentJid", &AgentData::agentJid }, { "name", &AgentData::name })
TEXT_FIELDS(AppointData, { "preId", &AppointData::preId }, { "subject", &AppointData::subject })
TEXT_FIELDS(PresenceData, { "userId", &PresenceData::userId })
TEXT_FIELDS(SysUIData, { "themeName", &SysUIData::themeName })
#undef TEXT_FIELDS

template<typename T> RecordKind plainKind(const char *name)
{
    return RecordKind {
        name,
        [](void *record) { delete static_cast<T *>(record); },
        [](const QJsonObject &fields) -> void * {
            auto *record = new T;
            for (const auto &field : TextFields<T>::list())
                record->*field.second = fields.value(QLatin1String(field.first)).toString();
            return record;
        },
        [](const void *record) {
            QJsonObject fields;
            for (const auto &field : TextFields<T>::list())
                fields.insert(QLatin1String(field.first),
                              static_cast<const T *>(record)->*field.second);
            return fields;
        },
    };
}

using FriendMap = QMap<QString, FriendData>;
using StringMapRecord = QMap<QString, QString>;
using RequestList = QList<RequestData>;

QJsonObject keysOf(const QStringList &keys)
{
    return QJsonObject { { QStringLiteral("keys"), QJsonArray::fromStringList(keys) } };
}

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
        RecordKind {
            "QMap<QString,FriendData>",
            [](void *record) { delete static_cast<FriendMap *>(record); },
            [](const QJsonObject &fields) -> void * {
                auto *map = new FriendMap;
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
            "QList<RequestData>",
            [](void *record) { delete static_cast<RequestList *>(record); },
            [](const QJsonObject &fields) -> void * {
                auto *list = new RequestList;
                for (const QJsonValue &text : fields.value(QLatin1String("keys")).toArray()) {
                    RequestData request;
                    request.setText2(text.toString());
                    list->append(request);
                }
                return list;
            },
            [](const void *record) {
                QStringList keys;
                for (const RequestData &request : *static_cast<const RequestList *>(record))
                    keys.append(request.text2());
                return keysOf(keys);
            },
        },
    };
    return all;
}

ArgSpec rec(const char *type)
{
    return ArgSpec { Arg::Record, type };
}

const ArgSpec kString { Arg::String };
const ArgSpec kInt { Arg::Int };
const ArgSpec kBool { Arg::Bool };
const ArgSpec kInt64 { Arg::Int64 };
const ArgSpec kStringMap { Arg::StringMap };

// The rows the tests use so far; the shell's outbound events complete it.
const QList<CodeSignature> &signatures()
{
    static const QList<CodeSignature> all = {
        // Main program to plug-ins.
        { 4157, { kString } },
        { 4383, { rec("MucData"), kBool } },
        { 4521, { kString, rec("MessageData"), kString } },
        { 4522, { rec("SysUIData") } },
        { 4622, { rec("CServiceNumData") } },
        { 4748, { kString }, Owner::Receiver, true },
        { 5000, { rec("QMap<QString,QString>") } },
        { 5062, { rec("AppointData") }, Owner::Sender },
        { 4344, { kInt64 }, Owner::Caller },
        { 4348, { kInt64 }, Owner::Caller },
        { 4349, { kInt64, kBool }, Owner::Caller },
        // Plug-ins to the main program.
        { 4105, { rec("QMap<QString,FriendData>") } },
        { 4400, { rec("QList<RequestData>") } },
        { 4599, { kInt } },
        { 4600, { kStringMap } },
        { 4650, { kInt } },
        { 5118, { kString } },
        { 5119, { kString } },
    };
    return all;
}

QJsonObject typed(const char *type, const QJsonValue &value)
{
    return QJsonObject { { QStringLiteral("type"), QLatin1String(type) },
                         { QStringLiteral("value"), value } };
}

} // namespace

const CodeSignature *signatureOf(int code)
{
    for (const CodeSignature &signature : signatures()) {
        if (signature.code == code)
            return &signature;
    }
    return nullptr;
}

const RecordKind *recordKind(const QString &name)
{
    const QString normalized = QString::fromLatin1(QMetaObject::normalizedType(name.toLatin1()));
    for (const RecordKind &kind : kinds()) {
        if (normalized == QLatin1String(kind.name))
            return &kind;
    }
    return nullptr;
}

QString addressText(qint64 address)
{
    return QString::number(address);
}

QJsonArray decodePayload(int code, const QByteArray &payload, QList<RecordRef> *records, bool *ok)
{
    QJsonArray args;
    const CodeSignature *signature = signatureOf(code);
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
            qint64 address = 0;
            in >> address;
            const RecordKind *kind = recordKind(QLatin1String(spec.record));
            arg = QJsonObject { { QStringLiteral("type"), QStringLiteral("record") },
                                { QStringLiteral("record"), QLatin1String(spec.record) },
                                { QStringLiteral("address"), addressText(address) } };
            if (in.status() == QDataStream::Ok && address != 0 && kind) {
                arg.insert(QStringLiteral("fields"),
                           kind->describe(reinterpret_cast<const void *>(quintptr(address))));
                if (records)
                    records->append(RecordRef { kind, address });
            }
            break;
        }
        }
        if (in.status() != QDataStream::Ok) {
            good = false;
            break;
        }
        args.append(arg);
    }
    if (ok)
        *ok = good;
    return args;
}

QJsonObject describeEvent(const BaseEvent &event, QList<RecordRef> *records)
{
    QJsonArray values;
    for (qint64 value : event.values)
        values.append(QString::number(value));
    QJsonObject json { { QStringLiteral("code"), event.code },
                       { QStringLiteral("source"), event.source },
                       { QStringLiteral("target"), event.target },
                       { QStringLiteral("flag"), event.flag },
                       { QStringLiteral("async"), event.async },
                       { QStringLiteral("values"), values },
                       { QStringLiteral("payload"), QString::fromLatin1(event.payload.toHex()) } };
    if (signatureOf(event.code)) {
        bool ok = true;
        json.insert(QStringLiteral("args"), decodePayload(event.code, event.payload, records, &ok));
        if (!ok)
            json.insert(QStringLiteral("truncated"), true);
    }
    return json;
}

} // namespace StandinDecode
