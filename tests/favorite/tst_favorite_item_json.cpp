// A favourite item's JSON: what the reader makes of an element of the
// favourites list reply, the exact text the add request sends, that one form
// carries into the other, and items meant to hurt.
#include "bodies/linkmessagecontent.h"
#include "records/feed/dynamicrequestdata.h"
#include "records/feed/dynamicresponsedata.h"
#include "records/feed/favoritechatdata.h"
#include "records/feed/favoritedata.h"
#include "records/feed/favoriteservicedata.h"
#include "records/feed/favoriteservicemixdata.h"
#include "records/feed/favoritewebdata.h"
#include "records/feed/topicclassdata.h"
#include "records/feed/topicdata.h"
#include "records/messages/messagecontentdata.h"
#include "testmain.h"
#include "json/jsonaccess.h"

#include <QTest>

#include <json/value.h>

namespace {

// Ends the whole run on text that does not parse, since such an item would be a mistake in the
// test and not a case for the reader. Output of toJson() passes through here too, so a writer that
// produced broken JSON would also stop the run. The message is cut to 200 bytes to keep very long
// items out of the log.
Json::Value parsed(const QByteArray &json)
{
    Json::Value value;
    if (!JsonAccess::parse(json, &value))
        qFatal("test item is not JSON: %s", json.left(200).constData());
    return value;
}

// Read as the favourites client reads one element of its reply.
void readItem(FavoriteData &favorite, const QByteArray &json)
{
    favorite.fromJson(parsed(json));
}

// Packs a picture into one text in the order id, fid, sz, w, h, tp, for example "a|fa|10|2|3|2",
// so that a list of pictures can be compared as a string list.
QString pictureText(const PicMessageContent &p)
{
    // Passing id and fid in one arg() call fills both places together, so an id that contains "%2"
    // does not receive the fid.
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(p.id, p.fid)
        .arg(p.sz)
        .arg(p.w)
        .arg(p.h)
        .arg(p.tp);
}

// Everything the reader fills, flat, so that a row names only what it is
// about. Sub-records that are absent add no keys; "bodies" lists the present.
QVariantMap favoriteFields(const FavoriteData &f)
{
    // The getters return null for a body the favourite does not hold, hence the test before each
    // block. Bodies are noted in the fixed order service, mix, chat, request, post, web, which
    // makes the joined "bodies" text predictable.
    QVariantMap m;
    m["code"] = f.favoriteCode;
    m["time"] = f.createTime;
    m["type"] = f.favoriteType;
    m["content"] = f.content;
    QStringList bodies;
    if (const FavoriteServiceData *s = f.getServiceData()) {
        bodies << "service";
        m["service.iServiceCode"] = s->iServiceCode;
        m["service.serviceName"] = s->serviceName;
        m["service.serviceIcon"] = s->serviceIcon;
        m["service.title"] = s->title;
        m["service.content"] = s->content;
        m["service.img"] = s->img;
        m["service.hlink"] = s->hlink;
        m["service.plink"] = s->plink;
        m["service.mlink"] = s->mlink;
        m["service.se"] = s->se;
    }
    if (const FavoriteServiceMixData *s = f.getServiceMixData()) {
        bodies << "mix";
        m["mix.iServiceCode"] = s->iServiceCode;
        m["mix.serviceName"] = s->serviceName;
        m["mix.serviceIcon"] = s->serviceIcon;
        m["mix.title"] = s->title;
        m["mix.content"] = s->content;
        m["mix.at"] = s->at;
        m["mix.se"] = s->se;
        m["mix.type"] = s->type;
        QStringList imgs;
        for (const PicMessageContent &p : s->imgs)
            imgs << pictureText(p);
        m["mix.imgs"] = imgs;
    }
    if (const FavoriteChatData *c = f.getChatData()) {
        bodies << "chat";
        m["chat.subType"] = c->subType;
        m["chat.body"] = c->body;
        m["chat.requestId"] = c->requestId;
        m["chat.creater"] = c->creater;
        m["chat.employeeCode"] = c->employeeCode;
        m["chat.nickName"] = c->nickName;
        m["chat.photoName"] = c->photoName;
    }
    // A request is only noted as present. It is what a post is written from, while reading a post
    // fills the response, whose fields follow.
    if (f.getDynamicRequest())
        bodies << "request";
    if (const DynamicResponseData *p = f.getDynamicResponse()) {
        bodies << "post";
        m["post.uid"] = p->uid;
        m["post.nick"] = p->nick;
        m["post.employeeCode"] = p->employeeCode;
        m["post.photo"] = p->createrPhotoName;
        m["post.content"] = p->content;
        m["post.create"] = p->create;
        m["post.type"] = p->type;
        m["post.lat"] = p->location.lat;
        m["post.lng"] = p->location.lng;
        m["post.address"] = p->location.address;
        m["post.pictures"] = p->pictures;
        m["post.topic"] = QStringList { p->topicCard.topicId, p->topicCard.name };
        // The size is turned into text to fit the string list, so a video that was not read shows
        // as two empty texts and "0".
        m["post.video"]
            = QStringList { p->videoInfo.id, p->videoInfo.n, QString::number(p->videoInfo.sz) };
        m["post.link"] = QStringList { p->linkCard.t, p->linkCard.hlk };
    }
    if (const FavoriteWebData *w = f.getWebData()) {
        bodies << "web";
        m["web.t"] = w->t;
        m["web.img"] = w->img;
        m["web.hlk"] = w->hlk;
        m["web.creater"] = w->creater;
        m["web.employeeCode"] = w->employeeCode;
        m["web.nickName"] = w->nickName;
        m["web.photoName"] = w->photoName;
    }
    m["bodies"] = bodies.join(QLatin1Char(','));
    return m;
}

// Checks only the keys a row names and stops at the first difference. QFAIL returns from this
// function alone, so statements after the call in the test still run, with the failure recorded.
void compareFavoriteFields(const FavoriteData &f, const QVariantMap &expected)
{
    const QVariantMap actual = favoriteFields(f);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // A missing key is reported apart from a wrong value, since value() would give an invalid
        // QVariant that prints like an empty text. Naming the bodies present shows at once whether
        // the whole sub-record is absent.
        if (!actual.contains(it.key()))
            QFAIL(qPrintable(QStringLiteral("no field %1 (bodies: %2)")
                                 .arg(it.key(), actual.value("bodies").toString())));
        const QVariant &got = actual.value(it.key());
        // QVariant compares numbers by value across integer widths, so a row may write a plain 1
        // for a 64-bit code. The texts in the message are cut to 300 characters because one row
        // carries a megabyte.
        if (got != it.value())
            QFAIL(qPrintable(
                QStringLiteral("%1: got %2, expected %3")
                    .arg(it.key(), got.toString().left(300), it.value().toString().left(300))));
    }
}

// The favourites client's list step: an item with an empty kind is dropped.
QList<FavoriteData> parseFavoriteList(const QByteArray &reply)
{
    // Each element is read into a fresh record, so nothing from the previous element can remain in
    // it. A reply without "favoriteList" gives an empty list, as iterating a null JSON value makes
    // no step. The other members of the reply, such as the total count, are not looked at.
    QList<FavoriteData> list;
    const Json::Value root = parsed(reply);
    for (const Json::Value &element : root["favoriteList"]) {
        FavoriteData favorite;
        favorite.fromJson(element);
        if (!favorite.favoriteType.isEmpty())
            list.append(favorite);
    }
    return list;
}

// Takes the members of the content object without the surrounding braces, already written as JSON
// and separated by commas.
QByteArray chatItemJson(const QByteArray &contentMembers)
{
    return "{\"favoriteType\":\"chatMessage\",\"content\":{" + contentMembers + "}}";
}

// The same for a post; a member that is itself JSON text, such as the address, must come with its
// quotes escaped.
QByteArray postItemJson(const QByteArray &contentMembers)
{
    return "{\"favoriteType\":\"dynamicMessage\",\"content\":{" + contentMembers + "}}";
}

// Escaped twice: the compiler takes one level away, and what remains still has a backslash before
// each quote. It can therefore stand only between quotes in an item, where it becomes a string
// whose text is a JSON object.
const char kVideoBody[] = "{\\\"id\\\":\\\"v1\\\",\\\"n\\\":\\\"clip.mp4\\\",\\\"sz\\\":2048}";

// Builds a valid JSON text of any depth, for example "[[[]]]" for 3.
QByteArray nestedArrays(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

} // namespace

// Pins both directions of the favourite's JSON. The reader and hostile rows feed an item to
// fromJson() and compare the flattened record; the writer rows compare the text of toJson()
// character by character; roundTrip() chains the two. Posts are lopsided: they are written from a
// DynamicRequestData but read into a DynamicResponseData, so their expectations are built by hand.
// The remaining tests cover copies of sub-records, conversions to and from chat messages, and the
// equality operators.
class TestFavoriteItemJson : public QObject
{
    Q_OBJECT

private slots:
    void reader_data();
    void reader();
    void listDropsItemsWithoutKind();
    void readerKeepsSubRecordsApart();
    void writer_data();
    void writer();
    void writerPostAddressAndPictures_data();
    void writerPostAddressAndPictures();
    void roundTrip_data();
    void roundTrip();
    void hostile_data();
    void hostile();
    void messageConversions();
    void equalities();
};

// Each row lists only the fields it is about; fields it leaves out are not checked.
void TestFavoriteItemJson::reader_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QVariantMap>("expected");

    const QByteArray web = "\"favoriteType\":\"webMessage\"";
    // Real numbers lose their fraction toward zero: 1.9 becomes 1 and -2.5 becomes -2, not -3.
    QTest::newRow("code real 1.9") << "{" + web + ",\"favoriteCode\":1.9,\"createTime\":-2.5}"
                                   << QVariantMap { { "code", 1 }, { "time", -2 } };
    // A number given as a string is not converted for the code or the time. The web body exists
    // even though the item has no content.
    QTest::newRow("code the string 123")
        << "{" + web + ",\"favoriteCode\":\"123\",\"createTime\":\"5\"}"
        << QVariantMap { { "code", 0 }, { "time", 0 }, { "bodies", "web" } };
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. A reader that
    // went through a double would return a code ending in 992.
    QTest::newRow("code above 2^53 exact")
        << "{" + web + ",\"favoriteCode\":9007199254740993,\"createTime\":1481234567890}"
        << QVariantMap { { "code", Q_INT64_C(9007199254740993) },
                         { "time", Q_INT64_C(1481234567890) } };
    // Both ends of the signed 64-bit range must come through without rounding or overflow.
    QTest::newRow("largest code exact")
        << "{" + web + ",\"favoriteCode\":9223372036854775807,\"createTime\":-9223372036854775808}"
        << QVariantMap { { "code", std::numeric_limits<qint64>::max() },
                         { "time", std::numeric_limits<qint64>::min() } };
    // The kind decides which body is built, so without one the content gives no body, while the
    // code is still read.
    QTest::newRow("no kind") << QByteArray("{\"favoriteCode\":5,\"content\":{\"t\":\"x\"}}")
                             << QVariantMap { { "type", "" }, { "bodies", "" }, { "code", 5 } };
    // A kind without a body of its own still keeps its content as JSON text. That text is written
    // anew and not copied from the reply: the members come out sorted by name, "a" before "b",
    // indented by three spaces and ended with a line feed.
    QTest::newRow("another kind keeps numbers and content")
        << QByteArray("{\"favoriteType\":\"noteMessage\",\"favoriteCode\":7,"
                      "\"createTime\":8,\"content\":{\"b\":[1,2],\"a\":\"x\"}}")
        << QVariantMap { { "type", "noteMessage" },
                         { "code", 7 },
                         { "time", 8 },
                         { "bodies", "" },
                         { "content", "{\n   \"a\" : \"x\",\n   \"b\" : [ 1, 2 ]\n}\n" } };
    // The capital C is enough to make this an unknown kind, so no chat body is built.
    QTest::newRow("kind compared exactly")
        << QByteArray("{\"favoriteType\":\"ChatMessage\",\"content\":{\"subType\":1}}")
        << QVariantMap { { "type", "ChatMessage" }, { "bodies", "" } };

    // A known kind gets its body even when the content is missing, with zero and empty fields. The
    // content text is then JSON's null followed by a line feed, not an empty string.
    QTest::newRow("chat without content")
        << QByteArray("{\"favoriteType\":\"chatMessage\"}")
        << QVariantMap { { "bodies", "chat" },   { "chat.subType", 0 },   { "chat.body", "" },
                         { "chat.creater", "" }, { "chat.nickName", "" }, { "content", "null\n" } };
    // The request id is present in the item yet stays empty in the record: the reader does not
    // take it, although the writer sends it.
    QTest::newRow("chat all members")
        << chatItemJson(
               "\"subType\":7,\"body\":\"hello\",\"creater\":\"u1\",\"employeeCode\":\"E1\","
               "\"nickName\":\"Ann\",\"photoName\":\"p.jpg\",\"requestId\":\"r9\"")
        << QVariantMap { { "chat.subType", 7 },      { "chat.body", "hello" },
                         { "chat.creater", "u1" },   { "chat.employeeCode", "E1" },
                         { "chat.nickName", "Ann" }, { "chat.photoName", "p.jpg" },
                         { "chat.requestId", "" } };
    // The subType must be a JSON number; the string "7" counts as absent and gives 0. The type of
    // a mixed message, further down, accepts both forms.
    QTest::newRow("subType string 7")
        << chatItemJson("\"subType\":\"7\",\"creater\":\"u1\"")
        << QVariantMap { { "chat.subType", 0 }, { "chat.creater", "u1" } };
    // Unlike the favourite's code, the subType is not truncated: 7.5 gives 0, while 7.0 in the
    // next row is a whole number and gives 7.
    QTest::newRow("subType 7.5") << chatItemJson("\"subType\":7.5")
                                 << QVariantMap { { "chat.subType", 0 } };
    QTest::newRow("subType 7.0") << chatItemJson("\"subType\":7.0")
                                 << QVariantMap { { "chat.subType", 7 } };
    // A value too large for an int gives 0, the same as a missing one.
    QTest::newRow("subType 2^40") << chatItemJson("\"subType\":1099511627776")
                                  << QVariantMap { { "chat.subType", 0 } };
    // A body sent as an object is kept as its JSON text, sorted and indented like the content.
    QTest::newRow("body object")
        << chatItemJson("\"body\":{\"t\":\"hi\",\"fs\":\"12\"}")
        << QVariantMap { { "chat.body", "{\n   \"fs\" : \"12\",\n   \"t\" : \"hi\"\n}\n" } };
    // Only a string or an object makes a body text. An array leaves it empty and does not disturb
    // the other members; the number in the next row is not turned into text either.
    QTest::newRow("body array") << chatItemJson("\"body\":[\"hi\"],\"nickName\":\"Ann\"")
                                << QVariantMap { { "chat.body", "" }, { "chat.nickName", "Ann" } };
    QTest::newRow("body number") << chatItemJson("\"body\":12")
                                 << QVariantMap { { "chat.body", "" } };

    // Opens an item whose content is still unfinished, so the rows that use it must close both
    // braces with "}}".
    const QByteArray mix = "{\"favoriteType\":\"serviceMixMessage\",\"content\":{";
    // The type arrives as a string or as a number and gives 3 both ways, while a word that is no
    // number gives 0. Missing pictures give an empty list.
    QTest::newRow("mixed type string 3")
        << mix + "\"type\":\"3\",\"title\":\"T\",\"at\":\"@\",\"se\":true}}"
        << QVariantMap { { "mix.type", 3 },
                         { "mix.title", "T" },
                         { "mix.at", "@" },
                         { "mix.se", true },
                         { "mix.imgs", QStringList() } };
    QTest::newRow("mixed type number 3")
        << mix + "\"type\":3}}" << QVariantMap { { "mix.type", 3 } };
    QTest::newRow("mixed type word")
        << mix + "\"type\":\"x\"}}" << QVariantMap { { "mix.type", 0 } };
    // The picture's kind is taken from "type" (2), and the "tp" beside it (5) is ignored. The
    // width 2.9 is cut to 2, a member that is missing becomes empty or 0, and the second size is
    // again 2^53 + 1, to show that it is not passed through a double.
    QTest::newRow("mixed pictures")
        << mix
            + "\"iServiceCode\":9,\"imgs\":[{\"id\":\"a\",\"fid\":\"fa\",\"sz\":10,\"w\":2.9,"
              "\"h\":3,\"type\":2,\"tp\":5},{\"id\":\"b\",\"sz\":9007199254740993}]}}"
        << QVariantMap { { "mix.iServiceCode", "9" },
                         { "mix.imgs",
                           QStringList { "a|fa|10|2|3|2", "b||9007199254740993|0|0|0" } } };

    // Like the prefix for mixed messages, this needs "}}" at the end of each row.
    const QByteArray service = "{\"favoriteType\":\"serviceMessage\",\"content\":{";
    // The number 1 counts as true for "se", and a numeric service code becomes the text "42".
    // Every text differs from the others, so two swapped fields would show.
    QTest::newRow("service se 1 and a numeric code")
        << service
            + "\"se\":1,\"iServiceCode\":42,\"serviceName\":\"S\",\"serviceIcon\":\"i\","
              "\"title\":\"t\",\"content\":\"c\",\"img\":\"g\",\"hlink\":\"h\","
              "\"plink\":\"p\",\"mlink\":\"m\"}}"
        << QVariantMap { { "service.se", true },         { "service.iServiceCode", "42" },
                         { "service.serviceName", "S" }, { "service.serviceIcon", "i" },
                         { "service.title", "t" },       { "service.content", "c" },
                         { "service.img", "g" },         { "service.hlink", "h" },
                         { "service.plink", "p" },       { "service.mlink", "m" } };
    QTest::newRow("service se missing")
        << service + "\"title\":\"t\"}}" << QVariantMap { { "service.se", false } };

    // The address is a string that holds a JSON object. Its province, city and district are joined
    // in that order without a separator, giving "ABC". The creation time is a number in the item
    // and a text in the record; a missing type stays an empty text.
    QTest::newRow("post address ABC") << postItemJson(
        "\"creater\":\"u2\",\"nickName\":\"Bo\",\"employeeCode\":\"E2\","
        "\"photoName\":\"b.jpg\",\"content\":\"text\",\"create\":1481234567890,"
        "\"lat\":31.5,\"lng\":121.25,\"address\":"
        "\"{\\\"province\\\":\\\"A\\\",\\\"city\\\":\\\"B\\\",\\\"district\\\":\\\"C\\\"}\"")
                                      << QVariantMap { { "post.uid", "u2" },
                                                       { "post.nick", "Bo" },
                                                       { "post.employeeCode", "E2" },
                                                       { "post.photo", "b.jpg" },
                                                       { "post.content", "text" },
                                                       { "post.create", "1481234567890" },
                                                       { "post.lat", 31.5 },
                                                       { "post.lng", 121.25 },
                                                       { "post.address", "ABC" },
                                                       { "post.type", "" },
                                                       { "post.pictures", QStringList() } };
    // An address that is not JSON is dropped, not shown as it is, and the rest of the post is
    // still read. A missing creation time gives "0", not an empty text.
    QTest::newRow("post address not JSON")
        << postItemJson("\"address\":\"Nanjing\",\"content\":\"c\"")
        << QVariantMap { { "post.address", "" }, { "post.content", "c" }, { "post.create", "0" } };
    // This text parses, but only an object has a province, a city and a district, so the address
    // stays empty.
    QTest::newRow("post address a JSON array")
        << postItemJson("\"address\":\"[\\\"A\\\",\\\"B\\\"]\",\"content\":\"c\"")
        << QVariantMap { { "post.address", "" }, { "post.content", "c" } };
    // The type selects how the body is read, and 3 selects the video. This row and the next differ
    // only in whether the type is a number or a string; both are kept as the text "3".
    QTest::newRow("post type 3 reads the video")
        << postItemJson("\"type\":3,\"body\":\"" + QByteArray(kVideoBody) + "\"")
        << QVariantMap { { "post.type", "3" },
                         { "post.video", QStringList { "v1", "clip.mp4", "2048" } } };
    QTest::newRow("post type \"3\" reads the video")
        << postItemJson("\"type\":\"3\",\"body\":\"" + QByteArray(kVideoBody) + "\"")
        << QVariantMap { { "post.type", "3" },
                         { "post.video", QStringList { "v1", "clip.mp4", "2048" } } };
    // The body may also be a plain object instead of a string holding JSON; type 5 reads the link
    // card from it.
    QTest::newRow("post body object reads the link")
        << postItemJson("\"type\":5,\"body\":{\"t\":\"Site\",\"hlk\":\"http://a.test/\"}")
        << QVariantMap { { "post.link", QStringList { "Site", "http://a.test/" } } };
    // The body is the one that gave a video above. With type 6 it is left alone, so the video
    // fields keep their defaults.
    QTest::newRow("post type 6 reads no card")
        << postItemJson("\"type\":6,\"body\":\"" + QByteArray(kVideoBody) + "\"")
        << QVariantMap { { "post.type", "6" }, { "post.video", QStringList { "", "", "0" } } };
    QTest::newRow("post pictures null")
        << postItemJson("\"pictures\":null") << QVariantMap { { "post.pictures", QStringList() } };
    // A numeric photo id becomes text, and an object without an id keeps its place as an empty
    // entry, so three elements give three ids.
    QTest::newRow("post pictures")
        << postItemJson("\"pictures\":[{\"photoid\":\"p1\",\"size\":3},{\"photoid\":22},{}]")
        << QVariantMap { { "post.pictures", QStringList { "p1", "22", "" } } };

    QTest::newRow("web") << QByteArray(
        "{\"favoriteType\":\"webMessage\",\"content\":{\"t\":\"Title\",\"img\":\"i.png\","
        "\"hlk\":\"https://a.test/x\",\"creater\":\"u3\",\"employeeCode\":\"E3\","
        "\"nickName\":\"Cy\",\"photoName\":\"c.jpg\"}}")
                         << QVariantMap { { "web.t", "Title" },
                                          { "web.img", "i.png" },
                                          { "web.hlk", "https://a.test/x" },
                                          { "web.creater", "u3" },
                                          { "web.employeeCode", "E3" },
                                          { "web.nickName", "Cy" },
                                          { "web.photoName", "c.jpg" } };
}

void TestFavoriteItemJson::reader()
{
    QFETCH(QByteArray, item);
    QFETCH(QVariantMap, expected);
    FavoriteData favorite;
    readItem(favorite, item);
    compareFavoriteFields(favorite, expected);
}

void TestFavoriteItemJson::listDropsItemsWithoutKind()
{
    // The second item has a code and content but no kind, so it is dropped. The third has an
    // unknown kind, which is still a kind, and stays. The list therefore holds codes 1 and 3.
    const QList<FavoriteData> list = parseFavoriteList(
        "{\"totalCount\":3,\"favoriteList\":["
        "{\"favoriteCode\":1,\"favoriteType\":\"chatMessage\",\"content\":{\"subType\":1}},"
        "{\"favoriteCode\":2,\"content\":{\"subType\":1}},"
        "{\"favoriteCode\":3,\"favoriteType\":\"noteMessage\"}]}");
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0).favoriteCode, 1);
    // The record read in the loop is gone by now, so this also shows that a copy of a favourite
    // keeps its body.
    QVERIFY(list.at(0).getChatData());
    QCOMPARE(list.at(0).getChatData()->subType, 1);
    QCOMPARE(list.at(1).favoriteCode, 3);
    QCOMPARE(list.at(1).favoriteType, QStringLiteral("noteMessage"));
}

// Reading into a record that holds a body replaces it; the setters keep a
// copy of what they are given, also when given the body already held.
void TestFavoriteItemJson::readerKeepsSubRecordsApart()
{
    FavoriteData favorite;
    readItem(favorite, chatItemJson("\"body\":\"first\""));
    FavoriteChatData *first = favorite.getChatData();
    QVERIFY(first);
    // The second read may put a new body in place of the first, so the pointer taken before it is
    // not followed again; the body is asked for anew.
    readItem(favorite, chatItemJson("\"body\":\"second\""));
    QCOMPARE(favorite.getChatData()->body, QStringLiteral("second"));

    // The argument is the very body the favourite holds. A setter that gave up the old body before
    // copying would copy from freed memory.
    favorite.setChatData(*favorite.getChatData());
    QCOMPARE(favorite.getChatData()->body, QStringLiteral("second"));

    FavoriteWebData web;
    web.t = QStringLiteral("mine");
    favorite.setWebData(web);
    // Changing the source after the call must not reach the favourite, which has its own copy.
    web.t = QStringLiteral("changed");
    QCOMPARE(favorite.getWebData()->t, QStringLiteral("mine"));

    FavoriteData service;
    // Reads the content alone, without the item around it, and creates the service body in a
    // record that had none.
    service.readServiceContentText(QStringLiteral("{\"title\":\"T\",\"se\":true}"));
    QVERIFY(service.getServiceData());
    QCOMPARE(service.getServiceData()->title, QStringLiteral("T"));
    // Text that does not parse leaves the body already held as it was.
    service.readServiceContentText(QStringLiteral("not json"));
    QCOMPARE(service.getServiceData()->title, QStringLiteral("T"));
}

// The kind column holds the favourite's type, optionally followed by "/" and a variant that
// writer() uses to choose the data. The expected texts are exact: members sorted by name, three
// spaces per level and a closing line feed, so a new, renamed or dropped member changes them. The
// code and the time are not part of what is sent.
void TestFavoriteItemJson::writer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");

    QTest::newRow("service") << "serviceMessage"
                             << "{\n"
                                "   \"content\" : {\n"
                                "      \"content\" : \"c\",\n"
                                "      \"hlink\" : \"h\",\n"
                                "      \"iServiceCode\" : \"42\",\n"
                                "      \"img\" : \"g\",\n"
                                "      \"mlink\" : \"m\",\n"
                                "      \"plink\" : \"p\",\n"
                                "      \"se\" : true,\n"
                                "      \"serviceIcon\" : \"i\",\n"
                                "      \"serviceName\" : \"S\",\n"
                                "      \"title\" : \"t\"\n"
                                "   },\n"
                                "   \"favoriteType\" : \"serviceMessage\"\n"
                                "}\n";
    // The picture's kind goes out as "tp", the size stays an exact integer above 2^53, and the
    // pkid set in writer() does not appear.
    QTest::newRow("mixed") << "serviceMixMessage"
                           << "{\n"
                              "   \"content\" : {\n"
                              "      \"at\" : \"@\",\n"
                              "      \"content\" : \"c\",\n"
                              "      \"iServiceCode\" : \"42\",\n"
                              "      \"imgs\" : [\n"
                              "         {\n"
                              "            \"fid\" : \"fa\",\n"
                              "            \"h\" : 3,\n"
                              "            \"id\" : \"a\",\n"
                              "            \"sz\" : 9007199254740993,\n"
                              "            \"tp\" : 2,\n"
                              "            \"w\" : 2\n"
                              "         }\n"
                              "      ],\n"
                              "      \"se\" : false,\n"
                              "      \"serviceIcon\" : \"i\",\n"
                              "      \"serviceName\" : \"S\",\n"
                              "      \"title\" : \"t\",\n"
                              "      \"type\" : 3\n"
                              "   },\n"
                              "   \"favoriteType\" : \"serviceMixMessage\"\n"
                              "}\n";
    // An empty picture list is written as null, not as [], and the other members are written even
    // when they are empty.
    QTest::newRow("mixed without pictures") << "serviceMixMessage/none"
                                            << "{\n"
                                               "   \"content\" : {\n"
                                               "      \"at\" : \"\",\n"
                                               "      \"content\" : \"\",\n"
                                               "      \"iServiceCode\" : \"\",\n"
                                               "      \"imgs\" : null,\n"
                                               "      \"se\" : false,\n"
                                               "      \"serviceIcon\" : \"\",\n"
                                               "      \"serviceName\" : \"\",\n"
                                               "      \"title\" : \"\",\n"
                                               "      \"type\" : 0\n"
                                               "   },\n"
                                               "   \"favoriteType\" : \"serviceMixMessage\"\n"
                                               "}\n";
    // The body is itself JSON text and goes out as a string with escaped quotes; it is not
    // unfolded into an object.
    QTest::newRow("chat") << "chatMessage"
                          << "{\n"
                             "   \"content\" : {\n"
                             "      \"body\" : \"{\\\"t\\\":\\\"hi\\\"}\",\n"
                             "      \"creater\" : \"u1\",\n"
                             "      \"requestId\" : \"r9\",\n"
                             "      \"subType\" : 2\n"
                             "   },\n"
                             "   \"favoriteType\" : \"chatMessage\"\n"
                             "}\n";
    // An empty request id leaves the member out altogether. The employee code, the nickname and
    // the photo name are set in writer() for this row and do not appear in the text.
    QTest::newRow("chat without request id") << "chatMessage/noRequest"
                                             << "{\n"
                                                "   \"content\" : {\n"
                                                "      \"body\" : \"hello\",\n"
                                                "      \"creater\" : \"u1\",\n"
                                                "      \"subType\" : 1\n"
                                                "   },\n"
                                                "   \"favoriteType\" : \"chatMessage\"\n"
                                                "}\n";
    // Here too the sender's employee code, nickname and photo are set in the record but not sent;
    // of the sender only "creater" goes out.
    QTest::newRow("web") << "webMessage"
                         << "{\n"
                            "   \"content\" : {\n"
                            "      \"creater\" : \"u3\",\n"
                            "      \"hlk\" : \"https://a.test/x\",\n"
                            "      \"img\" : \"i.png\",\n"
                            "      \"t\" : \"Title\"\n"
                            "   },\n"
                            "   \"favoriteType\" : \"webMessage\"\n"
                            "}\n";
    // Type 0 is written as a number. The address is written even when empty, while pictures are
    // left out when there are none.
    QTest::newRow("post type 0") << "dynamicMessage/0"
                                 << "{\n"
                                    "   \"content\" : {\n"
                                    "      \"address\" : \"\",\n"
                                    "      \"content\" : \"text\",\n"
                                    "      \"creater\" : \"u2\",\n"
                                    "      \"lat\" : 31.5,\n"
                                    "      \"lng\" : 121.25,\n"
                                    "      \"type\" : 0\n"
                                    "   },\n"
                                    "   \"favoriteType\" : \"dynamicMessage\"\n"
                                    "}\n";
    // With type 7 the "type" member is missing, and the rest is the same as for type 0.
    QTest::newRow("post type 7") << "dynamicMessage/7"
                                 << "{\n"
                                    "   \"content\" : {\n"
                                    "      \"address\" : \"\",\n"
                                    "      \"content\" : \"text\",\n"
                                    "      \"creater\" : \"u2\",\n"
                                    "      \"lat\" : 31.5,\n"
                                    "      \"lng\" : 121.25\n"
                                    "   },\n"
                                    "   \"favoriteType\" : \"dynamicMessage\"\n"
                                    "}\n";
    // The link card travels as a string holding its own indented JSON, hence the escaped line
    // feeds inside "body". The card's empty picture is written too.
    QTest::newRow("post link card")
        << "dynamicMessage/5"
        << "{\n"
           "   \"content\" : {\n"
           "      \"address\" : \"\",\n"
           "      \"body\" : \"{\\n   \\\"hlk\\\" : \\\"h\\\",\\n"
           "   \\\"img\\\" : \\\"\\\",\\n   \\\"t\\\" : \\\"L\\\"\\n}\\n\",\n"
           "      \"content\" : \"text\",\n"
           "      \"creater\" : \"u2\",\n"
           "      \"lat\" : 31.5,\n"
           "      \"lng\" : 121.25,\n"
           "      \"type\" : 5\n"
           "   },\n"
           "   \"favoriteType\" : \"dynamicMessage\"\n"
           "}\n";
    // writer() gives this favourite a chat body, yet the content is null: the kind alone decides
    // which body is looked for.
    QTest::newRow("another kind") << "noteMessage"
                                  << "{\n"
                                     "   \"content\" : null,\n"
                                     "   \"favoriteType\" : \"noteMessage\"\n"
                                     "}\n";
    // A known kind whose body was never set also gives null content, without a failure.
    QTest::newRow("known kind without its body") << "webMessage/none"
                                                 << "{\n"
                                                    "   \"content\" : null,\n"
                                                    "   \"favoriteType\" : \"webMessage\"\n"
                                                    "}\n";
}

void TestFavoriteItemJson::writer()
{
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    // "dynamicMessage/5" splits into the type "dynamicMessage" and the variant "5"; without a
    // slash the variant is empty.
    const QString type = kind.section(QLatin1Char('/'), 0, 0);
    const QString variant = kind.section(QLatin1Char('/'), 1);
    FavoriteData favorite;
    favorite.favoriteType = type;
    if (type == QLatin1String("serviceMessage")) {
        // Filled by position: service code, name, icon, title, content, picture, the three links,
        // then "se". Reordering the struct's members would move the values without an error from
        // the compiler, and the expected text would then differ.
        favorite.setServiceData({ "42", "S", "i", "t", "c", "g", "h", "p", "m", true });
    } else if (type == QLatin1String("serviceMixMessage")) {
        FavoriteServiceMixData mix;
        if (variant != QLatin1String("none")) {
            // The order differs from that of the service record: "se" and the type come directly
            // after the content, before "at" and the pictures.
            mix = { "42", "S", "i", "t", "c", false, 3, "@", {} };
            PicMessageContent picture;
            picture.id = "a";
            picture.fid = "fa";
            picture.sz = Q_INT64_C(9007199254740993);
            picture.w = 2;
            picture.h = 3;
            picture.tp = 2;
            // A marker text: if it ever reached the output, the comparison would fail.
            picture.pkid = "not written";
            mix.imgs << picture;
        }
        favorite.setServiceMixData(mix);
    } else if (type == QLatin1String("chatMessage")) {
        // By position: subType, body, request id, creater, then the employee code, nickname and
        // photo name. The third value is the one the two chat rows vary between empty and set.
        if (variant == QLatin1String("noRequest"))
            favorite.setChatData({ 1, "hello", "", "u1", "E1", "Ann", "a.jpg" });
        else
            favorite.setChatData({ 2, "{\"t\":\"hi\"}", "r9", "u1", "", "", "" });
    } else if (type == QLatin1String("webMessage")) {
        if (variant != QLatin1String("none"))
            favorite.setWebData(
                { "Title", "i.png", "https://a.test/x", "u3", "E3", "Cy", "c.jpg" });
    } else if (type == QLatin1String("dynamicMessage")) {
        DynamicRequestData request;
        // The request's general-purpose fields carry the post's data: reservedText1 goes out as
        // "creater", reservedReal1 as "lat" and reservedReal2 as "lng".
        request.reservedText1 = "u2";
        request.content = "text";
        request.reservedReal1 = 31.5;
        request.reservedReal2 = 121.25;
        request.type = variant.toInt();
        // The card is set for each post row, so the rows for types 0 and 7 also show that it is
        // written only when the type asks for it.
        request.linkCard = { "L", "", "h" };
        favorite.setDynamicRequest(request);
        // The status a favourite was read with is not what it is saved from.
        DynamicResponseData post;
        post.content = "not written";
        favorite.setDynamicResponse(post);
    } else {
        // A body is set on purpose although the kind is unknown, to show that it does not leak
        // into the text.
        favorite.setChatData({ 1, "hidden", "", "u1", "", "", "" });
    }
    QCOMPARE(FavoriteData::toJson(favorite), expected);
}

// The ids and sizes are parallel lists. The last column lists the pictures as "id:size", or says
// "absent" when the member itself is missing.
void TestFavoriteItemJson::writerPostAddressAndPictures_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("sizes");
    QTest::addColumn<QString>("writtenAddress");
    QTest::addColumn<QString>("writtenPictures");

    const QString abc
        = "{\n   \"city\" : \"B\",\n   \"district\" : \"C\",\n   \"province\" : \"A\"\n}\n";
    // The parts of the address are province, city and district in that order; the written object
    // sorts them by name, so the city comes first in the text.
    QTest::newRow("A;B;C") << "A;B;C" << QStringList { "p1", "p2" } << QStringList { "10", "20" }
                           << abc << "p1:10,p2:20";
    // An empty address stays an empty text and does not become an object with three empty members.
    QTest::newRow("empty") << "" << QStringList() << QStringList() << ""
                           << "absent";
    // Missing parts are written as empty texts. The size "x" is no number and the third size is
    // missing; both become 0, and no picture is dropped.
    QTest::newRow("fewer parts, fewer sizes")
        << "A" << QStringList { "p1", "p2", "p3" } << QStringList { "7", "x" }
        << "{\n   \"city\" : \"\",\n   \"district\" : \"\",\n   \"province\" : \"A\"\n}\n"
        << "p1:7,p2:0,p3:0";
    // The empty parts must hold their places: if they were skipped, "B" would become the province.
    QTest::newRow("empty parts kept") << ";B;" << QStringList() << QStringList()
                                      << "{\n   \"city\" : \"B\",\n   \"district\" : \"\",\n   "
                                         "\"province\" : \"\"\n}\n"
                                      << "absent";
}

void TestFavoriteItemJson::writerPostAddressAndPictures()
{
    QFETCH(QString, address);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, sizes);
    QFETCH(QString, writtenAddress);
    QFETCH(QString, writtenPictures);
    DynamicRequestData request;
    // The address reaches the writer through reservedText5 as "province;city;district".
    request.reservedText5 = address;
    request.picUrls = ids;
    request.picSizes = sizes;
    FavoriteData favorite;
    favorite.favoriteType = QStringLiteral("dynamicMessage");
    favorite.setDynamicRequest(request);

    // The content is copied out, because the parsed document is a temporary that is gone at the
    // end of this statement; a plain reference would be left dangling.
    const Json::Value content = parsed(FavoriteData::toJson(favorite).toUtf8())["content"];
    QCOMPARE(JsonAccess::toText(content["address"]), writtenAddress);
    // Starts as "absent" to tell a missing member from an empty list, which would join to an empty
    // text.
    QString pictures = QStringLiteral("absent");
    if (content.isMember("pictures")) {
        QStringList each;
        for (const Json::Value &p : content["pictures"]) {
            // The request holds the sizes as text, but they must be sent as JSON numbers; checking
            // this first also keeps asInt() from meeting a string.
            QVERIFY(p["size"].isInt());
            each << JsonAccess::toText(p["photoid"]) + ':' + QString::number(p["size"].asInt());
        }
        pictures = each.join(',');
    }
    QCOMPARE(pictures, writtenPictures);
}

void TestFavoriteItemJson::roundTrip_data()
{
    QTest::addColumn<QString>("kind");
    // Each kind serves both as the row's name and as its data.
    for (const char *kind :
         { "serviceMessage", "serviceMixMessage", "chatMessage", "dynamicMessage", "webMessage" })
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// What one form carries the other keeps, with texts a careless writer would
// break: quotes, backslashes, a line feed, Chinese, NUL.
void TestFavoriteItemJson::roundTrip()
{
    QFETCH(QString, kind);
    // The NUL stands before the last letter, so a step that treats the text as a C string would
    // lose the "e" and show up in the comparison.
    const QString odd = QStringLiteral("a\"b\\c\nd 中文 ") + QChar(0) + QStringLiteral("e");
    FavoriteData favorite;
    favorite.favoriteType = kind;
    QVariantMap expected;
    if (kind == QLatin1String("serviceMessage")) {
        favorite.setServiceData({ "42", "S" + odd, "i", "t", "c" + odd, "g", "h", "p", "m", true });
        // The expectation is taken from the record before it is written, so any field that does
        // not survive the trip shows. That is why fields that are not carried, such as the
        // sender's name in the chat and web branches, are left empty there.
        expected = favoriteFields(favorite);
    } else if (kind == QLatin1String("serviceMixMessage")) {
        FavoriteServiceMixData mix { "42", "S", "i", "t" + odd, "c", true, 3, "@", {} };
        PicMessageContent picture;
        picture.id = "a";
        picture.fid = "fa";
        // The largest 64-bit size and a negative height check that the numbers are neither rounded
        // nor forced to be positive.
        picture.sz = std::numeric_limits<qint64>::max();
        picture.w = 640;
        picture.h = -1;
        mix.imgs << picture;
        favorite.setServiceMixData(mix);
        // The kind of a picture is written as "tp" and read from "type".
        expected = favoriteFields(favorite);
    } else if (kind == QLatin1String("chatMessage")) {
        // A negative subType must survive. The request id stays empty because the reader would not
        // bring it back.
        favorite.setChatData({ -3, "body" + odd, "", "u1" + odd, "", "", "" });
        expected = favoriteFields(favorite);
    } else if (kind == QLatin1String("webMessage")) {
        favorite.setWebData({ "T" + odd, "i.png", "https://a.test/?q=1&r=2", "u3", "", "", "" });
        expected = favoriteFields(favorite);
    } else {
        // A post is written from this request but comes back as a response, a different record, so
        // the expected fields are listed by hand.
        DynamicRequestData request;
        request.reservedText1 = "u2";
        request.content = "post" + odd;
        // 32.0625 and -118.5 are sums of powers of two, which a double holds exactly, so comparing
        // them for equality is sound.
        request.reservedReal1 = 32.0625;
        request.reservedReal2 = -118.5;
        request.reservedText5 = QStringLiteral("江苏;南京;鼓楼");
        request.picUrls = QStringList { "p1", "p2" };
        request.picSizes = QStringList { "1", "2" };
        // Type 1 makes the topic card travel with the post, and it returns as the pair of id and
        // name expected below.
        request.type = 1;
        // A card text ends at its first NUL, as the circle's readers take it.
        request.topicCard = { "t7", "Topic" + odd.left(odd.indexOf(QChar(0))), "d", "ph", "" };
        favorite.setDynamicRequest(request);
        // The address comes back without its semicolons, so the three parts can no longer be told
        // apart. The picture sizes are not compared, since the flattened post lists only the ids.
        expected = { { "post.uid", "u2" },
                     { "post.content", request.content },
                     { "post.lat", 32.0625 },
                     { "post.lng", -118.5 },
                     { "post.address", QStringLiteral("江苏南京鼓楼") },
                     { "post.pictures", request.picUrls },
                     { "post.type", "1" },
                     { "post.topic", QStringList { "t7", request.topicCard.name } } };
    }
    // The code and the time are not written, and the raw content is filled only by the reader, so
    // the values taken before writing say nothing about the record read back.
    expected.remove("code");
    expected.remove("time");
    expected.remove("content");
    expected.remove("bodies");
    if (kind == QLatin1String("serviceMixMessage")) {
        // Spelled out so that the picture's expected text does not depend on pictureText(): full
        // size, negative height and kind 0.
        expected["mix.imgs"] = QStringList {
            QStringLiteral("a|fa|%1|640|-1|0").arg(std::numeric_limits<qint64>::max())
        };
    }

    // Reading into a fresh record means that whatever is found there came from the text.
    FavoriteData back;
    readItem(back, FavoriteData::toJson(favorite).toUtf8());
    QCOMPARE(back.favoriteType, kind);
    compareFavoriteFields(back, expected);
}

// Items that are valid JSON but have the wrong shape. The rule throughout is that a bad member
// falls back to its default while the good members beside it are still read.
void TestFavoriteItemJson::hostile_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QVariantMap>("expected");

    // An item that is not an object gives an untouched record, without a kind and without bodies.
    QTest::newRow("item is a string")
        << QByteArray("\"chatMessage\"") << QVariantMap { { "type", "" }, { "bodies", "" } };
    QTest::newRow("item is an array") << QByteArray("[1,2]") << QVariantMap { { "type", "" } };
    // An object is no kind, but the code next to it is still read.
    QTest::newRow("kind an object") << QByteArray("{\"favoriteType\":{\"a\":1},\"favoriteCode\":4}")
                                    << QVariantMap { { "type", "" }, { "code", 4 } };
    // The chat body is built from the kind alone and stays empty. The raw content still keeps the
    // string, with its quotes and a line feed.
    QTest::newRow("content a string")
        << QByteArray("{\"favoriteType\":\"chatMessage\",\"favoriteCode\":5,\"content\":\"x\"}")
        << QVariantMap {
               { "code", 5 }, { "bodies", "chat" }, { "chat.body", "" }, { "content", "\"x\"\n" }
           };
    QTest::newRow("content an array")
        << QByteArray(
               "{\"favoriteType\":\"webMessage\",\"favoriteCode\":6,\"content\":[{\"t\":1}]}")
        << QVariantMap { { "code", 6 }, { "bodies", "web" }, { "web.t", "" } };
    // Only the employee code has the right type, and it must survive between the others. The value
    // true does not turn into the body text "true".
    QTest::newRow("each chat member mistyped")
        << chatItemJson("\"creater\":{},\"nickName\":[1],\"employeeCode\":\"E\",\"photoName\":null,"
                        "\"subType\":{},\"body\":true")
        << QVariantMap { { "chat.creater", "" },       { "chat.nickName", "" },
                         { "chat.employeeCode", "E" }, { "chat.photoName", "" },
                         { "chat.subType", 0 },        { "chat.body", "" } };
    // The string "1" is not true here, while the number 1 is, as the reader rows show.
    QTest::newRow("each service member mistyped")
        << QByteArray("{\"favoriteType\":\"serviceMessage\",\"content\":{\"title\":[],\"se\":\"1\","
                      "\"img\":{},\"hlink\":\"h\"}}")
        << QVariantMap { { "service.title", "" },
                         { "service.se", false },
                         { "service.img", "" },
                         { "service.hlink", "h" } };
    // An object in place of the picture list is not taken as a list of one, and a type wrapped in
    // an array gives 0.
    QTest::newRow("mixed imgs an object, pictures mistyped")
        << QByteArray(
               "{\"favoriteType\":\"serviceMixMessage\",\"content\":{\"imgs\":{\"id\":\"a\"},"
               "\"title\":\"T\",\"type\":[3]}}")
        << QVariantMap { { "mix.imgs", QStringList() }, { "mix.title", "T" }, { "mix.type", 0 } };
    // The elements "a" and 7 are skipped, which leaves one picture. In it the size "9" is a string
    // and gives 0, the width 1e300 fits no integer and gives 0, the height true gives 1, and the
    // type -2.5 is cut to -2.
    QTest::newRow("mixed picture elements not objects, members mistyped")
        << QByteArray("{\"favoriteType\":\"serviceMixMessage\",\"content\":{\"imgs\":[\"a\",7,"
                      "{\"id\":\"b\",\"sz\":\"9\",\"w\":1e300,\"h\":true,\"type\":-2.5}]}}")
        << QVariantMap { { "mix.imgs", QStringList { "b||0|0|1|-2" } } };
    // Strings are not accepted for the creation time or the latitude. An address given directly as
    // an object is not read either; it has to be a string holding JSON.
    QTest::newRow("post members mistyped")
        << postItemJson(
               "\"creater\":[],\"content\":\"kept\",\"create\":\"123\",\"type\":[3],"
               "\"lat\":\"1\",\"lng\":2,\"address\":{\"province\":\"A\"},\"pictures\":\"p\"")
        << QVariantMap { { "post.uid", "" },     { "post.content", "kept" },
                         { "post.create", "0" }, { "post.type", "" },
                         { "post.lat", 0.0 },    { "post.lng", 2.0 },
                         { "post.address", "" }, { "post.pictures", QStringList() } };
    // "p0" and null are skipped because they are not objects. The last element is an object with
    // an unusable id, so it stays as an empty entry: four elements give two ids.
    QTest::newRow("post picture elements not objects")
        << postItemJson("\"pictures\":[\"p0\",{\"photoid\":\"p1\"},null,{\"photoid\":{}}]")
        << QVariantMap { { "post.pictures", QStringList { "p1", "" } } };
    // The array gives nothing for the province, while the number 2 becomes text, so the joined
    // address is "B2".
    QTest::newRow("post address members mistyped") << postItemJson(
        "\"address\":\"{\\\"province\\\":[1],\\\"city\\\":\\\"B\\\",\\\"district\\\":2}\"")
                                                   << QVariantMap { { "post.address", "B2" } };
    // The brackets stand inside a string, so the item itself parses without trouble. Only reading
    // the address meets the 2000 levels; it must give up there with an empty address and leave the
    // rest of the post intact.
    QTest::newRow("nesting past the limit in an address text")
        << postItemJson("\"content\":\"kept\",\"address\":\"" + nestedArrays(2000) + "\"")
        << QVariantMap { { "post.address", "" }, { "post.content", "kept" } };
    // Values far outside the 64-bit range give 0; they are not clamped to the nearest limit.
    QTest::newRow("codes 1e300 and -1e300")
        << QByteArray("{\"favoriteType\":\"webMessage\",\"favoriteCode\":1e300,"
                      "\"createTime\":-1e300,\"content\":{\"t\":\"kept\"}}")
        << QVariantMap { { "code", 0 }, { "time", 0 }, { "web.t", "kept" } };
    // The code is 2^64 - 1, which fits only an unsigned number, and the time is 2^63, one more
    // than the largest signed value. Both give 0 instead of wrapping to a negative number.
    QTest::newRow("code beyond 64 bits")
        << QByteArray("{\"favoriteType\":\"webMessage\",\"favoriteCode\":18446744073709551615,"
                      "\"createTime\":9223372036854775808.0}")
        << QVariantMap { { "code", 0 }, { "time", 0 } };
    // A flag is not taken as 1 for the code, unlike the picture height above.
    QTest::newRow("code a flag") << QByteArray(
        "{\"favoriteType\":\"webMessage\",\"favoriteCode\":true}")
                                 << QVariantMap { { "code", 0 } };
    // The reader neither escapes nor strips anything: paths, quotes and markup are in the record
    // exactly as they were in the reply.
    QTest::newRow("texts kept verbatim")
        << chatItemJson("\"creater\":\"../../etc\",\"nickName\":\"' OR 1=1 --\","
                        "\"body\":\"<script>alert(1)</script>\",\"photoName\":\"a/b\"")
        << QVariantMap { { "chat.creater", "../../etc" },
                         { "chat.nickName", "' OR 1=1 --" },
                         { "chat.body", "<script>alert(1)</script>" },
                         { "chat.photoName", "a/b" } };
    // The expected text is put together from pieces because a plain literal would end at the NUL.
    QTest::newRow("NUL inside texts")
        << QByteArray(
               "{\"favoriteType\":\"webMessage\",\"content\":{\"t\":\"a\\u0000b\",\"hlk\":\"x\"}}")
        << QVariantMap { { "web.t", QString("a") + QChar(0) + QString("b") }, { "web.hlk", "x" } };
    // 1 << 20 is 1048576 characters. The subType stands after the long text, so it also shows that
    // reading went on past it.
    const QString megabyte(1 << 20, QLatin1Char('m'));
    QTest::newRow("1 MB text") << chatItemJson("\"body\":\"" + megabyte.toLatin1()
                                               + "\",\"subType\":1")
                               << QVariantMap { { "chat.body", megabyte }, { "chat.subType", 1 } };
}

// Rows with a chat body are also written out and parsed again. The lengths are compared in UTF-8
// bytes, the unit of the JSON library's strings, so the 1 MB row must give 1048576 both times, and
// a failure prints two numbers instead of the texts.
void TestFavoriteItemJson::hostile()
{
    QFETCH(QByteArray, item);
    QFETCH(QVariantMap, expected);
    FavoriteData favorite;
    readItem(favorite, item);
    compareFavoriteFields(favorite, expected);
    // What was read goes out again whole.
    if (favorite.getChatData())
        QCOMPARE(
            parsed(FavoriteData::toJson(favorite).toUtf8())["content"]["body"].asString().size(),
            size_t(favorite.getChatData()->body.toUtf8().size()));
}

void TestFavoriteItemJson::messageConversions()
{
    MessageContentData card;
    // Nine different texts, so that a value landing in the wrong field cannot go unnoticed.
    const QStringList nine { "sc", "title", "tp", "content", "img", "label", "h", "p", "m" };
    card.sc = nine[0];
    card.title = nine[1];
    card.tp = nine[2];
    card.content = nine[3];
    card.img = nine[4];
    card.label = nine[5];
    card.hlink = nine[6];
    card.plink = nine[7];
    card.mlink = nine[8];
    card.se = true;
    // The service type and "at" have a place only in the mixed form; the plain service favourite
    // made from the same card has no field for them.
    card.srvType = 6;
    card.at = "@all";
    PicMessageContent picture;
    picture.id = "pic";
    card.imgs << picture;

    // By position: the type (2) and label (5) of the message are not read.
    const DynamicServiceCard circle = DynamicServiceCard::fromMessageContent(card);
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    QCOMPARE((QStringList { circle.iServiceCode, circle.title, circle.content, circle.img,
                            circle.hlink, circle.plink, circle.mlink }),
             (QStringList { "sc", "title", "content", "img", "h", "p", "m" }));

    // The message has no service name, so that field stays empty.
    const FavoriteData service = FavoriteData::fromServiceCardContent(card);
    QCOMPARE(service.favoriteType, QStringLiteral("serviceMessage"));
    compareFavoriteFields(service,
                          { { "bodies", "service" },
                            { "service.iServiceCode", "sc" },
                            { "service.title", "title" },
                            { "service.content", "content" },
                            { "service.img", "img" },
                            { "service.hlink", "h" },
                            { "service.plink", "p" },
                            { "service.mlink", "m" },
                            { "service.se", true },
                            { "service.serviceName", "" } });
    // The way back is not a full inverse: the type comes back as "2" whatever the message had, and
    // the label is lost because the favourite does not store it.
    const MessageContentData back = FavoriteData::toServiceCardContent(service);
    QCOMPARE((QStringList { back.sc, back.title, back.tp, back.content, back.img, back.label,
                            back.hlink, back.plink, back.mlink }),
             (QStringList { "sc", "title", "2", "content", "img", "", "h", "p", "m" }));
    // A favourite without a service body gives an empty card, so callers need not check for the
    // body first.
    QVERIFY(FavoriteData::toServiceCardContent(FavoriteData()).sc.isEmpty());

    // The same card in the mixed form, which also takes the pictures, the service type as "type",
    // and "at".
    const FavoriteData mix = FavoriteData::fromServiceMixContent(card);
    compareFavoriteFields(mix,
                          { { "type", "serviceMixMessage" },
                            { "bodies", "mix" },
                            { "mix.iServiceCode", "sc" },
                            { "mix.title", "title" },
                            { "mix.content", "content" },
                            { "mix.se", true },
                            { "mix.type", 6 },
                            { "mix.at", "@all" },
                            { "mix.imgs", QStringList { "pic||0|0|0|0" } } });

    // The request id is kept when the favourite is made from chat data, although reading one from
    // JSON would leave it empty.
    const FavoriteData chat = FavoriteData::fromChatData({ 4, "b", "r", "u", "", "", "" });
    compareFavoriteFields(chat,
                          { { "type", "chatMessage" },
                            { "bodies", "chat" },
                            { "chat.subType", 4 },
                            { "chat.requestId", "r" } });

    LinkMessageContent link;
    link.t = "T";
    link.img = "I";
    link.hlk = "H";
    // The web favourite has no field for the description, so it is empty once the link is
    // converted back.
    link.desc = "D";
    const FavoriteData web = FavoriteData::fromLinkRecord(link);
    compareFavoriteFields(web,
                          { { "type", "webMessage" },
                            { "web.t", "T" },
                            { "web.img", "I" },
                            { "web.hlk", "H" },
                            { "web.creater", "" } });
    const LinkMessageContent shared = FavoriteData::toLinkRecord(web);
    QCOMPARE((QStringList { shared.t, shared.img, shared.hlk, shared.desc }),
             (QStringList { "T", "I", "H", "" }));
    // Asking a chat favourite for its link gives an empty record, as there is no web body to take
    // it from.
    const LinkMessageContent none = FavoriteData::toLinkRecord(chat);
    QVERIFY(none.t.isEmpty() && none.img.isEmpty() && none.hlk.isEmpty());
}

void TestFavoriteItemJson::equalities()
{
    // A topic whose classifyId is "-1" equals a topic of any class with the same topicId; the
    // differing names play no part. The wildcard does not cover the topic itself, so "t2" still
    // differs.
    TopicData anyClass;
    anyClass.topicId = "t1";
    anyClass.classifyId = "-1";
    TopicData seven;
    seven.topicId = "t1";
    seven.classifyId = "7";
    seven.name = "other name";
    TopicData otherTopic = seven;
    otherTopic.topicId = "t2";
    QVERIFY(anyClass == seven);
    // The operator is therefore not symmetric, and a search for any class must have the "-1" topic
    // on the left.
    QVERIFY(!(seven == anyClass)); // "-1" matches on the left only
    QVERIFY(seven == seven);
    QVERIFY(!(anyClass == otherTopic));

    // Classes are compared by their id alone, the name being free to differ.
    QVERIFY((TopicClassData { "c1", "a" } == TopicClassData { "c1", "b" }));
    QVERIFY(!(TopicClassData { "c1", "a" } == TopicClassData { "c2", "a" }));

    // For link cards the title and the link decide, and the picture is ignored; the two rows below
    // change one of the deciding fields each.
    QVERIFY((DynamicLinkCard { "T", "one.png", "H" } == DynamicLinkCard { "T", "two.png", "H" }));
    QVERIFY(!(DynamicLinkCard { "T", "p", "H" } == DynamicLinkCard { "T", "p", "H2" }));
    QVERIFY(!(DynamicLinkCard { "T", "p", "H" } == DynamicLinkCard { "T2", "p", "H" }));
}

// No widgets are used, so a QCoreApplication is enough. The test class is declared in this source
// file, which is why its moc file is included at the end, after the class is known.
TOVANE_TEST_MAIN(TestFavoriteItemJson, QCoreApplication)

#include "tst_favorite_item_json.moc"
