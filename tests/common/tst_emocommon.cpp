/*
 * Checks the conversion between emoticon codes such as "/:ab", picture tags and bracketed names.
 * Before each test function and data row, init() registers a new context holding two small tables,
 * which the converter then reads through that context; some tests replace a table to set up their
 * own case. Expected tags are built by small helpers, so the size rules stand in one place. Two
 * slow reference conversions search the whole text again after each code, and random texts compare
 * the converter with them. The last test checks that the CommonFun functions return what their
 * EmoCommon counterparts return.
 */
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "core/emocommon.h"
#include "testmain.h"

#include <QDir>
#include <QRandomGenerator>

#include <memory>

using TextMap = QMap<QString, QString>;

namespace {

// One picture for each size rule: "keim_" and "pelemoji" give 40 pixels, "emoji" 49, another set
// under Resources/Emotion 120, and a path outside that folder gets no width or height. The rule is
// found from the path text alone, so the folder names matter here and the pictures need not exist.
const QString kKeim = QStringLiteral("Resources/Emotion/keim_1/smile.gif");
const QString kPelemoji = QStringLiteral("Resources/Emotion/pelemoji/wave.png");
const QString kEmoji = QStringLiteral("Resources/Emotion/emoji/e1.png");
const QString kOtherSet = QStringLiteral("Resources/Emotion/cat/c1.gif");
const QString kOutside = QStringLiteral("pictures/outside.png");

// The result depends on the working directory. The absolute path also puts a slash before
// "Resources", which the reference conversion needs when it looks for "/Resources/Emotion/".
QString urlOf(const QString &relativePath)
{
    return QStringLiteral("file:///") + QDir::current().absoluteFilePath(relativePath);
}

// The text starts with the quote that closes the src value, so it must directly follow the url.
// Both %1 marks are filled by the one arg() call: 49 gives width="49px" height="49px".
QString setAttributes(int edge)
{
    return QStringLiteral("\" width=\"%1px\" height=\"%1px\" onload=\"javascript:ImgInit(this);\"")
        .arg(edge);
}

// Used where the caller asks for a size and gives one above zero. It differs from setAttributes()
// in the onload handler, resizeImg instead of ImgInit.
QString sizedAttributes(int edge)
{
    return QStringLiteral(
               "\" width=\"%1px\" height=\"%1px\" onload=\"javascript:resizeImg(this);\"")
        .arg(edge);
}

const QString kPlainAttributes = QStringLiteral("\" onload=\"javascript:resizeImg(this);\"");

// The blanks around the equals sign are part of the expected output. They also set this form apart
// from the <img src="..."/> form that htmlToCodes() turns back into codes.
QString tagOf(const QString &relativePath, const QString &attributes)
{
    return QStringLiteral("<img src = \"") + urlOf(relativePath) + attributes + "/>";
}

// Codes sharing prefixes (/:a, /:ab, /:abc) and sets of every size rule.
TextMap pictureTable()
{
    // "/:a" and "/:z" share one picture on purpose, so that the lookup from picture to code has to
    // choose between two. QMap sorts the codes as /:a, /:ab, /:abc, /:o, /:w, /:z, and the index
    // checks in convertNextCodeSteps() count in that order.
    return { { "/:a", kKeim },     { "/:ab", kEmoji },  { "/:abc", kOtherSet },
             { "/:w", kPelemoji }, { "/:o", kOutside }, { "/:z", kKeim } };
}

// It has the same codes as pictureTable(), so one random text can be run through both conversions.
TextMap nameTable()
{
    return { { "/:a", "smile" }, { "/:ab", "laugh" }, { "/:abc", "cat" },
             { "/:w", "wave" },  { "/:o", "other" },  { "/:z", "smile" } };
}

// The conversion as the text describes it, one step at a time over a copy of
// the remaining text and with every code searched again at each step: the
// reference the converter's remembered positions must agree with.
QString referenceCodesToHtml(QString remaining, const TextMap &table)
{
    QString result;
    // The keys come in ascending order, which puts a code before the longer codes that begin with
    // it.
    const QStringList codes = table.keys();
    for (;;) {
        if (!remaining.contains("/:"))
            break;
        int best = -1;
        QString bestCode;
        // Going from the last code to the first meets "/:abc" before "/:ab" and "/:a". As a later
        // candidate must start strictly earlier to replace the best one, the longest code wins at
        // equal positions: in "x/:aby" both "/:ab" and "/:a" start at 1, and "/:ab" is kept.
        for (int i = codes.size() - 1; i >= 0; --i) {
            const int at = remaining.indexOf(codes.at(i));
            if (at >= 0 && (best < 0 || at < best)) {
                best = at;
                bestCode = codes.at(i);
            }
        }
        // A mark without a known code, as in "x /:q", ends the conversion, and the rest is
        // returned as it is.
        if (best < 0)
            break;
        const QString prefix = remaining.left(best);
        // The code is removed together with the text before it, so the next round sees only
        // unconverted text and cannot find a code inside a tag already written.
        remaining.remove(0, best + bestCode.size());
        const QString url = urlOf(table.value(bestCode));
        QString attributes;
        if (!url.contains("/Resources/Emotion/"))
            attributes = kPlainAttributes;
        else if (url.contains("Resources/Emotion/keim_")
                 || url.contains("Resources/Emotion/pelemoji/"))
            attributes = setAttributes(40);
        else if (url.contains("Resources/Emotion/emoji/"))
            attributes = setAttributes(49);
        else
            attributes = setAttributes(120);
        // The opening <img src=" is exactly 10 characters long. When it stands right before the
        // code, the tag already exists and only the url and attributes go in; otherwise a whole
        // tag is written.
        if (prefix.right(10) == "<img src=\"")
            result += prefix + url + attributes;
        else
            result += prefix + "<img src = \"" + url + attributes + "/>";
    }
    return result + remaining;
}

// Here the codes are tried in ascending order with the same strict comparison, so the shortest
// code wins at equal positions: "x/:ab" becomes "x[smile]b". This is the opposite of the picture
// conversion.
QString referenceCodesToNames(QString work, const TextMap &names)
{
    QString result;
    for (;;) {
        int best = -1;
        QString bestCode;
        for (auto it = names.cbegin(); it != names.cend(); ++it) {
            const int at = work.indexOf(it.key());
            if (at >= 0 && (best < 0 || at < best)) {
                best = at;
                bestCode = it.key();
            }
        }
        if (best < 0)
            return result + work;
        result += work.left(best) + "[" + names.value(bestCode) + "]";
        work.remove(0, best + bestCode.size());
    }
}

} // namespace

// The emoticon converter against small tables set through the context.
class TestEmoCommon : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void codesToHtml_data();
    void codesToHtml();
    void pictureSize_data();
    void pictureSize();
    void wholeTagByteForByte();
    void agreesWithTheStepByStepConversion();
    void convertNextCodeSteps();
    void tableReplacedBetweenSteps();
    void htmlToCodes_data();
    void htmlToCodes();
    void codesToNames_data();
    void codesToNames();
    void singleLookups();
    void emptyCodesSkipped();
    void escapedTextKeepsItsMarkup();
    void forwardersReturnTheirTargetsResult_data();
    void forwardersReturnTheirTargetsResult();

private:
    // Owns the context whose address init() hands to CommonFun, so it has to live as long as the
    // converter may read it.
    std::unique_ptr<AppContext> m_context;
};

// The new context is registered before the assignment to m_context destroys the former one. In the
// reverse order CommonFun would hold the address of a deleted context for a moment.
void TestEmoCommon::init()
{
    auto context = std::make_unique<AppContext>();
    context->setEmoticonCodeList(pictureTable());
    context->setEmoticonNameMap(nameTable());
    CommonFun::setAppContext(context.get());
    m_context = std::move(context);
}

void TestEmoCommon::codesToHtml_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    const QString a = tagOf(kKeim, setAttributes(40));
    const QString ab = tagOf(kEmoji, setAttributes(49));
    const QString abc = tagOf(kOtherSet, setAttributes(120));
    QTest::newRow("no code mark") << "plain text, a and ab"
                                  << "plain text, a and ab";
    // The text has the "/:" mark, so a quick search for the mark does not settle it; the codes
    // themselves have to be searched for.
    QTest::newRow("mark but no code") << "x /:q /: y"
                                      << "x /:q /: y";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("longest code wins") << "x/:aby"
                                       << "x" + ab + "y";
    // Each position has to pick the longest code that fits, and the lone "/:" at the end stays as
    // text.
    QTest::newRow("three prefixes") << "/:abc/:ab/:a/:" << abc + ab + a + "/:";
    QTest::newRow("text around kept") << "<b>hi</b> /:a & /:z."
                                      << "<b>hi</b> " + a + " & " + a + ".";
    // The code sits in an open src value, so no second tag is written. The inserted attributes
    // bring their own closing quote, and the quote from the text follows them unchanged.
    QTest::newRow("code as a tag's source")
        << "<img src=\"/:ab\" alt=\"x\"/>"
        << "<img src=\"" + urlOf(kEmoji) + setAttributes(49) + "\" alt=\"x\"/>";
    // With blanks around the equals sign the opening is not recognised, so a complete tag is
    // placed inside the quotes.
    QTest::newRow("code after a blank source opening") << "<img src = \"/:a\"/>"
                                                       << "<img src = \"" + a + "\"/>";
}

void TestEmoCommon::codesToHtml()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(EmoCommon::codesToHtml(text, false, 0), expected);
}

// Without the flag, a size of 24 is followed for the keim_ and pelemoji sets only; 30 leaves
// pelemoji at 40, and emoji stays at 49. With the flag, a size above zero overrides the set and
// also applies outside the sets, while zero falls back to the set's own rule.
void TestEmoCommon::pictureSize_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("sized");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("attributes");

    QTest::newRow("keim_") << kKeim << false << qint64(0) << setAttributes(40);
    QTest::newRow("keim_ at 24") << kKeim << false << qint64(24) << setAttributes(24);
    QTest::newRow("pelemoji") << kPelemoji << false << qint64(0) << setAttributes(40);
    QTest::newRow("pelemoji at 24") << kPelemoji << false << qint64(24) << setAttributes(24);
    QTest::newRow("pelemoji at 30") << kPelemoji << false << qint64(30) << setAttributes(40);
    QTest::newRow("emoji is 49") << kEmoji << false << qint64(0) << setAttributes(49);
    QTest::newRow("emoji at 24 stays 49") << kEmoji << false << qint64(24) << setAttributes(49);
    QTest::newRow("another set") << kOtherSet << false << qint64(0) << setAttributes(120);
    QTest::newRow("outside the sets") << kOutside << false << qint64(0) << kPlainAttributes;
    QTest::newRow("outside, size without the flag")
        << kOutside << false << qint64(30) << kPlainAttributes;
    QTest::newRow("sized 30") << kEmoji << true << qint64(30) << sizedAttributes(30);
    QTest::newRow("sized 30, outside") << kOutside << true << qint64(30) << sizedAttributes(30);
    QTest::newRow("sized 0 follows the set")
        << kOtherSet << true << qint64(0) << setAttributes(120);
}

void TestEmoCommon::pictureSize()
{
    QFETCH(QString, picture);
    QFETCH(bool, sized);
    QFETCH(qint64, size);
    QFETCH(QString, attributes);
    // Replaces the table from init() by a single code, so the path in the data row alone decides
    // the attributes.
    m_context->setEmoticonCodeList({ { "/:p", picture } });
    QCOMPARE(EmoCommon::codesToHtml("/:p", sized, size), tagOf(picture, attributes));
}

void TestEmoCommon::wholeTagByteForByte()
{
    // A relative stored path becomes "file:///" and the absolute path.
    const QString expected = QStringLiteral("a<img src = \"file:///") + QDir::currentPath()
        + QStringLiteral("/Resources/Emotion/emoji/e1.png\" width=\"49px\" height=\"49px\" "
                         "onload=\"javascript:ImgInit(this);\"/>b");
    // The expected text is spelled out instead of built with tagOf(), so a mistake in the helpers
    // cannot hide here. In "a/:abb" the code "/:ab" is taken and the last "b" stays.
    QCOMPARE(EmoCommon::codesToHtml("a/:abb", false, 0).toUtf8(), expected.toUtf8());
}

void TestEmoCommon::agreesWithTheStepByStepConversion()
{
    // Random texts of code pieces, stray marks and tag openings: the remembered
    // positions must find what searching afresh at every step finds.
    const QStringList pieces = { "/:a", "/:ab", "/:abc", "/:w", "/:o",         "/:",   "/", ":",
                                 "a",   "b",    "c",     " ",   "<img src=\"", "\"/>", "x" };
    // The fixed seed gives the same 300 texts in each run, so a failure can be repeated.
    QRandomGenerator random(24);
    for (int round = 0; round < 300; ++round) {
        QString text;
        // The count runs from 0 to 39, so empty texts can occur too. Codes also form across
        // pieces: "/:", "a" and "b" in a row read as "/:ab".
        const int count = random.bounded(40);
        for (int i = 0; i < count; ++i)
            text += pieces.at(random.bounded(pieces.size()));
        QCOMPARE(EmoCommon::codesToHtml(text, false, 0),
                 referenceCodesToHtml(text, pictureTable()));
        QCOMPARE(EmoCommon::codesToNames(text), referenceCodesToNames(text, nameTable()));
    }
}

void TestEmoCommon::convertNextCodeSteps()
{
    QString remaining = "x/:ab y/:o";
    QString result;
    // Starts at a value that is no valid result, so the check of index shows that the call has set
    // it.
    int index = 99;
    EmoCommon::convertNextCode(remaining, index, result, false, 0);
    QCOMPARE(index, 1); // "/:ab" is second of /:a, /:ab, /:abc, /:o, /:w, /:z
    QCOMPARE(result, "x" + tagOf(kEmoji, setAttributes(49)));
    QCOMPARE(remaining, QString(" y/:o"));
    EmoCommon::convertNextCode(remaining, index, result, false, 0);
    QCOMPARE(index, 3);
    // Nothing is left after the second code, so this call reports -1 and adds nothing. The three
    // calls together must give the same text as one codesToHtml() call.
    EmoCommon::convertNextCode(remaining, index, result, false, 0);
    QCOMPARE(index, -1);
    QCOMPARE(result, EmoCommon::codesToHtml("x/:ab y/:o", false, 0));
}

void TestEmoCommon::tableReplacedBetweenSteps()
{
    // Each step reads the table afresh: a code removed from the context is no
    // longer converted by the next step.
    QString remaining = "/:a /:z";
    QString result;
    int index = 0;
    EmoCommon::convertNextCode(remaining, index, result, false, 0);
    // The first call has left " /:z" in remaining. With "/:z" gone from the table the next call
    // finds no code, reports -1 and appends the rest as plain text.
    m_context->setEmoticonCodeList({ { "/:a", kKeim } });
    EmoCommon::convertNextCode(remaining, index, result, false, 0);
    QCOMPARE(index, -1);
    QCOMPARE(result, tagOf(kKeim, setAttributes(40)) + " /:z");
}

void TestEmoCommon::htmlToCodes_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    QTest::newRow("direct form") << "x<img src=\"/:a\"/>y"
                                 << "x/:ay";
    QTest::newRow("blank form") << "x<img src=\"/:ab\" />y"
                                << "x/:aby";
    QTest::newRow("several identical tags")
        << "<img src=\"/:w\"/>-<img src=\"/:w\"/>-<img src=\"/:w\"/>"
        << "/:w-/:w-/:w";
    QTest::newRow("two codes, both forms") << "<img src=\"/:a\"/><img src=\"/:o\" />"
                                           << "/:a/:o";
    // The first code in the text decides: when it is not inside a tag of a known form, the
    // conversion ends there and later tags stay. The row after this one shows that tags before
    // such a code are still converted.
    QTest::newRow("plain code before a tag stops") << "/:o then <img src=\"/:a\"/>"
                                                   << "/:o then <img src=\"/:a\"/>";
    QTest::newRow("tag before a plain code converts")
        << "<img src=\"/:a\"/> then /:o <img src=\"/:w\"/>"
        << "/:a then /:o <img src=\"/:w\"/>";
    QTest::newRow("no code") << "<img src=\"x.png\"/>"
                             << "<img src=\"x.png\"/>";
    // This is the form with blanks that codesToHtml() writes, so its output is not turned back by
    // htmlToCodes().
    QTest::newRow("other attribute form left") << "<img src = \"/:a\"/>"
                                               << "<img src = \"/:a\"/>";
}

void TestEmoCommon::htmlToCodes()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(EmoCommon::htmlToCodes(html), expected);
}

void TestEmoCommon::codesToNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("shortest code wins") << "x/:ab"
                                        << "x[smile]b";
    QTest::newRow("all codes") << "/:w and /:o/:z"
                               << "[wave] and [other][smile]";
    QTest::newRow("no code") << "plain /: text"
                             << "plain /: text";
    QTest::newRow("empty") << ""
                           << "";
}

void TestEmoCommon::codesToNames()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(EmoCommon::codesToNames(text), expected);
}

void TestEmoCommon::singleLookups()
{
    QCOMPARE(EmoCommon::codeToImagePath("/:ab"), kEmoji);
    QCOMPARE(EmoCommon::codeToImagePath("/:AB"), QString()); // case-sensitive
    QCOMPARE(EmoCommon::codeToImagePath("/:nope"), QString());
    // /:a and /:z share a picture: the first code in ascending order.
    QCOMPARE(EmoCommon::imagePathToCode(kKeim), QString("/:a"));
    QCOMPARE(EmoCommon::imagePathToCode("Resources/Emotion/none.png"), QString());
    // The code may stand anywhere in the text, but the "/:" mark alone is not enough, as the next
    // check shows.
    QVERIFY(EmoCommon::containsEmoticonCode("x /:w"));
    QVERIFY(!EmoCommon::containsEmoticonCode("x /:q"));
}

void TestEmoCommon::emptyCodesSkipped()
{
    // An empty code would match at every position: every conversion must
    // still end, and treat the table as if it were not there.
    m_context->setEmoticonCodeList({ { "", kKeim }, { "/:a", kKeim } });
    m_context->setEmoticonNameMap({ { "", "nothing" }, { "/:a", "smile" } });
    QCOMPARE(EmoCommon::codesToHtml("x/:a y", false, 0),
             "x" + tagOf(kKeim, setAttributes(40)) + " y");
    QCOMPARE(EmoCommon::codesToHtml("no code /:", false, 0), QString("no code /:"));
    QCOMPARE(EmoCommon::codesToNames("x/:a y"), QString("x[smile] y"));
    QCOMPARE(EmoCommon::codesToNames("no code"), QString("no code"));
    // The second tag has an empty source, which an empty code would match. It must stay as it is
    // while the first tag is converted.
    QCOMPARE(EmoCommon::htmlToCodes("<img src=\"/:a\"/> <img src=\"\"/>"),
             QString("/:a <img src=\"\"/>"));
    QCOMPARE(EmoCommon::codeToImagePath(""), QString());
    QCOMPARE(EmoCommon::imagePathToCode(kKeim), QString("/:a"));
    QVERIFY(!EmoCommon::containsEmoticonCode("text"));
    // A single step must also report that no code was found, instead of matching the empty code at
    // position 0 without shortening the text.
    QString remaining = "text";
    QString result;
    int index = 0;
    EmoCommon::convertNextCode(remaining, index, result, false, 0);
    QCOMPARE(index, -1);
    QCOMPARE(result, QString("text"));
}

void TestEmoCommon::escapedTextKeepsItsMarkup()
{
    // Plain text from outside is escaped before the conversion; no built-in
    // code holds a character that escaping changes.
    const QString escaped = QString("<b>/:a</b> & /:w\"/:o").toHtmlEscaped();
    // Escaping leaves "/:a", "/:w" and "/:o" intact, so they are still converted, while the
    // escaped angle brackets, ampersand and quote pass through unchanged next to the new tags.
    const QString html = EmoCommon::codesToHtml(escaped, false, 0);
    QCOMPARE(html,
             "&lt;b&gt;" + tagOf(kKeim, setAttributes(40)) + "&lt;/b&gt; &amp; "
                 + tagOf(kPelemoji, setAttributes(40)) + "&quot;"
                 + tagOf(kOutside, kPlainAttributes));
    QCOMPARE(EmoCommon::codesToNames(escaped),
             QString("&lt;b&gt;[smile]&lt;/b&gt; &amp; [wave]&quot;[other]"));
}

void TestEmoCommon::forwardersReturnTheirTargetsResult_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("codes") << "a /:ab b /:a";
    QTest::newRow("tags") << "<img src=\"/:w\"/> <img src=\"/:o\" />";
    QTest::newRow("no code") << "plain";
    // Of the four texts, this is the one for which imagePathToCode() finds a code.
    QTest::newRow("path") << kKeim;
}

void TestEmoCommon::forwardersReturnTheirTargetsResult()
{
    QFETCH(QString, text);
    QCOMPARE(CommonFun::emoticonCodesToHtml(text, false, 0),
             EmoCommon::codesToHtml(text, false, 0));
    QCOMPARE(CommonFun::emoticonCodesToHtml(text, true, 30),
             EmoCommon::codesToHtml(text, true, 30));
    QCOMPARE(CommonFun::emoticonCodesToText(text), EmoCommon::codesToNames(text));
    QCOMPARE(CommonFun::htmlToEmoticonCodes(text), EmoCommon::htmlToCodes(text));
    // In the first row mid(2, 4) cuts out "/:ab", which has a picture. The other rows give pieces
    // that are no codes, so the empty result is compared as well.
    QCOMPARE(CommonFun::codeToImagePath(text.mid(2, 4)),
             EmoCommon::codeToImagePath(text.mid(2, 4)));
    QCOMPARE(CommonFun::imagePathToCode(text), EmoCommon::imagePathToCode(text));
}

TOVANE_TEST_MAIN(TestEmoCommon, QCoreApplication)
#include "tst_emocommon.moc"
