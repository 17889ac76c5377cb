// What the version check tells the login plug-in, the user and the gray-release
// check for each reply, against the service's stand-in: one table of manual
// and automatic checks × replies × the user's no-tip keys, then the postponed
// offer, the no-reminder choice and a second check while a dialog runs.
#include "basedialogex.h"
#include "busrecorder.h"
#include "check/upgrade.h"
#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "dialogs/upgradedialog.h"
#include "fakeservice.h"
#include "mainwindowtestkit.h"
#include "modalanswerer.h"
#include "modaldialogcloser.h"
#include "settings/cmodifyconfigfile.h"
#include "testmain.h"
#include "trayhost.h"
#include "window/cmainwindownew.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

using namespace MainWindowTestKit;

namespace {

void flushSettings()
{
    if (CModifyConfigFile *writer = CModifyConfigFile::instance())
        QMetaObject::invokeMethod(
            writer, [] {}, Qt::BlockingQueuedConnection);
}

// Builds a complete reply around the code and version. The code is sent as a JSON string, not a
// number.
QByteArray reply(const QString &code, const QString &version, const QJsonObject &more = {})
{
    QJsonObject body { { "code", code },
                       { "versionNo", version },
                       { "changeLog", "1. faster start" },
                       { "versionSize", 12345678 },
                       { "url", "https://www.tovane.test/update" },
                       { "classdownUrl", "https://dl.tovane.test/TovaneIM-setup.exe" },
                       { "imName", "TovaneIM-setup.exe" } };
    // Entries of `more` go in last and replace a default of the same name, so a row can add a
    // field or change one.
    for (auto it = more.begin(); it != more.end(); ++it)
        body.insert(it.key(), it.value());
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

const QJsonObject kNewerGray { { "grayRelease",
                                 QJsonObject { { "versionNo", "5.46.0.0" },
                                               { "url", "https://www.tovane.test/gray" },
                                               { "imName", "gray.exe" },
                                               { "versionSize", 2048 } } } };
const QJsonObject kOlderGray { { "grayRelease",
                                 QJsonObject { { "versionNo", "5.43.9.0" },
                                               { "url", "https://www.tovane.test/gray" },
                                               { "imName", "gray.exe" } } } };

// What a shown window looked like: "dialog <mode>" with "-close" and
// "-noremind" for hidden parts, or "box <text>".
QString describeUpgradeDialog(QDialog *dialog)
{
    if (auto *upgrade = qobject_cast<UpgradeDialog *>(dialog)) {
        QString text = QStringLiteral("dialog %1").arg(upgrade->mode());
        // isVisibleTo asks whether the part would show along with the dialog, so the answer does
        // not depend on the dialog itself being on screen yet.
        if (!upgrade->findChild<QPushButton *>(QStringLiteral("btnClose"))->isVisibleTo(upgrade))
            text += QStringLiteral(" -close");
        // "widget" is the holder of the no-reminder button, which is hidden as a whole.
        if (!upgrade->findChild<QWidget *>(QStringLiteral("widget"))->isVisibleTo(upgrade))
            text += QStringLiteral(" -noremind");
        return text;
    }
    QStringList texts = ModalAnswerer::visibleTexts(dialog);
    // Message boxes are recognized by their untranslated text keys, so the results do not depend
    // on a language.
    for (const char *key :
         { "versionupdated", "versionqueryfailed！", "versiondetectedfailed！",
           "serviceUnavailableTryAgainLater", "connectupdateservererror", "upgradeStartFailed" }) {
        if (texts.contains(QString::fromUtf8(key)))
            return QStringLiteral("box ") + QString::fromUtf8(key);
    }
    // An unknown box returns all its texts, so a failed comparison shows at once which window came
    // up.
    return QStringLiteral("box ?") + texts.join(QLatin1Char('|'));
}

} // namespace

class TestUpgradeDecision : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void table_data();
    void table();
    void postponedOffer();
    void noReminderChoice();
    void oneDialogAtATime();

private:
    // Runs one check to its end; the windows shown, each closed at once
    // unless `answer` says otherwise.
    QStringList check(upGrade &upgrade, bool manual,
                      const std::function<void(QDialog *)> &answer = {});
    QStringList loginValues();

    MainWindowBed m_bed;
    FakeService m_service;
    // Host and path of the version check, under which replies are set and requests counted. Filled
    // in by initTestCase().
    QUrl m_check;
};

void TestUpgradeDecision::initTestCase()
{
    // QSignalSpy can record the arguments of a signal only if their types are known to the
    // meta-type system.
    qRegisterMetaType<QNetworkReply *>();
    QVERIFY(m_service.start());
    m_service.exportProxyEnvironment();
    m_service.trustCaCertificate();
    QVERIFY(m_bed.start(QStringLiteral("upgradedecision")));
    // The environment whose version check is plain http.
    m_bed.context.setEnvironmentType(2);
    // Read only after the environment type is set, because the address depends on it.
    m_check = QUrl(getUrlCenterClientVersionCheck());
    window(); // runs the gray-release check that event 4207 asks for
    // Every row of the table is written against this version; if it changes, "equal", "older" and
    // "newer" no longer fit their numbers.
    QCOMPARE(CommonFun::getClientVersion(), QStringLiteral("5.44.3.0"));
}

void TestUpgradeDecision::init()
{
    // noReminderChoice() and the table's skip rows leave keys in the user's settings, which would
    // silence the offers of later tests.
    writeUsersInfo({});
    m_bed.context.setGrayVersionNo(QString());
    m_service.clearLog();
    // With the recorder emptied, loginValues() sees only the events of the current test or row.
    m_bed.recorder->clear();
    // The function set by postponedOffer() captures that test's local list by reference, so it
    // must not stay in place once the test is over.
    upGrade::setDelayDrawForTests({});
}

void TestUpgradeDecision::cleanupTestCase()
{
    // The application side stops first, while the service can still answer what it has under way.
    m_bed.stop();
    m_service.stop();
}

QStringList TestUpgradeDecision::check(upGrade &upgrade, bool manual,
                                       const std::function<void(QDialog *)> &answer)
{
    QStringList shown;
    // Has to exist before the request goes out: the windows are modal and open while the reply is
    // being handled, so nothing after the wait could close them.
    ModalDialogCloser closer([&](QDialog *dialog) {
        shown << describeUpgradeDialog(dialog);
        if (answer)
            answer(dialog);
        else
            dialog->reject();
    });
    // A test may run several checks without clearing the log, so the count is taken relative to
    // this one.
    const int before = m_service.requests(m_check.host(), m_check.path()).size();
    upgrade.setManualCheck(manual);
    // Only a manual check shows the search popup; an automatic one works unseen.
    upgrade.setShowSearching(manual);
    // Set up before the request, so that even a very quick answer is counted.
    QSignalSpy handled(upgrade.findChild<CHttpSession *>(), &CHttpSession::finished);
    // The argument is the automatic flag, hence the negation. It reaches the service as isAuto at
    // the end of the request body.
    upgrade.connectToServer(!manual);
    if (!handled.wait(10000))
        qWarning("the check was not answered");
    // QCOMPARE leaves its function with a plain return, which does not compile in a function that
    // returns a list; the lambda gives it a void one. A mismatch is still recorded as a failure,
    // but check() goes on.
    [&] { QCOMPARE(m_service.requests(m_check.host(), m_check.path()).size(), before + 1); }();
    // Event 4207 reaches the main window a turn later.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    return shown;
}

QStringList TestUpgradeDecision::loginValues()
{
    QStringList values;
    // One string per event 4100 sent to SignInPanel, in the order of sending. Several arguments
    // would be joined as "a,b", so an extra one shows up in the comparison.
    for (const QJsonObject &event : eventsTo(*m_bed.recorder, QStringLiteral("SignInPanel"), 4100))
        values << argValues(event).join(QLatin1Char(','));
    return values;
}

void TestUpgradeDecision::table_data()
{
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QVariantMap>("usersInfo");
    QTest::addColumn<QStringList>("login"); // the values SignInPanel gets, in order
    QTest::addColumn<QStringList>("shown");

    const QVariantMap none;
    const QVariantMap normalSkipped { { "nowayTip/ischeaked", "1" },
                                      { "noTipVersion/versionNum", "5.45.0.0" } };
    // Beta versions have their own pair of keys, which must be spelled exactly like this to be
    // found.
    const QVariantMap betaSkipped { { "bateNowayTip/ischeaked", "1" },
                                    { "bateNoTipVersion/versionNum", "5.45.0.0" } };
    // Matches the version in kNewerGray, so that offer counts as skipped.
    const QVariantMap graySkipped { { "grayNowayTip/ischeaked", "1" },
                                    { "grayNoTipVersion/versionNum", "5.46.0.0" } };
    const QStringList nothing;
    const QJsonObject forced { { "isupdate", "Y" } };
    const QJsonObject beta { { "type", 2 } };

    // Each reply is run as both kinds of check, and the prefix keeps the row names apart.
    for (const bool manual : { true, false }) {
        const QString kind = manual ? QStringLiteral("manual ") : QStringLiteral("auto ");
        auto row = [&](const char *name) -> QTestData & {
            // newRow copies the name, so the temporary string may go away after the call.
            return QTest::newRow(qPrintable(kind + name));
        };
        // Login waits for an answer from the automatic check only, so the manual rows expect no
        // event at all. "false" means that no normal or beta version is offered, "true" that one
        // is.
        const QStringList login0 = manual ? nothing : QStringList { "false" };
        const QStringList offerLogin = manual ? nothing : QStringList { "true" };
        const QString latest = manual ? QStringLiteral("box versionupdated") : QString();
        const QStringList latestShown = manual ? QStringList { latest } : nothing;
        // A user who asked for the check gets no no-reminder button on a normal or beta offer.
        const QString offerNormal = manual ? "dialog 0 -noremind" : "dialog 0";
        const QString offerBeta = manual ? "dialog 2 -noremind" : "dialog 2";

        // A forced update leaves neither the close button nor the no-reminder button, in both
        // kinds of check.
        row("0 forced newer") << manual << reply("0", "5.45.0.0", forced) << none << offerLogin
                              << QStringList { "dialog 0 -close -noremind" };
        row("0 forced equal") << manual << reply("0", "5.44.3.0", forced) << none << offerLogin
                              << QStringList { "dialog 0 -close -noremind" };
        // Force also outranks the type: the dialog opens in mode 0, not in beta mode 2.
        row("0 forced beta") << manual
                             << reply("0", "5.45.0.0",
                                      QJsonObject { { "isupdate", "Y" }, { "type", 2 } })
                             << none << offerLogin << QStringList { "dialog 0 -close -noremind" };
        row("0 lower-case y is no force")
            << manual << reply("0", "5.44.3.0", { { "isupdate", "y" } }) << none << login0
            << latestShown;
        row("0 equal") << manual << reply("0", "5.44.3.0") << none << login0 << latestShown;
        // Parts are compared from the left: 2 is below 3 in the third place, so the 9 behind it no
        // longer counts.
        row("0 older") << manual << reply("0", "5.44.2.9") << none << login0 << latestShown;
        row("0 older by an earlier part")
            << manual << reply("0", "5.43.9.0") << none << login0 << latestShown;
        // A missing fourth part must not make the version count as newer.
        row("0 equal, fewer parts")
            << manual << reply("0", "5.44.3") << none << login0 << latestShown;
        row("0 newer") << manual << reply("0", "5.45.0.0") << none << offerLogin
                       << QStringList { offerNormal };
        // The parts are compared as numbers: 10 is above 3, whereas as text "10" would sort before
        // "3".
        row("0 newer by numbers") << manual << reply("0", "5.44.10.0") << none << offerLogin
                                  << QStringList { offerNormal };
        // With code 0 and no newer normal version, the gray version is offered to the manual check
        // only; the automatic one stays silent. The gray dialog keeps its no-reminder button even
        // in a manual check.
        row("0 equal, newer gray") << manual << reply("0", "5.44.3.0", kNewerGray) << none << login0
                                   << (manual ? QStringList { "dialog 1" } : nothing);
        row("0 equal, older gray")
            << manual << reply("0", "5.44.3.0", kOlderGray) << none << login0 << latestShown;
        // Unlike the skip of a normal version, the gray skip also holds in a manual check, which
        // then reports that the client is up to date.
        row("0 equal, skipped gray")
            << manual << reply("0", "5.44.3.0", kNewerGray) << graySkipped << login0 << latestShown;
        row("1000") << manual << reply("1000", "") << none << login0 << latestShown;
        // With code 1000 the gray version is offered in both kinds of check, and login still gets
        // "false", since a gray offer does not hold it up.
        row("1000 newer gray") << manual << reply("1000", "", kNewerGray) << none << login0
                               << QStringList { "dialog 1" };
        // The force flag comes without a version here: login first gets "true", then "false", and
        // no upgrade dialog opens.
        row("1000 forced") << manual << reply("1000", "", forced) << none
                           << (manual ? nothing : QStringList { "true", "false" }) << latestShown;
        row("999") << manual << reply("999", "") << none << login0
                   << (manual ? QStringList { "box versionqueryfailed！" } : nothing);
        // The newer version in the body is ignored, because the code is neither 0 nor 1000. An
        // automatic check hides the failure and lets login go on.
        row("another code") << manual << reply("7", "5.45.0.0") << none << login0
                            << (manual ? QStringList { "box versionqueryfailed！" } : nothing);
        row("normal skipped") << manual << reply("0", "5.45.0.0") << normalSkipped
                              << (manual ? nothing : QStringList { "false" })
                              << (manual ? QStringList { offerNormal } : nothing);
        // In an automatic check the skipped normal version makes way for the gray one. A manual
        // check ignores the skip and offers the normal version first.
        row("normal skipped, newer gray")
            << manual << reply("0", "5.45.0.0", kNewerGray) << normalSkipped
            << (manual ? nothing : QStringList { "false" })
            << (manual ? QStringList { offerNormal } : QStringList { "dialog 1" });
        row("normal skipped, another version") << manual << reply("0", "5.45.0.1") << normalSkipped
                                               << offerLogin << QStringList { offerNormal };
        row("beta skipped") << manual << reply("0", "5.45.0.0", beta) << betaSkipped
                            << (manual ? nothing : QStringList { "false" })
                            << (manual ? QStringList { offerBeta } : nothing);
        // The kinds are skipped separately: this version is the skipped one, but it arrives as a
        // beta and the key belongs to normal versions.
        row("normal skip does not hold a beta")
            << manual << reply("0", "5.45.0.0", beta) << normalSkipped << offerLogin
            << QStringList { offerBeta };
        row("beta skip does not hold a normal") << manual << reply("0", "5.45.0.0") << betaSkipped
                                                << offerLogin << QStringList { offerNormal };
    }
}

void TestUpgradeDecision::table()
{
    QFETCH(bool, manual);
    QFETCH(QByteArray, body);
    QFETCH(QVariantMap, usersInfo);
    QFETCH(QStringList, login);
    QFETCH(QStringList, shown);
    writeUsersInfo(usersInfo);
    m_service.setReply(m_check.host(), m_check.path(), FakeReply().setJson(body));
    upGrade upgrade;
    QCOMPARE(check(upgrade, manual), shown);
    // Read only after check() has returned, because the events are recorded while it runs.
    QCOMPARE(loginValues(), login);
    QVERIFY(!upgrade.isDialogShown());
    // No reply in the table carries a postponeTime, so no timer may be left behind.
    QVERIFY(!upgrade.postponeTimer());
}

void TestUpgradeDecision::postponedOffer()
{
    QList<qint64> draws;
    // Stands in for the random draw: it notes the upper limit it was given and returns 0, so the
    // postponed check follows at once instead of up to 600 later.
    upGrade::setDelayDrawForTests([&](qint64 limit) {
        draws << limit;
        return qint64(0);
    });
    // The replies are used up in order. Only the first one postpones; if the second did too, the
    // offer would never come.
    m_service.queueReply(m_check.host(), m_check.path(),
                         FakeReply().setJson(reply("0", "5.45.0.0", { { "postponeTime", 600 } })));
    m_service.queueReply(m_check.host(), m_check.path(),
                         FakeReply().setJson(reply("0", "5.45.0.0")));
    upGrade upgrade;
    QStringList shown;
    // Does by hand what check() does, because this run makes two requests and the state between
    // them has to be looked at.
    ModalDialogCloser closer([&](QDialog *dialog) {
        shown << describeUpgradeDialog(dialog);
        dialog->reject();
    });
    QSignalSpy handled(upgrade.findChild<CHttpSession *>(), &CHttpSession::finished);
    upgrade.setManualCheck(false);
    upgrade.setShowSearching(false);
    upgrade.connectToServer(true);
    QVERIFY(handled.wait(10000));
    // Login 1 at once; the offer waits for the drawn delay.
    QCOMPARE(loginValues(), QStringList { "true" });
    QCOMPARE(draws, QList<qint64> { 600 });
    // The reply has been handled and login informed, but the dialog must not open before the timer
    // has fired.
    QVERIFY(shown.isEmpty());
    // The re-check asks with isAuto=false and is handled as automatic.
    QVERIFY(handled.wait(10000));
    const auto requests = m_service.requests(m_check.host(), m_check.path());
    QCOMPARE(requests.size(), 2);
    QVERIFY(requests.at(0).body.endsWith("&isAuto=true"));
    QVERIFY(requests.at(1).body.endsWith("&isAuto=false"));
    // The second check informs login again, so the same value arrives twice.
    QCOMPARE(loginValues(), (QStringList { "true", "true" }));
    QCOMPARE(shown, QStringList { "dialog 0" });
    QVERIFY(!upgrade.postponeTimer());
}

void TestUpgradeDecision::noReminderChoice()
{
    m_service.setReply(m_check.host(), m_check.path(), FakeReply().setJson(reply("0", "5.45.0.0")));
    upGrade upgrade;
    // Answers through the real button, so storing the choice is tested along with the dialog.
    const auto noReminder = [](QDialog *dialog) {
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnNeverTip")),
                          Qt::LeftButton);
    };
    QCOMPARE(check(upgrade, false, noReminder), QStringList { "dialog 0" });
    // The flag and the version are stored together; the next automatic check needs both to stay
    // quiet.
    QCOMPARE(usersInfo(QStringLiteral("nowayTip/ischeaked")), QStringLiteral("1"));
    QCOMPARE(usersInfo(QStringLiteral("noTipVersion/versionNum")), QStringLiteral("5.45.0.0"));
    // The same version is offered no more by the automatic check...
    QCOMPARE(check(upgrade, false), QStringList());
    // The first check offered the version, the second found it skipped and let login go on.
    QCOMPARE(loginValues(), (QStringList { "true", "false" }));
    // ...but a manual check and a later version are.
    QCOMPARE(check(upgrade, true), QStringList { "dialog 0 -noremind" });
    m_service.setReply(m_check.host(), m_check.path(), FakeReply().setJson(reply("0", "5.45.0.1")));
    QCOMPARE(check(upgrade, false), QStringList { "dialog 0" });
}

void TestUpgradeDecision::oneDialogAtATime()
{
    m_service.setReply(m_check.host(), m_check.path(), FakeReply().setJson(reply("0", "5.45.0.0")));
    upGrade upgrade;
    // -1 cannot be a real count, so it shows when the callback never ran.
    int requestsDuring = -1;
    bool shownDuring = false;
    const auto during = [&](QDialog *dialog) {
        shownDuring = upgrade.isDialogShown();
        // A second offer and a firing postpone timer do nothing meanwhile.
        upgrade.showChangeLog();
        upgrade.slot_timeOut();
        // Still 1, the request that led to this dialog; a timer that was not held back would have
        // started another.
        requestsDuring = m_service.requests(m_check.host(), m_check.path()).size();
        dialog->reject();
    };
    QCOMPARE(check(upgrade, true, during), QStringList { "dialog 0 -noremind" });
    QVERIFY(shownDuring);
    QCOMPARE(requestsDuring, 1);
    QVERIFY(!upgrade.isDialogShown());
    // A request that was merely queued during the dialog would go out in this turn, so the count
    // is taken once more.
    QCoreApplication::processEvents();
    QCOMPARE(m_service.requests(m_check.host(), m_check.path()).size(), 1);
}

TOVANE_TEST_MAIN_PREPARED(TestUpgradeDecision, QApplication, TestSupport::TrayHost::start())
#include "tst_upgrade_decision.moc"
