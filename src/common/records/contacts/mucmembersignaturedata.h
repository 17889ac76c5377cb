#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>

// A member's name inside a room; maps carrying it are keyed by member JID.
struct MucMemberSignatureData
{
    QString memberJid;
    QString mucsignature;
    QString mucsignaturePY;
};

Q_DECLARE_METATYPE(MucMemberSignatureData)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int mucmembersignaturedataMetaTypeIds[] = {
    qRegisterMetaType<QMap<QString, MucMemberSignatureData>>("QMap<QString, MucMemberSignatureData>"),
};
