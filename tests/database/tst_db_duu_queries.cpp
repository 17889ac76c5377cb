/*
 * Checks the reading side of DBDuuMsg: unread and unconfirmed counts, the filtered and paged
 * lists, and the search. Cases store records with saveDuuMsg and compare the query results with
 * literal answers or with a second filter written in C++ over the combinations from UrgentCases.
 * countUnreadReplies is the exception, being tested on its arguments alone. The data rows of lists
 * share one filled store, while every other case or data row starts from a new one.
 */
#include "core/appcontext.h"
#include "duurecord.h"
#include "records/account/loginuserinfo.h"
#include "storecase.h"
#include "testmain.h"
#include "urgentcases.h"

#include <limits>

namespace {

const QString kMe = QStringLiteral("u1");

using UrgentCases::Combination;
using UrgentCases::combinations;

// Every third message with replies has all of them deleted.
bool allDeleted(const Combination &c)
{
    return c.unread && c.index % 3 == 0;
}

// Each record has some deleted replies. The lone 7 is a partial deletion, which must not drop an
// unread message from kind 6, while 6-9 leaves it nothing unread.
DuuMsgData recordOf(const Combination &c)
{
    DuuMsgData data;
    UrgentCases::fillCombination(data, c, kMe);
    data.deleteSeqs = allDeleted(c) ? QStringLiteral("6-9") : QStringLiteral("7");
    return data;
}

// The expected filter of each kind; kind 6 before the deleted replies count.
bool inKind(const Combination &c, int kind)
{
    // Kinds 2 and 3 split the received messages of others in the first category: unconfirmed ones
    // are in 3, confirmed ones in 2 until they are replied to, and those both confirmed and
    // replied to are in neither. These numbers belong to getDuuMsgList; the types of hasDuuMsg
    // follow other rules.
    switch (kind) {
    case 0:
        return c.recv;
    case 1:
        return !c.category && c.mine;
    case 2:
        return c.recv && !c.replied && !c.category && c.ack && !c.mine;
    case 3:
        return c.recv && !c.category && !c.ack && !c.mine;
    case 4:
        return c.category;
    case 5:
        return !c.category;
    case 6:
        return c.unread && !c.category;
    case 7:
        return true;
    default:
        return false;
    }
}

// A message from a short form "id:letters": r received, a confirmed, c second
// category, p replied, m the user's own, u unread replies.
DuuMsgData recordOf(const QString &spec)
{
    const QString id = spec.section(QLatin1Char(':'), 0, 0);
    // Only the part after the colon is searched, so the id in "a:r" does not count as the letter
    // a. A form like "e:" has no letters and gives a message from "other" with every flag off.
    const QString letters = spec.section(QLatin1Char(':'), 1);
    DuuMsgData data;
    data.sessionId = id;
    data.createrJid = letters.contains(QLatin1Char('m')) ? kMe : QStringLiteral("other");
    data.isRecv = letters.contains(QLatin1Char('r'));
    data.isMyAckFlag = letters.contains(QLatin1Char('a'));
    data.category = letters.contains(QLatin1Char('c'));
    data.replied = letters.contains(QLatin1Char('p'));
    // The letter u makes exactly one unread reply, number 6; without it readSeq equals maxSeq and
    // there is none.
    data.readSeq = 5;
    data.maxSeq = letters.contains(QLatin1Char('u')) ? 6 : 5;
    return data;
}

using DuuRecord::ids;

} // namespace

class TestDbDuuQueries : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    // Set once the store for lists is filled, and never cleared. After that cleanup keeps m_env
    // alive, so a later case has its store dropped by the next init or by cleanupTestCase.
    bool m_sharedFixture = false;

    void save(const QStringList &specs)
    {
        for (const QString &spec : specs)
            DBDuuMsg::saveDuuMsg(recordOf(spec));
    }

private slots:
    void init()
    {
        // The rows of `lists` share one fixture.
        const bool listRow = qstrcmp(QTest::currentTestFunction(), "lists") == 0;
        // QtTest calls init before each data row, so this return is what keeps the filled store
        // for the second and later rows of lists.
        if (listRow && m_sharedFixture)
            return;
        // The old environment goes first. Plain assignment would destroy it only after
        // StoreCase::open had built the new one, and the two would overlap.
        m_env.reset();
        m_env = StoreCase::open(kMe);
        QVERIFY(m_env);
        if (listRow) {
            for (const Combination &c : combinations())
                DBDuuMsg::saveDuuMsg(recordOf(c));
            m_sharedFixture = true;
        }
    }

    void cleanup()
    {
        if (!m_sharedFixture)
            m_env.reset();
    }

    void cleanupTestCase() { m_env.reset(); }

    // The count covers the numbers from readSeq + 1 to maxSeq that no deleted item names. With 5
    // and 10 these are 6 to 10, so "7,9-10" takes three of five and leaves 2, while "3-7" takes
    // only 6 and 7 and leaves 3.
    void countUnreadReplies_data()
    {
        QTest::addColumn<qint64>("readSeq");
        QTest::addColumn<qint64>("maxSeq");
        QTest::addColumn<QString>("deleted");
        QTest::addColumn<int>("count");
        QTest::newRow("nothing deleted") << 5LL << 10LL << "" << 5;
        QTest::newRow("7,9-10") << 5LL << 10LL << "7,9-10" << 2;
        QTest::newRow("3-7") << 5LL << 10LL << "3-7" << 3;
        QTest::newRow("5-6") << 5LL << 10LL << "5-6" << 4;
        QTest::newRow("5 was read already") << 5LL << 10LL << "5" << 5;
        QTest::newRow("empty items") << 5LL << 10LL << ",," << 5;
        // An item that is neither a number nor a rising pair is ignored as a whole: "1-2-3", "9-7"
        // and "7-y" delete nothing, not even their first number.
        QTest::newRow("three pieces") << 5LL << 10LL << "1-2-3" << 5;
        QTest::newRow("all read") << 10LL << 10LL << "7" << 0;
        QTest::newRow("read past the last") << 12LL << 10LL << "" << 0;
        QTest::newRow("past maxSeq") << 5LL << 10LL << "9-100,50" << 3;
        QTest::newRow("below readSeq") << 5LL << 10LL << "1-4,2" << 5;
        // The items are joined before counting. Together they cover 6 to 9, so only 10 is left;
        // adding up their lengths would give 7 deleted replies out of 5.
        QTest::newRow("overlaps") << 5LL << 10LL << "6-8,7-9,8" << 1;
        QTest::newRow("duplicates") << 5LL << 10LL << "7,7,7-7" << 4;
        QTest::newRow("reversed") << 5LL << 10LL << "9-7" << 5;
        QTest::newRow("not a number") << 5LL << 10LL << "x,7-y" << 5;
        QTest::newRow("all deleted") << 5LL << 10LL << "6-10" << 0;
        QTest::newRow("above 2^32")
            << 4294967301LL << 4294967306LL << "4294967303,4294967296-4294967301" << 4;
        // The result must come from the range bounds, as walking through 10^12 numbers would take
        // far too long. In the next row the true count does not fit an int, and the answer stops
        // at the largest int.
        QTest::newRow("range of 10^12") << 0LL << 1000000000000LL << "1-999999999990" << 10;
        QTest::newRow("capped") << 0LL << 1000000000000LL << "" << std::numeric_limits<int>::max();
    }

    void countUnreadReplies()
    {
        QFETCH(qint64, readSeq);
        QFETCH(qint64, maxSeq);
        QFETCH(QString, deleted);
        QFETCH(int, count);
        QCOMPARE(DBDuuMsg::countUnreadReplies(readSeq, maxSeq, deleted), count);
    }

    void hasDuuMsg_data()
    {
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("answer");
        QTest::newRow("0: received with replies") << QStringList { "x:ru" } << 0 << true;
        // Each message meets one half of the condition. The answer must be false because a single
        // message has to be both received and unread.
        QTest::newRow("0: none") << QStringList { "x:u", "y:r" } << 0 << false;
        QTest::newRow("1: own with replies") << QStringList { "x:mu" } << 1 << true;
        QTest::newRow("1: none") << QStringList { "x:u", "y:m" } << 1 << false;
        QTest::newRow("2: to confirm") << QStringList { "x:r" } << 2 << true;
        // Each message misses type 2 for one reason: confirmed, replied to, second category, the
        // user's own, or not received.
        QTest::newRow("2: none") << QStringList { "x:ra", "y:rp", "z:rc", "w:rm", "v:" } << 2
                                 << false;
        QTest::newRow("7: with replies") << QStringList { "x:u" } << 7 << true;
        QTest::newRow("7: none") << QStringList { "x:cu", "y:" } << 7 << false;
        QTest::newRow("3: no such kind") << QStringList { "x:ru", "y:r", "z:u" } << 3 << false;
    }

    void hasDuuMsg()
    {
        QFETCH(QStringList, messages);
        QFETCH(int, type);
        QFETCH(bool, answer);
        save(messages);
        QCOMPARE(DBDuuMsg::hasDuuMsg(type), answer);
    }

    // Unconfirmed and unread-reply counts and ids.
    void badges()
    {
        // The count and the id list follow different rules. Both leave out b, which is confirmed,
        // and c, which is in the second category, but only the count asks for a received message.
        // That gives 1 for a, while the list also holds d and e.
        save({ "a:r", "b:ra", "c:rc", "d:m", "e:" });
        QCOMPARE(DBDuuMsg::getUnconfirmedCount(), 1);
        QStringList unconfirmed = DBDuuMsg::getUnconfirmedSessionIds();
        // Sorted because the order of the returned ids is not part of what is checked.
        unconfirmed.sort();
        QCOMPARE(unconfirmed, (QStringList { "a", "d", "e" }));

        QCOMPARE(DBDuuMsg::getUnreadReplyCount(), 0);
        QVERIFY(DBDuuMsg::getUnreadReplySessionIds().isEmpty());
        const struct
        {
            const char *id;
            qint64 readSeq, maxSeq;
            const char *deleted;
            bool category;
        } replies[] = { { "f", 5, 10, "", false },
                        { "g", 5, 10, "6-10", false },
                        { "h", 5, 10, "", true },
                        { "i", 4294967296LL, 4294967299LL, "4294967298", false } };
        for (const auto &reply : replies) {
            DuuMsgData data;
            data.sessionId = QString::fromLatin1(reply.id);
            data.readSeq = reply.readSeq;
            data.maxSeq = reply.maxSeq;
            data.deleteSeqs = QString::fromLatin1(reply.deleted);
            data.category = reply.category;
            DBDuuMsg::saveDuuMsg(data);
        }
        // f adds 5 and i adds 2: its unread numbers are 4294967297 to 4294967299, less the deleted
        // one. g has every reply deleted and h is in the second category, so neither adds to the
        // sum nor appears among the ids. The numbers of i also need more than 32 bits.
        QCOMPARE(DBDuuMsg::getUnreadReplyCount(), 7);
        QStringList unread = DBDuuMsg::getUnreadReplySessionIds();
        unread.sort();
        QCOMPARE(unread, (QStringList { "f", "g", "i" }));
    }

    void lists_data() { UrgentCases::addListRows(); }

    // Every kind over every combination: filter, time bound, order, limit.
    void lists()
    {
        QFETCH(int, kind);
        QFETCH(QString, time);
        QFETCH(int, limit);
        QStringList expected;
        // Kind 6 leaves out, after the limit, messages whose replies were all deleted.
        for (const Combination &c : UrgentCases::expectedList(
                 [kind](const Combination &c) { return inKind(c, kind); }, kind, time, limit))
            if (kind != 6 || !allDeleted(c))
                expected << c.id;
        // The list starts with one blank record, so the checks below show that results are
        // appended and the caller's entries are kept. As kind 6 is thinned out after the limit,
        // its list may be shorter than limit although more messages match.
        QList<DuuMsgData> list { DuuMsgData() };
        QVERIFY(DBDuuMsg::getDuuMsgList(kind, time, limit, list));
        QVERIFY(list.first().sessionId.isEmpty());
        QCOMPARE(ids(list.mid(1)), expected);
    }

    void bySender()
    {
        for (const Combination &c : combinations())
            DBDuuMsg::saveDuuMsg(recordOf(c));
        // The other sender's 32 messages, newest first, twenty a page.
        QStringList others;
        // The loop runs down from the last of the 64 combinations because a higher index means a
        // newer message.
        for (int i = 63; i >= 0; --i)
            if (!combinations().at(i).mine)
                others << combinations().at(i).id;
        QList<DuuMsgData> list { DuuMsgData() };
        QVERIFY(DBDuuMsg::getDuuMsgByCreater(1, 20, QStringLiteral("other"), list));
        QCOMPARE(ids(list.mid(1)), others.mid(0, 20));
        // Pages count from 1. Page 2 holds the 12 messages left after the first 20, and a sender
        // without messages gives an empty list but still success.
        list.clear();
        QVERIFY(DBDuuMsg::getDuuMsgByCreater(2, 20, QStringLiteral("other"), list));
        QCOMPARE(ids(list), others.mid(20));
        list.clear();
        QVERIFY(DBDuuMsg::getDuuMsgByCreater(1, 20, QStringLiteral("nobody"), list));
        QVERIFY(list.isEmpty());
    }

    // The keyword is matched as plain text. As LIKE wildcards, the % in "50%" would also find t2
    // with its 500, and the _ in "a_b" would also find t4 with "axb".
    void search_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("senders");
        QTest::newRow("50%") << "50%" << 1 << 20 << QStringList { "t1" } << QStringList { "c50|1" };
        QTest::newRow("a_b") << "a_b" << 1 << 20 << QStringList { "t3" } << QStringList();
        // A message is found by its content, sender id or nickname: t5 has the quote in its
        // content, t7 in its sender id. The list of senders looks only at id and nickname, so the
        // sender of t5 is missing from it.
        QTest::newRow("quote") << "'" << 1 << 20 << QStringList { "t7", "t5" }
                               << QStringList { "cq'|1" };
        QTest::newRow("CJK content") << "紧急" << 1 << 20 << QStringList { "t6" } << QStringList();
        // The total counts only the messages that match by sender: "plain" wrote four, but one of
        // them has this nickname.
        QTest::newRow("CJK name") << "张三" << 1 << 20 << QStringList { "t6" }
                                  << QStringList { "plain|1" };
        QTest::newRow("sender id")
            << "c50" << 1 << 20 << QStringList { "t2", "t1" } << QStringList { "c500|1", "c50|1" };
        // An empty keyword matches everything. Senders are paged like messages and come in the
        // order of their newest message, and the total of 4 for "plain" counts all its messages,
        // not just those on this page.
        QTest::newRow("first page") << "" << 1 << 3 << QStringList { "t7", "t6", "t5" }
                                    << QStringList { "cq'|1", "plain|4", "c500|1" };
        QTest::newRow("second page")
            << "" << 2 << 3 << QStringList { "t4", "t3", "t2" } << QStringList { "c50|1" };
    }

    void search()
    {
        QFETCH(QString, keyword);
        QFETCH(int, page);
        QFETCH(int, pageSize);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, senders);
        const struct
        {
            const char *id, *content, *creater, *nick;
        } rows[] = { { "t1", "rate 50% off", "c50", "Sale 50%" },
                     { "t2", "rate 500 off", "c500", "n" },
                     { "t3", "a_b here", "plain", "p" },
                     { "t4", "axb here", "plain", "p" },
                     { "t5", "O'Brien said", "plain", "p" },
                     { "t6", "紧急通知", "plain", "张三" },
                     { "t7", "x", "cq'", "Q" } };
        int second = 0;
        for (const auto &row : rows) {
            DuuMsgData data;
            data.sessionId = QString::fromUtf8(row.id);
            data.msgContent = QString::fromUtf8(row.content);
            data.createrJid = QString::fromUtf8(row.creater);
            data.createrNickName = QString::fromUtf8(row.nick);
            // The seconds rise from 01 for t1 to 07 for t7, which makes t7 the newest. Two digits
            // keep the order of the texts the same as the order in time.
            data.time
                = QStringLiteral("2021-01-01 00:00:%1").arg(++second, 2, 10, QLatin1Char('0'));
            DBDuuMsg::saveDuuMsg(data);
        }
        // The out lists are appended to.
        QList<DuuMsgData> list { DuuMsgData() };
        QList<CreaterMsgCount> counts { CreaterMsgCount() };
        QVERIFY(DBDuuMsg::searchDuuMsg(page, pageSize, keyword, list, counts));
        QVERIFY(list.first().sessionId.isEmpty());
        QVERIFY(counts.first().createrJid.isEmpty());
        QCOMPARE(ids(list.mid(1)), messages);
        QStringList found;
        for (const CreaterMsgCount &count : counts.mid(1))
            found << count.createrJid + QLatin1Char('|') + QString::number(count.total);
        QCOMPARE(found, senders);
    }
};

TOVANE_TEST_MAIN(TestDbDuuQueries, QCoreApplication)
#include "tst_db_duu_queries.moc"
