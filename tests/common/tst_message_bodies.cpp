/*
 * Checks how chat message bodies are read from JSON or plain text and written back. Body files are
 * read by a reader looked up by type name, which dumps the value's members before and after
 * reading so that the two lists can be compared. Written text is compared with exact strings, and
 * cards also go through a full round trip. Merged forwards and map addresses have tests of their
 * own. The time zone set in initTestCase must be in place before the rows with times are built or
 * read.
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
#include "bodies/servicevcardmessagecontent.h"
#include "bodies/sharefilemessagecontent.h"
#include "bodies/textmessagecontent.h"
#include "bodies/videomessagecontent.h"
#include "bodies/voicemessagecontent.h"
#include "bodies/votemessagecontent.h"
#include "constants/endpointregistry.h"
#include "testpaths.h"
#include "json/jsonaccess.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrl>
#include <QtTest>

#include <ctime>
#include <functional>

using namespace RecordKit;

// The chat message-body readers and writers against a directory of small
// bodies: each row names a body file, the body type that reads it, whether it
// reads, and the members it must give; every member a row does not name must
// keep its default.
class TestMessageBodies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void reads_data();
    void reads();
    void readsIntoAFilledValue_data();
    void readsIntoAFilledValue();
    void readersAppend();
    void writes_data();
    void writes();
    void cardRoundTrip_data();
    void cardRoundTrip();
    void forwardReading();
    void forwardDigest_data();
    void forwardDigest();
    void forwardDigestTakesFour();
    void mapUrlTemplate_data();
    void mapUrlTemplate();
};

namespace {

// Returns the whole file as UTF-8 text. A file that cannot be opened aborts the program, since the
// data functions also call this and an empty text would look like a real body that does not read.
QString body(const QString &file)
{
    QFile f(TestPaths::inBuildTree(BODIES_DIR "/") + file);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing body fixture %s", qPrintable(file));
    return QString::fromUtf8(f.readAll());
}

// Reads `text` into `value` with the type's reader; true for the readers that
// return nothing.
template<typename T> bool readInto(T &value, const QString &text)
{
    // The forward reader returns void, so the other branch would not compile for it; if constexpr
    // drops it. As true is returned whatever happened, a forward that failed to read can only be
    // noticed by its unchanged members, which forwardReading checks.
    if constexpr (std::is_same_v<T, ForwardMessageContent>) {
        value.fromJson(text);
        return true;
    } else {
        return value.fromJson(text);
    }
}

// Dumps of one value around a single read, as "name=value" lines. Lists also give a "size" line
// and their elements appear as name.[index].
struct Outcome
{
    bool ok = false;
    QStringList before;
    QStringList after;
};

// Reads into a value that `prepare` has set up first.
using Reader = std::function<Outcome(const QString &text, int prepareSeed)>;

// Hides the body type behind one function signature, so that a table row can pick it by name. Each
// call starts with a new value. Seed 0 leaves it at its defaults; another seed fills the members
// first, so that a reader which resets or half-writes them shows in the dumps.
template<typename T> Reader readerOf()
{
    return [](const QString &text, int seed) {
        T value;
        if (seed)
            fill(typeName<T>(), &value, seed);
        Outcome outcome;
        outcome.before = dumpOf(value);
        outcome.ok = readInto(value, text);
        outcome.after = dumpOf(value);
        return outcome;
    };
}

// Built once on first use. The keys are the names the table rows use; a new body type needs an
// entry here before a row can name it.
const QMap<QString, Reader> &readers()
{
    static const QMap<QString, Reader> all = {
        { "Plain", readerOf<PlainMessageContent>() },
        { "Raw", readerOf<RawMessageContent>() },
        { "FontText", readerOf<FontTextMessageContent>() },
        { "Pic", readerOf<PicMessageContent>() },
        { "Text", readerOf<TextMessageContent>() },
        { "Location", readerOf<LocationMessageContent>() },
        { "Video", readerOf<VideoMessageContent>() },
        { "Voice", readerOf<VoiceMessageContent>() },
        { "ShareFile", readerOf<ShareFileMessageContent>() },
        { "CloudFile", readerOf<CloudFileMessageContent>() },
        { "OfflineFile", readerOf<OfflineFileMessageContent>() },
        { "FileReceived", readerOf<FileReceivedMessageContent>() },
        { "Cardcase", readerOf<CardcaseMessageContent>() },
        { "ServiceVcard", readerOf<ServiceVcardMessageContent>() },
        { "Vote", readerOf<VoteMessageContent>() },
        { "Forward", readerOf<ForwardMessageContent>() },
        { "Card", readerOf<CardMessageContent>() },
        { "Robot", readerOf<RobotMessageContent>() },
        { "Mail", readerOf<MailMessageContent>() },
        { "Approval", readerOf<ApprovalMessageContent>() },
        { "Appoint", readerOf<AppointMessageContent>() },
        { "Link", readerOf<LinkMessageContent>() },
        { "Request", readerOf<RequestMessageContent>() },
        { "RequestNotice", readerOf<RequestNoticeMessageContent>() },
        { "DocText", readerOf<DocTextMessageContent>() },
        { "DocFile", readerOf<DocFileMessageContent>() },
        { "DocLink", readerOf<DocLinkMessageContent>() },
        { "IdName", readerOf<IdNameMessageContent>() },
        { "IdDesc", readerOf<IdDescMessageContent>() },
        { "AgentSession", readerOf<AgentSessionMessageContent>() },
        { "Notice", readerOf<NoticeMessageContent>() },
        { "Error", readerOf<ErrorMessageContent>() },
    };
    return all;
}

// The order of the values must follow the columns added in reads_data. Leaving out members means
// that none may change, which suits both failing bodies and bodies whose values are ignored.
void addRead(const char *name, const char *type, const char *file, bool ok,
             const QStringList &members = {})
{
    QTest::newRow(name) << QString::fromLatin1(type) << QString::fromLatin1(file) << ok << members;
}

} // namespace

void TestMessageBodies::initTestCase()
{
    // Times in the bodies are milliseconds; the readers show them as local
    // time, here UTC+8 without daylight saving.
    qputenv("TZ", "CST-8");
    // Makes the C library take up the changed TZ; otherwise it could go on using a zone it had
    // read earlier.
    tzset();
}

// The dumps put texts in quotes and leave numbers and flags bare, so an expected member also fixes
// its type: fs="12" is a text, w=640 a number.
void TestMessageBodies::reads_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("members");

    // Plain and raw bodies are their text.
    addRead("plain", "Plain", "plain-hello.txt", true, { "text=\"hello\"" });
    // The plain reader does not look inside the text, so something that resembles JSON comes
    // through unchanged, inner quotes included.
    addRead("plain keeps JSON as text", "Plain", "plain-json-looking.txt", true,
            { "text=\"{\"t\":\"not read\"}\"" });
    addRead("raw", "Raw", "plain-hello.txt", true, { "text=\"hello\"" });
    // Texts take numbers and flags in their text form.
    addRead("font text", "FontText", "fonttext.json", true,
            { "t=\"Hi\"", "ff=\"Sans\"", "fs=\"12\"", "cl=\"#333333\"", "fw=\"bold\"",
              "st=\"italic\"", "td=\"true\"" });
    addRead("picture", "Pic", "pic-full.json", true,
            { "id=\"p1\"", "fid=\"f1\"", "sz=2048", "w=640", "h=480", "tp=2", "pkid=\"k1\"" });
    // In this and the next two rows a size that cannot be used does not fail the body: sz is not
    // named, so it must stay at its default while the id is still read.
    addRead("picture size as text", "Pic", "pic-size-text.json", true, { "id=\"a\"" });
    addRead("picture size a fraction", "Pic", "pic-size-fraction.json", true, { "id=\"a\"" });
    addRead("picture size out of range", "Pic", "pic-size-huge.json", true, { "id=\"a\"" });
    addRead("comments allowed", "Pic", "pic-comment.json", true, { "id=\"c\"", "w=3" });
    // The text keeps its outer spaces and its {@img} marks. Each mark stands for one entry of img,
    // in order; the marks are only replaced when a forward makes its digest.
    addRead("text with pictures", "Text", "text-two-pictures.json", true,
            { "t=\"  a{@img}b{@img}c  \"", "ff=\"Sans\"", "img=size 2", "img.[0].id=\"i1\"",
              "img.[0].fid=\"f1\"", "img.[0].sz=1", "img.[0].tp=2", "img.[1].id=\"i2\"",
              "img.[1].fid=\"f2\"", "img.[1].sz=20", "img.[1].w=1", "img.[1].h=2", "img.[1].tp=1",
              "img.[1].pkid=\"k\"" });
    // Stricter than a picture on its own: inside a text body, a picture with its size as text
    // makes the whole read fail. Failing rows also check that a filled value stays untouched.
    addRead("text picture size as text", "Text", "text-img-size-text.json", false);
    addRead("text pictures not a list", "Text", "text-img-not-array.json", false);
    addRead("text picture not an object", "Text", "text-img-element-number.json", false);
    addRead("location", "Location", "location.json", true,
            { "la=31.25", "lo=121.5", "ad=\"上海\"", "mapType=1" });
    // A coordinate of the wrong type fails the body, unlike a picture's size, which is passed
    // over.
    addRead("location longitude as text", "Location", "location-integers.json", false);
    // Duration and rotation come as 64-bit values and keep their low 32 bits.
    addRead("video", "Video", "video.json", true,
            { "id=\"v1\"", "n=\"clip.mp4\"", "sz=1048576", "du=5", "ro=90", "fo=1", "pid=\"p\"",
              "pn=\"p.jpg\"", "psz=100" });
    // The row does not name sz, so it must keep its default, although the writer does put sz out.
    addRead("voice does not read its size", "Voice", "voice.json", true,
            { "id=\"a1\"", "n=\"v.amr\"", "du=12" });
    addRead("shared file", "ShareFile", "sharefile.json", true,
            { "id=\"s1\"", "n=\"report.pdf\"", "sz=12345" });
    // The same file as for the shared file: both types take the same three members from it.
    addRead("cloud file", "CloudFile", "sharefile.json", true,
            { "id=\"s1\"", "n=\"report.pdf\"", "sz=12345" });
    // Only the number 1 sets src. The three rows after this one still read, but name no member, so
    // 2, a text and a JSON true all leave src at its default.
    addRead("offline file from 1", "OfflineFile", "offline-src-1.json", true,
            { "id=\"o1\"", "n=\"n\"", "sz=1", "src=true" });
    addRead("offline file src 2", "OfflineFile", "offline-src-2.json", true);
    addRead("offline file src text", "OfflineFile", "offline-src-text.json", true);
    addRead("offline file src true", "OfflineFile", "offline-src-true.json", true);
    addRead("file received", "FileReceived", "filereceived.json", true,
            { "fid=\"f9\"", "n=\"a.txt\"", "sz=77" });
    // Here a size of the wrong type fails the read, so tolerance for it has to be looked up per
    // type and not assumed.
    addRead("file size as text", "FileReceived", "filereceived-size-text.json", false);
    addRead("business card", "Cardcase", "cardcase.json", true,
            { "fid=\"kelion001.png\"", "sys=1", "uid=\"u1\"", "n=\"Ann\"", "ec=\"E1\"" });
    addRead("service card", "ServiceVcard", "servicevcard.json", true,
            { "fid=\"f\"", "sc=\"SC1\"", "t=\"News\"" });
    addRead("vote", "Vote", "vote.json", true,
            { "uid=\"u1\"", "n=\"Ann\"", "t=\"Lunch?\"", "vid=\"v7\"", "sm=true" });

    // Cards: every element gives an item; only its kind's parts are read.
    addRead("card", "Card", "card.json", true,
            { "title=\"Leave\"",
              "bg_color=\"#34BB9C\"",
              "uri=\"u\"",
              "pc=\"p\"",
              "mobile=\"m\"",
              "body=size 8",
              "body.[0].tp=\"text\"",
              "body.[0].text.text=\"Hello\"",
              "body.[0].text.color=\"#fff\"",
              "body.[0].text.bold=true",
              "body.[1].tp=\"mixed\"",
              "body.[1].l_img.id=\"L\"",
              "body.[1].l_img.style=1",
              "body.[1].r_img.id=\"R\"",
              "body.[1].r_img.style=3",
              "body.[1].c_text.text=\"mid\"",
              "body.[1].c_text.color=\"#000\"",
              "body.[2].tp=\"mixed\"",
              "body.[2].c_text.text=\"only text\"",
              "body.[3].tp=\"time\"",
              "body.[3].time.ts=\"2024-01-01\"",
              "body.[3].time.remarks=\"r\"",
              "body.[4].tp=\"file\"",
              "body.[4].file.id=\"f\"",
              "body.[4].file.name=\"a.pdf\"",
              "body.[4].file.size=\"1 KB\"",
              "body.[4].file.docId=\"d\"",
              "body.[5].tp=\"button\"",
              "body.[5].button.text=\"Open\"",
              "body.[5].button.uri=\"https://x.test\"",
              "body.[6].tp=\"image\"",
              "body.[6].image.id=\"img1\"",
              "body.[7].tp=\"video\"",
              "body.[7].json=\"{\"id\":\"v\",\"tp\":\"video\"}\"" });
    // A style that does not fit its number type, or a head that is no object, fails the whole card
    // instead of dropping just that part.
    addRead("card style out of range", "Card", "card-style-too-wide.json", false);
    addRead("card head not an object", "Card", "card-head-not-object.json", false);

    // Robot answers: texts escaped; link items always have an event.
    addRead("robot", "Robot", "robot.json", true,
            { "tp=3", "content=size 2", "content.[0].text=\"a&lt;b\"", "content.[1].text=\"go\"",
              "content.[1].hasEvent=true", "content.[1].type=\"link\"",
              "content.[1].url=\"https://x.test/?a=1&amp;b=2\"",
              "content.[1].sendText=\"&quot;q&quot;\"", "hint=size 1", "hint.[0].text=\"h\"",
              "linkedList=size 1", "linkedList.[0].text=\"more\"",
              "linkedList.[0].hasEvent=true" });
    // The last list entry supplies the content, here x and y. The row does not name tp, so the
    // body's value for it is not taken; readsIntoAFilledValue checks that an earlier one is kept.
    addRead("robot list ends with the last entry", "Robot", "robot-rlist.json", true,
            { "content=size 2", "content.[0].text=\"x\"", "content.[1].text=\"y\"", "rList=size 2",
              "rList.[0].src=\"s1\"", "rList.[0].alt=\"a1\"", "rList.[1].src=\"s2\"",
              "rList.[1].alt=\"&lt;b&gt;\"" });
    addRead("robot event not an object", "Robot", "robot-event-not-object.json", false);

    // Subject and address text are escaped for HTML, but n stays "<n>", so whoever shows it cannot
    // rely on it being escaped. The date comes from milliseconds and is cut to whole seconds.
    addRead("mail", "Mail", "mail-msecs.json", true,
            { "s=\"&lt;Boss&gt;\"", "a=\"a&amp;b\"", "n=\"<n>\"", "sd=\"2023-11-15 06:13:20\"",
              "eid=\"e\"", "plk=\"1\"", "prlk=\"2\"", "pralk=\"3\"", "ptlk=\"4\"" });
    // A date that is already text is taken as it is. In the next row a flag is neither number nor
    // text, so sd keeps its value and the mail still reads.
    addRead("mail date as text", "Mail", "mail-text-date.json", true, { "sd=\"yesterday\"" });
    addRead("mail date a flag", "Mail", "mail-date-flag.json", true);
    // usNames and usIds are derived from the us list while reading: the names are joined with the
    // Chinese enumeration comma, the ids with a plain one.
    addRead("approval", "Approval", "approval.json", true,
            { "s=\"&lt;s&gt;\"", "sid=\"S\"", "rs=\"R\"", "hsy=true", "rn=\"n&amp;m\"", "rid=\"r\"",
              "info=\"i\"", "st=2", "sc=5", "reqid=\"q\"", "auName=\"Au\"", "auid=\"A\"",
              "us=size 2", "us.[0].id=\"1\"", "us.[0].n=\"x\"", "us.[1].id=\"2\"", "us.[1].n=\"y\"",
              "usNames=\"x、y\"", "usIds=\"1,2\"" });

    // Appointments: live broadcasts by room, meetings by meeting id.
    addRead("appointment", "Appoint", "appoint-live.json", true,
            { "id=\"R1\"", "name=\"Room\"", "status=1", "s=\"S\"", "r=\"r\"", "ctr=\"c\"",
              "ctrN=\"C\"", "st=\"2023-11-15 06:13:20.000\"", "et=\"2023-11-15 07:13:20.000\"",
              "rt=4", "md=5", "cd=77" });
    // A meeting fills the same id and name members as a live broadcast, but from the meeting's own
    // keys. An et of "-1" means that no end time was given.
    addRead("meeting named by its id", "Appoint", "appoint-meeting-by-mid.json", true,
            { "tp=3", "id=\"M1\"", "name=\"Meet\"", "status=3", "et=\"-1\"" });
    // The type may also arrive as text and still gives 3.
    addRead("meeting type as text", "Appoint", "appoint-meeting-text-type.json", true,
            { "tp=3", "id=\"M2\"", "et=\"-1\"" });
    // With an unusable type tp keeps its default, and the id is taken as for a live broadcast.
    addRead("type neither number nor text", "Appoint", "appoint-type-flag.json", true,
            { "id=\"R9\"", "et=\"-1\"" });

    addRead("link", "Link", "link.json", true,
            { "t=\"Title\"", "img=\"i\"", "hlk=\"https://x.test\"", "desc=\"<d>\"" });
    addRead("request", "Request", "request.json", true,
            { "reqid=\"q\"", "uid=\"u\"", "n=\"n\"", "p=\"p\"", "cpn=\"c\"", "rs=\"r\"", "au=12" });
    // A word instead of a count does not fail the request; au just keeps its default.
    addRead("request count a word", "Request", "request-au-word.json", true);
    // The kind decides which members are read: 1 takes a title and content, 2 the request's
    // details, and another kind, such as 9 below, only tp. A kind given as text works as well.
    addRead("request notice", "RequestNotice", "requestnotice-1.json", true,
            { "tp=1", "t=\"&lt;t&gt;\"", "c=\"c&amp;c\"" });
    addRead("request notice kind as text", "RequestNotice", "requestnotice-2-text.json", true,
            { "tp=2", "uid=\"u\"", "n=\"n\"", "p=\"p\"", "requestContent=\"&lt;please&gt;\"",
              "reqId=\"r\"", "type=\"friend\"", "state=2" });
    addRead("request notice other kind", "RequestNotice", "requestnotice-9.json", true, { "tp=9" });
    // The title is escaped, while the document id keeps its angle brackets, because it is an
    // identifier and not text to show.
    addRead("document text", "DocText", "doctext.json", true,
            { "did=\"d<1>\"", "t=\"&lt;b&gt;x&lt;/b&gt;\"" });
    addRead("document file", "DocFile", "docfile.json", true,
            { "id=\"i\"", "n=\"n\"", "sz=5", "did=\"D\"", "mt=\"pdf\"" });
    // Only the name is escaped here. Info is not among the members, so it must stay at its
    // default.
    addRead("document link", "DocLink", "doclink.json", true,
            { "n=\"&lt;n&gt;\"", "sz=\"5 KB\"", "lk=\"l\"", "did=\"d\"", "cid=\"c\"", "mt=\"m\"" });
    addRead("id and name", "IdName", "idname.json", true, { "id=\"i\"", "n=\"n\"" });
    addRead("id and description", "IdDesc", "iddesc.json", true, { "id=\"i\"", "desc=\"d\"" });
    addRead("agent session", "AgentSession", "agentsession.json", true,
            { "agentSessionId=\"s1\"" });
    // All three texts are escaped, quotes included, so the name holds &quot; after reading.
    addRead("notice", "Notice", "notice.json", true,
            { "t=\"&lt;t&gt;\"", "c=\"a&amp;b\"", "n=\"&quot;n&quot;\"" });
    // The code may come as text or, in the next row, as a number; both end up as a number.
    addRead("error", "Error", "error.json", true, { "errCode=42", "message=\"denied\"" });
    addRead("error code a number", "Error", "error-code-number.json", true, { "errCode=43" });

    // Bodies that are no JSON object read as nothing.
    for (const char *type : { "FontText", "Pic", "Video", "Card", "Robot", "Appoint", "Mail",
                              "RequestNotice", "DocLink", "Error" }) {
        // Ten types with three files each give 30 rows. Plain and raw bodies cannot be among them,
        // because they accept whatever text they get.
        for (const char *file : { "not-json.txt", "array.json", "empty.txt" }) {
            QTest::newRow(qPrintable(QStringLiteral("%1 of %2").arg(type, file)))
                << QString::fromLatin1(type) << QString::fromLatin1(file) << false << QStringList();
        }
    }
}

void TestMessageBodies::reads()
{
    QFETCH(QString, type);
    QFETCH(QString, file);
    QFETCH(bool, ok);
    QFETCH(QStringList, members);

    // An unknown name would give an empty function, and calling that throws; the check turns a
    // mistyped row into an ordinary failure that names the type.
    QVERIFY2(readers().contains(type), qPrintable(type));
    const Outcome fresh = readers().value(type)(body(file), 0);
    QCOMPARE(fresh.ok, ok);
    // An empty difference means that the members named in the row have the given values and all
    // others equal their defaults.
    const QString diff = differences(fresh.after, fresh.before, members);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));

    // A body that does not read leaves a filled value exactly as it was.
    if (!ok) {
        // Seed 7 fills the members first. Starting from defaults, a reader that cleared a member
        // before failing could go unnoticed.
        const Outcome filledValue = readers().value(type)(body(file), 7);
        QVERIFY(!filledValue.ok);
        QCOMPARE(filledValue.after, filledValue.before);
    }
}

// The other side of reads_data: from a new value, a member that was kept and one reset to its
// default look the same, so these rows start from a filled value.
void TestMessageBodies::readsIntoAFilledValue_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("kept");

    // Members that these readers take only when the body gives them keep the
    // value they held before.
    QTest::newRow("picture size") << "Pic"
                                  << "pic-size-text.json" << QStringList { "sz" };
    // The body is an object with none of this type's members. It reads successfully and still
    // changes nothing.
    QTest::newRow("document link without name")
        << "DocLink"
        << "agentsession.json" << QStringList { "n", "sz", "lk", "info", "did", "cid", "mt" };
    QTest::newRow("document link info") << "DocLink"
                                        << "doclink.json" << QStringList { "info" };
    QTest::newRow("document file without id") << "DocFile"
                                              << "idname.json" << QStringList { "did" };
    QTest::newRow("mail date a flag") << "Mail"
                                      << "mail-date-flag.json" << QStringList { "sd" };
    // Neither the start time nor the status may be overwritten by a body that has no usable value
    // for them.
    QTest::newRow("appointment start not a time")
        << "Appoint"
        << "appoint-meeting-text-type.json" << QStringList { "st", "status" };
    QTest::newRow("robot type not an integer") << "Robot"
                                               << "robot-rlist.json" << QStringList { "tp" };
}

void TestMessageBodies::readsIntoAFilledValue()
{
    QFETCH(QString, type);
    QFETCH(QString, file);
    QFETCH(QStringList, kept);

    const Outcome outcome = readers().value(type)(body(file), 5);
    QVERIFY(outcome.ok);
    for (const QString &member : kept) {
        const QString prefix = member + QLatin1Char('=');
        // The "^" and the "=" make the match exact: "st" must not pick up "status", and "n" must
        // not match a name that merely ends in n.
        QStringList before = outcome.before.filter(QRegularExpression('^' + prefix));
        QStringList after = outcome.after.filter(QRegularExpression('^' + prefix));
        // Without this, a mistyped member would compare two empty lists and pass.
        QVERIFY2(!before.isEmpty(), qPrintable(member));
        QCOMPARE(after, before);
    }
}

// Readers do not clear lists, so a caller that wants only the new body must use a new value. Each
// count below is therefore twice what one read gives, as in 8 + 8 = 16 card items.
void TestMessageBodies::readersAppend()
{
    // Reading a second body into the same value appends to its lists.
    TextMessageContent text;
    QVERIFY(text.fromJson(body(QStringLiteral("text-two-pictures.json"))));
    QVERIFY(text.fromJson(body(QStringLiteral("text-two-pictures.json"))));
    QCOMPARE(text.img.size(), 4);

    CardMessageContent card;
    QVERIFY(card.fromJson(body(QStringLiteral("card.json"))));
    QVERIFY(card.fromJson(body(QStringLiteral("card.json"))));
    QCOMPARE(card.body.size(), 16);

    RobotMessageContent robot;
    QVERIFY(robot.fromJson(body(QStringLiteral("robot.json"))));
    QVERIFY(robot.fromJson(body(QStringLiteral("robot.json"))));
    QCOMPARE(robot.content.size(), 4);
    QCOMPARE(robot.hint.size(), 2);
    QCOMPARE(robot.linkedList.size(), 2);
    // plainText() joins the content texts without a separator, in their escaped form: "a&lt;b" and
    // "go", twice over.
    QCOMPARE(robot.plainText(), QStringLiteral("a&lt;bgoa&lt;bgo"));
    QVERIFY(robot.fromJson(body(QStringLiteral("robot-rlist.json"))));
    QCOMPARE(robot.rList.size(), 2);
    // An exception to appending: once a body with an rList has been read, the four earlier content
    // texts no longer appear in the plain text.
    QCOMPARE(robot.plainText(), QStringLiteral("xy"));

    ApprovalMessageContent approval;
    QVERIFY(approval.fromJson(body(QStringLiteral("approval.json"))));
    QVERIFY(approval.fromJson(body(QStringLiteral("approval.json"))));
    QCOMPARE(approval.us.size(), 4);
    // The joined texts grow along with the list, with the separator also placed between the old
    // and the new part.
    QCOMPARE(approval.usNames, QStringLiteral("x、y、x、y"));
    QCOMPARE(approval.usIds, QStringLiteral("1,2,1,2"));

    ForwardMessageContent forward;
    forward.fromJson(body(QStringLiteral("forward-six.json")));
    forward.fromJson(body(QStringLiteral("forward-six.json")));
    QCOMPARE(forward.subMsgs.size(), 12);
    // The ids are replaced, not appended.
    QCOMPARE(forward.picFileIds,
             QStringList({ QStringLiteral("pf1"), QStringLiteral("pf2"), QStringLiteral("pf3") }));
}

// The texts are written here, while the rows are built, and writes() only compares them. Keys come
// out in alphabetical order and unset members are written with their defaults, so a new member
// changes these strings.
void TestMessageBodies::writes_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("expected");

    // Ends with the brace that closes the head; the rows add the last one, which closes the card.
    const QString emptyHead = QStringLiteral(
        "\"head\":{\"bg_color\":\"\",\"multi_uri\":{\"mobile\":\"\",\"pc\":\"\",\"uri\":\"\"},"
        "\"title\":\"\"}");

    QTest::newRow("empty picture") << PicMessageContent().toJson()
                                   << R"({"fid":"","h":0,"id":"","pkid":"","sz":0,"tp":0,"w":0})";
    PlainMessageContent plain;
    plain.text = QStringLiteral("hello");
    QTest::newRow("plain") << plain.toJson() << "hello";

    CardMessageContent empty;
    // An empty item list is written as null and not as [], which a receiver of these bodies has to
    // accept.
    QTest::newRow("card without items") << empty.toJson() << "{\"body\":null," + emptyHead + "}";
    CardMessageContent video;
    video.body << CardMessageItem();
    video.body.last().tp = QStringLiteral("video");
    // The item's kind decides which parts are written: a video item drops the image id set here
    // and keeps only its tp.
    video.body.last().image.id = QStringLiteral("not written");
    QTest::newRow("card with a video")
        << video.toJson() << "{\"body\":[{\"tp\":\"video\"}]," + emptyHead + "}";
    CardMessageContent mixed;
    // A mixed item writes all three of its parts even when they are empty, each with a tp of its
    // own.
    mixed.body << CardMessageItem();
    mixed.body.last().tp = QStringLiteral("mixed");
    QTest::newRow("card mixed item")
        << mixed.toJson()
        << "{\"body\":[{\"c_text\":{\"bold\":false,\"color\":\"\",\"size\":0,\"text\":\"\","
           "\"tp\":\"text\"},\"l_img\":{\"id\":\"\",\"style\":0,\"tp\":\"img\"},\"r_img\":{\"id\""
           ":\"\",\"style\":0,\"tp\":\"img\"},\"tp\":\"mixed\"}],"
            + emptyHead + "}";
    // A whole card as read above. The video item, a kind without members of its own, still comes
    // out complete, because the reader kept its JSON text.
    CardMessageContent card;
    QVERIFY(card.fromJson(body(QStringLiteral("card.json"))));
    QTest::newRow("card read and written")
        << card.toJson()
        << "{\"body\":[{\"bold\":true,\"color\":\"#fff\",\"size\":0,\"text\":\"Hello\",\"tp\":"
           "\"text\"},{\"c_text\":{\"bold\":false,\"color\":\"#000\",\"size\":0,\"text\":\"mid\","
           "\"tp\":\"text\"},\"l_img\":{\"id\":\"L\",\"style\":1,\"tp\":\"img\"},\"r_img\":{\"id\":"
           "\"R\",\"style\":3,\"tp\":\"img\"},\"tp\":\"mixed\"},{\"c_text\":{\"bold\":false,"
           "\"color\":\"\",\"size\":0,\"text\":\"only text\",\"tp\":\"text\"},\"l_img\":{\"id\":"
           "\"\",\"style\":0,\"tp\":\"img\"},\"r_img\":{\"id\":\"\",\"style\":0,\"tp\":\"img\"},"
           "\"tp\":\"mixed\"},{\"remarks\":\"r\",\"tp\":\"time\",\"ts\":\"2024-01-01\"},{\"docId\""
           ":\"d\",\"id\":\"f\",\"name\":\"a.pdf\",\"size\":\"1 KB\",\"tp\":\"file\"},{"
           "\"multi_uri\":{\"uri\":\"https://x.test\"},\"text\":\"Open\",\"tp\":\"button\"},{"
           "\"id\":\"img1\",\"tp\":\"image\"},{\"id\":\"v\",\"tp\":\"video\"}],\"head\":{"
           "\"bg_color\":\"#34BB9C\","
           "\"multi_uri\":{\"mobile\":\"m\",\"pc\":\"p\",\"uri\":\"u\"},\"title\":\"Leave\"}}";

    // Times are turned back from local text into milliseconds: 06:13:20 gives 1700000000000, and
    // the end one hour later is 3600000 more. The numbers are written as texts, and status and cd
    // are not written.
    AppointMessageContent live;
    QVERIFY(live.fromJson(body(QStringLiteral("appoint-live.json"))));
    QTest::newRow("appointment, live")
        << live.toJson()
        << R"({"ctr":"c","ctrN":"C","et":"1700003600000","md":"5","r":"r","rId":"R1","rN":"Room",)"
           R"("rt":"4","s":"S","st":"1700000000000","tp":"2"})";
    // With st empty and et at "-1", neither key appears. The type read as 3 is written as "2", and
    // the meeting keys mId and mN take the place of rId and rN.
    AppointMessageContent meeting;
    QVERIFY(meeting.fromJson(body(QStringLiteral("appoint-meeting-by-mid.json"))));
    QTest::newRow("appointment, meeting without end")
        << meeting.toJson()
        << R"({"ctr":"","ctrN":"","mId":"M1","mN":"Meet","md":"0","r":"","rt":"0","s":"","tp":"2"})";
    // A start that is not a time is left out instead of being written as 0, while the readable end
    // is still converted. Type 5 is written unchanged.
    AppointMessageContent other;
    other.tp = 5;
    other.st = QStringLiteral("not a time");
    other.et = QStringLiteral("2023-11-15 06:13:20.000");
    QTest::newRow("appointment, unreadable start")
        << other.toJson()
        << R"({"ctr":"","ctrN":"","et":"1700000000000","mId":"","mN":"","md":"0","r":"","rt":"0",)"
           R"("s":"","tp":"5"})";

    // The flag goes out as the number 1, the one form the reader accepts as true.
    OfflineFileMessageContent offline;
    offline.src = true;
    QTest::newRow("offline file") << offline.toJson() << R"({"id":"","n":"","src":1,"sz":0})";
    LocationMessageContent location;
    QVERIFY(location.fromJson(body(QStringLiteral("location.json"))));
    QTest::newRow("location") << location.toJson()
                              << R"({"ad":"\u4e0a\u6d77","la":31.25,"lo":121.5,"mapType":1})";
    TextMessageContent text;
    // The writer keeps the {@img} mark and puts the picture in img, the same form the reader
    // takes.
    text.t = QStringLiteral("a{@img}");
    text.img << PicMessageContent();
    text.img.last().fid = QStringLiteral("f");
    QTest::newRow("text with a picture")
        << text.toJson()
        << R"({"cl":"","ff":"","fs":"","fw":"","img":[{"fid":"f","h":0,"id":"","pkid":"","sz":0,)"
           R"("tp":0,"w":0}],"st":"","t":"a{@img}","td":""})";
    QTest::newRow("text without pictures")
        << TextMessageContent().toJson()
        << R"({"cl":"","ff":"","fs":"","fw":"","img":null,"st":"","t":"","td":""})";
    // Info is written although the reader leaves it alone, so it does not survive writing and
    // reading back.
    DocLinkMessageContent link;
    link.info = QStringLiteral("i");
    QTest::newRow("document link writes info")
        << link.toJson() << R"({"cid":"","did":"","info":"i","lk":"","mt":"","n":"","sz":""})";
    // The size is written but not read, so a voice body that is read and written again does not
    // carry it over.
    VoiceMessageContent voice;
    voice.sz = 9;
    QTest::newRow("voice writes its size") << voice.toJson() << R"({"du":0,"id":"","n":"","sz":9})";
    ForwardMessageContent forward;
    forward.tt = QStringLiteral("T");
    forward.subMsgs << ForwardSubMessage();
    forward.subMsgs.last().subtp = 3;
    // Larger than 2^32, so a time squeezed into 32 bits would come out changed.
    forward.subMsgs.last().ct = 5000000000LL;
    forward.subMsgs.last().digest = QStringLiteral("not written");
    // The digest and the picture ids are worked out on this side from the messages, so the writer
    // leaves both out.
    forward.picFileIds << QStringLiteral("not written");
    QTest::newRow("merged forward")
        << forward.toJson()
        << R"({"subMsgs":[{"bd":"","ct":5000000000,"ctr":"","ctrNn":"","subtp":3}],"tt":"T"})";
    QTest::newRow("merged forward without messages")
        << ForwardMessageContent().toJson() << R"({"subMsgs":null,"tt":""})";
}

void TestMessageBodies::writes()
{
    QFETCH(QString, written);
    QFETCH(QString, expected);
    QCOMPARE(written, expected);
}

// Each row gives one card element and what it must look like after reading and writing. Parts the
// element lacks appear with their defaults.
void TestMessageBodies::cardRoundTrip_data()
{
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("written");

    // The text size does not come through: 14 goes in and 0 comes out.
    QTest::newRow("text") << R"({"tp":"text","text":"Hi","bold":true,"color":"#fff","size":14})"
                          << R"({"bold":true,"color":"#fff","size":0,"text":"Hi","tp":"text"})";
    // A left image without a style gets style 1, while one that is absent altogether is written
    // with style 0, as in the "card mixed item" row of writes_data.
    QTest::newRow("mixed")
        << R"({"tp":"mixed","l_img":{"id":"L"},"r_img":{"id":"R","style":3},"c_text":{"text":"m"}})"
        << R"({"c_text":{"bold":false,"color":"","size":0,"text":"m","tp":"text"},)"
           R"("l_img":{"id":"L","style":1,"tp":"img"},"r_img":{"id":"R","style":3,"tp":"img"},)"
           R"("tp":"mixed"})";
    QTest::newRow("time") << R"({"tp":"time","ts":"2024-01-01","remarks":"r"})"
                          << R"({"remarks":"r","tp":"time","ts":"2024-01-01"})";
    QTest::newRow("file") << R"({"tp":"file","id":"f","name":"a.pdf","size":"1 KB","docId":"d"})"
                          << R"({"docId":"d","id":"f","name":"a.pdf","size":"1 KB","tp":"file"})";
    QTest::newRow("button") << R"({"tp":"button","text":"Open","multi_uri":{"uri":"https://x.test"}})"
                            << R"({"multi_uri":{"uri":"https://x.test"},"text":"Open","tp":"button"})";
    QTest::newRow("image") << R"({"tp":"image","id":"img1"})" << R"({"id":"img1","tp":"image"})";

    // Kinds this client does not read come back as they came in.
    const char *const unknown[] = {
        R"({"id":"v","tp":"video"})",
        R"({"n":null,"open":true,"options":[{"t":"a"},{"t":"b"}],"tp":"poll","w":1.5})",
        R"({"id":"no kind"})",
        R"({"tp":7,"x":"number kind"})",
        R"({"text":"中文 café","tp":"note"})",
        R"({"tp":""})",
    };
    // The element is its own row name, and the same text is expected back. The kind may be
    // unknown, absent, empty or a number; none of these may lose a member.
    for (const char *element : unknown)
        QTest::newRow(element) << QString::fromUtf8(element) << QString::fromUtf8(element);
}

void TestMessageBodies::cardRoundTrip()
{
    QFETCH(QString, element);
    QFETCH(QString, written);

    // The element goes in twice, since arg() replaces both places, to show that one item does not
    // disturb the next. The local name hides the body() function here.
    const QString body = QStringLiteral(R"({"head":{"title":"T"},"body":[%1,%1]})").arg(element);
    CardMessageContent first;
    QVERIFY(first.fromJson(body));
    QCOMPARE(first.body.size(), 2);
    const QString firstText = first.toJson();

    // Both sides are parsed and written out again in the same way, so key order and character
    // escapes in the row do not affect the comparison.
    Json::Value root;
    QVERIFY(JsonAccess::parseObject(firstText, &root));
    Json::Value expected;
    QVERIFY(JsonAccess::parseObject(written, &expected));
    QCOMPARE(root["body"].size(), 2u);
    QCOMPARE(JsonAccess::writeCompact(root["body"][0]), JsonAccess::writeCompact(expected));
    QCOMPARE(JsonAccess::writeCompact(root["body"][1]), JsonAccess::writeCompact(expected));

    // What was written reads back to the same card, and writes the same again.
    CardMessageContent second;
    QVERIFY2(second.fromJson(firstText), qPrintable(firstText));
    // The first pass may add defaults; from then on nothing may change, in the members or in the
    // text.
    QCOMPARE(dumpOf(second), dumpOf(first));
    QCOMPARE(second.toJson(), firstText);
}

// Covers the reader that reports no result, so every check looks at the members. Reading leaves
// digest empty; only digestSubMessages() fills it.
void TestMessageBodies::forwardReading()
{
    ForwardMessageContent forward;
    forward.fromJson(body(QStringLiteral("forward-six.json")));
    QCOMPARE(forward.tt, QStringLiteral("Chat history"));
    QCOMPARE(forward.subMsgs.size(), 6);
    QCOMPARE(forward.subMsgs.at(2).ctr, QStringLiteral("u1"));
    QCOMPARE(forward.subMsgs.at(2).ctrNn, QStringLiteral("Ann"));
    QCOMPARE(forward.subMsgs.at(2).subtp, 4);
    QCOMPARE(forward.subMsgs.at(2).ct, 1002);
    QVERIFY(forward.subMsgs.at(2).digest.isEmpty());
    // Ids of pictures and of pictures in text, in order; empty ids and
    // bodies that are no JSON give none.
    QCOMPARE(forward.picFileIds,
             QStringList({ QStringLiteral("pf1"), QStringLiteral("pf2"), QStringLiteral("pf3") }));

    // Without picture ids, and with a title that is no text, both stay.
    ForwardMessageContent kept;
    // Old values set beforehand tell "kept" from "reset": the message is still added, while the
    // title and the ids stay as they were.
    kept.tt = QStringLiteral("old");
    kept.picFileIds << QStringLiteral("old id");
    kept.fromJson(body(QStringLiteral("forward-no-pictures.json")));
    QCOMPARE(kept.tt, QStringLiteral("old"));
    QCOMPARE(kept.subMsgs.size(), 1);
    QCOMPARE(kept.picFileIds, QStringList { QStringLiteral("old id") });

    // A body it cannot read changes nothing.
    for (const char *file : { "forward-sub-not-object.json", "not-json.txt", "empty.txt" }) {
        // A fresh copy for each file, so that a change made by one body cannot hide or cause a
        // difference in the next.
        ForwardMessageContent same = kept;
        same.fromJson(body(QString::fromLatin1(file)));
        QCOMPARE(dumpOf(same), dumpOf(kept));
    }
}

// The digest is the short text shown for a message in a merged forward; bd is the message's own
// body, read according to subtp.
void TestMessageBodies::forwardDigest_data()
{
    QTest::addColumn<int>("subtp");
    QTest::addColumn<QString>("bd");
    QTest::addColumn<QString>("digest");

    // Kind 1 is taken word for word, outer spaces included; the text with pictures further down
    // loses them.
    QTest::newRow("text") << 1 << "  hi  "
                          << "  hi  ";
    QTest::newRow("formatted text") << 2 << R"({"t":"bold"})"
                                    << "bold";
    // A formatted text that cannot be parsed gives an empty digest, not its raw body. For a
    // picture the general label is used instead, as the kind alone is enough for that.
    QTest::newRow("formatted text, no JSON") << 2 << "bold"
                                             << "";
    QTest::newRow("picture") << 3 << R"({"tp":1})"
                             << "[图片]";
    // Picture type 2 is an animated emoticon and gets its own label.
    QTest::newRow("animated emoticon") << 3 << R"({"tp":2})"
                                       << "[动画表情]";
    QTest::newRow("picture, no JSON") << 3 << "not json"
                                      << "[图片]";
    // The marks are replaced from left to right by the label of the picture in the same position,
    // and the outer spaces are removed.
    QTest::newRow("text with two pictures")
        << 4 << R"({"t":"  a{@img}b{@img}c  ","img":[{"tp":2},{"tp":1}]})"
        << "a[动画表情]b[图片]c";
    // Pictures without a mark are left out, and in the next row a mark without a picture stays as
    // it is. The two counts need not agree.
    QTest::newRow("more pictures than places")
        << 4 << R"({"t":"a{@img}","img":[{"tp":1},{"tp":2}]})"
        << "a[图片]";
    QTest::newRow("more places than pictures") << 4 << R"({"t":"{@img}{@img}","img":[{"tp":2}]})"
                                               << "[动画表情]{@img}";
    QTest::newRow("text with pictures, no JSON") << 4 << "not json"
                                                 << "";
    // Kinds without a rule of their own show their raw body.
    QTest::newRow("other kind") << 12 << R"({"la":1})"
                                << R"({"la":1})";
}

void TestMessageBodies::forwardDigest()
{
    QFETCH(int, subtp);
    QFETCH(QString, bd);
    QFETCH(QString, digest);

    ForwardMessageContent forward;
    forward.subMsgs << ForwardSubMessage();
    forward.subMsgs.last().subtp = subtp;
    forward.subMsgs.last().bd = bd;
    // Returns copies with the digest filled in. The body stays in them unchanged, and the
    // forward's own messages get no digest.
    const QList<ForwardSubMessage> digests = forward.digestSubMessages();
    QCOMPARE(digests.size(), 1);
    QCOMPARE(digests.first().digest, digest);
    QCOMPARE(digests.first().bd, bd);
    // The forward itself is not changed.
    QVERIFY(forward.subMsgs.first().digest.isNull());
}

// Only the first four of the six messages are taken, in order; an empty forward gives an empty
// list.
void TestMessageBodies::forwardDigestTakesFour()
{
    ForwardMessageContent forward;
    forward.fromJson(body(QStringLiteral("forward-six.json")));
    const QList<ForwardSubMessage> digests = forward.digestSubMessages();
    QCOMPARE(digests.size(), 4);
    const QStringList texts = { digests.at(0).digest, digests.at(1).digest, digests.at(2).digest,
                                digests.at(3).digest };
    // One digest each of kinds read from a real body: a plain text, an emoticon, a text with a
    // picture (subtp 4 at index 2) and a formatted text.
    QCOMPARE(texts,
             QStringList({ QStringLiteral("hi"), QStringLiteral("[动画表情]"),
                           QStringLiteral("x[图片]"), QStringLiteral("bold words") }));
    QCOMPARE(ForwardMessageContent().digestSubMessages().size(), 0);
}

void TestMessageBodies::mapUrlTemplate_data()
{
    QTest::addColumn<int>("mapType");
    QTest::addColumn<QString>("expected");

    // The two services take the coordinates in opposite order: @X@ then @Y@ here, @Y@ then @X@ for
    // the second. Swapping them would give a valid address for the wrong place.
    QTest::newRow("first service") << 0
                                   << "web://urllink//http://" + getMapServiceHost()
            + "/marker?location=@X@,@Y@&title=@TITLE@&content=@CONTENT@&output=html";
    QTest::newRow("second service") << 1
                                    << "web://urllink//https://" + getMapServiceSecondHost()
            + "/marker?position=@Y@,@X@&name=@TITLE@&src=mypage&coordinate=gaode&callnative=0";
    // An unknown number gives an empty text, so callers have to check for that before filling in
    // the template.
    QTest::newRow("no such service") << 2 << QString();
    QTest::newRow("negative") << -1 << QString();
}

void TestMessageBodies::mapUrlTemplate()
{
    QFETCH(int, mapType);
    QFETCH(QString, expected);

    // The leading :: is needed because this slot has the same name as the function. The member
    // version must give the same text for its own mapType.
    QCOMPARE(::mapUrlTemplate(mapType), expected);
    LocationMessageContent location;
    location.mapType = mapType;
    QCOMPARE(location.mapUrlTemplate(), expected);
    // There is no address to take apart for an unknown service, so the checks below apply only to
    // the two known ones.
    if (expected.isEmpty())
        return;
    // The hosts come from the deployment's host profile: plain host names,
    // and two different ones.
    QVERIFY(!getMapServiceHost().isEmpty());
    QVERIFY(getMapServiceHost() != getMapServiceSecondHost());
    const QUrl filled(expected.mid(QStringLiteral("web://urllink//").size())
                          .replace(QStringLiteral("@X@"), QStringLiteral("31.250000"))
                          .replace(QStringLiteral("@Y@"), QStringLiteral("121.500000"))
                          .replace(QStringLiteral("@TITLE@"), QStringLiteral("t"))
                          .replace(QStringLiteral("@CONTENT@"), QStringLiteral("c")));
    QVERIFY(filled.isValid());
    QCOMPARE(filled.host(), mapType == 0 ? getMapServiceHost() : getMapServiceSecondHost());
    QCOMPARE(filled.path(), QStringLiteral("/marker"));
}

// No widgets are used, so a core application is enough and no display is needed.
TOVANE_TEST_MAIN(TestMessageBodies, QCoreApplication)
#include "tst_message_bodies.moc"
