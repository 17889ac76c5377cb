/*
 * Drives the embedded page views against fixture pages and checks traffic both ways: page calls
 * must come out as view signals, and scripts or results sent by a view must reach the page. One
 * local service supplies the HTTP pages for the whole run; it is started and filled before the
 * first test and stopped after the last. Each test builds its own view and connects its spies
 * before the calls they count. Script calls are made in a chosen order, so that once the last
 * one's signal or note has arrived, the earlier ones can be counted without further waiting.
 */
#include "bridgemessage.h"
#include "core/timeoutscale.h"
#include "fakeservice.h"
#include "pagecase.h"
#include "qcefview/cefviewbrowserapp/pagebridgeclient.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"
#include "qcefview/qcaptchaplatformcefview.h"
#include "qcefview/qcefchatview.h"
#include "qcefview/qcommcefview.h"
#include "qcefview/qfavordynamiccefview.h"
#include "qcefview/qmailcefview.h"
#include "webfixtures.h"
#include "webgallery.h"
#include "webpagewait.h"
#include "webproxyini.h"
#include "webtestmain.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <json/value.h>

#include <memory>

// Each page view on its kind's fixture page: the page's calls end in the
// view's signals, runJsProc and the result operations reach the page's
// script, queries are answered at once, and loads report as the views say.
class TestPageViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void captchaPage();
    void scriptAtLoadEndReachesPage();
    void mailPage();
    void chatPage();
    void favouritesPage();
    // Qt Test calls the slot ending in _data first, then runs the slot of the same name once for
    // each row it added.
    void commonScriptRunsInAnyMainFrame_data();
    void commonScriptRunsInAnyMainFrame();
    void eventBeforeTheDocumentSaysItStartedArrivesOnce();
    void queryIsAnsweredWithoutABox();
    void loadOutcomes_data();
    void loadOutcomes();

private:
    QString serviceUrl(const QString &path) const;
    // Shared by the tests; its replies are set in initTestCase and stay the same afterwards, so
    // the tests do not depend on their order.
    FakeService m_service;
    // Holds the fixtures written for the "file page" rows; the directory is removed with this
    // object.
    QTemporaryDir m_files;
};

using namespace PageCase;

namespace {

// A result whose text holds a quote, a backslash and a line feed.
const char kAwkward[] = "it's a\\b\nc";

// Looks the handler up among the view's children on each call, so a page that appears during a
// wait is found. Gives null while there is no handler.
QCefViewPage *pageOf(QCefView *view)
{
    auto *handler = view->findChild<QCefViewBrowserHandler *>();
    return handler ? handler->MainBrowser() : nullptr;
}

// Runs a script in the view's page and returns its value. A missing page or a failed run gives the
// text "<no result>", which then shows up in a failed comparison and matches no awaited note, so
// polling simply goes on.
QVariant run(QCefView *view, const QString &script)
{
    QVariant value;
    if (!pageOf(view) || !WebPageWait::runScript(pageOf(view), script, &value))
        return QVariant(QStringLiteral("<no result>"));
    return value;
}

// Loads the URL and waits for the view's loadFinished and, on a page with a
// kind, for its bridge to connect.
bool loadAndWait(QCefView *view, const QString &url, bool bridged = true)
{
    // The spy must exist before loadUrl, or a quick finish could be missed. SIGNAL() finds the
    // signal by name in the object's run-time class.
    QSignalSpy finished(view, SIGNAL(loadFinished(bool)));
    view->loadUrl(false, url);
    // The page is fetched again on every poll because it may not exist when loading starts. Any
    // loadFinished ends this part of the wait, whatever its bool says; tests that care about the
    // outcome read the argument themselves.
    return WebPageWait::until(
        [&] {
            QCefViewPage *page = pageOf(view);
            return !finished.isEmpty() && page
                && (!bridged || page->bridgeClient()->isDocumentConnected());
        },
        pageWaitMs());
}

// The texts the page's note() received, joined by "|".
QString received(QCefView *view)
{
    // Callers split this text on "|", so a note must not contain that character.
    return run(view, QStringLiteral("received.join('|')")).toString();
}

// Defines the page's result object: each function notes its text and whether
// JSON.parse gives back the data.
void defineResultObject(QCefView *view)
{
    // note(name) comes last in each function, so a test that has seen the name can read resultText
    // and resultData at once. If JSON.parse throws, the note is not made and the wait for it times
    // out. The closing 1 gives the script a plain value to return.
    run(view,
        QStringLiteral("window.reverseImJsInterface = {};"
                       "['onStartSetTicketUIResult', 'onGetAuthListResult',"
                       " 'onStartSelectContactUIResult', 'onGetCurrentUserInfoResult']"
                       ".forEach(function (name) {"
                       "  reverseImJsInterface[name] = function (text) {"
                       "    window.resultText = text;"
                       "    window.resultData = JSON.parse(text).data;"
                       "    note(name);"
                       "  };"
                       "}); 1"));
}

// Writes down every event the view sends to its page's frames.
void recordEvents(QCefView *view, QList<BridgeMessage> *sent)
{
    // Call this after the page has loaded, as the page is used here without a null check. Sender
    // and receiver live in one thread, so the list is filled during the sending call and tests
    // read it without waiting. Events sent before this call are not in it.
    QObject::connect(pageOf(view)->bridgeClient(), &PageBridgeClient::TriggerEventNotify, view,
                     [sent](const QJsonObject &message) {
                         BridgeMessage read;
                         // Only messages that can be read back as a BridgeMessage are recorded and
                         // counted.
                         if (BridgeMessage::fromJson(message, &read))
                             *sent << read;
                     });
}

// Matches a whole note, not a part of one: "late" is not found in "too late". Notes stay in the
// list, so each wait on a page needs a text of its own; a text already noted would end the wait at
// once.
bool waitForNote(QCefView *view, const QString &text)
{
    return WebPageWait::until([&] { return received(view).split(QLatin1Char('|')).contains(text); },
                              pageWaitMs());
}

void saveGallery(QCefView *view, const QString &name)
{
    // A marker strip fixed at the bottom: once it is painted, all before it is.
    run(view,
        QStringLiteral("var strip = document.createElement('div');"
                       "strip.style.cssText = 'position:fixed;left:0;right:0;bottom:0;"
                       "height:6px;background:rgb(200,30,120)';"
                       "document.body.appendChild(strip); 1"));
    // Samples the middle of the strip. In an unscaled 520x360 view the strip covers rows 354 to
    // 359 and the probe reads x 260, y 357. The colour must equal the one in the script above
    // exactly, so change both together.
    const auto painted = [view] {
        const QImage image = view->grab().toImage();
        return image.pixel(image.width() / 2, image.height() - 3) == qRgb(200, 30, 120);
    };
    WEB_TRY_VERIFY_WITH_TIMEOUT(painted(), pageWaitMs());
    // A failed check returns from this helper, not from the test that called it. The tests
    // therefore call it as their last step, which also keeps the added strip out of their other
    // checks.
    QVERIFY(
        !WebGallery::save(view->grab().toImage(), QStringLiteral("page_view_") + name).isEmpty());
}

} // namespace

// The path must begin with a slash, since none is added. The URL names no port: the request gets
// to the service through the proxy setting written in initTestCase.
QString TestPageViews::serviceUrl(const QString &path) const
{
    return QStringLiteral("http://") + kHost + path;
}

// Qt Test runs this before the first test and skips the tests if a check here fails.
void TestPageViews::initTestCase()
{
    QVERIFY(m_files.isValid());
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    // Comes after start(), because the port written is that of the running service, and before the
    // tests create their views.
    QVERIFY(WebProxyIni::writeHttpProxy(QStringLiteral("127.0.0.1"), m_service.port()));
    QVERIFY(WebFixtures::serve(&m_service, kHost,
                               QStringLiteral("/captcha/CaptchaPlatformIndex.html"),
                               QStringLiteral("CaptchaPlatformIndex.html")));
    // All four paths serve the same file, so differences in how the views treat these pages come
    // from the path. The tests expect a bridge on the first three and none on plain.html.
    for (const char *path : { "/res/index/index.html", "/res/schedule/list.html",
                              "/res/favoriteDynamicIndex.html", "/res/plain.html" })
        QVERIFY(WebFixtures::serve(&m_service, kHost, QLatin1String(path),
                                   QStringLiteral("kindpage.html")));
    // An error status with a body of its own: loadOutcomes expects this to end in
    // loadFinished(false), not in loadError.
    m_service.setReply(kHost, QStringLiteral("/missing.html"),
                       FakeReply()
                           .setStatus(404)
                           .addHeader("Content-Type", "text/html")
                           .setBody("<html><body><h1>404 Not here</h1></body></html>"));
    // The counterpart of the 404 reply: here loadOutcomes expects loadError and no loadFinished at
    // all.
    m_service.setReply(kHost, QStringLiteral("/dropped.html"),
                       FakeReply().setAction(FakeReply::Drop));
}

void TestPageViews::cleanupTestCase()
{
    m_service.stop();
}

void TestPageViews::captchaPage()
{
    QCaptchaPlatformCefView view;
    view.resize(520, 360);
    view.show();
    QSignalSpy tokens(&view, &QCaptchaPlatformCefView::signal_setToken);
    QSignalSpy cancels(&view, &QCaptchaPlatformCefView::signal_cancelToken);
    QSignalSpy captchaTokens(&view, &QCaptchaPlatformCefView::signal_startSetCaptchaTokenUI);
    QSignalSpy tickets(&view, &QCaptchaPlatformCefView::signal_startSetTicketUI);
    QVERIFY(loadAndWait(&view, serviceUrl("/captcha/CaptchaPlatformIndex.html")));
    // The page's own early calls may still be on their way once it is loaded;
    // they arrive before the script's first call, so the count is taken there.
    int earlyTickets = -1;
    // Takes the ticket count at the first token only; -1 means not taken yet. If the page made one
    // early ticket call, the count is 1 and the wait below is for 2. Without the guard, a later
    // token could move the baseline.
    connect(&view, &QCaptchaPlatformCefView::signal_setToken, &view, [&] {
        if (earlyTickets < 0)
            earlyTickets = tickets.size();
    });
    // The argument counts vary on purpose. The two-argument slot_setToken must give no signal, so
    // one token is expected from two calls, while slot_cancelToken must still signal although it
    // is given arguments. startSetTicketUI stands last because its signal is the one awaited.
    run(&view,
        QStringLiteral("imJsInterface.slot_setToken('tok-1');"
                       "imJsInterface.slot_setToken('two', 'arguments');"
                       "imJsInterface.slot_cancelToken(1, 2);"
                       "imJsInterface.startSetCaptchaTokenUI('tok-2');"
                       "imJsInterface.startSetTicketUI(); 1"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(tickets.size(), earlyTickets + 1, pageWaitMs());
    QCOMPARE(tokens.size(), 1);
    QCOMPARE(tokens.first().first().toString(), QStringLiteral("tok-1"));
    QCOMPARE(cancels.size(), 1);
    QCOMPARE(captchaTokens.size(), 1);
    QCOMPARE(captchaTokens.first().first().toString(), QStringLiteral("tok-2"));

    view.runJsProc(QStringLiteral("note('captcha script')"));
    QVERIFY(waitForNote(&view, QStringLiteral("captcha script")));
    // Has to come before the result is sent, as it creates the functions that receive it.
    defineResultObject(&view);
    view.onStartSetTicketUIResult(0, Json::Value(kAwkward));
    QVERIFY(waitForNote(&view, QStringLiteral("onStartSetTicketUIResult")));
    // Two checks on one result: the page got exactly the text getResultJson builds, and parsing it
    // gives back the quote, backslash and line feed. Missing escaping for either the script or the
    // JSON would fail here.
    QCOMPARE(run(&view, QStringLiteral("resultText")).toString(),
             view.getResultJson(0, Json::Value(kAwkward)));
    QCOMPARE(run(&view, QStringLiteral("resultData")).toString(), QString::fromUtf8(kAwkward));
    saveGallery(&view, QStringLiteral("captcha"));
}

// A view that answers the end of a load at once (as the captcha window does
// with its ticket) reaches the page even when the page's script connects its
// channel only after the load has ended.
void TestPageViews::scriptAtLoadEndReachesPage()
{
    QCaptchaPlatformCefView view;
    view.resize(520, 360);
    view.show();
    // Connected before loadUrl so that the end of the load cannot slip past.
    connect(&view, &QCaptchaPlatformCefView::loadFinished, &view, [&view](bool ok) {
        if (ok)
            view.runJsProc(QStringLiteral("note('at load end')"));
    });
    // loadAndWait is not used here: it waits until the bridge is connected, whereas this test is
    // about a script sent before that may have happened.
    view.loadUrl(false, serviceUrl("/captcha/CaptchaPlatformIndex.html"));
    QVERIFY(waitForNote(&view, QStringLiteral("at load end")));
}

void TestPageViews::mailPage()
{
    QMailCefView view;
    view.resize(520, 360);
    view.show();
    QSignalSpy meetings(&view, &QMailCefView::signal_joinMeeting);
    QSignalSpy shares(&view, &QMailCefView::signal_mailShare);
    QSignalSpy hall(&view, &QMailCefView::signal_openGloryHall);
    QSignalSpy created(&view, &QMailCefView::signal_startCreateMeetingUI);
    QVERIFY(loadAndWait(&view, serviceUrl("/res/schedule/list.html")));
    // slot_mailShare is called without and then with its argument; only the second may signal,
    // hence one share with the value 20. The glory hall call is last and is the one waited for.
    run(&view,
        QStringLiteral("messageObject.joinMeeting(2, 'm-7');"
                       "messageObject.slot_mailShare();"
                       "messageObject.slot_mailShare(20);"
                       "messageObject.startCreateMeetingUI(1, 'm-8', 'j1,j2');"
                       "messageObject.slot_openGloryHall('http://hall.test/'); 1"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(hall.size(), 1, pageWaitMs());
    QCOMPARE(hall.first().first().toString(), QStringLiteral("http://hall.test/"));
    QCOMPARE(meetings.size(), 1);
    QCOMPARE(meetings.first(), (QVariantList { 2, QStringLiteral("m-7") }));
    QCOMPARE(shares.size(), 1);
    QCOMPARE(shares.first().first().toInt(), 20);
    QCOMPARE(created.size(), 1);
    QCOMPARE(created.first(), (QVariantList { 1, QStringLiteral("m-8"), QStringLiteral("j1,j2") }));

    view.runJsProc(QStringLiteral("note('mail script')"));
    QVERIFY(waitForNote(&view, QStringLiteral("mail script")));
    // The recipients chosen for a mail share reach the page's mail kind.
    QList<BridgeMessage> sent;
    // Recording starts after the 'mail script' event has arrived, so the list holds the share
    // event alone.
    recordEvents(&view, &sent);
    view.setMailShareJid(QStringLiteral("u1,u2"), QStringLiteral("g1"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().entries().value(1).toString(), QStringLiteral("Mail"));
    // Entry 1 of the message names the kind and entry 2 holds name and value pairs. Putting the
    // pairs in a map makes the comparison independent of their order.
    QMap<QString, QString> shared;
    for (const auto &entry : sent.first().entries().value(2).value<BridgeMessage::Dictionary>())
        shared.insert(entry.first, entry.second.toString());
    QCOMPARE(shared,
             (QMap<QString, QString> { { "name", "setMailShareJidEvent" },
                                       { "mailNotifyUserIds", "u1,u2" },
                                       { "groupId", "g1" } }));
    defineResultObject(&view);
    view.onStartSelectContactUIResult(0, Json::Value(true));
    QVERIFY(waitForNote(&view, QStringLiteral("onStartSelectContactUIResult")));
    // Compared as text, so the boolean must stay an unquoted true and the JSON must carry no
    // spaces or line end.
    QCOMPARE(run(&view, QStringLiteral("resultText")).toString(),
             QStringLiteral("{\"code\":0,\"data\":true}"));
    view.onGetCurrentUserInfoResult(0, Json::Value(kAwkward));
    QVERIFY(waitForNote(&view, QStringLiteral("onGetCurrentUserInfoResult")));
    QCOMPARE(run(&view, QStringLiteral("resultData")).toString(), QString::fromUtf8(kAwkward));
    saveGallery(&view, QStringLiteral("mail"));
}

void TestPageViews::chatPage()
{
    QCefChatView view;
    view.resize(520, 360);
    view.show();
    QSignalSpy scrolls(&view, &QCefChatView::signal_scroll);
    QSignalSpy mentions(&view, &QCefChatView::signal_posMention);
    QSignalSpy cards(&view, &QCefChatView::signal_cardclicked);
    QSignalSpy images(&view, &QCefChatView::signal_showHtmlImg);
    QSignalSpy loaded(&view, &QCefChatView::signal_webViewLoadFinished);
    QVERIFY(loadAndWait(&view, serviceUrl("/res/index/index.html")));
    // The page passes '12' as a string, and the signal must carry the number 12. slot_cardclicked
    // closes the script because its signal is awaited below.
    run(&view,
        QStringLiteral("messageObject.slot_webViewLoadFinished();"
                       "messageObject.slot_scroll(false);"
                       "messageObject.slot_posMention('12');"
                       "messageObject.slot_cardclicked('u', 'pc', 'mob'); 1"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(cards.size(), 1, pageWaitMs());
    QCOMPARE(cards.first(),
             (QVariantList { QStringLiteral("u"), QStringLiteral("pc"), QStringLiteral("mob") }));
    QCOMPARE(scrolls.size(), 1);
    QCOMPARE(scrolls.first().first(), QVariant(false));
    QCOMPARE(mentions.size(), 1);
    QCOMPARE(mentions.first().first(), QVariant(12));
    // Checked after the card signal, which belongs to a later call of the same script. Zero
    // therefore means that slot_webViewLoadFinished gave no signal, not that it is still on its
    // way.
    QCOMPARE(loaded.size(), 0);

    view.runJsProc(QStringLiteral("note('chat script')"));
    QVERIFY(waitForNote(&view, QStringLiteral("chat script")));
    // Holds a single and a double quote, so the text must come through the page and back unchanged
    // even though either could end a script string early.
    const QString image = QStringLiteral("data:image/png;base64,iVBOR'w0\"KG");
    view.toHtmlImg(image);
    WEB_TRY_COMPARE_WITH_TIMEOUT(images.size(), 1, pageWaitMs());
    QCOMPARE(images.first().at(0).toString(), image);
    // The second argument must contain the note made just before, which shows it was taken from
    // the page as it stands now. The wait for that note above has to stay ahead of toHtmlImg.
    QVERIFY(images.first().at(1).toString().contains(QLatin1String("chat script")));
    saveGallery(&view, QStringLiteral("chat"));
}

void TestPageViews::favouritesPage()
{
    QFavorDynamicCefView view;
    view.resize(520, 360);
    view.show();
    QSignalSpy votes(&view, &QFavorDynamicCefView::signal_showVoteDetail);
    QSignalSpy links(&view, &QFavorDynamicCefView::signal_showShareLink);
    QSignalSpy friends(&view, &QFavorDynamicCefView::signal_showFriendDynamic);
    QSignalSpy images(&view, &QFavorDynamicCefView::signal_showHtmlImg);
    QVERIFY(loadAndWait(&view, serviceUrl("/res/favoriteDynamicIndex.html")));
    // The vote menu and the vote detail calls use the same id; the single vote expected below
    // shows that the menu call does not count as a detail. slot_showShareLink is last and is
    // awaited.
    run(&view,
        QStringLiteral("messageObject.slot_showVoteMenu('v9');"
                       "messageObject.slot_showFriendDynamic('u1', 'Ann');"
                       "messageObject.slot_showVoteDetail('v9', 'Lunch', 'Where');"
                       "messageObject.slot_showShareLink('http://l.test/'); 1"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(links.size(), 1, pageWaitMs());
    QCOMPARE(links.first().first().toString(), QStringLiteral("http://l.test/"));
    QCOMPARE(votes.size(), 1);
    QCOMPARE(
        votes.first(),
        (QVariantList { QStringLiteral("v9"), QStringLiteral("Lunch"), QStringLiteral("Where") }));
    QCOMPARE(friends.size(), 1);

    view.runJsProc(QStringLiteral("note('favourites script')"));
    QVERIFY(waitForNote(&view, QStringLiteral("favourites script")));
    view.toHtmlImg(QStringLiteral("picture text"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(images.size(), 1, pageWaitMs());
    QCOMPARE(images.first().at(0).toString(), QStringLiteral("picture text"));
    QVERIFY(images.first().at(1).toString().contains(QLatin1String("favourites script")));
    saveGallery(&view, QStringLiteral("favourites"));
}

void TestPageViews::commonScriptRunsInAnyMainFrame_data()
{
    QTest::addColumn<QString>("page");
    // Tells loadAndWait whether to wait for the bridge; on a page without a kind that wait is left
    // out.
    QTest::addColumn<bool>("bridged");
    QTest::newRow("chat page") << serviceUrl("/res/index/index.html") << true;
    QTest::newRow("captcha page") << serviceUrl("/captcha/CaptchaPlatformIndex.html") << true;
    QTest::newRow("page without kind") << serviceUrl("/res/plain.html") << false;
    // An empty page makes the test write the fixture to disk and load it by its file URL.
    QTest::newRow("file page") << QString() << false;
}

void TestPageViews::commonScriptRunsInAnyMainFrame()
{
    QFETCH(QString, page);
    QFETCH(bool, bridged);
    if (page.isEmpty()) {
        const QString file = WebFixtures::writeTo(m_files.path(), QStringLiteral("kindpage.html"));
        QVERIFY(!file.isEmpty());
        page = QUrl::fromLocalFile(file).toString();
    }
    QCommCefView view;
    view.resize(520, 360);
    view.show();
    QVERIFY(loadAndWait(&view, page, bridged));
    view.runJsProc(QStringLiteral("note('common script')"));
    QVERIFY(waitForNote(&view, QStringLiteral("common script")));
    // An empty script sends an event of its name alone, and breaks nothing.
    QList<BridgeMessage> sent;
    // Connected after the first script was noted, so the count of one below belongs to the empty
    // script.
    recordEvents(&view, &sent);
    view.runJsProc(QString());
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().entries().value(1).toString(), QStringLiteral("CommonJs"));
    const auto dictionary = sent.first().entries().value(2).value<BridgeMessage::Dictionary>();
    QCOMPARE(dictionary.size(), 1);
    QCOMPARE(dictionary.first().first, QStringLiteral("name"));
    QCOMPARE(dictionary.first().second.toString(), QStringLiteral("CommonJsEvent"));
    view.runJsProc(QStringLiteral("note('after empty')"));
    QVERIFY(waitForNote(&view, QStringLiteral("after empty")));
    // The gallery name is fixed, so only one row saves a picture under it.
    if (QByteArray(QTest::currentDataTag()) == "page without kind")
        saveGallery(&view, QStringLiteral("common"));
}

// A document's script connects to the page's events, then says it started.
// An event sent in between reaches it once, when it says so: sent at once as
// well, the page ran it twice (a post appended twice, a skin changed twice).
void TestPageViews::eventBeforeTheDocumentSaysItStartedArrivesOnce()
{
    QCefChatView view;
    view.resize(520, 360);
    view.show();
    QVERIFY(loadAndWait(&view, serviceUrl("/res/index/index.html")));
    // The load above has finished with a connected bridge, so the page is there and can be used
    // directly.
    PageBridgeClient *client = pageOf(&view)->bridgeClient();
    client->forgetFrames(); // as at a new document, its script connected already
    view.runJsProc(QStringLiteral("note('early')"));
    // Stands for the document's own start message. 'early' was sent after the frames were
    // forgotten and before this call, so this is the point at which it should be delivered.
    client->documentStarted();
    view.runJsProc(QStringLiteral("note('late')"));
    // 'late' is sent after 'early', so once it has arrived a second copy of 'early' would be in
    // the list as well, and the count of 1 is final.
    QVERIFY(waitForNote(&view, QStringLiteral("late")));
    QCOMPARE(received(&view).split(QLatin1Char('|')).count(QStringLiteral("early")), 1);
}

void TestPageViews::queryIsAnsweredWithoutABox()
{
    QCommCefView view;
    view.resize(520, 360);
    view.show();
    QVERIFY(loadAndWait(&view, serviceUrl("/res/index/index.html")));
    // The request 'abc' should come back as 'ABC'. Each callback adds its own prefix, and join()
    // puts commas between answers, so a failure or a second answer would make the text differ from
    // "ok:ABC".
    run(&view,
        QStringLiteral("window.answers = [];"
                       "QCefQuery({ request: 'abc', persistent: false,"
                       "  onSuccess: function (r) { answers.push('ok:' + r); },"
                       "  onFailure: function (c, m) { answers.push('fail:' + c); } }); 1"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(run(&view, QStringLiteral("answers.join()")).toString(),
                                 QStringLiteral("ok:ABC"), pageWaitMs());
    // Looked at once the answer is in: no modal window may be open at that point.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void TestPageViews::loadOutcomes_data()
{
    QTest::addColumn<QString>("page");
    // One of three texts: "error" expects loadError alone, the other two expect loadFinished alone
    // with the bool they name.
    QTest::addColumn<QString>("outcome");
    QTest::newRow("404 page") << serviceUrl("/missing.html") << "finished false";
    QTest::newRow("file page") << QString() << "finished true";
    QTest::newRow("network failure") << serviceUrl("/dropped.html") << "error";
}

void TestPageViews::loadOutcomes()
{
    QFETCH(QString, page);
    QFETCH(QString, outcome);
    if (page.isEmpty()) {
        const QString file = WebFixtures::writeTo(m_files.path(), QStringLiteral("view.html"));
        QVERIFY(!file.isEmpty());
        page = QUrl::fromLocalFile(file).toString();
    }
    QMailCefView view;
    QSignalSpy finished(&view, &QMailCefView::loadFinished);
    QSignalSpy errors(&view, &QMailCefView::loadError);
    view.loadUrl(false, page);
    // Waits for either signal. loadAndWait would not do, since it needs loadFinished and would run
    // into its timeout on the dropped connection.
    WEB_TRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() || !errors.isEmpty(), pageWaitMs());
    if (outcome == QLatin1String("error")) {
        QVERIFY(finished.isEmpty());
        // The wait has passed and finished is empty, so errors holds at least one entry. Its third
        // argument must be the URL that was asked for.
        QCOMPARE(errors.first().at(2).toString(), page);
    } else {
        QVERIFY(errors.isEmpty());
        QCOMPARE(finished.first().first().toBool(), outcome == QLatin1String("finished true"));
    }
}

// The .moc include that follows is needed because the Q_OBJECT class is defined in a source file;
// without it the class's meta-object code would not be linked in.
TOVANE_WEB_TEST_MAIN(TestPageViews)

#include "tst_page_views.moc"
