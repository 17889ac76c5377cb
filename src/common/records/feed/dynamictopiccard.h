#pragma once

#include <QString>

// The topic card a colleague-circle status carries (status type 1).
struct DynamicTopicCard
{
    QString topicId;
    QString name;
    QString desc;
    QString photoId;
    QString partakeNum; // a text, as the service sends it
};
