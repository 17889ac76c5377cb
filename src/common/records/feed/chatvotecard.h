#pragma once

#include <QString>

// The vote card of a chat message. It crosses to the chat panel by the address
// of a heap copy, so the members and their order are the plug-in contract.
struct ChatVoteCard
{
    QString uid; // the launcher's user id
    QString n; // the launcher's name
    QString t; // the vote's title
    QString vid; // the vote's id
    bool sm = false; // others may share the vote
};
