/*
 * Checks how message bodies become HTML with links and non-breaking blanks, how HTML becomes plain
 * text, and how emoji characters are swapped for text codes and back. QtTest calls init() before
 * each test function and each data row, so each one starts from a new AppContext with the green
 * skin and the same two emoji tables. CommonFun is given a raw pointer to that context, while the
 * test object owns it. A function ending in _data fills the rows that its namesake then fetches by
 * column name.
 */
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "records/account/sysuidata.h"
#include "records/messages/messagedata.h"
#include "testmain.h"

#include <QTextCursor>
#include <QTextDocument>

#include <memory>

namespace {

// The link attributes expected under the skin that init() sets; the test of other skins passes its
// own text to anchor().
const QString kGreenLink = QStringLiteral("style=\"color: #34BB9C;\" class=\"UNITECLASS\"");

// Builds the exact anchor expected from buildMessageHtml, with the address both in the href and as
// the visible text. The two-argument arg() fills the places in one pass, so a percent sequence
// inside the address is not taken for a placeholder.
QString anchor(const QString &url, const QString &attributes = kGreenLink)
{
    return QStringLiteral("<a onfocus='this.blur()' href='web://urllink//%1' %2>%1</a>")
        .arg(url, attributes);
}

// The name differs from the title, so the ThemeGreen and ThemeGrey colour rows pass only if the
// title decides the link colour.
SysUIData skinTitled(const QString &title, const QString &mainColour)
{
    SysUIData skin;
    skin.themeName = QStringLiteral("skin-") + title;
    skin.themeTitle = title;
    skin.color4 = mainColour;
    return skin;
}

// Gives one UTF-16 unit for code points up to 0xFFFF and a surrogate pair above that, so the
// constants below cover both lengths: kGrin takes two units, kSmile one.
QString fromCodePoint(uint codePoint)
{
    return QString::fromUcs4(&codePoint, 1);
}

const QString kGrin = fromCodePoint(0x1F600);
const QString kSmile = fromCodePoint(0x263A);
const QString kBlackSmile = fromCodePoint(0x263B);
const QString kHeart = fromCodePoint(0x2764);
const QString kMaxPoint = fromCodePoint(0x10FFFF);

} // namespace

// Message bodies from the editor's HTML, and emoji between characters and the
// service's codes.
class TestMessageHtml : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void plainMessage();
    void editorDocument();
    void documentFromQTextDocument();
    void linkColourFollowsTheSkin_data();
    void linkColourFollowsTheSkin();
    void htmlToPlainText_data();
    void htmlToPlainText();
    void emojiToCodes_data();
    void emojiToCodes();
    void emojiCodesToText_data();
    void emojiCodesToText();
    void longBodyBothWays();
    void surrogatePairs_data();
    void surrogatePairs();

private:
    // Owns the context that CommonFun points to, so it has to live as long as the conversions are
    // being called.
    std::unique_ptr<AppContext> m_context;
};

void TestMessageHtml::init()
{
    auto context = std::make_unique<AppContext>();
    context->setCurrentSkin(skinTitled("ThemeGreen", "#34BB9C"));
    // The reverse table below has no entry for "/:ejzero:", whose value 0 stands for a code
    // without a character. U+263B is in both tables, so when emojiToCodes leaves it alone, a
    // missing entry cannot be the reason.
    context->setEmojiCodeMap({ { "/:ej1f600:", 0x1F600 },
                               { "/:ejsmile:", 0x263A },
                               { "/:ejblack:", 0x263B },
                               { "/:ejheart:", 0x2764 },
                               { "/:ejmax:", 0x10FFFF },
                               { "/:ejzero:", 0 } });
    context->setCodeNameMap({ { 0x1F600, "/:ej1f600:" },
                              { 0x263A, "/:ejsmile:" },
                              { 0x263B, "/:ejblack:" },
                              { 0x2764, "/:ejheart:" },
                              { 0x10FFFF, "/:ejmax:" } });
    // The new context is registered before the move below destroys the previous one, so CommonFun
    // is not left with a pointer to a dead object between two rows.
    CommonFun::setAppContext(context.get());
    m_context = std::move(context);
}

void TestMessageHtml::plainMessage()
{
    // HTML shows a run of blanks as one, hence the entities for the pair; the single blanks around
    // "see" stay plain.
    QCOMPARE(CommonFun::buildMessageHtml("a  b see www.tovane.test/x", true),
             "a&nbsp;&nbsp;b see " + anchor("www.tovane.test/x"));
    // Without an address the pairs of blanks are still kept.
    QCOMPARE(CommonFun::buildMessageHtml("<p>a  b</p>", true), QString("<p>a&nbsp;&nbsp;b</p>"));
}

// Only the part from the first "<p" through the last "</p>" is expected back, so head, style and
// body tags disappear. The same cut applies to input that is no document: the " <" after the
// paragraph in the last case is gone too.
void TestMessageHtml::editorDocument()
{
    const QString document
        = QStringLiteral("<html><head><style>p {}</style></head><body style=\"x\">"
                         "<p style=\"margin:0\">one <span style=\"font-weight:600\">a  b</span></p>"
                         "<p><span>c  d</span> http://tovane.test/p</p>"
                         "</body></html>");
    QCOMPARE(CommonFun::buildMessageHtml(document, false),
             "<p style=\"margin:0\">one <span style=\"font-weight:600\">a&nbsp;&nbsp;b</span></p>"
             "<p><span>c&nbsp;&nbsp;d</span> "
                 + anchor("http://tovane.test/p") + "</p>");
    // Without an address the span texts alone carry the entities.
    QCOMPARE(CommonFun::buildMessageHtml("<html><body><p>x  y <span>u  v</span></p></body></html>",
                                         false),
             QString("<p>x  y <span>u&nbsp;&nbsp;v</span></p>"));
    // Nested too deep to read as a document: the text passes as it is.
    const QString deep = QStringLiteral("<html><body><p><span>u  v")
        + QStringLiteral("<b>").repeated(60000) + QStringLiteral("</b>").repeated(60000)
        + QStringLiteral("</span></p></body></html>");
    // The length given to mid() adds 4 to take in "</p>" itself. The double blank in "u  v" is
    // expected to stay plain, although it lies in a span, because the step that writes the
    // entities depends on reading the document.
    QCOMPARE(CommonFun::buildMessageHtml(deep, false),
             deep.mid(deep.indexOf(QLatin1String("<p")),
                      deep.lastIndexOf(QLatin1String("</p>")) + 4 - deep.indexOf(QLatin1String("<p"))));
    // Not a document at all: the text passes, links made.
    QCOMPARE(CommonFun::buildMessageHtml("<p>a <b>www.t.test</p> <", false),
             "<p>a <b>" + anchor("www.t.test") + "</p>");
}

// Takes the HTML that Qt writes for a real document. Its style attributes are Qt's own choice, so
// the checks look at both ends and at fragments instead of comparing the whole text.
void TestMessageHtml::documentFromQTextDocument()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText("first  line");
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertBlock();
    cursor.insertText("x  y", bold);
    // The empty format ends the bold run, so the span is expected to close right after "y" and the
    // address follows outside it.
    cursor.insertText(" www.tovane.test", QTextCharFormat());
    const QString html = CommonFun::buildMessageHtml(document.toHtml(), false);
    QVERIFY2(html.startsWith("<p"), qPrintable(html));
    QVERIFY2(html.endsWith("</p>"), qPrintable(html));
    QVERIFY2(!html.contains("<body"), qPrintable(html));
    QVERIFY2(html.contains(">x&nbsp;&nbsp;y</span>"), qPrintable(html));
    QVERIFY2(html.contains("first&nbsp;&nbsp;line"), qPrintable(html));
    QVERIFY2(html.contains(anchor("www.tovane.test")), qPrintable(html));
    // insertBlock() started the second paragraph; a count of two shows that both blocks survived
    // the cut.
    QCOMPARE(html.count("<p"), 2);
}

// Two titles have a fixed link colour, and their rows carry a main colour that must not show up in
// the result. Other titles take the skin's main colour, as does "themegreen", which differs from
// the fixed title only in case.
void TestMessageHtml::linkColourFollowsTheSkin_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("mainColour");
    QTest::addColumn<QString>("linkColour");

    QTest::newRow("ThemeGreen") << "ThemeGreen"
                                << "#000001"
                                << "#34BB9C";
    QTest::newRow("ThemeGrey") << "ThemeGrey"
                               << "#000002"
                               << "#34BB9C";
    QTest::newRow("another skin") << "ThemeBlue"
                                  << "#1E90FF"
                                  << "#1E90FF";
    QTest::newRow("name compared exactly") << "themegreen"
                                           << "#abcdef"
                                           << "#abcdef";
}

void TestMessageHtml::linkColourFollowsTheSkin()
{
    QFETCH(QString, title);
    QFETCH(QString, mainColour);
    QFETCH(QString, linkColour);
    // Replaces the skin from init(), which has already run for this row.
    m_context->setCurrentSkin(skinTitled(title, mainColour));
    const QString attributes
        = QStringLiteral("style=\"color: %1;\" class=\"UNITECLASS\"").arg(linkColour);
    QCOMPARE(CommonFun::buildMessageHtml("go to https://tovane.test", true),
             "go to " + anchor("https://tovane.test", attributes));
}

// Runs of two, three and four blanks must all keep their length, so both odd and even runs are
// covered, although HTML itself would collapse them.
void TestMessageHtml::htmlToPlainText_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("plain");

    QTest::newRow("two blanks") << "a  b"
                                << "a  b";
    QTest::newRow("three blanks") << "a   b"
                                  << "a   b";
    QTest::newRow("four blanks") << "a    b"
                                 << "a    b";
    QTest::newRow("markup and entities") << "<b>x</b> &lt; y<br>z"
                                         << "x < y\nz";
    QTest::newRow("empty") << ""
                           << "";
}

void TestMessageHtml::htmlToPlainText()
{
    QFETCH(QString, html);
    QFETCH(QString, plain);
    // The string is converted in place, so the fetched input is also the result.
    CommonFun::htmlToPlainText(html);
    QCOMPARE(html, plain);
}

void TestMessageHtml::emojiToCodes_data()
{
    QTest::addColumn<int>("contentType");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QString>("expected");

    const QString mixed = "a" + kGrin + "b" + kSmile + "c" + kHeart;
    const QString codes = QStringLiteral("a/:ej1f600:b/:ejsmile:c/:ejheart:");
    // The four types share one body that mixes a pair with single units; the row after the loop
    // shows that type 3 returns false and leaves the same body alone.
    for (int type : { 1, 2, 4, 36 })
        QTest::addRow("type %d", type) << type << mixed << true << codes;
    QTest::newRow("type 3 untouched") << 3 << mixed << false << mixed;
    QTest::newRow("U+263B never") << 1 << "x" + kBlackSmile << false << "x" + kBlackSmile;
    // The two characters are neighbours in Unicode and both are mapped, yet only the first is
    // replaced.
    QTest::newRow("U+263A when mapped")
        << 1 << kSmile + kBlackSmile << true << "/:ejsmile:" + kBlackSmile;
    QTest::newRow("highest code point") << 1 << kMaxPoint << true << "/:ejmax:";
    // One character of two units and one of a single unit, both absent from the table: the text
    // stays and the result is false.
    const QString unmapped = fromCodePoint(0x1F601) + fromCodePoint(0x2600);
    QTest::newRow("unmapped kept") << 1 << unmapped << false << unmapped;
    // The high surrogate is the last unit, so there is no following unit to read; it must come
    // through unchanged.
    const QString loneHigh = QStringLiteral("x") + QChar(0xD83D);
    QTest::newRow("lone high surrogate at the end") << 1 << loneHigh << false << loneHigh;
    // A high surrogate without its low half is copied as it is, and the scan has to go on and
    // still find the smile behind the letter.
    const QString highBeforeLetter = QString(QChar(0xD83D)) + "a" + kSmile;
    QTest::newRow("high surrogate before a letter")
        << 1 << highBeforeLetter << true << QString(QChar(0xD83D)) + "a/:ejsmile:";
    QTest::newRow("empty body") << 1 << "" << false << "";
}

void TestMessageHtml::emojiToCodes()
{
    QFETCH(int, contentType);
    QFETCH(QString, body);
    QFETCH(bool, replaced);
    QFETCH(QString, expected);
    MessageData message;
    message.subtp = contentType;
    message.content = body;
    QCOMPARE(CommonFun::emojiToCodes(&message), replaced);
    QCOMPARE(message.content, expected);
    // A null message is accepted and reported as nothing replaced.
    QVERIFY(!CommonFun::emojiToCodes(nullptr));
}

void TestMessageHtml::emojiCodesToText_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");

    QTest::newRow("codes") << "a/:ej1f600:b/:ejsmile:c"
                           << "a" + kGrin + "b" + kSmile + "c";
    QTest::newRow("above U+FFFF is a pair") << "/:ejmax:" << kMaxPoint;
    // An unknown code does not stop the scan: the heart after it is still converted.
    QTest::newRow("unknown code kept") << "x/:ejnope:y/:ejheart:"
                                       << "x/:ejnope:y" + kHeart;
    QTest::newRow("code without a character kept") << "/:ejzero:"
                                                   << "/:ejzero:";
    // Three near misses: an empty name, a hyphen in the name, and capitals in the prefix.
    QTest::newRow("not a code") << "/:ej:/:ej-x:/:EJa:"
                                << "/:ej:/:ej-x:/:EJa:";
    QTest::newRow("empty") << ""
                           << "";
}

void TestMessageHtml::emojiCodesToText()
{
    QFETCH(QString, body);
    QFETCH(QString, expected);
    MessageData message;
    message.subtp = 3; // the codes are read whatever the type
    message.content = body;
    CommonFun::emojiCodesToText(&message);
    QCOMPARE(message.content, expected);
    CommonFun::emojiCodesToText(nullptr);
}

void TestMessageHtml::longBodyBothWays()
{
    // Far beyond 32,767 units, with emoji at the start, middle and end.
    const QString filler(49998, QLatin1Char('w'));
    // The length is 2 + 49998 + 1 + 49998 + 2 = 100001 units, since the grin takes two units and
    // the smile one. The smile sits at index 50000, so an index kept in 16 signed bits could not
    // reach it.
    const QString body = kGrin + filler + kSmile + filler + kGrin;
    QCOMPARE(body.size(), 100001);
    MessageData message;
    message.subtp = 1;
    message.content = body;
    QVERIFY(CommonFun::emojiToCodes(&message));
    QCOMPARE(message.content, "/:ej1f600:" + filler + "/:ejsmile:" + filler + "/:ej1f600:");
    CommonFun::emojiCodesToText(&message);
    QCOMPARE(message.content, body);
}

void TestMessageHtml::surrogatePairs_data()
{
    QTest::addColumn<uint>("codePoint");
    QTest::addColumn<ushort>("high");
    QTest::addColumn<ushort>("low");

    // The first and last code points that need a pair, with one between them. For U+1F600,
    // subtracting 0x10000 leaves 0xF600; its upper ten bits 0x3D give 0xD83D and its lower ten
    // bits 0x200 give 0xDE00.
    QTest::newRow("U+10000") << 0x10000u << ushort(0xD800) << ushort(0xDC00);
    QTest::newRow("U+1F600") << 0x1F600u << ushort(0xD83D) << ushort(0xDE00);
    QTest::newRow("U+10FFFF") << 0x10FFFFu << ushort(0xDBFF) << ushort(0xDFFF);
}

void TestMessageHtml::surrogatePairs()
{
    QFETCH(uint, codePoint);
    QFETCH(ushort, high);
    QFETCH(ushort, low);
    ushort gotHigh = 0;
    ushort gotLow = 0;
    CommonFun::toSurrogatePair(codePoint, gotHigh, gotLow);
    QCOMPARE(gotHigh, high);
    QCOMPARE(gotLow, low);
    // These lookups use the tables from init() and do not depend on the row; the last one shows
    // that codes are compared with case.
    QVERIFY(CommonFun::hasCodeName(0x263A));
    QVERIFY(!CommonFun::hasCodeName(0x2600));
    QVERIFY(CommonFun::hasEmojiCode("/:ejsmile:"));
    QVERIFY(!CommonFun::hasEmojiCode("/:ejSmile:"));
}

// QTextDocument works with fonts, which need a QGuiApplication. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
TOVANE_TEST_MAIN(TestMessageHtml, QGuiApplication)
#include "tst_message_html.moc"
