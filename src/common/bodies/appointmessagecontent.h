#pragma once

#include <QMetaType>
#include <QString>

// Body of a booked live broadcast (type 2) or meeting (type 3 when read from
// a meeting body); it shares its keys with the booking record AppointData.
struct AppointMessageContent
{
    bool fromJson(const QString &body);
    QString toJson() const;

    QString id; // room or meeting id
    QString name;
    QString s;
    QString r;
    int tp = 2;
    int md = 0;
    int rt = 0;
    QString ctr; // creator id
    QString ctrN; // creator name
    QString st; // start, local "yyyy-MM-dd hh:mm:ss.zzz"
    QString et; // end, the same, or "-1" for none
    int status = 0;
    qint64 cd = 0;
};

Q_DECLARE_METATYPE(AppointMessageContent)
