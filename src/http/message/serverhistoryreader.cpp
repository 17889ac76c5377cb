#include "message/serverhistoryreader.h"

#include "json/jsonaccess.h"

#include <json/value.h>

bool ServerHistoryReader::read(const QByteArray &body, QList<ServerMessageData> *messages,
                               QString *error)
{
    QList<ServerMessageData> read;
    // Element by element: a long history never stands as one JSON tree, and
    // each record is read in place, never copied.
    const bool parsed = JsonAccess::parseArrayElements(
        body,
        [&read](const Json::Value &element) {
            read.append(ServerMessageData());
            ServerMessageData &message = read.last();
            message.fromJson(element);
            if (message.sid.isEmpty())
                read.removeLast();
        },
        error);
    if (!parsed)
        return false;
    *messages = read;
    return true;
}
