/*
 * Writes and reads the JSON keys that voice and file items share, giving a reader the parsed
 * object for its further keys.
 */
#include "records/urgent/dingmsgitemjson.h"

#include "json/jsonaccess.h"
#include "json/jsonreader.h"

namespace DingMsgItemJson {

Json::Value write(const QString &id, const QString &name, qint64 size)
{
    Json::Value root(Json::objectValue);
    root["id"] = JsonAccess::fromText(id);
    root["n"] = JsonAccess::fromText(name);
    // The 64-bit type keeps sizes above 2147483647 whole.
    root["sz"] = Json::Int64(size);
    return root;
}

bool read(const QString &text, QString *id, QString *name, Json::Value *root)
{
    // Parsing precedes both assignments, so a failure leaves id and name alone.
    if (!JsonAccess::parseObject(text, root))
        return false;
    const JsonReader reader(*root);
    *id = JsonAccess::toTextStrict(reader.value("id"));
    *name = JsonAccess::toTextStrict(reader.value("n"));
    return true;
}

} // namespace DingMsgItemJson
