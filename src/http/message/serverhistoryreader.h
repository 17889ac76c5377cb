#pragma once

#include "bodies/servermessagedata.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Reads the body of a server-history reply: a JSON array with one object per
// message, into records in array order. An element without a session id, or
// one its record cannot read, is left out. Nothing here throws.
class ServerHistoryReader
{
public:
    // False, with the reason in `error`, when the body is not JSON or its
    // root is not an array; `messages` is then left as it was.
    static bool read(const QByteArray &body, QList<ServerMessageData> *messages,
                     QString *error = nullptr);

    // The two ways read() takes. readPlain() reads plain JSON of the kinds the
    // records take straight from the text, and answers false, with `messages`
    // left as it was, wherever readParsed() is to judge the body; where it
    // answers true, readParsed() reads the same records.
    static bool readPlain(const QByteArray &body, QList<ServerMessageData> *messages);
    static bool readParsed(const QByteArray &body, QList<ServerMessageData> *messages,
                           QString *error = nullptr);
};
