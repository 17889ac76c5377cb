#pragma once

#include <QList>
#include <QMap>
#include <QString>

namespace Json {
class Value;
}

// One entry of a workbench menu: a favourite under a parent, or a node of a
// function's menu tree. Travels by value in signals of the GUI thread only, so
// it is not a registered meta-type.
class MenuTreeData
{
public:
    MenuTreeData() = default;
    // Every field is copied, the children by order too: a stored copy must
    // keep the children that addChild() later rebuilds `children` from.
    MenuTreeData(const MenuTreeData &other) = default;
    MenuTreeData &operator=(const MenuTreeData &other) = default;
    ~MenuTreeData() = default;

    // Puts the child under its `order`, replacing an earlier child with the
    // same order, and rebuilds `children` in ascending order.
    void addChild(MenuTreeData child);

    // One element of a favourites reply: "id" and "parentId" as integers in
    // decimal (missing: "0"), "resourceName" and "url" as texts, "order" as an
    // integer, a leaf unless "isParent" is set. False, and the record
    // unchanged, when the element is not an object or a key holds a value of
    // another kind (an id given as text, an object where a text is read).
    bool readFavourite(const Json::Value &element);

    QString id;
    QString name;
    QString parentId;
    QString functionId;
    QString url;
    bool isLeaf = false;
    QList<MenuTreeData> children;
    QMap<int, MenuTreeData> childrenByOrder;
    int order = 0;
    QString reservedText; // nothing in this program fills it
};
