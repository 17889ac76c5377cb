#pragma once

#include "records/messages/latermsgitem.h"

#include <QList>

// A reminder of a message to handle later, delivered by a plug-in and shown
// by the tray's reminder box; all members are the plug-in's.
struct LaterMsgData
{
    QString laterText1;
    QString laterText2;
    QString laterText3;
    QString laterText4;
    QString laterText5;
    int laterValue1 = 0;
    QString laterText6;
    int laterValue2 = 0;
    QList<LaterMsgItem> laterItems;
    QString laterText7;
    QString laterText8;
    QString laterText9;
    int laterValue3 = 0;
    QString laterText10;
};

Q_DECLARE_METATYPE(LaterMsgData)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int latermsgdataMetaTypeIds[] = {
    qRegisterMetaType<LaterMsgData>("LaterMsgData"),
    qRegisterMetaType<QList<LaterMsgData>>("QList<LaterMsgData>"),
};
