/*
 * Exercises saving messages on a database file: which column takes which member and how it reads
 * back, when a batch gets a transaction, what becomes of stored and failing messages, and what a
 * killed process leaves. The tests mostly call DBMessage::saveMessage and then look at the rows
 * with SQL of their own, next to the reader where both sides count. init opens an environment in
 * the directory for the case and cleanup closes it. The crash test closes it itself, lets a child
 * process write to that directory and opens it again, replaying the child's batches from a second
 * generator.
 */
#include "core/appcontext.h"
#include "log/logfilewriter.h"
#include "messagecase.h"
#include "messagegenerator.h"
#include "messages/dbmessagelayout.h"
#include "messages/dbmessagerow.h"
#include "testmain.h"

#include <QProcess>

#include <signal.h>

namespace {

// The log line up to the message id, which the failure test appends before it compares. The text
// has to match saveMessage's own character by character.
const QString kSaveError = QStringLiteral("DBMessage::saveMessage( const QString& myjid, const "
                                          "DBMessageSave& saveData ),ERROR:保存消息失败.msgid=");

// The five type-dependent columns come first, so they are fields 0 to 4 after a split, and the
// fixed ones start at 5. The three typeof columns at the end show that numbers are stored as
// integers and not as text. The table name is appended by the caller.
const QString kRawColumns = QStringLiteral(
    "SELECT extension1, extension2, extension3, videoRotate, atlist, id, jid, unique_jid, "
    "sender, time, content, true_content, message_flag, title_color, message_type, messageid, "
    "receivetime, readed, senderJid, ztime, msgStatus, burnFlag, sequenceId, picSubDir, "
    "bIsSecurity, typeof(message_type), typeof(readed), typeof(bIsSecurity) FROM ");

// The rows of a chat as "id|messageid", sorted by id so that a comparison doesn't depend on the
// order of insertion. The table name is built from the chat id and therefore quoted.
QStringList chatRows(const QString &path, const QString &chatId)
{
    return MessageCase::query(path, QStringLiteral("SELECT id, messageid FROM ")
                                        + DBSql::quoteIdentifier(QStringLiteral("msgrecord_")
                                                                 + chatId)
                                        + QStringLiteral(" ORDER BY id"));
}


// The batches the crash case saves, the same in parent and child: batch n
// goes to the five chats every batch shares and to a chat of its own.
QList<DBMessageSave> crashBatch(MessageGenerator &generator, int batch)
{
    // Parent and child each start a new generator at batch 1 and ask for the batches in order. The
    // parent can then name the messages the child saved without being told.
    QStringList chats = MessageGenerator::chatIds(QStringLiteral("old"), 5);
    chats << QStringLiteral("new%1").arg(batch);
    // 200 messages over six chats. The last chat has no table before its batch, so a batch creates
    // a table as well as adding rows to older ones.
    return generator.batch(chats, 200);
}

} // namespace

// Saves batches of 200 on a thread of its own until killed, printing each
// batch's number once saveMessage returned.
TOVANE_CHILD_CASE(saveBatchesUntilKilled)
{
    auto env = MessageCase::open(args.value(0));
    if (!env)
        return 2;
    // A number is printed after saveMessage returned, so a printed batch has to be on file. The
    // flush matters because stdout into a pipe is buffered: without it the parent would wait for
    // lines still held here, and the kill would lose them.
    QThread *writer = QThread::create([] {
        MessageGenerator generator;
        for (int batch = 1;; ++batch) {
            DBMessage::saveMessage(crashBatch(generator, batch));
            std::printf("saved %d\n", batch);
            std::fflush(stdout);
        }
    });
    writer->start();
    writer->wait();
    return 0;
}

class TestDbMsgSave : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;
    // Kept apart from the environment because the crash test closes that one and opens the same
    // directory again.
    QString m_root;

    QString path() const { return MessageCase::messagePath(*m_env); }

private slots:
    void init()
    {
        m_root = MessageCase::caseDir();
        m_env = MessageCase::open(m_root);
        QVERIFY(m_env);
    }

    void cleanup() { m_env.reset(); }

    // The layout by type, as committed and reviewed.
    void layoutIsAsCommitted()
    {
        // 78 types: -1 and 100 lie outside the run from 0 to 75 and show what types beyond it get.
        QList<int> types { -1 };
        for (int type = 0; type <= 75; ++type)
            types << type;
        types << 100;
        // The layout is compared as text with a stored copy, so a changed column for one type
        // shows up even where the round trip would still agree with itself.
        QVERIFY(DBTestKit::matchesGolden(QStringLiteral("msg_layout.golden"),
                                         DBMessageLayout::describe(types)));
    }

    // Each type's row holds the write side's members and reads back into the
    // read side's; every other member reads back as its default.
    void layoutRoundTrip_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("-1") << -1;
        for (int type = 0; type <= 75; ++type)
            QTest::newRow(qPrintable(QString::number(type))) << type;
        QTest::newRow("100") << 100;
    }

    void layoutRoundTrip()
    {
        QFETCH(int, type);
        // The members hold different values, so a column filled from the wrong member doesn't
        // match by chance.
        const DBMessageSave record = MessageCase::distinctRecord(type, QStringLiteral("layout"));
        DBMessage::saveMessage({ record });

        const QStringList raw = MessageCase::query(
            path(), kRawColumns + QStringLiteral("msgrecord_layout WHERE id = ?"), { record.id });
        QCOMPARE(raw.size(), 1);
        const QStringList columns = raw.first().split(QLatin1Char('|'));
        // The expectation is taken from the layout table itself: what is tested is that the writer
        // follows the table, while the table is held in place by layoutIsAsCommitted.
        const DBMessageTypedColumns &written = DBMessageLayout::writeSide(type);
        QCOMPARE(columns.mid(0, 5),
                 (QStringList { written.extension1.textOf(record),
                                written.extension2.textOf(record),
                                written.extension3.textOf(record),
                                written.videoRotate.textOf(record), written.atlist.textOf(record) }));
        QCOMPARE(columns.mid(5),
                 (QStringList { record.id, "jid", "layout", "sender", record.time, "content",
                                "true content", "flag", "color", QString::number(type),
                                record.messageid, "received", "1", "senderjid", record.ztime,
                                "status", "T", record.sequenceId, "sub", "1", "integer",
                                "integer", "integer" }));

        const DBMessageSave back = MessageCase::readBack(path(), QStringLiteral("msgrecord_layout"), record.id);
        QCOMPARE(back.id, record.id);
        QCOMPARE(back.unique_jid, record.unique_jid);
        QCOMPARE(back.message_type, type);
        QCOMPARE(back.ztime, record.ztime);
        QCOMPARE(back.sequenceId, record.sequenceId);
        QCOMPARE(back.readed, 1);
        QCOMPARE(back.bIsSecurity, true);
        QCOMPARE(back.burnFlag, record.burnFlag);
        // Columns in the order the reader applies them: atlist, then the rest.
        const DBMessageTypedColumns &read = DBMessageLayout::readSide(type);
        // The order matters where two columns name the same member: the loop below overwrites the
        // expected value, so the later column wins.
        const QList<QPair<DBMessageMember, QString>> applied {
            { read.atlist, columns.at(4) },     { read.videoRotate, columns.at(3) },
            { read.extension1, columns.at(0) }, { read.extension2, columns.at(1) },
            { read.extension3, columns.at(2) },
        };
        const DBMessageSave defaults;
        for (const DBMessageMember &member : MessageCase::typedMembers()) {
            QString expected = member.textOf(defaults);
            for (const auto &column : applied)
                if (qstrcmp(column.first.name(), member.name()) == 0) {
                    // The column text goes through a scratch record so that it is converted the
                    // way the member converts it: text given to a number member becomes a number
                    // and is printed again.
                    DBMessageSave scratch;
                    member.assign(scratch, column.second);
                    expected = member.textOf(scratch);
                }
            QVERIFY2(member.textOf(back) == expected,
                     qPrintable(QStringLiteral("%1: %2 instead of %3")
                                    .arg(QString::fromLatin1(member.name()), member.textOf(back),
                                         expected)));
        }
    }

    // Where writing and reading differ, stored files rely on it.
    void asymmetriesStay_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("written"); // extension1-3, videoRotate, atlist
        QTest::addColumn<QStringList>("readBack");
        QTest::newRow("62 written, not read")
            << 62 << "rowText-v|videoRotate-v||typeText6-v|atlist-v"
            << QStringList { "rowText=", "videoRotate=", "atlist=atlist-v" };
        QTest::newRow("66 written, not read")
            << 66 << "typeText13-v|typeText14-v|videoRotate-v|typeText6-v|atlist-v"
            << QStringList { "typeText13=", "typeText14=", "videoRotate=" };
        QTest::newRow("70 written, not read") << 70 << "11|||typeText6-v|atlist-v"
                                              << QStringList { "typeValue1=0" };
        // typeText6 is written to the videoRotate column, and the reader puts it into the
        // videoRotate member: the text has changed places and typeText6 is empty.
        QTest::newRow("3 reads videoRotate elsewhere")
            << 3 << "typeText3-v|typeText7-v|typeText5-v|typeText6-v|atlist-v"
            << QStringList { "videoRotate=typeText6-v", "typeText6=" };
        // videoRotate leaves through extension2 and returns as typeText20. atlist leaves through
        // extension3, with its own column empty, and returns as atlist.
        QTest::newRow("51 reads extension2 elsewhere")
            << 51 << "13|videoRotate-v|atlist-v|typeText6-v|"
            << QStringList { "typeValue3=13", "typeText20=videoRotate-v", "videoRotate=",
                             "atlist=atlist-v" };
        QTest::newRow("58 extension3 not read")
            << 58 << "13|typeText20-v|videoRotate-v|typeText6-v|atlist-v"
            << QStringList { "typeValue3=13", "typeText20=typeText20-v", "videoRotate=" };
        QTest::newRow("4 file") << 4 << "typeText3-v|typeText4-v|typeText5-v|typeText6-v|atlistAlt-v"
                                << QStringList { "typeText6=typeText6-v", "atlistAlt=atlistAlt-v",
                                                 "atlist=" };
        QTest::newRow("100 unknown") << 100 << "|||typeText6-v|atlist-v"
                                     << QStringList { "typeText6=", "atlist=atlist-v" };
    }

    void asymmetriesStay()
    {
        QFETCH(int, type);
        QFETCH(QString, written);
        QFETCH(QStringList, readBack);
        const DBMessageSave record = MessageCase::distinctRecord(type, QStringLiteral("odd"));
        DBMessage::saveMessage({ record });
        const QStringList raw = MessageCase::query(
            path(),
            QStringLiteral("SELECT extension1, extension2, extension3, videoRotate, atlist FROM "
                           "msgrecord_odd WHERE id = ?"),
            { record.id });
        QCOMPARE(raw, QStringList { written });
        const DBMessageSave back = MessageCase::readBack(path(), QStringLiteral("msgrecord_odd"), record.id);
        for (const QString &pair : readBack) {
            const QString name = pair.section(QLatin1Char('='), 0, 0);
            for (const DBMessageMember &member : MessageCase::typedMembers())
                if (QString::fromLatin1(member.name()) == name)
                    QCOMPARE(name + QLatin1Char('=') + member.textOf(back), pair);
        }
    }

    // A file row keeps extension3's "1" unless the sender set it.
    void fileStateDefaultsToOne()
    {
        // typeText5, the member behind extension3 for this type, is left alone, and the default of
        // a new record is stored.
        DBMessageSave record = MessageCase::message(QStringLiteral("c1"), QStringLiteral("r1"),
                                                    QStringLiteral("m1"));
        record.message_type = 4;
        DBMessage::saveMessage({ record });
        QCOMPARE(MessageCase::query(path(), QStringLiteral("SELECT extension3 FROM msgrecord_c1")),
                 QStringList { QStringLiteral("1") });
    }

    // One row: no transaction. Two rows of two new chats: two tables with
    // their indexes, one transaction.
    void batchTransactions()
    {
        const QSqlDatabase db = DBMsgRecord::getThreadDB();
        DBTestKit::StatementTrace trace(db);
        DBMessage::saveMessage({ MessageCase::message(QStringLiteral("c1"), QStringLiteral("r1"),
                                                      QStringLiteral("m1")) });
        QCOMPARE(MessageCase::countOf(trace.statements(), QStringLiteral("BEGIN")), 0);
        QCOMPARE(MessageCase::countOf(trace.statements(), QStringLiteral("COMMIT")), 0);
        QCOMPARE(MessageCase::countOf(trace.statements(), QStringLiteral("INSERT INTO \"msgrecord_c1\"")), 1);
        QCOMPARE(chatRows(path(), QStringLiteral("c1")), QStringList { "r1|m1" });

        trace.clear();
        DBMessage::saveMessage({ MessageCase::message(QStringLiteral("c2"), QStringLiteral("r2"),
                                                      QStringLiteral("m2")),
                                 MessageCase::message(QStringLiteral("c3"), QStringLiteral("r3"),
                                                      QStringLiteral("m3")) });
        const QStringList statements = trace.statements();
        QCOMPARE(MessageCase::countOf(statements, QStringLiteral("CREATE TABLE")), 2);
        // Three indexes for each of the two new tables.
        QCOMPARE(MessageCase::countOf(statements, QStringLiteral("CREATE INDEX")), 6);
        QCOMPARE(MessageCase::countOf(statements, QStringLiteral("BEGIN")), 1);
        QCOMPARE(MessageCase::countOf(statements, QStringLiteral("COMMIT")), 1);
        // BEGIN comes before the tables are created and COMMIT after the last row. SQLite undoes
        // CREATE TABLE on a rollback, so a batch cut short leaves no new table without its rows.
        QVERIFY(statements.first().startsWith(QLatin1String("BEGIN")));
        QVERIFY(statements.last().startsWith(QLatin1String("COMMIT")));
        QCOMPARE(chatRows(path(), QStringLiteral("c2")), QStringList { "r2|m2" });
        QCOMPARE(chatRows(path(), QStringLiteral("c3")), QStringList { "r3|m3" });

        trace.clear();
        DBMessage::saveMessage({});
        QCOMPARE(trace.statements(), QStringList());
    }

    // A message already stored is skipped without a word; an empty message
    // id is one id like any other.
    void storedMessagesAreSkipped()
    {
        // A null QString here and an empty one in the second batch: both have to count as the same
        // id. Stored as NULL, the first would never match "messageid = ?" and r9 would be added;
        // the typeof check below shows that it is stored as text.
        DBMessageSave emptyId = MessageCase::message(QStringLiteral("c1"), QStringLiteral("r0"),
                                                     QString());
        DBMessage::saveMessage({ MessageCase::message(QStringLiteral("c1"), QStringLiteral("r1"),
                                                      QStringLiteral("m1")),
                                 emptyId });
        // A known message id under a new row id and with new content: neither r2 nor "changed" may
        // show up afterwards.
        DBMessageSave again = MessageCase::message(QStringLiteral("c1"), QStringLiteral("r2"),
                                                   QStringLiteral("m1"));
        again.content = QStringLiteral("changed");
        DBMessageSave emptyAgain = MessageCase::message(QStringLiteral("c1"),
                                                        QStringLiteral("r9"), QStringLiteral(""));
        const QStringList log = DBTestKit::LogCapture::capture([&] {
            DBMessage::saveMessage({ again, emptyAgain,
                                     MessageCase::message(QStringLiteral("c1"),
                                                          QStringLiteral("r3"),
                                                          QStringLiteral("m3")) });
        });
        QCOMPARE(log, QStringList());
        QCOMPARE(chatRows(path(), QStringLiteral("c1")), (QStringList { "r0|", "r1|m1", "r3|m3" }));
        QCOMPARE(MessageCase::query(path(),
                                    QStringLiteral("SELECT content, typeof(messageid) FROM "
                                                   "msgrecord_c1 WHERE id IN ('r0', 'r1') "
                                                   "ORDER BY id")),
                 (QStringList { "text of |text", "text of m1|text" }));
    }

    // A failing row is logged with its message id and the driver's error;
    // the rows around it are stored.
    void failingRowsAreLoggedAndSkipped_data()
    {
        QTest::addColumn<QString>("failingId");
        QTest::addColumn<QString>("failingChat");
        QTest::addColumn<QString>("errorPart");
        QTest::newRow("trigger") << "m2" << "c1" << "refused by trigger";
        QTest::newRow("primary key") << "m2" << "c1" << "UNIQUE constraint failed";
        // A chat table an older version made, without the last columns.
        QTest::newRow("table of another shape") << "m2" << "c2" << "has no column named";
    }

    void failingRowsAreLoggedAndSkipped()
    {
        QFETCH(QString, failingId);
        QFETCH(QString, failingChat);
        QFETCH(QString, errorPart);
        const QSqlDatabase db = DBMsgRecord::getThreadDB();
        // The table has to exist before the trigger can be attached to it.
        QVERIFY(DBMessage::createMessageTableByChatUid(QStringLiteral("msgrecord_c1"), db));
        // The failing message sits between two good ones, so r1 shows that earlier work is kept
        // and r3 that the batch goes on.
        QList<DBMessageSave> batch {
            MessageCase::message(QStringLiteral("c1"), QStringLiteral("r1"), QStringLiteral("m1")),
            MessageCase::message(failingChat, QStringLiteral("r2"), failingId),
            MessageCase::message(QStringLiteral("c1"), QStringLiteral("r3"), QStringLiteral("m3")),
        };
        if (failingChat != QLatin1String("c1")) {
            // picSubDir and bIsSecurity are absent, so an insert that names them is refused. As a
            // table for c2 is already there, the save works with it instead of creating its own.
            QVERIFY(MessageCase::execute(
                path(), QStringLiteral("CREATE TABLE msgrecord_c2(id VARCHAR(20) PRIMARY KEY, "
                                       "jid, unique_jid, sender, time, content, true_content, "
                                       "message_flag, title_color, message_type INT, "
                                       "receivetime, readed INT, senderJid, ztime, msgStatus, "
                                       "burnFlag, messageid, videoRotate, extension1, "
                                       "extension2, extension3, atlist, sequenceId INT64)")));
        } else if (QTest::currentDataTag() == QByteArray("trigger")) {
            // RAISE(ABORT) undoes the one statement and leaves the surrounding transaction open,
            // which lets r3 follow and the COMMIT succeed.
            QVERIFY(MessageCase::execute(
                path(), QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON msgrecord_c1 WHEN "
                                       "NEW.messageid = 'm2' BEGIN SELECT RAISE(ABORT, 'refused "
                                       "by trigger'); END")));
        } else {
            // A new message id under a row id already stored.
            DBMessage::saveMessage({ MessageCase::message(QStringLiteral("c1"),
                                                          QStringLiteral("r2"),
                                                          QStringLiteral("m0")) });
        }
        const QList<LogFileText::Entry> entries
            = DBTestKit::LogCapture::captureEntries([&] { DBMessage::saveMessage(batch); });
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().level, LogFileWriter::levelName(5));
        QVERIFY2(entries.first().message.startsWith(kSaveError + failingId
                                                    + QStringLiteral("，数据库错误:")),
                 qPrintable(entries.first().message));
        QVERIFY2(entries.first().message.contains(errorPart), qPrintable(entries.first().message));
        QVERIFY(entries.first().location.contains(QLatin1String("dbmessage.cpp:")));
        const QStringList rows = chatRows(path(), QStringLiteral("c1"));
        QVERIFY(rows.contains(QStringLiteral("r1|m1")));
        QVERIFY(rows.contains(QStringLiteral("r3|m3")));
        // In the primary key case r2 is present with m0, so the pair is tested and not the row id
        // alone.
        QVERIFY(!rows.contains(QStringLiteral("r2|m2")));
    }

    // Without the thread's pooled connection the batch runs on the main one.
    void missingDriverFallsBackToMainConnection()
    {
        // Releasing the pool takes away the connection that the save would use on this thread.
        m_env->context()->releaseDBConnectPool();
        const QList<LogFileText::Entry> entries = DBTestKit::LogCapture::captureEntries([] {
            DBMessage::saveMessage({ MessageCase::message(QStringLiteral("c1"),
                                                          QStringLiteral("r1"),
                                                          QStringLiteral("m1")) });
        });
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().level, LogFileWriter::levelName(2));
        QCOMPARE(entries.first().message,
                 QStringLiteral("DBMessage::saveMessage DriverNotAvailable driverName "));
        QCOMPARE(chatRows(path(), QStringLiteral("c1")), QStringList { "r1|m1" });
    }

    // Killed mid-batch: the file is sound, every batch reported is whole,
    // the one in flight is whole or absent.
    void killedWriterLeavesWholeBatches()
    {
        // Closed before the child starts, so the two processes don't hold the file at the same
        // time.
        m_env.reset();
        std::unique_ptr<QProcess> child(
            TestSupport::startChild(QStringLiteral("saveBatchesUntilKilled"), { m_root }));
        QVERIFY(child);
        QByteArray output;
        // The macro evaluates its expression again and again, and each time the += adds what has
        // arrived, so no output is dropped between tries. The line break in the pattern makes sure
        // the third line is complete.
        QTRY_VERIFY_WITH_TIMEOUT((output += child->readAllStandardOutput()).contains("saved 3\n"),
                                 300000);
        ::kill(pid_t(child->processId()), SIGKILL);
        // SIGKILL gives the child no chance to finish or clean up. Its end has to be awaited
        // before the file is reopened, and the pipe may still hold lines printed since the last
        // read, which raise the number of batches to check.
        QVERIFY(child->waitForFinished(60000));
        output += child->readAllStandardOutput();
        int reported = 0;
        // The number follows the six characters of "saved ", so "saved 12" gives 12. Taking the
        // maximum means a last line cut to "saved 1" cannot lower the count.
        for (const QByteArray &line : output.split('\n'))
            if (line.startsWith("saved "))
                reported = qMax(reported, line.mid(6).toInt());
        QVERIFY(reported >= 3);

        m_env = MessageCase::open(m_root);
        QVERIFY(m_env);
        QCOMPARE(DBTestKit::rows(path(), QStringLiteral("PRAGMA integrity_check")),
                 QStringList { QStringLiteral("ok") });
        MessageGenerator generator;
        // The child saves one batch at a time, so at most one can be unreported: with 3 reported,
        // batches 1 to 3 must be whole and batch 4 may be whole, if the kill came between the
        // commit and the print, or absent.
        for (int batch = 1; batch <= reported + 1; ++batch) {
            int stored = 0;
            const QList<DBMessageSave> messages = crashBatch(generator, batch);
            // Counts the messages one by one in their chats' tables. If the table of the last
            // batch's own chat was never committed and the query returns no row, value(0) is an
            // empty text and adds 0.
            for (const DBMessageSave &message : messages)
                stored += MessageCase::query(path(),
                                             QStringLiteral("SELECT count(*) FROM ")
                                                 + DBSql::quoteIdentifier(QStringLiteral(
                                                                              "msgrecord_")
                                                                          + message.unique_jid)
                                                 + QStringLiteral(" WHERE messageid = ?"),
                                             { message.messageid })
                              .value(0)
                              .toInt();
            if (batch <= reported)
                QCOMPARE(stored, messages.size());
            else
                QVERIFY2(stored == 0 || stored == messages.size(),
                         qPrintable(QStringLiteral("%1 of the batch in flight").arg(stored)));
        }
    }
};

TOVANE_TEST_MAIN(TestDbMsgSave, QCoreApplication)
#include "tst_db_msg_save.moc"
