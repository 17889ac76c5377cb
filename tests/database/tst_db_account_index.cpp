/*
 * Runs the static operations of CAllUserInfoDB against a real UserInfo.db and checks the outcome
 * from two sides: storedRows() reads the table with plain SQL, listing() reads it through the
 * class itself. Each test gets a new Environment and starts without the file, so creation, upgrade
 * and first use begin from a known state. The single operations are data driven: operations_data()
 * pairs a scenario key with the expected result and rows, and operations() runs the matching
 * branch and compares both.
 */
#include "accounts/callluserinfodb.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "dbtestkit.h"
#include "testmain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <memory>

namespace {

QString indexPath()
{
    return QFileInfo(CommonFun::getAppSettingsDir() + QStringLiteral("/UserInfo.db"))
        .absoluteFilePath();
}

// Each row as the listing reads it: Uid|Enterprise|Account|PhoneNum|
// LoginType|isDelete|isRegister|isLastLogin.
QStringList listing()
{
    QStringList rows;
    // The flags are plain numbers here, so a NULL in the table shows up as 0; storedRows() is the
    // view that tells the two apart.
    for (const UserUidInfoData &row : CAllUserInfoDB::getAllUserInfo())
        rows << QStringList { row.Uid, row.Enterprise, row.Account, row.PhoneNum,
                              QString::number(row.LoginType), QString::number(row.isDelete),
                              QString::number(row.isRegister), QString::number(row.isLastLogin) }
                    .join(QLatin1Char('|'));
    return rows;
}

// quote() turns a NULL into the text NULL and leaves a number as it is, so a flag never written
// differs from one set to 0. Sorting by Uid keeps the expected rows independent of the order of
// the saves.
QStringList storedRows()
{
    return DBTestKit::rows(indexPath(),
                           QStringLiteral("SELECT Uid, Enterprise, Account, PhoneNum, "
                                          "quote(LoginType), quote(isDelete), quote(isRegister), "
                                          "quote(isLastLogin) FROM UserUIDInfo ORDER BY Uid"));
}

} // namespace

class TestDbAccountIndex : public QObject
{
    Q_OBJECT

private:
    // Made anew in init() and dropped in cleanup(), so a connection held by one test's context is
    // not the next test's starting point.
    std::unique_ptr<DBTestKit::Environment> m_env;

private slots:
    void init()
    {
        m_env = std::make_unique<DBTestKit::Environment>();
        // A file left by an interrupted run would fail the first check of creation() and add rows
        // to the other tests. With no file there, remove() just returns false, which is fine here.
        QFile::remove(indexPath());
    }

    void cleanup()
    {
        // The environment goes before the file, the reverse of its use in the test.
        m_env.reset();
        QFile::remove(indexPath());
    }

    void creation()
    {
        QVERIFY(!QFileInfo::exists(indexPath()));
        QVERIFY(CAllUserInfoDB::openDB());
        QVERIFY(CAllUserInfoDB::isTableExist());
        // group_concat folds the column names into one row, so a missing, extra or reordered
        // column shows in a single comparison.
        QCOMPARE(DBTestKit::rows(indexPath(),
                                 QStringLiteral("SELECT group_concat(name, ',') FROM "
                                                "pragma_table_info('UserUIDInfo')")),
                 QStringList { "Uid,Enterprise,Account,PhoneNum,CreatedTime,LoginType,isDelete,"
                               "isRegister,isLastLogin" });
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(indexPath()).constData(), &info), 0);
        // The mask drops the file type bits and leaves the permissions: 0600 lets the owner read
        // and write and gives group and others nothing.
        QCOMPARE(int(info.st_mode & 0777), 0600);
        const QString first = m_env->context()->getUserInfoDb()->connectionName();
        // Opening again replaces the connection: the context gets one with a new name, and the old
        // name must be gone from Qt's list of connections.
        QVERIFY(CAllUserInfoDB::openDB());
        QVERIFY(m_env->context()->getUserInfoDb()->connectionName() != first);
        QVERIFY(!QSqlDatabase::contains(first));
        CAllUserInfoDB::closeDB();
        // The second close finds nothing open and must pass quietly.
        CAllUserInfoDB::closeDB();
        QVERIFY(!m_env->context()->getUserInfoDb());
    }

    void upgradeOfTheFiveColumnTable()
    {
        // SQLite creates a missing file but not a missing directory, so the directory has to exist
        // before the fixture runs.
        QVERIFY(QDir().mkpath(QFileInfo(indexPath()).path()));
        QVERIFY(DBTestKit::runFixture(indexPath(), QStringLiteral("old_userinfo.sql")));
        QVERIFY(CAllUserInfoDB::openDB());
        // cid counts from 0, so the five old columns are 0 to 4 and whatever the upgrade appended
        // starts at 5.
        QCOMPARE(DBTestKit::rows(indexPath(),
                                 QStringLiteral("SELECT group_concat(name, ',') FROM "
                                                "pragma_table_info('UserUIDInfo') WHERE cid >= 5")),
                 QStringList { "LoginType,isDelete,isRegister,isLastLogin" });
        // The old row gets 0 in isLastLogin but NULL in the other three new columns. The listing
        // below reads all four as 0.
        QCOMPARE(storedRows(), QStringList { "u1|E1|A1|138|NULL|NULL|NULL|0" });
        QCOMPARE(listing(), QStringList { "u1|E1|A1|138|0|0|0|0" });
    }

    // The first operation opens the file by itself.
    void firstOperationOpensTheFile()
    {
        QVERIFY(!m_env->context()->getUserInfoDb());
        // The arguments run enterprise, account, number, id, which differs from the column order
        // of the table.
        QVERIFY(CAllUserInfoDB::saveUserInfo("E", "A", "1", "u1"));
        QVERIFY(m_env->context()->getUserInfoDb());
        QCOMPARE(CAllUserInfoDB::getAccount("u1"), QStringLiteral("A"));
    }

    // The scenario is the key that operations() compares, while the row name is only the label in
    // the test output. The expected rows are in storedRows() form, sorted by Uid.
    void operations_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<bool>("lastResult");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("first save") << "first save" << true
                                    << QStringList { "u1|E1|A1|138|NULL|0|NULL|NULL" };
        // With the enterprise empty, the new account name is dropped too: A2 is passed but A1
        // stays, and only 138 becomes 139.
        QTest::newRow("empty enterprise keeps both, updates the number")
            << "empty enterprise" << true << QStringList { "u1|E1|A1|139|NULL|0|NULL|NULL" };
        QTest::newRow("empty number and enterprise: time and flag only")
            << "empty number" << true << QStringList { "u1|E1|A1|138|NULL|0|NULL|NULL" };
        // Accounts sharing the number N end with 1 or 0; d has the number M, is not touched and
        // keeps NULL.
        QTest::newRow("last login among one number")
            << "last login" << true
            << QStringList { "a|E|A|N|NULL|0|NULL|1", "b|E|B|N|NULL|0|NULL|0",
                             "c|E|C|N|NULL|0|NULL|0", "d|E|D|M|NULL|0|NULL|NULL" };
        QTest::newRow("last login without a number")
            << "last login empty" << false << QStringList { "a|E|A|N|NULL|0|NULL|NULL" };
        // An update that matches no row still counts as success, and it must not create one.
        QTest::newRow("given up: unknown user") << "deleted unknown" << true << QStringList();
        QTest::newRow("given up") << "deleted" << true
                                  << QStringList { "u1|E1|A1|138|NULL|1|NULL|NULL" };
        QTest::newRow("face registered, then not")
            << "registered" << true << QStringList { "u1|E1|A1|138|NULL|0|0|NULL" };
        QTest::newRow("face registered: unknown user") << "registered unknown" << true
                                                       << QStringList();
        QTest::newRow("quotes stored as written")
            << "quotes" << true << QStringList { "o'id|E'1|A\"1|1'38|NULL|0|NULL|NULL" };
        // The first save inserts the row with the empty id. The second does not update it but
        // fails, and the first row stays unchanged.
        QTest::newRow("second save of the empty id fails on the key")
            << "empty id" << false << QStringList { "|E|A|1|NULL|0|NULL|NULL" };
        // The empty number keeps 138, while enterprise, account and login type take the new
        // values.
        QTest::newRow("login type") << "login type" << true
                                    << QStringList { "u1|E2|A2|138|3|0|NULL|NULL" };
        QTest::newRow("other accounts of a number removed")
            << "delete others" << true
            << QStringList { "a|E|A|N|NULL|0|NULL|NULL", "d|E|D|M|NULL|0|NULL|NULL" };
        QTest::newRow("no other account of the number") << "delete none" << true
                                                        << QStringList { "a|E|A|N|NULL|0|NULL|NULL" };
    }

    // In each branch the call assigned to result is the one under test; the calls before it
    // prepare the table, and where their results are ignored a failure shows up in the stored
    // rows. A key without a branch leaves false and an empty table, a pair that no data row
    // expects, so a misspelt scenario cannot pass.
    void operations()
    {
        QFETCH(QString, scenario);
        QFETCH(bool, lastResult);
        QFETCH(QStringList, rows);
        QVERIFY(CAllUserInfoDB::openDB());
        bool result = false;
        if (scenario == QLatin1String("first save")) {
            // CreatedTime is stored in whole seconds, so it can lie before the moment of the call:
            // a save at 10:00:05.700 is stored as 10:00:05, which only passes because the bound
            // was moved back to 10:00:04.700.
            const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
            result = CAllUserInfoDB::saveUserInfo("E1", "A1", "138", "u1");
            const QDateTime created = QDateTime::fromString(
                DBTestKit::rows(indexPath(), QStringLiteral("SELECT CreatedTime FROM UserUIDInfo"))
                    .value(0),
                QStringLiteral("yyyy-MM-dd hh:mm:ss"));
            QVERIFY(created >= before && created <= QDateTime::currentDateTime().addSecs(1));
        } else if (scenario == QLatin1String("empty enterprise")) {
            CAllUserInfoDB::saveUserInfo("E1", "A1", "138", "u1");
            result = CAllUserInfoDB::saveUserInfo("", "A2", "139", "u1");
        } else if (scenario == QLatin1String("empty number")) {
            CAllUserInfoDB::saveUserInfo("E1", "A1", "138", "u1");
            // Marks the account first, so the expected isDelete of 0 proves that the save with
            // empty values cleared the flag.
            CAllUserInfoDB::setUserDeleted("u1");
            result = CAllUserInfoDB::saveUserInfo("", "", "", "u1");
        } else if (scenario == QLatin1String("last login")) {
            for (const char *id : { "a", "b", "c" })
                CAllUserInfoDB::saveUserInfo("E", QString::fromLatin1(id).toUpper(), "N", id);
            CAllUserInfoDB::saveUserInfo("E", "D", "M", "d");
            // b gets the flag first, so the next call has to take it away from b as well as give
            // it to a.
            CAllUserInfoDB::setLastLogin("b", "N");
            result = CAllUserInfoDB::setLastLogin("a", "N");
        } else if (scenario == QLatin1String("last login empty")) {
            CAllUserInfoDB::saveUserInfo("E", "A", "N", "a");
            result = CAllUserInfoDB::setLastLogin("a", "");
        } else if (scenario == QLatin1String("deleted unknown")) {
            result = CAllUserInfoDB::setUserDeleted("nobody");
        } else if (scenario == QLatin1String("deleted")) {
            CAllUserInfoDB::saveUserInfo("E1", "A1", "138", "u1");
            // The time is moved far into the past because a rewrite within the same second as the
            // save would go unnoticed.
            QVERIFY(!DBTestKit::sqlite3(indexPath(),
                                        QStringLiteral("UPDATE UserUIDInfo SET CreatedTime = "
                                                       "'2001-01-01 00:00:00';"))
                         .isNull());
            result = CAllUserInfoDB::setUserDeleted("u1");
            QCOMPARE(DBTestKit::rows(indexPath(), QStringLiteral("SELECT CreatedTime FROM UserUIDInfo")),
                     QStringList { "2001-01-01 00:00:00" });
        } else if (scenario == QLatin1String("registered")) {
            CAllUserInfoDB::saveUserInfo("E1", "A1", "138", "u1");
            QVERIFY(CAllUserInfoDB::setUserRegistered("u1", true));
            // Fields count from 0, so field 6 is isRegister. It is checked here because the final
            // rows only show the value after the second call.
            QCOMPARE(listing().value(0).section(QLatin1Char('|'), 6, 6), QStringLiteral("1"));
            result = CAllUserInfoDB::setUserRegistered("u1", false);
        } else if (scenario == QLatin1String("registered unknown")) {
            result = CAllUserInfoDB::setUserRegistered("nobody", true);
        } else if (scenario == QLatin1String("quotes")) {
            result = CAllUserInfoDB::saveUserInfo("E'1", "A\"1", "1'38", "o'id");
            QCOMPARE(CAllUserInfoDB::getAccount("o'id"), QStringLiteral("A\"1"));
        } else if (scenario == QLatin1String("empty id")) {
            QVERIFY(CAllUserInfoDB::saveUserInfo("E", "A", "1", ""));
            result = CAllUserInfoDB::saveUserInfo("E2", "A2", "2", "");
        } else if (scenario == QLatin1String("login type")) {
            CAllUserInfoDB::saveUserInfoWithLoginType("E1", "A1", "138", "u1", 2);
            result = CAllUserInfoDB::saveUserInfoWithLoginType("E2", "A2", "", "u1", 3);
        } else if (scenario == QLatin1String("delete others")) {
            for (const char *id : { "a", "b", "c" })
                CAllUserInfoDB::saveUserInfo("E", QString::fromLatin1(id).toUpper(), "N", id);
            CAllUserInfoDB::saveUserInfo("E", "D", "M", "d");
            result = CAllUserInfoDB::deleteOtherUserByPhone("a", "N");
        } else if (scenario == QLatin1String("delete none")) {
            CAllUserInfoDB::saveUserInfo("E", "A", "N", "a");
            result = CAllUserInfoDB::deleteOtherUserByPhone("a", "N");
        }
        QCOMPARE(result, lastResult);
        QCOMPARE(storedRows(), rows);
    }

    // Oldest `CreatedTime` first; an account saved again moves to the end.
    void listingOrder()
    {
        // The four saves may fall into the same second and so share one CreatedTime text; the
        // order b, c, a has to hold even then.
        QVERIFY(CAllUserInfoDB::saveUserInfo("E", "A", "1", "a"));
        QVERIFY(CAllUserInfoDB::saveUserInfo("E", "B", "2", "b"));
        QVERIFY(CAllUserInfoDB::saveUserInfo("E", "C", "3", "c"));
        QVERIFY(CAllUserInfoDB::saveUserInfo("E", "A", "1", "a"));
        // Reads the table anew on each call, so it serves both before and after the times are
        // rewritten.
        const auto ids = []() {
            QStringList uids;
            for (const UserUidInfoData &row : CAllUserInfoDB::getAllUserInfo())
                uids << row.Uid;
            return uids;
        };
        QCOMPARE(ids(), (QStringList { "b", "c", "a" }));
        // Gives the accounts times that run against the alphabet. For B the day is 4 - 1 - (66 -
        // 65) = 2. The order that results differs from the one checked above, so the listing must
        // follow the stored times.
        QVERIFY(!DBTestKit::sqlite3(indexPath(),
                                    QStringLiteral("UPDATE UserUIDInfo SET CreatedTime = "
                                                   "'2020-01-0' || (4 - length(Account) - "
                                                   "(unicode(Account) - 65)) || ' 00:00:00';"))
                     .isNull());
        // A 2020-01-03, B 2020-01-02, C 2020-01-01.
        QCOMPARE(ids(), (QStringList { "c", "b", "a" }));
    }
};

TOVANE_TEST_MAIN(TestDbAccountIndex, QCoreApplication)
#include "tst_db_account_index.moc"
