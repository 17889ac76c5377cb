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
