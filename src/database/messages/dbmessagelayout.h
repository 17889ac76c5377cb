#pragma once

#include <QString>
#include <QVariantList>

class QSqlDatabase;

#include "messages/dbmessagetypedcolumns.h"

struct DBMessageSave;

// How a message row's typed columns depend on message_type, once for the
// writer, the readers, the conversions, their tests and the agent store. The
// write and read sides differ on purpose for some types (62 and 66 to 70 are
// written but not read back, type 3 reads videoRotate into another member,
// 51 and 58 read extension2/extension3 elsewhere): stored files rely on it.
class DBMessageLayout
{
public:
    // The members a row of `messageType` is stored from.
    static const DBMessageTypedColumns &writeSide(int messageType);
    // The members a stored row of `messageType` is read back into. For type
    // 51 atlist is read first and then replaced by extension3.
    static const DBMessageTypedColumns &readSide(int messageType);
    // The members a row of the agent store is stored from: the write side
    // above, except that types 38 and 39 store an empty extension2, type 63
    // and every type above 47 three empty extensions, videoRotate takes
    // the videoRotate member for types 1, 14 and 17 only and atlist has no
    // case but type 4.
    static const DBMessageTypedColumns &agentWriteSide(int messageType);
    // The layout as text, one line per type of `types`, for review.
    static QString describe(const QList<int> &types);

    // " (id, jid, ...) VALUES (?, ...)": the 25 columns of a message row as
    // an insert names them, after "INSERT INTO " and a table name.
    static const QString kInsertColumns;
    // The record's 25 values in the order of insertColumns(), the typed
    // columns taken from `typed`; texts are never bound as NULL.
    static QVariantList insertValues(const DBMessageSave &record,
                                     const DBMessageTypedColumns &typed);
    // The three indexes of a message table (message id, time, sequence) on
    // the table named `bareTable`, as the chat and agent stores make them.
    static void createIndexes(const QSqlDatabase &db, const QString &bareTable);
};
