// The four emoji-pack clients against the service stand-in: their bodies, the
// packs their replies give, the result codes of failures and hostile replies,
// and what is left once a client is deleted; and the pack record itself.
#include "clientsignals.h"
#include "clienttestbench.h"
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/appcontext.h"
#include "core/chttpsession.h"
#include "devserviceprocess.h"
#include "emoji/emojipacketreader.h"
#include "emoji/httpaddemojipacket.h"
#include "emoji/httpcloudemotion.h"
#include "emoji/httpgetemojipacketinfo.h"
#include "emoji/httpgetemojipacketlist.h"
#include "emoji/httpremoveemojipacket.h"
#include "httptestkit.h"
#include "records/account/loginuserinfo.h"
#include "testenvironment.h"
#include "testmain.h"
#include "testpaths.h"
#include "json/jsonaccess.h"

#include <QPointer>

#include <functional>
#include <memory>

using namespace HttpTestKit;

namespace {

// The values are stored as plain int in the data tables, so no meta-type has to be registered for
// them. A new kind needs its own case in packUrl and startClient, because both treat an unlisted
// value as PackRemove.
enum Kind { PackAdd, PackInfo, PackList, PackRemove };

// The result is used in two ways: its host and path select the scripted reply and the recorded
// requests, and the whole text is looked for in the log by bodies().
QString packUrl(int kind)
{
    switch (kind) {
    case PackAdd:
        return getUrlCenterEmojiPacketAddEmojiPacket();
    case PackInfo:
        return getUrlCenterEmojiPacketGetEmojiPacketInfo();
    case PackList:
        return getUrlCenterEmojiPacketGetEmojiPacketList();
    default:
        return getUrlCenterEmojiPacketRemoveEmojiPacket();
    }
}

// A client of `kind` sending its request; `listType` and `text` are the list's
// type and version, or the pack id of the others.
QObject *startClient(int kind, const QString &text, int listType = 1)
{
    // The client has no parent, so the caller owns it and must delete it. The request is already
    // started on return, before the caller attaches its signal recorder, so these tests depend on
    // the result arriving later from the event loop and not inside the call.
    switch (kind) {
    case PackAdd: {
        auto *client = new HttpAddEmojiPacket;
        client->addEmojiPacket(text);
        return client;
    }
    case PackInfo: {
        auto *client = new HttpGetEmojiPacketInfo;
        client->getEmojiPacketInfo(text);
        return client;
    }
    case PackList: {
        auto *client = new HttpGetEmojiPacketList;
        client->getEmojiPacketList(listType, text);
        return client;
    }
    default: {
        auto *client = new HttpRemoveEmojiPacket;
        client->removeEmojiPacket(text);
        return client;
    }
    }
}

// The pack of a result: the add client's third argument, the detail
// client's second.
EmojiPacketDetail packetOf(int kind, const QList<QVariant> &result)
{
    // value() gives an invalid QVariant for an index past the end, and the cast turns that into a
    // default pack. An absent argument therefore looks the same as an empty pack.
    return qvariant_cast<EmojiPacketDetail>(result.value(kind == PackAdd ? 2 : 1));
}

// Flattens a pack into strings so that one QCOMPARE covers the members listed here and names the
// first index that differs. The first twelve entries are the pack's own and each emoji adds one
// more. listReplies() cuts this list by position, so the order matters.
QStringList packetTexts(const EmojiPacketDetail &p)
{
    QStringList texts { p.packetId,
                        p.name,
                        p.introduction,
                        p.description,
                        QString::number(p.status),
                        QString::number(p.downloadStatus),
                        p.backgroundId,
                        p.backgroundName,
                        p.coverId,
                        p.coverName,
                        p.diagramId,
                        p.diagramName };
    for (const EmojiDetail &e : p.emojis)
        texts << QString::number(e.index) + '|' + e.packetId + '|' + e.emojiId + '|' + e.emojiName
                + '|' + e.thumbnailId + '|' + e.thumbnailName;
    return texts;
}

// Gives the pack's members distinct values that differ from the defaults, so a member that is lost
// or swapped shows up in packetTexts(). With two emojis the last entries are "0|p|e0|n0|t0|tn0"
// and "1|p|e1|n1|t1|tn1".
EmojiPacketDetail packetWith(int emojiCount)
{
    EmojiPacketDetail packet;
    packet.packetId = QStringLiteral("p");
    packet.name = QStringLiteral("name");
    packet.introduction = QStringLiteral("intro");
    packet.description = QStringLiteral("desc");
    packet.status = 1;
    packet.downloadStatus = 2;
    packet.backgroundId = QStringLiteral("bg");
    packet.backgroundName = QStringLiteral("bg.png");
    packet.coverId = QStringLiteral("cv");
    packet.coverName = QStringLiteral("cv.png");
    packet.diagramId = QStringLiteral("dg");
    packet.diagramName = QStringLiteral("dg.gif");
    for (int i = 0; i < emojiCount; ++i)
        packet.emojis.append({ i, QStringLiteral("p"), QStringLiteral("e%1").arg(i),
                               QStringLiteral("n%1").arg(i), QStringLiteral("t%1").arg(i),
                               QStringLiteral("tn%1").arg(i) });
    return packet;
}

// The emojis carry neither an index nor a pack id, and the pack carries no status. packReplies()
// expects the index to come from the position in the array and the pack id from the enclosing
// pack, so the second emoji reads "1|p9|e1|1.gif|t1|1.png".
const QByteArray kPackJson
    = R"({"emojiPacketId":"p9","name":"Cats","backgroundId":"b1",)"
      R"("backgroundName":"b.png","diagramId":"d1","diagramName":"d.gif",)"
      R"("coverId":"c1","coverName":"c.png","introduction":"in",)"
      R"("description":"de","emojies":[)"
      R"({"emojiId":"e0","emojiName":"0.gif","thumbnailId":"t0","thumbnailName":"0.png"},)"
      R"({"emojiId":"e1","emojiName":"1.gif","thumbnailId":"t1","thumbnailName":"1.png"},)"
      R"({"emojiId":"e2","emojiName":"2.gif","thumbnailId":"t2","thumbnailName":"2.png"}]})";

} // namespace

// The usual path is to script a reply for one client's URL, send the request through run(), and
// compare the signal's arguments, the requests the service recorded and the log. Qt Test calls the
// slots in the order they are declared and runs init() and cleanup() around each data row, so
// moving a slot changes when it runs.
class TestEmojiPackClients : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void bodies_data();
    void bodies();
    void ownListNeedsVersion();
    void packReplies_data();
    void packReplies();
    void listReplies_data();
    void listReplies();
    void versions_data();
    void versions();
    void failures_data();
    void failures();
    void sessionTimeOuts_data();
    void sessionTimeOuts();
    void hostile_data();
    void hostile();
    void twoRequestsOneClient();
    void deletedWhileWaiting();
    void records_data();
    void records();
    // Last: the process reaches the dev service from here on.
    void demoReplies();

private:
    // Starts a client, waits for its one result, deletes it and waits until
    // its sessions and replies are gone; the result's arguments.
    QList<QVariant> run(int kind, const QString &text, int listType = 1)
    {
        QObject *client = startClient(kind, text, listType);
        const ClientSignals signals_(client);
        const ClientWatch watch(client);
        // Qt Test checks leave the enclosing function with a bare return when they fail, which a
        // function returning a value cannot contain, so the waits stand in void lambdas. A failed
        // wait leaves only its lambda: run() goes on, and the result may then be empty.
        [&] { WAIT_COMPARE(signals_.total(), 1); }();
        QCoreApplication::processEvents();
        // The four clients share this signal name but not its arguments. Add gives code, version,
        // pack; detail gives code, pack; list gives code, packs, version; remove gives code and
        // then the version or a message.
        const QList<QVariant> result = signals_.first(QStringLiteral("signal_OnRequestFinish"));
        delete client;
        [&] { WAIT_VERIFY(watch.allGone()); }();
        [&] { WAIT_COMPARE(liveReplies(), 0); }();
        return result;
    }
    // The reply is keyed by host and path alone, so it answers whatever body is sent there. Both
    // requests of twoRequestsOneClient() are served from one call.
    void script(int kind, const FakeReply &reply)
    {
        const QUrl url(packUrl(kind));
        m_environment.service().setReply(url.host(), url.path(), reply);
    }
    // Callers compare the size with the exact number of requests of their own case, so the
    // service's record has to start empty for each data row.
    QList<FakeRequest> requestsTo(int kind)
    {
        const QUrl url(packUrl(kind));
        return m_environment.service().requests(url.host(), url.path());
    }

    // Must stay the first member: the two references below are initialised from it, and members
    // are initialised in the order they are declared.
    ClientTestBench m_bench;
    Environment &m_environment = m_bench.environment();
    LogProbe &m_log = m_bench.log();
    // A member and not a local of initTestCase(), because its address is given to the application
    // context and has to stay valid while the tests run.
    LoginUserInfo m_user;
};

void TestEmojiPackClients::initTestCase()
{
    // The results are read back out of QVariants, so these types must be known to the meta-type
    // system under the names used in the signals. This is done before any test attaches a
    // recorder.
    qRegisterMetaType<EmojiPacketDetail>("EmojiPacketDetail");
    qRegisterMetaType<QList<EmojiPacketDetail>>("QList<EmojiPacketDetail>");
    qRegisterMetaType<QList<CloudEmotionData>>("QList<CloudEmotionData>");
    QString error;
    // If the bench does not start, this check ends initTestCase() as failed, and Qt Test then
    // skips the test functions instead of running them without a service.
    QVERIFY2(m_bench.start(&error), qPrintable(error));
    // This id comes back in the "User: u-emoji" prefix of the log lines that the tests count, so
    // the two must change together.
    m_user.userId = QStringLiteral("u-emoji");
    m_environment.context()->setLoginUserInfo(&m_user);
}

void TestEmojiPackClients::init()
{
    // The value is the one that bodies() expects in the imAuthId cookie of the request.
    m_bench.beginCase(QStringLiteral("auth-pack"));
}

void TestEmojiPackClients::cleanup()
{
    // Checked here so that a problem found when the case closes fails that row, even if the test's
    // own comparisons all passed.
    QVERIFY(m_bench.endCase());
}

void TestEmojiPackClients::bodies_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("listType");
    QTest::addColumn<QByteArray>("body");
    // The reserved characters must be escaped or they would split the form: the space becomes %20
    // and not "+", "&" becomes %26 and "=" becomes %3D. The 0 in the listType column is unused for
    // this kind.
    QTest::newRow("add") << int(PackAdd) << "p 1&=" << 0
                         << QByteArray("emojiPacketId=p%201%26%3D&source=pc");
    // Text outside ASCII is sent as its UTF-8 bytes, each escaped: this one character is E5 8C 85.
    QTest::newRow("detail") << int(PackInfo) << QString::fromUtf8("包") << 0
                            << QByteArray("emojiPacketId=%E5%8C%85&source=pc");
    QTest::newRow("remove") << int(PackRemove) << "p1" << 0
                            << QByteArray("emojiPacketId=p1&source=pc");
    QTest::newRow("store listing: the type alone")
        << int(PackList) << "" << 0 << QByteArray("type=0");
    // Type 0 drops the version even when the caller gives one, whereas type 1 in the next row
    // sends it after the type.
    QTest::newRow("store listing ignores a version")
        << int(PackList) << "5" << 0 << QByteArray("type=0");
    QTest::newRow("own list with its version")
        << int(PackList) << "12" << 1 << QByteArray("type=1&version=12");
}

void TestEmojiPackClients::bodies()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(int, listType);
    QFETCH(QByteArray, body);
    // A bare code 0 is enough here, although the detail client reports it as 2 for want of a pack.
    // This test ignores the result and looks only at the request and the log.
    script(kind, FakeReply::json(R"({"code":0})"));
    run(kind, text, listType);
    const QList<FakeRequest> requests = requestsTo(kind);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).body, body);
    // Only the start is compared, so a parameter such as a charset may follow the type.
    QVERIFY(requests.at(0).header("Content-Type").startsWith("application/x-www-form-urlencoded"));
    QCOMPARE(requests.at(0).cookie("imAuthId"), QByteArray("auth-pack"));
    QCOMPARE(m_log.count("User: u-emoji RequestUrl: " + packUrl(kind)), 1);
    // The log holds the body in its escaped form, which is plain ASCII, so the conversion from
    // Latin-1 loses nothing. A count of 1 also shows that the line is not written twice.
    QCOMPARE(m_log.count("User: u-emoji RequestBody: " + QString::fromLatin1(body)), 1);
    QCOMPARE(m_log.count("User: u-emoji Error: 0 ResponseBody: {\"code\":0}"), 1);
}

void TestEmojiPackClients::ownListNeedsVersion()
{
    script(PackList, FakeReply::json(R"({"code":0})"));
    HttpGetEmojiPacketList client;
    const ClientSignals signals_(&client);
    // The call itself reports the refusal with 3, against 0 for the accepted call below. No
    // session is created for it, and no signal follows.
    QCOMPARE(client.getEmojiPacketList(1, QString()), 3);
    QVERIFY(client.findChildren<CHttpSession *>().isEmpty());
    QCOMPARE(m_log.count("User: u-emoji version can not be empty"), 1);
    // A request sent after it is the first to reach the service.
    HttpGetEmojiPacketList probe;
    QSignalSpy answered(&probe, &HttpGetEmojiPacketList::signal_OnRequestFinish);
    // Type 0 needs no version, so the empty text refused above is accepted here. The probe uses
    // the same URL, so a request wrongly sent by the first client would make the count below 2.
    QCOMPARE(probe.getEmojiPacketList(0, QString()), 0);
    QVERIFY(answered.wait(30000));
    QCOMPARE(requestsTo(PackList).size(), 1);
    // Checked only after the wait has run the event loop, so a signal that the refused call had
    // queued would have been delivered by now.
    QCOMPARE(signals_.total(), 0);
}

void TestEmojiPackClients::packReplies_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("version");
    // The version is a JSON number in the reply but reaches the signal as text, 42 as "42". The
    // detail client has no version argument, so its row leaves that column empty and the test
    // skips it.
    QTest::newRow("add") << int(PackAdd)
                         << R"({"code":0,"data":{"version":42,"emojiPacket":)" + kPackJson + "}}"
                         << "42";
    QTest::newRow("detail") << int(PackInfo) << R"({"code":0,"data":)" + kPackJson + "}"
                            << "";
}

void TestEmojiPackClients::packReplies()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, reply);
    QFETCH(QString, version);
    script(kind, FakeReply::json(reply));
    const QList<QVariant> result = run(kind, QStringLiteral("p9"));
    QCOMPARE(result.value(0).toInt(), 0);
    if (kind == PackAdd)
        QCOMPARE(result.value(1).toString(), version);
    // The two "0" entries are status and downloadStatus, which the reply does not contain and
    // which therefore keep their defaults.
    QCOMPARE(packetTexts(packetOf(kind, result)),
             (QStringList { "p9", "Cats", "in", "de", "0", "0", "b1", "b.png", "c1", "c.png", "d1",
                            "d.gif", "0|p9|e0|0.gif|t0|0.png", "1|p9|e1|1.gif|t1|1.png",
                            "2|p9|e2|2.gif|t2|2.png" }));
}

void TestEmojiPackClients::listReplies_data()
{
    QTest::addColumn<int>("listType");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("version");
    // The first entry has a backgroundId that the list client must leave out of its result, hence
    // the value "never". The second has nothing but its id, which is enough for a pack to be
    // listed.
    const QByteArray two
        = R"("list":[{"emojiPacketId":"a","name":"A","coverId":"c","coverName":"c.png",)"
          R"("introduction":"i","description":"d","backgroundId":"never"},)"
          R"({"emojiPacketId":"b"}])";
    QTest::newRow("store listing")
        << 0 << R"({"code":0,"data":{"version":9,)" + two + "}}" << QStringList { "a", "b" } << "9";
    QTest::newRow("own list") << 1 << R"({"code":0,"data":{"version":9,)" + two + "}}"
                              << QStringList { "a", "b" } << "9";
    // A version that is not a whole number becomes an empty text, but the packs are still
    // delivered with code 0. The remove client is stricter: hostile_data() expects 2 for a version
    // sent as text.
    QTest::newRow("version a text") << 1 << R"({"code":0,"data":{"version":"9",)" + two + "}}"
                                    << QStringList { "a", "b" } << "";
    QTest::newRow("version a fraction") << 1 << R"({"code":0,"data":{"version":9.5,)" + two + "}}"
                                        << QStringList { "a", "b" } << "";
    // A missing list, or missing data as in the next row, is an empty listing and not a failure.
    // The detail client reports 2 when its data is missing.
    QTest::newRow("no list") << 1 << QByteArray(R"({"code":0,"data":{"version":3}})")
                             << QStringList() << "3";
    QTest::newRow("no data") << 0 << QByteArray(R"({"code":0})") << QStringList() << "";
}

void TestEmojiPackClients::listReplies()
{
    QFETCH(int, listType);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, ids);
    QFETCH(QString, version);
    script(PackList, FakeReply::json(reply));
    const QList<QVariant> result = run(PackList, QStringLiteral("1"), listType);
    QCOMPARE(result.value(0).toInt(), 0);
    const auto packets = qvariant_cast<QList<EmojiPacketDetail>>(result.value(1));
    QStringList read;
    for (const EmojiPacketDetail &packet : packets) {
        read << packet.packetId;
        // The status does not come from the reply: each pack is marked with the type of list that
        // was asked for, 0 or 1.
        QCOMPARE(packet.status, listType);
        QVERIFY(packet.emojis.isEmpty() && packet.backgroundId.isEmpty()
                && packet.diagramId.isEmpty());
    }
    QCOMPARE(read, ids);
    // The first ten entries run from the pack id to the cover name. They leave out the diagram id
    // and name, and the loop above has already found the diagram id empty.
    if (!packets.isEmpty())
        QCOMPARE(packetTexts(packets.at(0)).mid(0, 10),
                 (QStringList { "a", "A", "i", "d", QString::number(listType), "0", "", "", "c",
                                "c.png" }));
    QCOMPARE(result.value(2).toString(), version);
}

void TestEmojiPackClients::versions_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text"); // the version, or the refusal's message
    QTest::newRow("remove") << int(PackRemove) << QByteArray(R"({"code":0,"data":{"version":77}})")
                            << 0 << "77";
    // The service may leave the code out: it reads as 0.
    QTest::newRow("remove without code")
        << int(PackRemove) << QByteArray(R"({"data":{"version":77}})") << 0 << "77";
    // For remove and add a missing version reads as "0", while the list client gives an empty text
    // when the reply has no data.
    QTest::newRow("remove without version")
        << int(PackRemove) << QByteArray(R"({"code":0,"data":{}})") << 0 << "0";
    QTest::newRow("remove without data")
        << int(PackRemove) << QByteArray(R"({"code":0})") << 0 << "0";
    QTest::newRow("add without version")
        << int(PackAdd) << R"({"code":0,"data":{"emojiPacket":)" + kPackJson + "}}" << 0 << "0";
    // A refusal hands on the service's own code. Remove also puts the service's message in the
    // argument that otherwise holds the version; add, in the next row, drops the message and
    // leaves the text empty.
    QTest::newRow("remove refused: the message")
        << int(PackRemove) << QByteArray(R"({"code":1,"msg":"data not found"})") << 1
        << "data not found";
    QTest::newRow("add refused") << int(PackAdd) << QByteArray(R"({"code":5,"msg":"no"})") << 5
                                 << "";
}

void TestEmojiPackClients::versions()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, reply);
    QFETCH(int, code);
    QFETCH(QString, text);
    script(kind, FakeReply::json(reply));
    const QList<QVariant> result = run(kind, QStringLiteral("p9"));
    QCOMPARE(result.value(0).toInt(), code);
    QCOMPARE(result.value(1).toString(), text);
    if (kind == PackAdd && code != 0)
        QVERIFY(packetOf(kind, result).packetId.isEmpty());
}

namespace {

const QList<QPair<const char *, int>> &emojiPackClientKinds()
{
    // Built on the first call and shared by the two data functions that make a row for each
    // client. The text is the first part of the row's name.
    static const QList<QPair<const char *, int>> kinds {
        { "add", PackAdd }, { "detail", PackInfo }, { "list", PackList }, { "remove", PackRemove }
    };
    return kinds;
}

} // namespace

void TestEmojiPackClients::failures_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<int>("code");
    for (const auto &kind : emojiPackClientKinds()) {
        const auto row = [&](const char *name, const FakeReply &reply, int code) {
            // The buffer behind qPrintable() lasts only to the end of this statement, which is
            // enough because newRow() keeps its own copy of the name.
            QTest::newRow(qPrintable(QString::fromLatin1(kind.first) + ", " + name))
                << kind.second << reply << code;
        };
        // Result code 1 stands for a dropped connection or a 500, and 2 for a 404 or a body that
        // cannot be read as a reply. The 500 and 404 rows carry a valid body with code 0 to show
        // that the HTTP status decides first.
        row("dropped", FakeReply::drop(), 1);
        row("500 whatever its code", FakeReply().setStatus(500).setBody(R"({"code":0})"), 1);
        row("404 whatever its body", FakeReply().setStatus(404).setBody(R"({"code":0})"), 2);
        row("empty body", FakeReply(), 2);
        row("not JSON", FakeReply().setBody("<html>ok</html>"), 2);
    }
    // Add needs the pack but not the version: this reply has a version and still fails, while "add
    // without version" in versions_data() succeeds with "0".
    QTest::newRow("add, code 0 without a pack")
        << int(PackAdd) << FakeReply::json(R"({"code":0,"data":{"version":3}})") << 2;
    QTest::newRow("detail, empty data")
        << int(PackInfo) << FakeReply::json(R"({"code":0,"data":{}})") << 2;
    QTest::newRow("detail, no data") << int(PackInfo) << FakeReply::json(R"({"code":0})") << 2;
}

void TestEmojiPackClients::failures()
{
    QFETCH(int, kind);
    QFETCH(FakeReply, reply);
    QFETCH(int, code);
    script(kind, reply);
    // The text must not be empty: run() asks for list type 1 by default, and the list client would
    // refuse that without a version and never emit a signal to wait for.
    const QList<QVariant> result = run(kind, QStringLiteral("1"));
    QCOMPARE(result.value(0).toInt(), code);
    // A failure carries an empty payload.
    if (kind == PackAdd || kind == PackInfo)
        QCOMPARE(packetTexts(packetOf(kind, result)), packetTexts(EmojiPacketDetail()));
    if (kind == PackAdd || kind == PackRemove)
        QCOMPARE(result.value(1).toString(), QString());
    if (kind == PackList) {
        QVERIFY(qvariant_cast<QList<EmojiPacketDetail>>(result.value(1)).isEmpty());
        QCOMPARE(result.value(2).toString(), QString());
    }
}

// The session's own (scaled) time-out ends a stalled request: waited for in a
// test of its own at a small scale.
void TestEmojiPackClients::sessionTimeOuts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<int>("code");
    // The stalled reply never completes, so the result has to come from the session's timer. It
    // gives the same code 1 as a dropped connection.
    for (const auto &kind : emojiPackClientKinds())
        QTest::newRow(qPrintable(QString::fromLatin1(kind.first) + ", session time-out"))
            << kind.second << FakeReply::stall() << 1;
}

void TestEmojiPackClients::sessionTimeOuts()
{
    // QFETCH looks up its columns by name in the row that is running, so the body of failures()
    // works on this table as well. The column names and types of both tables must stay the same
    // for that.
    failures();
}

void TestEmojiPackClients::hostile_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("code");
    // 1 << 20 is 1,048,576 bytes, the size that hostile() expects to find again in the result.
    const QByteArray big(1 << 20, 'x');
    // Wraps members in a detail reply that is otherwise valid, so only the member under test can
    // cause the failure. The argument "name":["a"] gives
    // {"code":0,"data":{"emojiPacketId":"p","name":["a"]}}.
    const auto pack = [](const QByteArray &members) {
        return R"({"code":0,"data":{"emojiPacketId":"p",)" + members + "}}";
    };
    // A code that is left out reads as 0, but a code of the wrong type is an error, even when its
    // text would convert to 0.
    QTest::newRow("code a text") << int(PackRemove) << QByteArray(R"({"code":"0"})") << 2;
    QTest::newRow("code an object") << int(PackInfo) << QByteArray(R"({"code":{}})") << 2;
    // Cutting off the fraction would turn 0.5 into 0 and report success, so the code must be a
    // whole number.
    QTest::newRow("code a fraction") << int(PackList) << QByteArray(R"({"code":0.5})") << 2;
    // 4294967296 is 2 to the power 32. Its low 32 bits are all zero, so a plain narrowing to int
    // would read it as 0 and pass it off as success.
    QTest::newRow("code beyond an int")
        << int(PackAdd) << QByteArray(R"({"code":4294967296})") << 2;
    QTest::newRow("root an array") << int(PackList) << QByteArray(R"([{"code":0}])") << 2;
    QTest::newRow("data an array") << int(PackInfo) << QByteArray(R"({"code":0,"data":[1]})") << 2;
    QTest::newRow("list data a text")
        << int(PackList) << QByteArray(R"({"code":0,"data":"x"})") << 2;
    // An empty array is refused, although the empty object in versions_data() is accepted: the
    // type of "data" counts, not whether it holds anything.
    QTest::newRow("remove data an array")
        << int(PackRemove) << QByteArray(R"({"code":0,"data":[]})") << 2;
    QTest::newRow("remove version a text")
        << int(PackRemove) << QByteArray(R"({"code":0,"data":{"version":"1"}})") << 2;
    QTest::newRow("emojies an object") << int(PackInfo) << pack(R"("emojies":{"a":1})") << 2;
    QTest::newRow("emojies numbers") << int(PackInfo) << pack(R"("emojies":[1,2])") << 2;
    QTest::newRow("emoji id an object")
        << int(PackInfo) << pack(R"("emojies":[{"emojiId":{}}])") << 2;
    QTest::newRow("name an array") << int(PackInfo) << pack(R"("name":["a"])") << 2;
    QTest::newRow("emojiPacket an array")
        << int(PackAdd) << QByteArray(R"({"code":0,"data":{"emojiPacket":[]}})") << 2;
    QTest::newRow("list an object")
        << int(PackList) << QByteArray(R"({"code":0,"data":{"list":{}}})") << 2;
    QTest::newRow("list of numbers")
        << int(PackList) << QByteArray(R"({"code":0,"data":{"list":[1]}})") << 2;
    // Size alone is no error. These last two rows expect code 0 with the long texts delivered
    // whole.
    QTest::newRow("1 MB texts") << int(PackInfo)
                                << pack(R"("name":")" + big
                                        + R"(","emojies":[{"emojiId":"e","emojiName":")" + big
                                        + R"("}])")
                                << 0;
    QTest::newRow("1 MB list text")
        << int(PackList) << R"({"code":0,"data":{"list":[{"emojiPacketId":")" + big + R"("}]}})"
        << 0;
}

void TestEmojiPackClients::hostile()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, reply);
    QFETCH(int, code);
    script(kind, FakeReply::json(reply));
    const QList<QVariant> result = run(kind, QStringLiteral("1"));
    QCOMPARE(result.value(0).toInt(), code);
    // Among the detail rows only the one with the long texts has code 0, so the sizes below belong
    // to it and show that nothing was cut short.
    if (code == 0 && kind == PackInfo) {
        const EmojiPacketDetail packet = packetOf(kind, result);
        QCOMPARE(packet.name.size(), 1 << 20);
        QCOMPARE(packet.emojis.size(), 1);
        QCOMPARE(packet.emojis.at(0).emojiName.size(), 1 << 20);
    }
    if (code == 0 && kind == PackList)
        QCOMPARE(qvariant_cast<QList<EmojiPacketDetail>>(result.value(1)).at(0).packetId.size(),
                 1 << 20);
}

void TestEmojiPackClients::twoRequestsOneClient()
{
    script(PackRemove, FakeReply::json(R"({"code":0,"data":{"version":1}})"));
    auto *client = new HttpRemoveEmojiPacket;
    QSignalSpy spy(client, &HttpRemoveEmojiPacket::signal_OnRequestFinish);
    const ClientWatch watch(client);
    client->removeEmojiPacket(QStringLiteral("a"));
    client->removeEmojiPacket(QStringLiteral("b"));
    WAIT_COMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toInt(), 0);
    QCOMPARE(spy.at(1).at(0).toInt(), 0);
    // Each request has a session of its own, and both are still children of the client after their
    // results came. The count has to be taken before the delete, which destroys them.
    QCOMPARE(client->findChildren<CHttpSession *>().size(), 2);
    delete client;
    WAIT_VERIFY(watch.allGone());
    WAIT_COMPARE(liveReplies(), 0);
    QCOMPARE(requestsTo(PackRemove).size(), 2);
}

void TestEmojiPackClients::deletedWhileWaiting()
{
    // The gate makes the service hold this reply back until releaseGate(), so the client can be
    // deleted at a known point while its request is open.
    script(PackInfo, FakeReply::json(R"({"code":0})").setGated());
    QPointer<QObject> client = startClient(PackInfo, QStringLiteral("p"));
    const ClientSignals signals_(client);
    // Without this wait the client might be deleted before its request reached the service, and
    // the test would not cover a request in flight.
    WAIT_COMPARE(m_environment.service().gateHeld(), 1);
    QPointer<CHttpSession> session = client->findChild<CHttpSession *>();
    delete client;
    // The session is a child of the client, so it is destroyed within the delete and the guarded
    // pointer is null at once, with no event loop needed.
    QVERIFY(!session);
    WAIT_COMPARE(liveReplies(), 0);
    // Opened only after the client and its network replies are gone. The answer then has nobody to
    // go to, and the count below confirms that no signal came from it.
    m_environment.service().releaseGate();
    QCoreApplication::processEvents();
    QCOMPARE(signals_.total(), 0);
}

void TestEmojiPackClients::records_data()
{
    QTest::addColumn<int>("emojiCount");
    QTest::newRow("no emoji") << 0;
    QTest::newRow("one emoji") << 1;
    QTest::newRow("many emojis") << 40;
}

void TestEmojiPackClients::records()
{
    QFETCH(int, emojiCount);
    // A pack read from an empty "data" is the default pack, member by member.
    EmojiPacketDetail fromEmpty = packetWith(2);
    // The pack starts out filled, so any member the reader fails to reset would show. The reader
    // accepts an empty object; it is the detail client that turns empty data into code 2.
    QVERIFY(EmojiPacketReader::readPacket(Json::Value(Json::objectValue), &fromEmpty));
    QCOMPARE(packetTexts(fromEmpty), packetTexts(EmojiPacketDetail()));
    // Spells the defaults out as well, because the comparison above would still pass if both sides
    // shared the same wrong default.
    QCOMPARE(packetTexts(EmojiPacketDetail()),
             (QStringList { "", "", "", "", "0", "0", "", "", "", "", "", "" }));

    const EmojiPacketDetail source = packetWith(emojiCount);
    const QStringList before = packetTexts(source);
    EmojiPacketDetail copy(source);
    QCOMPARE(packetTexts(copy), before);
    EmojiPacketDetail assigned;
    assigned = source;
    QCOMPARE(packetTexts(assigned), before);
    // Changes both copies in different ways, including members of the emoji list, to show that the
    // source shares nothing with them that can be altered. The append makes the list differ even
    // in the row without emojis.
    copy.name = QStringLiteral("changed");
    copy.status = 0;
    // Indexing an empty list is not allowed, and the "no emoji" row has none.
    if (!copy.emojis.isEmpty())
        copy.emojis[0].emojiId = QStringLiteral("changed");
    copy.emojis.append(EmojiDetail());
    assigned.emojis.clear();
    QCOMPARE(packetTexts(source), before);
}

void TestEmojiPackClients::demoReplies()
{
    // Lives until the end of this function, so the requests below must all finish before it
    // returns.
    DevServiceProcess devService;
    QString error;
    QVERIFY2(devService.start(TestPaths::inBuildTree(DEVSERVICE_PROGRAM),
                              TestPaths::inBuildTree(SAMPLE_REPLIES),
                              TestSupport::makeCaseDir(QStringLiteral("devservice")), &error),
             qPrintable(error));
    // Switched only once the process has started, since the requests that follow go to it and no
    // longer to the scripted replies.
    m_environment.setEnvironmentType(0);

    // An empty text is accepted here because type 0 needs no version.
    QList<QVariant> result = run(PackList, QString(), 0);
    QCOMPARE(result.value(0).toInt(), 0);
    const auto listing = qvariant_cast<QList<EmojiPacketDetail>>(result.value(1));
    QCOMPARE(listing.size(), 4);
    result = run(PackInfo, QStringLiteral("pack-cats"));
    QCOMPARE(result.value(0).toInt(), 0);
    QCOMPARE(packetOf(PackInfo, result).packetId, QStringLiteral("pack-cats"));
    QVERIFY(!packetOf(PackInfo, result).emojis.isEmpty());
    result = run(PackAdd, QStringLiteral("pack-dogs"));
    QCOMPARE(result.value(0).toInt(), 0);
    QCOMPARE(packetOf(PackAdd, result).packetId, QStringLiteral("pack-dogs"));
    result = run(PackRemove, QStringLiteral("pack-dogs"));
    QCOMPARE(result.value(0).toInt(), 0);

    // The six cloud-emoticon routes: two pictures, a promotion set of three, the switch on.
    const QList<QPair<std::function<void(HttpCloudEmotion *)>, int>> cloud {
        { [](HttpCloudEmotion *c) { c->getCloudEmotionList(QStringLiteral("0")); }, 2 },
        { [](HttpCloudEmotion *c) { c->addCloudEmotion({}); }, 2 },
        { [](HttpCloudEmotion *c) { c->deleteCloudEmotion({ QStringLiteral("cloud-1") }); }, -1 },
        { [](HttpCloudEmotion *c) { c->moveCloudEmotion({ QStringLiteral("cloud-2") }); }, 2 },
        { [](HttpCloudEmotion *c) { c->getCloudPromotionEmotionList(QStringLiteral("0")); }, 3 },
        { [](HttpCloudEmotion *c) { c->getCloudPromotionEnable(); }, -1 },
    };
    for (const auto &operation : cloud) {
        // Unlike run(), the loop never deletes the client; it waits for everything watched to
        // disappear without that.
        QPointer<HttpCloudEmotion> client = new HttpCloudEmotion;
        const ClientSignals signals_(client);
        const ClientWatch watch(client);
        operation.first(client);
        WAIT_VERIFY(watch.allGone());
        const QStringList names = signals_.emitted();
        // These operations do not share one signal name, so the name is taken from the recording.
        // The recorder is read after the wait, and exactly one signal may have been emitted.
        QCOMPARE(names.size(), 1);
        const QList<QVariant> answer = signals_.first(names.at(0));
        QCOMPARE(answer.value(0).toBool(), true);
        if (operation.second >= 0)
            QCOMPARE(qvariant_cast<QList<CloudEmotionData>>(answer.value(2)).size(),
                     operation.second);
        // For this operation the third argument is the switch itself and not a list.
        if (names.at(0) == QLatin1String("signal_getCloudPromotionEnableFinished"))
            QCOMPARE(answer.value(2).toBool(), true);
    }
}

TOVANE_TEST_MAIN(TestEmojiPackClients, QCoreApplication)
#include "tst_emoji_pack_clients.moc"
