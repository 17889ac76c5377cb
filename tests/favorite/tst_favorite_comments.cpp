// The comments of a favourited feed post: each comment rendered into the
// comment template (a fixture listing every placeholder as NAME=[@NAME@]) and
// appended to the page, names missing from the service shown as ids with a
// vCard request; a comment's text to HTML; picture tags back to their ids;
// and the post editor's HTML back to post text with mention markup.
#include "controlstestkit.h"
#include "core/commonfun.h"
#include "favoritelisttestkit.h"
#include "feed/favoritedynamicmanager.h"
#include "feedtestkit.h"
#include "testenvironment.h"
#include "testmain.h"

#include <QDir>

using namespace FeedTestKit;

namespace {

// The order is part of the test: init() writes the fixture lines in this order, and valuesOf()
// ends each value at the name that comes next in this list.
const QStringList kCommentPlaceholders {
    "DELETECOMMENT_DISPLAY",
    "ID",
    "STATUSID",
    "STATUSUID",
    "COMMENTID",
    "UID",
    "HeadUrl",
    "NICKNAME",
    "FRIEND_UID",
    "COMMENT_TIME",
    "REPLAYNICK",
    "COMMENT_CONTENT",
    "strComment",
    "strDelete",
    "strEmotion",
    "strFriend",
    "strLGReply",
};

// One appended comment: its values by placeholder.
QMap<QString, QString> valuesOf(const QString &html)
{
    QMap<QString, QString> values;
    for (int i = 0; i < kCommentPlaceholders.size(); ++i) {
        // A name counts only at the start of the text or right after a newline. Without that
        // anchor "ID=[" would also match inside "STATUSID=[" and "COMMENTID=[". The added 1 steps
        // over the newline, so a name that is not found gives position 0.
        const QString start = kCommentPlaceholders.at(i) + QStringLiteral("=[");
        const int line = html.startsWith(start) ? 0 : html.indexOf(QLatin1Char('\n') + start) + 1;
        const int from = line + start.size();
        // The end mark includes the next name, so a value may itself hold "]" or line breaks
        // without being cut short. For "UID" it is "]", a newline and "HeadUrl=[". The last name
        // has no successor and ends at the first "]" before a newline.
        const QString end = i + 1 < kCommentPlaceholders.size()
            ? QStringLiteral("]\n") + kCommentPlaceholders.at(i + 1) + QStringLiteral("=[")
            : QStringLiteral("]\n");
        values.insert(kCommentPlaceholders.at(i), html.mid(from, html.indexOf(end, from) - from));
    }
    return values;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and around each row of a data-driven
// one, so no case sees page calls or vCard requests left by another.
class TestFavoriteComments : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void emptyList();
    void commentValues();
    void reply();
    void missingNames();
    void hostileComment();
    void commentText_data();
    void commentText();
    void pictureIds_data();
    void pictureIds();
    void editorText_data();
    void editorText();

private:
    // Shows the comments and returns one map per appendComment call, in call order. Besides the
    // placeholder names a map holds "key", "elementId" and "flag", taken from the call's other
    // arguments.
    QList<QMap<QString, QString>> appended(const QString &key, const QString &statusId,
                                           const QString &statusUid,
                                           const QList<DynamicResponseData> &comments);

    std::unique_ptr<FeedBed> m_bed;
};

void TestFavoriteComments::init()
{
    m_bed = std::make_unique<FeedBed>();
    QString error;
    QVERIFY2(m_bed->start(&error), qPrintable(error));
    const QString caseDir = TestSupport::makeCaseDir(QStringLiteral("feed-comment-template"));
    // The template goes under a case folder that then becomes the current directory, so the
    // relative path Resources/Html/messageTemplate leads to this fixture.
    QDir().mkpath(caseDir + QStringLiteral("/Resources/Html/messageTemplate"));
    QFile file(caseDir + QStringLiteral("/Resources/Html/messageTemplate/Dynamic_comment.html"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Each placeholder gets a line of its own, for example "UID=[@UID@]", which is the layout
    // valuesOf() relies on.
    for (const QString &name : kCommentPlaceholders)
        file.write((name + QStringLiteral("=[@") + name + QStringLiteral("@]\n")).toUtf8());
    file.close();
    QDir::setCurrent(caseDir);
}

void TestFavoriteComments::cleanup()
{
    m_bed.reset();
    // The current directory belongs to the whole process, so the move made in init() would
    // otherwise carry over to whatever runs next.
    QDir::setCurrent(ControlsTestKit::programFolder());
}

QList<QMap<QString, QString>>
TestFavoriteComments::appended(const QString &key, const QString &statusId,
                               const QString &statusUid, const QList<DynamicResponseData> &comments)
{
    // A test may call this more than once, so calls recorded earlier are dropped and the result
    // covers only this showComments().
    m_bed->page().calls.clear();
    m_bed->manager()->showComments(key, statusId, statusUid, comments, false);
    QList<QMap<QString, QString>> found;
    for (const PageCall &call : m_bed->page().calls) {
        // Any other page call, or a different argument count, empties the whole result, so a
        // caller's size check fails instead of reading wrong arguments.
        if (call.name != QLatin1String("appendComment") || call.args.size() != 4)
            return {};
        QMap<QString, QString> values = valuesOf(call.args.at(1));
        values.insert(QStringLiteral("key"), call.args.at(0));
        values.insert(QStringLiteral("elementId"), call.args.at(2));
        values.insert(QStringLiteral("flag"), call.args.at(3));
        found.append(values);
    }
    return found;
}

void TestFavoriteComments::emptyList()
{
    QVERIFY(appended("100", "100", kZhang, {}).isEmpty());
    // An empty result can also mean an unexpected page call, see appended(), so the recorded calls
    // are checked directly.
    QVERIFY(m_bed->page().calls.isEmpty());
    QVERIFY(m_bed->vcardRequests().isEmpty());
}

void TestFavoriteComments::commentValues()
{
    // One minute ago, in milliseconds since the epoch as a string. The same string is formatted
    // for the expected COMMENT_TIME.
    const QString created = QString::number(QDateTime::currentMSecsSinceEpoch() - 60000);
    DynamicResponseData mine = comment("7", kMe, "Me", "hi\nthere");
    mine.create = created;
    DynamicResponseData theirs = comment("8", kZhang, "Zhang San", "ok");
    // Key, status id and status uid are all different here, so swapped arguments would show up in
    // the values.
    const auto comments = appended("100", "s100", "owner", { mine, theirs });
    QCOMPARE(comments.size(), 2);

    const auto &first = comments.at(0);
    QCOMPARE(first["key"], QString("100"));
    // The element id is the key followed by the comment id: "100" and "7" give "1007".
    QCOMPARE(first["elementId"], QString("1007"));
    QCOMPARE(first["flag"], QString("false"));
    QCOMPARE(first["ID"], QString("1007"));
    QCOMPARE(first["DELETECOMMENT_DISPLAY"], QString("inline-block"));
    QCOMPARE(first["STATUSID"], QString("s100"));
    QCOMPARE(first["STATUSUID"], QString("owner"));
    QCOMPARE(first["COMMENTID"], QString("7"));
    QCOMPARE(first["UID"], kMe);
    QCOMPARE(first["FRIEND_UID"], kMe);
    QCOMPARE(first["NICKNAME"], QString("Me"));
    QCOMPARE(first["HeadUrl"], "file:///" + m_bed->base().userDir() + "/heads/me.png");
    QCOMPARE(first["COMMENT_TIME"], CommonFun::formatFavoriteTime(created));
    QCOMPARE(first["REPLAYNICK"], QString());
    QCOMPARE(first["COMMENT_CONTENT"], QString("hi<br>there"));
    QCOMPARE(first["strLGReply"], managerText("response"));
    QCOMPARE(first["strDelete"], managerText("delete"));

    const auto &second = comments.at(1);
    QCOMPARE(second["elementId"], QString("1008"));
    // Delete is offered only on the user's own comment of the two: kMe got "inline-block", kZhang
    // gets "none".
    QCOMPARE(second["DELETECOMMENT_DISPLAY"], QString("none"));
    QCOMPARE(second["HeadUrl"], "file:///" + m_bed->headPicture());
}

void TestFavoriteComments::reply()
{
    // The last two arguments are the id and name of the person answered. They become the link
    // target and the link text, after the response label.
    const auto comments = appended("100", "100", kZhang,
                                   { comment("9", kZhang, "Zhang San", "yes", "3", "42", "Tom") });
    QCOMPARE(comments.size(), 1);
    QCOMPARE(comments.first()["REPLAYNICK"],
             managerText("response")
                 + "<a onfocus='this.blur()' name='nickname_42' href='dynamic://firendlink//42' "
                   "style='color:#27c241;'>Tom</a>");
}

void TestFavoriteComments::missingNames()
{
    // A "null" name shows the id and asks for the vCard; the empty reply
    // fields of a comment answering nobody ask for the empty id.
    const auto comments = appended("100", "100", kZhang, { comment("10", kLi, "null", "x") });
    QCOMPARE(comments.size(), 1);
    QCOMPARE(comments.first()["NICKNAME"], kLi);
    // Requests arrive through the event loop, so the check keeps processing events until both are
    // there or the time runs out.
    QTRY_COMPARE(m_bed->vcardRequests().size(), 2);
    const auto requests = m_bed->vcardRequests();
    QCOMPARE(requests.at(0).first, QStringList { kLi });
    QCOMPARE(requests.at(0).second, QStringList { "7" });
    QCOMPARE(requests.at(1).first, QStringList { QString() });

    // A reply whose names are ids shows them and asks for both.
    m_bed->clearReceived();
    // The earlier requests had to be cleared first, or the wait for two below would succeed at
    // once on the old ones. Here the author's name equals the id and the answered name is empty;
    // both count as missing.
    const auto replies
        = appended("100", "100", kZhang, { comment("11", kZhang, kZhang, "y", "10", kLi, "") });
    QCOMPARE(replies.first()["NICKNAME"], kZhang);
    QVERIFY(replies.first()["REPLAYNICK"].endsWith(">li</a>"));
    QTRY_COMPARE(m_bed->vcardRequests().size(), 2);
    // The author is asked for before the person answered.
    QCOMPARE(m_bed->vcardRequests().at(0).first, QStringList { kZhang });
    QCOMPARE(m_bed->vcardRequests().at(1).first, QStringList { kLi });
}

void TestFavoriteComments::hostileComment()
{
    const auto comments = appended(
        "1'", "<s>", "\"o\"",
        { comment("2", "<u>", "@NICKNAME@<script>", "<script>alert(1)</script> @COMMENT_TIME@", "1",
                  "a'b", "<b>Tom</b>") });
    QCOMPARE(comments.size(), 1);
    const auto &values = comments.first();
    QCOMPARE(values["ID"], QString("1&#39;2"));
    QCOMPARE(values["STATUSID"], QString("&lt;s&gt;"));
    QCOMPARE(values["STATUSUID"], QString("&quot;o&quot;"));
    QCOMPARE(values["UID"], QString("&lt;u&gt;"));
    // Inserted values are not searched for placeholders again, so "@NICKNAME@" typed as a name
    // stays as text.
    QCOMPARE(values["NICKNAME"], QString("@NICKNAME@&lt;script&gt;"));
    // Comment text has only "<" escaped, which is enough to stop a tag from opening; names and ids
    // have ">" escaped too.
    QCOMPARE(values["COMMENT_CONTENT"], QString("&lt;script>alert(1)&lt;/script> @COMMENT_TIME@"));
    // The link's attributes use single quotes, so a bare "'" in the id would end the attribute
    // early. It must become "&#39;" in both name and href.
    QCOMPARE(values["REPLAYNICK"],
             managerText("response")
                 + "<a onfocus='this.blur()' name='nickname_a&#39;b' href='dynamic://firendlink//"
                   "a&#39;b' style='color:#27c241;'>&lt;b&gt;Tom&lt;/b&gt;</a>");
    // The element id reaches the page as it is; the page quotes it.
    QCOMPARE(values["elementId"], QString("1'2"));
}

void TestFavoriteComments::commentText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");

    // Four newlines shrink to two breaks, which leaves at most one empty line on the page.
    QTest::newRow("three empty lines: two <br>") << "a\n\n\n\nb"
                                                 << "a<br><br>b";
    QTest::newRow("one line") << "a"
                              << "a";
    QTest::newRow("one trailing break") << "a\n"
                                        << "a<br>";
    // A run of newlines at the end shrinks further, to a single break.
    QTest::newRow("several trailing breaks") << "a\n\n\n"
                                             << "a<br>";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("< escaped") << "1<2 & 3>2"
                               << "1&lt;2 & 3>2";
    // The "@" before the braces is kept and the link text brings its own, so two appear in the
    // result.
    QTest::newRow("mention") << "@{{@42|Tom}}"
                             << "@<a onfocus='this.blur()' href='dynamic://firendlink//42|Tom' "
                                ">@Tom</a>";
    // The markup has the name first and the id second; the href turns them round, as "ab12|Run".
    QTest::newRow("topic") << "{{#Run#|ab12}}"
                           << "<a onfocus='this.blur()' href='dynamic://topiclink//ab12|Run' "
                              ">#Run#</a>";
}

void TestFavoriteComments::commentText()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QCOMPARE(m_bed->manager()->commentTextToHtml(text), html);
}

void TestFavoriteComments::pictureIds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");

    QTest::newRow("self-closed with id") << "a<img src='e/1.png' id='[smile]'/>b"
                                         << "a[smile]b";
    QTest::newRow("double quotes") << "<img id=\"[cry]\" src=\"e/2.png\" />"
                                   << "[cry]";
    // Only a self-closed tag gives its id back; one without the slash is removed together with its
    // id.
    QTest::newRow("unclosed disappears") << "a<img src='e/1.png' id='[smile]'>b"
                                         << "ab";
    QTest::newRow("no id disappears") << "a<img src='e/1.png'/>b"
                                      << "ab";
    QTest::newRow("no src stays") << "a<img id='[x]'/>b"
                                  << "a<img id='[x]'/>b";
    QTest::newRow("capitals stay") << "<IMG SRC='e/1.png' ID='[x]'/>"
                                   << "<IMG SRC='e/1.png' ID='[x]'/>";
    // Each match must end at its own tag, or the "-" between the pictures would be lost.
    QTest::newRow("two pictures") << "<img src='1' id='[a]'/>-<img src='2' id='[b]'/>"
                                  << "[a]-[b]";
}

void TestFavoriteComments::pictureIds()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(FavoriteDynamicManager::replaceImgById(text), result);
}

void TestFavoriteComments::editorText_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");

    QTest::newRow("span with @") << "<p><span jid=\"42\" name=\"Tom\">@Tom</span></p>"
                                 << "{{@42|Tom}} ";
    // The "@" typed before the span is absorbed into the mention, so it is not doubled. A space
    // follows the markup.
    QTest::newRow("@ in front of the span") << "<p>hi @<span jid=\"42\" name=\"Tom\">Tom</span></p>"
                                            << "hi {{@42|Tom}} ";
    // Without a jid there is no id to link, so only "@" and the name remain, and the space before
    // the span goes.
    QTest::newRow("span without jid") << "<p>a <span name=\"Tom\">Tom</span></p>"
                                      << "a@Tom";
    // A tag that is no XML names nobody, but its text is kept.
    QTest::newRow("unquoted attributes keep the text")
        << "<p>a <span jid=42 name=Tom>Tom</span></p>"
        << "a@Tom";
    QTest::newRow("topic not cached stays") << "<p>go #Run# now</p>"
                                            << "go #Run# now";
    QTest::newRow("nbsp and emoticon")
        << "<p>a&nbsp;b<img src=\"Emotion/1.png\" id=\"/:smile\"/></p>"
        << "a b/:smile";
    // Entities are decoded twice: "&amp;lt;" becomes "&lt;" and then "<". The resulting "<b>" is
    // kept as text and not removed as a tag.
    QTest::newRow("entities decoded") << "<p>x &amp;lt; y &lt;b&gt;</p>"
                                      << "x < y <b>";
    // The newline stands between paragraphs only; none follows the last one.
    QTest::newRow("paragraphs") << "<p>one</p><p>two</p>"
                                << "one\ntwo";
}

void TestFavoriteComments::editorText()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QCOMPARE(m_bed->manager()->htmlToDynamicText(html), text);
}

TOVANE_TEST_MAIN(TestFavoriteComments, QApplication)
#include "tst_favorite_comments.moc"
