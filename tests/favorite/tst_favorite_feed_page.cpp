/*
 * Tests the favourited-post page, FavoriteDynamicDialog, in both directions: the script calls that
 * C++ sends into its web page, and the links, menus, videos and picture requests that come back
 * out. Every test starts from a fresh FeedBed and a new case folder, made the working directory,
 * whose copy of the page logs each wrapped call in window.pageCalls. Calls reach the page
 * asynchronously, so tests poll that log through pageCalls() and run(), while requests to the
 * window or the browser are read from two recording doubles. The dialog is one shared instance
 * created on first use, so the folder and the doubles must be in place before a test asks for it,
 * and it must be deleted before they are unset.
 */
#include "cmenuex.h"
#include "controlstestkit.h"
#include "core/commonfun.h"
#include "dialogcloser.h"
#include "downloads/favoritetransfers.h"
#include "fakeobjectstore.h"
#include "favoritelisttestkit.h"
#include "feed/favoritedynamicdialog.h"
#include "feed/favoritedynamicmanager.h"
#include "feedtestkit.h"
#include "modalanswerer.h"
#include "panel/favoritewidget.h"
#include "panel/favoritewindowhost.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"
#include "qcefview/qfavordynamiccefview.h"
#include "recordinglauncher.h"
#include "records/account/sysuidata.h"
#include "records/feed/favoritedata.h"
#include "settings/usersettingdata.h"
#include "testenvironment.h"
#include "webpagewait.h"
#include "webtestmain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <algorithm>
#include <memory>

using namespace FeedTestKit;

namespace FeedPageDoubles {

// The window as the post page sees it: what it was asked to open or play.
class PageRecordingHost : public FavoriteWindowHost
{
public:
    // The four window-state calls leave no entry in asked, so a test that compares the whole list
    // says nothing about them.
    bool isMaxWindow() const override { return false; }
    void maxMainWindow() override { }
    void minimizeMainWindow() override { }
    void closeMainWindow() override { }
    // An entry is a kind, a colon and the argument, so one list keeps the order of requests across
    // kinds. Opening topic t1 adds "topic:t1".
    void openBrowserWindow(const QString &url) override { asked << "browser:" + url; }
    void showDynamicPanel(const QString &userId) override { asked << "panel:" + userId; }
    void showDynamicTopic(const QString &topicId) override { asked << "topic:" + topicId; }
    // The id, the path and the turns are joined by colons: v1, /c.mp4 and 3 turns give
    // "play:v1:/c.mp4:3". The caller is told true whatever the arguments are, and nothing is
    // played.
    bool playVideo(const QString &id, const QString &path, int quarterTurns) override
    {
        asked << QStringLiteral("play:%1:%2:%3").arg(id, path).arg(quarterTurns);
        return true;
    }
    void stopVideo() override { asked << QStringLiteral("stop"); }
    // Lives as long as the test object, so init() has to empty it or the requests of an earlier
    // test would show up in the next comparison.
    QStringList asked;
};

} // namespace FeedPageDoubles

using namespace FeedPageDoubles;

namespace {

// Every function the program may call, wrapped so that the page records
// each call (its name and arguments) before running it.
const char kRecorder[] = R"(<script>
window.pageCalls = [];
['init', 'refreash', 'showLoading', 'showInfo', 'appendMessage', 'prependMessage',
 'appendComment', 'refreshPic', 'updatePhoto', 'updateVedioImg', 'refreshHead',
 'refreshFriendName', 'changSkin', 'addTopic', 'closeCommentComment', 'showMomentInput',
 'showVoteInfo', 'hideScrollBar', 'selectAll'].forEach(function (name) {
    var original = window[name];
    window[name] = function () {
        var args = Array.prototype.slice.call(arguments);
        window.pageCalls.push([name].concat(args));
        return original.apply(window, args);
    };
});
</script>
</body>)";

// Not scaled: the feed tests scale time outs by 100 to stop the queues.
int wait()
{
    return 30000;
}

} // namespace

// Qt Test runs all tests on one object of this class. Members therefore carry over from test to
// test unless init() or cleanup() resets them.
class TestFavoriteFeedPage : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each test function and, for the data-driven ones,
    // around each row, so every row gets its own bed, folder and dialog.
    void init();
    void cleanup();
    void callsBeforeTheLoadArriveInOrder();
    void failedLoadIsNotRepeated();
    void resultScripts_data();
    void resultScripts();
    void awkwardTextArrivesIntact();
    void hostileArgumentsStayText();
    void postFromTheManager();
    void links_data();
    void links();
    void viewerList();
    void menus();
    void video_data();
    void video();
    void missingVideoAsks();
    void authorityNotice();
    void escapeDoesNotClose();
    void destructionStopsTheVideo();
    void viewerGetsThePagePictures();
    void pictureMenuSavesAs();
    void skinColour_data();
    void skinColour();
    void panelShowsTheFavoritedPost();

private:
    // A case folder holding the recording copy of the page (or none).
    void usePage(bool withPage);
    FavoriteDynamicDialog *loadedDialog();
    QList<QStringList> pageCalls();
    QVariant run(const QString &script);

    // Rebuilt by init() and dropped by cleanup(), after the dialog and the transfers that use it
    // are gone.
    std::unique_ptr<FeedBed> m_bed;
    PageRecordingHost m_host;
    RecordingLauncher m_launcher;
    QString m_caseDir;
    // A QPointer, because the panel test deletes the panel itself: the pointer then turns null and
    // the delete in cleanup() does nothing.
    QPointer<FavoriteWidget> m_panel;
    // The skin found by init(). It is global to the program, so cleanup() puts it back, and
    // skinColour() changes a copy of it, not this one.
    SysUIData m_skin;
};

void TestFavoriteFeedPage::init()
{
    m_bed = std::make_unique<FeedBed>();
    QString error;
    QVERIFY2(m_bed->start(&error), qPrintable(error));
    // Both recorders are members that outlive a test, so their lists are emptied before they are
    // installed.
    m_host.asked.clear();
    m_launcher.urls.clear();
    FavoriteWindowHost::setCurrent(&m_host);
    ShellLauncher::setCurrent(&m_launcher);
    // Whatever reach the manager asks for, it gets the shared dialog, which is created at that
    // moment if it does not exist. Posts shown through the manager thus land in the page that
    // run() inspects.
    m_bed->manager()->setPageProvider(
        [](FavoriteDynamicPage::Reach) -> FavoriteDynamicPage * {
            return FavoriteDynamicDialog::instance();
        });
    m_skin = CommonFun::getCurrentSkin();
    // Has to come before a test touches the dialog: the page is looked up under the working
    // directory, which this call switches to the case folder.
    usePage(true);
}

void TestFavoriteFeedPage::cleanup()
{
    // The panel goes first because it takes its embedded page with it. existing() below then
    // returns null, and deleting null does nothing.
    delete m_panel.data();
    CommonFun::setCurrentSkin(m_skin);
    delete FavoriteDynamicDialog::existing();
    // Downloads read from the object store that belongs to the bed, so they must have ended before
    // the bed is reset.
    QTRY_COMPARE(FavoriteTransfers::instance()->inFlight(), 0);
    // Unset only after the dialog is deleted, since its destruction still asks the host to stop
    // the video.
    FavoriteWindowHost::setCurrent(nullptr);
    ShellLauncher::setCurrent(nullptr);
    m_bed.reset();
    // The working directory belongs to the whole process, so it is taken back out of the case
    // folder.
    QDir::setCurrent(ControlsTestKit::programFolder());
}

// Builds the folder tree that the dialog expects below the working directory and moves there. A
// test may call it again after init(). failedLoadIsNotRepeated() does so with false, and relies on
// the new case folder not holding the page copied by the first call.
void TestFavoriteFeedPage::usePage(bool withPage)
{
    const QString program = ControlsTestKit::programFolder();
    m_caseDir = TestSupport::makeCaseDir(QStringLiteral("feed-page"));
    const QString index = m_caseDir + QStringLiteral("/Resources/Html/index");
    const QString templates = m_caseDir + QStringLiteral("/Resources/Html/messageTemplate");
    QDir().mkpath(index);
    QDir().mkpath(templates);
    // The post templates are copied unaltered, with or without the page, so posts are built from
    // the program's real ones. Only the index page is changed for the tests.
    for (const char *name : { "Dynamic_Favorite.html", "Dynamic_comment.html" })
        QFile::copy(program + QStringLiteral("/Resources/Html/messageTemplate/") + name,
                    templates + QLatin1Char('/') + name);
    if (withPage) {
        QFile real(program + QStringLiteral("/Resources/Html/index/favoriteDynamicIndex.html"));
        QVERIFY(real.open(QIODevice::ReadOnly));
        QByteArray page = real.readAll();
        // Without a closing body tag the replacement below would change nothing, and the tests
        // would then wait for logged calls that never come. Failing here names the cause.
        QVERIFY(page.contains("</body>"));
        // The recorder goes in at the end of the body, after the page's own scripts, because it
        // wraps functions that must already be defined. Its text ends with the closing tag that it
        // replaces.
        page.replace("</body>", kRecorder);
        QFile copy(index + QStringLiteral("/favoriteDynamicIndex.html"));
        QVERIFY(copy.open(QIODevice::WriteOnly));
        copy.write(page);
    }
    // Relative paths such as Resources/Html/index now resolve inside the case folder.
    QDir::setCurrent(m_caseDir);
}

// Runs a script in the dialog's browser and returns its value. It uses existing(), not instance(),
// so that polling can never create a dialog as a side effect.
QVariant TestFavoriteFeedPage::run(const QString &script)
{
    FavoriteDynamicDialog *dialog = FavoriteDynamicDialog::existing();
    auto *handler = dialog ? dialog->findChild<QCefViewBrowserHandler *>() : nullptr;
    QVariant value;
    // The order of the tests matters: without a dialog there is no handler, and without a handler
    // there is no browser to ask. Each of these, or a script that fails to run, yields the marker
    // text, which differs from every text the tests expect.
    if (!handler || !handler->MainBrowser()
        || !WebPageWait::runScript(handler->MainBrowser(), script, &value))
        return QVariant(QStringLiteral("<no result>"));
    return value;
}

QList<QStringList> TestFavoriteFeedPage::pageCalls()
{
    // The log travels as JSON text. If the page has no log yet, the script gives an empty array.
    // If run() fails, its marker is not JSON and parses to an empty array too. Either way the
    // caller sees zero calls and can go on polling.
    const QJsonArray calls = QJsonDocument::fromJson(
                                 run(QStringLiteral("JSON.stringify(window.pageCalls || [])"))
                                     .toString()
                                     .toUtf8())
                                 .array();
    QList<QStringList> result;
    for (const QJsonValue &call : calls) {
        QStringList parts;
        // QJsonValue::toString() gives an empty string for anything but a string. An expectation
        // such as "showLoading", "0" therefore also proves that the page received the text "0",
        // not the number.
        for (const QJsonValue &part : call.toArray())
            parts << part.toString();
        result << parts;
    }
    return result;
}

// Shows the shared dialog and waits for its page to load. The outcome of the wait is not passed
// on, so a caller that depends on the page checks isPageLoaded() itself.
FavoriteDynamicDialog *TestFavoriteFeedPage::loadedDialog()
{
    FavoriteDynamicDialog *dialog = FavoriteDynamicDialog::instance();
    dialog->resize(640, 480);
    dialog->show();
    WebPageWait::until([&] { return dialog->isPageLoaded(); }, wait());
    return dialog;
}

// Requests made before the page has loaded must be kept and then delivered in the order they were
// made, and the page must be loaded only once.
void TestFavoriteFeedPage::callsBeforeTheLoadArriveInOrder()
{
    FavoriteDynamicDialog *dialog = FavoriteDynamicDialog::instance();
    QVERIFY(!dialog->isPageLoaded());
    QCOMPARE(FavoriteDynamicDialog::instance(), dialog);
    auto *view = dialog->findChild<QFavorDynamicCefView *>();
    // Attached before the waiting starts, so that the end of the load is counted and the later
    // check for exactly one load means something.
    QSignalSpy loads(view, &QFavorDynamicCefView::loadFinished);
    dialog->showDynamicResult(QStringLiteral("<p id='first'>one</p>"), QStringLiteral("p1"), true,
                              QString(), false);
    dialog->prependMessage(QStringLiteral("<p id='second'>two</p>"));
    dialog->refreshPic(QStringLiteral("pic1"), QStringLiteral("file:///x.png"));
    WEB_TRY_VERIFY_WITH_TIMEOUT(dialog->isPageLoaded(), wait());
    // Three requests give four calls, because showDynamicResult() sends showLoading and then
    // appendMessage.
    WEB_TRY_COMPARE_WITH_TIMEOUT(pageCalls().size(), 4, wait());
    QList<QStringList> calls = pageCalls();
    QCOMPARE(calls.at(0), (QStringList { "showLoading", "0" }));
    // The HTML argument is left out here; awkwardTextArrivesIntact() compares it in full.
    QCOMPARE(calls.at(1).mid(0, 2), (QStringList { "appendMessage", "p1" }));
    QCOMPARE(calls.at(2).first(), QStringLiteral("prependMessage"));
    QCOMPARE(calls.at(3), (QStringList { "refreshPic", "pic1", "file:///x.png" }));
    // The page shows both, the prepended one first.
    QCOMPARE(run(QStringLiteral("document.querySelector('#posts p').id")).toString(),
             QStringLiteral("second"));

    // Loaded once: asking again loads nothing.
    dialog->initPage();
    dialog->refreshPage();
    // Gives a second load time to show itself. Checking the count at once would pass even if a
    // load had just been started.
    WebPageWait::idle(300);
    QCOMPARE(loads.size(), 1);
    QCOMPARE(FavoriteDynamicDialog::instance(), dialog);
}

// After a load has failed, neither initPage() nor a skin change may start another one.
void TestFavoriteFeedPage::failedLoadIsNotRepeated()
{
    // Replaces the folder made by init() with one that lacks the page. It has to happen before
    // instance() creates the dialog.
    usePage(false);
    FavoriteDynamicDialog *dialog = FavoriteDynamicDialog::instance();
    auto *view = dialog->findChild<QFavorDynamicCefView *>();
    QSignalSpy loads(view, &QFavorDynamicCefView::loadFinished);
    // Both outcomes are accepted: a finish signal that carries false, or no signal at all within
    // ten seconds. The checks below hold in either case.
    WebPageWait::until([&] { return !loads.isEmpty(); }, 10000);
    QVERIFY(loads.size() <= 1);
    if (!loads.isEmpty())
        QCOMPARE(loads.first().first().toBool(), false);
    // Zero or one, depending on which outcome occurred. Later requests must leave the number as it
    // is.
    const int ended = loads.size();
    dialog->initPage();
    dialog->changSkin();
    WebPageWait::idle(300);
    QCOMPARE(loads.size(), ended);
    QVERIFY(!dialog->isPageLoaded());
}

// Each row gives the scripts expected for one feed key and one result. The rows vary whether the
// request succeeded, whether HTML came with it, whether lastId is set and whether access was
// refused.
void TestFavoriteFeedPage::resultScripts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("lastId");
    QTest::addColumn<bool>("noAccess");
    QTest::addColumn<QString>("after"); // what follows showLoading('0'), "" for nothing
    // The same id is passed to resultScripts() as the user's own, so this key selects the "youout"
    // text, while "UID@someone" selects "yourfriendout".
    const QString me = QStringLiteral("UID@") + kMe;
    // Builds the expected notice from the translated text and escapes single quotes, because the
    // script wraps the text in them: it's becomes showInfo('1','it\'s').
    const auto info = [](const char *key) {
        return QStringLiteral("showInfo('1','%1')")
            .arg(FavoriteDynamicDialog::tr(key).replace('\'', "\\'"));
    };
    // HTML travels in a double-quoted literal, so its own double quotes are escaped: <b>"x"</b>
    // arrives as <b>\"x\"</b> inside the call.
    QTest::newRow("post") << "NOTICE" << "<b>\"x\"</b>" << true << "" << false
                          << "appendMessage(\"p\",\"<b>\\\"x\\\"</b>\")";
    QTest::newRow("post with lastId") << "" << "<i>" << true << "7" << false
                                      << "appendMessage(\"p\",\"<i>\")";
    // With lastId set, an empty result for this key adds no notice; the next row is the same but
    // for an empty lastId and does add one.
    QTest::newRow("empty, lastId") << "" << "" << true << "7" << false << "";
    QTest::newRow("empty, initial key") << "" << "" << true << "" << false << info("yourfriendout");
    QTest::newRow("empty NOTICE") << "NOTICE" << "" << true << "" << false << info("nonotification");
    QTest::newRow("empty HOTSQUARE") << "HOTSQUARE" << "" << true << "" << false
                                     << info("nohotdynamic");
    QTest::newRow("empty SQUARE") << "SQUARE" << "" << true << "" << false
                                  << info("yourfriendout");
    QTest::newRow("empty TOPIC@x") << "TOPIC@x" << "" << true << "" << false << info("sharenew");
    QTest::newRow("empty detail") << "DYNAMICDETAILa&b" << "" << true << "" << false
                                  << info("yourfriendout");
    QTest::newRow("empty own") << me << "" << true << "" << false << info("youout");
    QTest::newRow("empty other's") << "UID@someone" << "" << true << "" << false
                                   << info("yourfriendout");
    QTest::newRow("empty MOMENTS") << "MOMENTS" << "" << true << "" << false << info("nomoments");
    // Refused access shows its notice although lastId is "7", unlike the failed row below with the
    // same lastId.
    QTest::newRow("no access") << "NOTICE" << "" << false << "7" << true
                               << info("noAccessOfDynamic");
    QTest::newRow("failed, lastId") << "" << "" << false << "7" << false << "";
    QTest::newRow("failed, initial key") << "" << "" << false << "" << false
                                         << info("yourfriendout");
    // A failed NOTICE stays silent, whereas an empty but successful one says "nonotification".
    QTest::newRow("failed NOTICE") << "NOTICE" << "" << false << "" << false << "";
    QTest::newRow("failed HOTSQUARE") << "HOTSQUARE" << "" << false << "" << false
                                      << "showInfo('1','热门动态加载失败')";
    QTest::newRow("failed SQUARE") << "SQUARE" << "" << false << "" << false
                                   << "showInfo('1','广场动态加载失败')";
    QTest::newRow("failed TOPIC@x") << "TOPIC@x" << "" << false << "" << false << info("sharenew");
    // A failed detail request says "newIsDeleted", where an empty one says "yourfriendout". The
    // topic, own and MOMENTS keys use the same text for both outcomes.
    QTest::newRow("failed detail") << "DYNAMICDETAILa&b" << "" << false << "" << false
                                   << info("newIsDeleted");
    QTest::newRow("failed own") << me << "" << false << "" << false << info("youout");
    QTest::newRow("failed MOMENTS") << "MOMENTS" << "" << false << "" << false
                                    << info("nomoments");
}

void TestFavoriteFeedPage::resultScripts()
{
    QFETCH(QString, key);
    QFETCH(QString, html);
    QFETCH(bool, ok);
    QFETCH(QString, lastId);
    QFETCH(bool, noAccess);
    QFETCH(QString, after);
    // Every result first takes the loading sign away, even when nothing else follows.
    QStringList expected { QStringLiteral("showLoading('0')") };
    if (!after.isEmpty())
        expected << after;
    // A static function that returns the scripts as text, so these rows need neither a dialog nor
    // a page.
    QCOMPARE(FavoriteDynamicDialog::resultScripts(key, kMe, html, QStringLiteral("p"), ok, lastId,
                                                  noAccess),
             expected);
}

void TestFavoriteFeedPage::awkwardTextArrivesIntact()
{
    FavoriteDynamicDialog *dialog = loadedDialog();
    QVERIFY(dialog->isPageLoaded());
    // Gathers the characters that could end or break a script literal: both kinds of quote, a
    // backslash, a CR LF pair, U+2028, which older JavaScript treats as a line end inside strings,
    // and a closing script tag.
    const QString html = QStringLiteral("<div id='k1'><p title=\"a'b\">x\\y\r\nz\u2028w"
                                        "</script><div id='comments_k1'></div></div>");
    dialog->showDynamicResult(html, QStringLiteral("id\"1"), true, QString(), false);
    dialog->prependMessage(html);
    dialog->appendComment(QStringLiteral("k1"), html, QStringLiteral("c\"1"), true);
    dialog->appendComment(QStringLiteral("k1"), html, QStringLiteral("c2"), false);
    // showDynamicResult() accounts for two calls and the other three requests for one each.
    WEB_TRY_COMPARE_WITH_TIMEOUT(pageCalls().size(), 5, wait());
    const QList<QStringList> calls = pageCalls();
    QCOMPARE(calls.at(1), (QStringList { "appendMessage", "id\"1", html }));
    QCOMPARE(calls.at(2), (QStringList { "prependMessage", html }));
    // The page takes the arguments in another order than appendComment() does: key, flag, id,
    // HTML. The flag arrives as "1" for true and "0" for false.
    QCOMPARE(calls.at(3), (QStringList { "appendComment", "k1", "1", "c\"1", html }));
    QCOMPARE(calls.at(4), (QStringList { "appendComment", "k1", "0", "c2", html }));
}

void TestFavoriteFeedPage::hostileArgumentsStayText()
{
    FavoriteDynamicDialog *dialog = loadedDialog();
    QVERIFY(dialog->isPageLoaded());
    // Spliced unescaped into a single-quoted argument, this would close the call, set
    // window.hacked and comment out the rest. The backslash, the double quote and the line break
    // after it test the other ways to break out of a literal.
    const QString hostile = QStringLiteral("a');window.hacked=1;//\\'\"\n");
    dialog->refreshPic(hostile, hostile);
    dialog->updatePhoto(hostile, hostile);
    dialog->addTopic(hostile, hostile);
    dialog->closeCommentComment(hostile);
    dialog->showVoteInfo(hostile, hostile, hostile, hostile);
    // Invoked by name through the meta-object system, which returns false if no such slot exists,
    // so a renamed slot fails here.
    QVERIFY(QMetaObject::invokeMethod(dialog, "slot_updateFriendInfo", Q_ARG(QString, hostile)));
    // Six requests give eight calls. The friend update sends both refreshHead and
    // refreshFriendName, and a showMomentInput with "4" arrives between closeCommentComment and
    // showVoteInfo.
    WEB_TRY_COMPARE_WITH_TIMEOUT(pageCalls().size(), 8, wait());
    const QList<QStringList> calls = pageCalls();
    QCOMPARE(calls.at(0), (QStringList { "refreshPic", hostile, hostile }));
    QCOMPARE(calls.at(1), (QStringList { "updatePhoto", hostile, hostile }));
    QCOMPARE(calls.at(2), (QStringList { "addTopic", hostile, hostile }));
    QCOMPARE(calls.at(3), (QStringList { "closeCommentComment", hostile }));
    QCOMPARE(calls.at(4), (QStringList { "showMomentInput", "4" }));
    // Four arguments go in but two come out: the second is a name followed by the translated
    // "launch".
    QCOMPARE(calls.at(5),
             (QStringList { "showVoteInfo", hostile, hostile + FavoriteDynamicDialog::tr("launch") }));
    // Only the function and the id are compared for the last two calls; anything after them is
    // left open.
    QCOMPARE(calls.at(6).mid(0, 2), (QStringList { "refreshHead", hostile }));
    QCOMPARE(calls.at(7).mid(0, 2), (QStringList { "refreshFriendName", hostile }));
    // String() turns an unset variable into the text "undefined", which differs from the marker
    // that run() returns when it gets no answer.
    QCOMPARE(run(QStringLiteral("String(window.hacked)")).toString(), QStringLiteral("undefined"));
}

void TestFavoriteFeedPage::postFromTheManager()
{
    FavoriteDynamicDialog *dialog = loadedDialog();
    QVERIFY(dialog->isPageLoaded());
    // The quotes and the closing script tag must survive two steps: filling the HTML template and
    // passing the result on as a script argument.
    DynamicResponseData data = post(QStringLiteral("s1"), kZhang, QStringLiteral("Zhang San"),
                                    QStringLiteral("Hello \"circle\" </script>"));
    m_bed->manager()->showDynamic(data, false, false);
    // textContent gives the text as the reader sees it, so the tag must turn up as plain
    // characters, not as markup.
    WEB_TRY_VERIFY_WITH_TIMEOUT(
        run(QStringLiteral("document.getElementById('posts').textContent")).toString().contains(
            QStringLiteral("Hello \"circle\" </script>")),
        wait());
    const QList<QStringList> calls = pageCalls();
    // A lower bound, because only the first two calls are fixed here; the manager may send more.
    QVERIFY(calls.size() >= 2);
    QCOMPARE(calls.at(0), (QStringList { "showLoading", "0" }));
    QCOMPARE(calls.at(1).first(), QStringLiteral("appendMessage"));
    // The template's placeholder must have been replaced before the HTML is sent to the page.
    QVERIFY(!calls.at(1).last().contains(QLatin1String("@DYNAMIC_CONTENT@")));
}

// Each row clicks its links in order and states what the window was asked, what the browser opened
// and how many offline notices appeared. A row with connected set to false shows whether that kind
// of link needs the connection.
void TestFavoriteFeedPage::links_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QStringList>("links"); // clicked in order
    QTest::addColumn<QStringList>("asked"); // of the window
    QTest::addColumn<QStringList>("opened"); // in the browser
    QTest::addColumn<int>("prompts"); // offline notices
    QTest::newRow("topic") << true << QStringList { "dynamic://topiclink//t1" }
                           << QStringList { "topic:t1" } << QStringList() << 0;
    // Only the part before the first bar is the id; "t1|Name|x" opens t1.
    QTest::newRow("topic with |") << true << QStringList { "dynamic://topiclink//t1|Name|x" }
                                  << QStringList { "topic:t1" } << QStringList() << 0;
    // An encoded bar has to separate the id from the name just as a plain one does.
    QTest::newRow("%7C as |") << true << QStringList { "dynamic://topiclink//t1%7CName" }
                              << QStringList { "topic:t1" } << QStringList() << 0;
    QTest::newRow("person") << true << QStringList { "dynamic://firendlink//u1|Ann" }
                            << QStringList { "panel:u1" } << QStringList() << 0;
    // An id that starts with "tx" is dropped before the connection is looked at: the row is
    // offline, yet no notice appears.
    QTest::newRow("person tx") << false << QStringList { "dynamic://firendlink//txu1" }
                               << QStringList() << QStringList() << 0;
    // Web addresses go to the browser even when offline, and without a notice.
    QTest::newRow("web http") << false << QStringList { "dynamic://web//http://a.test/x" }
                              << QStringList() << QStringList { "http://a.test/x" } << 0;
    // The web form hands on an http address but drops a file address without a word.
    QTest::newRow("web file refused")
        << true << QStringList { "dynamic://web//file:///etc/passwd" } << QStringList()
        << QStringList() << 0;
    QTest::newRow("plain https") << false << QStringList { "https://b.test/" } << QStringList()
                                 << QStringList { "https://b.test/" } << 0;
    QTest::newRow("plain other scheme") << true << QStringList { "smb://host/share" }
                                        << QStringList() << QStringList() << 0;
    // The detail link asks nothing of the window, and it must not keep a following link to the
    // same person, u1, from opening the panel.
    QTest::newRow("detail, then the same person")
        << true
        << QStringList { "dynamic://dynamicdetail//k|s1|u1", "dynamic://firendlink//u1" }
        << QStringList { "panel:u1" } << QStringList() << 0;
    QTest::newRow("offline topic") << false << QStringList { "dynamic://topiclink//t1" }
                                   << QStringList() << QStringList() << 1;
    QTest::newRow("offline person") << false << QStringList { "dynamic://firendlink//u1" }
                                    << QStringList() << QStringList() << 1;
    QTest::newRow("offline morecomment") << false << QStringList { "dynamic://morecomment//a|b" }
                                         << QStringList() << QStringList() << 1;
    // Online, this link reaches neither the window nor the browser and shows no notice, so all
    // three expectations are empty.
    QTest::newRow("online morecomment") << true << QStringList { "dynamic://morecomment//a|b" }
                                        << QStringList() << QStringList() << 0;
    QTest::newRow("offline detail") << false << QStringList { "dynamic://dynamicdetail//k|s|u" }
                                    << QStringList() << QStringList() << 1;
}

void TestFavoriteFeedPage::links()
{
    QFETCH(bool, connected);
    QFETCH(QStringList, links);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, opened);
    QFETCH(int, prompts);
    // The slot is called directly, so these rows do not wait for the page to load.
    FavoriteDynamicDialog *dialog = FavoriteDynamicDialog::instance();
    m_bed->base().setConnected(connected);
    // Must exist before the first click: the offline notice is modal and would otherwise hold the
    // test up.
    ModalAnswerer answerer;
    // Tolerant parsing is needed for rows with a bare bar in the address, which strict parsing
    // would reject.
    for (const QString &link : links)
        QVERIFY(QMetaObject::invokeMethod(dialog, "slot_openLink",
                                          Q_ARG(QUrl, QUrl(link, QUrl::TolerantMode))));
    QCOMPARE(m_host.asked, asked);
    QStringList openedTexts;
    for (const QUrl &url : qAsConst(m_launcher.urls))
        openedTexts << url.toString();
    QCOMPARE(openedTexts, opened);
    QCOMPARE(answerer.seen(), prompts);
    // The text is checked only where a notice is expected, since the other rows show none.
    if (prompts > 0)
        QVERIFY(answerer.showed(FavoriteDynamicDialog::tr("yourImIsOffline")));
}

// Checks which images of a page the viewer is offered. Of the six below, four remain: the untitled
// one and the missing one are dropped, while order and repeats are kept.
void TestFavoriteFeedPage::viewerList()
{
    const QString dynamicDir = m_bed->base().dynamicDir();
    QDir().mkpath(dynamicDir);
    FeedTestKit::writePicture(dynamicDir + QStringLiteral("/a.jpg"));
    // Created here because usePage() copies only HTML files, and an image without a file behind it
    // would be left out of the list.
    FeedTestKit::writePicture(m_caseDir
                              + QStringLiteral("/Resources/Html/index/images/failed.png"));
    const QString emotion = m_caseDir + QStringLiteral("/Emotion/smile.png");
    FeedTestKit::writePicture(emotion);
    const QString html = QStringLiteral(
        "<html><body>"
        "<img title='双击查看原图' src=\"file:///elsewhere/a.jpg\">"
        "<img src='file:///x/a.jpg'>" // no viewer title: skipped
        "<img title='双击查看原图' src='./images/failed.png'>"
        "<img title='双击查看原图' src=\"%1\">"
        "<img title='双击查看原图' src='file:///x/missing.jpg'>"
        "<img title='双击查看原图' src='file:///x/a.jpg'>"
        "</body></html>")
                             .arg(emotion);
    const QStringList expected {
        QDir(dynamicDir).absoluteFilePath(QStringLiteral("a.jpg")),
        QDir(m_caseDir).absoluteFilePath(QStringLiteral("Resources/Html/index/images/failed.png")),
        emotion,
        QDir(dynamicDir).absoluteFilePath(QStringLiteral("a.jpg")),
    };
    QCOMPARE(FavoriteDynamicDialog::getHtmlPictures(html), expected);
}

void TestFavoriteFeedPage::menus()
{
    FavoriteDynamicDialog *dialog = loadedDialog();
    QVERIFY(dialog->isPageLoaded());
    MessageObjectFavorite *bridge = dialog->messageObject();

    // An empty address must neither open the menu nor set a picture path.
    bridge->slot_showImageMenu(QString());
    QVERIFY(!dialog->pictureMenu()->isVisible());
    QVERIFY(dialog->picturePath().isEmpty());
    bridge->slot_showImageMenu(QStringLiteral("file:///p.png"));
    QCOMPARE(dialog->picturePath(), QStringLiteral("file:///p.png"));
    dialog->pictureMenu()->hide();

    bridge->slot_showTextMenu(QStringLiteral("chosen"), QStringLiteral("e1"));
    // The actions are found by position, so reordering the text menu breaks this test: 0 copies
    // and 1 selects all.
    QAction *copy = dialog->textMenu()->actions().at(0);
    QAction *selectAll = dialog->textMenu()->actions().at(1);
    QVERIFY(copy->isEnabled());
    dialog->textMenu()->hide();
    // An empty selection disables copying but keeps the earlier text, while the element id is
    // replaced. The quotes in the new id check that it is passed to the page as text.
    bridge->slot_showTextMenu(QString(), QStringLiteral("e2\"'"));
    QVERIFY(!copy->isEnabled());
    QCOMPARE(dialog->selectedText(), QStringLiteral("chosen"));
    dialog->textMenu()->hide();
    // The signal is emitted by hand, which works although the action is disabled. What gets copied
    // is the text kept from the first call.
    emit dialog->textMenu()->triggered(copy);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("chosen"));
    emit dialog->textMenu()->triggered(selectAll);
    WEB_TRY_VERIFY_WITH_TIMEOUT(!pageCalls().isEmpty(), wait());
    // Select all carries the id of the latest text menu, e2"', not that of the first.
    QCOMPARE(pageCalls().last(), (QStringList { "selectAll", "e2\"'" }));
}

// Degrees become quarter turns: 270 / 90 = 3. A value that is not a whole quarter, such as 45, and
// text that is not a number both give 0.
void TestFavoriteFeedPage::video_data()
{
    QTest::addColumn<QString>("rotate");
    QTest::addColumn<int>("turns");
    QTest::newRow("270") << "270" << 3;
    QTest::newRow("45") << "45" << 0;
    QTest::newRow("not a number") << "x" << 0;
}

void TestFavoriteFeedPage::video()
{
    QFETCH(QString, rotate);
    QFETCH(int, turns);
    QCOMPARE(FavoriteDynamicDialog::quarterTurns(rotate), turns);
    const QString path = m_caseDir + QStringLiteral("/clip.mp4");
    // The file only has to exist, so a picture under the clip's name will do: the recording host
    // plays nothing.
    FeedTestKit::writePicture(path);
    // Goes through the bridge object that the page talks to, so the path from the page's request
    // to the window is covered as well.
    FavoriteDynamicDialog::instance()->messageObject()->slot_showVedio(QStringLiteral("v1"), path,
                                                                       rotate);
    QCOMPARE(m_host.asked, QStringList { QStringLiteral("play:v1:%1:%2").arg(path).arg(turns) });
}

// Goes through the three outcomes for a video whose file is missing: the user declines, the user
// accepts and the download succeeds, and the user accepts but the store has no such object.
void TestFavoriteFeedPage::missingVideoAsks()
{
    FavoriteDynamicDialog *dialog = loadedDialog();
    const QString path = m_bed->base().videoDir() + QStringLiteral("/missing.mp4");
    ModalAnswerer answerer;
    // The answer is queued before the call because the notice is modal: playVideo() does not get
    // past it until it is answered.
    answerer.push(&ModalAnswerer::cancel);
    dialog->playVideo(QStringLiteral("vid1"), path, QStringLiteral("0"));
    QCOMPARE(answerer.seen(), 1);
    QVERIFY(answerer.showed(FavoriteDynamicDialog::tr("fileDownFail")
                            + FavoriteDynamicDialog::tr("videoMsgReDownload")));
    // Declining must start no transfer, download no object and ask nothing of the window.
    QTRY_COMPARE(FavoriteTransfers::instance()->inFlight(), 0);
    QVERIFY(m_bed->downloadedObjects().isEmpty());
    QVERIFY(m_host.asked.isEmpty());

    answerer.push([](QWidget *notice) {
        // The notice's accept button; its "closeBtn" declines.
        QVERIFY(QMetaObject::invokeMethod(notice, "slot_clickedAccptBtn"));
    });
    // Stored only now, after the declined attempt. The second attempt reuses the same id and path,
    // and its rotation of 90 is why one quarter turn is expected below.
    m_bed->base().store().putObject(QStringLiteral("vid1"), QByteArray("a clip's bytes"));
    dialog->playVideo(QStringLiteral("vid1"), path, QStringLiteral("90"));
    QCOMPARE(answerer.seen(), 2);
    QTRY_COMPARE(m_bed->downloadedObjects(), QStringList { QStringLiteral("vid1") });
    // The page says it is coming; it plays, turned, once it is here.
    QTRY_COMPARE(m_host.asked, QStringList { QStringLiteral("play:vid1:%1:1").arg(path) });
    // Picks the notices out of the log, because other calls may lie between them. value(0) copes
    // with an empty entry, where first() would not.
    const auto infos = [this] {
        QList<QStringList> shown;
        for (const QStringList &call : pageCalls()) {
            if (call.value(0) == QLatin1String("showInfo"))
                shown << call;
        }
        return shown;
    };
    const QStringList coming { "showInfo", "1", FavoriteDynamicDialog::tr("videoDownloading") };
    const QStringList cleared { "showInfo", "0", "" };
    // Clearing the notice is the last step, so once it is in the log the download notice must be
    // there too and its position can be compared.
    WEB_TRY_COMPARE_WITH_TIMEOUT(infos().contains(cleared), true, wait());
    QVERIFY(infos().indexOf(coming) >= 0);
    QVERIFY(infos().indexOf(coming) < infos().lastIndexOf(cleared));

    // A video the store does not have: the page says so and nothing plays.
    answerer.push([](QWidget *notice) {
        QVERIFY(QMetaObject::invokeMethod(notice, "slot_clickedAccptBtn"));
    });
    const QString gone = m_bed->base().videoDir() + QStringLiteral("/gone.mp4");
    dialog->playVideo(QStringLiteral("vid2"), gone, QStringLiteral("0"));
    const QStringList failed { "showInfo", "1", FavoriteDynamicDialog::tr("videoDownloadFailed") };
    WEB_TRY_COMPARE_WITH_TIMEOUT(infos().contains(failed), true, wait());
    // The one entry is the clip played before; the failed download adds none.
    QCOMPARE(m_host.asked.size(), 1);
}

void TestFavoriteFeedPage::authorityNotice()
{
    FavoriteDynamicDialog *dialog = FavoriteDynamicDialog::instance();
    ModalAnswerer answerer;
    // Code 491 shows no notice, unlike 490 below.
    dialog->showUserAuthorityError(QStringLiteral("491"));
    QCOMPARE(answerer.seen(), 0);
    // Runs while the first notice is still open, so the nested call really overlaps it. If that
    // call opened a notice of its own, the count below would be 2.
    answerer.push([dialog](QWidget *notice) {
        // A second error while the notice is open is ignored.
        dialog->showUserAuthorityError(QStringLiteral("490"));
        ModalAnswerer::confirm(notice);
    });
    dialog->showUserAuthorityError(QStringLiteral("490"));
    QCOMPARE(answerer.seen(), 1);
    QVERIFY(answerer.showed(FavoriteDynamicDialog::tr("noauthority")));
}

// Escape rejects an ordinary QDialog and so hides it. The page must stay visible, and remain the
// shared instance, when the key is pressed.
void TestFavoriteFeedPage::escapeDoesNotClose()
{
    FavoriteDynamicDialog *dialog = FavoriteDynamicDialog::instance();
    dialog->show();
    QTest::keyClick(dialog, Qt::Key_Escape);
    QVERIFY(dialog->isVisible());
    QCOMPARE(FavoriteDynamicDialog::existing(), dialog);
}

void TestFavoriteFeedPage::destructionStopsTheVideo()
{
    // Creates the dialog and deletes it at once. Its end must ask the window to stop exactly once,
    // even though no video was played, and must clear the shared instance.
    delete FavoriteDynamicDialog::instance();
    QCOMPARE(m_host.asked, QStringList { QStringLiteral("stop") });
    QVERIFY(!FavoriteDynamicDialog::existing());
}

// A double click or "lookupOriginalPic" ends in the chat plug-in's picture
// viewer with the page's double-click pictures that exist here.
void TestFavoriteFeedPage::viewerGetsThePagePictures()
{
    // The plug-in has to be loaded before showHtmlImg(), which hands the pictures over to its
    // viewer.
    m_bed->loadTalkPanel();
    const QString dynamicDir = m_bed->base().dynamicDir();
    FeedTestKit::writePicture(dynamicDir + QStringLiteral("/b.jpg"));
    const QString html = QStringLiteral("<html><body>"
                                        "<img title='双击查看原图' src='file:///x/b.jpg'>"
                                        "<img title='双击查看原图' src='file:///x/gone.jpg'>"
                                        "</body></html>");
    FavoriteDynamicDialog *dialog = FavoriteDynamicDialog::instance();
    dialog->showHtmlImg(QStringLiteral("file:///x/gone.jpg"), html);
    const auto requests = m_bed->viewerRequests();
    QCOMPARE(requests.size(), 1);
    // The clicked address goes on as it was, even when its file is missing.
    QCOMPARE(requests.first().first, QStringLiteral("file:///x/gone.jpg"));
    // gone.jpg has no file here, so it is missing from the list although it is the picture that
    // was clicked.
    QCOMPARE(requests.first().second,
             QStringList { QDir(dynamicDir).absoluteFilePath(QStringLiteral("b.jpg")) });
}

// The picture menu's "saveas" saves what the page shows (its percent-encoded
// file URL) where the user chooses; cancelled, nothing is written.
void TestFavoriteFeedPage::pictureMenuSavesAs()
{
    // Among the user's feed pictures, where the page's pictures come from.
    const QString source
        = UserSettingData::instance()->strUserDir + QStringLiteral("/dynamic/shown 图.png");
    // The unusual size of 9 by 7 lets the check at the end recognise this picture in the saved
    // file.
    FeedTestKit::writePicture(source, 9, 7);
    FavoriteDynamicDialog *dialog = FavoriteDynamicDialog::instance();
    // The name holds a space and a non-ASCII character, so the encoded address differs from the
    // path: the space, for one, becomes %20. Saving has to decode it to find the file.
    dialog->messageObject()->slot_showImageMenu(
        QUrl::fromLocalFile(source).toString(QUrl::FullyEncoded));
    dialog->pictureMenu()->hide();
    // The save action is found by its position in the picture menu, as in the text menu test.
    QAction *saveAs = dialog->pictureMenu()->actions().at(1);

    // Taken before the cancelled attempt, so that a file written in spite of it would show up as a
    // difference.
    const QStringList before = QDir(m_caseDir).entryList(QDir::Files);
    {
        // Installed before the action fires, because the file dialog blocks until it is answered.
        // The inner scope ends this closer before the one that accepts is created.
        DialogCloser closer([](QFileDialog *fileDialog) { fileDialog->reject(); });
        emit dialog->pictureMenu()->triggered(saveAs);
        QCOMPARE(closer.seen(), 1);
    }
    QCOMPARE(QDir(m_caseDir).entryList(QDir::Files), before);

    const QString target = m_caseDir + QStringLiteral("/kept.png");
    DialogCloser closer([&](QFileDialog *fileDialog) { DialogCloser::choose(fileDialog, target); });
    emit dialog->pictureMenu()->triggered(saveAs);
    QCOMPARE(closer.seen(), 1);
    // QImage gives an empty size for a file that is missing or unreadable, so this one comparison
    // shows that the file was written, can be read and is the right picture.
    QCOMPARE(QImage(target).size(), QSize(9, 7));
}

// The green and grey themes send a fixed colour and ignore the skin's own: #123456 goes in and
// #34BB9C comes out. The other two rows send color4 as it stands, and the last one checks that
// script in a colour stays text.
void TestFavoriteFeedPage::skinColour_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("mainColour");
    QTest::addColumn<QString>("shown");
    QTest::newRow("green") << "ThemeGreen" << "#123456" << "#34BB9C";
    QTest::newRow("grey") << "ThemeGrey" << "#123456" << "#34BB9C";
    QTest::newRow("blue") << "ThemeBlue" << "#2E7BE6" << "#2E7BE6";
    QTest::newRow("hostile") << "Custom" << "red');window.hacked=1;//" << "red');window.hacked=1;//";
}

void TestFavoriteFeedPage::skinColour()
{
    QFETCH(QString, theme);
    QFETCH(QString, mainColour);
    QFETCH(QString, shown);
    SysUIData skin = m_skin;
    skin.themeTitle = theme;
    skin.color4 = mainColour;
    // Set before the dialog is created, so the page never sees the skin that was current before
    // the test.
    CommonFun::setCurrentSkin(skin);
    FavoriteDynamicDialog *dialog = loadedDialog();
    QVERIFY(dialog->isPageLoaded());
    dialog->changSkin();
    // Exactly one call is expected, which also shows that loading the page does not send a skin of
    // its own accord.
    WEB_TRY_COMPARE_WITH_TIMEOUT(pageCalls().size(), 1, wait());
    QCOMPARE(pageCalls().first(), (QStringList { "changSkin", shown }));
    QCOMPARE(run(QStringLiteral("String(window.hacked)")).toString(), QStringLiteral("undefined"));
}

// A favourited post opened in the favourites panel: the panel embeds the post
// page, the post comes through the real templates, and its pictures arrive
// from the object store afterwards. Before the page is embedded, the panel's
// post calls reach nothing.
void TestFavoriteFeedPage::panelShowsTheFavoritedPost()
{
    m_panel = FavoriteWidget::instance();
    m_panel->resize(900, 560);
    m_panel->show();
    // These three calls come before the panel has a page. They must be dropped without creating
    // one, which the two checks after them confirm.
    m_panel->showDynamicMessages(QStringLiteral("<p>early</p>"), QStringLiteral("p0"), true,
                                 QString(), false);
    m_panel->updateDynamicPhoto(QStringLiteral("file:///x/early.png"), QStringLiteral("early"));
    m_panel->changeDialogSkin();
    QVERIFY(!FavoriteDynamicDialog::existing());
    QVERIFY(!m_panel->dynamicDialog());

    // Both objects are in the store before the post opens, so the later fetches can succeed.
    m_bed->base().store().putObject(QStringLiteral("ph1"), pictureBytes(300, 300));
    m_bed->base().store().putObject(QStringLiteral("ph2"), pictureBytes(300, 300));
    FavoriteData favorite = FavoriteListTestKit::favoriteOf(FavoriteListTestKit::postItem(
        31, QStringLiteral("Team walk <done> & \"tidy\""),
        { QStringLiteral("ph1"), QStringLiteral("ph2") }));
    m_panel->slot_openFavoriteDiag(favorite);
    QCOMPARE(m_panel->detailPage(), 2);
    FavoriteDynamicDialog *dialog = m_panel->dynamicDialog();
    QVERIFY(dialog);
    QCOMPARE(FavoriteDynamicDialog::existing(), dialog);
    // The shared dialog must sit inside the panel, not in a window of its own; this is also what
    // makes it disappear with the panel at the end.
    QVERIFY(m_panel->isAncestorOf(dialog));
    // Item 31 becomes status id "31", which the page must also carry in data-postid further down.
    QCOMPARE(favorite.getDynamicResponse()->statusId, QStringLiteral("31"));

    WEB_TRY_VERIFY_WITH_TIMEOUT(dialog->isPageLoaded(), wait());
    const QString postsText = QStringLiteral("document.getElementById('posts').textContent");
    // The angle brackets, the ampersand and the quotes must be shown as typed, so the template has
    // to escape them.
    WEB_TRY_VERIFY_WITH_TIMEOUT(
        run(postsText).toString().contains(QStringLiteral("Team walk <done> & \"tidy\"")),
        wait());
    QCOMPARE(run(QStringLiteral("document.getElementById('posts').getAttribute('data-postid')"))
                 .toString(),
             QStringLiteral("31"));
    // What the post shows holds no placeholder: those of the parts a post
    // lacks (cards, address) stay, in parts that are hidden.
    QCOMPARE(run(QStringLiteral("/@[A-Za-z_0-9]+@/.test(document.getElementById('posts')"
                                ".innerText)"))
                 .toBool(),
             false);
    // The picture elements carry the object ids as their own, which is how updates find them. Both
    // must be there before the pictures arrive.
    QCOMPARE(run(QStringLiteral("document.querySelectorAll('#posts img[id=ph1], "
                                "#posts img[id=ph2]').length"))
                 .toInt(),
             2);

    // The missing pictures are fetched one per tick and replace the loading
    // picture in the page.
    for (int i = 0; i < 2; ++i)
        QVERIFY(QMetaObject::invokeMethod(m_bed->manager(), "slot_downPic",
                                          Qt::DirectConnection));
    // The fetch ends in a 256x256 thumbnail, for example ph1.jpg.256x256.jpg. The address alone
    // only shows that the element was updated; a natural width above zero shows that the browser
    // really decoded the file.
    for (const char *id : { "ph1", "ph2" }) {
        const QString picture = QStringLiteral("document.getElementById('%1')").arg(id);
        WEB_TRY_VERIFY_WITH_TIMEOUT(run(picture + QStringLiteral(".getAttribute('src')"))
                                        .toString()
                                        .endsWith(QLatin1String(id) + QStringLiteral(".jpg.256x256.jpg")),
                                    wait());
        WEB_TRY_VERIFY_WITH_TIMEOUT(run(picture + QStringLiteral(".naturalWidth")).toInt() > 0,
                                    wait());
    }

    // Embedded, the panel's calls reach the page.
    const QString url = CommonFun::toFileUrl(m_bed->base().dynamicDir() + QStringLiteral("ph1.jpg.256x256.jpg"));
    // Gives the picture of ph1 to element ph2, a pairing that the downloads themselves do not
    // produce, so the logged call must come from the panel.
    m_panel->updateDynamicPhoto(url, QStringLiteral("ph2"));
    m_panel->changeDialogSkin();
    m_panel->showDynamicMessages(QStringLiteral("<p id='later'>later</p>"), QStringLiteral("p9"),
                                 true, QString(), false);
    // The element comes from the last of the three calls. As calls arrive in order, the two before
    // it are in the log once it appears.
    WEB_TRY_VERIFY_WITH_TIMEOUT(
        run(QStringLiteral("!!document.getElementById('later')")).toBool(), wait());
    QList<QStringList> calls = pageCalls();
    QVERIFY(calls.contains(QStringList { "updatePhoto", url, "ph2" }));
    // Only the presence of a skin call is checked, because its colour depends on the skin in use.
    QVERIFY(std::any_of(calls.cbegin(), calls.cend(), [](const QStringList &call) {
        return call.first() == QLatin1String("changSkin");
    }));
    QCOMPARE(calls.last(), (QStringList { "appendMessage", "p9", "<p id='later'>later</p>" }));

    // The panel takes its post page with it.
    delete m_panel.data();
    QVERIFY(!FavoriteDynamicDialog::existing());
    // Deleting the panel must stop the video exactly once, and nothing else in this test may have
    // asked the window for anything.
    QCOMPARE(m_host.asked, QStringList { QStringLiteral("stop") });
}

// The moc file has to be included after the class, because the class with Q_OBJECT is declared in
// a source file and not in a header.
TOVANE_WEB_TEST_MAIN(TestFavoriteFeedPage)
#include "tst_favorite_feed_page.moc"
