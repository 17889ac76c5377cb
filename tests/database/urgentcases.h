#pragma once

// What the tests of the DING and urgent-message stores share: a record with
// every common field set and distinct, and one message per combination of
// the columns their list filters read, with the expected answer of a list.
#include "records/urgent/urgentmsgcore.h"

#include <QList>
#include <QStringList>
#include <QtTest>

#include <algorithm>
#include <functional>

namespace UrgentCases {

// The common fields, each set and distinct; sequences above 2^31.
inline void fillCore(UrgentMsgCore &data, const QString &sessionId)
{
    data.sessionId = sessionId;
    data.createrJid = QStringLiteral("boss");
    data.createrNickName = QStringLiteral("老板 'B'");
    data.type = 1;
    data.msgContent = QStringLiteral("urgent: it's 50%");
    data.fileList = { { QStringLiteral("f1"), QStringLiteral("a.txt"), 10, 0 },
                      { QStringLiteral("f2"), QStringLiteral("b.doc"), 5000000000LL, 0 } };
    data.picList = { { QStringLiteral("p1"), QStringLiteral("x.png"), 7, 0 } };
    data.audio.id = QStringLiteral("au1");
    data.audio.name = QStringLiteral("v.amr");
    data.audio.size = 123;
    data.audio.duration = 9;
    data.readSeq = 3000000001LL;
    data.maxSeq = 4294967309LL;
    data.time = QStringLiteral("2021-05-06 07:08:09");
    data.ackUserList = { { QStringLiteral("u1"), QStringLiteral("100") },
                         { QStringLiteral("u3"), QStringLiteral("200") } };
    data.unAckUserIds = QStringList { "u2", "", "u4" };
    data.isRecv = true;
    data.newReplyTime = 1700000000123LL;
    data.isMyAckFlag = false;
    data.pcLink = QStringLiteral("https://x.test/a?b=c");
    data.operatorIds = QStringList { "o1", "", "o3" };
    data.isAtMyFlag = true;
    data.category = false;
    data.replied = true;
    data.updateTime = QStringLiteral("2021-05-07");
}

// One message per combination of the list filters' columns.
struct Combination
{
    int index;
    QString id;
    bool recv, ack, category, replied, mine, unread;
    QString time, updateTime;
};

inline QList<Combination> combinations()
{
    QList<Combination> all;
    for (int i = 0; i < 64; ++i) {
        Combination c;
        c.index = i;
        c.recv = i & 1;
        c.ack = i & 2;
        c.category = i & 4;
        c.replied = i & 8;
        c.mine = i & 16;
        c.unread = i & 32;
        c.id = QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0'));
        c.time = QStringLiteral("2021-01-01 00:00:%1").arg(i, 2, 10, QLatin1Char('0'));
        c.updateTime = QStringLiteral("2021-02-%1").arg(64 - i, 2, 10, QLatin1Char('0'));
        all << c;
    }
    return all;
}

// The message of a combination; `me` is the signed-in user's id.
inline void fillCombination(UrgentMsgCore &data, const Combination &c, const QString &me)
{
    data.sessionId = c.id;
    data.createrJid = c.mine ? me : QStringLiteral("other");
    data.isRecv = c.recv;
    data.isMyAckFlag = c.ack;
    data.category = c.category;
    data.replied = c.replied;
    data.readSeq = 5;
    data.maxSeq = c.unread ? 9 : 5;
    data.time = c.time;
    data.updateTime = c.updateTime;
    data.msgContent = c.id;
}

// Rows "kind", "time" and "limit" of a list test: kinds 0 to 8, with and
// without a time bound, two limits.
inline void addListRows()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("limit");
    for (int kind = 0; kind <= 8; ++kind) {
        for (const char *time : { "", "2021-01-01 00:00:40" }) {
            for (int limit : { 5, 100 })
                QTest::addRow("kind %d, time '%s', limit %d", kind, time, limit)
                    << kind << QString::fromLatin1(time) << limit;
        }
    }
}

// The ids a list of `kind` gives: the combinations `inKind` keeps, below the
// time bound (none for kind 7), in the kind's order (6 by update time, 2 and
// 3 unconfirmed first, else newest first), at most `limit`.
inline QList<Combination> expectedList(const std::function<bool(const Combination &)> &inKind,
                                       int kind, const QString &time, int limit)
{
    QList<Combination> expected;
    for (const Combination &c : combinations())
        if (inKind(c) && (kind == 7 || time.isEmpty() || c.time < time))
            expected << c;
    std::stable_sort(expected.begin(), expected.end(),
                     [kind](const Combination &a, const Combination &b) {
                         if (kind == 6)
                             return a.updateTime > b.updateTime;
                         if ((kind == 2 || kind == 3) && a.ack != b.ack)
                             return !a.ack;
                         return a.time > b.time;
                     });
    return expected.mid(0, limit);
}

inline QStringList idsOf(const QList<Combination> &list)
{
    QStringList ids;
    for (const Combination &c : list)
        ids << c.id;
    return ids;
}

} // namespace UrgentCases
