#include "message/serverhistoryreader.h"

#include "json/jsonaccess.h"
#include "json/jsonpullreader.h"

#include <json/value.h>

bool ServerHistoryReader::read(const QByteArray &body, QList<ServerMessageData> *messages,
                               QString *error)
{
    return readPlain(body, messages) || readParsed(body, messages, error);
}

// A history of thousands of messages reads straight from the text: a jsoncpp
// tree of each element, then the record's reading of it, took several times
// as long as QJsonDocument took to parse the same bytes.
bool ServerHistoryReader::readPlain(const QByteArray &body, QList<ServerMessageData> *messages)
{
    JsonPullReader json(body);
    QList<ServerMessageData> read;
    if (!json.enterArray())
        return false;
    while (json.nextElement()) {
        read.append(ServerMessageData());
        ServerMessageData &message = read.last();
        if (!message.readPlain(json))
            return false;
        if (message.sid.isEmpty())
            read.removeLast();
    }
    if (!json.atEnd())
        return false;
    messages->swap(read);
    return true;
}

bool ServerHistoryReader::readParsed(const QByteArray &body, QList<ServerMessageData> *messages,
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
