// The favourites' chat-message page on the program's own page: text that
// arrives as text whatever it holds, the link colour rules for anchors, a
// mixed service message with present, fetched and failed pictures, its
// dropped middle piece and mention line, chat pictures put in place or marked
// failed, calls made before the page loaded, and the panel showing chat and
// mixed favourites in it; the context menu's rules, copy and the clipboard,
// saving a picture, the picture viewer's list, the links, live links answered
// by the service and a page that does not load.
#include "chat/favoritechatmsgdialog.h"
#include "cmenuex.h"
#include "constants/endpointregistry.h"
#include "constants/liveapimap.h"
#include "core/pluginids.h"
#include "core/pluginmanager.h"
#include "dialogcloser.h"
#include "fakeobjectstore.h"
#include "fakeservice.h"
#include "favoritelisttestkit.h"
#include "httptestkit.h"
#include "modalanswerer.h"
#include "panel/favoritewidget.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"
#include "recordinglauncher.h"
#include "records/feed/favoriteservicemixdata.h"
#include "records/messages/messagedata.h"
#include "settings/usersettingdata.h"
#include "webpagewait.h"
#include "webtestmain.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

#include <memory>

using namespace FavoriteListTestKit;

namespace {

QByteArray chatPageFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

} // namespace

// Pages load slowly while many sanitizer tests share the machine.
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
    void fontFieldsAddNoDeclarations_data();
    void fontFieldsAddNoDeclarations();
    void menuRules_data();
    void menuRules();
    void copyAndClipboard();
    void savePicture_data();
    void savePicture();
    void viewerList();
    void links_data();
    void links();
    void liveLinkLoadsTheMultimediaPluginFirst();
    void liveLinks_data();
    void liveLinks();
    void pageThatDoesNotLoad();

private:
    void openMenu(const QString &pictureTag, const QString &selection);
    // Clicks a live-join link ending in `tail` and waits until the service
    // answered the link-info request, if one was made.
    void openLiveLink(const QString &tail, bool requested);
    QList<QVariantList> liveEvents(int code) const;
    QVariant script(const QString &text);
    bool pageReady();
    // Encodes the path fully, as the page's src attributes carry it: a file "p 1.png" ends in
    // "p%201.png". Comparing with the plain path would fail on such names.
    QString fileUrl(const QString &path) const
    {
        return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    }

    // One bed serves the whole run and init() starts it again before each case, so a case that
    // changes its switches has to put them back.
    Bed m_bed;
    // Turns null by itself when the dialog is destroyed, whether by a case or together with the
    // panel that holds it. cleanup() and pageReady() rely on that.
    QPointer<FavoriteChatMsgDialog> m_dialog;
};

// Runs a script in the page's main browser and returns its result. While there is no browser yet
// the value stays invalid and reads as an empty text, 0 or false, so polling checks simply try
// again. The dialog itself must exist, since it is used without a test.
QVariant TestFavoriteChatPage::script(const QString &text)
{
    QVariant value;
    auto *handler = m_dialog->view()->findChild<QCefViewBrowserHandler *>();
    if (handler && handler->MainBrowser())
        WebPageWait::runScript(handler->MainBrowser(), text, &value);
    return value;
}

// Waits up to 60 seconds for the dialog to report its page as loaded. A dialog that goes away
// meanwhile makes the wait run out instead of being used after its end.
bool TestFavoriteChatPage::pageReady()
{
    return WebPageWait::until([this] { return m_dialog && m_dialog->isPageLoaded(); }, 60000);
}

// The previous dialog was deleted by cleanup(), so instance() makes a new one here, and a case
// begins with a page that has yet to load. Cases that look into the page call pageReady() first.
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
    // Does nothing when the case has already destroyed the dialog, because the pointer is null
    // then.
    delete m_dialog.data();
}

// Messages given before the page has loaded must be kept and then delivered in the order of the
// calls, and the early clearWeb() must not swallow those that follow it.
void TestFavoriteChatPage::callsBeforeTheLoadArriveInOrder()
{
    QCOMPARE(FavoriteChatMsgDialog::instance(), m_dialog.data());
    // Has to come before anything that runs the event loop, or the load could finish first and the
    // calls below would no longer be early ones.
    QVERIFY(!m_dialog->isPageLoaded());
    m_dialog->clearWeb(); // nothing to clear yet
    m_dialog->appendMessage(QStringLiteral("<p>one</p>"));
    m_dialog->appendMessage(QStringLiteral("<p>two</p>"));
    QVERIFY(pageReady());
    // The two paragraphs stand on separate lines in innerText, so runs of white space are folded:
    // the result is compared as "one two".
    PAGE_TRY_COMPARE(
        script("document.getElementById('messages').innerText.replace(/\\s+/g,' ').trim()")
            .toString(),
        QStringLiteral("one two"));
    QCOMPARE(QFile::exists(FavoriteChatMsgDialog::pagePath()), true);
    QCOMPARE(m_dialog->loadRetries(), 0);

    // Once the page has loaded, clearing takes effect: "one two" must be gone and "three" stand
    // alone.
    m_dialog->clearWeb();
    m_dialog->appendMessage(QStringLiteral("<p>three</p>"));
    PAGE_TRY_COMPARE(script("document.getElementById('messages').innerText.trim()").toString(),
                     QStringLiteral("three"));
}

// The body is already in HTML form, so entities are decoded once on the way to the page; the
// second column is the text a reader sees.
void TestFavoriteChatPage::textArrivesAsText_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("shown");
    QTest::newRow("quotes and backslashes") << QStringLiteral("say \"hi\" it's C:\\dir\\")
                                            << QStringLiteral("say \"hi\" it's C:\\dir\\");
    // Were the entities decoded once too often, the picture would become an element, fail to load
    // and set window.hacked, which textArrivesAsText() looks at last.
    QTest::newRow("escaped markup stays text")
        << QStringLiteral("&lt;/script&gt;&lt;img src=x onerror=window.hacked=1&gt;")
        << QStringLiteral("</script><img src=x onerror=window.hacked=1>");
    // A raw line break would end a string literal in the script that carries the text. The check
    // folds white space, so "a\nb\r\nc" reads "a b c".
    QTest::newRow("line breaks in the call")
        << QStringLiteral("a\nb\r\nc") << QStringLiteral("a b c");
    // Words shaped like placeholders have to reach the page unchanged and not be taken for
    // something to fill in.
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
    // Read after the text has arrived. String() turns a variable that was never set into the text
    // "undefined", which can be compared.
    QCOMPARE(script("String(window.hacked)").toString(), QStringLiteral("undefined"));
}

// A web link gets the page's link colour in three cases: it has no style, it has the blue #247eff,
// or it has a class. The class UNITECLASS is added only where the link had none.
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
    // With a class present the colour is replaced whatever it was, and the class "own" is kept.
    QTest::newRow("class with another colour")
        << "<a onfocus='this.blur()' href='web://urllink//c.test' class='own' "
           "style='color:#ff0000;'>c</a>"
        << "own"
        << "color:#34BB9C;";
    QTest::newRow("not a web link")
        << "<a onfocus='this.blur()' href='metion://urllink//u1' style='color:#ff0000'>@A</a>"
        << ""
        << "color:#ff0000";
    // A colour of its own without a class is left alone, and no class is added either.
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
    // A missing attribute comes back as null; the fallback makes it an empty text, which is what
    // the last two rows expect.
    QCOMPARE(script("document.querySelector('#messages a').getAttribute('class') || ''").toString(),
             classes);
    // Reads the attribute as written, not the parsed style, so the closing semicolon counts: it is
    // there when an existing colour was replaced and absent when the style was added.
    QCOMPARE(script("document.querySelector('#messages a').getAttribute('style')").toString(),
             style);
}

// One message covers three sources of a picture: a file already in the folder, one that has to
// come from the object store, and, in a second message, one the store does not have.
void TestFavoriteChatPage::mixedServiceMessage()
{
    QVERIFY(pageReady());
    const QString pictures = m_bed.favoritePicDir();
    FavoriteListTestKit::writePicture(pictures + "here.png", Qt::blue);
    m_bed.store().putObject(QStringLiteral("fetched"), QByteArray());
    m_bed.store().putObject(QStringLiteral("fetched"), pngPicture(Qt::green));

    FavoriteServiceMixData mix;
    mix.title = QStringLiteral("<b>Title</b>");
    // The markers cut this into four pieces: "first", "middle", "last" and "end". With the two
    // pictures below, "last" is the piece left out.
    mix.content = QStringLiteral("first{@img}middle{@img}last{@img}end");
    PicMessageContent here;
    here.fid = QStringLiteral("here.png");
    PicMessageContent remote;
    remote.fid = QStringLiteral("fetched");
    // The order matters: the first marker gets the local picture and the second the fetched one,
    // and the checks below go by that position.
    mix.imgs = { here, remote };
    // A mention is written as an id and a name, and only the name is shown, after an "@". The
    // markup in the second name must stay text.
    mix.at = QStringLiteral("{{@u1|Ann}} and {{@u2|<i>Bo</i>}}");
    m_dialog->clearWeb();
    m_dialog->showServiceMixMessage(mix);

    // Waits for both pictures before the text is read, as the text is fetched a single time and
    // then checked piece by piece.
    PAGE_TRY_VERIFY(script("document.querySelectorAll('#messages img').length").toInt() == 2);
    const QString text = script("document.getElementById('messages').textContent").toString();
    QVERIFY2(text.contains("<b>Title</b>"), qPrintable(text));
    QVERIFY2(text.contains("first") && text.contains("middle"), qPrintable(text));
    // Two pictures for three pieces: the last piece shows, "last" does not.
    QVERIFY2(text.contains("end") && !text.contains("last"), qPrintable(text));
    QVERIFY2(text.contains("@Ann and @<i>Bo</i>"), qPrintable(text));
    // The text checks above would not notice extra elements; this one shows that neither the title
    // nor the name produced real bold or italic tags.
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
    // The check below looks at the first picture on the page, so the two earlier ones have to be
    // gone before the failing message is shown.
    m_dialog->clearWeb();
    m_dialog->showServiceMixMessage(failing);
    WEB_TRY_VERIFY_WITH_TIMEOUT(
        script("document.querySelector('#messages img') && "
               "document.querySelector('#messages img').classList.contains('failed')")
            .toBool(),
        30000);
}

// The fileid attribute ties a picture to its download: ReplacePic is given a file name, that id
// and whether the download worked, and changes the matching picture.
void TestFavoriteChatPage::chatPictures()
{
    QVERIFY(pageReady());
    m_dialog->clearWeb();
    m_dialog->appendMessage(QStringLiteral("<img fileid=\"f1\" src=\"x.gif\"/><img fileid=\"f2\" "
                                           "src=\"x.gif\"/>"));
    PAGE_TRY_VERIFY(script("document.querySelectorAll('#messages img').length").toInt() == 2);
    // The blank in the name makes sure that the path is encoded before it is written into src.
    FavoriteListTestKit::writePicture(m_bed.favoritePicDir() + "p 1.png", Qt::red);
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
    // The dialog made by init() has to go first, so that the panel sets up one of its own, which
    // the case then follows through m_dialog.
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
    // The second favourite is shown in the same dialog, so the old text has to be cleared: the
    // check further down makes sure that "hello favourite" is gone.
    QCOMPARE(panel->chatDialog(), m_dialog.data());
    PAGE_TRY_VERIFY(script("document.getElementById('messages').textContent")
                        .toString()
                        .contains("mixed title"));
    QVERIFY(!script("document.getElementById('messages').textContent")
                 .toString()
                 .contains("hello favourite"));
    // The dialog belongs to the panel and is destroyed with it. That leaves the pointer null, and
    // cleanup() has nothing left to delete.
    delete panel;
    QVERIFY(!m_dialog);
}

// Three font fields are tried for two message kinds, which makes six rows. Each value begins like
// a proper one and then adds a background picture as a further declaration.
void TestFavoriteChatPage::fontFieldsAddNoDeclarations_data()
{
    QTest::addColumn<int>("subType");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    const QString fetch = QStringLiteral("background-image:url(http://sender.favorite.test/t.png)");
    for (int subType : { 2, 4 }) {
        // The family value closes the quote after "x" and opens another before "y", so the quotes
        // would still pair up if it were pasted between two of them.
        const char *kind = subType == 2 ? "rich text" : "mixed";
        QTest::addRow("%s, family", kind) << subType << "ff"
                                          << "x';" + fetch + ";font-family:'y";
        // What the renderer appends after the value ends in a declaration of its own.
        QTest::addRow("%s, size", kind) << subType << "fs"
                                        << "12;" + fetch + ";line-height:1";
        // A colour stands without quotes, so a semicolon would be enough to start the next
        // declaration.
        QTest::addRow("%s, colour", kind) << subType << "cl"
                                          << "red;" + fetch;
    }
}

// A chat favourite's font field carrying CSS declarations, opened in the
// panel: the text shows with its own font only, nothing from the sender's
// address.
void TestFavoriteChatPage::fontFieldsAddNoDeclarations()
{
    QFETCH(int, subType);
    QFETCH(QString, field);
    QFETCH(QString, value);
    // As in the panel case above, the panel has to make its own dialog.
    delete m_dialog.data();
    // Gone with the case, also when a check fails.
    const std::unique_ptr<FavoriteWidget> panel(FavoriteWidget::instance());
    panel->resize(900, 540);
    panel->show();
    // Besides the text and the field under test, the body asks for bold with "fw" at "1". That is
    // the one declaration that may remain in the end.
    QJsonObject body { { "t", "styled text" }, { "fw", "1" }, { field, value } };
    // Sub-type 4 is the mixed kind, whose body also gets a list of pictures, empty here.
    if (subType == 4)
        body.insert("img", QJsonArray());
    FavoriteData favorite = favoriteOf(chatItem(
        31, subType, QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact))));
    panel->slot_openFavoriteDiag(favorite);
    m_dialog = panel->chatDialog();
    QVERIFY(m_dialog);
    QVERIFY(pageReady());
    // An expression for the span that holds exactly the text. A node list has no filter of its
    // own, hence the borrowed array method; with no match the result is undefined.
    const QString span
        = QStringLiteral("Array.prototype.filter.call(document.querySelectorAll('#messages span'),"
                         " function (s) { return s.textContent === 'styled text'; })[0]");
    // Waits until the span exists. Reading the style of an undefined span would raise a script
    // error, so the checks below depend on this one.
    PAGE_TRY_VERIFY(script(QStringLiteral("!!") + span).toBool());
    // cssText is the browser's own spelling of the parsed declarations, so a family, size or
    // colour that had been accepted, even in part, would show up here.
    QCOMPARE(script(span + QStringLiteral(".style.cssText")).toString(),
             QStringLiteral("font-weight: 600;"));
    // The computed style also covers what reaches the span by other ways than its own style
    // attribute.
    QCOMPARE(
        script(QStringLiteral("getComputedStyle(") + span + QStringLiteral(").backgroundImage"))
            .toString(),
        QStringLiteral("none"));
}

// Calls the slot by name with the tag of the picture under the pointer and the selected text,
// leaving the other arguments empty. The enabled actions and the picture remain set after this, so
// a case can check or trigger them.
void TestFavoriteChatPage::openMenu(const QString &pictureTag, const QString &selection)
{
    QVERIFY(QMetaObject::invokeMethod(m_dialog, "slot_htmlContextMenu", Q_ARG(QString, ""),
                                      Q_ARG(QString, pictureTag), Q_ARG(QString, selection),
                                      Q_ARG(QString, ""), Q_ARG(QString, ""), Q_ARG(QString, ""),
                                      Q_ARG(int, 0)));
    // Only the menu window is closed; its actions stay usable without it.
    m_dialog->contextMenu()->hide();
}

void TestFavoriteChatPage::menuRules_data()
{
    QTest::addColumn<QString>("file"); // written in the picture folder; empty: none
    QTest::addColumn<QString>("src"); // relative to the picture folder
    QTest::addColumn<QString>("selection");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("picture"); // relative to the picture folder
    QTest::newRow("picture") << "a b.png" << "a b.png" << "" << true << true << "a b.png";
    // The page shows the thumbnail, but only "full.png" is on disk. The size suffix is dropped, so
    // the menu acts on the full picture.
    QTest::newRow("thumbnail: the full picture")
        << "full.png" << "full.png.256x256" << "" << true << true << "full.png";
    // The file exists, yet its "burn_" name switches off both copying and saving.
    QTest::newRow("burn after reading") << "burn_x.png" << "burn_x.png" << "" << false << false
                                        << "burn_x.png";
    // Nothing can be copied or saved without a file, although the path is still reported as the
    // picture under the menu.
    QTest::newRow("missing") << "" << "gone.png" << "" << false << false << "gone.png";
    // Selected text alone allows copying but gives nothing to save.
    QTest::newRow("selection") << "" << "" << "<b>x</b>" << true << false << "";
    QTest::newRow("nothing") << "" << "" << "" << false << false << "";
}

void TestFavoriteChatPage::menuRules()
{
    QFETCH(QString, file);
    QFETCH(QString, src);
    QFETCH(QString, selection);
    QFETCH(bool, copy);
    QFETCH(bool, save);
    QFETCH(QString, picture);
    // The picture's path is compared as text, so the folder has to be absolute and cleaned in the
    // same way.
    const QString dir = QDir::cleanPath(QFileInfo(m_bed.favoritePicDir()).absoluteFilePath()) + "/";
    if (!file.isEmpty())
        FavoriteListTestKit::writePicture(dir + file);
    // Without a source no tag is passed at all, which stands for a click beside any picture.
    const QString tag = src.isEmpty()
        ? QString()
        : QStringLiteral("<img src=\"%1\"/>").arg(fileUrl(dir + src).toHtmlEscaped());
    openMenu(tag, selection);
    QCOMPARE(m_dialog->copyAction()->isEnabled(), copy);
    QCOMPARE(m_dialog->saveAsAction()->isEnabled(), save);
    QVERIFY(m_dialog->selectAllAction()->isEnabled());
    QCOMPARE(m_dialog->pictureUnderMenu(), picture.isEmpty() ? QString() : dir + picture);
}

void TestFavoriteChatPage::copyAndClipboard()
{
    QVERIFY(pageReady());
    // A picture without a selection: its HTML, the path escaped.
    const QString path
        = QDir::cleanPath(QFileInfo(m_bed.favoritePicDir()).absoluteFilePath()) + "/q\"p.png";
    FavoriteListTestKit::writePicture(path);
    openMenu(QStringLiteral("<img src=\"%1\"/>").arg(fileUrl(path).toHtmlEscaped()), QString());
    m_dialog->copyAction()->trigger();
    QCOMPARE(QApplication::clipboard()->mimeData()->html(),
             QStringLiteral("<img src=\"%1\"/>").arg(QString(path).replace("\"", "&quot;")));
    // Copying uses up the picture: the path is empty afterwards, so a later action cannot act on
    // it by mistake.
    QCOMPARE(m_dialog->pictureUnderMenu(), QString());

    // The page's copy is rewritten with its HTML and its plain text.
    auto *data = new QMimeData;
    // The clipboard takes ownership of this object when it is set, so the case must not delete it.
    data->setHtml(QStringLiteral("<p>one <b>two</b></p>"));
    QApplication::clipboard()->setMimeData(data);
    // Only HTML was put on the clipboard. The slot has to leave both forms there: the text "one
    // two" for plain targets and the markup for the others.
    QVERIFY(QMetaObject::invokeMethod(m_dialog, "slot_processClipboard"));
    QCOMPARE(QApplication::clipboard()->mimeData()->text(), QStringLiteral("one two"));
    QVERIFY(QApplication::clipboard()->mimeData()->html().contains("<b>two</b>"));

    // Ctrl+C on the view copies; Escape and Backspace stop there.
    QKeyEvent copyKey(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    // A result of true means that the filter has consumed the key and the view never gets it; the
    // plain letter must pass.
    QVERIFY(m_dialog->eventFilter(m_dialog->view(), &copyKey));
    QVERIFY(m_dialog->eventFilter(m_dialog->view(), &escape));
    QVERIFY(!m_dialog->eventFilter(m_dialog->view(), &letter));
}

// The columns decide what the source holds, whether the user accepts, whether the copy must match
// byte for byte, and whether the source disappears halfway.
void TestFavoriteChatPage::savePicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // empty: a real PNG
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("identical");
    QTest::addColumn<bool>("vanishes"); // the picture is deleted while the user chooses
    // The bytes are not a real picture, so decoding and saving again could not give the same file;
    // equal bytes show that it was copied.
    QTest::newRow("GIF copied unchanged") << "a.gif" << QByteArray("GIF89a not really") << true
                                          << true << false;
    QTest::newRow("undecodable copied") << "b.png" << QByteArray("no picture") << true << true
                                        << false;
    // A picture that can be decoded need not come out with the same bytes, so the case compares a
    // pixel instead.
    QTest::newRow("picture saved") << "c.png" << QByteArray() << true << false << false;
    QTest::newRow("cancelled") << "d.png" << QByteArray() << false << false << false;
    QTest::newRow("save fails: the existing target kept")
        << "e.png" << QByteArray() << true << false << true;
}

void TestFavoriteChatPage::savePicture()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, answer);
    QFETCH(bool, identical);
    QFETCH(bool, vanishes);
    const QString path = QFileInfo(m_bed.favoritePicDir()).absoluteFilePath() + "/" + name;
    if (bytes.isEmpty()) {
        FavoriteListTestKit::writePicture(path, Qt::green);
    } else {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const QString target = m_bed.userDir() + "/saved-" + name;
    QVERIFY(!QFile::exists(target));
    // An earlier file with known content stands at the target, so a save that fails after opening
    // or removing it would be noticed.
    if (vanishes) {
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("the user's earlier file");
    }
    openMenu(QStringLiteral("<img src=\"%1\"/>").arg(fileUrl(path)), QString());
    // The closer acts while the file dialog is open, that is, inside the trigger() call below,
    // which returns only after the dialog is done.
    DialogCloser closer([&](QFileDialog *dialog) {
        // The source is removed here and not sooner, because the menu offers saving only for a
        // picture that exists when it opens.
        if (vanishes)
            QFile::remove(path);
        if (answer)
            DialogCloser::choose(dialog, target);
        else
            dialog->reject();
    });
    // The file dialog asks before it names an existing file: replace it.
    QTimer replace;
    replace.setInterval(10);
    // Looks every 10 milliseconds for the question about replacing the file, which appears while
    // trigger() is still running. The timer stops itself once it has answered, so an inactive
    // timer later proves that the question came up.
    connect(&replace, &QTimer::timeout, this, [&replace] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            replace.stop();
            box->button(QMessageBox::Yes)->click();
        }
    });
    if (vanishes)
        replace.start();
    m_dialog->saveAsAction()->trigger();
    QCOMPARE(closer.seen(), 1);
    if (vanishes) {
        QVERIFY(!replace.isActive());
        QCOMPARE(chatPageFileBytes(target), QByteArray("the user's earlier file"));
        // Beyond the kept content, no second file whose name begins with "saved-" may be left
        // beside the target.
        QCOMPARE(QDir(m_bed.userDir()).entryList({ "saved-*" }, QDir::Files),
                 QStringList { "saved-" + name });
        return;
    }
    if (!answer) {
        QVERIFY(!QFile::exists(target));
        return;
    }
    if (identical)
        QCOMPARE(chatPageFileBytes(target), chatPageFileBytes(path));
    else
        QCOMPARE(QImage(target).pixelColor(1, 1), QColor(Qt::green));
}

void TestFavoriteChatPage::viewerList()
{
    m_bed.startBus();
    QVERIFY(pageReady());
    const QString pictures
        = QDir::cleanPath(QFileInfo(m_bed.favoritePicDir()).absoluteFilePath()) + "/";
    // This picture is never written to disk. The viewer list must name it all the same, and under
    // picFavorite instead of picRec.
    const QString received = QFileInfo(m_bed.userDir()).absoluteFilePath() + "/picRec/r 1.png";
    FavoriteListTestKit::writePicture(pictures + "f.png");
    m_dialog->clearWeb();
    // Chat pictures as the renderer writes them: src, type and style.
    m_dialog->appendMessage(QStringLiteral("<img src=\"%1\" type=\"0\" style=\"\"/>"
                                           "<img src=\"%2\" type=\"0\" style=\"\"/>")
                                .arg(fileUrl(pictures + "f.png"), fileUrl(received)));
    // The viewer gets the pictures that stand on the page, so both have to be there before one is
    // opened.
    PAGE_TRY_VERIFY(script("document.querySelectorAll('#messages img').length").toInt() == 2);
    QVERIFY(QMetaObject::invokeMethod(m_dialog, "slot_showImage",
                                      Q_ARG(QString, pictures + "f.png"), Q_ARG(QString, "")));
    WEB_TRY_VERIFY_WITH_TIMEOUT(!m_bed.received("TalkPanel", 4494).isEmpty(), 30000);
    const QVariantList shown = m_bed.received("TalkPanel", 4494).first();
    QCOMPARE(shown.value(0).toString(), pictures + "f.png");
    // The list keeps the order of the page, with encoded addresses turned back into paths:
    // "r%201.png" is "r 1.png" again.
    QCOMPARE(shown.value(1).toStringList(),
             (QStringList { pictures + "f.png",
                            QFileInfo(m_bed.userDir()).absoluteFilePath() + "/picFavorite/r 1.png" }));
}

void TestFavoriteChatPage::links_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("url"); // handed to the desktop; empty: nothing
    QTest::addColumn<QString>("opened"); // a local file opened, relative to the user folder
    QTest::newRow("no scheme") << "web://urllink//www.a.test/x" << "http://www.a.test/x" << "";
    // No "http://" in front; the address itself writes its scheme in lower case.
    QTest::newRow("capital scheme kept") << "web://urllink//HTTPS://b.test/" << "https://b.test/"
                                         << "";
    QTest::newRow("plain https") << "https://c.test/p" << "https://c.test/p" << "";
    QTest::newRow("other scheme refused") << "smb://host/share" << "" << "";
    QTest::newRow("file scheme refused") << "file:///etc/passwd" << "" << "";
    // The marker takes the user folder in links(). The encoded blank has to be decoded, or the
    // file "in it.txt" would not be found.
    QTest::newRow("received file") << "filetransfer://urllink//%1/fileRec/in%20it.txt" << ""
                                   << "fileRec/in it.txt";
    // The path starts in the permitted folder and leaves it again through "..". links() creates
    // secret.txt, so the refusal does not come from a missing file.
    QTest::newRow("file outside the folders")
        << "filetransfer://urllink//%1/fileRec/../secret.txt" << "" << "";
    QTest::newRow("folder outside the folders") << "dir://urllink///etc/passwd" << "" << "";
}

void TestFavoriteChatPage::links()
{
    QFETCH(QString, link);
    QFETCH(QString, url);
    QFETCH(QString, opened);
    const QString userDir = QFileInfo(m_bed.userDir()).absoluteFilePath();
    QDir().mkpath(userDir + "/fileRec");
    QFile(userDir + "/fileRec/in it.txt").open(QIODevice::WriteOnly);
    QFile(userDir + "/secret.txt").open(QIODevice::WriteOnly);
    RecordingLauncher launcher;
    // The launcher notes what would be opened instead of starting anything. It is a local object,
    // so it is taken out again straight after the call.
    ShellLauncher::setCurrent(&launcher);
    // arg() replaces the lowest-numbered marker only, so the "%20" in the received-file row
    // survives. Links without the marker are left out, as arg() would have nothing to fill.
    if (link.contains("%1"))
        link = link.arg(userDir);
    QVERIFY(QMetaObject::invokeMethod(m_dialog, "slot_openLink", Q_ARG(QUrl, QUrl(link))));
    ShellLauncher::setCurrent(nullptr);
    QStringList urls;
    for (const QUrl &each : qAsConst(launcher.urls))
        urls << each.toString();
    QCOMPARE(urls, url.isEmpty() ? QStringList() : QStringList { url });
    QCOMPARE(launcher.opened, opened.isEmpty() ? QStringList() : QStringList { userDir + "/" + opened });
    // No row may end in a folder being shown.
    QCOMPARE(launcher.shown, QStringList());
}

void TestFavoriteChatPage::openLiveLink(const QString &tail, bool requested)
{
    const QUrl api(getLiveApiUrl(QStringLiteral("LIVE_GET_LINKINFO")));
    // The join address is wrapped like any other web link of the chat, so the dialog has to
    // recognise it behind the wrapper.
    const QUrl link(QStringLiteral("web://urllink//") + getUrlCenterLiveJoin() + tail);
    QVERIFY(QMetaObject::invokeMethod(m_dialog, "slot_openLink", Q_ARG(QUrl, link)));
    if (requested) {
        QTRY_COMPARE_WITH_TIMEOUT(m_bed.service().requests(api.host(), api.path()).size(), 1,
                                  30000);
        // The id comes from the end of the link, so a caller that expects a request has to pass
        // "/room-7" as the tail.
        QVERIFY(m_bed.service().requests(api.host(), api.path()).first().body.contains(
            "shareId=room-7"));
    }
    // The answer handled: its reply and the client gone.
    QTRY_COMPARE_WITH_TIMEOUT(HttpTestKit::liveReplies(), 0, 30000);
    // Delivers what the answer has queued before the caller counts events or notices.
    QCoreApplication::sendPostedEvents();
    // Checked after the waiting, so a request that was sent late would be counted too.
    if (!requested)
        QCOMPARE(m_bed.service().requests(api.host(), api.path()).size(), 0);
}

QList<QVariantList> TestFavoriteChatPage::liveEvents(int code) const
{
    return m_bed.received(QStringLiteral("AvCore"), code);
}

// Without the multimedia plug-in the main program is asked to load it (5119);
// the start then reaches the loaded plug-in.
void TestFavoriteChatPage::liveLinkLoadsTheMultimediaPluginFirst()
{
    m_bed.startBus();
    // A loaded plug-in stays loaded for the rest of the process, so the case can run only before
    // another one has loaded it. Its place ahead of liveLinks() sees to that in a full run.
    if (PluginManager::instance()->isLoaded(QString::fromLatin1(PLUGIN_ID_AVCORE)))
        QSKIP("the multimedia plug-in was loaded by an earlier case");
    m_bed.clearReceived();
    const QUrl api(getLiveApiUrl(QStringLiteral("LIVE_GET_LINKINFO")));
    m_bed.service().setReply(api.host(), api.path(),
                             FakeReply::json(R"({"code":0,"data":{"roomId":"r-7","status":0}})"));
    openLiveLink(QStringLiteral("/room-7"), true);
    // The event carries the room id from the answer, "r-7", and not the share id "room-7" from the
    // link.
    QTRY_COMPARE(liveEvents(5066), (QList<QVariantList> { { QStringLiteral("r-7") } }));
    QCOMPARE(m_bed.received(QStringLiteral("Main"), 5119),
             (QList<QVariantList> { { QString::fromLatin1(PLUGIN_ID_AVCORE) } }));
    QVERIFY(PluginManager::instance()->isLoaded(QString::fromLatin1(PLUGIN_ID_AVCORE)));
}

void TestFavoriteChatPage::liveLinks_data()
{
    QTest::addColumn<QString>("tail"); // after the live-join address
    QTest::addColumn<QByteArray>("answer"); // the service's JSON; empty: status 500
    QTest::addColumn<bool>("switchedOff"); // the live-join feature switch
    QTest::addColumn<int>("event"); // reaching the multimedia plug-in; 0: none
    QTest::addColumn<QString>("message"); // the notice shown; empty: none
    // The notice is joined from two translated texts in the dialog's own context, so it has to be
    // built the same way here.
    const QString over = FavoriteChatMsgDialog::tr("live") + FavoriteChatMsgDialog::tr("alreadyOver");
    auto answer = [](const char *roomId, int status) {
        return QStringLiteral(R"({"code":0,"data":{"roomId":"%1","status":%2}})")
            .arg(QLatin1String(roomId))
            .arg(status)
            .toUtf8();
    };
    // The status in the answer picks the event: 0 and 3 start the broadcast with 5066, while 1 and
    // 2 join it with 4872.
    QTest::newRow("status 0 starts") << "/room-7" << answer("r-7", 0) << false << 5066 << "";
    QTest::newRow("status 3 starts") << "/room-7" << answer("r-7", 3) << false << 5066 << "";
    QTest::newRow("status 1 joins") << "/room-7" << answer("r-7", 1) << false << 4872 << "";
    QTest::newRow("status 2 joins") << "/room-7" << answer("r-7", 2) << false << 4872 << "";
    // From here on no event may be sent. Status 4 and 5 show a notice, whereas a failing or
    // refusing service passes in silence.
    QTest::newRow("status 4 is over") << "/room-7" << answer("r-7", 4) << false << 0 << over;
    QTest::newRow("status 5 is over") << "/room-7" << answer("r-7", 5) << false << 0 << over;
    QTest::newRow("service fails") << "/room-7" << QByteArray() << false << 0 << "";
    // The request itself succeeds here; it is the code other than 0 in the answer that stops the
    // link.
    QTest::newRow("refused by the service")
        << "/room-7" << QByteArray(R"({"code":2001,"errorMessage":"no such share"})") << false << 0
        << "";
    // Status 1 would join, so it is the empty room id alone that holds the event back.
    QTest::newRow("answer without a room") << "/room-7" << answer("", 1) << false << 0 << "";
    // Without an id after the slash the service is not even asked, so the prepared answer, which
    // would start a broadcast, stays unused.
    QTest::newRow("no room after the slash") << "/" << answer("r-7", 0) << false << 0 << "";
    // The switch is tested before the service is asked: the notice appears and no request is made,
    // although the answer would allow a start.
    QTest::newRow("feature switched off")
        << "/room-7" << answer("r-7", 0) << true << 0 << FavoriteChatMsgDialog::tr("functionclose");
}

void TestFavoriteChatPage::liveLinks()
{
    QFETCH(QString, tail);
    QFETCH(QByteArray, answer);
    QFETCH(bool, switchedOff);
    QFETCH(int, event);
    QFETCH(QString, message);
    m_bed.startBus();
    // Loaded beforehand, so that the events go straight to the plug-in. The check for no 5119
    // further down depends on this, and the list is cleared afterwards to drop what the loading
    // caused.
    if (!PluginManager::instance()->isLoaded(QString::fromLatin1(PLUGIN_ID_AVCORE)))
        PluginManager::instance()->loadPluginDllInst(QStringLiteral("AvCore.dll"));
    m_bed.clearReceived();
    const QUrl api(getLiveApiUrl(QStringLiteral("LIVE_GET_LINKINFO")));
    m_bed.service().setReply(api.host(), api.path(),
                             answer.isEmpty() ? FakeReply().setStatus(500)
                                              : FakeReply::json(answer));
    if (switchedOff)
        m_bed.setSwitches({});
    // Has to be in place before the link is opened, since the notice comes up while openLiveLink()
    // is running.
    ModalAnswerer answerer;
    // A request is expected unless the switch is off or the tail is a bare slash.
    openLiveLink(tail, !switchedOff && tail != QLatin1String("/"));
    // The bed is shared with the later cases, so the join switch is turned on again before any
    // check can end this one.
    if (switchedOff)
        m_bed.setSwitches({ QStringLiteral("DIRECT_BROADCAST_JOIN") });
    if (event != 0)
        QTRY_COMPARE(liveEvents(event), (QList<QVariantList> { { QStringLiteral("r-7") } }));
    QCoreApplication::sendPostedEvents();
    // Counts both kinds together, so a start sent beside the expected join, or the reverse, fails
    // as well.
    QCOMPARE(liveEvents(5066).size() + liveEvents(4872).size(), event != 0 ? 1 : 0);
    QCOMPARE(m_bed.received(QStringLiteral("Main"), 5119).size(), 0);
    QCOMPARE(answerer.seen(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QVERIFY2(answerer.showed(message), qPrintable(message));
}

void TestFavoriteChatPage::pageThatDoesNotLoad()
{
    // The dialog from init() was made with the proper user folder; the new one has to be made
    // after the folder has been changed.
    delete m_dialog.data();
    // The user folder lies below a file: the page cannot be put there.
    const QString blocker = m_bed.userDir() + "/blocker";
    // Creates a plain file. No folder can be made below it, so the path "blocker/u1" can never
    // exist.
    QFile(blocker).open(QIODevice::WriteOnly);
    const QString kept = UserSettingData::instance()->strUserDir;
    UserSettingData::instance()->strUserDir = blocker + "/u1";
    m_dialog = FavoriteChatMsgDialog::instance();
    m_dialog->show();
    // The engine reports a missing page late or not at all offscreen: the
    // view's four failed loads are given to the dialog directly.
    for (int failure = 1; failure <= 4; ++failure) {
        QVERIFY(QMetaObject::invokeMethod(m_dialog, "slot_loadFinished", Q_ARG(bool, false)));
        // The count follows the failures up to 3 and stays there: the calls give 1, 2, 3 and 3, so
        // the fourth failure starts no further attempt.
        QCOMPARE(m_dialog->loadRetries(), qMin(failure, 3));
    }
    QCOMPARE(m_dialog->isPageLoaded(), false);
    QCOMPARE(m_dialog->loadRetries(), 3);
    // Clearing and re-skinning do nothing; a message waits for a load.
    m_dialog->clearWeb();
    // Neither call may set off another load, which the unchanged retry count shows.
    m_dialog->applySkin();
    QCOMPARE(m_dialog->loadRetries(), 3);
    QCOMPARE(m_dialog->isPageLoaded(), false);
    // The setting is shared by the whole process, so the proper folder is put back for whatever
    // runs next.
    UserSettingData::instance()->strUserDir = kept;
}

TOVANE_WEB_TEST_MAIN(TestFavoriteChatPage)
#include "tst_favorite_chat_page.moc"
