/*
 * Converts message rows between three shapes: the 25 columns of a query, the full record, and the
 * short last-message row, which can also be turned into XML elements. Both query readers wrap
 * their source in two lambdas and hand it to one template, so the column positions are written
 * down once and have to agree with the select lists. The member a typed column lands in depends on
 * message_type, so the type is read before DBMessageLayout is asked. The two short-row conversions
 * use the same layouts but leave some types out.
 */
#include "messages/dbmessagerow.h"

#include "core/commonfun.h"
#include "core/dbrowreader.h"
#include "messages/dbmessagelayout.h"
#include "records/messages/dbmessagesave.h"
#include "records/messages/msgrecordrow.h"

#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QSqlQuery>
#include <QVariant>

// The reader takes columns by position, so this order is part of its contract: message_type is
// index 9, videoRotate to atlist are 17 to 21, and bIsSecurity is last at 24.
const QString g_strSelectMessage = QStringLiteral(
    "SELECT id, jid, unique_jid, sender, time, content, true_content, message_flag, title_color, "
    "message_type, receivetime,readed, senderJid, ztime, msgStatus, burnFlag, messageid, "
    "videoRotate, extension1, extension2, extension3, atlist, sequenceId , picSubDir, "
    "bIsSecurity FROM ");

// Inside replace(unique_jid,jid,'') the name jid means the stored column, not the shortened alias,
// so "a@imb@im" with jid "b@im" gives "a@im".
const QString g_strSelectMessageBase = QStringLiteral(
    "SELECT id, replace(jid,'@im','') as jid, replace(unique_jid,jid,'') as unique_jid, sender, "
    "time, content, true_content, message_flag, title_color, message_type, receivetime,readed, "
    "replace(senderJid,'@im','') as senderJid, ztime, msgStatus, burnFlag, messageid, "
    "videoRotate, extension1, extension2, extension3, atlist, sequenceId, picSubDir, bIsSecurity "
    "FROM ");

namespace {

// A stored ztime, or for older rows without one the row's time with
// milliseconds; "" when the time does not parse.
QString ztimeOrTime(const QString &ztime, const QString &time)
{
    if (!ztime.isEmpty())
        return ztime;
    // The parsed format has no milliseconds, so the fallback ends in zeros: a time ending in
    // 03:04:05 becomes one ending in 03:04:05.000.
    const QDateTime parsed = QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return parsed.isValid() ? parsed.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
                            : QStringLiteral("");
}

// The record from a row whose columns `text` and `integer` read by position.
template<typename TextColumn, typename IntegerColumn>
DBMessageSave readMessageSave(const TextColumn &text, const IntegerColumn &integer)
{
    DBMessageSave record;
    record.id = text(0);
    record.jid = text(1);
    record.unique_jid = CommonFun::getJidUserPart(text(2));
    record.sender = text(3);
    record.time = text(4);
    record.content = text(5);
    record.true_content = text(6);
    record.message_flag = text(7);
    record.title_color = text(8);
    // Has to be set before the layout lookup further down, which picks the target members by this
    // type.
    record.message_type = integer(9);
    record.receivetime = text(10);
    record.readed = integer(11);
    record.senderJid = text(12);
    // Falls back on record.time, so the time column must be read first.
    record.ztime = ztimeOrTime(text(13), record.time);
    record.msgStatus = text(14);
    record.burnFlag = text(15);
    record.messageid = text(16);
    // atlist first: type 51 then takes it from extension3.
    const DBMessageTypedColumns &typed = DBMessageLayout::readSide(record.message_type);
    typed.atlist.assign(record, text(21));
    typed.videoRotate.assign(record, text(17));
    typed.extension1.assign(record, text(18));
    typed.extension2.assign(record, text(19));
    typed.extension3.assign(record, text(20));
    record.sequenceId = text(22);
    record.picSubDir = text(23);
    // Any stored number other than 1 reads as false.
    record.bIsSecurity = integer(24) == 1;
    return record;
}

} // namespace

DBMessageSave readMessageSaveFromQuery(const QSqlQuery &query)
{
    // The query must already stand on a row. QVariant turns a NULL column into an empty text or 0,
    // so such columns need no check of their own.
    return readMessageSave([&query](int column) { return query.value(column).toString(); },
                           [&query](int column) { return query.value(column).toInt(); });
}

DBMessageSave readMessageSaveFromRow(const DBRowReader &row)
{
    return readMessageSave([&row](int column) { return row.text(column); },
                           [&row](int column) { return row.integer(column); });
}

DBMessageSave msgRecordRowToMessageSave(const MsgRecordRow &row)
{
    DBMessageSave record;
    record.id = row.id;
    record.jid = row.jid;
    record.unique_jid = row.unique_jid;
    record.sender = row.sender;
    record.time = row.time;
    record.content = row.content;
    record.true_content = row.true_content;
    record.message_flag = row.message_flag;
    record.title_color = row.title_color;
    record.message_type = row.message_type;
    record.messageid = row.messageid;
    record.receivetime = row.receivetime;
    record.readed = row.readed;
    record.senderJid = row.senderJid;
    record.ztime = ztimeOrTime(row.ztime, row.time);
    record.msgStatus = row.msgStatus;
    record.burnFlag = row.burnFlag;
    // Copied to the atlist member whatever the type is; the layout's own atlist entry is not
    // applied in this conversion.
    record.atlist = row.atlist;
    record.sequenceId = row.sequenceId;

    // The short row carries typed fields only for the older types.
    const int type = row.message_type;
    // For these types, and for those below 0 or above 63, the record goes back with its common
    // fields only. Type 51 therefore ignores the row's extensions, while type 63 goes on to the
    // layout.
    static const QList<int> untyped { 20, 41, 49, 51, 52, 54, 57, 58, 59, 60, 61 };
    if (type < 0 || type > 63 || untyped.contains(type))
        return record;
    // Taken as a copy because the cases below blank single members, while the layout comes back as
    // a const reference.
    DBMessageTypedColumns typed = DBMessageLayout::readSide(type);
    // An empty member stores nothing, so a type 3 row's videoRotate is dropped here, although the
    // full row reader does assign it.
    if (type == 3)
        typed.videoRotate = DBMessageMember();
    // The opposite conversion leaves extension2 unfilled for these two types, so assigning it
    // would only put an empty text into the layout's member.
    if (type == 38 || type == 39)
        typed.extension2 = DBMessageMember();
    typed.videoRotate.assign(record, row.videoRotate);
    typed.extension1.assign(record, row.extension1);
    typed.extension2.assign(record, row.extension2);
    typed.extension3.assign(record, row.extension3);
    return record;
}

MsgRecordRow messageSaveToMsgRecordRow(const DBMessageSave &record)
{
    MsgRecordRow row;
    row.id = record.id;
    row.jid = record.jid;
    row.unique_jid = record.unique_jid;
    row.sender = record.sender;
    row.time = record.time;
    row.content = record.content;
    row.true_content = record.true_content;
    row.message_flag = record.message_flag;
    row.title_color = record.title_color;
    row.message_type = record.message_type;

    const int type = record.message_type;
    // Types 48 to 62, those above 63 and negative ones skip this block, so their three extensions
    // stay as a new row has them.
    if ((type >= 0 && type <= 47) || type == 63) {
        const DBMessageTypedColumns &typed = DBMessageLayout::writeSide(type);
        row.extension1 = typed.extension1.textOf(record);
        if (type != 38 && type != 39)
            row.extension2 = typed.extension2.textOf(record);
        row.extension3 = typed.extension3.textOf(record);
    }
    // Chosen here and not by the layout: type 14 takes the videoRotate member, while type 3, like
    // the other types, takes typeText6.
    row.videoRotate
        = (type == 1 || type == 14 || type == 17) ? record.videoRotate : record.typeText6;
    row.messageid = record.messageid;
    row.receivetime = record.receivetime;
    row.readed = record.readed;
    row.senderJid = record.senderJid;
    row.ztime = record.ztime;
    row.msgStatus = record.msgStatus;
    row.burnFlag = record.burnFlag;
    row.atlist = type == 4 ? record.atlistAlt : record.atlist;
    row.sequenceId = record.sequenceId;
    row.bIsSecurity = record.bIsSecurity;
    return row;
}

QList<QDomElement> msgRecordRowToDomElements(const MsgRecordRow &row)
{
    // The elements follow this list and not the select lists: the extensions and videoRotate stand
    // before messageid here, so code that takes elements by position depends on this order.
    const QList<QPair<const char *, QString>> columns {
        { "id", row.id },
        { "jid", row.jid },
        { "unique_jid", row.unique_jid },
        { "sender", row.sender },
        { "time", row.time },
        { "content", row.content },
        { "true_content", row.true_content },
        { "message_flag", row.message_flag },
        { "title_color", row.title_color },
        { "message_type", QString::number(row.message_type) },
        { "extension1", row.extension1 },
        { "extension2", row.extension2 },
        { "extension3", row.extension3 },
        { "videoRotate", row.videoRotate },
        { "messageid", row.messageid },
        { "receivetime", row.receivetime },
        { "readed", QString::number(row.readed) },
        { "senderJid", row.senderJid },
        { "ztime", row.ztime },
        { "msgStatus", row.msgStatus },
        { "burnFlag", row.burnFlag },
        { "atlist", row.atlist },
        { "sequenceId", row.sequenceId },
    };
    // The elements share the document's data and keep it alive after it goes.
    QDomDocument document;
    QList<QDomElement> elements;
    elements.reserve(columns.size());
    for (const auto &column : columns) {
        // Created by the document but not appended to it, so each element has no parent and can be
        // placed elsewhere.
        QDomElement element = document.createElement(QString::fromLatin1(column.first));
        // As a text node the value needs no escaping here; characters such as < are escaped when
        // the XML is written out.
        element.appendChild(document.createTextNode(column.second));
        elements.append(element);
    }
    return elements;
}
