#pragma once

#include <QString>

// The vote card a colleague-circle status carries (status type 4).
struct DynamicVoteCard
{
    QString vid; // vote id
    QString t;
    QString n;
    QString uid;
    bool sm = false; // set only when the status gives it
};
