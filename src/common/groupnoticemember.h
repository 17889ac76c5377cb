#pragma once

#include <QMetaType>
#include <QString>

// One person named in a group system notice.
struct GroupNoticeMember
{
    QString id;
    QString n;
    QString p;
    QString reservedText1;
    int s = 0;
    int reservedNumber = 0;
    QString reservedText2;
};

Q_DECLARE_METATYPE(GroupNoticeMember)
