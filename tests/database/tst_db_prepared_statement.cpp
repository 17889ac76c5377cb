/*
 * Checks DBPreparedStatement against a real SQLite file, together with the DBSql error helpers and
 * DBBatch. The tests share one connection and one table t, opened in initTestCase() and released
 * in cleanupTestCase(). They write through prepared statements and read back through QSqlQuery in
 * stored(), so the reader does not depend on the code under test. Rows are not deleted between
 * tests, so every test must use keys of its own.
 */
#include "core/dbbatch.h"
#include "core/dbpreparedstatement.h"
#include "core/dbsql.h"
#include "dbtestkit.h"
#include "testmain.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

// The save statements run on SQLite's own handle: values stored as Qt's
// driver stores them, one statement run many times, failures in the driver's
// form, and the batch rules of every statement.
class TestDBPreparedStatement : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<DBTestKit::Environment> m_env;
    // A member handle on the named connection; it has to be emptied before the connection can be
    // removed.
    QSqlDatabase m_db;

    // Returns the value and SQLite's storage class for a key, or an empty list when there is no
    // such row. The key is pasted into the SQL text, so it must not contain a single quote.
    QVariantList stored(const QString &key)
    {
        QSqlQuery query(m_db);
        if (!query.exec(QStringLiteral("SELECT v, typeof(v) FROM t WHERE k = '") + key
                        + QLatin1Char('\''))
            || !query.next())
            return {};
        return { query.value(0), query.value(1) };
    }

private slots:
    void initTestCase()
    {
        m_env = std::make_unique<DBTestKit::Environment>();
        DBTestKit::LogCapture::start(m_env->context());
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("prepared"));
        m_db.setDatabaseName(m_dir.filePath(QStringLiteral("prepared.db")));
        QVERIFY(m_db.open());
        // Column v has no declared type, so SQLite converts nothing on the way in and typeof(v)
        // shows exactly what was bound.
        QVERIFY(DBSql::run(m_db, QStringLiteral("CREATE TABLE t (k TEXT PRIMARY KEY, v)")).ok);
    }

    void cleanupTestCase()
    {
        m_db.close();
        // Order matters: removeDatabase() expects that no handle to the connection is left, so the
        // member is replaced by an empty one first.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("prepared"));
    }

    void storesValuesAsTheDriver_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<QString>("storedType");

        // A null QString and an empty one are different values here: the first is stored as NULL,
        // the second as text of length zero.
        QTest::newRow("null text") << QVariant(QString()) << QVariant() << "null";
        QTest::newRow("empty text") << QVariant(QStringLiteral("")) << QVariant(QStringLiteral(""))
                                    << "text";
        QTest::newRow("quote, CJK, emoji") << QVariant(QStringLiteral("O'Brien 你好 \U0001F600"))
                                           << QVariant(QStringLiteral("O'Brien 你好 \U0001F600"))
                                           << "text";
        // A surrogate without its partner has no valid UTF-8 form, so U+FFFD is stored in its
        // place and the characters around it survive.
        QTest::newRow("lone surrogate mended")
            << QVariant(QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"))
            << QVariant(QStringLiteral("a\uFFFDb")) << "text";
        QTest::newRow("int") << QVariant(7) << QVariant(7) << "integer";
        // This is 2^53 + 1, which a double cannot hold; a detour through one would give back
        // 9007199254740992.
        QTest::newRow("64-bit") << QVariant(Q_INT64_C(9007199254740993))
                                << QVariant(Q_INT64_C(9007199254740993)) << "integer";
        QTest::newRow("double") << QVariant(2.5) << QVariant(2.5) << "real";
    }
    void storesValuesAsTheDriver()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, expected);
        QFETCH(QString, storedType);

        // The row's tag serves as the primary key. Tags differ, so the rows do not collide in the
        // shared table.
        const QString key = QString::fromLatin1(QTest::currentDataTag());
        DBPreparedStatement insert(m_db, QStringLiteral("INSERT INTO t VALUES (?, ?)"));
        QVERIFY(insert.isPrepared());
        QVERIFY(insert.run({ key, value }));
        const QVariantList row = stored(key);
        QCOMPARE(row.size(), 2);
        QCOMPARE(row.at(1).toString(), storedType);
        // Null is compared first and apart, because toString() gives an empty string for a null
        // value and would make NULL and empty text look the same.
        QCOMPARE(row.at(0).isNull(), expected.isNull());
        if (!expected.isNull())
            QCOMPARE(row.at(0).toString(), expected.toString());
    }

    // One statement run many times: each run binds its own values, a read
    // tells whether it found a row and leaves no lock behind.
    void runsAgainWithNewValues()
    {
        // Both statements stay prepared on the same connection while the other one runs, which is
        // how a writer and a lookup live side by side.
        DBPreparedStatement insert(m_db, QStringLiteral("INSERT INTO t VALUES (?, ?)"));
        DBPreparedStatement find(m_db, QStringLiteral("SELECT v FROM t WHERE k = ?"));
        for (int i = 0; i < 3; ++i)
            QVERIFY(insert.run({ QStringLiteral("again%1").arg(i), QString::number(i) }));
        for (const QString &key : { QStringLiteral("again0"), QStringLiteral("again2") }) {
            bool found = false;
            QVERIFY(find.run({ key }, &found));
            QVERIFY(found);
        }
        // Starts as true so that run() has to clear it, just as it started as false above and had
        // to be set. Finding no row is not an error: run() still returns true.
        bool found = true;
        QVERIFY(find.run({ QStringLiteral("nowhere") }, &found));
        QVERIFY(!found);
        QCOMPARE(stored(QStringLiteral("again1")).value(0).toString(), QStringLiteral("1"));

        // The read statement holds no lock: another connection writes at once.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                                       QStringLiteral("other"));
        other.setDatabaseName(m_db.databaseName());
        // With no busy timeout a lock shows up as an immediate failure instead of a wait that
        // might hide it.
        other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QVERIFY(other.open());
        // The key exists, so the statement stops on a row. Unless run() resets it afterwards, it
        // would keep its shared lock.
        QVERIFY(find.run({ QStringLiteral("again0") }, &found));
        // In SQLite's default journal mode this fails while any other connection holds even a read
        // lock. The statement find is still alive here, so the lock must have been given up by
        // run() and not by a destructor.
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QVERIFY(QSqlQuery(other).exec(QStringLiteral("ROLLBACK")));
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

    void failuresHaveTheDriversForm_data()
    {
        // When prepared is false the error must come from preparing the SQL, and the values are
        // not used. The constraint column says whether the error must count as a refused row.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("prepared");
        QTest::addColumn<bool>("constraint");
        QTest::addColumn<QString>("text");

        QTest::newRow("syntax") << "INSERT INTO t VALUE (?, ?)" << QVariantList() << false
                                << false << "syntax error";
        QTest::newRow("missing table") << "INSERT INTO nowhere VALUES (?)" << QVariantList()
                                       << false << false << "no such table: nowhere";
        // One value for two placeholders: the SQL is fine, so the failure comes from run() and not
        // from preparing.
        QTest::newRow("too few values") << "INSERT INTO t VALUES (?, ?)" << QVariantList { 1 }
                                        << true << false << "Parameter count mismatch";
        QTest::newRow("key stored before")
            << "INSERT INTO t VALUES (?, ?)" << QVariantList { QStringLiteral("dup"), 1 } << true
            << true << "UNIQUE constraint failed: t.k";
    }
    void failuresHaveTheDriversForm()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(bool, prepared);
        QFETCH(bool, constraint);
        QFETCH(QString, text);

        // Runs for each data row, so OR IGNORE is needed: from the second row on the key is
        // already there.
        QVERIFY(DBSql::run(m_db, QStringLiteral("INSERT OR IGNORE INTO t VALUES ('dup', 0)")).ok);
        DBPreparedStatement statement(m_db, sql);
        QCOMPARE(statement.isPrepared(), prepared);
        // A statement that failed to prepare is not run; its lastError() already holds the reason.
        if (prepared)
            QVERIFY(!statement.run(values));
        const QSqlError error = statement.lastError();
        QVERIFY(error.isValid());
        QCOMPARE(DBSql::isConstraintError(error), constraint);
        QVERIFY(!DBSql::isStorageError(error));
        QVERIFY2(error.text().contains(text), qPrintable(error.text()));
        // A refused row leaves the statement usable.
        if (constraint) {
            QVERIFY(statement.run({ QStringLiteral("after dup"), 2 }));
            // A successful run clears the error that the refused one left.
            QVERIFY(!statement.lastError().isValid());
        }
    }

    // A batch that failed runs nothing more, and none of it lands.
    void failedBatchRunsNothing()
    {
        // Created before the batch begins, which shows that the batch's state governs statements
        // on its connection that were prepared earlier.
        DBPreparedStatement insert(m_db, QStringLiteral("INSERT INTO t VALUES (?, ?)"));
        {
            // The inner scope destroys the batch before the table is read again below.
            DBBatch batch(m_db, QStringLiteral("test"));
            QVERIFY(batch.began());
            QVERIFY(insert.run({ QStringLiteral("batch1"), 1 }));
            // The batch is failed by hand, without any database error, so the refusal that follows
            // can only come from the batch's own state.
            batch.fail(QStringLiteral("t"), QSqlError(QStringLiteral("by the test")));
            QVERIFY(!insert.run({ QStringLiteral("batch2"), 2 }));
            QCOMPARE(insert.lastError().type(), QSqlError::TransactionError);
            // A failed batch cannot be committed. The call runs inside capture() so that what it
            // logs is collected there.
            DBTestKit::LogCapture::capture([&] { QVERIFY(!batch.commit()); });
        }
        // batch1 was inserted with success, so its absence shows the rollback; batch2 was refused
        // before it ran.
        QVERIFY(stored(QStringLiteral("batch1")).isEmpty());
        QVERIFY(stored(QStringLiteral("batch2")).isEmpty());
    }
};

TOVANE_TEST_MAIN(TestDBPreparedStatement, QCoreApplication)
#include "tst_db_prepared_statement.moc"
