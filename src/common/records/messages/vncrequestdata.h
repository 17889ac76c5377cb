#pragma once

#include <QMetaType>
#include <QString>

// A remote-control request; the prompt sends it back to the chat plug-in.
// All members are the plug-in's.
struct VncRequestData
{
    int vncValue1 = 0;
    int vncValue2 = 0;
    QString vncText1;
    bool vncFlag1 = false;
    bool vncFlag2 = false;
    QString vncText2;
    QString vncText3;
    QString vncText4;
    int vncValue3 = 0;
    bool vncFlag3 = false;
    bool vncFlag4 = false;
    QString vncText5;
    QString vncText6;
    int vncValue4 = 0;
    QString vncText7;
    QString vncText8;
    int vncValue5 = 0;
    int vncValue6 = 0;
};

Q_DECLARE_METATYPE(VncRequestData)
