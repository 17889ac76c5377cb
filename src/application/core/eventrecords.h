#pragma once

#include <QString>
#include <QStringList>

// The small records the main program's senders hand to plug-ins by address.
// They have no type on the plug-in side beyond their members, so the members
// and their order are the contract: never reorder or add.

// Event 5060: a meeting to start.
struct MeetingStartRecord
{
    int kind = 0;
    QString subject;
    QStringList members;
    QString extra;
};

// Event 4665.
struct FourTextRecord
{
    QString text1;
    QString text2;
    QString text3;
    QString text4;
};

// Event 4688.
struct ThreeTextRecord
{
    QString text1;
    QString text2;
    QString text3;
};
