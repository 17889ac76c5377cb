#pragma once

#include <QString>

// One comment of a colleague-circle status.
struct DynamicCommentData
{
    QString cmtId; // the comment's "_id" in decimal
    QString uid; // author
    QString nick;
    QString reservedText;
    QString replyCMTId; // the comment replied to, "0" for none
    QString replyUid;
    QString replyNick;
    QString photoName; // author picture
    QString comment;
    QString create; // creation time in decimal
};
