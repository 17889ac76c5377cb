/*
 * Checks how pictures are collected from a message body, either as a map of their details or as a
 * list of paths, and also the escaping, shortening and wrapping of text. One AppContext and one
 * set of user settings serve the whole run. After each row cleanup() removes the registered
 * database lookups and the recorded calls, so a test that needs lookups registers them itself.
 * Expected picture details are compared as one line of text that describe() builds. The wrapping
 * tests measure with a real font and derive their pixel widths from it.
 */
#include "core/appcontext.h"
#include "core/commonfun.h"
#include "records/messages/dbmessagesave.h"
#include "records/messages/messageimageinfo.h"
#include "settings/usersettingdata.h"
#include "testmain.h"

#include <QFileInfo>
#include <QFontMetrics>

#include <memory>

namespace {

const QString kUserId = QStringLiteral("u1");

// Puts the tags where pictures are looked for; the same tags outside a body element are ignored.
QString bodyOf(const QString &tags)
{
    return QStringLiteral("<html><head></head><body style=\"x\">") + tags
        + QStringLiteral("</body></html>");
}

// The collection as one text: "name|fileid|sequence|height|width|subdir",
// entries in map order joined by ";".
QString describe(const QMap<QString, MessageImageInfo> &images)
{
    // Empty fields keep their bar, so a picture known only by name and file id reads
    // "a.png|f1||||". The order is that of the map's keys, not that of the tags in the body.
    QStringList entries;
    for (auto it = images.cbegin(); it != images.cend(); ++it) {
        const MessageImageInfo &info = it.value();
        entries << QStringList { it.key(),        info.fileId,    info.sequenceId,
                                 info.trueHeight, info.trueWidth, info.subDir }
                       .join('|');
    }
    return entries.join(';');
}

// One recorded lookup: which of the two stores was asked, and with which ids.
struct LookupCall
{
    QString store;
    QString chatId;
    QString messageId;
};

} // namespace

// The pictures of a message body, the escaping helpers, short labels and
// wrapping to a pixel width.
class TestMessageImages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void collectMessageImages_data();
    void collectMessageImages();
    void missingSequenceFromTheStores_data();
    void missingSequenceFromTheStores();
    void nothingRegisteredGivesEmptySequence();
    void collectMessageImagePaths_data();
    void collectMessageImagePaths();
    void hostileBodiesEnd_data();
    void hostileBodiesEnd();

    void escaping_data();
    void escaping();
    void truncateByWeight_data();
    void truncateByWeight();
    void wrapping_data();
    void wrapping();
    void wrappingKeepsPairsWhole_data();
    void wrappingKeepsPairsWhole();

private:
    void registerRecordingLookups();

    std::unique_ptr<AppContext> m_context;
    // The directory made for this run; page-relative picture sources are expected to resolve below
    // it.
    QString m_root;
    // Filled by the recording lookups and emptied by cleanup(), so its size counts the calls of a
    // single row.
    QList<LookupCall> m_calls;
};

// Runs once, before the _data functions, so m_root is already set when they build expected paths.
// The user directory is the root plus "/u1", the folder that the relative sources name.
void TestMessageImages::initTestCase()
{
    m_context = std::make_unique<AppContext>();
    CommonFun::setAppContext(m_context.get());
    m_root = TestSupport::makeCaseDir(QStringLiteral("messagefiles"));
    UserSettingData *settings = UserSettingData::instance();
    settings->strMsgFilePath = m_root;
    settings->strUserId = kUserId;
    settings->strUserDir = m_root + QLatin1Char('/') + kUserId;
}

void TestMessageImages::cleanup()
{
    // The recording lookups capture this test object and are registered statically. Without this
    // reset they would still answer in later rows, and nothingRegisteredGivesEmptySequence would
    // get a sequence.
    AppContext::registerDatabaseFactories({});
    m_calls.clear();
}

// Registers a lookup for each store that notes the call and answers with a sequence naming its
// origin, for example "agent-m1". The result alone then tells which store was used.
void TestMessageImages::registerRecordingLookups()
{
    AppContext::DatabaseFactories stores;
    const auto recorder = [this](const QString &store) {
        // The store name is captured by value, because the reference it arrives in refers to a
        // temporary that is gone when the lookup is called.
        return [this, store](const QString &chatId, const QString &messageId) {
            m_calls.append({ store, chatId, messageId });
            DBMessageSave saved;
            saved.sequenceId = store + QLatin1Char('-') + messageId;
            return saved;
        };
    };
    stores.messageLookup = recorder(QStringLiteral("message"));
    stores.agentMessageLookup = recorder(QStringLiteral("agent"));
    AppContext::registerDatabaseFactories(stores);
}

void TestMessageImages::collectMessageImages_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");

    // The file lies directly in picRec, so the last field stays empty; the next row has the folder
    // 202401 between picRec and the file, and that becomes the sub-directory.
    QTest::newRow("directly in picRec: no sub-directory")
        << bodyOf("<img src=\"/d/u1/picRec/a.jpg\" name=\"a.jpg\" fileid=\"f1\" sequence=\"7\" "
                  "trueheight=\"10\" truewidth=\"20\"/>")
        << "a.jpg|f1|7|10|20|";
    QTest::newRow("in a folder below picRec")
        << bodyOf("<img src=\"file:///d/u1/picRec/202401/b.png\" name=\"b.png\" fileid=\"f2\" "
                  "sequence=\"8\"/>")
        << "b.png|f2|8|||202401";
    // The path would give 202401, but an explicit attribute takes precedence.
    QTest::newRow("subdir attribute wins")
        << bodyOf("<img src=\"/d/picRec/202401/c.png\" name=\"c.png\" fileid=\"f3\" "
                  "sequence=\"9\" subdir=\"mine\"/>")
        << "c.png|f3|9|||mine";
    // The folder "x" is not taken, because the path has no picRec in front of it.
    QTest::newRow("src outside picRec") << bodyOf("<img src=\"/d/other/x/c.png\" name=\"c.png\" "
                                                  "fileid=\"f3\" sequence=\"9\"/>")
                                        << "c.png|f3|9|||";
    QTest::newRow("name without a dot gets .jpg")
        << bodyOf("<img fileid=\"f4\" src=\"s\" name=\"photo\" sequence=\"1\"/>")
        << "photo.jpg|f4|1|||";
    // The marker is found although a folder stands before it in the name. Only that tag is
    // dropped; the next one is still collected.
    QTest::newRow("failed download skipped")
        << bodyOf("<img src=\"s\" name=\"img/downagain.png\" fileid=\"f5\" sequence=\"1\"/>"
                  "<img src=\"s\" name=\"ok.png\" fileid=\"f6\" sequence=\"2\"/>")
        << "ok.png|f6|2|||";
    // All three slashes go with the scheme, which leaves "d/pic.png" without a leading slash.
    QTest::newRow("file URL removed from the name")
        << bodyOf("<img src=\"s\" name=\"file:///d/pic.png\" fileid=\"f7\" sequence=\"3\"/>")
        << "d/pic.png|f7|3|||";
    // The name is the map's key, so the second tag replaces the first entry whole, file id and
    // sequence included.
    QTest::newRow("later of two equal names wins")
        << bodyOf("<img src=\"s\" name=\"same.png\" fileid=\"first\" sequence=\"1\"/><p>x</p>"
                  "<img src=\"s\" name=\"same.png\" fileid=\"second\" sequence=\"2\"/>")
        << "same.png|second|2|||";
    QTest::newRow("ordered by name")
        << bodyOf("<img src=\"s\" name=\"b.png\" fileid=\"2\" sequence=\"1\"/>"
                  "<img src=\"s\" name=\"a.png\" fileid=\"1\" sequence=\"1\"/>")
        << "a.png|1|1|||;b.png|2|1|||";
    // The tag is not closed with "/>", so it cannot be read as XML. It still has enough attributes
    // to count as a picture, so an entry appears with all values empty, and the empty name gets
    // the default ending.
    QTest::newRow("tag that is not XML")
        << bodyOf("<img src=\"s\" name=\"n.png\" fileid=\"f\">") << ".jpg|||||";
    // Fewer than three values do not make a picture; a file id beside these two would be enough.
    QTest::newRow("only two values: not a picture")
        << bodyOf("<img src=\"s\" name=\"n.png\"/>") << "";
    // The count goes by occurrences, not by distinct names. Repeated attributes are not valid XML,
    // so the values are empty as in the row for a tag that is not XML.
    QTest::newRow("same attribute three times counts")
        << bodyOf("<img src=\"a\" src=\"b\" src=\"c\"/>") << ".jpg|||||";
    QTest::newRow("outside the body ignored")
        << "<img src=\"s\" name=\"out.png\" fileid=\"f\"/>" + bodyOf("") << "";
    QTest::newRow("no body") << "<img src=\"s\" name=\"n.png\" fileid=\"f\" sequence=\"1\"/>"
                             << "";
    // The searched part runs from the first body start to the last body end, so a tag between two
    // bodies is included.
    QTest::newRow("between two bodies")
        << "<body><img src=\"s\" name=\"a.png\" fileid=\"1\" sequence=\"1\"/></body>"
           "<img src=\"s\" name=\"b.png\" fileid=\"2\" sequence=\"1\"/>"
           "<body></body>"
        << "a.png|1|1|||;b.png|2|1|||";
}

void TestMessageImages::collectMessageImages()
{
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(describe(CommonFun::collectMessageImages(html, "room1")), expected);
}

// Only ids starting with "KFCNL" in capitals go to the agent store. Other ids, the empty one
// included, go to the message store.
void TestMessageImages::missingSequenceFromTheStores_data()
{
    QTest::addColumn<QString>("chatId");
    QTest::addColumn<QString>("store");

    QTest::newRow("customer-service chat") << "KFCNL0001"
                                           << "agent";
    QTest::newRow("one-to-one chat") << "u1_u2"
                                     << "message";
    QTest::newRow("group chat") << "room42"
                                << "message";
    QTest::newRow("no chat id") << ""
                                << "message";
    QTest::newRow("prefix compared exactly") << "kfcnl0001"
                                             << "message";
}

void TestMessageImages::missingSequenceFromTheStores()
{
    QFETCH(QString, chatId);
    QFETCH(QString, store);
    registerRecordingLookups();
    // Three cases in one body: a missing sequence that has to be looked up, one given in the tag,
    // and a failed download. The third has no sequence either, so the single recorded call shows
    // that it is skipped before any lookup.
    const QString html
        = bodyOf("<img src=\"s\" name=\"a.png\" fileid=\"f1\" msgid=\"m1\"/>"
                 "<img src=\"s\" name=\"b.png\" fileid=\"f2\" msgid=\"m2\" sequence=\"12\"/>"
                 "<img src=\"s\" name=\"downagain.png\" fileid=\"f3\" msgid=\"m3\"/>");
    QCOMPARE(describe(CommonFun::collectMessageImages(html, chatId)),
             "a.png|f1|" + store + "-m1|||;b.png|f2|12|||");
    // Asked once, for the picture without a sequence.
    QCOMPARE(m_calls.size(), 1);
    QCOMPARE(m_calls.first().store, store);
    QCOMPARE(m_calls.first().chatId, chatId);
    QCOMPARE(m_calls.first().messageId, QString("m1"));
}

// Without registered lookups a missing sequence stays empty and the picture is kept. Both chat ids
// are needed, because each leads to a different store.
void TestMessageImages::nothingRegisteredGivesEmptySequence()
{
    const QString html = bodyOf("<img src=\"s\" name=\"a.png\" fileid=\"f1\" msgid=\"m1\"/>");
    QCOMPARE(describe(CommonFun::collectMessageImages(html, "KFCNL1")), QString("a.png|f1||||"));
    QCOMPARE(describe(CommonFun::collectMessageImages(html, "u1_u2")), QString("a.png|f1||||"));
}

void TestMessageImages::collectMessageImagePaths_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("includeEmoticons");
    QTest::addColumn<QStringList>("expected");

    // Source, type and style are the three values that make a tag count as a picture for the path
    // list.
    const auto tag = [](const QString &source) {
        return QStringLiteral("<img src=\"%1\" type=\"0\" style=\"max-width:100px\"/>").arg(source);
    };
    // The results are absolute, so the root is made absolute as well before it goes into the
    // expected paths.
    const QString root = QFileInfo(m_root).absoluteFilePath();
    // The scheme and three slashes are cut. A path stays absolute only if a fourth slash was
    // there, as in the second tag.
    QTest::newRow("file URL dropped")
        << bodyOf(tag("file:///data/a.png") + tag("file:////abs/b.png")) << false
        << QStringList { "data/a.png", "/abs/b.png" };
    // The leading ".." stands for the root, with or without the file scheme in front:
    // "../u1/dynamic/y.png" becomes the root plus "/u1/dynamic/y.png".
    QTest::newRow("page-relative made absolute")
        << bodyOf(tag("../u1/picFavorite/x.png") + tag("file:///../u1/dynamic/y.png")) << false
        << QStringList { root + "/u1/picFavorite/x.png", root + "/u1/dynamic/y.png" };
    // Emoticons are let in here, to show that this switch does not bring back the failed pictures.
    QTest::newRow("failed and placeholder pictures skipped")
        << bodyOf(tag("/p/failed.png") + tag("/p/downagain.png") + tag("/p/ok.png")) << true
        << QStringList { "/p/ok.png" };
    QTest::newRow("emoticons left out")
        << bodyOf(tag("/app/Resources/Emotion/emoji/e1.png") + tag("/p/z.png")) << false
        << QStringList { "/p/z.png" };
    QTest::newRow("emoticons included")
        << bodyOf(tag("/app/Resources/Emotion/emoji/e1.png") + tag("/p/z.png")) << true
        << QStringList { "/app/Resources/Emotion/emoji/e1.png", "/p/z.png" };
    // The result is a list in the order of the tags, unlike the map of collectMessageImages, which
    // sorts by name.
    QTest::newRow("document order")
        << bodyOf(tag("/p/3.png") + "<p>x</p>" + tag("/p/1.png") + tag("/p/2.png")) << false
        << QStringList { "/p/3.png", "/p/1.png", "/p/2.png" };
    QTest::newRow("empty source skipped")
        << bodyOf("<img src=\"\" type=\"0\" style=\"s\"/>" + tag("/p/1.png")) << false
        << QStringList { "/p/1.png" };
    // The second tag has three attributes too, but name and file id do not count here, so it is
    // left out. For collectMessageImages these two do count, so the two functions can pick
    // different tags from one body.
    QTest::newRow("style and type count as values")
        << bodyOf("<img style=\"a\" type=\"b\" src=\"/p/s.png\"/><img src=\"/p/no.png\" "
                  "name=\"n\" fileid=\"f\"/>")
        << false << QStringList { "/p/s.png" };
}

void TestMessageImages::collectMessageImagePaths()
{
    QFETCH(QString, html);
    QFETCH(bool, includeEmoticons);
    QFETCH(QStringList, expected);
    QCOMPARE(CommonFun::collectMessageImagePaths(html, includeEmoticons), expected);
}

// Very long or malformed bodies, which must be finished in reasonable time. With 2^20 characters,
// a scan that starts over at each position would need about 10^12 steps.
void TestMessageImages::hostileBodiesEnd_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("pictures");

    const int megabyte = 1 << 20;
    QTest::newRow("1 MB after an unclosed <img")
        << "<body>x<img src=\"a\" name=\"" + QString(megabyte, 'a') + "</body>" << 0;
    // The repeated piece is 13 characters long, so the division brings the text to just under 1
    // MB. No name is given, and pictures without one share the key ".jpg", so the map cannot hold
    // more than one.
    QTest::newRow("1 MB of <img without >")
        << "<body>" + QString("<img src=\"a\" ").repeated(megabyte / 13) + "</body>" << 1;
    QTest::newRow("1 MB of quotes after <img")
        << "<body><img src=" + QString(megabyte, '"') + "></body>" << 0;
    // The number in each attribute name keeps the names distinct, because repeated names would
    // make the tag invalid XML.
    QString attributes;
    for (int i = 0; i < 10000; ++i)
        attributes += QStringLiteral(" a%1=\"%1\"").arg(i);
    QTest::newRow("a tag of 10,000 attributes")
        << bodyOf("<img" + attributes + " src=\"s\" name=\"n.png\" fileid=\"f\"/>") << 1;
    QTest::newRow("10,000 <body") << QString("<body").repeated(10000)
            + "<img src=\"s\" "
              "name=\"n.png\" "
              "fileid=\"f\"/></body>"
                                  << 1;
    QTest::newRow("10,000 src= in one tag")
        << bodyOf("<img " + QString("src=\"").repeated(10000) + ">") << 1;
}

void TestMessageImages::hostileBodiesEnd()
{
    QFETCH(QString, html);
    QFETCH(int, pictures);
    QCOMPARE(CommonFun::collectMessageImages(html, "room1").size(), pictures);
    // The paths are not compared; for this function the row only requires that the call returns.
    CommonFun::collectMessageImagePaths(html, true);
}

// The first column selects the helper: "lt" replaces only the less-than sign, "angle" replaces
// both brackets, and "js" prepares text for a JavaScript string.
void TestMessageImages::escaping_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("less-than only") << "lt"
                                    << "a<b>&\""
                                    << "a&lt;b>&\"";
    // The ampersand is left alone, which also keeps entities already in the text from being
    // escaped twice, as the next two rows show.
    QTest::newRow("angle brackets") << "angle"
                                    << "<a href=\"x\">&</a>"
                                    << "&lt;a href=\"x\"&gt;&&lt;/a&gt;";
    QTest::newRow("existing &lt; kept") << "angle"
                                        << "&lt;"
                                        << "&lt;";
    QTest::newRow("existing &amp; kept") << "angle"
                                         << "&amp;"
                                         << "&amp;";
    QTest::newRow("&quot; becomes a quote") << "angle"
                                            << "&quot;"
                                            << "\"";
    // Two characters become four: the backslash is doubled and the quote gets its own. Escaping
    // the quote first would double the added backslash as well and give five.
    QTest::newRow("backslash then quote") << "js"
                                          << "\\\""
                                          << "\\\\\\\"";
    QTest::newRow("single quote") << "js"
                                  << "it's"
                                  << "it\\'s";
    // Each line end becomes a backslash and a letter, since a raw one may not stand inside a
    // quoted JavaScript string.
    QTest::newRow("CR and LF") << "js"
                               << "a\r\nb"
                               << "a\\r\\nb";
    QTest::newRow("script end stays text") << "js"
                                           << "</script>'+x+'"
                                           << "</script>\\'+x+\\'";
}

void TestMessageImages::escaping()
{
    QFETCH(QString, operation);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // Anything other than "lt" or "angle" falls through to the JavaScript helper, so a mistyped
    // operation in a row would be tested as "js".
    const QString escaped = operation == "lt" ? CommonFun::escapeLessThan(text)
        : operation == "angle"                ? CommonFun::escapeAngleBrackets(text)
                                              : CommonFun::escapeJsString(text);
    QCOMPARE(escaped, expected);
    if (operation == "js")
        QCOMPARE(CommonFun::escapeJsString("\\\"").size(), 4);
}

// Ideographs weigh 2 and letters 1, with a limit of 8. "ab" and three ideographs make exactly 8,
// so the "x" after them is cut and the dots are added; the dots do not count towards the limit.
void TestMessageImages::truncateByWeight_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("five ideographs")
        << QString::fromUtf8("一二三四五") << QString::fromUtf8("一二三四...");
    QTest::newRow("four ideographs")
        << QString::fromUtf8("一二三四") << QString::fromUtf8("一二三四");
    QTest::newRow("eight letters") << "abcdefgh"
                                   << "abcdefgh";
    QTest::newRow("nine letters") << "abcdefghi"
                                  << "abcdefgh...";
    QTest::newRow("mixed") << QString::fromUtf8("ab一二三x") << QString::fromUtf8("ab一二三...");
    // The weight is 7 before the ideograph and would be 9 with it, so the result stops one short
    // of the limit.
    QTest::newRow("ideograph past the limit") << QString::fromUtf8("abcdefg一") << "abcdefg...";
    // Full-width letters weigh 1 each, so eight of them still fit.
    QTest::newRow("outside the weighted range")
        << QString::fromUtf8("ＡＢＣＤＥＦＧＨ") << QString::fromUtf8("ＡＢＣＤＥＦＧＨ");
    QTest::newRow("empty") << ""
                           << "";
    // A character of two units is kept or cut whole.
    QTest::newRow("face across the limit")
        << QStringLiteral("abcdefg\U0001F600") << QStringLiteral("abcdefg...");
    // Six letters and a face reach the limit exactly, so the face weighs 2; after seven letters,
    // as in the row above, it no longer fits.
    QTest::newRow("face at the limit")
        << QStringLiteral("abcdef\U0001F600x") << QStringLiteral("abcdef\U0001F600...");
    QTest::newRow("rare ideograph across the limit")
        << QStringLiteral("abcdefg\U00020000") << QStringLiteral("abcdefg...");
}

void TestMessageImages::truncateByWeight()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(CommonFun::truncateByWeight(text), expected);
}

// Each row serves both wrapping functions. When text is cut, the counted one needs a maximum one
// higher for the same result: it counts lines, including the one that was cut off, where the other
// counts breaks. A maximum of 0 means no limit.
void TestMessageImages::wrapping_data()
{
    QTest::addColumn<int>("widthInLetters"); // -1: narrower than one letter
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("countedMaximum");
    QTest::addColumn<QString>("countedExpected");
    QTest::addColumn<int>("linesUsed");

    QTest::newRow("no limit") << 3 << "aaaaaaaaaa" << 0 << "aaa\naaa\naaa\na" << 0
                              << "aaa\naaa\naaa\na" << 4;
    // At the second break the text so far is "aaa" and "aaa". The last letter makes way for the
    // dots, which gives "aaa" and "aa...".
    QTest::newRow("cut at the second break")
        << 3 << "aaaaaaaaaa" << 2 << "aaa\naa..." << 3 << "aaa\naa..." << 3;
    QTest::newRow("counted cut at the second line")
        << 3 << "aaaaaaaaaa" << 1 << "aa..." << 2 << "aa..." << 2;
    QTest::newRow("fits") << 3 << "aaa" << 1 << "aaa" << 1 << "aaa" << 1;
    QTest::newRow("line feeds counted")
        << 5 << "aa\naa\naa" << 2 << "aa\na..." << 3 << "aa\na..." << 3;
    QTest::newRow("line feeds without limit")
        << 5 << "aa\naa\naa" << 0 << "aa\naa\naa" << 0 << "aa\naa\naa" << 3;
    // There is no letter before the break that could be dropped, so only the dots remain.
    QTest::newRow("line feed first") << 5 << "\naa" << 1 << "..." << 2 << "..." << 2;
    // When not even the first letter fits, the text comes back unbroken and counts as one line.
    QTest::newRow("first letter wider than the width")
        << -1 << "aaaa" << 1 << "aaaa" << 1 << "aaaa" << 1;
    QTest::newRow("empty") << 3 << "" << 1 << "" << 1 << "" << 1;
}

void TestMessageImages::wrapping()
{
    QFETCH(int, widthInLetters);
    QFETCH(QString, text);
    QFETCH(int, maximum);
    QFETCH(QString, expected);
    QFETCH(int, countedMaximum);
    QFETCH(QString, countedExpected);
    QFETCH(int, linesUsed);

    // A fixed-width font gives each letter the same advance, so the width in letters can be turned
    // into pixels. The size is set in pixels to keep it independent of the screen's resolution.
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    const int letter = metrics.horizontalAdvance(QLatin1Char('a'));
    // The narrow row uses a width of one pixel less than a letter, which must still be above zero.
    QVERIFY(letter > 1);
    // Room for the letters and half of one more.
    const int width = widthInLetters < 0 ? letter - 1 : widthInLetters * letter + letter / 2;

    QCOMPARE(CommonFun::wrapTextToWidth(width, text, metrics, maximum), expected);
    // Passed by reference: it carries the maximum in and the number of lines used out, so it needs
    // a copy that may change.
    int lineCount = countedMaximum;
    QCOMPARE(CommonFun::wrapTextToWidthCounted(width, text, metrics, lineCount), countedExpected);
    QCOMPARE(lineCount, linesUsed);
}

void TestMessageImages::wrappingKeepsPairsWhole_data()
{
    QTest::addColumn<int>("widthInLetters");
    QTest::addColumn<int>("maximum");
    for (int width = 1; width <= 4; ++width) {
        for (int maximum : { 0, 1, 2 })
            QTest::addRow("%d letters, at most %d", width, maximum) << width << maximum;
    }
}

// Neither a line feed nor the cut before "..." falls between the halves of a
// character of two units.
void TestMessageImages::wrappingKeepsPairsWhole()
{
    QFETCH(int, widthInLetters);
    QFETCH(int, maximum);
    // The leading letter puts each pair at an odd index, so a break after an even number of units
    // would split one. Dropping a single unit before the dots would do so as well.
    const QString text = QStringLiteral("a\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600");
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    const int width = widthInLetters * metrics.horizontalAdvance(QLatin1Char('a'));
    // Steps over a high surrogate together with its low half, so whatever surrogate is still met
    // on its own is half of a split pair.
    auto splitsPair = [](const QString &wrapped) {
        for (int i = 0; i < wrapped.size(); ++i) {
            if (wrapped.at(i).isHighSurrogate() && i + 1 < wrapped.size()
                && wrapped.at(i + 1).isLowSurrogate())
                ++i;
            else if (wrapped.at(i).isSurrogate())
                return true;
        }
        return false;
    };
    const QString wrapped = CommonFun::wrapTextToWidth(width, text, metrics, maximum);
    QVERIFY2(!splitsPair(wrapped), qPrintable(wrapped.toHtmlEscaped()));
    // With line feeds and dots taken out, the rest must be a beginning of the text: nothing was
    // lost in the middle or reordered. The text itself contains neither, so the removal cannot
    // hide a difference.
    QVERIFY(
        text.startsWith(QString(wrapped).remove(QLatin1Char('\n')).remove(QLatin1String("..."))));
    int lineCount = maximum;
    const QString counted = CommonFun::wrapTextToWidthCounted(width, text, metrics, lineCount);
    QVERIFY2(!splitsPair(counted), qPrintable(counted.toHtmlEscaped()));
}

// QFontMetrics needs a QGuiApplication, so a plain core application would not do.
TOVANE_TEST_MAIN(TestMessageImages, QGuiApplication)
#include "tst_message_images.moc"
