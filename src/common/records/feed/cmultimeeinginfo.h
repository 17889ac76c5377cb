#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

// A meeting room as the service describes it once a booked meeting has
// started: identity, owner, members with their roles, the speaking lists and
// the room's settings. Not a meta-type: the signal that carries it reaches
// direct connections only.
struct CMultiMeeingInfo
{
    CMultiMeeingInfo();
    CMultiMeeingInfo(const CMultiMeeingInfo &other);
    CMultiMeeingInfo &operator=(const CMultiMeeingInfo &other);
    ~CMultiMeeingInfo();

    QString meetingId;
    QString meetingNumber;
    QString roomKey;
    QString creator;
    QString subject;
    quint64 createDate = 0; // as the service gives it
    quint64 lastModifyDate = 0;
    bool dismissed = false;
    QString owner;
    QMap<QString, int> members; // user id -> role
    quint64 timestamp = 0;
    bool locked = false;
    int type = 0;
    QString reservedText; // carried; nothing fills or reads it
    int mode = 0;
    int roomType = 0;
    QStringList applyingSpeakUsers;
    QStringList speakers;
    QStringList memberIds;
    QStringList hosts;
    bool watermark = false;
    bool freeTalk = false;
    QStringList talkers;
    QString password;
};
