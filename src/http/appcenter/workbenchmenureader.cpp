/*
 * Turns the JSON root of a workbench menu reply into codes, ids and records. The favourites,
 * function and role readers get their array from one shared helper and then walk it in order,
 * while the menu-tree reader is driven by the caller's ids and looks each one up in the root. A
 * reader stops at the first value it cannot accept and leaves the entries already added in the
 * caller's container, so a false result means that container must be dropped. Nothing is kept
 * between calls.
 */
#include "appcenter/workbenchmenureader.h"

#include "core/httpreplyreader.h"
#include "json/jsonaccess.h"
#include "json/jsonreader.h"

#include <json/value.h>

namespace {

// The array under `key`; null (empty) when missing or null, false when of
// another kind.
bool menuArray(const Json::Value &root, const char *key, const Json::Value **array)
{
    // Static, because its address is handed to the caller and must stay valid after this function
    // returns.
    static const Json::Value empty(Json::arrayValue);
    // The const operator[] of jsoncpp gives a null value for an absent key, so one isNull test
    // covers both a missing and a null array. It needs a root that is an object or null.
    const Json::Value &value = root[key];
    if (value.isNull()) {
        *array = &empty;
        return true;
    }
    *array = &value;
    return value.isArray();
}

} // namespace

namespace WorkBenchMenuReader {

// The result says whether the code was readable, not whether it means success: a missing code
// returns true with an empty text. A root that is no object is also let through, and that test
// stands before root["code"] because a key lookup needs an object or null.
bool readCode(const Json::Value &root, QString *code)
{
    const HttpReplyReader::ResultCode judged = HttpReplyReader::judgeCode(
        root, HttpReplyReader::Code, HttpReplyReader::IntegerOrDecimalText);
    // A text code stays as written: "00" or "-0" is no "0".
    *code = judged.ok && root["code"].isString() ? JsonAccess::toTextStrict(root["code"])
                                                  : judged.text;
    // A missing code reads empty: a refusal like any code but 0.
    return judged.ok || !root.isObject() || root["code"].isNull();
}

bool readFavourites(const Json::Value &root, QList<MenuTreeData> *items)
{
    const Json::Value *data = nullptr;
    if (!menuArray(root, "data", &data))
        return false;
    items->reserve(int(data->size()));
    for (const Json::Value &element : *data) {
        MenuTreeData item;
        if (!item.readFavourite(element))
            return false;
        items->append(item);
    }
    return true;
}

bool readFunctionList(const Json::Value &root, QStringList *ids, QMap<QString, QString> *versions)
{
    const Json::Value *list = nullptr;
    if (!menuArray(root, "verId", &list))
        return false;
    ids->reserve(int(list->size()));
    for (const Json::Value &element : *list) {
        if (!element.isObject())
            return false;
        JsonReader in(element);
        const QString id = in.readText("funcationId");
        const QString version = in.readText("version");
        if (in.failed())
            return false;
        ids->append(id);
        // A repeated id replaces its version here but stays twice in the list: A/1 then A/2 gives
        // ids [A, A] and the map {A: 2}. The two results can therefore differ in size.
        versions->insert(id, version);
    }
    return true;
}

bool readMenuTrees(const Json::Value &root, const QStringList &functionIds,
                   QList<WorkBenchFuncIdData> *items)
{
    items->reserve(functionIds.size());
    for (const QString &functionId : functionIds) {
        // Looked up by its bytes: an id may hold any character, NUL included.
        const QByteArray key = functionId.toUtf8();
        const Json::Value *function = root.find(key.constData(), key.constData() + key.size());
        // Skipping makes the result shorter than the request: for ids 5, 7, 9 with 7 null, the
        // items are 5 and 9. Match them by functionId, not by position.
        if (!function || function->isNull())
            continue;
        if (!function->isObject())
            return false;
        JsonReader in(*function);
        WorkBenchFuncIdData item;
        item.functionId = functionId;
        item.versionCode = in.readText("versionCode");
        // A bad menu list is signalled through this flag, apart from the reader's own failure
        // state, so both are tested before the item is kept.
        bool wrongList = false;
        item.readMenuList(in.value("menulist"), &wrongList);
        if (in.failed() || wrongList)
            return false;
        items->append(item);
    }
    return true;
}

bool readRoles(const Json::Value &root, QList<WorkBenchRoleData> *items)
{
    const Json::Value *list = nullptr;
    if (!menuArray(root, "list", &list))
        return false;
    items->reserve(int(list->size()));
    for (const Json::Value &element : *list) {
        if (!element.isObject())
            return false;
        JsonReader in(element);
        WorkBenchRoleData role;
        role.id = in.readText("id");
        role.deskName = in.readText("deskName");
        role.url = in.readText("url");
        role.butUrl = in.readText("butUrl");
        if (in.failed())
            return false;
        // Each "1" is put in front of the earlier ones: ids 3, 1, 2, 1 end as the second 1, the
        // first 1, 3, 2.
        if (role.id == QLatin1String("1"))
            items->prepend(role);
        else
            items->append(role);
    }
    return true;
}

} // namespace WorkBenchMenuReader
