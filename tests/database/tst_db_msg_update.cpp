/*
 * Runs DBMessage's update, mark and delete calls against a freshly filled message database and
 * checks exactly which cells changed. Many cases live in one static table that pairs a call with
 * the cells it should alter: the test takes a snapshot, runs the call, takes a second snapshot and
 * compares the sorted differences. Separate tests cover answers on failure, logged errors, marking
 * by period and the start of such a period. Every test gets its own environment from init, and
 * fillChats has to run before a call that expects the shared rows. Tests that fix the clock rely
 * on cleanup to release it.
 */
#include "core/displayclock.h"
#include "log/logfilewriter.h"
#include "messagecase.h"
#include "testmain.h"

#include <QMap>

using MessageCase::kChat;
using MessageCase::kUser;

namespace {

// Only these tables are compared, so a fixture row in another chat's table would go unnoticed
// until that table is listed here. The c2 table is here to show that a call meant for c1 leaves
// another chat alone.
const QStringList kTables { QStringLiteral("msgrecord"), QStringLiteral("msgrecord_c1"),
                            QStringLiteral("msgrecord_c2") };

// Every value of the tables, keyed "table/id/column".
QMap<QString, QString> snapshot(const QString &path)
{
    // The map is flat, with one entry per cell: the readed cell of row r1 in msgrecord_c1 sits
    // under "msgrecord_c1/r1/readed". Two snapshots can then be compared key by key.
    QMap<QString, QString> values;
    for (const QString &table : kTables) {
        // The names are read from the table itself, so a column added to the schema is compared
        // without a change here. Names and cells are paired by position, which relies on the names
        // coming in the order of SELECT *.
        const QStringList columns = MessageCase::query(
            path, QStringLiteral("SELECT group_concat(name, '|') FROM pragma_table_info(?)"),
            { table });
        const QStringList names = columns.value(0).split(QLatin1Char('|'));
        for (const QString &row : MessageCase::query(path, QStringLiteral("SELECT * FROM ")
                                                               + DBSql::quoteIdentifier(table))) {
            // A row arrives as one string with a bar between its cells, and the first cell is
            // taken as the row id. Fixture values must not contain a bar themselves, or the later
            // cells would move under the wrong column names.
            const QStringList cells = row.split(QLatin1Char('|'));
            // The loop runs over the names, and value(i) yields an empty string past the last
            // cell, so each column gets a key even when the row splits into fewer cells.
            for (int i = 0; i < names.size(); ++i)
                values.insert(table + QLatin1Char('/') + cells.value(0) + QLatin1Char('/')
                                  + names.at(i),
                              cells.value(i));
        }
    }
    return values;
}

// What changed: "table/id/column=new value", or "table/id deleted".
QStringList changes(const QMap<QString, QString> &before, const QMap<QString, QString> &after)
{
    QStringList changed;
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        if (!after.contains(it.key())) {
            // A deleted row loses all its keys at once. The section keeps the first two parts, so
            // "msgrecord/r2/readed" becomes "msgrecord/r2 deleted", and the contains check reports
            // it once instead of once per column.
            const QString row = it.key().section(QLatin1Char('/'), 0, 1)
                + QStringLiteral(" deleted");
            if (!changed.contains(row))
                changed << row;
        } else if (after.value(it.key()) != it.value()) {
            changed << it.key() + QLatin1Char('=') + after.value(it.key());
        }
    }
    // The caller sorts its expected list the same way, so the entries of an operation can be
    // written in whatever order reads best.
    changed.sort();
    return changed;
}

// One case of the table below: the name becomes the test row's name, run makes the call, and
// expected lists the differences in the format of changes(). An empty expected list means that the
// call must leave the tables as they were.
struct Operation
{
    const char *name;
    std::function<void()> run;
    QStringList expected;
};

DBMessageSave videoRecord(int type, const QString &messageId)
{
    // One record serves both rewritable types. Type 3 writes typeText7 to extension2 ("800*600"),
    // while type 4 writes typeText4 there ("99"). Both write typeText3 to extension1 and typeText5
    // to extension3, so the different values show which source field was used.
    DBMessageSave record;
    record.unique_jid = kChat;
    record.message_type = type;
    record.messageid = messageId;
    record.typeText3 = QStringLiteral("new.jpg");
    record.typeText7 = QStringLiteral("800*600");
    record.typeText4 = QStringLiteral("99");
    record.typeText5 = QStringLiteral("2");
    return record;
}

const QList<Operation> &operations()
{
    // Built on the first call and kept for the whole run, so references into it stay valid. The
    // sequence ranges include both ends: 1 to 2 burns r1 and r2. Marking 1 to 4 as read skips the
    // burnt r3, whereas setting the status of 2 to 3 does reach it. Rows whose value would not
    // change, such as r3 when the group is marked, must not be listed.
    static const QList<Operation> table {
        { "burnMessage", [] { DBMessage::burnMessage(kUser, kChat, "m1"); },
          { "msgrecord_c1/r1/msgStatus=burn", "msgrecord_c1/r1/readed=3" } },
        { "burnMessageBySequence", [] { DBMessage::burnMessageBySequence(kUser, kChat, "2"); },
          { "msgrecord_c1/r2/msgStatus=burn", "msgrecord_c1/r2/readed=3" } },
        { "burnMessagesBySequence", [] { DBMessage::burnMessagesBySequence(kUser, kChat, 1, 2); },
          { "msgrecord_c1/r1/msgStatus=burn", "msgrecord_c1/r1/readed=3",
            "msgrecord_c1/r2/msgStatus=burn", "msgrecord_c1/r2/readed=3" } },
        { "updateMessageReadedBySequence",
          [] { DBMessage::updateMessageReadedBySequence(kUser, kChat, "1"); },
          { "msgrecord_c1/r1/readed=1" } },
        { "updateMessagesReaded keeps burnt rows",
          [] { DBMessage::updateMessagesReaded(kUser, kChat, 1, 4); },
          { "msgrecord_c1/r1/readed=1", "msgrecord_c1/r2/readed=1", "msgrecord_c1/r4/readed=1" } },
        { "updateMessageStatus", [] { DBMessage::updateMessageStatus(kUser, kChat, "2", "sent"); },
          { "msgrecord_c1/r2/msgStatus=sent" } },
        { "updateMessagesStatus",
          [] { DBMessage::updateMessagesStatus(kUser, kChat, 2, 3, "seen"); },
          { "msgrecord_c1/r2/msgStatus=seen", "msgrecord_c1/r3/msgStatus=seen" } },
        { "updateMessageSendSuccess",
          [] {
              // The stamp is kept whole in ztime and cut to seconds in time, so ".890" appears
              // only in the first. The next case passes text that is no date: ztime still takes it
              // as given, and time becomes empty.
              DBMessage::updateMessageSendSuccess(kUser, kChat, "m1", "11",
                                                  "2021-03-04 05:06:07.890");
          },
          { "msgrecord_c1/r1/msgStatus=receive", "msgrecord_c1/r1/sequenceId=11",
            "msgrecord_c1/r1/time=2021-03-04 05:06:07",
            "msgrecord_c1/r1/ztime=2021-03-04 05:06:07.890" } },
        { "updateMessageSendSuccess unparsable stamp",
          [] { DBMessage::updateMessageSendSuccess(kUser, kChat, "m1", "11", "yesterday"); },
          { "msgrecord_c1/r1/msgStatus=receive", "msgrecord_c1/r1/sequenceId=11",
            "msgrecord_c1/r1/time=", "msgrecord_c1/r1/ztime=yesterday" } },
        { "updateMessageSequenceByMessageId",
          [] { DBMessage::updateMessageSequenceByMessageId(kUser, kChat, "m2", "22"); },
          { "msgrecord_c1/r2/sequenceId=22" } },
        { "updateMessageContent",
          [] { DBMessage::updateMessageContent(kUser, kChat, "m1", "edited"); },
          { "msgrecord_c1/r1/content=edited" } },
        { "recallMessageBySequence",
          [] { DBMessage::recallMessageBySequence(kUser, kChat, 1, "recalled", "original"); },
          { "msgrecord_c1/r1/content=recalled", "msgrecord_c1/r1/message_type=41",
            "msgrecord_c1/r1/msgStatus=recall", "msgrecord_c1/r1/true_content=original" } },
        { "recallMessageBySequenceTrue",
          [] { DBMessage::recallMessageBySequenceTrue(kUser, kChat, 2); },
          { "msgrecord_c1/r2/extension1=", "msgrecord_c1/r2/true_content=" } },
        { "updateMucMessageAtReadCount",
          [] { DBMessage::updateMucMessageAtReadCount(kUser, kChat, 1, 7); },
          { "msgrecord_c1/r1/extension2=7" } },
        { "updateServiceDataJsonString",
          [] { DBMessage::updateServiceDataJsonString(kUser, kChat, 2, "{\"a\":1}"); },
          { "msgrecord_c1/r2/extension3={\"a\":1}" } },
        { "updateValidateMessageStatus",
          [] {
              // A failing QVERIFY returns from the lambda only. The failure is recorded, but the
              // test that called run() carries on and still compares the snapshots.
              QVERIFY(DBMessage::updateValidateMessageStatus(kUser, kChat, 1, "agreed", "auditor"));
          },
          { "msgrecord_c1/r1/extension1=agreed", "msgrecord_c1/r1/extension3=auditor" } },
        { "updateAddFriendMessageStatus",
          [] { QVERIFY(DBMessage::updateAddFriendMessageStatus(kUser, kChat, "req4", "added")); },
          { "msgrecord_c1/r4/extension1=added" } },
        { "updateAuthApplyMsgStatus",
          [] { QVERIFY(DBMessage::updateAuthApplyMsgStatus(kChat, "req4", "applied")); },
          { "msgrecord_c1/r4/extension1=applied" } },
        { "updateISrvApplyStatus",
          [] { QVERIFY(DBMessage::updateISrvApplyStatus(kChat, "rq4", "done")); },
          { "msgrecord_c1/r4/msgStatus=done" } },
        { "updataVideoMessage picture", [] { DBMessage::updataVideoMessage(videoRecord(3, "m2")); },
          { "msgrecord_c1/r2/extension1=new.jpg", "msgrecord_c1/r2/extension2=800*600",
            "msgrecord_c1/r2/extension3=2" } },
        { "updataVideoMessage file", [] { DBMessage::updataVideoMessage(videoRecord(4, "m4")); },
          { "msgrecord_c1/r4/extension1=new.jpg", "msgrecord_c1/r4/extension2=99",
            "msgrecord_c1/r4/extension3=2" } },
        { "updataVideoMessage other type",
          [] { DBMessage::updataVideoMessage(videoRecord(2, "m2")); }, {} },
        { "file transmitted",
          [] {
              // With the fifth argument true only the path is written, to extension1, and
              // extension3 keeps its value. The next case shows that an empty path then leaves
              // nothing to write, even with the third and sixth arguments set.
              QVERIFY(DBMessage::updateFileMsgRecevieStatus(kChat, "m4", false, "/f.pdf", true,
                                                            false));
          },
          { "msgrecord_c1/r4/extension1=/f.pdf" } },
        { "file transmitted without path",
          [] { DBMessage::updateFileMsgRecevieStatus(kChat, "m4", true, "", true, true); }, {} },
        { "file received",
          [] {
              // With the fifth argument false a state goes to extension3: 4 here, where the third
              // argument is true and the sixth false. The empty path leaves extension1 as it was.
              QVERIFY(DBMessage::updateFileMsgRecevieStatus(kChat, "m4", true, "", false, false));
          },
          { "msgrecord_c1/r4/extension3=4" } },
        { "file received and cancelled",
          [] {
              // The sixth argument outweighs the third: the same call with it set stores 0 instead
              // of 4.
              QVERIFY(DBMessage::updateFileMsgRecevieStatus(kChat, "m4", true, "", false, true));
          },
          { "msgrecord_c1/r4/extension3=0" } },
        { "file neither, with path",
          [] {
              // Both columns change in one call, because the path is not empty and the fifth
              // argument is false. With the third and sixth arguments false too, the state stored
              // is 6.
              QVERIFY(DBMessage::updateFileMsgRecevieStatus(kChat, "m4", false, "/p", false,
                                                            false));
          },
          { "msgrecord_c1/r4/extension1=/p", "msgrecord_c1/r4/extension3=6" } },
        { "updateCloudFileMessageStatus",
          [] { DBMessage::updateCloudFileMessageStatus("notice", kUser, kChat, 1); },
          { "msgrecord/r1/atlist=notice", "msgrecord_c1/r1/atlist=notice" } },
        { "delMessageByFrdAndId",
          [] { DBMessage::delMessageByFrdAndId(kUser, kChat, { "r1", "r4" }); },
          { "msgrecord/r1/readed=3", "msgrecord_c1/r1/readed=3", "msgrecord_c1/r4/readed=3" } },
        { "delMessageByGroup", [] { QVERIFY(DBMessage::delMessageByGroup(kUser, { kChat })); },
          { "msgrecord/r1/readed=3", "msgrecord/r2/readed=3", "msgrecord_c1/r1/readed=3",
            "msgrecord_c1/r2/readed=3", "msgrecord_c1/r4/readed=3" } },
        { "deleteLocalMessageByDbIds",
          [] { DBMessage::deleteLocalMessageByDbIds(kUser, kChat, { "r2" }); },
          { "msgrecord/r2 deleted", "msgrecord_c1/r2 deleted" } },
        { "deleteLocalMessages", [] { DBMessage::deleteLocalMessages(kUser, kChat, 1, 2); },
          { "msgrecord/r1 deleted", "msgrecord/r2 deleted", "msgrecord_c1/r1 deleted",
            "msgrecord_c1/r2 deleted" } },
        { "deleteLocalMessages start above end",
          [] { DBMessage::deleteLocalMessages(kUser, kChat, 2, 1); }, {} },
    };
    return table;
}

} // namespace

class TestDbMsgUpdate : public QObject
{
    Q_OBJECT

private:
    // Holds the database of the running test function. It is set in init and released in cleanup,
    // and path() dereferences it, so path() may be called only between the two.
    std::unique_ptr<DBTestKit::Environment> m_env;

    QString path() const { return MessageCase::messagePath(*m_env); }

    // Chat c1 with four rows (r3 burnt), chat c2 with a row of the same id,
    // and msgrecord with two pair-form rows of c1 and one of c2.
    void fillChats()
    {
        // r2 gets a true_content and a typeText3 so that recallMessageBySequenceTrue has something
        // to clear. If they were empty before the call, clearing them would leave no difference to
        // check.
        DBMessageSave r2 = MessageCase::message(kChat, "r2", "m2", "2");
        r2.message_type = 3;
        r2.true_content = QStringLiteral("secret");
        r2.typeText3 = QStringLiteral("pic.jpg");
        DBMessageSave r3 = MessageCase::message(kChat, "r3", "m3", "3");
        // A row that is already at 3 shows which calls skip such rows, and it adds one to every
        // later count of rows with readed = 3.
        r3.readed = 3;
        DBMessageSave r4 = MessageCase::message(kChat, "r4", "m4", "4");
        r4.message_type = 4;
        // The two request ids differ on purpose: the friend and authorisation updates find r4 by
        // "req4", while updateISrvApplyStatus finds it by "rq4". Mixing up the two columns would
        // match no row.
        r4.typeText4 = QStringLiteral("req4");
        r4.typeText6 = QStringLiteral("rq4");
        // saveMessage creates the chat tables and fills only those, so the rows of msgrecord have
        // to be inserted by hand below. The c2 row repeats the id, message id and sequence of r1,
        // which exposes a call that picks the wrong chat's table.
        DBMessage::saveMessage({ MessageCase::message(kChat, "r1", "m1", "1"), r2, r3, r4,
                                 MessageCase::message("c2", "r1", "m1", "1") });
        // The base table holds rows of several chats and tells them apart by the pair id of user
        // and chat. x1 has the same sequence as r1, so an update by sequence that ignored the chat
        // would show up as a changed x1.
        for (const QStringList &row : { QStringList { "r1", kChat, "1" },
                                        QStringList { "r2", kChat, "2" },
                                        QStringList { "x1", "c2", "1" } })
            QVERIFY(MessageCase::execute(
                path(),
                QStringLiteral("INSERT INTO msgrecord (id, unique_jid, sequenceId, readed, "
                               "messageid, time, atlist) VALUES (?, ?, ?, 0, ?, ?, '')"),
                { row.at(0), MessageCase::pairId(kUser, row.at(1)), row.at(2),
                  QStringLiteral("m") + row.at(2), QStringLiteral("2026-01-05 09:00:00") }));
    }

private slots:
    void init()
    {
        DisplayClock::useSystemTime();
        // If the environment cannot be opened, the check below fails and Qt Test skips the test
        // function, so no test runs with a null m_env.
        m_env = MessageCase::open(MessageCase::caseDir());
        QVERIFY(m_env);
    }

    void cleanup()
    {
        // Qt Test calls this after a failed test as well. A failed check leaves the test function
        // early, so putting the clock back here keeps a fixed time from reaching the next test.
        m_env.reset();
        DisplayClock::useSystemTime();
    }

    // Marking a group's chats answers false once a chat could be marked in
    // neither of its tables; a chat found in one of them is marked.
    void groupMarksAnswerTheirFailure_data()
    {
        QTest::addColumn<QStringList>("chats");
        QTest::addColumn<bool>("dropBase");
        QTest::addColumn<bool>("marked");
        // The count covers every row of c1 with readed = 3, including r3, which the fixture stores
        // that way. A marked chat therefore gives 4 and an untouched one gives 1.
        QTest::addColumn<QString>("deletedInC1");
        QTest::newRow("both tables") << QStringList { kChat } << false << true << "4";
        // This chat has neither a table nor a base row, yet the answer is true: the statement on
        // msgrecord ran, even though it matched nothing.
        QTest::newRow("base table only") << QStringList { "nochat" } << false << true << "1";
        QTest::newRow("chat table only") << QStringList { kChat } << true << true << "4";
        // The first chat is still marked in its own table, hence 4, while the second has no table
        // left to mark and turns the answer to false. One chat's failure does not undo the marks
        // of another.
        QTest::newRow("neither table") << QStringList { kChat, "nochat" } << true << false << "4";
    }

    void groupMarksAnswerTheirFailure()
    {
        QFETCH(QStringList, chats);
        QFETCH(bool, dropBase);
        QFETCH(bool, marked);
        QFETCH(QString, deletedInC1);
        fillChats();
        if (dropBase)
            QVERIFY(MessageCase::execute(path(), QStringLiteral("DROP TABLE msgrecord")));
        QCOMPARE(DBMessage::delMessageByGroup(kUser, chats), marked);
        QCOMPARE(MessageCase::query(path(), "SELECT count(*) FROM msgrecord_c1 WHERE readed = 3"),
                 QStringList { deletedInC1 });
    }

    // Each operation changes the columns it names in the tables it names,
    // and nothing else.
    void operationChangesOnlyItsColumns_data()
    {
        QTest::addColumn<int>("index");
        // The data row carries only the position in the table, so the function object never has to
        // pass through a test column.
        for (int i = 0; i < operations().size(); ++i)
            QTest::newRow(operations().at(i).name) << i;
    }

    void operationChangesOnlyItsColumns()
    {
        QFETCH(int, index);
        fillChats();
        const Operation &operation = operations().at(index);
        // Taken after fillChats, so the fixture's own inserts do not count as changes.
        const QMap<QString, QString> before = snapshot(path());
        // Two empty snapshots would show no difference, and the cases that expect no change would
        // pass without having read anything.
        QVERIFY(!before.isEmpty());
        operation.run();
        QStringList expected = operation.expected;
        expected.sort();
        QCOMPARE(changes(before, snapshot(path())), expected);
    }

    // A type without these columns runs nothing at all.
    void videoRewriteOfOtherTypeRunsNothing()
    {
        fillChats();
        // The trace starts after the fixture is stored, so its statements are not recorded.
        // Comparing snapshots would miss an update that matches no row or writes equal values; the
        // trace shows that no statement was sent.
        DBTestKit::StatementTrace trace(DBMsgRecord::getThreadDB());
        DBMessage::updataVideoMessage(videoRecord(2, "m2"));
        QCOMPARE(trace.statements(), QStringList());
    }

    // The two read updates report a failing statement.
    void readUpdatesLogFailures()
    {
        fillChats();
        // The trigger aborts an update as soon as it reaches a row of msgrecord_c1. Both calls
        // below match at least one row, which they need to do: a row trigger does not fire for an
        // update that matches nothing.
        QVERIFY(MessageCase::execute(path(),
                                     QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON "
                                                    "msgrecord_c1 BEGIN SELECT RAISE(ABORT, "
                                                    "'refused'); END")));
        const QList<LogFileText::Entry> entries = DBTestKit::LogCapture::captureEntries([] {
            DBMessage::updateMessageReadedBySequence(kUser, kChat, "1");
            DBMessage::updateMessagesReaded(kUser, kChat, 1, 4);
        });
        // The range call covers several rows but is one statement, which ends at the first refused
        // row, so it adds one entry and not one per row.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).level, LogFileWriter::levelName(5));
        QCOMPARE(entries.at(0).message,
                 QStringLiteral("DBMessage::updateMessageReadedBySequence(),ERROR:"
                                "更新消息为已读失败2.strSequence=1"));
        QCOMPARE(entries.at(1).level, LogFileWriter::levelName(5));
        QCOMPARE(entries.at(1).message, QStringLiteral("DBMessage::updateMessagesReaded(),ERROR:"
                                                       "更新消息为已读失败22.nEndSequence=4"));
        // Only the file name and the colon are compared, so the line number can shift freely, but
        // moving the function to another source file means changing this check.
        QVERIFY(entries.at(1).location.contains(QLatin1String("dbmessage_updates.cpp:")));
    }

    // Marking a chat's messages for a period, both tables alike; now is
    // 2026-03-31 15:00, so tomorrow ends 2026-04-01 15:00:00.
    void delMessageByFriendMarksPeriod_data()
    {
        QTest::addColumn<int>("selection");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("marked");
        QTest::newRow("0 whole chat") << 0 << "" << "" << "t1 t2 t3 t4 t5 t6 t7 t8 t9";
        // The start is midnight seven days back, 2026-03-24 00:00. That takes in t6 (24 March,
        // 08:00) and leaves out t5 (23 March, 23:00). t7 is before the end on 1 April at 15:00,
        // and t8 at 16:00 is past it.
        QTest::newRow("1 seven days") << 1 << "" << "" << "t6 t7";
        QTest::newRow("2 one month") << 2 << "" << "" << "t4 t5 t6 t7";
        QTest::newRow("3 three months") << 3 << "" << "" << "t2 t3 t4 t5 t6 t7";
        // Both limits belong to the period: t4 has exactly the start time and t6 exactly the end
        // time, and both are marked.
        QTest::newRow("4 given times") << 4 << "2026-02-28 08:00:00" << "2026-03-24 08:00:00"
                                       << "t4 t5 t6";
        // Empty limits are used as they are, so the period runs from empty to empty and holds only
        // t9, the row without a time.
        QTest::newRow("4 without times") << 4 << "" << "" << "t9";
        QTest::newRow("5 unknown") << 5 << "" << "" << "";
        QTest::newRow("-1 unknown") << -1 << "" << "" << "";
        // The limits would take in every dated row, but an unknown selection is refused before
        // they matter.
        QTest::newRow("99 unknown") << 99 << "2000-01-01 00:00:00" << "2100-01-01 00:00:00"
                                    << "";
    }

    void delMessageByFriendMarksPeriod()
    {
        QFETCH(int, selection);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, marked);
        DisplayClock::setFixedNow(QDateTime(QDate(2026, 3, 31), QTime(15, 0)));
        // The times come in pairs around each limit, one just outside and one just inside, and
        // their positions give the ids t1 to t9. Ids stay at one digit because the results are
        // ordered as text, where t10 would come before t2.
        const QStringList times { "2025-12-30 23:00:00", "2025-12-31 08:00:00",
                                  "2026-02-27 23:00:00", "2026-02-28 08:00:00",
                                  "2026-03-23 23:00:00", "2026-03-24 08:00:00",
                                  "2026-04-01 14:00:00", "2026-04-01 16:00:00", "" };
        QList<DBMessageSave> rows;
        for (int i = 0; i < times.size(); ++i) {
            const QString id = QStringLiteral("t%1").arg(i + 1);
            DBMessageSave row = MessageCase::message("f1", id, id);
            row.time = times.at(i);
            rows << row;
            QVERIFY(MessageCase::execute(
                path(),
                QStringLiteral("INSERT INTO msgrecord (id, unique_jid, time, readed) VALUES "
                               "(?, ?, ?, 0)"),
                { QStringLiteral("b") + id, MessageCase::pairId(kUser, "f1"), times.at(i) }));
        }
        // Another chat at the same times is never touched.
        QVERIFY(MessageCase::execute(path(),
                                     QStringLiteral("INSERT INTO msgrecord (id, unique_jid, time, "
                                                    "readed) VALUES ('o1', ?, ?, 0)"),
                                     { MessageCase::pairId(kUser, "f2"), times.at(5) }));
        DBMessage::saveMessage(rows);

        bool result = false;
        const QList<LogFileText::Entry> entries = DBTestKit::LogCapture::captureEntries([&] {
            result = DBMessage::delMessageByFriend(kUser, "f1", selection, start, end);
        });
        // Selections 0 to 4 succeed without a log entry. Any other number answers false, marks
        // nothing and logs one error that ends with the number, for example "m_selection=99".
        const bool known = selection >= 0 && selection <= 4;
        QCOMPARE(result, known);
        QCOMPARE(entries.size(), known ? 0 : 1);
        if (!known) {
            QCOMPARE(entries.first().level, LogFileWriter::levelName(5));
            QVERIFY(entries.first().message.startsWith(
                QLatin1String("DBMessage::delMessageByFriend()")));
            QVERIFY(entries.first().message.endsWith(QStringLiteral("m_selection=")
                                                     + QString::number(selection)));
        }
        const QStringList chatMarked = MessageCase::query(
            path(), QStringLiteral("SELECT id FROM msgrecord_f1 WHERE readed = 3 ORDER BY id"));
        QCOMPARE(chatMarked.join(QLatin1Char(' ')), marked);
        // Base ids carry a leading b, as in "bt4". Cutting it off gives the same text as the chat
        // table, so one expected string serves both tables.
        QStringList baseMarked = MessageCase::query(
            path(), QStringLiteral("SELECT substr(id, 2) FROM msgrecord WHERE readed = 3 "
                                   "ORDER BY id"));
        QCOMPARE(baseMarked.join(QLatin1Char(' ')), marked);
    }

    void startTimeBySelection_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("selection");
        QTest::addColumn<QString>("start");
        const QDateTime march31(QDate(2026, 3, 31), QTime(15, 30, 12, 345));
        // The time of day is dropped: 15:30:12.345 on the 31st, less seven days, becomes midnight
        // on the 24th, written with three digits of milliseconds.
        QTest::newRow("seven days") << march31 << 1 << "2026-03-24 00:00:00.000";
        // February has no 31st day, so the date falls back to the last day of the month: the 28th
        // in 2026, and the 29th in the leap year cases below.
        QTest::newRow("one month, clamped") << march31 << 2 << "2026-02-28 00:00:00.000";
        QTest::newRow("three months") << march31 << 3 << "2025-12-31 00:00:00.000";
        QTest::newRow("leap year") << QDateTime(QDate(2024, 3, 31), QTime(1, 0)) << 2
                                   << "2024-02-29 00:00:00.000";
        QTest::newRow("leap year, three months")
            << QDateTime(QDate(2024, 5, 31), QTime(23, 59)) << 3 << "2024-02-29 00:00:00.000";
        QTest::newRow("year back") << QDateTime(QDate(2026, 1, 3), QTime(8, 0)) << 1
                                   << "2025-12-27 00:00:00.000";
        // Selections 0 and 4 are valid for marking but have no computed start, since one takes the
        // whole chat and the other uses the caller's times. They give an empty string, just as the
        // unknown -1 does.
        QTest::newRow("0") << march31 << 0 << "";
        QTest::newRow("4") << march31 << 4 << "";
        QTest::newRow("-1") << march31 << -1 << "";
    }

    void startTimeBySelection()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, selection);
        QFETCH(QString, start);
        DisplayClock::setFixedNow(now);
        QCOMPARE(DBMessage::getStartTimeBySelection(selection), start);
    }

    // A chat without a table still has its base rows handled.
    void chatWithoutTableStillMarksBaseRows()
    {
        fillChats();
        // The row's sequence 5 lies inside the range 1 to 9 deleted below. No message is saved for
        // this chat, so it has no table of its own, and that must not stop the delete in
        // msgrecord.
        QVERIFY(MessageCase::execute(path(), QStringLiteral("INSERT INTO msgrecord (id, "
                                                            "unique_jid, sequenceId) VALUES "
                                                            "('n1', ?, 5)"),
                                     { MessageCase::pairId(kUser, "none") }));
        DBMessage::deleteLocalMessages(kUser, "none", 1, 9);
        QCOMPARE(MessageCase::query(path(), QStringLiteral("SELECT count(*) FROM msgrecord WHERE "
                                                           "id = 'n1'")),
                 QStringList { "0" });
    }
};

// The tests need an event-capable application object but no GUI, hence QCoreApplication. The moc
// include stays below the class because the code in it needs the full class definition.
TOVANE_TEST_MAIN(TestDbMsgUpdate, QCoreApplication)
#include "tst_db_msg_update.moc"
