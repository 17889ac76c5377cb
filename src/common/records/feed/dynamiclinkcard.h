#pragma once

#include <QString>

// The link card a colleague-circle status carries (status type 5).
struct DynamicLinkCard
{
    QString t; // title
    QString img;
    QString hlk; // link

    // Fills the card from its JSON text; a text that is no link card leaves
    // it as it was.
    void fromJson(const QString &json);
    // The card's JSON text as a new status sends it.
    static QString toJson(const DynamicLinkCard &card);
};

// The same link: equal titles and addresses; the picture is not compared.
inline bool operator==(const DynamicLinkCard &left, const DynamicLinkCard &right)
{
    return left.t == right.t && left.hlk == right.hlk;
}
