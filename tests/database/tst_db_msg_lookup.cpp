/*
 * Checks what the single-message lookups of DBMessage answer when a row is in the chat's own
 * table, only in msgrecord, in another chat or nowhere. Before each test init opens an environment
 * and fills it with the same rows, whose ids and sequences overlap on purpose so that the answer
 * shows which table was used. Most cases are entries of one table that pairs a call with its
 * expected text, and the data function and the test both go through it. Two further tests pass
 * awkward text through the same lookups and reach a lookup by way of the application context.
 */
#include "readcase.h"
#include "records/messages/messageimageinfo.h"
#include "testmain.h"

using ReadCase::answer;
using ReadCase::kChat;
using ReadCase::kNoTable;
using ReadCase::kUser;
using ReadCase::row;

namespace {


// Stores the rows that the expected answers refer to; the third argument of row is the sequence.
// kChat has t1 to t5 with sequences 7 to 11 in its own table, and b1 and b2 with 8 and 12 in
// msgrecord. Sequence 8 and message id "both" are thus in both places, while 12 is only in
// msgrecord. Changing a sequence or message id here changes which table answers in lookupCalls.
bool fillLookedUpChats(const QString &path)
{
    // The chat tables must exist before rows go into them, and the chain stops at the first step
    // that fails. "a-b" stays empty, as it is only needed for the column check on a quoted name.
    // "other" and kNoTable get msgrecord rows but no chat table, which sets up the cases "another
    // chat's" and "no table".
    return ReadCase::makeChatTable(kChat) && ReadCase::makeChatTable("a-b")
        && ReadCase::put(
               path, ReadCase::chatTable(kChat),
               { row("t1", 10, 7,
                     { { "messageid", "m1" },
                       { "videoRotate", "v1" },
                       { "burnFlag", "T" },
                       { "extension2", "e2" },
                       { "extension3", "x3" },
                       { "atlist", "@all" },
                       { "readed", 1 },
                       { "sender", "s1" },
                       { "senderJid", "s1@im" } }),
                 row("t2", 20, 8, { { "messageid", "m2" }, { "burnFlag", "t" }, { "atlist", "" } }),
                 row("t3", 30, 9, { { "messageid", "m3" }, { "burnFlag", "TT" }, { "readed", 2 } }),
                 row("t4", 40, 10, { { "messageid", "m4" }, { "readed", 3 } }),
                 row("t5", 50, 11, { { "messageid", "both" } }) })
        && ReadCase::putBase(path, kChat,
                             { row("b1", 5, 8,
                                   { { "messageid", "mb1" },
                                     { "atlist", "@base8" },
                                     { "extension3", "bx8" },
                                     { "burnFlag", "T" } }),
                               row("b2", 6, 12,
                                   { { "messageid", "both" },
                                     { "sender", "bs" },
                                     { "senderJid", "bs@im" },
                                     { "extension2", "be2" },
                                     { "videoRotate", "bv" },
                                     { "burnFlag", "T" },
                                     { "atlist", "@b12" },
                                     { "extension3", "bx12" } }) })
        && ReadCase::putBase(
               path, "other",
               { row("o1", 1, 50,
                     { { "messageid", "mo" }, { "videoRotate", "vo" }, { "extension2", "eo" } }) })
        && ReadCase::putBase(path, kNoTable,
                             { row("z1", 1, 5,
                                   { { "messageid", "mz" },
                                     { "sender", "zs" },
                                     { "senderJid", "zs@im" },
                                     { "burnFlag", "T" },
                                     { "atlist", "@z" },
                                     { "extension3", "zx" } }) });
}

// Each entry holds a test name, a call and the text that answer must make of its result. The calls
// are lambdas because Qt Test runs a data function before init, when no environment is open;
// building the table must therefore not touch the database. They capture nothing, so the one table
// can serve every data row, each with its own environment.
const QList<ReadCase::Call> &lookupCalls()
{
    // The lookups differ in how far they search. By message id and by video rotate, a msgrecord
    // row of another chat is accepted, so "mo" and "vo" give o1. By extension2 and by sequence the
    // row must belong to the chat, so "eo" and 50 give nothing. The sender lookup turns to
    // msgrecord only if the chat has no table: 12 gives nothing for kChat although b2 has that
    // sequence. The read state and the exists check give 0 and false for a chat without a table,
    // even though z1 is in msgrecord.
    static const QList<ReadCase::Call> table {
        { "byMessageId chat", [] { return answer(DBMessage::getMessageByMessageId(kChat, "m1")); },
          "t1" },
        { "byMessageId in both: chat first",
          [] { return answer(DBMessage::getMessageByMessageId(kChat, "both")); }, "t5" },
        { "byMessageId msgrecord",
          [] { return answer(DBMessage::getMessageByMessageId(kChat, "mb1")); }, "b1" },
        { "byMessageId another chat's msgrecord row",
          [] { return answer(DBMessage::getMessageByMessageId(kChat, "mo")); }, "o1" },
        { "byMessageId deleted",
          [] { return answer(DBMessage::getMessageByMessageId(kChat, "m4")); }, "t4" },
        { "byMessageId none",
          [] { return answer(DBMessage::getMessageByMessageId(kChat, "nowhere")); }, "" },
        { "byVideoRotate chat",
          [] { return answer(DBMessage::getMessageByVideoRotate(kChat, "v1")); }, "t1" },
        { "byVideoRotate msgrecord",
          [] { return answer(DBMessage::getMessageByVideoRotate(kChat, "bv")); }, "b2" },
        { "byVideoRotate another chat's msgrecord row",
          [] { return answer(DBMessage::getMessageByVideoRotate(kChat, "vo")); }, "o1" },
        { "byExtension2 chat",
          [] { return answer(DBMessage::getMessageByExtension2(kUser, kChat, "e2")); }, "t1" },
        { "byExtension2 msgrecord",
          [] { return answer(DBMessage::getMessageByExtension2(kUser, kChat, "be2")); }, "b2" },
        { "byExtension2 not another chat's",
          [] { return answer(DBMessage::getMessageByExtension2(kUser, kChat, "eo")); }, "" },
        { "bySequence chat",
          [] { return answer(DBMessage::getMessageBySequence(kUser, kChat, 7)); }, "t1" },
        { "bySequence msgrecord",
          [] { return answer(DBMessage::getMessageBySequence(kUser, kChat, 12)); }, "b2" },
        { "bySequence not another chat's",
          [] { return answer(DBMessage::getMessageBySequence(kUser, kChat, 50)); }, "" },
        { "bySequence no table",
          [] { return answer(DBMessage::getMessageBySequence(kUser, kNoTable, 5)); }, "z1" },
        { "atList chat", [] { return answer(DBMessage::getAtListBySequence(kUser, kChat, "7")); },
          "@all" },
        // An empty atlist in the chat table does not count.
        { "atList empty in chat, msgrecord's",
          [] { return answer(DBMessage::getAtListBySequence(kUser, kChat, "8")); }, "@base8" },
        { "atList msgrecord",
          [] { return answer(DBMessage::getAtListBySequence(kUser, kChat, "12")); }, "@b12" },
        { "atList not another chat's",
          [] { return answer(DBMessage::getAtListBySequence(kUser, kChat, "50")); }, "" },
        { "atList no table",
          [] { return answer(DBMessage::getAtListBySequence(kUser, kNoTable, "5")); }, "@z" },
        { "messageId chat",
          [] { return answer(DBMessage::getMessageIdBySequence(kUser, kChat, "9")); }, "m3" },
        { "messageId msgrecord",
          [] { return answer(DBMessage::getMessageIdBySequence(kUser, kChat, "12")); }, "both" },
        { "messageId text sequence",
          [] { return answer(DBMessage::getMessageIdBySequence(kUser, kChat, "x")); }, "" },
        { "extension3 chat",
          [] { return answer(DBMessage::getExtension3BySequence(kUser, kChat, 7)); }, "x3" },
        { "extension3 msgrecord",
          [] { return answer(DBMessage::getExtension3BySequence(kUser, kChat, 12)); }, "bx12" },
        { "burn T", [] { return answer(DBMessage::isBurnMessageBySequence(kUser, kChat, "7")); },
          "true" },
        // The chat table's row answers even though msgrecord has "T".
        { "burn t", [] { return answer(DBMessage::isBurnMessageBySequence(kUser, kChat, "8")); },
          "false" },
        { "burn TT", [] { return answer(DBMessage::isBurnMessageBySequence(kUser, kChat, "9")); },
          "false" },
        { "burn msgrecord",
          [] { return answer(DBMessage::isBurnMessageBySequence(kUser, kChat, "12")); }, "true" },
        { "burn no table",
          [] { return answer(DBMessage::isBurnMessageBySequence(kUser, kNoTable, "5")); }, "true" },
        { "burn none",
          [] { return answer(DBMessage::isBurnMessageBySequence(kUser, kChat, "99")); }, "false" },
        { "sender chat", [] { return answer(DBMessage::getSenderBySequence(kUser, kChat, 7)); },
          "s1,s1@im" },
        // The chat table exists: msgrecord is not asked.
        { "sender chat table without it",
          [] { return answer(DBMessage::getSenderBySequence(kUser, kChat, 12)); }, "" },
        { "sender no table",
          [] { return answer(DBMessage::getSenderBySequence(kUser, kNoTable, 5)); }, "zs,zs" },
        { "readState empty sequence",
          [] { return answer(DBMessage::getReadStateBySequence(kChat, "")); }, "0" },
        { "readState no table",
          [] { return answer(DBMessage::getReadStateBySequence(kNoTable, "5")); }, "0" },
        { "readState no row", [] { return answer(DBMessage::getReadStateBySequence(kChat, "99")); },
          "0" },
        { "readState readed 0",
          [] { return answer(DBMessage::getReadStateBySequence(kChat, "8")); }, "1" },
        { "readState readed 2",
          [] { return answer(DBMessage::getReadStateBySequence(kChat, "9")); }, "1" },
        { "readState readed 1",
          [] { return answer(DBMessage::getReadStateBySequence(kChat, "7")); }, "2" },
        { "readState readed 3",
          [] { return answer(DBMessage::getReadStateBySequence(kChat, "10")); }, "3" },
        { "exists read only, unread",
          [] { return answer(DBMessage::isMessageExistByMessageId(kChat, "m2", true)); }, "false" },
        { "exists any, unread",
          [] { return answer(DBMessage::isMessageExistByMessageId(kChat, "m2", false)); }, "true" },
        { "exists read only, read",
          [] { return answer(DBMessage::isMessageExistByMessageId(kChat, "m1", true)); }, "true" },
        { "exists read only, deleted",
          [] { return answer(DBMessage::isMessageExistByMessageId(kChat, "m4", true)); }, "true" },
        { "exists empty id",
          [] { return answer(DBMessage::isMessageExistByMessageId(kChat, "", false)); }, "false" },
        { "exists no table",
          [] { return answer(DBMessage::isMessageExistByMessageId(kNoTable, "mz", false)); },
          "false" },
        { "column id", [] { return answer(DBMessage::isColumnExist("msgrecord_c1", "id")); },
          "true" },
        // Part of a longer column name is no column.
        { "column sageid",
          [] { return answer(DBMessage::isColumnExist("msgrecord_c1", "sageid")); }, "false" },
        { "column of a quoted name",
          [] { return answer(DBMessage::isColumnExist("\"msgrecord_a-b\"", "ztime")); }, "true" },
        { "column missing", [] { return answer(DBMessage::isColumnExist("msgrecord_c1", "x")); },
          "false" },
        { "column of no table", [] { return answer(DBMessage::isColumnExist("nowhere", "id")); },
          "false" },
    };
    // The table is a function-local static, so the reference stays valid and the names registered
    // by lookups_data belong to the same entries that lookups compares.
    return table;
}

} // namespace

class TestDbMsgLookup : public QObject
{
    Q_OBJECT

private:
    // Owns the open environment. It is set from init to cleanup only, and path() dereferences it
    // without a check.
    std::unique_ptr<DBTestKit::Environment> m_env;

    QString path() const { return MessageCase::messagePath(*m_env); }

private slots:
    // Runs before every test function and every data row, so no test sees rows left by another. If
    // opening or filling fails, Qt Test skips the test function, which keeps path() from being
    // called on a null pointer.
    void init()
    {
        m_env = MessageCase::open(MessageCase::caseDir());
        QVERIFY(m_env);
        QVERIFY(fillLookedUpChats(path()));
    }

    // Destroys the environment before the next init opens its own, as the assignment there would
    // release the old one only after the new one is open.
    void cleanup() { m_env.reset(); }

    void lookups_data() { ReadCase::addCalls(lookupCalls()); }

    // Runs one entry for each data row, so a failure is reported under the entry's name and the
    // others still run.
    void lookups() { READCASE_COMPARE_CALL(lookupCalls()); }

    void hostileValues_data() { ReadCase::addHostileValues(); }

    // As chat id, message id, key and sequence text a value only ever
    // compares; the file's schema stays as it was.
    void hostileValues()
    {
        QFETCH(QString, value);
        // The value is also used as a chat id, so it becomes part of a table name and not only a
        // compared text.
        QVERIFY(ReadCase::makeChatTable(value));
        // Row t has the value itself in its text columns and sequence 7. Its readed of 1 is what
        // the read state and the read-only exists check below depend on.
        QVERIFY(ReadCase::put(path(), ReadCase::chatTable(value),
                              { row("t", 1, 7,
                                    { { "messageid", value },
                                      { "videoRotate", value },
                                      { "extension2", value },
                                      { "atlist", value },
                                      { "readed", 1 },
                                      { "sender", value } }) }));
        // The msgrecord row uses "b" + value and sequence 8, so a result of b proves that the
        // lookup went past the chat table. The prefix also matters further down: a message id
        // lookup accepts msgrecord rows of other chats, so a plain value here would be found from
        // kChat too.
        QVERIFY(ReadCase::putBase(
            path(), value,
            { row("b", 2, 8, { { "messageid", "b" + value }, { "extension2", "b" + value } }) }));
        // Taken after the chat table is made, since making it changes the schema. Between here and
        // the last comparison there are only lookups, so any difference comes from them.
        const QString before = ReadCase::schema(path());
        QCOMPARE(DBMessage::getMessageByMessageId(value, value).id, QStringLiteral("t"));
        // No row of the chat table has this id, so the answer has to come from msgrecord.
        QCOMPARE(DBMessage::getMessageByMessageId(value, "b" + value).id, QStringLiteral("b"));
        QCOMPARE(DBMessage::getMessageByVideoRotate(value, value).id, QStringLiteral("t"));
        QCOMPARE(DBMessage::getMessageByExtension2(kUser, value, "b" + value).id,
                 QStringLiteral("b"));
        QCOMPARE(DBMessage::getMessageBySequence(kUser, value, 8).id, QStringLiteral("b"));
        // The stored list must come back unchanged, with whatever quotes or other special
        // characters the value has.
        QCOMPARE(DBMessage::getAtListBySequence(kUser, value, "7"), value);
        // The answer is the sender followed by the senderJid, which row t does not set, hence the
        // empty second entry.
        QCOMPARE(DBMessage::getSenderBySequence(kUser, value, 7), QStringList({ value, "" }));
        // readed 1 gives state 2. In the table of calls 3 gives 3, while 0 and 2 both give 1, and
        // 0 is left to mean that no row was found.
        QCOMPARE(DBMessage::getReadStateBySequence(value, "7"), 2);
        QVERIFY(DBMessage::isMessageExistByMessageId(value, value, true));
        // The table name comes from getMessageTableName because isColumnExist takes the name in
        // its quoted form, as the "a-b" entry in the table of calls shows.
        QVERIFY(DBMessage::isColumnExist(DBMessage::getMessageTableName(value), "atlist"));
        // As a sequence text or a message id of another chat: nothing.
        QCOMPARE(DBMessage::getMessageIdBySequence(kUser, kChat, value), QString());
        QCOMPARE(DBMessage::getReadStateBySequence(kChat, value), 0);
        QVERIFY(!DBMessage::isBurnMessageBySequence(kUser, kChat, value));
        // Row t has this message id, but it is in the other chat's own table, which a lookup for
        // kChat does not read.
        QCOMPARE(DBMessage::getMessageByMessageId(kChat, value).id, QString());
        QVERIFY(!DBMessage::isColumnExist("msgrecord_c1", value));
        // Equal schemas show that no lookup created, dropped or altered a table, whatever the
        // value contained.
        QCOMPARE(ReadCase::schema(path()), before);
    }

    // The message-HTML code finds a stored message's sequence through the
    // context's lookup.
    void registeredLookup()
    {
        // Must come before collectMessageImages, which is given only the HTML and the chat id and
        // gets the sequences through what is registered here.
        DB::registerWithAppContext();
        // The two images cover both places a message can be stored: m1 is row t1 in the chat table
        // with sequence 7, and mb1 is row b1 in msgrecord with sequence 8.
        const QMap<QString, MessageImageInfo> images = CommonFun::collectMessageImages(
            QStringLiteral(
                "<html><head></head><body style=\"x\">"
                "<img src=\"/d/picRec/a.jpg\" name=\"a.jpg\" fileid=\"f1\" msgid=\"m1\"/>"
                "<img src=\"/d/picRec/b.jpg\" name=\"b.jpg\" fileid=\"f2\" msgid=\"mb1\"/>"
                "</body></html>"),
            kChat);
        // The map is keyed by the image's file name, and the sequence is kept as text. For a
        // missing key value() returns a default entry, so an image that was not collected fails
        // the comparison instead of crashing the test.
        QCOMPARE(images.value("a.jpg").sequenceId, QStringLiteral("7"));
        QCOMPARE(images.value("b.jpg").sequenceId, QStringLiteral("8"));
    }
};

// The moc output is included after this line because the Q_OBJECT class is defined in a source
// file and not in a header.
TOVANE_TEST_MAIN(TestDbMsgLookup, QCoreApplication)
#include "tst_db_msg_lookup.moc"
