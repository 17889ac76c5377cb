#pragma once

#include <QString>

// The vote card a colleague-circle status carries (status type 4).
struct DynamicVoteCard
{
    QString vid; // vote id
    QString t; // title
    QString n; // the creator's nick
    QString uid; // the creator's user id
    bool sm = false; // share mode; set only when the status gives it

    // Fills the card from its JSON text; `sm` only from a JSON boolean. A
    // text that is no vote card leaves the card as it was.
    void fromJson(const QString &json);
    // The card's JSON text as a new status sends it, "sm" a JSON boolean.
    static QString toJson(const DynamicVoteCard &card);
};
