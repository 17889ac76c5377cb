#pragma once

#include <QString>

struct MessageData;

// The texts of a quick notice: the sender line (a group's remark or name),
// the avatar path (none for a group) and the whole message line.
struct QuickNoticeTexts
{
    QString sender;
    QString avatarPath;
    QString message;

    static QuickNoticeTexts of(const QString &jid, const MessageData &message);
};
