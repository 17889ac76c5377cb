// The group shared-file client against the service stand-in, its endpoints
// read from "allurl.ini" in a temporary working directory: the four bodies,
// the listing's records, the passport calls of a redirect, every failure as
// one failure signal, hostile listings, and the demo's page through the dev
// service.
#include "clientsignals.h"
#include "clienttestbench.h"
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/chttpsession.h"
#include "devserviceprocess.h"
#include "testenvironment.h"
#include "testmain.h"
#include "testpaths.h"
#include "transfer/httpsharefile.h"

#include <QDir>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using namespace HttpTestKit;
using ShareFileStart = std::function<void(HttpShareFile *)>;
// Lets a whole client call be stored in a QVariant, which the data tables need to carry it as a
// column and QFETCH needs to read it back. The macro specialises a Qt template, so it has to stand
// at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(ShareFileStart)

namespace {

// The listing and the search share this path, so a test tells the two calls apart by their body
// and their signals, not by the address.
const char kDown[] = "/groupshare/down.do";
const char kUp[] = "/groupshare/up.do";
const char kDele[] = "/groupshare/dele.do";

// The room name holds a space and an ampersand on purpose: it has to go out as "room%201%26x",
// since a bare "&" would end the form field after "room 1". The same unescaped name is the key of
// the listing that comes back.
const ShareFileStart kListing
    = [](HttpShareFile *c) { c->getMucPageFileInfo("room 1&x", "0", "20"); };
const ShareFileStart kSearch
    = [](HttpShareFile *c) { c->searchFileInfo("room", "1", "10", "周报 &"); };
const ShareFileStart kShare
    = [](HttpShareFile *c) { c->uploadMucShareFile("D1", "a b.txt", "room", "12"); };
// The room is not part of the request, whose body is just "fileid=F%201", yet it comes back as the
// first argument of the success and the failure signal. The client has to keep it for the length
// of the call.
const ShareFileStart kDelete = [](HttpShareFile *c) { c->deleteMucShareFile("room", "F 1"); };

// Every signal of one call, by name, with its arguments.
struct ShareFileResult
{
    // Tests compare the whole list with a list of one name, so a second signal of any kind fails a
    // case just as a missing one does.
    QStringList emitted;
    // Empty when nothing was emitted. Tests therefore check the emitted names first: a failed
    // QCOMPARE leaves the test before an index into this list is used.
    QVariantList arguments; // of the first signal
};

} // namespace

class TestShareFileClient : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bodies_data();
    void bodies();
    void listings_data();
    void listings();
    void shareAndDelete_data();
    void shareAndDelete();
    void failures_data();
    void failures();
    void redirects_data();
    void redirects();
    void hostileListings_data();
    void hostileListings();
    void timeoutGivesTheFailureSignal();
    void endpointsReadAtEveryRequest();
    void overHttps();
    void fromDevService();

private:
    QString host() const { return centerHost(); }
    // Writes the three endpoints with a common scheme and host. A caller can send the listing and
    // search path elsewhere while the other two stay as they are. The QSettings object writes its
    // changes out when it is destroyed on return, so the file is complete before a client is
    // started.
    void writeIni(const QString &scheme, const QString &hostName, const QString &down = kDown)
    {
        QSettings ini(QDir::current().absoluteFilePath("allurl.ini"), QSettings::IniFormat);
        ini.setValue("sharefiledown/theurl", scheme + "://" + hostName + down);
        ini.setValue("sharefileup/theurl", scheme + "://" + hostName + kUp);
        ini.setValue("sharefiledele/theurl", scheme + "://" + hostName + kDele);
    }
    void script(const QString &path, const FakeReply &reply)
    {
        m_environment.service().setReply(host(), path, reply);
    }
    QList<FakeRequest> sent(const QString &path)
    {
        return m_environment.service().requests(host(), path);
    }
    // Runs one call on a new client from start to end and returns what it emitted. Nothing here
    // deletes the client: the function waits for it to go by itself, so a client that outlives its
    // result fails the case.
    ShareFileResult run(const ShareFileStart &start, bool lengthen = false)
    {
        ShareFileResult result;
        QPointer<HttpShareFile> client = new HttpShareFile;
        // Moves the session's own time-out out to 600000, so that it does not end the request
        // before the time-out under test. The session has to exist as a child as soon as the
        // client is constructed, because the pointer is used directly.
        if (lengthen)
            client->findChild<CHttpSession *>()->setTimeout(600000);
        // The recorder and the watch are attached before the call starts. A failure emitted from
        // inside the call itself, before any event loop turn, would otherwise be missed.
        ClientSignals signals_(client);
        const ClientWatch watch(client);
        start(client);
        // Check macros in the manner of QtTest leave the function with a plain return on failure,
        // which does not compile in a function that returns a value. The lambda gives them a void
        // function to leave. A failed wait marks the case as failed, but run() goes on and still
        // returns what was collected.
        [&] { WAIT_VERIFY(watch.allGone()); }();
        // The network replies have to be gone as well as the client, so that none of them is still
        // alive when the next call or case begins.
        [&] { WAIT_COMPARE(liveReplies(), 0); }();
        result.emitted = signals_.emitted();
        if (!result.emitted.isEmpty())
            result.arguments = signals_.first(result.emitted.first());
        return result;
    }
    // A room that is not a key of the listing gives an empty list, the same as a room without
    // records. listings() checks the number of keys separately for that reason.
    static QList<QMap<QString, QVariant>> recordsOf(const QVariant &listing, const QString &room)
    {
        return qvariant_cast<HttpShareFile::FileListing>(listing).value(room);
    }

    // Has to be declared before the two references below. Members are initialised in the order of
    // their declaration, and both references are taken from this object.
    ClientTestBench m_bench;
    Environment &m_environment = m_bench.environment();
    LogProbe &m_log = m_bench.log();
    // The directory of one case lives until the next init() replaces it or the test object goes;
    // QTemporaryDir removes its folder when it is destroyed. By then cleanup() has already moved
    // the process out of it.
    std::unique_ptr<QTemporaryDir> m_workDir;
    QString m_previousDir;
};

void TestShareFileClient::initTestCase()
{
    QString error;
    QVERIFY2(m_bench.start(&error), qPrintable(error));
    m_previousDir = QDir::currentPath();
}

// The order matters: writeIni() resolves the file name against the current directory, so the new
// directory has to be current before the endpoints are written. Otherwise the file would land in
// the directory the test was started from.
void TestShareFileClient::init()
{
    m_bench.beginCase(QStringLiteral("auth-sf"));
    m_workDir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir::setCurrent(m_workDir->path()));
    writeIni("http", host());
}

// Goes back to the old directory before the check, because a failing QVERIFY returns at once and
// would leave the process in the temporary directory.
void TestShareFileClient::cleanup()
{
    QDir::setCurrent(m_previousDir);
    QVERIFY(m_bench.endCase());
}

void TestShareFileClient::bodies_data()
{
    QTest::addColumn<ShareFileStart>("start");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    // An empty search text still sends its field, so the body ends in "value=" with nothing behind
    // it.
    QTest::newRow("listing") << kListing << kDown
                             << QByteArray("groupid=room%201%26x&index=0&page=20&value=");
    QTest::newRow("search") << kSearch << kDown
                            << QByteArray("groupid=room&index=1&page=10&value=%E5%91%A8%E6%8A%A5%20%26");
    // The call passes the download id, the file name, the room and the size in that order. The
    // body sorts the fields by key instead, so "groupid" comes last, behind "filesize".
    QTest::newRow("share, in key order")
        << kShare << kUp << QByteArray("filedownid=D1&filename=a%20b.txt&filesize=12&groupid=room");
    QTest::newRow("delete") << kDelete << kDele << QByteArray("fileid=F%201");
}

// Compares the raw bytes of the body, so field order and escaping count as well as the values.
// Only the number of signals is checked here, not which one came: the reply is a bare code, and
// its meaning is the subject of other cases.
void TestShareFileClient::bodies()
{
    QFETCH(ShareFileStart, start);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    script(path, FakeReply::json(R"({"code":0})"));
    QCOMPARE(run(start).emitted.size(), 1);
    const QList<FakeRequest> requests = sent(path);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).method, QByteArray("POST"));
    QCOMPARE(requests.at(0).body, body);
    QCOMPARE(requests.at(0).header("Content-Type"),
             QByteArray("application/x-www-form-urlencoded"));
}

void TestShareFileClient::listings_data()
{
    QTest::addColumn<ShareFileStart>("start");
    QTest::addColumn<QString>("success");
    QTest::addColumn<QString>("room");
    QTest::newRow("page") << kListing << "signal_mucpageFileInfoRecved" << "room 1&x";
    QTest::newRow("search") << kSearch << "signal_searchFileInfoRecved" << "room";
}

void TestShareFileClient::listings()
{
    QFETCH(ShareFileStart, start);
    QFETCH(QString, success);
    QFETCH(QString, room);
    // Types are mixed on purpose: "pagecounts" and "size" are numbers, "totalsize" is text, and
    // one "fileid" is the number 77. The element with an empty "fileid" has to be dropped, so
    // three elements give two records.
    script(kDown, FakeReply::json(R"({"code":0,"pagecounts":3,"totalsize":"41","data":[
        {"fileid":"f1","filedownid":"d1","size":1024,"sender":"u1","nickname":"李",
         "createtime":"2026-12-14 09:30:00","filename":"a.txt"},
        {"fileid":"","filename":"skipped"},
        {"fileid":77,"filename":"b.png"}]})"));
    const ShareFileResult result = run(start);
    QCOMPARE(result.emitted, QStringList { success });
    QCOMPARE(result.arguments.at(0).toString(), room);
    const HttpShareFile::FileListing listing
        = qvariant_cast<HttpShareFile::FileListing>(result.arguments.at(1));
    // The listing has one key, the room the caller asked for. The reply itself names no room, so
    // the key can come from nowhere but the call.
    QCOMPARE(listing.size(), 1);
    const auto records = listing.value(room);
    QCOMPARE(records.size(), 2);
    // Some fields change their names between reply and record: "size" becomes "filesize", "sender"
    // becomes "filesender" and "nickname" becomes "nick". Code that reads the records depends on
    // the new names.
    const QMap<QString, QVariant> &first = records.at(0);
    QCOMPARE(first.value("fileid").toString(), QString("f1"));
    QCOMPARE(first.value("filedownid").toString(), QString("d1"));
    QCOMPARE(first.value("filesize").toString(), QString("1024"));
    QCOMPARE(first.value("filesender").toString(), QString("u1"));
    QCOMPARE(first.value("nick").toString(), QString("李"));
    QCOMPARE(first.value("createtime").toString(), QString("2026-12-14 09:30:00"));
    QCOMPARE(first.value("filename").toString(), QString("a.txt"));
    QCOMPARE(records.at(1).value("fileid").toString(), QString("77"));
    // The two totals of the whole listing are copied into each record, with "totalsize" stored as
    // "totalfile". The type of "fileid" is checked apart from its value, because toString() would
    // turn a stored number 77 into the same text.
    for (const auto &record : records) {
        QCOMPARE(record.value("pagecounts").toString(), QString("3"));
        QCOMPARE(record.value("totalfile").toString(), QString("41"));
        QCOMPARE(record.value("fileid").userType(), int(QMetaType::QString));
    }
}

void TestShareFileClient::shareAndDelete_data()
{
    QTest::addColumn<ShareFileStart>("start");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QVariantList>("arguments");
    // The new file id "S9" comes from the reply and stands between two values of the call, the
    // room and the download id "D1".
    QTest::newRow("shared") << kShare << kUp << QByteArray(R"({"code":0,"fileid":"S9"})")
                            << "signal_mucShareFileUploadSuccess"
                            << QVariantList { "room", "S9", "D1" };
    // The reply carries a file id although its code is 4. The failure signal does not pass it on
    // and names just the room and the download id.
    QTest::newRow("share refused") << kShare << kUp << QByteArray(R"({"code":4,"fileid":"S9"})")
                                   << "signal_mucShareFileUploadFailed"
                                   << QVariantList { "room", "D1" };
    QTest::newRow("deleted") << kDelete << kDele << QByteArray(R"({"code":0})")
                             << "signal_deleteSuccess" << QVariantList { "room", "F 1" };
    // A code of "0" as text is a refusal; success needs the number 0. The same text is a failure
    // for a listing too.
    QTest::newRow("delete refused") << kDelete << kDele << QByteArray(R"({"code":"0"})")
                                    << "signal_deleteFailed" << QVariantList { "room", "F 1" };
}

void TestShareFileClient::shareAndDelete()
{
    QFETCH(ShareFileStart, start);
    QFETCH(QString, path);
    QFETCH(QByteArray, reply);
    QFETCH(QString, signal);
    QFETCH(QVariantList, arguments);
    script(path, FakeReply::json(reply));
    const ShareFileResult result = run(start);
    QCOMPARE(result.emitted, QStringList { signal });
    QCOMPARE(result.arguments, arguments);
}

// An empty "logged" column means that the row makes no claim about the log. A text there has to
// occur exactly once, so a failure that is logged twice fails the row.
void TestShareFileClient::failures_data()
{
    QTest::addColumn<ShareFileStart>("start");
    QTest::addColumn<QString>("path");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QString>("logged");

    // An empty body is not read as an empty object: an object without a code counts as success in
    // hostileListings(), while no body at all is a failure.
    QTest::newRow("listing, empty body") << kListing << kDown << FakeReply()
                                         << "signal_downPagefileInfosFailed" << "";
    QTest::newRow("listing, code as text")
        << kListing << kDown << FakeReply::json(R"({"code":"0","data":[{"fileid":"1"}]})")
        << "signal_downPagefileInfosFailed" << "was error,errorCode= result=";
    QTest::newRow("search, not JSON") << kSearch << kDown << FakeReply().setBody("<html>")
                                      << "signal_searchfileInfosFailed" << "";
    QTest::newRow("share, dropped") << kShare << kUp << FakeReply::drop()
                                    << "signal_mucShareFileUploadFailed" << "http error,errorString=";
    QTest::newRow("delete, 480") << kDelete << kDele << FakeReply().setStatus(480)
                                 << "signal_deleteFailed"
                                 << "CPassportLoginServer::UserOverdue return direct.";
    // The body alone would mean success. The HTTP status has to win over it.
    QTest::newRow("delete, 500") << kDelete << kDele
                                 << FakeReply::json(R"({"code":0})").setStatus(500)
                                 << "signal_deleteFailed" << "http error,errorString=";
}

void TestShareFileClient::failures()
{
    QFETCH(ShareFileStart, start);
    QFETCH(QString, path);
    QFETCH(FakeReply, reply);
    QFETCH(QString, signal);
    QFETCH(QString, logged);
    script(path, reply);
    const ShareFileResult result = run(start);
    QCOMPARE(result.emitted, QStringList { signal });
    if (!logged.isEmpty())
        QCOMPARE(m_log.count(logged), 1);
}

void TestShareFileClient::redirects_data()
{
    QTest::addColumn<ShareFileStart>("start");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("toLogin");
    QTest::addColumn<int>("refreshes");
    QTest::addColumn<QString>("signal");
    QTest::newRow("listing to the login") << kListing << kDown << true << 1
                                          << "signal_downPagefileInfosFailed";
    // The listing refreshes the passport for a redirect to the login but not for one to another
    // address. Search, share and delete refresh once for another address as well, although search
    // posts to the same path as the listing.
    QTest::newRow("listing elsewhere") << kListing << kDown << false << 0
                                       << "signal_downPagefileInfosFailed";
    QTest::newRow("search elsewhere") << kSearch << kDown << false << 1
                                      << "signal_searchfileInfosFailed";
    QTest::newRow("share elsewhere") << kShare << kUp << false << 1
                                     << "signal_mucShareFileUploadFailed";
    QTest::newRow("delete elsewhere") << kDelete << kDele << false << 1 << "signal_deleteFailed";
}

void TestShareFileClient::redirects()
{
    QFETCH(ShareFileStart, start);
    QFETCH(QString, path);
    QFETCH(bool, toLogin);
    QFETCH(int, refreshes);
    QFETCH(QString, signal);
    // The login address gets a query appended, so it has to be recognised by more than a
    // comparison of the whole text.
    const QString location
        = toLogin ? getUrlSsoIdsLogin() + "?service=x" : QString("https://other.test/page");
    script(path, FakeReply().setStatus(302).addHeader("Location", location.toUtf8()));
    const ShareFileResult result = run(start);
    QCOMPARE(result.emitted, QStringList { signal });
    QCOMPARE(m_log.count("CPassportLoginServer::ManualRefreshAuthID return direct."), refreshes);
}

void TestShareFileClient::hostileListings_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("count");
    QByteArray thousand = R"({"code":0,"data":[)";
    // Puts a comma before each element but the first, giving {"fileid":"f0"},{"fileid":"f1"} and
    // so on up to "f999".
    for (int i = 0; i < 1000; ++i)
        thousand += (i ? "," : "") + QByteArray(R"({"fileid":"f)") + QByteArray::number(i) + "\"}";
    thousand += "]}";
    const QByteArray big(1 << 20, 'n');
    QTest::newRow("no data") << QByteArray(R"({"code":0})") << true << 0;
    // Data of the wrong kind counts as no records, not as a failure: the code alone decides
    // between the two signals.
    QTest::newRow("data an object") << QByteArray(R"({"code":0,"data":{"fileid":"1"}})") << true
                                    << 0;
    // Cutting 0.5 down to an int would give 0 and so success. The row makes sure that a fraction
    // is refused, not truncated.
    QTest::newRow("code a float") << QByteArray(R"({"code":0.5,"data":[{"fileid":"1"}]})")
                                  << false << 0;
    // The value lies far outside an int. The loop below adds closer cases: 4294967296 is 2 to the
    // power of 32, whose low 32 bits are all zero, and -2147483649 is one below the smallest int.
    // A narrowing read could take the first of them for 0.
    QTest::newRow("code 1e300") << QByteArray(R"({"code":1e300,"data":[{"fileid":"1"}]})")
                                << false << 0;
    QTest::newRow("root an array") << QByteArray(R"([{"fileid":"1"}])") << false << 0;
    // No code of an int, never success.
    for (const char *code : { "0.0", "4294967296", "-2147483649", R"({"v":0})", R"("0")" })
        QTest::addRow("code %s", code)
            << QByteArray(R"({"code":)" + QByteArray(code) + R"(,"data":[{"fileid":"1"}]})")
            << false << 0;
    // The service may leave the code out: a missing or null code reads as 0.
    QTest::newRow("code null") << QByteArray(R"({"code":null,"data":[{"fileid":"1"}]})") << true
                               << 1;
    QTest::newRow("no code") << QByteArray(R"({"data":[{"fileid":"1"}]})") << true << 1;
    // The elements 1 and null are no objects and are skipped, which leaves the one with the id
    // "k". Its count of 1 shows that bad fields do not cost a record its place.
    QTest::newRow("wrong types")
        << QByteArray(R"({"code":0,"pagecounts":"x","totalsize":[],"data":[1,null,{"fileid":"k","size":{}}]})")
        << true << 1;
    QTest::newRow("1 MB, NUL, paths")
        << QByteArray(R"({"code":0,"data":[{"fileid":"a\u0000b","filename":"../../x","nickname":")")
               + big + "\"},{\"fileid\":\"/\"}]}"
        << true << 2;
    QTest::newRow("1000 elements") << thousand << true << 1000;
}

// The count is compared for successful rows alone, since a failure signal has no listing; the 0 in
// the failing rows is a filler. The two blocks at the end are chosen by row name, so renaming a
// row without changing the text here would skip its checks silently.
void TestShareFileClient::hostileListings()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(int, count);
    script(kDown, FakeReply::json(body));
    const ShareFileResult result = run(kListing);
    QCOMPARE(result.emitted,
             QStringList { ok ? "signal_mucpageFileInfoRecved" : "signal_downPagefileInfosFailed" });
    if (ok)
        QCOMPARE(recordsOf(result.arguments.at(1), "room 1&x").size(), count);
    if (QTest::currentDataTag() == QLatin1String("wrong types")) {
        const auto record = recordsOf(result.arguments.at(1), "room 1&x").at(0);
        // The fallbacks differ: an unreadable page count becomes "0", while an unreadable total or
        // size becomes empty text.
        QCOMPARE(record.value("pagecounts").toString(), QString("0"));
        QCOMPARE(record.value("totalfile").toString(), QString());
        QCOMPARE(record.value("filesize").toString(), QString());
    }
    if (QTest::currentDataTag() == QLatin1String("1 MB, NUL, paths")) {
        const auto records = recordsOf(result.arguments.at(1), "room 1&x");
        // The length 3 is given because the text holds a NUL, at which a conversion without a
        // length would stop after "a".
        QCOMPARE(records.at(0).value("fileid").toString(), QString::fromUtf8("a\0b", 3));
        QCOMPARE(records.at(0).value("nick").toString().size(), 1 << 20);
    }
}

void TestShareFileClient::timeoutGivesTheFailureSignal()
{
    // The reply is held back and no gate is released in this case, so the call can end by a
    // time-out alone.
    script(kDele, FakeReply::json(R"({"code":0})").setGated());
    const ShareFileResult result = run(kDelete, true);
    QCOMPARE(result.emitted, QStringList { "signal_deleteFailed" });
    QCOMPARE(m_log.count("time out. m_type=3"), 1);
    bool reported = false;
    for (const MonitorWatch::Sample &sample : m_bench.monitor().samples())
        reported = reported || sample.errorCode == QLatin1String("103");
    for (const auto &record : m_bench.monitor().failedSamples())
        reported = reported || record.value("ErrorCode") == QLatin1String("103");
    // The sample may already be among those looked through above, and then the wait is skipped. If
    // not, it may still be on its way to the monitor, so the failed samples are polled for up to
    // 30 seconds.
    QVERIFY(reported || QTest::qWaitFor([&] {
                for (const auto &record : m_bench.monitor().failedSamples()) {
                    if (record.value("ErrorCode") == QLatin1String("103"))
                        return true;
                }
                return false;
            }, 30000));
}

void TestShareFileClient::endpointsReadAtEveryRequest()
{
    script(kDele, FakeReply::json(R"({"code":0})"));
    script("/moved/dele.do", FakeReply::json(R"({"code":0})"));
    QCOMPARE(run(kDelete).emitted, QStringList { "signal_deleteSuccess" });
    // The temporary QSettings object is destroyed at the end of this statement and writes the file
    // then, so the next run finds the new address. Both addresses answer with success; the request
    // counts below show which one was used.
    QSettings(QDir::current().absoluteFilePath("allurl.ini"), QSettings::IniFormat)
        .setValue("sharefiledele/theurl", "http://" + host() + "/moved/dele.do");
    QCOMPARE(run(kDelete).emitted, QStringList { "signal_deleteSuccess" });
    QCOMPARE(sent(kDele).size(), 1);
    QCOMPARE(sent("/moved/dele.do").size(), 1);
    // Without the file there is no endpoint: a failure, and nothing sent.
    QVERIFY(QFile::remove(QDir::current().absoluteFilePath("allurl.ini")));
    // Forgets the two earlier requests, so that the count of 0 below speaks for the last run
    // alone.
    m_environment.service().clearLog();
    QCOMPARE(run(kDelete).emitted, QStringList { "signal_deleteFailed" });
    QCOMPARE(m_environment.service().requestCount(), 0);
}

void TestShareFileClient::overHttps()
{
    writeIni("https", host());
    // The reply is scripted by host and path without a scheme, so the same script serves a request
    // over https.
    script(kUp, FakeReply::json(R"({"code":0,"fileid":"S1"})"));
    QCOMPARE(run(kShare).emitted, QStringList { "signal_mucShareFileUploadSuccess" });
    QCOMPARE(sent(kUp).size(), 1);
    QCOMPARE(sent(kUp).at(0).scheme, QString("https"));
}

void TestShareFileClient::fromDevService()
{
    // Just the listing path differs from the usual one. No reply is scripted in this case: the
    // answer comes from the separate process and its sample replies.
    writeIni("https", "imcenter.prd.tovane.test", "/center/groupshare/queryShareFile.do");
    DevServiceProcess devService;
    QString error;
    QVERIFY2(devService.start(TestPaths::inBuildTree(DEVSERVICE_PROGRAM),
                              TestPaths::inBuildTree(SAMPLE_REPLIES),
                              TestSupport::makeCaseDir("devservice"), &error),
             qPrintable(error));
    const ShareFileResult result = run(kListing);
    // Stopped before the results are compared, because a failing QCOMPARE would leave the function
    // before reaching this call.
    devService.stop(&m_environment.service());
    QCOMPARE(result.emitted, QStringList { "signal_mucpageFileInfoRecved" });
    const auto records = recordsOf(result.arguments.at(1), "room 1&x");
    QCOMPARE(records.size(), 2);
    // These values come from the sample replies, so a change to the samples has to be carried over
    // to here.
    QCOMPARE(records.at(0).value("filename").toString(), QString("周报.docx"));
    QCOMPARE(records.at(1).value("filesize").toString(), QString("319"));
}

TOVANE_TEST_MAIN(TestShareFileClient, QCoreApplication)
#include "tst_share_file_client.moc"
