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
        needUpload = JsonAccess::toText(data["needUpload"]);
        uploadUrl = JsonAccess::toText(data["uploadUrl"]);
        userId = JsonAccess::toText(data["userId"]);
        fileId = JsonAccess::toText(data["fileId"]);
        folderId = JsonAccess::toText(data["folderId"]);
        fileUrl = JsonAccess::toText(data["fileUrl"]);
        url = JsonAccess::toText(data["url"]);
        range = JsonAccess::toText(data["range"]);
        needUploadAgain = needUpload;
        uploadIp = JsonAccess::toText(data["uploadIp"]);
        dataRequestId = JsonAccess::toText(data["requestId"]);
        dataAccessKeyId = JsonAccess::toText(data["zavAccessKeyId"]);
        dataCallbackUri = JsonAccess::toText(data["callbackUri"]);
        bucketName = JsonAccess::toText(data["bucketName"]);
    }

    resultCode = uploadReplyCode(object["code"]);
    storageRequestId = JsonAccess::toText(object["requestId"]);
    storageUrl = JsonAccess::toText(object["url"]);
    isVessa = JsonAccess::toBool(object["isVessa"]);
    if (isVessa) {
        authorization = JsonAccess::toText(object["authorization"]);
        date = JsonAccess::toText(object["date"]);
    } else {
        storageAccessKeyId = JsonAccess::toText(object["zavAccessKeyId"]);
        callbackUri = JsonAccess::toText(object["callbackuri"]);
    }
    return *this;
}
