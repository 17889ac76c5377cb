// The face thresholds, the face look-up and the network limit at login: the
// version the request carries, the six keys kept, the registration flag in the
// account list and the enrolment invitation.
#include "accounts/callluserinfodb.h"
#include "constants/endpointregistry.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "face/httpfacedetect.h"
#include "faceunregtips.h"
#include "fakeservice.h"
#include "log/clogthread.h"
#include "log/logfilewriter.h"
#include "logsupport/logcapture.h"
#include "mainwindowtestkit.h"
#include "testmain.h"
#include "trayhost.h"
#include "windowplacementcheck.h"
#include "window/cmainwindownew.h"

#include <QApplication>
#include <QChildEvent>
#include <QPointer>
#include <QSet>
#include <QSettings>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

using namespace MainWindowTestKit;

namespace {

// The fake service finds its requests by host and path apart, so the endpoint string is turned
// into a QUrl whose two parts can be passed to it.
QUrl thresholdUrl()
{
    return QUrl(getUrlCenterFaceidGetFaceDetectConfig());
}

// Scans the account list for the row of u1 and returns its flag. A missing row gives -1, which
// matches neither 0 nor 1, so a lost account cannot pass for an unregistered one.
int registered()
{
    for (const UserUidInfoData &row : CAllUserInfoDB::getAllUserInfo()) {
        if (row.Uid == QLatin1String("u1"))
            return row.isRegister;
    }
    return -1;
}

// Used both to plant the reply and to count the requests, so that the two always name the same
// endpoint.
QUrl findPersonUrl()
{
    return QUrl(getUrlFrpmRecognitionFindperson());
}

// Every face client made on the GUI thread while it watches: a client takes
// its first child while it is built, and the application's filter sees that.
// The window keeps no pointer to its clients; this is how a test sees them go.
class FaceClientWatcher : public QObject
{
public:
    FaceClientWatcher() { qApp->installEventFilter(this); }
    ~FaceClientWatcher() override { qApp->removeEventFilter(this); }

    // Entries stay in the list after their client is destroyed, so this count never falls while
    // the watcher lives.
    int made() const { return m_clients.size(); }
    // A QPointer turns null by itself when its object is destroyed. Counting the non-null ones
    // therefore gives the clients not yet deleted, without any signal from them.
    int alive() const
    {
        return int(std::count_if(m_clients.cbegin(), m_clients.cend(),
                                 [](const QPointer<HttpFaceDetect> &client) { return client; }));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // ChildAdded is sent to the parent at once, inside the child's setParent. The cast
        // succeeds only when the parent is already a HttpFaceDetect by type, which holds from its
        // member initialisers onwards.
        if (event->type() == QEvent::ChildAdded) {
            auto *client = qobject_cast<HttpFaceDetect *>(watched);
            // A client that takes several children sends several of these events, and only the
            // first may add an entry, or made() would count children.
            if (client && !m_seen.contains(client)) {
                m_seen.insert(client);
                m_clients.append(client);
            }
        }
        // The filter only looks on. Returning true would keep the event from its receiver.
        return false;
    }

private:
    // These addresses are compared and never dereferenced, so they may outlive the clients they
    // came from.
    QSet<QObject *> m_seen;
    QList<QPointer<HttpFaceDetect>> m_clients;
};

} // namespace

// Qt Test runs the slots in the order they are declared, each with the rows of its _data partner.
// They share one window, one fake service, one settings file and the account row u1, so a test
// sets the keys, flags or replies it depends on and removes the tips it opened. Some tests call
// the window's finish slots directly to cover the rules, others go through the service to cover
// the whole path.
class TestMainWindowFace : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void requestedVersion_data();
    void requestedVersion();
    void thresholdsKept_data();
    void thresholdsKept();
    void thresholdsFromTheService();
    void lookUp_data();
    void lookUp();
    void lookUpThroughItsReply_data();
    void lookUpThroughItsReply();
    void networkLimit();
    // Last: a login that is not the first cannot be undone.
    void lookUpAtLogin_data();
    void lookUpAtLogin();

private:
    QStringList warningsSince(int before);

    MainWindowBed m_bed;
    FakeService m_service;
    // The context is given a pointer to this object, so it is a member and lives as long as the
    // test object.
    CPassportLoginServer m_passport;
    // Its thread and writer are deleted by hand in cleanupTestCase.
    LogCapture m_log;
};

// Entries of other levels become empty strings, which the pattern ".+" then drops, leaving the
// warnings in order. The first ones are skipped: with 2 warnings before a step and 3 after it,
// warningsSince(2) returns just the third. Called with 0 it returns them all, and its size serves
// as the next baseline.
QStringList TestMainWindowFace::warningsSince(int before)
{
    return m_log
        .textsUpToNow([](const LogFileText::Entry &entry) {
            return entry.level == QLatin1String("WARN") ? entry.message : QString();
        })
        .filter(QRegularExpression(QStringLiteral(".+")))
        .mid(before);
}

void TestMainWindowFace::initTestCase()
{
    // The service runs, and its proxy and certificate are set, before the bed and the window are
    // started, so that no request of theirs can come too early.
    QVERIFY(m_service.start());
    m_service.exportProxyEnvironment();
    m_service.trustCaCertificate();
    QVERIFY(m_bed.start(QStringLiteral("face")));
    m_bed.context.setPassportLoginServer(&m_passport);
    m_log.bind(&m_bed.context, TestSupport::makeCaseDir(QStringLiteral("log")) + "/Debug.log");
    // This is the row registered() searches for. Without it the look-up tests would read -1
    // throughout.
    QVERIFY(CAllUserInfoDB::saveUserInfo(QStringLiteral("C1"), QStringLiteral("acc"),
                                         QStringLiteral("13800000000"), QStringLiteral("u1")));
    // The first use of the window comes last, when the context, the log and the account row are in
    // place.
    window();
}

// The bed goes first, while the log and the service still exist. The log thread is stopped before
// it is deleted, and the writer is deleted after the thread.
void TestMainWindowFace::cleanupTestCase()
{
    m_bed.stop();
    m_log.thread->stop();
    delete m_log.thread;
    delete m_log.writer;
    m_service.stop();
}

void TestMainWindowFace::requestedVersion_data()
{
    QTest::addColumn<QVariant>("stored"); // invalid: no key
    QTest::addColumn<QString>("version");
    QTest::newRow("no key") << QVariant() << "-1";
    // An empty string is a valid QVariant, so this row does write the key. It shows that an empty
    // value is treated like a missing one.
    QTest::newRow("empty") << QVariant(QString()) << "-1";
    QTest::newRow("stored") << QVariant(QStringLiteral("7")) << "7";
}

void TestMainWindowFace::requestedVersion()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, version);
    {
        // The inner block matters: the destructor of QSettings writes the change out before the
        // window is asked to read the version.
        QSettings ini(CommonFun::getNewIMInfoIniPath(), QSettings::IniFormat);
        // Removed first, so that the "no key" row does not find a value left by an earlier run or
        // test.
        ini.remove(QStringLiteral("face/version"));
        if (stored.isValid())
            ini.setValue(QStringLiteral("face/version"), stored);
    }
    // Forgets earlier threshold requests, so that the count of 1 below can only be the one made
    // here.
    m_service.clearLog();
    window()->getARFaceThreshold();
    // The request goes out asynchronously. The macro runs the event loop until it has arrived or
    // the time is up.
    QTRY_COMPARE(m_service.requests(thresholdUrl().host(), thresholdUrl().path()).size(), 1);
    // The body is form data, name=value pairs joined by "&", which QUrlQuery can split like the
    // query of a URL.
    const QUrlQuery form(QString::fromUtf8(
        m_service.requests(thresholdUrl().host(), thresholdUrl().path()).first().body));
    QCOMPARE(form.queryItemValue(QStringLiteral("version")), version);
}

void TestMainWindowFace::thresholdsKept_data()
{
    QTest::addColumn<bool>("success");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("kept");
    QTest::newRow("code 0") << true << 0 << true;
    // The request itself succeeded but the code is not 0, so nothing may be stored.
    QTest::newRow("code 3") << true << 3 << false;
    QTest::newRow("failure") << false << 0 << false;
}

void TestMainWindowFace::thresholdsKept()
{
    QFETCH(bool, success);
    QFETCH(int, code);
    QFETCH(bool, kept);
    {
        // Clears the whole group and leaves version 5, so that a refused answer can be told by the
        // 5 still there and by the absent threshold.
        QSettings ini(CommonFun::getNewIMInfoIniPath(), QSettings::IniFormat);
        ini.remove(QStringLiteral("face"));
        ini.setValue(QStringLiteral("face/version"), 5);
    }
    // Values as hostile as the service could send: read back exactly.
    const QStringList values { "0.5;x", "a=b&c", "[group]\nkey=1", "\"quoted\" \\ back", "%ESC" };
    // In an INI file a bare ";" could start a comment, a line "[group]" a new section and "%" an
    // escape, so the values come back whole only if they are escaped on writing. Version 9 differs
    // from the stored 5.
    window()->slot_aRFaceThresholdFinish(success, code, 9, values.at(0), values.at(1), values.at(2),
                                         values.at(3), values.at(4));
    QSettings ini(CommonFun::getNewIMInfoIniPath(), QSettings::IniFormat);
    // Set before the first value is read, since the codec decides how the text of the file is
    // decoded.
    ini.setIniCodec("UTF-8");
    if (!kept) {
        QCOMPARE(ini.value(QStringLiteral("face/version")).toLongLong(), 5);
        QVERIFY(!ini.contains(QStringLiteral("face/threshold")));
        return;
    }
    QCOMPARE(ini.value(QStringLiteral("face/version")).toLongLong(), 9);
    // The order follows the arguments of the slot, so two values stored under each other's keys
    // would show as a difference. With the version these are the six keys.
    QCOMPARE((QStringList { ini.value("face/threshold").toString(),
                            ini.value("face/clarityScore").toString(),
                            ini.value("face/angleScore").toString(),
                            ini.value("face/brightScore").toString(),
                            ini.value("face/confidence").toString() }),
             values);
}

// Takes the whole path from request through JSON to file. The JSON names differ from the stored
// ones: minConfidenceValue ends up as face/confidence.
void TestMainWindowFace::thresholdsFromTheService()
{
    m_service.setReply(thresholdUrl().host(), thresholdUrl().path(),
                       FakeReply().setJson("{\"code\":0,\"version\":12,\"parameter\":\"0.8\","
                                           "\"clarityScore\":\"60\",\"angleScore\":\"20\","
                                           "\"brightScore\":\"40\",\"minConfidenceValue\":\"0.9\"}"));
    window()->getARFaceThreshold();
    // The expression is evaluated anew at each try, with a fresh QSettings. No earlier test stores
    // 12, so the wait cannot end on an old value.
    QTRY_COMPARE(QSettings(CommonFun::getNewIMInfoIniPath(), QSettings::IniFormat)
                     .value(QStringLiteral("face/version"))
                     .toLongLong(),
                 12);
    QSettings ini(CommonFun::getNewIMInfoIniPath(), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("face/confidence")).toString(), QStringLiteral("0.9"));
}

namespace {

// The list of top-level widgets includes hidden ones, so a tip that was made but not shown is
// found too and fails the visibility check in lookUp().
QList<FaceUnregTips *> openTips()
{
    QList<FaceUnregTips *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *tip = qobject_cast<FaceUnregTips *>(widget))
            found << tip;
    }
    return found;
}

} // namespace

void TestMainWindowFace::lookUp_data()
{
    QTest::addColumn<bool>("success");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("registered"); // -2: unchanged
    QTest::addColumn<bool>("invited");
    QTest::newRow("registered") << true << 0 << 1 << false;
    QTest::newRow("17") << true << 17 << 0 << true;
    QTest::newRow("28") << true << 28 << 0 << true;
    QTest::newRow("37") << true << 37 << 0 << true;
    QTest::newRow("5") << true << 5 << -2 << false;
    // Code 28 would invite if the request had succeeded, so this row shows that the failure
    // outweighs the code.
    QTest::newRow("failure") << false << 28 << -2 << false;
}

void TestMainWindowFace::lookUp()
{
    QFETCH(bool, success);
    QFETCH(int, code);
    QFETCH(int, registered);
    QFETCH(bool, invited);
    const int before = warningsSince(0).size();
    // The fetched column hides the helper of the same name, hence the leading "::". The old flag
    // is kept for the rows with -2, where it must stay as it was.
    const int was = ::registered();
    window()->slot_findPersonFaceFinish(success, code, QStringLiteral("msg"), QStringLiteral("req"));
    QCOMPARE(::registered(), registered == -2 ? was : registered);
    // None of the answers, the failed one included, may log a warning.
    QCOMPARE(warningsSince(before), QStringList());
    // The face-not-registered tip opens, one per look-up, not modal.
    const QList<FaceUnregTips *> tips = openTips();
    QCOMPARE(tips.size(), invited ? 1 : 0);
    for (FaceUnregTips *tip : tips) {
        QVERIFY(tip->isVisible());
        QCOMPARE(tip->windowModality(), Qt::NonModal);
        QCOMPARE(TestSupport::placementFault(tip, window()), QString());
        // Deleted at once, so that openTips() in the next row counts only that row's tip.
        delete tip;
    }
    // Flip the flag so that the next row shows a change.
    CAllUserInfoDB::setUserRegistered(QStringLiteral("u1"), registered != 1);
}

void TestMainWindowFace::lookUpThroughItsReply_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<int>("registered"); // -2: unchanged
    QTest::addColumn<bool>("invited");
    QTest::newRow("registered")
        << FakeReply::json(R"({"status":0,"msg":"found","requestId":"r0"})") << 1 << false;
    QTest::newRow("no face")
        << FakeReply::json(R"({"status":28,"msg":"none","requestId":"r28"})") << 0 << true;
    // An HTTP error carries no status field to judge by, so the flag stays and no tip opens.
    QTest::newRow("refused") << FakeReply().setStatus(500) << -2 << false;
}

// The look-up as login makes it: its client answers through the window and
// goes, whatever the answer.
void TestMainWindowFace::lookUpThroughItsReply()
{
    QFETCH(FakeReply, reply);
    QFETCH(int, registered);
    QFETCH(bool, invited);
    m_service.setReply(findPersonUrl().host(), findPersonUrl().path(), reply);
    m_service.clearLog();
    const int was = ::registered();
    // Made just before the call, so that it counts this look-up's client and no earlier one.
    FaceClientWatcher clients;
    window()->findPersonFace(QStringLiteral("u1"));
    // Checked without waiting: the client is built inside findPersonFace() itself.
    QCOMPARE(clients.made(), 1);
    // The client's end is the signal that the answer has been dealt with, which is why the checks
    // after it need no wait of their own.
    QTRY_COMPARE_WITH_TIMEOUT(clients.alive(), 0, 30000);
    // Exactly one request, also after the 500: a refused look-up is not repeated.
    QCOMPARE(m_service.requests(findPersonUrl().host(), findPersonUrl().path()).size(), 1);
    QCOMPARE(::registered(), registered == -2 ? was : registered);
    const QList<FaceUnregTips *> tips = openTips();
    QCOMPARE(tips.size(), invited ? 1 : 0);
    qDeleteAll(tips);
    CAllUserInfoDB::setUserRegistered(QStringLiteral("u1"), registered != 1);
}

void TestMainWindowFace::lookUpAtLogin_data()
{
    QTest::addColumn<bool>("faceLogin");
    QTest::addColumn<bool>("firstLogin");
    QTest::addColumn<bool>("lookedUp");
    // In this order: once the connection was lost, no login is the first.
    QTest::newRow("face login, first login") << true << true << true;
    QTest::newRow("no face login, first login") << false << true << false;
    QTest::newRow("face login, later login") << true << false << false;
    QTest::newRow("no face login, later login") << false << false << false;
}

void TestMainWindowFace::lookUpAtLogin()
{
    QFETCH(bool, faceLogin);
    QFETCH(bool, firstLogin);
    QFETCH(bool, lookedUp);
    // The lost connection is what makes the next login a later one.
    if (!firstLogin)
        window()->slot_disconnectnet(true);
    QMap<QString, QString> switches;
    // With face login off the map stays empty, so the switch is absent and not merely set to
    // another value.
    if (faceLogin)
        switches.insert(QStringLiteral("FACE_ID"), QStringLiteral("1"));
    m_bed.context.setFeatureSwitches(switches);
    // Status 0 means the face was found, so no invitation opens here and no tip has to be removed.
    m_service.setReply(findPersonUrl().host(), findPersonUrl().path(),
                       FakeReply::json(R"({"status":0,"msg":"found","requestId":"r"})"));
    FaceClientWatcher clients;
    window()->loginSuccess(PresenceData::PcShowAvailable);
    // The thresholds are asked at every login, the face looked up only at
    // the first with face login on.
    QCOMPARE(clients.made(), lookedUp ? 2 : 1);
    // Waits for the clients to go before the switches are cleared, so that no answer of this row
    // reaches into the next.
    QTRY_COMPARE_WITH_TIMEOUT(clients.alive(), 0, 30000);
    m_bed.context.setFeatureSwitches({});
}

// The first argument tells whether the check succeeded, the second its result. The state starts as
// limited, so the failed check with "false" would show if it were applied. The two successful
// checks then clear and set it.
void TestMainWindowFace::networkLimit()
{
    CommonFun::setNetworkLimited(true);
    window()->slot_checkNetworkLimitedDone(false, false);
    QVERIFY(CommonFun::isNetworkLimited());
    window()->slot_checkNetworkLimitedDone(true, false);
    QVERIFY(!CommonFun::isNetworkLimited());
    window()->slot_checkNetworkLimitedDone(true, true);
    QVERIFY(CommonFun::isNetworkLimited());
}

TOVANE_TEST_MAIN_PREPARED(TestMainWindowFace, QApplication, TestSupport::TrayHost::start())
#include "tst_mainwindow_face.moc"
