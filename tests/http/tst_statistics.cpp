// Click statistics with real record files against the service stand-in: when
// batches go out, what they carry, what stays in the file, and the uploader's
// single result.
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/cpassportloginserver.h"
#include "allocationcounter.h"
#include "core/httpreplyreader.h"
#include "core/timeoutscale.h"
#include "gzipbody.h"
#include "httptestkit.h"
#include "monitor/cmonitorlogger.h"
#include "monitor/servicenetwork.h"
#include "records/account/loginuserinfo.h"
#include "statistics/httpstatisticslog.h"
#include "statistics/statisticslog.h"

#include "testmain.h"

// Generous waits: under a full parallel run with the sanitizers, a TLS tunnel
// through the stand-in can take seconds. They end as soon as the condition holds.

#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>

using namespace HttpTestKit;

namespace {

const QByteArray kAccepted = "{\"code\":\"0\",\"msg\":\"ok\"}";

// The host is worked out anew at each call instead of being stored, because tests switch the
// environment type and the address may change with it. A reply scripted before such a switch may
// then belong to another address.
QString clickHost()
{
    return QUrl(getUrlMonitorWebLogClickLog()).host();
}

QString clickPath()
{
    return QUrl(getUrlMonitorWebLogClickLog()).path();
}

// Reads the file from disk, so it shows what was really saved, in file order. A missing or
// unparsable file gives an empty list, the same as a file without records.
QStringList fileIds()
{
    QStringList ids;
    QFile file(StatisticsLog::failLogFilePath());
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file))
        return ids;
    for (QDomElement e = document.documentElement().firstChildElement("StatisticsLog"); !e.isNull();
         e = e.nextSiblingElement("StatisticsLog"))
        ids.append(e.attribute("id"));
    return ids;
}

// Replaces the record file with numbered records, oldest first. A QVERIFY that fails in here
// leaves this helper only: the case is marked as failed, but the calling test goes on.
void writeRecords(int count, const QString &prefix = QStringLiteral("r"))
{
    QDomDocument document;
    QDomElement root = document.createElement("StatisticsLogs");
    document.appendChild(root);
    for (int i = 0; i < count; ++i) {
        QDomElement e = document.createElement("StatisticsLog");
        // Five digits with leading zeros, so that the order of the text is also the order of the
        // numbers: record 99 is "r00099" and record 1000 is "r01000".
        e.setAttribute("id", prefix + QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0')));
        e.setAttribute("time", "1700000000000");
        e.setAttribute("content", "1_0_1");
        root.appendChild(e);
    }
    QFile file(StatisticsLog::failLogFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(document.toByteArray(4));
}

// The records a posted body carries, parsed back.
QList<QVariantMap> postedRecords(const QByteArray &body)
{
    // The JSON follows this prefix as it is, without percent encoding, so it can be parsed
    // straight from the rest of the body. A body with another beginning gives no records, which
    // then fails the size check of the caller.
    const QByteArray prefix = "deviceType=WINDOWS&content=";
    if (!body.startsWith(prefix))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(body.mid(prefix.size()));
    QList<QVariantMap> records;
    for (const QVariant &value : document.array().toVariantList())
        records.append(value.toMap());
    return records;
}

// The batch is keyed by record id, so the order of the list does not carry over. exactBody()
// passes b2, a1, c3 and expects them as a1, b2, c3.
StatisticsLogBatch batchOf(const QList<StatisticsLogInfo> &records)
{
    StatisticsLogBatch batch;
    for (const StatisticsLogInfo &info : records)
        batch.insert(info.id, info);
    return batch;
}

} // namespace

class TestStatistics : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void recordFilePath();
    void timerSendsWaitingClicks();
    void hundredthClickSendsAll();
    void storedRecordsGoInBatches();
    void saveTrimsOldestThousand_data();
    void saveTrimsOldestThousand();
    void unreadableFile();
    void successRemovesExactlyItsIds();
    void appExit();
    void duplicateIdsSentOnce();

    void exactBody();
    void cookieHeader_data();
    void cookieHeader();
    void redirects_data();
    void redirects();
    void redirectsElsewhere_data();
    void redirectsElsewhere();
    void replyVerdict_data();
    void replyVerdict();
    void stalledReply_data();
    void stalledReply();

    void logHoldsNoCookieValue();

private:
    QList<FakeRequest> clickRequests()
    {
        return m_env.service().requests(clickHost(), clickPath());
    }

    Environment m_env;
    // The context gets a pointer to this object, so a test changes the logged-in user just by
    // assigning the user id, and the record file path follows at the next call.
    LoginUserInfo m_user;
    CMonitorLogger m_monitor;
    // Made by init() and deleted by cleanup(), so each case starts with no waiting clicks in
    // memory.
    StatisticsLog *m_log = nullptr;
    QString m_logPath;
};

void TestStatistics::initTestCase()
{
    QString error;
    QVERIFY2(m_env.start(&error), qPrintable(error));
    // The uploads report to this monitor, kept quiet here.
    m_monitor.setEnabled(false);
    m_env.context()->setMonitorLogger(&m_monitor);
    m_user.userId = QStringLiteral("alice");
    m_env.context()->setLoginUserInfo(&m_user);
    // The process id in the name keeps parallel runs of this program from writing to the same log.
    m_logPath = QDir::temp().filePath(
        QStringLiteral("tst_statistics_%1.log").arg(QCoreApplication::applicationPid()));
    startLog(m_env.context(), m_logPath);

    // The stand-in makes the host's certificate at its first tunnel, which can
    // take seconds under a loaded sanitizer run: do it before any time-out runs.
    QScopedPointer<QNetworkAccessManager> manager(ServiceNetwork::newManager(nullptr));
    QScopedPointer<QNetworkReply> reply(
        manager->get(QNetworkRequest(QUrl(getUrlMonitorWebLogClickLog()))));
    // It matters only that the request has ended. Its outcome is not checked, since no reply has
    // been scripted by this case.
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 120000);
}

// The environment type and the user come first, because the click address and the record file path
// are worked out from them. The old record file has to go before the new StatisticsLog is made, so
// that it cannot pick up records of the case before.
void TestStatistics::init()
{
    m_env.setEnvironmentType(0);
    m_user.userId = QStringLiteral("alice");
    m_env.service().clearReplies();
    m_env.service().clearLog();
    m_env.service().setReply(clickHost(), clickPath(), FakeReply::json(kAccepted));
    m_env.holder()->clear();
    QFile::remove(StatisticsLog::failLogFilePath());
    m_log = new StatisticsLog;
}

// Waits for a running upload before deleting the object, so that its request and its changes to
// the record file do not reach into the next case.
void TestStatistics::cleanup()
{
    WAIT_VERIFY(!m_log->isUploading());
    delete m_log;
    m_log = nullptr;
}

void TestStatistics::recordFilePath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QCOMPARE(StatisticsLog::failLogFilePath(),
             base + QStringLiteral("/FailStatisticsLog/alice/failStatisticsLog.xml"));
    m_env.setEnvironmentType(3);
    QCOMPARE(StatisticsLog::failLogFilePath(),
             base + QStringLiteral("/FailStatisticsLogPreXG/alice/failStatisticsLog.xml"));
    // The folder is expected to exist although the test has asked for nothing but the path.
    // writeRecords() relies on this too, as it opens the file without making a folder.
    QVERIFY(QFileInfo(base + QStringLiteral("/FailStatisticsLogPreXG/alice")).isDir());

    // Before login the file lies in the environment folder itself.
    m_env.setEnvironmentType(1);
    m_user.userId.clear();
    QCOMPARE(StatisticsLog::failLogFilePath(),
             base + QStringLiteral("/FailStatisticsLogSit/failStatisticsLog.xml"));
    // One click is far below a full batch, so this shows that a click is written to the file when
    // it is submitted and not when it is sent.
    m_log->submitLog(QStringLiteral("1_0_1"));
    QCOMPARE(fileIds().size(), 1);

    // A user id is one folder name, never a way out of the folder.
    m_user.userId = QStringLiteral("../../evil");
    const QString path = StatisticsLog::failLogFilePath();
    QVERIFY(path.startsWith(base + QStringLiteral("/FailStatisticsLogSit/")));
    // cleanPath() would resolve any ".." that stood as a folder of its own. An unchanged path
    // shows that none is left: the slashes of the user id became underscores, which makes it one
    // name.
    QCOMPARE(QDir::cleanPath(path), path);
    QCOMPARE(QFileInfo(path).dir().dirName(), QStringLiteral(".._.._evil"));
}

void TestStatistics::timerSendsWaitingClicks()
{
    // One click short of the 100 that start an upload by themselves. The clicks are in the file
    // and the timer runs, but nothing is sent yet.
    for (int i = 0; i < 99; ++i)
        m_log->submitLog(QStringLiteral("2_1_1"));
    QCOMPARE(fileIds().size(), 99);
    QVERIFY(m_log->isTimerActive());
    QVERIFY(!m_log->isUploading());

    // Calls the timer's slot directly instead of waiting for the timer to fire.
    m_log->slot_autoUploadLogs();
    QVERIFY(!m_log->isTimerActive() || m_log->isUploading());
    WAIT_COMPARE(clickRequests().size(), 1);
    QCOMPARE(postedRecords(clickRequests().constFirst().body).size(), 99);
    // The records leave the file after the service has accepted them, which is later than the
    // arrival of the request, so this needs a wait of its own.
    WAIT_VERIFY(fileIds().isEmpty());
}

void TestStatistics::hundredthClickSendsAll()
{
    for (int i = 0; i < 100; ++i)
        m_log->submitLog(QStringLiteral("2_3_8"));
    // No event loop turn lies between the last click and this check, so the upload has to be
    // started from within submitLog() itself.
    QVERIFY(m_log->isUploading());
    WAIT_COMPARE(clickRequests().size(), 1);
    const QList<QVariantMap> records = postedRecords(clickRequests().constFirst().body);
    QCOMPARE(records.size(), 100);
    // The text handed to submitLog() travels as "mod", while the record file keeps it in the
    // "content" attribute.
    QCOMPARE(records.first().value("mod").toString(), QStringLiteral("2_3_8"));
    WAIT_VERIFY(!m_log->isUploading());
    QCOMPARE(fileIds().size(), 0);
}

void TestStatistics::storedRecordsGoInBatches()
{
    // A batch holds at most 100 records, so 250 need three requests of 100, 100 and 50. The rest
    // has to follow without a further call or a timer fired by the test.
    writeRecords(250);
    m_log->initLocalLogsMapToUpload();
    WAIT_COMPARE(clickRequests().size(), 3);
    WAIT_VERIFY(!m_log->isUploading());
    QList<int> sizes;
    for (const FakeRequest &request : clickRequests())
        sizes.append(postedRecords(request.body).size());
    QCOMPARE(sizes, (QList<int> { 100, 100, 50 }));
    // The first batch holds the first 100 of the file.
    QCOMPARE(postedRecords(clickRequests().constFirst().body).constLast().value("id").toString(),
             QStringLiteral("r00099"));
    QCOMPARE(fileIds().size(), 0);
}

void TestStatistics::saveTrimsOldestThousand_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("oldestKept");
    // The limit is crossed at 5001 records: 5000 stored and one click make 5001, the oldest 1000
    // go, and 4001 stay, beginning with number 1000. In the next row 4999 and one click make
    // exactly 5000, and nothing is dropped.
    QTest::newRow("5000 and a click: the oldest 1000 go") << 5000 << 4001 << "r01000";
    QTest::newRow("4999 and a click: 5000 stay") << 4999 << 5000 << "r00000";
}

// The stored file is written with "\n" line ends, as files of earlier runs
// are; the save reads it and writes the file's own "\r\n" form.
void TestStatistics::saveTrimsOldestThousand()
{
    QFETCH(int, stored);
    QFETCH(int, kept);
    QFETCH(QString, oldestKept);
    writeRecords(stored);
    m_log->submitLog(QStringLiteral("1_0_2"));
    const QStringList ids = fileIds();
    QCOMPARE(ids.size(), kept);
    QCOMPARE(ids.first(), oldestKept);
    // The new click last, under its own id (random, so it may begin with "r" too).
    QVERIFY2(!ids.last().contains(QRegularExpression(QStringLiteral("^r[0-9]{5}$"))),
             qPrintable(ids.last()));
    QFile file(StatisticsLog::failLogFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // One line for each record and two more for the opening and closing root tags: 4001 records
    // give 4003 line ends. The next two checks compare all "\n" and all "\r" with the pairs, so
    // neither may occur alone.
    QCOMPARE(bytes.count("\r\n"), kept + 2);
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
}

void TestStatistics::unreadableFile()
{
    QFile file(StatisticsLog::failLogFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The text breaks off inside a tag, so the file exists but cannot be parsed.
    file.write("<StatisticsLogs><StatisticsLog id=");
    file.close();
    // Deleting from such a file reports failure, and loading it leaves nothing waiting and no
    // timer running.
    QVERIFY(!m_log->deleteLogs({ QStringLiteral("x") }));
    m_log->initLocalLogsMapToUpload();
    QCOMPARE(m_log->pendingCount(), 0);
    QVERIFY(!m_log->isTimerActive());

    // A save starts the file anew with only the new record.
    m_log->submitLog(QStringLiteral("1_1_1"));
    QCOMPARE(fileIds().size(), 1);
}

void TestStatistics::successRemovesExactlyItsIds()
{
    // The reply is held until the clicks below are in; it is released the
    // moment it reaches the stand-in, so the upload's own time-out never races
    // a fixed wait.
    m_env.service().setReply(clickHost(), clickPath(), FakeReply::json(kAccepted).setGated());
    // Exactly one full batch, so loading the file starts the upload at once, as the check below
    // expects.
    writeRecords(100);
    m_log->initLocalLogsMapToUpload();
    QVERIFY(m_log->isUploading());

    // Clicks during the upload are saved and wait, with no timer running.
    for (int i = 0; i < 3; ++i)
        m_log->submitLog(QStringLiteral("3_0_1"));
    // The 100 records under way no longer count as waiting. In the file they stay until the upload
    // succeeds, which is why it holds 103 records here.
    QCOMPARE(m_log->pendingCount(), 3);
    QVERIFY(!m_log->isTimerActive());
    QCOMPARE(fileIds().size(), 103);
    // The three clicks were appended behind the 100 stored records, so their ids begin at index
    // 100. After the upload exactly these have to remain, in the same order.
    const QStringList waiting = fileIds().mid(100);

    // The release is part of the polled condition because the request may not have arrived at the
    // first try. The comparison with 0 merely lets the call stand in a condition; the second half
    // decides when the wait ends.
    WAIT_VERIFY(m_env.service().releaseGate() >= 0 && !m_log->isUploading());
    QCOMPARE(m_env.service().gateHeld(), 0);
    QCOMPARE(fileIds(), waiting);
    // The end of the upload starts the timer for the three clicks that came in meanwhile. They are
    // not sent at once, so there is still one request in total.
    QVERIFY(m_log->isTimerActive());
    QCOMPARE(clickRequests().size(), 1);
}

void TestStatistics::appExit()
{
    // After this mark clicks are still saved but not sent. The 100 clicks would otherwise start an
    // upload, and calling the timer's slot by hand does not start one either.
    m_log->markAppExit();
    for (int i = 0; i < 100; ++i)
        m_log->submitLog(QStringLiteral("2_1_1"));
    QVERIFY(!m_log->isUploading());
    QCOMPARE(fileIds().size(), 100);
    m_log->slot_autoUploadLogs();
    QVERIFY(!m_log->isUploading());
    QCOMPARE(clickRequests().size(), 0);
}

void TestStatistics::duplicateIdsSentOnce()
{
    writeRecords(2, QStringLiteral("same"));
    QFile file(StatisticsLog::failLogFilePath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray xml = file.readAll();
    file.close();
    // Turns the second id into the first, so that the file holds two records named "same00000".
    xml.replace("same00001", "same00000");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(xml);
    file.close();

    m_log->initLocalLogsMapToUpload();
    // Both records are waiting, but the batch is keyed by id, so just one of them is posted.
    QCOMPARE(m_log->pendingCount(), 2);
    // Two records do not fill a batch, so loading them starts no upload and the timer's slot is
    // called by hand.
    m_log->slot_autoUploadLogs();
    WAIT_COMPARE(clickRequests().size(), 1);
    QCOMPARE(postedRecords(clickRequests().constFirst().body).size(), 1);
    WAIT_VERIFY(!m_log->isUploading());
    // Deleting removes one element per id.
    QCOMPARE(fileIds(), QStringList { "same00000" });
}

// Fixes the body byte by byte: the records sorted by id, three spaces for each indent and a line
// end after the last bracket. The time is sent as a number, and a text that is none becomes 0. The
// value 1700000000123 does not fit into 32 bits and has to arrive whole.
void TestStatistics::exactBody()
{
    const StatisticsLogBatch batch = batchOf({ { "b2", "1700000000123", "2_1_1" },
                                               { "a1", "not a number", "1_0_1" },
                                               { "c3", "5", "2_3_8" } });
    const QByteArray expected = "deviceType=WINDOWS&content=[\n"
                                "   {\n"
                                "      \"id\" : \"a1\",\n"
                                "      \"mod\" : \"1_0_1\",\n"
                                "      \"time\" : 0\n"
                                "   },\n"
                                "   {\n"
                                "      \"id\" : \"b2\",\n"
                                "      \"mod\" : \"2_1_1\",\n"
                                "      \"time\" : 1700000000123\n"
                                "   },\n"
                                "   {\n"
                                "      \"id\" : \"c3\",\n"
                                "      \"mod\" : \"2_3_8\",\n"
                                "      \"time\" : 5\n"
                                "   }\n"
                                "]\n";
    QCOMPARE(HttpStatisticsLog::buildBody(batch).toUtf8(), expected);

    // The test does not delete the uploader. It deletes itself after giving its result, as
    // replyVerdict() checks with a QPointer.
    auto *uploader = new HttpStatisticsLog;
    QSignalSpy spy(uploader, &HttpStatisticsLog::signal_uploadFinished);
    uploader->uploadStatisticsLog(batch);
    WAIT_COMPARE(spy.count(), 1);
    QVERIFY(spy.at(0).at(0).toBool());
    const FakeRequest request = clickRequests().constFirst();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body, expected);
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(request.header("Content-Length").toInt(), expected.size());
    // The result signal hands the batch back, which tells the receiver the ids that the verdict is
    // about.
    QCOMPARE(spy.at(0).at(1).value<StatisticsLogBatch>().keys(), batch.keys());
}

void TestStatistics::cookieHeader_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("values"); // authId, TGC, remember-me
    QTest::addColumn<QByteArray>("header");

    QTest::newRow("all three") << 0 << QStringList { "A1", "T2", "R3" }
                               << QByteArray("imAuthId=A1; IMTGC=T2; im_ids_r_me=R3");
    // The environment type changes two of the three cookie names; "imAuthId" stays the same.
    QTest::newRow("PREXG names") << 2 << QStringList { "A1", "T2", "R3" }
                                 << QByteArray("imAuthId=A1; PREXG_IMTGC=T2; prexg_im_ids_r_me=R3");
    // An empty value leaves its cookie out altogether, with no empty pair and no stray separator.
    // With all three empty, no Cookie header is sent.
    QTest::newRow("only the TGC") << 0 << QStringList { "", "T2", "" } << QByteArray("IMTGC=T2");
    QTest::newRow("none") << 0 << QStringList { "", "", "" } << QByteArray();
}

void TestStatistics::cookieHeader()
{
    QFETCH(int, kind);
    QFETCH(QStringList, values);
    QFETCH(QByteArray, header);
    m_env.setEnvironmentType(kind);
    // Scripted again after the switch, because init() set the reply for the address of environment
    // type 0.
    m_env.service().setReply(clickHost(), clickPath(), FakeReply::json(kAccepted));
    m_env.holder()->setAuthId(values.at(0));
    m_env.holder()->setTGC(values.at(1));
    m_env.holder()->setRemCookie(values.at(2));

    auto *uploader = new HttpStatisticsLog;
    QSignalSpy spy(uploader, &HttpStatisticsLog::signal_uploadFinished);
    uploader->uploadStatisticsLog(batchOf({ { "a", "1", "1_0_1" } }));
    WAIT_COMPARE(spy.count(), 1);
    const FakeRequest request = clickRequests().constFirst();
    // Checks the number of headers as well as the text: the cookies have to share one header, and
    // without any cookie the header has to be missing, not empty.
    QCOMPARE(request.headerValues("Cookie").size(), header.isEmpty() ? 0 : 1);
    QCOMPARE(request.header("Cookie"), header);
}

void TestStatistics::redirects_data()
{
    QTest::addColumn<int>("redirects");
    QTest::addColumn<bool>("success");
    QTest::newRow("five followed") << 5 << true;
    QTest::newRow("the sixth fails") << 6 << false;
}

void TestStatistics::redirects()
{
    QFETCH(int, redirects);
    QFETCH(bool, success);
    m_env.holder()->setAuthId(QStringLiteral("A1"));
    // The queued redirects are used up one by one before the standing reply from init() takes
    // over. With five of them the sixth request is accepted.
    for (int i = 0; i < redirects; ++i)
        m_env.service().queueReply(
            clickHost(), clickPath(),
            FakeReply().setStatus(302).addHeader("Location", clickPath().toLatin1()));
    auto *uploader = new HttpStatisticsLog;
    QSignalSpy spy(uploader, &HttpStatisticsLog::signal_uploadFinished);
    uploader->uploadStatisticsLog(batchOf({ { "a", "1", "1_0_1" } }));
    WAIT_COMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), success);
    // Six requests in both rows. Five redirects lead to a sixth, accepted request, while in the
    // other row the sixth request is answered by the sixth redirect, which is not followed.
    QCOMPARE(clickRequests().size(), 6);
    // Each hop has to repeat the POST body and the login cookie. A redirect that turned into a
    // request without a body would lose the batch.
    for (const FakeRequest &request : clickRequests()) {
        QCOMPARE(request.body, clickRequests().constFirst().body);
        QCOMPARE(request.cookie("imAuthId"), QByteArray("A1"));
    }
}

void TestStatistics::redirectsElsewhere_data()
{
    QTest::addColumn<QByteArray>("location");
    QTest::newRow("another host over https") << QByteArray("https://evil.test/click");
    QTest::newRow("another host over plain http") << QByteArray("http://evil.test/click");
    // Belonging to the same service is not enough: the host has to be the one the batch was
    // addressed to.
    QTest::newRow("another of the service's hosts")
        << QByteArray("https://" + passportHost().toLatin1() + "/click");
}

// The batch, the user's clicks, goes to no host but the one it was meant for;
// another host's answer is not the service's.
void TestStatistics::redirectsElsewhere()
{
    QFETCH(QByteArray, location);
    m_env.holder()->setAuthId(QStringLiteral("A1"));
    const QUrl target(QString::fromLatin1(location));
    m_env.service().setReply(clickHost(), clickPath(),
                             FakeReply().setStatus(302).addHeader("Location", location));
    // The other host would accept the batch. If the redirect were followed, the case would see a
    // success and a request there, so the checks below cannot pass merely because nobody answered.
    m_env.service().setReply(target.host(), target.path(), FakeReply::json(kAccepted));
    auto *uploader = new HttpStatisticsLog;
    QSignalSpy spy(uploader, &HttpStatisticsLog::signal_uploadFinished);
    uploader->uploadStatisticsLog(batchOf({ { "a", "1", "1_0_1" } }));
    WAIT_COMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    QCOMPARE(clickRequests().size(), 1);
    QCOMPARE(m_env.service().requests(target.host()).size(), 0);
}

void TestStatistics::replyVerdict_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QByteArray>("encoding"); // of the body; empty: none

    QTest::newRow("code text 0") << 200 << kAccepted << true << QByteArray();
    QTest::newRow("code number 0") << 200 << QByteArray("{\"code\":0}") << true << QByteArray();
    QTest::newRow("code 1") << 200 << QByteArray("{\"code\":\"1\"}") << false << QByteArray();
    // A reply has to state its code: a missing one is a failure, although the text "0" and the
    // number 0 are both accepted.
    QTest::newRow("no code") << 200 << QByteArray("{\"msg\":\"ok\"}") << false << QByteArray();
    QTest::newRow("not JSON") << 200 << QByteArray("<html>ok</html>") << false << QByteArray();
    QTest::newRow("JSON array") << 200 << QByteArray("[{\"code\":\"0\"}]") << false << QByteArray();
    QTest::newRow("status 500") << 500 << kAccepted << false << QByteArray();
    // Asked for as stored, a body the service compresses anyway is read as its
    // bytes, never inflated: here 16 MiB of padding behind an accepted code.
    const QByteArray bomb
        = GzipBody::make("{\"code\":\"0\",\"pad\":\"", ' ', 16 * 1024 * 1024, "\"}");
    // Makes sure that the row tests what it is meant to: the packed body exists and is under 1
    // MiB, while unpacked it holds more than 16 MiB.
    QVERIFY(!bomb.isEmpty() && bomb.size() < 1024 * 1024);
    QTest::newRow("code 0, gzip: read as stored") << 200 << bomb << false << QByteArray("gzip");
    // 256 MiB without a length: read no further than the bound.
    QTest::newRow("a body without end") << 200 << QByteArray("ENDLESS") << false << QByteArray();
}

void TestStatistics::replyVerdict()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(QByteArray, encoding);
    FakeReply reply = FakeReply().setStatus(status).setJson(body);
    if (!encoding.isEmpty())
        reply.addHeader("Content-Encoding", encoding);
    // The row's text is a marker and is not sent. It is replaced by 64 KiB of spaces repeated up
    // to 256 MiB, sent in chunks so that no length announces the size.
    if (body == "ENDLESS") {
        reply.setRepeatedBody(QByteArray(64 * 1024, ' '), 256 * 1024 * 1024);
        reply.chunked = true;
    }
    m_env.service().setReply(clickHost(), clickPath(), reply);
    QPointer<HttpStatisticsLog> uploader = new HttpStatisticsLog;
    QSignalSpy spy(uploader.data(), &HttpStatisticsLog::signal_uploadFinished);
    // Created just before the upload, so that building the test data in this function does not
    // come before it by accident in the figures checked below.
    TestSupport::AllocationCounter allocations;
    uploader->uploadStatisticsLog(batchOf({ { "a", "1", "1_0_1" } }));
    WAIT_COMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), success);
    // The largest allocation may pass the reader's own limit by 1 MiB at most. This catches code
    // that refuses a huge body only after having stored all of it.
    QVERIFY2(allocations.largestBytes() <= quint64(HttpReplyReader::kMaxBodyBytes) + 1024 * 1024,
             qPrintable(QString::number(allocations.largestBytes())));
    // The uploader may outlive its signal for a moment, so its deletion is waited for. The
    // QPointer turns null when that happens.
    WAIT_VERIFY(uploader.isNull());
    QCOMPARE(clickRequests().size(), 1);
    QCOMPARE(clickRequests().constFirst().header("Accept-Encoding"), QByteArray("identity"));
}

void TestStatistics::stalledReply_data()
{
    QTest::addColumn<bool>("lateAnswer");
    QTest::newRow("never answered") << false;
    QTest::newRow("answered after the time-out") << true;
}

void TestStatistics::stalledReply()
{
    QFETCH(bool, lateAnswer);
    // Uses the same scaled time-out as the measure for all waits here, so the case still fits when
    // time-outs are stretched for slow runs.
    const int timeout = TimeoutScale::scaled(HttpStatisticsLog::kTimeoutMs);
    m_env.service().setReply(clickHost(), clickPath(),
                             lateAnswer ? FakeReply::json(kAccepted).setDelay(timeout * 2)
                                        : FakeReply::stall());
    // A hundred clicks fill a batch and start the upload, so the case covers the path from the
    // clicks to the failed result.
    for (int i = 0; i < 100; ++i)
        m_log->submitLog(QStringLiteral("2_1_1"));
    QVERIFY(m_log->isUploading());
    QElapsedTimer clock;
    clock.start();
    QTRY_VERIFY_WITH_TIMEOUT(!m_log->isUploading(), timeout * 10);
    // A coarse timer may fire up to 5 % early.
    QVERIFY2(clock.elapsed() >= timeout * 9 / 10, qPrintable(QString::number(clock.elapsed())));
    // A failure: the records stay in the file; the request was aborted.
    QCOMPARE(fileIds().size(), 100);
    QTRY_VERIFY_WITH_TIMEOUT(
        !clickRequests().isEmpty() && clickRequests().constFirst().isFinished(), timeout * 10);
    QVERIFY(clickRequests().constFirst().clientAborted);
    QCOMPARE(clickRequests().size(), 1);
    QCOMPARE(fileIds().size(), 100);
}

void TestStatistics::logHoldsNoCookieValue()
{
    m_env.holder()->setAuthId(QStringLiteral("AUTHVALUE7"));
    m_env.holder()->setTGC(QStringLiteral("TGCVALUE8"));
    m_env.holder()->setRemCookie(QStringLiteral("REMVALUE9"));
    // One redirect makes the cookies go out twice, once with the first request and once with the
    // repeated one, so both ways are covered by the search of the log.
    m_env.service().queueReply(
        clickHost(), clickPath(),
        FakeReply().setStatus(302).addHeader("Location", clickPath().toLatin1()));
    for (int i = 0; i < 100; ++i)
        m_log->submitLog(QStringLiteral("2_1_1"));
    WAIT_VERIFY(!m_log->isUploading());
    QCOMPARE(clickRequests().size(), 2);
    // Proves that the cookie really was sent. Without this, a log free of its value would show
    // nothing.
    QCOMPARE(clickRequests().constLast().cookie("IMTGC"), QByteArray("TGCVALUE8"));

    const QStringList lines = finishLog(m_logPath);
    // These two lines have to be there, so the log is known to cover this upload and its redirect.
    // An empty or missing log would pass the search below without meaning.
    QVERIFY(!lines.filter(QStringLiteral("entry uploadStatisticsLog  size=100")).isEmpty());
    QVERIFY(!lines.filter(QStringLiteral("exit slot_uploadFinished 302.")).isEmpty());
    const QString all = lines.join(QLatin1Char('\n'));
    // Searches the log of the whole run for the three values and also for the word "Cookie", so a
    // line that prints the header's name without a value fails too.
    for (const char *secret : { "AUTHVALUE7", "TGCVALUE8", "REMVALUE9", "Cookie" })
        QVERIFY2(!all.contains(QLatin1String(secret)), secret);
    // Reached only when all checks have passed; after a failure the log stays on disk and can be
    // read.
    QFile::remove(m_logPath);
}

TOVANE_TEST_MAIN(TestStatistics, QCoreApplication)
#include "tst_statistics.moc"
