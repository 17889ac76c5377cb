#pragma once

#include <QString>

// One administrator of a forum topic.
struct TopicAdmin
{
    QString userId;
    QString nickName;
    QString reservedText;
};
