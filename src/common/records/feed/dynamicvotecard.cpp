/*
 * Reads and writes the vote card through matching key tables. A missing text is stored as empty,
 * whereas a missing `sm` keeps its earlier value, so reading into a used card can leave the old
 * flag.
 */
#include "records/feed/dynamicvotecard.h"

#include "records/feed/dynamiccardjson.h"

void DynamicVoteCard::fromJson(const QString &json)
{
    DynamicCardJson::read(json,
                          { { "uid", &uid }, { "n", &n }, { "t", &t }, { "vid", &vid },
                            { "sm", &sm } });
}

QString DynamicVoteCard::toJson(const DynamicVoteCard &card)
{
    return DynamicCardJson::write({ { "uid", &card.uid },
                                    { "n", &card.n },
                                    { "t", &card.t },
                                    { "vid", &card.vid },
                                    { "sm", &card.sm } });
}
