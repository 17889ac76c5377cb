#pragma once

#include "records/urgent/duubuttonrequest.h"
#include "records/urgent/urgentmsgcore.h"

#include <QMap>

// The urgent message's item types equal the DING message's in members,
// defaults and text and JSON forms.
typedef DingMsgAudioInfo DuuMsgAudioInfo;
typedef DingMsgFileInfo DuuMsgFileInfo;
typedef DingMsgAckUser DuuMsgAckUser;

// One urgent message (a duumsginfo row): the DING message's members followed
// by its own. Crosses the plug-in boundary by pointer; the layout is fixed.
struct DuuMsgData : public UrgentMsgCore
{
    DuuMsgData();
    DuuMsgData(const DuuMsgData &other);
    DuuMsgData &operator=(const DuuMsgData &other);
    ~DuuMsgData();

    int level = 0; // 1 shows the popup's warning icon
    int reservedCount = 0;
    DuuButtonRequest buttonRequest;
    QMap<QString, int> methodValues;
    QStringList methods;
    QStringList buttons;
    QStringList memberlist;
    bool buttonAcked = false;
    QString deleteSeqs;
};

Q_DECLARE_METATYPE(DuuMsgData)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int duumsgdataMetaTypeIds[] = {
    qRegisterMetaType<DuuMsgData>("DuuMsgData"),
};
