// The reader of the upload ticket, the reply to an upload's first request.
#include "records/messages/httpresponsedata.h"

#include "json/jsonaccess.h"

#include <json/value.h>

namespace {

// The code as the file client needs it: missing or null is 0; anything but
// a JSON integer that fits is -1, a failure, never success.
int uploadReplyCode(const Json::Value &code)
{
    if (code.isNull())
        return 0;
    const bool integer = code.type() == Json::intValue || code.type() == Json::uintValue;
    return integer && code.isInt() ? code.asInt() : -1;
}

} // namespace

HttpResponseData HttpResponseData::parseUploadReply(const QString &reply, bool *isJson)
{
    Json::Value root;
    const bool parsed = JsonAccess::parse(reply, &root) && root.isObject();
    if (isJson)
        *isJson = parsed;
    if (!parsed)
        root = Json::Value(Json::objectValue);
    // Read through a const reference: a lookup never adds members.
    const Json::Value &object = root;

    const Json::Value &data = object["data"];
    if (data.isObject()) {
        responseText2 = JsonAccess::toText(data["needUpload"]);
        responseText3 = JsonAccess::toText(data["uploadUrl"]);
        responseText4 = JsonAccess::toText(data["userId"]);
        responseText5 = JsonAccess::toText(data["fileId"]);
        responseText6 = JsonAccess::toText(data["folderId"]);
        responseText8 = JsonAccess::toText(data["fileUrl"]);
        responseText9 = JsonAccess::toText(data["url"]);
        responseText20 = JsonAccess::toText(data["range"]);
        responseText21 = responseText2;
        responseText22 = JsonAccess::toText(data["uploadIp"]);
        responseText23 = JsonAccess::toText(data["requestId"]);
        responseText24 = JsonAccess::toText(data["zavAccessKeyId"]);
        responseText25 = JsonAccess::toText(data["callbackUri"]);
        responseText26 = JsonAccess::toText(data["bucketName"]);
    }

    responseValue2 = uploadReplyCode(object["code"]);
    responseText15 = JsonAccess::toText(object["requestId"]);
    responseText14 = JsonAccess::toText(object["url"]);
    responseFlag1 = JsonAccess::toBool(object["isVessa"]);
    if (responseFlag1) {
        responseText18 = JsonAccess::toText(object["authorization"]);
        responseText19 = JsonAccess::toText(object["date"]);
    } else {
        responseText16 = JsonAccess::toText(object["zavAccessKeyId"]);
        responseText17 = JsonAccess::toText(object["callbackuri"]);
    }
    return *this;
}
