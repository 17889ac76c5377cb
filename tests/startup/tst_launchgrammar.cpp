/*
 * Checks how a command line becomes a start-up action, in two steps that must run in this order:
 * takeEnvironment takes the environment switch out of the list and returns a number, then
 * parseAction reads what is left. The rows of one table drive both steps, so they state the list
 * before and after the first. The password cases go straight to parseAction with a file from
 * PasswordHandoff::write, and check both the action and what became of the file on disk.
 */
#include "core/passwordhandoff.h"
#include "launcharguments.h"
#include "testmain.h"

#include <QDir>
#include <QFile>

// QTest stores column values by meta-type, so the enum is declared before addColumn<Kind> and
// QFETCH use it.
Q_DECLARE_METATYPE(LaunchArguments::Action::Kind)

class TestLaunchGrammar : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus _data, which supplies its rows;
    // rename both together.
    void parse_data();
    void parse();
    void passwordFile_data();
    void passwordFile();
    void passwordFileOutsideTheHandoffFolder();
};

// Each row streams its values in the order of the addColumn calls. A value of another type or out
// of order fails when the row is built, not at compile time, hence the explicit QStringList
// conversions.
void TestLaunchGrammar::parse_data()
{
    using Kind = LaunchArguments::Action::Kind;
    QTest::addColumn<QStringList>("arguments");
    // What takeEnvironment must return: 0 for PRD, 1 for SIT, 2 for PRE, 3 for PREXG, and 0 as
    // well for no switch or a name it does not know.
    QTest::addColumn<int>("environment");
    QTest::addColumn<QStringList>("remaining"); // what the action grammar reads
    QTest::addColumn<Kind>("kind");
    // Login: action, user id, mobile flag, extra. Relogin-after forms: their values.
    QTest::addColumn<QStringList>("values");

    const Kind none = Kind::None;
    const Kind login = Kind::Login;
    // The result when no argument remains. A lone -autorun differs from it only in the mobile
    // flag, which becomes false.
    const QStringList newLogin = { "newlogin", "", "true", "" };

    QTest::newRow("empty") << QStringList() << 0 << QStringList() << login << newLogin;
    QTest::newRow("PRD") << QStringList { "/SysEnvironment:PRD" } << 0 << QStringList() << login
                         << newLogin;
    QTest::newRow("SIT") << QStringList { "/SysEnvironment:SIT" } << 1 << QStringList() << login
                         << newLogin;
    QTest::newRow("PRE") << QStringList { "/SysEnvironment:PRE" } << 2 << QStringList() << login
                         << newLogin;
    QTest::newRow("PREXG") << QStringList { "/SysEnvironment:PREXG" } << 3 << QStringList() << login
                           << newLogin;
    // An unmatched name falls back to 0, yet its argument is still taken out. Left in the list, it
    // would turn the login into none.
    QTest::newRow("sit is production")
        << QStringList { "/SysEnvironment:sit" } << 0 << QStringList() << login << newLogin;
    QTest::newRow("unknown environment")
        << QStringList { "/SysEnvironment:DEV" } << 0 << QStringList() << login << newLogin;
    QTest::newRow("SIT last, after -autorun")
        << QStringList { "-autorun", "/SysEnvironment:SIT" } << 1 << QStringList { "-autorun" }
        << login << QStringList { "newlogin", "", "false", "" };
    // The switch is found anywhere in an argument, and the whole argument goes. Without the switch
    // text "xSIT" is left, which is no known name, so the result is 0.
    QTest::newRow("switch inside an argument")
        << QStringList { "x/SysEnvironment:SIT" } << 0 << QStringList() << login << newLogin;
    // Both occurrences are cut out before the name is compared: "S" and "IT" join to "SIT", giving
    // 1.
    QTest::newRow("switch twice in one argument")
        << QStringList { "/SysEnvironment:S/SysEnvironment:IT" } << 1 << QStringList() << login
        << newLogin;
    // Only one switch argument is taken per call. The second stays as the first remaining
    // argument, which the action grammar does not know, so the kind is none.
    QTest::newRow("two environments: the first decides, the second is an argument")
        << QStringList { "/SysEnvironment:PRE", "/SysEnvironment:SIT" } << 2
        << QStringList { "/SysEnvironment:SIT" } << none << QStringList();
    // The switch must go before arguments are counted: four come in, three remain, and relogin
    // accepts three but not four.
    QTest::newRow("SIT between relogin's arguments")
        << QStringList { "/action:relogin", "/SysEnvironment:SIT", "/userID:u1",
                         "/IsMobileLogin:false" }
        << 1 << QStringList { "/action:relogin", "/userID:u1", "/IsMobileLogin:false" } << login
        << QStringList { "relogin", "u1", "false", "" };

    QTest::newRow("-autorun") << QStringList { "-autorun" } << 0 << QStringList { "-autorun" }
                              << login << QStringList { "newlogin", "", "false", "" };
    QTest::newRow("-autorun is case-sensitive")
        << QStringList { "-AutoRun" } << 0 << QStringList { "-AutoRun" } << none << QStringList();
    // Unlike relogin, -autorun tolerates further arguments and ignores them.
    QTest::newRow("-autorun with more arguments")
        << QStringList { "-autorun", "x" } << 0 << QStringList { "-autorun", "x" } << login
        << QStringList { "newlogin", "", "false", "" };

    // Relogin takes exactly three arguments; the rows with two and with four expect none.
    const QStringList relogin = { "/action:relogin", "/userID:u1", "/IsMobileLogin:false" };
    QTest::newRow("relogin") << relogin << 0 << relogin << login
                             << QStringList { "relogin", "u1", "false", "" };
    QTest::newRow("relogin with a fourth argument")
        << (relogin + QStringList { "x" }) << 0 << (relogin + QStringList { "x" }) << none
        << QStringList();
    QTest::newRow("relogin with two arguments")
        << QStringList(relogin.mid(0, 2)) << 0 << QStringList(relogin.mid(0, 2)) << none
        << QStringList();
    // The prefixes are optional, because the position decides what a value means: user id second,
    // mobile flag third.
    QTest::newRow("relogin with bare values")
        << QStringList { "/action:relogin", "u2", "true" } << 0
        << QStringList { "/action:relogin", "u2", "true" } << login
        << QStringList { "relogin", "u2", "true", "" };
    QTest::newRow("only exactly false clears the mobile flag")
        << QStringList { "/action:relogin", "u2", "/IsMobileLogin:False" } << 0
        << QStringList { "/action:relogin", "u2", "/IsMobileLogin:False" } << login
        << QStringList { "relogin", "u2", "true", "" };
    // With both "/action:" texts cut out, "re" and "login" join to "relogin".
    QTest::newRow("every action switch is removed from the name")
        << QStringList { "/action:re/action:login", "u3", "false" } << 0
        << QStringList { "/action:re/action:login", "u3", "false" } << login
        << QStringList { "relogin", "u3", "false", "" };
    QTest::newRow("action names are case-sensitive")
        << QStringList { "/action:Relogin", "u1", "false" } << 0
        << QStringList { "/action:Relogin", "u1", "false" } << none << QStringList();

    QTest::newRow("changeUser alone")
        << QStringList { "/action:changeUser" } << 0 << QStringList { "/action:changeUser" }
        << login << QStringList { "changeUser", "", "false", "" };
    // The extra arguments are accepted but not read: the user id stays empty although "/userID:u1"
    // is given.
    const QStringList changeMany = { "/action:changeUser", "/userID:u1", "a", "b", "c" };
    QTest::newRow("changeUser with five arguments")
        << changeMany << 0 << changeMany << login << QStringList { "changeUser", "", "false", "" };

    // The platform is joined to the action name, so "/Platform:iOS" yields "forcelogout/iOS" and
    // extra stays empty.
    const QStringList forcelogout
        = { "/action:forcelogout", "/userID:u9", "/IsMobileLogin:false", "/Platform:iOS" };
    QTest::newRow("forcelogout") << forcelogout << 0 << forcelogout << login
                                 << QStringList { "forcelogout/iOS", "u9", "false", "" };
    QTest::newRow("forcelogout with three arguments")
        << QStringList(forcelogout.mid(0, 3)) << 0 << QStringList(forcelogout.mid(0, 3)) << none
        << QStringList();

    // This form has a kind of its own and exactly three arguments. Its results arrive in values,
    // in command-line order and without their prefixes.
    const QStringList enterprise
        = { "/action:reloginAfterEnterpriseRegister", "/userPhone:13800000000", "/password:dummy" };
    QTest::newRow("relogin after enterprise register")
        << enterprise << 0 << enterprise << Kind::ReloginAfterEnterpriseRegister
        << QStringList { "13800000000", "dummy" };
    QTest::newRow("relogin after enterprise register, four arguments")
        << (enterprise + QStringList { "x" }) << 0 << (enterprise + QStringList { "x" }) << none
        << QStringList();
    // Exactly this form's first three arguments are not enough: the password must be there too, or
    // the kind is none.
    const QStringList company = { "/action:reloginAfterChangeMultiCompany", "/companycode:c1",
                                  "/account:a1", "/password:dummy" };
    QTest::newRow("relogin after changing company")
        << company << 0 << company << Kind::ReloginAfterChangeMultiCompany
        << QStringList { "c1", "a1", "dummy" };
    QTest::newRow("relogin after changing company, three arguments")
        << QStringList(company.mid(0, 3)) << 0 << QStringList(company.mid(0, 3)) << none
        << QStringList();

    // This form has no "/action:" argument. It needs at least three arguments, ignores a fourth,
    // reports the action as "quicklink" and puts the third value in extra.
    const QStringList uin = { "/uin:u5", "/IsMobileLogin:false", "/quicklunch:q1" };
    QTest::newRow("uin with two arguments")
        << QStringList(uin.mid(0, 2)) << 0 << QStringList(uin.mid(0, 2)) << none << QStringList();
    QTest::newRow("uin with three arguments")
        << uin << 0 << uin << login << QStringList { "quicklink", "u5", "false", "q1" };
    QTest::newRow("uin with four arguments")
        << (uin + QStringList { "x" }) << 0 << (uin + QStringList { "x" }) << login
        << QStringList { "quicklink", "u5", "false", "q1" };
    // "/uin:" counts only when the argument is not an action; here the first argument is read as
    // an action name, and an unknown one.
    QTest::newRow("an action argument is not a uin form")
        << QStringList { "/action:/uin:u5", "a", "b" } << 0
        << QStringList { "/action:/uin:u5", "a", "b" } << none << QStringList();

    QTest::newRow("unknown first argument")
        << QStringList { "/foo:bar" } << 0 << QStringList { "/foo:bar" } << none << QStringList();
    QTest::newRow("unknown action") << QStringList { "/action:logout" } << 0
                                    << QStringList { "/action:logout" } << none << QStringList();
}

void TestLaunchGrammar::parse()
{
    using Action = LaunchArguments::Action;
    QFETCH(QStringList, arguments);
    QFETCH(int, environment);
    QFETCH(QStringList, remaining);
    QFETCH(Action::Kind, kind);
    QFETCH(QStringList, values);

    // takeEnvironment edits the list through the pointer, so it gets a copy, and parseAction must
    // be given that edited copy.
    QStringList list = arguments;
    QCOMPARE(LaunchArguments::takeEnvironment(&list), environment);
    QCOMPARE(list, remaining);

    const Action action = LaunchArguments::parseAction(list);
    QCOMPARE(action.kind, kind);
    // The two result shapes exclude each other: a login fills the named fields and leaves values
    // empty, while other kinds, none included, leave the action and user id empty.
    if (kind == Action::Login) {
        // The flag becomes text so that one comparison covers all four fields. The outer
        // parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE((QStringList { action.action, action.userId, action.mobileLogin ? "true" : "false",
                                action.extra }),
                 values);
        QVERIFY(action.values.isEmpty());
    } else {
        QCOMPARE(action.values, values);
        QVERIFY(action.action.isEmpty() && action.userId.isEmpty());
    }
}

// The relogins' password comes in a hand-off file the running copy wrote:
// read and deleted before the action goes out; a missing file is an empty
// password. The old "/password:" form is still read.
void TestLaunchGrammar::passwordFile_data()
{
    using Kind = LaunchArguments::Action::Kind;
    QTest::addColumn<QStringList>("before");
    // False makes the test delete the file before parsing; the action must still be recognised,
    // with its other values intact.
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("values");

    // The last argument is missing on purpose: passwordFile() appends it, since the path is known
    // only once the file is written.
    const QStringList enterprise { "/action:reloginAfterEnterpriseRegister", "/userPhone:138" };
    const QStringList company { "/action:reloginAfterChangeMultiCompany", "/companycode:c1",
                                "/account:a1" };
    QTest::newRow("enterprise register") << enterprise << true
                                         << Kind::ReloginAfterEnterpriseRegister
                                         << QStringList { "138", "pa ss|wörd" };
    QTest::newRow("company switch") << company << true << Kind::ReloginAfterChangeMultiCompany
                                    << QStringList { "c1", "a1", "pa ss|wörd" };
    QTest::newRow("file missing") << company << false << Kind::ReloginAfterChangeMultiCompany
                                  << QStringList { "c1", "a1", "" };
}

void TestLaunchGrammar::passwordFile()
{
    using Kind = LaunchArguments::Action::Kind;
    QFETCH(QStringList, before);
    QFETCH(bool, fileThere);
    QFETCH(Kind, kind);
    QFETCH(QStringList, values);

    // Every row writes its own file, because parsing uses it up. The space, the bar and the
    // non-ASCII letter must come back unchanged.
    QString path = PasswordHandoff::write(QStringLiteral("pa ss|wörd"));
    QVERIFY(!path.isEmpty());
    if (!fileThere)
        QVERIFY(QFile::remove(path));
    const LaunchArguments::Action action
        = LaunchArguments::parseAction(before + QStringList { "/passwordFile:" + path });
    QCOMPARE(action.kind, kind);
    QCOMPARE(action.values, values);
    // Holds for every row: parsing deleted the file, or the test had already done so.
    QVERIFY(!QFile::exists(path));
    // Read once: a second start with the same list gets no password.
    const LaunchArguments::Action again
        = LaunchArguments::parseAction(before + QStringList { "/passwordFile:" + path });
    // The password is the last value in both forms, so this one check serves both. A null QString
    // compares equal to an empty one.
    QCOMPARE(again.values.last(), QString());
}

void TestLaunchGrammar::passwordFileOutsideTheHandoffFolder()
{
    // Directly in the temporary folder, a place parseAction must not accept for a password file.
    const QString outside = QDir::tempPath() + QStringLiteral("/tovane-not-a-handoff");
    {
        // The inner scope closes the file, and so writes its content out, before parseAction is
        // given the path.
        QFile file(outside);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    const LaunchArguments::Action action = LaunchArguments::parseAction(
        { "/action:reloginAfterEnterpriseRegister", "/userPhone:138", "/passwordFile:" + outside });
    // A refused path gives the same result as a missing file: the action goes ahead with an empty
    // password.
    QCOMPARE(action.values, (QStringList { "138", "" }));
    QVERIFY(QFile::exists(outside)); // neither read nor deleted
    // parseAction leaves this file alone, so the test removes it itself.
    QFile::remove(outside);
}

TOVANE_TEST_MAIN(TestLaunchGrammar, QCoreApplication)
#include "tst_launchgrammar.moc"
