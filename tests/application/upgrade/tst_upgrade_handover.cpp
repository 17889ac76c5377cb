// Choosing the upgrade: the updater's arguments and the addresses it is
// refused, the client's end after a start (tray icon hidden, 4327 to the
// plug-ins, databases closed, the logout report, exit 0) in a child, and a
// start that fails or is refused: the notice, and the client goes on.
#include "basedialogex.h"
#include "busrecorder.h"
#include "check/upgrade.h"
#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "core/db.h"
#include "core/programstarter.h"
#include "core/timeoutscale.h"
#include "fakeservice.h"
#include "handover/programend.h"
#include "handover/updaterhandover.h"
#include "mainwindowtestkit.h"
#include "modalanswerer.h"
#include "modaldialogcloser.h"
#include "testmain.h"
#include "tray/systemtraymanager.h"
#include "trayhost.h"

#include <QApplication>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QUrl>
#include <QUrlQuery>

#include <cstdio>

using namespace MainWindowTestKit;

namespace {

// Installed with setCurrent in place of the real starter, so no process is launched: a start is
// recorded and answered with succeed. The cases keep it on the stack, so setCurrent(nullptr) has
// to follow before it goes out of scope.
class HandOverStarter : public ProgramStarter
{
public:
    bool start(const QString &absolutePath, const QStringList &arguments) override
    {
        program = absolutePath;
        calls.append(arguments);
        return succeed;
    }
    QString program;
    // One entry per start, while program holds just the last path. Comparing calls with a
    // one-entry list therefore also proves that there was exactly one start.
    QList<QStringList> calls;
    bool succeed = true;
};

QByteArray offer(const QString &classdownUrl, const QString &districtUrl, const QString &url)
{
    return QJsonDocument(QJsonObject { { "code", "0" },
                                       { "versionNo", "5.45.0.0" },
                                       { "url", url },
                                       { "classdownUrl", classdownUrl },
                                       { "districtUrl", districtUrl },
                                       { "imName", "TovaneIM-5.45.0.0.exe" } })
        .toJson(QJsonDocument::Compact);
}

// True as soon as one icon below the manager is visible. It is false both for a hidden icon and
// for none at all, so startThatFails, which expects true, shows that there is an icon to hide.
bool trayIconVisible()
{
    for (QSystemTrayIcon *icon : SystemTrayManager::instance()->findChildren<QSystemTrayIcon *>()) {
        if (icon->isVisible())
            return true;
    }
    return false;
}

// Makes the icon visible beforehand, so that finding it hidden later is the work of the hand-over
// and not the state the client began in.
void showTrayIcon()
{
    for (QSystemTrayIcon *icon : SystemTrayManager::instance()->findChildren<QSystemTrayIcon *>())
        icon->setVisible(true);
}

// A manual check that offers 5.45.0.0; the upgrade button is pressed and any
// box that follows is confirmed. The texts of those boxes.
QStringList chooseUpgrade(upGrade &upgrade, FakeService &service, const QByteArray &body)
{
    const QUrl check(getUrlCenterClientVersionCheck());
    // The service picks its answer by host and path, so the reply has to be registered under the
    // check's own address before the request goes out.
    service.setReply(check.host(), check.path(), FakeReply().setJson(body));
    QStringList boxes;
    // The offer is recognised by its btnUpgrade and left to the click; every other dialog counts
    // as a notice, whose texts are kept before it is rejected. The click runs the client's handler
    // before it returns, so a notice may open from inside it and come to this same callback.
    ModalDialogCloser closer([&](QDialog *dialog) {
        if (auto *button = dialog->findChild<QPushButton *>(QStringLiteral("btnUpgrade"))) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
        boxes << ModalAnswerer::visibleTexts(dialog);
        dialog->reject();
    });
    upgrade.setManualCheck(true);
    upgrade.setShowSearching(true);
    // The check's answer comes through a TLS tunnel, slow on a loaded machine:
    // the session's own time-out (scaled down with the report's guard) waits.
    auto *session = upgrade.findChild<CHttpSession *>();
    session->setTimeout(600000);
    // Created before the request, so the signal cannot be missed. The result of the wait is not
    // looked at: after a minute without an answer the list is returned as it stands, and the
    // caller's comparisons fail.
    QSignalSpy handled(session, &CHttpSession::finished);
    upgrade.connectToServer(false);
    handled.wait(60000);
    return boxes;
}

} // namespace

// The whole road after a started updater, in a child that it ends. Prints
// what it saw when the end comes.
TOVANE_CHILD_CASE(upgradeEnds)
{
    // Closing the last box would otherwise let Qt quit the event loop by itself, and the end seen
    // here would not be the hand-over's.
    QApplication::setQuitOnLastWindowClosed(false);
    FakeService service;
    // The exit code tells the parent what went wrong: 2 is a failed set-up, 3 an end that never
    // came. clientEnds accepts only 0.
    if (!service.start())
        return 2;
    service.exportProxyEnvironment();
    service.trustCaCertificate();
    MainWindowBed bed;
    if (!bed.start(QStringLiteral("handover-") + args.value(0)))
        return 2;
    // Type 2 is the one handed to the updater as "PRE", the last argument clientEnds expects.
    bed.context.setEnvironmentType(2);
    const bool answerReport = args.value(0) == QLatin1String("answer");
    const QUrl report(getUrlMonitorWebLogSubmitLogAnonymous());
    FakeReply reportReply;
    // Any argument other than "answer" leaves the report hanging, which makes the client run into
    // its own time limit.
    if (!answerReport)
        reportReply.action = FakeReply::Stall;
    service.setReply(report.host(), report.path(), reportReply.setJson("{}"));
    // The database is opened first, so that open=0 at the end means it was closed and not that it
    // was never there.
    if (!DB::openDB(QStringLiteral("u1"), bed.settings.strMsgFilePath, true))
        return 2;
    window();
    showTrayIcon();
    HandOverStarter starter;
    ProgramStarter::setCurrent(&starter);
    QElapsedTimer clock;
    // Called in place of the end of the process, it prints the client's state as key=value lines
    // for the parent. It captures locals by reference, which works because this function is still
    // waiting below when the hook runs.
    ProgramEnd::setHookForTests([&](const QString &lastLine) {
        const auto reports = service.requests(report.host(), report.path());
        std::printf("end=%s\n", qPrintable(lastLine));
        std::printf("elapsed=%lld\n", clock.elapsed());
        // value(0) gives an empty list when nothing was started, so the line is still printed with
        // an empty value instead of failing on the index.
        std::printf("args=%s\n", qPrintable(starter.calls.value(0).join(QLatin1Char('|'))));
        std::printf("program=%s\n", qPrintable(starter.program));
        std::printf("tray=%d\n", trayIconVisible() ? 1 : 0);
        // A closed database may show as a null pointer or as an object that is not open; both
        // print 0.
        std::printf("open=%d\n",
                    bed.context.getBasicInfoDb() && bed.context.getBasicInfoDb()->isOpen());
        std::printf("peer4327=%d\n",
                    int(eventsTo(*bed.recorder, QStringLiteral("PeerCore"), 4327).size()));
        std::printf("reports=%d\n", int(reports.size()));
        if (!reports.isEmpty()) {
            const QUrlQuery form(QString::fromUtf8(reports.at(0).body));
            std::printf("type=%s\n", qPrintable(form.queryItemValue(QStringLiteral("type"))));
            // The report's JSON contains line breaks, which would split the key=value output. It
            // is percent-decoded in full and then sent as base64, which stays on one line.
            const QString content
                = form.queryItemValue(QStringLiteral("content"), QUrl::FullyDecoded);
            std::printf("content=%s\n", content.toUtf8().toBase64().constData());
        }
        // Output to a pipe is buffered, and a process may end without writing the rest, so the
        // lines are pushed out before the end.
        std::fflush(stdout);
        // Taken out before ProgramEnd::now, so that this call reaches the real end instead of
        // coming back into the hook.
        ProgramEnd::setHookForTests({});
        ProgramEnd::now(QStringLiteral("tst_upgrade_handover"), lastLine);
    });
    upGrade upgrade;
    // Started before the check, so elapsed covers the version check and the dialog as well as the
    // report.
    clock.start();
    // With no classdownUrl the district address becomes the download, and the url travels as the
    // updater's second argument.
    chooseUpgrade(upgrade, service,
                  offer(QString(), QStringLiteral("https://d.tovane.test/TovaneIM-5.45.0.0.exe"),
                        QStringLiteral("https://www.tovane.test/update")));
    // Not reached when the end came: it ends the process. The report and
    // the end take their time on a loaded machine; a minute bounds a failure.
    QTest::qWait(60000);
    std::printf("ended=0\n");
    return 3;
}

// The cases share one bed and one fake service, so each sets up the starter, replies and
// environment it relies on. Only clientEnds needs a child, because there the process really ends;
// startThatFails stays here and checks that nothing of that end took place.
class TestUpgradeHandOver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void arguments_data();
    void arguments();
    void downloadAddress_data();
    void downloadAddress();
    void clientEnds_data();
    void clientEnds();
    void startThatFails_data();
    void startThatFails();

private:
    MainWindowBed m_bed;
    FakeService m_service;
};

void TestUpgradeHandOver::initTestCase()
{
    // Lets QSignalSpy store the arguments of signals that carry a QNetworkReply pointer.
    qRegisterMetaType<QNetworkReply *>();
    QVERIFY(m_service.start());
    // The proxy settings and the certificate are in place before the bed starts, so that the
    // client's requests go to the fake service.
    m_service.exportProxyEnvironment();
    m_service.trustCaCertificate();
    QVERIFY(m_bed.start(QStringLiteral("handover")));
    window();
}

void TestUpgradeHandOver::cleanupTestCase()
{
    // A failed comparison leaves its case at once, possibly with a starter from that case's stack
    // still installed; this drops the pointer before the bed is stopped.
    ProgramStarter::setCurrent(nullptr);
    m_bed.stop();
    m_service.stop();
}

// The rows with started=false must be refused for their addresses alone, since the starter would
// agree. Both http and https pass, and the page address is checked as well as the download.
void TestUpgradeHandOver::arguments_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("download");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("started");
    QTest::newRow("PRD") << 0 << "https://d.test/a.exe"
                         << "https://u.test/" << true;
    // An empty page address is accepted, whereas an empty download, further down, is refused.
    QTest::newRow("SIT") << 1 << "http://d.test/a.exe"
                         << "" << true;
    // Scheme names ignore case, so capitals must not lead to a refusal.
    QTest::newRow("PRE") << 2 << "HTTPS://d.test/a.exe"
                         << "http://u.test/" << true;
    QTest::newRow("PREXG") << 3 << "https://d.test/a.exe"
                           << "https://u.test/" << true;
    QTest::newRow("unknown kind") << 7 << "https://d.test/a.exe"
                                  << "https://u.test/" << true;
    QTest::newRow("file download") << 0 << "file:///tmp/a.exe"
                                   << "https://u.test/" << false;
    QTest::newRow("ftp download") << 0 << "ftp://d.test/a.exe"
                                  << "https://u.test/" << false;
    QTest::newRow("empty download") << 0 << ""
                                    << "https://u.test/" << false;
    // Three slashes give a valid https scheme with an empty host, so checking the scheme alone
    // would let this through.
    QTest::newRow("no host") << 0 << "https:///a.exe"
                             << "https://u.test/" << false;
    QTest::newRow("file page") << 0 << "https://d.test/a.exe"
                               << "file:///etc/passwd" << false;
    QTest::newRow("javascript page") << 0 << "https://d.test/a.exe"
                                     << "javascript:alert(1)" << false;
}

void TestUpgradeHandOver::arguments()
{
    QFETCH(int, kind);
    QFETCH(QString, download);
    QFETCH(QString, url);
    QFETCH(bool, started);
    const char *names[] = { "PRD", "SIT", "PRE", "PREXG" };
    m_bed.context.setEnvironmentType(kind);
    HandOverStarter starter;
    ProgramStarter::setCurrent(&starter);
    // Called directly, without upGrade or a dialog, so the row tests just the address rules and
    // the argument list.
    QCOMPARE(UpdaterHandOver::start(download, url, QStringLiteral("a.exe")), started);
    ProgramStarter::setCurrent(nullptr);
    if (!started) {
        // A refusal has to come before the starter is asked; returning false after a start would
        // not do.
        QVERIFY(starter.calls.isEmpty());
        return;
    }
    QCOMPARE(starter.program, QCoreApplication::applicationDirPath() + "/NetPatch.exe");
    const QStringList expected { download, url, "a.exe", kind < 4 ? names[kind] : "PRD" };
    QCOMPARE(starter.calls, QList<QStringList> { expected });
}

// Each row empties one more address: classdownUrl wins over districtUrl, and with both empty the
// page url itself serves as the download.
void TestUpgradeHandOver::downloadAddress_data()
{
    QTest::addColumn<QString>("classdownUrl");
    QTest::addColumn<QString>("districtUrl");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("classdown first") << "https://c.test/a.exe"
                                     << "https://d.test/a.exe"
                                     << "https://c.test/a.exe";
    QTest::newRow("district next") << ""
                                   << "https://d.test/a.exe"
                                   << "https://d.test/a.exe";
    QTest::newRow("url last") << ""
                              << ""
                              << "https://u.test/";
}

void TestUpgradeHandOver::downloadAddress()
{
    QFETCH(QString, classdownUrl);
    QFETCH(QString, districtUrl);
    QFETCH(QString, chosen);
    m_bed.context.setEnvironmentType(2);
    HandOverStarter starter;
    starter.succeed = false; // the client stays: the notice is the end of it
    ProgramStarter::setCurrent(&starter);
    upGrade upgrade;
    chooseUpgrade(upgrade, m_service, offer(classdownUrl, districtUrl, "https://u.test/"));
    ProgramStarter::setCurrent(nullptr);
    // The page address stays second whichever download is chosen, so in the "url last" row the
    // same address appears twice.
    const QStringList expected { chosen, "https://u.test/", "TovaneIM-5.45.0.0.exe", "PRE" };
    QCOMPARE(starter.calls, QList<QStringList> { expected });
}

void TestUpgradeHandOver::clientEnds_data()
{
    QTest::addColumn<QString>("report");
    QTest::newRow("report answered") << "answer";
    QTest::newRow("report stalls") << "stall";
}

void TestUpgradeHandOver::clientEnds()
{
    QFETCH(QString, report);
    // The row's word becomes the child's args.value(0), which decides there whether the report is
    // answered. Apart from the time limit at the end, both rows must give the same results.
    const TestSupport::ChildResult result
        = TestSupport::runChild(QStringLiteral("upgradeEnds"), { report });
    QVERIFY2(!result.crashed, result.standardError.constData());
    QCOMPARE(result.exitCode, 0);
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    QCOMPARE(values.value("end"), QStringLiteral("exit for the update"));
    QCOMPARE(values.value("args"),
             QStringLiteral("https://d.tovane.test/TovaneIM-5.45.0.0.exe|https://www.tovane.test/"
                            "update|TovaneIM-5.45.0.0.exe|PRE"));
    QVERIFY(QFileInfo(values.value("program")).isAbsolute());
    QCOMPARE(values.value("tray"), QStringLiteral("0"));
    QCOMPARE(values.value("open"), QStringLiteral("0"));
    QCOMPARE(values.value("peer4327"), QStringLiteral("1"));
    QCOMPARE(values.value("reports"), QStringLiteral("1"));
    QCOMPARE(values.value("type"), QStringLiteral("2"));
    const QByteArray content = QByteArray::fromBase64(values.value("content").toLatin1());
    const QJsonObject members = QJsonDocument::fromJson(content).object();
    // QJsonObject returns its keys sorted, so the expected names are in alphabetical order, and
    // one member too many fails as surely as one too few.
    QCOMPARE(
        members.keys(),
        (QStringList { "appVersion", "deviceName", "deviceType", "deviceVersion", "logoutUser" }));
    QCOMPARE(members.value("deviceType").toString(), QStringLiteral("PC"));
    QCOMPARE(members.value("appVersion").toString(), QStringLiteral("5.44.3.0"));
    // Checked on the raw bytes because parsing drops the layout: the members stand on their own
    // lines, indented by three spaces.
    QVERIFY(content.contains("\n   \"appVersion\""));
    // A stalled report ends the client at its scaled 2 s guard.
    if (report == QLatin1String("stall"))
        QVERIFY(values.value("elapsed").toLongLong() >= 150);
}

// Two roads to the same notice: in the first the starter is asked and says no; in the second it
// would say yes, but the address is refused before.
void TestUpgradeHandOver::startThatFails_data()
{
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QString>("download");
    QTest::newRow("the start fails") << false << "https://d.test/a.exe";
    QTest::newRow("a file: address") << true << "file:///tmp/a.exe";
}

void TestUpgradeHandOver::startThatFails()
{
    QFETCH(bool, starts);
    QFETCH(QString, download);
    // The bed is shared, so events of earlier cases are dropped; otherwise an old 4327 could be
    // taken for one of this case.
    m_bed.recorder->clear();
    showTrayIcon();
    QVERIFY(DB::openDB(QStringLiteral("u1"), m_bed.settings.strMsgFilePath, true));
    HandOverStarter starter;
    starter.succeed = starts;
    ProgramStarter::setCurrent(&starter);
    bool ended = false;
    // Only notes the call, so a wrong end shows up as a failed check instead of taking the test
    // program down.
    ProgramEnd::setHookForTests([&](const QString &) { ended = true; });
    const QUrl report(getUrlMonitorWebLogSubmitLogAnonymous());
    m_service.clearLog();
    upGrade upgrade;
    const QStringList boxes
        = chooseUpgrade(upgrade, m_service, offer(download, QString(), "https://u.test/"));
    ProgramStarter::setCurrent(nullptr);
    QVERIFY2(boxes.contains(QStringLiteral("upgradeStartFailed")), qPrintable(boxes.join('|')));
    // Gives a delayed end, event or report time to appear, since the checks that follow are mostly
    // for things that must not happen.
    QTest::qWait(300);
    QVERIFY(!ended);
    QVERIFY(trayIconVisible());
    QVERIFY(m_bed.context.getBasicInfoDb() && m_bed.context.getBasicInfoDb()->isOpen());
    QVERIFY(eventsTo(*m_bed.recorder, QStringLiteral("PeerCore"), 4327).isEmpty());
    QVERIFY(m_service.requests(report.host(), report.path()).isEmpty());
    // The hook refers to the local variable ended, so it must not outlive this function.
    ProgramEnd::setHookForTests({});
}

TOVANE_TEST_MAIN_PREPARED(TestUpgradeHandOver, QApplication, TestSupport::TrayHost::start())
#include "tst_upgrade_handover.moc"
