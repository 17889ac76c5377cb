#pragma once

#include <QMetaType>
#include <QString>

// One row of the search that groups DING or urgent messages by sender.
struct CreaterMsgCount
{
    int total = 0;
    QString createrJid;
};

Q_DECLARE_METATYPE(CreaterMsgCount)
