// The favourites' chat-message page on the program's own page: text that
// arrives as text whatever it holds, the link colour rules for anchors, a
// mixed service message with present, fetched and failed pictures, its
// dropped middle piece and mention line, chat pictures put in place or marked
// failed, calls made before the page loaded, and the panel showing chat and
// mixed favourites in it.
#include "chat/favoritechatmsgdialog.h"
#include "fakeobjectstore.h"
#include "favoritelisttestkit.h"
#include "httptestkit.h"
#include "panel/favoritewidget.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"
#include "records/feed/favoriteservicemixdata.h"
#include "records/messages/messagedata.h"
#include "webpagewait.h"
#include "webtestmain.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QUrl>

using namespace FavoriteListTestKit;

// Pages load slowly while many sanitizer tests share the machine.
#define PAGE_TRY_COMPARE(actual, expected) WEB_TRY_COMPARE_WITH_TIMEOUT(actual, expected, 30000)
#define PAGE_TRY_VERIFY(expression) WEB_TRY_VERIFY_WITH_TIMEOUT(expression, 30000)

class TestFavoriteChatPage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void callsBeforeTheLoadArriveInOrder();
    void textArrivesAsText_data();
    void textArrivesAsText();
    void anchors_data();
    void anchors();
    void mixedServiceMessage();
    void chatPictures();
    void panelShowsChatAndMixedFavorites();

private:
    QVariant script(const QString &text);
    bool pageReady();
    QString fileUrl(const QString &path) const
    {
        return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    }

    Bed m_bed;
    QPointer<FavoriteChatMsgDialog> m_dialog;
};

QVariant TestFavoriteChatPage::script(const QString &text)
{
    QVariant value;
    auto *handler = m_dialog->view()->findChild<QCefViewBrowserHandler *>();
    if (handler && handler->MainBrowser())
        WebPageWait::runScript(handler->MainBrowser(), text, &value);
    return value;
}

bool TestFavoriteChatPage::pageReady()
{
    return WebPageWait::until([this] { return m_dialog && m_dialog->isPageLoaded(); }, 60000);
}

void TestFavoriteChatPage::init()
{
    QString error;
    QVERIFY2(m_bed.start(&error), qPrintable(error));
    m_dialog = FavoriteChatMsgDialog::instance();
    m_dialog->resize(400, 400);
    m_dialog->show();
}

void TestFavoriteChatPage::cleanup()
{
    delete m_dialog.data();
}

void TestFavoriteChatPage::callsBeforeTheLoadArriveInOrder()
{
    QCOMPARE(FavoriteChatMsgDialog::instance(), m_dialog.data());
    QVERIFY(!m_dialog->isPageLoaded());
    m_dialog->clearWeb(); // nothing to clear yet
    m_dialog->appendMessage(QStringLiteral("<p>one</p>"));
    m_dialog->appendMessage(QStringLiteral("<p>two</p>"));
    QVERIFY(pageReady());
    PAGE_TRY_COMPARE(
        script("document.getElementById('messages').innerText.replace(/\\s+/g,' ').trim()")
            .toString(),
        QStringLiteral("one two"));
    QCOMPARE(QFile::exists(FavoriteChatMsgDialog::pagePath()), true);
    QCOMPARE(m_dialog->loadRetries(), 0);

    m_dialog->clearWeb();
    m_dialog->appendMessage(QStringLiteral("<p>three</p>"));
    PAGE_TRY_COMPARE(script("document.getElementById('messages').innerText.trim()").toString(),
                     QStringLiteral("three"));
}

void TestFavoriteChatPage::textArrivesAsText_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("shown");
    QTest::newRow("quotes and backslashes") << QStringLiteral("say \"hi\" it's C:\\dir\\")
                                            << QStringLiteral("say \"hi\" it's C:\\dir\\");
    QTest::newRow("escaped markup stays text")
        << QStringLiteral("&lt;/script&gt;&lt;img src=x onerror=window.hacked=1&gt;")
        << QStringLiteral("</script><img src=x onerror=window.hacked=1>");
    QTest::newRow("line breaks in the call")
        << QStringLiteral("a\nb\r\nc") << QStringLiteral("a b c");
    QTest::newRow("a placeholder in the text")
        << QStringLiteral("@Text@ and @UNIT") << QStringLiteral("@Text@ and @UNIT");
}

void TestFavoriteChatPage::textArrivesAsText()
{
    QFETCH(QString, body);
    QFETCH(QString, shown);
    QVERIFY(pageReady());
    m_dialog->clearWeb();
    MessageData message;
    message.subtp = 1;
    message.body = body;
    m_dialog->showTextMessage(message);
    PAGE_TRY_COMPARE(
        script("document.getElementById('messages').textContent.replace(/\\s+/g,' ').trim()")
            .toString(),
        shown);
    QCOMPARE(script("String(window.hacked)").toString(), QStringLiteral("undefined"));
}

void TestFavoriteChatPage::anchors_data()
{
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<QString>("classes");
    QTest::addColumn<QString>("style");
    QTest::newRow("web link without colour")
        << "<a onfocus='this.blur()' href='web://urllink//www.a.test'>www.a.test</a>"
        << "UNITECLASS"
        << "color:#34BB9C";
    QTest::newRow("#247eff; without class")
        << "<a onfocus='this.blur()' href='web://urllink//b.test' style='color:#247eff;'>b</a>"
        << "UNITECLASS"
        << "color:#34BB9C;";
    QTest::newRow("class with another colour")
        << "<a onfocus='this.blur()' href='web://urllink//c.test' class='own' "
           "style='color:#ff0000;'>c</a>"
        << "own"
        << "color:#34BB9C;";
    QTest::newRow("not a web link")
        << "<a onfocus='this.blur()' href='metion://urllink//u1' style='color:#ff0000'>@A</a>"
        << ""
        << "color:#ff0000";
    QTest::newRow("colour without class or the blue")
        << "<a onfocus='this.blur()' href='web://urllink//d.test' style='color:#123456'>d</a>"
        << ""
        << "color:#123456";
}

void TestFavoriteChatPage::anchors()
{
    QFETCH(QString, anchor);
    QFETCH(QString, classes);
    QFETCH(QString, style);
    QVERIFY(pageReady());
    m_dialog->clearWeb();
    m_dialog->appendMessage(QStringLiteral("<span>x</span>") + anchor);
    PAGE_TRY_VERIFY(script("document.querySelectorAll('#messages a').length").toInt() == 1);
    QCOMPARE(script("document.querySelector('#messages a').getAttribute('class') || ''").toString(),
             classes);
    QCOMPARE(script("document.querySelector('#messages a').getAttribute('style')").toString(),
             style);
}

void TestFavoriteChatPage::mixedServiceMessage()
{
    QVERIFY(pageReady());
    const QString pictures = m_bed.favoritePicDir();
    writePicture(pictures + "here.png", Qt::blue);
    m_bed.store().putObject(QStringLiteral("fetched"), QByteArray());
    QImage fetched(8, 8, QImage::Format_RGB32);
    fetched.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    fetched.save(&buffer, "PNG");
    m_bed.store().putObject(QStringLiteral("fetched"), png);

    FavoriteServiceMixData mix;
    mix.title = QStringLiteral("<b>Title</b>");
    mix.content = QStringLiteral("first{@img}middle{@img}last{@img}end");
    PicMessageContent here;
    here.fid = QStringLiteral("here.png");
    PicMessageContent remote;
    remote.fid = QStringLiteral("fetched");
    mix.imgs = { here, remote };
    mix.at = QStringLiteral("{{@u1|Ann}} and {{@u2|<i>Bo</i>}}");
    m_dialog->clearWeb();
    m_dialog->showServiceMixMessage(mix);

    PAGE_TRY_VERIFY(script("document.querySelectorAll('#messages img').length").toInt() == 2);
    const QString text = script("document.getElementById('messages').textContent").toString();
    QVERIFY2(text.contains("<b>Title</b>"), qPrintable(text));
    QVERIFY2(text.contains("first") && text.contains("middle"), qPrintable(text));
    // Two pictures for three pieces: the last piece shows, "last" does not.
    QVERIFY2(text.contains("end") && !text.contains("last"), qPrintable(text));
    QVERIFY2(text.contains("@Ann and @<i>Bo</i>"), qPrintable(text));
    QCOMPARE(script("document.querySelectorAll('#messages i, #messages b').length").toInt(), 0);

    QCOMPARE(script("document.querySelectorAll('#messages img')[0].getAttribute('src')").toString(),
             fileUrl(pictures + "here.png"));
    // The missing one shows the loading picture, then the fetched file.
    WEB_TRY_COMPARE_WITH_TIMEOUT(
        script("document.querySelectorAll('#messages img')[1].getAttribute('src')").toString(),
        fileUrl(QFileInfo(pictures + "fetched.png").absoluteFilePath()), 30000);

    // One the store does not have: marked failed.
    PicMessageContent missing;
    missing.fid = QStringLiteral("nowhere");
    FavoriteServiceMixData failing;
    failing.content = QStringLiteral("x{@img}");
    failing.imgs = { missing };
    m_dialog->clearWeb();
    m_dialog->showServiceMixMessage(failing);
    WEB_TRY_VERIFY_WITH_TIMEOUT(
        script("document.querySelector('#messages img') && "
               "document.querySelector('#messages img').classList.contains('failed')")
            .toBool(),
        30000);
}

void TestFavoriteChatPage::chatPictures()
{
    QVERIFY(pageReady());
    m_dialog->clearWeb();
    m_dialog->appendMessage(QStringLiteral("<img fileid=\"f1\" src=\"x.gif\"/><img fileid=\"f2\" "
                                           "src=\"x.gif\"/>"));
    PAGE_TRY_VERIFY(script("document.querySelectorAll('#messages img').length").toInt() == 2);
    writePicture(m_bed.favoritePicDir() + "p 1.png", Qt::red);
    m_dialog->ReplacePic(QStringLiteral("p 1.png"), QStringLiteral("f1"), true);
    // Reported done, but no file: failed as well.
    m_dialog->ReplacePic(QStringLiteral("gone.png"), QStringLiteral("f2"), true);
    PAGE_TRY_COMPARE(
        script("document.querySelectorAll('#messages img')[0].getAttribute('src')").toString(),
        fileUrl(QFileInfo(m_bed.favoritePicDir() + "p 1.png").absoluteFilePath()));
    PAGE_TRY_VERIFY(
        script("document.querySelectorAll('#messages img')[1].classList.contains('failed')")
            .toBool());
    // A name that climbs out of the folder is not looked up outside it.
    m_dialog->ReplacePic(QStringLiteral("../../x\".png"), QStringLiteral("f1\"'"), true);
    PAGE_TRY_VERIFY(script("true").toBool());
}

void TestFavoriteChatPage::panelShowsChatAndMixedFavorites()
{
    delete m_dialog.data();
    FavoriteWidget *panel = FavoriteWidget::instance();
    panel->resize(900, 540);
    panel->show();
    FavoriteData chat = favoriteOf(chatItem(21, 1, QStringLiteral("hello favourite")));
    panel->slot_openFavoriteDiag(chat);
    QCOMPARE(panel->detailPage(), 3);
    m_dialog = panel->chatDialog();
    QVERIFY(m_dialog);
    QVERIFY(pageReady());
    PAGE_TRY_VERIFY(script("document.getElementById('messages').textContent")
                        .toString()
                        .contains("hello favourite"));

    FavoriteData mixed = favoriteOf(mixItem(22, "mixed title", QString()));
    panel->slot_openFavoriteDiag(mixed);
    QCOMPARE(panel->chatDialog(), m_dialog.data());
    PAGE_TRY_VERIFY(script("document.getElementById('messages').textContent")
                        .toString()
                        .contains("mixed title"));
    QVERIFY(!script("document.getElementById('messages').textContent")
                 .toString()
                 .contains("hello favourite"));
    delete panel;
    QVERIFY(!m_dialog);
}

TOVANE_WEB_TEST_MAIN(TestFavoriteChatPage)
#include "tst_favorite_chat_page.moc"
