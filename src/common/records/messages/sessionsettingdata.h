#pragma once

#include <QMetaType>
#include <QString>

// One sessionsetting row.
struct SessionSettingData
{
    QString sessionJid = QStringLiteral(""); // empty, not null
    bool isTop = false;
    bool isNotHint = false;
};

Q_DECLARE_METATYPE(SessionSettingData)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int sessionsettingdataMetaTypeIds[] = {
    qRegisterMetaType<SessionSettingData>("SessionSettingData"),
};
