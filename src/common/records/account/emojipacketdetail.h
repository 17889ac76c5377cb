#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One emoji of a pack. Its writers fill every member; it only travels inside
// an EmojiPacketDetail.
class EmojiDetail
{
public:
    qint32 index = 0; // position in the pack, from 0 in the service's order
    QString packetId; // the pack that holds it
    QString emojiId; // file id of the full-size picture
    QString emojiName;
    QString thumbnailId;
    QString thumbnailName;
};

// One emoji pack of the service, with its emojis. The pack list carries no
// emojis and no background or diagram; the detail and add replies do.
class EmojiPacketDetail
{
public:
    QString packetId;
    QString name;
    QString introduction;
    QString description;
    qint32 status = 0; // 1: in the user's own collection
    qint32 downloadStatus = 0; // 0 not downloaded, 1 downloaded, 2 the last download failed
    QString backgroundId;
    QString backgroundName;
    QString coverId;
    QString coverName;
    QString diagramId;
    QString diagramName;
    QList<EmojiDetail> emojis; // each carries packetId; index is its position
};

// Registered as "EmojiPacketDetail" by the emoji-pack platform.
Q_DECLARE_METATYPE(EmojiPacketDetail)
Q_DECLARE_METATYPE(QList<EmojiPacketDetail>)
