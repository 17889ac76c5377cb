// A favourited feed post rendered into the post template: a fixture template
// lists every placeholder as NAME=[@NAME@], so each case reads what went in.
// Praise and its cache, the author and names, the five cards with their
// pictures and downloads, the folded and detail text, counters and arrow,
// location, unit colour, delivery to the page, a missing template, hostile
// values and file names, and the real template of the program. Also the post
// text's conversion and its mention and topic links.
#include "controlstestkit.h"
#include "downloads/favoritetransfers.h"
#include "fakeobjectstore.h"
#include "favoritelisttestkit.h"
#include "feed/favoritedynamicmanager.h"
#include "feedtestkit.h"
#include "records/account/sysuidata.h"
#include "testenvironment.h"
#include "testmain.h"

#include <QDateTime>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QUrl>

using namespace FeedTestKit;

namespace {

// Each case builds a post, has the manager render it through a template and reads the inserted
// values back by name. This list drives both ends: useFixtureTemplate() writes one line per entry
// in this order, and Rendered finds the end of a value by looking for the entry that follows it. A
// new placeholder therefore needs just one entry here, and the names must stay unique. The cases
// share the test bed and the process's working directory, both set up in init(), and the folder
// has to be right before the first render, because the manager reads its template once.
const QStringList kPostPlaceholders {
    "PRAISE_STATU",
    "PRAISE_STATU_COLOR",
    "NOTICE_INFO",
    "NOTICE_TIME",
    "DYNAMIC_OWNER",
    "CHAT_DISPLAY",
    "DELETE_DIPLAY",
    "STATUSID",
    "TITLE_UID",
    "TITLE_HEAD",
    "TITLE_NICKNAME",
    "UID",
    "USER_HEAD",
    "NICKNAME",
    "COMMNET_UID",
    "COMMNET_NICKNAME",
    "COMMNET_HEAD",
    "TOPIC_DIPLAY",
    "TOPIC_NAME",
    "TOPIC_DESCRIBE",
    "TOPIC_COUNT",
    "TOPIC_ID",
    "TOPIC_NAME_TOOLTIP",
    "TOPIC_HEAD_NAME",
    "TOPIC_HEAD",
    "SERVICE_DIPLAY",
    "SERVICE_CONTENT",
    "SERVICE_HEAD",
    "SERVICE_HEAD_NAME",
    "SERVICE_LINK",
    "VEDIO_DIPLAY",
    "VEDIO_ID",
    "VEDIO_NAME",
    "VEDIO_PID",
    "VEDIO_PNAME",
    "VEDIO_PATH",
    "VEDIO_ROTATE",
    "VEDIO_HEAD",
    "VEDIOIMG_DISPLAY",
    "VOTE_ID",
    "VOTE_NAME",
    "VOTE_DESCRIBE",
    "VOTE_UID",
    "VOTE_SHAREMODE",
    "strLaunch",
    "stVoteBtn",
    "VOTE_DIPLAY",
    "LINKSHARE_DIPLAY",
    "LINKSHARE_CONTENT",
    "LINKSHARE_HEAD",
    "LINKSHARE_HEAD_NAME",
    "LINKSHARE",
    "HREF_DISPLAY",
    "DYNAMIC_CONTENT",
    "DYNAMIC_CONTENT2",
    "COMMENT_DISPLAY",
    "TEXTAREA_DISPLAY",
    "DYNAMIC_TIME",
    "PRAISE_COUNT",
    "PRAISELIST",
    "P_COUNT",
    "C_COUNT",
    "Comment_Count",
    "IMG_BOX",
    "ARROW_DISPLAY",
    "ARROW_COUNT",
    "ADDRESS_DISPLAY",
    "ADDRESS_HREF",
    "LOCATION",
    "ID",
    "strViewDetail",
    "strInviteChat",
    "strLookupAll",
    "strNoCommentSofa",
    "strCheckMoreComment",
    "strDelete",
    "strComment",
    "strSupport",
    "strEmotion",
    "strFriend",
    "READ_COUNT",
    "UNIT_COLOR",
};

// The placeholders of each card block, which stay when another card shows.
const QMap<QString, QStringList> kCardPlaceholders {
    { "1",
      { "TOPIC_NAME", "TOPIC_DESCRIBE", "TOPIC_COUNT", "TOPIC_ID", "TOPIC_NAME_TOOLTIP",
        "TOPIC_HEAD_NAME", "TOPIC_HEAD" } },
    { "2", { "SERVICE_CONTENT", "SERVICE_HEAD", "SERVICE_HEAD_NAME", "SERVICE_LINK" } },
    { "3",
      { "VEDIO_ID", "VEDIO_NAME", "VEDIO_PID", "VEDIO_PNAME", "VEDIO_PATH", "VEDIO_ROTATE",
        "VEDIO_HEAD", "VEDIOIMG_DISPLAY" } },
    { "4",
      { "VOTE_ID", "VOTE_NAME", "VOTE_DESCRIBE", "VOTE_UID", "VOTE_SHAREMODE", "strLaunch",
        "stVoteBtn" } },
    { "5", { "LINKSHARE_CONTENT", "LINKSHARE_HEAD", "LINKSHARE_HEAD_NAME", "LINKSHARE" } },
};

// What the fixture template turned into: each placeholder's value, or the
// placeholder itself when it stayed.
class Rendered
{
public:
    explicit Rendered(const QString &html)
        : m_html(html)
    { }
    // Cuts out the text between the opening "NAME=[" and the start of the next entry. The search
    // includes the line break before the name, because "UID=[" alone would also match inside
    // "TITLE_UID=[". Failures come back as the markers "<absent>" and "<broken>", so a comparison
    // fails with a readable value instead of an empty string that might pass.
    QString operator[](const QString &name) const
    {
        const QString start = name + QStringLiteral("=[");
        const int at = m_html.indexOf(QLatin1Char('\n') + start);
        // The first entry has no line break before it, so it is accepted at the very start of the
        // text instead.
        if (at < 0 && !m_html.startsWith(start))
            return QStringLiteral("<absent>");
        // Skips the line break and the opening text. For UID found at 20, "UID=[" has 5
        // characters, so the value starts at 20 + 1 + 5 = 26.
        const int from = (at < 0 ? 0 : at + 1) + start.size();
        // The end marker includes the next entry's name, so a value that itself holds a bracket
        // and a line break is not cut short. The last entry, UNIT_COLOR, has no successor and ends
        // at the first bracket with a line break.
        const int next = kPostPlaceholders.indexOf(name) + 1;
        const QString end = next < kPostPlaceholders.size()
            ? QStringLiteral("]\n") + kPostPlaceholders.at(next) + QStringLiteral("=[")
            : QStringLiteral("]\n");
        const int to = m_html.indexOf(end, from);
        return to < 0 ? QStringLiteral("<broken>") : m_html.mid(from, to - from);
    }
    // True when the value is still the placeholder's own text, as "@UID@" for UID. This differs
    // from a placeholder replaced by nothing, which reads as an empty string; many cases below
    // depend on that difference.
    bool stays(const QString &name) const
    {
        return (*this)[name] == QLatin1Char('@') + name + QLatin1Char('@');
    }
    QString html() const { return m_html; }

private:
    QString m_html;
};

} // namespace

// Qt Test calls a function's _data slot once and then the function once per row, with init() and
// cleanup() around every row. So each row starts with a new manager, an empty cache and an unread
// template. The _data slots run before init(), when there is no bed yet, and must not touch m_bed.
class TestFavoriteFeedRender : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void praise_data();
    void praise();
    void author();
    void nick_data();
    void nick();
    void cardShown_data();
    void cardShown();
    void topicAvatar();
    void cardPictures_data();
    void cardPictures();
    void twoRendersShareOneDownload();
    void serviceLink_data();
    void serviceLink();
    void video_data();
    void video();
    void ownVote();
    void text_data();
    void text();
    void commentCounts_data();
    void commentCounts();
    void counters();
    void location();
    void unitColour_data();
    void unitColour();
    void delivery();
    void missingTemplate();
    void hostileValues();
    void realTemplate_data();
    void realTemplate();
    void postText_data();
    void postText();
    void mentions_data();
    void mentions();
    void topics_data();
    void topics();

private:
    Rendered render(const DynamicResponseData &data, bool isDetail = false);
    void useFixtureTemplate();

    // Owns the manager, the recording page and the fake service for one row. It exists from init()
    // until cleanup() has seen the transfers end.
    std::unique_ptr<FeedBed> m_bed;
    // The folder with the fixture template. It is kept so that missingTemplate() can come back to
    // it after a render elsewhere.
    QString m_caseDir;
};

void TestFavoriteFeedRender::init()
{
    m_bed = std::make_unique<FeedBed>();
    QString error;
    QVERIFY2(m_bed->start(&error), qPrintable(error));
    // Has to come before any render: the manager looks the template up from the working directory
    // at its first render and keeps the result.
    useFixtureTemplate();
}

void TestFavoriteFeedRender::cleanup()
{
    // Nothing a case started may reach the service during the next one.
    QTRY_COMPARE(FavoriteTransfers::instance()->inFlight(), 0);
    m_bed.reset();
    // The working directory belongs to the whole process, so it is put back before the next case
    // starts.
    QDir::setCurrent(ControlsTestKit::programFolder());
}

// Writes the template under the relative path the manager uses and makes the case folder current,
// so the lookup finds the fixture instead of the program's own template.
void TestFavoriteFeedRender::useFixtureTemplate()
{
    m_caseDir = TestSupport::makeCaseDir(QStringLiteral("feed-render-template"));
    const QString folder = m_caseDir + QStringLiteral("/Resources/Html/messageTemplate");
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/Dynamic_Favorite.html"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Each entry gives a line such as "UID=[@UID@]". The line break after the last one is needed
    // too, as Rendered closes the last value with it.
    for (const QString &name : kPostPlaceholders)
        file.write((name + QStringLiteral("=[@") + name + QStringLiteral("@]\n")).toUtf8());
    // Writes out what QFile still buffers, so the first render reads a complete template.
    file.close();
    QDir::setCurrent(m_caseDir);
}

// Renders through the same call the program makes and takes the HTML from what the recording page
// received. Earlier calls are dropped first, so the counts a case checks afterwards, such as those
// of updatePhoto, start at this render. The post is shown, not prepended.
Rendered TestFavoriteFeedRender::render(const DynamicResponseData &data, bool isDetail)
{
    m_bed->page().calls.clear();
    m_bed->manager()->showDynamic(data, false, isDetail);
    const QList<PageCall> shown = m_bed->page().named(QStringLiteral("showDynamicResult"));
    // With no delivery, or more than one, the marker text holds no entries, so every lookup gives
    // "<absent>" and the case fails on its first comparison.
    if (shown.size() != 1)
        return Rendered(QStringLiteral("<not delivered>"));
    return Rendered(shown.first().args.first());
}

void TestFavoriteFeedRender::praise_data()
{
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QStringList>("praisers"); // delivered with the post
    QTest::addColumn<QStringList>("cached"); // the cache afterwards

    // My own entry is missing although the flag is set, so it is added, at the end and not in
    // front.
    QTest::newRow("flag set, praises lack me")
        << true << QStringList { kZhang } << QStringList { kZhang, kMe };
    // Already listed: no second entry is added, and the delivered order stays.
    QTest::newRow("flag set, I am listed")
        << true << QStringList { kMe, kZhang } << QStringList { kMe, kZhang };
    QTest::newRow("flag set, no praises") << true << QStringList() << QStringList { kMe };
    QTest::newRow("flag clear, no praises") << false << QStringList() << QStringList();
    QTest::newRow("flag clear, others") << false << QStringList { kLi } << QStringList { kLi };
}

void TestFavoriteFeedRender::praise()
{
    QFETCH(bool, flag);
    QFETCH(QStringList, praisers);
    QFETCH(QStringList, cached);

    DynamicResponseData data = post("501", kZhang, "Zhang");
    data.praiseFlag = flag;
    for (const QString &uid : praisers) {
        DynamicPraiseData praise;
        praise.uid = uid;
        praise.nick = uid == kMe ? QStringLiteral("Me") : QStringLiteral("N-") + uid;
        data.praises << praise;
    }
    data.countPraise = praisers.size();
    // The cache knows nothing of this post yet, so whatever is found below was put there by the
    // render.
    QVERIFY(!m_bed->manager()->hasMyPraise("501"));
    const Rendered out = render(data);

    QStringList inCache;
    for (const DynamicPraiseData &praise : m_bed->manager()->cachedPraises("501"))
        inCache << praise.uid;
    // Compares the order as well as the members.
    QCOMPARE(inCache, cached);
    QCOMPARE(m_bed->manager()->hasMyPraise("501"), cached.contains(kMe));
    // The icon and its colour follow the flag, while the list below follows the cache. In the row
    // with the flag set and no praises delivered, the list still shows, because the cache then
    // holds me.
    QCOMPARE(out["PRAISE_STATU"], flag ? QString("&#xe601;") : QString("&#xe630;"));
    QCOMPARE(out["PRAISE_STATU_COLOR"], flag ? QString("#fc7143") : QString("#999999"));
    QCOMPARE(out["PRAISELIST"], cached.isEmpty() ? QString("none") : QString("block"));
    QCOMPARE(out["PRAISE_COUNT"].isEmpty(), cached.isEmpty());
    // The names line names the user by the own show name.
    QCOMPARE(out["PRAISE_COUNT"].contains("dynamic://firendlink//u1|Me"), cached.contains(kMe));
}

// Compares my own post with one by somebody else: mine can be deleted but offers no chat, theirs
// the other way round.
void TestFavoriteFeedRender::author()
{
    const Rendered mine = render(post("7", kMe, "Me"));
    QCOMPARE(mine["CHAT_DISPLAY"], QString("none"));
    QCOMPARE(mine["DELETE_DIPLAY"], QString("block"));
    QCOMPARE(mine["COMMNET_UID"], kMe);
    QCOMPARE(mine["COMMNET_NICKNAME"], QString("Me"));
    QCOMPARE(mine["COMMNET_HEAD"], "file:///" + m_bed->base().userDir() + "/heads/me.png");
    QCOMPARE(mine["TITLE_HEAD"], mine["COMMNET_HEAD"]);
    // These are replaced by nothing. An untouched placeholder would read as "@NOTICE_INFO@" and
    // fail here.
    for (const QString &empty : QStringList { "NOTICE_INFO", "NOTICE_TIME", "DYNAMIC_OWNER" })
        QCOMPARE(mine[empty], QString());

    const Rendered theirs = render(post("8", kZhang, "Zhang"));
    QCOMPARE(theirs["CHAT_DISPLAY"], QString("block"));
    QCOMPARE(theirs["DELETE_DIPLAY"], QString("none"));
    QCOMPARE(theirs["STATUSID"], QString("8"));
    QCOMPARE(theirs["ID"], QString("8"));
    QCOMPARE(theirs["TITLE_UID"], kZhang);
    QCOMPARE(theirs["UID"], kZhang);
    QCOMPARE(theirs["TITLE_HEAD"], "file:///" + m_bed->headPicture());
    QCOMPARE(theirs["USER_HEAD"], theirs["TITLE_HEAD"]);
}

// An empty nick, the word "null" and the bare user id all count as no name, and the name known for
// the user is shown instead. Any real name delivered with the post wins, even when it differs from
// the known one, as "Old Zhang" does from "Zhang San".
void TestFavoriteFeedRender::nick_data()
{
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("shown");
    QTest::newRow("null") << "null"
                          << "Zhang San";
    QTest::newRow("empty") << ""
                           << "Zhang San";
    QTest::newRow("the user id") << kZhang << "Zhang San";
    QTest::newRow("delivered") << "Old Zhang"
                               << "Old Zhang";
}

void TestFavoriteFeedRender::nick()
{
    QFETCH(QString, nick);
    QFETCH(QString, shown);
    const Rendered out = render(post("9", kZhang, nick));
    QCOMPARE(out["TITLE_NICKNAME"], shown);
    QCOMPARE(out["NICKNAME"], shown);
}

void TestFavoriteFeedRender::cardShown_data()
{
    QTest::addColumn<QString>("type");
    // Besides the five card types, the empty type, "0" and "6" are tried; with these no card may
    // show and the placeholders of all five must stay.
    for (const QString &type : QStringList { "", "0", "1", "2", "3", "4", "5", "6" })
        QTest::newRow(qPrintable("type '" + type + "'")) << type;
}

void TestFavoriteFeedRender::cardShown()
{
    QFETCH(QString, type);
    DynamicResponseData data = post("10", kZhang, "Zhang");
    data.type = type;
    const Rendered out = render(data);
    // In the order of the type numbers, so card 1 is at index 0. The order must match the keys of
    // kCardPlaceholders.
    const QStringList displays { "TOPIC_DIPLAY", "SERVICE_DIPLAY", "VEDIO_DIPLAY", "VOTE_DIPLAY",
                                 "LINKSHARE_DIPLAY" };
    for (int card = 1; card <= 5; ++card) {
        const bool shown = type == QString::number(card);
        // The card that shows gets an empty display value, and a hidden one gets "none".
        QCOMPARE(out[displays.at(card - 1)], shown ? QString() : QString("none"));
        // A hidden card's own placeholders stay as they are.
        if (!shown) {
            for (const QString &name : kCardPlaceholders.value(QString::number(card)))
                QVERIFY2(out.stays(name), qPrintable(name));
        }
    }
}

// Takes one post through the states its topic picture can be in: present, present under another
// extension, unreadable, and missing. The order matters, since the checks that nothing was fetched
// must come before the step that does fetch.
void TestFavoriteFeedRender::topicAvatar()
{
    DynamicResponseData data = post("11", kZhang, "Zhang");
    data.type = "1";
    data.topicCard.topicId = "t1";
    data.topicCard.name = "Run";
    data.topicCard.desc = "Every day";
    data.topicCard.partakeNum = "12";
    const QString dynamicDir = m_bed->base().dynamicDir();
    const QString hotTopic = "file:///" + QCoreApplication::applicationDirPath()
        + "/Resources/images/Dynamic/head_icon_hot_topic.png";

    // Present: shown from the post picture folder, nothing fetched.
    data.topicCard.photoId = "avatar1.png";
    FeedTestKit::writePicture(dynamicDir + "avatar1.png");
    Rendered out = render(data);
    QCOMPARE(out["TOPIC_HEAD"], "file:///" + dynamicDir + "avatar1.png");
    // The name is what the page later uses to find the picture it must update, so it is left out
    // when the picture is already there.
    QVERIFY(out.stays("TOPIC_HEAD_NAME"));
    QCOMPARE(out["TOPIC_NAME"], QString("#Run#"));
    QCOMPARE(out["TOPIC_NAME_TOOLTIP"], QString("Run"));
    QCOMPARE(out["TOPIC_DESCRIBE"], QString("Every day"));
    QCOMPARE(out["TOPIC_COUNT"], QString("12讨论"));
    QCOMPARE(out["TOPIC_ID"], QString("t1"));
    // An id without extension is also found under the name its download gives it.
    data.topicCard.photoId = "avatar2";
    // The id "avatar2" has no extension and is looked for as "avatar2.jpg".
    FeedTestKit::writePicture(dynamicDir + "avatar2.jpg");
    QCOMPARE(render(data)["TOPIC_HEAD"], "file:///" + dynamicDir + "avatar2.jpg");

    // Unreadable: the hot-topic picture.
    data.topicCard.photoId = "broken.png";
    FavoriteListTestKit::writePicture(dynamicDir + "broken.png");
    QFile::resize(dynamicDir + "broken.png", 10);
    QCOMPARE(render(data)["TOPIC_HEAD"], hotTopic);
    QVERIFY(m_bed->downloadedObjects().isEmpty());

    QVERIFY(m_bed->downloadedObjects().isEmpty());

    // Missing: named for the page and fetched; the hot-topic picture until
    // it arrives, then the page and the topic cache get it.
    data.topicCard.photoId = "fresh.png";
    // Stored without the extension, because the picture "fresh.png" is asked for as "fresh". The
    // page and the local file keep the full name.
    m_bed->base().store().putObject("fresh", pictureBytes());
    out = render(data);
    QCOMPARE(out["TOPIC_HEAD_NAME"], QString("fresh.png"));
    QCOMPARE(out["TOPIC_HEAD"], hotTopic);
    // The transfer ends in the event loop, which this wait keeps running.
    QTRY_COMPARE(m_bed->page().named("updatePhoto").size(), 1);
    QCOMPARE(m_bed->page().named("updatePhoto").first().args,
             QStringList({ "file:///" + dynamicDir + "fresh.png", "fresh.png" }));
    QCOMPARE(m_bed->downloadedObjects(), QStringList { "fresh" });
    QCOMPARE(m_bed->manager()->topicCache().value("t1").photoid, dynamicDir + "fresh.png");
}

// A name without an extension gets ".png" here, so "logo" is kept as "logo.png", where the topic
// picture above gets ".jpg". A name with an extension is kept as it is, as with "shot.gif".
void TestFavoriteFeedRender::cardPictures_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("img");
    QTest::addColumn<QString>("localName"); // in the favourites picture folder
    QTest::addColumn<bool>("present");

    QTest::newRow("service, present") << "2"
                                      << "card.jpg"
                                      << "card.jpg" << true;
    QTest::newRow("service, missing, no extension") << "2"
                                                    << "logo"
                                                    << "logo.png" << false;
    QTest::newRow("link, present, no extension") << "5"
                                                 << "banner"
                                                 << "banner.png" << true;
    QTest::newRow("link, missing") << "5"
                                   << "shot.gif"
                                   << "shot.gif" << false;
}

void TestFavoriteFeedRender::cardPictures()
{
    QFETCH(QString, type);
    QFETCH(QString, img);
    QFETCH(QString, localName);
    QFETCH(bool, present);

    const QString pictures = m_bed->base().favoritePicDir();
    if (present)
        FeedTestKit::writePicture(pictures + localName);
    else
        m_bed->base().store().putObject(img, pictureBytes());
    DynamicResponseData data = post("12", kZhang, "Zhang");
    data.type = type;
    // Both cards are filled so that one body serves both types; the type alone decides which of
    // them is rendered.
    data.serviceCard.img = img;
    data.serviceCard.title = "Pay day";
    data.linkCard.img = img;
    data.linkCard.t = "a<b";
    const QString head = type == "2" ? "SERVICE_HEAD" : "LINKSHARE_HEAD";
    const Rendered out = render(data);
    if (present) {
        // A picture already in the folder is shown at once, without a name for a later update and
        // without a request.
        QCOMPARE(out[head], "file:///" + pictures + localName);
        QVERIFY(out.stays(head + "_NAME"));
        QVERIFY(m_bed->downloadedObjects().isEmpty());
    } else {
        // Until the picture arrives the card shows the picture for a failed load.
        QCOMPARE(out[head],
                 "file:///" + QCoreApplication::applicationDirPath()
                     + "/Resources/images/favorite/serviceMsgPicFailed.png");
        QCOMPARE(out[head + "_NAME"], img);
        // Fetched under the name as delivered, kept under its local name, and
        // handed to the page as the panel would pass it on.
        QTRY_COMPARE(m_bed->page().named("updatePhoto").size(), 1);
        QCOMPARE(m_bed->downloadedObjects(), QStringList { img });
        QCOMPARE(m_bed->page().named("updatePhoto").first().args,
                 QStringList({ "file:///" + pictures + localName, localName }));
    }
    if (type == "2")
        QCOMPARE(out["SERVICE_CONTENT"], QString("Pay day"));
    else
        QCOMPARE(out["LINKSHARE_CONTENT"], QString("a&lt;b"));
}

void TestFavoriteFeedRender::twoRendersShareOneDownload()
{
    m_bed->base().store().putObject("shared.png", pictureBytes());
    DynamicResponseData data = post("27", kZhang, "Zhang");
    data.type = "2";
    data.serviceCard.img = "shared.png";
    // The event loop does not run between the two renders, so neither report has arrived when the
    // second render clears the recorded calls. Both can therefore be counted below.
    render(data);
    render(data);
    // One transfer; each render's download reports it.
    QTRY_COMPARE(m_bed->page().named("updatePhoto").size(), 2);
    QTRY_COMPARE(FavoriteTransfers::instance()->inFlight(), 0);
    QCOMPARE(m_bed->downloadedObjects(), QStringList { "shared.png" });
}

// The link is the first of hlink and plink that is not empty, and the text is the title or,
// without one, the content.
void TestFavoriteFeedRender::serviceLink_data()
{
    QTest::addColumn<QString>("hlink");
    QTest::addColumn<QString>("plink");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("link"); // empty: the placeholder stays
    QTest::addColumn<QString>("content");

    QTest::newRow("hlink first") << "https://h.test/1"
                                 << "https://p.test/1"
                                 << "T"
                                 << "https://h.test/1"
                                 << "T";
    QTest::newRow("plink without hlink") << ""
                                         << "https://p.test/2"
                                         << ""
                                         << "https://p.test/2"
                                         << "the content";
    // With both empty the placeholder stays, although every row also sets mlink. This shows that
    // mlink is not used as a last resort.
    QTest::newRow("neither") << ""
                             << ""
                             << "T"
                             << ""
                             << "T";
}

void TestFavoriteFeedRender::serviceLink()
{
    QFETCH(QString, hlink);
    QFETCH(QString, plink);
    QFETCH(QString, title);
    QFETCH(QString, link);
    QFETCH(QString, content);

    // With the picture in place the render has nothing to fetch, and the case is about links and
    // text alone.
    FeedTestKit::writePicture(m_bed->base().favoritePicDir() + "s.png");
    DynamicResponseData data = post("13", kZhang, "Zhang");
    data.type = "2";
    // Starts from an empty card, so the fields set below are the only ones that can have an
    // effect.
    data.serviceCard = DynamicServiceCard();
    data.serviceCard.img = "s.png";
    data.serviceCard.hlink = hlink;
    data.serviceCard.plink = plink;
    data.serviceCard.mlink = "https://m.test/never";
    data.serviceCard.title = title;
    data.serviceCard.content = "the content";
    const Rendered out = render(data);
    if (link.isEmpty())
        QVERIFY(out.stays("SERVICE_LINK"));
    else
        QCOMPARE(out["SERVICE_LINK"], link);
    QCOMPARE(out["SERVICE_CONTENT"], content);
}

// A stem is the id up to its last dot: "a.b.c" gives "a.b", "p.q" gives "p", and "abc" stays
// whole. Requests use these stems, while the local files use the separate names n and pn.
void TestFavoriteFeedRender::video_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("pid");
    QTest::addColumn<bool>("previewPresent");
    QTest::addColumn<bool>("videoPresent");
    QTest::addColumn<QString>("idStem");
    QTest::addColumn<QString>("pidStem");
    QTest::addColumn<QStringList>("fetched");

    // The video file is missing here as well, yet nothing is fetched, because the preview is
    // present.
    QTest::newRow("abc.mp4, preview present") << "abc.mp4"
                                              << "pv.jpg" << true << false << "abc"
                                              << "pv" << QStringList();
    // With the preview missing too, both are asked for.
    QTest::newRow("a.b.c, both missing") << "a.b.c"
                                         << "p.q" << false << false << "a.b"
                                         << "p" << QStringList { "p", "a.b" };
    QTest::newRow("abc, video present") << "abc"
                                        << "pic" << false << true << "abc"
                                        << "pic" << QStringList { "pic" };
}

void TestFavoriteFeedRender::video()
{
    QFETCH(QString, id);
    QFETCH(QString, pid);
    QFETCH(bool, previewPresent);
    QFETCH(bool, videoPresent);
    QFETCH(QString, idStem);
    QFETCH(QString, pidStem);
    QFETCH(QStringList, fetched);

    const QString videos = m_bed->base().videoDir();
    if (previewPresent)
        FeedTestKit::writePicture(videos + "clip.jpg");
    // Picture bytes under a video's name are enough, since this case depends on the file being
    // there and not on what it holds.
    if (videoPresent)
        FavoriteListTestKit::writePicture(videos + "clip.mp4");
    DynamicResponseData data = post("14", kZhang, "Zhang");
    data.type = "3";
    data.videoInfo.id = id;
    data.videoInfo.pid = pid;
    data.videoInfo.n = "clip.mp4";
    data.videoInfo.pn = "clip.jpg";
    data.videoInfo.ro = 90;
    const Rendered out = render(data);
    QCOMPARE(out["VEDIO_DIPLAY"], QString());
    QCOMPARE(out["VEDIO_ID"], idStem);
    QCOMPARE(out["VEDIO_PID"], pidStem);
    QCOMPARE(out["VEDIO_NAME"], QString("clip.mp4"));
    QCOMPARE(out["VEDIO_PNAME"], QString("clip.jpg"));
    QCOMPARE(out["VEDIO_PATH"], videos + "clip.mp4");
    QCOMPARE(out["VEDIO_ROTATE"], QString("90"));
    if (previewPresent) {
        QCOMPARE(out["VEDIO_HEAD"], "file:///" + videos + "clip.jpg");
        QCOMPARE(out["VEDIOIMG_DISPLAY"], QString());
    } else {
        // Without a preview file the address stays unfilled, and the block around the picture is
        // hidden instead.
        QVERIFY(out.stays("VEDIO_HEAD"));
        QCOMPARE(out["VEDIOIMG_DISPLAY"], QString("none"));
    }
    QTRY_COMPARE(m_bed->downloadedObjects().size(), fetched.size());
    QStringList asked = m_bed->downloadedObjects();
    asked.sort();
    // The two requests may arrive in either order, so both lists are sorted before they are
    // compared.
    fetched.sort();
    QCOMPARE(asked, fetched);
}

// Renders the same vote twice, first created by somebody else and then by me.
void TestFavoriteFeedRender::ownVote()
{
    DynamicResponseData data = post("15", kZhang, "Zhang");
    data.type = "4";
    data.voteCard.vid = "v1";
    data.voteCard.t = "Lunch?";
    data.voteCard.n = "Zhang San";
    data.voteCard.uid = kZhang;
    data.voteCard.sm = true;
    Rendered out = render(data);
    QCOMPARE(out["VOTE_DESCRIBE"], QString("Zhang San"));
    QCOMPARE(out["VOTE_ID"], QString("v1"));
    QCOMPARE(out["VOTE_NAME"], QString("Lunch?"));
    QCOMPARE(out["VOTE_UID"], kZhang);
    QCOMPARE(out["VOTE_SHAREMODE"], QString("1"));
    QCOMPARE(out["strLaunch"], managerText("launch"));
    QCOMPARE(out["stVoteBtn"], managerText("voteRightAway"));
    // The creator's name in the card is still "Zhang San", so the text for "me" below can only
    // come from comparing the user id.
    data.voteCard.uid = kMe;
    data.voteCard.sm = false;
    out = render(data);
    QCOMPARE(out["VOTE_DESCRIBE"], managerText("me"));
    QCOMPARE(out["VOTE_SHAREMODE"], QString("0"));
}

// Covers when a text is folded. A folded post carries both the short text and the full one, so the
// page has the rest at hand; the other rows leave the second placeholder as it is.
void TestFavoriteFeedRender::text_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("detail");
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("full"); // empty: "@DYNAMIC_CONTENT2@" stays
    QTest::addColumn<bool>("textarea"); // "@TEXTAREA_DISPLAY@" becomes "none"

    const QString long600(600, 'a');
    QTest::newRow("short") << "hello\nworld" << false << "none"
                           << "hello<br>world"
                           << "" << true;
    // This text has 501 characters with its line break and is still not folded, so a break at the
    // very end does not push a text over the limit. The break itself is kept as "<br>".
    QTest::newRow("short but for a last line break")
        << QString(500, 'a') + "\n"
        << false << "none" << QString(500, 'a') + "<br>"
        << "" << true;
    // Of the 600 characters the first 274 are shown, followed by six dots, and the full text goes
    // into DYNAMIC_CONTENT2.
    QTest::newRow("folded") << long600 << false << "dispaly" << QString(274, 'a') + "......"
                            << long600 << true;
    // The detail view shows the same 600 characters whole and leaves the placeholders for the full
    // text and the text area alone.
    QTest::newRow("detail") << long600 << true << "none" << long600 << "" << false;
}

void TestFavoriteFeedRender::text()
{
    QFETCH(QString, content);
    QFETCH(bool, detail);
    QFETCH(QString, href);
    QFETCH(QString, shown);
    QFETCH(QString, full);
    QFETCH(bool, textarea);

    const Rendered out = render(post("16", kZhang, "Zhang", content), detail);
    QCOMPARE(out["HREF_DISPLAY"], href);
    QCOMPARE(out["DYNAMIC_CONTENT"], shown);
    if (full.isEmpty())
        QVERIFY(out.stays("DYNAMIC_CONTENT2"));
    else
        QCOMPARE(out["DYNAMIC_CONTENT2"], full);
    QCOMPARE(out["COMMENT_DISPLAY"], QString("display"));
    if (textarea)
        QCOMPARE(out["TEXTAREA_DISPLAY"], QString("none"));
    else
        QVERIFY(out.stays("TEXTAREA_DISPLAY"));
}

// The arrow's number grows by 6 with each digit of the count: 54 for none, 60 for 9, 66 for 10, 72
// for 100 and 78 for 1000. The rows sit on both sides of each step, so a limit that is off by one
// fails.
void TestFavoriteFeedRender::commentCounts_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("arrowDisplay");
    QTest::addColumn<QString>("arrowCount"); // empty: the placeholder stays
    QTest::addColumn<QString>("more");

    // The text names how many comments are left after the first 20, so 21 gives 21 - 20 = 1. Up to
    // 20 there is no such text.
    const QString more = managerText("withmore") + "1" + managerText("commentnumclick");
    QTest::newRow("0") << 0 << "none"
                       << "54"
                       << "";
    QTest::newRow("9") << 9 << ""
                       << "60"
                       << "";
    QTest::newRow("10") << 10 << ""
                        << "66"
                        << "";
    QTest::newRow("20") << 20 << ""
                        << "66"
                        << "";
    QTest::newRow("21") << 21 << ""
                        << "66" << more;
    QTest::newRow("99") << 99 << ""
                        << "66" << managerText("withmore") + "79" + managerText("commentnumclick");
    QTest::newRow("100") << 100 << ""
                         << "72" << managerText("withmore") + "80" + managerText("commentnumclick");
    QTest::newRow("999") << 999 << ""
                         << "72"
                         << managerText("withmore") + "979" + managerText("commentnumclick");
    QTest::newRow("1000") << 1000 << ""
                          << "78"
                          << managerText("withmore") + "980" + managerText("commentnumclick");
    QTest::newRow("9999") << 9999 << ""
                          << "78"
                          << managerText("withmore") + "9979" + managerText("commentnumclick");
    // Five digits have no number of their own: the arrow shows, but its placeholder stays. The
    // text still counts on, 10000 - 20 = 9980.
    QTest::newRow("10000") << 10000 << ""
                           << ""
                           << managerText("withmore") + "9980" + managerText("commentnumclick");
}

void TestFavoriteFeedRender::commentCounts()
{
    QFETCH(int, count);
    QFETCH(QString, arrowDisplay);
    QFETCH(QString, arrowCount);
    QFETCH(QString, more);

    DynamicResponseData data = post("17", kZhang, "Zhang");
    data.countComment = count;
    const Rendered out = render(data);
    // A count of zero is shown as nothing, not as "0".
    QCOMPARE(out["C_COUNT"], count == 0 ? QString() : QString::number(count));
    QCOMPARE(out["Comment_Count"], more);
    QCOMPARE(out["ARROW_DISPLAY"], arrowDisplay);
    if (arrowCount.isEmpty())
        QVERIFY(out.stays("ARROW_COUNT"));
    else
        QCOMPARE(out["ARROW_COUNT"], arrowCount);
}

void TestFavoriteFeedRender::counters()
{
    DynamicResponseData data = post("18", kZhang, "Zhang");
    data.countPraise = 0;
    // A negative read count is shown as "0". Reads always have a number, unlike praises and
    // comments, where zero leaves the place empty.
    data.readCount = -1;
    // Three hours ago, in milliseconds as text. Only the ending of the relative time is checked
    // below.
    data.create = QString::number(QDateTime::currentMSecsSinceEpoch() - 3 * 3600 * 1000);
    Rendered out = render(data);
    QCOMPARE(out["P_COUNT"], QString());
    QCOMPARE(out["READ_COUNT"], "0" + managerText("dynamicRead"));
    QVERIFY(out["DYNAMIC_TIME"].endsWith(QStringLiteral("前")));
    // The number comes from this counter and not from the list of praises, which is empty here.
    data.countPraise = 3;
    data.readCount = 42;
    out = render(data);
    QCOMPARE(out["P_COUNT"], QString("3"));
    QCOMPARE(out["READ_COUNT"], "42" + managerText("dynamicRead"));
    QCOMPARE(out["strSupport"], managerText("praise"));
    QCOMPARE(out["strViewDetail"], managerText("viewdetail"));
}

void TestFavoriteFeedRender::location()
{
    DynamicResponseData data = post("19", kZhang, "Tom");
    // Coordinates alone show no location; the address text decides, and without it the link and
    // the label stay unfilled.
    data.location.lat = 31.5;
    data.location.lng = 118.25;
    Rendered out = render(data);
    QCOMPARE(out["ADDRESS_DISPLAY"], QString("none"));
    QVERIFY(out.stays("ADDRESS_HREF"));
    QVERIFY(out.stays("LOCATION"));

    data.location.address = "Hefei & Co";
    out = render(data);
    QCOMPARE(out["ADDRESS_DISPLAY"], QString("block"));
    QCOMPARE(out["LOCATION"], QString("Hefei &amp; Co"));
    // The link is escaped for its attribute, so "&" is turned back before the address is compared
    // as a plain one.
    const QString link = QString(out["ADDRESS_HREF"]).replace("&amp;", "&");
    QVERIFY2(link.startsWith("web://urllink//https://"), qPrintable(link));
    // Longitude comes before latitude, each with six decimals: 118.25 becomes "118.250000" and
    // 31.5 becomes "31.500000". The marker's name is built from the author's nick and
    // percent-encoded.
    QVERIFY2(link.contains("position=118.250000,31.500000&name="
                           + QString::fromLatin1(QUrl::toPercentEncoding("Tom的位置")) + "&"),
             qPrintable(link));
}

// The green and grey themes have one fixed colour, while the blue theme takes it from the skin.
void TestFavoriteFeedRender::unitColour_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("colour");
    QTest::newRow("green") << "ThemeGreen"
                           << "#34BB9C";
    QTest::newRow("grey") << "ThemeGrey"
                          << "#34BB9C";
    QTest::newRow("blue: the main colour") << "ThemeBlue"
                                           << "#2a7fff";
}

void TestFavoriteFeedRender::unitColour()
{
    QFETCH(QString, theme);
    QFETCH(QString, colour);
    SysUIData skin;
    skin.fillDefaultSkin();
    skin.themeTitle = theme;
    // Set for every theme, so the green and grey rows also show that this colour is passed over
    // there.
    skin.color4 = "#2a7fff";
    ControlsTestKit::useSkin(skin);
    QCOMPARE(render(post("20", kZhang, "Zhang"))["UNIT_COLOR"], colour);
}

// Follows one post through the ways it can reach the page. The calls are not cleared in between,
// so the expected sizes add up: one after showing, two after prepending, and still two once the
// page or its provider is gone.
void TestFavoriteFeedRender::delivery()
{
    const DynamicResponseData data = post("21", kZhang, "Zhang", "hi");
    m_bed->manager()->showDynamic(data, false, false);
    QCOMPARE(m_bed->page().calls.size(), 1);
    // Copied on purpose: the list of calls grows below, and a reference into it could go stale.
    const PageCall shown = m_bed->page().calls.first();
    QCOMPARE(shown.name, QString("showDynamicResult"));
    // The HTML comes first and is skipped here; the post's id follows it.
    QCOMPARE(shown.args.mid(1), QStringList({ "21", "true", "", "false" }));
    QCOMPARE(m_bed->reaches().last(), FavoriteDynamicPage::Reach::IfShown);

    m_bed->manager()->showDynamic(data, true, false);
    QCOMPARE(m_bed->page().calls.last().name, QString("prependMessage"));
    // Showing and prepending deliver the same HTML and differ in the page function called and in
    // how far the manager goes to get a page.
    QCOMPARE(m_bed->page().calls.last().args.first(), shown.args.first());
    QCOMPARE(m_bed->reaches().last(), FavoriteDynamicPage::Reach::CreateIfMissing);

    // A page that is not shown gets no post; without a provider nothing at all.
    m_bed->setPageShown(false);
    m_bed->manager()->showDynamic(data, false, false);
    QCOMPARE(m_bed->page().calls.size(), 2);
    m_bed->removePageProvider();
    m_bed->manager()->showDynamic(data, true, false);
    QCOMPARE(m_bed->page().calls.size(), 2);
}

void TestFavoriteFeedRender::missingTemplate()
{
    // Leaves the fixture folder before the first render. After a render it would be too late,
    // because the template would already have been read.
    QDir::setCurrent(TestSupport::makeCaseDir(QStringLiteral("feed-render-no-template")));
    const DynamicResponseData data = post("22", kZhang, "Zhang", "hi");
    // An empty result still means the page was called once; without that call render() would have
    // returned its marker text.
    QCOMPARE(render(data).html(), QString());
    // Read once: a template that shows up later is not read.
    QDir::setCurrent(m_caseDir);
    QCOMPARE(render(data).html(), QString());
    QCOMPARE(m_bed->page().calls.size(), 1);
}

void TestFavoriteFeedRender::hostileValues()
{
    // The id, the author, the name and the text each carry markup, quotes or the name of another
    // placeholder, to follow each of them into the result.
    DynamicResponseData data
        = post("<b>23</b>", "x'\"y", "@COMMNET_NICKNAME@ <script>alert(1)</script>",
               "@DYNAMIC_TIME@ <img src=x onerror=alert(1)> & \"q\"");
    data.type = "2";
    data.serviceCard.title = "<img src=x onerror=alert(2)>";
    data.serviceCard.img = "../../escape";
    data.serviceCard.hlink = "javascript:alert('3')";
    // Stored under the same odd name, so the download succeeds and really writes a file whose
    // place can be checked below.
    m_bed->base().store().putObject("../../escape", pictureBytes());
    data.location.address = "<i>here</i>";
    const Rendered out = render(data);
    const QString html = out.html();
    QVERIFY(!html.contains("<script"));
    QVERIFY(!html.contains("<img"));
    QVERIFY(!html.contains("<b>"));
    QVERIFY(!html.contains("<i>"));
    QCOMPARE(out["STATUSID"], QString("&lt;b&gt;23&lt;/b&gt;"));
    QCOMPARE(out["UID"], QString("x&#39;&quot;y"));
    // Inserted text is never read as a placeholder.
    QCOMPARE(out["NICKNAME"], QString("@COMMNET_NICKNAME@ &lt;script&gt;alert(1)&lt;/script&gt;"));
    // The post text goes through its own conversion, which turns "<" into "&lt;" and leaves ">",
    // "&" and quotes as they are. The other fields have all of these escaped.
    QCOMPARE(out["DYNAMIC_CONTENT"],
             QString("@DYNAMIC_TIME@ &lt;img src=x onerror=alert(1)> & \"q\""));
    QCOMPARE(out["SERVICE_CONTENT"], QString("&lt;img src=x onerror=alert(2)&gt;"));
    QCOMPARE(out["SERVICE_LINK"], QString("javascript:alert(&#39;3&#39;)"));
    QCOMPARE(out["SERVICE_HEAD_NAME"], QString("../../escape"));
    QCOMPARE(out["LOCATION"], QString("&lt;i&gt;here&lt;/i&gt;"));

    // Names from the post stay inside their folders.
    DynamicResponseData video = post("24", kZhang, "Zhang");
    video.type = "3";
    video.videoInfo.id = "../v";
    video.videoInfo.n = "../../v.mp4";
    video.videoInfo.pn = "..";
    const Rendered clip = render(video);
    // Slashes in a name become underscores, so "../../v.mp4" is one file name, ".._.._v.mp4", in
    // the video folder.
    QCOMPARE(clip["VEDIO_PATH"], m_bed->base().videoDir() + ".._.._v.mp4");
    DynamicResponseData topic = post("25", kZhang, "Zhang");
    topic.type = "1";
    topic.topicCard.topicId = "t9";
    topic.topicCard.photoId = "../../t.png";
    render(topic);
    // First waits until the requests have been made, then until they have ended, so the files are
    // written before the folders are searched.
    QTRY_VERIFY(m_bed->downloadedObjects().size() >= 3);
    QTRY_COMPARE(FavoriteTransfers::instance()->inFlight(), 0);
    const QDir root(m_bed->base().userDir() + "/..");
    // Starts one level above the user's folder to catch files that landed outside it. Hidden files
    // are included because a name such as ".._.._v.mp4" begins with a dot, which hides it on Unix
    // systems.
    QDirIterator files(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString relative = root.relativeFilePath(files.next());
        QVERIFY2(relative.startsWith("u1/picFavorite/") || relative.startsWith("u1/dynamic/")
                     || relative.startsWith("u1/VideoMsgRec/") || relative.startsWith("u1/heads/")
                     || relative.startsWith("store/"),
                 qPrintable(relative));
    }
}

void TestFavoriteFeedRender::realTemplate_data()
{
    QTest::addColumn<QString>("type");
    for (const QString &type : QStringList { "1", "2", "3", "4", "5" })
        QTest::newRow(qPrintable("type " + type)) << type;
}

// The post is filled so that every placeholder outside the hidden cards gets a value. A field left
// out here could leave its placeholder in place and make the comparison at the end fail.
void TestFavoriteFeedRender::realTemplate()
{
    QFETCH(QString, type);
    QDir::setCurrent(ControlsTestKit::programFolder());
    // The preview must exist, since VEDIO_HEAD is filled only when it does. The topic, service and
    // link pictures are left missing for the opposite reason: their names are filled in only when
    // they have to be fetched.
    FeedTestKit::writePicture(m_bed->base().videoDir() + "real.jpg");
    // Longer than the folding limit, so DYNAMIC_CONTENT2 is filled as well.
    DynamicResponseData data = post("26", kZhang, "Zhang", QString(600, 'a') + " {{@42|Tom}}");
    data.type = type;
    data.countComment = 3;
    data.countPraise = 1;
    DynamicPraiseData praise;
    praise.uid = kLi;
    praise.nick = "Li";
    data.praises << praise;
    data.pictures << "realpic";
    data.location.address = "Hefei";
    data.topicCard = { "t2", "Run", "desc", "realtopic.png", "3" };
    data.serviceCard.img = "realsvc";
    data.serviceCard.title = "svc";
    data.serviceCard.hlink = "https://h.test/";
    data.videoInfo.id = "rv.mp4";
    data.videoInfo.n = "real.mp4";
    data.videoInfo.pid = "real";
    data.videoInfo.pn = "real.jpg";
    data.voteCard = { "v2", "Vote", "Zhang San", kZhang, false };
    data.linkCard = { "link", "reallink", "https://l.test/" };
    const Rendered out = render(data);
    QVERIFY(out.html().startsWith("<div class=\"dynamic-item\""));

    // Only the placeholders of the hidden cards stay.
    QSet<QString> left;
    // Needs an "@" on both sides, so the mention, which ends up as "@Tom</a>", is not taken for a
    // placeholder.
    static const QRegularExpression placeholder("@([A-Za-z_0-9]+)@");
    QRegularExpressionMatchIterator found = placeholder.globalMatch(out.html());
    while (found.hasNext())
        left.insert(found.next().captured(1));
    QSet<QString> hidden;
    for (auto card = kCardPlaceholders.cbegin(); card != kCardPlaceholders.cend(); ++card) {
        if (card.key() != type)
            hidden.unite(QSet<QString>(card->cbegin(), card->cend()));
    }
    // Compares both ways: nothing else may be left over, and the real template must contain every
    // placeholder listed for the hidden cards.
    QCOMPARE(left, hidden);
    // Keeps the timer from firing if cleanup() has to run the event loop while it waits for
    // transfers. It is found by its object name, so renaming it would give a null pointer here.
    m_bed->manager()->findChild<QTimer *>("pictureTimer")->stop();
}

// Line breaks become "<br>" one for one, including empty lines and a break at the end.
void TestFavoriteFeedRender::postText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");

    QTest::newRow("empty line kept") << "a\n\nb"
                                     << "a<br><br>b";
    QTest::newRow("last line break kept") << "end\n"
                                          << "end<br>";
    // Escaping "<" is enough to keep typed markup from becoming tags in the text.
    QTest::newRow("only < escaped") << "x<y>&z\""
                                    << "x&lt;y>&z\"";
    QTest::newRow("mention and topic")
        << "hi {{@42|Tom}} on {{#Run#|ab12}}"
        << "hi <a onfocus='this.blur()' href='dynamic://firendlink//42|Tom' >@Tom</a> on "
           "<a onfocus='this.blur()' href='dynamic://topiclink//ab12|Run' >#Run#</a>";
    // The text is escaped before the links are made, and the name is escaped again for the link.
    // The result must be "&lt;T&gt;" and not "&amp;lt;T&gt;", so the second step must not touch
    // what the first one did.
    QTest::newRow("escaped name stays escaped once")
        << "{{@42|<T>}}"
        << "<a onfocus='this.blur()' href='dynamic://firendlink//42|&lt;T&gt;' "
           ">@&lt;T&gt;</a>";
}

void TestFavoriteFeedRender::postText()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QCOMPARE(m_bed->manager()->dynamicTextToHtml(text), html);
}

void TestFavoriteFeedRender::mentions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");

    // The name appears twice, in the address and as the visible text, and one argument fills both
    // places.
    const QString anchor = "<a onfocus='this.blur()' href='dynamic://firendlink//%1|%2' >@%2</a>";
    QTest::newRow("42|Tom") << "{{@42|Tom}}" << anchor.arg("42", "Tom");
    // Without an id there is nobody to link to, so the bare name remains, without the "@".
    QTest::newRow("empty id: the name") << "a {{@|Tom}} b"
                                        << "a Tom b";
    QTest::newRow("two mentions") << "{{@1|A}} and {{@2|B}}"
                                  << anchor.arg("1", "A") + " and " + anchor.arg("2", "B");
    QTest::newRow("empty text") << ""
                                << "";
    // The bar between id and name is missing, so the text is left as typed.
    QTest::newRow("no markup") << "{{@42 Tom}}"
                               << "{{@42 Tom}}";
    // The address stands in single quotes, so a quote in the id would end it early; "4'2" becomes
    // "4&#39;2".
    QTest::newRow("quotes escaped") << "{{@4'2|T\"m}}" << anchor.arg("4&#39;2", "T&quot;m");
    // The name runs to the first closing braces, so the second opening is part of the name and one
    // link results, not two.
    QTest::newRow("markup inside a name") << "{{@1|{{@2|B}}" << anchor.arg("1", "{{@2|B");
}

void TestFavoriteFeedRender::mentions()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    // Changes the string in place. It is static and needs no manager, and unlike
    // dynamicTextToHtml() it leaves text outside the links as it is.
    FavoriteDynamicManager::replaceFriendLinks(text);
    QCOMPARE(text, html);
}

void TestFavoriteFeedRender::topics_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");

    // The markup has the name first and the id second, while the link has them the other way
    // round.
    const QString anchor = "<a onfocus='this.blur()' href='dynamic://topiclink//%1|%2' >#%2#</a>";
    QTest::newRow("ab12|Run") << "{{#Run#|ab12}}" << anchor.arg("ab12", "Run");
    QTest::newRow("id of 20") << "{{#Run#|" + QString(20, 'x') + "}}"
                              << anchor.arg(QString(20, 'x'), "Run");
    // An id may have up to 20 characters; at 21 the whole markup stays as text instead of being
    // cut.
    QTest::newRow("id of 21 left") << "{{#Run#|" + QString(21, 'x') + "}}"
                                   << "{{#Run#|" + QString(21, 'x') + "}}";
    // An underscore is not accepted in an id, so this is left as text too.
    QTest::newRow("id with _ left") << "{{#Run#|ab_12}}"
                                    << "{{#Run#|ab_12}}";
    // Two topics without a gap give two links; a match that ran on to the last closing braces
    // would join them into one.
    QTest::newRow("two topics") << "{{#A#|a1}}{{#B#|b2}}"
                                << anchor.arg("a1", "A") + anchor.arg("b2", "B");
    QTest::newRow("name escaped") << "{{#<R>'#|r1}}" << anchor.arg("r1", "&lt;R&gt;&#39;");
}

void TestFavoriteFeedRender::topics()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    FavoriteDynamicManager::replaceTopicLinks(text);
    QCOMPARE(text, html);
}

// The test class is declared in this source file, so the .moc include that follows is needed for
// Qt to find its slots.
TOVANE_TEST_MAIN(TestFavoriteFeedRender, QApplication)
#include "tst_favorite_feed_render.moc"
