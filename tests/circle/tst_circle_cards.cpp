// The five attachment cards of a colleague-circle status: what their readers
// make of a card text, the exact text their writers give, and texts meant to
// hurt.
#include "records/feed/dynamiclinkcard.h"
#include "records/feed/dynamicservicecard.h"
#include "records/feed/dynamictopiccard.h"
#include "records/feed/dynamicvideoinfo.h"
#include "records/feed/dynamicvotecard.h"
#include "testmain.h"

#include <QTest>

namespace {

// A card as the list of its members in declaration order, so that one table
// serves all five kinds.
QVariantList membersOf(const DynamicTopicCard &c)
{
    // This order is the contract of the whole table: assign takes the same positions back, and the
    // k lists below are written in it. A member moved here must move in all three places.
    return { c.topicId, c.name, c.desc, c.photoId, c.partakeNum };
}
QVariantList membersOf(const DynamicServiceCard &c)
{
    return { c.iServiceCode, c.title, c.content, c.img, c.hlink, c.plink, c.mlink };
}
QVariantList membersOf(const DynamicVideoInfo &c)
{
    // sz, du, ro and psz go into the list as ints, the other four as texts, so an expected list
    // has to hold plain ints at positions 2, 3, 4 and 7.
    return { c.id, c.n, c.sz, c.du, c.ro, c.pid, c.pn, c.psz };
}
QVariantList membersOf(const DynamicVoteCard &c)
{
    // The last entry is a bool and not a text, so rows write true or false there without quotes.
    return { c.vid, c.t, c.n, c.uid, c.sm };
}
QVariantList membersOf(const DynamicLinkCard &c)
{
    return { c.t, c.img, c.hlk };
}

// The inverse of membersOf: v[0] to v[4] go into the members by position, so membersOf gives an
// equal list back. The list must have at least five entries, as operator[] does not grow it.
void assign(DynamicTopicCard *c, const QVariantList &v)
{
    *c = { v[0].toString(), v[1].toString(), v[2].toString(), v[3].toString(), v[4].toString() };
}
void assign(DynamicServiceCard *c, const QVariantList &v)
{
    *c = { v[0].toString(), v[1].toString(), v[2].toString(), v[3].toString(),
           v[4].toString(), v[5].toString(), v[6].toString() };
}
// toInt gives 0 for a value that is no number, so a text put by mistake at position 2, 3, 4 or 7
// of a row would show up as 0.
void assign(DynamicVideoInfo *c, const QVariantList &v)
{
    *c = { v[0].toString(), v[1].toString(), v[2].toInt(), v[3].toInt(),
           v[4].toInt(),    v[5].toString(), v[6].toString(), v[7].toInt() };
}
void assign(DynamicVoteCard *c, const QVariantList &v)
{
    *c = { v[0].toString(), v[1].toString(), v[2].toString(), v[3].toString(), v[4].toBool() };
}
void assign(DynamicLinkCard *c, const QVariantList &v)
{
    *c = { v[0].toString(), v[1].toString(), v[2].toString() };
}

// Fills the card before the read, so that a row can tell a member the reader cleared from one it
// left alone. With a fresh card both would look the same.
template<typename Card>
QVariantList readInto(const QString &text, const QVariantList &before)
{
    Card card;
    assign(&card, before);
    // The outcome is judged by the members alone: a refused text shows as a card equal to
    // `before`.
    card.fromJson(text);
    return membersOf(card);
}

// Goes through assign as the reading side does, so writer rows and reader rows can share the same
// member lists.
template<typename Card>
QString written(const QVariantList &members)
{
    Card card;
    assign(&card, members);
    return Card::toJson(card);
}

// The card kinds by the status type that selects them.
QVariantList readCard(const QString &kind, const QString &text, const QVariantList &before)
{
    // The kind picks the template instance at run time, as a QTest row can carry a text but no
    // type. Any kind other than the four compared here ends at the link card, so a row has to
    // spell its kind exactly.
    if (kind == QLatin1String("topic"))
        return readInto<DynamicTopicCard>(text, before);
    if (kind == QLatin1String("service"))
        return readInto<DynamicServiceCard>(text, before);
    if (kind == QLatin1String("video"))
        return readInto<DynamicVideoInfo>(text, before);
    if (kind == QLatin1String("vote"))
        return readInto<DynamicVoteCard>(text, before);
    return readInto<DynamicLinkCard>(text, before);
}

QString writeCard(const QString &kind, const QVariantList &members)
{
    // Keeps the same names and the same fallback to the link card as readCard. roundTrip passes
    // one kind to both, so the two chains must agree.
    if (kind == QLatin1String("topic"))
        return written<DynamicTopicCard>(members);
    if (kind == QLatin1String("service"))
        return written<DynamicServiceCard>(members);
    if (kind == QLatin1String("video"))
        return written<DynamicVideoInfo>(members);
    if (kind == QLatin1String("vote"))
        return written<DynamicVoteCard>(members);
    return written<DynamicLinkCard>(members);
}

// The members of a card nobody has filled. partakeNum is an empty text here, although the writer
// puts "0" for it.
const QVariantList kFreshTopic { "", "", "", "", "" };
const QVariantList kFreshService { "", "", "", "", "", "", "" };
// Numbers start at 0, which is also what the reader gives a number member whose key is missing.
const QVariantList kFreshVideo { "", "", 0, 0, 0, "", "", 0 };
const QVariantList kFreshVote { "", "", "", "", false };
const QVariantList kFreshLink { "", "", "" };

// The values within each of these five lists differ from one another, so two members swapped by a
// reader or a writer make the comparison fail.
const QVariantList kTopic { "t1", "Topic", "About", "p1", "12" };
const QVariantList kService { "S01", "Title", "Body", "i.png", "h", "p", "m" };
const QVariantList kVideo { "v1", "clip.mp4", 2048, 30, 90, "pv", "pv.jpg", 512 };
// sm is true because that is the value a fresh card does not have; the rows on keeping and
// clearing the flag start from it.
const QVariantList kVote { "vid1", "Lunch?", "Ann", "u1", true };
const QVariantList kLink { "Page", "img1", "https://example.test/a" };

// Decodes the literal as UTF-8 whatever the locale, so the compiler has to leave the Chinese
// literals as UTF-8 bytes.
QString utf8Text(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

// QTest runs each slot once per row of the table that the slot of the same name with _data builds.
// The class is declared in a .cpp file, which is why the moc output is included at the end.
class TestCircleCards : public QObject
{
    Q_OBJECT

private slots:
    void reader_data();
    void reader();
    void writer_data();
    void writer();
    void roundTrip_data();
    void roundTrip();
    void hostile_data();
    void hostile();
};

void TestCircleCards::reader_data()
{
    // Names and types of the columns must match the QFETCH lines in reader, and each row streams
    // its values in this order.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantList>("before");
    QTest::addColumn<QVariantList>("after");

    // Starts from a fresh card, so every expected value can only have come from the text.
    QTest::newRow("topic, full")
        << "topic"
        << R"({"topicId":"t1","name":"Topic","desc":"About","photoId":"p1","partakeNum":"12"})"
        << kFreshTopic << kTopic;
    // A missing key counts as an empty value: an object with no keys wipes a filled card instead
    // of leaving it.
    QTest::newRow("topic, {} clears") << "topic" << "{}" << kTopic << kFreshTopic;
    // The count is kept as a text, so the JSON number 7 arrives as "7", just as the quoted form in
    // the next row does.
    QTest::newRow("topic, partakeNum 7") << "topic" << R"({"partakeNum":7})" << kFreshTopic
                                         << QVariantList { "", "", "", "", "7" };
    QTest::newRow("topic, partakeNum \"7\"") << "topic" << R"({"partakeNum":"7"})" << kTopic
                                             << QVariantList { "", "", "", "", "7" };
    // Scalars of another type are turned into texts: 12 gives "12", true gives "true", 2.5 gives
    // "2.5". null gives an empty text, which shows because desc was "About" before.
    QTest::newRow("topic, numbers, flags and null as texts")
        << "topic" << R"({"topicId":12,"name":true,"desc":null,"photoId":2.5,"partakeNum":-3})"
        << kTopic << QVariantList { "12", "true", "", "2.5", "-3" };
    QTest::newRow("service, full")
        << "service"
        << R"({"iServiceCode":"S01","title":"Title","content":"Body","img":"i.png",
              "hlink":"h","plink":"p","mlink":"m"})"
        << kFreshService << kService;
    QTest::newRow("service, {} clears") << "service" << "{}" << kService << kFreshService;
    QTest::newRow("video, full")
        << "video"
        << R"({"id":"v1","n":"clip.mp4","sz":2048,"du":30,"ro":90,"pid":"pv","pn":"pv.jpg",
              "psz":512})"
        << kFreshVideo << kVideo;
    QTest::newRow("video, {} clears") << "video" << "{}" << kVideo << kFreshVideo;
    // Fractions are cut towards zero: 2.9 gives 2 and -2.9 gives -2, where rounding would give 3
    // and -3. Flags count as 1 and 0.
    QTest::newRow("video, sz 2.9, du true, ro -2.9")
        << "video" << R"({"sz":2.9,"du":true,"ro":-2.9,"psz":false})" << kFreshVideo
        << QVariantList { "", "", 2, 1, -2, "", "", 0 };
    // Both ends of the int range are still accepted; hostile_data has the value one below. The
    // cast is needed because 2147483648 does not fit an int, so the negated literal would enter
    // the list as a wider type.
    QTest::newRow("video, numbers kept unscaled")
        << "video" << R"({"sz":2147483647,"du":-2147483648,"ro":-90,"psz":0})" << kVideo
        << QVariantList { "", "", 2147483647, int(-2147483648LL), -90, "", "", 0 };
    QTest::newRow("vote, full") << "vote"
                                << R"({"vid":"vid1","t":"Lunch?","n":"Ann","uid":"u1","sm":true})"
                                << kFreshVote << kVote;
    // The flag is the exception to the clearing rule: without the key sm stays true while the four
    // texts are emptied.
    QTest::newRow("vote, {} keeps sm") << "vote" << "{}" << kVote
                                       << QVariantList { "", "", "", "", true };
    // A real JSON false is what it takes to reset the flag.
    QTest::newRow("vote, sm false clears a set flag")
        << "vote" << R"({"sm":false})" << kVote << QVariantList { "", "", "", "", false };
    // No conversion to a flag takes place: 1 leaves sm false, although the video reader does turn
    // true into 1.
    QTest::newRow("vote, sm 1 is no flag") << "vote" << R"({"sm":1})" << kFreshVote << kFreshVote;
    QTest::newRow("vote, sm \"true\" is no flag")
        << "vote" << R"({"sm":"true"})" << kFreshVote << kFreshVote;
    // vid becomes "v2" and the other texts are emptied, so the text was accepted; sm alone is
    // passed over.
    QTest::newRow("vote, sm null keeps a set flag")
        << "vote" << R"({"vid":"v2","sm":null})" << kVote << QVariantList { "v2", "", "", "", true };
    // An object in place of the flag does not refuse the card, since t is still taken. An object
    // in place of a text member does, as hostile_data shows.
    QTest::newRow("vote, sm an object keeps the flag")
        << "vote" << R"({"t":"x","sm":{}})" << kVote << QVariantList { "", "x", "", "", true };
    QTest::newRow("link, full") << "link" << R"({"t":"Page","img":"img1",
                                                "hlk":"https://example.test/a"})"
                                << kFreshLink << kLink;
    QTest::newRow("link, {} clears") << "link" << "{}" << kLink << kFreshLink;
    // The text is not JSON, and the reader does not take it for the hlk member either.
    QTest::newRow("link, a bare address leaves a fresh card empty")
        << "link" << "https://example.test/a" << kFreshLink << kFreshLink;
    // A text that cannot be parsed clears nothing, unlike {}. The fresh card of the row before
    // could not show that difference.
    QTest::newRow("link, a bare address leaves a card as it was")
        << "link" << "https://example.test/a" << kLink << kLink;
    // An empty text counts as unreadable and not as an empty object, so nothing is cleared.
    QTest::newRow("link, empty text") << "link" << "" << kLink << kLink;
    // The closing brace is missing. t equals the one already in the card, so the proof lies in img
    // and hlk, which an accepted text would have emptied.
    QTest::newRow("link, cut short") << "link" << R"({"t":"Page")" << kLink << kLink;
    // Unknown keys may hold nested values without harm to the known ones. img is missing from the
    // text and therefore cleared.
    QTest::newRow("link, extra keys ignored")
        << "link" << R"({"t":"T","extra":{"deep":[1,2]},"hlk":"h","x":1})" << kLink
        << QVariantList { "T", "", "h" };
    // Strict JSON has no comments; this reader takes both styles, before the root as well as
    // inside the object.
    QTest::newRow("link, comments allowed")
        << "link" << "// a shared page\n{ /* its title */ \"t\": \"T\", \"img\": \"i\" }\n"
        << kFreshLink << QVariantList { "T", "i", "" };
    QTest::newRow("link, Chinese and escapes")
        << "link" << utf8Text(R"({"t":"同事圈","img":"\u00e9\n","hlk":"a\"b"})") << kFreshLink
        << QVariantList { utf8Text("同事圈"), utf8Text("é\n"), "a\"b" };
}

void TestCircleCards::reader()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QVariantList, before);
    QFETCH(QVariantList, after);
    // Compares the whole list, so a change to a member the row was not about fails it too.
    QCOMPARE(readCard(kind, text, before), after);
}

void TestCircleCards::writer_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariantList>("card");
    QTest::addColumn<QString>("text");

    // Sets the layout for all rows: keys sorted by name and not in declaration order, three spaces
    // of indent, a blank on both sides of the colon, and a line feed after the last brace.
    QTest::newRow("topic") << "topic" << kTopic
                           << "{\n"
                              "   \"desc\" : \"About\",\n"
                              "   \"name\" : \"Topic\",\n"
                              "   \"partakeNum\" : \"12\",\n"
                              "   \"photoId\" : \"p1\",\n"
                              "   \"topicId\" : \"t1\"\n"
                              "}\n";
    // The empty count is written as "0". A fresh topic therefore does not come back unchanged from
    // a write and a read, which is why roundTrip_data uses "0".
    QTest::newRow("topic, fresh: partakeNum \"0\"") << "topic" << kFreshTopic
                                                    << "{\n"
                                                       "   \"desc\" : \"\",\n"
                                                       "   \"name\" : \"\",\n"
                                                       "   \"partakeNum\" : \"0\",\n"
                                                       "   \"photoId\" : \"\",\n"
                                                       "   \"topicId\" : \"\"\n"
                                                       "}\n";
    // Sorting goes by character code: iServiceCode stands before img because a capital S sorts
    // before a small m.
    QTest::newRow("service") << "service" << kService
                             << "{\n"
                                "   \"content\" : \"Body\",\n"
                                "   \"hlink\" : \"h\",\n"
                                "   \"iServiceCode\" : \"S01\",\n"
                                "   \"img\" : \"i.png\",\n"
                                "   \"mlink\" : \"m\",\n"
                                "   \"plink\" : \"p\",\n"
                                "   \"title\" : \"Title\"\n"
                                "}\n";
    // Empty members are written as empty texts; no key is left out.
    QTest::newRow("service, fresh") << "service" << kFreshService
                                    << "{\n"
                                       "   \"content\" : \"\",\n"
                                       "   \"hlink\" : \"\",\n"
                                       "   \"iServiceCode\" : \"\",\n"
                                       "   \"img\" : \"\",\n"
                                       "   \"mlink\" : \"\",\n"
                                       "   \"plink\" : \"\",\n"
                                       "   \"title\" : \"\"\n"
                                       "}\n";
    // Numbers are written without quotes. The reader depends on that, as it refuses a quoted sz.
    QTest::newRow("video") << "video" << kVideo
                           << "{\n"
                              "   \"du\" : 30,\n"
                              "   \"id\" : \"v1\",\n"
                              "   \"n\" : \"clip.mp4\",\n"
                              "   \"pid\" : \"pv\",\n"
                              "   \"pn\" : \"pv.jpg\",\n"
                              "   \"psz\" : 512,\n"
                              "   \"ro\" : 90,\n"
                              "   \"sz\" : 2048\n"
                              "}\n";
    QTest::newRow("video, fresh: numbers 0") << "video" << kFreshVideo
                                             << "{\n"
                                                "   \"du\" : 0,\n"
                                                "   \"id\" : \"\",\n"
                                                "   \"n\" : \"\",\n"
                                                "   \"pid\" : \"\",\n"
                                                "   \"pn\" : \"\",\n"
                                                "   \"psz\" : 0,\n"
                                                "   \"ro\" : 0,\n"
                                                "   \"sz\" : 0\n"
                                                "}\n";
    QTest::newRow("vote") << "vote" << kVote
                          << "{\n"
                             "   \"n\" : \"Ann\",\n"
                             "   \"sm\" : true,\n"
                             "   \"t\" : \"Lunch?\",\n"
                             "   \"uid\" : \"u1\",\n"
                             "   \"vid\" : \"vid1\"\n"
                             "}\n";
    // A false flag is written out and not dropped. The reader keeps the old sm when the key is
    // missing, so a dropped false could not reset a set flag.
    QTest::newRow("vote, fresh") << "vote" << kFreshVote
                                 << "{\n"
                                    "   \"n\" : \"\",\n"
                                    "   \"sm\" : false,\n"
                                    "   \"t\" : \"\",\n"
                                    "   \"uid\" : \"\",\n"
                                    "   \"vid\" : \"\"\n"
                                    "}\n";
    // The styled writer escapes what is not ASCII; a reader reads it back.
    QTest::newRow("link, Chinese") << "link" << QVariantList { utf8Text("同事"), "", "" }
                                   << "{\n"
                                      "   \"hlk\" : \"\",\n"
                                      "   \"img\" : \"\",\n"
                                      "   \"t\" : \"\\u540c\\u4e8b\"\n"
                                      "}\n";
    // The x and y are parted by a real line feed in the card, which has to appear as a backslash
    // and an n in the text, and inner quotes get a backslash.
    QTest::newRow("link, quotes and a line feed")
        << "link" << QVariantList { "a \"b\"", "", "x\ny" }
        << "{\n"
           "   \"hlk\" : \"x\\ny\",\n"
           "   \"img\" : \"\",\n"
           "   \"t\" : \"a \\\"b\\\"\"\n"
           "}\n";
}

void TestCircleCards::writer()
{
    QFETCH(QString, kind);
    QFETCH(QVariantList, card);
    QFETCH(QString, text);
    // An exact comparison: a change of indent, key order or final line feed in the writer fails
    // here even if the JSON means the same.
    QCOMPARE(writeCard(kind, card), text);
}

void TestCircleCards::roundTrip_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariantList>("card");

    const QString chinese = utf8Text("同事圈 é ✓");
    QTest::newRow("topic") << "topic" << kTopic;
    QTest::newRow("topic, Chinese") << "topic" << QVariantList { chinese, chinese, "", "", "0" };
    QTest::newRow("service") << "service" << kService;
    QTest::newRow("video") << "video" << kVideo;
    // Largest and smallest int pass through text and back without loss, next to a negative and a
    // small positive number.
    QTest::newRow("video, extremes")
        << "video" << QVariantList { "", chinese, 2147483647, int(-2147483648LL), -1, "", "", 1 };
    QTest::newRow("vote") << "vote" << kVote;
    QTest::newRow("vote, sm false") << "vote" << QVariantList { "v", chinese, "n", "u", false };
    QTest::newRow("link") << "link" << kLink;
    // Marks with a meaning in addresses, in JSON and in markup. The middle text is a backslash, a
    // slash and a quote once the compiler has read it.
    QTest::newRow("link, marks") << "link" << QVariantList { "a&b=c+d%", "\\/\"", "<script>" };
}

// What a writer wrote, its reader reads back as the same card, whatever the
// card held before.
void TestCircleCards::roundTrip()
{
    QFETCH(QString, kind);
    QFETCH(QVariantList, card);
    // Reading {} empties the texts and zeroes the numbers, so these must come out of the written
    // text to match `card` again. A vote keeps its sm in this step.
    const QVariantList other = readCard(kind, QStringLiteral("{}"), card);
    QCOMPARE(readCard(kind, writeCard(kind, card), other), card);
}

void TestCircleCards::hostile_data()
{
    // The same columns as in reader_data; most rows here expect `after` to equal `before`.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantList>("before");
    QTest::addColumn<QVariantList>("after");

    // A text that is no card of the kind leaves the card as it was.
    QTest::newRow("root an array") << "link" << R"([{"t":"x"}])" << kLink << kLink;
    QTest::newRow("root a number") << "video" << "42" << kVideo << kVideo;
    // The root is a string that itself holds JSON. It is not unpacked a second time, so topicId
    // does not become "x".
    QTest::newRow("root a string") << "topic" << R"("{\"topicId\":\"x\"}")" << kTopic << kTopic;
    // null as the root is refused, whereas null for a single text member just empties it.
    QTest::newRow("root null") << "vote" << "null" << kVote << kVote;
    // A card is taken whole or not at all: img is a proper text here and still stays "img1",
    // because t cannot be read.
    QTest::newRow("a member an object") << "link" << R"({"t":{"a":1},"img":"i"})" << kLink
                                        << kLink;
    QTest::newRow("a member an array") << "topic" << R"({"topicId":"t","partakeNum":[7]})"
                                       << kTopic << kTopic;
    // A number member refuses an object, and with it the whole card: id does not become "x".
    QTest::newRow("a number member an object")
        << "video" << R"({"id":"x","du":{}})" << kVideo << kVideo;
    // 2^40 is far above 2147483647. Its low 32 bits are all zero, so a plain cut to an int would
    // give 0; the card must be left as it was instead.
    QTest::newRow("sz 2^40") << "video" << R"({"sz":1099511627776})" << kVideo << kVideo;
    QTest::newRow("sz -2^31-1") << "video" << R"({"sz":-2147483649})" << kVideo << kVideo;
    QTest::newRow("sz 1e300") << "video" << R"({"sz":1e300})" << kVideo << kVideo;
    // Conversion works one way: numbers become texts, but a quoted 12 does not become a number, so
    // sz stays 0.
    QTest::newRow("sz as text") << "video" << R"({"sz":"12"})" << kFreshVideo << kFreshVideo;
    // Anything but blanks or comments after the root spoils the text; the first object is not
    // taken on its own.
    QTest::newRow("two roots") << "link" << R"({"t":"a"}{"t":"b"})" << kLink << kLink;
    QTest::newRow("a lone surrogate escape") << "link" << R"({"t":"\udc00"})" << kLink << kLink;

    QString deep;
    // 5000 opened arrays and then as many closed ones keep the text well-formed, so the row asks
    // that the reader copes with the depth and returns with the card untouched.
    for (int i = 0; i < 5000; ++i)
        deep += QLatin1Char('[');
    for (int i = 0; i < 5000; ++i)
        deep += QLatin1Char(']');
    QTest::newRow("nesting past the reader's limit")
        << "link" << R"({"t":"x","img":)" + deep + "}" << kLink << kLink;

    // Texts are kept as sent: a card names no file, runs no statement.
    const QString megabyte(1 << 20, QLatin1Char('a'));
    QTest::newRow("a 1 MB string") << "link" << R"({"t":")" + megabyte + R"("})" << kFreshLink
                                   << QVariantList { megabyte, "", "" };
    // The doubled backslashes are JSON escapes in the raw literal, so content arrives as a, one
    // backslash, b and mlink as a single backslash. Nothing else in these texts is changed.
    QTest::newRow("paths, quotes and markup")
        << "service"
        << R"({"iServiceCode":"..","title":"../../etc/passwd","content":"a\\b",
              "img":"' OR 1=1 --","hlink":"<script>alert(1)</script>","plink":"/","mlink":"\\"})"
        << kFreshService
        << QVariantList { "..", "../../etc/passwd", "a\\b", "' OR 1=1 --",
                          "<script>alert(1)</script>", "/", "\\" };
    // The reader cuts a text at the first NUL: "ab" remains of t, and hlk, which begins with one,
    // ends up empty. The card itself is still accepted, as the cleared img shows.
    QTest::newRow("a NUL ends the text") << "link" << R"({"t":"ab\u0000cd","hlk":"\u0000"})"
                                         << kLink << QVariantList { "ab", "", "" };
}

void TestCircleCards::hostile()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QVariantList, before);
    QFETCH(QVariantList, after);
    // A separate slot from reader with the same check, so that refused texts are reported apart
    // from the ordinary ones.
    QCOMPARE(readCard(kind, text, before), after);
}

// The cards are plain data and need no windows, hence the core application class.
TOVANE_TEST_MAIN(TestCircleCards, QCoreApplication)
#include "tst_circle_cards.moc"
