/*
 * Parses the JSON bodies of the profile service's answers into a result code and, where there is
 * one, a payload. Each reader wraps the body in a reply with status 200, gets the root and code
 * through one shared helper, then checks the members it needs. Values are collected in a local
 * first and copied to the caller's object at the end, so an unreadable or refused reply leaves
 * that object as it was. The functions share no state and can be called in any order.
 */
#include "profile/profilereplyreader.h"

#include "core/httpreplyreader.h"
#include "json/jsonreader.h"

namespace {

// The reply's object and its integer code; null when it has neither.
const Json::Value *profileReplyRoot(const HttpReplyReader &reply, ProfileReplyReader::Reply *result)
{
    // The returned pointer refers into `reply`, so it may be used only while the caller's reader
    // is alive.
    const HttpReplyReader::ResultCode code = reply.resultCode();
    if (!code.ok)
        return nullptr;
    result->code = int(code.number);
    return &reply.root();
}

// An object member that may be missing or null, read as an empty object.
const Json::Value &profileObjectOrEmpty(const Json::Value &value)
{
    // Static because a reference to it is returned; a local object would be gone by the time the
    // caller reads it.
    static const Json::Value empty(Json::objectValue);
    return value.isNull() ? empty : value;
}

} // namespace

ProfileReplyReader::Reply ProfileReplyReader::readCode(const QByteArray &body)
{
    Reply result;
    const HttpReplyReader reply(200, body);
    result.readable = profileReplyRoot(reply, &result) != nullptr;
    return result;
}

ProfileReplyReader::Reply ProfileReplyReader::readEmails(const QByteArray &body, QString *emails)
{
    Reply result;
    const HttpReplyReader reply(200, body);
    const Json::Value *root = profileReplyRoot(reply, &result);
    if (!root)
        return result;
    JsonReader r(*root);
    const QString text = r.readText("data");
    // The kind of "data" is checked for a refusal too, so a non-zero code with a malformed "data"
    // is unreadable.
    result.readable = !r.failed();
    if (result.readable && result.code == 0)
        *emails = text;
    return result;
}

ProfileReplyReader::Reply ProfileReplyReader::readLabelList(const QByteArray &body,
                                                            QMap<QString, QString> *labels)
{
    Reply result;
    const HttpReplyReader reply(200, body);
    const Json::Value *root = profileReplyRoot(reply, &result);
    if (!root)
        return result;
    const Json::Value &list = (*root)["labels"];
    // A missing or null "labels" passes and, with code 0, replaces the caller's map with an empty
    // one.
    if (!list.isNull() && !list.isArray())
        return result;
    QMap<QString, QString> read;
    if (result.code == 0) {
        for (const Json::Value &element : list) {
            JsonReader r(element);
            const QString id = r.readText("labelId");
            const QString text = r.readText("label");
            // One bad element rejects the whole list. The code is already set by then, so a caller
            // has to test `readable` before trusting a code of 0.
            if (!r.isObject() || r.failed())
                return result;
            read.insert(id, text);
        }
        *labels = read;
    }
    result.readable = true;
    return result;
}

ProfileReplyReader::Reply ProfileReplyReader::readAddedLabel(const QByteArray &body,
                                                             LabelData *label)
{
    Reply result;
    const HttpReplyReader reply(200, body);
    const Json::Value *root = profileReplyRoot(reply, &result);
    if (!root)
        return result;
    const Json::Value &added = (*root)["labels"];
    if (!added.isNull() && !added.isObject())
        return result;
    JsonReader r(profileObjectOrEmpty(added));
    // Starts from the caller's record, so fields the reply doesn't carry keep their values when it
    // is copied back.
    LabelData read = *label;
    read.labelId = r.readText("labelid");
    read.jid = r.readText("jid");
    read.label = r.readText("label");
    read.labelFrom = r.readText("label_from");
    if (r.failed())
        return result;
    if (result.code == 0)
        *label = read;
    result.readable = true;
    return result;
}

ProfileReplyReader::Reply ProfileReplyReader::readUserSource(const QByteArray &body,
                                                             UserResourceData *source)
{
    Reply result;
    const HttpReplyReader reply(200, body);
    const Json::Value *root = profileReplyRoot(reply, &result);
    if (!root)
        return result;
    const Json::Value &data = (*root)["data"];
    if (!data.isNull() && !data.isObject())
        return result;
    JsonReader r(profileObjectOrEmpty(data));
    // Copied from the caller's record for the same reason: whatever is not read below survives the
    // assignment.
    UserResourceData read = *source;
    read.userIp = r.readText("userIp");
    read.userAddress = r.readText("userAddress");
    read.systemName = r.readText("systemName");
    read.fromUrl = r.readText("fromUrl");
    read.workGroupName = r.readText("workGroupName");
    if (r.failed())
        return result;
    if (result.code == 0)
        *source = read;
    result.readable = true;
    return result;
}
