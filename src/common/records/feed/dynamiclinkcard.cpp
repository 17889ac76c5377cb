/*
 * Ties the link card's three texts to their JSON keys; reading and writing must list the same
 * keys.
 */
#include "records/feed/dynamiclinkcard.h"

#include "records/feed/dynamiccardjson.h"

void DynamicLinkCard::fromJson(const QString &json)
{
    DynamicCardJson::read(json, { { "t", &t }, { "img", &img }, { "hlk", &hlk } });
}

QString DynamicLinkCard::toJson(const DynamicLinkCard &card)
{
    return DynamicCardJson::write({ { "t", &card.t }, { "img", &card.img }, { "hlk", &card.hlk } });
}
