#pragma once

#include "records/messages/concernmessagedata.h"

#include <QList>
#include <QString>

#include <json/value.h>

// Reads the "data" array of an attention or mention message list. The two
// lists name the sender and the time differently and only the attention list
// carries "burnAfterRead", so the keys are the reader's arguments.
class ConcernMessageReader
{
public:
    struct Keys
    {
        const char *sender; // "userId" or "creator"
        const char *time; // "timeStamp" or "timestamp"
        bool burnAfterRead; // read "burnAfterRead", or always false
    };

    static const Keys kAttention;
    static const Keys kMention;

    // Appends one record per element of `data`, in order. A missing or null
    // `data` is an empty list. False, with `messages` untouched and `error`
    // set, when `data` is no array or an element or member has another type
    // than the list's form (texts may be numbers; "seq", the time, "read" and
    // "top" are integers).
    static bool read(const Json::Value &data, const Keys &keys,
                     QList<ConcernMessageData> *messages, QString *error);
};
