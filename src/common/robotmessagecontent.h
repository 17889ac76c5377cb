#pragma once

#include "robotitem.h"
#include "robotlistentry.h"

#include <QList>

// Body of a robot or quick-reply answer.
struct RobotMessageContent
{
    int tp = 0;
    QList<RobotItem> content;
    QList<RobotItem> hint;
    QList<RobotItem> linkedList;
    QList<RobotListEntry> rList;
};

Q_DECLARE_METATYPE(RobotMessageContent)
