/*
 * Checks how a batch of agent messages reaches the database file: which table and columns a record
 * goes to, how many statements and transactions it takes, and what remains after a failure. Each
 * test starts with a fresh store from init, saves through DBAgentMessage::saveMessage and then
 * reads the file by plain SQL. A statement trace on the open connection, the file's change counter
 * and captured log entries show what the stored rows alone cannot, such as tables being created
 * before the transaction begins.
 */
#include "agentcase.h"
#include "log/logfilewriter.h"
#include "messages/dbmessagerow.h"
#include "testmain.h"

#include <QDir>

namespace {

// Ends right before the message id, so a test appends the id it expects. The text is compared
// literally and has to change together with the logged message.
const QString kSaveError = QStringLiteral(
    "DBAgentMessage::saveMessage(myjid, saveList,dataBase),ERROR:保存消息失败.msgid=");

// The escape makes the underscore literal instead of a wildcard for one character. The shared
// table agentMessage has no underscore and is left out, while the indexes of the chat tables match
// as well and are returned with their type in front.
QStringList tableNames(const QString &path)
{
    return MessageCase::query(path,
                              QStringLiteral("SELECT type || ' ' || name FROM sqlite_master "
                                             "WHERE name LIKE 'agentMessage!_%' ESCAPE '!' "
                                             "ORDER BY name"));
}

} // namespace

// Saving the agent's messages: one table per chat, the agent's layout of the
// typed columns, batches in one transaction that keep what they could store.
class TestDbAgentSave : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    QString m_root;

    QString path() const { return AgentCase::agentPath(m_root); }

private slots:
    // A new directory and store per data row, so a table made by one row cannot spare the next one
    // its creation.
    void init()
    {
        m_root = MessageCase::caseDir();
        m_env = AgentCase::open(m_root);
        QVERIFY(m_env);
    }

    void cleanup() { m_env.reset(); }

    // The typed columns of each type, as the agent store lays them out; the
    // row reads back through the chat store's reader.
    void layout_data()
    {
        QTest::addColumn<int>("type");
        // Alternates from row to row, so both stored forms, 1 and 0, are seen.
        QTest::addColumn<bool>("security");
        // extension1 | extension2 | extension3 | videoRotate | atlist
        QTest::addColumn<QString>("typed");
        // The ending shared by most types: videoRotate takes typeText6 and atlist takes atlist. It
        // starts with a separator, so "||" + rotate means three empty extensions followed by these
        // two fields.
        const QString rotate = QStringLiteral("|typeText6-v|atlist-v");
        // The 12 here and the 11 of type 43 are bare numbers; the other expected values carry the
        // name of the member they were taken from.
        QTest::newRow("0") << 0 << true << "typeText16-v|12|typeText17-v" + rotate;
        // Types 1, 14 and 17 share one layout, in which videoRotate is filled from the member of
        // that name and not from typeText6.
        QTest::newRow("1") << 1 << false
                           << "typeText13-v|typeText14-v|typeText5-v|videoRotate-v|atlist-v";
        QTest::newRow("2") << 2 << true << "typeText1-v|typeText2-v|" + rotate;
        QTest::newRow("3") << 3 << false << "typeText3-v|typeText7-v|typeText5-v" + rotate;
        // The one row in this list whose atlist column is filled from atlistAlt.
        QTest::newRow("4") << 4 << true
                           << "typeText3-v|typeText4-v|typeText5-v|typeText6-v|atlistAlt-v";
        QTest::newRow("5") << 5 << false << "typeText10-v|typeText9-v|typeText8-v" + rotate;
        QTest::newRow("8") << 8 << true << "|typeText7-v|" + rotate;
        QTest::newRow("13") << 13 << false << "typeText11-v|typeText12-v|typeText5-v" + rotate;
        QTest::newRow("14") << 14 << true
                            << "typeText13-v|typeText14-v|typeText5-v|videoRotate-v|atlist-v";
        QTest::newRow("17") << 17 << false
                            << "typeText13-v|typeText14-v|typeText5-v|videoRotate-v|atlist-v";
        QTest::newRow("20") << 20 << true << "typeText15-v||" + rotate;
        QTest::newRow("38") << 38 << false << "typeText16-v||typeText17-v" + rotate;
        // Types 41, 48, 63 and -1 leave all three extensions empty but still write videoRotate and
        // atlist.
        QTest::newRow("41") << 41 << true << "||" + rotate;
        QTest::newRow("43") << 43 << false << "11||" + rotate;
        QTest::newRow("44") << 44 << true << "typeText18-v|typeText19-v|" + rotate;
        QTest::newRow("47") << 47 << false << "typeText20-v||" + rotate;
        QTest::newRow("48") << 48 << true << "||" + rotate;
        QTest::newRow("63") << 63 << false << "||" + rotate;
        QTest::newRow("-1") << -1 << true << "||" + rotate;
    }

    void layout()
    {
        QFETCH(int, type);
        QFETCH(bool, security);
        QFETCH(QString, typed);
        // Each text member holds its own recognisable text, so two swapped columns cannot pass
        // unnoticed. The chat name "layout" goes into unique_jid, and the table
        // agentMessage_layout is named after it.
        DBMessageSave record = MessageCase::distinctRecord(type, QStringLiteral("layout"));
        record.bIsSecurity = security;
        DBAgentMessage::saveMessage(AgentCase::kUser, { record });

        // The five typed columns are selected first, so the row can be cut in two: fields 0 to 4
        // against the expected layout, the rest against values that do not depend on the type's
        // layout.
        const QStringList raw = MessageCase::query(
            path(),
            QStringLiteral("SELECT extension1, extension2, extension3, videoRotate, atlist, id, "
                           "jid, unique_jid, sender, time, content, true_content, message_flag, "
                           "title_color, message_type, messageid, receivetime, readed, "
                           "senderJid, ztime, msgStatus, burnFlag, sequenceId, picSubDir, "
                           "bIsSecurity FROM agentMessage_layout"));
        QCOMPARE(raw.size(), 1);
        // Works because no value in this record contains the separator.
        const QStringList columns = raw.first().split(QLatin1Char('|'));
        QCOMPARE(columns.mid(0, 5).join(QLatin1Char('|')), typed);
        QCOMPARE(columns.mid(5),
                 (QStringList { record.id,
                                "jid",
                                "layout",
                                "sender",
                                record.time,
                                "content",
                                "true content",
                                "flag",
                                "color",
                                QString::number(type),
                                record.messageid,
                                "received",
                                "1",
                                "senderjid",
                                record.ztime,
                                "status",
                                "T",
                                record.sequenceId,
                                "sub",
                                security ? "1" : "0" }));

        // Raw SQL has shown where the values lie; this shows that the chat store's reader also
        // understands a row written by the agent store.
        const DBMessageSave back
            = MessageCase::readBack(path(), QStringLiteral("agentMessage_layout"), record.id);
        QCOMPARE(back.id, record.id);
        QCOMPARE(back.unique_jid, record.unique_jid);
        QCOMPARE(back.message_type, type);
        QCOMPARE(back.content, record.content);
        QCOMPARE(back.messageid, record.messageid);
        QCOMPARE(back.sequenceId, record.sequenceId);
        QCOMPARE(back.ztime, record.ztime);
        QCOMPARE(back.picSubDir, record.picSubDir);
        QCOMPARE(back.bIsSecurity, security);
        // Where the reader takes a column into the member it was written
        // from, the member comes back unchanged.
        const DBMessageTypedColumns &written = DBMessageLayout::agentWriteSide(type);
        // The write and read layouts of a type may assign a column to different members, so the
        // two sides are fetched separately and compared per column.
        const DBMessageTypedColumns &read = DBMessageLayout::readSide(type);
        const QList<QPair<DBMessageMember, DBMessageMember>> pairs {
            { written.extension1, read.extension1 },
            { written.extension2, read.extension2 },
            { written.extension3, read.extension3 },
            { written.videoRotate, read.videoRotate },
        };
        // Members are matched by name. A column that is not written, or that the reader puts into
        // another member, is skipped, because comparing the members would then say nothing about
        // the stored value.
        for (const auto &pair : pairs)
            if (!pair.first.isNone() && qstrcmp(pair.first.name(), pair.second.name()) == 0)
                QCOMPARE(pair.second.textOf(back), pair.first.textOf(record));
    }

    // Each record goes to its own chat's table, each table made once with
    // its three indexes, before the batch's one transaction.
    void batchOfSeveralChats()
    {
        // Holds both kinds of quote: the single one would end an SQL string, the double one a
        // quoted identifier.
        const QString quoted = QStringLiteral("o'q\"x");
        const QString cjk = QStringLiteral("客服会话");
        // Set up before the save, so that the creation of the tables is recorded too.
        DBTestKit::StatementTrace trace(*m_env->context()->getAgentDb());
        DBAgentMessage::saveMessage(
            AgentCase::kUser,
            { AgentCase::message("abc", "r1", "m1"), AgentCase::message("a-b", "r2", "m2"),
              AgentCase::message("abc", "r3", "m3"), AgentCase::message(quoted, "r4", "m4"),
              AgentCase::message(cjk, "r5", "m5") });
        const QStringList statements = trace.statements();
        // Five records but four chats, since "abc" occurs twice: 4 tables, 4 x 3 = 12 indexes and
        // 5 inserts.
        QCOMPARE(MessageCase::countOf(statements, QStringLiteral("CREATE TABLE")), 4);
        QCOMPARE(MessageCase::countOf(statements, QStringLiteral("CREATE INDEX")), 12);
        QCOMPARE(MessageCase::countOf(statements, QStringLiteral("BEGIN")), 1);
        QCOMPARE(MessageCase::countOf(statements, QStringLiteral("COMMIT")), 1);
        QCOMPARE(MessageCase::countOf(statements, QStringLiteral("INSERT")), 5);
        // Stays -1 until the transaction starts. Any CREATE seen after that fails the check, which
        // keeps table creation out of the batch's transaction.
        int begin = -1;
        for (int i = 0; i < statements.size(); ++i) {
            if (statements.at(i).startsWith(QLatin1String("BEGIN")))
                begin = i;
            if (statements.at(i).startsWith(QLatin1String("CREATE")))
                QVERIFY2(begin < 0, qPrintable(statements.at(i)));
        }

        // The table name is bound as plain text, just as sqlite_master stores it, and the index
        // count is checked per table because the total of 12 could also come from an uneven
        // spread.
        for (const QString &name : { QStringLiteral("abc"), QStringLiteral("a-b"), quoted, cjk }) {
            QCOMPARE(MessageCase::query(path(),
                                        QStringLiteral("SELECT count(*) FROM sqlite_master "
                                                       "WHERE type = 'index' AND "
                                                       "sql IS NOT NULL AND tbl_name = ?"),
                                        { QStringLiteral("agentMessage_") + name }),
                     QStringList { "3" });
        }
        // The two records of this chat were not adjacent in the batch, yet both must be in its
        // table.
        QCOMPARE(MessageCase::query(path(),
                                    QStringLiteral("SELECT id FROM ") + AgentCase::table("abc")
                                        + QStringLiteral(" ORDER BY id")),
                 (QStringList { "r1", "r3" }));
        QCOMPARE(
            MessageCase::query(path(), QStringLiteral("SELECT id FROM ") + AgentCase::table("a-b")),
            QStringList { "r2" });
        // unique_jid has to keep the chat id unchanged; quoting belongs to the table name in the
        // statement, not to the data.
        QCOMPARE(MessageCase::query(path(),
                                    QStringLiteral("SELECT id, unique_jid FROM ")
                                        + AgentCase::table(quoted)),
                 QStringList { "r4|" + quoted });
        QCOMPARE(
            MessageCase::query(path(), QStringLiteral("SELECT id FROM ") + AgentCase::table(cjk)),
            QStringList { "r5" });
        QVERIFY(tableNames(path()).contains(QStringLiteral("table agentMessage_a-b")));
        QVERIFY(tableNames(path()).contains(QStringLiteral("index agentMessage_a-b_index1")));

        // The chats' tables exist now: a second batch is one transaction and
        // nothing else.
        const quint32 before = BasicInfoCase::changeCounter(path());
        // Drops the statements of the first batch, whose CREATE entries would spoil the zero
        // counts below.
        trace.clear();
        DBAgentMessage::saveMessage(AgentCase::kUser,
                                    { AgentCase::message("abc", "r6", "m6"),
                                      AgentCase::message("a-b", "r7", "m7"),
                                      AgentCase::message(cjk, "r8", "m8") });
        QCOMPARE(BasicInfoCase::changeCounter(path()), before + 1);
        QCOMPARE(MessageCase::countOf(trace.statements(), QStringLiteral("CREATE")), 0);
        QCOMPARE(MessageCase::countOf(trace.statements(), QStringLiteral("ALTER")), 0);
    }

    // A record whose id is stored already is logged and skipped; the rest
    // of the batch is committed.
    void storedIdSkipped()
    {
        // Takes the id r2 beforehand. In the next batch r2 stands in the middle, so the test
        // covers a record before the failure and one after it.
        DBAgentMessage::saveMessage(AgentCase::kUser, { AgentCase::message("c1", "r2", "old") });
        const QList<LogFileText::Entry> entries = DBTestKit::LogCapture::captureEntries([] {
            DBAgentMessage::saveMessage(AgentCase::kUser,
                                        { AgentCase::message("c1", "r1", "m1"),
                                          AgentCase::message("c1", "r2", "m2"),
                                          AgentCase::message("c1", "r3", "m3") });
        });
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().level, LogFileWriter::levelName(5));
        // The log names the message id m2, not the row id r2 that caused the conflict.
        QVERIFY2(entries.first().message.startsWith(kSaveError + QStringLiteral("m2，数据库错误:")),
                 qPrintable(entries.first().message));
        // The location carries the name of the source file, so moving the save code to another
        // file means changing this text.
        QVERIFY(entries.first().location.contains(QLatin1String("dbagentmessage_save.cpp:")));
        // "r2|old" shows that the stored row wins: the insert fails and does not replace it.
        QCOMPARE(MessageCase::query(path(),
                                    QStringLiteral("SELECT id, messageid FROM "
                                                   "agentMessage_c1 ORDER BY id")),
                 (QStringList { "r1|m1", "r2|old", "r3|m3" }));
    }

    // The trace shows that this connection ran no statement, not even an empty transaction, and
    // the unchanged counter confirms that the file was not written.
    void emptyListRunsNothing()
    {
        DBTestKit::StatementTrace trace(*m_env->context()->getAgentDb());
        const quint32 before = BasicInfoCase::changeCounter(path());
        DBAgentMessage::saveMessage(AgentCase::kUser, {});
        QCOMPARE(trace.statements(), QStringList());
        QCOMPARE(BasicInfoCase::changeCounter(path()), before);
    }

    // A chat table of an older program gains the two newest columns before
    // the first insert, in a file already open and in one opened later.
    void olderChatTableUpgraded_data()
    {
        QTest::addColumn<bool>("reopen");
        QTest::newRow("made while open") << false;
        QTest::newRow("found when opened") << true;
    }

    void olderChatTableUpgraded()
    {
        QFETCH(bool, reopen);
        // The table lacks picSubDir and bIsSecurity. It is made behind the store's back after init
        // has opened the file, so opening alone cannot have upgraded it.
        QVERIFY(MessageCase::execute(
            path(),
            QStringLiteral("CREATE TABLE agentMessage_old (id VARCHAR(20) PRIMARY KEY, jid, "
                           "unique_jid, sender, time, content, true_content, message_flag, "
                           "title_color, message_type INT, receivetime, readed INT, "
                           "senderJid, ztime, msgStatus, burnFlag, messageid, videoRotate, "
                           "extension1, extension2, extension3, atlist, sequenceId INT64)")));
        if (reopen) {
            // Goes by way of another agent's file and back, so the old table is already there when
            // this agent's file is opened again.
            DBAgentMessage::openAgentDB(QStringLiteral("agent2"), m_root);
            DBAgentMessage::openAgentDB(AgentCase::kAgentDir, m_root);
        }
        DBMessageSave record = AgentCase::message("old", "r1", "m1", "7");
        // Both new columns get a value, so the row can be stored and read back as "r1|7|pics|1"
        // only if the table has gained them.
        record.picSubDir = QStringLiteral("pics");
        record.bIsSecurity = true;
        DBAgentMessage::saveMessage(AgentCase::kUser, { record });
        QCOMPARE(MessageCase::query(path(),
                                    QStringLiteral("SELECT id, sequenceId, picSubDir, "
                                                   "bIsSecurity FROM agentMessage_old")),
                 QStringList { "r1|7|pics|1" });
        // Upgraded once: the next save alters nothing.
        DBTestKit::StatementTrace trace(*m_env->context()->getAgentDb());
        // The trace starts after the first save, so an ALTER counted here would mean that the
        // upgrade is repeated on a table that already has the columns.
        DBAgentMessage::saveMessage(AgentCase::kUser, { AgentCase::message("old", "r2", "m2") });
        QCOMPARE(MessageCase::countOf(trace.statements(), QStringLiteral("ALTER")), 0);
    }

    // Without an open agent file the first record is logged, the batch fails
    // whole (reported at ERROR) and no file is made.
    void noFileOpen()
    {
        DBAgentMessage::closeAgentDB();
        // Listed after the closing, so that files which come or go with it do not count as a
        // difference.
        const QStringList before = QDir(m_root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const QList<LogFileText::Entry> entries = DBTestKit::LogCapture::captureEntries([] {
            DBAgentMessage::saveMessage(
                AgentCase::kUser,
                { AgentCase::message("c1", "r1", "m1"), AgentCase::message("c2", "r2", "m2") });
        });
        // Two records give two entries, but not one each: the first is about m1 and the second
        // about the batch as a whole. Nothing is logged for m2.
        QCOMPARE(entries.size(), 2);
        QVERIFY(entries.at(0).message.startsWith(kSaveError + QStringLiteral("m1")));
        QCOMPARE(entries.at(1).level, LogFileWriter::levelName(5));
        // The summary names the table of the first record, agentMessage_c1, although the batch
        // also held one for c2.
        QVERIFY2(entries.at(1).message.startsWith(
                     QStringLiteral("DBAgentMessage::saveMessage: the write failed and nothing "
                                    "of it was kept, table agentMessage_c1, database error: ")),
                 qPrintable(entries.at(1).message));
        QCOMPARE(QDir(m_root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
        // Reads the file by its path, which does not need the closed store, and confirms that
        // neither chat received a table.
        QCOMPARE(MessageCase::query(path(),
                                    QStringLiteral("SELECT count(*) FROM sqlite_master "
                                                   "WHERE type = 'table' AND name LIKE "
                                                   "'agentMessage!_%' ESCAPE '!'")),
                 QStringList { "0" });
    }
};

TOVANE_TEST_MAIN(TestDbAgentSave, QCoreApplication)
#include "tst_db_agent_save.moc"
