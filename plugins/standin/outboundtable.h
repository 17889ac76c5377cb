#pragma once

#include "standindecode.h"

#include <QList>

// Every order and notice the main program sends to its plug-ins, one row per
// sending operation: the stand-ins decode the payloads by it and the tests
// check each send against it. The senders themselves are written by hand.
namespace OutboundTable {

enum class Mode { Sync, Async };
enum class Source { Main, Empty };
enum class Guard {
    Always, // sent whether or not the target is loaded
    WhenLoaded, // sent only when the target is loaded
    LoadFirst, // a load is requested first when the target is absent
};

struct Target
{
    const char *guid;
    const char *name; // the stand-in's name; "Main" for the main program
    Guard guard;
    int code = 0; // a code of its own for this target; 0: the row's code
};

// What a query reads back from its event (Reply::None: an order).
enum class Reply { None, Int, Int64, Bool, String, StringList, Record };

struct ReplySpec
{
    Reply kind = Reply::None;
    const char *record = nullptr; // the record type for Reply::Record
    bool kept = false; // a record reply the plug-in keeps and frees itself
};

struct Row
{
    int code;
    const char *operation; // the static operation of MainEventProcess
    QList<Target> targets; // in sending order
    Mode mode;
    Source source;
    bool flag;
    bool values; // the list of values holds the payload's one qint64 again
    QList<StandinDecode::ArgSpec> args; // the payload in order
    StandinDecode::Owner owner; // who frees a record copy the payload carries
    ReplySpec reply = {};
};

// The orders and notices.
const QList<Row> &rows();
const Row *row(const QString &operation);

// The queries, each one synchronous event answered in place, and the two
// notices the head-image lookup posts.
const QList<Row> &queries();
const Row *query(int code);

} // namespace OutboundTable
