#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

// One user's presence. A plug-in answers the presence query with a heap copy
// that the main program frees, so the layout is fixed.
struct PresenceData
{
    // Presence of the desktop client.
    enum ePcShowType : int {
        PcShowNone = 0,
        PcShowAvailable = 1,
        PcShowAway = 2, // "away"
        PcShowExtendedAway = 3, // "xa"
        PcShowDoNotDisturb = 4, // "dnd"
        PcShowChat = 5, // "chat"
    };

    // The phone's platform when it is 1 (android) or 2 (ios), else the
    // tablet's when no phone is present; 0 otherwise.
    int mobileType() const;

    QString userId;
    ePcShowType pcShow = PcShowNone;
    int reservedInt1 = 0;
    int mobilePlatform = 0; // 1 android, 2 ios
    int padPlatform = 0; // coded as mobilePlatform
    QString reservedText;
    bool reservedFlag1 = true;
    int reservedInt2 = 0;
    QStringList reservedList;
    bool reservedFlag2 = false;
};

Q_DECLARE_METATYPE(PresenceData)
Q_DECLARE_METATYPE(PresenceData::ePcShowType)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int presencedataMetaTypeIds[] = {
    qRegisterMetaType<PresenceData::ePcShowType>("PresenceData::ePcShowType"),
};
