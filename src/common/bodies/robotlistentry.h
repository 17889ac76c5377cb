#pragma once

#include <QMetaType>
#include <QString>

// One picture entry of a robot body's "rList".
struct RobotListEntry
{
    QString reservedText;
    QString src;
    QString alt;
};

Q_DECLARE_METATYPE(RobotListEntry)
