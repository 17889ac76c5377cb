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

    // Fills the card from its JSON text; a text that is no topic card leaves
    // it as it was.
    void fromJson(const QString &json);
    // The card's JSON text as a new status sends it; an empty participant
    // count is written "0".
    static QString toJson(const DynamicTopicCard &card);
};
