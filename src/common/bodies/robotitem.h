#pragma once

#include <QMetaType>
#include <QString>

// One answer item of a robot or quick-reply body.
struct RobotItem
{
    QString text;
    bool hasEvent = false;
    QString type;
    QString url;
    QString sendText;
};

Q_DECLARE_METATYPE(RobotItem)
