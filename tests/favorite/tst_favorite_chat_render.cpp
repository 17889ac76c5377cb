// A favourite's text and picture messages (types 1 to 4) rendered for the
// favourites views and for forwarding: the font styles, paragraphs, links and
// mentions of the text, the img tags, where each kind of picture lives and
// which ones are still to fetch, the summary the chat plug-in digests over the
// bus, and bodies and ids meant to hurt.
#include "bodies/picmessagecontent.h"
#include "chat/favoritechatdatamgr.h"
#include "core/commonfun.h"
#include "favoritechattestkit.h"
#include "testenvironment.h"
#include "testmain.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace FavoriteChatTestKit;

namespace {

FavoriteChatDataMgr *renderer()
{
    return FavoriteChatDataMgr::instance();
}

// Builds the paragraph expected for one line of text. The text goes in as it stands, so callers
// pass it already escaped. An empty style drops the whole attribute rather than leaving style="",
// and the closing newline belongs to the fragment, so several lines are expected as paragraphs
// simply added together.
QString paragraph(const QString &text, const QString &style = QString())
{
    return (style.isEmpty() ? QStringLiteral("<p><span>")
                            : QStringLiteral("<p><span style=\"%1\">").arg(style))
        + text + QStringLiteral("</span></p>\n");
}

// Makes the JSON of one picture with fixed size and dimensions. An empty pkid leaves the member
// out altogether, so the parser meets a picture without a pack, not one whose pack id is empty.
QJsonObject pictureJson(const QString &id, const QString &fid, int tp = 0,
                        const QString &pkid = QString())
{
    QJsonObject p { { "id", id }, { "fid", fid }, { "sz", 1234 },
                    { "w", 64 },  { "h", 48 },    { "tp", tp } };
    if (!pkid.isEmpty())
        p.insert("pkid", pkid);
    return p;
}

// Compact output has no line breaks or padding of its own, so a body holds nothing but what the
// test put into it.
QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Font members such as "fs" and "fw" lie at the top level beside "t" and "img". Those two are
// inserted last, so they would replace members of the same name in the font object.
QString mixedBody(const QString &text, const QJsonArray &pictures, const QJsonObject &font = {})
{
    QJsonObject body = font;
    body.insert("t", text);
    body.insert("img", pictures);
    return json(body);
}

// Parses the same JSON that goes into the message body, so the expected emoticon tag takes its
// size from the record the renderer would build, not from a second set of numbers.
PicMessageContent pictureRecord(const QJsonObject &p)
{
    PicMessageContent record;
    record.fromJson(json(p));
    return record;
}

// The tags of a fragment with their attribute names. Attribute values are
// escaped, so a quote inside a value would show as a stray attribute or as
// text left in the tag.
struct Tag
{
    QString name;
    // Kept in order and with repeats, because checkTags counts them to find an attribute written
    // twice.
    QStringList attributes;
    QString rest; // what is neither the name nor an attribute
};

// Splits a fragment by pattern rather than with an HTML parser, which would quietly repair the
// very damage the tests look for. Closing tags are skipped, so pairing is not checked here.
QList<Tag> tagsOf(const QString &html)
{
    // The inside of a tag may hold neither "<" nor ">". A raw ">" in a value therefore ends the
    // match early: <img src="a>b"> is read as img with src="a left over, and that remainder makes
    // checkTags fail.
    static const QRegularExpression tagPattern(QStringLiteral("<(/?)([a-zA-Z]+)([^<>]*)>"));
    // Takes both quote styles, since links use single quotes and pictures double ones, and allows
    // blanks around "=", since one picture form writes "onerror = ".
    static const QRegularExpression attributePattern(
        QStringLiteral("([\\w-]+)\\s*=\\s*(\"[^\"]*\"|'[^']*')"));
    QList<Tag> tags;
    auto it = tagPattern.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        if (!match.captured(1).isEmpty())
            continue; // a closing tag
        Tag tag;
        tag.name = match.captured(2);
        QString inside = match.captured(3);
        auto attributes = attributePattern.globalMatch(inside);
        while (attributes.hasNext())
            tag.attributes << attributes.next().captured(1);
        // With the well-formed attributes gone and the slash of a self-closing tag dropped, a
        // proper tag leaves nothing. For example, <br/> leaves "/" and then an empty string, while
        // <img src="x" y/> leaves "y".
        inside.remove(attributePattern);
        tag.rest = inside.remove(QLatin1Char('/')).trimmed();
        tags << tag;
    }
    return tags;
}

// Fails when a tag is not one the renderer writes, carries an attribute it
// never writes or twice, or holds anything else.
void checkTags(const QString &html)
{
    // The lists cover the four picture forms together, so this check alone does not tell whether
    // "nodown" or "subdir" stands in the right form. The exact comparisons in the tests do that.
    static const QMap<QString, QStringList> allowed {
        { "p", {} },
        { "span", { "style" } },
        { "br", {} },
        { "a", { "onfocus", "href", "style", "class" } },
        { "img",
          { "src", "name", "fileid", "subdir", "sequence", "nodown", "onload", "onerror", "width",
            "height", "size" } },
    };
    for (const Tag &tag : tagsOf(html)) {
        // QVERIFY2 and QCOMPARE return from this helper, not from the test that called it. Callers
        // therefore ask QTest::currentTestFailed() afterwards and return themselves, or the row
        // would run on after a failure.
        QVERIFY2(allowed.contains(tag.name), qPrintable("tag " + tag.name));
        QVERIFY2(tag.rest.isEmpty(), qPrintable(tag.name + " holds " + tag.rest));
        for (const QString &attribute : tag.attributes) {
            QVERIFY2(allowed.value(tag.name).contains(attribute),
                     qPrintable(tag.name + " gains " + attribute));
            // The list of names would accept a repeated attribute, so repeats are counted apart: a
            // value that broke out and added a second onerror is caught here.
            QCOMPARE(tag.attributes.count(attribute), 1);
        }
    }
    // No "<" outside the tags.
    QString outside = html;
    // Removes complete tags, so a "<" that is left was opened and never closed, or came from text
    // that was not escaped.
    outside.remove(QRegularExpression(QStringLiteral("<[^<>]*>")));
    QVERIFY2(!outside.contains(QLatin1Char('<')), qPrintable(outside.left(200)));
}

// The user's folder of designed emoticons, with one subfolder for a pack below it. It has no slash
// at the end, and hostile() relies on that when it compares this path with
// QFileInfo::absolutePath().
QString designEmotionUserDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/designEmotion/") + kMe;
}

} // namespace

// Tests with a _data partner run once for a row, and init() runs before each of those runs, so
// rows do not see each other's files, font or theme. The class is declared in a .cpp file, which
// is why the moc output is included at the end.
class TestFavoriteChatRender : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void ownFontStyle_data();
    void ownFontStyle();
    void richTextStyle_data();
    void richTextStyle();
    void textLayout_data();
    void textLayout();
    void mentions_data();
    void mentions();
    void imgForms();
    void pictureKinds_data();
    void pictureKinds();
    void mixedPictures_data();
    void mixedPictures();
    void transmitCopies_data();
    void transmitCopies();
    void decoration_data();
    void decoration();
    void hostile_data();
    void hostile();

private:
    // Shared by all tests: made in initTestCase, put back to a known state by init and released in
    // cleanupTestCase, before the test object itself is destroyed.
    std::unique_ptr<ChatBed> m_bed;
};

void TestFavoriteChatRender::initTestCase()
{
    m_bed = std::make_unique<ChatBed>();
}

// Files left by an earlier row would turn a "missing" picture into a present one, so both folders
// are emptied first. The font and the theme are set again because some tests change them.
void TestFavoriteChatRender::init()
{
    QDir(m_bed->userDir()).removeRecursively();
    QDir(designEmotionUserDir()).removeRecursively();
    // With exactly this family, size and colour the own font style is empty, so tests that do not
    // set a font can expect paragraphs without a style attribute, whoever the sender is.
    m_bed->setChatFont(QStringLiteral("微软雅黑"), 14, QStringLiteral("#000000"));
    m_bed->useSkin(QStringLiteral("ThemeGreen"), QStringLiteral("#34BB9C"));
}

void TestFavoriteChatRender::cleanupTestCase()
{
    // Takes the bed down while the test run is still active instead of leaving it to the
    // destructor of the test object.
    m_bed.reset();
}

// A value equal to the default is left out of the style. The declarations after the family bring
// their own leading space, which is why a style holding the size alone starts with a blank, while
// one starting with the family does not.
void TestFavoriteChatRender::ownFontStyle_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("size");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("decorated"); // bold, italic and underlined
    QTest::addColumn<QString>("style");

    // 微软雅黑, 14 and #000000 are the defaults, so nothing is left to write.
    QTest::newRow("defaults give no style") << "微软雅黑" << 14.0 << "#000000" << false << "";
    // Zero is not a usable size and becomes 12. As 12 differs from the default 14, it is written
    // out.
    QTest::newRow("size 0 gives 12")
        << "微软雅黑" << 0.0 << "#000000" << false << " font-size:12px;";
    QTest::newRow("negative size gives 12")
        << "微软雅黑" << -3.0 << "#000000" << false << " font-size:12px;";
    // The fraction is cut, not rounded: 16.7 gives 16, where rounding would give 17.
    QTest::newRow("size truncated")
        << "微软雅黑" << 16.7 << "#000000" << false << " font-size:16px;";
    // The limit for a family name is 50 characters. This row and the next stand on either side of
    // it, with size and colour at their defaults so that the family alone decides the result.
    QTest::newRow("51-character family left out")
        << QString(51, QLatin1Char('F')) << 14.0 << "#000000" << false << "";
    QTest::newRow("50-character family kept")
        << QString(50, QLatin1Char('F')) << 14.0 << "#000000" << false
        << "font-family:'" + QString(50, QLatin1Char('F')) + "';";
    QTest::newRow("everything set")
        << "Arial" << 18.0 << "#ff0000" << true
        << "font-family:'Arial'; font-size:18px; color:#ff0000; font-weight:600; "
           "font-style:italic; text-decoration: underline;";
}

// The user's own plain texts take the user's chat font; another sender's
// never do.
void TestFavoriteChatRender::ownFontStyle()
{
    QFETCH(QString, family);
    QFETCH(double, size);
    QFETCH(QString, colour);
    QFETCH(bool, decorated);
    QFETCH(QString, style);
    // One flag drives bold, italic and underline together, so the rows show all three declarations
    // or none of them.
    m_bed->setChatFont(family, size, colour, decorated, decorated, decorated);
    QCOMPARE(renderer()->ownFontStyle(), style);

    // The same expectations hold for the favourites view and for forwarding, so both ways of
    // rendering are run with the same font.
    for (bool transmit : { false, true }) {
        const MessageData own = transmit ? transmitRendered(message(1, "hi", kMe))
                                         : chatRendered(message(1, "hi", kMe));
        QCOMPARE(own.body, paragraph("hi", style));
        QCOMPARE(own.altHtml, own.body);
        QCOMPARE(own.displayKind, 0);
        QCOMPARE(own.summary, QStringLiteral("hi"));
        // The font set above is still in force here, so the bare paragraph shows that the sender
        // decides, not a missing font.
        const MessageData other = transmit ? transmitRendered(message(1, "hi", "u2"))
                                           : chatRendered(message(1, "hi", "u2"));
        QCOMPARE(other.body, paragraph("hi"));
    }
}

// Rich text carries its font in the body as strings. A field that does not fit its kind is dropped
// by itself, and the remaining fields still count. Unlike the user's own font, the family also
// starts with a space here.
void TestFavoriteChatRender::richTextStyle_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("html");

    // Having the member is what makes the text bold, whatever it says: "0", "1" and "bold" all
    // give weight 600 in these rows, and a body without "fw" gets no weight.
    QTest::newRow("fw 0 is bold") << R"({"t":"hi","fw":"0"})"
                                  << paragraph("hi", " font-weight:600;");
    QTest::newRow("every font member")
        << R"({"t":"hi","ff":"SimSun","fs":"16","cl":"#123456","fw":"bold","st":"i","td":"u"})"
        << paragraph("hi",
                     " font-family:'SimSun'; font-size:16px; color:#123456; "
                     "font-weight:600; font-style:italic; text-decoration: underline;");
    // In the raw string \n is still a JSON escape. It becomes a line break on parsing, so the one
    // text gives two paragraphs.
    QTest::newRow("no font") << R"({"t":"a\nb"})" << paragraph("a") + paragraph("b");
    // A body that does not parse yields an empty text, which is shown as one empty paragraph. The
    // raw body is not shown in its place.
    QTest::newRow("not JSON") << "hello"
                              << "<p><br/></p>\n";
    // The quote inside the family makes the whole family unusable. It is not trimmed to the part
    // before the quote, and the weight after it survives.
    QTest::newRow("a family that would end the attribute")
        << R"json({"t":"x","ff":"A\" onmouseover=\"alert(1)","fw":"1"})json"
        << paragraph("x", " font-weight:600;");
    // Blanks around the family are trimmed, a colour name keeps its spelling, and the fraction of
    // the size stays: 10.5 is written as 10.5px, whereas the user's own font would cut it.
    QTest::newRow("fields of their kind")
        << R"({"t":"x","ff":" Noto Sans CJK-SC ","fs":"10.5","cl":"Red"})"
        << paragraph("x", " font-family:'Noto Sans CJK-SC'; font-size:10.5px; color:Red;");
    QTest::newRow("short colour, CJK family")
        << R"({"t":"x","ff":"微软雅黑","cl":"#a0F"})"
        << paragraph("x", " font-family:'微软雅黑'; color:#a0F;");
    // Quotes, semicolons and brackets could start a new declaration, so all three fields are
    // dropped and just the weight is left.
    QTest::newRow("declarations in every field are dropped")
        << R"json({"t":"x","ff":"x';background-image:url(http://a.test/f);font-family:'y",)json"
           R"json("fs":"12;background:url(http://a.test/s)","cl":"red;position:fixed","fw":"1"})json"
        << paragraph("x", " font-weight:600;");
    // After JSON decoding the family holds one backslash, which starts an escape in CSS. A size of
    // "0" is dropped here, while for the user's own font 0 turns into 12.
    QTest::newRow("values of another kind are dropped")
        << R"json({"t":"x","ff":"a\\62 c","fs":"0","cl":"rgb(1,2,3)"})json" << paragraph("x");
    // A size with a unit is refused as a whole, not read as 12, and a word that is not a known
    // colour is refused even though it is made of letters alone.
    QTest::newRow("unknown colour name, size with a unit")
        << R"({"t":"x","fs":"12px","cl":"expression"})" << paragraph("x");
}

// A rich text takes its own font, from the user and from anyone else.
void TestFavoriteChatRender::richTextStyle()
{
    QFETCH(QString, body);
    QFETCH(QString, html);
    for (const QString &sender : { kMe, QStringLiteral("u2") }) {
        const MessageData chat = chatRendered(message(2, body, sender));
        QCOMPARE(chat.body, html);
        QCOMPARE(chat.altHtml, html);
        // Works on the fragment for the view. The forwarded one needs no check of its own, since
        // it is compared with the same html below.
        checkTags(chat.body);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(transmitRendered(message(2, body, sender)).body, html);
    }
}

// The summary column is the plain form of the same text: it shows characters where the html has
// entities, and it joins lines with a space.
void TestFavoriteChatRender::textLayout_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("own");
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("summary");

    // An empty line keeps its own paragraph with a break inside, so the gap stays visible, but it
    // leaves no second space in the summary.
    QTest::newRow("three lines, the middle empty")
        << "a\n\nb" << false << paragraph("a") + "<p><br/></p>\n" + paragraph("b") << "a b";
    // Two spaces in a row become two &nbsp;, since HTML would fold them into one. The single space
    // before "c" stays a plain space, and the summary has plain spaces again.
    QTest::newRow("double spaces")
        << "a  b c" << false << paragraph("a&nbsp;&nbsp;b c") << "a  b c";
    QTest::newRow("markup stays text")
        << "<b> & \"q\"" << false << paragraph("&lt;b&gt; &amp; &quot;q&quot;") << "<b> & \"q\"";
    QTest::newRow("web link")
        << "see http://a.test/x?y=1 now" << false
        << paragraph("see <a onfocus='this.blur()' href='web://urllink//http://a.test/x?y=1' "
                     "style=\"\">http://a.test/x?y=1</a> now")
        << "see http://a.test/x?y=1 now";
    // An address without a scheme is linked too and is not given one. The style appears twice, on
    // the span and on the link.
    QTest::newRow("web link takes the style")
        << "www.a.test" << true
        << paragraph("<a onfocus='this.blur()' href='web://urllink//www.a.test' "
                     "style=\" font-size:16px;\">www.a.test</a>",
                     " font-size:16px;")
        << "www.a.test";
}

void TestFavoriteChatRender::textLayout()
{
    QFETCH(QString, body);
    QFETCH(bool, own);
    QFETCH(QString, html);
    QFETCH(QString, summary);
    // Size 16 gives the style " font-size:16px;" for own messages. The rows from another sender
    // run with the same font and expect no style.
    m_bed->setChatFont(QStringLiteral("微软雅黑"), 16, QStringLiteral("#000000"));
    const MessageData rendered = chatRendered(message(1, body, own ? kMe : QStringLiteral("u2")));
    QCOMPARE(rendered.body, html);
    QCOMPARE(rendered.altHtml, html);
    // What the chat plug-in made of the fragment, over the bus.
    QCOMPARE(rendered.summary, summary);
    QVERIFY(!rendered.mentionsMe);
    checkTags(rendered.body);
    if (QTest::currentTestFailed())
        return;
}

// Mentions are written as {{@id|name}} in the text. The rows cover which ids become links, which
// are highlighted, and which name is shown.
void TestFavoriteChatRender::mentions_data()
{
    QTest::addColumn<int>("chatType");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("mentionsMe");

    const QString green = "ThemeGreen";
    // %1 is the id, %2 the colour and %3 the name. The three are filled by one arg() call, so a
    // "%" inside a name could not be taken for a further placeholder. The space before </a> is
    // part of the output.
    const QString highlight = "<a href='metion://urllink//%1' class='MENTIONCLASS' "
                              "style='color:%2'>@%3 </a>";
    // Chat type 2 is not a group, so the markers stay in the text as typed, and even {{@all|A}}
    // does not count as mentioning the user.
    QTest::newRow("outside a group untouched")
        << 2 << "hi {{@u1|Me}} {{@all|A}}" << green << "hi {{@u1|Me}} {{@all|A}}" << false;
    // The name in the marker, "A", is not used: for "all" the translated text is shown.
    QTest::newRow("all") << 3 << "{{@all|A}} go" << green
                         << highlight.arg("all", "#F8A00D", chatText("allPeople")) + " go" << true;
    // The name in the marker, "Someone", gives way to the user's current name, and that name is
    // escaped because it contains angle brackets.
    QTest::newRow("the user's own id shows the own name")
        << 3 << "hey {{@u1|Someone}}" << green
        << "hey " + highlight.arg(kMe, "#F8A00D", "Me &lt;Myself&gt;") << true;
    // Without an id there is nothing to link to, so just "@" and the name remain, and no space is
    // added after the name.
    QTest::newRow("empty id") << 3 << "{{@|Bob}}!" << green << "@Bob!" << false;
    QTest::newRow("another user")
        << 3 << "{{@u2|Bob}}" << green
        << "<a href='metion://urllink//u2' style='color:#000000'>@Bob </a>" << false;
    QTest::newRow("two mentions")
        << 3 << "{{@u2|B}} and {{@all|A}}" << green
        << "<a href='metion://urllink//u2' style='color:#000000'>@B </a> and "
            + highlight.arg("all", "#F8A00D", chatText("allPeople"))
        << true;
    QTest::newRow("ThemeGrey highlights like ThemeGreen")
        << 3 << "{{@all|A}}"
        << "ThemeGrey" << highlight.arg("all", "#F8A00D", chatText("allPeople")) << true;
    QTest::newRow("another theme takes its colour")
        << 3 << "{{@all|A}}"
        << "ThemeBlue" << highlight.arg("all", "#1E90FF", chatText("allPeople")) << true;
    // The quotes in the id are escaped as &#39;, so the single-quoted href does not end early and
    // onclick stays part of its value.
    QTest::newRow("an id that would end the link")
        << 3 << "{{@x' onclick='y|Bob}}" << green
        << "<a href='metion://urllink//x&#39; onclick=&#39;y' style='color:#000000'>@Bob </a>"
        << false;
    QTest::newRow("a name with markup")
        << 3 << "{{@u2|<i>B</i>}}" << green
        << "<a href='metion://urllink//u2' style='color:#000000'>@&lt;i&gt;B&lt;/i&gt; </a>"
        << false;
}

void TestFavoriteChatRender::mentions()
{
    QFETCH(int, chatType);
    QFETCH(QString, text);
    QFETCH(QString, theme);
    QFETCH(QString, html);
    QFETCH(bool, mentionsMe);
    // The skin colour is #1E90FF for each theme. Rows that still expect #F8A00D thereby show that
    // ThemeGreen and ThemeGrey use a fixed colour, and ThemeBlue shows that the others follow the
    // skin.
    m_bed->useSkin(theme, QStringLiteral("#1E90FF"));
    MessageData plain = message(1, text);
    plain.chatType = chatType;
    const MessageData rendered = chatRendered(plain);
    QCOMPARE(rendered.body, paragraph(html));
    QCOMPARE(rendered.mentionsMe, mentionsMe);
    checkTags(rendered.body);
    if (QTest::currentTestFailed())
        return;

    // A mixed text converts its mentions the same way.
    MessageData mixed = message(4, mixedBody(text, {}));
    mixed.chatType = chatType;
    const MessageData mixedRendered = transmitRendered(mixed);
    // Mixed text is wrapped in a bare span without a paragraph, so the same converted text is
    // expected in a different frame.
    QCOMPARE(mixedRendered.body, "<span>" + html + "</span>");
    QCOMPARE(mixedRendered.mentionsMe, mentionsMe);
}

// The four forms exactly, both onerror spellings included.
void TestFavoriteChatRender::imgForms()
{
    // Emoticons are 120 units wide before scaling. The expected width is computed because the
    // result depends on the display the test runs on.
    const QString width = QString::number(CommonFun::scaleByDpi(120));
    QCOMPARE(renderer()->picImgHtml("../u1/picFavorite/p1", "p1", "f1"),
             QStringLiteral("<img src=\"../u1/picFavorite/p1\" name=\"p1\" fileid=\"f1\" "
                            "onload=\"javascript:resizeImg(this);\" onerror = "
                            "\"javascript:replaceErrImg(this);\"/>"));
    QCOMPARE(
        renderer()->picImgHtmlWithSubdir("/x/p1", "p1", "f1", kMonth),
        QStringLiteral("<img src=\"file:////x/p1\" name=\"p1\" fileid=\"f1\" subdir=\"202612\" "
                       "onload=\"javascript:resizeImg(this);\" "
                       "onerror=\"javascript:replaceErrImg(this);\"/>"));

    PicMessageContent emoticon;
    emoticon.sz = 4321;
    const QString present = m_bed->promotionDir() + "e1";
    // Just e1 is written. The file's presence on disk is what decides between the two tags below:
    // e2 gets nodown="1" and e1 does not.
    writeFile(present);
    const QString missing = m_bed->promotionDir() + "e2";
    QCOMPARE(renderer()->emotionImgHtml(emoticon, "file:///" + missing, "e2", "promptionf2", "s9"),
             "<img src=\"file:///" + missing
                 + "\" name=\"e2\" fileid=\"promptionf2\" sequence=\"s9\" nodown=\"1\" "
                   "onload=\"javascript:ImgInit(this);\" onerror = "
                   "\"javascript:replaceErrImg(this);\" width=\""
                 + width + "px\" height=\"" + width + "px\" size=\"4321\"/>");
    QCOMPARE(renderer()->emotionImgHtml(emoticon, "file:///" + present, "e1", "promptionf1", "s9"),
             "<img src=\"file:///" + present
                 + "\" name=\"e1\" fileid=\"promptionf1\" sequence=\"s9\" "
                   "onload=\"javascript:ImgInit(this);\" onerror = "
                   "\"javascript:replaceErrImg(this);\" width=\""
                 + width + "px\" height=\"" + width + "px\" size=\"4321\"/>");
    // The file form never says "nodown", present or not.
    QCOMPARE(renderer()->emotionFileImgHtml(emoticon, missing, "e2", "promptionf2", "s9"),
             "<img src=\"file:///" + missing
                 + "\" name=\"e2\" fileid=\"promptionf2\" sequence=\"s9\" "
                   "onload=\"javascript:ImgInit(this);\" "
                   "onerror=\"javascript:replaceErrImg(this);\" width=\""
                 + width + "px\" height=\"" + width + "px\" size=\"4321\"/>");
}

// Eight rows come from the loop, four kinds in two states, and four more cover burn-after-read.
// The kind decides the folder, the form of the tag and the key under which a missing file is
// fetched.
void TestFavoriteChatRender::pictureKinds_data()
{
    QTest::addColumn<QJsonObject>("picture");
    QTest::addColumn<bool>("burn");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("name"); // the local name
    QTest::addColumn<QString>("folder"); // "favorites", "promotion" or "design:<pack>"
    QTest::addColumn<QString>("key");

    for (bool present : { true, false }) {
        const char *state = present ? "present" : "missing";
        // Kind 2 puts "promption" in front of the file id to form the key, so f1 becomes
        // promptionf1.
        QTest::addRow("promotion emoticon, %s", state)
            << pictureJson("e1", "f1", 2) << false << present << "e1"
            << "promotion"
            << "promptionf1";
        // Kind 3 lives in a folder named after its pack id, and its key is the file id without a
        // prefix.
        QTest::addRow("designed emoticon, %s", state)
            << pictureJson("d1", "f2", 3, "pack7") << false << present << "d1"
            << "design:pack7"
            << "f2";
        QTest::addRow("picture, %s", state) << pictureJson("p1", "f3") << false << present << "p1"
                                            << "favorites"
                                            << "f3";
        // Kind 1 is treated like an ordinary picture in the favourites view: same folder, same
        // form of tag.
        QTest::addRow("cloud emoticon, %s", state)
            << pictureJson("c1", "f4", 1) << false << present << "c1"
            << "favorites"
            << "f4";
    }
    QTest::newRow("burn-after-read picture")
        << pictureJson("p2", "f5") << true << false << "burn_p2"
        << "favorites"
        << "f5";
    // The id already starts with "burn_", so it is not prefixed again. With the file present under
    // that name, nothing is left to fetch.
    QTest::newRow("burn_ added once") << pictureJson("burn_p3", "f6") << true << true << "burn_p3"
                                      << "favorites"
                                      << "f6";
    QTest::newRow("burn_ is a prefix, case-sensitive")
        << pictureJson("Burn_p4", "f7") << true << false << "burn_Burn_p4"
        << "favorites"
        << "f7";
    // The "burn_" prefix is for pictures. An emoticon keeps its id as its local name,
    // burn-after-read or not.
    QTest::newRow("burn-after-read emoticon keeps its id")
        << pictureJson("e5", "f8", 2) << true << false << "e5"
        << "promotion"
        << "promptionf8";
}

void TestFavoriteChatRender::pictureKinds()
{
    QFETCH(QJsonObject, picture);
    QFETCH(bool, burn);
    QFETCH(bool, present);
    QFETCH(QString, name);
    QFETCH(QString, folder);
    QFETCH(QString, key);

    QString file;
    if (folder == "promotion")
        file = m_bed->promotionDir() + name;
    else if (folder.startsWith("design:"))
        file = m_bed->designDir(folder.mid(7)) + name;
    else
        file = m_bed->favoritePicDir() + name;
    // Has to happen before rendering, which looks at the disk to decide on "nodown" and on the
    // downloads.
    if (present)
        writeFile(file);

    MessageData stored = message(3, json(picture));
    stored.burnAfterRead = burn;
    stored.sequence = "s1";
    const MessageData rendered = chatRendered(stored);

    const PicMessageContent record = pictureRecord(picture);
    const bool emoticon = folder != "favorites";
    // The alternative form of an emoticon takes a ready file URL, while that of a picture takes a
    // path relative to the page.
    QString first = emoticon
        ? renderer()->emotionImgHtml(record, "file:///" + file, name, key, "s1")
        : renderer()->picImgHtml("../u1/picFavorite/" + name, name, key);
    QString second = emoticon ? renderer()->emotionFileImgHtml(record, file, name, key, "s1")
                              : renderer()->picImgHtmlWithSubdir(file, name, key, QString());
    QCOMPARE(rendered.altHtml, first);
    QCOMPARE(rendered.body, second);
    // Marks just emoticons that are not on disk. A missing picture has no such mark and shows up
    // in the downloads alone.
    QCOMPARE(rendered.altHtml.contains("nodown"), emoticon && !present);
    QVERIFY(!rendered.body.contains("nodown"));
    QCOMPARE(rendered.picNames, name);
    using Downloads = QMap<QString, QString>;
    // Maps the key to fetch by to the local name to save as. A present file must not appear in it.
    const Downloads expectedDownloads = present ? Downloads() : Downloads { { key, name } };
    QCOMPARE(rendered.picDownloads, expectedDownloads);
    QCOMPARE(rendered.displayKind, 0);
    // Tested first because burn-after-read outranks the kind: the last data row is an emoticon and
    // still gets the burn-after-read summary. A designed emoticon falls through to the picture
    // summary.
    if (burn)
        QCOMPARE(rendered.summary, "[" + chatText("fireAfterReadMessage") + "]");
    else if (picture.value("tp").toInt() == 2)
        QCOMPARE(rendered.summary, QStringLiteral("[动画表情]"));
    else
        QCOMPARE(rendered.summary, "[" + chatText("pic") + "]");
}

// Text parts and pictures alternate. These rows settle what happens when the number of {@img}
// markers and the number of pictures differ.
void TestFavoriteChatRender::mixedPictures_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("pieces"); // text parts and "#n" for picture n
    QTest::addColumn<QString>("style");
    QTest::addColumn<QStringList>("downloads"); // key=name

    const QJsonArray one { pictureJson("p1", "f1") };
    const QJsonArray three { pictureJson("p1", "f1"), pictureJson("p2", "f2"),
                             pictureJson("p3", "f3") };
    // The markers split the text into A, B and C. After A the one picture is used up, B is lost,
    // and the last part C still follows.
    QTest::newRow("two markers, one picture: the middle part is dropped")
        << mixedBody("A{@img}B{@img}C", one) << QStringList { "A", "#0", "C" } << ""
        << QStringList { "f1=p1" };
    // One marker gives two parts, and each is followed by a picture. The third picture is neither
    // shown nor fetched.
    QTest::newRow("one marker, three pictures: the third is not shown")
        << mixedBody("A{@img}B", three) << QStringList { "A", "#0", "B", "#1" } << ""
        << QStringList { "f1=p1", "f2=p2" };
    QTest::newRow("a trailing marker adds nothing after the picture")
        << mixedBody("A{@img}", one) << QStringList { "A", "#0" } << "" << QStringList { "f1=p1" };
    // Both pictures are shown, but the downloads are keyed by file id, and the first name stays:
    // f1 maps to p1, not to p2.
    QTest::newRow("one file id twice, one download")
        << mixedBody("{@img}{@img}", { pictureJson("p1", "f1"), pictureJson("p2", "f1") })
        << QStringList { "#0", "#1" } << "" << QStringList { "f1=p1" };
    // A line break becomes <br/> inside the one span, unlike plain and rich text, where it starts
    // a new paragraph.
    QTest::newRow("lines and style")
        << mixedBody("A\nB{@img}", one, { { "fs", "12" }, { "fw", "1" } })
        << QStringList { "A<br/>B", "#0" } << " font-size:12px; font-weight:600;"
        << QStringList { "f1=p1" };
    QTest::newRow("no pictures") << mixedBody("just text", {}) << QStringList { "just text" } << ""
                                 << QStringList();
    QTest::newRow("not JSON") << QStringLiteral("{@img}") << QStringList() << "" << QStringList();
}

void TestFavoriteChatRender::mixedPictures()
{
    QFETCH(QString, body);
    QFETCH(QStringList, pieces);
    QFETCH(QString, style);
    QFETCH(QStringList, downloads);

    // Read back from the body, so "#n" always refers to the pictures the renderer was given. A
    // body that is not JSON gives an empty array, and its row has no pieces that would index into
    // it.
    const QJsonArray pictures
        = QJsonDocument::fromJson(body.toUtf8()).object().value("img").toArray();
    QString expectedBody;
    QString expectedAlt;
    QStringList names;
    for (const QString &piece : pieces) {
        // A leading "#" marks a picture, so a text part in the rows must not start with one. "#1"
        // stands for the second picture.
        if (piece.startsWith('#')) {
            const QJsonObject p = pictures.at(piece.mid(1).toInt()).toObject();
            const QString name = p.value("id").toString();
            const QString key = p.value("fid").toString();
            expectedBody += renderer()->picImgHtmlWithSubdir(m_bed->favoritePicDir() + name, name,
                                                             key, QString());
            expectedAlt += renderer()->picImgHtml("../u1/picFavorite/" + name, name, key);
            names << name;
        } else {
            const QString part = style.isEmpty()
                ? "<span>" + piece + "</span>"
                : "<span style=\"" + style + "\">" + piece + "</span>";
            expectedBody += part;
            expectedAlt += part;
        }
    }
    QMap<QString, QString> expectedDownloads;
    for (const QString &entry : downloads)
        expectedDownloads.insert(entry.section('=', 0, 0), entry.section('=', 1));

    const MessageData rendered = chatRendered(message(4, body));
    QCOMPARE(rendered.body, expectedBody);
    QCOMPARE(rendered.altHtml, expectedAlt);
    // Lists each shown picture in order, even where two share a file id: "p1,p2" stands beside a
    // single download.
    QCOMPARE(rendered.picNames, names.join(','));
    QCOMPARE(rendered.picDownloads, expectedDownloads);
    QCOMPARE(rendered.displayKind, 0);
    checkTags(rendered.body);
    if (QTest::currentTestFailed())
        return;
}

// The copies hold different contents, "cloud" and "saved", so what lands in the chat folder tells
// which one was taken.
void TestFavoriteChatRender::transmitCopies_data()
{
    QTest::addColumn<int>("tp");
    QTest::addColumn<QString>("cloudCopy"); // "", or the content of the cloud store's copy
    QTest::addColumn<QString>("favoriteCopy"); // "", "dir", or the content of the saved copy
    QTest::addColumn<QString>("chatCopy"); // what the chat folder holds afterwards
    QTest::addColumn<bool>("fetched");

    QTest::newRow("copied from the favourites folder") << 0 << ""
                                                       << "saved"
                                                       << "saved" << false;
    QTest::newRow("missing everywhere is fetched") << 0 << ""
                                                   << ""
                                                   << "" << true;
    // A directory stands where the saved picture should be. The path exists but cannot be copied
    // as a file, so the picture must be fetched.
    QTest::newRow("a failed copy is fetched") << 0 << ""
                                              << "dir"
                                              << "" << true;
    // With both copies there, the one from the cloud store is used for kind 1.
    QTest::newRow("cloud emoticon copied from the cloud store") << 1 << "cloud"
                                                                << "saved"
                                                                << "cloud" << false;
    // The chat folder is served from the cloud store, yet the picture is still listed for fetching
    // because the favourites folder has no copy of it.
    QTest::newRow("cloud emoticon not saved is fetched too") << 1 << "cloud"
                                                             << ""
                                                             << "cloud" << true;
}

// Forwarding puts the pictures into the chat folder of the month.
void TestFavoriteChatRender::transmitCopies()
{
    QFETCH(int, tp);
    QFETCH(QString, cloudCopy);
    QFETCH(QString, favoriteCopy);
    QFETCH(QString, chatCopy);
    QFETCH(bool, fetched);

    if (!cloudCopy.isEmpty())
        writeFile(m_bed->cloudDir() + "p1", cloudCopy.toUtf8());
    if (favoriteCopy == "dir")
        QDir().mkpath(m_bed->favoritePicDir() + "p1");
    else if (!favoriteCopy.isEmpty())
        writeFile(m_bed->favoritePicDir() + "p1", favoriteCopy.toUtf8());

    const MessageData rendered = transmitRendered(message(3, json(pictureJson("p1", "f1", tp))));
    const QString file = m_bed->chatPicDir() + "p1";
    QFile copy(file);
    // If the file is missing, open() fails and the empty string is compared, which matches the
    // rows that expect no copy.
    QCOMPARE(copy.open(QIODevice::ReadOnly) ? QString::fromUtf8(copy.readAll()) : QString(),
             chatCopy);
    using Downloads = QMap<QString, QString>;
    const Downloads expectedDownloads = fetched ? Downloads { { "f1", "p1" } } : Downloads();
    QCOMPARE(rendered.picDownloads, expectedDownloads);
    // The forwarded picture names its month as subdir, where the favourites view passes an empty
    // one, and its path points into the chat folder even when the copy is still to come.
    QCOMPARE(rendered.body, renderer()->picImgHtmlWithSubdir(file, "p1", "f1", kMonth));
    QCOMPARE(rendered.altHtml,
             renderer()->picImgHtml("../u1/picRec/" + kMonth + "/p1", "p1", "f1"));
    QCOMPARE(rendered.summary, "[" + chatText("pic") + "]");

    // An animated emoticon forwarded is summarised by its key.
    QCOMPARE(transmitRendered(message(3, json(pictureJson("e1", "f2", 2)))).summary,
             "[" + chatText("enimatedemotion") + "]");
}

// Covers what stands around a message: the summary with or without brackets and sender name, the
// colour of the name, and the display name.
void TestFavoriteChatRender::decoration_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<int>("chatType");
    QTest::addColumn<bool>("burn");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("nameColor");
    QTest::addColumn<QString>("displayName");

    const QString pic = json(pictureJson("p1", "f1"));
    const QString bracketed = "[" + chatText("pic") + "]";
    // Outside a group the sender's name is not put before the summary, although the test sets
    // "Ann" for every row.
    QTest::newRow("picture from another")
        << 3 << pic << "u2" << 2 << false << bracketed << "#446B87"
        << "";
    QTest::newRow("picture of the user")
        << 3 << pic << kMe << 2 << false << bracketed << "#368760" << kMyName;
    // In a group the name comes first, followed by a full-width colon, and the name colour stays
    // empty for another sender.
    QTest::newRow("group picture from another")
        << 3 << pic << "u2" << 3 << false << "Ann：" + bracketed << ""
        << "";
    // The user's own message gets no name in front, even in a group, but keeps its own colour and
    // display name.
    QTest::newRow("group picture of the user")
        << 3 << pic << kMe << 3 << false << bracketed << "#368760" << kMyName;
    QTest::newRow("burn-after-read summary stands alone")
        << 3 << pic << "u2" << 3 << true << "[" + chatText("fireAfterReadMessage") + "]"
        << ""
        << "";
    // The digest returns "a <b>" as plain characters, so the summary must be shown as text and not
    // as HTML.
    QTest::newRow("a group text: the plug-in's digest behind the name")
        << 1 << "a <b>"
        << "u2" << 3 << false << "Ann：a <b>"
        << ""
        << "";
    // The summary is made of the text part alone. The picture leaves no trace in it.
    QTest::newRow("a mixed text is not bracketed")
        << 4 << mixedBody("x{@img}", { pictureJson("p1", "f1") }) << "u2" << 2 << false << "x"
        << "#446B87"
        << "";
    // One particular sender gets a fixed display name, where other senders outside a group have an
    // empty one.
    QTest::newRow("the team account") << 1 << "hello"
                                      << "ke6005626532@im.test" << 2 << false << "hello"
                                      << "#446B87"
                                      << "Lumex团队";
    QTest::newRow("unsupported, not bracketed")
        << 99 << "x"
        << "u2" << 2 << false << chatText("unsupportedMessage") << "#446B87"
        << "";
}

void TestFavoriteChatRender::decoration()
{
    QFETCH(int, type);
    QFETCH(QString, body);
    QFETCH(QString, sender);
    QFETCH(int, chatType);
    QFETCH(bool, burn);
    QFETCH(QString, summary);
    QFETCH(QString, nameColor);
    QFETCH(QString, displayName);
    // Name, colour and summary must not depend on whether the message is shown or forwarded.
    for (bool transmit : { false, true }) {
        MessageData stored = message(type, body, sender);
        stored.chatType = chatType;
        stored.burnAfterRead = burn;
        stored.senderName = "Ann";
        const MessageData rendered = transmit ? transmitRendered(stored) : chatRendered(stored);
        QCOMPARE(rendered.summary, summary);
        QCOMPARE(rendered.nameColor, nameColor);
        QCOMPARE(rendered.displayName, displayName);
    }
}

void TestFavoriteChatRender::hostile_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("body");

    // A string literal would end at the zero character, so it is built from a QChar and joined in,
    // giving a name of three characters.
    const QString nul = QString(QChar(0));
    const QStringList ids {
        "../../evil", "a/b", "..", "a" + nul + "b", "x\" onerror=\"alert(1)", "x' y='1", "<script>"
    };
    // Seven ids times four kinds make 28 rows. The same text serves as picture id, file id and
    // pack id, so it reaches the name, the key and the pack folder alike.
    for (const QString &id : ids) {
        for (int tp : { 0, 1, 2, 3 }) {
            QTest::addRow("picture kind %d id %s", tp, qPrintable(id.toHtmlEscaped()))
                << 3 << json(pictureJson(id, id, tp, id));
        }
    }
    // Here just the pack id climbs out, while the picture's own name is harmless, so the folder
    // part is tested by itself.
    QTest::newRow("pack id outside") << 3 << json(pictureJson("d1", "f1", 3, "../../.."));
    QTest::newRow("file id ends the tag")
        << 3 << json(pictureJson("p1", "\"><img src=x onerror=y>"));
    // Markup in the text is split by the markers, so an opening tag and its closing tag fall into
    // different parts and each must be escaped alone.
    QTest::newRow("mixed, hostile pictures")
        << 4
        << mixedBody("<b>{@img}</b>{@img}",
                     { pictureJson("../up", "\"f"), pictureJson("a'b", "<", 2) });
    QTest::newRow("mixed, hostile font") << 4 << mixedBody("x", {}, { { "cl", "red\"><script>" } });
    // 1 << 20 is 1,048,576 characters. The second line holds markup, so escaping is checked behind
    // the long run too.
    QTest::newRow("1 MB text") << 1 << QString(1 << 20, QLatin1Char('m')) + "\n<x>";
    QTest::newRow("rich text not JSON") << 2 << "{\"t\":";
    QTest::newRow("picture not JSON") << 3 << "<img src=x>";
    // Valid JSON, but an array where an object is expected, which is a different failure from text
    // that does not parse.
    QTest::newRow("mixed not JSON") << 4 << "[1,2]";
    QTest::newRow("picture an array") << 3 << "[{\"id\":\"p\"}]";
    QTest::newRow("empty body") << 4 << "";
}

// Nothing is written or looked up outside its folder, and no tag gains an
// attribute, whatever the body holds.
void TestFavoriteChatRender::hostile()
{
    QFETCH(int, type);
    QFETCH(QString, body);

    // A file where a name with ".." would reach if it were used as it is.
    writeFile(m_bed->userDir() + "/evil", "outside");
    // "../up" would lead here from a folder directly below the user's folder, as "../../evil"
    // leads to the other file from two levels below.
    writeFile(m_bed->userDir() + "/up", "outside");
    const QString sandbox = TestSupport::sandboxRoot();
    // Taken after the two files above are written, so they do not count as made by the renderer.
    const QStringList before = treeOf(sandbox);

    for (bool transmit : { false, true }) {
        MessageData stored = message(type, body);
        // A group chat, so the text also goes through the conversion of mentions.
        stored.chatType = 3;
        const MessageData rendered = transmit ? transmitRendered(stored) : chatRendered(stored);
        checkTags(rendered.body);
        if (QTest::currentTestFailed())
            return;
        checkTags(rendered.altHtml);
        if (QTest::currentTestFailed())
            return;
        // A picture that stands outside its folder is never taken as present.
        if (body.contains("evil") || body.contains("../up"))
            QVERIFY(!rendered.picDownloads.isEmpty());
        // A name that equals its own last path component holds no folder part, so saving under it
        // stays within the chosen folder.
        for (const QString &name : rendered.picDownloads)
            QCOMPARE(QFileInfo(name).fileName(), name);
        // The long text must come through whole. A body shortened to some limit would fail here.
        if (type == 1)
            QVERIFY(rendered.body.size() > (1 << 20));
    }

    // What was made lies in the folders the pictures go to.
    const QStringList roots { QDir::cleanPath(designEmotionUserDir()),
                              QDir::cleanPath(m_bed->chatPicDir()) };
    // Entries that were there before are skipped. The favourites folder is not among the roots, so
    // a new file there would fail as well: rendering reads from it and does not write to it.
    for (const QString &entry : treeOf(sandbox)) {
        if (before.contains(entry))
            continue;
        const QString path = QDir::cleanPath(sandbox + '/' + entry);
        const QString parent = QFileInfo(path).absolutePath();
        bool inside = false;
        for (const QString &root : roots) {
            inside = inside || root == path || root.startsWith(path + '/') || parent == root
                || QFileInfo(parent).absolutePath() == designEmotionUserDir();
        }
        QVERIFY2(inside, qPrintable("made outside its folder: " + entry));
    }
}

TOVANE_TEST_MAIN(TestFavoriteChatRender, QApplication)

#include "tst_favorite_chat_render.moc"
