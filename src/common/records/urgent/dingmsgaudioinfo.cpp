/*
 * Converts a voice item to and from JSON, leaving the shared keys to DingMsgItemJson and adding
 * the duration here.
 */
#include "records/urgent/dingmsgaudioinfo.h"

#include "json/jsonaccess.h"
#include "json/jsonreader.h"
#include "records/urgent/dingmsgitemjson.h"

// Both texts start empty but not null.
DingMsgAudioInfo::DingMsgAudioInfo()
    : id(QStringLiteral(""))
    , name(QStringLiteral(""))
{ }

bool DingMsgAudioInfo::fromJson(const QString &text)
{
    Json::Value root;
    if (!DingMsgItemJson::read(text, &id, &name, &root))
        return false;
    const Json::Value &du = JsonReader(root).value("du");
    // Only a JSON number counts: a text such as "12" gives 0.
    duration = du.isNumeric() ? JsonAccess::toInt(du) : 0;
    return true;
}

QString DingMsgAudioInfo::toJson() const
{
    Json::Value root = DingMsgItemJson::write(id, name, size);
    root["du"] = duration;
    return JsonAccess::writeCompact(root);
}
