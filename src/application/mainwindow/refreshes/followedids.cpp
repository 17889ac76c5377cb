/*
 * Converts between a list of ids and comma-separated text; an id containing a comma would split.
 */
#include "followedids.h"

QStringList FollowedIds::split(const QString &stored)
{
    return stored.split(QLatin1Char(','), Qt::SkipEmptyParts, Qt::CaseSensitive);
}

QString FollowedIds::join(const QStringList &ids)
{
    return ids.join(QLatin1Char(','));
}
