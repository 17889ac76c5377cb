// Relogin, account switch and forced logout: every road starts the next copy
// of the program with its launch arguments (on a recording starter) and ends
// this one. Each case runs in a child, which the exit really ends.
#include "accounts/callluserinfodb.h"
#include "basedialogex.h"
#include "busrecorder.h"
#include "clineeditex.h"
#include "core/commonfun.h"
#include "core/passwordhandoff.h"
#include "core/programstarter.h"
#include "enterpriseregister.h"
#include "mainsignalsender.h"
#include "mainwindowtestkit.h"
#include "records/account/loginconfigdata.h"
#include "testmain.h"
#include "tray/systemtraymanager.h"
#include "trayhost.h"
#include "windowplacementcheck.h"
#include "window/cmainwindownew.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include <cstdio>
#include <sys/stat.h>

using namespace MainWindowTestKit;

namespace {

// The permission bits as the system keeps them, in octal.
QString modeOf(const QString &path)
{
    struct stat status;
    // A path that can't be examined gives an empty string, which can't be mistaken for a mode such
    // as "600".
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return QString();
    // The mask drops the file type and keeps the nine permission bits. A file with mode 0100600
    // gives "600".
    return QString::number(status.st_mode & 0777, 8);
}

// Returns the flag of the first row with this user id. An account with no row gives -1, so a
// missing row is not confused with a flag of 0 or 1.
int savedDeletedFlag(const QString &userId)
{
    for (const UserUidInfoData &row : CAllUserInfoDB::getAllUserInfo()) {
        if (row.Uid == userId)
            return row.isDelete;
    }
    return -1;
}

// Launches nothing: it writes down the program and arguments and takes a snapshot of the account
// flag, the bus and the hand-off file at the moment of the start. The moment matters because this
// copy goes on to change things afterwards, as after a failed start. The recorder is used without
// a null check, so it must be set before any road runs.
class ReloginStarter : public ProgramStarter
{
public:
    bool start(const QString &absolutePath, const QStringList &arguments) override
    {
        program = absolutePath;
        calls.append(arguments);
        deletedAtStart = savedDeletedFlag(QStringLiteral("u1"));
        // The login core hears of the relogin before the next copy runs.
        for (const QJsonObject &event : recorder->events())
            signInNoticesAtStart += event.value(QLatin1String("code")).toInt() == 4576 ? 1 : 0;
        // What the next copy would find: the hand-off file as it is now.
        for (const QString &argument : arguments) {
            if (argument.startsWith(QLatin1String("/passwordFile:"))) {
                // The prefix "/passwordFile:" is 14 characters long, so "/passwordFile:/tmp/x"
                // leaves "/tmp/x".
                const QFileInfo file(argument.mid(14));
                handoffMode = modeOf(file.absoluteFilePath());
                folderMode = modeOf(file.absolutePath());
                QFile read(file.absoluteFilePath());
                if (read.open(QIODevice::ReadOnly))
                    handoffText = QString::fromUtf8(read.readAll());
                handoffPath = file.absoluteFilePath();
            }
        }
        // False plays a program that could not be started, which the failedStart road uses. The
        // call has been recorded by then either way.
        return succeed;
    }
    QString program;
    QList<QStringList> calls;
    // Stays empty when the arguments name no password file, and handoffLeft is then printed as 0.
    QString handoffPath;
    QString handoffText;
    QString handoffMode;
    QString folderMode;
    // Holds -1 until a start is recorded, and also when the account had no row at that moment.
    int deletedAtStart = -1;
    // Added up over all starts, and each start goes through the recorder's whole list again. The
    // checks expect 1, which means one start with a single notice before it.
    int signInNoticesAtStart = 0;
    bool succeed = true;
    BusRecorder *recorder = nullptr;
};

// Answers every modal dialog and notice that comes up: `accept` as OK, else
// closed. Counts what it answered.
class DialogAnswerer : public QObject
{
public:
    explicit DialogAnswerer(bool accept)
        : m_accept(accept)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        // The timer also fires inside the nested loop of a modal exec(). Without that, a road
        // waiting in a prompt would never come back.
        m_timer.start(20);
    }
    int answered = 0;

private:
    void look()
    {
        // Answering one dialog may delete another (a notice deleted on
        // close): the list is taken as guarded pointers first.
        QList<QPointer<QDialog>> shown;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(widget))
                shown.append(dialog);
        }
        for (const QPointer<QDialog> &dialog : shown) {
            // Skips what an earlier answer deleted or hid. The property keeps a dialog that is
            // still visible at the next tick from being answered and counted twice.
            if (!dialog || !dialog->isVisible() || dialog->property("answered").toBool())
                continue;
            dialog->setProperty("answered", true);
            ++answered;
            // A notice has its own OK signal besides accept(), so it is raised by name first, for
            // whoever listens to that and not to the dialog's result.
            if (auto *notice = qobject_cast<BaseDialogEx *>(dialog); notice && m_accept)
                QMetaObject::invokeMethod(notice, "signal_OkBtnClicked");
            // A slot on the OK signal may have deleted the dialog. The guarded pointer is null
            // then, and accept() must not be called on it.
            if (!dialog)
                continue;
            if (m_accept)
                dialog->accept();
            else
                dialog->reject();
        }
    }
    bool m_accept;
    QTimer m_timer;
};

// Puts the login data in place that the roads build their arguments from: the account name comes
// back as /userPhone, the user id as /userID and the flag as /IsMobileLogin. The record's address
// travels as an integer in the payload and nothing here deletes the record, so it must stay on the
// heap and not become a local.
void handOverReloginRecord(bool mobileLogin)
{
    auto *record = new LoginConfigData;
    record->accountName = QStringLiteral("13800000000");
    record->userId = QStringLiteral("u1");
    record->mobileLogin = mobileLogin;
    postFromStandin(4174, payload(qint64(quintptr(record))));
}

// Runs `road` once the loop runs, then the loop until the exit quits it, or,
// for a copy that keeps running, until `keptRunning` holds.
int runRoad(const std::function<void()> &road, const std::function<bool()> &keptRunning)
{
    bool quit = false;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { quit = true; });
    // The road waits for the running loop, because an exit asked for before exec() has no effect
    // and the loop would then never end.
    QTimer::singleShot(0, road);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (keptRunning()) {
            poll.stop();
            // Code 3 marks an end made by the test itself, as opposed to the program's own exit
            // with 0.
            QTimer::singleShot(0, [] { QCoreApplication::exit(3); });
        }
    });
    poll.start(20);
    const int code = QCoreApplication::exec();
    // aboutToQuit is emitted for the test's own exit(3) as well, so the flag alone proves nothing.
    // Only together with code 0 does it mean that the program ended this copy.
    std::printf("quit=%d\n", quit && code == 0 ? 1 : 0);
    return code;
}

} // namespace

// args: the road, then its values.
TOVANE_CHILD_CASE(road)
{
    QApplication::setQuitOnLastWindowClosed(false); // as the program runs
    MainWindowBed bed;
    // Any code but 0 fails the parent's first check, so a bed that did not start is not read as a
    // road that did nothing.
    if (!bed.start(QStringLiteral("relogin-") + args.value(0)))
        return 2;
    ReloginStarter starter;
    starter.recorder = bed.recorder;
    starter.succeed = args.value(0) != QLatin1String("failedStart");
    // Must be in place before a road runs, or the real starter would launch another copy of the
    // program.
    ProgramStarter::setCurrent(&starter);
    window();
    // Anything but "mobile" means an account login, so the word "account" in the rows only serves
    // the reader.
    handOverReloginRecord(args.value(1) == QLatin1String("mobile"));
    // Gives u1 a saved row, so the deleted flag has something to change. Without it every look at
    // the flag would give -1.
    CAllUserInfoDB::saveUserInfo(QStringLiteral("C0"), QStringLiteral("acc0"),
                                 QStringLiteral("13800000000"), QStringLiteral("u1"));

    const QString road = args.value(0);
    // Only loggerChangedClosed dismisses its notice. The other roads have their prompts accepted.
    DialogAnswerer answerer(road != QLatin1String("loggerChangedClosed"));
    int dialogsBeforeAnswer = 0;
    int formShown = 0;
    // A text that is not empty, so a form that never appeared can't pass for a well placed one,
    // whose fault text is empty.
    QString formPlacement = QStringLiteral("not shown");
    runRoad([&] {
        if (road == QLatin1String("mode")) {
            window()->restartLoginWidget(args.value(2).toInt(), args.value(3));
        } else if (road == QLatin1String("trayChangeUser")) {
            emit SystemTrayManager::instance()->signal_changeuser(QStringLiteral("someone"));
        } else if (road == QLatin1String("forceLogout")) {
            postFromStandin(4803, payload(args.value(2)));
        } else if (road == QLatin1String("row")) {
            // The command's number comes from the row, so one branch serves both 4661 and 4662.
            postFromStandin(args.value(2).toInt());
        } else if (road == QLatin1String("locked")) {
            postFromStandin(4860);
        } else if (road == QLatin1String("overdue")) {
            window()->slot_UserOverdue();
        } else if (road.startsWith(QLatin1String("loggerChanged"))) {
            // Matches loggerChanged and loggerChangedClosed alike. The two differ only in how the
            // answerer treats the notice.
            postFromStandin(4219, payload(QStringLiteral("<b>pc-2</b>")));
        } else if (road == QLatin1String("expired")) {
            const QByteArray failure = payload(QStringLiteral("loginPassportByWrongParam"), QString(),
                                               QString(), QString());
            // Another failure code comes first and must open nothing. The expected failure is then
            // posted twice and must still give a single notice.
            postFromStandin(4603, payload(QStringLiteral("otherCode"), QString(), QString(), QString()));
            postFromStandin(4603, failure);
            postFromStandin(4603, failure);
            // Counted within the same call, while the answerer's timer has had no turn of the loop
            // to close anything. The parent expects 1 here.
            int shown = 0;
            for (QWidget *widget : QApplication::topLevelWidgets())
                shown += qobject_cast<BaseDialogEx *>(widget) && widget->isVisible() ? 1 : 0;
            dialogsBeforeAnswer = shown;
        } else if (road == QLatin1String("changeCompany") || road == QLatin1String("failedStart")) {
            window()->slot_reloginAfterChangeMultiCompany(QStringLiteral("C1"), QStringLiteral("acc"),
                                                          QStringLiteral("s3cret pass"));
        } else if (road == QLatin1String("registered")) {
            window()->slot_reloginAfterEnterpriseRegister(QStringLiteral("s3cret pass"));
        } else if (road == QLatin1String("registerForm")) {
            // By name, as the login panel reaches it.
            QMetaObject::invokeMethod(window(), "slot_openEnterpriseRegisterForm");
            EnterpriseRegister *form = nullptr;
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *found = qobject_cast<EnterpriseRegister *>(widget);
                    found && found->isVisible()) {
                    form = found;
                    ++formShown;
                    // Gets the fault text for the form's place against the main window. The parent
                    // expects it to be empty.
                    formPlacement = TestSupport::placementFault(found, window());
                }
            }
            // The steps are driven only on a form that does not block the main window. With a
            // modal one no start would be recorded and the parent's checks would fail.
            if (form && form->windowModality() == Qt::NonModal) {
                // The blanks around the password are there on purpose: the parent expects "s3cret
                // pass" in the hand-off file, so they have to be trimmed on the way.
                form->findChild<CLineEditEx *>(QStringLiteral("passwordLineEdit"))
                    ->setText(QStringLiteral(" s3cret pass "));
                // The password must be in the field before the registration is reported as
                // finished, and the form is closed only after that.
                form->slot_registerEnterpriseFinish(true, QStringLiteral("1001"));
                form->slot_closeEnterpriseRegisterWidget();
            }
        }
    }, [&] {
        // A start that failed leaves this copy with its notice answered.
        return road == QLatin1String("failedStart") && answerer.answered > 0;
    });

    // From here on the results go out as key=value lines, which the parent reads back by key. A
    // key renamed here has to be renamed in the checks as well.
    std::printf("calls=%d\n", int(starter.calls.size()));
    // Only the first start is listed. When nothing was started the line is left out, and the
    // parent then finds an empty value, which is what the exit row expects.
    if (!starter.calls.isEmpty())
        std::printf("args=%s\n", qPrintable(starter.calls.first().join(QLatin1Char('|'))));
    std::printf("program=%d\n", starter.program == QCoreApplication::applicationFilePath() ? 1 : 0);
    std::printf("shownAtOnce=%d\n", dialogsBeforeAnswer);
    std::printf("formShown=%d\n", formShown);
    std::printf("formPlacement=%s\n", qPrintable(formPlacement));
    std::printf("answered=%d\n", answerer.answered);
    std::printf("handoffText=%s\n", qPrintable(starter.handoffText));
    std::printf("handoffMode=%s\n", qPrintable(starter.handoffMode));
    std::printf("folderMode=%s\n", qPrintable(starter.folderMode));
    // Looked up after the loop has ended, so it tells whether the file outlived this copy. A
    // successful relogin has to leave it, a failed start must not.
    std::printf("handoffLeft=%d\n", !starter.handoffPath.isEmpty() && QFile::exists(starter.handoffPath) ? 1 : 0);
    // The flag as it stands at the end, next to the one taken at the start. The failed start is
    // the road where the two differ.
    std::printf("deleted=%d\n", savedDeletedFlag(QStringLiteral("u1")));
    std::printf("deletedAtStart=%d\n", starter.deletedAtStart);
    std::printf("noticesAtStart=%d\n", starter.signInNoticesAtStart);
    std::printf("visible=%d\n", window()->isVisible() ? 1 : 0);
    // Pushed out before the teardown, so the results are not lost if stopping the bed goes wrong.
    std::fflush(stdout);
    // The starter is a local, so the global pointer to it is cleared before it goes out of scope.
    ProgramStarter::setCurrent(nullptr);
    bed.stop();
    return 0;
}

class TestMainWindowRelogin : public QObject
{
    Q_OBJECT

    // One road in a child, checked against the current row.
    void runRoadCase();

private slots:
    void roads_data();
    void roads();
    void trayAndUnknownRoads_data();
    void trayAndUnknownRoads();
    void commandRoads_data();
    void commandRoads();
    void restartAndExitRoads_data();
    void restartAndExitRoads();
    void promptedRoads_data();
    void promptedRoads();
    void loggedInElsewhereRoads_data();
    void loggedInElsewhereRoads();
    void enterpriseRelogins_data();
    void enterpriseRelogins();
    void failedStartKeepsTheCopy();
};

// childArgs holds the road, the kind of login and then the road's own values, which for "mode" are
// the mode number and the platform. The expected arguments are joined with "|" in the order they
// are passed.
void TestMainWindowRelogin::roads_data()
{
    QTest::addColumn<QStringList>("childArgs");
    QTest::addColumn<QString>("arguments"); // empty: nothing started
    QTest::addColumn<int>("answered");

    QTest::newRow("relogin") << QStringList { "mode", "mobile", "0", "" }
                             << "/action:relogin|/userID:u1|/IsMobileLogin:true" << 0;
    QTest::newRow("change user") << QStringList { "mode", "account", "1", "" }
                                 << "/action:changeUser|/userID:u1|/IsMobileLogin:false" << 0;
    // Mode 2 is the one here that passes the platform on. Modes 0 and 1 get an empty one and add
    // no /Platform argument.
    QTest::newRow("forced logout") << QStringList { "mode", "mobile", "2", "android" }
                                   << "/action:forcelogout|/userID:u1|/IsMobileLogin:true|/Platform:android"
                                   << 0;
}

// A mode the window does not know, and the tray's user switch.
void TestMainWindowRelogin::trayAndUnknownRoads_data()
{
    QTest::addColumn<QStringList>("childArgs");
    QTest::addColumn<QString>("arguments"); // empty: nothing started
    QTest::addColumn<int>("answered");

    // An unknown mode still restarts the program, with an empty action. The "x" must not turn up
    // as a platform.
    QTest::newRow("unknown mode") << QStringList { "mode", "mobile", "7", "x" }
                                  << "/action:|/userID:u1|/IsMobileLogin:true" << 0;
    // The signal carries the name "someone", yet the arguments keep u1 from the handed-over
    // record.
    QTest::newRow("tray user switch") << QStringList { "trayChangeUser", "mobile" }
                                      << "/action:changeUser|/userID:u1|/IsMobileLogin:true" << 0;
}

// The roads the plug-ins' commands take.
void TestMainWindowRelogin::commandRoads_data()
{
    QTest::addColumn<QStringList>("childArgs");
    QTest::addColumn<QString>("arguments"); // empty: nothing started
    QTest::addColumn<int>("answered");

    // An empty platform still adds the argument, with nothing after the colon.
    QTest::newRow("row 4803, empty platform")
        << QStringList { "forceLogout", "mobile", "" }
        << "/action:forcelogout|/userID:u1|/IsMobileLogin:true|/Platform:" << 0;
    QTest::newRow("row 4803") << QStringList { "forceLogout", "account", "ios" }
                              << "/action:forcelogout|/userID:u1|/IsMobileLogin:false|/Platform:ios"
                              << 0;
}

// The restart and exit commands.
void TestMainWindowRelogin::restartAndExitRoads_data()
{
    QTest::addColumn<QStringList>("childArgs");
    QTest::addColumn<QString>("arguments"); // empty: nothing started
    QTest::addColumn<int>("answered");

    QTest::newRow("row 4661, restart")
        << QStringList { "row", "mobile", "4661" }
        << "/action:changeUser|/userID:u1|/IsMobileLogin:true" << 0;
    // The empty arguments mean that no start may be recorded, while the copy must still quit.
    QTest::newRow("row 4662, exit") << QStringList { "row", "mobile", "4662" } << "" << 0;
}

// The roads through a prompt, which the answerer answers.
void TestMainWindowRelogin::promptedRoads_data()
{
    QTest::addColumn<QStringList>("childArgs");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<int>("answered");

    QTest::newRow("row 4860, locked") << QStringList { "locked", "mobile" }
                                      << "/action:changeUser|/userID:u1|/IsMobileLogin:true" << 1;
    QTest::newRow("overdue") << QStringList { "overdue", "mobile" }
                             << "/action:relogin|/userID:u1|/IsMobileLogin:true" << 1;
    // Three failures are posted in all, yet one answer is expected, since only one notice may
    // open.
    QTest::newRow("row 4603, expired login")
        << QStringList { "expired", "mobile" } << "/action:relogin|/userID:u1|/IsMobileLogin:true"
        << 1;
}

// The notice that this account logged in on another computer, answered and closed.
void TestMainWindowRelogin::loggedInElsewhereRoads_data()
{
    QTest::addColumn<QStringList>("childArgs");
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<int>("answered");

    QTest::newRow("logged in elsewhere, first button")
        << QStringList { "loggerChanged", "mobile" }
        << "/action:changeUser|/userID:u1|/IsMobileLogin:true" << 1;
    // Closing the notice must not be a way to stay logged in, so the arguments are the same as for
    // the first button.
    QTest::newRow("logged in elsewhere, closed")
        << QStringList { "loggerChangedClosed", "mobile" }
        << "/action:changeUser|/userID:u1|/IsMobileLogin:true" << 1;
}

void TestMainWindowRelogin::roads()
{
    runRoadCase();
}

void TestMainWindowRelogin::trayAndUnknownRoads()
{
    runRoadCase();
}

void TestMainWindowRelogin::commandRoads()
{
    runRoadCase();
}

void TestMainWindowRelogin::restartAndExitRoads()
{
    runRoadCase();
}

void TestMainWindowRelogin::promptedRoads()
{
    runRoadCase();
}

void TestMainWindowRelogin::loggedInElsewhereRoads()
{
    runRoadCase();
}

// Reads the current row by column name, so every data function whose slot calls this must keep the
// columns childArgs, arguments and answered with the same types. A failed check returns from this
// helper only, which is enough as long as the slots do nothing after calling it.
void TestMainWindowRelogin::runRoadCase()
{
    QFETCH(QStringList, childArgs);
    QFETCH(QString, arguments);
    QFETCH(int, answered);
    const TestSupport::ChildResult result = TestSupport::runChild(QStringLiteral("road"), childArgs);
    // On a failure the last 3000 bytes of the child's error output are shown, where the reason is
    // most likely to be.
    QVERIFY2(result.exitCode == 0, result.standardError.right(3000).constData());
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    QCOMPARE(values.value("calls"), arguments.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"));
    QCOMPARE(values.value("args"), arguments);
    // The exit road starts nothing, so the program path and the login core's notice are checked
    // only where a start is expected.
    if (!arguments.isEmpty()) {
        QCOMPARE(values.value("program"), QStringLiteral("1"));
        QCOMPARE(values.value("noticesAtStart"), QStringLiteral("1"));
    }
    QCOMPARE(values.value("answered"), QString::number(answered));
    // This copy ended through the exit.
    QCOMPARE(values.value("quit"), QStringLiteral("1"));
    // The other roads never set this count and print 0, so it is compared for this road alone.
    if (childArgs.first() == QLatin1String("expired"))
        QCOMPARE(values.value("shownAtOnce"), QStringLiteral("1"));
}

// Only the arguments before the password file are listed, because the file's path is not known
// beforehand.
void TestMainWindowRelogin::enterpriseRelogins_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("argumentsBeforeFile");
    QTest::newRow("company switch")
        << "changeCompany"
        << "/action:reloginAfterChangeMultiCompany|/companycode:C1|/account:acc";
    QTest::newRow("registration") << "registered"
                                  << "/action:reloginAfterEnterpriseRegister|/userPhone:13800000000";
    QTest::newRow("registration form")
        << "registerForm" << "/action:reloginAfterEnterpriseRegister|/userPhone:13800000000";
}

void TestMainWindowRelogin::enterpriseRelogins()
{
    QFETCH(QString, road);
    QFETCH(QString, argumentsBeforeFile);
    const TestSupport::ChildResult result
        = TestSupport::runChild(QStringLiteral("road"), { road, "mobile" });
    QVERIFY2(result.exitCode == 0, result.standardError.right(3000).constData());
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    const QString arguments = values.value("args");
    // The slash after the colon asks for an absolute path, so the next copy can find the file from
    // whatever folder it starts in.
    QVERIFY2(arguments.startsWith(argumentsBeforeFile + "|/passwordFile:/"), qPrintable(arguments));
    // Arguments can be read by other processes on the machine, so the password may be in the file
    // only. The whole output can't be searched for it, since the child prints the file's text
    // there; the next line looks for a /password: argument instead.
    QVERIFY(!arguments.contains("s3cret"));
    QVERIFY(!result.standardOutput.contains("/password:"));
    QCOMPARE(values.value("handoffText"), QStringLiteral("s3cret pass"));
    // The file is readable and writable by its owner alone, and its folder is closed to everyone
    // else.
    QCOMPARE(values.value("handoffMode"), QStringLiteral("600"));
    QCOMPARE(values.value("folderMode"), QStringLiteral("700"));
    QCOMPARE(values.value("handoffLeft"), QStringLiteral("1")); // for the next copy to take
    QCOMPARE(values.value("noticesAtStart"), QStringLiteral("1"));
    QCOMPARE(values.value("deleted"), QStringLiteral("1"));
    QCOMPARE(values.value("deletedAtStart"), QStringLiteral("1")); // as the next copy finds it
    QCOMPARE(values.value("quit"), QStringLiteral("1"));
    if (road == QLatin1String("registerForm")) {
        QCOMPARE(values.value("formShown"), QStringLiteral("1"));
        // Opened on the main window, not at the screen's corner.
        QCOMPARE(values.value("formPlacement"), QString());
    }
}

void TestMainWindowRelogin::failedStartKeepsTheCopy()
{
    const TestSupport::ChildResult result
        = TestSupport::runChild(QStringLiteral("road"), { "failedStart", "mobile" });
    // The child case returns 0 although its loop ended with code 3, so a passing check here says
    // only that the child ran to its end. The values below tell what happened.
    QVERIFY2(result.exitCode == 0, result.standardError.right(3000).constData());
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    // A start that failed is not tried a second time.
    QCOMPARE(values.value("calls"), QStringLiteral("1"));
    QCOMPARE(values.value("noticesAtStart"), QStringLiteral("1"));
    QCOMPARE(values.value("quit"), QStringLiteral("0")); // still running
    QCOMPARE(values.value("answered"), QStringLiteral("1")); // the notice
    QCOMPARE(values.value("handoffLeft"), QStringLiteral("0")); // the password went
    // The copy that did not start replaced no login: the account stays listed.
    QCOMPARE(values.value("deletedAtStart"), QStringLiteral("1"));
    // Read with the line above, this shows the order: the flag is set to 1 before the start is
    // tried and goes back to 0 once the start has failed.
    QCOMPARE(values.value("deleted"), QStringLiteral("0"));
}

TOVANE_TEST_MAIN_PREPARED(TestMainWindowRelogin, QApplication, TestSupport::TrayHost::start())
#include "tst_mainwindow_relogin.moc"
