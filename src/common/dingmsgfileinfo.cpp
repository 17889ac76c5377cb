/*
 * Reads and writes a file attachment as compact JSON. A text that is no object changes nothing,
 * while a member of the wrong type reads as empty or 0 without failing the read.
 */
#include "dingmsgfileinfo.h"

#include "jsonaccess.h"
#include "jsonreader.h"

bool DingMsgFileInfo::fromJson(const QString &text)
{
    Json::Value root;
    if (!JsonAccess::parseObject(text, &root))
        return false;
    const JsonReader reader(root);
    id = JsonAccess::toTextStrict(reader.value("id"));
    name = JsonAccess::toTextStrict(reader.value("n"));
    size = JsonAccess::toInt64Strict(reader.value("sz"));
    return true;
}

QString DingMsgFileInfo::toJson() const
{
    Json::Value root(Json::objectValue);
    root["id"] = JsonAccess::fromText(id);
    root["n"] = JsonAccess::fromText(name);
    root["sz"] = Json::Int64(size);
    return JsonAccess::writeCompact(root);
}
