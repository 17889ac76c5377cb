/*
 * Puts a freshly opened database file into one of six states, runs its self-test and compares the
 * verdict. The state is applied after both files have been opened, because most states alter a
 * table or a connection that has to exist first. Whatever the verdict, the self-test must leave no
 * probe row behind, which is read back from the file afterwards.
 */
#include "core/appcontext.h"
#include "core/db.h"
#include "core/dbsql.h"
#include "dbtestkit.h"
#include "messages/dbmsgrecord.h"
#include "settings/usersettingdata.h"
#include "testmain.h"

#include <QThread>

#include <memory>

// There is no init() or cleanup() here: the test function builds its own environment for each data
// row and destroys it on return.
class TestDbSelfTest : public QObject
{
    Q_OBJECT

private slots:
    // Both files' self-tests decide alike: basicInfo.db on `latestfriendnew`,
    // localDataNew.db on `msgrecord`, each on the caller's pooled connection.
    void checkBasicInfoDB_data()
    {
        // The state is a keyword compared as text in checkBasicInfoDB(). A word that matches no
        // branch there runs as the plain writable case, so new states need a branch of their own.
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("messageFile");
        QTest::addColumn<bool>("passes");
        // Running the six states for both files gives twelve rows, all with the same expected
        // verdicts.
        for (const bool messageFile : { false, true }) {
            const char *file = messageFile ? "localDataNew.db: " : "basicInfo.db: ";
            const auto row = [&](const char *tag, const char *state, bool passes) {
                QTest::newRow(qPrintable(QString::fromLatin1(file) + QString::fromLatin1(tag)))
                    << QString::fromLatin1(state) << messageFile << passes;
            };
            row("writable file", "writable", true);
            row("writable, on another thread", "other thread", true);
            row("read-only connection", "query_only", false);
            // This passes because the self-test asks whether the file can be used, not whether its
            // row was accepted.
            row("constraint failure", "constraint", true);
            row("no open file", "closed", false);
            row("file without the table", "no table", false);
        }
    }

    void checkBasicInfoDB()
    {
        QFETCH(QString, state);
        QFETCH(bool, messageFile);
        QFETCH(bool, passes);
        DBTestKit::Environment env;
        // The tag becomes a directory name, and Windows does not allow a colon in one:
        // "basicInfo.db: writable file" turns into "basicInfo.db_ writable file".
        const QString root = TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentDataTag())
                                                          .replace(QLatin1Char(':'), QLatin1Char('_')));
        env.signIn(QStringLiteral("u1"), root);
        QVERIFY(DB::openDB(QStringLiteral("u1"), root, true));
        const QString path = messageFile ? env.settings()->strLocalDataDb : env.basicInfoPath();
        const QString table = messageFile ? QStringLiteral("msgrecord")
                                          : QStringLiteral("latestfriendnew");
        const QString key = messageFile ? QStringLiteral("id") : QStringLiteral("jid");
        // Asks for the connection at the moment of the call, so it returns the one that belongs to
        // the calling thread.
        const auto threadDB = [messageFile]() {
            return messageFile ? DBMsgRecord::getThreadDB() : DB::getBasicInfoThreadDB();
        };
        const auto selfTest = [messageFile]() {
            return messageFile ? DBMsgRecord::checkMsgRecordDB() : DB::checkBasicInfoDB();
        };

        if (state == QLatin1String("query_only"))
            QVERIFY(DBSql::run(threadDB(), QStringLiteral("PRAGMA query_only = 1")).ok);
        if (state == QLatin1String("constraint")) {
            // An older shape whose extra column refuses the probe's row.
            QVERIFY(!DBTestKit::sqlite3(path,
                                        QStringLiteral("DROP TABLE %1; CREATE TABLE %1 (%2 "
                                                       "VARCHAR(100) primary key, must "
                                                       "TEXT NOT NULL);")
                                            .arg(table, key))
                         .isNull());
        }
        // A null result means that the command failed. An empty one is fine, since DROP TABLE
        // prints nothing.
        if (state == QLatin1String("no table"))
            QVERIFY(!DBTestKit::sqlite3(path, QStringLiteral("DROP TABLE %1;").arg(table))
                         .isNull());
        if (state == QLatin1String("closed"))
            DB::closeAllDatabases();

        // Starts as the opposite of the expected verdict, so a self-test that never ran cannot
        // pass.
        bool result = !passes;
        if (state == QLatin1String("other thread")) {
            std::unique_ptr<QThread> thread(
                QThread::create([&result, &selfTest]() { result = selfTest(); }));
            thread->start();
            // The thread uses result and selfTest by reference, so it has to end before they are
            // read or go out of scope.
            thread->wait();
        } else {
            result = selfTest();
        }
        QCOMPARE(result, passes);
        // The probe uses the key 'checkid'. Without the table there is nothing to count, so that
        // state is left out.
        if (state != QLatin1String("no table"))
            QCOMPARE(DBTestKit::rows(path,
                                     QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = 'checkid'")
                                         .arg(table, key)),
                     QStringList { "0" });
    }
};

TOVANE_TEST_MAIN(TestDbSelfTest, QCoreApplication)
#include "tst_db_selftest.moc"
