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
