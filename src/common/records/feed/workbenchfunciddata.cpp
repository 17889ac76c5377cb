/*
 * Loads a function's menu array into its map in two passes: each element is first read and checked
 * into a local list, and only a fully good list is then moved into the map.
 */
#include "records/feed/workbenchfunciddata.h"

#include "json/jsonaccess.h"
#include "json/jsonreader.h"

#include <json/value.h>

#include <vector>

namespace {

// The service sends the leaf flag as a boolean, a number or a text.
bool readLeafFlag(const Json::Value &value)
{
    // Null, an array or an object falls to the default and counts as no leaf; so does the text
    // "TRUE", as the comparison is case-sensitive.
    switch (value.type()) {
    case Json::booleanValue:
        return value.asBool();
    case Json::intValue:
        return value.asInt64() != 0;
    case Json::uintValue:
        return value.asUInt64() != 0;
    case Json::realValue:
        return value.asDouble() != 0.0;
    case Json::stringValue: {
        const QString text = JsonAccess::toText(value);
        return text == QLatin1String("1") || text == QLatin1String("true");
    }
    default:
        return false;
    }
}

} // namespace

int WorkBenchFuncIdData::readMenuList(const Json::Value &menuList, bool *failed)
{
    if (menuList.isNull())
        return 0;
    const auto fail = [failed] {
        if (failed)
            *failed = true;
        return 0;
    };
    if (!menuList.isArray())
        return fail();

    // Read whole before the map changes, so a bad element leaves it as it was.
    std::vector<MenuTreeData> entries;
    entries.reserve(menuList.size());
    for (Json::ArrayIndex i = 0; i < menuList.size(); ++i) {
        const Json::Value &element = menuList[i];
        if (!element.isObject())
            return fail();
        JsonReader in(element);
        MenuTreeData entry;
        entry.id = in.readText("menuId");
        entry.name = in.readText("menuResourceName");
        entry.parentId = in.readText("parentId");
        entry.url = in.readText("menuResourceUrl");
        entry.functionId = in.readText("functionId");
        entry.isLeaf = readLeafFlag(in.value("isLeaf"));
        entry.order = int(i);
        // The reader remembers a failed key, so one check after the last read covers them all.
        if (in.failed())
            return fail();
        entries.push_back(std::move(entry));
    }
    for (MenuTreeData &entry : entries) {
        // The key is copied first, because moving the entry may empty its id.
        const QString key = entry.id;
        menuMap[key] = std::move(entry);
    }
    // Counts elements, not map entries: two elements with the same menuId return 2 but leave one
    // entry, the later.
    return int(menuList.size());
}
