// The chat message kinds a favourite renders without HTML: location, video,
// voice, the four file kinds, contact and service cards, votes and service
// notices, with their fields, display kind and summary; the recall and send
// notices; and what is not supported.
#include "bodies/locationmessagecontent.h"
#include "chat/favoritechatdatamgr.h"
#include "core/commonfun.h"
#include "favoritechattestkit.h"
#include "testmain.h"

#include <QCoreApplication>
#include <QTest>
#include <QUrl>

using namespace FavoriteChatTestKit;

namespace {

// Expected summaries are put together from chatText, so the rows follow the current translation:
// the video row expects an opening bracket, the text for "video" and a closing bracket.
QString bracketed(const char *key)
{
    return QLatin1Char('[') + chatText(key) + QLatin1Char(']');
}

// The fields the kinds write, by name.
QVariantMap messageFields(const MessageData &m)
{
    // A row of kinds_data can name only the keys listed here, so a newly checked field has to be
    // added first. The five vote values are flattened into one string list, with the flag as
    // "true" or "false", so a row compares them in one step.
    return {
        { "body", m.body },
        { "summary", m.summary },
        { "displayKind", m.displayKind },
        { "latitudeText", m.latitudeText },
        { "longitudeText", m.longitudeText },
        { "address", m.address },
        { "locationLink", m.locationLink },
        { "mediaId", m.mediaId },
        { "mediaName", m.mediaName },
        { "mediaSizeText", m.mediaSizeText },
        { "mediaDuration", m.mediaDuration },
        { "videoRotation", m.videoRotation },
        { "posterId", m.posterId },
        { "posterName", m.posterName },
        { "mediaLocalPath", m.mediaLocalPath },
        { "posterLocalPath", m.posterLocalPath },
        { "fileId", m.fileId },
        { "fileName", m.fileName },
        { "fileSizeText", m.fileSizeText },
        { "fileOwnerId", m.fileOwnerId },
        { "cloudFileId", m.cloudFileId },
        { "fileStatus", m.fileStatus },
        { "cardName", m.cardName },
        { "cardId", m.cardId },
        { "cardEnterpriseCode", m.cardEnterpriseCode },
        { "cardSystemAvatar", m.cardSystemAvatar },
        { "cardPicture", m.cardPicture },
        { "vote",
          QStringList { m.voteContent.uid, m.voteContent.n, m.voteContent.t, m.voteContent.vid,
                        m.voteContent.sm ? "true" : "false" } },
        { "noticeTitle", m.noticeContent.title },
        { "noticeContent", m.noticeContent.content },
    };
}

// Walks the expected fields only, so a field that a row leaves out is not checked at all. The
// QtTest macros return from this helper, not from its caller: after a mismatch in the chat
// rendering, kinds() still goes on to the forwarded rendering.
void compareMessageFields(const MessageData &message, const QVariantMap &expected)
{
    const QVariantMap actual = messageFields(message);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // Without this check a misspelt key would read as an invalid value and be reported as a
        // wrong one; here the message names the key itself.
        QVERIFY2(actual.contains(it.key()), qPrintable("no field " + it.key()));
        // The message prints both sides through toString(). A list of five entries has no such
        // text, so a failing "vote" row shows empty quotes on both sides although the lists
        // differ.
        if (actual.value(it.key()) != it.value())
            QFAIL(qPrintable(
                QStringLiteral("%1: got \"%2\", expected \"%3\"")
                    .arg(it.key(), actual.value(it.key()).toString(), it.value().toString())));
    }
}

// Percent-encodes the UTF-8 bytes of all but the unreserved characters, so "@" becomes %40 and "&"
// becomes %26. The location rows use it for the title that the link must carry.
QString percent(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace

// One ChatBed serves all the cases. The table-driven cases build a stored message, hand it to a
// rendering helper or to FavoriteChatDataMgr, and compare the fields of the result; none of them
// needs a page.
class TestFavoriteChatKinds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void kinds_data();
    void kinds();
    void unsupported_data();
    void unsupported();
    void recallNotices_data();
    void recallNotices();
    void sendNotice();

private:
    // Has to exist before kinds_data runs, since the rows ask it for the user and avatar folders.
    // QtTest calls initTestCase ahead of the data functions, which gives that order.
    std::unique_ptr<ChatBed> m_bed;
};

void TestFavoriteChatKinds::initTestCase()
{
    m_bed = std::make_unique<ChatBed>();
}

void TestFavoriteChatKinds::cleanupTestCase()
{
    // Takes the bed down while the test run is still going on, rather than later in the destructor
    // of the test object.
    m_bed.reset();
}

// Each row gives a message type, its raw body, the sender's id and name, and the subset of fields
// to compare. The sender matters for the file-received notice and the sender's name for the
// location title.
void TestFavoriteChatKinds::kinds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("senderName");
    QTest::addColumn<QVariantMap>("expected");

    // Local paths are expected as one of these folders plus the sent name, with the name altered
    // where it could lead out of the folder.
    const QString videoDir = m_bed->userDir() + "/VideoMsgRec/";
    const QString audioDir = m_bed->userDir() + "/AudioMsgRec/";
    // The latitude is a whole number on purpose: 32 must still come out as "32.000000", with six
    // decimals like 118.5, which becomes "118.500000".
    const QString location1 = R"({"la":32,"lo":118.5,"ad":"南京 鼓楼&1","mapType":1})";
    // The template for map type 1 holds "@Y@,@X@", so the pair is written longitude first. The
    // title is the sender's name followed by the "locations" text, encoded as one piece.
    QTest::newRow("location, map type 1: longitude first")
        << 12 << location1 << "u2"
        << "Ann"
        << QVariantMap { { "displayKind", 2 },
                         { "summary", bracketed("personlocation") },
                         { "latitudeText", "32.000000" },
                         { "longitudeText", "118.500000" },
                         { "address", "南京 鼓楼&1" },
                         { "locationLink",
                           mapUrlTemplate(1)
                               .replace("@Y@,@X@", "118.500000,32.000000")
                               .replace("@TITLE@", percent("Ann" + chatText("locations"))) } };
    // With no sender name the title is the "locations" text alone. The address "a&b=c d" must
    // arrive as "a%26b%3Dc%20d", because a raw "&" or "=" would split it into further query
    // parameters.
    QTest::newRow("location, map type 0: latitude first, address encoded")
        << 12 << R"({"la":-33.8688,"lo":151.2093,"ad":"a&b=c d","mapType":0})"
        << "u2"
        << ""
        << QVariantMap { { "latitudeText", "-33.868800" },
                         { "longitudeText", "151.209300" },
                         { "locationLink",
                           mapUrlTemplate(0)
                               .replace("@X@,@Y@", "-33.868800,151.209300")
                               .replace("@TITLE@", percent(chatText("locations")))
                               .replace("@CONTENT@", "a%26b%3Dc%20d") } };
    // A map type without a link still fills the address and the coordinates, so the message can be
    // shown without one.
    QTest::newRow("location, map type 2 has no link")
        << 12 << R"({"la":1,"lo":2,"ad":"x","mapType":2})"
        << "u2"
        << "Ann"
        << QVariantMap { { "locationLink", "" },
                         { "address", "x" },
                         { "latitudeText", "1.000000" } };
    // The values look like placeholders themselves. The name is encoded to %40CONTENT%40 before it
    // goes in, so the later replacement of @CONTENT@ meets the template's own placeholder and not
    // the name; the address "@X@" ends up as %40X%40.
    QTest::newRow("location, a title that names a placeholder")
        << 12 << R"({"la":1,"lo":2,"ad":"@X@","mapType":0})"
        << "u2"
        << "@CONTENT@"
        << QVariantMap { { "locationLink",
                           mapUrlTemplate(0)
                               .replace("@X@,@Y@", "1.000000,2.000000")
                               .replace("@TITLE@", percent("@CONTENT@" + chatText("locations")))
                               .replace("@CONTENT@", "%40X%40") } };

    // The numbers of the body become texts: 15 gives "15", 90 gives "90", and 2048 goes through
    // formatFileSize. The clip and its poster are both expected in the video folder.
    QTest::newRow("video")
        << 13
        << R"({"id":"v1","n":"clip.mp4","sz":2048,"du":15,"ro":90,"fo":1,"pid":"p1","pn":"clip.jpg","psz":7})"
        << "u2"
        << ""
        << QVariantMap { { "displayKind", 4 },
                         { "summary", bracketed("video") },
                         { "mediaId", "v1" },
                         { "mediaName", "clip.mp4" },
                         { "mediaSizeText", CommonFun::formatFileSize(2048) },
                         { "mediaDuration", "15" },
                         { "videoRotation", "90" },
                         { "posterId", "p1" },
                         { "posterName", "clip.jpg" },
                         { "mediaLocalPath", videoDir + "clip.mp4" },
                         { "posterLocalPath", videoDir + "clip.jpg" } };
    // Only the local path is altered: each slash turns into an underscore, so "../../x.mp4"
    // becomes ".._.._x.mp4" inside the folder, while mediaName keeps the name as sent.
    QTest::newRow("video named outside its folder")
        << 13 << R"({"id":"v1","n":"../../x.mp4","pn":"a/b.jpg"})"
        << "u2"
        << ""
        << QVariantMap { { "mediaName", "../../x.mp4" },
                         { "mediaLocalPath", videoDir + ".._.._x.mp4" },
                         { "posterLocalPath", videoDir + "a_b.jpg" } };
    // The size in the body is not used for a voice message: 999 is sent, yet the text is that of a
    // size of 0.
    QTest::newRow("voice") << 14 << R"({"id":"a1","n":"v.amr","du":7,"sz":999})"
                           << "u2"
                           << ""
                           << QVariantMap { { "displayKind", 3 },
                                            { "summary", bracketed("voiceAudio") },
                                            { "mediaId", "a1" },
                                            { "mediaName", "v.amr" },
                                            { "mediaDuration", "7" },
                                            { "mediaSizeText", CommonFun::formatFileSize(0) },
                                            { "mediaLocalPath", audioDir + "v.amr" } };
    // The name ".." has no slash to replace, but joined to the folder it would mean the parent
    // folder. It is therefore turned into two underscores.
    QTest::newRow("voice named outside its folder")
        << 14 << R"({"id":"a1","n":".."})"
        << "u2"
        << "" << QVariantMap { { "mediaLocalPath", audioDir + "__" } };

    // Carries both "id" and "fid" with different values, so the rows using it show that fileId is
    // taken from "id": "f1" and not "x".
    const QString file = R"({"id":"f1","fid":"x","n":"report.pdf","sz":1234567})";
    // The size stays as plain digits here, unlike in the file-received notice. The owner id is the
    // message's targetId, which kinds() sets to "owner".
    QTest::newRow("shared file, plain bytes")
        << 21 << file << "u2"
        << "" << QVariantMap { { "displayKind", 17 },
                               { "summary", bracketed("shareFile") },
                               { "fileId", "f1" },
                               { "fileName", "report.pdf" },
                               { "fileSizeText", "1234567" },
                               { "fileOwnerId", "owner" },
                               { "cloudFileId", "" } };
    QTest::newRow("offline file, plain bytes")
        << 22 << R"({"id":"f1","n":"report.pdf","sz":1234567,"src":1})"
        << "u2"
        << ""
        << QVariantMap { { "displayKind", 1 },
                         { "summary", bracketed("offlineFile") },
                         { "fileId", "f1" },
                         { "fileSizeText", "1234567" },
                         { "fileOwnerId", "owner" } };
    // A cloud file puts the same id into fileId and cloudFileId; the shared file above, with the
    // same body, leaves cloudFileId empty.
    QTest::newRow("cloud file, plain bytes")
        << 23 << file << "u2"
        << "" << QVariantMap { { "displayKind", 14 },
                               { "summary", bracketed("cloudFile") },
                               { "fileId", "f1" },
                               { "cloudFileId", "f1" },
                               { "fileSizeText", "1234567" },
                               { "fileOwnerId", "owner" } };
    // There is no "id" in this body, so the file id "f9" has to come from "fid", the key that the
    // shared file ignores.
    const QString received = R"({"fid":"f9","n":"a.pdf","sz":1234567})";
    // The stored JSON body is replaced by a readable line: the notice text, a colon, the name in
    // quotes and the formatted size in brackets. The summary is the same line.
    QTest::newRow("file-received notice, formatted size")
        << 25 << received << "u2"
        << ""
        << QVariantMap { { "displayKind", 21 },
                         { "fileId", "f9" },
                         { "fileName", "a.pdf" },
                         { "fileSizeText", CommonFun::formatFileSize(1234567) },
                         { "fileOwnerId", "owner" },
                         { "fileStatus", "0" },
                         { "body",
                           chatText("otherGetYourFileSuccess") + ":\"a.pdf\"("
                               + CommonFun::formatFileSize(1234567) + ")" },
                         { "summary",
                           chatText("otherGetYourFileSuccess") + ":\"a.pdf\"("
                               + CommonFun::formatFileSize(1234567) + ")" } };
    // The same body sent by the logged-in user gives no notice text, but the display kind and the
    // file id are still filled in.
    QTest::newRow("file-received notice of the user's own message")
        << 25 << received << kMe << ""
        << QVariantMap {
               { "displayKind", 21 }, { "body", "" }, { "summary", "" }, { "fileId", "f9" }
           };

    // The marker is filled with 1 or 0 for "sys", which decides the folder in which the picture
    // "a.png" is looked for.
    const QString card = R"({"fid":"a.png","sys":%1,"uid":"u5","n":"Bo","ec":"E5"})";
    // With "sys" at 1 the picture is expected among the avatars beside the program, not in the
    // user's avatar folder.
    QTest::newRow("contact card, system avatar")
        << 31 << card.arg(1) << "u2"
        << ""
        << QVariantMap { { "displayKind", 5 },
                         { "summary", bracketed("cardcase") },
                         { "cardSystemAvatar", true },
                         { "cardPicture",
                           QCoreApplication::applicationDirPath()
                               + "/Resources/SystemAvatar/a.png" },
                         { "cardName", "Bo" },
                         { "cardId", "u5" },
                         { "cardEnterpriseCode", "E5" } };
    QTest::newRow("contact card, own avatar")
        << 31 << card.arg(0) << "u2"
        << ""
        << QVariantMap { { "cardSystemAvatar", false },
                         { "cardPicture", m_bed->avatarDir() + "a.png" } };
    // The slashes become underscores, so the path stays inside the avatar folder:
    // "../../etc/passwd" ends as ".._.._etc_passwd".
    QTest::newRow("contact card, avatar named outside its folder")
        << 31 << R"({"fid":"../../etc/passwd","sys":0})"
        << "u2"
        << "" << QVariantMap { { "cardPicture", m_bed->avatarDir() + ".._.._etc_passwd" } };
    // Unlike on a contact card, the picture stays the bare id "pic9" and is not turned into a
    // local path.
    QTest::newRow("service card") << 32 << R"({"fid":"pic9","sc":"S1","t":"Title"})"
                                  << "u2"
                                  << ""
                                  << QVariantMap { { "displayKind", 40 },
                                                   { "summary", bracketed("serviceVcard") },
                                                   { "cardId", "S1" },
                                                   { "cardName", "Title" },
                                                   { "cardPicture", "pic9" } };
    // The list has to follow the order in which messageFields writes the vote: uid, n, t, vid and
    // then the flag.
    QTest::newRow("vote") << 33 << R"({"uid":"u5","n":"Bo","t":"Lunch?","vid":"v7","sm":true})"
                          << "u2"
                          << ""
                          << QVariantMap { { "displayKind", 42 },
                                           { "summary", bracketed("vote") },
                                           { "vote",
                                             QStringList { "u5", "Bo", "Lunch?", "v7", "true" } } };
    // The title serves as the summary, and the body keeps the JSON just as it was stored.
    QTest::newRow("service notice from JSON")
        << 5 << R"({"tp":1,"t":"Notice title","c":"text"})"
        << "u2"
        << ""
        << QVariantMap { { "displayKind", 0 },
                         { "summary", "Notice title" },
                         { "noticeTitle", "Notice title" },
                         { "body", R"({"tp":1,"t":"Notice title","c":"text"})" } };
    // The XML form has to fill the same title and summary as the JSON form above.
    QTest::newRow("service notice from <service>")
        << 5 << "<service><type>1</type><title>XML title</title><content>c</content></service>"
        << "u2"
        << "" << QVariantMap { { "summary", "XML title" }, { "noticeTitle", "XML title" } };
    // A body that does not parse is no error: the id is empty and the size "0", but the summary
    // still follows from the message type alone.
    QTest::newRow("body not JSON") << 21 << "not json"
                                   << "u2"
                                   << ""
                                   << QVariantMap { { "fileId", "" },
                                                    { "fileSizeText", "0" },
                                                    { "summary", bracketed("shareFile") } };
}

// Renders each row the way the chat does and, except for type 5, once more the way forwarding
// does. Both results are held against the same expected fields.
void TestFavoriteChatKinds::kinds()
{
    QFETCH(int, type);
    QFETCH(QString, body);
    QFETCH(QString, sender);
    QFETCH(QString, senderName);
    QFETCH(QVariantMap, expected);
    MessageData stored = message(type, body, sender);
    stored.senderName = senderName;
    // The file rows expect this value in fileOwnerId.
    stored.targetId = "owner";
    compareMessageFields(chatRendered(stored), expected);
    // Forwarding renders these kinds the same way; a service notice it does
    // not forward.
    if (type != 5)
        compareMessageFields(transmitRendered(stored), expected);
}

// Type 5 is in the table for forwarding alone, because the chat does render it, as the service
// notice rows of kinds() show. Type 77 is refused on both paths.
void TestFavoriteChatKinds::unsupported_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("transmit");

    QTest::newRow("service notice forwarded") << 5 << true;
    QTest::newRow("unknown type") << 77 << false;
    QTest::newRow("unknown type forwarded") << 77 << true;
    QTest::newRow("type 0") << 0 << false;
}

void TestFavoriteChatKinds::unsupported()
{
    QFETCH(int, type);
    QFETCH(bool, transmit);
    // The body holds a title "x" that a service notice would use as its summary, so the check
    // below also shows that an unsupported message does not take it over.
    const MessageData stored = message(type, R"({"t":"x"})");
    const MessageData rendered = transmit ? transmitRendered(stored) : chatRendered(stored);
    QCOMPARE(rendered.displayKind, 43);
    QCOMPARE(rendered.summary, chatText("unsupportedMessage"));
    // The stored body must survive, although nothing of it is shown.
    QCOMPARE(rendered.body, stored.body);
}

// The recall type picks the text. For type 1 the sender decides between "you" and the quoted name;
// types 2 and 3 do not name the sender.
void TestFavoriteChatKinds::recallNotices_data()
{
    QTest::addColumn<int>("recallType");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("notice");

    QTest::newRow("recalled by the user")
        << 1 << kMe << chatText("youNormal") + chatText("recallOneMsg");
    // The name "<Ann> & Co" set in recallNotices() has to appear escaped and within quotes.
    QTest::newRow("recalled by another, name escaped")
        << 1 << "u2"
        << "\"&lt;Ann&gt; &amp; Co\"" + chatText("recallOneMsg");
    QTest::newRow("recalled by an administrator")
        << 2 << "u2" << chatText("administrator") + chatText("recallOneMsg");
    QTest::newRow("reported") << 3 << kMe << chatText("messageReported");
    QTest::newRow("another kind") << 0 << "u2" << chatText("msgIsRecalled");
    // Both 0 and 9 fall back to the general text, so an unknown kind still gives a readable
    // notice.
    QTest::newRow("a kind out of range") << 9 << "u2" << chatText("msgIsRecalled");
}

void TestFavoriteChatKinds::recallNotices()
{
    QFETCH(int, recallType);
    QFETCH(QString, sender);
    QFETCH(QString, notice);
    // parseRecallNotice works on the message it is given, so the body "gone" must have been
    // replaced by the notice afterwards.
    MessageData stored = message(1, "gone", sender);
    stored.senderName = "<Ann> & Co";
    stored.recallType = recallType;
    FavoriteChatDataMgr::instance()->parseRecallNotice(stored);
    QCOMPARE(stored.displayKind, 41);
    QCOMPARE(stored.body, notice);
    QCOMPARE(stored.summary, notice);
}

// The sender picks the wording: the logged-in user gets the "senda" text, anyone else "sendyoua".
// The action follows with an exclamation mark, escaped, so "<b>x</b>" shows its tags as text.
void TestFavoriteChatKinds::sendNotice()
{
    // The notice is compared as a whole string, so the style has to match character for character,
    // including the blank after its opening quote.
    const QString start
        = QStringLiteral("<span style=\" font-family:'微软雅黑'; font-size:9pt; color:#7d7d7d;\">");
    QCOMPARE(FavoriteChatDataMgr::instance()->buildSendNotice(message(1, "", kMe), "a shake"),
             start + chatText("senda") + "a shake!</span>");
    QCOMPARE(FavoriteChatDataMgr::instance()->buildSendNotice(message(1, "", "u2"), "<b>x</b>"),
             start + chatText("sendyoua") + "&lt;b&gt;x&lt;/b&gt;!</span>");
}

TOVANE_TEST_MAIN(TestFavoriteChatKinds, QApplication)

#include "tst_favorite_chat_kinds.moc"
