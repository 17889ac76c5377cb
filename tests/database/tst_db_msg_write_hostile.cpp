/*
 * Stores messages whose ids, texts and times contain quotes, wildcards, SQL fragments, very long
 * text or characters outside valid UTF-16, then checks that DBMessage treats them as plain values.
 * The main test sends one value through every place of the write calls, next to a harmless row
 * named other that shows whether a call reached too far. Its steps build on each other, since
 * later checks depend on marks, times and deletions made by earlier ones. The smaller tests cover
 * table names built from unusual chat ids, lone surrogates in stored text and ids written as SQL
 * conditions.
 */
#include "core/displayclock.h"
#include "messagecase.h"
#include "messages/dbmessagerow.h"
#include "testmain.h"

using MessageCase::kUser;

namespace {


QStringList schemaEntriesByName(const QString &path)
{
    // Indexes that SQLite makes by itself for unique or primary keys have no SQL text and are left
    // out. Sorting by name puts a table before its own indexes, because their names extend the
    // table's name.
    return MessageCase::query(path, QStringLiteral("SELECT type || ' ' || name FROM sqlite_master "
                                                   "WHERE sql IS NOT NULL ORDER BY name"));
}

// One column of the rows of a chat table, by row id.
QStringList column(const QString &path, const QString &chatId, const QString &name)
{
    // The id is part of a table name here, and names cannot be bound as parameters, so the whole
    // name is quoted as one identifier. ifnull writes NULL as a word, which keeps it distinct from
    // an empty string in the results.
    const QString table = DBSql::quoteIdentifier(QStringLiteral("msgrecord_") + chatId);
    return MessageCase::query(path, QStringLiteral("SELECT id || '=' || ifnull(")
                                        + DBSql::quoteIdentifier(name)
                                        + QStringLiteral(", 'NULL') FROM ") + table
                                        + QStringLiteral(" ORDER BY id = 'other', id"));
}

QStringList baseColumn(const QString &path, const QString &name)
{
    // Sorts on whether the id is other first, so that row comes last whatever the tested value is.
    // By id alone, "x!y" would come after it and "50%" before it, and the expected lists would
    // need two orders.
    return MessageCase::query(path, QStringLiteral("SELECT id || '=' || ifnull(")
                                        + DBSql::quoteIdentifier(name)
                                        + QStringLiteral(", 'NULL') FROM msgrecord ORDER BY "
                                                         "id = 'other', id"));
}

} // namespace

class TestDbMsgWriteHostile : public QObject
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
    }

    void cleanup() { m_env.reset(); }

    // The value as chat id, row id, message id, sequence text, content and
    // time: stored and found again exactly, and every operation touches the
    // row meant and no other.
    void valuesStayValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("single quote") << "O'Brien";
        QTest::newRow("double quote") << "a\"b";
        // Percent and underscore are wildcards in LIKE, and the exclamation mark is the escape
        // character in this suite's own LIKE query. They would give wrong matches if a value were
        // ever used as a pattern.
        QTest::newRow("percent") << "50%";
        QTest::newRow("underscore") << "a_b";
        QTest::newRow("bang") << "x!y";
        QTest::newRow("statement") << "'; DROP TABLE msgrecord; --";
        QTest::newRow("long") << QString(10000, QLatin1Char('w'));
        QTest::newRow("cjk") << QString::fromUtf8("聊天记录");
        QTest::newRow("emoji") << QString::fromUtf8("🙂👍");
    }

    void valuesStayValues()
    {
        QFETCH(QString, value);
        const QStringList schemaBefore = schemaEntriesByName(path());

        // The value takes all four places: chat, row id, message id and sequence. The other row
        // shares only the chat, so each later call must tell the two apart by the remaining
        // values.
        DBMessageSave hostile = MessageCase::message(value, value, value, value);
        hostile.content = value;
        hostile.time = value;
        hostile.ztime = value;
        DBMessageSave other = MessageCase::message(value, QStringLiteral("other"),
                                                   QStringLiteral("othermsg"), QStringLiteral("1"));
        DBMessage::saveMessage({ hostile, other });
        // Repeats the message id under a new row id. The check of the messageid column further
        // down finds no row called again, so a second save of a known message id adds nothing.
        DBMessage::saveMessage({ MessageCase::message(value, QStringLiteral("again"), value) });
        // The base rows both get the value as their time, but only the first gets it as sequence;
        // other has 1. The period and atlist checks below depend on this difference.
        for (const QString &id : { value, QStringLiteral("other") })
            QVERIFY(MessageCase::execute(
                path(),
                QStringLiteral("INSERT INTO msgrecord (id, unique_jid, sequenceId, readed, time) "
                               "VALUES (?, ?, ?, 0, ?)"),
                { id, MessageCase::pairId(kUser, value), id == value ? value : "1", value }));

        // Round trip through the reader.
        const QString bare = QStringLiteral("msgrecord_") + value;
        {
            // The block makes the query and the database handle go out of scope before
            // removeDatabase is called. Qt warns about a connection still in use if either of them
            // is alive at that point.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                        QStringLiteral("hostile"));
            db.setDatabaseName(path());
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.prepare(g_strSelectMessage + DBSql::quoteIdentifier(bare)
                                  + QStringLiteral(" WHERE id = ?")));
            query.addBindValue(value);
            QVERIFY(query.exec() && query.next());
            const DBMessageSave back = readMessageSaveFromQuery(query);
            QCOMPARE(back.id, value);
            QCOMPARE(back.messageid, value);
            // The expected chat id is the part before an at sign. None of the tested values
            // contains one, so here it is the whole value.
            QCOMPARE(back.unique_jid, value.section(QLatin1Char('@'), 0, 0));
            QCOMPARE(back.sequenceId, value);
            QCOMPARE(back.content, value);
            QCOMPARE(back.time, value);
            QCOMPARE(back.ztime, value);
            QVERIFY(!query.next());
        }
        QSqlDatabase::removeDatabase(QStringLiteral("hostile"));
        QCOMPARE(column(path(), value, QStringLiteral("messageid")),
                 (QStringList { value + QLatin1Char('=') + value, "other=othermsg" }));

        // Marked by id in both tables, then by sequence, then unmarked again.
        DBMessage::delMessageByFrdAndId(kUser, value, { value });
        QCOMPARE(column(path(), value, QStringLiteral("readed")),
                 (QStringList { value + QStringLiteral("=3"), "other=0" }));
        QCOMPARE(baseColumn(path(), QStringLiteral("readed")),
                 (QStringList { value + QStringLiteral("=3"), "other=0" }));
        // Marking by id has left readed at 3. Setting it back lets the burn start from an unmarked
        // row.
        QVERIFY(MessageCase::execute(path(), QStringLiteral("UPDATE ")
                                                 + DBSql::quoteIdentifier(bare)
                                                 + QStringLiteral(" SET readed = 0")));
        DBMessage::burnMessageBySequence(kUser, value, value);
        QCOMPARE(column(path(), value, QStringLiteral("msgStatus")),
                 (QStringList { value + QStringLiteral("=burn"), "other=" }));
        // Burning also sets readed to 3, so both tables are cleared here. Otherwise the period
        // check below would find old marks and pass even if its call did nothing.
        QVERIFY(MessageCase::execute(path(), QStringLiteral("UPDATE ")
                                                 + DBSql::quoteIdentifier(bare)
                                                 + QStringLiteral(" SET readed = 0")));
        QVERIFY(MessageCase::execute(path(), QStringLiteral("UPDATE msgrecord SET readed = 0")));

        DBMessage::updateMessageContent(kUser, value, value, value + QLatin1Char('!'));
        QCOMPARE(column(path(), value, QStringLiteral("content")),
                 (QStringList { value + QStringLiteral("=") + value + QLatin1Char('!'),
                                "other=text of othermsg" }));
        DBMessage::updateMessageStatus(kUser, value, value, value);
        QCOMPARE(column(path(), value, QStringLiteral("msgStatus")),
                 (QStringList { value + QLatin1Char('=') + value, "other=" }));
        // Marked by period with the value as both times.
        QVERIFY(DBMessage::delMessageByFriend(kUser, value, 4, value, value));
        // The chat table's other row has its own date and lies outside a period that starts and
        // ends at the value. In the base table both rows have the value as time, so there both are
        // marked.
        QCOMPARE(column(path(), value, QStringLiteral("readed")),
                 (QStringList { value + QStringLiteral("=3"), "other=0" }));
        QCOMPARE(baseColumn(path(), QStringLiteral("readed")),
                 (QStringList { value + QStringLiteral("=3"), "other=3" }));
        // This has to follow the period check: the value is no valid date, so the call empties
        // time, and a period from value to value would no longer find the row.
        DBMessage::updateMessageSendSuccess(kUser, value, value, value, value);
        QCOMPARE(column(path(), value, QStringLiteral("ztime")),
                 (QStringList { value + QLatin1Char('=') + value,
                                "other=2026-01-05 09:00:00.000" }));
        QVERIFY(DBMessage::updateFileMsgRecevieStatus(value, value, true, value, false, false));
        QCOMPARE(column(path(), value, QStringLiteral("extension1")),
                 (QStringList { value + QLatin1Char('=') + value, "other=" }));
        // No row was given the request id none, so the true answer shows that the statement ran,
        // not that it changed a row.
        QVERIFY(DBMessage::updateISrvApplyStatus(value, QStringLiteral("none"), value));
        DBMessage::updateCloudFileMessageStatus(value, kUser, value, 1);
        // Sequence 1 belongs to other in the base table, so that row takes the text. The first row
        // was inserted without an atlist and still reads NULL.
        QCOMPARE(baseColumn(path(), QStringLiteral("atlist")),
                 (QStringList { value + QStringLiteral("=NULL"), "other=" + value }));

        // Deleted by id, then marks by id and sequence find nothing more.
        DBMessage::deleteLocalMessageByDbIds(kUser, value, { value });
        QCOMPARE(column(path(), value, QStringLiteral("id")), QStringList { "other=other" });
        QCOMPARE(baseColumn(path(), QStringLiteral("id")), QStringList { "other=other" });
        DBMessage::delMessageByFrdAndId(kUser, value, { value });
        DBMessage::burnMessageBySequence(kUser, value, value);
        QCOMPARE(column(path(), value, QStringLiteral("readed")), QStringList { "other=0" });

        // Every other operation with the value in each place: the other row
        // of the chat stays as it was.
        const QString selectOther = QStringLiteral("SELECT * FROM ")
            + DBSql::quoteIdentifier(bare) + QStringLiteral(" WHERE id = 'other'");
        // The row with the tested value is gone by now, and other has sequence 1. The calls below
        // use the value or sequences from 7 to 9, so none of them should find a row in the chat
        // table.
        const QStringList otherBefore = MessageCase::query(path(), selectOther);
        DBMessage::burnMessage(kUser, value, value);
        DBMessage::burnMessagesBySequence(kUser, value, 7, 9);
        DBMessage::updateMessageReadedBySequence(kUser, value, value);
        DBMessage::updateMessagesReaded(kUser, value, 7, 9);
        DBMessage::updateMessagesStatus(kUser, value, 7, 9, value);
        DBMessage::updateMessageSequenceByMessageId(kUser, value, value, value);
        DBMessage::recallMessageBySequence(kUser, value, 7, value, value);
        DBMessage::recallMessageBySequenceTrue(kUser, value, 7);
        DBMessage::updateMucMessageAtReadCount(kUser, value, 7, 3);
        DBMessage::updateServiceDataJsonString(kUser, value, 7, value);
        DBMessage::updateValidateMessageStatus(kUser, value, 7, value, value);
        DBMessage::updateAddFriendMessageStatus(kUser, value, value, value);
        DBMessage::updateAuthApplyMsgStatus(value, value, value);
        DBMessageSave video = hostile;
        // The type has to be one that the call rewrites, otherwise it would return without running
        // a statement and the check would prove nothing.
        video.message_type = 3;
        DBMessage::updataVideoMessage(video);
        // With now at 1 June 2026 the seven-day period starts on 25 May, well after the other
        // row's January date. On the real clock the result would depend on the day of the run. The
        // clock is put back by hand because this class's cleanup does not do it.
        DisplayClock::setFixedNow(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
        DBMessage::delMessageByFriend(kUser, value, 1);
        DisplayClock::useSystemTime();
        DBMessage::deleteLocalMessages(kUser, value, 7, 9);
        QCOMPARE(MessageCase::query(path(), selectOther), otherBefore);

        // Only the chat's table and its indexes are new in the file.
        QStringList added = schemaEntriesByName(path());
        // Takes each earlier entry out once, so what remains was created during the test. A value
        // that ran as SQL could leave an extra table or index here, or remove msgrecord and make
        // the count below fail.
        for (const QString &name : schemaBefore)
            added.removeOne(name);
        QCOMPARE(added, (QStringList { "table " + bare, "index " + bare + "_index1",
                                       "index " + bare + "_index_sequenceId",
                                       "index " + bare + "_index_time" }));
        QCOMPARE(MessageCase::query(path(), QStringLiteral("SELECT count(*) FROM msgrecord")),
                 QStringList { "1" });
    }

    void chatIdsOutsideUtf16_data()
    {
        QTest::addColumn<QString>("chatId");
        QTest::addColumn<QString>("table");
        // A surrogate without its partner has no valid UTF-8 form, so the table name spells it as
        // a backslash, u and four hex digits. The quote behind it must still be escaped as part of
        // the name.
        QTest::newRow("lone surrogate before a quote")
            << QStringLiteral("p") + QChar(0xD800) + QStringLiteral("\"x")
            << QStringLiteral("msgrecord_p\\uD800\"x");
        QTest::newRow("lone low surrogate") << QStringLiteral("a") + QChar(0xDC00)
                                            << QStringLiteral("msgrecord_a\\uDC00");
        // The length is passed explicitly because the text contains a NUL, at which a search for
        // the terminator would stop after the first letter.
        QTest::newRow("NUL") << QString::fromUtf16(u"a\0b", 3)
                             << QStringLiteral("msgrecord_a\\u0000b");
        QTest::newRow("valid id unchanged") << QStringLiteral("z😀\"-y")
                                            << QStringLiteral("msgrecord_z😀\"-y");
    }

    // The chat's table is one identifier whatever the id holds: its message
    // is stored, found again and listed under the table's name.
    void chatIdsOutsideUtf16()
    {
        QFETCH(QString, chatId);
        QFETCH(QString, table);
        DBMessage::saveMessage({ MessageCase::message(chatId, QStringLiteral("r1"),
                                                      QStringLiteral("m1")) });
        // The escaped underscore stands for itself, so only chat tables are listed. Finding
        // exactly one shows that the id did not break the statement into another name.
        QCOMPARE(MessageCase::query(path(),
                                    QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                                   "'table' AND name LIKE 'msgrecord!_%' ESCAPE "
                                                   "'!'")),
                 QStringList { table });
        const QList<DBMessageSave> found = DBMessage::getMessagesOfChats(kUser, { chatId });
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().messageid, QStringLiteral("m1"));
        QStringList chatIds;
        MessageCase::onWriterThread([&] { chatIds = DBMessage::getAllMessageChatIds(); });
        // The listing gives the name as stored after the ten characters of "msgrecord_", so an id
        // with a lone surrogate comes back in its spelled-out form and not as it was passed in.
        QCOMPARE(chatIds, QStringList { table.mid(int(qstrlen("msgrecord_"))) });
    }

    void loneSurrogates_data() { DBTestKit::addLoneSurrogateRows(); }

    void loneSurrogates()
    {
        QFETCH(QString, value);
        QFETCH(QString, stored);
        DBMessageSave record = MessageCase::message(QStringLiteral("c1"), value, value);
        record.content = value;
        DBMessage::saveMessage({ record });
        // The lookup uses the original value, while the row holds the converted one. It is found
        // only if the search value is converted in the same way as on saving.
        const DBMessageSave back = DBMessage::getMessageByMessageId(QStringLiteral("c1"), value);
        QCOMPARE(back.messageid, stored);
        QCOMPARE(back.content, stored);
    }

    // An id written to widen the condition marks nothing else.
    void injectedIdMarksNoOtherRow()
    {
        DBMessage::saveMessage({ MessageCase::message("c1", "r1", "m1"),
                                 MessageCase::message("c1", "r2", "m2") });
        QVERIFY(MessageCase::execute(
            path(),
            QStringLiteral("INSERT INTO msgrecord (id, unique_jid, readed) VALUES ('r1', ?, 0)"),
            { MessageCase::pairId(kUser, "c1") }));
        // Pasted between quotes, this id would turn the condition into id = '1' OR '1'='1', which
        // is true for every row. The next two calls try the same through the chat id, and
        // selection 0 adds no time limit that could hide a match.
        DBMessage::delMessageByFrdAndId(kUser, "c1", { "1' OR '1'='1" });
        DBMessage::delMessageByFriend(kUser, "c1' OR '1'='1", 0);
        DBMessage::delMessageByGroup(kUser, { "c1' OR '1'='1" });
        QCOMPARE(column(path(), "c1", QStringLiteral("readed")), (QStringList { "r1=0", "r2=0" }));
        QCOMPARE(baseColumn(path(), QStringLiteral("readed")), QStringList { "r1=0" });
    }
};

TOVANE_TEST_MAIN(TestDbMsgWriteHostile, QCoreApplication)
#include "tst_db_msg_write_hostile.moc"
