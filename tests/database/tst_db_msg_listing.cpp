/*
 * Exercises the DBMessage reads that span msgrecord and the chat tables together: table and chat
 * id listing, paging, lookup by id and the rows of several chats. An environment is opened before
 * each test and dropped after it, and the tests fill its database themselves. fillTables both
 * writes the rows and returns the ids in expected order, so paging can be compared with it
 * directly. For lookup by id the executed statements are traced as well, because the split into
 * batches decides which of two equal ids wins.
 */
#include "readcase.h"
#include "testmain.h"

using ReadCase::kUser;
using ReadCase::row;

namespace {

// `count` chat tables "msgrecord_t1" ... in creation order, each with two
// messages and a deleted one; msgrecord with three messages and a deleted
// one. Returns the ids every listing must give, in the listing's order.
QStringList fillTables(const QString &path, int count)
{
    QStringList expected;
    QList<QVariantMap> base;
    // m2 gets readed 3, which marks a deleted message, so it is stored but left out of the
    // expected ids. With one chat table the full result is m0, m1, m3, t1.0, t1.2.
    for (int i = 0; i < 4; ++i) {
        base << row(QStringLiteral("m%1").arg(i), i, i, { { "readed", i == 2 ? 3 : 0 } });
        if (i != 2)
            expected << QStringLiteral("m%1").arg(i);
    }
    // A failure comes back as a one-element list holding a message. walk then shows that text in
    // its failed comparison, and idLookup detects it by the size, since a filled database gives at
    // least three ids.
    if (!ReadCase::putBase(path, QStringLiteral("c0"), base))
        return { QStringLiteral("msgrecord not filled") };
    QStringList create;
    // WHERE 0 copies the columns of msgrecord without any rows. The tables are made in number
    // order, which is the order the expected ids are built in.
    for (int table = 1; table <= count; ++table)
        create << QStringLiteral("CREATE TABLE msgrecord_t%1 AS SELECT * FROM msgrecord WHERE 0;")
                      .arg(table);
    // One transaction around all the statements avoids a commit for each of up to 600 tables. With
    // no tables there is nothing to run.
    if (count > 0
        && DBTestKit::sqlite3(path,
                              QStringLiteral("BEGIN;") + create.join(QLatin1Char('\n'))
                                  + QStringLiteral("COMMIT;"))
               .isNull())
        return { QStringLiteral("tables not made") };
    ReadCase::TableRows rows;
    for (int table = 1; table <= count; ++table) {
        for (int i = 0; i < 3; ++i) {
            const QString id = QStringLiteral("t%1.%2").arg(table).arg(i);
            rows.append({ QStringLiteral("msgrecord_t%1").arg(table),
                          row(id, i, i, { { "readed", i == 1 ? 3 : 1 } }) });
            if (i != 1)
                expected << id;
        }
    }
    if (!ReadCase::put(path, rows))
        return { QStringLiteral("rows not stored") };
    return expected;
}

// Statements over chat tables in the trace, as their numbers of terms.
QList<int> unionTerms(const QStringList &statements)
{
    QList<int> terms;
    // The name prefix after the opening quote keeps statements on msgrecord itself out of the
    // count. A single select has no separator and counts as 1, and 198 separators make 199 terms.
    // Both searches are case-sensitive, so they depend on the exact spelling of the generated SQL.
    for (const QString &statement : statements)
        if (statement.contains(QLatin1String("FROM \"msgrecord_t")))
            terms << statement.count(QStringLiteral(" union all ")) + 1;
    return terms;
}

} // namespace

class TestDbMsgListing : public QObject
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

    // Resetting here closes the old environment before the next init opens one; assignment alone
    // would open the new one first.
    void cleanup() { m_env.reset(); }

    void tableNamesAndChatIds()
    {
        // Quoting makes brackets, hyphens and double quotes part of the table name itself instead
        // of SQL syntax.
        for (const QString &table :
             { QStringLiteral("msgrecord_c1"), QStringLiteral("msgrecord_a-b"),
               QStringLiteral("[msgrecord_br]"), QStringLiteral("msgrecord_xmsgrecord_y"),
               QStringLiteral("msgrecord_[q]\"r"), QStringLiteral("msgrecord_\"s-t\""),
               QStringLiteral("other") })
            QVERIFY(MessageCase::execute(path(),
                                         QStringLiteral("CREATE TABLE ")
                                             + DBSql::quoteIdentifier(table)
                                             + QStringLiteral(" (id)")));
        // The two names with a hyphen are expected inside double quotes, and "other" is missing
        // because it lacks the prefix.
        QCOMPARE(DBMessage::getAllMessageTableNames(DBMsgRecord::getDB()),
                 QStringList({ "msgrecord_c1", "\"msgrecord_a-b\"", "[msgrecord_br]",
                               "msgrecord_xmsgrecord_y", "msgrecord_[q]\"r",
                               "\"msgrecord_\"s-t\"\"" }));
        QStringList chatIds;
        MessageCase::onWriterThread([&] { chatIds = DBMessage::getAllMessageChatIds(); });
        // Ids keep their quotes, brackets and "msgrecord_" of their own.
        QCOMPARE(chatIds, QStringList({ "c1", "a-b", "[msgrecord_br]", "xmsgrecord_y", "[q]\"r",
                                        "\"s-t\"" }));
    }

    void walk_data()
    {
        QTest::addColumn<int>("tables");
        // 600 tables give 3 + 600 * 2 = 1203 ids, the one case here that needs a second page.
        for (int tables : { 0, 1, 199, 200, 450, 600 })
            QTest::addRow("%d tables", tables) << tables;
    }

    // Pages from offset 0 give every not-deleted row once, msgrecord's
    // first, then the tables in creation order, each in row order.
    void walk()
    {
        QFETCH(int, tables);
        const QStringList expected = fillTables(path(), tables);
        QStringList walked;
        // The step must equal the page size, or rows would be skipped or repeated. For 1203 ids
        // the reads give 1000, 203 and 0 rows, and the empty page ends the loop.
        for (int offset = 0;; offset += 1000) {
            QList<DBMessageSave> page;
            MessageCase::onWriterThread(
                [&] { page = DBMessage::getAllMessagesByPage(offset, false); });
            QVERIFY(page.size() <= 1000);
            if (page.isEmpty())
                break;
            walked << ReadCase::ids(page);
            // The same page read again.
            QCOMPARE(ReadCase::ids(DBMessage::getAllMessagesByPage(offset, false)),
                     ReadCase::ids(page));
        }
        QCOMPARE(walked, expected);
        // With the flag set the limit of 1000 does not apply: one call must return all 1203 ids.
        QCOMPARE(ReadCase::ids(DBMessage::getAllMessagesByPage(0, true)), expected);
    }

    void idLookup_data()
    {
        QTest::addColumn<int>("tables");
        QTest::addColumn<QList<int>>("batches");
        // Within one batch only its first row counts.
        QTest::addColumn<QString>("found");
        // "twice" is stored in table 10 and in the last table. With 199 tables both are in the one
        // batch and table 10 answers; with 200 the last table is alone in a second batch, whose
        // hit replaces the first.
        QTest::newRow("199") << 199 << QList<int> { 199 } << "early";
        QTest::newRow("200") << 200 << QList<int> { 199, 1 } << "late";
        QTest::newRow("450") << 450 << QList<int> { 199, 200, 51 } << "late";
        QTest::newRow("600") << 600 << QList<int> { 199, 200, 200, 1 } << "late";
    }

    // msgrecord first, then batches of at most 200 tables; the last table
    // holding the id wins; ids compare as text.
    void idLookup()
    {
        QFETCH(int, tables);
        QFETCH(QList<int>, batches);
        QFETCH(QString, found);
        QVERIFY(fillTables(path(), tables).size() > 1);
        QVERIFY(ReadCase::put(path(), QStringLiteral("msgrecord_t10"),
                              { row("twice", 1, 1, { { "content", "early" } }) }));
        QVERIFY(ReadCase::put(path(), QStringLiteral("msgrecord_t%1").arg(tables),
                              { row("twice", 1, 1, { { "content", "late" } }), row("007", 1, 1),
                                row("last", 1, 1) }));
        // The trace starts after the filling, so it holds only statements of the lookups.
        DBTestKit::StatementTrace trace(DBMsgRecord::getDB());
        QCOMPARE(DBMessage::getMessageById("twice").content, found);
        // A hit in the first batch does not end the search: every batch is still expected to run.
        QCOMPARE(unionTerms(trace.statements()), batches);
        QCOMPARE(DBMessage::getMessageById("last").id, QStringLiteral("last"));
        QCOMPARE(DBMessage::getMessageById("007").id, QStringLiteral("007"));
        QCOMPARE(DBMessage::getMessageById("7").id, QString());
        QCOMPARE(DBMessage::getMessageById("nowhere").id, QString());
        // msgrecord answers without the chat tables.
        trace.clear();
        QCOMPARE(DBMessage::getMessageById("m1").id, QStringLiteral("m1"));
        QCOMPARE(unionTerms(trace.statements()), QList<int>());
    }

    // The chats in the given order, each msgrecord's rows then its table's.
    void messagesOfChats()
    {
        QVERIFY(ReadCase::makeChatTable("c1"));
        QVERIFY(ReadCase::put(path(), "msgrecord_c1",
                              { row("c1.1", 1, 1), row("c1.2", 2, 2, { { "readed", 3 } }) }));
        QVERIFY(ReadCase::putBase(path(), "c1", { row("b1", 0, 0) }));
        QVERIFY(ReadCase::putBase(path(), "c2", { row("b2", 0, 0) }));
        QList<DBMessageSave> records;
        // The lambda fills a local by reference, so the comparison relies on onWriterThread
        // returning only after it has run.
        MessageCase::onWriterThread([&] {
            records = DBMessage::getMessagesOfChats(kUser, { "c2", "c1", "none" });
        });
        QCOMPARE(ReadCase::ids(records), QStringList({ "b2", "b1", "c1.1" }));
    }
};

TOVANE_TEST_MAIN(TestDbMsgListing, QCoreApplication)
#include "tst_db_msg_listing.moc"
