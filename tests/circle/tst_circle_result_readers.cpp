// The readers of results, comments, notices and topics, each through a real
// reply of the service stand-in: success values, the codes treated apart
// (10002 for a deletion, 1024 for the black list), null "data", the status
// and comment being sent handed back, and hostile replies of each family.
#include "circlekit.h"
#include "circleoperations.h"
#include "clienttestbench.h"
#include "testmain.h"

#include <QUrl>

using namespace HttpTestKit;

namespace {

// Expected lists go through CircleKit::plainOf because reader() compares them with
// result.arguments as QVariant values. textsAsSent() needs the typed comments and so takes them
// from result.raw instead.
QVariant posts(const QList<DynamicResponseData> &list)
{
    return CircleKit::plainOf(list);
}

QVariant topics(const QList<TopicData> &list)
{
    return CircleKit::plainOf(list);
}

// Builds an expected topic; fields not set here keep their defaults. The default classifyId "none"
// is what the hot topics and search rows expect, while the latest topics rows pass "" and the
// class rows pass the id of the class.
TopicData topicOf(const QString &id, const QString &name, int partakeNum,
                  const QString &classifyId = QStringLiteral("none"))
{
    TopicData topic;
    topic.topicId = id;
    topic.name = name;
    topic.partakeNum = partakeNum;
    topic.classifyId = classifyId;
    return topic;
}

// A comment as the comment list holds it.
DynamicResponseData commentOf(const QString &id, const QString &writer, const QString &answered,
                              const QString &replyTo)
{
    DynamicResponseData comment;
    comment.commentId = id;
    comment.uid = writer;
    comment.nick = writer.toUpper();
    comment.replyCMTId = replyTo;
    // A reply id of "0" means the comment answers nobody, so the answered person stays unset even
    // though commentJson still sends one. With commentOf("2", "w", "a", "17") the fields become
    // "a" and "A".
    if (replyTo != QLatin1String("0")) {
        comment.replyUid = answered;
        comment.replyNick = answered.toUpper();
    }
    comment.comment = QStringLiteral("c") + id;
    // commentJson sends create as 5.5, so "5" checks that the fraction is cut off and not rounded
    // up.
    comment.create = QStringLiteral("5");
    return comment;
}

// On the wire the roles are the other way round from commentOf: uid and nick name the person
// answered, replyUid and replyNick the writer. A reader that copied the fields by name would fail
// the comment list row. The id and replyTo go in without quotes, so they have to be valid JSON
// numbers.
QByteArray commentJson(const QByteArray &id, const QByteArray &writer, const QByteArray &answered,
                       const QByteArray &replyTo)
{
    return R"({"_id":)" + id + R"(,"uid":")" + answered + R"(","nick":")" + answered.toUpper()
        + R"(","replyUid":")" + writer + R"(","replyNick":")" + writer.toUpper()
        + R"(","replyCMTId":)" + replyTo + R"(,"comment":"c)" + id + R"(","create":5.5})";
}

// The status being sent, as publishDynamic keeps it for the result.
DynamicResponseData publishedOf(const DynamicRequestData &data)
{
    // The status id and creation time are left unset, as they come only from the reply; the
    // publish row fills them in before comparing.
    DynamicResponseData post;
    post.content = data.content;
    post.uid = data.reservedText1;
    post.nick = data.nick;
    post.topics = data.topicId;
    return post;
}

// The comment being sent, as commentDynamic keeps it for the result.
DynamicResponseData commentSentOf(const DynamicRequestData &data)
{
    DynamicResponseData comment;
    // reservedText1 changes its meaning between the two types: in the request it holds the
    // sender's uid, in the result it holds the uid belonging to the status. Mixing up this line
    // and the next would swap the two people.
    comment.reservedText1 = data.statusUid;
    comment.uid = data.reservedText1;
    comment.nick = data.nick;
    comment.comment = data.content;
    comment.replyCMTId = data.cmtId;
    return comment;
}

} // namespace

// Runs each reader against a canned reply and checks the one signal it emits, then what the
// monitor recorded. The rows of reader() spell out the expected arguments, while hostile() takes
// them from the operation's own failure(10001). Both count business errors, so a change in
// reporting shows up even when the signal stays the same.
class TestCircleResultReaders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void reader_data();
    void reader();
    void hostile_data();
    void hostile();
    void textsAsSent();

private:
    // Has to be declared before the two references below: members are initialised in the order of
    // declaration, and both references are obtained by calling m_bench.
    ClientTestBench m_bench;
    Environment &m_environment = m_bench.environment();
    MonitorWatch &m_monitor = m_bench.monitor();
};

void TestCircleResultReaders::initTestCase()
{
    QString error;
    // A failure in initTestCase makes Qt Test skip the test functions, so no row runs against a
    // bench that did not start.
    QVERIFY2(m_bench.start(&error), qPrintable(error));
}

// Qt Test calls init and cleanup around each data row, not just each test function, so every row
// is a case of its own on the shared bench.
void TestCircleResultReaders::init()
{
    m_bench.beginCase(QStringLiteral("auth-70"));
}

void TestCircleResultReaders::cleanup()
{
    // A failure here counts against the row that has just run, even if its own comparisons all
    // passed.
    QVERIFY(m_bench.endCase());
}

// An empty resultCode means that no code may be recorded, which is a separate matter from
// businessError: "delete, not JSON" expects an error without a code, "newest id, code 5" a code
// without an error.
void TestCircleResultReaders::reader_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("signal");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<bool>("businessError");
    QTest::addColumn<QString>("resultCode");

    // Without an explicit signal the row expects the operation's failureSignal, for successes too:
    // these readers report both outcomes through one signal and tell them apart by its boolean.
    // Only the black list rows that expect signal_inblack name a signal.
    const auto row = [](const char *name, const char *op, const QByteArray &body,
                        const QVariantList &arguments, bool businessError = false,
                        const QString &resultCode = QString(), const QString &signal = {}) {
        QTest::newRow(name) << QString::fromLatin1(op) << body
                            << (signal.isEmpty() ? operation(op).failureSignal : signal)
                            << arguments << businessError << resultCode;
    };
    const QString inblack = QStringLiteral("signal_inblack");
    // One value stands for an empty list in the rows of comments, notices, topics and classes
    // alike.
    const QVariant none = CircleKit::noPosts();

    // The frame: the code counts as a 32-bit integer only, written as one.
    row("delete, code 0.0", "deleteDynamic", R"({"code":0.0})", { false, "s1", kTag });
    // A missing or unusable code makes the deletion fail, but is neither a business error nor a
    // recorded code.
    row("delete, no code", "deleteDynamic", R"({"data":{}})", { false, "s1", kTag });
    // 4294967296 is 2^32, whose low 32 bits are all zero. A reader that simply truncated it would
    // see code 0 and report a success.
    row("delete, code 4294967296", "deleteDynamic", R"({"code":4294967296})",
        { false, "s1", kTag });
    row("delete, code \"0\"", "deleteDynamic", R"({"code":"0"})", { false, "s1", kTag });
    // For a deletion 10002 counts as success and leaves no trace in the monitor. Its neighbour
    // 10003 below takes the ordinary path: false, a business error and the recorded code.
    row("delete, code 10002", "deleteDynamic", R"({"code":10002})", { true, "s1", kTag });
    row("delete, code 10003", "deleteDynamic", R"({"code":10003})", { false, "s1", kTag }, true,
        "10003");
    row("delete, not JSON", "deleteDynamic", "{", { false, "s1", kTag }, true);

    // Publishing: the status sent, completed; refusals and unreadable replies.
    DynamicResponseData published = publishedOf(onStatus());
    // The reply carries the number 88 and the time 1700.9; the result holds both as text, the time
    // cut down to whole units.
    published.statusId = QStringLiteral("88");
    published.create = QStringLiteral("1700");
    row("publish", "publishDynamic", R"({"code":0,"data":{"statusId":88,"createTime":1700.9}})",
        { true, 0, kTag, CircleKit::plainOf(published) });
    const QVariant noPost = CircleKit::plainOf(DynamicResponseData());
    // A code sent by the service is handed on as the second argument, here 6. When the reply
    // itself cannot be used, as in the next two rows, that argument is 10001.
    row("publish, code 6", "publishDynamic", R"({"code":6})", { false, 6, kTag, noPost }, true,
        "6");
    row("publish, data null", "publishDynamic", R"({"code":0,"data":null})",
        { false, 10001, kTag, noPost }, true);
    // Same arguments as for null data, but without a business error: a reply lacking a code is not
    // reported as one.
    row("publish, no code", "publishDynamic", R"({"data":{}})", { false, 10001, kTag, noPost });

    // Comments: the comment sent, completed; refused, it comes back unchanged.
    DynamicResponseData commented = commentSentOf(onStatus());
    commented.commentId = QStringLiteral("12");
    commented.create = QStringLiteral("1700");
    row("comment, cmtId 12", "commentDynamic",
        R"({"code":0,"data":{"cmtId":12,"createTime":1700.99}})",
        { true, 0, kTag, "key-1", "s1", CircleKit::plainOf(commented) });
    // The refusal carries a cmtId of 12 on purpose: it must not be taken over, so the expected
    // comment has no commentId.
    row("comment, refused", "commentDynamic", R"({"code":8,"data":{"cmtId":12}})",
        { false, 8, kTag, "key-1", "s1", CircleKit::plainOf(commentSentOf(onStatus())) }, true,
        "8");
    // Unlike a refusal, a reply that cannot be used hands back neither the sent comment nor its
    // key and status id: both texts are empty and the post is a default one.
    row("comment, data null", "commentDynamic", R"({"code":0,"data":null})",
        { false, 10001, kTag, "", "", noPost }, true);
    row("comment, not JSON", "commentDynamic", "oops", { false, 10001, kTag, "", "", noPost },
        true);

    // The comments of a status: the writer in uid and nick.
    row("comment list", "getCommentContent",
        R"({"code":0,"data":{"comments":[)" + commentJson("1", "w", "a", "0") + ","
            + commentJson("2", "w", "a", "17") + "]}}",
        { true, "key-1", "s1", kTag, "u2",
          posts({ commentOf("1", "w", "a", "0"), commentOf("2", "w", "a", "17") }) });
    row("comment list, data null", "getCommentContent", R"({"code":0,"data":null})",
        { false, "key-1", "s1", kTag, "u2", none }, true);
    // Here 1024 is an ordinary refusal, with a business error and a recorded code, not the
    // signal_inblack that notices, hot topics and the newest id expect.
    row("comment list, code 1024", "getCommentContent", R"({"code":1024})",
        { false, "key-1", "s1", kTag, "u2", none }, true, "1024");

    // A batch refresh: counts, flags, topic, card, praises and comments only.
    DynamicResponseData refreshed;
    // Only fields the batch reader should fill are set. The reply also has "content":"not read",
    // so copying the content would make the comparison fail.
    refreshed.statusId = QStringLiteral("5");
    refreshed.countComment = 2;
    refreshed.readCount = 9;
    refreshed.countPraise = 1;
    // The reply sends praiseFlag as 2, so the flag is not limited to the value 1. Compare
    // recommended in the class topics, where 2 leaves the default.
    refreshed.praiseFlag = true;
    refreshed.isForum = true;
    refreshed.type = QStringLiteral("5");
    // The card comes from info, which is a text that itself holds JSON, so it is parsed a second
    // time: {"t":"T"} gives the title "T".
    refreshed.linkCard = DynamicLinkCard { "T", "", "" };
    // The reply has an empty topics array next to a topicName, and this is expected to read as
    // "-1". The second status has no topics key and keeps the default.
    refreshed.topics = QStringLiteral("-1");
    refreshed.topicName = QStringLiteral("N");
    refreshed.praises = { DynamicPraiseData { 0, "p", "P", "" } };
    // Built from the same JSON as the comment list uses, yet both people are kept here although
    // the reply id is "0"; commentOf would leave the answered one unset.
    refreshed.comments = { DynamicCommentData { "3", "a", "A", "", "0", "w", "W", "", "c3", "5" } };
    // A status with nothing but an id is still returned, its missing type read as "0" and the rest
    // at the defaults.
    DynamicResponseData absent;
    absent.statusId = QStringLiteral("6");
    absent.type = QStringLiteral("0");
    row("batch", "updateDynamic",
        R"({"code":0,"data":{"statuses":[{"_id":5,"countComment":2,"readCount":9,)"
        R"("countPraise":1,"praiseFlag":2,"isForum":1,"essense":false,"type":5,)"
        R"("info":"{\"t\":\"T\"}","topicName":"N","topics":[],"content":"not read",)"
        R"("praises":[{"uid":"p","nick":"P"}],"comments":[)"
            + commentJson("3", "w", "a", "0") + R"(]},{"_id":6}]}})",
        { true, "key-1", kTag, posts({ refreshed, absent }) });

    // The newest status id: never a business error.
    DynamicResponseData latest;
    latest.latestStatusId = 77;
    row("newest id", "getLatestStatusId", R"({"code":0,"data":{"statusId":77}})",
        { true, kTag, CircleKit::plainOf(latest) });
    // Null data is a success here, with a default post, whereas most other readers treat it as a
    // failure and a business error.
    row("newest id, data null", "getLatestStatusId", R"({"code":0,"data":null})",
        { true, kTag, noPost });
    // The code is still recorded although no business error is raised, so the two checks in
    // reader() have to stay independent.
    row("newest id, code 5", "getLatestStatusId", R"({"code":5})", { false, kTag, noPost }, false,
        "5");
    row("newest id, not JSON", "getLatestStatusId", "<html>", { false, kTag, noPost });
    // The black list signal carries only the tag, and 1024 is then not recorded as a result code.
    row("newest id, code 1024", "getLatestStatusId", R"({"code":1024})", { kTag }, false, QString(),
        inblack);

    // Notices.
    DynamicResponseData notice;
    // Several ids share the reserved fields: the notice's own _id goes to reservedText2, statusUid
    // to reservedText1, the notice's type to reservedText3 and deleted to reservedFlag. The field
    // named type holds statusType instead.
    notice.reservedText2 = QStringLiteral("1");
    notice.statusId = QStringLiteral("2");
    notice.reservedText1 = QStringLiteral("owner");
    notice.commentId = QStringLiteral("3");
    notice.reservedText3 = QStringLiteral("4");
    // The sender arrives as from and fnick and becomes uid and nick, while the uid and nick of the
    // reply become replyUid and replyNick.
    notice.uid = QStringLiteral("from");
    notice.nick = QStringLiteral("F");
    notice.replyUid = QStringLiteral("to");
    notice.replyNick = QStringLiteral("T");
    notice.content = QStringLiteral("status text");
    notice.comment = QStringLiteral("comment text");
    notice.create = QStringLiteral("99");
    notice.reservedFlag = true;
    // With type 7 the info text of the reply is not expected to fill anything, so no card is set
    // here even though it holds a title.
    notice.type = QStringLiteral("7");
    notice.pictures = QStringList { "pic" };
    DynamicResponseData video;
    // Type 3 makes the reader take info as a video. The reply gives this type as a number and the
    // first notice gives it as the text "7"; both forms are accepted.
    video.type = QStringLiteral("3");
    video.videoInfo.id = QStringLiteral("v");
    // Ids missing from a notice read as "0", not as empty texts.
    video.statusId = video.reservedText2 = video.commentId = video.reservedText3
        = QStringLiteral("0");
    video.create = QStringLiteral("0");
    // Starts as a copy to keep the "0" ids. A statusType of "x" falls back to "0", and the video
    // is reset because info is then not read, although it is the same text as before.
    DynamicResponseData unknown = video;
    unknown.type = QStringLiteral("0");
    unknown.videoInfo = DynamicVideoInfo();
    row("notices", "getNoticeContent",
        R"({"code":0,"data":{"notices":[{"_id":1,"statusId":2,"statusUid":"owner","cmtId":3,)"
        R"("type":4,"from":"from","fnick":"F","uid":"to","nick":"T","content":"status text",)"
        R"("comment":"comment text","create":99.5,"deleted":1,"statusType":"7",)"
        R"("info":"{\"t\":\"T\"}","picture":{"photoid":"pic"}},)"
        R"({"statusType":3,"info":"{\"id\":\"v\"}","picture":null},)"
        R"({"statusType":"x","info":"{\"id\":\"v\"}"}]}})",
        { true, kTag, posts({ notice, video, unknown }) });
    row("notices, code 1024", "getNoticeContent", R"({"code":1024})", { kTag }, false, QString(),
        inblack);
    row("notices, data null", "getNoticeContent", R"({"code":0})", { false, kTag, none }, true);

    // Topics.
    const QByteArray twoTopics = R"({"code":0,"data":{"topicCount":9,"topics":[)"
                                 R"({"_id":1,"name":"A","partakeNum":-3,"photoid":"p"},)"
                                 R"({"_id":2,"name":"B","partakeNum":4}]}})";
    // The expected reading of twoTopics for a given class id. A partakeNum of -3 is raised to 0,
    // one photoid fills both picture fields, and the topicCount of 9 does not matter: two topics
    // were sent and two are expected.
    const auto twoOf = [](const QString &classifyId) {
        TopicData first = topicOf("1", "A", 0, classifyId);
        first.photoid = first.avatarPhotoId = QStringLiteral("p");
        return topics({ first, topicOf("2", "B", 4, classifyId) });
    };
    row("hot topics", "getHotTopics", twoTopics, { true, kTag, twoOf("none") });
    row("hot topics, code 1024", "getHotTopics", R"({"code":1024})", { kTag }, false, QString(),
        inblack);
    row("hot topics, data null", "getHotTopics", R"({"code":0,"data":null})", { false, kTag, none },
        true);
    row("search", "searchTopic", twoTopics, { true, kTag, twoOf("none") });
    // Search treats 1024 as an ordinary refusal, unlike hot topics above, which switch to
    // signal_inblack for the same reply.
    row("search, code 1024", "searchTopic", R"({"code":1024})", { false, kTag, none }, true,
        "1024");
    row("latest topics", "getLatestTopic", twoTopics, { true, kTag, twoOf("") });
    // For the latest topics null data means an empty list and a success, with no business error;
    // hot topics fail on the same body.
    row("latest topics, data null", "getLatestTopic", R"({"code":0,"data":null})",
        { true, kTag, none });
    // The reply does not name the class; "c1" is expected on every topic of the list as well as in
    // the signal itself.
    TopicData administered = topicOf("1", "A", 2, "c1");
    administered.recommended = true;
    administered.property = 6;
    // The second administrator has no nickName and is kept with an empty one.
    administered.admins = { TopicAdmin { "u", "U", "" }, TopicAdmin { "v", "", "" } };
    // Sent with recommended 2 and no name: the flag stays at its default and the name is empty,
    // but the topic is not dropped.
    TopicData plain = topicOf("2", "", 0, "c1");
    row("topics of a class", "getTopicListById",
        R"({"code":0,"data":{"topics":[{"_id":1,"name":"A","recommended":1,"partakeNum":2,)"
        R"("admin":[{"userId":"u","nickName":"U"},{"userId":"v"}],"property":6},)"
        R"({"_id":2,"recommended":2}]}})",
        { true, "c1", kTag, topics({ administered, plain }) });
    row("topics of a class, data null", "getTopicListById", R"({"code":0})",
        { false, "c1", kTag, none }, true);
    // The reader flattens the nested reply into two lists: pairs of class id and name, and the
    // topics in order of arrival, each marked with the id of its class. Class 11 has no topics and
    // still appears among the classes.
    row("classes", "getTopicClass",
        R"({"code":0,"data":{"classifyCount":3,"classifyList":[)"
        R"({"_id":10,"name":"X","topicList":[{"_id":1,"name":"A"},{"_id":2,"name":"B"}]},)"
        R"({"_id":11,"name":"Empty","topicList":[]},)"
        R"({"_id":12,"name":"Y","topicList":[{"_id":3,"name":"C"}]}]}})",
        { true, kTag,
          QVariantList { QVariantList { "10", "X" }, QVariantList { "11", "Empty" },
                         QVariantList { "12", "Y" } },
          topics({ topicOf("1", "A", 0, "10"), topicOf("2", "B", 0, "10"),
                   topicOf("3", "C", 0, "12") }) });
    row("classes, code 1024", "getTopicClass", R"({"code":1024})", { false, kTag, none, none },
        true, "1024");
}

void TestCircleResultReaders::reader()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, body);
    QFETCH(QString, signal);
    QFETCH(QVariantList, arguments);
    QFETCH(bool, businessError);
    QFETCH(QString, resultCode);
    // The :: is needed because the new variable is already in scope in its own initialiser and
    // would hide the function of the same name.
    const Operation &operation = ::operation(op);
    const QUrl url(operation.url);
    m_environment.service().setReply(url.host(), url.path(), FakeReply::json(body));

    const CircleKit::Result result = CircleKit::run(operation.start);
    // Checks that exactly one signal came, so a reader that reported both a failure and a result
    // would be caught.
    QCOMPARE(result.count, 1);
    QCOMPARE(result.name, signal);
    QCOMPARE(result.arguments, arguments);

    // The monitor has to come to rest before its records are counted; otherwise a report still on
    // its way would be missed, or an unwanted one overlooked.
    WAIT_VERIFY(m_monitor.idle());
    // One sample is expected for every row, whether the reply was a success, a refusal or not JSON
    // at all.
    QCOMPARE(m_monitor.samples().size(), 1);
    QCOMPARE(m_monitor.resultCodes(),
             resultCode.isEmpty() ? QStringList() : QStringList { resultCode });
    const QList<QJsonObject> errors = m_monitor.businessErrors();
    QCOMPARE(errors.size(), businessError ? 1 : 0);
    if (businessError) {
        QCOMPARE(errors.at(0).value("errorCode").toString(), QStringLiteral("lumex-forum-20001"));
        // The report has to contain the whole body as received, not just the part that could not
        // be read.
        QCOMPARE(errors.at(0).value("errorDetail").toString(), QString::fromUtf8(body));
    }
}

// No column holds the expected arguments: whatever is wrong with a body, hostile() expects the
// same complete failure, so a new row needs only the operation, the body and whether an error is
// reported.
void TestCircleResultReaders::hostile_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("businessError");

    const auto row
        = [](const char *name, const char *op, const QByteArray &body, bool businessError = true) {
              QTest::newRow(name) << QString::fromLatin1(op) << body << businessError;
          };
    // Wraps the text in a frame with code 0, so that a refusal can only come from what is inside
    // data. The text is inserted as it is and must be JSON already.
    const auto data
        = [](const QByteArray &inside) { return R"({"code":0,"data":)" + inside + "}"; };
    // Comments and results.
    row("comments: data an array", "getCommentContent", data("[]"));
    row("comments: comments an object", "getCommentContent", data(R"({"comments":{}})"));
    row("comments: a comment a string", "getCommentContent", data(R"({"comments":["c"]})"));
    row("comments: _id a text", "getCommentContent", data(R"({"comments":[{"_id":"1"}]})"));
    row("comments: create -5", "getCommentContent", data(R"({"comments":[{"create":-5}]})"));
    row("comments: replyCMTId an object", "getCommentContent",
        data(R"({"comments":[{"replyCMTId":{}}]})"));
    row("comments: a nick an array", "getCommentContent", data(R"({"comments":[{"nick":[]}]})"));
    row("publish: statusId a text", "publishDynamic", data(R"({"statusId":"88"})"));
    row("publish: createTime 1e300", "publishDynamic", data(R"({"createTime":1e300})"));
    row("publish: data a string", "publishDynamic", data(R"("x")"));
    row("comment: cmtId an object", "commentDynamic", data(R"({"cmtId":{}})"));
    // 2^40 does not fit into 32 bits and has to be refused, not cut down to its low bits, which
    // are 0. This reader reports no business errors, hence the false.
    row("newest id: statusId 2^40", "getLatestStatusId", data(R"({"statusId":1099511627776})"),
        false);
    row("newest id: data an array", "getLatestStatusId", data("[1]"), false);
    row("batch: statuses an object", "updateDynamic", data(R"({"statuses":{}})"));
    // The first status is valid, yet the whole batch is expected to fail: one bad element must not
    // leave a partial list.
    row("batch: a status a string", "updateDynamic", data(R"({"statuses":[{"_id":1},"x"]})"));
    row("batch: readCount 2^40", "updateDynamic",
        data(R"({"statuses":[{"readCount":1099511627776}]})"));
    row("batch: praiseFlag a text", "updateDynamic", data(R"({"statuses":[{"praiseFlag":"1"}]})"));
    row("batch: topics a number", "updateDynamic", data(R"({"statuses":[{"topics":5}]})"));
    row("batch: a praise a number", "updateDynamic", data(R"({"statuses":[{"praises":[1]}]})"));
    row("batch: info an array", "updateDynamic", data(R"({"statuses":[{"type":4,"info":[]}]})"));
    // Notices.
    row("notices: notices an object", "getNoticeContent", data(R"({"notices":{}})"));
    row("notices: a notice a string", "getNoticeContent", data(R"({"notices":["n"]})"));
    row("notices: picture a text", "getNoticeContent", data(R"({"notices":[{"picture":"p"}]})"));
    row("notices: statusType an object", "getNoticeContent",
        data(R"({"notices":[{"statusType":{}}]})"));
    row("notices: deleted a text", "getNoticeContent", data(R"({"notices":[{"deleted":"yes"}]})"));
    row("notices: create -5", "getNoticeContent", data(R"({"notices":[{"create":-5}]})"));
    row("notices: photoid an array", "getNoticeContent",
        data(R"({"notices":[{"picture":{"photoid":[]}}]})"));
    // Topics and classes.
    row("hot topics: topics an object", "getHotTopics", data(R"({"topics":{}})"));
    row("hot topics: a topic a string", "getHotTopics", data(R"({"topics":["t"]})"));
    // A number of the wrong type is refused, even a text that looks like 3, whereas the merely
    // negative -3 in reader_data() is accepted and raised to 0.
    row("search: partakeNum a text", "searchTopic", data(R"({"topics":[{"partakeNum":"3"}]})"));
    row("latest topics: _id 2^40", "getLatestTopic", data(R"({"topics":[{"_id":1099511627776}]})"));
    row("class topics: admin an object", "getTopicListById", data(R"({"topics":[{"admin":{}}]})"));
    row("class topics: recommended a text", "getTopicListById",
        data(R"({"topics":[{"recommended":"1"}]})"));
    row("class topics: an admin a number", "getTopicListById",
        data(R"({"topics":[{"admin":[3]}]})"));
    row("classes: classifyList an object", "getTopicClass", data(R"({"classifyList":{}})"));
    row("classes: a class a string", "getTopicClass", data(R"({"classifyList":["c"]})"));
    row("classes: topicList a number", "getTopicClass",
        data(R"({"classifyList":[{"_id":1,"topicList":7}]})"));
    // The fault sits in the second class, after a good topic has been read from the first, so the
    // reader must discard what it has gathered so far.
    row("classes: a later topic a string", "getTopicClass",
        data(
            R"({"classifyList":[{"_id":1,"topicList":[{"_id":1}]},{"_id":2,"topicList":["x"]}]})"));
    // Any family: bodies that are no JSON object.
    row("topics: truncated", "searchTopic", R"({"code":0,"data":{"topics":[{"_id":1)");
    row("notices: root an array", "getNoticeContent", R"([{"code":0}])");
    // The brackets are balanced, so nothing but the depth of 5000 and the kind of the element is
    // unusual; the reader has to return its normal failure instead of running out of stack.
    row("comments: deep nesting", "getCommentContent",
        R"({"code":0,"data":{"comments":[)" + QByteArray(5000, '[') + QByteArray(5000, ']')
            + "]}}");
}

void TestCircleResultReaders::hostile()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, body);
    QFETCH(bool, businessError);
    const Operation &operation = ::operation(op);
    const QUrl url(operation.url);
    m_environment.service().setReply(url.host(), url.path(), FakeReply::json(body));

    const CircleKit::Result result = CircleKit::run(operation.start);
    QCOMPARE(result.count, 1);
    QCOMPARE(result.name, operation.failureSignal);
    // The operation supplies its own failure arguments for 10001, the code that reader_data()
    // spells out for unusable publish and comment replies.
    QCOMPARE(result.arguments, operation.failure(10001));
    WAIT_VERIFY(m_monitor.idle());
    QCOMPARE(m_monitor.businessErrors().size(), businessError ? 1 : 0);
}

// Nothing here escapes or opens a text: it arrives as sent, a NUL ending it.
void TestCircleResultReaders::textsAsSent()
{
    const QString big(1024 * 1024, QLatin1Char('y'));
    // The texts are put into the JSON without escaping, so none of them may contain a double quote
    // or a backslash. The last one, of 1 MiB, checks that length alone does not cut a text.
    const QStringList texts { "..", "/", "' OR 1=1 --", "<img src=x>", big };
    QByteArray comments;
    for (int i = 0; i < texts.size(); ++i) {
        if (i)
            comments += ',';
        comments += R"({"_id":)" + QByteArray::number(i) + R"(,"replyNick":"A\u0000B","comment":")"
            + texts.at(i).toUtf8() + "\"}";
    }
    const Operation &operation = ::operation("getCommentContent");
    const QUrl url(operation.url);
    m_environment.service().setReply(
        url.host(), url.path(),
        FakeReply::json(R"({"code":0,"data":{"comments":[)" + comments + "]}}"));
    const CircleKit::Result result = CircleKit::run(operation.start);
    QCOMPARE(result.count, 1);
    // Index 5 is the list, after the success flag, key, status id, tag and uid. A value of another
    // type would convert to an empty list, which the size check below catches before any element
    // is accessed.
    const QList<DynamicResponseData> read = result.raw.value(5).value<QList<DynamicResponseData>>();
    QCOMPARE(read.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(read.at(i).comment, texts.at(i));
        QCOMPARE(read.at(i).nick, QStringLiteral("A"));
    }
}

// The class uses Q_OBJECT inside a .cpp file, so the generated .moc file has to be included after
// its definition, as is done below.
TOVANE_TEST_MAIN(TestCircleResultReaders, QCoreApplication)
#include "tst_circle_result_readers.moc"
