#pragma once

#include <QString>
#include <QStringList>

// The followed people's ids as the basic-information database keeps them:
// one text, the ids joined with ",".
class FollowedIds
{
public:
    // The stored text's ids in order, empty parts dropped.
    static QStringList split(const QString &stored);
    static QString join(const QStringList &ids);
};
