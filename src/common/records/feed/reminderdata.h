#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

// One item of the reminder page: a birthday, a work anniversary and the like,
// as the service prepares it for the user.
struct ReminderData
{
    QString id;
    QString type; // the kind, as the service writes it
    QString objectId;
    QString url;
    int hireYears = 0; // years in the company (work anniversaries)
    QString currentTime; // as the service writes it
    QString userName;
    QString content;
};

Q_DECLARE_METATYPE(ReminderData)

[[maybe_unused]] static const int reminderdataMetaTypeIds[] = {
    qRegisterMetaType<ReminderData>("ReminderData"),
    qRegisterMetaType<QList<ReminderData>>("QList<ReminderData>"),
};
