/*
 * Runs DBRowReader on a file-based SQLite connection that is opened once and shared by the tests.
 * A test builds a reader from a connection, a statement and its values, asks isActive() whether it
 * started, steps with next() and reads columns by an index that starts at 0. The statements on the
 * shared connection leave no data behind, so the order of the tests does not matter. Refused
 * connections are tried with a second, unopened one and from a second thread.
 */
#include "core/dbrowreader.h"
#include "dbtestkit.h"
#include "testmain.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

// The message readers' row reader: values bound and read back as Qt's own
// driver would, failures kept, and the thread rule of every statement.
class TestDBRowReader : public QObject
{
    Q_OBJECT

private:
    // Declared first and therefore destroyed last, so the directory is removed after the members
    // that may still use files in it.
    QTemporaryDir m_dir;
    std::unique_ptr<DBTestKit::Environment> m_env;
    // A handle to the connection named "reader". Copies share that connection, so this one has to
    // be released before the name can be removed.
    QSqlDatabase m_db;

private slots:
    // The connection belongs to the thread that runs this function, which the last test relies on.
    void initTestCase()
    {
        m_env = std::make_unique<DBTestKit::Environment>();
        DBTestKit::LogCapture::start(m_env->context());
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        m_db.setDatabaseName(m_dir.filePath(QStringLiteral("reader.db")));
        QVERIFY(m_db.open());
    }

    void cleanupTestCase()
    {
        m_db.close();
        // Assigning an empty handle drops the last reference held here. Without it,
        // removeDatabase() would warn that the connection is still in use.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    }

    // "storedType" is what SQLite's typeof() says about the bound value; "text" and "integer" are
    // what the reader must return for that same value.
    void bindsAndReadsLikeTheDriver_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("storedType");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("textIsNull");
        QTest::addColumn<int>("integer");

        // A null QString is bound as NULL and an empty one as text. Both read as empty text, so
        // textIsNull keeps them apart.
        QTest::newRow("null text") << QVariant(QString()) << "null" << QString() << true << 0;
        QTest::newRow("empty text") << QVariant(QStringLiteral("")) << "text"
                                    << "" << false << 0;
        QTest::newRow("digits as text") << QVariant(QStringLiteral("12")) << "text"
                                        << "12" << false << 12;
        // Text that is not a number reads as 0 through integer().
        QTest::newRow("quote, CJK, emoji")
            << QVariant(QStringLiteral("O'Brien 你好 \U0001F600")) << "text"
            << QStringLiteral("O'Brien 你好 \U0001F600") << false << 0;
        QTest::newRow("int") << QVariant(7) << "integer"
                             << "7" << false << 7;
        // This is 2^53 + 1, which a double cannot hold, so any detour through floating point would
        // change the text. integer() keeps the low 32 bits: 2^53 is a multiple of 2^32, which
        // leaves 1.
        QTest::newRow("64-bit") << QVariant(Q_INT64_C(9007199254740993)) << "integer"
                                << "9007199254740993" << false << 1;
        QTest::newRow("bool") << QVariant(true) << "integer"
                              << "1" << false << 1;
        // The fraction is cut off when it is read as an integer, so 2.5 gives 2.
        QTest::newRow("double") << QVariant(2.5) << "real"
                                << "2.5" << false << 2;
    }
    void bindsAndReadsLikeTheDriver()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, storedType);
        QFETCH(QString, text);
        QFETCH(bool, textIsNull);
        QFETCH(int, integer);

        // The plain ? is parameter 1 and ?1 refers to it again, so one bound value fills three
        // columns: the value, its type, and the value once more.
        DBRowReader rows(m_db, QStringLiteral("SELECT ?, typeof(?1), ?1"), { value });
        QVERIFY(rows.isActive());
        QVERIFY(rows.next());
        QCOMPARE(rows.text(1), storedType);
        QCOMPARE(rows.text(0), text);
        // QCOMPARE treats null and empty strings as equal, so the line above cannot see this
        // difference.
        QCOMPARE(rows.text(0).isNull(), textIsNull);
        QCOMPARE(rows.integer(2), integer);
        // next() also returns false after an error. Here failed() has to stay false, which marks a
        // normal end.
        QVERIFY(!rows.next());
        QVERIFY(!rows.failed());
        // Past the end, columns read as nothing.
        QVERIFY(rows.text(0).isNull());
        QCOMPARE(rows.integer(0), 0);
    }

    // "error" is a part of the expected message, not the whole text.
    void failuresAreKept_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("error");

        QTest::newRow("syntax") << "SELEC 1" << QVariantList() << "syntax error";
        QTest::newRow("missing table")
            << "SELECT * FROM nowhere" << QVariantList() << "no such table: nowhere";
        // SQLite would take a missing value as NULL. The reader has to refuse the statement
        // instead, and likewise when there are too many values.
        QTest::newRow("too few values")
            << "SELECT ?, ?" << QVariantList { 1 } << "Parameter count mismatch";
        QTest::newRow("too many values")
            << "SELECT ?" << QVariantList { 1, 2 } << "Parameter count mismatch";
    }
    void failuresAreKept()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(QString, error);

        DBRowReader rows(m_db, sql, values);
        QVERIFY(!rows.isActive());
        // A loop over next() simply ends when a statement has failed, so a caller has to ask
        // failed() to tell that from an empty result.
        QVERIFY(!rows.next());
        QVERIFY(rows.failed());
        QVERIFY2(rows.lastErrorText().contains(error), qPrintable(rows.lastErrorText()));
    }

    void closedAndForeignConnectionsAreRefused()
    {
        // The connection is registered but never opened, and the reader must report that rather
        // than open it.
        QSqlDatabase closed
            = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("closed"));
        closed.setDatabaseName(m_dir.filePath(QStringLiteral("closed.db")));
        {
            // The inner block ends the reader's life before the connection is released and removed
            // below.
            DBRowReader rows(closed, QStringLiteral("SELECT 1"));
            QVERIFY(!rows.next());
            QCOMPARE(rows.lastErrorText(), QStringLiteral("database not open"));
        }
        closed = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("closed"));

        // The GUI thread's connection, used from another thread.
        bool ranRow = true;
        QStringList log;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            // The capture runs inside the worker, around the statement whose message it has to
            // catch.
            log = DBTestKit::LogCapture::capture([&] {
                DBRowReader rows(m_db, QStringLiteral("SELECT 1"));
                ranRow = rows.next();
            });
        }));
        thread->start();
        // The worker writes ranRow and log through references, so they may be read only after it
        // has ended.
        QVERIFY(thread->wait(5000));
        QVERIFY(!ranRow);
        QVERIFY2(log.join(QLatin1Char('\n'))
                     .contains(QStringLiteral("DBSql: statement refused: the connection belongs "
                                              "to another thread")),
                 qPrintable(log.join(QLatin1Char('\n'))));
    }
};

TOVANE_TEST_MAIN(TestDBRowReader, QCoreApplication)
#include "tst_db_row_reader.moc"
