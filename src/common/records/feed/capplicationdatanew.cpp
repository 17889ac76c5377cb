/*
 * Derives an entry's local icon path and flattens the tree below the entry. One recursive walk
 * yields the descendant list, and the codes are taken from that list, so both have the same order.
 * The map is built on its own, by merging the maps of the children. The results hold copies, so
 * changing them leaves the tree as it was.
 */
#include "records/feed/capplicationdatanew.h"

#include "core/commonfun.h"

#include <QMultiMap>

namespace {

const QString kPublicPortrait
    = QStringLiteral("Resources/images/FriendDetail/ic_portrait_public.png");

void collectDescendants(const CApplicationDataNew &record, QList<CApplicationDataNew> *list)
{
    for (const CApplicationDataNew &child : record.children) {
        // Children A and B, with C below A, come out as A, C, B.
        list->append(child);
        collectDescendants(child, list);
    }
}

} // namespace

CApplicationDataNew::CApplicationDataNew() = default;
CApplicationDataNew::CApplicationDataNew(const CApplicationDataNew &other) = default;
CApplicationDataNew &CApplicationDataNew::operator=(const CApplicationDataNew &other) = default;
CApplicationDataNew::~CApplicationDataNew() = default;

void CApplicationDataNew::setIcon(const QString &iconName)
{
    // The name is kept as given, even when empty; only the path falls back to the portrait.
    icon = iconName;
    iconPath = iconName.isEmpty() || iconName == kPublicPortrait
        ? kPublicPortrait
        : CommonFun::getHeadImagePath(iconName);
}

QList<CApplicationDataNew> CApplicationDataNew::allDescendants() const
{
    QList<CApplicationDataNew> list;
    collectDescendants(*this, &list);
    return list;
}

QStringList CApplicationDataNew::descendantCodes() const
{
    QStringList codes;
    for (const CApplicationDataNew &entry : allDescendants())
        codes.append(entry.appCode);
    return codes;
}

QMap<QString, CApplicationDataNew> CApplicationDataNew::descendantMap() const
{
    // The children first, so that a later child replaces an earlier one and
    // never an entry further down that happens to share its code.
    QMultiMap<QString, CApplicationDataNew> map;
    for (const CApplicationDataNew &child : children)
        map.replace(child.appCode, child);
    for (const CApplicationDataNew &child : children) {
        const QMap<QString, CApplicationDataNew> below = child.descendantMap();
        // insert() on a multimap adds beside an equal key where replace() would overwrite, so a
        // code found at two depths keeps both entries.
        for (auto it = below.constBegin(); it != below.constEnd(); ++it)
            map.insert(it.key(), it.value());
    }
    return map;
}
