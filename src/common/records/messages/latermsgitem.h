#pragma once

#include <QMetaType>
#include <QString>

// One item of a reminder's list.
struct LaterMsgItem
{
    QString text1;
    QString text2;
    QString text3;
};

Q_DECLARE_METATYPE(LaterMsgItem)
