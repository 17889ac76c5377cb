// The favourites panel with a recording window host: refresh in list and
// search mode, search and clearing without a reload, the page switches, the
// buttons per kind, chat picture tasks and their results reaching the list,
// the max/restore glyph on size notifications, a double click right of the
// list, and skin and language changes.
#include "ciconbuttonex.h"
#include "csearchlineeditex.h"
#include "downloads/favoritetransfers.h"
#include "fakeobjectstore.h"
#include "favoritelisttestkit.h"
#include "httptestkit.h"
#include "list/favoritelistview.h"
#include "list/favoriterowroles.h"
#include "noticewidget.h"
#include "panel/favoritewidget.h"
#include "panel/favoritewindowhost.h"
#include "records/account/sysuidata.h"
#include "testmain.h"
#include "webtestmain.h"

#include <QJsonDocument>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QStandardItemModel>

using namespace FavoriteListTestKit;

// The window host the panel reports to.
class PanelRecordingHost : public FavoriteWindowHost
{
public:
    // The answer is a plain flag that the recording calls leave alone. maxMainWindow() only
    // counts, so asking the host to maximise does not change what isMaxWindow() reports next.
    bool isMaxWindow() const override { return maximised; }
    void maxMainWindow() override { ++maxCalls; }
    void minimizeMainWindow() override { ++minCalls; }
    void closeMainWindow() override { ++closeCalls; }
    void openBrowserWindow(const QString &url) override { browserWindows << url; }
    bool maximised = false;
    QStringList browserWindows;
    int maxCalls = 0;
    int minCalls = 0;
    int closeCalls = 0;
};

namespace {

// Builds the body of a chat picture message. The id becomes the file name under the picture folder
// and fid is the key the object store serves, so two messages with the same pair end in the same
// file.
QString pictureBody(const QString &id, const QString &fid)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject { { "id", id }, { "fid", fid }, { "sz", 1 }, { "tp", 0 } })
            .toJson(QJsonDocument::Compact));
}

} // namespace

// Each test gets a new bed and a new panel from init(), with the host's records reset. The tests
// drive the panel through its slots and named child widgets and then read its pages, its list
// models and the requests the bed recorded.
class TestFavoritePanel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void refreshInListMode();
    void searchAndClear();
    void refreshInSearchMode();
    void pageSwitches_data();
    void pageSwitches();
    void unavailableNoticeHides();
    void buttonsPerKind_data();
    void buttonsPerKind();
    void chatPictureTasks();
    void maxGlyphFlips();
    void doubleClickRightOfTheList();
    void titleButtons();
    void skinAndLanguage();

private:
    // Finds a widget by object name and type. findChild() gives null when either does not match,
    // and callers use the result directly, so names and types here must follow the panel's form.
    template<typename T> T *child(const char *name) const
    {
        return m_panel->findChild<T *>(QLatin1String(name));
    }
    // Pages are compared by object name rather than index, so a failure says which page was on
    // show.
    QString leftPage() const
    {
        return child<QStackedWidget>("stackedWidget")->currentWidget()->objectName();
    }
    QString rightPage() const
    {
        return child<QStackedWidget>("stackedWidget_2")->currentWidget()->objectName();
    }
    // isHidden() looks at the button's own state. isVisible() would also turn false when a page or
    // window around the button is not on show.
    bool shown(const char *button) const { return !child<CIconButtonEx>(button)->isHidden(); }

    std::unique_ptr<Bed> m_bed;
    // The panel reaches this object through FavoriteWindowHost::setCurrent(), which gets its
    // address. It therefore has to outlive the panel, and cleanup() deletes the panel first.
    PanelRecordingHost m_host;
    // Taken from instance() but deleted by the tests, so that each test starts from a newly built
    // panel.
    FavoriteWidget *m_panel = nullptr;
};

// The order matters: the bed runs and the host is installed before instance() builds the panel, so
// anything the panel asks for while being built is already answered by the fakes.
void TestFavoritePanel::init()
{
    m_bed = std::make_unique<Bed>();
    QString error;
    QVERIFY2(m_bed->start(&error), qPrintable(error));
    m_bed->startBus();
    // A fresh value sets the counters back to zero, which lets the tests compare absolute counts
    // such as maxCalls == 1.
    m_host = PanelRecordingHost();
    FavoriteWindowHost::setCurrent(&m_host);
    m_panel = FavoriteWidget::instance();
    // The fixed size gives the mouse positions in doubleClickRightOfTheList() a known place: x 600
    // and x 100 both lie inside the 917 pixels.
    m_panel->resize(917, 544);
    m_panel->show();
}

// Tears down from the user of the services to their provider: the panel, then the host pointer,
// then a wait for running work, and the bed last.
void TestFavoritePanel::cleanup()
{
    delete m_panel;
    m_panel = nullptr;
    FavoriteWindowHost::setCurrent(nullptr);
    // Transfers belong to a shared object and not to the panel, so they may still run after the
    // delete. Both counts must reach 0 before the bed that answers them goes away.
    WAIT_VERIFY(FavoriteTransfers::instance()->inFlight() == 0);
    WAIT_VERIFY(HttpTestKit::liveReplies() == 0);
    m_bed.reset();
}

void TestFavoritePanel::refreshInListMode()
{
    m_bed->serveFavorites(chatItems(3));
    m_panel->refreshFavorite();
    // Mode, page and buttons are compared without waiting, because refreshFavorite() must set them
    // before it returns. The rows depend on a reply and are waited for.
    QCOMPARE(m_panel->listMode(), 1);
    QCOMPARE(m_panel->initListView()->m_type, 1);
    QCOMPARE(leftPage(), QStringLiteral("favoriteInitPage"));
    QCOMPARE(rightPage(), QStringLiteral("page"));
    QVERIFY(!shown("btnForward"));
    QVERIFY(!shown("btnDelete"));
    QTRY_COMPARE_WITH_TIMEOUT(m_panel->initListView()->rowModel()->rowCount(), 3, 30000);
    // A second refresh in list mode must ask the server again: one request from the first call,
    // two after this one.
    m_panel->refreshFavorite();
    QTRY_COMPARE_WITH_TIMEOUT(m_bed->listRequests().size(), 2, 30000);
}

void TestFavoritePanel::searchAndClear()
{
    QJsonArray items = chatItems(3);
    // The one favourite expected to match the search, so the search list ends with 1 row while the
    // full list holds 4.
    items.append(chatItem(9, 1, QStringLiteral("the abc word")));
    m_bed->serveFavorites(items);
    m_panel->refreshFavorite();
    QTRY_COMPARE_WITH_TIMEOUT(m_panel->initListView()->rowModel()->rowCount(), 4, 30000);
    auto *edit = child<CSearchLineEditEx>("lineEdit");
    // The blanks around the word are deliberate. Both searchText() and the request sent must carry
    // "abc" without them.
    edit->setText(QStringLiteral("  abc "));
    QCOMPARE(m_panel->searchText(), QStringLiteral("abc"));
    QCOMPARE(m_panel->listMode(), 0);
    QCOMPARE(m_panel->searchListView()->m_type, 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_panel->searchListView()->rowModel()->rowCount(), 1, 30000);
    QCOMPARE(leftPage(), QStringLiteral("favoriteSearchPage"));
    QCOMPARE(m_bed->listRequests().last().searchText, QStringLiteral("abc"));

    // Taken after the search has finished, so any request beyond this number comes from clearing
    // the box.
    const int requests = m_bed->listRequests().size();
    edit->setText(QString());
    QCOMPARE(m_panel->listMode(), 1);
    QCOMPARE(leftPage(), QStringLiteral("favoriteInitPage"));
    // A reload would be sent a little later and go unnoticed by an immediate comparison. The pause
    // gives it time to show up in the recorded requests.
    QTest::qWait(50);
    QCOMPARE(m_bed->listRequests().size(), requests);
    // The four rows from the first load are still there, so going back to the list page reuses its
    // model.
    QCOMPARE(m_panel->initListView()->rowModel()->rowCount(), 4);
}

// The favourites button with a search in the box keeps the search page: the
// whole list is not reloaded.
void TestFavoritePanel::refreshInSearchMode()
{
    m_bed->serveFavorites(QJsonArray { chatItem(9, 1, QStringLiteral("abc")) });
    child<CSearchLineEditEx>("lineEdit")->setText(QStringLiteral("abc"));
    QTRY_COMPARE_WITH_TIMEOUT(m_panel->searchListView()->rowModel()->rowCount(), 1, 30000);
    const int requests = m_bed->listRequests().size();
    m_panel->refreshFavorite();
    QCOMPARE(m_panel->listMode(), 0);
    // This test never loads the full list, so a row here could only come from refreshFavorite()
    // leaving search mode.
    QCOMPARE(m_panel->initListView()->rowModel()->rowCount(), 0);
    QTest::qWait(50);
    // mid() skips the requests made before the refresh. The rest may be empty, which passes:
    // repeating the search is allowed, asking without the search text is not.
    for (const ListRequest &request : m_bed->listRequests().mid(requests))
        QCOMPARE(request.searchText, QStringLiteral("abc"));
}

// Rows 0 and 4 move the right pane to its plain page and hide both buttons. The other rows expect
// the right pane and the buttons as pageSwitches() prepared them. Number 6 shows a notice and has
// its own test.
void TestFavoritePanel::pageSwitches_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("buttonsHidden");
    QTest::newRow("0") << 0 << "emptyPage"
                       << "page" << true;
    QTest::newRow("1") << 1 << "favoriteInitPage"
                       << "PicMsgPage" << false;
    QTest::newRow("2") << 2 << "favoriteSearchPage"
                       << "PicMsgPage" << false;
    QTest::newRow("3") << 3 << "noSearchPage"
                       << "PicMsgPage" << false;
    QTest::newRow("4") << 4 << "favoriteInitPage"
                       << "page" << true;
    QTest::newRow("5") << 5 << "failPage"
                       << "PicMsgPage" << false;
    // A number with no page of its own: the left pane stays on the page a new panel shows.
    QTest::newRow("7 nothing") << 7 << "favoriteInitPage"
                               << "PicMsgPage" << false;
}

void TestFavoritePanel::pageSwitches()
{
    QFETCH(int, page);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(bool, buttonsHidden);
    // Starts from a detail page with both buttons showing, so that a switch which resets the right
    // pane differs from one that leaves it alone.
    child<QStackedWidget>("stackedWidget_2")->setCurrentIndex(3);
    child<CIconButtonEx>("btnForward")->show();
    child<CIconButtonEx>("btnDelete")->show();
    m_panel->slot_switchStackPage(page);
    QCOMPARE(leftPage(), left);
    QCOMPARE(rightPage(), right);
    QCOMPARE(!shown("btnForward"), buttonsHidden);
    QCOMPARE(!shown("btnDelete"), buttonsHidden);
}

void TestFavoritePanel::unavailableNoticeHides()
{
    m_panel->slot_switchStackPage(6);
    // A guarded pointer, because the notice may be deleted when its time is up; the last check
    // accepts a deleted notice as well as a hidden one.
    QPointer<NoticeWidget> notice;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<NoticeWidget *>(widget); found && found->isVisible())
            notice = found;
    }
    QVERIFY(notice);
    QVERIFY(notice->findChild<QLabel *>()->text().contains(
        QLatin1String("serviceUnavailableTryAgainLater")));
    // Placed from the right pane's middle, 30 pixels higher.
    const QWidget *pane = child<QWidget>("right_boottom_widget");
    const QPoint expected
        = pane->mapToGlobal(QPoint(pane->width() / 2 + pane->x() - notice->width() / 2,
                                   pane->height() / 2 + pane->y() - notice->height() / 2 - 30));
    QCOMPARE(notice->pos(), expected);
    // Two seconds, scaled for the test.
    QTRY_VERIFY_WITH_TIMEOUT(!notice || !notice->isVisible(), 5000);
}

void TestFavoritePanel::buttonsPerKind_data()
{
    QTest::addColumn<QJsonObject>("item");
    QTest::addColumn<bool>("forward");
    QTest::newRow("chat") << chatItem(1, 1, "x") << true;
    QTest::newRow("service") << serviceItem(1, "t", "", "https://a.test") << true;
    // The same card as the row above except for the last argument, so that flag alone decides
    // whether forwarding is offered.
    QTest::newRow("service with se") << serviceItem(1, "t", "", "https://a.test", true) << false;
    QTest::newRow("web") << webItem(1, "t", "", "https://a.test") << true;
    QTest::newRow("post") << postItem(1, "x", {}) << false;
    QTest::newRow("mixed") << mixItem(1, "x", QString()) << false;
    QTest::newRow("other") << otherItem(1, "other") << false;
}

void TestFavoritePanel::buttonsPerKind()
{
    QFETCH(QJsonObject, item);
    QFETCH(bool, forward);
    FavoriteData favorite = favoriteOf(item);
    m_panel->slot_openFavoriteDiag(favorite);
    // Every item in the table carries code 1, whatever its kind.
    QCOMPARE(m_panel->currentFavoriteCode(), QStringLiteral("1"));
    QVERIFY(shown("btnDelete"));
    QCOMPARE(shown("btnForward"), forward);
}

// One file id in two favourites: two tasks, each reaching the list.
void TestFavoritePanel::chatPictureTasks()
{
    m_bed->store().putObject(QStringLiteral("fid-1"), QByteArrayLiteral("picture"));
    const QJsonObject first = chatItem(11, 3, pictureBody(QStringLiteral("p.png"), "fid-1"));
    const QJsonObject second = chatItem(12, 3, pictureBody(QStringLiteral("p.png"), "fid-1"));
    // The delay keeps the download open long enough for both tasks to be seen waiting. An
    // immediate reply could empty the task list before the first look at it.
    m_bed->store().setPacing(QStringLiteral("fid-1"), FakeReply().setDelay(300));
    m_bed->serveFavorites(QJsonArray { first, second });
    m_panel->refreshFavorite();
    QTRY_COMPARE_WITH_TIMEOUT(m_panel->pictureTasks().size(), 2, 30000);
    // A task's key is the favourite's code followed by the file id: 11 and "fid-1" give "11fid-1".
    // With the file id alone, the second favourite would collide with the first.
    QVERIFY(m_panel->pictureTasks().contains(QStringLiteral("11fid-1")));
    QVERIFY(m_panel->pictureTasks().contains(QStringLiteral("12fid-1")));
    const QString path = m_bed->favoritePicDir() + QStringLiteral("p.png");
    FavoriteListView *view = m_panel->initListView();
    QTRY_COMPARE_WITH_TIMEOUT(view->itemOf(11)->data(FavoriteRowRoles::PicturePath).toString(),
                              path, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(view->itemOf(12)->data(FavoriteRowRoles::PicturePath).toString(),
                              path, 30000);
    // Not waited for: once both rows have their path, the tasks must already be gone.
    QVERIFY(m_panel->pictureTasks().isEmpty());
    QVERIFY(QFile::exists(path));
}

void TestFavoritePanel::maxGlyphFlips()
{
    auto *button = child<CIconButtonEx>("btnMax");
    // Not maximised at construction: the button offers to maximise.
    QCOMPARE(button->toolTip(), QStringLiteral("max"));
    // The host's flag stays false throughout, so the glyph follows the number of notifications and
    // not the host's answer: one gives "restore", two give "max" again.
    m_panel->slot_notifyWindowsSize();
    QCOMPARE(button->toolTip(), QStringLiteral("restore"));
    m_panel->slot_notifyWindowsSize();
    QCOMPARE(button->toolTip(), QStringLiteral("max"));
}

void TestFavoritePanel::doubleClickRightOfTheList()
{
    QTest::mouseDClick(m_panel, Qt::LeftButton, {}, QPoint(600, 10));
    QCOMPARE(m_host.maxCalls, 1);
    // Over the list the double click must not count, so the total stays at the 1 from the click
    // before.
    QTest::mouseDClick(m_panel, Qt::LeftButton, {}, QPoint(100, 10));
    QCOMPARE(m_host.maxCalls, 1);
}

void TestFavoritePanel::titleButtons()
{
    // Emitting the signal directly tests the connection to the host without depending on where the
    // button lies.
    emit child<CIconButtonEx>("btnMin")->clicked();
    emit child<CIconButtonEx>("btnMax")->clicked();
    emit child<CIconButtonEx>("btnClose")->clicked();
    QCOMPARE(m_host.minCalls, 1);
    QCOMPARE(m_host.maxCalls, 1);
    QCOMPARE(m_host.closeCalls, 1);
}

void TestFavoritePanel::skinAndLanguage()
{
    SysUIData skin;
    // Fills the remaining colours first, then gives the two under test distinct values, so that a
    // swap between the left and right pane would be noticed.
    skin.fillDefaultSkin();
    skin.color9 = QStringLiteral("#123456");
    skin.color10 = QStringLiteral("#654321");
    m_panel->slot_skinChange(skin);
    QVERIFY(child<QWidget>("leftWidget")->styleSheet().contains(QLatin1String("#123456")));
    QVERIFY(child<QWidget>("rightWidget")->styleSheet().contains(QLatin1String("#654321")));

    QEvent change(QEvent::LanguageChange);
    // sendEvent() returns after the panel has handled the event, so the labels can be compared at
    // once.
    QApplication::sendEvent(m_panel, &change);
    QCOMPARE(child<QLabel>("label_3")->text(), QStringLiteral("serviceUnavailableTryAgainLater"));
    QCOMPARE(child<QLabel>("label_4")->text(), QStringLiteral("nosearchresult"));
    QCOMPARE(child<QLabel>("label_2")->text(), QStringLiteral("暂无收藏内容"));
}

// Card and web favourites open the link page: the engine is prepared as in TovaneIM.
TOVANE_WEB_TEST_MAIN(TestFavoritePanel)
#include "tst_favorite_panel.moc"
