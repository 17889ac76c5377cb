#pragma once

#include <QMetaType>
#include <QString>

// One emoticon of a set or group. Part of the emoticon tables the context
// shares with the plug-ins, so the integer stays the first member.
class GIFEMOTICON
{
public:
    qint32 reserved = 0;
    QString explain; // tooltip or name
    QString shortcut; // the code that stands for it in message text
    QString imagePath; // the picture that is sent
    QString showImagePath; // still preview; empty when there is none
    QString imageTime; // cloud and promotion entries only
    QString requestId; // cloud and promotion entries only
};

Q_DECLARE_METATYPE(GIFEMOTICON)
