#pragma once

#include "bodies/robotitem.h"
#include "bodies/robotlistentry.h"

#include <QList>

// Body of a robot or quick-reply answer.
struct RobotMessageContent
{
    // Appends to the lists; texts are HTML-escaped. With an "rList", `content`
    // ends up holding the items of its last entry.
    bool fromJson(const QString &body);
    // The texts of `content` run together.
    QString plainText() const;

    int tp = 0;
    QList<RobotItem> content;
    QList<RobotItem> hint;
    QList<RobotItem> linkedList;
    QList<RobotListEntry> rList;
};

Q_DECLARE_METATYPE(RobotMessageContent)
