/*
 * Feeds malformed, oversized and wrongly typed input to the readers of message bodies, server
 * history, service numbers, notices and service XML. Most tests fill a value with recordkit's
 * fill, run a reader on it and compare dumps, so that a stray write shows up as a difference. The
 * body readers sit in one table of type-erased entries, which the tests walk in a loop or index by
 * row. addHostileBodies supplies the rows that the tests share, and the data functions add rows
 * for their own format where they need them.
 */
#include "recordkit.h"
#include "testmain.h"

#include "bodies/agentsessionmessagecontent.h"
#include "bodies/appointmessagecontent.h"
#include "bodies/approvalmessagecontent.h"
#include "bodies/cardcasemessagecontent.h"
#include "bodies/cardmessagecontent.h"
#include "bodies/cloudfilemessagecontent.h"
#include "bodies/docfilemessagecontent.h"
#include "bodies/doclinkmessagecontent.h"
#include "bodies/doctextmessagecontent.h"
#include "bodies/errormessagecontent.h"
#include "bodies/filereceivedmessagecontent.h"
#include "bodies/fonttextmessagecontent.h"
#include "bodies/forwardmessagecontent.h"
#include "bodies/iddescmessagecontent.h"
#include "bodies/idnamemessagecontent.h"
#include "bodies/linkmessagecontent.h"
#include "bodies/locationmessagecontent.h"
#include "bodies/mailmessagecontent.h"
#include "bodies/noticemessagecontent.h"
#include "bodies/offlinefilemessagecontent.h"
#include "bodies/picmessagecontent.h"
#include "bodies/plainmessagecontent.h"
#include "bodies/rawmessagecontent.h"
#include "bodies/requestmessagecontent.h"
#include "bodies/requestnoticemessagecontent.h"
#include "bodies/robotmessagecontent.h"
#include "bodies/servermessagedata.h"
#include "bodies/servicevcardmessagecontent.h"
#include "bodies/sharefilemessagecontent.h"
#include "bodies/textmessagecontent.h"
#include "bodies/videomessagecontent.h"
#include "bodies/voicemessagecontent.h"
#include "bodies/votemessagecontent.h"
#include "json/jsonaccess.h"
#include "records/messages/messagecontentdata.h"
#include "records/services/cservicenumdata.h"

#include <QRegularExpression>
#include <QtTest>

#include <functional>

using namespace RecordKit;

// Bodies from peers and the server are outside input. Every reader gets the
// same hostile bodies and must give its documented result: a body reader
// answers false and leaves its value as it was, a reader that answers nothing
// leaves its value unchanged or reads empty members, and the server-history
// reader leaves a default record. Nothing may crash, throw or trip the
// sanitizers of the test build.
class TestReadersHostile : public QObject
{
    Q_OBJECT

private slots:
    void bodyReaders_data();
    void bodyReaders();
    void wrongTypeInEachMember_data();
    void wrongTypeInEachMember();
    void serverMessages_data();
    void serverMessages();
    void serviceNumbers_data();
    void serviceNumbers();
    void notices_data();
    void notices();
    void serviceXml_data();
    void serviceXml();
};

namespace {

// What a reader may make of a body.
enum class Expect {
    Refused, // false, value unchanged
    Either, // read or refused; refused leaves the value unchanged
};

// One entry hides the concrete content type behind a function, so unrelated types can stand in one
// list and go through the same checks.
struct BodyReader
{
    const char *name;
    // Reads `body` into a filled value: answers the result, and the dumps
    // before and after.
    std::function<bool(const QString &body, QStringList *before, QStringList *after)> read;
    // Keys whose wrongly typed value makes the body unreadable.
    QStringList keys;
    // Number members among them, which a text cannot fill either.
    QStringList numbers;
};

// Runs one reader on a value that already holds data. Starting from a filled value matters: a
// reader that clears its members and then refuses would look unchanged on a default value, but
// here its two dumps differ.
template<typename T> bool readFilled(const QString &body, QStringList *before, QStringList *after)
{
    T value;
    fill(typeName<T>(), &value, 3);
    *before = dumpOf(value);
    bool ok = true;
    // The branch not taken is discarded for each type, so the assignment to `ok` is never compiled
    // for the reader that returns no result.
    if constexpr (std::is_same_v<T, ForwardMessageContent>)
        value.fromJson(body);
    else
        ok = value.fromJson(body);
    *after = dumpOf(value);
    // The forward reader answers nothing; a change shows that it read.
    return std::is_same_v<T, ForwardMessageContent> ? *before != *after : ok;
}

// The stringized type becomes the entry's name, which is also what the nested rows search for. The
// key lists arrive as variable arguments because the preprocessor splits at commas inside braces;
// __VA_ARGS__ puts the pieces together again.
#define READER(T, ...)                                                                             \
    BodyReader                                                                                     \
    {                                                                                              \
#T, &readFilled < T>, __VA_ARGS__                                                          \
    }

// The list is built on the first call and never changes afterwards, so an index into it that a
// data row stores still means the same reader when the test runs.
const QList<BodyReader> &allReaders()
{
    // In each entry the number members are repeated in the key list, so they get the array, object
    // and text rows alike. VoiceMessageContent with three keys and one number yields 3 * 2 + 1 = 7
    // rows. A key that may hold a text stays out of the second list: "sz" is a number for
    // DocFileMessageContent but not for DocLinkMessageContent.
    static const QList<BodyReader> all = {
        READER(FontTextMessageContent, { "t", "ff", "fs", "cl", "fw", "st", "td" }, {}),
        READER(PicMessageContent, { "id", "fid", "w", "h", "tp", "pkid" }, { "w", "h", "tp" }),
        READER(TextMessageContent, { "t", "ff", "fs", "cl", "fw", "st", "td", "img" }, {}),
        READER(LocationMessageContent, { "la", "lo", "ad", "mapType" }, { "la", "lo", "mapType" }),
        READER(VideoMessageContent, { "id", "n", "sz", "du", "ro", "fo", "pid", "pn", "psz" },
               { "sz", "du", "ro", "fo", "psz" }),
        READER(VoiceMessageContent, { "id", "n", "du" }, { "du" }),
        READER(ShareFileMessageContent, { "id", "n", "sz" }, { "sz" }),
        READER(CloudFileMessageContent, { "id", "n", "sz" }, { "sz" }),
        READER(OfflineFileMessageContent, { "id", "n", "sz" }, { "sz" }),
        READER(FileReceivedMessageContent, { "fid", "n", "sz" }, { "sz" }),
        READER(CardcaseMessageContent, { "fid", "sys", "uid", "n", "ec" }, { "sys" }),
        READER(ServiceVcardMessageContent, { "fid", "sc", "t" }, {}),
        READER(VoteMessageContent, { "uid", "n", "t", "vid", "sm" }, { "sm" }),
        READER(ForwardMessageContent, { "subMsgs" }, {}),
        READER(CardMessageContent, { "body" }, {}),
        READER(RobotMessageContent, { "content", "hint", "linkedList", "rList" }, {}),
        READER(MailMessageContent, { "s", "a", "n", "eid", "plk", "prlk", "pralk", "ptlk" }, {}),
        READER(ApprovalMessageContent,
               { "s", "sid", "rs", "hsy", "rn", "rid", "info", "st", "sc", "reqid", "auName",
                 "auid", "us" },
               { "hsy", "st", "sc" }),
        READER(AppointMessageContent,
               { "rId", "rN", "rst", "s", "r", "ctr", "ctrN", "st", "et", "cd" }, { "rst", "cd" }),
        READER(LinkMessageContent, { "t", "img", "hlk", "desc" }, {}),
        READER(RequestMessageContent, { "reqid", "uid", "n", "p", "cpn", "rs", "au" }, {}),
        READER(RequestNoticeMessageContent, { "tp" }, {}),
        READER(DocTextMessageContent, { "did", "t" }, {}),
        READER(DocFileMessageContent, { "id", "n", "sz", "did", "mt" }, { "sz" }),
        READER(DocLinkMessageContent, { "n", "sz", "lk", "did", "cid", "mt" }, {}),
        READER(IdNameMessageContent, { "id", "n" }, {}),
        READER(IdDescMessageContent, { "id", "desc" }, {}),
        READER(AgentSessionMessageContent, { "agentSessionId" }, {}),
        READER(NoticeMessageContent, { "n", "t", "c" }, {}),
        READER(ErrorMessageContent, { "errCode", "message" }, {}),
    };
    return all;
}

// Wraps `inner` in `depth` pairs of brackets: nested(3, "1") gives [[[1]]]. With an empty `inner`
// the innermost array is empty.
QString nested(int depth, const QString &inner)
{
    return QString(depth, QLatin1Char('[')) + inner + QString(depth, QLatin1Char(']'));
}

// Hostile bodies every reader gets, with what the readers must make of them.
void addHostileBodies()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("expect");

    // The expectation travels as an int, so the enum needs no meta-type declaration to be used as
    // a test column.
    const auto refused = [](const char *name, const QString &body) {
        QTest::newRow(name) << body << int(Expect::Refused);
    };
    const auto either = [](const char *name, const QString &body) {
        QTest::newRow(name) << body << int(Expect::Either);
    };
    refused("not JSON", QStringLiteral("hello"));
    refused("empty", QString());
    refused("blanks", QStringLiteral(" \n\t "));
    refused("bare number", QStringLiteral("42"));
    refused("bare string", QStringLiteral("\"text\""));
    // The array holds an object that would be a plausible body, so a reader that looked inside the
    // array instead of refusing it would be noticed.
    refused("bare array", QStringLiteral("[{\"id\":\"a\"}]"));
    refused("null", QStringLiteral("null"));
    refused("true", QStringLiteral("true"));
    refused("truncated", QStringLiteral("{\"id\":\"a\""));
    // This row and the next start with a complete object. They are refused only if the parser
    // insists that nothing follows it.
    refused("trailing text", QStringLiteral("{\"id\":\"a\"} tail"));
    refused("two objects", QStringLiteral("{}{}"));
    // At 5000 levels the body must be refused, while the rows further down with 900 and 800 levels
    // may be read. The limit therefore has to lie below 5000 but is not pinned down here.
    refused("deeper than the parser goes", QStringLiteral("{\"t\":") + nested(5000, {}) + '}');
    refused("XML with unclosed tags", QStringLiteral("<service><type>2<content>x"));
    either("empty object", QStringLiteral("{}"));
    // Here the NUL is a real character in the body. The next row spells it as an escape, so it
    // only comes into being when the JSON is parsed.
    either("raw NUL in a text", QStringLiteral("{\"t\":\"a") + QChar(0) + QStringLiteral("b\"}"));
    either("escaped NUL", QStringLiteral("{\"t\":\"a\\u0000b\",\"n\":\"\\u0000\"}"));
    // Half of a surrogate pair is no valid character and has no proper UTF-8 form, which matters
    // wherever a text is converted on its way through a reader.
    either("lone surrogate", QStringLiteral("{\"t\":\"") + QChar(0xD800) + QStringLiteral("\"}"));
    either("deep nesting under an unknown key",
           QStringLiteral("{\"zz\":") + nested(900, QStringLiteral("1")) + '}');
    // 18446744073709551615 is the largest unsigned 64-bit number and 9223372036854775808 is one
    // more than the largest signed one. The 1e300 and 1e308 values fit a double but no integer
    // type, so converting them without a range check would be undefined.
    either("huge numbers",
           QStringLiteral("{\"sz\":1e308,\"du\":-1e308,\"la\":1e308,\"tp\":18446744073709551615,"
                          "\"w\":9223372036854775808,\"st\":1e300,\"et\":-1e300,\"sd\":1e300}"));
    // The value 1.0 is a whole number written as a fraction, unlike the others, which lose
    // something when cut to an integer.
    either("fractions",
           QStringLiteral("{\"sz\":2.5,\"du\":-0.5,\"tp\":1.9,\"sys\":0.1,"
                          "\"mapType\":3.99,\"src\":1.0}"));
    // The limits of a signed 64-bit integer come once as a number and twice as quoted texts, since
    // a time may arrive in either form. Scaling or adding to them would overflow.
    either("times beyond the calendar",
           QStringLiteral("{\"sd\":9223372036854775807,\"st\":\"9223372036854775807\","
                          "\"et\":\"-9223372036854775808\",\"tp\":2}"));
    // The nesting sits where a picture's id or an event's member is expected, so it reaches the
    // readers of the inner objects and not only the parser.
    either("deep card and robot lists",
           QStringLiteral("{\"body\":[{\"tp\":\"mixed\",\"l_img\":{\"id\":") + nested(800, {})
               + QStringLiteral("}}],\"content\":[{\"text\":\"x\",\"event\":{\"a\":")
               + nested(800, {}) + QStringLiteral("}}]}"));
    either("markup everywhere",
           QStringLiteral("{\"t\":\"<script>x</script>\",\"c\":\"<img src=x onerror=y>\","
                          "\"n\":\"\\\"'&\",\"content\":[{\"text\":\"<b>\"}]}"));
    // Each repeated piece ends in a comma, and the final {} completes the list. This gives 5001
    // elements in "us" and 2001 in "subMsgs", the last of each without members.
    either("many elements",
           QStringLiteral("{\"us\":[") + QStringLiteral("{\"id\":\"1\"},").repeated(5000)
               + QStringLiteral("{}],\"subMsgs\":[")
               + QStringLiteral("{\"subtp\":3,\"bd\":\"{}\"},").repeated(2000)
               + QStringLiteral("{}]}"));
}

} // namespace

void TestReadersHostile::bodyReaders_data()
{
    addHostileBodies();
}

void TestReadersHostile::bodyReaders()
{
    QFETCH(QString, body);
    QFETCH(int, expect);

    // Each body goes through the whole table, so most readers see keys they do not know next to
    // the few that are theirs.
    for (const BodyReader &reader : allReaders()) {
        QStringList before, after;
        const bool ok = reader.read(body, &before, &after);
        if (expect == int(Expect::Refused))
            QVERIFY2(!ok, reader.name);
        // This holds for both expectations: where a body may be read or refused, a refusal still
        // must not have touched the value.
        if (!ok)
            QVERIFY2(after == before, reader.name);
    }
    // The plain bodies take any text as it is.
    PlainMessageContent plain;
    // These two have no notion of a bad body. The empty text and the text with a raw NUL must come
    // back whole too, so nothing may trim or cut them.
    QVERIFY(plain.fromJson(body));
    QCOMPARE(plain.text, body);
    RawMessageContent raw;
    QVERIFY(raw.fromJson(body));
    QCOMPARE(raw.toJson(), body);
}

void TestReadersHostile::wrongTypeInEachMember_data()
{
    QTest::addColumn<int>("reader");
    QTest::addColumn<QString>("body");

    // An array or an object fits no member; a text fits no number member.
    for (int i = 0; i < allReaders().size(); ++i) {
        const BodyReader &reader = allReaders().at(i);
        for (const QString &key : reader.keys) {
            for (const char *value : { "[1]", "{\"a\":1}" }) {
                // The body holds the tested key alone, as in {"du":[1]}, so no other wrong member
                // can be the cause of the refusal. The type, key and value together keep the row
                // names distinct.
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(reader.name, key, value)))
                    << i << QStringLiteral("{\"%1\":%2}").arg(key, value);
            }
        }
        // The text "12" looks like a number on purpose: a reader must not convert it silently.
        for (const QString &key : reader.numbers) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2 text").arg(reader.name, key)))
                << i << QStringLiteral("{\"%1\":\"12\"}").arg(key);
        }
    }
    // Nested places of the card, robot, approval and forward bodies.
    const auto nestedRow = [](const char *type, const char *name, const char *json) {
        // Turns the type name into the index that the test uses. A name that matches no entry adds
        // no row and reports nothing, so these names have to be kept in step with allReaders.
        for (int i = 0; i < allReaders().size(); ++i) {
            if (qstrcmp(allReaders().at(i).name, type) == 0)
                QTest::newRow(name) << i << QString::fromUtf8(json);
        }
    };
    nestedRow("CardMessageContent", "card head", R"({"head":[1]})");
    nestedRow("CardMessageContent", "card title", R"({"head":{"title":[1]}})");
    nestedRow("CardMessageContent", "card links", R"({"head":{"multi_uri":"u"}})");
    nestedRow("CardMessageContent", "card element", R"({"body":["text"]})");
    nestedRow("CardMessageContent", "card element kind", R"({"body":[{"tp":{}}]})");
    // From here on several bodies carry a valid "tp" beside the faulty member, since which members
    // are looked at can depend on the kind of element.
    nestedRow("CardMessageContent", "card text", R"({"body":[{"tp":"text","bold":"yes"}]})");
    nestedRow("CardMessageContent", "card picture", R"({"body":[{"tp":"mixed","l_img":[1]}]})");
    nestedRow("CardMessageContent", "card picture style",
              R"({"body":[{"tp":"mixed","r_img":{"style":"3"}}]})");
    nestedRow("CardMessageContent", "card button link",
              R"({"body":[{"tp":"button","multi_uri":{"uri":[]}}]})");
    nestedRow("RobotMessageContent", "robot item", R"({"hint":[1]})");
    nestedRow("RobotMessageContent", "robot event", R"({"content":[{"event":{"url":[1]}}]})");
    nestedRow("RobotMessageContent", "robot list picture", R"({"rList":[{"img":"src"}]})");
    nestedRow("RobotMessageContent", "robot list items", R"({"rList":[{"content":{}}]})");
    nestedRow("ApprovalMessageContent", "approval user", R"({"us":[{"id":"1","n":{}}]})");
    // The forward reader counts as refusing when its dump did not change, so this row demands that
    // the faulty message leaves no trace in the value.
    nestedRow("ForwardMessageContent", "forwarded message", R"({"subMsgs":[{"subtp":"3"}]})");
    nestedRow("TextMessageContent", "inline picture", R"({"img":[{"w":"10"}]})");
    // "mst" here and "c" in the next row are missing from the key lists above; they are tried only
    // together with a "tp" value.
    nestedRow("AppointMessageContent", "meeting status", R"({"tp":3,"mst":"1"})");
    nestedRow("RequestNoticeMessageContent", "request content", R"({"tp":2,"c":[]})");
}

void TestReadersHostile::wrongTypeInEachMember()
{
    QFETCH(int, reader);
    QFETCH(QString, body);

    QStringList before, after;
    QVERIFY(!allReaders().at(reader).read(body, &before, &after));
    // Also covers a body whose first part is fine: what was read before the fault must not stay in
    // the value.
    QCOMPARE(after, before);
}

void TestReadersHostile::serverMessages_data()
{
    addHostileBodies();
    // Wrongly typed members of the history element.
    for (const char *key :
         { "sid", "ctr", "ctrRsc", "ct", "ctrNn", "seq", "mid", "fw", "fm", "sc", "rtp" }) {
        // The "tp" of 1 is well typed, so the refusal must come from the other member. Eleven keys
        // with two values each make 22 rows.
        for (const char *value : { "[1]", "{}" }) {
            QTest::newRow(qPrintable(QStringLiteral("header %1 %2").arg(key, value)))
                << QStringLiteral("{\"tp\":1,\"%1\":%2}").arg(key, value) << int(Expect::Refused);
        }
    }
    // These members are paired with the "tp" they are tested under. The last row has the type
    // itself as a text, which must not pass for the number 101. The JSON doubles as the row's
    // name.
    for (const char *json :
         { R"({"tp":2,"tid":"t","tn":[1]})", R"({"tp":3,"srv":1,"bc":{}})",
           R"({"tp":104,"subject":[]})", R"({"tp":112,"cht":"3"})", R"({"tp":113,"invitee":"u"})",
           R"({"tp":202,"av":{"n":[]}})", R"({"tp":204,"idle":"60"})", R"({"tp":305,"bd":{}})",
           R"({"tp":"101"})" }) {
        QTest::newRow(json) << QString::fromUtf8(json) << int(Expect::Refused);
    }
}

void TestReadersHostile::serverMessages()
{
    QFETCH(QString, body);
    QFETCH(int, expect);

    // The history client hands over parsed elements only.
    Json::Value element;
    // For text that does not parse the row ends here and passes, because fromJson takes only a
    // parsed element.
    if (!JsonAccess::parse(body, &element))
        return;
    // A record that held a message before: it is either read or left wholly
    // at its defaults, never half read.
    ServerMessageData message;
    fill(typeName<ServerMessageData>(), &message, 4);
    message.fromJson(element);
    // An empty type is the sign that nothing was read.
    if (expect == int(Expect::Refused))
        QVERIFY(message.type.isEmpty());
    // Unlike the body readers, which keep the old value on refusal, this one must drop it. The
    // filled message therefore has to equal a new one, and a single member left from the fill
    // makes this fail.
    if (message.type.isEmpty())
        QCOMPARE(dumpOf(message), dumpOf(ServerMessageData()));
}

void TestReadersHostile::serviceNumbers_data()
{
    addHostileBodies();
    for (const char *json :
         { R"({"name":[1],"subType":"x","isSub":{},"menuList":{"a":1},"channel":"c"})",
           R"({"menuList":[1,"x",null,{"name":{}},{"name":"n","leaf":"yes","child":7}]})",
           R"({"channel":{"id":[],"version":"v","workgroupList":[1,{"id":{}}]}})",
           R"({"menuList":[{"name":"a","child":[{"name":"b","child":{"name":"c"}}]}]})" }) {
        // The test does not fetch the expectation, but addHostileBodies has declared the column,
        // so each row has to supply it.
        QTest::newRow(json) << QString::fromUtf8(json) << int(Expect::Either);
    }
}

void TestReadersHostile::serviceNumbers()
{
    QFETCH(QString, body);

    // The service-number readers take what they can and read the rest as
    // empty; a value that is no object changes nothing.
    CServiceNumData number;
    fill(typeName<CServiceNumData>(), &number, 8);
    const QStringList before = dumpOf(number);
    // parseMenu takes the raw text and parses it itself, while the readers below get an element
    // that is already parsed.
    number.parseMenu(body);
    Json::Value element;
    const bool parsed = JsonAccess::parse(body, &element);
    if (!parsed)
        QCOMPARE(dumpOf(number), before);
    if (!parsed)
        return;
    // The three readers run one after another on the same copy. Nothing is compared for an object;
    // they only have to get through it.
    CServiceNumData read = number;
    read.readJson(element);
    read.readChannelJson(element);
    read.readMenuArray(element);
    ServiceMenuItem item;
    item.readJson(element);
    // The comparison is with `number` and not with `before`, since parseMenu may have changed it
    // by now. Only readJson and readChannelJson are held to this rule here, not readMenuArray.
    if (!element.isObject()) {
        CServiceNumData same = number;
        same.readJson(element);
        same.readChannelJson(element);
        QCOMPARE(dumpOf(same), dumpOf(number));
        // `item` started out empty, so unchanged means equal to a new item.
        QCOMPARE(dumpOf(item), dumpOf(ServiceMenuItem()));
    }
}

void TestReadersHostile::notices_data()
{
    addHostileBodies();
    for (const char *json :
         { R"({"tp":2,"t":[1],"items":[1,{"t":{}}],"w":"x","imgs":"y"})",
           R"({"tp":7,"imgs":[{"sz":"big","w":1e300}],"at":[]})",
           R"({"tp":34,"nn":{},"cc":[],"au":[1],"uuid":{"a":1}})",
           R"({"tp":35,"scc":{},"sec":[],"cc":"MYCO"})", R"({"tp":{"x":1},"vti":[],"vtn":{}})",
           R"({"tp":20,"vti":"<img src=x onerror=y>","vtn":""'&"})" }) {
        QTest::newRow(json) << QString::fromUtf8(json) << int(Expect::Either);
    }
}

void TestReadersHostile::notices()
{
    QFETCH(QString, body);

    // Not JSON: a kind-1 notice holding the body; JSON that is no object:
    // nothing changes; an object: what reads, with the rest empty.
    Json::Value root;
    // The test parses the body on its own first, because which result is right depends on whether
    // it is JSON and whether it is an object.
    const bool parsed = JsonAccess::parse(body, &root);
    MessageContentData notice;
    fill(typeName<MessageContentData>(), &notice, 9);
    const QStringList before = dumpOf(notice);
    notice.readNoticeJson(body);
    if (!parsed) {
        // The value was filled before, so both the kind and the content must have been
        // overwritten. The content is the body character for character, even when it is empty.
        QCOMPARE(notice.tp, QStringLiteral("1"));
        QCOMPARE(notice.content, body);
    } else if (!root.isObject()) {
        QCOMPARE(dumpOf(notice), before);
    }

    // readServiceInfo follows another rule than readNoticeJson: text that is not JSON leaves the
    // value alone and does not become a notice.
    MessageContentData info;
    fill(typeName<MessageContentData>(), &info, 10);
    const QStringList infoBefore = dumpOf(info);
    info.readServiceInfo(body);
    // An empty body is left out of the comparison; the reader only has to survive it.
    if (!body.isEmpty() && (!parsed || !root.isObject()))
        QCOMPARE(dumpOf(info), infoBefore);
}

void TestReadersHostile::serviceXml_data()
{
    addHostileBodies();
    const auto row = [](const char *name, const QString &xml) {
        QTest::newRow(name) << xml << int(Expect::Either);
    };
    row("unclosed tags", QStringLiteral("<service><type>2<content>x"));
    // 20000 nested elements would exhaust the stack of a reader that calls itself without limit
    // for each level. The next row has the same aim with tags that are never closed.
    row("deep elements",
        QStringLiteral("<service><content>") + QStringLiteral("<a>").repeated(20000)
            + QStringLiteral("</a>").repeated(20000) + QStringLiteral("</content></service>"));
    row("unclosed deep elements",
        QStringLiteral("<service>") + QStringLiteral("<sub><item>").repeated(20000));
    row("many items",
        QStringLiteral("<service><type>2</type><sub>")
            + QStringLiteral("<item><title>t</title></item>").repeated(20000)
            + QStringLiteral("</sub></service>"));
    // Brings markup in by three ways: as escaped entities, as a quote and bracket that try to
    // break out of a link's attribute, and as a CDATA section.
    row("markup in the content",
        QStringLiteral("<service><type>1</type><content>&lt;script&gt;x&lt;/script&gt; "
                       "http://a.test/?q=&quot;&gt;&lt;b&gt; <![CDATA[<img src=x>]]></content>"
                       "</service>"));
    // The entity is not declared anywhere in the body, so the reader has nothing to replace it
    // with.
    row("entity of its own", QStringLiteral("<service><content>&ext;</content></service>"));
    // The duration, 99999999999, does not fit a 32-bit integer.
    row("processing instruction and comment",
        QStringLiteral("<service><?pi x?><!-- c --><type>3</type><duration>99999999999</duration>"
                       "</service>"));
    row("NUL and control characters",
        QStringLiteral("<service><content>a") + QChar(0) + QChar(1)
            + QStringLiteral("b</content></service>"));
}

void TestReadersHostile::serviceXml()
{
    QFETCH(QString, body);

    // Starts from a new value, not a filled one, so that whatever stands in the content was put
    // there by the reader.
    MessageContentData notice;
    notice.readServiceXml(body);
    // Anything that does not begin with this exact tag has to come out as a kind-1 notice, JSON
    // bodies included.
    if (!body.startsWith(QLatin1String("<service>")))
        QCOMPARE(notice.tp, QStringLiteral("1"));
    // Whatever the body, the only markup in the content is the program's
    // own links.
    QString outsideLinks = notice.content;
    // Only anchors of exactly this form are taken out. The address part admits no quotes or angle
    // brackets, so an address that broke out of its attribute would not match, and its brackets
    // would remain for the checks below.
    outsideLinks.remove(QRegularExpression(
        QStringLiteral("<a onfocus='this.blur\\(\\)' href='web://urllink//[^'<>\"]*' >[^<]*</a>")));
    // Some bodies are very long, so a failure prints only the first 200 characters.
    QVERIFY2(!outsideLinks.contains(QLatin1Char('<')), qPrintable(outsideLinks.left(200)));
    QVERIFY(!outsideLinks.contains(QLatin1Char('>')));
}

TOVANE_TEST_MAIN(TestReadersHostile, QCoreApplication)
#include "tst_readers_hostile.moc"
