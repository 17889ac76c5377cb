// The favourites' link page: the loading notice from every request, the page
// on success, the failure notice on an error status and on the (scaled) 15 s
// time-out, which a late success does not undo; link clicks that keep the
// page; the scheme fix-up; pop-ups handed to the window host; the
// inner-address test; and the panel opening card and web favourites in it,
// the dialog embedded once and deleted with the panel.
#include "core/timeoutscale.h"
#include "fakeservice.h"
#include "favoritelisttestkit.h"
#include "httptestkit.h"
#include "link/favoriteurldialog.h"
#include "panel/favoritewidget.h"
#include "panel/favoritewindowhost.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/qcommcefview.h"
#include "webfixtures.h"
#include "webpagewait.h"
#include "webproxyini.h"
#include "webtestmain.h"

#include <QPointer>
#include <QSignalSpy>
#include <QWebEnginePage>

using namespace FavoriteListTestKit;

// Pages load slowly while many sanitizer tests share the machine.
namespace {

const QString kHost = QStringLiteral("pages.favorite.test");

QString pageUrl(const QString &path)
{
    return QStringLiteral("http://") + kHost + path;
}

// Values the dialog's shownPage() is compared with. It is compared as an int, hence the casts, and
// the numbers must stay in step with the dialog's page order.
enum Page { Failure = 0, Loading = 1, Shown = 2 };

// Stands in for the main window: addresses are recorded in the order they arrive and no browser
// window opens. The window operations do nothing, so a test cannot fail on their effects.
class LinkRecordingHost : public FavoriteWindowHost
{
public:
    bool isMaxWindow() const override { return false; }
    void maxMainWindow() override { }
    void minimizeMainWindow() override { }
    void closeMainWindow() override { }
    void openBrowserWindow(const QString &url) override { browserWindows << url; }
    QStringList browserWindows;
};

} // namespace

class TestFavoriteLinkPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pageShowsAfterTheLoadingNotice();
    void errorStatusShowsTheFailure();
    void timeOutShowsTheFailureAndALateSuccessKeepsIt();
    void linkClickKeepsThePage();
    void pageScriptLoadsNoOtherScheme_data();
    void pageScriptLoadsNoOtherScheme();
    void schemeFixUp_data();
    void schemeFixUp();
    void popupsGoToTheWindowHost();
    void innerAddresses_data();
    void innerAddresses();
    void panelOpensLinksInTheLinkPage_data();
    void panelOpensLinksInTheLinkPage();
    void linkPageIsEmbeddedOnceAndDeletedWithThePanel();

private:
    // The cast yields null when the dialog's view is of another class. Callers use the result
    // unchecked, so such a change would crash the tests rather than fail them.
    QCommCefView *viewOf(FavoriteUrlDialog *dialog) const
    {
        return qobject_cast<QCommCefView *>(dialog->view());
    }

    Bed m_bed;
    // Registered by address in initTestCase(), so it is a member that lives through all test
    // functions, and init() empties its record between them.
    LinkRecordingHost m_host;
    // Turns null by itself when the dialog is deleted, whether by cleanup() or along with a panel.
    // The panel tests rely on this to see the deletion.
    QPointer<FavoriteUrlDialog> m_dialog;
};

// The order matters: the service must be started before its port can be written to the proxy
// settings. The host name is made up, so its pages can only come from the fake service acting as
// the proxy.
void TestFavoriteLinkPage::initTestCase()
{
    QString error;
    QVERIFY2(m_bed.start(&error), qPrintable(error));
    QVERIFY(WebProxyIni::writeHttpProxy(QStringLiteral("127.0.0.1"), m_bed.service().port()));
    FavoriteWindowHost::setCurrent(&m_host);
    // The engine's first start takes longer than a scaled time-out.
    QVERIFY(WebFixtures::serve(&m_bed.service(), kHost, QStringLiteral("/ok.html"),
                               QStringLiteral("solid.html")));
    QCommCefView warmUp;
    // The spy is set up before the load begins, so the finish cannot slip by unseen. Success is
    // not asked for here, since the load only has to bring the engine up.
    QSignalSpy loaded(&warmUp, &QCommCefView::loadFinished);
    warmUp.loadUrl(true, pageUrl("/ok.html"));
    WEB_TRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 60000);
}

// Runs before each test function and each data row, giving it one page that loads, one that
// answers 404, an empty pop-up record and a visible dialog.
void TestFavoriteLinkPage::init()
{
    QString error;
    QVERIFY2(m_bed.start(&error), qPrintable(error));
    FakeService &service = m_bed.service();
    QVERIFY(WebFixtures::serve(&service, kHost, QStringLiteral("/ok.html"),
                               QStringLiteral("solid.html")));
    // The 404 carries a readable body, so the failure notice has to come from the status and not
    // from an empty answer.
    service.setReply(kHost, QStringLiteral("/missing.html"),
                     FakeReply().setStatus(404).setBody("<html><body>gone</body></html>"));
    m_host.browserWindows.clear();
    m_dialog = FavoriteUrlDialog::instance();
    m_dialog->resize(400, 300);
    m_dialog->show();
}

void TestFavoriteLinkPage::cleanup()
{
    // The panel tests have already lost their dialog by now; the pointer is then null and deleting
    // it does nothing.
    delete m_dialog.data();
}

void TestFavoriteLinkPage::pageShowsAfterTheLoadingNotice()
{
    // While a dialog lives, instance() returns that same one, so the tests and the code under test
    // share it.
    QCOMPARE(FavoriteUrlDialog::instance(), m_dialog.data());
    QVERIFY(!m_dialog->isLoading());
    m_dialog->loadUrl(pageUrl("/ok.html"));
    // Compared without waiting: the loading notice must be up when loadUrl() returns, before the
    // event loop runs.
    QCOMPARE(m_dialog->shownPage(), int(Loading));
    QVERIFY(m_dialog->isLoading());
    PAGE_TRY_COMPARE(m_dialog->shownPage(), int(Shown));
    // A page shown keeps the load pending: its later failure shows the notice.
    QVERIFY(m_dialog->isLoading());

    // A new request starts on the loading notice again.
    m_dialog->loadUrl(pageUrl("/missing.html"));
    QCOMPARE(m_dialog->shownPage(), int(Loading));
    PAGE_TRY_COMPARE(m_dialog->shownPage(), int(Failure));
    m_dialog->loadUrl(pageUrl("/ok.html"));
    QCOMPARE(m_dialog->shownPage(), int(Loading));
    PAGE_TRY_COMPARE(m_dialog->shownPage(), int(Shown));
}

void TestFavoriteLinkPage::errorStatusShowsTheFailure()
{
    m_dialog->loadUrl(pageUrl("/missing.html"));
    PAGE_TRY_COMPARE(m_dialog->shownPage(), int(Failure));
    // Unlike a page shown, a failure ends the load.
    QVERIFY(!m_dialog->isLoading());
}

void TestFavoriteLinkPage::timeOutShowsTheFailureAndALateSuccessKeepsIt()
{
    // The time-out is 15 s scaled by the test's factor; the page comes later.
    const int timeoutMs = TimeoutScale::scaled(15000);
    // With a factor of 1 the time-out is 15000 ms, the failure must show within 16000 ms and the
    // answer is held back for 16500 ms. The notice therefore appears before the service has
    // replied, so only the time-out can have caused it.
    m_bed.service().setReply(kHost, QStringLiteral("/slow.html"),
                             FakeReply()
                                 .setBody("<html><body>late</body></html>")
                                 .addHeader("Content-Type", "text/html")
                                 .setDelay(timeoutMs + 1500));
    QSignalSpy finished(viewOf(m_dialog), &QCommCefView::loadFinished);
    m_dialog->loadUrl(pageUrl("/slow.html"));
    WEB_TRY_COMPARE_WITH_TIMEOUT(m_dialog->shownPage(), int(Failure), timeoutMs + 1000);
    QVERIFY(!m_dialog->isLoading());
    WEB_TRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), timeoutMs + 20000);
    // Proves that the late load really succeeded. Had it failed, the failure notice would still be
    // showing and the last check would prove nothing.
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(m_dialog->shownPage(), int(Failure));
}

void TestFavoriteLinkPage::linkClickKeepsThePage()
{
    m_dialog->loadUrl(pageUrl("/ok.html"));
    PAGE_TRY_COMPARE(m_dialog->shownPage(), int(Shown));
    // The signal is emitted by hand, without a real click. The query makes the address differ from
    // the one requested, so a load of it would show up in requestedUrl().
    emit viewOf(m_dialog)->linkClicked(QUrl(pageUrl("/ok.html?second")));
    QCOMPARE(m_dialog->shownPage(), int(Shown));
    QVERIFY(m_dialog->isLoading());
    QCOMPARE(m_dialog->requestedUrl(), pageUrl("/ok.html"));
    // Leaves time for a load started later from the event loop to change the page.
    WebPageWait::idle(300);
    QCOMPARE(m_dialog->shownPage(), int(Shown));
}

void TestFavoriteLinkPage::pageScriptLoadsNoOtherScheme_data()
{
    // The blob address exists only after a call inside the page, so rows hold code to evaluate,
    // and the fixed addresses bring their own quotes.
    QTest::addColumn<QString>("address"); // a script expression
    QTest::newRow("data") << "'data:text/html,<title>data</title>'";
    QTest::newRow("blob") << "URL.createObjectURL(new Blob(['<title>blob</title>'],"
                             " { type: 'text/html' }))";
    QTest::newRow("custom scheme") << "'tovane://open/1'";
}

// The page's script sets its location: the view hands the address over as a
// clicked link, and the link page neither loads it nor leaves its page.
void TestFavoriteLinkPage::pageScriptLoadsNoOtherScheme()
{
    QFETCH(QString, address);
    m_dialog->loadUrl(pageUrl("/ok.html"));
    PAGE_TRY_COMPARE(m_dialog->shownPage(), int(Shown));
    QCommCefView *view = viewOf(m_dialog);
    // Guarded, so a page object replaced and deleted by a new load is seen as null instead of
    // being left dangling.
    QPointer<QWebEnginePage> page = view->findChild<QCefViewBrowserHandler *>()->MainBrowser();
    QVERIFY(page);
    QSignalSpy clicked(view, &QCefView::linkClicked);
    QVariant value;
    // The closing "; 1" makes the script's result a plain number instead of the assigned address.
    QVERIFY(
        WebPageWait::runScript(page, QStringLiteral("location.href = %1; 1").arg(address), &value));
    WEB_TRY_VERIFY_WITH_TIMEOUT(!clicked.isEmpty(), TimeoutScale::scaled(30000));
    // The dialog's slot ran first: a load would have replaced the page.
    QVERIFY(page);
    QCOMPARE(view->findChild<QCefViewBrowserHandler *>()->MainBrowser(), page.data());
    QCOMPARE(page->url().toString(), pageUrl("/ok.html"));
    QCOMPARE(m_dialog->shownPage(), int(Shown));
}

void TestFavoriteLinkPage::schemeFixUp_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("loaded");
    QTest::newRow("bare host") << kHost + "/ok.html" << pageUrl("/ok.html");
    QTest::newRow("HTTPS kept") << "HTTPS://" + kHost + "/ok.html"
                                << "HTTPS://" + kHost + "/ok.html";
    QTest::newRow("mixed-case http kept") << "hTtP://" + kHost + "/ok.html"
                                          << "hTtP://" + kHost + "/ok.html";
    QTest::newRow("other scheme") << "ftp://" + kHost << "http://ftp://" + kHost;
    QTest::newRow("empty") << ""
                           << "http://";
}

// The result is read straight after the call, so no row waits for the network, and cleanup()
// deletes the dialog with its load still pending.
void TestFavoriteLinkPage::schemeFixUp()
{
    QFETCH(QString, given);
    QFETCH(QString, loaded);
    m_dialog->loadUrl(given);
    QCOMPARE(m_dialog->requestedUrl(), loaded);
    QCOMPARE(m_dialog->shownPage(), int(Loading));
}

void TestFavoriteLinkPage::popupsGoToTheWindowHost()
{
    QCommCefView *view = viewOf(m_dialog);
    emit view->signal_notifyBrowserPopup(pageUrl("/ok.html"));
    emit view->signal_notifyBrowserPopup(QStringLiteral("mailto:ann@tovane.test"));
    // A web address by its scheme, yet absent from the expected list: mailto: in the query is
    // enough to keep it from the host.
    emit view->signal_notifyBrowserPopup(pageUrl("/write?to=mailto:ann"));
    // Only web addresses: a program's scheme, data:, an empty page or a
    // script address would open an empty browser window.
    for (const char *other : { "tovane://open?x=1", "data:text/html,<b>x</b>", "about:blank",
                               "javascript:1", "file:///etc/hostname", "" })
        emit view->signal_notifyBrowserPopup(QString::fromLatin1(other));
    // Comes last to show that the refused addresses before it do not block later ones, and that
    // the scheme is matched in any case and handed on unchanged.
    emit view->signal_notifyBrowserPopup(QStringLiteral("HTTPS://") + kHost + "/ok.html");
    QCOMPARE(m_host.browserWindows,
             QStringList({ pageUrl("/ok.html"), QStringLiteral("HTTPS://") + kHost + "/ok.html" }));
}

// The rows fix how the match works: an http or https scheme in any case is passed over, and the
// numeric prefixes count only at the start of the host, so "10." in the path of example.org does
// not. The internal domain is matched with its case, and an address without a scheme is tested
// from its first character.
void TestFavoriteLinkPage::innerAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("inner");
    QTest::newRow("10.") << "http://10.1.2.3/a" << true;
    QTest::newRow("172. over https") << "https://172.16.0.1" << true;
    QTest::newRow("192.168. in capitals") << "HTTP://192.168.1.1" << true;
    QTest::newRow("localhost") << "http://localhost:8080/" << true;
    QTest::newRow("127.0.0.1") << "https://127.0.0.1/x" << true;
    QTest::newRow("internal domain") << "https://wiki.tovane.test/page" << true;
    QTest::newRow("internal domain other case") << "https://wiki.TOVANE.test/page" << false;
    QTest::newRow("public host") << "https://example.org/10." << false;
    QTest::newRow("no scheme, prefix") << "10.0.0.1" << true;
    QTest::newRow("other scheme") << "ftp://10.0.0.1" << false;
    QTest::newRow("http:// alone") << "http://" << false;
    QTest::newRow("192.169.") << "http://192.169.0.1" << false;
}

void TestFavoriteLinkPage::innerAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, inner);
    QCOMPARE(FavoriteUrlDialog::isInnerUrl(url), inner);
}

// A card's address is the first non-empty one of hlink, plink and mlink. Each carries its own
// query letter, so the requested address tells which field was used.
void TestFavoriteLinkPage::panelOpensLinksInTheLinkPage_data()
{
    QTest::addColumn<QJsonObject>("item");
    QTest::addColumn<QString>("url");
    QJsonObject card = serviceItem(1, "t", "", pageUrl("/ok.html?h"));
    QTest::newRow("card: hlink") << card << pageUrl("/ok.html?h");
    QJsonObject content = card.value("content").toObject();
    content.insert("hlink", "");
    content.insert("plink", pageUrl("/ok.html?p"));
    content.insert("mlink", pageUrl("/ok.html?m"));
    // The content object is a copy, so each change must be put back into the card. Rows already
    // added hold their own copies and are not affected.
    card.insert("content", content);
    QTest::newRow("card: plink when hlink is empty") << card << pageUrl("/ok.html?p");
    content.insert("plink", "");
    card.insert("content", content);
    QTest::newRow("card: mlink when both are empty") << card << pageUrl("/ok.html?m");
    // Given without a scheme, so this row also takes the fix-up through the panel.
    QTest::newRow("web link") << webItem(2, "t", "", kHost + "/ok.html?w") << pageUrl("/ok.html?w");
}

void TestFavoriteLinkPage::panelOpensLinksInTheLinkPage()
{
    QFETCH(QJsonObject, item);
    QFETCH(QString, url);
    // The dialog made by init() has no panel as its parent; it goes first so that the panel makes
    // and embeds its own.
    delete m_dialog.data();
    FavoriteWidget *panel = FavoriteWidget::instance();
    panel->resize(900, 540);
    panel->show();
    FavoriteData favorite = favoriteOf(item);
    panel->slot_openFavoriteDiag(favorite);
    QCOMPARE(panel->detailPage(), 1);
    m_dialog = panel->urlDialog();
    QVERIFY(m_dialog);
    QCOMPARE(m_dialog->requestedUrl(), url);
    PAGE_TRY_COMPARE(m_dialog->shownPage(), int(Shown));
    delete panel;
    // The dialog is gone with the panel, which shows that the panel owned it.
    QVERIFY(!m_dialog);
}

void TestFavoriteLinkPage::linkPageIsEmbeddedOnceAndDeletedWithThePanel()
{
    delete m_dialog.data();
    FavoriteWidget *panel = FavoriteWidget::instance();
    FavoriteData web = favoriteOf(webItem(3, "t", "", pageUrl("/ok.html")));
    panel->slot_openFavoriteDiag(web);
    QPointer<FavoriteUrlDialog> first = panel->urlDialog();
    QVERIFY(first);
    QCOMPARE(first->parentWidget()->objectName(), QStringLiteral("servicePage"));
    // Another kind of favourite with a failing address: the failure notice further down shows that
    // the existing dialog took the second request.
    FavoriteData card = favoriteOf(serviceItem(4, "t", "", pageUrl("/missing.html")));
    panel->slot_openFavoriteDiag(card);
    QCOMPARE(panel->urlDialog(), first.data());
    // Counts the children as well, since a second dialog left in the panel would not show through
    // urlDialog().
    QCOMPARE(panel->findChildren<FavoriteUrlDialog *>().size(), 1);
    PAGE_TRY_COMPARE(first->shownPage(), int(Failure));

    // Kinds without a detail page here leave the link page alone.
    FavoriteData other = favoriteOf(otherItem(5, "other"));
    panel->slot_openFavoriteDiag(other);
    // Still the link page opened before, since the unsupported kind does not switch the detail
    // area.
    QCOMPARE(panel->detailPage(), 1);

    delete panel;
    QVERIFY(!first);
    // The next panel makes a new dialog.
    panel = FavoriteWidget::instance();
    panel->slot_openFavoriteDiag(web);
    QVERIFY(panel->urlDialog());
    QVERIFY(panel->urlDialog() != nullptr);
    delete panel;
}

// Provides the program's main(). The .moc file has to be included after it because the Q_OBJECT
// class is declared in this source file and not in a header.
TOVANE_WEB_TEST_MAIN(TestFavoriteLinkPage)
#include "tst_favorite_link_page.moc"
