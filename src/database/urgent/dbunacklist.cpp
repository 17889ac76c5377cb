/*
 * Tells whether a user is in a message's unacknowledged list by comparing whole comma-separated
 * items, so "u1" does not match "u12".
 */
#include "urgent/dbunacklist.h"

#include <QStringList>

bool DBUnAckList::listsUser(const QString &unAckJidList, const QString &userId)
{
    if (userId.isEmpty())
        return true;
    const QStringList items = unAckJidList.split(QLatin1Char(','));
    for (const QString &item : items) {
        if (item == userId || item.section(QLatin1Char('@'), 0, 0) == userId)
            return true;
    }
    return false;
}
