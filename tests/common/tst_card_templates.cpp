/*
 * Compares the HTML blocks that CommonFun builds for card messages with literal expected texts,
 * character by character. goldenTexts_data calls the builders while it fills the table, so
 * goldenTexts only compares two strings. The file line and the unsupported notice have tests of
 * their own, since one contains an icon path found at run time and the other a translated text.
 * Odd spacing and punctuation in the expected texts count too: a tidier template fails here.
 */
#include "core/commonfun.h"
#include "testmain.h"
#include "testpaths.h"

#include <QTranslator>

// The card message blocks against golden texts written from the views'
// templates.
class TestCardTemplates : public QObject
{
    Q_OBJECT

private slots:
    void goldenTexts_data();
    void goldenTexts();
    void fileLineIconFollowsTheFileType();
    void unsupportedIsTranslated();
};

void TestCardTemplates::goldenTexts_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("golden");

    // The arguments are text, id and message id, while the output places the id first.
    QTest::newRow("button") << CommonFun::cardButtonHtml("Agree", "btn-1", "msg-9")
                            << "<div id=\"btn-1\" msgid=\"msg-9\" class=\"cardbtn\" "
                               "onclick=\"cardbtnclicked(this)\">Agree</div>";
    // The name is the part of the path after the last slash; its space stays as it is in both
    // places.
    QTest::newRow("picture")
        << CommonFun::cardPictureHtml("f-1", "/data/pic/a b.png")
        << "<div class=\"cardimg\" fileid = \"f-1\" style=\"background:url(&quot;/data/pic/a "
           "b.png&quot;) center no-repeat;\" name=\"a b.png\"></div>";
    // With both ids given, the left picture is used and the right one left out. Left flag 1 means
    // 63 pixels, and the text margin is 8 more, 71.
    QTest::newRow("mixed, left flag 1")
        << CommonFun::cardMixedHtml("hello", "L1", "/p/x.png", 1, "R1", "http://r.test/y.png", 1)
        << "<div style=\"margin:16px 12px 12px 12px;\"><img fileid = \"L1\" src=\"/p/x.png\" "
           "name=\"x.png\" style=\"width:63px;height:63px;float:left;\"/><div "
           "class=\"cardMixContentText\" style=\"margin-left:71px;min-height:63px;\">hello</div>"
           "</div>";
    // Left flag 0 gives a picture of 21 pixels, so the margin becomes 29 and the minimum height
    // 21.
    QTest::newRow("mixed, left flag 0")
        << CommonFun::cardMixedHtml("hello", "L1", "/p/x.png", 0, QString(), QString(), 0)
        << "<div style=\"margin:16px 12px 12px 12px;\"><img fileid = \"L1\" src=\"/p/x.png\" "
           "name=\"x.png\" style=\"width:21px;height:21px;float:left;\"/><div "
           "class=\"cardMixContentText\" style=\"margin-left:29px;min-height:21px;\">hello</div>"
           "</div>";
    // An empty left id selects the right picture. On this side flag 1 gives 21 pixels and flag 0
    // gives 63, and the text block has no minimum height.
    QTest::newRow("mixed, right flag 1")
        << CommonFun::cardMixedHtml("hello", QString(), "/p/x.png", 1, "R1", "http://r.test/y.png",
                                    1)
        << "<div style=\"margin:16px 12px 12px 12px;\"><div class=\"cardMixContentText\" "
           "style=\"margin-right:29px;\">hello</div><img fileid = \"R1\" "
           "src=\"http://r.test/y.png\" name=\"x.png\" "
           "style=\"width:21px;height:21px;float:right;\"/></div>";
    QTest::newRow("mixed, right flag 0")
        << CommonFun::cardMixedHtml("hello", QString(), "/p/x.png", 1, "R1", "y.png", 0)
        << "<div style=\"margin:16px 12px 12px 12px;\"><div class=\"cardMixContentText\" "
           "style=\"margin-right:71px;\">hello</div><img fileid = \"R1\" src=\"y.png\" "
           "name=\"x.png\" style=\"width:63px;height:63px;float:right;\"/></div>";
    // The ids decide, not the paths: both paths are given here, yet without an id no picture
    // appears and the result has the form of cardTextHtml.
    QTest::newRow("mixed, no picture: the plain block in #121A2C")
        << CommonFun::cardMixedHtml("hello", QString(), "/p/x.png", 1, QString(), "y.png", 1)
        << "<div style=\"color:#121A2C;font-family:microsoft yahei;font-size:15px;"
           "padding:10px 12px 0 12px;;\">hello</div>";
    // The arguments after the text are title, colour and bold; for plain text the colour is that
    // of the letters.
    QTest::newRow("text: the doubled semicolon")
        << CommonFun::cardTextHtml("body", false, "#333333", false)
        << "<div style=\"color:#333333;font-family:microsoft yahei;font-size:15px;"
           "padding:10px 12px 0 12px;;\">body</div>";
    QTest::newRow("bold text")
        << CommonFun::cardTextHtml("body", false, "#333333", true)
        << "<div style=\"color:#333333;font-family:microsoft yahei;font-size:15px;"
           "padding:10px 12px 0 12px;;font-weight:bold;\">body</div>";
    // In a title the given colour moves to the background, and the letters turn white.
    QTest::newRow("title: background before font-family")
        << CommonFun::cardTextHtml("Title", true, "#e6513d", false)
        << "<div style=\"color:#ffffff;background-color:#e6513d;font-family:microsoft yahei;"
           "font-size:17px;height:25px;padding:8px 12px 5px 12px;\" class=\"cardtitle;\">"
           "Title</div>";
    QTest::newRow("bold title")
        << CommonFun::cardTextHtml("Title", true, "#e6513d", true)
        << "<div style=\"color:#ffffff;background-color:#e6513d;font-family:microsoft yahei;"
           "font-size:17px;height:25px;padding:8px 12px 5px 12px;\" "
           "class=\"cardtitle;font-weight:bold;\">Title</div>";
    // Without a colour the background declaration is dropped completely, and the letters get an
    // empty colour instead of white.
    QTest::newRow("title without colour")
        << CommonFun::cardTextHtml("Title", true, QString(), false)
        << "<div style=\"color:;font-family:microsoft yahei;font-size:17px;"
           "height:25px;padding:8px 12px 5px 12px;\" class=\"cardtitle;\">Title</div>";
    // Label and value are joined without a separator, so the space comes from the label itself.
    QTest::newRow("line") << CommonFun::cardLineHtml("Amount: ", "12")
                          << "<div class=\"cardline\"><div class=\"cardIcon\">&#xe615</div>"
                             "<div class=\"cardContentText\">Amount: 12</div></div>";

    // Values from outside are escaped and placed once: placeholder texts
    // inside them stay as they are.
    QTest::newRow("button, hostile values")
        << CommonFun::cardButtonHtml("%3<b>", "%2\"x", "%1&")
        << "<div id=\"%2&quot;x\" msgid=\"%1&amp;\" class=\"cardbtn\" "
           "onclick=\"cardbtnclicked(this)\">%3&lt;b&gt;</div>";
    // A colour that does not pass as one is left out, not escaped, so "color:" stays empty while
    // the text keeps its escaped characters.
    QTest::newRow("text, hostile values")
        << CommonFun::cardTextHtml("%5 %2 <i>\"&", false, "%4\" onmouseover=\"x", false)
        << "<div style=\"color:;font-family:microsoft yahei;"
           "font-size:15px;padding:10px 12px 0 12px;;\">%5 %2 &lt;i&gt;&quot;&amp;</div>";
    // A rejected colour gives the same title as no colour at all: no background and no white
    // letters.
    QTest::newRow("title, hostile colour")
        << CommonFun::cardTextHtml("%1", true, "%1\"<", false)
        << "<div style=\"color:;font-family:microsoft yahei;"
           "font-size:17px;height:25px;padding:8px 12px 5px 12px;\" class=\"cardtitle;\">%1</div>";
    // The value is dropped as a whole; it is not cut at the first semicolon to save the "red".
    QTest::newRow("title, a colour with declarations")
        << CommonFun::cardTextHtml("T", true, "red;position:fixed;top:0", false)
        << "<div style=\"color:;font-family:microsoft yahei;"
           "font-size:17px;height:25px;padding:8px 12px 5px 12px;\" class=\"cardtitle;\">T</div>";
    // Colour names pass as well as # values, so a check for hexadecimal digits alone would fail
    // here.
    QTest::newRow("text, a colour's name")
        << CommonFun::cardTextHtml("b", false, "teal", false)
        << "<div style=\"color:teal;font-family:microsoft yahei;font-size:15px;"
           "padding:10px 12px 0 12px;;\">b</div>";
    // The path appears twice, in full as the source and shortened to its file name, and is escaped
    // in both places.
    QTest::newRow("mixed, hostile values")
        << CommonFun::cardMixedHtml("%2 & %5", "%4\"", "/p/%3\"<.png", 1, QString(), QString(), 0)
        << "<div style=\"margin:16px 12px 12px 12px;\"><img fileid = \"%4&quot;\" "
           "src=\"/p/%3&quot;&lt;.png\" name=\"%3&quot;&lt;.png\" "
           "style=\"width:63px;height:63px;float:left;\"/><div class=\"cardMixContentText\" "
           "style=\"margin-left:71px;min-height:63px;\">%2 &amp; %5</div></div>";
    // Inside url() the quote passes two layers: a backslash for the CSS string, then &quot; for
    // the HTML attribute. The name is no CSS, so it gets only the second.
    QTest::newRow("picture, hostile values")
        << CommonFun::cardPictureHtml("%2", "x/%1\"&.png")
        << "<div class=\"cardimg\" fileid = \"%2\" style=\"background:url(&quot;x/%1\\&quot;"
           "&amp;.png&quot;) center no-repeat;\" name=\"%1&quot;&amp;.png\"></div>";
    // The quotes around the path keep its brackets and semicolons inside the url string. The name
    // is empty because nothing follows the last slash.
    QTest::newRow("picture, a path that would end the background")
        << CommonFun::cardPictureHtml("f", "p.png);position:fixed;background:url(http://e.test/")
        << "<div class=\"cardimg\" fileid = \"f\" style=\"background:url(&quot;p.png);"
           "position:fixed;background:url(http://e.test/&quot;) center no-repeat;\" "
           "name=\"\"></div>";
    QTest::newRow("line, hostile values") << CommonFun::cardLineHtml("%2", "<%1>")
                                          << "<div class=\"cardline\"><div class=\"cardIcon\">"
                                             "&#xe615</div><div class=\"cardContentText\">%2"
                                             "&lt;%1&gt;</div></div>";
}

void TestCardTemplates::goldenTexts()
{
    QFETCH(QString, html);
    QFETCH(QString, golden);
    QCOMPARE(html, golden);
}

void TestCardTemplates::fileLineIconFollowsTheFileType()
{
    // The icon's location is asked for and not written out, since it can differ between machines;
    // the check on "pdf.png" makes sure that the type was recognised.
    const QString icon = "file:///" + CommonFun::getFileTypeIconPath("report.pdf", QString());
    QVERIFY(icon.endsWith("pdf.png"));
    // The size goes only into the filesize attribute, the visible text is the name alone, and the
    // final 32 sets both width and height of the icon.
    QCOMPARE(CommonFun::cardFileLineHtml("line-1", "report.pdf", "1.2 MB", "doc-7", 32),
             "<div id=\"line-1\" filename=\"report.pdf\" filesize=\"1.2 MB\" docId=\"doc-7\" "
             "onclick=\"cardfiledownload(this)\" class=\"cardline\"><img src=\""
                 + icon
                 + "\" style=\"width:32px;height:32px;float:left;margin-top:6px;\">"
                   "<div class=\"cardContentText\">report.pdf</div></div>");
    // A hostile name is escaped in both of its places and left unfilled.
    const QString hostile = CommonFun::cardFileLineHtml("%6", "%5\"<x>.doc", "%4", "%1", 16);
    QVERIFY2(hostile.startsWith("<div id=\"%6\" filename=\"%5&quot;&lt;x&gt;.doc\" "
                                "filesize=\"%4\" docId=\"%1\""),
             qPrintable(hostile));
    QVERIFY2(hostile.endsWith("<div class=\"cardContentText\">%5&quot;&lt;x&gt;.doc</div></div>"),
             qPrintable(hostile));
    // The type follows the ending even of this odd name, so the icon is the same as for "a.doc".
    QVERIFY(hostile.contains(CommonFun::getFileTypeIconPath("a.doc", QString())));
}

void TestCardTemplates::unsupportedIsTranslated()
{
    QTranslator translator;
    QVERIFY2(translator.load(TestPaths::inBuildTree(CARD_WORDS_QM)), CARD_WORDS_QM);
    // Has to come before both tr() and the builder, as each looks up the text when it is called.
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const QString notice = CommonFun::tr("unsupportedMessage");
    // Without a translation tr() returns the key, and the comparison below would pass with the key
    // on both sides; this line rules that out.
    QCOMPARE(notice, QString::fromUtf8("暂不支持该消息类型"));
    QCOMPARE(CommonFun::cardUnsupportedHtml(),
             "<div class=\"cardline\"><div class=\"cardIcon\" style=\"color:#ff6562;\">&#xf658"
             "</div><div class=\"cardContentText\">"
                 + notice + "</div></div>");
    QCoreApplication::removeTranslator(&translator);
}

TOVANE_TEST_MAIN(TestCardTemplates, QCoreApplication)
#include "tst_card_templates.moc"
