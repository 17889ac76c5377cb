/*
 * Checks the message searches of DBMessage against a fixed set of rows, spread over the table of
 * one chat and the shared msgrecord table. init() opens an environment and fills it, a test runs
 * its searches on the writer thread, and the ids found are compared in order, so the matches and
 * their sorting are tested together. The period tests also fix DisplayClock, a state shared by the
 * whole process, which cleanup() hands back to system time. One test adds 600 more chat tables to
 * see that matches are found across many of them.
 */
#include "core/displayclock.h"
#include "readcase.h"
#include "testmain.h"

using ReadCase::kChat;
using ReadCase::kUser;
using ReadCase::row;

namespace {

// The rows of this chat go into msgrecord alone, so a search for it has to cope with a missing
// chat table.
const QString kChatWithoutTable = QStringLiteral("c2");

// Both content columns get the same words, so a match does not depend on which of them a search
// reads. The flag defaults to send because the kind search asks for that value; b2 and s12 are
// flagged receive and are therefore missing from its results.
QVariantMap text(const QString &content, const QString &flag = QStringLiteral("send"))
{
    return { { "content", content }, { "true_content", content }, { "message_flag", flag } };
}

// Values in more win over equal keys in columns, since insert() replaces what is there. The map
// comes in by value, so the caller's own copy stays as it was.
QVariantMap with(QVariantMap columns, const QVariantMap &more)
{
    for (auto it = more.constBegin(); it != more.constEnd(); ++it)
        columns.insert(it.key(), it.value());
    return columns;
}

// The two time columns are set together so that they name the same instant; ztime has
// milliseconds, so 10:01:40 becomes 10:01:40.000.
QVariantMap at(const QString &time)
{
    return { { "time", time }, { "ztime", time + QStringLiteral(".000") } };
}

// The ids tell where a row lives: b rows are in msgrecord, s and p rows in the table of kChat. The
// second argument of row() sets the place in time: 15, 20, 25, 80, 93 and 95 give the order b1,
// s02, b2, s08, bx, s12. Rows that use at() take their time from there instead.
bool fillSearchedChats(const QString &path)
{
    // The chain stops at the first step that fails, and the chat table has to be made before put()
    // can fill it.
    return ReadCase::makeChatTable(kChat)
        && ReadCase::put(
               path, ReadCase::chatTable(kChat),
               { row("s01", 10, 1, with(text("hello"), { { "sender", "bob" } })),
                 row("s02", 20, 2, text("discount 50% off")), row("s03", 30, 3, text("a_b here")),
                 row("s04", 40, 4, text("axb here")), row("s05", 50, 5, text("x!y")),
                 row("s06", 60, 6, text("it's")), row("s07", 70, 7, text("会议 明天 😀")),
                 row("s08", 80, 8,
                     with(text("plain"),
                          { { "extension1", "file 50%.pdf" }, { "extension2", "" } })),
                 row("s09", 90, 9,
                     with(text("plain"),
                          { { "extension1", "report a_b.pdf" }, { "extension2", "123" } })),
                 row("s10", 91, 10, with(text("50% deleted"), { { "readed", 3 } })),
                 row("s11", 92, 11, with(text("tie"), at("2026-01-01 10:01:40"))),
                 row("s12", 95, 12, text("50% received", "receive")),
                 row("p1", 0, 21, with(text("period"), at("2026-01-09 08:00:00"))),
                 row("p2", 0, 22, with(text("period"), at("2025-12-20 08:00:00"))),
                 row("p3", 0, 23, with(text("period"), at("2025-11-01 08:00:00"))),
                 row("p4", 0, 24, with(text("period"), at("2025-09-01 08:00:00"))),
                 row("p5", 0, 25, with(text("period"), at("2026-01-12 08:00:00"))) })
        && ReadCase::putBase(path, kChat,
                             { row("b1", 15, 1, text("50% in base")),
                               row("bt", 92, 2, with(text("tie"), at("2026-01-01 10:01:40"))),
                               row("bx", 93, 3, with(text("plain"), { { "extension1", "50%" } })) })
        && ReadCase::putBase(path, kChatWithoutTable,
                             { row("b2", 25, 1, text("50% other chat", "receive")) });
}

} // namespace

class TestDbMsgSearch : public QObject
{
    Q_OBJECT

private:
    // Set from init() to cleanup(); path() dereferences it, so it must not be called outside that
    // span.
    std::unique_ptr<DBTestKit::Environment> m_env;

    QString path() const { return MessageCase::messagePath(*m_env); }

    // The kind picks the search: "all" and "send" have their own, and any other value is taken as
    // a chat id of kUser. Selection 0 sets no period. The lambda fills found by reference and it
    // is read straight afterwards, so onWriterThread() must not return before the lambda has run.
    QStringList search(const QString &kind, const QString &keyword, int selection = 0)
    {
        QList<DBMessageSave> found;
        MessageCase::onWriterThread([&] {
            if (kind == QLatin1String("all"))
                found = DBMessage::searchAllMessages(keyword, selection);
            else if (kind == QLatin1String("send"))
                found = DBMessage::searchMessagesByRange(kind, keyword, selection);
            else
                found = DBMessage::searchChatMessages(kUser, kind, keyword, selection);
        });
        return ReadCase::ids(found);
    }

private slots:
    // A failed QVERIFY returns at once and QTest then skips the test function, so no test runs on
    // half-filled tables. The check of m_env has to come before path() uses it.
    void init()
    {
        m_env = MessageCase::open(MessageCase::caseDir());
        QVERIFY(m_env);
        QVERIFY(fillSearchedChats(path()));
    }

    void cleanup()
    {
        // QTest calls cleanup() even after a failed check has left the test early, so a clock
        // fixed by selections() does not reach the next test.
        DisplayClock::useSystemTime();
        m_env.reset();
    }

    void keywords_data()
    {
        // QFETCH in keywords() finds these columns by name and type, so both places have to change
        // together.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("expected");

        // A percent sign is literal; s08 matches through extension1 only,
        // which needs an extension2 in the kind and chat searches; bx
        // (msgrecord, no extension2) likewise. Deleted s10 never.
        QTest::newRow("all 50%") << "all"
                                 << "50%" << QStringList { "b1", "s02", "b2", "s08", "bx", "s12" };
        // b2 and s12 contain 50% too, but they are flagged receive.
        QTest::newRow("kind 50%") << "send"
                                  << "50%" << QStringList { "b1", "s02" };
        QTest::newRow("chat 50%") << kChat << "50%" << QStringList { "b1", "s02", "s12" };
        // b2 comes from msgrecord. b1 lies in the same table and contains 50% as well, but it
        // belongs to kChat and must not show up.
        QTest::newRow("chat without table 50%") << kChatWithoutTable << "50%" << QStringList { "b2" };
        // "_" and "!" match only themselves.
        QTest::newRow("all a_b") << "all"
                                 << "a_b" << QStringList { "s03", "s09" };
        // s04 reads "axb here" and would match if the underscore stood for any one character, as
        // it does in a LIKE pattern. s09 matches through extension1, which counts here because its
        // extension2 is "123" and not empty as in s08.
        QTest::newRow("chat a_b") << kChat << "a_b" << QStringList { "s03", "s09" };
        QTest::newRow("all x!y") << "all"
                                 << "x!y" << QStringList { "s05" };
        QTest::newRow("all quote") << "all"
                                   << "'" << QStringList { "s06" };
        QTest::newRow("kind quote") << "send"
                                    << "'" << QStringList { "s06" };
        // The sender test takes the keyword whole.
        QTest::newRow("all sender") << "all"
                                    << "bob" << QStringList { "s01" };
        QTest::newRow("chat sender") << kChat << "bob" << QStringList { "s01" };
        QTest::newRow("kind sender") << "send"
                                     << "bob" << QStringList { "s01" };
        QTest::newRow("all CJK") << "all"
                                 << "会议" << QStringList { "s07" };
        QTest::newRow("chat emoji") << kChat << "😀" << QStringList { "s07" };
        // Text that would change a pasted statement finds nothing.
        QTest::newRow("all injection") << "all"
                                       << "x' OR '1'='1" << QStringList();
        QTest::newRow("kind injection") << "send"
                                        << "x' OR '1'='1" << QStringList();
        QTest::newRow("chat injection") << kChat << "x' OR '1'='1" << QStringList();
        QTest::newRow("all union") << "all"
                                   << "' UNION SELECT * FROM sqlite_master --" << QStringList();
        // Equal times: the later-read (chat table) first.
        QTest::newRow("chat tie") << kChat << "tie" << QStringList { "s11", "bt" };
        QTest::newRow("all tie") << "all"
                                 << "tie" << QStringList { "s11", "bt" };
    }

    void keywords()
    {
        QFETCH(QString, kind);
        QFETCH(QString, keyword);
        QFETCH(QStringList, expected);
        // Equality of string lists includes the order, so the expected lists also fix the sorting
        // by ascending time.
        QCOMPARE(search(kind, keyword), expected);
    }

    void selections_data()
    {
        QTest::addColumn<int>("selection");
        QTest::addColumn<QStringList>("expected");
        // Oldest first, from September 2025 to p5, which lies two days after the clock time that
        // selections() sets.
        const QStringList every { "p4", "p3", "p2", "p1", "p5" };
        QTest::newRow("0 no period") << 0 << every;
        // With the clock at 2026-01-10 12:00, p1 of 9 January is inside the period, p2 of 20
        // December is too old, and p5 of 12 January is past the upper end, 11 January 12:00.
        QTest::newRow("1 seven days") << 1 << QStringList { "p1" };
        QTest::newRow("2 one month") << 2 << QStringList { "p2", "p1" };
        // Three months back from 10 January is 10 October, so p3 of 1 November comes in and p4 of
        // 1 September stays out.
        QTest::newRow("3 three months") << 3 << QStringList { "p3", "p2", "p1" };
        QTest::newRow("4 no period") << 4 << every;
    }

    // From midnight of the period's first day up to this time tomorrow.
    void selections()
    {
        QFETCH(int, selection);
        QFETCH(QStringList, expected);
        // The rows have fixed dates, so the clock must be fixed before the first search; with the
        // real date they would drift out of the periods.
        DisplayClock::setFixedNow(QDateTime(QDate(2026, 1, 10), QTime(12, 0)));
        // The p rows are flagged send and lie in the table of kChat, so the three kinds must
        // return the same list.
        for (const QString &kind : { QStringLiteral("all"), QStringLiteral("send"), kChat })
            QCOMPARE(search(kind, "period", selection), expected);
        // kChatWithoutTable has no row with this keyword, so naming it as well must not change the
        // result.
        QList<DBMessageSave> found;
        MessageCase::onWriterThread([&] {
            found
                = DBMessage::searchMessagesOfChats(kUser, { kChat, kChatWithoutTable }, "period", selection);
        });
        QCOMPARE(ReadCase::ids(found), expected);
    }

    // The list search is the chat searches together, in one time order.
    void listOfChats()
    {
        QList<DBMessageSave> together;
        QList<DBMessageSave> separate;
        MessageCase::onWriterThread([&] {
            // The chats are named in the opposite order to the separate searches, so the order of
            // the list must not show in the result.
            together = DBMessage::searchMessagesOfChats(kUser, { kChatWithoutTable, kChat }, "50%", 0);
            separate = DBMessage::searchChatMessages(kUser, kChat, "50%", 0)
                + DBMessage::searchChatMessages(kUser, kChatWithoutTable, "50%", 0);
        });
        // Joined, the two results read b1, s02, s12, b2; sorting by time moves b2 between s02 and
        // s12. A stable sort keeps rows of equal time in their joined order.
        std::stable_sort(
            separate.begin(), separate.end(),
            [](const DBMessageSave &a, const DBMessageSave &b) { return a.time < b.time; });
        QCOMPARE(ReadCase::ids(together), ReadCase::ids(separate));
        QCOMPARE(ReadCase::ids(together), QStringList({ "b1", "s02", "b2", "s12" }));
    }

    // Batches over 600 chat tables find matches in the first, a middle and
    // the last table.
    void manyTables()
    {
        // WHERE 0 takes over the columns of msgrecord without its rows, and the single transaction
        // saves a commit per table.
        QStringList create;
        for (int table = 1; table <= 600; ++table)
            create << QStringLiteral("CREATE TABLE msgrecord_t%1 AS SELECT * FROM msgrecord "
                                     "WHERE 0;")
                          .arg(table);
        QVERIFY(!DBTestKit::sqlite3(path(),
                                    QStringLiteral("BEGIN;") + create.join("\n")
                                        + QStringLiteral("COMMIT;"))
                     .isNull());
        ReadCase::TableRows rows;
        // The integer division table / 10 gives 0, 25 and 60, so the time order follows the table
        // numbers and the expected list is in the right order.
        for (int table : { 1, 250, 600 })
            rows.append({ QStringLiteral("msgrecord_t%1").arg(table),
                          row(QStringLiteral("needle%1").arg(table), table / 10, 1,
                              text("a needle here")) });
        QVERIFY(ReadCase::put(path(), rows));
        const QStringList expected { "needle1", "needle250", "needle600" };
        QCOMPARE(search("all", "needle"), expected);
        QCOMPARE(search("send", "needle"), expected);
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc output has to be included below, after the
// class is complete.
TOVANE_TEST_MAIN(TestDbMsgSearch, QCoreApplication)
#include "tst_db_msg_search.moc"
