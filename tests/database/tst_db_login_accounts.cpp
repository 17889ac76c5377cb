/*
 * Runs the saved-account operations of DBLoginInfo on a new database and compares both their
 * results and the raw rows of loginInfo. Before a test or data row, init builds an environment,
 * signs u1 in and opens the databases, and cleanup drops the environment again. The data table
 * ties a scenario name to a result and to the whole expected table; operations picks its branch by
 * that name, leaves the outcome in `last`, and checks both at the end. The raw rows are read by
 * file path through DBTestKit, apart from DBLoginInfo's own readers. Two further tests cover
 * reading an unknown account and listing all accounts.
 */
#include "basicinfo/dblogininfo.h"
#include "core/appcontext.h"
#include "core/db.h"
#include "dbtestkit.h"
#include "testmain.h"

#include <memory>

namespace {

// Builds the text values from the id, so a row shows which account and which column a value came
// from: "a" gives pw-a, pw2-a, /p/a.png, cookie-a and dev-a. displayname, signature and
// empphonenum stay unset, and the expected rows show them as NULL after a save.
DBLoginData account(const QString &id, const QString &loginTime)
{
    DBLoginData data;
    data.trueAccount = id;
    data.password = QStringLiteral("pw-") + id;
    data.password2 = QStringLiteral("pw2-") + id;
    data.showType = 2;
    data.isSavePassword = 1;
    data.isAutoLogin = 1;
    data.photoUrl = QStringLiteral("/p/") + id + QStringLiteral(".png");
    data.loginTime = loginTime;
    data.RemCookie = QStringLiteral("cookie-") + id;
    data.PasswordLength = 8;
    data.DeviceNo = QStringLiteral("dev-") + id;
    return data;
}

// SQLite's quote() puts text in single quotes and prints NULL bare, so a row tells NULL from an
// empty string and '8' from 8. The id and the three flags are printed raw. The order by id keeps
// scenarios with two accounts stable. A change to the column order here has to be made in each
// expected row too.
const char kAllColumns[]
    = "SELECT trueAccount, quote(password), showType, isSavePassword, isAutoLogin, "
      "quote(photoUrl), quote(loginTime), quote(password2), quote(displayname), "
      "quote(signature), quote(empphonenum), quote(RemCookie), quote(PasswordLength), "
      "quote(DeviceNo) FROM loginInfo ORDER BY trueAccount";

} // namespace

class TestDbLoginAccounts : public QObject
{
    Q_OBJECT

private:
    // Owned here and replaced for each test and data row, so saved accounts do not carry over in
    // it.
    std::unique_ptr<DBTestKit::Environment> m_env;
    QString m_root;

    QStringList stored() const
    {
        return DBTestKit::rows(m_env->basicInfoPath(), QString::fromLatin1(kAllColumns));
    }

private slots:
    void init()
    {
        m_env = std::make_unique<DBTestKit::Environment>();
        // Data rows of one test function ask for the same directory name, since
        // currentTestFunction() leaves the row's tag out.
        m_root = TestSupport::makeCaseDir(QString::fromLatin1(QTest::currentTestFunction()));
        m_env->signIn(QStringLiteral("u1"), m_root);
        // Qt does not run the test function when init fails, so the tests can rely on an open
        // database.
        QVERIFY(DB::openDB(QStringLiteral("u1"), m_root, true));
    }

    // Qt calls this after a failed test as well, so the environment is released either way.
    void cleanup() { m_env.reset(); }

    void operations_data()
    {
        // The scenario text must match a branch in operations exactly. With no match nothing is
        // saved and `last` stays false.
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QStringList>("rows");
        // The three NULLs are the columns that a save leaves out: displayname, signature and
        // empphonenum. PasswordLength is given as the number 8 but is stored as the text '8'.
        QTest::newRow("first save: eleven columns")
            << "first save" << true
            << QStringList { "a|'pw-a'|2|1|1|'/p/a.png'|'2021-01-01'|'pw2-a'|NULL|NULL|NULL|"
                             "'cookie-a'|'8'|'dev-a'" };
        // The second save offers /other.png, yet /p/a.png stays. 'Ann', set between the saves,
        // survives too, so the row is updated in place and not replaced.
        QTest::newRow("saved again: picture kept, nine columns changed")
            << "save again" << true
            << QStringList { "a|'new'|3|0|0|'/p/a.png'|'2022-02-02'|'new2'|'Ann'|NULL|NULL|"
                             "'c2'|'12'|'d2'" };
        // Only the password column changes: password2 keeps pw2-a, and account b is there to show
        // that the update is limited to one id.
        QTest::newRow("new password for one account")
            << "new password" << true
            << QStringList {
                   "a|'changed'|2|1|1|'/p/a.png'|'2021-01-01'|'pw2-a'|NULL|NULL|NULL|'cookie-a'|"
                   "'8'|'dev-a'",
                   "b|'pw-b'|2|1|1|'/p/b.png'|'2021-01-02'|'pw2-b'|NULL|NULL|NULL|'cookie-b'|'8'|"
                   "'dev-b'" };
        // Both passwords and the cookie become empty text, not NULL, the length becomes '0', and
        // the two flags for saving and automatic sign-in drop to 0. Picture, login time, display
        // name and device number stay.
        QTest::newRow("forgetting the password")
            << "forget" << true
            << QStringList {
                   "a|''|2|0|0|'/p/a.png'|'2021-01-01'|''|'Ann'|NULL|NULL|''|'0'|'dev-a'",
                   "b|'pw-b'|2|1|1|'/p/b.png'|'2021-01-02'|'pw2-b'|NULL|NULL|NULL|'cookie-b'|'8'|"
                   "'dev-b'" };
        // quote() doubles a single quote inside text, so it's "x" appears as 'it''s "x"'. The id
        // is printed without quote() and keeps its single one.
        QTest::newRow("quotes in ids and passwords")
            << "quotes" << true
            << QStringList { "o'id|'it''s \"x\"'|2|1|1|'/p/o''id.png'|'2021'|'pw2-o''id'|NULL|"
                             "NULL|NULL|'cookie-o''id'|'8'|'dev-o''id'" };
        // The row keeps the login time '1' of the first save. The second, with '2', returns false
        // and changes nothing, so an empty id is not taken as an update of the existing row.
        QTest::newRow("second save of the empty id fails on the key")
            << "empty id" << false
            << QStringList { "|'pw-'|2|1|1|'/p/.png'|'1'|'pw2-'|NULL|NULL|NULL|'cookie-'|'8'|"
                             "'dev-'" };
        // isAutoLogin goes to 0 while isSavePassword stays 1, and the picture that a repeated save
        // would keep is replaced by its own call.
        QTest::newRow("automatic sign-in and picture")
            << "auto and photo" << true
            << QStringList { "a|'pw-a'|2|1|0|'/q.png'|'2021-01-01'|'pw2-a'|NULL|NULL|NULL|"
                             "'cookie-a'|'8'|'dev-a'" };
        QTest::newRow("removing an account") << "remove" << true
                                             << QStringList();
        // An update or removal that matches no row still returns true, so callers can't use the
        // result to learn whether the account exists.
        QTest::newRow("updates of an unknown account change nothing")
            << "unknown" << true
            << QStringList { "a|'pw-a'|2|1|1|'/p/a.png'|'2021-01-01'|'pw2-a'|NULL|NULL|NULL|"
                             "'cookie-a'|'8'|'dev-a'" };
    }

    void operations()
    {
        QFETCH(QString, scenario);
        QFETCH(bool, result);
        QFETCH(QStringList, rows);
        const QString path = m_env->basicInfoPath();
        // False until a branch sets it, so a scenario that expects true cannot pass without its
        // call.
        bool last = false;
        const DBLoginData a = account(QStringLiteral("a"), QStringLiteral("2021-01-01"));
        const DBLoginData b = account(QStringLiteral("b"), QStringLiteral("2021-01-02"));
        if (scenario == QLatin1String("first save")) {
            last = DBLoginInfo::saveLoginAccount(a);
            const DBLoginData read = DBLoginInfo::getLoginInfo(QStringLiteral("a"));
            // The columns are NULL in the table at this point and must reach the caller as empty
            // strings.
            QVERIFY(read.displayname.isEmpty() && read.signature.isEmpty()
                    && read.empphonenum.isEmpty());
            QCOMPARE(read.password, a.password);
            QCOMPARE(read.DeviceNo, a.DeviceNo);
            QCOMPARE(read.PasswordLength, 8);
        } else if (scenario == QLatin1String("save again")) {
            DBLoginInfo::saveLoginAccount(a);
            // displayname is set directly in the file because a save does not write it. A null
            // output counts as failure; an empty one is normal for an UPDATE.
            QVERIFY(!DBTestKit::sqlite3(path, "UPDATE loginInfo SET displayname = 'Ann';").isNull());
            DBLoginData again = a;
            again.password = QStringLiteral("new");
            again.password2 = QStringLiteral("new2");
            again.showType = 3;
            again.isSavePassword = 0;
            again.isAutoLogin = 0;
            again.photoUrl = QStringLiteral("/other.png");
            again.loginTime = QStringLiteral("2022-02-02");
            again.RemCookie = QStringLiteral("c2");
            again.PasswordLength = 12;
            again.DeviceNo = QStringLiteral("d2");
            last = DBLoginInfo::saveLoginAccount(again);
            // The column holds text even after an int was saved, and the reader turns it back into
            // the number 12.
            QCOMPARE(DBTestKit::rows(path, "SELECT typeof(PasswordLength) FROM loginInfo"),
                     QStringList { "text" });
            QCOMPARE(DBLoginInfo::getLoginInfo(QStringLiteral("a")).PasswordLength, 12);
            QCOMPARE(DBLoginInfo::getPhotoUrl(QStringLiteral("a")), QStringLiteral("/p/a.png"));
        } else if (scenario == QLatin1String("new password")) {
            DBLoginInfo::saveLoginAccount(a);
            DBLoginInfo::saveLoginAccount(b);
            last = DBLoginInfo::updateLoginPassWord(QStringLiteral("a"), QStringLiteral("changed"));
        } else if (scenario == QLatin1String("forget")) {
            DBLoginInfo::saveLoginAccount(a);
            DBLoginInfo::saveLoginAccount(b);
            // Limited to account a, so b keeps its NULL display name and any spill of the next
            // call onto b would show.
            QVERIFY(!DBTestKit::sqlite3(path, "UPDATE loginInfo SET displayname = 'Ann' WHERE "
                                              "trueAccount = 'a';")
                         .isNull());
            last = DBLoginInfo::deleteLoginPassWord(QStringLiteral("a"));
            // Tells empty text from NULL by storage type, and shows that the length is cleared as
            // text as well.
            QCOMPARE(DBTestKit::rows(path,
                                     "SELECT typeof(password), typeof(password2), "
                                     "typeof(RemCookie), typeof(PasswordLength) FROM loginInfo "
                                     "WHERE trueAccount = 'a'"),
                     QStringList { "text|text|text|text" });
        } else if (scenario == QLatin1String("quotes")) {
            // account() carries the quote in the id on into password2, picture, cookie and device
            // number, so one save passes it through several columns. Only the password needs a
            // text of its own.
            DBLoginData quoted = account(QStringLiteral("o'id"), QStringLiteral("2021"));
            quoted.password = QStringLiteral("it's \"x\"");
            last = DBLoginInfo::saveLoginAccount(quoted);
            QCOMPARE(DBLoginInfo::getLoginInfo(QStringLiteral("o'id")).password, quoted.password);
        } else if (scenario == QLatin1String("empty id")) {
            // The first save has to succeed, or the failure of the second would say nothing about
            // the repeated key.
            QVERIFY(DBLoginInfo::saveLoginAccount(account(QString(), QStringLiteral("1"))));
            last = DBLoginInfo::saveLoginAccount(account(QString(), QStringLiteral("2")));
        } else if (scenario == QLatin1String("auto and photo")) {
            DBLoginInfo::saveLoginAccount(a);
            // Checked on the spot, because `last` keeps only the result of the picture update.
            QVERIFY(DBLoginInfo::upDateAutoLogin(QStringLiteral("a"), 0));
            last = DBLoginInfo::upDatePhotoUrl(QStringLiteral("a"), QStringLiteral("/q.png"));
        } else if (scenario == QLatin1String("remove")) {
            DBLoginInfo::saveLoginAccount(a);
            last = DBLoginInfo::delLoginAccount(QStringLiteral("a"));
            // QString compares null and empty as equal, so this holds for either.
            QCOMPARE(DBLoginInfo::getPhotoUrl(QStringLiteral("a")), QString());
        } else if (scenario == QLatin1String("unknown")) {
            DBLoginInfo::saveLoginAccount(a);
            // The chain stops at the first false, so a true result means that all five calls
            // returned true.
            last = DBLoginInfo::updateLoginPassWord(QStringLiteral("x"), QStringLiteral("p"))
                && DBLoginInfo::deleteLoginPassWord(QStringLiteral("x"))
                && DBLoginInfo::upDateAutoLogin(QStringLiteral("x"), 0)
                && DBLoginInfo::upDatePhotoUrl(QStringLiteral("x"), QStringLiteral("/x"))
                && DBLoginInfo::delLoginAccount(QStringLiteral("x"));
        }
        QCOMPARE(last, result);
        QCOMPARE(stored(), rows);
    }

    // The table is empty here. A missing account is reported by a default record, not by an error,
    // so callers must look at trueAccount.
    void unknownAccountIsDefault()
    {
        const DBLoginData read = DBLoginInfo::getLoginInfo(QStringLiteral("nobody"));
        QVERIFY(read.trueAccount.isEmpty() && read.password.isEmpty() && read.photoUrl.isEmpty()
                && read.RemCookie.isEmpty() && read.DeviceNo.isEmpty());
        // One sum stands for four zeros.
        QCOMPARE(read.showType + read.isSavePassword + read.isAutoLogin + read.PasswordLength, 0);
    }

    // Newest `loginTime` first; only the first eight members of each.
    void allAccounts()
    {
        // Saved in the order a, c, b, so neither the order of saving nor the order of ids, forward
        // or reversed from saving, yields the expected c, b, a.
        DBLoginInfo::saveLoginAccount(account(QStringLiteral("a"), QStringLiteral("2021-01-01")));
        DBLoginInfo::saveLoginAccount(account(QStringLiteral("c"), QStringLiteral("2023-01-01")));
        DBLoginInfo::saveLoginAccount(account(QStringLiteral("b"), QStringLiteral("2022-01-01")));
        // These columns are filled so that finding them empty in the list means they were not
        // read, not that they had no value.
        QVERIFY(!DBTestKit::sqlite3(m_env->basicInfoPath(),
                                    "UPDATE loginInfo SET displayname = 'D', signature = 'S', "
                                    "empphonenum = 'E';")
                     .isNull());
        const QVector<DBLoginData> all = DBLoginInfo::getAllLoginInfo();
        QCOMPARE(all.size(), 3);
        QStringList order;
        for (const DBLoginData &data : all) {
            order << data.trueAccount;
            QCOMPARE(data.password, QStringLiteral("pw-") + data.trueAccount);
            QCOMPARE(data.password2, QStringLiteral("pw2-") + data.trueAccount);
            QCOMPARE(data.photoUrl, QStringLiteral("/p/") + data.trueAccount + QStringLiteral(".png"));
            QCOMPARE(data.showType, 2);
            QVERIFY(data.displayname.isEmpty() && data.signature.isEmpty()
                    && data.empphonenum.isEmpty() && data.RemCookie.isEmpty()
                    && data.DeviceNo.isEmpty());
            // Each row stores '8', so the 0 is the member's default; use getLoginInfo when the
            // length, cookie or device number is needed.
            QCOMPARE(data.PasswordLength, 0);
        }
        // The outer parentheses keep the commas of the list from splitting the macro's arguments.
        QCOMPARE(order, (QStringList { "c", "b", "a" }));
    }
};

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included after it.
TOVANE_TEST_MAIN(TestDbLoginAccounts, QCoreApplication)
#include "tst_db_login_accounts.moc"
