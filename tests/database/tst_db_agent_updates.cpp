/*
 * Runs the update functions of DBAgentMessage against a chat of six known messages and checks what
 * each changes and what it leaves alone. The cases form a table: each holds a function to run, its
 * expected result, the columns to read and the expected value of all six rows, so a change to a
 * neighbouring row fails as well. init() refills the chat before every case, which keeps the cases
 * independent. A separate test covers a chat that has rows only in the shared table.
 */
#include "agentcase.h"
#include "log/logfilewriter.h"
#include "testmain.h"

#include <functional>

namespace {

const QString kUpdatedChat = QStringLiteral("c-1");

// Sequences 1 to 6 of kUpdatedChat; 3 is deleted locally (readed 3).
void fillChat()
{
    QList<DBMessageSave> records;
    for (int sequence = 1; sequence <= 6; ++sequence) {
        DBMessageSave record
            = AgentCase::message(kUpdatedChat, QStringLiteral("r%1").arg(sequence),
                                 QStringLiteral("m%1").arg(sequence), QString::number(sequence));
        // The start values differ from everything the cases write, so a changed column stands out.
        // typeText13 and typeText5 are read back as extension1 and extension3, which is why
        // untouched rows show e1 and e3.
        record.true_content = QStringLiteral("true%1").arg(sequence);
        record.typeText13 = QStringLiteral("e1");
        record.typeText5 = QStringLiteral("e3");
        record.msgStatus = QStringLiteral("new");
        record.readed = sequence == 3 ? 3 : 0;
        records << record;
    }
    DBAgentMessage::saveMessage(AgentCase::kUser, records);
}

// Details aimed at the second message. Both sources for extension2 are filled: type 3 is expected
// to take typeText7 and type 4 typeText4, so the wrong choice shows in the text itself.
DBMessageSave fileDetails(int type)
{
    DBMessageSave record;
    record.unique_jid = kUpdatedChat;
    record.messageid = QStringLiteral("m2");
    record.message_type = type;
    record.typeText3 = QStringLiteral("x1");
    record.typeText4 = QStringLiteral("x2-file");
    record.typeText7 = QStringLiteral("x2-picture");
    record.typeText5 = QStringLiteral("x3");
    return record;
}

struct UpdateCase
{
    const char *name;
    // Updates that return nothing are wrapped to return true, so that every case can be run and
    // compared alike.
    std::function<bool()> update;
    bool result;
    const char *columns; // of the rows whose sequence the case names
    // One entry for each of the six messages in id order, with its columns joined by bars.
    QStringList rows;
};

// The list is built on the first call and then shared. The lambdas outlive that call, so they hold
// the user id by copy.
const QList<UpdateCase> &updateCases()
{
    const QString u = AgentCase::kUser;
    static const QList<UpdateCase> cases {
        { "read one keeps deleted",
          [u] {
              // Message 3 is the one deleted locally, and its 3 must not turn into a 1; message 2
              // shows that the same call does work on an ordinary row.
              DBAgentMessage::updateMessageReadedBySequence(u, kUpdatedChat, "3");
              DBAgentMessage::updateMessageReadedBySequence(u, kUpdatedChat, "2");
              return true;
          },
          true,
          "readed",
          { "0", "1", "3", "0", "0", "0" } },
        { "read range keeps deleted",
          [u] {
              // Both ends of the range count: 1 and 4 become read, 5 stays unread, and 3 inside
              // the range keeps its mark.
              DBAgentMessage::updateMessagesReaded(u, kUpdatedChat, 1, 4);
              return true;
          },
          true,
          "readed",
          { "1", "1", "3", "1", "0", "0" } },
        { "read range of one",
          [u] {
              // Equal ends are a valid range and reach exactly one message.
              DBAgentMessage::updateMessagesReaded(u, kUpdatedChat, 5, 5);
              return true;
          },
          true,
          "readed",
          { "0", "0", "3", "0", "1", "0" } },
        { "status of one",
          [u] {
              DBAgentMessage::updateMessageStatus(u, kUpdatedChat, "2", "sent");
              return true;
          },
          true,
          "msgStatus",
          { "new", "sent", "new", "new", "new", "new" } },
        { "status of a range",
          [u] {
              DBAgentMessage::updateMessagesStatus(u, kUpdatedChat, 2, 4, "seen");
              return true;
          },
          true,
          "msgStatus",
          { "new", "seen", "seen", "seen", "new", "new" } },
        { "send confirmed with milliseconds",
          [u] {
              // The given time is stored twice: ztime keeps it whole, while time loses the part
              // from the dot on, so 05:06:07.890 becomes 05:06:07. The status turns into
              // "receive".
              DBAgentMessage::updateMessageSendSuccess(u, kUpdatedChat, "m6", "60",
                                                       "2021-03-04 05:06:07.890");
              return true;
          },
          true,
          "msgStatus, time, ztime",
          { "new|2026-01-05 09:00:00|2026-01-05 09:00:00.000",
            "new|2026-01-05 09:00:00|2026-01-05 09:00:00.000",
            "new|2026-01-05 09:00:00|2026-01-05 09:00:00.000",
            "new|2026-01-05 09:00:00|2026-01-05 09:00:00.000",
            "new|2026-01-05 09:00:00|2026-01-05 09:00:00.000",
            "receive|2021-03-04 05:06:07|2021-03-04 05:06:07.890" } },
        { "send confirmed without milliseconds",
          [u] {
              // With no milliseconds in the text, ztime takes it unchanged and the time column is
              // expected to be empty.
              DBAgentMessage::updateMessageSendSuccess(u, kUpdatedChat, "m1", "1", "2021-03-04 05:06:07");
              return true;
          },
          true,
          "msgStatus, time, ztime",
          { "receive||2021-03-04 05:06:07", "new|2026-01-05 09:00:00|2026-01-05 09:00:00.000",
            "new|2026-01-05 09:00:00|2026-01-05 09:00:00.000",
            "new|2026-01-05 09:00:00|2026-01-05 09:00:00.000",
            "new|2026-01-05 09:00:00|2026-01-05 09:00:00.000",
            "new|2026-01-05 09:00:00|2026-01-05 09:00:00.000" } },
        { "content",
          [] {
              // No user is passed here; the message is found by its chat and message id.
              DBAgentMessage::updateMessageContent(kUpdatedChat, "m2", "edited");
              return true;
          },
          true,
          "content",
          { "text of m1", "edited", "text of m3", "text of m4", "text of m5", "text of m6" } },
        { "recall keeps both texts",
          [u] {
              // Recalling changes the type to 41 and the status to "recall". Neither of the two
              // texts handed in appears in the row; content and true_content keep what was stored.
              DBAgentMessage::recallMessageBySequence(u, kUpdatedChat, 2, "recall text", "content");
              return true;
          },
          true,
          "message_type, msgStatus, content, true_content",
          { "1|new|text of m1|true1", "41|recall|text of m2|true2", "1|new|text of m3|true3",
            "1|new|text of m4|true4", "1|new|text of m5|true5", "1|new|text of m6|true6" } },
        { "picture details",
          [] { return DBAgentMessage::updataVideoMessage(fileDetails(3)); },
          true,
          "extension1, extension2, extension3",
          { "e1||e3", "x1|x2-picture|x3", "e1||e3", "e1||e3", "e1||e3", "e1||e3" } },
        { "file details",
          [] { return DBAgentMessage::updataVideoMessage(fileDetails(4)); },
          true,
          "extension1, extension2, extension3",
          { "e1||e3", "x1|x2-file|x3", "e1||e3", "e1||e3", "e1||e3", "e1||e3" } },
        { "type 5 details refused",
          [] { return DBAgentMessage::updataVideoMessage(fileDetails(5)); },
          false,
          "extension1, extension2, extension3",
          { "e1||e3", "e1||e3", "e1||e3", "e1||e3", "e1||e3", "e1||e3" } },
        { "received without path",
          [] { return DBAgentMessage::updateFileMsgRecevieStatus(kUpdatedChat, "m1", true, "", false); },
          true,
          "extension1, extension3",
          { "e1|4", "e1|e3", "e1|e3", "e1|e3", "e1|e3", "e1|e3" } },
        { "not received with path",
          [] {
              // With the last argument false, extension3 becomes 4 for received and 6 for not
              // received, and extension1 changes only if a path is given.
              return DBAgentMessage::updateFileMsgRecevieStatus(kUpdatedChat, "m1", false, "/p/f", false);
          },
          true,
          "extension1, extension3",
          { "/p/f|6", "e1|e3", "e1|e3", "e1|e3", "e1|e3", "e1|e3" } },
        { "not received without path",
          [] { return DBAgentMessage::updateFileMsgRecevieStatus(kUpdatedChat, "m1", false, "", false); },
          true,
          "extension1, extension3",
          { "e1|6", "e1|e3", "e1|e3", "e1|e3", "e1|e3", "e1|e3" } },
        { "transmit with path",
          [] {
              // With the last argument true only the path is written and extension3 keeps its
              // value. The next case shows that an empty path then leaves nothing to write and the
              // call returns false.
              return DBAgentMessage::updateFileMsgRecevieStatus(kUpdatedChat, "m1", false, "/p/t", true);
          },
          true,
          "extension1, extension3",
          { "/p/t|e3", "e1|e3", "e1|e3", "e1|e3", "e1|e3", "e1|e3" } },
        { "transmit without path",
          [] { return DBAgentMessage::updateFileMsgRecevieStatus(kUpdatedChat, "m1", true, "", true); },
          false,
          "extension1, extension3",
          { "e1|e3", "e1|e3", "e1|e3", "e1|e3", "e1|e3", "e1|e3" } },
        { "cloud-file notice",
          [u] { return DBAgentMessage::updateCloudFileMessageStatus("notice", u, kUpdatedChat, 4); },
          true,
          "atlist",
          { "", "", "", "notice", "", "" } },
    };
    return cases;
}

} // namespace

// Updates of the agent's stored messages, on the chat's own table.
class TestDbAgentUpdates : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    QString m_root;

    QString path() const { return AgentCase::agentPath(m_root); }

private slots:
    void init()
    {
        m_root = MessageCase::caseDir();
        m_env = AgentCase::open(m_root);
        QVERIFY(m_env);
        // Needs the open agent file, and saving here is what creates the chat's own table.
        fillChat();
    }

    void cleanup() { m_env.reset(); }

    void updates_data()
    {
        QTest::addColumn<int>("index");
        // Only the index travels through the test data, since a column type must be known to Qt's
        // meta-type system and UpdateCase is not declared to it. The name of the case becomes the
        // name of the row.
        for (int i = 0; i < updateCases().size(); ++i)
            QTest::newRow(updateCases().at(i).name) << i;
    }

    void updates()
    {
        QFETCH(int, index);
        const UpdateCase &update = updateCases().at(index);
        // The update has to run before the query below, which reads the file directly.
        QCOMPARE(update.update(), update.result);
        // The ids r1 to r6 sort as text in the order of their sequences, so the expected rows line
        // up with messages 1 to 6.
        QCOMPARE(MessageCase::query(path(),
                                    QStringLiteral("SELECT ") + QString::fromLatin1(update.columns)
                                        + QStringLiteral(" FROM ") + AgentCase::table(kUpdatedChat)
                                        + QStringLiteral(" ORDER BY id")),
                 update.rows);
    }

    // A chat without its own table: every update fails, the shared table's
    // rows of the chat stay, and only the two read updates log.
    void chatWithoutTable()
    {
        // Nothing is saved to this chat through saveMessage(), so it gets no table of its own. Its
        // row is put straight into the shared table, with the message id and sequence that most
        // calls below ask for, so an update that fell back to that table would show.
        const QString chat = QStringLiteral("shared");
        QVERIFY(MessageCase::execute(
            path(),
            QStringLiteral("INSERT INTO agentMessage (id, unique_jid, messageid, sequenceId, "
                           "readed, message_type) VALUES ('s1', ?, 'm1', 1, 0, 3)"),
            { MessageCase::pairId(AgentCase::kUser, chat) }));
        const QString u = AgentCase::kUser;
        QList<bool> results;
        const QList<LogFileText::Entry> entries = DBTestKit::LogCapture::captureEntries([&results,
                                                                                         u, chat] {
            DBAgentMessage::updateMessageReadedBySequence(u, chat, "1");
            // The end lies above 4294967295, the largest 32-bit value, so the number in the log
            // proves that it is carried in 64 bits.
            DBAgentMessage::updateMessagesReaded(u, chat, 1, 5000000000LL);
            DBAgentMessage::updateMessageStatus(u, chat, "1", "x");
            DBAgentMessage::updateMessagesStatus(u, chat, 1, 2, "x");
            DBAgentMessage::updateMessageSendSuccess(u, chat, "m1", "1", "2021-03-04 05:06:07.890");
            DBAgentMessage::updateMessageContent(chat, "m1", "x");
            DBAgentMessage::recallMessageBySequence(u, chat, 1, "a", "b");
            DBMessageSave record = fileDetails(3);
            // fileDetails() points at the filled chat, whose update would succeed; the record has
            // to be redirected to the chat without a table.
            record.unique_jid = chat;
            results << DBAgentMessage::updataVideoMessage(record)
                    << DBAgentMessage::updateFileMsgRecevieStatus(chat, "m1", true, "/p", false)
                    << DBAgentMessage::updateCloudFileMessageStatus("n", u, chat, 1);
        });
        // The three calls that return a result must report failure; the others have only the log
        // to show it.
        QCOMPARE(results, (QList<bool> { false, false, false }));
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).level, LogFileWriter::levelName(5));
        QCOMPARE(entries.at(0).message,
                 QStringLiteral("DBAgentMessage::updateMessageReadedBySequence(),ERROR:"
                                "更新消息为已读失败2.strSequence=1"));
        QCOMPARE(entries.at(1).message,
                 QStringLiteral("DBAgentMessage::updateMessagesReaded(),ERROR:"
                                "更新消息为已读失败22.nEndSequence=5000000000"));
        QVERIFY(entries.at(1).location.contains(QLatin1String("dbagentmessage_updates.cpp:")));
        // The inserted row left msgStatus out, so NULL here, together with the old readed and
        // type, means that no update reached it.
        QCOMPARE(MessageCase::query(path(),
                                    QStringLiteral("SELECT id, readed, message_type, "
                                                   "quote(msgStatus) FROM agentMessage")),
                 QStringList { "s1|0|3|NULL" });
    }
};

TOVANE_TEST_MAIN(TestDbAgentUpdates, QCoreApplication)
#include "tst_db_agent_updates.moc"
