/*
 * Builds a menu tree from JSON by recursion, each object becoming either a leaf with its action or
 * a parent of named children.
 */
#include "records/services/servicemenuitem.h"

#include "json/jsonreader.h"

void ServiceMenuItem::readJson(const Json::Value &item)
{
    if (!item.isObject())
        return;
    JsonReader r(item);
    name = r.readText("name");
    leaf = r.readBool("leaf");
    if (leaf) {
        type = r.readInt("type");
        value = r.readText("value");
        pcLink = r.readText("pcLink");
        moLink = r.readText("moLink");
        return;
    }
    // Children are appended to those already held; an element that is no object stays nameless and
    // is dropped.
    for (const Json::Value &element : r.readArray("child")) {
        ServiceMenuItem child;
        child.readJson(element);
        if (!child.name.isEmpty())
            children.append(child);
    }
}
