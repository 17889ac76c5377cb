/*
 * Tests how DBMessage names, creates and remembers the message table of a chat.
 * createMessageTableByChatUid() can answer from the list of known tables, find the table in the
 * file or create it, and the tests tell these cases apart by the schema, by the statements traced
 * on the connection and by what hasMessageTable() says. A trace has to be started on the same
 * connection that is passed to the call. Further tests cover a create that fails, the untouched
 * msgrecord table, a change of user and a thread that reads the list while another extends it.
 */
#include "core/appcontext.h"
#include "log/logfilewriter.h"
#include "messagecase.h"
#include "messages/dbmessage.h"
#include "testmain.h"

#include <QSqlError>

#include <atomic>

namespace {

// As the driver prepares it: Qt names the positional placeholders.
const QString kLookUp = QStringLiteral("SELECT name FROM sqlite_master where type = 'table' and "
                                       "name = :a");

// Tables and indexes but msgrecord's own index (the file's tests cover it).
QStringList schemaNames(const QString &path)
{
    // Indexes that SQLite makes by itself for PRIMARY KEY or UNIQUE have a NULL sql and drop out
    // here, so what remains was made by a CREATE statement. The sorting gives callers a fixed
    // order to compare with.
    return DBTestKit::rows(path, QStringLiteral("SELECT name FROM sqlite_master WHERE sql IS NOT "
                                                "NULL AND name != 'idx_msgrecord_unique_jid_ztime' "
                                                "ORDER BY name"));
}

} // namespace

class TestDbMsgTables : public QObject
{
    Q_OBJECT

private:
    // Set from init() to cleanup(); path() and the context() calls in the tests depend on it.
    std::unique_ptr<DBTestKit::Environment> m_env;
    // Kept so that a test can sign in a second user under the same root.
    QString m_root;

    // Worked out anew at each call, so after another user signs in it names another file; a test
    // that still needs the earlier path has to keep a copy.
    QString path() const { return MessageCase::messagePath(*m_env); }

private slots:
    void init()
    {
        m_root = MessageCase::caseDir();
        m_env = MessageCase::open(m_root);
        QVERIFY(m_env);
    }

    void cleanup() { m_env.reset(); }

    // Any chat id names its own table; the file then holds the table and its
    // three indexes under the bare names, and the table is known.
    void chatIdNamesTable_data()
    {
        QTest::addColumn<QString>("chatId");
        QTest::addColumn<QString>("tableName");
        QTest::newRow("digits") << "12345" << "msgrecord_12345";
        // Of these ids only the one with a hyphen gets a table name in double quotes. The others
        // come back as the prefix plus the id, even with a blank or a quote character inside.
        QTest::newRow("hyphen") << "a-b" << "\"msgrecord_a-b\"";
        QTest::newRow("double quote") << "a\"b" << "msgrecord_a\"b";
        QTest::newRow("single quote") << "O'Brien" << "msgrecord_O'Brien";
        QTest::newRow("blank") << "two words" << "msgrecord_two words";
        QTest::newRow("cjk") << QString::fromUtf8("中文") << QString::fromUtf8("msgrecord_中文");
        QTest::newRow("emoji") << QString::fromUtf8("😀x") << QString::fromUtf8("msgrecord_😀x");
    }

    // Takes one id through naming, creating, asking again and saving. The table name may have
    // quotes around it but the names in the schema must not, so expected is built from the raw id:
    // a-b gives msgrecord_a-b and msgrecord_a-b_index1.
    void chatIdNamesTable()
    {
        QFETCH(QString, chatId);
        QFETCH(QString, tableName);
        QCOMPARE(DBMessage::getMessageTableName(chatId), tableName);

        const QSqlDatabase db = DBMsgRecord::getThreadDB();
        QVERIFY(DBMessage::createMessageTableByChatUid(tableName, db));
        const QString bare = QStringLiteral("msgrecord_") + chatId;
        QStringList expected { QStringLiteral("msgrecord"), bare,
                               bare + QStringLiteral("_index1"),
                               bare + QStringLiteral("_index_sequenceId"),
                               bare + QStringLiteral("_index_time") };
        // The lists are compared position by position, so this one needs the order that
        // schemaNames() returns.
        expected.sort();
        QCOMPARE(schemaNames(path()), expected);
        QVERIFY(m_env->context()->hasMessageTable(tableName));

        // Known now: the next call runs nothing, and the table takes rows.
        DBTestKit::StatementTrace trace(db);
        // The trace began after the first call, so an empty list means the answer came from
        // memory, without even a look-up in sqlite_master.
        QVERIFY(DBMessage::createMessageTableByChatUid(tableName, db));
        QCOMPARE(trace.statements(), QStringList());
        DBMessage::saveMessage({ MessageCase::message(chatId, QStringLiteral("r1"),
                                                      QStringLiteral("m1")) });
        // The name must be quoted in this statement, because an id with a blank, a hyphen or a
        // quote would not parse as one identifier. Columns come back joined by a bar, so the
        // hyphen id gives "r1|a-b".
        QCOMPARE(MessageCase::query(path(),
                                    QStringLiteral("SELECT id, unique_jid FROM ")
                                        + DBSql::quoteIdentifier(bare)),
                 QStringList { QStringLiteral("r1|") + chatId });
    }

    // A table the file has but the list does not: one look-up by the bare
    // name, no CREATE, remembered for both spellings.
    void tableInFileIsLookedUpOnce_data()
    {
        QTest::addColumn<QString>("chatId");
        QTest::newRow("plain name") << "12345";
        QTest::newRow("quoted name") << "a-b";
    }

    void tableInFileIsLookedUpOnce()
    {
        QFETCH(QString, chatId);
        const QString bare = QStringLiteral("msgrecord_") + chatId;
        // Made directly in the file after init() has opened it, so the list has not heard of the
        // table. One column is enough, as no message is saved. Its primary key brings an automatic
        // index, which schemaNames() leaves out.
        QVERIFY(MessageCase::execute(path(), QStringLiteral("CREATE TABLE ")
                                                 + DBSql::quoteIdentifier(bare)
                                                 + QStringLiteral("(id VARCHAR(20) PRIMARY KEY)")));
        const QString tableName = DBMessage::getMessageTableName(chatId);
        const QSqlDatabase db = DBMsgRecord::getThreadDB();
        DBTestKit::StatementTrace trace(db);
        QVERIFY(DBMessage::createMessageTableByChatUid(tableName, db));
        // The whole list is compared, so a CREATE or a second look-up would fail here.
        QCOMPARE(trace.statements(), QStringList { kLookUp });
        // The expanded text has the bound value filled in. For a-b it must end in 'msgrecord_a-b',
        // although the name passed in has double quotes around it.
        QVERIFY(trace.expanded().first().endsWith(QLatin1Char('\'') + bare + QLatin1Char('\'')));
        trace.clear();
        // The returned name, the bare name and the quoted name must lead to the same entry. For
        // 12345 the quoted form differs from what getMessageTableName() returns, so it tests a
        // spelling of its own.
        QVERIFY(DBMessage::createMessageTableByChatUid(tableName, db));
        QVERIFY(DBMessage::createMessageTableByChatUid(bare, db));
        QVERIFY(DBMessage::createMessageTableByChatUid(QLatin1Char('"') + bare + QLatin1Char('"'),
                                                       db));
        QCOMPARE(trace.statements(), QStringList());
        // Its indexes were not made: the file's table is taken as it is.
        QCOMPARE(schemaNames(path()), (QStringList { QStringLiteral("msgrecord"), bare }));
    }

    // A table that cannot be made: false, one INFO entry with the driver's
    // error and, made on its own, the file's write failure at ERROR; the save
    // that needed it fails whole, reported at ERROR.
    void createFailureIsLogged()
    {
        const QSqlDatabase db = DBMsgRecord::getThreadDB();
        // With query_only set, SQLite refuses writes on this connection but still answers reads.
        // The setting belongs to the one connection, so the save below fails only if it uses the
        // same one.
        QVERIFY(DBSql::run(db, QStringLiteral("PRAGMA query_only = 1")).ok);
        const QString tableName = DBMessage::getMessageTableName(QStringLiteral("x-1"));
        // Starts as true, so the check below proves that the call returned false.
        bool created = true;
        // Both calls run inside one capture. The direct call gives the ERROR about the file and an
        // INFO entry; the save gives a second INFO entry, from its own attempt to make the table,
        // and the closing ERROR.
        const QList<LogFileText::Entry> entries = DBTestKit::LogCapture::captureEntries([&] {
            created = DBMessage::createMessageTableByChatUid(tableName, db);
            DBMessage::saveMessage({ MessageCase::message(QStringLiteral("x-1"),
                                                          QStringLiteral("r1"),
                                                          QStringLiteral("m1")) });
        });
        // Writing is allowed again before the results are checked, since a failed check returns
        // from the test at once.
        QVERIFY(DBSql::run(db, QStringLiteral("PRAGMA query_only = 0")).ok);
        QVERIFY(!created);
        QCOMPARE(entries.size(), 4);
        QCOMPARE(entries.first().level, LogFileWriter::levelName(5));
        QCOMPARE(entries.first().message,
                 QStringLiteral("localDataNew.db: the write failed and nothing of it was "
                                "kept, table msgrecord_x-1, database error: attempt to write a "
                                "readonly database"));
        QCOMPARE(entries.last().level, LogFileWriter::levelName(5));
        QCOMPARE(entries.last().message,
                 QStringLiteral("DBMessage::saveMessage: the write failed and nothing of it was "
                                "kept, table msgrecord_x-1, database error: attempt to write a "
                                "readonly database"));
        // Takes the second and third entries. The name stands in quotes here, as
        // getMessageTableName() returned it for x-1, while the ERROR entries show it bare.
        // Comparing the start alone leaves the rest of the text open.
        for (const LogFileText::Entry &entry : entries.mid(1, 2)) {
            QCOMPARE(entry.level, LogFileWriter::levelName(3));
            QVERIFY2(entry.message.startsWith(
                         QStringLiteral("DBMessage::createMessageTableByChatUid error"
                                        "\"msgrecord_x-1\" ,errorText:attempt to write a "
                                        "readonly database")),
                     qPrintable(entry.message));
        }
        QCOMPARE(schemaNames(path()), QStringList { QStringLiteral("msgrecord") });
        // A table that was not made must stay out of the list, or later calls would take it as
        // present and not try the CREATE again.
        QVERIFY(!m_env->context()->hasMessageTable(tableName));
    }

    // msgrecord is the core's: asking for it, saving and marking beside it
    // never change its definition.
    void baseTableIsNeverAltered()
    {
        const QString before = DBTestKit::schemaOf(path());
        const QSqlDatabase db = DBMsgRecord::getThreadDB();
        QVERIFY(DBMessage::createMessageTableByChatUid(QStringLiteral("msgrecord"), db));
        DBMessage::saveMessage({ MessageCase::message(QStringLiteral("c1"), QStringLiteral("r1"),
                                                      QStringLiteral("m1"), QStringLiteral("1")) });
        DBMessage::delMessageByFriend(QStringLiteral("u1"), QStringLiteral("c1"), 0);
        DBMessage::deleteLocalMessages(QStringLiteral("u1"), QStringLiteral("c1"), 0, 9);
        const QString after = DBTestKit::schemaOf(path());
        // The earlier schema must still stand unchanged at the front, so what follows it is new.
        // New objects for chat c1 may name msgrecord_c1, where an underscore comes next; msgrecord
        // followed by a bracket or a space would point to a statement about the base table itself.
        QVERIFY(after.startsWith(before));
        QVERIFY(!after.mid(before.size()).contains(QLatin1String("msgrecord(")));
        QVERIFY(!after.mid(before.size()).contains(QLatin1String("msgrecord ")));
    }

    // The list belongs to the open file: another user's file starts without
    // it, so that user's first message to the same chat gets its table.
    void anotherUsersFileMakesItsOwnTables()
    {
        const QString chatId = QStringLiteral("shared");
        DBMessage::saveMessage({ MessageCase::message(chatId, QStringLiteral("r1"),
                                                      QStringLiteral("m1")) });
        // Copied before the sign-in, because path() names the new user's file afterwards.
        const QString firstPath = path();
        // The sign-in has to come first, so that userDir() is already the directory of u2 when the
        // database is opened from it.
        m_env->signIn(QStringLiteral("u2"), m_root);
        DBMsgRecord::initOpenMsgDataBase(m_env->userDir());
        QVERIFY(path() != firstPath);
        MessageCase::onWriterThread([&] {
            DBMessage::saveMessage({ MessageCase::message(chatId, QStringLiteral("r2"),
                                                          QStringLiteral("m2")) });
        });
        // Each file must hold its own row alone: r2 in the new one and, checked next, r1 in the
        // first, which the change of user must leave as it was.
        QCOMPARE(MessageCase::query(path(), QStringLiteral("SELECT id FROM msgrecord_shared")),
                 QStringList { QStringLiteral("r2") });
        QCOMPARE(MessageCase::query(firstPath, QStringLiteral("SELECT id FROM msgrecord_shared")),
                 QStringList { QStringLiteral("r1") });
    }

    // The writer thread extends the list while this thread asks it.
    void listIsSharedSafelyWithReaders()
    {
        const QStringList chats = [] {
            QStringList ids;
            for (int i = 0; i < 60; ++i)
                ids << QStringLiteral("chat%1").arg(i);
            return ids;
        }();
        // Set by the writer after its last save and polled by the loop below; atomic because two
        // threads use it without a lock.
        std::atomic<bool> done { false };
        // The lambda refers to locals of this function, so nothing between start() and wait() may
        // leave the function early. A QVERIFY in the loop could do that, so the loop only counts.
        QThread *writer = QThread::create([&] {
            for (const QString &chatId : chats)
                DBMessage::saveMessage({ MessageCase::message(chatId, QStringLiteral("r"),
                                                              QStringLiteral("m")) });
            done = true;
        });
        writer->start();
        int known = 0;
        while (!done) {
            // Each pass counts afresh, adding 1 for a table that is known. The value left at the
            // end is from the last pass, which may have begun before the last tables were made; it
            // is 0 if the writer finished before the first pass.
            known = 0;
            for (const QString &chatId : chats)
                known += m_env->context()->hasMessageTable(DBMessage::getMessageTableName(chatId));
            QThread::yieldCurrentThread();
        }
        // The flag is set inside the thread's function, so the thread may still be running at this
        // point, and deleting a running QThread is fatal.
        writer->wait();
        delete writer;
        // With the writer finished the result no longer depends on timing, so each of the 60
        // tables can be demanded.
        for (const QString &chatId : chats)
            QVERIFY(DBMsgRecord::isMessageTableExist(DBMessage::getMessageTableName(chatId)));
        // The count depends on how the two threads interleave, so it is held to an upper bound and
        // not to an exact number.
        QVERIFY(known <= chats.size());
    }
};

TOVANE_TEST_MAIN(TestDbMsgTables, QCoreApplication)
#include "tst_db_msg_tables.moc"
