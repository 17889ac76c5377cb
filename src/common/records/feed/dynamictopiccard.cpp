/*
 * Reads and writes the topic card through matching key tables, with a default for the participant
 * count on writing.
 */
#include "records/feed/dynamictopiccard.h"

#include "records/feed/dynamiccardjson.h"

void DynamicTopicCard::fromJson(const QString &json)
{
    DynamicCardJson::read(json,
                          { { "topicId", &topicId },
                            { "name", &name },
                            { "desc", &desc },
                            { "photoId", &photoId },
                            { "partakeNum", &partakeNum } });
}

QString DynamicTopicCard::toJson(const DynamicTopicCard &card)
{
    // The card is const, so the default goes into a local that the table points to: "" is written
    // as "0", "12" stays "12".
    const QString partakeNum
        = card.partakeNum.isEmpty() ? QStringLiteral("0") : card.partakeNum;
    return DynamicCardJson::write({ { "topicId", &card.topicId },
                                    { "name", &card.name },
                                    { "desc", &card.desc },
                                    { "photoId", &card.photoId },
                                    { "partakeNum", &partakeNum } });
}
