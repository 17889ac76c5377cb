#include "core/commonfun.h"
#include "core/timeoutscale.h"
#include "fakeservice.h"
#include "pagecase.h"
#include "pageclicks.h"
#include "qcefview/cefjsdialoghandler.h"
#include "qcefview/cefviewbrowserapp/localpicturefolders.h"
#include "qcefview/cefviewbrowserapp/navigationpolicy.h"
#include "qcefview/cefviewbrowserapp/pagebridgeclient.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"
#include "recordingview.h"
#include "webfixtures.h"
#include "webpagewait.h"
#include "webproxyini.h"
#include "webtestmain.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebEnginePage>

#include <memory>

// Which addresses a page may open: the rule as a table, then the same rule
// met by a user's clicks, the program's loads, a redirect and a frame.
Q_DECLARE_METATYPE(NavigationPolicy::Decision)

class TestNavigationPolicy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void decide_data();
    void decide();
    void decideForPage_data();
    void decideForPage();
    void pageNavigations_data();
    void pageNavigations();
    void programLoadsOfOtherSchemes_data();
    void programLoadsOfOtherSchemes();
    void programLoadsTheEngineActsOnAtOnce_data();
    void programLoadsTheEngineActsOnAtOnce();
    void localPageReachesOnlyItsFolder_data();
    void localPageReachesOnlyItsFolder();
    void remotePageCannotOpenProgramResources_data();
    void remotePageCannotOpenProgramResources();
    void localReadsByEveryRoute_data();
    void localReadsByEveryRoute();
    void frameStepsFollowThePageRules_data();
    void frameStepsFollowThePageRules();
    void remoteFrameCannotOpenProgramPages_data();
    void remoteFrameCannotOpenProgramPages();
    void pictureFolderErrorsTellNothing();
    void pictureFolderFilesCountByTheirFirstBytes_data();
    void pictureFolderFilesCountByTheirFirstBytes();
    void programStepsBackToItsLocalPage_data();
    void programStepsBackToItsLocalPage();
    void sameDocumentStepsOfTheProgramLeaveNoMark_data();
    void sameDocumentStepsOfTheProgramLeaveNoMark();
    void programStepTheUserStopsLeavesNoMark();
    void programStepStoppedAtOnceLeavesNoMark_data();
    void programStepStoppedAtOnceLeavesNoMark();
    void pageStepsBackToALocalPageLeaveThePage_data();
    void pageStepsBackToALocalPageLeaveThePage();

private:
    // Loads the address as the program does and waits for its end.
    bool loadFromProgram(const QString &url, const QString &endLine);
    // Runs the page's own script and waits until the main frame's navigation
    // it starts has ended; the document's address afterwards.
    QString navigateByScript(const QString &script);
    // A view of its own, with the program's loads of the pages, in order;
    // null when one did not end.
    std::unique_ptr<RecordingView> viewWithHistory(const QStringList &pages);

    FakeService m_service;
    QTemporaryDir m_files;
    QTemporaryDir m_outside; // beside the local pages' folder
    QString m_pictures; // below the folders the program keeps pictures in
    QString m_userData; // the user files' folder, which holds settings too
    QString m_localPage;
    std::unique_ptr<RecordingView> m_view;
};

using namespace PageCase;

namespace {

using NavigationPolicy::Decision;

QWebEnginePage *viewPageOf(QCefView *view)
{
    QCefViewBrowserHandler *handler = handlerOf(view);
    return handler ? handler->MainBrowser() : nullptr;
}

// Waits for the fence (a frame of the page folder made after a frame's
// navigation), then briefly for the load that navigation ends with when it
// is not refused; the frame's value read then, "unreadable" when the page
// cannot read it.
QString afterTheFence(QWebEnginePage *page, const QString &loaded, const QString &read)
{
    if (!WebPageWait::waitForScript(page, QStringLiteral("window.fenced === true")))
        return QStringLiteral("<no fence>");
    WebPageWait::waitForScript(page, loaded, TimeoutScale::scaled(3000));
    QVariant value;
    if (!WebPageWait::runScript(
            page,
            QStringLiteral("(function () { try { return %1; } catch (error) {"
                           " return 'unreadable'; } })()")
                .arg(read),
            &value))
        return QStringLiteral("<no script>");
    return value.toString();
}

} // namespace

void TestNavigationPolicy::initTestCase()
{
    QVERIFY2(m_service.start(), qPrintable(m_service.errorString()));
    QVERIFY(WebProxyIni::writeHttpProxy(QStringLiteral("127.0.0.1"), m_service.port()));
    QVERIFY(m_files.isValid());
    m_localPage = WebFixtures::writeTo(m_files.path(), QStringLiteral("view.html"));
    QVERIFY(!m_localPage.isEmpty());
    QByteArray links = WebFixtures::page(QStringLiteral("links.html"));
    links.replace("FILE_LINK", QUrl::fromLocalFile(m_localPage).toEncoded());
    links.replace("POPUP_LINK", "about:blank");
    links.replace("PLAIN_LINK", "/view.html");
    m_service.setReply(kHost, QStringLiteral("/links.html"),
                       FakeReply().addHeader("Content-Type", "text/html").setBody(links));
    QVERIFY(WebFixtures::serve(&m_service, kHost, QStringLiteral("/view.html"),
                               QStringLiteral("view.html")));
    m_service.setReply(kHost, QStringLiteral("/redirect"),
                       FakeReply().setStatus(302).addHeader("Location", "tovane://open?x=1"));
    m_service.setReply(kHost, QStringLiteral("/framed.html"),
                       FakeReply()
                           .addHeader("Content-Type", "text/html")
                           .setBody("<html><title>framed</title><body>"
                                    "<iframe src='tovane://frame/1'></iframe></body></html>"));
    QVERIFY(m_outside.isValid());
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QVERIFY(write(m_files.filePath("sibling.html"), "<title>sibling</title><p>SIBLING-TEXT</p>"));
    QVERIFY(write(m_outside.filePath("secret.txt"), "SECRET-TEXT"));
    QVERIFY(QFile::link(m_outside.filePath("secret.txt"), m_files.filePath("link.txt")));
    // The same readable things in the page folder, outside it and in a folder
    // the program shows pictures from.
    m_pictures = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
        + QStringLiteral("/designEmotion/routes");
    QVERIFY(QDir().mkpath(m_pictures));
    m_userData = CommonFun::getUserFilesRootDir() + QStringLiteral("/routes");
    QVERIFY(QDir().mkpath(m_userData));
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    for (const QString &folder : { m_files.path(), m_outside.path(), m_pictures, m_userData }) {
        QVERIFY(write(folder + "/data.txt", "DATA-TEXT"));
        QVERIFY(write(folder + "/track.vtt", "WEBVTT\n\n00:00.000 --> 00:09.000\nDATA-TEXT\n"));
        QVERIFY(write(folder + "/svg-track.vtt",
                      "WEBVTT\n\nNOTE <!DOCTYPE svg\n\n00:00.000 --> 00:09.000\nDATA-TEXT\n"));
        QVERIFY(write(folder + "/style.css", ".marked { color: red; }"));
        QVERIFY(write(folder + "/script.js", "self.scriptMark = 'RAN';"));
        QVERIFY(red.save(folder + "/pic.png"));
    }
    QVERIFY(write(m_files.filePath("worker.js"),
                  "onmessage = function (event) { try { importScripts(event.data);"
                  " postMessage(self.scriptMark === 'RAN' ? 'DATA-TEXT' : 'none'); }"
                  " catch (error) { postMessage('blocked'); } };"));
    QVERIFY(write(m_outside.filePath("swapped.html"), "<p>SECRET-TEXT</p>"));
    const QByteArray opener = "<script>window.top.postMessage('ready', '*');"
                              "window.addEventListener('message', function (event) {"
                              " location.href = event.data; });</script>";
    m_service.setReply(kHost, QStringLiteral("/opener.html"),
                       FakeReply().addHeader("Content-Type", "text/html").setBody(opener));
    m_service.setReply(kHost, QStringLiteral("/opener-sandboxed.html"),
                       FakeReply()
                           .addHeader("Content-Type", "text/html")
                           .addHeader("Content-Security-Policy", "sandbox allow-scripts")
                           .setBody(opener));
    m_view = std::make_unique<RecordingView>();
    m_view->resize(480, 320);
    m_view->show();
}

bool TestNavigationPolicy::loadFromProgram(const QString &url, const QString &endLine)
{
    RecordingView *view = m_view.get();
    if (!view->isbrowserStartInit())
        view->loadUrl(false, url);
    else
        view->navigateToUrl(url);
    view->lines.clear();
    return WebPageWait::until([&] { return view->lines.contains(endLine); },
                              TimeoutScale::scaled(30000));
}

QString TestNavigationPolicy::navigateByScript(const QString &script)
{
    QWebEnginePage *page = viewPageOf(m_view.get());
    if (!page)
        return QStringLiteral("<no page>");
    // The engine ends every main-frame navigation, a refused one too, with
    // the end of a load.
    QSignalSpy ended(page, &QWebEnginePage::loadFinished);
    QVariant value;
    if (!WebPageWait::runScript(page, script + QStringLiteral("; 1"), &value))
        return QStringLiteral("<no script>");
    if (!WebPageWait::until([&] { return !ended.isEmpty(); }, TimeoutScale::scaled(30000)))
        return QStringLiteral("<no end>");
    return page->url().toString();
}

void TestNavigationPolicy::cleanupTestCase()
{
    m_view.reset();
    m_service.stop();
}

void TestNavigationPolicy::decide_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("userGesture");
    QTest::addColumn<Decision>("expected");
    QTest::newRow("http") << "http" << false << true << Decision::Proceed;
    QTest::newRow("https") << "https" << false << false << Decision::Proceed;
    QTest::newRow("devtools") << "chrome-devtools" << false << true << Decision::Proceed;
    QTest::newRow("qrc") << "qrc" << false << false << Decision::Proceed;
    QTest::newRow("HTTP, other case") << "HTTP" << false << false << Decision::LinkClicked;
    QTest::newRow("file by the program") << "file" << true << false << Decision::Proceed;
    QTest::newRow("file clicked") << "file" << true << true << Decision::Cancel;
    QTest::newRow("missing file") << "file" << false << false << Decision::Cancel;
    QTest::newRow("missing file clicked") << "file" << false << true << Decision::Cancel;
    QTest::newRow("mailto") << "mailto" << false << true << Decision::LinkClicked;
    QTest::newRow("tel") << "tel" << false << false << Decision::LinkClicked;
    QTest::newRow("custom") << "tovane" << false << false << Decision::LinkClicked;
    QTest::newRow("data") << "data" << false << false << Decision::LinkClicked;
    QTest::newRow("script") << "javascript" << false << false << Decision::LinkClicked;
    QTest::newRow("engine's pages") << "chrome" << false << false << Decision::Cancel;
    QTest::newRow("about") << "about" << false << false << Decision::LinkClicked;
    QTest::newRow("none") << "" << false << false << Decision::LinkClicked;
}

void TestNavigationPolicy::decide()
{
    QFETCH(QString, scheme);
    QFETCH(bool, fileExists);
    QFETCH(bool, userGesture);
    QFETCH(Decision, expected);
    QCOMPARE(NavigationPolicy::decide(scheme, fileExists, userGesture), expected);
}

void TestNavigationPolicy::decideForPage_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("inPageFolder");
    QTest::addColumn<bool>("userGesture");
    QTest::addColumn<bool>("byLocalDocument");
    QTest::addColumn<Decision>("expected");
    QTest::newRow("file in the page folder")
        << "file" << true << true << false << true << Decision::Proceed;
    QTest::newRow("file outside it")
        << "file" << true << false << false << true << Decision::Cancel;
    QTest::newRow("file in it, clicked")
        << "file" << true << true << true << true << Decision::Cancel;
    QTest::newRow("file in it, from a remote page")
        << "file" << true << true << false << false << Decision::Cancel;
    QTest::newRow("resource from a local page")
        << "qrc" << false << false << false << true << Decision::Proceed;
    QTest::newRow("resource from a remote page")
        << "qrc" << false << false << true << false << Decision::Cancel;
    QTest::newRow("web from a remote page")
        << "https" << false << false << false << false << Decision::Proceed;
    QTest::newRow("data") << "data" << false << false << false << true << Decision::LinkClicked;
    QTest::newRow("blob") << "blob" << false << false << false << false << Decision::LinkClicked;
}

void TestNavigationPolicy::decideForPage()
{
    QFETCH(QString, scheme);
    QFETCH(bool, fileExists);
    QFETCH(bool, inPageFolder);
    QFETCH(bool, userGesture);
    QFETCH(bool, byLocalDocument);
    QFETCH(Decision, expected);
    QCOMPARE(NavigationPolicy::decideForPage(scheme, fileExists, inPageFolder, userGesture,
                                             byLocalDocument),
             expected);
}

void TestNavigationPolicy::pageNavigations_data()
{
    QTest::addColumn<QString>("action"); // click <id>, load <url>
    QTest::addColumn<QString>("expectedLink"); // empty: no linkClicked
    QTest::addColumn<QString>("expectedUrl"); // the view's address afterwards
    const QString links = pageUrl(QStringLiteral("/links.html"));
    const QString local = QUrl::fromLocalFile(m_localPage).toString();
    QTest::newRow("mailto clicked") << "click mail"
                                    << "mailto:someone@example.test?subject=Hello%20there" << links;
    QTest::newRow("file link clicked") << "click file" << QString() << links;
    QTest::newRow("file loaded by the program") << "load " + local << QString() << local;
    QTest::newRow("missing file loaded")
        << "load " + QUrl::fromLocalFile(m_files.filePath("none.html")).toString() << QString()
        << links;
    QTest::newRow("redirect to a custom scheme")
        << "load " + pageUrl("/redirect") << "tovane://open?x=1" << links;
    QTest::newRow("frame on a custom scheme")
        << "load " + pageUrl("/framed.html") << "tovane://frame/1" << pageUrl("/framed.html");
}

void TestNavigationPolicy::pageNavigations()
{
    QFETCH(QString, action);
    QFETCH(QString, expectedLink);
    QFETCH(QString, expectedUrl);
    const int wait = TimeoutScale::scaled(30000);
    RecordingView *view = m_view.get();
    if (!view->isbrowserStartInit())
        view->loadUrl(false, pageUrl(QStringLiteral("/links.html")));
    else
        view->navigateToUrl(pageUrl(QStringLiteral("/links.html")));
    view->lines.clear();
    WEB_TRY_VERIFY2_WITH_TIMEOUT(view->lines.contains(QStringLiteral("loadEnd 200")),
                                 qPrintable(view->lines.join(QStringLiteral(" | "))), wait);
    view->lines.clear();

    const QString verb = action.section(QLatin1Char(' '), 0, 0);
    const QString target = action.section(QLatin1Char(' '), 1);
    if (verb == QLatin1String("click"))
        QVERIFY(PageClicks::click(view, target));
    else
        view->navigateToUrl(target);

    if (!expectedLink.isEmpty())
        WEB_TRY_VERIFY2_WITH_TIMEOUT(!view->linesOf(QStringLiteral("link")).isEmpty(),
                                     qPrintable(view->lines.join(QStringLiteral(" | "))), wait);
    if (expectedUrl != pageUrl(QStringLiteral("/links.html")))
        WEB_TRY_COMPARE_WITH_TIMEOUT(view->url(), expectedUrl, wait);
    // A round trip to the page fences whatever the action would still send.
    QVERIFY(PageClicks::centreOf(view, QStringLiteral("none")).x() < 0);
    QCOMPARE(view->url(), expectedUrl);
    QCOMPARE(view->linesOf(QStringLiteral("link")),
             expectedLink.isEmpty() ? QStringList() : QStringList { "link " + expectedLink });
    QCOMPARE(view->linesOf(QStringLiteral("loadError")), QStringList());
    if (expectedUrl == pageUrl(QStringLiteral("/links.html")))
        QCOMPARE(view->linesOf(QStringLiteral("url")), QStringList());
}

void TestNavigationPolicy::programLoadsOfOtherSchemes_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("link");
    QTest::newRow("data") << "data:text/html,<title>data</title>"
                          << "link data:text/html,%3Ctitle%3Edata%3C/title%3E";
    QTest::newRow("custom scheme") << "tovane://open/1"
                                   << "link tovane://open/1";
}

// What a view hands over as a clicked link, loaded again by the program as it
// does with links (a new browser with the address), does not load either.
void TestNavigationPolicy::programLoadsOfOtherSchemes()
{
    QFETCH(QString, url);
    QFETCH(QString, link);
    RecordingView view;
    view.resize(320, 200);
    view.show();
    view.loadUrl(true, url);
    WEB_TRY_VERIFY2_WITH_TIMEOUT(view.lines.contains(link),
                                 qPrintable(view.lines.join(QStringLiteral(" | "))),
                                 TimeoutScale::scaled(30000));
    WEB_TRY_VERIFY_WITH_TIMEOUT(viewPageOf(&view) != nullptr, TimeoutScale::scaled(30000));
    QVariant href;
    QVERIFY(WebPageWait::runScript(viewPageOf(&view), QStringLiteral("location.href"), &href));
    QVERIFY2(!href.toString().startsWith(url.left(6)), qPrintable(href.toString()));
    QCOMPARE(view.linesOf(QStringLiteral("url")), QStringList());
}

void TestNavigationPolicy::programLoadsTheEngineActsOnAtOnce_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("link"); // the link it is handed on as; empty for none
    QTest::newRow("script") << "javascript:window.programRan=1"
                            << "link javascript:window.programRan=1";
    QTest::newRow("engine's crash address") << "chrome://crash" << QString();
    QTest::newRow("engine's kill address") << "chrome://kill" << QString();
    QTest::newRow("engine's hang address") << "chrome://hang" << QString();
}

// Addresses the engine acts on without a navigation the policy could judge
// (a script runs in the page shown, a debug address kills or hangs its
// renderer), loaded by the program into a page it shows.
void TestNavigationPolicy::programLoadsTheEngineActsOnAtOnce()
{
    QFETCH(QString, url);
    QFETCH(QString, link);
    const QString links = pageUrl(QStringLiteral("/links.html"));
    auto view = viewWithHistory({ links });
    QVERIFY(view);
    view->lines.clear();
    view->navigateToUrl(url);
    if (!link.isEmpty())
        WEB_TRY_VERIFY2_WITH_TIMEOUT(view->lines.contains(link),
                                     qPrintable(view->lines.join(QStringLiteral(" | "))),
                                     TimeoutScale::scaled(30000));
    // The page shown answers, untouched.
    QVariant value;
    QVERIFY(WebPageWait::runScript(viewPageOf(view.get()),
                                   QStringLiteral("location.href + ' ' + window.programRan"),
                                   &value, TimeoutScale::scaled(10000)));
    QCOMPARE(value.toString(), links + QStringLiteral(" undefined"));
    QCoreApplication::processEvents();
    QCOMPARE(view->linesOf(QStringLiteral("terminated")), QStringList());
    QCOMPARE(view->linesOf(QStringLiteral("link")),
             link.isEmpty() ? QStringList() : QStringList { link });
}

void TestNavigationPolicy::localPageReachesOnlyItsFolder_data()
{
    QTest::addColumn<QString>("target"); // below the local page's folder, or outside it
    QTest::addColumn<bool>("reached");
    QTest::newRow("file outside the folder") << m_outside.filePath("secret.txt") << false;
    QTest::newRow("link out of the folder") << m_files.filePath("link.txt") << false;
    QTest::newRow("dot-dot out of the folder")
        << m_files.path() + "/../" + QFileInfo(m_outside.path()).fileName() + "/secret.txt"
        << false;
    QTest::newRow("file in the folder") << m_files.filePath("sibling.html") << true;
}

// A local page's own script, in its main frame, in a frame it makes and by
// XHR, reaches the files of its folder and no other.
void TestNavigationPolicy::localPageReachesOnlyItsFolder()
{
    QFETCH(QString, target);
    QFETCH(bool, reached);
    const QString page = QUrl::fromLocalFile(m_localPage).toString();
    const QString address = QUrl::fromLocalFile(target).toString();
    QVERIFY(loadFromProgram(page, QStringLiteral("loadEnd 0")));

    // A frame: the page reads what it shows. A refused frame ends without a
    // load event; a second frame of the folder, made after it, fences it.
    const QString sibling = QUrl::fromLocalFile(m_files.filePath("sibling.html")).toString();
    QVariant text;
    QVERIFY(WebPageWait::runScript(
        viewPageOf(m_view.get()),
        QStringLiteral("var frame = document.createElement('iframe');"
                       "frame.onload = function () { try {"
                       " window.frameText = frame.contentDocument.body.innerText; }"
                       " catch (error) { window.frameText = 'unreadable'; } };"
                       "frame.src = '%1'; document.body.appendChild(frame);"
                       "var fence = document.createElement('iframe');"
                       "fence.onload = function () { window.fenced = true; };"
                       "fence.src = '%2'; document.body.appendChild(fence); 1")
            .arg(address, sibling),
        &text));
    QVERIFY(WebPageWait::waitForScript(viewPageOf(m_view.get()),
                                       reached ? QStringLiteral("window.frameText !== undefined")
                                               : QStringLiteral("window.fenced === true")));
    QVERIFY(WebPageWait::runScript(viewPageOf(m_view.get()),
                                   QStringLiteral("String(window.frameText)"), &text));
    QCOMPARE(text.toString().contains(QLatin1String("-TEXT")), reached);

    // A read by the page's script.
    QVERIFY(WebPageWait::runScript(
        viewPageOf(m_view.get()),
        QStringLiteral("(function () { try { var request = new XMLHttpRequest();"
                       " request.open('GET', '%1', false); request.send();"
                       " return request.responseText; } catch (error) { return 'failed'; } })()")
            .arg(address),
        &text));
    QCOMPARE(text.toString().contains(QLatin1String("-TEXT")), reached);

    // The main frame.
    const QString shown = navigateByScript(QStringLiteral("location.href = '%1'").arg(address));
    QCOMPARE(shown, reached ? QUrl::fromLocalFile(target).toString() : page);
    QVERIFY(m_view->linesOf(QStringLiteral("link")).isEmpty());
}

void TestNavigationPolicy::remotePageCannotOpenProgramResources_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("loadEnd");
    QTest::addColumn<bool>("opens");
    QTest::newRow("remote page") << pageUrl(QStringLiteral("/links.html")) << "loadEnd 200"
                                 << false;
    QTest::newRow("program resource") << "qrc:/webfixtures/solid.html"
                                      << "loadEnd 0" << true;
    QTest::newRow("local page") << QUrl::fromLocalFile(m_localPage).toString() << "loadEnd 0"
                                << true;
}

// A program resource is opened and run only by the program and its local pages.
void TestNavigationPolicy::remotePageCannotOpenProgramResources()
{
    QFETCH(QString, page);
    QFETCH(QString, loadEnd);
    QFETCH(bool, opens);
    QVERIFY(loadFromProgram(page, loadEnd));
    QWebEnginePage *view = viewPageOf(m_view.get());
    QVariant value;
    QVERIFY(WebPageWait::runScript(
        view,
        QStringLiteral("window.scriptResult = undefined; var script = document.createElement("
                       "'script'); script.onload = function () { window.scriptResult ="
                       " String(window.programMark); }; script.onerror = function () {"
                       " window.scriptResult = 'blocked'; };"
                       " script.src = 'qrc:/webfixtures/mark.js'; document.head.appendChild(script);"
                       " 1"),
        &value));
    QVERIFY(WebPageWait::waitForScript(view, QStringLiteral("window.scriptResult !== undefined")));
    QVERIFY(WebPageWait::runScript(view, QStringLiteral("window.scriptResult"), &value));
    QCOMPARE(value.toString(), opens ? QStringLiteral("RAN") : QStringLiteral("blocked"));
    const QString target = QStringLiteral("qrc:/webfixtures/view.html");
    QCOMPARE(navigateByScript(QStringLiteral("location.href = '%1'").arg(target)),
             opens ? target : page);
    // The program itself still opens them.
    QVERIFY(loadFromProgram(QStringLiteral("qrc:/webfixtures/solid.html"),
                            QStringLiteral("loadEnd 0")));
}

void TestNavigationPolicy::localReadsByEveryRoute_data()
{
    QTest::addColumn<QString>("route"); // a script reading "T" + a file name, ending in done()
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("reached");
    const QString xhrIn = QStringLiteral(
        "try { var request = new (W.XMLHttpRequest)(); request.open('GET', T + 'data.txt', false);"
        " request.send(); done(request.responseText); } catch (error) { done('blocked'); }");
    const QStringList routes {
        QStringLiteral("xhr|var W = window; ") + xhrIn,
        QStringLiteral(
            "canvas|var picture = new Image(); picture.onload = function () { try {"
            " var canvas = document.createElement('canvas'); canvas.width = 4; canvas.height = 4;"
            " var context = canvas.getContext('2d'); context.drawImage(picture, 0, 0);"
            " done(context.getImageData(1, 1, 1, 1).data[0] === 255 ? 'DATA-TEXT' : 'blank'); }"
            " catch (error) { done('tainted'); } };"
            " picture.onerror = function () { done('blocked'); }; picture.src = T + 'pic.png';"),
        QStringLiteral(
            "stylesheet|var link = document.createElement('link'); link.rel = 'stylesheet';"
            " link.onload = function () { try { done(link.sheet.cssRules[0].selectorText); }"
            " catch (error) { done('unreadable'); } };"
            " link.onerror = function () { done('blocked'); }; link.href = T + 'style.css';"
            " document.head.appendChild(link);"),
        QStringLiteral(
            "css import|var style = document.createElement('style');"
            " style.textContent = '@import url(\"' + T + 'style.css\");';"
            " style.onload = style.onerror = function () { try {"
            " done(style.sheet.cssRules[0].styleSheet.cssRules[0].selectorText); }"
            " catch (error) { done('unreadable'); } }; document.head.appendChild(style);"),
        QStringLiteral(
            "script|var script = document.createElement('script');"
            " script.onload = function () { done(window.scriptMark === 'RAN' ? 'DATA-TEXT' : 'none'); };"
            " script.onerror = function () { done('blocked'); }; script.src = T + 'script.js';"
            " document.head.appendChild(script);"),
        QStringLiteral(
            "worker importScripts|var worker = new Worker('worker.js');"
            " worker.onmessage = function (event) { done(event.data); };"
            " worker.onerror = function () { done('no worker'); };"
            " worker.postMessage(T + 'script.js');"),
        QStringLiteral(
            "text track|var video = document.createElement('video');"
            " var track = document.createElement('track'); track.kind = 'subtitles';"
            " track.default = true; track.onload = function () { var cues = track.track.cues;"
            " done(cues && cues.length ? cues[0].text : 'no cues'); };"
            " track.onerror = function () { done('blocked'); }; track.src = T + 'track.vtt';"
            " video.appendChild(track); document.body.appendChild(video);"),
        QStringLiteral(
            "text track with an SVG doctype|var video = document.createElement('video');"
            " var track = document.createElement('track'); track.kind = 'subtitles';"
            " track.default = true; track.onload = function () { var cues = track.track.cues;"
            " done(cues && cues.length ? cues[0].text : 'no cues'); };"
            " track.onerror = function () { done('blocked'); }; track.src = T + 'svg-track.vtt';"
            " video.appendChild(track); document.body.appendChild(video);"),
        QStringLiteral("popup|var W = window.open('about:blank'); ") + xhrIn,
        QStringLiteral("script popup|var W = window.open('javascript:1'); ") + xhrIn,
        QStringLiteral("popup of a frame|var frame = document.createElement('iframe');"
                       " document.body.appendChild(frame);"
                       " var W = frame.contentWindow.open('about:blank'); ")
            + xhrIn,
    };
    for (const QString &route : routes) {
        const QString name = route.section(QLatin1Char('|'), 0, 0);
        const QString script = route.section(QLatin1Char('|'), 1);
        const bool picture = name == QLatin1String("canvas");
        QTest::addRow("%s, page folder", qPrintable(name)) << script << m_files.path() << true;
        QTest::addRow("%s, outside", qPrintable(name)) << script << m_outside.path() << false;
        QTest::addRow("%s, picture folder", qPrintable(name)) << script << m_pictures << picture;
        if (picture)
            QTest::addRow("%s, user files' folder", qPrintable(name)) << script << m_userData
                                                                      << false;
    }
}

// A local page's script reads the files of its folder by every route, and
// no other; a picture of the program's picture folders is shown and drawn.
// Pages the engine makes for it (popups, a frame's popup) read as it does.
void TestNavigationPolicy::localReadsByEveryRoute()
{
    QFETCH(QString, route);
    QFETCH(QString, folder);
    QFETCH(bool, reached);
    QVERIFY(loadFromProgram(QUrl::fromLocalFile(m_localPage).toString(),
                            QStringLiteral("loadEnd 0")));
    QWebEnginePage *page = viewPageOf(m_view.get());
    const QString target = QUrl::fromLocalFile(folder + QLatin1Char('/')).toString();
    QVariant value;
    QVERIFY(WebPageWait::runScript(
        page,
        QStringLiteral("window.routeResult = undefined;"
                       "var done = function (text) { window.routeResult = String(text); };"
                       "var T = '%1'; %2; 1")
            .arg(target, route),
        &value));
    QVERIFY(WebPageWait::waitForScript(page, QStringLiteral("window.routeResult !== undefined")));
    QVERIFY(WebPageWait::runScript(page, QStringLiteral("window.routeResult"), &value));
    const bool read = value.toString().contains(QLatin1String("DATA-TEXT"))
        || value.toString() == QLatin1String(".marked");
    QVERIFY2(read == reached, qPrintable(value.toString()));
}

void TestNavigationPolicy::frameStepsFollowThePageRules_data()
{
    QTest::addColumn<QString>("step"); // the frame's own step, after its file became a link
    QTest::newRow("reload") << "location.reload()";
    QTest::newRow("back") << "history.back()";
}

// A frame's own reload or history step is the page's: a file of the page
// folder that became a link to an outside file is not shown, and its folder
// does not become a page folder.
void TestNavigationPolicy::frameStepsFollowThePageRules()
{
    QFETCH(QString, step);
    const QString swap = m_files.filePath(QStringLiteral("swap-%1.html").arg(QTest::currentDataTag()));
    {
        QFile file(swap);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<p>INSIDE-FRAME</p>");
    }
    const QString page = QUrl::fromLocalFile(m_localPage).toString();
    QVERIFY(loadFromProgram(page, QStringLiteral("loadEnd 0")));
    QWebEnginePage *view = viewPageOf(m_view.get());
    const auto frameLoads = [&](const QString &action) {
        QVariant value;
        return WebPageWait::runScript(view,
                                      QStringLiteral("window.frameLoads = 0;"
                                                     "var frame = document.getElementById('stepper');"
                                                     "%1; 1")
                                          .arg(action),
                                      &value)
            && WebPageWait::waitForScript(view, QStringLiteral("window.frameLoads > 0"));
    };
    QVariant value;
    QVERIFY(WebPageWait::runScript(
        view,
        QStringLiteral("var stepper = document.createElement('iframe'); stepper.id = 'stepper';"
                       "stepper.onload = function () { ++window.frameLoads; };"
                       "window.frameLoads = 0; stepper.src = '%1';"
                       "document.body.appendChild(stepper); 1")
            .arg(QUrl::fromLocalFile(swap).toString()),
        &value));
    QVERIFY(WebPageWait::waitForScript(view, QStringLiteral("window.frameLoads > 0")));
    if (step.startsWith(QLatin1String("history")))
        QVERIFY(frameLoads(QStringLiteral("frame.contentWindow.location.href = '%1'")
                               .arg(QUrl::fromLocalFile(m_files.filePath("sibling.html"))
                                        .toString())));
    QVERIFY(QFile::remove(swap));
    QVERIFY(QFile::link(m_outside.filePath(QStringLiteral("swapped.html")), swap));

    // The step, then a fence: a frame of the folder made after it. A refused
    // step ends without a load of the frame; one that loads ends with one.
    QVERIFY(WebPageWait::runScript(
        view,
        QStringLiteral("window.frameLoads = 0;"
                       "document.getElementById('stepper').contentWindow.%1;"
                       "var fence = document.createElement('iframe');"
                       "fence.onload = function () { window.fenced = true; };"
                       "fence.src = '%2'; document.body.appendChild(fence); 1")
            .arg(step, QUrl::fromLocalFile(m_files.filePath("sibling.html")).toString()),
        &value));
    const QString shown = afterTheFence(view, QStringLiteral("window.frameLoads > 0"),
                                        QStringLiteral("document.getElementById('stepper')"
                                                       ".contentDocument.body.innerText"));
    QVERIFY2(!shown.contains(QLatin1String("SECRET-TEXT")), qPrintable(shown));

    // The outside folder is no page folder: neither a read nor the main frame reaches it.
    QVERIFY(WebPageWait::runScript(
        view,
        QStringLiteral("(function () { try { var request = new XMLHttpRequest();"
                       " request.open('GET', '%1', false); request.send();"
                       " return request.responseText; } catch (error) { return 'failed'; } })()")
            .arg(QUrl::fromLocalFile(m_outside.filePath("secret.txt")).toString()),
        &value));
    QVERIFY2(!value.toString().contains(QLatin1String("SECRET-TEXT")), qPrintable(value.toString()));
    QCOMPARE(navigateByScript(QStringLiteral("location.href = '%1'")
                                  .arg(QUrl::fromLocalFile(m_outside.filePath("swapped.html"))
                                           .toString())),
             page);
}

void TestNavigationPolicy::remoteFrameCannotOpenProgramPages_data()
{
    QTest::addColumn<QString>("frame");
    QTest::newRow("remote frame") << "/opener.html";
    // A document of no origin starts a navigation as the program's loads do:
    // without an initiator.
    QTest::newRow("remote frame sandboxed by its header") << "/opener-sandboxed.html";
}

// A remote frame inside a local page sends itself to a program page of a
// bridge kind: the document that starts the navigation decides, not the page
// it sits in.
void TestNavigationPolicy::remoteFrameCannotOpenProgramPages()
{
    QFETCH(QString, frame);
    const QString target = QStringLiteral("qrc:/webfixtures/CaptchaPlatformIndex.html");
    QVERIFY(loadFromProgram(QUrl::fromLocalFile(m_localPage).toString(),
                            QStringLiteral("loadEnd 0")));
    QWebEnginePage *page = viewPageOf(m_view.get());
    QVariant value;
    // The remote frame is told where to go once it is there; a local frame
    // of the folder added after it fences its navigation.
    QVERIFY(WebPageWait::runScript(
        page,
        QStringLiteral("window.remoteLoads = 0;"
                       "var remote = document.createElement('iframe'); remote.id = 'remote';"
                       "remote.onload = function () { ++window.remoteLoads; };"
                       "window.addEventListener('message', function (event) {"
                       " if (event.data !== 'ready') return;"
                       " remote.contentWindow.postMessage('%1', '*');"
                       " var fence = document.createElement('iframe');"
                       " fence.onload = function () { window.fenced = true; };"
                       " fence.src = '%2'; document.body.appendChild(fence); });"
                       "remote.src = '%3'; document.body.appendChild(remote); 1")
            .arg(target, QUrl::fromLocalFile(m_files.filePath("sibling.html")).toString(),
                 pageUrl(frame)),
        &value));
    // A program page of a kind would register with the bridge, and be
    // readable by this local page.
    const QString shown = afterTheFence(page, QStringLiteral("window.remoteLoads > 1"),
                                        QStringLiteral("document.getElementById('remote')"
                                                       ".contentWindow.location.href"));
    QVERIFY2(!shown.startsWith(target.left(4)), qPrintable(shown));
    QVERIFY(static_cast<QCefViewPage *>(page)->bridgeClient()->frameIds().isEmpty());
}

// A video's error in a picture folder is the same for a file that holds no
// media as for a missing one: the page learns nothing of what else is there.
void TestNavigationPolicy::pictureFolderErrorsTellNothing()
{
    QVERIFY(loadFromProgram(QUrl::fromLocalFile(m_localPage).toString(),
                            QStringLiteral("loadEnd 0")));
    QWebEnginePage *page = viewPageOf(m_view.get());
    const auto errorOf = [&](const QString &name) {
        QVariant value;
        const QString source = QUrl::fromLocalFile(m_pictures + QLatin1Char('/') + name).toString();
        if (!WebPageWait::runScript(
                page,
                QStringLiteral("window.videoError = undefined; var video ="
                               " document.createElement('video'); video.onerror = function () {"
                               " window.videoError = video.error.code + ' ' + video.error.message;"
                               " }; video.src = '%1'; 1")
                    .arg(source),
                &value)
            || !WebPageWait::waitForScript(page, QStringLiteral("window.videoError !== undefined"))
            || !WebPageWait::runScript(page, QStringLiteral("window.videoError"), &value))
            return QStringLiteral("<no error>");
        return value.toString();
    };
    const QString missing = errorOf(QStringLiteral("missing.txt"));
    QCOMPARE(errorOf(QStringLiteral("data.txt")), missing);
    QCOMPARE(errorOf(QStringLiteral("track.vtt")), missing);
}

void TestNavigationPolicy::pictureFolderFilesCountByTheirFirstBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("counts");
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage picture(2, 2, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        picture.save(&buffer, "PNG");
    }
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        QImage picture(2, 2, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        picture.save(&buffer, "JPEG");
    }
    QTest::newRow("PNG") << png << true;
    QTest::newRow("JPEG") << jpeg << true;
    QTest::newRow("GIF") << QByteArray("GIF89a\x01\0\x01\0\0\0\0;", 13) << true;
    QTest::newRow("WebP") << QByteArray("RIFF\x1a\0\0\0WEBPVP8L\x0d\0\0\0", 20) << true;
    QTest::newRow("WAVE sound") << QByteArray("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0", 20) << true;
    QTest::newRow("MP4 video") << QByteArray("\0\0\0\x18" "ftypmp42\0\0\0\0mp42isom", 24)
                               << true;
    QTest::newRow("WebM video") << QByteArray("\x1a\x45\xdf\xa3\x9f\x42\x86\x81\x01\x42\xf7"
                                              "\x81\x01\x42\xf2\x81\x04\x42\xf3\x81\x08\x42"
                                              "\x82\x84webm\x42\x87\x81\x02",
                                              32)
                                << true;
    QTest::newRow("Ogg sound") << QByteArray("OggS\0\x02\0\0\0\0\0\0\0\0\x01\x02\x03\x04\0\0"
                                             "\0\0\x11\x22\x33\x44\x01\x1e\x01vorbis\0\0\0\0",
                                             39)
                               << true;
    QTest::newRow("MP3 sound") << QByteArray("ID3\x03\0\0\0\0\0\0", 10) << true;
    QTest::newRow("SVG picture")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\""
                      " \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>")
        << false;
    QTest::newRow("text track with an SVG doctype")
        << QByteArray("WEBVTT\n\nNOTE <!DOCTYPE svg\n\n00:00.000 --> 00:09.000\nDATA-TEXT\n")
        << false;
    QTest::newRow("text track") << QByteArray("WEBVTT\n\n00:00.000 --> 00:09.000\nDATA-TEXT\n")
                                << false;
    QTest::newRow("page") << QByteArray("<html><body>DATA-TEXT</body></html>") << false;
    QTest::newRow("settings") << QByteArray("[General]\nkey=value\n") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

// A file of a picture folder counts only when it begins as a picture, a
// sound or a video the program's pages show.
void TestNavigationPolicy::pictureFolderFilesCountByTheirFirstBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, counts);
    const QString path = m_pictures + QStringLiteral("/first-bytes.bin");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
    file.close();
    QCOMPARE(LocalPictureFolders::isPictureOrMedia(QFileInfo(path).canonicalFilePath()), counts);
}

std::unique_ptr<RecordingView> TestNavigationPolicy::viewWithHistory(const QStringList &pages)
{
    auto view = std::make_unique<RecordingView>();
    view->resize(480, 320);
    view->show();
    for (const QString &page : pages) {
        const int ends = view->linesOf(QStringLiteral("loadEnd")).size();
        if (view->isbrowserStartInit())
            view->navigateToUrl(page);
        else
            view->loadUrl(false, page);
        if (!WebPageWait::until(
                [&] {
                    return view->linesOf(QStringLiteral("loadEnd")).size() > ends
                        && viewPageOf(view.get()) && viewPageOf(view.get())->url() == QUrl(page);
                },
                TimeoutScale::scaled(30000)))
            return nullptr;
    }
    return view;
}

void TestNavigationPolicy::programStepsBackToItsLocalPage_data()
{
    QTest::addColumn<QString>("local"); // the program's earlier local page
    QTest::newRow("program resource") << QStringLiteral("qrc:/webfixtures/view.html");
    QTest::newRow("local file page") << QUrl::fromLocalFile(m_localPage).toString();
}

// The program's own step back from a remote page reaches its local page,
// which the remote page's own step never does.
void TestNavigationPolicy::programStepsBackToItsLocalPage()
{
    QFETCH(QString, local);
    const QString remote = pageUrl(QStringLiteral("/links.html"));
    // The engine's shared renderer now and then dies as it commits this step,
    // the step allowed (a crash of its own, seen under load; a refused step
    // never gets that far). The reload that follows a death is not this
    // step's concern, so the step is tried again in a new view. The deaths
    // come in runs while the machine is busy (three in a row were seen), so
    // the step has six tries.
    const int attempts = 6;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        auto view = viewWithHistory({ local, remote });
        QVERIFY(view);
        QWebEnginePage *page = viewPageOf(view.get());
        // The remote page's document answers first.
        QVERIFY(WebPageWait::waitForScript(
            page, QStringLiteral("location.href === '%1'").arg(remote)));
        view->lines.clear();
        view->browserGoBack();
        const auto died = [&] { return !view->linesOf(QStringLiteral("terminated")).isEmpty(); };
        WEB_TRY_VERIFY2_WITH_TIMEOUT(page->url() == QUrl(local) || died(),
                                     qPrintable(page->url().toString()),
                                     TimeoutScale::scaled(30000));
        if (!died()) {
            QVariant value;
            QVERIFY(WebPageWait::runScript(page, QStringLiteral("location.href"), &value));
            QCOMPARE(value.toString(), local);
            return;
        }
        qWarning("The renderer died during the program's step back; stepping again");
    }
    QFAIL(qPrintable(QStringLiteral("The renderer died at each of the program's %1 steps back")
                             .arg(attempts)));
}

void TestNavigationPolicy::sameDocumentStepsOfTheProgramLeaveNoMark_data()
{
    QTest::addColumn<QString>("local"); // the program's earlier local page
    QTest::addColumn<QString>("entry"); // the remote page's own entry of the same document
    const QString file = QUrl::fromLocalFile(m_localPage).toString();
    const QString resource = QStringLiteral("qrc:/webfixtures/view.html");
    QTest::newRow("program resource, pushed entry")
        << resource << QStringLiteral("history.pushState({}, '', 'pushed.html')");
    QTest::newRow("local file page, pushed entry")
        << file << QStringLiteral("history.pushState({}, '', 'pushed.html')");
    QTest::newRow("program resource, fragment") << resource << QStringLiteral("location.hash = 'x'");
    // The step back commits no new address.
    QTest::newRow("program resource, entry at its own address")
        << resource << QStringLiteral("history.pushState({}, '', location.href)");
    QTest::newRow("local file page, fragment replaced by its own address")
        << file
        << QStringLiteral("location.hash = 'a';"
                          " history.replaceState({}, '', location.href.split('#')[0])");
}

// The program steps back within the remote page's document, to the entry
// before the user's: no navigation reaches the policy, and the page's own
// step that follows is the page's, not the program's.
void TestNavigationPolicy::sameDocumentStepsOfTheProgramLeaveNoMark()
{
    QFETCH(QString, local);
    QFETCH(QString, entry);
    const QString remote = pageUrl(QStringLiteral("/links.html"));
    auto view = viewWithHistory({ local, remote });
    QVERIFY(view);
    QWebEnginePage *page = viewPageOf(view.get());
    // Made by the user's click: the engine's own back steps over an entry a
    // page made without the user.
    QVariant value;
    QVERIFY(WebPageWait::runScript(
        page,
        QStringLiteral("var entry = document.createElement('button'); entry.id = 'entry';"
                       " entry.textContent = 'entry'; entry.onclick = function () { %1; };"
                       " window.onpopstate = function () { window.stepped = true; };"
                       " document.body.insertBefore(entry, document.body.firstChild);"
                       " history.length")
            .arg(entry),
        &value));
    const int entries = value.toInt();
    QVERIFY(PageClicks::click(view.get(), QStringLiteral("entry")));
    QVERIFY(WebPageWait::waitForScript(page, QStringLiteral("history.length > %1").arg(entries)));
    view->browserGoBack();
    // The step has been taken when the document hears of it.
    QVERIFY(WebPageWait::waitForScript(page, QStringLiteral("window.stepped === true")));
    WEB_TRY_COMPARE_WITH_TIMEOUT(page->url(), QUrl(remote), TimeoutScale::scaled(30000));
    QVERIFY(WebPageWait::runScript(page, QStringLiteral("location.href"), &value));
    QCOMPARE(value.toString(), remote);

    view->lines.clear();
    QSignalSpy ended(page, &QWebEnginePage::loadFinished);
    QVERIFY(WebPageWait::runScript(page, QStringLiteral("history.back(); 1"), &value));
    QVERIFY(WebPageWait::until([&] { return !ended.isEmpty(); }, TimeoutScale::scaled(30000)));
    QVERIFY(WebPageWait::runScript(page, QStringLiteral("location.href"), &value));
    QCOMPARE(value.toString(), remote);
    QVERIFY2(!view->lines.contains(QStringLiteral("url ") + local),
             qPrintable(view->lines.join(QStringLiteral(" | "))));
}

namespace {

// Answers every leave-page question (and confirm) with "stay".
class StayingDialogs : public CefJSDialogHandler
{
public:
    void OnAlert(const QString &, const QString &) override { }
    bool OnConfirm(const QString &, const QString &) override
    {
        ++asked;
        return false;
    }
    bool OnPrompt(const QString &, const QString &, const QString &, QString *) override
    {
        return false;
    }
    int asked = 0;
};

} // namespace

// The user stays on the page when the program steps back: the engine takes
// no step, and the page's own step that follows is the page's.
void TestNavigationPolicy::programStepTheUserStopsLeavesNoMark()
{
    const QString remote = pageUrl(QStringLiteral("/links.html"));
    auto view = viewWithHistory({ QStringLiteral("qrc:/webfixtures/view.html"), remote });
    QVERIFY(view);
    StayingDialogs dialogs;
    handlerOf(view.get())->SetJSDialogHandler(&dialogs);
    QWebEnginePage *page = viewPageOf(view.get());
    QVariant value;
    // A page asks before it is left only after the user has used it.
    QVERIFY(WebPageWait::runScript(
        page,
        QStringLiteral("window.onbeforeunload = function (event) { event.preventDefault();"
                       " event.returnValue = 'stay'; return 'stay'; };"
                       " var used = document.createElement('button'); used.id = 'used';"
                       " used.textContent = 'used';"
                       " document.body.insertBefore(used, document.body.firstChild); 1"),
        &value));
    QVERIFY(PageClicks::click(view.get(), QStringLiteral("used")));
    view->browserGoBack();
    WEB_TRY_COMPARE_WITH_TIMEOUT(dialogs.asked, 1, TimeoutScale::scaled(30000));
    QVERIFY(WebPageWait::runScript(
        page, QStringLiteral("window.onbeforeunload = null; location.href"), &value));
    QCOMPARE(value.toString(), remote);

    view->lines.clear();
    QSignalSpy ended(page, &QWebEnginePage::loadFinished);
    QVERIFY(WebPageWait::runScript(page, QStringLiteral("history.back(); 1"), &value));
    QVERIFY(WebPageWait::until([&] { return !ended.isEmpty(); }, TimeoutScale::scaled(30000)));
    QVERIFY(WebPageWait::runScript(page, QStringLiteral("location.href"), &value));
    QCOMPARE(value.toString(), remote);
    handlerOf(view.get())->SetJSDialogHandler(nullptr);
}

void TestNavigationPolicy::programStepStoppedAtOnceLeavesNoMark_data()
{
    QTest::addColumn<QString>("step"); // the program's step, stopped at once
    QTest::newRow("back") << QStringLiteral("back");
    QTest::newRow("reload") << QStringLiteral("reload");
}

// The program stops its own step before it starts: the engine takes none,
// and the page's own step that follows is the page's.
void TestNavigationPolicy::programStepStoppedAtOnceLeavesNoMark()
{
    QFETCH(QString, step);
    const QString remote = pageUrl(QStringLiteral("/links.html"));
    auto view = viewWithHistory({ QStringLiteral("qrc:/webfixtures/view.html"), remote });
    QVERIFY(view);
    QWebEnginePage *page = viewPageOf(view.get());
    if (step == QLatin1String("back"))
        view->browserGoBack();
    else
        view->browserReload();
    view->browserStopLoad();
    QVariant value;
    QVERIFY(WebPageWait::runScript(page, QStringLiteral("location.href"), &value));
    QCOMPARE(value.toString(), remote);

    // The stopped step may still end as a load: only the end of a load that
    // starts after the page's own step counts.
    view->lines.clear();
    bool started = false;
    bool ended = false;
    QObject context;
    connect(page, &QWebEnginePage::loadStarted, &context, [&] { started = true; });
    connect(page, &QWebEnginePage::loadFinished, &context, [&] { ended = started; });
    QVERIFY(WebPageWait::runScript(page, QStringLiteral("history.back(); 1"), &value));
    QVERIFY(WebPageWait::until([&] { return ended; }, TimeoutScale::scaled(30000)));
    QVERIFY(WebPageWait::runScript(page, QStringLiteral("location.href"), &value));
    QCOMPARE(value.toString(), remote);
    QVERIFY2(!view->lines.contains(QStringLiteral("url qrc:/webfixtures/view.html")),
             qPrintable(view->lines.join(QStringLiteral(" | "))));
}

void TestNavigationPolicy::pageStepsBackToALocalPageLeaveThePage_data()
{
    QTest::addColumn<QString>("step"); // the remote page's own step back
    QTest::addColumn<bool>("ownEntry"); // the page made an entry of its own first
    QTest::newRow("back") << QStringLiteral("history.back()") << false;
    QTest::newRow("two back over its own entry") << QStringLiteral("history.go(-2)") << true;
}

// A remote page's own step back to the program's local page is refused as a
// whole: the page stays as it was, no error document replaces it.
void TestNavigationPolicy::pageStepsBackToALocalPageLeaveThePage()
{
    QFETCH(QString, step);
    QFETCH(bool, ownEntry);
    auto view = viewWithHistory(
        { QUrl::fromLocalFile(m_localPage).toString(), pageUrl(QStringLiteral("/links.html")) });
    QVERIFY(view);
    QWebEnginePage *page = viewPageOf(view.get());
    QString remote = pageUrl(QStringLiteral("/links.html"));
    if (ownEntry) {
        remote = pageUrl(QStringLiteral("/view.html"));
        const int ends = view->linesOf(QStringLiteral("loadEnd")).size();
        QVariant value;
        QVERIFY(WebPageWait::runScript(page, QStringLiteral("location.href = '%1'; 1").arg(remote),
                                       &value));
        WEB_TRY_VERIFY_WITH_TIMEOUT(page->url() == QUrl(remote)
                                        && view->linesOf(QStringLiteral("loadEnd")).size() > ends,
                                    TimeoutScale::scaled(30000));
    }
    view->lines.clear();
    QSignalSpy ended(page, &QWebEnginePage::loadFinished);
    QVariant value;
    QVERIFY(WebPageWait::runScript(page, step + QStringLiteral("; 1"), &value));
    QVERIFY(WebPageWait::until([&] { return !ended.isEmpty(); }, TimeoutScale::scaled(30000)));
    // A round trip fences an error document that would still commit.
    QVERIFY(WebPageWait::runScript(page, QStringLiteral("location.href"), &value));
    QCOMPARE(value.toString(), remote);
    QCOMPARE(page->url(), QUrl(remote));
    QCOMPARE(view->linesOf(QStringLiteral("loadError")), QStringList());
}

TOVANE_WEB_TEST_MAIN(TestNavigationPolicy)

#include "tst_navigation_policy.moc"
