/*
 * Tests how DBMessage pages through a chat whose messages are split between its own table and
 * msgrecord. fillChat gives each rule a row to act on: blank, deleted, without a sequence,
 * repeated, or equal in time. pages checks the ids in the order of the returned map for both
 * paging functions, which differ in the place they read first. The tests for missing, dropped and
 * unlisted tables and for existProbe add log or table-list checks to the answers, and the last two
 * walk a chat by offset.
 */
#include "log/logfilewriter.h"
#include "readcase.h"
#include "testmain.h"

using ReadCase::kChat;
using ReadCase::kUser;
using ReadCase::row;

namespace {

// A chat without a table of its own at the start. msgrecord holds z01, z02 and z03 for it, and z02
// is deleted, so a full read gives z01 and z03.
const QString kBaseOnly = QStringLiteral("c9");

QString at(int second)
{
    // Takes the ztime from the builder of the stored rows, so at(30) equals c03's ztime exactly
    // and can serve as an anchor to include or exclude.
    return ReadCase::row(QString(), second, QVariant()).value("ztime").toString();
}

// A chat with rows in both places: blank type-0 rows (c02, b03), a deleted
// one (c04), NULL sequences (c05, b04), one message in both tables under the
// message id "dup" (c06, b02), two rows of one ztime (c08 before c09), and a
// row of another chat in msgrecord.
bool fillChat(const QString &path)
{
    // Type 0 alone does not make a row blank: c03 is of type 0 as well but has extension1 set, and
    // the readers return it.
    const QVariantMap blank { { "message_type", 0 }, { "content", "" } };
    // The numbers after an id are its second and its sequence, mostly equal so that time and
    // sequence anchors select alike. c08 and c09 share second 80 but have the sequences 80 and 81.
    return ReadCase::makeChatTable(kChat)
        && ReadCase::put(path, ReadCase::chatTable(kChat),
                         { row("c01", 10, 10), row("c02", 20, 20, blank),
                           row("c03", 30, 30, { { "message_type", 0 }, { "extension1", "x" } }),
                           row("c04", 40, 40, { { "readed", 3 } }),
                           row("c05", 50, QVariant(), { { "message_type", 14 } }),
                           row("c06", 60, 60, { { "messageid", "dup" } }), row("c07", 70, 70),
                           row("c08", 80, 80), row("c09", 80, 81) })
        && ReadCase::putBase(path, kChat,
                             { row("b01", 5, 5), row("b02", 35, 35, { { "messageid", "dup" } }),
                               row("b03", 65, 65, blank), row("b04", 75, QVariant()) })
        && ReadCase::putBase(path, QStringLiteral("c2"), { row("o01", 45, 45) })
        && ReadCase::putBase(
               path, kBaseOnly,
               { row("z01", 10, 10), row("z02", 20, 20, { { "readed", 3 } }), row("z03", 30, 30) });
}

} // namespace

class TestDbMsgHistory : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;

    QString path() const { return MessageCase::messagePath(*m_env); }

private slots:
    void init()
    {
        m_env = MessageCase::open(MessageCase::caseDir());
        QVERIFY(m_env);
        // Runs for each data row, so a row does not depend on what another one did.
        QVERIFY(fillChat(path()));
    }

    void cleanup() { m_env.reset(); }

    void pages_data()
    {
        // `earliest` selects the function, and `backward` matters only for getLastMessageByJid. A
        // row gives either a time anchor with sequence 0, or an empty time with a sequence. In the
        // results type 0 selects both kinds, type 1 leaves out the rows of message type 0, and
        // type 2 returns only those that are not blank.
        QTest::addColumn<bool>("earliest");
        QTest::addColumn<bool>("backward");
        QTest::addColumn<QString>("timeAnchor");
        QTest::addColumn<qint64>("sequenceAnchor");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("type");
        // In the first row, going back from 65 with a count of 3 meets c06, c05 and c03, as c04 is
        // deleted. That fills the count, so msgrecord is not needed, and the page comes out in
        // ascending time.
        QTest::addColumn<QStringList>("expected");

        // Chat table first.
        QTest::newRow("back time short") << false << true << at(65) << qint64(0) << 3 << 0
                                         << QStringList { "c03", "c05", "c06" };
        // The blank c02 fills the first statement's count: no msgrecord.
        QTest::newRow("back time blank counts") << false << true << at(65) << qint64(0) << 5 << 0
                                                << QStringList { "c01", "c03", "c05", "c06" };
        // b02 repeats c06's message id: the chat table's copy stays.
        QTest::newRow("back time filled from msgrecord")
            << false << true << at(65) << qint64(0) << 7 << 0
            << QStringList { "b01", "c01", "c03", "c05", "c06" };
        // c06 has exactly the anchor's ztime and is left out, so the one place goes to c05.
        QTest::newRow("back time anchor excluded")
            << false << true << at(60) << qint64(0) << 1 << 0 << QStringList { "c05" };
        // The sequence anchor itself is in; a NULL sequence always passes.
        QTest::newRow("back sequence anchor included")
            << false << true << QString() << qint64(60) << 2 << 0 << QStringList { "c05", "c06" };
        // c03 stands at the anchor and c04 is deleted, so reading starts with c05.
        QTest::newRow("forward time anchor excluded")
            << false << false << at(30) << qint64(0) << 2 << 0 << QStringList { "c05", "c06" };
        // Equal ztimes: the later-read record first (c08 is read after c09
        // going back, before it going forward).
        QTest::newRow("forward sequence, filled")
            << false << false << QString() << qint64(30) << 10 << 0
            << QStringList { "c05", "c06", "c07", "b04", "c09", "c08" };
        // The chat table gives six of the ten, since c02 and c03 are of type 0 and c04 is deleted.
        // msgrecord adds b01 and b04; b02 repeats c06's message id and b03 is of type 0.
        QTest::newRow("back type 1")
            << false << true << at(99) << qint64(0) << 10 << 1
            << QStringList { "b01", "c01", "c05", "c06", "c07", "b04", "c08", "c09" };
        // c02 and b03 are of type 0 as well but blank, which leaves c03 alone.
        QTest::newRow("back type 2")
            << false << true << at(99) << qint64(0) << 10 << 2 << QStringList { "c03" };
        QTest::newRow("last count 0")
            << false << true << at(99) << qint64(0) << 0 << 0 << QStringList();
        // Going back, c09 is read before c08 and the two fill the count. The later-read c08 then
        // comes first in the page.
        QTest::newRow("last exact")
            << false << true << at(99) << qint64(0) << 2 << 0 << QStringList { "c08", "c09" };

        // msgrecord first; here b02 is read first and keeps "dup".
        QTest::newRow("earliest time full from msgrecord")
            << true << false << at(0) << qint64(0) << 3 << 0 << QStringList { "b01", "b02" };
        // msgrecord's four rows leave three records once the blank b03 is dropped, so three places
        // are open. The next undeleted rows of the chat table are c01, c02 and c03, and the blank
        // c02 drops out. The page ends one short of six although more rows exist, so a short page
        // does not mean the end of the history.
        QTest::newRow("earliest time filled") << true << false << at(0) << qint64(0) << 6 << 0
                                              << QStringList { "b01", "c01", "c03", "b02", "b04" };
        // Going forward the sequence anchor is excluded, so c03 with 30 is missing, unlike the
        // backward case that includes it. c05 and b04 have no sequence and pass. c06 is dropped
        // because b02 came first with the same message id.
        QTest::newRow("earliest sequence")
            << true << false << QString() << qint64(30) << 10 << 0
            << QStringList { "b02", "c05", "c07", "b04", "c09", "c08" };
        // b04 stands at the anchor and is left out. c08 is read before c09, and the map puts the
        // later-inserted one first among equal keys.
        QTest::newRow("earliest ties")
            << true << false << at(75) << qint64(0) << 5 << 0 << QStringList { "c09", "c08" };
        // msgrecord gives b01, b02 and b04, and the one place left goes to c01. Sorting by ztime
        // then puts c01 between b01 and b02.
        QTest::newRow("earliest type 1") << true << false << at(0) << qint64(0) << 4 << 1
                                         << QStringList { "b01", "c01", "b02", "b04" };
        // msgrecord has only the blank b03 of type 0, so the answer has to come from the chat
        // table.
        QTest::newRow("earliest type 2")
            << true << false << at(0) << qint64(0) << 4 << 2 << QStringList { "c03" };
        QTest::newRow("earliest count 0")
            << true << false << at(0) << qint64(0) << 0 << 0 << QStringList();
    }

    void pages()
    {
        QFETCH(bool, earliest);
        QFETCH(bool, backward);
        QFETCH(QString, timeAnchor);
        QFETCH(qint64, sequenceAnchor);
        QFETCH(int, count);
        QFETCH(int, type);
        QFETCH(QStringList, expected);
        // The table name is made from the chat id, and the readers take both: the name for the
        // chat's own table, the id for its rows in msgrecord.
        const QString table = DBMessage::getMessageTableName(kChat);
        // Started after init, so it holds only the statements of the read below.
        DBTestKit::StatementTrace trace(DBMsgRecord::getDB());
        const QMultiMap<QString, DBMessageSave> page = earliest
            ? DBMessage::getEarliestMessageByJid(table, kUser, kChat, sequenceAnchor, count,
                                                 timeAnchor, type)
            : DBMessage::getLastMessageByJid(table, kUser, kChat, sequenceAnchor, count, timeAnchor,
                                             type, backward);
        QCOMPARE(ReadCase::ids(page), expected);
        // Keys are the records' ztimes, ascending.
        QCOMPARE(page.keys(), [&] {
            // Walking the map gives the records in key order, and keys() repeats a key for each
            // record under it, so c08 and c09 add the same ztime twice to both lists.
            QStringList keys;
            for (const DBMessageSave &record : page)
                keys << record.ztime;
            return keys;
        }());
        // A count of 0 has to return before anything runs, even a look-up of whether the table
        // exists.
        if (count == 0)
            QCOMPARE(trace.statements(), QStringList());
    }

    // The chat has no table: the INFO and ERROR entries name it, and
    // msgrecord answers.
    void missingTable()
    {
        // Only the name is made here, not the table. The count of 5 is more than msgrecord can
        // fill, so the page holds all that is left of the chat.
        const QString table = DBMessage::getMessageTableName(kBaseOnly);
        QMultiMap<QString, DBMessageSave> page;
        QList<LogFileText::Entry> entries = DBTestKit::LogCapture::captureEntries([&] {
            page = DBMessage::getLastMessageByJid(table, kUser, kBaseOnly, 0, 5, at(99), 0, true);
        });
        QCOMPARE(ReadCase::ids(page), QStringList({ "z01", "z03" }));
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().level, LogFileWriter::levelName(3));
        // Compared whole, including its spelling and the table name added directly at the end. A
        // corrected wording in DBMessage has to be changed here too.
        QCOMPARE(entries.first().message,
                 QStringLiteral("DBMessage::getLastMessageByJid strTableName not exist or number "
                                "not equle ncount")
                     + table);
        entries = DBTestKit::LogCapture::captureEntries([&] {
            page = DBMessage::getEarliestMessageByJid(table, kUser, kBaseOnly, 0, 5, at(0), 0);
        });
        QCOMPARE(ReadCase::ids(page), QStringList({ "z01", "z03" }));
        QCOMPARE(entries.size(), 1);
        // The same situation is logged at a different level here than by getLastMessageByJid
        // above.
        QCOMPARE(entries.first().level, LogFileWriter::levelName(5));
        QCOMPARE(entries.first().message,
                 QStringLiteral("DBMessage::getEarliestMessageByJid strTableName not exist or "
                                "number not equle ncount")
                     + table);
    }

    // A table dropped behind the known list: the failure is logged and
    // msgrecord still answers.
    void droppedTableFallsThrough()
    {
        // Creating the table through the helper puts it on the known list. The DROP then goes to
        // the file by its path and leaves that list alone, so the reader trusts the list and its
        // statement fails.
        QVERIFY(ReadCase::makeChatTable(kBaseOnly));
        QVERIFY(MessageCase::execute(path(), QStringLiteral("DROP TABLE msgrecord_c9")));
        const QString table = DBMessage::getMessageTableName(kBaseOnly);
        QMultiMap<QString, DBMessageSave> page;
        const QList<LogFileText::Entry> entries = DBTestKit::LogCapture::captureEntries([&] {
            page = DBMessage::getLastMessageByJid(table, kUser, kBaseOnly, 0, 5, at(99), 0, true);
        });
        QCOMPARE(ReadCase::ids(page), QStringList({ "z01", "z03" }));
        // Two entries, where a table that is merely absent gives one: the failure comes first.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.first().level, LogFileWriter::levelName(5));
        // Only the start is compared, because the database's own error text follows it.
        QVERIFY2(entries.first().message.startsWith(QStringLiteral(
                     "DBMessage::getLastMessageByJid-失败.strFriendJid=c9，数据库错误:")),
                 qPrintable(entries.first().message));
        const QList<LogFileText::Entry> earliest = DBTestKit::LogCapture::captureEntries([&] {
            page = DBMessage::getEarliestMessageByJid(table, kUser, kBaseOnly, 0, 5, at(0), 0);
        });
        QCOMPARE(ReadCase::ids(page), QStringList({ "z01", "z03" }));
        QCOMPARE(earliest.size(), 2);
        // Here the entry naming the table comes before the failure, the other way round from
        // getLastMessageByJid.
        QCOMPARE(earliest.at(0).message,
                 QStringLiteral("DBMessage::getEarliestMessageByJid3: ") + table);
        QVERIFY(earliest.at(1).message.startsWith(QStringLiteral(
            "DBMessage::getEarliestMessageByJid-失败.strFriendJid=c9，数据库错误:")));
    }

    // Found through sqlite_master, but the known list stays as it was.
    void tableKnownOnlyToTheFile()
    {
        const QString chat = QStringLiteral("a-b");
        // Makes the table in the file without entering it in the known list, the reverse of the
        // dropped table above.
        QVERIFY(ReadCase::makeUnknownChatTable(path(), chat));
        QVERIFY(ReadCase::put(path(), ReadCase::chatTable(chat), { row("n01", 10, 10) }));
        const QString table = DBMessage::getMessageTableName(chat);
        QCOMPARE(ReadCase::ids(
                     DBMessage::getLastMessageByJid(table, kUser, chat, 0, 5, at(99), 0, true)),
                 QStringList { "n01" });
        // Reading the chat must not add its table to the list as a side effect.
        QVERIFY(!m_env->context()->hasMessageTable(table));
    }

    void existProbe_data()
    {
        // `later` gives the direction from ztime, and the anchor itself does not count.
        // askedMsgrecord says whether the search went on to msgrecord, which it does only when the
        // chat table had no match.
        QTest::addColumn<QString>("chat");
        QTest::addColumn<QString>("ztime");
        QTest::addColumn<bool>("later");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<bool>("askedMsgrecord");

        QTest::newRow("later in the chat table") << kChat << at(70) << true << 0 << true << false;
        // b01 stands exactly at second 5 and is excluded, so both places are asked without a
        // match. One second later, in the next row, b01 counts.
        QTest::newRow("nothing before") << kChat << at(5) << false << 0 << false << true;
        QTest::newRow("before, in msgrecord") << kChat << at(6) << false << 0 << true << true;
        QTest::newRow("before, in the chat table")
            << kChat << at(41) << false << 0 << true << false;
        // Before 30 the chat table has only c02 of type 0, which is blank, and c03 stands at the
        // anchor. With 31 in the next row c03 is found.
        QTest::newRow("type 2 excluded anchor") << kChat << at(30) << false << 2 << false << true;
        QTest::newRow("type 2") << kChat << at(31) << false << 2 << true << false;
        QTest::newRow("type 1 later") << kChat << at(76) << true << 1 << true << false;
        // z02 at 20 is deleted, so it is z03 at 30 that answers. The next row takes 30 itself as
        // the anchor and finds nothing later.
        QTest::newRow("no table, msgrecord") << kBaseOnly << at(15) << true << 0 << true << true;
        QTest::newRow("no table, nothing later")
            << kBaseOnly << at(30) << true << 0 << false << true;
    }

    void existProbe()
    {
        QFETCH(QString, chat);
        QFETCH(QString, ztime);
        QFETCH(bool, later);
        QFETCH(int, type);
        QFETCH(bool, expected);
        QFETCH(bool, askedMsgrecord);
        bool found = false;
        const QStringList log = DBTestKit::LogCapture::capture(
            [&] { found = DBMessage::bExistPreOrNextMessage(kUser, chat, ztime, later, type); });
        QCOMPARE(found, expected);
        QStringList expectedLog {
            QStringLiteral("enter DBMessage::bExistPreOrNextMessage-friendjid=") + chat
        };
        // This entry ends after the equals sign, without the chat id, unlike the first one.
        if (askedMsgrecord)
            expectedLog << QStringLiteral("exist DBMessage::bExistPreOrNextMessage-friendjid=");
        // The whole log is compared, so a needless search in msgrecord fails the test even when
        // the answer is right.
        QCOMPARE(log, expectedLog);
    }

    void chatListing()
    {
        // msgrecord's rows first, then the chat table's, each in row order;
        // deleted rows never, blank ones too.
        const QStringList all { "b01", "b02", "b03", "b04", "c01", "c02",
                                "c03", "c05", "c06", "c07", "c08", "c09" };
        // With the last argument true or false the result is the same here, because twelve rows
        // fit in one page. Both b02 and c06 are listed although they share a message id: this
        // reader does not merge repeats as the paging by anchor does.
        QCOMPARE(ReadCase::ids(DBMessage::getChatMessagesByPage(kUser, kChat, 0, true)), all);
        QCOMPARE(ReadCase::ids(DBMessage::getChatMessagesByPage(kUser, kChat, 0, false)), all);
        // The offset counts over both places together: it passes b01 to b04 and c01, and the list
        // goes on with c02.
        QCOMPARE(ReadCase::ids(DBMessage::getChatMessagesByPage(kUser, kChat, 5, false)),
                 all.mid(5));
        // An offset equal to the number of listed rows gives an empty list, which is how a caller
        // walking the pages can tell the end.
        QCOMPARE(ReadCase::ids(DBMessage::getChatMessagesByPage(kUser, kChat, 12, false)),
                 QStringList());
        // Without a chat table msgrecord still answers.
        QCOMPARE(ReadCase::ids(DBMessage::getChatMessagesByPage(kUser, kBaseOnly, 0, false)),
                 QStringList({ "z01", "z03" }));
    }

    // Pages of 1000 over 600 msgrecord rows and 1500 chat-table rows.
    void chatListingPages()
    {
        const QString chat = QStringLiteral("big");
        QVERIFY(ReadCase::makeChatTable(chat));
        QList<QVariantMap> base;
        QList<QVariantMap> table;
        QStringList expected;
        for (int i = 0; i < 600; ++i) {
            // Ids carry their place and number, so a row that is lost, repeated or out of order
            // shows when the lists are compared.
            base << row(QStringLiteral("b%1").arg(i), i, i);
            expected << QStringLiteral("b%1").arg(i);
        }
        for (int i = 0; i < 1500; ++i) {
            table << row(QStringLiteral("t%1").arg(i), i, i);
            expected << QStringLiteral("t%1").arg(i);
        }
        QVERIFY(ReadCase::putBase(path(), chat, base));
        QVERIFY(ReadCase::put(path(), ReadCase::chatTable(chat), table));
        QStringList walked;
        QList<DBMessageSave> page;
        MessageCase::onWriterThread(
            [&] { page = DBMessage::getChatMessagesByPage(kUser, chat, 0, false); });
        // This page spans both places: all 600 rows of msgrecord, then t0 to t399 from the chat
        // table.
        QCOMPARE(page.size(), 1000);
        walked << ReadCase::ids(page);
        MessageCase::onWriterThread(
            [&] { page = DBMessage::getChatMessagesByPage(kUser, chat, 1000, false); });
        // Lies wholly in the chat table. The offset 1000 less msgrecord's 600 rows starts it at
        // t400, and it ends at t1399.
        QCOMPARE(page.size(), 1000);
        walked << ReadCase::ids(page);
        // The last page is read without onWriterThread and has to join up with the two read
        // through it. It holds t1400 to t1499, 100 of the 2100 rows.
        page = DBMessage::getChatMessagesByPage(kUser, chat, 2000, false);
        QCOMPARE(page.size(), 100);
        walked << ReadCase::ids(page);
        QCOMPARE(walked, expected);
        // With the last argument true the limit of 1000 does not apply, and all 2100 rows come in
        // one call.
        QCOMPARE(ReadCase::ids(DBMessage::getChatMessagesByPage(kUser, chat, 0, true)), expected);
    }
};

TOVANE_TEST_MAIN(TestDbMsgHistory, QCoreApplication)
#include "tst_db_msg_history.moc"
