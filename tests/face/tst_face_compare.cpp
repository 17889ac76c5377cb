// The compare request against the service stand-in: the sign, what each kind
// of reply gives, the time-out, a request that replaces a pending one, and
// what the monitor and the log receive.
#include "constants/endpointregistry.h"
#include "core/commonfun.h"
#include "core/timeoutscale.h"
#include "engine/tovanefacedetect.h"
#include "facecase.h"
#include "face/httpfacedetect.h"
#include "httptestkit.h"
#include "logprobe.h"
#include "monitor/cmonitorlogger.h"
#include "monitor/cmonitorloggeraccess.h"
#include "monitorwatch.h"
#include "scriptedfacelibrary.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSettings>

using namespace FaceCase;
using namespace HttpTestKit;


namespace {


// The same pixels on each call, so secretsStayOut can encode its own copy and search the log for
// that text.
QImage facePicture()
{
    QImage picture(40, 48, QImage::Format_RGB32);
    picture.fill(qRgb(200, 150, 120));
    return picture;
}

// The FaceDetect records waiting in the monitor's batch, each as its fields'
// names and decoded values in order.
QList<QList<QPair<QString, QString>>> faceRecords()
{
    QList<QList<QPair<QString, QString>>> records;
    for (const MonitorRecord &record :
         CMonitorLoggerAccess::instance()->logger()->customBatch().records) {
        if (record.kind != QLatin1String("FaceDetect"))
            continue;
        QList<QPair<QString, QString>> fields;
        for (const QString &entry : record.fields) {
            // An entry reads name:value with the value percent-encoded. The split relies on that:
            // a bare colon inside a value would cut it short. An entry without a colon gives an
            // empty value.
            const QStringList pieces = entry.split(QLatin1Char(':'));
            fields.append(
                { pieces.value(0), QUrl::fromPercentEncoding(pieces.value(1).toLatin1()) });
        }
        records.append(fields);
    }
    return records;
}

QStringList namesOf(const QList<QPair<QString, QString>> &fields)
{
    QStringList names;
    for (const auto &field : fields)
        names.append(field.first);
    return names;
}

// Gives the first field of that name, so in a record carrying two requests it finds the earlier
// one. The marker for an absent field differs from an empty value, and replies_data uses the same
// marker for fields a record must not have.
QString valueOf(const QList<QPair<QString, QString>> &fields, const QString &name)
{
    for (const auto &field : fields) {
        if (field.first == name)
            return field.second;
    }
    return QStringLiteral("<absent>");
}

} // namespace

class TestFaceCompare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sign_data();
    void sign();
    void freshNonces();
    void replies_data();
    void replies();
    void timeOutAbortsAndAnswersOnce();
    void requestReplacingAPendingOne();
    void secondHandledReply();
    void secretsStayOut();

private:
    QUrl compareUrl() const { return QUrl(getUrlFrpmRecognitionCompareingroup()); }
    // Requests are looked up, and replies scripted, by host and path alone, both taken from the
    // same address function, so the two cannot drift apart.
    QList<FakeRequest> compareRequests()
    {
        return m_environment.service().requests(compareUrl().host(), compareUrl().path());
    }
    void script(const FakeReply &reply)
    {
        m_environment.service().setReply(compareUrl().host(), compareUrl().path(), reply);
    }
    // The library underneath answers with the script's defaults. Its script is not kept, because
    // these tests look at the request and not at the library's calls.
    std::unique_ptr<TovaneFaceDetect> newEngine()
    {
        return std::make_unique<TovaneFaceDetect>(
            std::make_unique<ScriptedFaceLibrary>(std::make_shared<ScriptedFaceLibrary::Script>()));
    }

    // Has to stay above m_monitor, whose initialiser takes the service from it: members are built
    // in the order of declaration and destroyed in reverse.
    Environment m_environment;
    MonitorWatch m_monitor { m_environment.service() };
    LogProbe m_log;
};

void TestFaceCompare::initTestCase()
{
    qRegisterMetaType<FakeReply>();
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    // Logger and probe get the same path, as the probe looks for the lines the logger writes
    // there.
    const QString logPath
        = TestSupport::makeCaseDir(QStringLiteral("IMLog")) + QStringLiteral("/Debug.log");
    startLog(m_environment.context(), logPath);
    m_log.setPath(logPath);
    m_environment.setEnvironmentType(2);
    QSettings settings(CommonFun::getNewIMInfoIniPath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("serviceKeys/faceAppId"), kAppId);
    settings.setValue(QStringLiteral("serviceKeys/faceAppSecret"), kKey);
    settings.setValue(QStringLiteral("serviceKeys/faceGroupId"), kGroupId);
    // Writes the values to the file now instead of at some later turn of the event loop, so that a
    // reader opening the file finds them.
    settings.sync();
}

void TestFaceCompare::init()
{
    // The order matters. Scripted replies go first, so an upload of leftover records does not meet
    // the previous test's script. The request log is emptied after that upload is started, and the
    // last check lets the tests compare record counts as absolute numbers.
    m_environment.service().clearReplies();
    CMonitorLogger *logger = CMonitorLoggerAccess::instance()->logger();
    if (!logger->customBatch().records.isEmpty())
        logger->uploadCustomLogs(true);
    m_monitor.reset();
    m_environment.service().clearLog();
    QVERIFY(faceRecords().isEmpty());
}

void TestFaceCompare::cleanup()
{
    // A test that failed half-way may have left gated replies held, so they are let go before
    // waiting for the monitor to come to rest.
    m_environment.service().releaseGate();
    WAIT_VERIFY(m_monitor.idle());
}

// The three texts are sorted as text by their values, not by their roles, and each row gives
// another order. In the first, 1700000000 comes before the id starting with 5 and the nonce
// starting with c. In the second, the nonce starting with 0 moves to the front. In the third, 01
// sorts before 0a, so the id leads and the time comes last. The key is not among the sorted texts;
// it keys the HMAC.
void TestFaceCompare::sign_data()
{
    QTest::addColumn<QString>("appId");
    QTest::addColumn<qint64>("timestamp");
    QTest::addColumn<QString>("nonce");
    QTest::addColumn<QString>("sign");

    // Worked out with: printf '%s' <sorted texts joined> | openssl dgst -sha256 -hmac <key>
    QTest::newRow("timestamp, id, nonce")
        << kAppId << qint64(1700000000) << "c3d5e7f90a1b2c3d4e5f60718293a4b5"
        << "bae9d054e67cdb43bd617e119e3e3954167c9c7c073e257b08916ceb341830e2";
    QTest::newRow("nonce before the timestamp")
        << kAppId << qint64(1700000000) << "0a1b2c3d4e5f60718293a4b5c6d7e8f9"
        << "f499b95dae3c51246a5aa708ad74cffad3af57897c716cf05d40e7f0fccb9032";
    QTest::newRow("id, nonce, timestamp")
        << "0123456789abcdef0123456789abcdef" << qint64(1700000000)
        << "0a1b2c3d4e5f60718293a4b5c6d7e8f9"
        << "bb6a28ce8ea1cfb2a7e2ecc3cdd8c4be8677cecde65d52c9adcaa6abdc91d2df";
}

void TestFaceCompare::sign()
{
    QFETCH(QString, appId);
    QFETCH(qint64, timestamp);
    QFETCH(QString, nonce);
    QFETCH(QString, sign);

    auto engine = newEngine();
    // Fixed sources for time and nonce make the sign repeatable, so it can be compared with a
    // value worked out outside the program.
    engine->setSignClock([timestamp] { return timestamp; });
    engine->setNonceSource([nonce] { return nonce; });
    qint64 signedTime = 0;
    QString signedNonce;
    QCOMPARE(engine->makeSign(appId, kKey, signedTime, signedNonce), sign);
    // The two output arguments must report exactly what went into the sign, otherwise a receiver
    // working it out again from them would get another one.
    QCOMPARE(signedTime, timestamp);
    QCOMPARE(signedNonce, nonce);
}

// Runs with the engine's own clock and nonce source, which sign() replaces.
void TestFaceCompare::freshNonces()
{
    auto engine = newEngine();
    const QRegularExpression form(QStringLiteral("^[0-9a-f]{32}$"));
    QSet<QString> seen;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < 100; ++i) {
        qint64 timestamp = 0;
        QString nonce;
        const QString sign = engine->makeSign(kAppId, kKey, timestamp, nonce);
        QVERIFY2(form.match(nonce).hasMatch(), qPrintable(nonce));
        QVERIFY(!seen.contains(nonce));
        seen.insert(nonce);
        // The start time is read once before the loop, so the minute of tolerance also covers a
        // slow run of all 100 rounds.
        QVERIFY(qAbs(timestamp - now) < 60);
        // Working the sign out again from the returned time and nonce shows that they belong to
        // it, and that the engine and the plain function agree.
        QCOMPARE(sign, HttpFaceDetect::makeSign(kAppId, kKey, timestamp, nonce));
    }
}

// Success means that the reply could be read, not that the face matched: the "no match" row
// succeeds with code 4003. In the failing rows the code is 1000, the texts are empty, the
// confidence is 0 and the record lacks the status and the confidence. That holds even where the
// body has a readable message.
void TestFaceCompare::replies_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<bool>("success");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("requestId");
    QTest::addColumn<float>("confidence");
    QTest::addColumn<QString>("resCode");
    QTest::addColumn<QString>("statusCode"); // "<absent>" when the record has none
    QTest::addColumn<QString>("recordedConfidence");

    const QString absent = QStringLiteral("<absent>");
    // An empty object is a valid reply: fields left out count as 0 or as empty text.
    QTest::newRow("200 {}") << FakeReply::json("{}") << true << 0 << ""
                            << "" << 0.0f << "success"
                            << "0"
                            << "0";
    // The signal carries the confidence with its fraction, while the record holds a whole number
    // with the fraction cut off, not rounded: 0.93 is recorded as 0.
    QTest::newRow("a match") << FakeReply::json(R"({"status":0,"msg":"match","requestId":"req-7",)"
                                                R"("data":{"confidence":0.93}})")
                             << true << 0 << "match"
                             << "req-7" << 0.93f << "success"
                             << "0"
                             << "0";
    QTest::newRow("0.87") << FakeReply::json(R"({"status":0,"data":{"confidence":0.87}})") << true
                          << 0 << ""
                          << "" << 0.87f << "success"
                          << "0"
                          << "0";
    QTest::newRow("a whole confidence")
        << FakeReply::json(R"({"status":0,"data":{"confidence":1}})") << true << 0 << ""
        << "" << 1.0f << "success"
        << "0"
        << "1";
    QTest::newRow("no match") << FakeReply::json(R"({"status":4003,"msg":"not in group",)"
                                                 R"("requestId":"req-8"})")
                              << true << 4003 << "not in group"
                              << "req-8" << 0.0f << "success"
                              << "4003"
                              << "0";
    // The body alone would pass; the HTTP status makes it fail.
    QTest::newRow("500") << FakeReply::json(R"({"status":0})").setStatus(500) << false << 1000 << ""
                         << "" << 0.0f << "false" << absent << absent;
    QTest::newRow("HTML") << FakeReply().setBody("<html><body>gateway</body></html>") << false
                          << 1000 << ""
                          << "" << 0.0f << "false" << absent << absent;
    QTest::newRow("array root") << FakeReply::json(R"([{"status":0}])") << false << 1000 << ""
                                << "" << 0.0f << "false" << absent << absent;
    // This row and the next three show that types are strict: a number written as text, an array
    // in place of an object or a number in place of text fails the whole reply, although the other
    // fields are fine.
    QTest::newRow("status as text")
        << FakeReply::json(R"({"status":"0","msg":"match"})") << false << 1000 << ""
        << "" << 0.0f << "false" << absent << absent;
    QTest::newRow("confidence as text")
        << FakeReply::json(R"({"status":0,"data":{"confidence":"0.9"}})") << false << 1000 << ""
        << "" << 0.0f << "false" << absent << absent;
    QTest::newRow("data an array")
        << FakeReply::json(R"({"status":0,"data":[0.9]})") << false << 1000 << ""
        << "" << 0.0f << "false" << absent << absent;
    QTest::newRow("msg a number") << FakeReply::json(R"({"status":0,"msg":5})") << false << 1000
                                  << ""
                                  << "" << 0.0f << "false" << absent << absent;
    // Beyond what the record's whole number holds, or not finite.
    const QList<QByteArray> outOfRange { "1e300", "-1e300", "9.3e18", "-9.3e18", "1e400" };
    // A signed 64-bit number ends near 9.22e18, so 9.3e18 is just outside on either side, and the
    // row after the loop, with 9.2e18, is just inside. 1e400 is beyond a double as well, whose
    // range ends near 1.8e308.
    for (const QByteArray &value : outOfRange)
        QTest::newRow(("confidence " + value).constData())
            << FakeReply::json(R"({"status":0,"data":{"confidence":)" + value + "}}") << false
            << 1000 << ""
            << "" << 0.0f << "false" << absent << absent;
    // A float cannot hold this number exactly, so the digits expected in the record also show that
    // it is filled from the parsed double, not from the float the signal carries.
    QTest::newRow("confidence 9.2e18")
        << FakeReply::json(R"({"status":0,"data":{"confidence":9.2e18}})") << true << 0 << ""
        << "" << 9.2e18f << "success"
        << "0"
        << "9200000000000000000";
    QTest::newRow("dropped connection") << FakeReply::drop() << false << 1000 << ""
                                        << "" << 0.0f << "false" << absent << absent;
    // A match padded past the bound of a service answer is not read at all.
    QTest::newRow("a match padded to 40 MiB")
        << FakeReply::json(R"({"status":0,"msg":"match"})" + QByteArray(40 * 1024 * 1024, ' '))
        << false << 1000 << ""
        << "" << 0.0f << "false" << absent << absent;
    const QString longMessage(1024 * 1024, QLatin1Char('m'));
    // The counterpart of the padded match: a long answer within the bound is read in full, and its
    // message arrives uncut.
    QTest::newRow("1 MB msg") << FakeReply::json(R"({"status":0,"msg":")" + longMessage.toLatin1()
                                                 + R"("})")
                              << true << 0 << longMessage << "" << 0.0f << "success"
                              << "0"
                              << "0";
}

void TestFaceCompare::replies()
{
    QFETCH(FakeReply, reply);
    QFETCH(bool, success);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, requestId);
    QFETCH(float, confidence);
    QFETCH(QString, resCode);
    QFETCH(QString, statusCode);
    QFETCH(QString, recordedConfidence);

    script(reply);
    auto engine = newEngine();
    QVERIFY(engine->TovaneFaceDetect_initModels());
    // The spy is attached before the request is sent, so no result can slip by. Its arguments are,
    // in order: success, code, message, request id, confidence and minimum confidence.
    QSignalSpy results(engine.get(), &TovaneFaceDetect::sign_TovaneFaceDetect_compareingroupFinish);
    engine->TovaneFaceDetect_compareingroup(kAppId, kKey, QStringLiteral("KE0042"), facePicture(),
                                            kGroupId);
    QVERIFY(results.wait(30000));
    QCOMPARE(results.size(), 1);
    const QList<QVariant> result = results.first();
    QCOMPARE(result.at(0).toBool(), success);
    QCOMPARE(result.at(1).toInt(), code);
    QCOMPARE(result.at(2).toString(), message);
    QCOMPARE(result.at(3).toString(), requestId);
    QCOMPARE(result.at(4).toFloat(), confidence);
    // The minimum confidence: the default threshold.
    QCOMPARE(result.at(5).toFloat(), 0.5f);

    const auto records = faceRecords();
    QCOMPARE(records.size(), 1);
    const auto &fields = records.first();
    QStringList names { "KE", "FaceDetectAppId", "FaceDetectAppKey", "FaceDetectGroupId" };
    // The order of the fields is checked too: the two that need a readable reply stand between the
    // request's fields and ResCode, which closes the record either way.
    if (success)
        names << "StatusCode"
              << "FaceDetectConfidence";
    names << "ResCode";
    QCOMPARE(namesOf(fields), names);
    QCOMPARE(valueOf(fields, "KE"), QStringLiteral("KE0042"));
    QCOMPARE(valueOf(fields, "FaceDetectAppId"), kAppId);
    // The record names the key's field but carries a mask in place of the key.
    QCOMPARE(valueOf(fields, "FaceDetectAppKey"), QStringLiteral("***"));
    QCOMPARE(valueOf(fields, "FaceDetectGroupId"), kGroupId);
    // For a failed reply this compares the marker from valueOf() with the same marker in the data
    // row, which proves the field absent and not merely empty.
    QCOMPARE(valueOf(fields, "StatusCode"), statusCode);
    QCOMPARE(valueOf(fields, "FaceDetectConfidence"), recordedConfidence);
    QCOMPARE(valueOf(fields, "ResCode"), resCode);
    const MonitorRecord &record
        = CMonitorLoggerAccess::instance()->logger()->customBatch().records.last();
    QCOMPARE(record.category, QStringLiteral("biz"));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d{17}$")).match(record.id).hasMatch());
    // Looks for replies still owned by the engine. It polls because a deferred deletion needs the
    // event loop to run, and a reply left behind would pile up with each request.
    QTRY_COMPARE(engine->findChildren<QNetworkReply *>().size(), 0);
}

void TestFaceCompare::timeOutAbortsAndAnswersOnce()
{
    script(FakeReply::stall());
    auto engine = newEngine();
    QSignalSpy results(engine.get(), &TovaneFaceDetect::sign_TovaneFaceDetect_compareingroupFinish);
    QElapsedTimer clock;
    clock.start();
    engine->TovaneFaceDetect_compareingroup(kAppId, kKey, QStringLiteral("KE1"), facePicture(),
                                            kGroupId);
    QVERIFY(results.wait(30000));
    // A coarse timer may end up to 5 % early.
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed >= TimeoutScale::scaled(TovaneFaceDetect::kCompareTimeoutMs) * 9 / 10,
             qPrintable(QString::number(elapsed)));
    QCOMPARE(results.first().at(0).toBool(), false);
    QCOMPARE(results.first().at(1).toInt(), 1000);
    // The stand-in sees the request go away; nothing more comes of it.
    QTRY_VERIFY_WITH_TIMEOUT(
        !compareRequests().isEmpty() && compareRequests().first().clientAborted, 30000);
    QTRY_COMPARE(engine->findChildren<QNetworkReply *>().size(), 0);
    // Aborting a network reply makes it finish as well; that second ending must not give a second
    // result.
    QCOMPARE(results.size(), 1);
    // No record yet: the request's fields wait for the next handled reply,
    // which carries both requests' fields.
    QVERIFY(faceRecords().isEmpty());
    // The same engine is used again because the unsent fields wait inside it; a new one would know
    // nothing of KE1.
    script(FakeReply::json(R"({"status":0})"));
    engine->TovaneFaceDetect_compareingroup(kAppId, kKey, QStringLiteral("KE2"), facePicture(),
                                            kGroupId);
    QVERIFY(results.wait(30000));
    QCOMPARE(results.size(), 2);
    QCOMPARE(results.last().at(0).toBool(), true);
    const auto records = faceRecords();
    QCOMPARE(records.size(), 1);
    // Both requests end up in a single record, the timed-out one first, hence two KE fields with
    // KE1 leading.
    QCOMPARE(namesOf(records.first()).count("KE"), 2);
    QCOMPARE(records.first().first().second, QStringLiteral("KE1"));
}

void TestFaceCompare::requestReplacingAPendingOne()
{
    script(FakeReply::json(R"({"status":0,"msg":"answered"})").setGated());
    auto engine = newEngine();
    QSignalSpy results(engine.get(), &TovaneFaceDetect::sign_TovaneFaceDetect_compareingroupFinish);
    m_log.mark();
    engine->TovaneFaceDetect_compareingroup(kAppId, kKey, QStringLiteral("KE1"), facePicture(),
                                            kGroupId);
    // The second request is sent only once the first is held, so their order at the gate is known
    // and releasing one lets the older go.
    QTRY_COMPARE_WITH_TIMEOUT(m_environment.service().gateHeld(), 1, 30000);
    engine->TovaneFaceDetect_compareingroup(kAppId, kKey, QStringLiteral("KE2"), facePicture(),
                                            kGroupId);
    QTRY_COMPARE_WITH_TIMEOUT(m_environment.service().gateHeld(), 2, 30000);
    QCOMPARE(m_environment.service().releaseGate(1), 1);
    // The first reply is foreign now: logged, no result.
    QTRY_COMPARE_WITH_TIMEOUT(
        m_log.count(QStringLiteral("slot_TovaneFaceDetect_compareingroup has different query")), 1,
        30000);
    // Checked after the log line has appeared, as that proves the first reply was handled; without
    // that wait, no result could simply mean that nothing had arrived yet.
    QCOMPARE(results.size(), 0);
    m_environment.service().releaseGate();
    QVERIFY(results.wait(30000));
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first().at(0).toBool(), true);
    // Still one line: the second reply is the engine's current request and must not be taken for a
    // foreign one.
    QCOMPARE(m_log.count(QStringLiteral("has different query")), 1);
    QTRY_COMPARE(engine->findChildren<QNetworkReply *>().size(), 0);
}

// One engine, two requests one after the other: each handled reply hands
// over a record of its own request only, and each gives one result.
void TestFaceCompare::secondHandledReply()
{
    // One engine for both requests, so anything left over from the first would show in the
    // second's result or record.
    auto engine = newEngine();
    QSignalSpy results(engine.get(), &TovaneFaceDetect::sign_TovaneFaceDetect_compareingroupFinish);
    script(FakeReply::json(R"({"status":0,"msg":"first","data":{"confidence":3.5}})"));
    engine->TovaneFaceDetect_compareingroup(kAppId, kKey, QStringLiteral("KE1"), facePicture(),
                                            kGroupId);
    QVERIFY(results.wait(30000));
    // The body is readable, yet status 500 decides: the result has code 1000, not 4003, and the
    // message is not used.
    script(FakeReply::json(R"({"status":4003,"msg":"second"})").setStatus(500));
    engine->TovaneFaceDetect_compareingroup(kAppId, kKey, QStringLiteral("KE2"), facePicture(),
                                            kGroupId);
    QVERIFY(results.wait(30000));
    QTRY_COMPARE(engine->findChildren<QNetworkReply *>().size(), 0);
    QCOMPARE(results.size(), 2);
    QCOMPARE(results.at(0).at(0).toBool(), true);
    QCOMPARE(results.at(0).at(2).toString(), QStringLiteral("first"));
    QCOMPARE(results.at(1).at(0).toBool(), false);
    QCOMPARE(results.at(1).at(1).toInt(), 1000);

    const auto records = faceRecords();
    QCOMPARE(records.size(), 2);
    QCOMPARE(namesOf(records.at(0)),
             QStringList({ "KE", "FaceDetectAppId", "FaceDetectAppKey", "FaceDetectGroupId",
                           "StatusCode", "FaceDetectConfidence", "ResCode" }));
    QCOMPARE(valueOf(records.at(0), "KE"), QStringLiteral("KE1"));
    // The fraction of 3.5 is cut off for the record.
    QCOMPARE(valueOf(records.at(0), "FaceDetectConfidence"), QStringLiteral("3"));
    // No status or confidence here, which also shows that the first reply's values were not
    // carried over.
    QCOMPARE(namesOf(records.at(1)),
             QStringList(
                 { "KE", "FaceDetectAppId", "FaceDetectAppKey", "FaceDetectGroupId", "ResCode" }));
    QCOMPARE(valueOf(records.at(1), "KE"), QStringLiteral("KE2"));
    QCOMPARE(valueOf(records.at(1), "ResCode"), QStringLiteral("false"));
}

void TestFaceCompare::secretsStayOut()
{
    script(FakeReply::json(R"({"status":0,"msg":"match","data":{"confidence":0.93}})"));
    auto engine = newEngine();
    // Time and nonce are those of the first row in sign_data, so the sign expected below is
    // already known and can be searched for.
    engine->setSignClock([] { return qint64(1700000000); });
    engine->setNonceSource([] { return QStringLiteral("c3d5e7f90a1b2c3d4e5f60718293a4b5"); });
    const QString sign
        = QStringLiteral("bae9d054e67cdb43bd617e119e3e3954167c9c7c073e257b08916ceb341830e2");
    const QString picture = TovaneFaceDetect::imageToBase64Jpeg(facePicture());
    QSignalSpy results(engine.get(), &TovaneFaceDetect::sign_TovaneFaceDetect_compareingroupFinish);
    // Set just before the request, so the searches below see the lines from here on and not those
    // of earlier tests.
    m_log.mark();
    engine->TovaneFaceDetect_compareingroup(kAppId, kKey, QStringLiteral("KE7"), facePicture(),
                                            kGroupId);
    QVERIFY(results.wait(30000));
    QCOMPARE(results.first().at(0).toBool(), true);

    // The service got the sign, not the key.
    const FakeRequest request = compareRequests().value(0);
    // If no request was logged, value(0) gives an empty one and this check fails instead of
    // reading past the list.
    QVERIFY(request.body.contains(sign.toLatin1()));
    QVERIFY(!request.body.contains(kKey.toLatin1()));
    // The log has the request's start and end, and none of the three.
    const QString logged = m_log.sinceMark();
    // The lines that must be there are checked first; otherwise an empty log would pass all the
    // checks for absence. The application id may appear, the key may not.
    QVERIFY(logged.contains(QLatin1String("Entry TovaneFaceDetect::TovaneFaceDetect_compareingroup "
                                          "ctfno: KE7 appId:")
                            + kAppId));
    QVERIFY(logged.contains(QLatin1String("strResult: ")));
    QVERIFY(!logged.contains(kKey));
    QVERIFY(!logged.contains(sign));
    // The first 40 characters are enough, so a log line that holds just the beginning of the
    // picture is caught too.
    QVERIFY(!logged.contains(picture.left(40)));
    // Goes through the whole batch and whole lines, not just the FaceDetect records, so the key
    // cannot hide in another kind of record or in another field.
    for (const MonitorRecord &record :
         CMonitorLoggerAccess::instance()->logger()->customBatch().records)
        QVERIFY(!record.toLine().contains(kKey));
}

TOVANE_TEST_MAIN(TestFaceCompare, QGuiApplication)
#include "tst_face_compare.moc"
