#pragma once

#include <QMetaType>
#include <QString>

// One entry of an urgent message's "buttons" column: first:second:number.
struct DuuButtonItem
{
    QString first;
    QString second;
    int number = 0;
};

Q_DECLARE_METATYPE(DuuButtonItem)
