/*
 * Checks the helpers that quote names, clean bound text, build LIKE and IN clauses, run statements
 * and read a table name out of SQL, mostly by letting SQLite judge the result instead of comparing
 * strings alone. Qt Test calls initTestCase first, which opens one connection and fills table t;
 * the later cases only read t and create other tables for their own needs. Each _data slot feeds
 * rows to the slot of the same name, which runs once per row. Results come back through select(),
 * and cleanupTestCase drops the connection last.
 */
#include "core/dbsql.h"
#include "testmain.h"

#include <QSqlDatabase>
#include <QSqlQuery>

// The statement helpers against a real SQLite database in memory.
class TestSqlHelpers : public QObject
{
    Q_OBJECT

private:
    // Invalid until initTestCase assigns it. The in-memory database lives only as long as this
    // connection stays open, so the cases must share it.
    QSqlDatabase m_db;

    // Gives the first column of every row as text. A failed statement yields one "error: ..."
    // entry instead of an empty list, so a comparison fails with SQLite's message in its output
    // and cannot pass where no rows are expected.
    QStringList select(const QString &sql, const QVariantList &values)
    {
        QSqlQuery query(m_db);
        QStringList found;
        if (!DBSql::exec(query, sql, values))
            return { QStringLiteral("error: ") + query.lastError().text() };
        while (query.next())
            found.append(query.value(0).toString());
        return found;
    }

private slots:
    void initTestCase()
    {
        // A named connection leaves Qt's default connection alone; cleanupTestCase must remove it
        // by the same name.
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("helpers"));
        m_db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(m_db.open());
        QVERIFY(DBSql::run(m_db, QStringLiteral("CREATE TABLE t (v TEXT)")).ok);
        // The values come in near pairs that a badly escaped pattern would confuse: an unescaped %
        // lets "50%" also match "500 off", and an unescaped _ lets "a_b" match "axb". Insertion
        // order matters too, because the expected lists follow rowid.
        const QStringList values
            = { QStringLiteral("50% off"), QStringLiteral("500 off"), QStringLiteral("a_b"),
                QStringLiteral("axb"),     QStringLiteral("x!y"),     QStringLiteral("xy"),
                QStringLiteral("x!!y"),    QStringLiteral("O'Brien") };
        for (const QString &value : values)
            QVERIFY(DBSql::run(m_db, QStringLiteral("INSERT INTO t (v) VALUES (?)"), { value }).ok);
    }

    void cleanupTestCase()
    {
        m_db.close();
        // Qt warns that a connection is still in use if it is removed while a QSqlDatabase copy
        // refers to it, so the member is reset first.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("helpers"));
    }

    void quoteIdentifier_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quoted");
        QTest::addColumn<QString>("stored"); // the name in sqlite_master; "" for `name`
        // Half of a surrogate pair is not valid UTF-16 by itself, so the names are put together
        // from single QChars.
        const QChar high(0xD800);
        const QChar low(0xDC00);
        // Outside UTF-16 or holding NUL: written with a fixed escape, and
        // still one identifier.
        QTest::newRow("lone surrogate before a quote")
            << QStringLiteral("p") + high + QStringLiteral("\"x") << "\"p\\uD800\"\"x\""
            << "p\\uD800\"x";
        QTest::newRow("lone low surrogate")
            << QStringLiteral("a") + low + QStringLiteral("b") << "\"a\\uDC00b\""
            << "a\\uDC00b";
        // The explicit length 3 is needed; without it fromUtf16 would stop at the NUL and give
        // just "a".
        QTest::newRow("NUL") << QString::fromUtf16(u"a\0b", 3) << "\"a\\u0000b\""
                             << "a\\u0000b";
        QTest::newRow("surrogate pair kept") << QStringLiteral("a😀") << QStringLiteral("\"a😀\"")
                                             << "";
        QTest::newRow("plain") << "last_time"
                               << "\"last_time\"" << "";
        QTest::newRow("quote") << "a\"b"
                               << "\"a\"\"b\"" << "";
        // Both quotes are doubled to four, and the enclosing pair makes six.
        QTest::newRow("only quotes") << "\"\""
                                     << "\"\"\"\"\"\"" << "";
        QTest::newRow("dash") << "msgrecord_a-b"
                              << "\"msgrecord_a-b\"" << "";
        QTest::newRow("blanks") << "my table "
                                << "\"my table \"" << "";
        QTest::newRow("cjk") << QStringLiteral("表格") << QStringLiteral("\"表格\"") << "";
    }

    // The quoted name makes a real table of exactly that name.
    void quoteIdentifier()
    {
        QFETCH(QString, name);
        QFETCH(QString, quoted);
        QFETCH(QString, stored);
        // Most names are stored unchanged, so their rows leave this column empty. No row tests an
        // empty name, which keeps the marker unambiguous.
        if (stored.isEmpty())
            stored = name;
        QCOMPARE(DBSql::quoteIdentifier(name), quoted);
        QCOMPARE(DBSql::identifierText(name), stored);
        QVERIFY(DBSql::run(m_db,
                           QStringLiteral("CREATE TABLE ") + DBSql::quoteIdentifier(name)
                               + QStringLiteral(" (c INT)"))
                    .ok);
        QCOMPARE(select(QStringLiteral("SELECT name FROM sqlite_master WHERE name = ?"), { stored }),
                 QStringList { stored });
        // Quoting has to give the same identifier again here, or the DROP would miss the table
        // just created.
        QVERIFY(DBSql::run(m_db, QStringLiteral("DROP TABLE ") + DBSql::quoteIdentifier(name)).ok);
    }

    void boundTexts_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("stored");
        const QChar high(0xD800);
        const QChar low(0xDFFF);
        const QChar replacement(QChar::ReplacementCharacter);
        QTest::newRow("lone surrogates around a letter")
            << high + QStringLiteral("x") + low << replacement + QStringLiteral("x") + replacement;
        QTest::newRow("high at the end") << QStringLiteral("ab") + high
                                         << QStringLiteral("ab") + replacement;
        // Both halves are present but in the wrong order, so they form no pair and each becomes
        // its own U+FFFD.
        QTest::newRow("low before high") << QString(low) + high + QStringLiteral("z")
                                         << QString(replacement) + replacement + QStringLiteral("z");
        QTest::newRow("pair kept") << QStringLiteral("😀x") << QStringLiteral("😀x");
        QTest::newRow("NUL kept") << QString::fromUtf16(u"a\0b", 3)
                                  << QString::fromUtf16(u"a\0b", 3);
    }

    // A lone surrogate is stored as U+FFFD and its neighbours stay; the same
    // text bound as a key finds the row again.
    void boundTexts()
    {
        QFETCH(QString, value);
        QFETCH(QString, stored);
        QCOMPARE(DBSql::bindable(value).toString(), stored);
        QVERIFY(DBSql::run(m_db, QStringLiteral("CREATE TABLE b (k TEXT, v TEXT)")).ok);
        QVERIFY(DBSql::run(m_db, QStringLiteral("INSERT INTO b (k, v) VALUES (?, ?)"),
                           { value, value })
                    .ok);
        // The raw value is bound here, not the stored one: the row is found only if the key is
        // replaced in the same way on writing and on lookup.
        QCOMPARE(select(QStringLiteral("SELECT v FROM b WHERE k = ?"), { value }),
                 QStringList { stored });
        QVERIFY(DBSql::run(m_db, QStringLiteral("DROP TABLE b")).ok);
    }

    void likeContains_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("matches");
        QTest::newRow("percent") << "50%" << QStringList { "50% off" };
        QTest::newRow("underscore") << "a_b" << QStringList { "a_b" };
        // The escape character must itself be escaped: x!y becomes x!!y in the pattern, which
        // matches a single "!". Left alone, "!y" would be read as a plain y and find "xy" instead.
        QTest::newRow("escape char") << "x!y" << QStringList { "x!y" };
        QTest::newRow("plain") << "off" << QStringList { "50% off", "500 off" };
        QTest::newRow("quote") << "O'B" << QStringList { "O'Brien" };
    }

    void likeContains()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, matches);
        // ESCAPE belongs to the LIKE expression, so the clause has to follow the pattern directly,
        // before ORDER BY.
        const QString sql = QStringLiteral("SELECT v FROM t WHERE v LIKE ?")
            + DBSql::likeEscapeClause() + QStringLiteral(" ORDER BY rowid");
        QCOMPARE(select(sql, { DBSql::likeContains(text) }), matches);
    }

    void escapeLike()
    {
        // Each of the three special characters gains a "!" in front: "!" gives "!!", "%" gives
        // "!%", "_" gives "!_", and "a" stays.
        QCOMPARE(DBSql::escapeLike(QStringLiteral("!%_a")), QStringLiteral("!!!%!_a"));
        QCOMPARE(DBSql::escapeLike(QString()), QString());
    }

    void inList_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("placeholders");
        QTest::addColumn<QStringList>("matches");
        QTest::newRow("one") << QStringList { "a_b" } << "?" << QStringList { "a_b" };
        // The values are given out of insertion order and one has no row, so the result shows that
        // ORDER BY rowid decides the order and that an unmatched value adds nothing.
        QTest::newRow("many") << QStringList { "xy", "O'Brien", "missing", "a_b" } << "?,?,?,?"
                              << QStringList { "a_b", "xy", "O'Brien" };
    }

    void inList()
    {
        QFETCH(QStringList, values);
        QFETCH(QString, placeholders);
        QFETCH(QStringList, matches);
        // The count of placeholders must equal the count of bound values: four values give
        // "?,?,?,?".
        QCOMPARE(DBSql::inPlaceholders(values.size()), placeholders);
        QVariantList binds;
        for (const QString &value : values)
            binds.append(value);
        const QString sql = QStringLiteral("SELECT v FROM t WHERE v IN (")
            + DBSql::inPlaceholders(values.size()) + QStringLiteral(") ORDER BY rowid");
        QCOMPARE(select(sql, binds), matches);
    }

    // A failing statement reports false and its error; a constraint failure
    // is told apart from other errors by its code.
    void runReportsErrors()
    {
        QVERIFY(DBSql::run(m_db, QStringLiteral("CREATE TABLE k (id TEXT PRIMARY KEY)")).ok);
        QVERIFY(DBSql::run(m_db, QStringLiteral("INSERT INTO k VALUES (?)"), { "1" }).ok);
        // The second insert of the same key breaks the PRIMARY KEY, while the missing table below
        // fails without any constraint being involved.
        const DBSql::Result duplicate
            = DBSql::run(m_db, QStringLiteral("INSERT INTO k VALUES (?)"), { "1" });
        QVERIFY(!duplicate.ok);
        QVERIFY(DBSql::isConstraintError(duplicate.error));
        const DBSql::Result missing = DBSql::run(m_db, QStringLiteral("SELECT * FROM nowhere"));
        QVERIFY(!missing.ok);
        QVERIFY(missing.error.type() != QSqlError::NoError);
        QVERIFY(!DBSql::isConstraintError(missing.error));
        QVERIFY(!DBSql::run(QSqlDatabase(), QStringLiteral("SELECT 1")).ok);
        // The file's failures, a closed connection's included, are told apart
        // from a statement's own.
        QVERIFY(!DBSql::isStorageError(duplicate.error));
        QVERIFY(!DBSql::isStorageError(missing.error));
        const DBSql::Result closed = DBSql::run(QSqlDatabase(), QStringLiteral("SELECT 1"));
        QVERIFY(DBSql::isStorageError(closed.error));
        // The same check on an error that comes straight from QSqlQuery, without run() in between.
        // The braces matter: with parentheses the line would declare a function.
        QSqlQuery unconnected { QSqlDatabase() };
        QVERIFY(!unconnected.exec(QStringLiteral("SELECT 1")));
        QVERIFY(DBSql::isStorageError(unconnected.lastError()));
    }

    // The table a failed lookup names in its batch's report.
    void readTable_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("table");
        QTest::newRow("lookup") << "SELECT 1 FROM mucrecord WHERE roomJid = ?" << "mucrecord";
        QTest::newRow("columns over lines") << "select a,\n b from  grouptable" << "grouptable";
        // The doubled quote inside the name is undone, so the result is the bare name
        // msgrecord_a"b.
        QTest::newRow("quoted") << "SELECT * FROM \"msgrecord_a\"\"b\" WHERE id = ?"
                                << "msgrecord_a\"b";
        QTest::newRow("no table") << "SELECT 1" << "";
        // The statement does contain a FROM, yet the answer is empty because it does not start as
        // a SELECT.
        QTest::newRow("a write") << "INSERT INTO t SELECT * FROM u" << "";
    }

    void readTable()
    {
        QFETCH(QString, sql);
        QFETCH(QString, table);
        QCOMPARE(DBSql::readTable(sql), table);
    }
};

TOVANE_TEST_MAIN(TestSqlHelpers, QCoreApplication)
#include "tst_sql_helpers.moc"
