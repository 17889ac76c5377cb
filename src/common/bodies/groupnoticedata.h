/*
 * Holds one group notice as a plain value whose flags and numbers start at false or 0, and
 * registers it as a Qt metatype so that it can travel in a QVariant.
 */
#pragma once

#include "bodies/groupnoticemember.h"

#include <QList>
#include <QStringList>

// One group system notice (server message types 101 to 115).
struct GroupNoticeData
{
    GroupNoticeData();
    // Declaring the copy operations and the destructor suppresses the implicit move operations, so
    // moving a notice copies it.
    GroupNoticeData(const GroupNoticeData &other);
    GroupNoticeData &operator=(const GroupNoticeData &other);
    ~GroupNoticeData();

    QString type;
    bool sys = false;
    QList<GroupNoticeMember> members;
    QString quitId;
    QString quitNick;
    QString subject;
    QString trId;
    QString trNick;
    bool qr = false;
    QString shareId;
    QString shareNick;
    bool vld = false;
    bool wm = false;
    bool reservedFlag = false;
    bool in = false;
    bool chd = false;
    qint16 soOp = 0;
    QStringList reservedList;
    int cht = 0;
    int chsOp = 0;
    bool es = false;
    QString reservedText;
    int reservedNumber1 = 0;
    int reservedNumber2 = 0;
    bool atAll = false;
};

Q_DECLARE_METATYPE(GroupNoticeData)
