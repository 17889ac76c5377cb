// The version check's request and the handling of its reply: the form it
// posts, what it stores and signals, failures (dropped, stalled past the
// scaled 10 s, status 999, empty and non-JSON bodies) with and without isAuto
// and with a box already open, hostile values per key, and the gray release.
#include "basedialogex.h"
#include "busrecorder.h"
#include "check/upgrade.h"
#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "core/commonfun.h"
#include "dialogs/updateissearching.h"
#include "fakeservice.h"
#include "mainsignalsender.h"
#include "mainwindowtestkit.h"
#include "modalanswerer.h"
#include "modaldialogcloser.h"
#include "testmain.h"
#include "trayhost.h"

#include <QApplication>
#include <QEventLoop>
#include <QNetworkReply>
#include <QUrl>

using namespace MainWindowTestKit;

namespace {

// Keeps the message of a box by leaving out empty texts and the captions "tip" and "update". Texts
// "tip", "versionupdated" and "" thus give just "versionupdated", and an unexpected extra text
// makes the exact comparisons fail.
QStringList boxTexts(QDialog *dialog)
{
    QStringList found;
    for (const QString &text : ModalAnswerer::visibleTexts(dialog)) {
        if (!text.isEmpty() && text != QLatin1String("tip") && text != QLatin1String("update"))
            found << text;
    }
    return found;
}

} // namespace

// Most cases register a reply, let run() carry one check through, and compare the boxes, the
// stored values and the events sent to SignInPanel. Each makes its own upGrade, so its state
// starts afresh, while the bed, the service and the user settings are shared.
class TestUpgradeReply : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void request();
    void failures_data();
    void failures();
    void oneFailureBoxAtATime();
    void nonJsonBody_data();
    void nonJsonBody();
    void hostileValues_data();
    void hostileValues();
    void grayRelease();

private:
    // One check to its end; the texts of the boxes it showed.
    QStringList run(upGrade &upgrade, bool manual, bool isAuto);
    QStringList loginValues();

    MainWindowBed m_bed;
    FakeService m_service;
    QUrl m_check;
};

void TestUpgradeReply::initTestCase()
{
    qRegisterMetaType<QNetworkReply *>();
    QVERIFY(m_service.start());
    m_service.exportProxyEnvironment();
    m_service.trustCaCertificate();
    QVERIFY(m_bed.start(QStringLiteral("upgradereply")));
    m_bed.context.setEnvironmentType(2);
    // Read once the environment type is set and kept for all cases, none of which changes the
    // type.
    m_check = QUrl(getUrlCenterClientVersionCheck());
    window();
}

// Qt Test calls this before every data row too, so the request and event counts belong to a single
// row.
void TestUpgradeReply::init()
{
    m_service.clearLog();
    m_bed.recorder->clear();
}

void TestUpgradeReply::cleanupTestCase()
{
    m_bed.stop();
    m_service.stop();
}

// manual only sets the two flags, while isAuto is passed on to the check; the two are separate
// because a check can be neither. The boxes are modal and would block the check, so each is
// rejected as soon as its texts are noted.
QStringList TestUpgradeReply::run(upGrade &upgrade, bool manual, bool isAuto)
{
    QStringList shown;
    ModalDialogCloser closer([&](QDialog *dialog) {
        shown << boxTexts(dialog);
        dialog->reject();
    });
    upgrade.setManualCheck(manual);
    upgrade.setShowSearching(manual);
    // The spy is connected before the request is sent. Direct connections run in the order they
    // were made, so slots joined to finished earlier are done, with any box they opened, before
    // the spy counts the signal.
    QSignalSpy handled(upgrade.findChild<CHttpSession *>(), &CHttpSession::finished);
    upgrade.connectToServer(isAuto);
    // A missing answer only warns here; the list is returned all the same, and the caller's
    // comparisons decide.
    if (!handled.wait(20000))
        qWarning("the check was not answered");
    return shown;
}

// One entry per 4100 event recorded since the log was last cleared, in order, with its arguments
// joined by commas. Two events carrying false give "false", "false".
QStringList TestUpgradeReply::loginValues()
{
    QStringList values;
    for (const QJsonObject &event : eventsTo(*m_bed.recorder, QStringLiteral("SignInPanel"), 4100))
        values << argValues(event).join(QLatin1Char(','));
    return values;
}

void TestUpgradeReply::request()
{
    m_service.setReply(m_check.host(), m_check.path(),
                       FakeReply().setJson(R"({"code":"0","versionNo":"5.44.3.0"})"));
    QSignalSpy newVersion(MainSignalSender::instance(),
                          &MainSignalSender::signal_receiveNewVersion);
    upGrade upgrade;
    // Emptied first, so that the value compared below can only have been stored by this check.
    CommonFun::getUserSettings()->strNewestVersion.clear();
    QCOMPARE(run(upgrade, true, false), QStringList { "versionupdated" });
    const auto requests = m_service.requests(m_check.host(), m_check.path());
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).method, QByteArray("POST"));
    // The whole body is compared, which fixes the order and the encoding of the fields.
    // Percent-encoding leaves the dots of an IPv4 address alone but turns the colons of an IPv6
    // one into %3A.
    QCOMPARE(requests.at(0).body,
             "platformId=PC&usId=tovane&versionNo=5.44.3.0&ip="
                 + QUrl::toPercentEncoding(CommonFun::getLocalIpAddress()) + "&isAuto=false");
    QByteArray contentType;
    for (const auto &header : requests.at(0).headers) {
        // HTTP header names ignore case, so the name is lowered before it is compared.
        if (header.first.toLower() == "content-type")
            contentType = header.second;
    }
    QCOMPARE(contentType, QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(CommonFun::getUserSettings()->strClientVersion, QStringLiteral("5.44.3.0"));
    QCOMPARE(CommonFun::getUserSettings()->strNewestVersion, QStringLiteral("5.44.3.0"));
    QCOMPARE(newVersion.size(), 1);
    // The popup was shown for the manual check and is closed by the reply.
    QVERIFY(upgrade.searchingPopup());
    QVERIFY(!upgrade.searchingPopup()->isVisible());
}

// Five failures are laid out twice, once per isAuto value. With isAuto the expected list is empty
// in each row; without it the box's text depends on the failure.
void TestUpgradeReply::failures_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("isAuto");
    QTest::addColumn<QStringList>("shown");
    const QStringList nothing;
    for (const bool isAuto : { false, true }) {
        const char *kind = isAuto ? "isAuto " : "";
        // Adds the prefix, so the second round has names such as "isAuto dropped". newRow copies
        // the name, which lets the temporary string go, and the returned reference takes the row's
        // values.
        auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QString::fromLatin1(kind) + name));
        };
        row("dropped") << "drop" << isAuto
                       << (isAuto ? nothing : QStringList { "versiondetectedfailed！" });
        row("stalled") << "stall" << isAuto
                       << (isAuto ? nothing : QStringList { "versiondetectedfailed！" });
        // Status 999 has a text of its own, whereas status 500 is reported like a lost connection.
        row("status 999") << "999" << isAuto
                          << (isAuto ? nothing : QStringList { "serviceUnavailableTryAgainLater" });
        row("status 500") << "500" << isAuto
                          << (isAuto ? nothing : QStringList { "versiondetectedfailed！" });
        row("empty body") << "empty" << isAuto
                          << (isAuto ? nothing : QStringList { "connectupdateservererror" });
    }
}

void TestUpgradeReply::failures()
{
    QFETCH(QString, failure);
    QFETCH(bool, isAuto);
    QFETCH(QStringList, shown);
    FakeReply answer;
    // The words choose an action or an empty body; the last branch reads the rest as a number, so
    // "999" becomes status 999 with the body {}.
    if (failure == QLatin1String("drop"))
        answer.action = FakeReply::Drop;
    else if (failure == QLatin1String("stall"))
        answer.action = FakeReply::Stall;
    else if (failure == QLatin1String("empty"))
        answer.setBody(QByteArray());
    else
        answer.setStatus(failure.toInt()).setBody("{}");
    m_service.setReply(m_check.host(), m_check.path(), answer);
    upGrade upgrade;
    QElapsedTimer clock;
    clock.start();
    // The manual check sends isAuto=false; a postponed re-check does too
    // without being manual: both show the box. The timer's check does not.
    QCOMPARE(run(upgrade, !isAuto, isAuto), shown);
    // Only a lower bound, as load can lengthen the wait but not shorten it. A stalled check that
    // ended sooner would not have waited for its time-out.
    if (failure == QLatin1String("stall"))
        QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
    // A failed check sends SignInPanel nothing, unlike an answer that cannot be parsed, which
    // nonJsonBody expects to send false.
    QVERIFY(loginValues().isEmpty());
    QVERIFY(!upgrade.isDialogShown());
}

void TestUpgradeReply::oneFailureBoxAtATime()
{
    FakeReply dropped;
    dropped.action = FakeReply::Drop;
    m_service.setReply(m_check.host(), m_check.path(), dropped);
    upGrade upgrade;
    int boxes = 0;
    bool secondHandled = false;
    // The second check runs inside this callback, while the first box is still open, and the box
    // is rejected only afterwards. The count goes up before that check starts, so a second box
    // would not start a third check but would make boxes 2 and fail the test.
    ModalDialogCloser closer([&](QDialog *dialog) {
        ++boxes;
        if (boxes == 1) {
            // A second failure while the first box is open shows nothing.
            QSignalSpy handled(upgrade.findChild<CHttpSession *>(), &CHttpSession::finished);
            upgrade.connectToServer(false);
            secondHandled = handled.wait(10000);
        }
        dialog->reject();
    });
    upgrade.setManualCheck(true);
    upgrade.setShowSearching(true);
    QSignalSpy handled(upgrade.findChild<CHttpSession *>(), &CHttpSession::finished);
    upgrade.connectToServer(false);
    QVERIFY(handled.wait(20000));
    // Both spies listen to the same session, so the outer wait alone does not prove that the
    // second check was handled.
    QVERIFY(secondHandled);
    QCOMPARE(boxes, 1);
    // Both checks reached the service (a dropped request may be sent twice).
    QVERIFY(m_service.requests(m_check.host(), m_check.path()).size() >= 2);
}

// The array and the number are well-formed JSON but not objects; the last body breaks off inside a
// string.
void TestUpgradeReply::nonJsonBody_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("text") << QByteArray("<html>busy</html>");
    QTest::newRow("root array") << QByteArray(R"([{"code":"0"}])");
    QTest::newRow("root number") << QByteArray("12");
    QTest::newRow("cut") << QByteArray(R"({"code":"0","versionNo":"5.4)");
}

// No such body brings a box or the new-version signal, not even for a manual check. The automatic
// check still tells SignInPanel false.
void TestUpgradeReply::nonJsonBody()
{
    QFETCH(QByteArray, body);
    m_service.setReply(m_check.host(), m_check.path(), FakeReply().setBody(body));
    QSignalSpy newVersion(MainSignalSender::instance(),
                          &MainSignalSender::signal_receiveNewVersion);
    upGrade automatic;
    QCOMPARE(run(automatic, false, true), QStringList());
    QCOMPARE(loginValues(), QStringList { "false" });
    upGrade manual;
    QCOMPARE(run(manual, true, false), QStringList());
    // The log is not cleared between the two checks, so the single entry is the automatic one's
    // and the manual check has added none.
    QCOMPARE(loginValues(), QStringList { "false" });
    QCOMPARE(newVersion.size(), 0);
}

// A versionSize that is missing or unusable leaves the earlier 777 in place, whereas the other
// values fall back to empty or 0.
void TestUpgradeReply::hostileValues_data()
{
    QTest::addColumn<QByteArray>("members"); // JSON members after "code"
    QTest::addColumn<QString>("versionNo");
    QTest::addColumn<int>("versionSize"); // 777 is the earlier reply's
    QTest::addColumn<qlonglong>("postponeTime");
    QTest::addColumn<int>("type");

    QTest::newRow("plain") << QByteArray(
        R"("versionNo":"5.45.0.0","versionSize":12345,"postponeTime":-1,"type":2)")
                           << "5.45.0.0" << 12345 << -1LL << 2;
    QTest::newRow("size as text") << QByteArray(R"("versionSize":"12345")") << "" << 777 << 0LL
                                  << 0;
    // One more than 2147483647, the largest 32-bit int, so the value is refused and not wrapped to
    // a negative one.
    QTest::newRow("size 2^31") << QByteArray(R"("versionSize":2147483648)") << "" << 777 << 0LL
                               << 0;
    QTest::newRow("size 1.5") << QByteArray(R"("versionSize":1.5)") << "" << 777 << 0LL << 0;
    QTest::newRow("size true") << QByteArray(R"("versionSize":true)") << "" << 777 << 0LL << 0;
    // A negative size is whole and in range, so it replaces the 777.
    QTest::newRow("size -1") << QByteArray(R"("versionSize":-1)") << "" << -1 << 0LL << 0;
    // The conversion goes one way only: the number 5 becomes the text "5", but the texts "600" and
    // "2" do not become numbers.
    QTest::newRow("numbers as text")
        << QByteArray(R"("versionNo":5,"postponeTime":"600","type":"2")") << "5" << 777 << 0LL << 0;
    // Here fractions are cut off, 1.9 to 1 and 2.7 to 2, while a versionSize of 1.5 is refused.
    QTest::newRow("whole parts") << QByteArray(R"("postponeTime":1.9,"type":2.7)") << "" << 777
                                 << 1LL << 2;
    QTest::newRow("booleans") << QByteArray(R"("versionNo":true,"postponeTime":true,"type":false)")
                              << "true" << 777 << 1LL << 0;
    // 1e300 does not fit 64 bits and 2147483648 does not fit an int; both give 0, not the nearest
    // limit.
    QTest::newRow("out of range") << QByteArray(R"("postponeTime":1e300,"type":2147483648)") << ""
                                  << 777 << 0LL << 0;
    QTest::newRow("objects and arrays")
        << QByteArray(R"("versionNo":{"a":1},"postponeTime":[1],"type":{},"changeLog":[1,2])") << ""
        << 777 << 0LL << 0;
    QTest::newRow("gray as text") << QByteArray(R"("versionNo":"5.45","grayRelease":"5.46")")
                                  << "5.45" << 777 << 0LL << 0;
    QTest::newRow("gray as array")
        << QByteArray(R"("grayRelease":[{"url":"https://g.test/"}])") << "" << 777 << 0LL << 0;
    // The length is given because the text would otherwise end at the NUL: four characters of
    // "5.45", the NUL and two of ".0" make 7.
    QTest::newRow("NUL in the version") << QByteArray(R"("versionNo":"5.45\u0000.0")")
                                        << QString::fromUtf8("5.45\0.0", 7) << 777 << 0LL << 0;
    // The version comes after 1,048,576 bytes of text, so it is found only if the whole body was
    // received and parsed.
    QTest::newRow("1 MB log") << QByteArray(R"("changeLog":")") + QByteArray(1 << 20, 'x')
            + QByteArray(R"(","versionNo":"5.45")")
                              << "5.45" << 777 << 0LL << 0;
}

// Two replies go to the same upGrade: the first stores 777 as the size, the second carries the
// row's values. That tells a size left alone from one reset to 0.
void TestUpgradeReply::hostileValues()
{
    QFETCH(QByteArray, members);
    QFETCH(QString, versionNo);
    QFETCH(int, versionSize);
    QFETCH(qlonglong, postponeTime);
    QFETCH(int, type);
    upGrade upgrade;
    m_service.setReply(m_check.host(), m_check.path(),
                       FakeReply().setJson(R"({"code":"999","versionSize":777})"));
    run(upgrade, false, true);
    QCOMPARE(upgrade.versionSize(), 777);
    // A marker: a grayRelease that is text or an array must leave the context as it was, and so
    // must its absence.
    m_bed.context.setGrayVersionNo(QStringLiteral("untouched"));
    m_service.setReply(m_check.host(), m_check.path(),
                       FakeReply().setJson(R"({"code":"999",)" + members + "}"));
    QCOMPARE(run(upgrade, false, true), QStringList());
    QCOMPARE(upgrade.versionNo(), versionNo);
    QCOMPARE(upgrade.versionSize(), versionSize);
    QCOMPARE(upgrade.postponeTime(), postponeTime);
    QCOMPARE(upgrade.releaseType(), type);
    QCOMPARE(m_bed.context.getGrayVersionNo(), QStringLiteral("untouched"));
    // One false from each of the two replies; odd values do not keep the second from being
    // reported.
    QCOMPARE(loginValues(), (QStringList { "false", "false" }));
}

void TestUpgradeReply::grayRelease()
{
    // The classdownUrl is empty, so the district address is expected as the download, in the same
    // order of choice as for a normal release. The size is sent as the text "9", which is not
    // converted and leaves 0.
    m_service.setReply(
        m_check.host(), m_check.path(),
        FakeReply().setJson(R"({"code":"999","grayRelease":{"versionNo":"5.46.0.0",)"
                            R"("imName":"gray.exe","url":"https://www.tovane.test/gray",)"
                            R"("districtUrl":"https://d.tovane.test/gray.exe","classdownUrl":"",)"
                            R"("changeLog":"gray notes","versionSize":"9"}})"));
    upGrade upgrade;
    run(upgrade, false, true);
    QCOMPARE(m_bed.context.getGrayVersionNo(), QStringLiteral("5.46.0.0"));
    QCOMPARE(m_bed.context.getGrayImName(), QStringLiteral("gray.exe"));
    QCOMPARE(m_bed.context.getGrayDownloadUrl(), QStringLiteral("https://d.tovane.test/gray.exe"));
    QCOMPARE(m_bed.context.getGrayUrl(), QStringLiteral("https://www.tovane.test/gray"));
    QCOMPARE(m_bed.context.getGrayChangeLog(), QStringLiteral("gray notes"));
    QCOMPARE(m_bed.context.getGrayVersionSize(), qint64(0));
}

TOVANE_TEST_MAIN_PREPARED(TestUpgradeReply, QApplication, TestSupport::TrayHost::start())
#include "tst_upgrade_reply.moc"
