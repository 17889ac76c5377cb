// The login record's entries and the enterprise windows against the
// service's stand-in: the login report on the first login only, the
// customer-service, mail and calendar entries, the add-members list, the
// registration and joining windows, and the campaign page.
#include "addcompanymemberwidget.h"
#include "busrecorder.h"
#include "basedialogex.h"
#include "constants/endpointregistry.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "fakeservice.h"
#include "log/clogthread.h"
#include "log/logfilewriter.h"
#include "logsupport/logcapture.h"
#include "mainwindowtestkit.h"
#include "manager/cfacedetectmgr.h"
#include "operationstestkit.h"
#include "programmersday.h"
#include "programmersdaywebpage.h"
#include "programmersdaywebpagemanager.h"
#include "qcefview/ccefmanager.h"
#include "qcefview/qcefview.h"
#include "records/account/loginconfigdata.h"
#include "records/contacts/myprofiledata.h"
#include "scan/programmerface.h"
#include "settings/cmodifyconfigfile.h"
#include "settings/userconfig.h"
#include "testmain.h"
#include "trayhost.h"
#include "window/cmainwindownew.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <cstdio>

using namespace MainWindowTestKit;

namespace {

// The join-query case sets its canned reply under this address's host and path and counts requests
// by the same pair, so both always mean one endpoint.
QUrl joinQueryUrl()
{
    return QUrl(getUrlCenterCompanyQueryUserJoinApply());
}

QUrl loginReportUrl()
{
    return QUrl(getUrlMonitorWebLogSubmitLog());
}

// Plays one login. Only the account and the two flags vary between cases; the user id and login
// type are fixed, so a difference in outcome comes from the arguments or from what earlier logins
// left behind.
void handOver(const QString &account, bool agent, bool mobileLogin)
{
    auto *record = new LoginConfigData;
    record->accountName = account;
    record->userId = QStringLiteral("u1");
    record->agent = agent;
    record->mobileLogin = mobileLogin;
    record->loginType = 3;
    // The message carries the record's address as a 64-bit integer, not its contents, so the
    // record has to be complete before this line and is not touched here afterwards.
    postFromStandin(4174, payload(qint64(quintptr(record))));
}

// The add-members wizards open: windows of their own, without a parent.
QList<AddCompanyMemberWidget *> openWizards()
{
    return topLevelWindows<AddCompanyMemberWidget>();
}

// The add-members wizards open, each as "page" or, on the pending page,
// "page|enterprise|administrator"; they are closed.
QStringList takeWizards()
{
    // Works on a list of pointers taken beforehand, so deleting wizards inside the loop does not
    // disturb it. Pending applications from Boss's company "Acme <b>" give "toAuditPage|Acme
    // <b>|Boss".
    QStringList opened;
    for (AddCompanyMemberWidget *wizard : openWizards()) {
        QString text = wizard->findChild<QStackedWidget *>()->currentWidget()->objectName();
        if (text == QLatin1String("toAuditPage")) {
            text += QLatin1Char('|') + wizard->findChild<QLabel *>(QStringLiteral("label_24"))->text()
                + QLatin1Char('|') + wizard->findChild<QLabel *>(QStringLiteral("label_25"))->text();
        }
        // The two suffixes below appear only when something is off. A caller comparing with plain
        // "addMember1Page" thereby also checks that the wizard is visible and has no parent.
        if (!wizard->isVisible())
            text += QStringLiteral("|not shown");
        if (wizard->parent())
            text += QStringLiteral("|with a parent");
        opened << text;
        // Deleted at once rather than closed, so a following call counts only wizards opened
        // since.
        delete wizard;
    }
    return opened;
}

int redDots(const char *button)
{
    // Searches the button's whole subtree, so a dot added a second time would give 2 even if it
    // lay exactly over the first.
    return child(QLatin1String(button))->findChildren<QLabel *>(QStringLiteral("redStarTip")).size();
}

} // namespace

// A wizard still open when the program ends goes with it.
TOVANE_CHILD_CASE(wizardAtTheEnd)
{
    Q_UNUSED(args)
    QApplication::setQuitOnLastWindowClosed(false); // as the program runs
    MainWindowBed bed;
    // Exit code 2 means the set-up failed; wizardGoesWithTheProgram() accepts only 0 and then
    // shows the end of the error output.
    if (!bed.start(QStringLiteral("wizardend")))
        return 2;
    OperationsTestKit::Service service;
    if (!service.start(bed))
        return 2;
    postFromStandin(4907);
    // value(0) gives null when no wizard opened, so the next line reports that as opened=0 instead
    // of crashing on an empty list.
    const QPointer<AddCompanyMemberWidget> wizard = openWizards().value(0);
    const bool opened = wizard && wizard->isVisible();
    // quit() has no effect before the event loop runs, so it is queued and takes effect once
    // exec() below has started.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    std::printf("opened=%d\n", opened ? 1 : 0);
    // A wizard that never opened would also print gone=1, which is why the parent process checks
    // opened as well.
    std::printf("gone=%d\n", wizard.isNull() ? 1 : 0);
    std::fflush(stdout);
    bed.stop();
    return 0;
}

class TestMainWindowEnterprise : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void loginRecord();
    void entriesBySwitches_data();
    void entriesBySwitches();
    void addMembersOncePerLogin();
    void registerWindow();
    void wizardGoesWhenClosed();
    void wizardGoesWithTheProgram();
    void joinQuery_data();
    void joinQuery();
    void campaignPage();

private:
    // Used in pairs: a case notes warningCount() at its start and passes it back at the end, so
    // warnings from earlier cases don't count against it.
    QStringList warningsSince(int before);
    int warningCount() { return warningsSince(0).size(); }

    MainWindowBed m_bed;
    FakeService m_service;
    // Passed to the bed's context by address; as a member it stays valid until the test object
    // itself goes.
    CPassportLoginServer m_passport;
    LogCapture m_log;
};

QStringList TestMainWindowEnterprise::warningsSince(int before)
{
    // Entries of other levels are turned into empty strings, and the filter drops those before
    // mid() counts. With before = 3 and five warnings logged, the last two are returned.
    return m_log
        .textsUpToNow([](const LogFileText::Entry &entry) {
            return entry.level == QLatin1String("WARN") ? entry.message : QString();
        })
        .filter(QRegularExpression(QStringLiteral(".+")))
        .mid(before);
}

void TestMainWindowEnterprise::initTestCase()
{
    // The service comes up before the bed, so the proxy settings and the certificate are already
    // in place when the window's parts are created.
    QVERIFY(m_service.start());
    m_service.exportProxyEnvironment();
    m_service.trustCaCertificate();
    QVERIFY(m_bed.start(QStringLiteral("enterprise")));
    m_bed.context.setPassportLoginServer(&m_passport);
    {
        // The campaign page's browser reaches the stand-in too.
        QSettings ini(CommonFun::getNewIMInfoIniPath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("type/agenttype"), QStringLiteral("1"));
        ini.setValue(QStringLiteral("NetSetting1/ip"), QStringLiteral("127.0.0.1"));
        // The port is known only after m_service.start(). The enclosing block ends the QSettings
        // object, which writes the values to the file.
        ini.setValue(QStringLiteral("NetSetting1/port"), QString::number(m_service.port()));
    }
    // Bound before the cases run, as they judge the window by the warnings that reach this log.
    m_log.bind(&m_bed.context, TestSupport::makeCaseDir(QStringLiteral("log")) + "/Debug.log");
    const QUrl report = loginReportUrl();
    m_service.setReply(report.host(), report.path(), FakeReply().setJson("{\"code\":\"0\"}"));
    MyProfileData profile;
    // registerWindow() and joinQuery() expect exactly this number in the forms sent to the
    // service.
    profile.card.mobile = QStringLiteral("13800000000");
    profile.card.nickName = QStringLiteral("Sample User");
    CommonFun::setMyProfileData(profile);
    window();
}

void TestMainWindowEnterprise::init()
{
    // Runs before each data row too, so request counts start from zero and first() is the request
    // of the current row.
    m_service.clearLog();
}

void TestMainWindowEnterprise::cleanupTestCase()
{
    // The campaign page made the scan window and with it the face thread.
    delete ProgrammerFace::instance();
    // The thread has to finish before the bed is taken down. wait() returns false after ten
    // seconds, which fails the test here instead of letting it hang.
    QThread *faceThread = CFaceDetectMgr::instance()->workerThread();
    faceThread->quit();
    QVERIFY(faceThread->wait(10000));
    m_bed.stop();
    // The log outlives the bed, whose context it is bound to, and its thread is stopped before the
    // thread and writer objects are deleted.
    m_log.thread->stop();
    delete m_log.thread;
    delete m_log.writer;
    m_service.stop();
}

void TestMainWindowEnterprise::loginRecord()
{
    // The first login reports its type; the agent gets the entry and one red dot.
    handOver(QStringLiteral("acc"), true, false);
    // The report travels over the network, so it is waited for. Comparing with 1 instead of
    // testing for non-empty also catches a duplicate that has arrived by then.
    QTRY_COMPARE(m_service.requests(loginReportUrl().host(), loginReportUrl().path()).size(), 1);
    const QUrlQuery form(QString::fromUtf8(
        m_service.requests(loginReportUrl().host(), loginReportUrl().path()).first().body));
    QCOMPARE(form.queryItemValue("type"), QStringLiteral("2"));
    // The content is JSON inside a form field; full decoding brings back the quotation marks that
    // the key names are searched with.
    const QString content = form.queryItemValue("content", QUrl::FullyDecoded);
    QVERIFY2(content.contains("\"loginType\"") && content.contains("\"deviceType\""),
             qPrintable(content));
    QVERIFY(child(QStringLiteral("btnCustomerService"))->isVisibleTo(window()));
    QCOMPARE(redDots("btnCustomerService"), 1);
    m_bed.setting(QStringLiteral("basicSetting/isagent")); // behind the queued writes
    QVERIFY(UserConfig::getBasicIsagent());

    // Known as an agent already: no second dot. After a drop: no report.
    postFromStandin(4215, payload(false));
    // Forgets the first login's report, so the emptiness check at the end speaks only for the
    // logins after the drop.
    m_service.clearLog();
    m_bed.setting(QStringLiteral("basicSetting/isagent"));
    handOver(QStringLiteral("acc"), true, false);
    QCOMPARE(redDots("btnCustomerService"), 1);
    // No longer an agent: the setting follows.
    handOver(QStringLiteral("acc"), false, false);
    m_bed.setting(QStringLiteral("basicSetting/isagent"));
    QVERIFY(!UserConfig::getBasicIsagent());
    // An absent request can't be waited for, so a late report gets 200 ms to show up before the
    // list is checked.
    QTest::qWait(200);
    QVERIFY(m_service.requests(loginReportUrl().host(), loginReportUrl().path()).isEmpty());
}

void TestMainWindowEnterprise::entriesBySwitches_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<bool>("mail");
    QTest::addColumn<bool>("calendar");
    QTest::newRow("both") << QStringList { "MAIL", "CALENDAR" } << true << true;
    QTest::newRow("mail") << QStringList { "MAIL" } << true << false;
    QTest::newRow("calendar") << QStringList { "CALENDAR" } << false << true;
    // A switch of another name rather than an empty list: the map has content, yet neither entry
    // may appear.
    QTest::newRow("none") << QStringList { "OTHER" } << false << false;
}

void TestMainWindowEnterprise::entriesBySwitches()
{
    QFETCH(QStringList, switches);
    QFETCH(bool, mail);
    QFETCH(bool, calendar);
    QMap<QString, QString> map;
    for (const QString &name : switches)
        map.insert(name, QStringLiteral("1"));
    m_bed.context.setFeatureSwitches(map);
    // The record is handed over after the switches are set, since the entries are checked as this
    // login leaves them. The window is kept between rows, so "mail" after "both" also proves that
    // the calendar entry is hidden again.
    handOver(QStringLiteral("acc"), false, false);
    QCOMPARE(child(QStringLiteral("btnMail"))->isVisibleTo(window()), mail);
    QCOMPARE(child(QStringLiteral("btnSchedule"))->isVisibleTo(window()), calendar);
}

void TestMainWindowEnterprise::addMembersOncePerLogin()
{
    const QString ini = m_bed.settings.strUsersInfoIni;
    {
        QSettings settings(ini, QSettings::IniFormat);
        // The account is listed twice on purpose: each mobile login may take out only one
        // occurrence, so two logins open a wizard and the third does not.
        settings.setValue(QStringLiteral("company/needAddMember"),
                          QStringList { "other", "newboss", "newboss" });
    }
    auto stored = [&] {
        // The empty call returns only after the writer's thread has worked through what was queued
        // before it, so the file read next is up to date. It would deadlock if the writer lived on
        // the calling thread.
        QMetaObject::invokeMethod(m_bed.writer, [] {}, Qt::BlockingQueuedConnection);
        QSettings settings(ini, QSettings::IniFormat);
        return settings.value(QStringLiteral("company/needAddMember")).toStringList();
    };
    const int before = warningCount();
    // Not a mobile login: the list stays.
    handOver(QStringLiteral("newboss"), false, false);
    QCOMPARE(stored(), (QStringList { "other", "newboss", "newboss" }));
    QCOMPARE(takeWizards(), QStringList());

    handOver(QStringLiteral("newboss"), false, true);
    QCOMPARE(stored(), (QStringList { "other", "newboss" }));
    QCOMPARE(takeWizards(), QStringList { "addMember1Page" });
    handOver(QStringLiteral("newboss"), false, true);
    QCOMPARE(stored(), QStringList { "other" });
    QCOMPARE(takeWizards(), QStringList { "addMember1Page" });
    // With "newboss" used up, a mobile login neither changes the list nor opens a wizard; "other"
    // belongs to another account and stays.
    handOver(QStringLiteral("newboss"), false, true);
    QCOMPARE(stored(), QStringList { "other" });
    QCOMPARE(takeWizards(), QStringList());
    QCOMPARE(warningCount(), before);
}

void TestMainWindowEnterprise::registerWindow()
{
    const QUrl sms(getUrlIdsSendMobileVerifyCode());
    postFromStandin(4907);
    // Register mode asks for the own number's SMS code at once.
    QTRY_COMPARE(m_service.requests(sms.host(), sms.path()).size(), 1);
    const QUrlQuery form(QString::fromUtf8(m_service.requests(sms.host(), sms.path()).first().body));
    QCOMPARE(form.queryItemValue("mobile"), QStringLiteral("13800000000"));
    // Besides checking the page this removes the wizard; the next case counts on finding exactly
    // one open.
    QCOMPARE(takeWizards(), QStringList { "verifyPhoneNumPage" });
}

void TestMainWindowEnterprise::wizardGoesWhenClosed()
{
    postFromStandin(4907);
    QCOMPARE(openWizards().size(), 1);
    const QPointer<AddCompanyMemberWidget> wizard = openWizards().first();
    QVERIFY(!wizard->parent());
    QTest::mouseClick(wizard->findChild<QWidget *>(QStringLiteral("btnClose")), Qt::LeftButton);
    // The pointer turns null only when the object is destroyed, so a wizard that was merely hidden
    // would fail here. Destruction may wait for the event loop, hence the retry.
    QTRY_VERIFY(wizard.isNull());
}

void TestMainWindowEnterprise::wizardGoesWithTheProgram()
{
    // Needs a process of its own, because the child case quits the application's event loop, which
    // would end this test run.
    const TestSupport::ChildResult result = TestSupport::runChild(QStringLiteral("wizardAtTheEnd"));
    QVERIFY2(result.exitCode == 0, result.standardError.right(3000).constData());
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    QCOMPARE(values.value("opened"), QStringLiteral("1"));
    QCOMPARE(values.value("gone"), QStringLiteral("1"));
}

void TestMainWindowEnterprise::joinQuery_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("wizard"); // empty: a notice instead
    QTest::addColumn<QString>("notice");

    // The rows cover the four outcomes: code 0 with applications, code 1 for none, an unknown
    // code, and an HTTP error. The angle brackets in the company name check that it reaches the
    // label's text unchanged.
    QTest::newRow("applications pending")
        << 200
        << QByteArray("{\"code\":0,\"data\":{\"dataList\":[{\"companyName\":\"Acme <b>\","
                      "\"companyAdmin\":\"Boss\"}]}}")
        << "toAuditPage|Acme <b>|Boss" << "";
    QTest::newRow("none pending") << 200 << QByteArray("{\"code\":1}")
                                  << "setPasswordPage" << "";
    QTest::newRow("other code") << 200 << QByteArray("{\"code\":7}") << "" << "加载失败";
    QTest::newRow("failure") << 500 << QByteArray("{}") << "" << "网络状况不佳，请耐心等待？";
}

void TestMainWindowEnterprise::joinQuery()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, wizard);
    QFETCH(QString, notice);
    m_service.setReply(joinQueryUrl().host(), joinQueryUrl().path(),
                       FakeReply().setStatus(status).setJson(body));
    QString shown;
    QTimer watch;
    // A notice is modal and may hold up the code that opened it, so the test can't simply look for
    // it afterwards. The timer keeps firing inside the dialog's own event loop, gathers the label
    // texts and rejects the dialog, letting the case go on. It is started before the message is
    // posted for that reason.
    connect(&watch, &QTimer::timeout, this, [&] {
        if (auto *dialog = qobject_cast<BaseDialogEx *>(QApplication::activeModalWidget())) {
            for (QLabel *label : dialog->findChildren<QLabel *>()) {
                if (!label->text().isEmpty())
                    shown += label->text() + QLatin1Char('|');
            }
            dialog->reject();
        }
    });
    watch.start(20);
    const int before = warningCount();
    postFromStandin(4908);
    QTRY_VERIFY(!m_service.requests(joinQueryUrl().host(), joinQueryUrl().path()).isEmpty());
    const QUrlQuery form(QString::fromUtf8(
        m_service.requests(joinQueryUrl().host(), joinQueryUrl().path()).first().body));
    QCOMPARE(form.queryItemValue("mobile"), QStringLiteral("13800000000"));
    if (!wizard.isEmpty()) {
        QTRY_VERIFY(!openWizards().isEmpty());
        QCOMPARE(takeWizards(), QStringList { wizard });
        // Exactly one outcome is allowed: a wizard without a notice here, a notice without a
        // wizard in the other branch.
        QVERIFY(shown.isEmpty());
    } else {
        QTRY_VERIFY(shown.contains(notice));
        QCOMPARE(takeWizards(), QStringList());
    }
    // Holds for the failing rows too: an error answer is shown to the user but must not be logged
    // as a warning.
    QCOMPARE(warningsSince(before), QStringList());
}

void TestMainWindowEnterprise::campaignPage()
{
    const QString first = QStringLiteral("http://imcenter.pre.tovane.test/programmersDay/index.html");
    const QString second = QStringLiteral("http://imcenter.pre.tovane.test/programmersDay/2.html");
    const QString page = QStringLiteral("<html><body>campaign</body></html>");
    // Both addresses serve the same body, so only the address and the window title tell which
    // announcement a page was made for.
    m_service.setReply(QUrl(first).host(), QUrl(first).path(), FakeReply().setBody(page.toUtf8()));
    m_service.setReply(QUrl(second).host(), QUrl(second).path(), FakeReply().setBody(page.toUtf8()));
    const auto addressOf = [](ProgrammersDayWebPage *window) {
        return window->findChild<QCefView *>(QStringLiteral("webEngineView"))->url();
    };
    const int before = warningCount();
    ProgrammersDayWebPageManager *manager = ProgrammersDayWebPageManager::instance();
    QVERIFY(!manager->page());

    // 4862 makes the page once and shows it.
    postFromStandin(4862, payload(QStringLiteral("Programmers' day"), first));
    QTRY_VERIFY(manager->page() && manager->page()->isVisible());
    QPointer<ProgrammersDayWebPage> opened(manager->page());
    QCOMPARE(opened->windowTitle(), QStringLiteral("Programmers' day"));
    // The browser loads the address in its own time, hence the long limit of 30 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(addressOf(opened), first, 30000);

    // Another announcement only brings it back; it keeps its address and title.
    opened->showMinimized();
    // Waits until the window really is minimized; otherwise the check after the next message could
    // pass without anything having been restored.
    QTRY_VERIFY(opened->isMinimized());
    postFromStandin(4862, payload(QStringLiteral("Other"), second));
    QTRY_VERIFY(!opened->isMinimized());
    QCOMPARE(manager->page(), opened.data());
    QCOMPARE(opened->windowTitle(), QStringLiteral("Programmers' day"));
    QCOMPARE(addressOf(opened), first);

    // The festival button's click does the same.
    window()->slot_showFestivalIcon(QStringLiteral("Festival"), second, QStringLiteral("icon.png"));
    auto *festival = window()->findChild<ProgrammersDay *>();
    QVERIFY(festival);
    // Title and address of the festival differ from those of the open page, so finding the old
    // address shows that the page was reused.
    QTest::mouseClick(festival, Qt::LeftButton);
    QCOMPARE(manager->page(), opened.data());
    QCOMPARE(addressOf(opened), first);

    // Once closed with its button, the next click makes a new page.
    opened->slot_close();
    QTRY_VERIFY(opened.isNull());
    // The manager must forget the closed page as well, or the next click would try to bring back a
    // deleted window.
    QVERIFY(!manager->page());
    QTest::mouseClick(festival, Qt::LeftButton);
    QTRY_VERIFY(manager->page() && manager->page()->isVisible());
    // Now the festival's own title and address count, as they are taken up only when a page is
    // made.
    QCOMPARE(manager->page()->windowTitle(), QStringLiteral("Festival"));
    QTRY_COMPARE_WITH_TIMEOUT(addressOf(manager->page()), second, 30000);
    QPointer<ProgrammersDayWebPage> next(manager->page());
    next->slot_close();
    QTRY_VERIFY(next.isNull());
    QCOMPARE(warningsSince(before), QStringList());
}

// The inner parentheses make the two calls one macro argument; the comma operator runs the
// browser's preparation first and yields the tray host's result.
TOVANE_TEST_MAIN_PREPARED(TestMainWindowEnterprise, QApplication,
                          (CCefManager::prepareApplication(), TestSupport::TrayHost::start()))
#include "tst_mainwindow_enterprise.moc"
