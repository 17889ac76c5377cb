#pragma once

#include <QString>

// Body of a "chatMessage" favourite: one saved chat message.
struct FavoriteChatData
{
    int subType = 0; // content type code of the message
    QString body;
    QString requestId;
    QString creater; // sender id
    QString employeeCode;
    QString nickName;
    QString photoName;
};
