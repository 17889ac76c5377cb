#pragma once

#include <Qt>

// Where a row of the unread box keeps its values. A row has no display text;
// everything lives under these roles.
namespace UnreadEntryRole {
enum : int {
    Name = Qt::UserRole + 1, // composed display name: kind prefix, name, employee code
    Avatar = Qt::UserRole + 2, // avatar picture path
    Count = Qt::UserRole + 5, // "(n)", "(999+)" from 1000 up
    SortKey = Qt::UserRole + 6, // "1" + time text, only while the count is above 0
    Jid = Qt::UserRole + 8, // conversation id
    Time = Qt::UserRole + 34, // time text of the message that made the row
    SquareAvatar = Qt::UserRole + 49, // bool: group rows keep a square avatar
    MessageType = Qt::UserRole + 56, // int: 6 or 7, else 0
    ServiceNumber = Qt::UserRole + 93, // bool: a service-number conversation
};
} // namespace UnreadEntryRole
