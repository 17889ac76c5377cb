#pragma once

#include <QMetaType>
#include <QString>

// The user's cloud-disk identity, handed to a plug-in that asked for it: the
// order of the five texts is part of that contract. The lookup leaves the
// first two empty; they hold their places.
struct CloudUserInfo
{
    QString reservedText1;
    QString reservedText2;
    QString imFolderId; // the folder of files received in chats
    QString rootId; // the root folder
    QString userId; // the cloud-disk user
};

Q_DECLARE_METATYPE(CloudUserInfo)

[[maybe_unused]] static const int clouduserinfoMetaTypeIds[] = {
    qRegisterMetaType<CloudUserInfo>("CloudUserInfo"),
};
