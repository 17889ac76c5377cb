/*
 * Moves a service card between its members and JSON text, and builds one from a chat message. The
 * key tables of the reader and the writer must stay in step, or a written member would not be read
 * back.
 */
#include "records/feed/dynamicservicecard.h"

#include "records/feed/dynamiccardjson.h"
#include "records/messages/messagecontentdata.h"

void DynamicServiceCard::fromJson(const QString &json)
{
    DynamicCardJson::read(json,
                          { { "iServiceCode", &iServiceCode },
                            { "title", &title },
                            { "content", &content },
                            { "img", &img },
                            { "hlink", &hlink },
                            { "plink", &plink },
                            { "mlink", &mlink } });
}

QString DynamicServiceCard::toJson(const DynamicServiceCard &card)
{
    return DynamicCardJson::write({ { "iServiceCode", &card.iServiceCode },
                                    { "title", &card.title },
                                    { "content", &card.content },
                                    { "img", &card.img },
                                    { "hlink", &card.hlink },
                                    { "plink", &card.plink },
                                    { "mlink", &card.mlink } });
}

// Only `sc` changes its name on the way, to `iServiceCode`; the other six members keep theirs.
// Nothing is checked, so a text that is empty in the message stays empty in the card.
DynamicServiceCard DynamicServiceCard::fromMessageContent(const MessageContentData &message)
{
    DynamicServiceCard card;
    card.iServiceCode = message.sc;
    card.title = message.title;
    card.content = message.content;
    card.img = message.img;
    card.hlink = message.hlink;
    card.plink = message.plink;
    card.mlink = message.mlink;
    return card;
}
