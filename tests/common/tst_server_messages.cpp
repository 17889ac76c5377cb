/*
 * Feeds JSON texts to ServerMessageData::fromJson() and compares a dump of the record with that of
 * a default one. A readable row lists the members expected to differ from the defaults, so a
 * member set by mistake fails as well as one left unset. Unreadable elements go into a record that
 * is already filled, to show that nothing of the old message survives. The last test covers the
 * persons inside notices, which follow a milder rule for their number.
 */
#include "recordkit.h"
#include "testmain.h"

#include "bodies/servermessagedata.h"
#include "json/jsonaccess.h"

#include <QtTest>

using namespace RecordKit;

// The server-history reader: one element of the history reply into a
// ServerMessageData, by message type. Every member a row does not name must
// keep its default; an element that cannot be read leaves the whole record
// at its defaults with an empty type.
class TestServerMessages : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void unreadableElements_data();
    void unreadableElements();
    void personRule_data();
    void personRule();
};

namespace {

Json::Value element(const QString &text)
{
    // A fixture that doesn't parse is a mistake in the test itself, so the run is aborted instead
    // of passing a null value on to the reader.
    Json::Value value;
    if (!JsonAccess::parse(text, &value))
        qFatal("fixture is not JSON: %s", qPrintable(text));
    return value;
}

// Each entry of members is one dump line, the member's path and its value, texts in quotes.
void row(const char *name, const char *json, const QStringList &members)
{
    QTest::newRow(name) << QString::fromUtf8(json) << members;
}

} // namespace

// Rows also carry members that the type must ignore; these are simply absent from the list. The
// 101 row sends five persons and expects three: the one with an empty id and the one without an id
// are dropped. For the others, s as 1 or true gives 1, while s as the text "1" stays 0 and so
// isn't listed.
void TestServerMessages::reads_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("members");

    // Chat messages.
    row("header and chat",
        R"({"tp":1,"sid":"s1","ctr":"c","ctrRsc":"pc","ct":1700000000000,"ctrNn":"Ann","seq":42,)"
        R"("mid":"m1","fm":2,"sc":"SC","rtp":3,"bar":true,"subtp":1,"bd":"hi"})",
        { "type=\"1\"", "sid=\"s1\"", "ctr=\"c\"", "ctrRsc=\"pc\"", "ct=1700000000000",
          "ctrNn=\"Ann\"", "seq=42", "mid=\"m1\"", "fm=2", "sc=\"SC\"", "rtp=3", "bar=true",
          "subtp=1", "bd=\"hi\"", "noticeContent.sc=\"SC\"" });
    // A null counts as a missing member: neither sc nor its copy in noticeContent is set.
    row("chat without service", R"({"tp":1,"bd":"x","sc":null})", { "type=\"1\"", "bd=\"x\"" });
    row("group chat", R"({"tp":2,"subtp":4,"bd":"b","ats":"u1,u2","arc":7,"tid":"t","tn":"topic"})",
        { "type=\"2\"", "subtp=4", "bd=\"b\"", "ats=\"u1,u2\"", "arc=7", "tid=\"t\"",
          "tn=\"topic\"" });
    // The topic name is taken only together with a topic id.
    row("group chat without topic id", R"({"tp":2,"tn":"not read"})", { "type=\"2\"" });
    // One sc fills two members, and the number 1 is accepted for the flag se.
    row("service message",
        R"({"tp":3,"subtp":5,"bd":"{}","sc":"S","fd":true,"se":1,"tt":"Title","srv":2,"bc":"B",)"
        R"("st":4})",
        { "type=\"3\"", "subtp=5", "bd=\"{}\"", "sc=\"S\"", "noticeContent.sc=\"S\"",
          "noticeContent.fd=true", "noticeContent.se=true", "noticeContent.title=\"Title\"",
          "noticeContent.srvType=2", "noticeContent.businessCode=\"B\"",
          "noticeContent.status=4" });
    // With srv 0 the business code and the status are left unread.
    row("service message of type 0", R"({"tp":3,"srv":0,"bc":"B","st":4})", { "type=\"3\"" });
    // The forward flag wins over the type: the element is read like a chat message, so sys, his
    // and the invited persons are ignored and groupNotice stays at its defaults.
    row("forward of a group notice",
        R"({"tp":101,"fw":true,"subtp":1,"bd":"x","sc":"S","sys":true,"his":false,)"
        R"("invitee":[{"id":"u"}]})",
        { "type=\"101\"", "fw=true", "subtp=1", "bd=\"x\"", "sc=\"S\"", "noticeContent.sc=\"S\"" });

    // Group notices.
    row("101",
        R"({"tp":101,"sys":true,"his":true,"in":true,"invitee":[{"id":"u1","n":"A","p":"p","s":1},)"
        R"({"id":"","n":"dropped"},{"n":"no id"},{"id":"u2","s":true},{"id":"u3","s":"1"}]})",
        { "type=\"101\"", "groupNotice.type=\"101\"", "groupNotice.sys=true", "groupNotice.in=true",
          "groupNotice.members=size 3", "groupNotice.members.[0].id=\"u1\"",
          "groupNotice.members.[0].n=\"A\"", "groupNotice.members.[0].p=\"p\"",
          "groupNotice.members.[0].s=1", "groupNotice.members.[1].id=\"u2\"",
          "groupNotice.members.[1].s=1", "groupNotice.members.[2].id=\"u3\"" });
    // his is true by default, so a 101 that doesn't name it changes it to false. That is also why
    // the row above, which sends true, doesn't list it.
    row("101 without his", R"({"tp":101})",
        { "type=\"101\"", "groupNotice.type=\"101\"", "his=false" });
    row("102", R"({"tp":102,"quitId":"u1","quitNick":"Ann"})",
        { "type=\"102\"", "groupNotice.type=\"102\"", "groupNotice.quitId=\"u1\"",
          "groupNotice.quitNick=\"Ann\"" });
    // Here his is not read at all: the false that was sent must not show up as a difference.
    row("102 keeps his", R"({"tp":102,"his":false})",
        { "type=\"102\"", "groupNotice.type=\"102\"" });
    // The subject belongs to 104 alone among these two rows; 103 sets nothing but the type.
    row("103", R"({"tp":103,"subject":"not read"})",
        { "type=\"103\"", "groupNotice.type=\"103\"" });
    row("104", R"({"tp":104,"subject":"New name"})",
        { "type=\"104\"", "groupNotice.type=\"104\"", "groupNotice.subject=\"New name\"" });
    row("105", R"({"tp":105,"trId":"u9","trNick":"Zed"})",
        { "type=\"105\"", "groupNotice.type=\"105\"", "groupNotice.trId=\"u9\"",
          "groupNotice.trNick=\"Zed\"" });
    row("106", R"({"tp":106,"invitee":[{"id":"u1"}],"shareId":"s","shareNick":"S"})",
        { "type=\"106\"", "groupNotice.type=\"106\"", "groupNotice.members=size 1",
          "groupNotice.members.[0].id=\"u1\"", "groupNotice.shareId=\"s\"",
          "groupNotice.shareNick=\"S\"" });
    row("107", R"({"tp":107,"qr":true})",
        { "type=\"107\"", "groupNotice.type=\"107\"", "groupNotice.qr=true" });
    // A flag given as a number: 1 reads as true.
    row("108", R"({"tp":108,"vld":1})",
        { "type=\"108\"", "groupNotice.type=\"108\"", "groupNotice.vld=true" });
    row("109", R"({"tp":109,"wm":true})",
        { "type=\"109\"", "groupNotice.type=\"109\"", "groupNotice.wm=true" });
    row("110", R"({"tp":110,"chd":true})",
        { "type=\"110\"", "groupNotice.type=\"110\"", "groupNotice.chd=true" });
    // The same JSON name op lands in soOp here and in chsOp for 112, and the persons come from so
    // or chs, though both lists end up in members.
    row("111", R"({"tp":111,"op":-2,"so":[{"id":"u1","n":"A"}]})",
        { "type=\"111\"", "groupNotice.type=\"111\"", "groupNotice.soOp=-2",
          "groupNotice.members=size 1", "groupNotice.members.[0].id=\"u1\"",
          "groupNotice.members.[0].n=\"A\"" });
    row("112", R"({"tp":112,"sid":"g1","op":2,"cht":3,"chs":[{"id":"u1"},{"id":"u2"}]})",
        { "type=\"112\"", "sid=\"g1\"", "groupNotice.type=\"112\"", "groupNotice.chsOp=2",
          "groupNotice.cht=3", "groupNotice.members=size 2", "groupNotice.members.[0].id=\"u1\"",
          "groupNotice.members.[1].id=\"u2\"" });
    // For this session id the reader stops after the header, so not even groupNotice.type is set.
    // The next row shows that the plain name System gets no such treatment.
    row("112 of the system session", R"({"tp":112,"sid":"g_system_1","op":2,"chs":[{"id":"u"}]})",
        { "type=\"112\"", "sid=\"g_system_1\"" });
    row("112 of a session named System", R"({"tp":112,"sid":"System","op":2})",
        { "type=\"112\"", "sid=\"System\"", "groupNotice.type=\"112\"", "groupNotice.chsOp=2" });
    // An empty list leaves members at its default, so no size is listed.
    row("113", R"({"tp":113,"invitee":[],"shareId":"s","shareNick":"S"})",
        { "type=\"113\"", "groupNotice.type=\"113\"", "groupNotice.shareId=\"s\"",
          "groupNotice.shareNick=\"S\"" });
    row("114", R"({"tp":114,"es":true})",
        { "type=\"114\"", "groupNotice.type=\"114\"", "groupNotice.es=true" });
    row("115", R"({"tp":115,"atAll":true})",
        { "type=\"115\"", "groupNotice.type=\"115\"", "groupNotice.atAll=true" });

    // Agent notices: kinds 0 to 3.
    row("201",
        R"({"tp":201,"agtId":"a","wgN":"not read","uv":{"id":"u","n":"U"},"av":{"id":"v","n":"V"}})",
        { "type=\"201\"", "agentNotice.agtId=\"a\"", "agentNotice.uvId=\"u\"",
          "agentNotice.uvN=\"U\"", "agentNotice.avId=\"v\"", "agentNotice.avN=\"V\"" });
    // Kind 0 is the default and therefore missing from the 201 row. The group name wgN is read for
    // 202 but not for 201, and the absent av leaves its two members empty.
    row("202", R"({"tp":202,"agtId":"a","wgN":"Sales","uv":{"id":"u"}})",
        { "type=\"202\"", "agentNotice.kind=1", "agentNotice.agtId=\"a\"",
          "agentNotice.wgN=\"Sales\"", "agentNotice.uvId=\"u\"" });
    // cdown is sent here too but is only taken for 204.
    row("203", R"({"tp":203,"agtId":"a","clt":3,"cdown":9})",
        { "type=\"203\"", "agentNotice.kind=2", "agentNotice.agtId=\"a\"", "agentNotice.clt=3" });
    row("204", R"({"tp":204,"agtId":"a","cdown":30,"idle":60})",
        { "type=\"204\"", "agentNotice.kind=3", "agentNotice.agtId=\"a\"", "agentNotice.cdown=30",
          "agentNotice.idle=60" });

    // The body is a text that happens to hold JSON: it is unescaped once and kept as text, not
    // parsed further.
    row("301", R"({"tp":301,"subtp":12,"bd":"{\"la\":1}"})",
        { "type=\"301\"", "subtp=12", "bd=\"{\"la\":1}\"" });
    row("305", R"({"tp":305,"subtp":1,"bd":"x"})", { "type=\"305\"", "subtp=1", "bd=\"x\"" });
    row("type 7 reads the header only", R"({"tp":7,"sid":"s","subtp":3,"bd":"x","quitId":"q"})",
        { "type=\"7\"", "sid=\"s\"" });
    row("type 116 reads the header only", R"({"tp":116,"atAll":true})", { "type=\"116\"" });
    // No type at all reads as 0, which is not the empty type of an unreadable element, so the
    // header is kept.
    row("missing type", R"({"sid":"s"})", { "type=\"0\"", "sid=\"s\"" });
    // The fraction is cut off, and the resulting type 1 also decides that the body is read.
    row("type as a fraction", R"({"tp":1.9,"bd":"x"})", { "type=\"1\"", "bd=\"x\"" });
}

void TestServerMessages::reads()
{
    QFETCH(QString, json);
    QFETCH(QStringList, members);

    ServerMessageData message;
    message.fromJson(element(json));
    // Comparing against the dump of a fresh record means that the rows need not spell out any
    // defaults.
    const QString diff = differences(dumpOf(message), dumpOf(ServerMessageData()), members);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

void TestServerMessages::unreadableElements_data()
{
    QTest::addColumn<QString>("json");

    // A type that is present but not a number is refused, unlike a missing one, which reads as 0.
    QTest::newRow("type as text") << R"({"tp":"1","bd":"x"})";
    QTest::newRow("type a flag") << R"({"tp":true})";
    QTest::newRow("type out of range") << R"({"tp":1e20})";
    QTest::newRow("array") << R"([{"tp":1}])";
    QTest::newRow("text") << R"("message")";
    QTest::newRow("number") << "1";
    QTest::newRow("null") << "null";
    // From here on the type itself is fine: one member of the wrong kind is enough to refuse the
    // whole element, also deep inside a person list.
    QTest::newRow("sid an object") << R"({"tp":1,"sid":{}})";
    QTest::newRow("time as text") << R"({"tp":1,"ct":"yesterday"})";
    QTest::newRow("body an array") << R"({"tp":1,"bd":["x"]})";
    QTest::newRow("persons not a list") << R"({"tp":101,"invitee":{"id":"u"}})";
    QTest::newRow("person not an object") << R"({"tp":106,"invitee":["u1"]})";
    QTest::newRow("person id a list") << R"({"tp":111,"so":[{"id":["u"]}]})";
    // op is held in 16 bits, and 70000 doesn't fit. It is refused, not wrapped round.
    QTest::newRow("16-bit op out of range") << R"({"tp":111,"op":70000})";
    QTest::newRow("agent user not an object") << R"({"tp":201,"uv":"u"})";
    QTest::newRow("service type as text") << R"({"tp":3,"srv":"2"})";
    QTest::newRow("forward flag as text") << R"({"tp":1,"fw":"true"})";
}

void TestServerMessages::unreadableElements()
{
    QFETCH(QString, json);

    // Even a record that held a message before ends up at its defaults, with
    // the empty type that tells the history client to skip it.
    ServerMessageData message;
    // The first message sets members that differ from the defaults, among them his and a person,
    // so anything left over would show in the dump.
    message.fromJson(element(R"({"tp":101,"sid":"old","his":false,"invitee":[{"id":"u"}]})"));
    // Without this the reset below would prove nothing, as the record might never have been
    // filled.
    QCOMPARE(message.type, QStringLiteral("101"));
    message.fromJson(element(json));
    QVERIFY(message.type.isEmpty());
    QCOMPARE(dumpOf(message), dumpOf(ServerMessageData()));
}

// The number s of a person never makes the person unreadable: whole numbers in range are kept,
// flags become 1 or 0 and the other kinds tried here become 0.
void TestServerMessages::personRule_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<int>("expected");

    QTest::newRow("integer") << "7" << 7;
    QTest::newRow("negative") << "-1" << -1;
    QTest::newRow("true") << "true" << 1;
    QTest::newRow("false") << "false" << 0;
    QTest::newRow("text") << R"("1")" << 0;
    QTest::newRow("fraction") << "1.5" << 0;
    // Above 2147483647, the largest 32-bit signed value.
    QTest::newRow("out of range") << "5000000000" << 0;
    QTest::newRow("object") << "{}" << 0;
    QTest::newRow("null") << "null" << 0;
}

void TestServerMessages::personRule()
{
    QFETCH(QString, s);
    QFETCH(int, expected);

    GroupNoticeMember member;
    // A value that no JSON member supplies; reading must put it back to 0 instead of leaving the
    // 9.
    member.reservedNumber = 9;
    // s is pasted in as raw JSON, so the text row brings its own quotes.
    QVERIFY(member.fromJson(element(QStringLiteral(R"({"id":"u","s":%1})").arg(s))));
    QCOMPARE(member.s, expected);
    QCOMPARE(member.id, QStringLiteral("u"));
    QCOMPARE(member.reservedNumber, 0);

    // A person whose texts cannot be read is refused whole.
    GroupNoticeMember kept;
    kept.id = QStringLiteral("old");
    // The list in n is what fails here, whatever s holds. Unlike a message, which is reset, a
    // refused person keeps its old content.
    QVERIFY(!kept.fromJson(element(QStringLiteral(R"({"id":"u","n":[1],"s":%1})").arg(s))));
    QCOMPARE(kept.id, QStringLiteral("old"));
}

TOVANE_TEST_MAIN(TestServerMessages, QCoreApplication)
#include "tst_server_messages.moc"
