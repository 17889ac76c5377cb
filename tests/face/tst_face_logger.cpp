// The face and login log poster: each kind's form at the service, byte for
// byte, and the logger's one-shot life.
#include "constants/endpointregistry.h"
#include "core/commonfun.h"
#include "core/timeoutscale.h"
#include "facecase.h"
#include "httptestkit.h"
#include "logger/facedetectlogger.h"
#include "logger/faceloginfo.h"
#include "testmain.h"
#include "timerwait.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSettings>

using namespace FaceCase;
using namespace HttpTestKit;

namespace {

// The styled JSON of flat members given in key order: "name" : value.
QByteArray styled(const QList<QPair<QByteArray, QByteArray>> &members)
{
    // Three spaces of indent, a space on both sides of the colon and a final newline. bodies()
    // compares the encoded text byte for byte, so each blank counts. The single member node with
    // value 3 gives the lines {, then "node" : 3 indented, then }.
    QByteArray text = "{\n";
    for (int i = 0; i < members.size(); ++i) {
        text += "   \"" + members.at(i).first + "\" : " + members.at(i).second;
        // The comma follows every member but the last.
        text += i + 1 < members.size() ? ",\n" : "\n";
    }
    return text + "}\n";
}

// Adds the quotation marks but escapes nothing, so it suits only text without quotes, backslashes
// or control characters.
QByteArray quoted(const QString &text)
{
    return '"' + text.toUtf8() + '"';
}

// The kinds go out under the form types 1, 3, 7 and 9, in this order.
enum Kind { Face, FaceTimeCost, Login, LoginTimeCost };

void submit(FaceDetectLogger *logger, Kind kind, const FaceLogInfo &info)
{
    switch (kind) {
    case Face:
        logger->submitFaceLog(info);
        break;
    case FaceTimeCost:
        logger->submitFaceTimeCostLog(info);
        break;
    case Login:
        logger->submitLoginLogToZNW(info);
        break;
    case LoginTimeCost:
        logger->submitLoginTimeCostLogToZNW(info);
        break;
    }
}

} // namespace

// Lets Kind be a test data column. The macro specialises a template of Qt and so has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Kind)

class TestFaceLogger : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void bodies_data();
    void bodies();
    void errorMessages_data();
    void errorMessages();
    void emptyLoginResultSendsNothing();
    void nonAsciiTextIsRawUtf8();
    void stallEndsTheLogger();
    void endlessAnswerIsCut();
    void firstEndDropsTheOther();
    void hostileValuesArriveIntact();

private:
    QUrl logUrl() const { return QUrl(getUrlMonitorWebLogSubmitLogAnonymous()); }
    // Only the requests to the log address, so other traffic at the fake service does not disturb
    // the counts.
    QList<FakeRequest> logRequests()
    {
        return m_environment.service().requests(logUrl().host(), logUrl().path());
    }
    // Submits one record and waits for the logger to go; the request the
    // service saw.
    FakeRequest submitAndWait(Kind kind, const FaceLogInfo &info)
    {
        // The logger deletes itself once its request has ended, and the QPointer turns null at
        // that moment. Nobody else deletes it here.
        QPointer<FaceDetectLogger> logger = new FaceDetectLogger;
        submit(logger, kind, info);
        // The lambda gives the check a void function to leave when it fails, as a plain return
        // would not fit one that returns a FakeRequest.
        [&] { WAIT_VERIFY(logger.isNull()); }();
        // With no request logged, value(0) gives a default-made one, so the caller's comparisons
        // fail instead of reading past the list.
        return logRequests().value(0);
    }
    // The JSON content of a logged form.
    static QJsonObject contentOf(const FakeRequest &request, int type)
    {
        // The form must start with the expected type. Otherwise the object returned is empty, and
        // so is each text the caller reads from it.
        const QByteArray prefix = "type=" + QByteArray::number(type) + "&content=";
        if (!request.body.startsWith(prefix))
            return QJsonObject();
        // Undoes the percent encoding once and then parses. A plus sign is left as it is, since
        // fromPercentEncoding does not turn it into a space.
        const QJsonDocument document = QJsonDocument::fromJson(
            QByteArray::fromPercentEncoding(request.body.mid(prefix.size())));
        return document.object();
    }

    // One environment serves all the tests of the class, which is why init() has to clear its
    // replies and its log.
    Environment m_environment;
};

void TestFaceLogger::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_environment.setEnvironmentType(2);
    QSettings settings(CommonFun::getNewIMInfoIniPath(), QSettings::IniFormat);
    // The group id that the login log is expected to send as its engineType.
    settings.setValue(QStringLiteral("serviceKeys/faceGroupId"), kGroupId);
    // Writes the value to the file at once, so that another QSettings object can read it.
    settings.sync();
}

// Runs before each test function and each data row, so the request counts start at 0. The reply
// set here is a plain success; tests that need another one replace it.
void TestFaceLogger::init()
{
    m_environment.service().clearReplies();
    m_environment.service().clearLog();
    m_environment.service().setReply(logUrl().host(), logUrl().path(),
                                     FakeReply::json(R"({"code":"0"})"));
}

// The expected bodies in full. Members stand in alphabetical order, texts in quotes and numbers
// bare, and the whole JSON is percent-encoded, so that a space becomes %20 and a newline %0A.
void TestFaceLogger::bodies_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QByteArray>("body");

    // Read from the machine that runs the test, so the expected login log fits any host.
    const QByteArray mac = quoted(CommonFun::getMacAddress());
    QTest::newRow("face log") << Face
                              << "type=1&content="
            + QUrl::toPercentEncoding(QString::fromUtf8(
                styled({ { "clientType", "\"PC\"" },
                         { "errorCode", "2" },
                         { "errorMsg", quoted(QStringLiteral("没有发现人脸")) },
                         { "itpName", "\"zor\"" },
                         { "node", "3" },
                         { "userId", "\"u1\"" } })));
    QTest::newRow("face time cost") << FaceTimeCost
                                    << "type=3&content="
            + QUrl::toPercentEncoding(QString::fromUtf8(styled({ { "clientType", "\"PC\"" },
                                                                 { "node", "3" },
                                                                 { "timeCost", "1500" },
                                                                 { "userId", "\"u1\"" } })));
    // The login log carries neither the node nor the time cost of the record.
    QTest::newRow("login log") << Login
                               << "type=7&content="
            + QUrl::toPercentEncoding(QString::fromUtf8(
                styled({ { "clientType", "\"PC\"" },
                         { "clientVersion", "\"5.44.3.0\"" },
                         { "engineType", quoted(kGroupId) },
                         { "itpName", "\"zor\"" },
                         { "mac", mac },
                         { "result", "\"ok\"" },
                         { "submitType", "4" },
                         { "userId", "\"u1\"" } })));
    QTest::newRow("login time cost") << LoginTimeCost
                                     << "type=9&content="
            + QUrl::toPercentEncoding(QString::fromUtf8(styled({ { "clientType", "\"PC\"" },
                                                                 { "itpName", "\"zor\"" },
                                                                 { "node", "3" },
                                                                 { "timeCost", "1500" },
                                                                 { "userId", "\"u1\"" } })));
}

// One record serves all four kinds, which shows the fields each of them picks: 3 is the node, 2
// the error code, 1500 the time cost and 4 the submit type.
void TestFaceLogger::bodies()
{
    QFETCH(Kind, kind);
    QFETCH(QByteArray, body);
    const FakeRequest request = submitAndWait(
        kind, FaceLogInfo(QStringLiteral("u1"), 3, 2, 1500, 4, QStringLiteral("ok")));
    QCOMPARE(logRequests().size(), 1);
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    // The header counts bytes, as does the size of the body.
    QCOMPARE(request.header("Content-Length").toInt(), request.body.size());
    QCOMPARE(request.body, body);
}

// Codes without a text of their own share the one for an unknown error. The rows -1 and 2147483647
// show that this holds at the far ends too.
void TestFaceLogger::errorMessages_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("0") << 0 << QStringLiteral("处理成功");
    QTest::newRow("2") << 2 << QStringLiteral("没有发现人脸");
    QTest::newRow("5") << 5 << QStringLiteral("未知错误");
    QTest::newRow("16") << 16 << QStringLiteral("未知错误");
    QTest::newRow("23") << 23 << QStringLiteral("从oss获取inputstream失败");
    QTest::newRow("24") << 24 << QStringLiteral("从oss获取inputstream失败");
    QTest::newRow("1000") << 1000 << QStringLiteral("请求接口超时");
    QTest::newRow("1005") << 1005 << QStringLiteral("抓脸失败");
    QTest::newRow("-1") << -1 << QStringLiteral("未知错误");
    QTest::newRow("2^31-1") << 2147483647 << QStringLiteral("未知错误");
}

void TestFaceLogger::errorMessages()
{
    QFETCH(int, code);
    QFETCH(QString, message);
    FaceLogInfo info;
    info.errorCode = code;
    // Pins the number of entries, so one added or lost by mistake shows up even if no row above
    // uses it.
    QCOMPARE(info.errorMessages.size(), 43);
    const QJsonObject content = contentOf(submitAndWait(Face, info), 1);
    QCOMPARE(content.value("errorMsg").toString(), message);
    // Whatever text was chosen, the code itself is sent unchanged.
    QCOMPARE(content.value("errorCode").toVariant().toLongLong(), qint64(code));
}

// A login log with an empty result is dropped before it is sent, and no time-out is started for it
// either.
void TestFaceLogger::emptyLoginResultSendsNothing()
{
    QElapsedTimer submitted;
    // Started before the submit, so the wait below is measured from before the moment a timer
    // could have begun.
    submitted.start();
    QPointer<FaceDetectLogger> logger = new FaceDetectLogger;
    logger->submitLoginLogToZNW(FaceLogInfo(QStringLiteral("u1"), 1, 0, 0, 1, QString()));
    // Past the scaled time-out: no timer ended it, nothing was sent.
    TestSupport::runPastTimer(submitted, TimeoutScale::scaled(FaceDetectLogger::kReplyTimeoutMs));
    QVERIFY(!logger.isNull());
    QVERIFY(logRequests().isEmpty());
    // With no request there is nothing whose end would make the logger delete itself, so the test
    // has to.
    delete logger;
}

void TestFaceLogger::nonAsciiTextIsRawUtf8()
{
    // Two characters of three UTF-8 bytes each, which makes the six encoded bytes looked for in
    // the last check.
    const QString name = QStringLiteral("张三");
    const FakeRequest request
        = submitAndWait(FaceTimeCost, FaceLogInfo(name, 1, 0, 7, 0, QString()));
    // Skips "type=3&content=", which is 15 bytes long.
    const QByteArray json = QByteArray::fromPercentEncoding(request.body.mid(15));
    QVERIFY(json.contains("\"userId\" : \"" + name.toUtf8() + "\""));
    QVERIFY(!json.contains("\\u"));
    QVERIFY(request.body.contains("%E5%BC%A0%E4%B8%89"));
}

// The service takes the request and does not answer, so the time-out alone can end the logger.
void TestFaceLogger::stallEndsTheLogger()
{
    m_environment.service().setReply(logUrl().host(), logUrl().path(), FakeReply::stall());
    QElapsedTimer clock;
    // Runs from before the logger exists, so the measured time cannot come out shorter than the
    // logger's own wait.
    clock.start();
    QPointer<FaceDetectLogger> logger = new FaceDetectLogger;
    logger->submitLoginTimeCostLogToZNW(FaceLogInfo(QStringLiteral("u1"), 1, 0, 7, 0, QString()));
    WAIT_VERIFY(logger.isNull());
    // Coarse timers may fire up to 5 % early.
    QVERIFY(clock.elapsed() >= TimeoutScale::scaled(FaceDetectLogger::kReplyTimeoutMs) * 9 / 10);
    // The request in flight went with the logger.
    WAIT_VERIFY(logRequests().value(0).clientAborted);
    // The network reply has to go as well, not just the logger that asked for it.
    WAIT_VERIFY(liveReplies() == 0);
}

// The answer is only logged: one without end is cut short, not read whole.
void TestFaceLogger::endlessAnswerIsCut()
{
    FakeReply endless = FakeReply().setRepeatedBody(QByteArray(64 * 1024, 'x'), 256 * 1024 * 1024);
    // A chunked answer has no Content-Length, so its size cannot be known from the headers: the
    // logger has to stop while the data is coming in.
    endless.chunked = true;
    m_environment.service().setReply(logUrl().host(), logUrl().path(), endless);
    QPointer<FaceDetectLogger> logger = new FaceDetectLogger;
    logger->submitLoginTimeCostLogToZNW(FaceLogInfo(QStringLiteral("u1"), 1, 0, 7, 0, QString()));
    WAIT_VERIFY(logger.isNull());
    WAIT_VERIFY(logRequests().value(0).clientAborted);
    // Counts what the service sent, including bytes still in socket buffers that the logger did
    // not read. The limit is therefore generous, yet far below the full body.
    QVERIFY2(logRequests().value(0).bodyBytesSent < 16 * 1024 * 1024,
             qPrintable(QString::number(logRequests().value(0).bodyBytesSent)));
    WAIT_VERIFY(liveReplies() == 0);
}

// Two records go through one logger, and the end of either request ends them both.
void TestFaceLogger::firstEndDropsTheOther()
{
    const QUrl url = logUrl();
    // The answer depends on the form type: the time cost log stalls, while the face log's reply is
    // held back until the gate is released.
    m_environment.service().setResponder(url.host(), url.path(), [](const FakeRequest &request) {
        return request.body.startsWith("type=3&") ? FakeReply::stall()
                                                  : FakeReply::json(R"({"code":"0"})").setGated();
    });
    QPointer<FaceDetectLogger> logger = new FaceDetectLogger;
    logger->submitFaceTimeCostLog(FaceLogInfo(QStringLiteral("u1"), 1, 0, 7, 0, QString()));
    logger->submitFaceLog(FaceLogInfo(QStringLiteral("u1"), 1, 2, 7, 0, QString()));
    // The face log is answered once the service holds both requests: an
    // answer coming sooner would drop the other before it was sent.
    WAIT_VERIFY(logRequests().size() == 2 && m_environment.service().gateHeld() == 1);
    m_environment.service().releaseGate();
    WAIT_VERIFY(logger.isNull());
    WAIT_VERIFY(liveReplies() == 0);
    // Still two, so the dropped request was not sent again.
    QCOMPARE(logRequests().size(), 2);
    // The face log's answer ended the logger; the stalled one was dropped.
    auto stalledDropped = [this] {
        for (const FakeRequest &request : logRequests()) {
            if (request.body.startsWith("type=3&"))
                return request.clientAborted;
        }
        return false;
    };
    WAIT_VERIFY(stalledDropped());
}

// Sends one awkward text in three fields and expects it back unchanged, so the JSON escapes and
// the percent encoding must both be undone exactly.
void TestFaceLogger::hostileValuesArriveIntact()
{
    // The & and = would split the form if left bare, the quotes and the backslash need JSON
    // escapes, and %41 must not come back as the letter A.
    QString hostile = QStringLiteral("&=%\"'\\ a+b %41 ");
    // A zero character in the middle: code that treated the text as a C string would stop here and
    // lose the rest.
    hostile += QChar(0);
    // Another 1048576 characters, so the body is over three mebibytes for the three fields.
    hostile += QString(1 << 20, QLatin1Char('x'));
    FaceLogInfo info(hostile, 1, 0, 0, 1, hostile);
    // The login log takes this field from the record. bodies() leaves it alone and gets the
    // machine's own address.
    info.mac = hostile;
    const QJsonObject content = contentOf(submitAndWait(Login, info), 7);
    QCOMPARE(content.value("userId").toString(), hostile);
    QCOMPARE(content.value("result").toString(), hostile);
    QCOMPARE(content.value("mac").toString(), hostile);
}

TOVANE_TEST_MAIN(TestFaceLogger, QCoreApplication)

#include "tst_face_logger.moc"
