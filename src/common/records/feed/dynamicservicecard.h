#pragma once

#include <QString>

struct MessageContentData;

// The service-number card a colleague-circle status carries (status type 2).
struct DynamicServiceCard
{
    QString iServiceCode;
    QString title;
    QString content;
    QString img;
    QString hlink;
    QString plink;
    QString mlink;

    // Fills the card from its JSON text; a text that is no service card
    // leaves it as it was.
    void fromJson(const QString &json);
    // The card's JSON text as a new status sends it.
    static QString toJson(const DynamicServiceCard &card);
    // The card a service-number message is shared to the circle as.
    static DynamicServiceCard fromMessageContent(const MessageContentData &message);
};
