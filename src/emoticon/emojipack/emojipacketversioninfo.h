#pragma once

#include <QString>
#include <QStringList>

// The user's own-pack list as the emoji-pack store keeps it: the version the
// service reported last and the packs' ids in display order.
class EmojiPacketVersionInfo
{
public:
    QString version = QStringLiteral("-1"); // "-1": no valid version known
    QStringList packets;
};
