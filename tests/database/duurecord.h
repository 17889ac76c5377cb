/*
 * Builds one urgent-message record with known values and turns records into text, so a test can
 * compare a whole record as a single string. The record to save comes from full(), and
 * fullAsRead() starts from that same record and adds what a reader is expected to derive. Passing
 * both the expected and the read record through text() shows a difference in any field it lists.
 * The functions share no state and can be called in any order.
 */
#pragma once

// Urgent-message records for the tests of the urgent-message store: one with
// every field set and distinct, and a text of every field (derived ones
// included) to compare records whole.
#include "records/urgent/duumsgdata.h"
#include "urgentcases.h"

#include <QStringList>

namespace DuuRecord {

// The three lists each carry an empty entry in the middle, so a store that drops or shifts empty
// entries gives a different text() for the record.
inline DuuMsgData full(const QString &sessionId)
{
    DuuMsgData data;
    UrgentCases::fillCore(data, sessionId);
    data.methods = QStringList { "m:1", "", "n:2" };
    data.buttons = QStringList { "ok:Agree:2", "", "no:Refuse:3" };
    data.buttonRequest.requestId = QStringLiteral("r9");
    data.memberlist = QStringList { "a", "", "b" };
    data.buttonAcked = true;
    data.level = 2;
    data.deleteSeqs = QStringLiteral("4-6,8");
    return data;
}

// What a reader gives for full(): the saved fields and the derived ones.
inline DuuMsgData fullAsRead(const QString &sessionId)
{
    DuuMsgData data = full(sessionId);
    data.ackUserIds = QStringList { "u1", "u3" };
    data.newReplyTimeText = QStringLiteral("1700000000123");
    // These values are written out by hand and must follow the lists in full(): "m:1" becomes m
    // with 1, "ok:Agree:2" becomes an item of ok, Agree and 2. The empty entries yield nothing, so
    // three strings leave two values.
    data.methodValues = { { QStringLiteral("m"), 1 }, { QStringLiteral("n"), 2 } };
    data.buttonRequest.items = { { QStringLiteral("ok"), QStringLiteral("Agree"), 2 },
                                 { QStringLiteral("no"), QStringLiteral("Refuse"), 3 } };
    return data;
}

// Keeps the order and any duplicates of the list, so a comparison also checks how the records were
// sorted.
inline QStringList ids(const QList<DuuMsgData> &list)
{
    QStringList found;
    for (const DuuMsgData &data : list)
        found << data.sessionId;
    return found;
}

// The count in front tells an empty list, "0[]", from a list holding one empty string, "1[]"; {
// "a", "", "b" } gives "3[a||b]". The joined text is filled in last, so a "%1" inside an entry
// stays as it is.
inline QString listText(const QStringList &list)
{
    return QStringLiteral("%1[%2]").arg(list.size()).arg(list.join(QLatin1Char('|')));
}

// Every field, in the record's order.
inline QString text(const DuuMsgData &data)
{
    QStringList fields;
    fields << data.sessionId << data.createrJid << QString::number(data.type)
           << QString::number(data.maxSeq) << QString::number(data.readSeq) << data.msgContent
           << data.createrNickName << data.time << data.updateTime << QString::number(data.isRecv)
           << QString::number(data.isMyAckFlag) << listText(data.ackUserIds)
           << listText(data.unAckUserIds) << data.newReplyTimeText
           << QString::number(data.newReplyTime) << data.audioToString()
           << QStringLiteral("%1,%2,%3,%4")
                  .arg(data.audio.id, data.audio.name)
                  .arg(data.audio.size)
                  .arg(data.audio.duration)
           << data.fileListToString() << data.picListToString() << data.ackUserListToString()
           << listText(data.operatorIds) << data.pcLink << QString::number(data.isAtMyFlag)
           << QString::number(data.category) << QString::number(data.replied)
           << QString::number(data.level) << data.buttonRequest.requestId;
    // Buttons and method values add one field each, so a missing or extra one changes the number
    // of fields in the text.
    for (const DuuButtonItem &item : data.buttonRequest.items)
        fields << QStringLiteral("%1/%2/%3").arg(item.first, item.second).arg(item.number);
    for (auto it = data.methodValues.cbegin(); it != data.methodValues.cend(); ++it)
        fields << it.key() + QLatin1Char('=') + QString::number(it.value());
    fields << listText(data.methods) << listText(data.buttons) << listText(data.memberlist)
           << QString::number(data.buttonAcked) << data.deleteSeqs;
    return fields.join(QStringLiteral(" ; "));
}

} // namespace DuuRecord
