#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// One booked live broadcast (type 2) or meeting. The main program hands a heap
// copy to the chat plug-in, so the layout is fixed.
struct AppointData
{
    AppointData();
    AppointData(const AppointData &other);
    AppointData &operator=(const AppointData &other);
    ~AppointData();

    // The appointment chat body: compact, keys ascending; "tp", "rt" and "md"
    // as integers, "st" and "et" as millisecond texts when the dates read.
    QString toJson() const;

    QString preId;
    int status = 0;
    QString subject;
    QString beginDate; // local time, "yyyy-MM-dd hh:mm:ss.zzz"
    QString endDate; // the same, or "-1" when none
    QString roomId; // live room id or meeting id
    QString roomNumber;
    int remindTime = 0;
    QString detail;
    QStringList guestList; // guests to invite
    QStringList delGuestList; // guests to remove (an update)
    QString creator;
    QString creatorName;
    bool locked = false;
    bool sendMsgEnable = true;
    bool videoRecord = true;
    bool rewardEnable = true;
    bool reservedFlag1 = false;
    int guestCount = 0;
    QString meetingNumber;
    QString password;
    bool watermark = true;
    int type = 2; // 2 live broadcast, other values a meeting
    int roomType = 0;
    int mode = 0;
    bool freeTalk = false;
    bool reservedFlag2 = true;
    int source = 0;
};

Q_DECLARE_METATYPE(AppointData)

// Known to the metatype system under these names before main, so queued
// signals carry them across threads.
[[maybe_unused]] static const int appointdataMetaTypeIds[] = {
    qRegisterMetaType<AppointData>("AppointData"),
    qRegisterMetaType<QList<AppointData>>("QList<AppointData>"),
};
