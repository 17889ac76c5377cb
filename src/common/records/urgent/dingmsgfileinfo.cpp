/*
 * Converts a file item to and from JSON, adding only the size to what DingMsgItemJson reads.
 */
#include "records/urgent/dingmsgfileinfo.h"

#include "json/jsonaccess.h"
#include "json/jsonreader.h"
#include "records/urgent/dingmsgitemjson.h"

bool DingMsgFileInfo::fromJson(const QString &text)
{
    Json::Value root;
    if (!DingMsgItemJson::read(text, &id, &name, &root))
        return false;
    // The shared reader does not return the size, so it is taken from root.
    size = JsonAccess::toInt64Strict(JsonReader(root).value("sz"));
    return true;
}

QString DingMsgFileInfo::toJson() const
{
    return JsonAccess::writeCompact(DingMsgItemJson::write(id, name, size));
}
