// The version checks: the timed and manual checks reaching the update window,
// the beta check at the service, the beta and gray-release offers with the
// user's skip keys, and the hand-over to the updater (in a child, which it
// ends), checked when the updater does not start.
#include "busrecorder.h"
#include "cfeaturecontrol.h"
#include "checks/updateoffer.h"
#include "constants/endpointregistry.h"
#include "core/commonfun.h"
#include "core/db.h"
#include "core/programstarter.h"
#include "dialogs/upgradedialog.h"
#include "fakeservice.h"
#include "log/clogthread.h"
#include "log/logfilewriter.h"
#include "logsupport/logcapture.h"
#include "mainwindowtestkit.h"
#include "modalanswerer.h"
#include "modaldialogcloser.h"
#include "settings/cmodifyconfigfile.h"
#include "settings/httpfeaturecontrol.h"
#include "standinbed.h"
#include "standinprobe.h"
#include "testmain.h"
#include "trayhost.h"
#include "window/cmainwindownew.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSettings>
#include <QTimer>
#include <QUrl>

#include <cstdio>

using namespace MainWindowTestKit;

namespace {

// A new-version dialog as "<mode> <version> <upgrade button>", with
// " -close" and " -noremind" for what it hides (the main window's offers
// hide nothing).
QString describeDialog(QDialog *dialog)
{
    // A closer hands over whichever modal dialog it meets, so the cast tells an update offer from
    // a message box. A box has none of the children read below and is reported as "box" at once.
    auto *upgrade = qobject_cast<UpgradeDialog *>(dialog);
    if (!upgrade)
        return QStringLiteral("box");
    // The version label carries three characters before the number, which mid(3) drops. The
    // children are found by object name, so renaming one in the dialog means changing it here too.
    QString text
        = QStringLiteral("%1 %2 %3")
              .arg(upgrade->mode())
              .arg(upgrade->findChild<QLabel *>(QStringLiteral("lblVersionNo"))->text().mid(3))
              .arg(upgrade->findChild<QPushButton *>(QStringLiteral("btnUpgrade"))->text());
    // isVisibleTo() asks whether the button would show once the dialog does, so the answer does
    // not depend on the dialog being on screen yet.
    if (!upgrade->findChild<QPushButton *>(QStringLiteral("btnClose"))->isVisibleTo(upgrade))
        text += QStringLiteral(" -close");
    // The no-reminder button's holder, which takes the button's gap along.
    if (!upgrade->findChild<QWidget *>(QStringLiteral("widget"))->isVisibleTo(upgrade))
        text += QStringLiteral(" -noremind");
    return text;
}

// Builds the text describeDialog() gives for an offer that hides nothing, so a test can compare
// mode, version and button in one go. The button's part is the untranslated "updateSize" followed
// by the formatted size.
QString offered(int mode, const QString &version, qint64 size)
{
    // After arg(mode) the lowest markers left are %2 and %3, and the two-text form of arg() fills
    // both in one pass.
    return QStringLiteral("%1 %2 updateSize %3")
        .arg(mode)
        .arg(version, CommonFun::formatFileSize(size));
}

// The keys of usersInfo.ini behind every queued write.
void setGrayRelease(AppContext &context, const QString &version)
{
    // An empty version stands for no gray release: the size, the notes and the addresses stay
    // filled, yet nothing is offered.
    context.setGrayVersionNo(version);
    // 7 * 1024 * 1024 bytes. The expected button texts in betaOffer(), grayOffer() and
    // grayRowFromTheUpdateWindow() are built from the same number, so change them together.
    context.setGrayVersionSize(7340032);
    context.setGrayChangeLog(QStringLiteral("faster start"));
    // This address, the page address and the file name below come back, in that order, as the
    // first three updater arguments that updaterHandOver() compares.
    context.setGrayDownloadUrl(QStringLiteral("https://dl.tovane.test/TovaneIM-5.45.0.0.exe"));
    context.setGrayUrl(QStringLiteral("https://www.tovane.test/update"));
    context.setGrayImName(QStringLiteral("TovaneIM-5.45.0.0.exe"));
}

// Takes the place of the real starter for the hand-over: it runs no program, but notes what it was
// asked to run and answers with the outcome the case has chosen.
class UpdaterStarter : public ProgramStarter
{
public:
    // The path is overwritten by each call while the argument lists pile up, so the size of the
    // list is the number of attempts.
    bool start(const QString &absolutePath, const QStringList &arguments) override
    {
        program = absolutePath;
        calls.append(arguments);
        return succeed;
    }
    QString program;
    QList<QStringList> calls;
    bool succeed = true;
};

} // namespace

// The updater hand-over in a child: args "start" or "fail", the environment kind.
TOVANE_CHILD_CASE(handOver)
{
    QApplication::setQuitOnLastWindowClosed(false); // as the program runs
    MainWindowBed bed;
    // The name is joined from both arguments, as in "handover-start0" or "handover-fail0", so
    // children with different arguments do not use the same one.
    if (!bed.start(QStringLiteral("handover-") + args.value(0) + args.value(1)))
        return 2;
    // The kind decides the last updater argument: 1 gives SIT, for example, and the unknown 9
    // gives PRD.
    bed.context.setEnvironmentType(args.value(1).toInt());
    setGrayRelease(bed.context, QStringLiteral("5.45.0.0"));
    // The flag starts at "1", so the "0" that updaterHandOver() expects can only come from the
    // hand-over itself.
    writeUsersInfo({ { "grayNowayTip/ischeaked", "1" } });
    // An open database is needed for the "open" line below to mean something: it must be closed
    // after a hand-over and still open after a failed start.
    if (!DB::openDB(QStringLiteral("u1"), bed.settings.strMsgFilePath, true))
        return 2;
    UpdaterStarter starter;
    starter.succeed = args.value(0) == QLatin1String("start");
    // The starter lives on this function's stack, so it is taken out again with
    // setCurrent(nullptr) before the function returns.
    ProgramStarter::setCurrent(&starter);
    window();
    // An updater that starts quits the program; one that does not leaves a
    // notice, and the program goes on: the case ends there.
    ModalAnswerer answerer;
    // Confirms the notice, then leaves the loop with code 3 on a later turn, once this answer has
    // returned. The code sets this ending apart from the program's own quit, which gives 0.
    answerer.push([](QWidget *dialog) {
        ModalAnswerer::confirm(dialog);
        QTimer::singleShot(0, [] { QCoreApplication::exit(3); });
    });

    bool quit = false;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, [&] { quit = true; });
    // The call has to run inside exec(): a quit asked for before the loop has started would be
    // lost and the child would hang.
    QTimer::singleShot(0, [] { window()->slot_updateNewestGrayVersion(); });
    const int code = QCoreApplication::exec();

    // aboutToQuit is emitted for exit(3) as well, so the signal alone does not prove a normal
    // quit; the code must also be 0.
    std::printf("quit=%d\n", quit && code == 0 ? 1 : 0);
    std::printf("calls=%d\n", int(starter.calls.size()));
    std::printf("program=%s\n", qPrintable(QFileInfo(starter.program).fileName()));
    std::printf("programDir=%d\n",
                QFileInfo(starter.program).absolutePath() == QCoreApplication::applicationDirPath()
                    ? 1
                    : 0);
    // value(0) gives an empty list when the starter was not called, so the child still prints its
    // report and the parent's comparison fails in a readable way.
    std::printf("args=%s\n", qPrintable(starter.calls.value(0).join(QLatin1Char('|'))));
    std::printf("flag=%s\n", qPrintable(usersInfo(QStringLiteral("grayNowayTip/ischeaked"))));
    // A missing database and a closed one both print 0.
    std::printf("open=%d\n",
                bed.context.getBasicInfoDb() && bed.context.getBasicInfoDb()->isOpen());
    std::printf("notices=%d\n", answerer.seen());
    std::printf(
        "failNotice=%d\n",
        answerer.showed(QCoreApplication::translate("CMainWindowNew", "updaterStartFailed")));
    // The report is pushed out before anything is taken down, so the parent can read it even if a
    // closing step ends the process early.
    std::fflush(stdout);
    DB::closeAllDatabases();
    ProgramStarter::setCurrent(nullptr);
    bed.stop();
    return 0;
}

// The first login's timers, with time-outs scaled down 200 times: the
// beta check at the service after 600 s, the cache trimming after 900 s
// (the update folder down to its newest two, the file the chat panel names kept).
TOVANE_CHILD_CASE(afterLogin)
{
    QApplication::setQuitOnLastWindowClosed(false);
    FakeService service;
    if (!service.start())
        return 2;
    // The proxy and the certificate are set before the bed and the window exist, so that the
    // requests made later reach the local service.
    service.exportProxyEnvironment();
    service.trustCaCertificate();
    MainWindowBed bed;
    if (!bed.start(QStringLiteral("afterlogin")))
        return 2;
    // The environment whose version check is plain http: the scaled-down
    // time-out leaves no time for a TLS handshake.
    bed.context.setEnvironmentType(2);
    const QString updates = CommonFun::getAppSettingsDir() + QStringLiteral("/Update/");
    QDir().mkpath(updates);
    // setup0 is dated 100 seconds back and setup4 96, one second apart. Files written in one go
    // could otherwise share a time, and the newest two would be a matter of chance.
    for (int i = 0; i < 5; ++i) {
        QFile file(updates + QStringLiteral("setup%1.exe").arg(i));
        // setFileTime() works on an open file only, which is why the file is opened even though
        // nothing is written to it.
        if (!file.open(QIODevice::WriteOnly)
            || !file.setFileTime(QDateTime::currentDateTime().addSecs(-100 + i),
                                 QFileDevice::FileModificationTime))
            return 2;
    }
    // The panel names setup0.exe, the oldest file: judged by age alone it would be the first to
    // go, so its survival shows that the panel's answer was used.
    StandinBed::probe(QStringLiteral("TalkPanel"))
        ->setReply(4918, QJsonObject { { "stringList", QJsonArray { "setup0.exe" } } });
    // The beta check sends nothing while disconnected, so the connection has to be up before the
    // timers run out.
    CommonFun::setConnected(true);
    window();
    // This event stands for the first login and arms both timers. The reply and the files above
    // must be ready before it.
    postFromStandin(4683);
    const QUrl check(getUrlCenterClientVersionCheck());
    // The wait ends as soon as the request is seen; the 60 seconds are a limit for slow machines,
    // far above the scaled time-outs.
    const bool checked = QTest::qWaitFor(
        [&] { return service.requests(check.host(), check.path()).size() == 1; }, 60000);
    // Three files are left when trimming is done: the newest two and the one the panel named.
    const bool trimmed
        = QTest::qWaitFor([&] { return QDir(updates).entryList(QDir::Files).size() == 3; }, 60000);
    std::printf("checked=%d\n", checked ? 1 : 0);
    std::printf("trimmed=%d\n", trimmed ? 1 : 0);
    // entryList() sorts by name unless told otherwise, so the parent can compare the joined text
    // as a whole.
    std::printf("left=%s\n",
                qPrintable(QDir(updates).entryList(QDir::Files).join(QLatin1Char(','))));
    std::fflush(stdout);
    // Keeps the event loop turning for a moment, so that work still under way can end before the
    // bed and the service go.
    QTest::qWait(100);
    bed.stop();
    service.stop();
    return 0;
}

// The in-process tests share one main window and one service, so init() puts back the settings,
// the gray release, the request log and the connection. Cases that quit the program or need
// shortened timers run in a child of their own.
class TestMainWindowVersion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void autoUpdate();
    void manualCheck_data();
    void manualCheck();
    void betaCheckNeedsTheConnection();
    void betaOffer_data();
    void betaOffer();
    void grayOffer_data();
    void grayOffer();
    void choices_data();
    void choices();
    void updaterHandOver_data();
    void updaterHandOver();
    void updaterHandOverOtherKinds_data();
    void updaterHandOverOtherKinds();
    void updaterThatDoesNotStart();
    void grayRowFromTheUpdateWindow();
    void noAutomaticCheckWhileTheDialogShows();
    void firstLoginArmsTheChecks();

private:
    MainWindowBed m_bed;
    FakeService m_service;
    LogCapture m_log;
};

void TestMainWindowVersion::initTestCase()
{
    // The service comes first, with its proxy and certificate, then the bed, the log and the
    // client factory; the window is asked for last, when everything it may reach is in place.
    QVERIFY(m_service.start());
    m_service.exportProxyEnvironment();
    m_service.trustCaCertificate();
    QVERIFY(m_bed.start(QStringLiteral("version")));
    m_log.bind(&m_bed.context, TestSupport::makeCaseDir(QStringLiteral("log")) + "/Debug.log");
    // With this factory the feature switches are fetched over HTTP, so autoUpdate() can count
    // those requests at the fake service. The new object belongs to the parent it is given.
    CFeatureControl::setClientFactory(
        [](QObject *parent) -> QObject * { return new HttpFeatureControl(parent); });
    window();
}

void TestMainWindowVersion::init()
{
    // Skip keys left by an earlier test would hold back an offer in the next one.
    writeUsersInfo({});
    setGrayRelease(m_bed.context, QString());
    // The tests compare exact request counts, which have to start from zero.
    m_service.clearLog();
    CommonFun::setConnected(true);
}

void TestMainWindowVersion::cleanupTestCase()
{
    // The factory is emptied and the bed stopped first. The log thread is stopped before it and
    // its writer are deleted, since a running thread could still use the writer.
    CFeatureControl::setClientFactory({});
    m_bed.stop();
    m_log.thread->stop();
    delete m_log.thread;
    delete m_log.writer;
    m_service.stop();
}

void TestMainWindowVersion::autoUpdate()
{
    // A connect starts the 4-hour timer and the one-off delayed check.
    m_bed.context.setPendingDelay(3600000);
    // With the pending delay set to one hour, the one-off timer gets an interval that cannot be
    // confused with the other one.
    window()->slot_IsConnected(true);
    QTimer *fourHours = nullptr;
    QTimer *delayed = nullptr;
    // The timers are told apart by interval alone: 4 * 60 * 60 * 1000 = 14400000 ms for the
    // repeating one, 3600000 ms for the delayed one.
    for (QTimer *timer : window()->findChildren<QTimer *>()) {
        if (timer->interval() == 14400000)
            fourHours = timer;
        else if (timer->interval() == 3600000)
            delayed = timer;
    }
    QVERIFY(fourHours && delayed);
    QVERIFY(delayed->isActive());
    // start(1000) also replaces the interval, so finding 14400000 again further down proves that
    // the check restarted the timer with its full time.
    fourHours->start(1000); // as if it had nearly run out

    const QUrl switches(getUrlCenterCauthListCAuth());
    const QUrl check(getUrlCenterClientVersionCheck());
    m_service.setReply(check.host(), check.path(),
                       FakeReply().setJson(R"({"code":"0","versionNo":"5.44.3.0"})"));
    // Emitting timeout by hand runs the connected slots at once. It does not stop the timer, so
    // the inactive state checked below has to come from the check itself.
    QMetaObject::invokeMethod(delayed, "timeout", Qt::DirectConnection);
    QCOMPARE(fourHours->interval(), 14400000);
    QVERIFY(fourHours->isActive());
    // One minute is allowed for the time spent since the restart; without a restart at most 1000
    // ms would remain.
    QVERIFY(fourHours->remainingTime() > 14400000 - 60000);
    QVERIFY(!delayed->isActive());
    // One check makes two requests, for the feature switches and for the version, and both are
    // counted so that a doubled check would show.
    QTRY_COMPARE(m_service.requests(switches.host(), switches.path()).size(), 1);
    QTRY_COMPARE(m_service.requests(check.host(), check.path()).size(), 1);
    QVERIFY(m_service.requests(check.host(), check.path()).at(0).body.endsWith("&isAuto=true"));

    // The 4-hour timer itself runs the same check.
    QMetaObject::invokeMethod(fourHours, "timeout", Qt::DirectConnection);
    QTRY_COMPARE(m_service.requests(switches.host(), switches.path()).size(), 2);
    QTRY_COMPARE(m_service.requests(check.host(), check.path()).size(), 2);
    QVERIFY(m_service.requests(check.host(), check.path()).at(1).body.endsWith("&isAuto=true"));
}

void TestMainWindowVersion::manualCheck_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("slot") << "slot";
    QTest::newRow("menu") << "menu";
    QTest::newRow("event 4660") << "4660";
}

void TestMainWindowVersion::manualCheck()
{
    QFETCH(QString, road);
    const QUrl check(getUrlCenterClientVersionCheck());
    m_service.setReply(check.host(), check.path(),
                       FakeReply().setJson(R"({"code":"0","versionNo":"5.44.3.0"})"));
    // The manual check ends on the latest-version box.
    ModalAnswerer answerer;
    // The answerer already exists here, since the box is modal and would otherwise wait for a
    // user. The first two roads call into the window; the third arrives as an event from another
    // part of the program.
    if (road == QLatin1String("slot")) {
        window()->slot_checkUpdate();
    } else if (road == QLatin1String("menu")) {
        QAction *item = mainMenuAction("checkNewVersion");
        QVERIFY(item);
        window()->slot_handleMenu(item);
    } else {
        postFromStandin(4660);
    }
    // The box comes after the service's reply, so it is waited for. Once it has been seen the
    // request is complete, and the checks below need no waiting.
    QTRY_COMPARE(answerer.seen(), 1);
    QVERIFY(answerer.showed(QCoreApplication::translate("upGrade", "versionupdated")));
    QCOMPARE(m_service.requests(check.host(), check.path()).size(), 1);
    // This mark is what tells a user's check from a timed one at the service, which gets
    // isAuto=true.
    QVERIFY(m_service.requests(check.host(), check.path()).at(0).body.endsWith("&isAuto=false"));
}

void TestMainWindowVersion::betaCheckNeedsTheConnection()
{
    const QUrl check(getUrlCenterClientVersionCheck());
    CommonFun::setConnected(false);
    // The connection is back before the wait begins, so a check that was merely put off would
    // still go out and be counted. None may.
    window()->slot_checkVersion();
    CommonFun::setConnected(true);
    QTest::qWait(200);
    QCOMPARE(m_service.requests(check.host(), check.path()).size(), 0);
    // The same call with the connection up does send, which shows that the zero above came from
    // the connection and not from a dead slot.
    window()->slot_checkVersion();
    QTRY_COMPARE(m_service.requests(check.host(), check.path()).size(), 1);
}

void TestMainWindowVersion::betaOffer_data()
{
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("version");
    QTest::addColumn<qlonglong>("type");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<QString>("gray");
    QTest::addColumn<QString>("shown"); // the dialog's mode and version, or empty

    const QVariantMap none;
    const QVariantMap skipped { { "bateNowayTip/ischeaked", "1" },
                                { "bateNoTipVersion/versionNum", "5.45.0.0" } };
    QTest::newRow("newer beta") << true << "5.45.0.0" << 2LL << none << ""
                                << "2 5.45.0.0";
    QTest::newRow("fewer parts, newer") << true << "5.45" << 2LL << none << ""
                                        << "2 5.45";
    // A successful beta answer without a version ends there: the gray release on hand is not
    // offered in its place.
    QTest::newRow("empty version") << true << "" << 2LL << none << "5.45.0.0"
                                   << "";
    // After a failure the version in the answer is ignored, and the stored gray release is offered
    // instead.
    QTest::newRow("failure: gray check") << false << "5.46" << 2LL << none << "5.45.0.0"
                                         << "1 5.45.0.0";
    QTest::newRow("type 1: gray check") << true << "5.46" << 1LL << none << "5.45.0.0"
                                        << "1 5.45.0.0";
    QTest::newRow("type 1, no gray") << true << "5.46" << 1LL << none << ""
                                     << "";
    QTest::newRow("skipped") << true << "5.45.0.0" << 2LL << skipped << ""
                             << "";
    QTest::newRow("after the skipped") << true << "5.45.0.1" << 2LL << skipped << ""
                                       << "2 5.45.0.1";
    // The stored version alone does not hold an offer back; the flag has to be "1" as well.
    QTest::newRow("skip flag off") << true << "5.45.0.0" << 2LL
                                   << QVariantMap { { "bateNowayTip/ischeaked", "0" },
                                                    { "bateNoTipVersion/versionNum", "5.45.0.0" } }
                                   << ""
                                   << "2 5.45.0.0";
    QTest::newRow("equal") << true << "5.44.3.0" << 2LL << none << ""
                           << "";
    // 43 is below 44, so the comparison ends there and the 9 that follows does not count.
    QTest::newRow("older by an earlier part") << true << "5.43.9" << 2LL << none << ""
                                              << "";
    // The third part decides, 2 against 3, and the 99 after it cannot make up for that.
    QTest::newRow("older by the last part") << true << "5.44.2.99" << 2LL << none << ""
                                            << "";
}

void TestMainWindowVersion::betaOffer()
{
    QFETCH(bool, success);
    QFETCH(QString, version);
    QFETCH(qlonglong, type);
    QFETCH(QVariantMap, stored);
    QFETCH(QString, gray);
    QFETCH(QString, shown);
    writeUsersInfo(stored);
    setGrayRelease(m_bed.context, gray);
    QStringList dialogs;
    // The offer runs modally inside the slot, so the closer has to be in place before the call;
    // when the slot returns, the list is complete.
    ModalDialogCloser closer([&](QDialog *dialog) {
        dialogs << describeDialog(dialog);
        dialog->reject();
    });
    window()->slot_CheckVersionResult(success, version, true, QStringLiteral("notes"),
                                      QStringLiteral("https://dl.tovane.test/beta.exe"),
                                      QStringLiteral("beta.exe"), QStringLiteral("https://u"), 0,
                                      type, 1024);
    QStringList expected;
    if (!shown.isEmpty()) {
        const QStringList parts = shown.split(QLatin1Char(' '));
        expected << offered(parts.at(0).toInt(), parts.at(1),
                            parts.at(0) == QLatin1String("2") ? 1024 : 7340032);
    }
    QCOMPARE(dialogs, expected);
    // A beta dialog closed without a choice clears the beta skip flag only.
    const QString flag = usersInfo(QStringLiteral("bateNowayTip/ischeaked"));
    // In the row "after the skipped" the flag goes from "1" to "0", while in "skipped" no dialog
    // appears and it stays "1".
    QCOMPARE(flag,
             shown.startsWith(QLatin1Char('2'))
                 ? QStringLiteral("0")
                 : stored.value("bateNowayTip/ischeaked").toString());
    QCOMPARE(usersInfo(QStringLiteral("grayNowayTip/ischeaked")), QString());
}

void TestMainWindowVersion::grayOffer_data()
{
    QTest::addColumn<QString>("gray");
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<bool>("shown");

    const QVariantMap none;
    QTest::newRow("newer") << "5.45.0.0" << none << true;
    QTest::newRow("empty version") << "" << none << false;
    QTest::newRow("skipped") << "5.45.0.0"
                             << QVariantMap { { "grayNowayTip/ischeaked", "1" },
                                              { "grayNoTipVersion/versionNum", "5.45.0.0" } }
                             << false;
    QTest::newRow("another skipped")
        << "5.45.0.1"
        << QVariantMap { { "grayNowayTip/ischeaked", "1" },
                         { "grayNoTipVersion/versionNum", "5.45.0.0" } }
        << true;
    // The two channels keep separate skip keys, so a beta version the user has skipped may still
    // be offered as a gray release.
    QTest::newRow("beta skip keys do not count")
        << "5.45.0.0"
        << QVariantMap { { "bateNowayTip/ischeaked", "1" },
                         { "bateNoTipVersion/versionNum", "5.45.0.0" } }
        << true;
    QTest::newRow("equal") << "5.44.3.0" << none << false;
    QTest::newRow("older by an earlier part") << "5.43.9" << none << false;
    // 10 is more than 3 as a number, but "10" sorts before "3" as text; comparing texts would lose
    // this offer.
    QTest::newRow("numbers, not texts") << "5.44.10" << none << true;
}

void TestMainWindowVersion::grayOffer()
{
    QFETCH(QString, gray);
    QFETCH(QVariantMap, stored);
    QFETCH(bool, shown);
    writeUsersInfo(stored);
    setGrayRelease(m_bed.context, gray);
    QStringList dialogs;
    ModalDialogCloser closer([&](QDialog *dialog) {
        dialogs << describeDialog(dialog);
        dialog->reject();
    });
    window()->slot_checkGrayVersion();
    // The list is compared whole, so a second dialog fails the test just as a missing one does.
    const QStringList expected = shown ? QStringList { offered(1, gray, 7340032) } : QStringList {};
    QCOMPARE(dialogs, expected);
    // Closing the gray dialog writes nothing.
    QCOMPARE(usersInfo(QStringLiteral("grayNowayTip/ischeaked")),
             stored.value("grayNowayTip/ischeaked").toString());
}

void TestMainWindowVersion::choices_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("flag"); // after the choice; "-" untouched
    QTest::addColumn<QString>("skipped"); // "-" untouched
    QTest::addColumn<bool>("download");

    const int beta = UpdateOffer::Beta;
    const int gray = UpdateOffer::Gray;
    // Closing differs by channel: a beta offer closed without a choice sets its flag to "0", a
    // gray one leaves its keys alone.
    QTest::newRow("beta closed") << beta << 0 << "0"
                                 << "-" << false;
    QTest::newRow("beta skip") << beta << 1 << "1"
                               << "5.45.0.0" << false;
    QTest::newRow("beta download") << beta << 2 << "0"
                                   << "-" << true;
    // 7 is none of the choices the offer knows; it must write nothing and start no download.
    QTest::newRow("beta other") << beta << 7 << "-"
                                << "-" << false;
    QTest::newRow("gray closed") << gray << 0 << "-"
                                 << "-" << false;
    QTest::newRow("gray skip") << gray << 1 << "1"
                               << "5.45.0.0" << false;
    QTest::newRow("gray download") << gray << 2 << "0"
                                   << "-" << true;
    QTest::newRow("gray other") << gray << 7 << "-"
                                << "-" << false;
}

void TestMainWindowVersion::choices()
{
    QFETCH(int, channel);
    QFETCH(int, choice);
    QFETCH(QString, flag);
    QFETCH(QString, skipped);
    QFETCH(bool, download);
    // The keys from the offer have one leading character that the kit's keys lack, hence the
    // mid(1) on each of them.
    const UpdateOffer offer(UpdateOffer::Channel(channel), usersInfoIni());
    // No choice writes this word, so finding it afterwards proves that the key was left alone,
    // which an empty value would not.
    writeUsersInfo({ { offer.skipFlagKey().mid(1), "untouched" },
                     { offer.skippedVersionKey().mid(1), "untouched" } });
    QCOMPARE(offer.applyChoice(choice, QStringLiteral("5.45.0.0")), download);
    QCOMPARE(usersInfo(offer.skipFlagKey().mid(1)),
             flag == QLatin1String("-") ? "untouched" : flag);
    QCOMPARE(usersInfo(offer.skippedVersionKey().mid(1)),
             skipped == QLatin1String("-") ? "untouched" : skipped);
    // A skipped version is offered no more; the next one is.
    if (choice == UpdateOffer::Skip) {
        QVERIFY(!offer.worthOffering(QStringLiteral("5.45.0.0"), QStringLiteral("5.44.3.0")));
        QVERIFY(offer.worthOffering(QStringLiteral("5.45.0.1"), QStringLiteral("5.44.3.0")));
    }
}

void TestMainWindowVersion::updaterHandOver_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("environment");
    QTest::newRow("PRD") << 0 << "PRD";
    QTest::newRow("SIT") << 1 << "SIT";
    QTest::newRow("PRE") << 2 << "PRE";
}

// Each hand-over ends its child: the kinds are split in two tests, which run
// side by side.
void TestMainWindowVersion::updaterHandOverOtherKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("environment");
    QTest::newRow("PREXG") << 3 << "PREXG";
    QTest::newRow("unknown kind") << 9 << "PRD";
}

void TestMainWindowVersion::updaterHandOverOtherKinds()
{
    // QFETCH reads the row of the test that is running, so the shared body works with this table
    // as long as the column names and types match.
    updaterHandOver();
}

void TestMainWindowVersion::updaterHandOver()
{
    QFETCH(int, kind);
    QFETCH(QString, environment);
    // The hand-over quits the application it runs in, so it cannot happen in this process; the
    // child reports by key and value lines.
    const TestSupport::ChildResult result
        = TestSupport::runChild(QStringLiteral("handOver"), { "start", QString::number(kind) });
    QVERIFY2(!result.crashed, result.standardError.constData());
    QCOMPARE(result.exitCode, 0);
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    QCOMPARE(values.value("quit"), QStringLiteral("1"));
    QCOMPARE(values.value("calls"), QStringLiteral("1"));
    QCOMPARE(values.value("program"), QStringLiteral("NetPatch.exe"));
    QCOMPARE(values.value("programDir"), QStringLiteral("1"));
    // The child joins the four arguments with "|": download address, page address, file name and
    // environment name, in the order the updater gets them.
    QCOMPARE(values.value("args"),
             QStringLiteral("https://dl.tovane.test/TovaneIM-5.45.0.0.exe|https://www.tovane.test/"
                            "update|TovaneIM-5.45.0.0.exe|")
                 + environment);
    QCOMPARE(values.value("flag"), QStringLiteral("0"));
    // The databases must be closed by the time the program has quit.
    QCOMPARE(values.value("open"), QStringLiteral("0"));
    QCOMPARE(values.value("notices"), QStringLiteral("0"));
}

void TestMainWindowVersion::updaterThatDoesNotStart()
{
    const TestSupport::ChildResult result
        = TestSupport::runChild(QStringLiteral("handOver"), { "fail", "0" });
    QVERIFY2(!result.crashed, result.standardError.constData());
    QCOMPARE(result.exitCode, 0);
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    // The notice, and the program goes on with its databases open.
    QCOMPARE(values.value("quit"), QStringLiteral("0"));
    // One attempt is made and not repeated; the user gets the notice instead.
    QCOMPARE(values.value("calls"), QStringLiteral("1"));
    QCOMPARE(values.value("failNotice"), QStringLiteral("1"));
    QCOMPARE(values.value("open"), QStringLiteral("1"));
}

void TestMainWindowVersion::grayRowFromTheUpdateWindow()
{
    setGrayRelease(m_bed.context, QStringLiteral("5.45.0.0"));
    QStringList shown;
    ModalDialogCloser closer([&](QDialog *dialog) {
        shown << describeDialog(dialog);
        // A second gray check while this dialog runs does nothing.
        postFromStandin(4207);
        window()->slot_checkGrayVersion();
        dialog->reject();
    });
    postFromStandin(4207);
    // The event from the update window has to end in the same gray offer that a direct check
    // gives.
    QTRY_COMPARE(shown, QStringList { offered(1, "5.45.0.0", 7340032) });
    // Leaves time for a late second dialog before the count is taken.
    QTest::qWait(100);
    QCOMPARE(closer.seen(), 1);
}

void TestMainWindowVersion::noAutomaticCheckWhileTheDialogShows()
{
    const QUrl check(getUrlCenterClientVersionCheck());
    m_service.setReply(check.host(), check.path(),
                       FakeReply().setJson(R"({"code":"0","versionNo":"5.45.0.0"})"));
    // -1 means that the dialog has not been reached, which the awaited value of 1 cannot be
    // mistaken for.
    int checksDuring = -1;
    ModalDialogCloser closer([&](QDialog *dialog) {
        // Other boxes are just closed, so the calls below run while the update dialog itself is
        // open.
        if (!qobject_cast<UpgradeDialog *>(dialog)) {
            dialog->reject();
            return;
        }
        // The timer's check and a manual one are both held back.
        window()->slot_autoUpdate();
        window()->slot_checkUpdate();
        // The event loop turns for 300 ms, so a request wrongly sent by either call would reach
        // the service and be counted. The one expected request is the check that opened this
        // dialog.
        QTest::qWait(300);
        checksDuring = m_service.requests(check.host(), check.path()).size();
        dialog->reject();
    });
    window()->slot_checkUpdate();
    QTRY_COMPARE(checksDuring, 1);
    QCOMPARE(closer.seen(), 1);
    // Once it is closed, the next check goes out.
    window()->slot_autoUpdate();
    QTRY_COMPARE(m_service.requests(check.host(), check.path()).size(), 2);
}

void TestMainWindowVersion::firstLoginArmsTheChecks()
{
    // The child takes the scale from the environment: 600 s * 0.005 = 3 s for the check and 4.5 s
    // for the trimming. It is unset right after, so later children run at normal speed.
    qputenv("TOVANE_TIMEOUT_SCALE", "0.005");
    const TestSupport::ChildResult result = TestSupport::runChild(QStringLiteral("afterLogin"));
    qunsetenv("TOVANE_TIMEOUT_SCALE");
    QVERIFY2(!result.crashed, result.standardError.constData());
    QCOMPARE(result.exitCode, 0);
    const auto values = TestSupport::parseKeyValueLines(result.standardOutput);
    QCOMPARE(values.value("checked"), QStringLiteral("1"));
    QCOMPARE(values.value("trimmed"), QStringLiteral("1"));
    // setup3 and setup4 are the newest two, setup0 is the one the panel named; setup1 and setup2
    // are gone.
    QCOMPARE(values.value("left"), QStringLiteral("setup0.exe,setup3.exe,setup4.exe"));
}

TOVANE_TEST_MAIN_PREPARED(TestMainWindowVersion, QApplication, TestSupport::TrayHost::start())
#include "tst_mainwindow_version.moc"
