// What the colleague-circle client sends, as the service stand-in receives
// it: method, path, content type, login cookie, "clientType" header and the
// form body byte for byte; the requests that send nothing or reach no host;
// a second request replacing the first; the signal forms the facade and the
// plug-ins connect; production over verified TLS.
#include "circle/httpdynamicfun.h"
#include "circlekit.h"
#include "clienttestbench.h"
#include "clientwatch.h"
#include "constants/endpointregistry.h"
#include "core/cpassportloginserver.h"
#include "testmain.h"

#include <QMetaMethod>
#include <QPointer>
#include <QSignalSpy>
#include <QUrl>

using namespace HttpTestKit;

namespace {

// init() hands this id to the bench before each case, and the tests look for it again as the value
// of the "imAuthId" cookie.
const QString kAuthId = QStringLiteral("auth-69");
// Holds the marks that have a meaning in a form body (&, = and +), a line break and a letter
// outside ASCII, so a value that goes out unescaped changes the body.
const QString kTricky = QString::fromUtf8("a&b=c+d\né");
// kTricky after escaping, to be kept in step with it by hand: & is %26, = is %3D, + is %2B, the
// line break is %0A, and é is its two UTF-8 bytes, %C3%A9.
const QByteArray kTrickyEncoded = "a%26b%3Dc%2Bd%0A%C3%A9";


// Every endpoint the client posts to.
QStringList circleUrls()
{
    // The addresses are fetched anew on each call, so the list follows the environment type set at
    // that moment. scriptAll() depends on this, and an endpoint left out here would get no
    // scripted reply from it.
    return { getUrlCenterStatusUpdate(),
             getUrlCenterStatusDestroy(),
             getUrlCenterStatusAddComment(),
             getUrlCenterStatusRemoveComment(),
             getUrlCenterStatusAddPraise(),
             getUrlCenterStatusCancelPraise(),
             getUrlCenterStatusGetComments(),
             getUrlCenterStatusShowById(),
             getUrlCenterStatusUserTimeline(),
             getUrlCenterStatusGetStatusByTopic(),
             getUrlCenterStatusHomeTimeline(),
             getUrlCenterStatusGetSquareStatus(),
             getUrlCenterStatusGetHotStatus(),
             getUrlCenterStatusGetEssenseStatus(),
             getUrlCenterStatusGetSquareLatestStatusId(),
             getUrlCenterStatusLatestBatch(),
             getUrlCenterStatusDoEssense(),
             getUrlCenterStatusTop(),
             getUrlCenterStatusAddBlackList(),
             getUrlCenterTopicGetHotTopics(),
             getUrlCenterTopicPartakeTopicList(),
             getUrlCenterTopicClassifyClassifyList(),
             getUrlCenterTopicListByClassify(),
             getUrlCenterTopicSearchTopic(),
             getUrlCenterTopicQueryAdmin(),
             getUrlCenterNoticeGetCount(),
             getUrlCenterNoticeGetList() };
}

// The record a new status is published from: its writer, nick and text.
DynamicRequestData post(const QString &nick, const QString &content = QString())
{
    // The writer "me" turns up in none of the expected bodies. An empty content is not sent as a
    // key at all, which is why the picture and card rows can leave it out.
    DynamicRequestData data;
    data.reservedText1 = QStringLiteral("me");
    data.nick = nick;
    data.content = content;
    return data;
}

// The record of an act on the status s1 of the user u2.
DynamicRequestData actOnStatus()
{
    // The nick "Ann" is the acting user, sent as replyNick or praiseNick, while u2 is the owner of
    // the status. The requestKey appears in no expected body; it is set so that a leak into the
    // form would show.
    DynamicRequestData data;
    data.reservedText1 = QStringLiteral("me");
    data.nick = QStringLiteral("Ann");
    data.statusId = QStringLiteral("s1");
    data.statusUid = QStringLiteral("u2");
    data.requestKey = QStringLiteral("key-1");
    return data;
}

DynamicRequestData listOf(const QString &count, const QString &lastId)
{
    // An empty string stands for a value that is not set. Whether its key is then dropped or sent
    // empty differs between operations, and the rows pin that down for each.
    DynamicRequestData data;
    data.count = count;
    data.lastId = lastId;
    return data;
}

QByteArray encoded(const QString &text)
{
    // Escapes the UTF-8 bytes of everything but letters, digits and "-", ".", "_", "~", so the
    // braces, quotes, spaces and line breaks of a card's JSON all turn into %XX.
    return QUrl::toPercentEncoding(text);
}

// A slot for any signal form: a connection needs a receiver.
class Receiver : public QObject
{
    Q_OBJECT

public slots:
    // Takes no arguments, because Qt lets a slot accept fewer arguments than the signal carries.
    // One slot therefore fits each form that signalForms() connects.
    void any() { }
};

} // namespace

// Qt Test runs the private slots as tests and pairs each one with the _data slot of the same name,
// whose rows it runs one by one. init() and cleanup() surround each row, not each function. The
// helpers stay outside the slots section, or they would be taken for tests.
class TestCircleRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void interface();
    void request_data();
    void request();
    void deleteOfStatusZero();
    void noAddress_data();
    void noAddress();
    void secondRequestReplacesFirst();
    void signalForms();
    void productionOverTls_data();
    void productionOverTls();
    void untrustedCertificate();

private:
    void scriptAll(const FakeReply &reply);
    // Runs one operation on a client made for it (with a null manager), until
    // the client is gone with its session and reply.
    void run(const CircleStart &start);
    QList<FakeRequest> circleRequests();

    // Must be declared before m_environment: members are initialised in the order of declaration,
    // and the reference is obtained from the bench.
    ClientTestBench m_bench;
    Environment &m_environment = m_bench.environment();
};

void TestCircleRequests::initTestCase()
{
    // Started once for the whole class. The error text is passed to QVERIFY2 so that a failed
    // start reports its cause, and Qt Test then skips the test functions.
    QString error;
    QVERIFY2(m_bench.start(&error), qPrintable(error));
}

void TestCircleRequests::init()
{
    // request() expects exactly one recorded request in each row, which holds only if a case
    // begins with none left over from the row before.
    m_bench.beginCase(kAuthId);
}

void TestCircleRequests::cleanup()
{
    // Undoes what untrustedCertificate() sets, for the next case. cleanup() also runs after a
    // failed test, so the reset belongs here and not at the end of that test. The host is read
    // while the test's environment type is still in place, so it is the host the test itself used.
    m_environment.service().setTlsIdentity(QUrl(getUrlCenterStatusUpdate()).host(),
                                           FakeService::TlsIdentity::Trusted);
    QVERIFY(m_bench.endCase());
}

// Gives one reply to all the endpoints, so a test need not name the one it expects to be called;
// the path is compared afterwards. Call it after any change of the environment type, since the
// host and paths are read here. A failed comparison leaves only this helper: the test is marked as
// failed, but its caller carries on.
void TestCircleRequests::scriptAll(const FakeReply &reply)
{
    const QString host = QUrl(getUrlCenterStatusUpdate()).host();
    for (const QString &url : circleUrls()) {
        // circleRequests() looks at a single host, so it counts correctly only while all endpoints
        // share the host of the status update address.
        QCOMPARE(QUrl(url).host(), host);
        m_environment.service().setReply(host, pathOf(url), reply);
    }
}

// Nothing here deletes the client: it has no parent and is expected to delete itself once its
// operation ends, and the QPointer turns null when it does. A client that lingers makes the wait
// fail.
void TestCircleRequests::run(const CircleStart &start)
{
    QPointer<HttpDynamicFun> client = new HttpDynamicFun(nullptr, nullptr);
    start(client);
    // Taken straight after the start, before the event loop runs again, so the client and what it
    // has set up are still there to be watched.
    const ClientWatch watch(client);
    WAIT_VERIFY(watch.allGone());
    // Replies are counted apart from the client, so one that outlives it is caught here and does
    // not run on into the next row.
    WAIT_VERIFY(liveReplies() == 0);
}

QList<FakeRequest> TestCircleRequests::circleRequests()
{
    // The host depends on the environment type, so a test that switches it must do so before it
    // sends and counts.
    return m_environment.service().requests(QUrl(getUrlCenterStatusUpdate()).host());
}

// The facade and the plug-ins reach the client by these names.
void TestCircleRequests::interface()
{
    // Reads the static meta-object, so no client has to be created to check the names.
    const QMetaObject &meta = HttpDynamicFun::staticMetaObject;
    QCOMPARE(QByteArray(meta.className()), QByteArray("HttpDynamicFun"));
    QSet<QByteArray> signalNames;
    QSet<QByteArray> slotNames;
    // Starting at methodOffset() leaves out the signals and slots inherited from QObject.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() == QMetaMethod::Signal) {
            // A signal with default arguments has one meta-object entry for each form it can be
            // called in, all under the same name. The set folds them together; signalForms() looks
            // at the single forms.
            signalNames.insert(method.name());
        } else if (method.methodType() == QMetaMethod::Slot) {
            // Each slot must take the finished reply and nothing else, and stay protected, so that
            // other classes cannot call it directly.
            QCOMPARE(method.parameterTypes(), QList<QByteArray> { "QNetworkReply*" });
            QCOMPARE(method.access(), QMetaMethod::Protected);
            slotNames.insert(method.name());
        }
    }
    QCOMPARE(signalNames.size(), 29);
    // Compared as a whole set, so a slot that is added, dropped or renamed fails the test. Letter
    // case counts too: one name has "Delete" and another "Get" with a capital.
    const QSet<QByteArray> expectedSlots {
        "slot_publishDynamicFinished",     "slot_DeleteDynamicFinished",
        "slot_GetDynamicFinished",         "slot_updateDynamicFinished",
        "slot_commentDynamicFinished",     "slot_getNoticeContentFinished",
        "slot_getCommentContentFinished",  "slot_getTopicClassifyListFinished",
        "slot_getTopicListByIdFinished",   "slot_searchTopicFinished",
        "slot_getDynamicByIdFinished",     "slot_getLatestTopicFinished",
        "slot_getHomeTimelineFinished",    "slot_getSquareListFinished",
        "slot_getHotTopicsFinished",       "slot_getHotStatusFinished",
        "slot_getLatestStatusIdFinished",  "slot_getForumEssenseStatusFinished",
        "slot_addForumBlackListFinished",  "slot_setForumTopFinished",
        "slot_setForumEssenseFinished",    "slot_queryForumAdminFinished",
        "slot_clearNoticeFinished",        "slot_cancelPraiseFinished",
        "slot_praiseDynamicFinished",      "slot_deleteCommentFinished",
        "slot_getNoticeCountFinished",
    };
    QCOMPARE(slotNames, expectedSlots);
}

// Each row names an operation, the endpoint it must reach, whether it carries the "clientType"
// header, and the exact body. The body fixes the order of the keys, which differs between
// operations. Values must be streamed in column order and with the column's type: lambdas are
// wrapped in CircleStart and plain bodies in QByteArray, because Qt Test would store a bare
// literal as a QString.
void TestCircleRequests::request_data()
{
    QTest::addColumn<CircleStart>("start");
    // Qt Test calls this function before the first init(), so request() uses only the path of the
    // address and does not rely on its scheme or host.
    QTest::addColumn<QString>("url");
    // True for publishing, commenting and praising; the rows for deleting, cancelling, reading,
    // administration and notices expect no such header.
    QTest::addColumn<bool>("clientType");
    QTest::addColumn<QByteArray>("body");

    // Publishing.
    QTest::newRow("publish, text only")
        << CircleStart([](HttpDynamicFun *c) { c->publishDynamic(post("Ann", "hi there"), 0); })
        << getUrlCenterStatusUpdate() << true << QByteArray("nick=Ann&content=hi%20there");
    // The nick is escaped by its UTF-8 bytes, three for each character. The last argument is 1
    // here and 0 in the row before, and leaves no trace in the body of this operation.
    QTest::newRow("publish, Chinese nick, marks in the text")
        << CircleStart([](HttpDynamicFun *c) {
               c->publishDynamic(post(QString::fromUtf8("小明"), kTricky), 1);
           })
        << getUrlCenterStatusUpdate() << true
        << "nick=%E5%B0%8F%E6%98%8E&content=" + kTrickyEncoded;
    // The nick is sent even when empty. The topic id goes between nick and content and the title
    // comes last, whatever order the fields are set in. A space becomes %20, not "+", and a slash
    // becomes %2F.
    QTest::newRow("publish, empty nick, topic and title")
        << CircleStart([](HttpDynamicFun *c) {
               DynamicRequestData data = post(QString(), QStringLiteral("c"));
               data.topicId = QStringLiteral("t 1");
               data.title = QStringLiteral("T/1");
               c->publishDynamic(data, 0);
           })
        << getUrlCenterStatusUpdate() << true << QByteArray("nick=&topicId=t%201&content=c&title=T%2F1");
    // Lists travel as one value joined by commas, and the commas are escaped as %2C. A rectangle
    // is flattened to width and height, so 640 by 480 becomes "640,480".
    QTest::newRow("publish, pictures")
        << CircleStart([](HttpDynamicFun *c) {
               DynamicRequestData data = post("Ann");
               data.picUrls = QStringList { "p1", "p2" };
               data.picSizes = QStringList { "10", "20" };
               data.picRects = { QSize(640, 480) };
               c->publishDynamic(data, 0);
           })
        << getUrlCenterStatusUpdate() << true
        << QByteArray("nick=Ann&picUrls=p1%2Cp2&picSizes=10%2C20&picRects=640%2C480");
    // Empty ids in front vanish, but one between two ids keeps its place: "", "", "p1", "", "p2"
    // is joined to "p1,,p2". A list holding one empty size is not an empty list, so the key
    // picSizes is still sent with no value. Two rectangles run together as 640,480,100,50.
    QTest::newRow("publish, empty picture ids at the front and between")
        << CircleStart([](HttpDynamicFun *c) {
               DynamicRequestData data = post("Ann");
               data.picUrls = QStringList { "", "", "p1", "", "p2" };
               data.picSizes = QStringList { "" };
               data.picRects = { QSize(640, 480), QSize(100, 50) };
               c->publishDynamic(data, 0);
           })
        << getUrlCenterStatusUpdate() << true
        << QByteArray("nick=Ann&picUrls=p1%2C%2Cp2&picSizes=&picRects=640%2C480%2C100%2C50");

    // The card rows capture these by value. Their lambdas run after this function has returned, so
    // a capture by reference would point at dead objects.
    DynamicTopicCard topic { "t1", "Talk", "d", "ph", "" };
    DynamicServiceCard service { "S01", "Title", "a&b", "i", "h", "p", "m" };
    DynamicVoteCard vote { "v1", "Lunch?", "Ann", "u1", true };
    DynamicLinkCard link { "Page", "img", "https://example.test/a?b=c" };
    // The JSON is written out here to fix its exact form: keys in alphabetical order, three spaces
    // of indent and a closing line break. The card's last field is empty, and partakeNum is
    // expected as "0".
    QTest::newRow("publish, topic card")
        << CircleStart([=](HttpDynamicFun *c) {
               DynamicRequestData data = post("Ann");
               data.type = 1;
               data.topicCard = topic;
               data.voteCard = vote; // cards of other types stay at home
               c->publishDynamic(data, 0);
           })
        << getUrlCenterStatusUpdate() << true
        << "nick=Ann&type=1&info="
            + encoded("{\n   \"desc\" : \"d\",\n   \"name\" : \"Talk\",\n"
                      "   \"partakeNum\" : \"0\",\n   \"photoId\" : \"ph\",\n"
                      "   \"topicId\" : \"t1\"\n}\n");
    // The expected info comes from the card's own toJson(), as in the vote and link rows. These
    // rows therefore check which card is chosen for the type and how it is escaped, not the layout
    // of the JSON.
    QTest::newRow("publish, service card")
        << CircleStart([=](HttpDynamicFun *c) {
               DynamicRequestData data = post("Ann");
               data.type = 2;
               data.serviceCard = service;
               c->publishDynamic(data, 0);
           })
        << getUrlCenterStatusUpdate() << true
        << "nick=Ann&type=2&info=" + encoded(DynamicServiceCard::toJson(service));
    // Type 4 selects the vote card, the same card that the topic row sets beside type 1 and
    // expects to be left out.
    QTest::newRow("publish, vote card")
        << CircleStart([=](HttpDynamicFun *c) {
               DynamicRequestData data = post("Ann");
               data.type = 4;
               data.voteCard = vote;
               c->publishDynamic(data, 0);
           })
        << getUrlCenterStatusUpdate() << true
        << "nick=Ann&type=4&info=" + encoded(DynamicVoteCard::toJson(vote));
    // The content comes before type and info. The address inside the card has its own "?" and "=",
    // which must be escaped so that they do not split the form.
    QTest::newRow("publish, link card")
        << CircleStart([=](HttpDynamicFun *c) {
               DynamicRequestData data = post("Ann", "see");
               data.type = 5;
               data.linkCard = link;
               c->publishDynamic(data, 0);
           })
        << getUrlCenterStatusUpdate() << true
        << "nick=Ann&content=see&type=5&info=" + encoded(DynamicLinkCard::toJson(link));
    // Type 3 has no card to send: the info key stays with an empty value, and the video id that is
    // set here goes nowhere.
    QTest::newRow("publish, video type: empty info")
        << CircleStart([](HttpDynamicFun *c) {
               DynamicRequestData data = post("Ann");
               data.type = 3;
               data.videoInfo.id = QStringLiteral("v1");
               c->publishDynamic(data, 0);
           })
        << getUrlCenterStatusUpdate() << true << QByteArray("nick=Ann&type=3&info=");
    // A type outside the known ones is not rejected. It is sent as the signed number it is, with
    // an empty info.
    QTest::newRow("publish, unknown type: empty info")
        << CircleStart([](HttpDynamicFun *c) {
               DynamicRequestData data = post("Ann");
               data.type = -7;
               c->publishDynamic(data, 0);
           })
        << getUrlCenterStatusUpdate() << true << QByteArray("nick=Ann&type=-7&info=");

    // Deleting, commenting, praising.
    QTest::newRow("deleteDynamic")
        << CircleStart([](HttpDynamicFun *c) { c->deleteDynamic(actOnStatus(), 0); })
        << getUrlCenterStatusDestroy() << false << QByteArray("statusUid=u2&statusId=s1");
    // The id is compared as text and not as a number: "00" is sent, while exactly "0" is held
    // back, as deleteOfStatusZero() shows.
    QTest::newRow("deleteDynamic, id 00")
        << CircleStart([](HttpDynamicFun *c) {
               DynamicRequestData data = actOnStatus();
               data.statusId = QStringLiteral("00");
               c->deleteDynamic(data, 0);
           })
        << getUrlCenterStatusDestroy() << false << QByteArray("statusUid=u2&statusId=00");
    // An empty id is sent as well, with its key kept. The 1 passed as the tag adds no isForum to
    // this body.
    QTest::newRow("deleteDynamic, empty id")
        << CircleStart([](HttpDynamicFun *c) {
               DynamicRequestData data = actOnStatus();
               data.statusId.clear();
               c->deleteDynamic(data, 1);
           })
        << getUrlCenterStatusDestroy() << false << QByteArray("statusUid=u2&statusId=");
    // With no comment to answer, replyCMTId falls back to "0", while uid and nick are sent empty.
    // The record's own nick, Ann, goes out as replyNick.
    QTest::newRow("commentDynamic, answering nobody")
        << CircleStart([](HttpDynamicFun *c) {
               DynamicRequestData data = actOnStatus();
               data.content = QStringLiteral("hi");
               c->commentDynamic(data, 0);
           })
        << getUrlCenterStatusAddComment() << true
        << QByteArray("statusId=s1&statusUid=u2&uid=&nick=&replyCMTId=0&replyNick=Ann&comment=hi");
    // The two nicks cross over: the form's nick is taken from userNick, and its replyNick from the
    // record's nick. The row uses a different name for each so that a mix-up shows in the bytes.
    QTest::newRow("commentDynamic, an answer with marks")
        << CircleStart([](HttpDynamicFun *c) {
               DynamicRequestData data = actOnStatus();
               data.uid = QStringLiteral("u3");
               data.userNick = QString::fromUtf8("小红");
               data.cmtId = QStringLiteral("c9");
               data.nick = QString::fromUtf8("小明");
               data.content = kTricky;
               c->commentDynamic(data, 1);
           })
        << getUrlCenterStatusAddComment() << true
        << "statusId=s1&statusUid=u2&uid=u3&nick=%E5%B0%8F%E7%BA%A2&replyCMTId=c9"
           "&replyNick=%E5%B0%8F%E6%98%8E&comment="
            + kTrickyEncoded;
    // Here the user id comes before the status id; cancelPraise and commentDynamic send them the
    // other way round.
    QTest::newRow("deleteComment")
        << CircleStart([](HttpDynamicFun *c) {
               DynamicRequestData data = actOnStatus();
               data.cmtId = QStringLiteral("c9");
               c->deleteComment(data, 0);
           })
        << getUrlCenterStatusRemoveComment() << false
        << QByteArray("statusUid=u2&statusId=s1&cmtId=c9");
    // praiseNick is the acting user's nick, and bePraiseNick comes from statusNick, the nick of
    // the status's owner.
    QTest::newRow("praiseDynamic")
        << CircleStart([](HttpDynamicFun *c) {
               DynamicRequestData data = actOnStatus();
               data.statusNick = QString::fromUtf8("Bob é");
               c->praiseDynamic(data, 0);
           })
        << getUrlCenterStatusAddPraise() << true
        << QByteArray("statusId=s1&praiseNick=Ann&bePraiseUid=u2&bePraiseNick=Bob%20%C3%A9");
    // Unlike praiseDynamic, this sends no nicks and no "clientType" header.
    QTest::newRow("cancelPraise")
        << CircleStart([](HttpDynamicFun *c) { c->cancelPraise(actOnStatus(), 0); })
        << getUrlCenterStatusCancelPraise() << false << QByteArray("statusId=s1&statusUid=u2");

    // Reading statuses.
    QTest::newRow("getCommentContent")
        << CircleStart([](HttpDynamicFun *c) { c->getCommentContent(actOnStatus(), 0); })
        << getUrlCenterStatusGetComments() << false << QByteArray("statusUid=u2&statusId=s1");
    // count and lastId are added only when set; the row before leaves both empty and has neither
    // key.
    QTest::newRow("getCommentContent, count and last id")
        << CircleStart([](HttpDynamicFun *c) {
               DynamicRequestData data = actOnStatus();
               data.count = QStringLiteral("20");
               data.lastId = QStringLiteral("5");
               c->getCommentContent(data, 1);
           })
        << getUrlCenterStatusGetComments() << false
        << QByteArray("statusUid=u2&statusId=s1&count=20&lastId=5");
    // The tag doubles as the forum flag in this operation: 0 gives isForum=false.
    QTest::newRow("getDynamicById")
        << CircleStart([](HttpDynamicFun *c) { c->getDynamicById(actOnStatus(), 0); })
        << getUrlCenterStatusShowById() << false
        << QByteArray("statusId=s1&statusUid=u2&isForum=false");
    // 7 gives isForum=true, so the flag is not tied to the value 1. The count goes in before it.
    QTest::newRow("getDynamicById, count, tag 7")
        << CircleStart([](HttpDynamicFun *c) {
               DynamicRequestData data = actOnStatus();
               data.count = QStringLiteral("3");
               c->getDynamicById(data, 7);
           })
        << getUrlCenterStatusShowById() << false
        << QByteArray("statusId=s1&statusUid=u2&count=3&isForum=true");
    // The request type picks both the endpoint and the key: a topic's list sends topicId.
    // nickNum=20 is fixed and does not follow count, which merely has the same value here.
    QTest::newRow("getDynamic, a topic's")
        << CircleStart([](HttpDynamicFun *c) {
               DynamicRequestData data;
               data.reqType = DynamicRequestData::TopicStatuses;
               data.reservedText1 = QStringLiteral("u1");
               data.topicId = QStringLiteral("t1");
               data.count = QStringLiteral("20");
               c->getDynamic(data, 1);
           })
        << getUrlCenterStatusGetStatusByTopic() << false
        << QByteArray("nickNum=20&topicId=t1&count=20&withComments=true&isForum=true");
    // With the request type left at its default the user's timeline is asked for, and statusUid is
    // sent as uidReq. nickNum=20 is there although no count is set.
    QTest::newRow("getDynamic, a user's")
        << CircleStart([](HttpDynamicFun *c) {
               DynamicRequestData data;
               data.reservedText1 = QStringLiteral("u1");
               data.lastId = QStringLiteral("9");
               data.statusUid = QStringLiteral("u 5");
               c->getDynamic(data, 0);
           })
        << getUrlCenterStatusUserTimeline() << false
        << QByteArray("nickNum=20&lastId=9&uidReq=u%205&withComments=true&isForum=false");
    QTest::newRow("getHomeTimeline, nothing set")
        << CircleStart([](HttpDynamicFun *c) { c->getHomeTimeline(listOf("", ""), false, 0); })
        << getUrlCenterStatusHomeTimeline() << false
        << QByteArray("withComments=true&isForum=false");
    // The separator belongs to the lastId part, so without a count before it the body begins with
    // "&". The exact bytes are expected, leading mark included.
    QTest::newRow("getHomeTimeline, only the last id")
        << CircleStart([](HttpDynamicFun *c) { c->getHomeTimeline(listOf("", "9"), false, 0); })
        << getUrlCenterStatusHomeTimeline() << false
        << QByteArray("&lastId=9&withComments=true&isForum=false");
    // autoFresh is sent only when it is on, and sits between withComments and isForum.
    QTest::newRow("getHomeTimeline, count, auto refresh")
        << CircleStart([](HttpDynamicFun *c) { c->getHomeTimeline(listOf("10", ""), true, 1); })
        << getUrlCenterStatusHomeTimeline() << false
        << QByteArray("count=10&withComments=true&autoFresh=true&isForum=true");
    // Unlike the home timeline, this sends count even when it is empty, and after autoFresh.
    QTest::newRow("getSquareList, nothing set, auto refresh")
        << CircleStart([](HttpDynamicFun *c) { c->getSquareList(listOf("", ""), true, 1); })
        << getUrlCenterStatusGetSquareStatus() << false
        << QByteArray("withComments=true&autoFresh=true&count=&isForum=true");
    // The last id leads the body here, so no stray "&" appears in front of it.
    QTest::newRow("getSquareList, last id and count")
        << CircleStart([](HttpDynamicFun *c) { c->getSquareList(listOf("10", "4"), false, 0); })
        << getUrlCenterStatusGetSquareStatus() << false
        << QByteArray("lastId=4&withComments=true&count=10&isForum=false");
    // Offset "0" is a value like any other and is sent as it stands.
    QTest::newRow("getHotStatus")
        << CircleStart([](HttpDynamicFun *c) {
               DynamicRequestData data = listOf("10", "");
               data.offset = QStringLiteral("0");
               c->getHotStatus(data, 0);
           })
        << getUrlCenterStatusGetHotStatus() << false
        << QByteArray("offset=0&count=10&withComments=true&isForum=false");
    // This operation takes no tag, so the body has no isForum; it has no withComments either.
    QTest::newRow("getForumEssenseStatus")
        << CircleStart([](HttpDynamicFun *c) {
               DynamicRequestData data = listOf("10", "");
               data.offset = QStringLiteral("0");
               c->getForumEssenseStatus(data);
           })
        << getUrlCenterStatusGetEssenseStatus() << false << QByteArray("offset=0&count=10");
    // Both keys are kept with empty values; neither is dropped.
    QTest::newRow("getForumEssenseStatus, empty")
        << CircleStart([](HttpDynamicFun *c) { c->getForumEssenseStatus(listOf("", "")); })
        << getUrlCenterStatusGetEssenseStatus() << false << QByteArray("offset=&count=");
    // The values look like the place markers of QString::arg(). They must arrive as plain data and
    // not be filled in: the percent sign becomes %25 and the digit stays, so "%2" turns into
    // "%252" and "%1" into "%251".
    QTest::newRow("getForumEssenseStatus, %2 in the offset")
        << CircleStart([](HttpDynamicFun *c) {
               DynamicRequestData data = listOf("%1", "");
               data.offset = QStringLiteral("%2");
               c->getForumEssenseStatus(data);
           })
        << getUrlCenterStatusGetEssenseStatus() << false << QByteArray("offset=%252&count=%251");
    // The forum flag comes from the first argument. It is true here while the tag is 0, and the
    // next row has them the other way round, so a flag taken from the tag would fail both.
    QTest::newRow("getLatestStatusId, forum")
        << CircleStart([](HttpDynamicFun *c) { c->getLatestStatusId(true, 0); })
        << getUrlCenterStatusGetSquareLatestStatusId() << false << QByteArray("isForum=true");
    QTest::newRow("getLatestStatusId, circle")
        << CircleStart([](HttpDynamicFun *c) { c->getLatestStatusId(false, 1); })
        << getUrlCenterStatusGetSquareLatestStatusId() << false << QByteArray("isForum=false");
    // The ids come from reservedText2 as one text already joined by commas, and the comma is
    // escaped like any other mark.
    QTest::newRow("updateDynamic")
        << CircleStart([](HttpDynamicFun *c) {
               DynamicRequestData data;
               data.reservedText2 = QStringLiteral("s1,s2");
               c->updateDynamic(data, 0);
           })
        << getUrlCenterStatusLatestBatch() << false << QByteArray("statusIds=s1%2Cs2&nickNum=20");

    // The forum's administration.
    QTest::newRow("setForumEssense")
        << CircleStart([](HttpDynamicFun *c) { c->setForumEssense("s1", 1); })
        << getUrlCenterStatusDoEssense() << false << QByteArray("statusId=s1&essense=1");
    // All four values are sent in the order of the arguments.
    QTest::newRow("setForumTop")
        << CircleStart([](HttpDynamicFun *c) { c->setForumTop("s1", 1, "t9", 24); })
        << getUrlCenterStatusTop() << false
        << QByteArray("statusId=s1&top=1&topicId=t9&timeLimit=24");
    // A negative time limit goes through with its sign and is not clamped.
    QTest::newRow("addForumBlackList")
        << CircleStart([](HttpDynamicFun *c) { c->addForumBlackList("s 1", -1); })
        << getUrlCenterStatusAddBlackList() << false << QByteArray("statusId=s%201&timeLimit=-1");
    // There is nothing to say in the body, but request() still expects a POST with the form
    // content type and the cookie.
    QTest::newRow("queryForumAdmin")
        << CircleStart([](HttpDynamicFun *c) { c->queryForumAdmin(); })
        << getUrlCenterTopicQueryAdmin() << false << QByteArray();

    // Topics and notices.
    QTest::newRow("getHotTopics, no count")
        << CircleStart([](HttpDynamicFun *c) { c->getHotTopics(listOf("", ""), 0); })
        << getUrlCenterTopicGetHotTopics() << false << QByteArray();
    // The tag 1 adds no isForum here, in contrast to the status lists.
    QTest::newRow("getHotTopics, count 8")
        << CircleStart([](HttpDynamicFun *c) { c->getHotTopics(listOf("8", ""), 1); })
        << getUrlCenterTopicGetHotTopics() << false << QByteArray("count=8");
    // isForum is the sole field, yet it brings its separator along, so the body starts with "&".
    QTest::newRow("getLatestTopic, forum")
        << CircleStart([](HttpDynamicFun *c) { c->getLatestTopic(true, 0); })
        << getUrlCenterTopicPartakeTopicList() << false << QByteArray("&isForum=true");
    QTest::newRow("getLatestTopic, circle")
        << CircleStart([](HttpDynamicFun *c) { c->getLatestTopic(false, 1); })
        << getUrlCenterTopicPartakeTopicList() << false << QByteArray("&isForum=false");
    QTest::newRow("getTopicClass")
        << CircleStart([](HttpDynamicFun *c) { c->getTopicClass(false, 3); })
        << getUrlCenterTopicClassifyClassifyList() << false << QByteArray("needTopic=false");
    QTest::newRow("getTopicClass, with topics")
        << CircleStart([](HttpDynamicFun *c) { c->getTopicClass(true, 0); })
        << getUrlCenterTopicClassifyClassifyList() << false << QByteArray("needTopic=true");
    // The class id is taken from the separate argument, not from the record.
    QTest::newRow("getTopicListById")
        << CircleStart([](HttpDynamicFun *c) { c->getTopicListById(listOf("20", ""), "c 1", 0); })
        << getUrlCenterTopicListByClassify() << false << QByteArray("classifyId=c%201&count=20");
    // An empty class id keeps its key, while the count that is not set is dropped. The page is
    // read from the record.
    QTest::newRow("getTopicListById, page, empty class")
        << CircleStart([](HttpDynamicFun *c) {
               DynamicRequestData data;
               data.page = QStringLiteral("2");
               c->getTopicListById(data, "", 1);
           })
        << getUrlCenterTopicListByClassify() << false << QByteArray("classifyId=&page=2");
    // An "&" inside the search text must be escaped, or the service would read a second field
    // named b.
    QTest::newRow("searchTopic")
        << CircleStart([](HttpDynamicFun *c) { c->searchTopic(listOf("", ""), "a&b", 0); })
        << getUrlCenterTopicSearchTopic() << false << QByteArray("keys=a%26b&isForum=false");
    // The optional count and page go between keys and isForum, in that order.
    QTest::newRow("searchTopic, count and page")
        << CircleStart([](HttpDynamicFun *c) {
               DynamicRequestData data = listOf("5", "");
               data.page = QStringLiteral("2");
               c->searchTopic(data, QString::fromUtf8("话题"), 1);
           })
        << getUrlCenterTopicSearchTopic() << false
        << QByteArray("keys=%E8%AF%9D%E9%A2%98&count=5&page=2&isForum=true");
    QTest::newRow("getNoticeCount, circle")
        << CircleStart([](HttpDynamicFun *c) { c->getNoticeCount(0); })
        << getUrlCenterNoticeGetCount() << false << QByteArray();
    // Circle and forum send the same empty body to the same endpoint, so the tag cannot be seen in
    // the request.
    QTest::newRow("getNoticeCount, forum")
        << CircleStart([](HttpDynamicFun *c) { c->getNoticeCount(1); })
        << getUrlCenterNoticeGetCount() << false << QByteArray();
    // As in the home timeline, a last id without a count leaves the leading "&".
    QTest::newRow("getNoticeContent, only the last id")
        << CircleStart([](HttpDynamicFun *c) { c->getNoticeContent(listOf("", "77"), 1); })
        << getUrlCenterNoticeGetList() << false << QByteArray("&lastId=77&isForum=true");
    QTest::newRow("getNoticeContent, count")
        << CircleStart([](HttpDynamicFun *c) { c->getNoticeContent(listOf("10", "3"), 0); })
        << getUrlCenterNoticeGetList() << false << QByteArray("count=10&lastId=3&isForum=false");
}

void TestCircleRequests::request()
{
    QFETCH(CircleStart, start);
    QFETCH(QString, url);
    QFETCH(bool, clientType);
    QFETCH(QByteArray, body);
    // The replies must be in place before run(), which does not return until the operation has
    // ended.
    scriptAll(FakeReply::json(R"({"code":0})"));

    run(start);

    const QList<FakeRequest> requests = circleRequests();
    // Exactly one: a repeated request would fail here, as would none at all.
    QCOMPARE(requests.size(), 1);
    const FakeRequest &request = requests.at(0);
    QCOMPARE(request.method, QByteArray("POST"));
    // The default environment of the bench uses plain HTTP; productionOverTls() covers the other
    // scheme.
    QCOMPARE(request.scheme, QStringLiteral("http"));
    QCOMPARE(request.path, pathOf(url));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(request.cookie("imAuthId"), kAuthId.toLatin1());
    QCOMPARE(request.header("clientType"), clientType ? QByteArray("WINDOWS") : QByteArray());
    // The value alone cannot tell an absent header from an empty one, nor show that it was sent
    // twice. The number of values does both.
    QCOMPARE(request.headerValues("clientType").size(), clientType ? 1 : 0);
    QCOMPARE(request.body, body);
    QCOMPARE(request.status, 200);
}

// No status has the id "0": nothing is sent, and the caller still hears once,
// after it is back in the event loop.
void TestCircleRequests::deleteOfStatusZero()
{
    // The endpoint is scripted although no request is expected, so that one sent by mistake would
    // be answered and then counted below.
    scriptAll(FakeReply::json(R"({"code":0})"));
    QPointer<HttpDynamicFun> client = new HttpDynamicFun(nullptr, nullptr);
    DynamicRequestData data = actOnStatus();
    data.statusId = QStringLiteral("0");
    client->deleteDynamic(data, 5);
    // Connected only after the call on purpose: a signal emitted inside deleteDynamic() would be
    // lost to the spy, and the count below would be 0 and not 1.
    QSignalSpy done(client.data(), SIGNAL(signal_deleteDynamicDone(bool, QString, int)));
    // The signal is named by text, which is resolved at run time, so a wrong signature shows up
    // here.
    QVERIFY(done.isValid());
    // The client has to delete itself on this path too, although there is no reply to wait for.
    WAIT_VERIFY(client.isNull());
    QCOMPARE(done.count(), 1);
    // Reports failure and hands back the id and the tag 5 unchanged, so the caller can match the
    // answer to its call.
    QCOMPARE(done.at(0), (QVariantList { false, QStringLiteral("0"), 5 }));
    QCOMPARE(circleRequests().size(), 0);
}

void TestCircleRequests::noAddress_data()
{
    QTest::addColumn<CircleStart>("start");

    // The kind is made from the plain number 1. It selects neither the topic's list nor the user's
    // timeline that request_data() covers.
    QTest::newRow("getDynamic, list kind 1") << CircleStart([](HttpDynamicFun *c) {
        DynamicRequestData data = actOnStatus();
        data.reqType = DynamicRequestData::DynamicReqType(1);
        c->getDynamic(data, 0);
    });
    // circleUrls() has no entry for this operation.
    QTest::newRow("clearNotice")
        << CircleStart([](HttpDynamicFun *c) { c->clearNotice(DynamicRequestData(), 1); });
}

// A request without an address fails in the transport; no host hears of it,
// and the client still goes.
void TestCircleRequests::noAddress()
{
    QFETCH(CircleStart, start);
    scriptAll(FakeReply::json(R"({"code":0})"));
    run(start);
    // Counts the requests to every host the service plays, not just the circle's, because a
    // request without an address has no expected host.
    QCOMPARE(m_environment.service().requestCount(), 0);
}

void TestCircleRequests::secondRequestReplacesFirst()
{
    scriptAll(FakeReply::json(R"({"code":0})"));
    const QUrl held(getUrlCenterTopicGetHotTopics());
    // Must follow scriptAll(), which has just given this path a normal reply. The stalled reply
    // keeps the first request open while the second one starts.
    m_environment.service().setReply(held.host(), held.path(), FakeReply::stall());
    FakeService &service = m_environment.service();

    QPointer<HttpDynamicFun> client = new HttpDynamicFun(nullptr, nullptr);
    client->getHotTopics(listOf("8", ""), 0);
    // Waits until the first request has reached the service. Without this the second call could
    // replace it before it was sent, and there would be no abort to observe.
    WAIT_VERIFY(service.requests(held.host(), held.path()).size() == 1);
    client->getTopicClass(true, 2);
    const ClientWatch watch(client);
    // Both calls are made on the same client, and the second must not leave it with two sessions.
    QCOMPARE(watch.sessionCount(), 1);
    WAIT_VERIFY(watch.allGone());
    WAIT_VERIFY(liveReplies() == 0);

    const QUrl second(getUrlCenterTopicClassifyClassifyList());
    // The service notices the broken connection some time after the client drops it, so this is
    // waited for. value(0) gives a default entry and not a crash if the list is empty.
    WAIT_VERIFY(service.requests(held.host(), held.path()).value(0).clientAborted);
    const QList<FakeRequest> sent = service.requests(second.host(), second.path());
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).body, QByteArray("needTopic=true"));
    QCOMPARE(sent.at(0).status, 200);
    // One request for each call: the replaced one is not sent again.
    QCOMPARE(circleRequests().size(), 2);
}

// Every signal connects by its full signature and by each shortened form its
// defaults allow; an invocation by name fills in the defaults.
void TestCircleRequests::signalForms()
{
    // Name, parameter types, and how many of them a form must keep.
    struct Form
    {
        const char *name;
        QList<QByteArray> types;
        // The number of leading parameters without a default value; a form may drop the ones after
        // them.
        int required;
    };
    // The meta-object compares type names as text, so the names here must be spelled as moc
    // records them, including the scope in DynamicRequestData::DynamicReqType.
    const QByteArray list = "QList<DynamicResponseData>";
    const QByteArray topics = "QList<TopicData>";
    const QList<Form> forms {
        { "signal_publishDynamicDone", { "bool", "int", "int", "DynamicResponseData" }, 1 },
        { "signal_deleteDynamicDone", { "bool", "QString", "int" }, 2 },
        { "signal_getDynamicDone",
          { "bool", "QString", "DynamicRequestData::DynamicReqType", "int", list, "TopicData",
            "int" },
          3 },
        { "signal_updateDynamicDone", { "bool", "QString", "int", list }, 2 },
        { "signal_commentDynamicDone",
          { "bool", "int", "int", "QString", "QString", "DynamicResponseData" },
          2 },
        { "signal_deleteCommentDone", { "bool", "int", "QString", "QString", "int" }, 4 },
        { "signal_praiseDynamicDone",
          { "bool", "int", "QString", "QString", "int", "QString", "int" },
          4 },
        { "signal_cancelPraiseDone", { "bool", "int", "QString", "QString", "int", "int" }, 4 },
        { "signal_getNoticeCountDone", { "bool", "int", "int", "QString" }, 1 },
        { "signal_clearNoticeDone", { "bool", "int" }, 1 },
        { "signal_getNoticeContentDone", { "bool", "int", list }, 1 },
        { "signal_getCommentContentDone",
          { "bool", "QString", "QString", "int", "QString", list },
          3 },
        { "signal_getTopicClassDone", { "bool", "int", "QList<TopicClassData>", topics }, 1 },
        { "signal_getTopicListByIdDone", { "bool", "QString", "int", topics }, 2 },
        { "signal_searchTopicDone", { "bool", "int", topics }, 1 },
        { "signal_getDynamicByIdDone", { "bool", "int", "DynamicResponseData" }, 1 },
        { "signal_getLatestTopicDone", { "bool", "int", topics }, 1 },
        { "signal_UserAuthorityError", { "QString" }, 1 },
        { "signal_getHomeTimelineFinished", { "bool", "int", list }, 1 },
        { "signal_getSquareListFinished", { "bool", "int", list }, 1 },
        { "signal_getHotTopicsDone", { "bool", "int", topics }, 1 },
        { "signal_getHotStatusDone", { "bool", "int", list }, 1 },
        { "signal_getLatestStatusIdDone", { "bool", "int", "DynamicResponseData" }, 1 },
        { "signal_inblack", { "int" }, 0 },
        { "signal_getForumEssenseStatusFinished", { "bool", list }, 1 },
        { "signal_setForumTopFinished", { "bool", "int", "QString" }, 3 },
        { "signal_setForumEssenseFinished", { "bool", "QString", "int" }, 3 },
        { "signal_addForumBlackListFinished", { "bool" }, 1 },
        { "signal_queryForumAdminFinished", { "bool", "QStringList" }, 1 },
    };
    // The same number that interface() finds in the meta-object, so a new signal has to be added
    // to this table as well.
    QCOMPARE(forms.size(), 29);

    // Can live on the stack because no operation is started on it; in the other tests the client
    // deletes itself after one.
    HttpDynamicFun client(nullptr, nullptr);
    Receiver receiver;
    int connections = 0;
    for (const Form &form : forms) {
        // Goes from the full list down to the required part. signal_deleteDynamicDone has three
        // types and needs two, which gives (bool,QString,int) and (bool,QString).
        for (int kept = form.types.size(); kept >= form.required; --kept) {
            QByteArray signature = form.name + QByteArray("(");
            for (int i = 0; i < kept; ++i)
                signature += (i ? "," : "") + form.types.at(i);
            signature += ")";
            QVERIFY2(client.metaObject()->indexOfSignal(signature) >= 0, signature.constData());
            // The "2" is the prefix that the SIGNAL() macro puts before a signature; the text form
            // of connect() needs it to recognise a signal.
            const QByteArray code = "2" + signature;
            QVERIFY2(QObject::connect(&client, code.constData(), &receiver, SLOT(any())),
                     signature.constData());
            ++connections;
        }
        // No form shorter than the defaults allow.
        if (form.required > 0) {
            // Drops one parameter more than allowed: for signal_deleteDynamicDone this is (bool),
            // which must not exist. A signal that needs no parameter has nothing shorter to try
            // and is skipped.
            QByteArray shorter = form.name + QByteArray("(");
            for (int i = 0; i < form.required - 1; ++i)
                shorter += (i ? "," : "") + form.types.at(i);
            shorter += ")";
            QVERIFY2(client.metaObject()->indexOfSignal(shorter) < 0, shorter.constData());
        }
    }
    // The sum over the table of types minus required plus one, for example 4 - 1 + 1 = 4 for
    // signal_publishDynamicDone. It changes whenever a default argument is added or removed.
    QCOMPARE(connections, 82);

    QSignalSpy count(&client, &HttpDynamicFun::signal_getNoticeCountDone);
    // Only the bool is given, so the call finds the shortest form. The spy listens to the full
    // signal and must see all four values, the last three being the defaults.
    QVERIFY(QMetaObject::invokeMethod(&client, "signal_getNoticeCountDone", Q_ARG(bool, true)));
    QCOMPARE(count.count(), 1);
    QCOMPARE(count.at(0), (QVariantList { true, 0, 0, QString() }));
    QSignalSpy posts(&client, &HttpDynamicFun::signal_getDynamicDone);
    // Three arguments are given and four are left to their defaults: the number at index 3, an
    // empty list, a TopicData and the tag.
    QVERIFY(QMetaObject::invokeMethod(
        &client, "signal_getDynamicDone", Q_ARG(bool, false), Q_ARG(QString, "t1"),
        Q_ARG(DynamicRequestData::DynamicReqType, DynamicRequestData::TopicStatuses)));
    QCOMPARE(posts.count(), 1);
    QCOMPARE(posts.at(0).at(1).toString(), QStringLiteral("t1"));
    QCOMPARE(posts.at(0).at(3).toInt(), 0);
    QVERIFY(posts.at(0).at(4).value<QList<DynamicResponseData>>().isEmpty());
    // A TopicData made by default carries the class id "none" and not an empty text, so receivers
    // can meet this value when no topic was passed.
    QCOMPARE(posts.at(0).at(5).value<TopicData>().classifyId, QStringLiteral("none"));
    QCOMPARE(posts.at(0).at(6).toInt(), 0);
}

// Two operations are enough here, since the bodies are covered by request_data(). The url column
// holds the literal path, so a change of a production path is noticed and not followed silently.
void TestCircleRequests::productionOverTls_data()
{
    QTest::addColumn<CircleStart>("start");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("publish")
        << CircleStart([](HttpDynamicFun *c) { c->publishDynamic(post("Ann", "hi"), 0); })
        << QStringLiteral("/center/status/update.do") << QByteArray("nick=Ann&content=hi");
    QTest::newRow("getHotTopics")
        << CircleStart([](HttpDynamicFun *c) { c->getHotTopics(listOf("8", ""), 0); })
        << QStringLiteral("/center/topic/getHotTopics.do") << QByteArray("count=8");
}

void TestCircleRequests::productionOverTls()
{
    QFETCH(CircleStart, start);
    QFETCH(QString, url);
    QFETCH(QByteArray, body);
    // Has to come first: the addresses depend on the environment type, and both the scripted
    // replies and the client must use the production ones.
    m_environment.setEnvironmentType(0);
    // Makes sure the switch took effect, so that the test cannot pass over plain HTTP.
    QCOMPARE(QUrl(getUrlCenterStatusUpdate()).scheme(), QStringLiteral("https"));
    scriptAll(FakeReply::json(R"({"code":0})"));

    run(start);

    const QList<FakeRequest> requests = circleRequests();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).scheme, QStringLiteral("https"));
    QCOMPARE(requests.at(0).path, url);
    QCOMPARE(requests.at(0).cookie("imAuthId"), kAuthId.toLatin1());
    QCOMPARE(requests.at(0).body, body);
}

// A certificate that fails verification stops the request before the origin.
void TestCircleRequests::untrustedCertificate()
{
    // Switched before the host is read below, so that the certificate is changed for the
    // production host.
    m_environment.setEnvironmentType(0);
    scriptAll(FakeReply::json(R"({"code":0})"));
    m_environment.service().setTlsIdentity(QUrl(getUrlCenterStatusUpdate()).host(),
                                           FakeService::TlsIdentity::Untrusted);
    // run() also checks that the client, its session and its reply go away after the failed
    // handshake.
    run([](HttpDynamicFun *c) { c->publishDynamic(post("Ann", "hi"), 0); });
    run([](HttpDynamicFun *c) { c->getHotTopics(listOf("8", ""), 0); });
    // The service records a request only once it has arrived, so zero means that neither the form
    // nor the login cookie was handed over.
    QCOMPARE(circleRequests().size(), 0);
}

// A core application is enough, as the tests need an event loop but no windows. The moc output is
// included below because the Q_OBJECT classes are defined in this source file and not in a header.
TOVANE_TEST_MAIN(TestCircleRequests, QCoreApplication)
#include "tst_circle_requests.moc"
