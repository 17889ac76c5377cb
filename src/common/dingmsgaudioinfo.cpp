/*
 * Reads and writes an audio attachment as a short JSON object; a text that is no JSON object is
 * refused before any field changes.
 */
#include "dingmsgaudioinfo.h"

#include "jsonaccess.h"
#include "jsonreader.h"

DingMsgAudioInfo::DingMsgAudioInfo()
    : id(QStringLiteral(""))
    , name(QStringLiteral(""))
{
}

bool DingMsgAudioInfo::fromJson(const QString &text)
{
    Json::Value root;
    if (!JsonAccess::parseObject(text, &root))
        return false;
    const JsonReader reader(root);
    id = JsonAccess::toTextStrict(reader.value("id"));
    name = JsonAccess::toTextStrict(reader.value("n"));
    const Json::Value &du = reader.value("du");
    // A text gives 0 here, a fraction such as 2.7 is cut to 2.
    duration = du.isNumeric() ? JsonAccess::toInt(du) : 0;
    return true;
}

QString DingMsgAudioInfo::toJson() const
{
    Json::Value root(Json::objectValue);
    root["id"] = JsonAccess::fromText(id);
    root["n"] = JsonAccess::fromText(name);
    root["sz"] = Json::Int64(size);
    root["du"] = duration;
    return JsonAccess::writeCompact(root);
}
