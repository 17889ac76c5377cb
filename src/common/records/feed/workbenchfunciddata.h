#pragma once

#include "records/feed/menutreedata.h"

#include <QMap>
#include <QString>

namespace Json {
class Value;
}

// One workbench function with its menu, as a menu-tree reply gives it. Like
// MenuTreeData it is not a registered meta-type.
class WorkBenchFuncIdData
{
public:
    // Reads one function's "menulist" array into `menuMap`, keyed by each
    // entry's "menuId"; an entry already stored under an id is replaced, the
    // map is not cleared first. An entry's `order` is its position in the
    // array and its leaf flag "isLeaf" read as a flag (true for true, a
    // non-zero number, "1" or "true"). Returns the array's size; a missing or
    // null list returns 0. A list of another kind, an element that is not an
    // object or a key of another kind sets *failed, leaves the map unchanged
    // and returns 0.
    int readMenuList(const Json::Value &menuList, bool *failed = nullptr);

    QString functionId;
    QString versionCode;
    QMap<QString, MenuTreeData> menuMap;
    QString reservedText; // nothing in this program fills it
};
