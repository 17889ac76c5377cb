#pragma once

#include <QList>
#include <QString>

class DBRowReader;
class QDomElement;
class QSqlQuery;
struct DBMessageSave;
struct MsgRecordRow;

// The select lists of whole message rows, both ending in "FROM " before a
// table name: the 25 columns in table order, for the chat tables, and for the
// base table msgrecord in the shape of a chat table's rows ("@im" removed from
// jid and senderJid, the jid removed from the pair-form unique_jid).
extern const QString g_strSelectMessage;
extern const QString g_strSelectMessageBase;

// A message row of a query built from one of the select lists (or
// "SELECT *"), read by column position into a record; never fails.
DBMessageSave readMessageSaveFromQuery(const QSqlQuery &query);
DBMessageSave readMessageSaveFromRow(const DBRowReader &row);

// The conversions between the full record and the last-message row.
DBMessageSave msgRecordRowToMessageSave(const MsgRecordRow &row);
MsgRecordRow messageSaveToMsgRecordRow(const DBMessageSave &record);

// The row as 23 detached XML elements named after its columns, in column
// order (bIsSecurity is not among them).
QList<QDomElement> msgRecordRowToDomElements(const MsgRecordRow &row);
