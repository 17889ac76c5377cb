#include "core/timeoutscale.h"
#include "fakeservice.h"
#include "pagecase.h"
#include "pageclicks.h"
#include "qcefview/cefviewbrowserapp/navigationpolicy.h"
#include "recordingview.h"
#include "webfixtures.h"
#include "webpagewait.h"
#include "webproxyini.h"
#include "webtestmain.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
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
    void localPageReachesOnlyItsFolder_data();
    void localPageReachesOnlyItsFolder();
    void remotePageCannotOpenProgramResources();

private:
    // Loads the address as the program does and waits for its end.
    bool loadFromProgram(const QString &url, const QString &endLine);
    // Runs the page's own script and waits until the main frame's navigation
    // it starts has ended; the document's address afterwards.
    QString navigateByScript(const QString &script);

    FakeService m_service;
    QTemporaryDir m_files;
    QTemporaryDir m_outside; // beside the local pages' folder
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
    QTest::addColumn<bool>("fromLocalPage");
    QTest::addColumn<Decision>("expected");
    QTest::newRow("file in the page folder")
        << "file" << true << true << false << true << Decision::Proceed;
    QTest::newRow("file outside it")
        << "file" << true << false << false << true << Decision::Cancel;
    QTest::newRow("file in it, clicked")
        << "file" << true << true << true << true << Decision::Cancel;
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
    QFETCH(bool, fromLocalPage);
    QFETCH(Decision, expected);
    QCOMPARE(NavigationPolicy::decideForPage(scheme, fileExists, inPageFolder, userGesture,
                                             fromLocalPage),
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

void TestNavigationPolicy::remotePageCannotOpenProgramResources()
{
    const QString links = pageUrl(QStringLiteral("/links.html"));
    QVERIFY(loadFromProgram(links, QStringLiteral("loadEnd 200")));
    QCOMPARE(navigateByScript(QStringLiteral("location.href = 'qrc:/webfixtures/solid.html'")),
             links);
    // The program itself still opens them.
    QVERIFY(loadFromProgram(QStringLiteral("qrc:/webfixtures/solid.html"),
                            QStringLiteral("loadEnd 0")));
}

TOVANE_WEB_TEST_MAIN(TestNavigationPolicy)

#include "tst_navigation_policy.moc"
