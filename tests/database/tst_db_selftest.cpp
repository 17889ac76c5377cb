#include "core/appcontext.h"
#include "db.h"
#include "dbsql.h"
#include "dbtestkit.h"
#include "testmain.h"

#include <QThread>

#include <memory>

class TestDbSelfTest : public QObject
{
    Q_OBJECT

private slots:
    void checkBasicInfoDB_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("passes");
        QTest::newRow("writable file") << "writable" << true;
        QTest::newRow("writable, on another thread") << "other thread" << true;
        QTest::newRow("read-only connection") << "query_only" << false;
        QTest::newRow("constraint failure") << "constraint" << true;
        QTest::newRow("no open file") << "closed" << false;
        QTest::newRow("file without the table") << "no table" << false;
    }

    void checkBasicInfoDB()
    {
        QFETCH(QString, state);
        QFETCH(bool, passes);
        DBTestKit::Environment env;
        const QString root = TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentDataTag()));
        env.signIn(QStringLiteral("u1"), root);
        QVERIFY(DB::openDB(QStringLiteral("u1"), root, true));
        const QString path = env.basicInfoPath();

        if (state == QLatin1String("query_only"))
            QVERIFY(
                DBSql::run(DB::getBasicInfoThreadDB(), QStringLiteral("PRAGMA query_only = 1")).ok);
        if (state == QLatin1String("constraint")) {
            // An older shape whose extra column refuses the probe's row.
            QVERIFY(!DBTestKit::sqlite3(path,
                                        QStringLiteral("DROP TABLE latestfriendnew; "
                                                       "CREATE TABLE latestfriendnew (jid "
                                                       "VARCHAR(100) primary key, must "
                                                       "TEXT NOT NULL);"))
                         .isNull());
        }
        if (state == QLatin1String("no table"))
            QVERIFY(
                !DBTestKit::sqlite3(path, QStringLiteral("DROP TABLE latestfriendnew;")).isNull());
        if (state == QLatin1String("closed"))
            DB::closeAllDatabases();

        bool result = !passes;
        if (state == QLatin1String("other thread")) {
            std::unique_ptr<QThread> thread(
                QThread::create([&result]() { result = DB::checkBasicInfoDB(); }));
            thread->start();
            thread->wait();
        } else {
            result = DB::checkBasicInfoDB();
        }
        QCOMPARE(result, passes);
        if (state != QLatin1String("no table"))
            QCOMPARE(DBTestKit::rows(path,
                                     QStringLiteral("SELECT count(*) FROM latestfriendnew "
                                                    "WHERE jid = 'checkid'")),
                     QStringList { "0" });
    }
};

TOVANE_TEST_MAIN(TestDbSelfTest, QCoreApplication)
#include "tst_db_selftest.moc"
