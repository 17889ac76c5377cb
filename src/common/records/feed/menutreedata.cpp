/*
 * Keeps a menu node's children sorted by their order and fills a node from one element of a
 * favourites reply.
 */
#include "records/feed/menutreedata.h"

#include "json/jsonreader.h"

#include <json/value.h>

void MenuTreeData::addChild(MenuTreeData child)
{
    const int key = child.order;
    childrenByOrder[key] = std::move(child);
    QList<MenuTreeData> ordered;
    ordered.reserve(childrenByOrder.size());
    for (auto it = childrenByOrder.cbegin(); it != childrenByOrder.cend(); ++it)
        ordered.append(it.value());
    children = ordered;
}

bool MenuTreeData::readFavourite(const Json::Value &element)
{
    if (!element.isObject())
        return false;
    JsonReader in(element);
    // Filled aside and assigned only if no read failed. The assignment replaces the whole record,
    // so children and functionId held before are lost.
    MenuTreeData read;
    read.id = QString::number(in.readInt64("id"));
    read.name = in.readText("resourceName");
    read.parentId = QString::number(in.readInt64("parentId"));
    read.url = in.readText("url");
    read.order = in.readInt("order");
    read.isLeaf = !in.readBool("isParent");
    if (in.failed())
        return false;
    *this = std::move(read);
    return true;
}
