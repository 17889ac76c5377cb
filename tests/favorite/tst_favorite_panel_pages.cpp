// The favourites panel opening favourites in its detail pages: every chat
// message kind in the chat-message page (text kinds as messages, file kinds as
// cards, the other kinds clearing the page and showing nothing), a fetched
// picture put in place only while its favourite is the one shown, the three
// detail dialogs embedded once each and deleted with the panel, and Escape in
// them closing nothing.
#include "chat/favoritechatmsgdialog.h"
#include "fakeobjectstore.h"
#include "fakeservice.h"
#include "favoritelisttestkit.h"
#include "feed/favoritedynamicdialog.h"
#include "link/favoriteurldialog.h"
#include "panel/favoritewidget.h"
#include "panel/favoritewindowhost.h"
#include "qcefview/cefviewbrowserapp/qcefviewbrowserhandler.h"
#include "qcefview/cefviewbrowserapp/qcefviewpage.h"
#include "webpagewait.h"
#include "webtestmain.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QPointer>
#include <QUrl>

using namespace FavoriteListTestKit;

// Pages load slowly while many sanitizer tests share the machine.
namespace {

class QuietHost : public FavoriteWindowHost
{
public:
    bool isMaxWindow() const override { return false; }
    void maxMainWindow() override { }
    void minimizeMainWindow() override { }
    void closeMainWindow() override { }
    void openBrowserWindow(const QString &) override { }
};

QString compactJson(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A picture message's body: the picture's file name and its object id.
QString pictureMessage(const QString &name, const QString &fileId)
{
    return compactJson({ { "id", name }, { "fid", fileId }, { "sz", 1 }, { "tp", 0 } });
}

} // namespace

class TestFavoritePanelPages : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void chatKinds_data();
    void chatKinds();
    void pictureReachesOnlyTheFavoriteShown();
    void dialogsEmbeddedOnceAndDeletedWithThePanel();
    void escapeInTheDetailPages_data();
    void escapeInTheDetailPages();

private:
    void open(const QJsonObject &item);
    QVariant script(const QString &text);
    QString messagesText() { return script("document.getElementById('messages').textContent").toString(); }
    bool pictureShown(const QString &name);
    bool chatPageReady();

    Bed m_bed;
    QuietHost m_host;
    FavoriteWidget *m_panel = nullptr;
};

void TestFavoritePanelPages::init()
{
    QString error;
    QVERIFY2(m_bed.start(&error), qPrintable(error));
    m_bed.startBus();
    FavoriteWindowHost::setCurrent(&m_host);
    m_panel = FavoriteWidget::instance();
    m_panel->resize(917, 544);
    m_panel->show();
}

void TestFavoritePanelPages::cleanup()
{
    // The pages go before the application's web profile does.
    delete m_panel;
    m_panel = nullptr;
    FavoriteWindowHost::setCurrent(nullptr);
}

void TestFavoritePanelPages::open(const QJsonObject &item)
{
    FavoriteData favorite = favoriteOf(item);
    m_panel->slot_openFavoriteDiag(favorite);
}

QVariant TestFavoritePanelPages::script(const QString &text)
{
    QVariant value;
    FavoriteChatMsgDialog *dialog = m_panel->chatDialog();
    auto *handler = dialog ? dialog->view()->findChild<QCefViewBrowserHandler *>() : nullptr;
    if (handler && handler->MainBrowser())
        WebPageWait::runScript(handler->MainBrowser(), text, &value);
    return value;
}

// The page's picture shows the file named, decoded: a tag still pointing at a
// missing file ends with the same name until its load fails.
bool TestFavoritePanelPages::pictureShown(const QString &name)
{
    return script(QStringLiteral("(function(){var img=document.querySelector('#messages img[fileid]');"
                                 "return !!img && img.src.endsWith('/%1') && img.complete"
                                 " && img.naturalWidth > 0 && !img.classList.contains('failed');})()")
                      .arg(name))
        .toBool();
}

bool TestFavoritePanelPages::chatPageReady()
{
    return WebPageWait::until(
        [this] { return m_panel->chatDialog() && m_panel->chatDialog()->isPageLoaded(); }, 60000);
}

void TestFavoritePanelPages::chatKinds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("shown"); // text the page shows; empty: nothing at all
    QTest::addColumn<bool>("card");
    const QString file = R"({"id":"f1","fid":"x","n":"report.pdf","sz":1234})";
    QTest::newRow("1 text") << 1 << "plain words" << "plain words" << false;
    QTest::newRow("2 rich text") << 2 << R"({"t":"rich words"})" << "rich words" << false;
    QTest::newRow("3 picture") << 3 << pictureMessage("here.png", "fid-here") << "" << false;
    QTest::newRow("4 mixed") << 4 << R"({"t":"mixed words","img":[]})" << "mixed words" << false;
    QTest::newRow("21 shared file") << 21 << file << "report.pdf" << true;
    QTest::newRow("22 offline file") << 22 << R"({"id":"f1","n":"report.pdf","sz":1234,"src":1})"
                                     << "report.pdf" << true;
    QTest::newRow("23 cloud file") << 23 << file << "report.pdf" << true;
    QTest::newRow("25 file received") << 25 << R"({"fid":"f9","n":"a.pdf","sz":1234})"
                                      << "a.pdf" << true;
    QTest::newRow("5 service notice: nothing") << 5 << R"({"t":"notice words"})" << "" << false;
    QTest::newRow("24 other kind: nothing") << 24 << "other words" << "" << false;
}

// Each favourite replaces the one shown before: the page is cleared first.
void TestFavoritePanelPages::chatKinds()
{
    QFETCH(int, type);
    QFETCH(QString, body);
    QFETCH(QString, shown);
    QFETCH(bool, card);
    FavoriteListTestKit::writePicture(m_bed.favoritePicDir() + "here.png");
    open(chatItem(40, 1, QStringLiteral("the earlier favourite")));
    QCOMPARE(m_panel->detailPage(), 3);
    QVERIFY(chatPageReady());
    PAGE_TRY_VERIFY(messagesText().contains("the earlier favourite"));

    open(chatItem(41, type, body));
    QCOMPARE(m_panel->detailPage(), 3);
    QCOMPARE(m_panel->currentFavoriteCode(), QStringLiteral("41"));
    PAGE_TRY_VERIFY(!messagesText().contains("the earlier favourite"));
    if (type == 3) {
        PAGE_TRY_VERIFY(pictureShown(QStringLiteral("here.png")));
    } else if (shown.isEmpty()) {
        // Cleared, and nothing appended after the clear.
        QCOMPARE(script("document.getElementById('messages').children.length").toInt(), 0);
    } else {
        PAGE_TRY_VERIFY(messagesText().contains(shown));
    }
    QCOMPARE(script("document.querySelectorAll('.favorite-file').length").toInt(), card ? 1 : 0);
    // The file kinds ask for no picture; nothing is left to fetch.
    QVERIFY(m_panel->pictureTasks().isEmpty());
}

// A picture fetched for a favourite that is no longer shown does not touch the
// page; one fetched for the favourite shown is put in place.
void TestFavoritePanelPages::pictureReachesOnlyTheFavoriteShown()
{
    m_bed.store().putObject(QStringLiteral("fid-a"), pngPicture(Qt::red));
    m_bed.store().setPacing(QStringLiteral("fid-a"), FakeReply().setGated());
    FavoriteListTestKit::writePicture(m_bed.favoritePicDir() + "kept.png", Qt::green);

    // The page is loaded first: the held download below waits only for the
    // page's next calls, not for the browser to start.
    open(chatItem(30, 1, QStringLiteral("words")));
    QVERIFY(chatPageReady());

    // The first favourite's picture is missing: its download is held.
    open(chatItem(31, 3, pictureMessage(QStringLiteral("fetched.png"), QStringLiteral("fid-a"))));
    QVERIFY(m_panel->pictureTasks().contains(QStringLiteral("31fid-a")));
    QTRY_COMPARE_WITH_TIMEOUT(m_bed.service().gateHeld(), 1, 30000);

    // The second shows the same object from a picture already on disk.
    open(chatItem(32, 3, pictureMessage(QStringLiteral("kept.png"), QStringLiteral("fid-a"))));
    PAGE_TRY_VERIFY(pictureShown(QStringLiteral("kept.png")));

    // The first download ends: its picture is stored but the page keeps
    // the second favourite's.
    QCOMPARE(m_bed.service().releaseGate(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!m_panel->pictureTasks().contains(QStringLiteral("31fid-a")), 30000);
    QTRY_VERIFY(QFileInfo::exists(m_bed.favoritePicDir() + "fetched.png"));
    QVERIFY(pictureShown(QStringLiteral("kept.png")));
    QCOMPARE(script("document.querySelectorAll('#messages img.failed').length").toInt(), 0);

    // A download for the favourite shown reaches it: the tag first points at
    // the missing file, the fetched picture replaces it.
    m_bed.store().putObject(QStringLiteral("fid-b"), pngPicture(Qt::blue));
    open(chatItem(33, 3, pictureMessage(QStringLiteral("late.png"), QStringLiteral("fid-b"))));
    QTRY_VERIFY_WITH_TIMEOUT(m_panel->pictureTasks().isEmpty(), 30000);
    PAGE_TRY_VERIFY(pictureShown(QStringLiteral("late.png")));
}

void TestFavoritePanelPages::dialogsEmbeddedOnceAndDeletedWithThePanel()
{
    const QString link = QStringLiteral("http://pages.favorite.test/none.html");
    open(chatItem(51, 1, QStringLiteral("words")));
    open(postItem(52, QStringLiteral("a post"), {}));
    open(webItem(53, "t", "", link));
    QPointer<FavoriteChatMsgDialog> chat = m_panel->chatDialog();
    QPointer<FavoriteDynamicDialog> post = m_panel->dynamicDialog();
    QPointer<FavoriteUrlDialog> url = m_panel->urlDialog();
    QVERIFY(chat && post && url);
    QCOMPARE(chat->parentWidget()->objectName(), QStringLiteral("PicMsgPage"));
    QCOMPARE(post->parentWidget()->objectName(), QStringLiteral("dynamicPage"));
    QCOMPARE(url->parentWidget()->objectName(), QStringLiteral("servicePage"));

    // Opened again, each kind finds its dialog where it was.
    open(chatItem(54, 1, QStringLiteral("more words")));
    QCOMPARE(m_panel->detailPage(), 3);
    open(postItem(55, QStringLiteral("another post"), {}));
    QCOMPARE(m_panel->detailPage(), 2);
    open(serviceItem(56, "t", "", link));
    QCOMPARE(m_panel->detailPage(), 1);
    QCOMPARE(m_panel->chatDialog(), chat.data());
    QCOMPARE(m_panel->dynamicDialog(), post.data());
    QCOMPARE(m_panel->urlDialog(), url.data());
    QCOMPARE(m_panel->findChildren<FavoriteChatMsgDialog *>().size(), 1);
    QCOMPARE(m_panel->findChildren<FavoriteDynamicDialog *>().size(), 1);
    QCOMPARE(m_panel->findChildren<FavoriteUrlDialog *>().size(), 1);

    delete m_panel;
    m_panel = nullptr;
    QVERIFY(!chat);
    QVERIFY(!post);
    QVERIFY(!url);
    // The next panel embeds new ones.
    m_panel = FavoriteWidget::instance();
    open(chatItem(57, 1, QStringLiteral("words")));
    QVERIFY(m_panel->chatDialog());
}

void TestFavoritePanelPages::escapeInTheDetailPages_data()
{
    QTest::addColumn<int>("page");
    QTest::newRow("chat message") << 3;
    QTest::newRow("post") << 2;
    QTest::newRow("link") << 1;
}

// Escape typed in an embedded detail page (a key the page leaves reaches the
// dialog) closes nothing: the page stays, and the next favourite of its kind
// is shown in it.
void TestFavoritePanelPages::escapeInTheDetailPages()
{
    QFETCH(int, page);
    const QString link = QStringLiteral("http://pages.favorite.test/none.html");
    const auto openKind = [&](qint64 code) {
        if (page == 3)
            open(chatItem(code, 1, QStringLiteral("words %1").arg(code)));
        else if (page == 2)
            open(postItem(code, QStringLiteral("post %1").arg(code), {}));
        else
            open(webItem(code, "t", "", link));
    };
    const auto dialog = [&]() -> QWidget * {
        if (page == 3)
            return m_panel->chatDialog();
        if (page == 2)
            return m_panel->dynamicDialog();
        return m_panel->urlDialog();
    };
    openKind(61);
    QCOMPARE(m_panel->detailPage(), page);
    QPointer<QWidget> shown = dialog();
    QVERIFY(shown);
    // The layout shows what it took in one event-loop turn later.
    QTRY_VERIFY(!shown->isHidden());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(shown, &escape);
    QKeyEvent released(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(shown, &released);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(shown);
    QVERIFY(!shown->isHidden());
    openKind(62);
    QCOMPARE(m_panel->detailPage(), page);
    QCOMPARE(dialog(), shown.data());
    if (page == 3)
        PAGE_TRY_VERIFY(messagesText().contains(QStringLiteral("words 62")));
}

TOVANE_WEB_TEST_MAIN(TestFavoritePanelPages)
#include "tst_favorite_panel_pages.moc"
