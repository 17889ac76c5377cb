// The organisation, search, presence and message-list readers on hostile
// replies: wrong types at every level, missing members, huge and strange
// texts, pictures that would leave their folder, nesting past the JSON
// layer's limit. Each gives its records or an error, never an exception or a
// crash; a few go through the client to its one result.
#include "attention/concernmessagereader.h"
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "httptestkit.h"
#include "json/jsonaccess.h"
#include "org/contactsearchreader.h"
#include "org/httporgfun.h"
#include "org/orgreplyreader.h"
#include "orgspies.h"
#include "testmain.h"

#include <QPointer>

using namespace HttpTestKit;

namespace {

// A location whose branch is `levels` departments deep.
QByteArray nestedLocation(int levels)
{
    QByteArray open;
    QByteArray close;
    for (int i = 0; i < levels; ++i) {
        open += R"({"org":[{"orgId":"d)" + QByteArray::number(i) + R"(","children":)";
        close += "}]}";
    }
    return R"({"code":0,"location":{"orgId":"L","children":)" + open + "{}" + close + "}}";
}

ContactSearchReader::Account hostileAccount()
{
    return { QStringLiteral("C1"), QStringLiteral("/data/u1") };
}

} // namespace

class TestOrgHostile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void treeAndLocation_data();
    void treeAndLocation();
    void search_data();
    void search();
    void presences_data();
    void presences();
    void messages_data();
    void messages();
    void textsKeptWhole();
    void photoNamesStayInTheirFolder_data();
    void photoNamesStayInTheirFolder();
    void throughTheClient_data();
    void throughTheClient();

private:
    Environment m_environment;
};

void TestOrgHostile::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
}

void TestOrgHostile::treeAndLocation_data()
{
    QTest::addColumn<bool>("location");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("elements"); // -1: an error

    QTest::newRow("tree: empty object") << false << QByteArray("{}") << 0;
    QTest::newRow("tree: root a text") << false << QByteArray(R"("x")") << -1;
    QTest::newRow("tree: root null") << false << QByteArray("null") << -1;
    QTest::newRow("tree: code a text") << false << QByteArray(R"({"code":"0"})") << -1;
    QTest::newRow("tree: org an object") << false << QByteArray(R"({"org":{}})") << -1;
    QTest::newRow("tree: org entry a number") << false << QByteArray(R"({"org":[1]})") << -1;
    QTest::newRow("tree: org name an object") << false << QByteArray(R"({"org":[{"orgName":{}}]})")
                                              << -1;
    QTest::newRow("tree: emp a text") << false << QByteArray(R"({"emp":"u"})") << -1;
    QTest::newRow("tree: nick name a number") << false
                                              << QByteArray(R"({"emp":[{"nickName":12}]})") << 1;
    QTest::newRow("tree: presence an object")
        << false << QByteArray(R"({"emp":[{"presence":{}}]})") << -1;
    QTest::newRow("tree: presence entry a text")
        << false << QByteArray(R"({"emp":[{"presence":["x"]}]})") << -1;
    QTest::newRow("tree: av a text") << false
                                     << QByteArray(R"({"emp":[{"presence":[{"av":"true"}]}]})")
                                     << -1;
    QTest::newRow("tree: rsc an array") << false
                                        << QByteArray(R"({"emp":[{"presence":[{"rsc":[]}]}]})")
                                        << -1;
    QTest::newRow("tree: nulls") << false
                                 << QByteArray(R"({"code":null,"org":null,"emp":[{"presence":null,
                                        "userId":null}]})")
                                 << 1;
    QTest::newRow("location: missing") << true << QByteArray("{}") << 1;
    QTest::newRow("location: an array") << true << QByteArray(R"({"location":[]})") << -1;
    QTest::newRow("location: authType a text")
        << true << QByteArray(R"({"location":{"authType":"1"}})") << -1;
    QTest::newRow("location: children an array")
        << true << QByteArray(R"({"location":{"children":[1]}})") << -1;
    QTest::newRow("location: children empty") << true
                                              << QByteArray(R"({"location":{"children":{}}})") << 1;
    QTest::newRow("location: nested children a text")
        << true << QByteArray(R"({"location":{"children":{"org":[{"children":"x"}]}}})") << -1;
    QTest::newRow("location: nested employee wrong")
        << true
        << QByteArray(R"({"location":{"children":{"org":[{"children":{"emp":[[]]}}]}}})") << -1;
    QTest::newRow("location: 250 levels") << true << nestedLocation(250) << 251;
    QTest::newRow("location: past the nesting limit") << true << nestedLocation(400) << -1;
}

void TestOrgHostile::treeAndLocation()
{
    QFETCH(bool, location);
    QFETCH(QByteArray, body);
    QFETCH(int, elements);
    const OrgReplyReader::Result result
        = location ? OrgReplyReader::readLocation(body) : OrgReplyReader::readTree(body);
    QCOMPARE(result.ok, elements >= 0);
    QCOMPARE(result.elements.size(), qMax(elements, 0));
    QCOMPARE(result.error.isEmpty(), result.ok);
}

void TestOrgHostile::search_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");

    QTest::newRow("empty object") << QByteArray("{}") << true;
    QTest::newRow("root an array") << QByteArray("[]") << false;
    QTest::newRow("code a text") << QByteArray(R"({"code":"-1216"})") << false;
    QTest::newRow("data an array") << QByteArray(R"({"data":[]})") << false;
    QTest::newRow("data a number, code refused") << QByteArray(R"({"code":5,"data":1})") << false;
    QTest::newRow("count a text") << QByteArray(R"({"data":{"count":"3"}})") << false;
    QTest::newRow("userList an object") << QByteArray(R"({"data":{"userList":{}}})") << false;
    QTest::newRow("user a number") << QByteArray(R"({"data":{"userList":[1]}})") << false;
    QTest::newRow("honorLevel a text") << QByteArray(R"({"data":{"userList":[{"honorLevel":"1"}]}})")
                                       << false;
    QTest::newRow("presenceList a text")
        << QByteArray(R"({"data":{"userList":[{"presenceList":"x"}]}})") << false;
    QTest::newRow("available an array")
        << QByteArray(R"({"data":{"userList":[{"presenceList":[{"available":[]}]}]}})") << false;
    QTest::newRow("orgList entry wrong") << QByteArray(R"({"data":{"orgList":[{"orgName":{}}]}})")
                                         << false;
    QTest::newRow("room a text") << QByteArray(R"({"data":{"room":"r"}})") << false;
    QTest::newRow("room flag a text") << QByteArray(R"({"data":{"room":{"qrEnable":"yes"}}})")
                                      << false;
    QTest::newRow("subOwner a text") << QByteArray(R"({"data":{"room":{"subOwner":"s"}}})")
                                     << false;
    QTest::newRow("subOwner entry a number")
        << QByteArray(R"({"data":{"room":{"subOwner":["s",1]}}})") << false;
    QTest::newRow("room null") << QByteArray(R"({"data":{"room":null}})") << true;
    QTest::newRow("flags as numbers") << QByteArray(R"({"data":{"room":{"dismissed":1}}})") << true;
}

void TestOrgHostile::search()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    const ContactSearchReader::Result result = ContactSearchReader::read(body, hostileAccount());
    QCOMPARE(result.ok, ok);
    QCOMPARE(result.error.isEmpty(), ok);
    if (!ok)
        QVERIFY(result.users.userList.isEmpty() && result.departments.isEmpty()
                && result.room.roomJid.isEmpty());
}

void TestOrgHostile::presences_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("users"); // -1: an error

    QTest::newRow("empty object") << QByteArray("{}") << 0;
    QTest::newRow("data an object") << QByteArray(R"({"data":{}})") << -1;
    QTest::newRow("entry a text") << QByteArray(R"({"data":["a"]})") << -1;
    QTest::newRow("userId an array") << QByteArray(R"({"data":[{"userId":[]}]})") << -1;
    QTest::newRow("presenceList a number") << QByteArray(R"({"data":[{"presenceList":1}]})") << -1;
    QTest::newRow("entry of the list a text")
        << QByteArray(R"({"data":[{"userId":"a","presenceList":["x"]}]})") << -1;
    QTest::newRow("missing members") << QByteArray(R"({"data":[{},{"userId":"b"}]})") << 2;
}

void TestOrgHostile::presences()
{
    QFETCH(QByteArray, body);
    QFETCH(int, users);
    const OrgReplyReader::PresenceResult result = OrgReplyReader::readPresences(body);
    QCOMPARE(result.ok, users >= 0);
    QCOMPARE(result.presences.size(), qMax(users, 0));
}

void TestOrgHostile::messages_data()
{
    QTest::addColumn<bool>("mention");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("messages"); // -1: an error

    for (const bool mention : { false, true }) {
        const QByteArray tag = mention ? "mention: " : "attention: ";
        QTest::newRow(tag + "null") << mention << QByteArray("null") << 0;
        QTest::newRow(tag + "an object") << mention << QByteArray("{}") << -1;
        QTest::newRow(tag + "element a number") << mention << QByteArray("[1]") << -1;
        QTest::newRow(tag + "seq a text") << mention << QByteArray(R"([{"seq":"1"}])") << -1;
        QTest::newRow(tag + "read a text") << mention << QByteArray(R"([{"read":"1"}])") << -1;
        QTest::newRow(tag + "body an array") << mention << QByteArray(R"([{"body":[]}])") << -1;
        QTest::newRow(tag + "seq beyond 64 bits")
            << mention << QByteArray(R"([{"seq":18446744073709551615}])") << -1;
        QTest::newRow(tag + "missing members") << mention << QByteArray("[{},{}]") << 2;
    }
    QTest::newRow("attention: burnAfterRead a text")
        << false << QByteArray(R"([{"burnAfterRead":"yes"}])") << -1;
    QTest::newRow("mention: burnAfterRead not read")
        << true << QByteArray(R"([{"burnAfterRead":"yes"}])") << 1;
}

void TestOrgHostile::messages()
{
    QFETCH(bool, mention);
    QFETCH(QByteArray, data);
    QFETCH(int, messages);
    Json::Value value;
    QVERIFY(JsonAccess::parse(data, &value));
    QList<ConcernMessageData> read;
    QString error;
    const bool ok = ConcernMessageReader::read(
        value, mention ? ConcernMessageReader::kMention : ConcernMessageReader::kAttention, &read,
        &error);
    QCOMPARE(ok, messages >= 0);
    QCOMPARE(read.size(), qMax(messages, 0));
    QCOMPARE(error.isEmpty(), ok);
}

void TestOrgHostile::textsKeptWhole()
{
    const QString huge(1 << 20, QChar(0x7814)); // 1 MB of 研, twice that in UTF-8 and more
    const QString strange = QStringLiteral("a\u0000b'; DROP TABLE org; --\"\\");
    const QByteArray hugeJson = JsonAccess::writeCompact(JsonAccess::fromText(huge)).toUtf8();
    const QByteArray strangeJson = JsonAccess::writeCompact(JsonAccess::fromText(strange)).toUtf8();

    const OrgReplyReader::Result tree = OrgReplyReader::readTree(
        R"({"org":[{"orgId":)" + strangeJson + R"(,"orgName":)" + hugeJson
        + R"(,"spelling":"s"}],"emp":[{"nickName":)" + strangeJson + "}]}");
    QVERIFY2(tree.ok, qPrintable(tree.error));
    QCOMPARE(tree.elements.at(0).name, huge);
    QCOMPARE(tree.elements.at(0).elementId, strange);
    QCOMPARE(tree.elements.at(1).name, strange);

    const ContactSearchReader::Result found = ContactSearchReader::read(
        R"({"data":{"userList":[{"userId":)" + strangeJson + R"(,"nickName":)" + hugeJson
            + R"(}],"room":{"subject":)" + strangeJson + "}}}",
        hostileAccount());
    QVERIFY2(found.ok, qPrintable(found.error));
    QCOMPARE(found.users.userList.at(0).nickName, huge);
    QCOMPARE(found.users.userList.at(0).userId, strange);
    QCOMPARE(found.room.roomName, strange);

    Json::Value data;
    QVERIFY(JsonAccess::parse(R"([{"body":)" + hugeJson + R"(,"sessionId":)" + strangeJson + "}]",
                              &data));
    QList<ConcernMessageData> messages;
    QString error;
    QVERIFY(ConcernMessageReader::read(data, ConcernMessageReader::kAttention, &messages, &error));
    QCOMPARE(messages.at(0).body, huge);
    QCOMPARE(messages.at(0).sessionId, strange);
}

void TestOrgHostile::photoNamesStayInTheirFolder_data()
{
    QTest::addColumn<QString>("photoName");
    QTest::newRow("parent folder") << "..";
    QTest::newRow("separator") << "a/b.jpg";
    QTest::newRow("climbing") << "../../etc/passwd";
    QTest::newRow("backslash") << "a\\b.jpg";
    QTest::newRow("NUL") << QStringLiteral("a\u0000b");
}

void TestOrgHostile::photoNamesStayInTheirFolder()
{
    QFETCH(QString, photoName);
    const QByteArray name = JsonAccess::writeCompact(JsonAccess::fromText(photoName)).toUtf8();
    const ContactSearchReader::Result found = ContactSearchReader::read(
        R"({"data":{"userList":[{"photoName":)" + name + R"(}],"room":{"img":)" + name + "}}}",
        hostileAccount());
    QVERIFY2(found.ok, qPrintable(found.error));
    QCOMPARE(found.users.userList.at(0).photoName, photoName); // kept as sent
    QCOMPARE(found.users.userList.at(0).headImagePath, kDefaultHead);
    QCOMPARE(found.room.headImage, MucData().headImage);
}

void TestOrgHostile::throughTheClient_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("signal");
    QTest::newRow("past the nesting limit") << nestedLocation(400) << "signal_locateOrgFail";
    QTest::newRow("wrong type deep down")
        << QByteArray(R"({"location":{"children":{"org":[{"children":{"org":[{"orgId":[]}]}}]}}})")
        << "signal_locateOrgFail";
    QTest::newRow("250 levels") << nestedLocation(250) << "signal_locateOrgElements";
}

void TestOrgHostile::throughTheClient()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, signal);
    const QUrl route(getUrlCenterOrganizationGetPCLocation());
    m_environment.service().setReply(route.host(), route.path(), FakeReply::json(body));
    QPointer<HttpOrgFun> client = new HttpOrgFun;
    OrgSpies spies(client);
    const ClientWatch watch(client);
    client->locateOrg(QStringLiteral("u"), false);
    WAIT_COMPARE(spies.total(), 1);
    WAIT_VERIFY(watch.allGone());
    WAIT_COMPARE(liveReplies(), 0);
    QCOMPARE(spies.total(), 1);
    QCOMPARE(spies.name(), signal);
}

TOVANE_TEST_MAIN(TestOrgHostile, QCoreApplication)
#include "tst_org_hostile.moc"
