#pragma once

#include <QCoreApplication>
#include <QString>

class QObject;
struct DingReplyData;
struct UrgentMsgCore;

// The short textual picture of an urgent message that the urgent-message
// boxes show: the text with emoticon codes as names, a marker for a voice
// message, one per picture and one per file, and in replies the
// {{@id|name}} marks written as "@" and a name. The result is plain text.
class UrgentContent
{
    Q_DECLARE_TR_FUNCTIONS(UrgentContent)

public:
    // A ding or duu message, with its file markers.
    static QString ofMessage(const UrgentMsgCore &message);
    // A reply: no file markers, marks replaced.
    static QString ofReply(const DingReplyData &reply);
    static QString build(const QString &content, int type, int pictureCount, int fileCount);

    // Each {{@id|name}} becomes "@" + the show name of the contact `id` (the
    // user's own for the user's id), or "@" + name when the id is empty. A
    // mark ends at its first "|" and the first "}}" after it; an unclosed
    // mark stays as it is.
    static QString replaceAtMarks(const QString &text);

    // The name of an urgent message's sender: `ownName` when given, else the
    // contact's show name; a contact without a vCard nickname is asked for
    // its vCard, and *vcardRequested tells the caller to watch for it.
    static QString senderName(const QString &ownName, const QString &senderId,
                              bool *vcardRequested);
};
