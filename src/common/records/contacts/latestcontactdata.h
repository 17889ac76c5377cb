#pragma once

#include "bodies/servermessagedata.h"

#include <QList>

// One entry of a latest-contact list: a server message with the plug-ins'
// own members around it.
struct LatestContactData
{
    QString latestText1;
    QString latestText2;
    int latestValue1 = 0;
    int latestValue2 = 0;
    ServerMessageData message;
    int latestValue3 = 0;
    int latestValue4 = 0;
    int latestValue5 = 0;
    int latestValue6 = 0;
    QString latestText3;
    QString latestText4;
    QString latestText5;
    int latestValue7 = 0;
    int latestValue8 = 0;
    int latestValue9 = 0;
    int latestValue10 = 0;
    QString latestText6;
    int latestValue11 = 0;
    QString latestText7;
    int latestValue12 = 0;
};

Q_DECLARE_METATYPE(LatestContactData)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int latestcontactdataMetaTypeIds[] = {
    qRegisterMetaType<QList<LatestContactData>>("QList<LatestContactData>"),
};
