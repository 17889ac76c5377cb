/*
 * Tests the DBMessage lookups by time, day and sequence over the two places where a chat's
 * messages can lie: its own table and the shared msgrecord. fillCalendarChats lays out a chat with
 * rows in both, one with an empty table and one with no table. calendarCalls pairs a call with its
 * expected answer as text, and readers runs that list entry by entry. The remaining tests pass
 * texts that are not numbers as a sequence, and hostile texts as chat id, ztime, day and month.
 */
#include "readcase.h"
#include "testmain.h"

using ReadCase::answer;
using ReadCase::kChat;
using ReadCase::kNoTable;
using ReadCase::kUser;

namespace {

// This chat has a table without rows, and its single message lies in msgrecord. That differs from
// kNoTable, which has no table at all, and some readers answer differently for the two.
const QString kEmpty = QStringLiteral("e1");

// A row at "<day> 09:00:00" (or `clock`), ztime the time with milliseconds.
QVariantMap on(const QString &id, const QString &day, const QVariant &sequence,
               const QVariantMap &extra = {}, const QString &clock = QStringLiteral("09:00:00"))
{
    // The second passed to row() does not matter, because time and ztime are overwritten below.
    QVariantMap columns = ReadCase::row(id, 0, sequence, extra);
    const QString time = day + QLatin1Char(' ') + clock;
    columns.insert("time", time);
    // A ztime given in `extra` wins even when it is empty, which is how k4 comes to have a time
    // but no ztime.
    if (!extra.contains("ztime"))
        columns.insert("ztime", time + QStringLiteral(".000"));
    return columns;
}

// Lays out the cases the expected answers depend on: k2 is deleted, k3 has no sequence, k4 no
// ztime, and k5 is the row that type 2 finds. m1 shares its day with k1 and k2 but lies in
// msgrecord. The chain stops at the first step that fails, and init then stops the test.
bool fillCalendarChats(const QString &path)
{
    return ReadCase::makeChatTable(kChat) && ReadCase::makeChatTable(kEmpty)
        && ReadCase::put(
               path, ReadCase::chatTable(kChat),
               { on("k1", "2026-01-05", 1),
                 on("k2", "2026-01-05", 2, { { "readed", 3 } }, "10:00:00"),
                 on("k3", "2026-01-07", QVariant()), on("k4", "2026-01-08", 4, { { "ztime", "" } }),
                 on("k5", "2026-01-09", 5, { { "message_type", 0 }, { "extension1", "f" } }),
                 on("k6", "2026-02-01", 6) })
        && ReadCase::putBase(path, kChat,
                             { on("m0", "2025-12-31", 0),
                               on("m1", "2026-01-05", 10, {}, "11:00:00"),
                               on("m2", "2026-01-20", 11) })
        && ReadCase::putBase(
               path, kNoTable,
               { on("z1", "2026-01-03", 3), on("z2", "2026-01-04", 4, { { "readed", 3 } }) })
        && ReadCase::putBase(path, kEmpty, { on("y1", "2026-01-02", 1) });
}

QString ztimeOf(const QString &day)
{
    // Matches the default clock of on(), so the result equals the stored ztime of such a row
    // exactly and can test whether an anchor is itself included.
    return day + QStringLiteral(" 09:00:00.000");
}

const QList<ReadCase::Call> &calendarCalls()
{
    // An entry holds a name, a call and the expected text, with lists joined by commas and "" for
    // no answer. The lambdas run later, once init has filled the chats. Readers differ on an empty
    // chat table: for kEmpty the last record is "", although y1 lies in msgrecord, while the last
    // ztime does find y1's. With no table at all, both look in msgrecord.
    static const QList<ReadCase::Call> table {
        // k4 has no ztime; k6 is the latest.
        { "last record", [] { return answer(DBMessage::getLastMessageRecord(kUser, kChat)); },
          "k6" },
        { "last record, empty chat table",
          [] { return answer(DBMessage::getLastMessageRecord(kUser, kEmpty)); }, "" },
        { "last record, no table",
          [] { return answer(DBMessage::getLastMessageRecord(kUser, kNoTable)); }, "z1" },
        { "before sequence",
          [] { return answer(DBMessage::getPreviousMessageRecordBySequence(kUser, kChat, "6")); },
          "k5" },
        // k4 has no ztime, k3 no sequence, k2 is deleted.
        { "before sequence skips",
          [] { return answer(DBMessage::getPreviousMessageRecordBySequence(kUser, kChat, "5")); },
          "k1" },
        { "before sequence, from msgrecord",
          [] { return answer(DBMessage::getPreviousMessageRecordBySequence(kUser, kChat, "1")); },
          "m0" },
        { "before sequence, no table",
          [] {
              // z2 has the sequence 4 itself and is left out, so the answer is z1 with 3, read
              // from msgrecord.
              return answer(DBMessage::getPreviousMessageRecordBySequence(kUser, kNoTable, "4"));
          },
          "z1" },
        { "before sequence, not a number",
          [] {
              // A text that only starts with a number is refused as a whole: reading it as 7 would
              // have found k6, whose sequence is 6.
              return answer(
                  DBMessage::getPreviousMessageRecordBySequence(kUser, kChat, "7 OR 1=1"));
          },
          "" },
        { "before ztime",
          [] {
              // k3 has this very ztime and is excluded, and k2 is deleted, which leaves k1. m1 in
              // msgrecord is later than k1 and still before the anchor, but the chat table's
              // answer comes first.
              return answer(
                  DBMessage::getPreviousMessageRecordByZtime(kUser, kChat, ztimeOf("2026-01-07")));
          },
          "k1" },
        { "before ztime, from msgrecord",
          [] {
              // The anchor is z2's own ztime, so only z1 lies before it.
              return answer(DBMessage::getPreviousMessageRecordByZtime(kUser, kNoTable,
                                                                       ztimeOf("2026-01-04")));
          },
          "z1" },
        { "next ztime",
          [] { return DBMessage::getNextMessageZtime(kUser, kChat, ztimeOf("2026-01-09")); },
          ztimeOf("2026-02-01") },
        { "next ztime after the latest",
          [] { return DBMessage::getNextMessageZtime(kUser, kChat, ztimeOf("2026-02-01")); }, "" },
        { "next ztime, no table",
          [] { return DBMessage::getNextMessageZtime(kUser, kNoTable, ztimeOf("2026-01-01")); },
          ztimeOf("2026-01-03") },
        { "last ztime", [] { return DBMessage::getLastMessageZtime(kUser, kChat); },
          ztimeOf("2026-02-01") },
        { "last ztime, empty chat table",
          [] { return DBMessage::getLastMessageZtime(kUser, kEmpty); }, ztimeOf("2026-01-02") },
        // msgrecord's m1 although the chat table's k1 is earlier that day.
        { "first of day prefers msgrecord",
          [] { return answer(DBMessage::getFirstMessageOfDay(kUser, kChat, "2026-01-05")); },
          "m1" },
        { "first of day, chat table",
          [] { return answer(DBMessage::getFirstMessageOfDay(kUser, kChat, "2026-01-07")); },
          "k3" },
        { "first of day, deleted",
          [] { return answer(DBMessage::getFirstMessageOfDay(kUser, kNoTable, "2026-01-04")); },
          "z2" },
        { "first of day, none",
          [] { return answer(DBMessage::getFirstMessageOfDay(kUser, kChat, "2026-03-01")); }, "" },
        // A day in both tables twice, the chat table's first.
        { "days of month",
          [] { return answer(DBMessage::getMessageDaysOfMonth(kUser, kChat, "2026-01", 0)); },
          "2026-01-05,2026-01-07,2026-01-08,2026-01-09,2026-01-05,2026-01-20" },
        { "days of month, type 1",
          [] { return answer(DBMessage::getMessageDaysOfMonth(kUser, kChat, "2026-01", 1)); },
          "2026-01-05,2026-01-07,2026-01-08,2026-01-05,2026-01-20" },
        { "days of month, type 2",
          [] { return answer(DBMessage::getMessageDaysOfMonth(kUser, kChat, "2026-01", 2)); },
          "2026-01-09" },
        { "days of month, only the chat table",
          [] { return answer(DBMessage::getMessageDaysOfMonth(kUser, kChat, "2026-02", 0)); },
          "2026-02-01" },
        { "days of month, no table",
          [] { return answer(DBMessage::getMessageDaysOfMonth(kUser, kNoTable, "2026-01", 0)); },
          "2026-01-03,2026-01-04" },
        // Deleted k2 is in, k3 without a sequence is not.
        { "sequences", [] { return answer(DBMessage::getSequencesBetween(kUser, kChat, 1, 6)); },
          "1,2,4,5,6" },
        { "sequences, first above last",
          [] { return answer(DBMessage::getSequencesBetween(kUser, kChat, 6, 1)); }, "" },
        // The chat table hides msgrecord's rows of the chat.
        { "sequences, chat table hides msgrecord",
          [] { return answer(DBMessage::getSequencesBetween(kUser, kChat, 10, 11)); }, "" },
        { "sequences, no table",
          [] { return answer(DBMessage::getSequencesBetween(kUser, kNoTable, 3, 4)); }, "3,4" },
    };
    // The list is static, so the reference stays valid and both readers_data and readers see the
    // same entries.
    return table;
}

} // namespace

class TestDbMsgCalendar : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;

    // Asks the current environment each time, so it may only be called between init and cleanup.
    QString path() const { return MessageCase::messagePath(*m_env); }

private slots:
    void init()
    {
        m_env = MessageCase::open(MessageCase::caseDir());
        // path() dereferences the pointer, so a failed open has to stop here.
        QVERIFY(m_env);
        QVERIFY(fillCalendarChats(path()));
    }

    void cleanup() { m_env.reset(); }

    // Must be given the same list as readers, since the rows made here stand for its entries.
    void readers_data() { ReadCase::addCalls(calendarCalls()); }

    void readers() { READCASE_COMPARE_CALL(calendarCalls()); }

    // A sequence text that is not a number runs no statement.
    void textSequenceRunsNothing()
    {
        // Starts after init has filled the chats, so only statements from the calls below are
        // recorded.
        DBTestKit::StatementTrace trace(DBMsgRecord::getDB());
        // The added texts are close to numbers: empty, a fraction and a hexadecimal form. None of
        // them counts as a sequence.
        const QStringList texts = ReadCase::hostileTexts() << ""
                                                           << "1.5"
                                                           << "0x10";
        for (const QString &text : texts)
            QCOMPARE(DBMessage::getPreviousMessageRecordBySequence(kUser, kChat, text).id,
                     QString());
        // One check after the loop covers all the texts, as a statement run for any of them would
        // still be in the trace.
        QCOMPARE(trace.statements(), QStringList());
    }

    void hostileValues_data() { ReadCase::addHostileValues(); }

    // As chat id, ztime, day and month a value only ever compares.
    void hostileValues()
    {
        QFETCH(QString, value);
        // The value becomes a chat id with a table of its own. h1 with sequence 1 goes into that
        // table and h0 with sequence 0 into msgrecord, so the answers below show which place was
        // read.
        QVERIFY(ReadCase::makeChatTable(value));
        QVERIFY(ReadCase::put(path(), ReadCase::chatTable(value), { on("h1", "2026-01-05", 1) }));
        QVERIFY(ReadCase::putBase(path(), value, { on("h0", "2026-01-04", 0) }));
        // Taken once the chat's table exists. A value that ran as SQL and created or dropped
        // something would make the last comparison fail.
        const QString before = ReadCase::schema(path());
        QCOMPARE(DBMessage::getLastMessageRecord(kUser, value).id, QStringLiteral("h1"));
        // h1 has the sequence 1 itself and does not count as before it, so the search goes on to
        // msgrecord and finds h0.
        QCOMPARE(DBMessage::getPreviousMessageRecordBySequence(kUser, value, "1").id,
                 QStringLiteral("h0"));
        // As a ztime the value compares as text.
        const QString earlier = ztimeOf("2026-01-05") < value
            ? QStringLiteral("h1")
            : (ztimeOf("2026-01-04") < value ? QStringLiteral("h0") : QString());
        // The expected id follows from text order: a value starting with a letter sorts after
        // "2026", so h1 is the nearest before it, while one starting with a quote sorts before
        // both rows and finds nothing.
        QCOMPARE(DBMessage::getPreviousMessageRecordByZtime(kUser, value, value).id, earlier);
        QCOMPARE(DBMessage::getNextMessageZtime(kUser, value, ztimeOf("2026-01-04")),
                 ztimeOf("2026-01-05"));
        // The chat table has no row on that day, so the answer comes from msgrecord.
        QCOMPARE(DBMessage::getFirstMessageOfDay(kUser, value, "2026-01-04").id,
                 QStringLiteral("h0"));
        // Here the value is the day, asked of the filled chat, where it must match no row.
        QCOMPARE(DBMessage::getFirstMessageOfDay(kUser, kChat, value).id, QString());
        // The later day stands first because the chat table's days precede those of msgrecord; the
        // list as a whole is not sorted.
        QCOMPARE(DBMessage::getMessageDaysOfMonth(kUser, value, "2026-01", 0),
                 QStringList({ "2026-01-05", "2026-01-04" }));
        QCOMPARE(DBMessage::getMessageDaysOfMonth(kUser, kChat, value, 0), QStringList());
        // The range covers h0's 0 as well, yet only h1's 1 comes back: where a chat table exists,
        // msgrecord is not asked for sequences.
        QCOMPARE(DBMessage::getSequencesBetween(kUser, value, 0, 9), QStringList({ "1" }));
        QCOMPARE(ReadCase::schema(path()), before);
    }
};

TOVANE_TEST_MAIN(TestDbMsgCalendar, QCoreApplication)
#include "tst_db_msg_calendar.moc"
