// The face thresholds, the face look-up and the network limit at login: the
// version the request carries, the six keys kept, the registration flag in the
// account list and the enrolment invitation.
#include "accounts/callluserinfodb.h"
#include "constants/endpointregistry.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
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
#include <QSettings>
#include <QUrl>
#include <QUrlQuery>

using namespace MainWindowTestKit;

namespace {

QUrl thresholdUrl()
{
    return QUrl(getUrlCenterFaceidGetFaceDetectConfig());
}

int registered()
{
    for (const UserUidInfoData &row : CAllUserInfoDB::getAllUserInfo()) {
        if (row.Uid == QLatin1String("u1"))
            return row.isRegister;
    }
    return -1;
}

} // namespace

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
    void networkLimit();

private:
    QStringList warningsSince(int before);

    MainWindowBed m_bed;
    FakeService m_service;
    CPassportLoginServer m_passport;
    LogCapture m_log;
};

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
    QVERIFY(m_service.start());
    m_service.exportProxyEnvironment();
    m_service.trustCaCertificate();
    QVERIFY(m_bed.start(QStringLiteral("face")));
    m_bed.context.setPassportLoginServer(&m_passport);
    m_log.bind(&m_bed.context, TestSupport::makeCaseDir(QStringLiteral("log")) + "/Debug.log");
    QVERIFY(CAllUserInfoDB::saveUserInfo(QStringLiteral("C1"), QStringLiteral("acc"),
                                         QStringLiteral("13800000000"), QStringLiteral("u1")));
    window();
}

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
    QTest::newRow("empty") << QVariant(QString()) << "-1";
    QTest::newRow("stored") << QVariant(QStringLiteral("7")) << "7";
}

void TestMainWindowFace::requestedVersion()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, version);
    {
        QSettings ini(CommonFun::getNewIMInfoIniPath(), QSettings::IniFormat);
        ini.remove(QStringLiteral("face/version"));
        if (stored.isValid())
            ini.setValue(QStringLiteral("face/version"), stored);
    }
    m_service.clearLog();
    window()->getARFaceThreshold();
    QTRY_COMPARE(m_service.requests(thresholdUrl().host(), thresholdUrl().path()).size(), 1);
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
    QTest::newRow("code 3") << true << 3 << false;
    QTest::newRow("failure") << false << 0 << false;
}

void TestMainWindowFace::thresholdsKept()
{
    QFETCH(bool, success);
    QFETCH(int, code);
    QFETCH(bool, kept);
    {
        QSettings ini(CommonFun::getNewIMInfoIniPath(), QSettings::IniFormat);
        ini.remove(QStringLiteral("face"));
        ini.setValue(QStringLiteral("face/version"), 5);
    }
    // Values as hostile as the service could send: read back exactly.
    const QStringList values { "0.5;x", "a=b&c", "[group]\nkey=1", "\"quoted\" \\ back", "%ESC" };
    window()->slot_aRFaceThresholdFinish(success, code, 9, values.at(0), values.at(1), values.at(2),
                                         values.at(3), values.at(4));
    QSettings ini(CommonFun::getNewIMInfoIniPath(), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    if (!kept) {
        QCOMPARE(ini.value(QStringLiteral("face/version")).toLongLong(), 5);
        QVERIFY(!ini.contains(QStringLiteral("face/threshold")));
        return;
    }
    QCOMPARE(ini.value(QStringLiteral("face/version")).toLongLong(), 9);
    QCOMPARE((QStringList { ini.value("face/threshold").toString(),
                            ini.value("face/clarityScore").toString(),
                            ini.value("face/angleScore").toString(),
                            ini.value("face/brightScore").toString(),
                            ini.value("face/confidence").toString() }),
             values);
}

void TestMainWindowFace::thresholdsFromTheService()
{
    m_service.setReply(thresholdUrl().host(), thresholdUrl().path(),
                       FakeReply().setJson("{\"code\":0,\"version\":12,\"parameter\":\"0.8\","
                                           "\"clarityScore\":\"60\",\"angleScore\":\"20\","
                                           "\"brightScore\":\"40\",\"minConfidenceValue\":\"0.9\"}"));
    window()->getARFaceThreshold();
    QTRY_COMPARE(QSettings(CommonFun::getNewIMInfoIniPath(), QSettings::IniFormat)
                     .value(QStringLiteral("face/version"))
                     .toLongLong(),
                 12);
    QSettings ini(CommonFun::getNewIMInfoIniPath(), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("face/confidence")).toString(), QStringLiteral("0.9"));
}

namespace {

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
    QTest::newRow("failure") << false << 28 << -2 << false;
}

void TestMainWindowFace::lookUp()
{
    QFETCH(bool, success);
    QFETCH(int, code);
    QFETCH(int, registered);
    QFETCH(bool, invited);
    const int before = warningsSince(0).size();
    const int was = ::registered();
    window()->slot_findPersonFaceFinish(success, code, QStringLiteral("msg"), QStringLiteral("req"));
    QCOMPARE(::registered(), registered == -2 ? was : registered);
    QCOMPARE(warningsSince(before), QStringList());
    // The face-not-registered tip opens, one per look-up, not modal.
    const QList<FaceUnregTips *> tips = openTips();
    QCOMPARE(tips.size(), invited ? 1 : 0);
    for (FaceUnregTips *tip : tips) {
        QVERIFY(tip->isVisible());
        QCOMPARE(tip->windowModality(), Qt::NonModal);
        QCOMPARE(TestSupport::placementFault(tip, window()), QString());
        delete tip;
    }
    // Flip the flag so that the next row shows a change.
    CAllUserInfoDB::setUserRegistered(QStringLiteral("u1"), registered != 1);
}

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
