// The readers of status lists and of one status, each through a real reply
// of the service stand-in: the order of sticky and other statuses, which
// keys each list reads, the members of a status, the single status and its
// comments, the topic header, the reply frame (black list, refusals, null
// data, bodies that are no JSON or empty) and hostile replies.
#include "circlekit.h"
#include "circleoperations.h"
#include "clienttestbench.h"
#include "testmain.h"

#include <QUrl>

using namespace HttpTestKit;

namespace {

// Where the statuses stand among a reader's signal arguments.
int postsArgument(const QString &op)
{
    // Here the success flag, topic id, request type and tag come first, at 0 to 3, so the list is
    // at 4.
    if (op == QLatin1String("getDynamic"))
        return 4;
    // This signal carries no tag, which puts the list right after the success flag.
    if (op == QLatin1String("getForumEssenseStatus"))
        return 1;
    // Success flag and tag come first. getDynamicById also ends here, but has one status and not a
    // list at this place.
    return 2;
}

QList<DynamicResponseData> postsOf(const CircleKit::Result &result, const QString &op)
{
    // An argument that is missing or of another type gives an empty list and no error, so callers
    // have to check the size or the contents.
    return result.raw.value(postsArgument(op)).value<QList<DynamicResponseData>>();
}

// A reply of one status list whose "statuses" hold `post`.
QByteArray homeWith(const QByteArray &post)
{
    // The bytes go between the brackets unchecked. A caller can thus pass several statuses parted
    // by commas, or something that is no status at all.
    return R"({"code":0,"data":{"statuses":[)" + post + "]}}";
}

// frame_data builds its rows for every name here, and each name needs an entry in readerName for
// the log line it expects.
const char *const kPostReaders[] = { "getDynamic",      "getDynamicById", "getForumEssenseStatus",
                                     "getHomeTimeline", "getHotStatus",   "getSquareList" };

QString readerName(const QString &op)
{
    // Built once, on the first call. A name that is not in the map gives an empty text.
    static const QMap<QString, QString> names {
        { "getDynamic", "resolveJsonGetDynamic" },
        { "getDynamicById", "resolveJsonGetDynamicById" },
        { "getForumEssenseStatus", "resolveJsonGetForumEssenseStatus" },
        { "getHomeTimeline", "resolveJsonGetHomeTimeline" },
        { "getHotStatus", "resolveJsonGetHotStatus" },
        { "getSquareList", "resolveJsonGetSquareList" },
    };
    return names.value(op);
}

} // namespace

// QTest calls initTestCase once, and init and cleanup around every single row, so the rows share
// the bench but each has its own case on it.
class TestCirclePostReaders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stickyFirst_data();
    void stickyFirst();
    void blocks_data();
    void blocks();
    void members_data();
    void members();
    void singlePost_data();
    void singlePost();
    void topicHeader_data();
    void topicHeader();
    void frame_data();
    void frame();
    void hostile_data();
    void hostile();
    void textsAsSent();

private:
    CircleKit::Result read(const QString &op, const QByteArray &body,
                           const CircleStart &start = {});

    // Must stay above the three references: members are set up in declaration order, and the
    // references are taken from the bench.
    ClientTestBench m_bench;
    Environment &m_environment = m_bench.environment();
    MonitorWatch &m_monitor = m_bench.monitor();
    LogProbe &m_log = m_bench.log();
};

void TestCirclePostReaders::initTestCase()
{
    // start fills in the reason, which QVERIFY2 then prints. If this fails QTest runs none of the
    // rows.
    QString error;
    QVERIFY2(m_bench.start(&error), qPrintable(error));
}

void TestCirclePostReaders::init()
{
    m_bench.beginCase(QStringLiteral("auth-70"));
}

void TestCirclePostReaders::cleanup()
{
    // A row can still fail here after its own checks have passed, as the verdict of endCase counts
    // too.
    QVERIFY(m_bench.endCase());
}

CircleKit::Result TestCirclePostReaders::read(const QString &op, const QByteArray &body,
                                              const CircleStart &start)
{
    // The leading :: is needed: the new variable hides the function of the same name already
    // within its own initialiser.
    const Operation &operation = ::operation(op);
    const QUrl url(operation.url);
    // The reply is set by host and path of the operation's address and has to be in place before
    // the request starts.
    m_environment.service().setReply(url.host(), url.path(), FakeReply::json(body));
    // Without a start of its own a row uses the usual one of the operation; an empty CircleStart
    // counts as false.
    return CircleKit::run(start ? start : operation.start);
}

void TestCirclePostReaders::stickyFirst_data()
{
    // The column `sticky` holds the key under which the body sends its sticky statuses. The
    // readers differ in it: two look for stickyStatuses and two for stickyStatus.
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("sticky");
    QTest::addColumn<QStringList>("ids");

    const QStringList five { "1", "2", "3", "4", "5" };
    QTest::newRow("a user's or a topic's") << "getDynamic" << QByteArray("stickyStatuses") << five;
    QTest::newRow("essence") << "getForumEssenseStatus" << QByteArray("stickyStatus") << five;
    QTest::newRow("hot") << "getHotStatus" << QByteArray("stickyStatus") << five;
    QTest::newRow("square") << "getSquareList" << QByteArray("stickyStatuses") << five;
    // This reader ignores the sticky key, so just the three ordinary statuses arrive.
    QTest::newRow("home: no sticky list")
        << "getHomeTimeline" << QByteArray("stickyStatuses") << QStringList { "3", "4", "5" };
}

void TestCirclePostReaders::stickyFirst()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, sticky);
    QFETCH(QStringList, ids);
    // The ordinary statuses 3 to 5 come first in the body and the sticky ones 1 and 2 last, so the
    // order 1 to 5 can only be the reader's work.
    const QByteArray body = R"({"code":0,"data":{"statuses":[{"_id":3},{"_id":4},{"_id":5}],")"
        + sticky + R"(":[{"_id":1},{"_id":2}]}})";
    const CircleKit::Result result = read(op, body);
    QCOMPARE(result.count, 1);
    QCOMPARE(result.raw.value(0).toBool(), true);
    const QList<DynamicResponseData> posts = postsOf(result, op);
    QStringList read;
    for (const DynamicResponseData &post : posts) {
        read << post.statusId;
        // Follows from the ids in the body: 1 and 2 are the ones sent as sticky. Both flags are
        // checked, since the reader must set them together, and leave them unset on 3 to 5.
        const bool isSticky = post.statusId.toInt() <= 2;
        QCOMPARE(post.sticky, isSticky);
        QCOMPARE(post.pinned, isSticky);
    }
    QCOMPARE(read, ids);
}

void TestCirclePostReaders::blocks_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("list");
    // Every row sends the same full status and notes what its reader takes from it. A default
    // value in the expected list means that the member was sent but not read.
    QTest::addColumn<QVariantList>(
        "expected"); // title, isForum, essense, audited, topicName, topics

    // audited is 0 although the body says 2, so this block does not read it. topics is "12", the
    // first of the two ids sent.
    const QVariantList all { "T", true, true, 0, "N", "12" };
    // As above, but isForum stays false although true was sent: these sticky blocks do not read
    // it.
    const QVariantList sticky { "T", false, true, 0, "N", "12" };
    QTest::newRow("user's, sticky") << "getDynamic" << QByteArray("stickyStatuses") << sticky;
    // Of the list blocks this one alone takes audited over; compare the 2 here with the 0 in the
    // rows for the other readers.
    QTest::newRow("user's, statuses")
        << "getDynamic" << QByteArray("statuses") << QVariantList { "T", true, true, 2, "N", "12" };
    // The empty key means that data itself is the status. isForum is false although sent as true,
    // because this reader goes by the tag, as singlePost shows.
    QTest::newRow("by id") << "getDynamicById" << QByteArray()
                           << QVariantList { "T", false, true, 2, "N", "12" };
    QTest::newRow("essence, sticky")
        << "getForumEssenseStatus" << QByteArray("stickyStatus") << sticky;
    QTest::newRow("essence, statuses") << "getForumEssenseStatus" << QByteArray("statuses") << all;
    QTest::newRow("home, statuses") << "getHomeTimeline" << QByteArray("statuses") << all;
    // None of the six members is read for a sticky status of the hot list.
    QTest::newRow("hot, sticky") << "getHotStatus" << QByteArray("stickyStatus")
                                 << QVariantList { "", false, false, 0, "", "" };
    // Everything the home list reads, except that title stays empty.
    QTest::newRow("hot, statuses") << "getHotStatus" << QByteArray("statuses")
                                   << QVariantList { "", true, true, 0, "N", "12" };
    QTest::newRow("square, sticky") << "getSquareList" << QByteArray("stickyStatuses") << sticky;
    QTest::newRow("square, statuses") << "getSquareList" << QByteArray("statuses") << all;
}

void TestCirclePostReaders::blocks()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, list);
    QFETCH(QVariantList, expected);
    const QByteArray post = R"({"_id":1,"title":"T","isForum":true,"essense":true,"audited":2,)"
                            R"("topicName":"N","topics":[12,13]})";
    // With no list key the status becomes data itself, otherwise the one entry of the named list.
    const QByteArray body = list.isEmpty()
        ? R"({"code":0,"data":)" + post + "}"
        : R"({"code":0,"data":{")" + list + R"(":[)" + post + "]}}";
    const CircleKit::Result result = read(op, body);
    QCOMPARE(result.count, 1);
    // getDynamicById hands over a single record at argument 2, so postsOf cannot be used for it.
    const DynamicResponseData p = list.isEmpty() ? result.raw.value(2).value<DynamicResponseData>()
                                                 : postsOf(result, op).value(0);
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    QCOMPARE((QVariantList { p.title, p.isForum, p.essense, p.audited, p.topicName, p.topics }),
             expected);
}

void TestCirclePostReaders::members_data()
{
    QTest::addColumn<QByteArray>("post");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QVariant>("expected");

    // An empty array and a missing key are told apart: the first gives "-1", the second an empty
    // text.
    QTest::newRow("topics []") << QByteArray(R"({"topics":[]})") << "topics" << QVariant("-1");
    QTest::newRow("topics missing") << QByteArray("{}") << "topics" << QVariant("");
    QTest::newRow("topics [12, 13]")
        << QByteArray(R"({"topics":[12,13]})") << "topics" << QVariant("12");
    // Three pictures that differ in their dimensions: a has no height, b has width 0, and c is 4
    // by 3.
    const QByteArray pictures = R"({"pictures":[{"photoid":"a","size":"1","width":100},)"
                                R"({"photoid":"b","size":"2","width":0,"height":5},)"
                                R"({"photoid":"c","size":"3","width":4,"height":3}]})";
    QTest::newRow("pictures: ids")
        << pictures << "pictures" << QVariant(QStringList { "a", "b", "c" });
    QTest::newRow("pictures: sizes")
        << pictures << "pictureSizes" << QVariant(QStringList { "1", "2", "3" });
    // Only c is left, so this list can be shorter than the list of ids, and an index into one does
    // not fit the other.
    QTest::newRow("pictures: only whole dimensions")
        << pictures << "pictureDimensions"
        << QVariant(QVariantList { QVariant(QVariantList { 4, 3 }) });
    // An empty address does not stop the reader from taking the position, as the next row shows.
    QTest::newRow("address empty")
        << QByteArray(R"({"address":"","lat":1.5})") << "address" << QVariant("");
    QTest::newRow("address empty keeps lat")
        << QByteArray(R"({"address":"","lat":1.5})") << "lat" << QVariant(1.5);
    // An address that is plain text gives an empty region, but the status is still accepted and
    // keeps its lng.
    QTest::newRow("address not JSON")
        << QByteArray(R"({"address":"Main St","lng":2})") << "region" << QVariant("");
    QTest::newRow("address not JSON keeps lng")
        << QByteArray(R"({"address":"Main St","lng":2})") << "lng" << QVariant(2.0);
    // The address is a text that holds JSON of its own, hence the escaped quotes. The reader has
    // to parse it in a second step.
    const QByteArray pcd
        = R"({"address":"{\"province\":\"P\",\"city\":\"C\",\"district\":\"D\"}"})";
    // The three parts are given twice: joined without a separator as address, and with semicolons
    // as region.
    QTest::newRow("address P/C/D: joined") << pcd << "address" << QVariant("PCD");
    QTest::newRow("address P/C/D: parts") << pcd << "region" << QVariant("P;C;D");
    // The time is a number in the body and a text in the record. The fraction is cut, so 12.7
    // gives "12" and not "13".
    QTest::newRow("create 12.7") << QByteArray(R"({"create":12.7})") << "create" << QVariant("12");
    QTest::newRow("create missing") << QByteArray("{}") << "create" << QVariant("0");
    QTest::newRow("praiseFlag 1") << QByteArray(R"({"praiseFlag":1})") << "praiseFlag"
                                  << QVariant(true);
    // The flag is set for 1 or true, not for any number other than 0.
    QTest::newRow("praiseFlag 2") << QByteArray(R"({"praiseFlag":2})") << "praiseFlag"
                                  << QVariant(false);
    QTest::newRow("praiseFlag true")
        << QByteArray(R"({"praiseFlag":true})") << "praiseFlag" << QVariant(true);
    // Negative counts are passed on as they are. The expected value is a qint64 so that its type
    // agrees with the one read.
    QTest::newRow("readCount -5") << QByteArray(R"({"readCount":-5})") << "readCount"
                                  << QVariant(qint64(-5));
    QTest::newRow("type missing") << QByteArray("{}") << "type" << QVariant("0");
    // What an untouched link card looks like, for rows in which the reader must not fill it.
    const QVariantList noLink { "", "", "" };
    // type decides which card info is read into; the rows below cover 1 to 5. For 6, or with no
    // type at all, info is ignored even if it would make a good link card.
    QTest::newRow("type 6 reads no info")
        << QByteArray(R"({"type":6,"info":"{\"t\":\"T\"}"})") << "linkCard" << QVariant(noLink);
    QTest::newRow("type missing reads no info")
        << QByteArray(R"({"info":"{\"t\":\"T\"}"})") << "linkCard" << QVariant(noLink);
    // info is JSON packed into a text, so the quotes inside carry backslashes. The status reader
    // unpacks it and hands it to the card for type 1, where 7 becomes "7".
    QTest::newRow("topic card") << QByteArray(
        R"({"type":1,"info":"{\"topicId\":\"t\",\"name\":\"n\",\"desc\":\"d\",)"
        R"(\"photoId\":\"p\",\"partakeNum\":7}"})")
                                << "topicCard"
                                << QVariant(QVariantList { "t", "n", "d", "p", "7" });
    QTest::newRow("service card") << QByteArray(
        R"({"type":2,"info":"{\"iServiceCode\":\"S\",\"title\":\"T\",)"
        R"(\"content\":\"C\",\"img\":\"I\",\"hlink\":\"H\",\"plink\":\"P\",)"
        R"(\"mlink\":\"M\"}"})") << "serviceCard"
                                  << QVariant(QVariantList { "S", "T", "C", "I", "H", "P", "M" });
    QTest::newRow("video") << QByteArray(
        R"({"type":3,"info":"{\"id\":\"v\",\"n\":\"f\",\"sz\":2,\"du\":3,)"
        R"(\"ro\":90,\"pid\":\"pp\",\"pn\":\"pn\",\"psz\":4}"})")
                           << "videoInfo"
                           << QVariant(QVariantList { "v", "f", 2, 3, 90, "pp", "pn", 4 });
    QTest::newRow("vote card") << QByteArray(
        R"({"type":4,"info":"{\"vid\":\"v1\",\"t\":\"T\",\"n\":\"N\",)"
        R"(\"uid\":\"u\",\"sm\":true}"})")
                               << "voteCard"
                               << QVariant(QVariantList { "v1", "T", "N", "u", true });
    QTest::newRow("link card") << QByteArray(
        R"({"type":5,"info":"{\"t\":\"T\",\"img\":\"i\",\"hlk\":\"h\"}"})")
                               << "linkCard" << QVariant(QVariantList { "T", "i", "h" });
    // A text that is no JSON leaves the card empty but does not cost the status. An info that is
    // not a text at all does, see hostile_data.
    QTest::newRow("link card not JSON")
        << QByteArray(R"({"type":5,"info":"https://example.test/a"})") << "linkCard"
        << QVariant(noLink);
    // The second praise has no nick; it is kept with an empty one and not dropped.
    QTest::newRow("praises") << QByteArray(R"({"praises":[{"uid":"a","nick":"A"},{"uid":"b"}]})")
                             << "praises"
                             << QVariant(QVariantList { QVariantList { 0, "a", "A", "" },
                                                        QVariantList { 0, "b", "", "" } });
    // In a list the comments arrive as records in `comments`, while getDynamicById puts them into
    // `replies`. The create of 9.9 is cut to "9", and the ids become texts.
    QTest::newRow("comments as records")
        << QByteArray(R"({"comments":[{"_id":5,"uid":"u","nick":"n","comment":"c","create":9.9,)"
                      R"("replyCMTId":0,"replyUid":"ru","replyNick":"rn","photoName":"ph"}]})")
        << "comments"
        << QVariant(QVariantList {
               QVariant(QVariantList { "5", "u", "n", "", "0", "ru", "rn", "ph", "c", "9" }) });
    QTest::newRow("author") << QByteArray(R"({"uid":"u1","nick":"Ann","photoName":"a.png"})")
                            << "photoName" << QVariant("a.png");
}

void TestCirclePostReaders::members()
{
    QFETCH(QByteArray, post);
    QFETCH(QString, member);
    QFETCH(QVariant, expected);
    const CircleKit::Result result = read("getHomeTimeline", homeWith(post));
    QCOMPARE(result.count, 1);
    QCOMPARE(result.raw.value(0).toBool(), true);
    const QList<DynamicResponseData> posts = postsOf(result, "getHomeTimeline");
    QCOMPARE(posts.size(), 1);
    // Turns the record into a map by member name, so that one column can say which member a row is
    // about.
    const QVariantMap read = CircleKit::post(posts.at(0));
    // A misspelt member name would otherwise just give an invalid value and a puzzling comparison;
    // here the failure prints the name.
    QVERIFY2(read.contains(member), qPrintable(member));
    QCOMPARE(read.value(member), expected);
}

void TestCirclePostReaders::singlePost_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QByteArray>("comment");
    QTest::addColumn<QVariantList>("expected"); // uid, nick, replyCMTId, replyUid, replyNick
    QTest::addColumn<bool>("isForum");

    // The reader turns the two persons round: replyUid and replyNick of the body become uid and
    // nick of the record, so "w" is its author. With replyCMTId 0 the person answered is left
    // empty, and "to" appears nowhere.
    const QByteArray answersNone = R"({"_id":8,"uid":"to","nick":"To","replyCMTId":0,)"
                                   R"("replyUid":"w","replyNick":"W","comment":"c"})";
    // As it answers comment 7, the uid and nick of the body, "to" and "To", now end up in replyUid
    // and replyNick.
    const QByteArray answers7 = R"({"_id":8,"uid":"to","nick":"To","replyCMTId":7,)"
                                R"("replyUid":"w","replyNick":"W","comment":"c"})";
    QTest::newRow("answers nobody, tag 0")
        << 0 << answersNone << QVariantList { "w", "W", "0", "", "" } << false;
    QTest::newRow("answers comment 7, tag 1")
        << 1 << answers7 << QVariantList { "w", "W", "7", "to", "To" } << true;
    // A tag other than 0 and 1 leaves isForum at its default, which is false.
    QTest::newRow("tag 5 leaves isForum")
        << 5 << answersNone << QVariantList { "w", "W", "0", "", "" } << false;
}

void TestCirclePostReaders::singlePost()
{
    QFETCH(int, tag);
    QFETCH(QByteArray, comment);
    QFETCH(QVariantList, expected);
    QFETCH(bool, isForum);
    // isForum is true in the body of every row, so a false result shows that the value comes from
    // the tag. The topic id is a text here, which this reader accepts.
    const QByteArray body = R"({"code":0,"data":{"_id":42,"isForum":true,"topics":["t7"],)"
                            R"("comments":[)"
        + comment + "]}}";
    // Passes its own start because the tag varies by row; the usual start of the operation has a
    // fixed one. The lambda copies the tag.
    const CircleKit::Result result = read(
        "getDynamicById", body, [tag](HttpDynamicFun *c) { c->getDynamicById(onStatus(), tag); });
    QCOMPARE(result.name, QStringLiteral("signal_getDynamicByIdDone"));
    QCOMPARE(result.raw.mid(0, 2), (QVariantList { true, tag }));
    const DynamicResponseData post = result.raw.value(2).value<DynamicResponseData>();
    QCOMPARE(post.statusId, QStringLiteral("42"));
    QCOMPARE(post.topics, QStringLiteral("t7"));
    QCOMPARE(post.isForum, isForum);
    // The comment must turn up in `replies` and in that list alone.
    QVERIFY(post.comments.isEmpty());
    QCOMPARE(post.replies.size(), 1);
    // A reply has the same record type as a status, with the comment members filled in.
    const DynamicResponseData &c = post.replies.at(0);
    QCOMPARE((QVariantList { c.uid, c.nick, c.replyCMTId, c.replyUid, c.replyNick }), expected);
    QCOMPARE(c.commentId, QStringLiteral("8"));
    QCOMPARE(c.comment, QStringLiteral("c"));
}

void TestCirclePostReaders::topicHeader_data()
{
    QTest::addColumn<int>("reqType");
    QTest::addColumn<QVariant>("header");

    // What the reader should make of the header in the body. topicId is not in that body; it can
    // only come from the request.
    TopicData header;
    header.topicId = QStringLiteral("t1");
    header.name = QStringLiteral("N");
    header.desc = QStringLiteral("D");
    header.photoid = QStringLiteral("ph");
    // The body has one photoid, which fills both photo members.
    header.avatarPhotoId = QStringLiteral("ph");
    header.topicPic = QStringLiteral("3");
    header.admins = { TopicAdmin { "a", "A", "" } };
    header.partakeNum = 0; // -4 is no count
    QTest::newRow("a topic's statuses") << 2 << CircleKit::plainOf(header);
    // The body holds the same header for both rows, yet for a user's statuses the reader must
    // leave it at its defaults.
    QTest::newRow("a user's statuses") << 0 << CircleKit::plainOf(TopicData());
}

void TestCirclePostReaders::topicHeader()
{
    QFETCH(int, reqType);
    QFETCH(QVariant, header);
    const QByteArray body = R"({"code":0,"data":{"name":"N","desc":"D","photoid":"ph",)"
                            R"("topicPic":3,"admin":[{"userId":"a","nickName":"A"}],)"
                            R"("partakeNum":-4,"statuses":[{"_id":1}]}})";
    // The request type decides which address getDynamic calls, so the reply is set here by hand
    // and not through read, which knows just one address per operation.
    const QString url
        = reqType == 2 ? getUrlCenterStatusGetStatusByTopic() : getUrlCenterStatusUserTimeline();
    m_environment.service().setReply(QUrl(url).host(), QUrl(url).path(), FakeReply::json(body));
    const CircleKit::Result result = CircleKit::run([reqType](HttpDynamicFun *c) {
        DynamicRequestData data;
        data.reqType = DynamicRequestData::DynamicReqType(reqType);
        data.topicId = QStringLiteral("t1");
        c->getDynamic(data, 1);
    });
    QCOMPARE(result.name, QStringLiteral("signal_getDynamicDone"));
    // Success flag, topic id, request type and tag; the id and the type come back from the
    // request, not from the body.
    QCOMPARE(result.arguments.mid(0, 4), (QVariantList { true, "t1", reqType, 1 }));
    QCOMPARE(postsOf(result, "getDynamic").size(), 1);
    QCOMPARE(result.arguments.at(5), header);
    QCOMPARE(result.arguments.at(6), QVariant(0));
}

void TestCirclePostReaders::frame_data()
{
    // An empty resultCode means that no failed code may be recorded, while an empty logLine means
    // that the log is not looked at.
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<bool>("businessError");
    QTest::addColumn<QString>("resultCode");
    QTest::addColumn<QString>("logLine");

    // Seven rows for each of the six readers, 42 in all. The last three, an empty body and the
    // codes "0" and 0.5, fail without a business error or a result code.
    for (const char *name : kPostReaders) {
        const Operation &op = operation(name);
        const QVariantList failure = op.failure(0);
        const bool single = QLatin1String(name) == QLatin1String("getDynamicById");
        // Returns a pointer because a plain auto return would try to copy the row, which QTestData
        // does not allow. The format gives names such as "getHotStatus: code 5".
        const auto row = [&](const char *what) { return &QTest::addRow("%s: %s", name, what); };
        // Code 1024 has a meaning of its own for the lists: they send signal_inblack with the tag
        // and report no error. For a single status it is a refusal like any other code.
        if (single)
            *row("code 1024 is a refusal")
                << op.name << QByteArray(R"({"code":1024})") << op.failureSignal << failure << true
                << "1024" << QString();
        else
            // The essence list takes no tag: it hands back 0.
            *row("code 1024") << op.name << QByteArray(R"({"code":1024})") << "signal_inblack"
                              << QVariantList { op.name == QLatin1String("getForumEssenseStatus")
                                                    ? 0
                                                    : kTag }
                              << false << QString() << QString();
        *row("code 5") << op.name << QByteArray(R"({"code":5})") << op.failureSignal << failure
                       << true << "5" << QString();
        // The hot list takes null for an empty list and reports success. The signal is the one
        // used for failures, as success and failure differ in the first argument and not in the
        // name.
        if (QLatin1String(name) == QLatin1String("getHotStatus"))
            *row("data null") << op.name << QByteArray(R"({"code":0,"data":null})")
                              << op.failureSignal << QVariantList { true, kTag, QVariantList() }
                              << false << QString() << QString();
        else
            *row("data null") << op.name << QByteArray(R"({"code":0,"data":null})")
                              << op.failureSignal << failure << true << QString() << QString();
        *row("not JSON") << op.name << QByteArray("<html>busy</html>") << op.failureSignal
                         << failure << true << QString() << QString();
        *row("empty body")
            << op.name << QByteArray() << op.failureSignal << failure << false << QString()
            << QStringLiteral("HttpDynamicFun::%1 strJson.isEmpty").arg(readerName(name));
        *row("code \"0\"") << op.name << QByteArray(R"({"code":"0","data":{}})") << op.failureSignal
                           << failure << false << QString() << QString();
        *row("code 0.5") << op.name << QByteArray(R"({"code":0.5,"data":{}})") << op.failureSignal
                         << failure << false << QString() << QString();
    }
}

void TestCirclePostReaders::frame()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, body);
    QFETCH(QString, signal);
    QFETCH(QVariantList, arguments);
    QFETCH(bool, businessError);
    QFETCH(QString, resultCode);
    QFETCH(QString, logLine);
    const CircleKit::Result result = read(op, body);
    QCOMPARE(result.count, 1);
    QCOMPARE(result.name, signal);
    QCOMPARE(result.arguments, arguments);

    // The monitor gets its samples apart from the signal, so the counts below mean nothing until
    // it is idle.
    WAIT_VERIFY(m_monitor.idle());
    // One request gives one sample, whatever became of the reply.
    QCOMPARE(m_monitor.samples().size(), 1);
    QCOMPARE(m_monitor.resultCodes(),
             resultCode.isEmpty() ? QStringList() : QStringList { resultCode });
    // For a refusal the sample has to carry the complete body and not just the code.
    if (!resultCode.isEmpty())
        QCOMPARE(m_monitor.failedSamples().value(0).value("ErrorString"), QString::fromUtf8(body));
    const QList<QJsonObject> errors = m_monitor.businessErrors();
    // Checks the absence as well: a row without a business error must not leave one behind.
    QCOMPARE(errors.size(), businessError ? 1 : 0);
    if (businessError) {
        QCOMPARE(errors.at(0).value("errorCode").toString(), QStringLiteral("lumex-forum-20001"));
        QCOMPARE(errors.at(0).value("errorDetail").toString(), QString::fromUtf8(body));
    }
    if (!logLine.isEmpty()) {
        // Just the lines since the mark count, and exactly one of them may hold the wanted text,
        // so a message logged twice fails the row.
        const QStringList lines = m_log.linesSinceMark();
        const QStringList matching = lines.filter(logLine);
        QCOMPARE(matching.size(), 1);
        QVERIFY2(matching.at(0).contains(QStringLiteral("[DEBUG]")), qPrintable(matching.at(0)));
        // The line must also name the source file it was logged from, so moving the readers to
        // another file fails here.
        QVERIFY2(matching.at(0).contains(QStringLiteral("httpdynamicfun_readers.cpp:")),
                 qPrintable(matching.at(0)));
    }
}

void TestCirclePostReaders::hostile_data()
{
    // No column for the outcome: every row expects the failure signal and one business error.
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("body");

    // Wraps a status into a home reply and puts "home: " before the row name, so most rows need to
    // give just the faulty part.
    const auto home = [](const char *name, const QByteArray &post) {
        QTest::addRow("home: %s", name) << "getHomeTimeline" << homeWith(post);
    };
    QTest::newRow("home: data an array")
        << "getHomeTimeline" << QByteArray(R"({"code":0,"data":[]})");
    QTest::newRow("home: data a text")
        << "getHomeTimeline" << QByteArray(R"({"code":0,"data":"x"})");
    QTest::newRow("home: statuses an object")
        << "getHomeTimeline" << QByteArray(R"({"code":0,"data":{"statuses":{}}})");
    // The first status is well-formed but must not be delivered: one bad entry fails the whole
    // list.
    home("a status a string, after a good one", R"({"_id":1},"x")");
    // 2^40 is refused and not cut to fit, even though the record's value is compared as a qint64.
    home("readCount 2^40", R"({"readCount":1099511627776})");
    home("create 1e300", R"({"create":1e300})");
    // A negative time is refused, while members_data shows a negative readCount passing.
    home("create -5", R"({"create":-5})");
    home("uid an object", R"({"uid":{}})");
    // The id has to be a JSON number here, although the record keeps it as a text.
    home("_id a text", R"({"_id":"12"})");
    home("countComment a text", R"({"countComment":"3"})");
    // 1 and true are accepted for this flag, but not the quoted 1.
    home("praiseFlag a text", R"({"praiseFlag":"1"})");
    home("isForum a text", R"({"isForum":"yes"})");
    home("lat a text", R"({"lat":"x"})");
    home("address an array", R"({"address":[]})");
    home("pictures an object", R"({"pictures":{}})");
    home("a picture a number", R"({"pictures":[5]})");
    // A width of the wrong type fails the reply, whereas a width of 0 or a missing height merely
    // drops the dimensions.
    home("width a text", R"({"pictures":[{"photoid":"a","width":"100"}]})");
    home("praises a text", R"({"praises":"x"})");
    home("comments a number", R"({"comments":3})");
    home("a comment a string", R"({"comments":["c"]})");
    // The fault lies two levels down, in one member of one comment, and still fails the whole
    // reply.
    home("replyCMTId an array", R"({"comments":[{"replyCMTId":[]}]})");
    home("topics a number", R"({"topics":5})");
    // The home list wants numbers as topic ids. The single status takes texts, such as the "t7" in
    // singlePost.
    home("topics of texts", R"({"topics":["ab"]})");
    // info must be a text. An object is refused even for a type that has a card, while a text that
    // is no JSON just leaves that card empty.
    home("info an object", R"({"type":1,"info":{}})");
    // 2147483648 is one more than an int can hold.
    home("type 2^31", R"({"type":2147483648})");
    home("type a text", R"({"type":"2"})");
    QTest::newRow("home: root an array") << "getHomeTimeline" << QByteArray(R"([{"code":0}])");
    QTest::newRow("home: truncated")
        << "getHomeTimeline" << QByteArray(R"({"code":0,"data":{"statuses":[{"_id":1)");
    // The 5000 arrays are closed again and sit under a key that is no member of a status, so the
    // reply can be refused for its depth alone.
    QTest::newRow("home: deep nesting") << "getHomeTimeline"
                                        << R"({"code":0,"data":{"statuses":[{"x":)"
            + QByteArray(5000, '[') + QByteArray(5000, ']') + "}]}}";
    QTest::newRow("by id: data a string")
        << "getDynamicById" << QByteArray(R"({"code":0,"data":"x"})");
    QTest::newRow("by id: a comment a number")
        << "getDynamicById" << QByteArray(R"({"code":0,"data":{"comments":[1]}})");
    // The single status takes topic ids as texts, but not as objects.
    QTest::newRow("by id: topics of objects")
        << "getDynamicById" << QByteArray(R"({"code":0,"data":{"topics":[{}]}})");
    QTest::newRow("essence: stickyStatus an object")
        << "getForumEssenseStatus" << QByteArray(R"({"code":0,"data":{"stickyStatus":{}}})");
    QTest::newRow("hot: stickyStatus a text")
        << "getHotStatus" << QByteArray(R"({"code":0,"data":{"stickyStatus":"x"}})");
    QTest::newRow("square: statuses a number")
        << "getSquareList" << QByteArray(R"({"code":0,"data":{"statuses":7}})");
    // This fault and the next sit in the topic header and not in a status, and fail the reply all
    // the same.
    QTest::newRow("user's: header admin an object")
        << "getDynamic" << QByteArray(R"({"code":0,"data":{"admin":{}}})");
    // A quoted count is refused, although a negative one is accepted and gives 0, as topicHeader
    // shows.
    QTest::newRow("user's: partakeNum a text")
        << "getDynamic" << QByteArray(R"({"code":0,"data":{"partakeNum":"3"}})");
}

void TestCirclePostReaders::hostile()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, body);
    const Operation &operation = ::operation(op);
    const CircleKit::Result result = read(op, body);
    // One signal and no more, even when the fault is found after other parts of the reply have
    // been read.
    QCOMPARE(result.count, 1);
    QCOMPARE(result.name, operation.failureSignal);
    QCOMPARE(result.arguments, operation.failure(0));
    WAIT_VERIFY(m_monitor.idle());
    const QList<QJsonObject> errors = m_monitor.businessErrors();
    // Sets these replies apart from those in frame_data that fail without a report: a wrong shape
    // is always reported once.
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).value("errorCode").toString(), QStringLiteral("lumex-forum-20001"));
}

// Nothing here escapes or opens a text: it arrives as sent, a NUL ending it.
void TestCirclePostReaders::textsAsSent()
{
    // 1048576 characters, one byte each in UTF-8.
    const QString big(1024 * 1024, QLatin1Char('x'));
    // None of these texts holds a quote or a backslash, so they can be pasted into the JSON below
    // without escaping.
    const QStringList texts { "..", "/", "' OR 1=1 --", "<img src=x>", big };
    QByteArray posts;
    for (int i = 0; i < texts.size(); ++i) {
        // The comma goes between statuses only; one after the last would make the array invalid.
        if (i)
            posts += ',';
        posts += R"({"_id":)" + QByteArray::number(i) + R"(,"nick":"A\u0000B","content":")"
            + texts.at(i).toUtf8() + R"(","photoName":")" + texts.at(i).left(20).toUtf8() + "\"}";
    }
    const CircleKit::Result result = read("getHomeTimeline", homeWith(posts));
    QCOMPARE(result.count, 1);
    // From here on `read` is this list and hides the method of the same name, which has already
    // been called.
    const QList<DynamicResponseData> read = postsOf(result, "getHomeTimeline");
    QCOMPARE(read.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(read.at(i).content, texts.at(i));
        QCOMPARE(read.at(i).photoName, texts.at(i).left(20));
        // The B after the NUL is gone, while content and photoName of the same status arrive
        // complete.
        QCOMPARE(read.at(i).nick, QStringLiteral("A"));
    }
}

TOVANE_TEST_MAIN(TestCirclePostReaders, QCoreApplication)
#include "tst_circle_post_readers.moc"
