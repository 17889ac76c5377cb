/*
 * Checks what the agent's message readers return for chats whose rows lie in their own table, in
 * the shared table agentMessage, or in both. initTestCase fills the store once, and the cases only
 * read from it, so they do not depend on their order. readerCases holds a name, a deferred call
 * and the expected text for each case; readers_data turns the list into indexes and readers runs
 * the call behind each index. The expected texts follow from the rows planted in initTestCase, so
 * a change to one of those rows can break several cases.
 */
#include "agentcase.h"
#include "testmain.h"

#include <functional>

namespace {

const QString kOwnTableChat = QStringLiteral("k-1"); // has its own table
const QString kSolo = QStringLiteral("solo"); // only in the shared table
// Differs from kSolo in that the table exists, which tests whether a reader falls back to the
// shared rows because the table is missing or because it has no match.
const QString kEmptyChat = QStringLiteral("empty"); // its own table holds no row

// All texts derive from the sequence, so a result names its row: sequence 2 gives id r2, message
// id m2, sender s2, senderJid sj2 and videoRotate vr2.
DBMessageSave chatRow(int sequence, int readed, const QString &ztime)
{
    DBMessageSave record
        = AgentCase::message(kOwnTableChat, QStringLiteral("r%1").arg(sequence),
                             QStringLiteral("m%1").arg(sequence), QString::number(sequence));
    // The cases expect a translated state: stored 0 and 2 are reported as 1, 1 as 2 and 3 as 3,
    // while 0 means that no row was found. The read-only existence check accepts 1 and 3 but not
    // 2.
    record.readed = readed;
    record.ztime = ztime;
    record.message_flag = QStringLiteral("f");
    record.sender = QStringLiteral("s%1").arg(sequence);
    record.senderJid = QStringLiteral("sj%1").arg(sequence);
    record.videoRotate = QStringLiteral("vr%1").arg(sequence);
    return record;
}

// A shared-table row as an older program stored it: full JIDs, the pair form.
bool sharedRow(const QString &path, const QString &chatId, const QString &rowId,
               const QString &messageId, int sequence, int readed, const QString &ztime)
{
    // Inserted by plain SQL because saveMessage writes to the chat's own table and would create
    // it, which would spoil the chats that must not have one.
    return MessageCase::execute(
        path,
        QStringLiteral("INSERT INTO agentMessage (id, jid, unique_jid, sender, senderJid, "
                       "message_type, readed, ztime, messageid, sequenceId, videoRotate, "
                       "message_flag) VALUES (?, ?, ?, 'sender', ?, 0, ?, ?, ?, ?, 'vr', 'f')"),
        { rowId, CommonFun::toFullJid(chatId), MessageCase::pairId(AgentCase::kUser, chatId),
          CommonFun::toFullJid(QStringLiteral("sj")), readed, ztime, messageId, sequence });
}

// A record that was not found has empty fields and becomes "::", the text the cases without a
// match expect.
QString describe(const DBMessageSave &record)
{
    return record.id + QLatin1Char(':') + record.jid + QLatin1Char(':') + record.senderJid;
}

// An empty list gives an empty string, unlike the "::" of a single empty record.
QString describe(const QVector<DBMessageSave> &records)
{
    QStringList described;
    for (const DBMessageSave &record : records)
        described << describe(record);
    return described.join(QLatin1Char(','));
}

QString yes(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The call is stored, not its result, so the database is read inside the test function and a
// failure is reported under the case's name.
struct ReaderCase
{
    const char *name;
    std::function<QString()> read;
    QString expected;
};

// The list is static and built on the first call, so an index made in readers_data means the same
// case in readers. The lambdas outlive that call and therefore capture u by value; a reference to
// it would dangle.
const QList<ReaderCase> &readerCases()
{
    const QString u = AgentCase::kUser;
    static const QList<ReaderCase> cases {
        { "exists",
          [] { return yes(DBAgentMessage::isMessageExistByMessageId(kOwnTableChat, "m2", "f", false)); },
          "true" },
        { "exists read only, read",
          [] { return yes(DBAgentMessage::isMessageExistByMessageId(kOwnTableChat, "m2", "f", true)); },
          "true" },
        { "exists read only, deleted",
          [] { return yes(DBAgentMessage::isMessageExistByMessageId(kOwnTableChat, "m3", "f", true)); },
          "true" },
        { "exists read only, unread",
          [] { return yes(DBAgentMessage::isMessageExistByMessageId(kOwnTableChat, "m4", "f", true)); },
          "false" },
        { "exists other flag",
          [] { return yes(DBAgentMessage::isMessageExistByMessageId(kOwnTableChat, "m2", "g", false)); },
          "false" },
        { "exists empty id",
          [] { return yes(DBAgentMessage::isMessageExistByMessageId(kOwnTableChat, "", "f", false)); },
          "false" },
        { "exists without table",
          [] { return yes(DBAgentMessage::isMessageExistByMessageId(kSolo, "s10", "f", false)); },
          "false" },
        { "last ztime skips deleted", [u] { return DBAgentMessage::getLastMessageZtime(u, kOwnTableChat); },
          "2026-01-01 00:00:04.000" },
        { "last ztime from shared", [u] { return DBAgentMessage::getLastMessageZtime(u, kSolo); },
          "2026-01-01 00:00:10.000" },
        { "last ztime of an empty table",
          [u] { return DBAgentMessage::getLastMessageZtime(u, kEmptyChat); },
          "2026-01-01 00:00:20.000" },
        { "sequences of the chat table only",
          [u] { return DBAgentMessage::getSequencesBetween(u, kOwnTableChat, 2, 5).join(','); }, "2,3,4" },
        { "sequences of the chat table, both ends included",
          [u] { return DBAgentMessage::getSequencesBetween(u, kOwnTableChat, 2, 4).join(','); },
          "2,3,4" },
        { "sequences from shared",
          [u] { return DBAgentMessage::getSequencesBetween(u, kSolo, 11, 12).join(','); },
          "11,12" },
        { "video key",
          [] { return describe(DBAgentMessage::getMessageByVideoRotate(kOwnTableChat, "vr2")); },
          "r2:k-1:sj2" },
        { "video key not in shared",
          [] { return describe(DBAgentMessage::getMessageByVideoRotate(kSolo, "vr")); }, "::" },
        { "video key of an empty table",
          [] { return describe(DBAgentMessage::getMessageByVideoRotate(kEmptyChat, "vr")); }, "::" },
        { "message id", [] { return describe(DBAgentMessage::getMessageByMessageId(kOwnTableChat, "m2")); },
          "r2:k-1:sj2" },
        { "message id from shared, @im removed",
          [] { return describe(DBAgentMessage::getMessageByMessageId(kOwnTableChat, "ms5")); },
          "s5:" + CommonFun::toFullJid(kOwnTableChat).remove("@im") + ":"
              + CommonFun::toFullJid("sj").remove("@im") },
        { "message id of the pair",
          [] {
              // The message id "dup" is stored for two chats, as o1 and s10. Asking for kSolo must
              // give s10, and section keeps just the row id because the jids are covered by
              // another case.
              return describe(DBAgentMessage::getMessageByMessageId(kSolo, "dup"))
                  .section(':', 0, 0);
          },
          "s10" },
        { "message id of another chat",
          [] { return describe(DBAgentMessage::getMessageByMessageId(kOwnTableChat, "dup")); }, "::" },
        { "sequence", [u] { return describe(DBAgentMessage::getMessageBySequence(u, kOwnTableChat, 2)); },
          "r2:k-1:sj2" },
        { "sequence from shared",
          [u] {
              // The chat's own table ends at sequence 4, so 5 can only come from the shared row
              // s5.
              return describe(DBAgentMessage::getMessageBySequence(u, kOwnTableChat, 5)).section(':', 0, 0);
          },
          "s5" },
        { "sequence without table",
          [u] {
              return describe(DBAgentMessage::getMessageBySequence(u, kSolo, 12))
                  .section(':', 0, 0);
          },
          "s12" },
        { "sequence of another chat",
          [u] { return describe(DBAgentMessage::getMessageBySequence(u, kSolo, 7)); }, "::" },
        { "range joins both tables",
          [u] {
              QStringList ids;
              // Sequences 1 to 4 come from the chat's table and 5 from the shared one. The row r3
              // stays in although its state is 3, whereas getLastMessageZtime passes over that
              // state.
              for (const DBMessageSave &record :
                   DBAgentMessage::getMessagesBySequenceRange(u, kOwnTableChat, 1, 5))
                  ids << record.id;
              return ids.join(',');
          },
          "r1,r2,r3,r4,s5" },
        { "range ending at a chat-table row includes it",
          [u] {
              QStringList ids;
              // Both ends count: 2 to 4 gives three rows, and the shared row with sequence 5 stays
              // outside.
              for (const DBMessageSave &record :
                   DBAgentMessage::getMessagesBySequenceRange(u, kOwnTableChat, 2, 4))
                  ids << record.id;
              return ids.join(',');
          },
          "r2,r3,r4" },
        { "range from shared keeps the jids",
          [u] { return describe(DBAgentMessage::getMessagesBySequenceRange(u, kSolo, 10, 11)); },
          "s10:" + CommonFun::toFullJid(kSolo) + ":" + CommonFun::toFullJid("sj")
              + ",s11:" + CommonFun::toFullJid(kSolo) + ":" + CommonFun::toFullJid("sj") },
        { "read state unread",
          [u] { return QString::number(DBAgentMessage::getReadStateBySequence(u, kOwnTableChat, "1")); },
          "1" },
        { "read state read",
          [u] { return QString::number(DBAgentMessage::getReadStateBySequence(u, kOwnTableChat, "2")); },
          "2" },
        { "read state deleted",
          [u] { return QString::number(DBAgentMessage::getReadStateBySequence(u, kOwnTableChat, "3")); },
          "3" },
        { "read state 2 stored",
          [u] { return QString::number(DBAgentMessage::getReadStateBySequence(u, kOwnTableChat, "4")); },
          "1" },
        { "read state unknown",
          [u] { return QString::number(DBAgentMessage::getReadStateBySequence(u, kOwnTableChat, "9")); },
          "0" },
        { "read state empty",
          [u] { return QString::number(DBAgentMessage::getReadStateBySequence(u, kOwnTableChat, "")); },
          "0" },
        { "read state without table",
          [u] { return QString::number(DBAgentMessage::getReadStateBySequence(u, kSolo, "10")); },
          "0" },
        { "sender", [u] { return DBAgentMessage::getSenderBySequence(u, kOwnTableChat, 2).join(','); },
          "s2,sj2" },
        { "sender not in shared",
          [u] { return DBAgentMessage::getSenderBySequence(u, kOwnTableChat, 5).join(','); }, "" },
        { "sender without table",
          [u] { return DBAgentMessage::getSenderBySequence(u, kSolo, 10).join(','); }, "" },
    };
    return cases;
}

} // namespace

// Readers of the agent's messages: the chat's own table first, the shared
// table's rows of the chat's pair where a reader falls back to them.
class TestDbAgentReaders : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    QString m_root;

private slots:
    // Runs once for the whole class, which is enough because no test function changes the store.
    void initTestCase()
    {
        m_root = TestSupport::makeCaseDir(QStringLiteral("readers"));
        m_env = AgentCase::open(m_root);
        QVERIFY(m_env);
        const QString path = AgentCase::agentPath(m_root);
        // The row r3 has the latest time of the four, 00:00:09, but state 3, so the last ztime of
        // this chat is the 00:00:04 of r4.
        DBAgentMessage::saveMessage(
            AgentCase::kUser,
            { chatRow(1, 0, "2026-01-01 00:00:01.000"), chatRow(2, 1, "2026-01-01 00:00:02.000"),
              chatRow(3, 3, "2026-01-01 00:00:09.000"), chatRow(4, 2, "2026-01-01 00:00:04.000") });
        // Made directly, since saving a message would also put a row into the table.
        DBAgentMessage::createMessageTableByChatUid(DBAgentMessage::getMessageTableName(kEmptyChat),
                                                    DBAgentMessage::getAgentDB());
        // Its time, 00:00:30, is later than those of the chat's own rows, yet the expected last
        // ztime is 00:00:04: the shared table is not asked when the chat's table has an answer.
        QVERIFY(sharedRow(path, kOwnTableChat, "s5", "ms5", 5, 0, "2026-01-01 00:00:30.000"));
        // Belongs to a chat that no case asks for. Its message id and its sequence 7 are requested
        // under other chats, and finding it there would mean that the pair was ignored.
        QVERIFY(sharedRow(path, "other", "o1", "dup", 7, 0, "2026-01-01 00:00:07.000"));
        QVERIFY(sharedRow(path, kSolo, "s10", "dup", 10, 0, "2026-01-01 00:00:10.000"));
        // The latest shared row of kSolo has state 3, so the last ztime falls back to the 00:00:10
        // of s10. Its sequence is still listed by getSequencesBetween.
        QVERIFY(sharedRow(path, kSolo, "s11", "m11", 11, 3, "2026-01-01 00:00:11.000"));
        // Highest sequence but earliest time of this chat, which shows that the last ztime goes by
        // time and not by sequence.
        QVERIFY(sharedRow(path, kSolo, "s12", "m12", 12, 1, "2026-01-01 00:00:05.000"));
        // The chat's table exists but is empty, so 00:00:20 as its last ztime proves the fallback
        // for that case too.
        QVERIFY(sharedRow(path, kEmptyChat, "e20", "m20", 20, 0, "2026-01-01 00:00:20.000"));
    }

    void cleanupTestCase() { m_env.reset(); }

    void readers_data()
    {
        QTest::addColumn<int>("index");
        // Only the index goes into the Qt Test column, so ReaderCase with its std::function needs
        // no metatype.
        for (int i = 0; i < readerCases().size(); ++i)
            QTest::newRow(readerCases().at(i).name) << i;
    }

    void readers()
    {
        QFETCH(int, index);
        QCOMPARE(readerCases().at(index).read(), readerCases().at(index).expected);
    }

    // The image paths of a customer-service message reach this store through
    // the application context.
    void registeredAsTheAgentLookup()
    {
        DB::registerWithAppContext();
        // Fetched after the registration above, which is what puts the lookup into the application
        // context.
        const auto lookup = AppContext::registeredDatabaseFactories().agentMessageLookup;
        QVERIFY(lookup);
        QCOMPARE(lookup(kOwnTableChat, "m2").sequenceId, QStringLiteral("2"));
        // "dup" is stored for other chats, so the lookup must give an empty record here and not
        // one of their rows.
        QCOMPARE(lookup(kOwnTableChat, "dup").sequenceId, QString());
    }
};

TOVANE_TEST_MAIN(TestDbAgentReaders, QCoreApplication)
#include "tst_db_agent_readers.moc"
