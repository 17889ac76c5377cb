/*
 * Checks how DBSession writes and reads the rows of message_session. A test saves SessionData
 * records through batchSaveSession, then looks at them through DBSession's readers or as plain SQL
 * on the file; doing both keeps a writer and a reader that share one mistake from hiding it. Whole
 * records are compared as text built by the helpers at the top, so a failed comparison prints the
 * values. The environment sits in one member, built before and dropped after a test function or
 * data row, and the row counts expected below assume a table that starts empty.
 */
#include "storecase.h"
#include "testmain.h"

namespace {

// quote() gives a value as an SQL literal, so the text 5 shows as '5', the number 5 as 5 and NULL
// as NULL. The order has to match the expected text in insertAndUpdate, which lists the values by
// position.
const QString kQuotedColumns = QStringLiteral(
    "quote(localDelete), quote(serverDelete), quote(localRead), quote(serverRead), "
    "quote(localReadStatus), quote(serverReadStatus), quote(archSeq), quote(startSeq), "
    "quote(endSeq), quote(maxSeq), quote(recall), quote(noticeid), quote(noticestatus), "
    "quote(atList)");

// Ranges are joined with no separator, as the brackets already divide them: {3,3} and {5,9} give
// (3,3)(5,9). An empty list gives the empty text.
QString rangesText(const QList<SeqRange> &ranges)
{
    QStringList items;
    for (const SeqRange &range : ranges)
        items << QStringLiteral("(%1,%2)").arg(range.start()).arg(range.end());
    return items.join(QString());
}

// Every stored field of a record.
QString text(const SessionData &data)
{
    // A field left out here would go unchecked in the round trips, since whole records are
    // compared through this text. A new SessionData field needs a place here, in full() and in
    // kQuotedColumns.
    return QStringList { data.sessionId,
                         rangesText(data.localDelete),
                         rangesText(data.serverDelete),
                         rangesText(data.localRead),
                         rangesText(data.serverRead),
                         rangesText(data.localReadStatus),
                         rangesText(data.serverReadStatus),
                         QString::number(data.archSeq),
                         QString::number(data.startSeq),
                         QString::number(data.endSeq),
                         QString::number(data.maxSeq),
                         rangesText(data.recall),
                         data.noticeid,
                         QString::number(data.noticestatus),
                         data.atList }
        .join(QStringLiteral(" ; "));
}

// Every field set and distinct.
SessionData full(const QString &sessionId)
{
    SessionData data;
    data.sessionId = sessionId;
    // A single number and a true range in one list cover both written forms; the column then holds
    // 3,5-9.
    data.localDelete = { { 3, 3 }, { 5, 9 } };
    data.serverDelete = { { 11, 12 } };
    data.localRead = { { 1, 20 } };
    data.serverRead = { { 1, 19 }, { 21, 21 } };
    data.localReadStatus = { { 2, 2 } };
    data.serverReadStatus = { { 4, 4 } };
    // The sequences exceed 32 bits: 4294967297 is 2^32 + 1 and would be cut to 1. The maxSeq below
    // is 2^53 + 1, which a double rounds to 9007199254740992, so a detour through floating point
    // shows too.
    data.archSeq = 4294967297LL;
    data.startSeq = 4294967298LL;
    data.endSeq = 4294967299LL;
    data.maxSeq = 9007199254740993LL;
    data.recall = { { 7, 8 } };
    data.noticeid = QStringLiteral("n1");
    data.noticestatus = true;
    data.atList = QStringLiteral("[\"u2\"]");
    return data;
}

QStringList ids(const QList<SessionData> &list)
{
    QStringList found;
    for (const SessionData &data : list)
        found << data.sessionId;
    // Sorted so that the tests don't depend on the order in which DBSession returns rows. The sort
    // goes by character code, which is why expected lists put O'Brien before a"b and s1.
    found.sort();
    return found;
}

} // namespace

class TestDbSession : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<DBTestKit::Environment> m_env;

    // Usable only between init() and cleanup(), as m_env is null outside them.
    QString path() const { return m_env->sessionPath(); }
    // Reads by file path instead of asking DBSession; the columns of a row come joined by |.
    QStringList rows(const QString &select) { return DBTestKit::rows(path(), select); }

private slots:
    void init()
    {
        m_env = StoreCase::open();
        QVERIFY(m_env);
    }

    void cleanup() { m_env.reset(); }

    // A new and a stored session of one batch end with the same columns.
    void insertAndUpdate()
    {
        // s2 first gets other values, so the second batch has to overwrite one row and insert
        // another: the localRead of s2 goes from 1-1 to 1-20.
        SessionData stored;
        stored.sessionId = QStringLiteral("s2");
        stored.localRead = { { 1, 1 } };
        stored.noticestatus = true;
        DBSession::batchSaveSession({ stored }, false);
        DBSession::batchSaveSession({ full(QStringLiteral("s1")), full(QStringLiteral("s2")) },
                                    false);
        // The sequences are expected in quotes, that is stored as text, while noticestatus is a
        // bare integer 1.
        const QString expected = QStringLiteral(
            "'3,5-9'|'11-12'|'1-20'|'1-19,21'|'2'|'4'|'4294967297'|'4294967298'|'4294967299'|"
            "'9007199254740993'|'7-8'|'n1'|1|'[\"u2\"]'");
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(rows("SELECT sessionId, " + kQuotedColumns
                      + " FROM message_session ORDER BY sessionId"),
                 (QStringList { "s1|" + expected, "s2|" + expected }));
        QCOMPARE(text(DBSession::getSessionById(QStringLiteral("s1"))),
                 text(full(QStringLiteral("s1"))));
        const QList<SessionData> all = DBSession::getAllSession();
        QCOMPARE(all.size(), 2);
        // The expected record is rebuilt from the id of the row at hand, so the order of the
        // result doesn't matter.
        for (const SessionData &data : all)
            QCOMPARE(text(data), text(full(data.sessionId)));
    }

    // An empty list is the empty text, never NULL; the empty id is a key.
    void emptyValues()
    {
        SessionData data;
        DBSession::batchSaveSession({ data }, false);
        // typeof tells the empty text from NULL, for which it would report null.
        QCOMPARE(rows("SELECT quote(sessionId), typeof(localDelete), typeof(recall), "
                      "quote(localRead), quote(archSeq), quote(noticestatus) FROM "
                      "message_session"),
                 QStringList { "''|text|text|''|'0'|0" });
        // Saving the empty id again has to hit the existing row. SQLite counts NULL keys as
        // distinct, so an id stored as NULL could end as two rows here.
        DBSession::batchSaveSession({ data }, true);
        QCOMPARE(rows("SELECT count(*) FROM message_session"), QStringList { "1" });
        QCOMPARE(DBSession::getSessionListByIds({ QString() }).size(), 1);
    }

    void storedTexts_data()
    {
        // The assignment goes into an UPDATE as it stands. It has to begin with the column name
        // and a space, because storedTexts() picks the field to check from its first word.
        QTest::addColumn<QString>("assignment");
        QTest::addColumn<QString>("read");
        // An unreadable part becomes (0,0) and keeps its place instead of being dropped, so 5-9,x
        // still yields two ranges.
        QTest::newRow("part not a number") << "localDelete = '5-9,x'"
                                           << "(5,9)(0,0)";
        QTest::newRow("empty part") << "localDelete = '1-5,,9'"
                                    << "(1,5)(0,0)(9,9)";
        QTest::newRow("blanks") << "localDelete = ' 4 - 6'"
                                << "(4,6)";
        QTest::newRow("NULL") << "localDelete = NULL"
                              << "";
        // 2 reads as not set although it is non-zero, while the text '1' in the next row reads as
        // set.
        QTest::newRow("notice status 2") << "noticestatus = 2"
                                         << "0";
        QTest::newRow("notice status '1'") << "noticestatus = '1'"
                                           << "1";
        QTest::newRow("sequence not a number") << "archSeq = 'x'"
                                               << "0";
        // 8589934592 is 2^33, so a read that goes through 32 bits would show as 0.
        QTest::newRow("sequence as integer") << "archSeq = 8589934592"
                                             << "8589934592";
    }

    // What readers make of stored texts they did not write.
    void storedTexts()
    {
        QFETCH(QString, assignment);
        QFETCH(QString, read);
        DBSession::batchSaveSession({ full(QStringLiteral("s1")) }, false);
        // The UPDATE needs no WHERE, as the save above left one row in the table.
        QVERIFY(BasicInfoCase::shell(path(), "UPDATE message_session SET " + assignment + ";"));
        const SessionData data = DBSession::getSessionById(QStringLiteral("s1"));
        // Takes the part before the first space: localDelete = '5-9,x' gives localDelete. A column
        // other than the two named below is checked through archSeq.
        const QString column = assignment.section(QLatin1Char(' '), 0, 0);
        const QString actual = column == QLatin1String("localDelete") ? rangesText(data.localDelete)
            : column == QLatin1String("noticestatus") ? QString::number(data.noticestatus)
                                                      : QString::number(data.archSeq);
        QCOMPARE(actual, read);
        // The size is checked before first(), which must not be called on an empty list. Both
        // readers then have to decode the stored text alike.
        QCOMPARE(DBSession::getAllSession().size(), 1);
        QCOMPARE(text(DBSession::getAllSession().first()), text(data));
    }

    void lookups()
    {
        const SessionData unknown = DBSession::getSessionById(QStringLiteral("nope"));
        // An unknown id gives a default record, whose sessionId is empty too, not one that carries
        // the id asked for.
        QCOMPARE(text(unknown), text(SessionData()));
        QVERIFY(DBSession::getSessionListByIds({}).isEmpty());

        // Ids with a single and a double quote show whether an id stays whole on its way through
        // the SQL.
        const QStringList stored { "s1", "O'Brien", "a\"b", "s4" };
        QList<SessionData> batch;
        for (const QString &id : stored)
            batch << full(id);
        DBSession::batchSaveSession(batch, false);
        QCOMPARE(ids(DBSession::getSessionListByIds({ "s1" })), QStringList { "s1" });
        // The absent id is passed over without disturbing the three that are found.
        QCOMPARE(ids(DBSession::getSessionListByIds({ "O'Brien", "a\"b", "absent", "s1" })),
                 (QStringList { "O'Brien", "a\"b", "s1" }));
        // Pasted into a quoted list, this text would close the list and match all four rows. Taken
        // as one id it matches none.
        QCOMPARE(ids(DBSession::getSessionListByIds({ "') OR 1=1 --" })), QStringList());
    }

    void lastLocalRead_data()
    {
        QTest::addColumn<QString>("localRead");
        QTest::addColumn<qint64>("seq");
        QTest::addColumn<bool>("last");
        // In these rows the answer is true where seq is the end of the second of two ranges. A
        // single range gives false even at its end, 10.
        QTest::newRow("one range") << "1-10" << 10LL << false;
        QTest::newRow("two ranges, its end") << "1-5,7-10" << 10LL << true;
        QTest::newRow("two ranges, its start") << "1-5,7-10" << 7LL << false;
        // 4294967300 is 2^32 + 4 and would shrink to 4 in 32 bits.
        QTest::newRow("above 2^32") << "1-5,4294967296-4294967300" << 4294967300LL << true;
        QTest::newRow("empty") << "" << 0LL << false;
    }

    void lastLocalRead()
    {
        QFETCH(QString, localRead);
        QFETCH(qint64, seq);
        QFETCH(bool, last);
        SessionData data;
        data.sessionId = QStringLiteral("s1");
        // Parsed here and written again by the save, so the lookup works on what the store wrote
        // and not on the text of the data row.
        data.localRead = SessionData::parseRanges(localRead);
        DBSession::batchSaveSession({ data }, false);
        QCOMPARE(DBSession::isLastLocalReadSeq(QStringLiteral("s1"), seq), last);
        // Repeated for the data rows where s1 gives true, so a seq that matches for s1 still gives
        // false for an id without a row.
        QVERIFY(!DBSession::isLastLocalReadSeq(QStringLiteral("absent"), seq));
        QVERIFY(!DBSession::isLastLocalReadSeq(QString(), seq));
    }

    void deleting()
    {
        // The default record adds a row with the empty id, which the first deletion must leave
        // alone.
        DBSession::batchSaveSession(
            { SessionData(), full(QStringLiteral("s1")), full(QStringLiteral("s2")) }, false);
        // The empty id runs no statement: its row stays, nothing is logged.
        QStringList log = DBTestKit::LogCapture::capture([]() { DBSession::deleteSession({}); });
        QCOMPARE(log, QStringList());
        DBSession::deleteSession(QStringLiteral("s1"));
        QCOMPARE(rows("SELECT quote(sessionId) FROM message_session ORDER BY 1"),
                 (QStringList { "''", "'s2'" }));

        // From here on a DELETE on the table fails with the text looked for below. This comes
        // after s1 is gone, as that deletion has to succeed.
        QVERIFY(StoreCase::failOn(path(), "message_session", "DELETE"));
        log = DBTestKit::LogCapture::capture(
            []() { DBSession::deleteSession(QStringLiteral("s2")); });
        // Counted before first() is called, and exactly one line: a failure is logged once.
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().startsWith(QStringLiteral(
                     "DBSession::deleteSession(),ERROR:删除区间信息失败.sessionId=s2，数据库错误:"))
                     && log.first().contains(QLatin1String("refused by test")),
                 qPrintable(log.first()));
        QCOMPARE(rows("SELECT count(*) FROM message_session"), QStringList { "2" });
    }

    void batchOnWorker_data()
    {
        QTest::addColumn<bool>("saveRightNow");
        QTest::newRow("right now") << true;
        QTest::newRow("pooled") << false;
    }

    // Saved on a worker thread, either way visible to every reader at once.
    void batchOnWorker()
    {
        QFETCH(bool, saveRightNow);
        // Filled by reference from another thread and read without a lock, which relies on
        // onWriterThread() returning after its function has ended.
        QStringList workerConnection;
        BasicInfoCase::onWriterThread([&]() {
            workerConnection << DBSession::getDB().connectionName()
                             << DBSession::getThreadDB().connectionName();
            DBSession::batchSaveSession({ full(QStringLiteral("s1")), full(QStringLiteral("s2")) },
                                        saveRightNow);
        });
        // Off the thread that opened the file, both are its own connection.
        QCOMPARE(workerConnection.first(), workerConnection.last());
        // There is no wait or retry before this read: the rows have to be there once the saving
        // call has returned, whichever way they were saved.
        QCOMPARE(ids(DBSession::getAllSession()), (QStringList { "s1", "s2" }));
        QStringList onReader;
        BasicInfoCase::onWriterThread(
            [&onReader]() { onReader = ids(DBSession::getAllSession()); });
        QCOMPARE(onReader, (QStringList { "s1", "s2" }));
        QCOMPARE(rows("SELECT count(*) FROM message_session"), QStringList { "2" });
    }
};

// The include after this line brings in the meta-object code for a Q_OBJECT class defined in a
// .cpp, so it has to follow the class.
TOVANE_TEST_MAIN(TestDbSession, QCoreApplication)
#include "tst_db_session.moc"
