// The favourites list view against the favourites service stand-in: the
// page size rule, pages asked for on each scroll to the bottom, the page
// count, a page of mostly known favourites pulling the next at once, the
// search as typed and stored trimmed, the service's 999, failures keeping
// the rows, no paging offline, what a press on a row opens, replies to a
// replaced search or reset dropped, and who deletes the search edit.
#include "constants/windowconstants.h"
#include "favoritelisttestkit.h"
#include "httptestkit.h"
#include "list/favoritelistview.h"
#include "list/favoriterowroles.h"
#include "testmain.h"

#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>

using namespace FavoriteListTestKit;

class TestFavoriteList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pageSize_data();
    void pageSize();
    void pageSizeOffscreen();
    void pagesOnScrollToTheBottom();
    void pageCount_data();
    void pageCount();
    void knownFavoritesPullTheNextPage();
    void search();
    void serviceUnavailable_data();
    void serviceUnavailable();
    void failureKeepsTheRows();
    void offlineScrollRequestsNothing();
    void pressOpensTheStoredFavorite();
    void otherButtonsOpenNothing_data();
    void otherButtonsOpenNothing();
    void replacedSearchIsDropped();
    void pageInFlightDuringReset();
    void searchEditOwnership_data();
    void searchEditOwnership();

private:
    FavoriteListView *makeView(int type);
    void scrollToBottom(FavoriteListView *view);
    int rows(FavoriteListView *view) const { return view->rowModel()->rowCount(); }

    std::unique_ptr<Bed> m_bed;
    std::unique_ptr<FavoriteListView> m_view;
};

void TestFavoriteList::init()
{
    m_bed = std::make_unique<Bed>();
    QString error;
    QVERIFY2(m_bed->start(&error), qPrintable(error));
    m_bed->startBus();
}

void TestFavoriteList::cleanup()
{
    m_view.reset();
    WAIT_VERIFY(HttpTestKit::liveReplies() == 0);
    m_bed.reset();
}

FavoriteListView *TestFavoriteList::makeView(int type)
{
    m_view = std::make_unique<FavoriteListView>();
    m_view->m_type = type;
    m_view->resize(249, 400);
    m_view->show();
    return m_view.get();
}

void TestFavoriteList::scrollToBottom(FavoriteListView *view)
{
    QScrollBar *bar = view->verticalScrollBar();
    // The view lays its rows out on a timer: wait until there is room to go.
    QTRY_VERIFY(bar->maximum() > bar->value());
    bar->setValue(bar->maximum());
}

void TestFavoriteList::pageSize_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("rowHeight");
    QTest::addColumn<int>("size");
    QTest::newRow("below 625 at factor 1") << 624 << 125 << 10;
    QTest::newRow("625 gives 10") << 625 << 125 << 10;
    QTest::newRow("1040 at factor 1") << 1040 << 125 << 13;
    QTest::newRow("1040 at factor 2") << 1040 << 250 << 10;
    QTest::newRow("2160 at factor 2") << 2160 << 250 << 13;
    QTest::newRow("no screen") << 0 << 125 << 10;
    QTest::newRow("no row height") << 1040 << 0 << 10;
}

void TestFavoriteList::pageSize()
{
    QFETCH(int, height);
    QFETCH(int, rowHeight);
    QFETCH(int, size);
    QCOMPARE(FavoriteListView::pageSizeFor(height, rowHeight), size);
}

void TestFavoriteList::pageSizeOffscreen()
{
    m_bed->serveFavorites(QJsonArray());
    FavoriteListView view;
    const int available = QGuiApplication::primaryScreen()->availableGeometry().height();
    QCOMPARE(
        view.pageCount(),
        FavoriteListView::pageSizeFor(available, FavoriteListViewConstants::DEFAULT_ITEM_HEIGHT));
    QCOMPARE(available, 600);
    QCOMPARE(view.pageCount(), 10);
}

void TestFavoriteList::pagesOnScrollToTheBottom()
{
    m_bed->serveFavorites(chatItems(25));
    FavoriteListView *view = makeView(1);
    view->resetFavoriteList();
    QTRY_COMPARE_WITH_TIMEOUT(rows(view), 10, 30000);
    QCOMPARE(m_bed->listRequests().size(), 1);
    const ListRequest first = m_bed->listRequests().first();
    QCOMPARE(first.pageNo, 1);
    QCOMPARE(first.pageSize, 10);
    QCOMPARE(first.version, QStringLiteral("20160930"));
    QCOMPARE(first.searchText, QString());

    scrollToBottom(view);
    QTRY_COMPARE_WITH_TIMEOUT(rows(view), 20, 30000);
    scrollToBottom(view);
    QTRY_COMPARE_WITH_TIMEOUT(rows(view), 25, 30000);
    QCOMPARE(view->totalPages(), 3);
    // Every page was read; the bottom asks for nothing more.
    scrollToBottom(view);
    QTest::qWait(50);
    QList<int> pages;
    for (const ListRequest &request : m_bed->listRequests())
        pages << request.pageNo;
    QCOMPARE(pages, (QList<int> { 1, 2, 3 }));
}

void TestFavoriteList::pageCount_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("pages");
    QTest::newRow("20 at 10 a page") << 20 << 2;
    QTest::newRow("21 at 10 a page") << 21 << 3;
    QTest::newRow("1") << 1 << 1;
}

void TestFavoriteList::pageCount()
{
    QFETCH(int, total);
    QFETCH(int, pages);
    m_bed->serveFavorites(chatItems(qMin(total, 10)), total);
    FavoriteListView *view = makeView(1);
    view->resetFavoriteList();
    QTRY_COMPARE_WITH_TIMEOUT(rows(view), qMin(total, 10), 30000);
    QCOMPARE(view->totalPages(), pages);
}

// Page 2 brings ten favourites of which eight are listed already (the
// service's list moved up): two rows are added, and as fewer than nine came,
// page 3 is asked for at once.
void TestFavoriteList::knownFavoritesPullTheNextPage()
{
    const QJsonArray first = chatItems(10, 1000);
    const QJsonArray fresh = chatItems(12, 500);
    QJsonArray all = first;
    for (int i = 2; i < 10; ++i)
        all.append(first.at(i));
    for (const QJsonValue &value : fresh)
        all.append(value);
    m_bed->serveFavorites(all, 30);
    FavoriteListView *view = makeView(1);
    view->resetFavoriteList();
    QTRY_COMPARE_WITH_TIMEOUT(rows(view), 10, 30000);
    scrollToBottom(view);
    QTRY_COMPARE_WITH_TIMEOUT(rows(view), 22, 30000);
    QList<int> pages;
    for (const ListRequest &request : m_bed->listRequests())
        pages << request.pageNo;
    QCOMPARE(pages, (QList<int> { 1, 2, 3 }));
}

void TestFavoriteList::search()
{
    QJsonArray items = chatItems(3);
    items.append(chatItem(77, 1, QStringLiteral("about abc here")));
    m_bed->serveFavorites(items);
    FavoriteListView *view = makeView(0);
    QSignalSpy pages(view, &FavoriteListView::signal_switchStackPage);
    view->slot_searchFavorite(QStringLiteral("  abc "));
    QCOMPARE(view->m_type, 0);
    QTRY_COMPARE_WITH_TIMEOUT(rows(view), 1, 30000);
    QCOMPARE(m_bed->listRequests().size(), 1);
    QCOMPARE(m_bed->listRequests().first().searchText, QStringLiteral("abc"));
    QCOMPARE(pages.first().first().toInt(), 2);

    // The same search in other case, or blanks only: nothing is asked and
    // the rows stay.
    view->m_type = 1;
    view->slot_searchFavorite(QStringLiteral("Abc"));
    QCOMPARE(view->m_type, 0);
    view->slot_searchFavorite(QStringLiteral("   "));
    QTest::qWait(50);
    QCOMPARE(m_bed->listRequests().size(), 1);
    QCOMPARE(rows(view), 1);

    // A search for nothing known: the no-result page.
    pages.clear();
    view->slot_searchFavorite(QStringLiteral("zzz"));
    QTRY_VERIFY_WITH_TIMEOUT(pages.contains(QVariantList { 3 }), 30000);
    QCOMPARE(rows(view), 0);
}

void TestFavoriteList::serviceUnavailable_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("page");
    QTest::newRow("list view") << 1 << 5;
    QTest::newRow("empty search view") << 0 << 3;
}

void TestFavoriteList::serviceUnavailable()
{
    QFETCH(int, type);
    QFETCH(int, page);
    m_bed->failFavorites(999);
    FavoriteListView *view = makeView(type);
    QSignalSpy pages(view, &FavoriteListView::signal_switchStackPage);
    if (type == 1)
        view->resetFavoriteList();
    else
        view->slot_searchFavorite(QStringLiteral("abc"));
    QTRY_VERIFY_WITH_TIMEOUT(pages.contains(QVariantList { page }), 30000);
}

void TestFavoriteList::failureKeepsTheRows()
{
    m_bed->serveFavorites(chatItems(25));
    FavoriteListView *view = makeView(1);
    view->resetFavoriteList();
    QTRY_COMPARE_WITH_TIMEOUT(rows(view), 10, 30000);
    m_bed->failFavorites(500);
    scrollToBottom(view);
    QTRY_COMPARE_WITH_TIMEOUT(m_bed->listRequests().size(), 2, 30000);
    WAIT_VERIFY(HttpTestKit::liveReplies() == 0);
    QCoreApplication::processEvents();
    QCOMPARE(rows(view), 10);
}

void TestFavoriteList::offlineScrollRequestsNothing()
{
    m_bed->serveFavorites(chatItems(25));
    FavoriteListView *view = makeView(1);
    view->resetFavoriteList();
    QTRY_COMPARE_WITH_TIMEOUT(rows(view), 10, 30000);
    m_bed->setConnected(false);
    scrollToBottom(view);
    QTest::qWait(50);
    QCOMPARE(m_bed->listRequests().size(), 1);
    // Back online, the next scroll to the bottom asks again.
    m_bed->setConnected(true);
    view->verticalScrollBar()->setValue(0);
    scrollToBottom(view);
    QTRY_COMPARE_WITH_TIMEOUT(m_bed->listRequests().size(), 2, 30000);
}

void TestFavoriteList::pressOpensTheStoredFavorite()
{
    QJsonArray items;
    items.append(chatItem(Q_INT64_C(9007199254740991), 1, QStringLiteral("first")));
    items.append(otherItem(Q_INT64_C(4294967297), QStringLiteral("noteMessage")));
    m_bed->serveFavorites(items);
    FavoriteListView *view = makeView(1);
    view->resetFavoriteList();
    QTRY_COMPARE_WITH_TIMEOUT(rows(view), 2, 30000);
    QList<FavoriteData> opened;
    connect(view, &FavoriteListView::signal_openFavoriteDiag, view,
            [&opened](FavoriteData &favorite) { opened << favorite; });

    const QRect chatRow = view->visualRect(view->rowModel()->index(0, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, chatRow.center());
    QCOMPARE(opened.count(), 1);
    const FavoriteData favorite = opened.first();
    QCOMPARE(favorite.favoriteCode, Q_INT64_C(9007199254740991));
    QCOMPARE(favorite.favoriteType, QStringLiteral("chatMessage"));
    QCOMPARE(view->pressedCode(), Q_INT64_C(9007199254740991));

    const QRect otherRow = view->visualRect(view->rowModel()->index(1, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, otherRow.center());
    QCOMPARE(opened.count(), 1);
    QCOMPARE(view->pressedCode(), Q_INT64_C(4294967297));
}

void TestFavoriteList::otherButtonsOpenNothing_data()
{
    QTest::addColumn<int>("button");
    QTest::newRow("right button") << int(Qt::RightButton);
    QTest::newRow("middle button") << int(Qt::MiddleButton);
}

// Only a left press opens a favourite; a right press (the row's menu) and a
// middle press open nothing, yet the pressed row is the one the menu acts on.
void TestFavoriteList::otherButtonsOpenNothing()
{
    QFETCH(int, button);
    QJsonArray items;
    items.append(chatItem(Q_INT64_C(9007199254740991), 1, QStringLiteral("first")));
    items.append(chatItem(Q_INT64_C(4294967297), 1, QStringLiteral("second")));
    m_bed->serveFavorites(items);
    FavoriteListView *view = makeView(1);
    view->resetFavoriteList();
    QTRY_COMPARE_WITH_TIMEOUT(rows(view), 2, 30000);
    int opened = 0;
    connect(view, &FavoriteListView::signal_openFavoriteDiag, view,
            [&opened](FavoriteData &) { ++opened; });

    const QRect secondRow = view->visualRect(view->rowModel()->index(1, 0));
    QTest::mouseClick(view->viewport(), Qt::MouseButton(button), {}, secondRow.center());
    QCOMPARE(opened, 0);
    QCOMPARE(view->pressedCode(), Q_INT64_C(4294967297));
}

// "abc" is replaced by "zzz" before its answer: whichever answer comes first,
// the view shows only what "zzz" found (nothing).
void TestFavoriteList::replacedSearchIsDropped()
{
    QJsonArray items = chatItems(3);
    items.append(chatItem(77, 1, QStringLiteral("about abc here")));
    m_bed->serveFavorites(items);
    FavoriteListView *view = makeView(0);
    QSignalSpy pages(view, &FavoriteListView::signal_switchStackPage);
    view->slot_searchFavorite(QStringLiteral("abc"));
    view->slot_searchFavorite(QStringLiteral("zzz"));
    QTRY_VERIFY_WITH_TIMEOUT(pages.contains(QVariantList { 3 }), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(m_bed->listRequests().size(), 2, 30000);
    WAIT_VERIFY(HttpTestKit::liveReplies() == 0);
    QCoreApplication::processEvents();
    QCOMPARE(rows(view), 0);
    QVERIFY(!view->itemOf(77));
}

// Page 2 is on its way when the list is reset: the reset's page 1 is all
// the list shows, page 2 arriving late adds nothing, and the next scroll to
// the bottom asks for page 2 again.
void TestFavoriteList::pageInFlightDuringReset()
{
    m_bed->serveFavorites(chatItems(25));
    FavoriteListView *view = makeView(1);
    view->resetFavoriteList();
    QTRY_COMPARE_WITH_TIMEOUT(rows(view), 10, 30000);
    m_bed->holdNextListReply();
    scrollToBottom(view);
    QTRY_COMPARE_WITH_TIMEOUT(m_bed->service().gateHeld(), 1, 30000);

    view->resetFavoriteList();
    QTRY_COMPARE_WITH_TIMEOUT(m_bed->listRequests().size(), 3, 30000);
    QTRY_COMPARE_WITH_TIMEOUT(rows(view), 10, 30000);
    QCOMPARE(m_bed->service().releaseGate(), 1);
    WAIT_VERIFY(HttpTestKit::liveReplies() == 0);
    QCoreApplication::processEvents();
    QCOMPARE(rows(view), 10);
    QVERIFY(!view->itemOf(990)); // the first favourite of page 2
    QCOMPARE(view->totalPages(), 3);

    view->verticalScrollBar()->setValue(0);
    scrollToBottom(view);
    QTRY_COMPARE_WITH_TIMEOUT(rows(view), 20, 30000);
    QVERIFY(view->itemOf(990));
    QList<int> pages;
    for (const ListRequest &request : m_bed->listRequests())
        pages << request.pageNo;
    QCOMPARE(pages, (QList<int> { 1, 2, 1, 2 }));
}

void TestFavoriteList::searchEditOwnership_data()
{
    QTest::addColumn<bool>("withParent");
    QTest::addColumn<bool>("parentFirst");
    QTest::newRow("parent deleted before the view") << true << true;
    QTest::newRow("parent outlives the view") << true << false;
    QTest::newRow("no parent") << false << false;
}

// An edit with a parent belongs to that parent: deleting the view leaves it,
// and a parent deleted first takes it along without the view deleting it
// again. An edit without a parent goes with the view.
void TestFavoriteList::searchEditOwnership()
{
    QFETCH(bool, withParent);
    QFETCH(bool, parentFirst);
    auto *owner = new QWidget;
    auto *edit = new QLineEdit(withParent ? owner : nullptr);
    QPointer<QLineEdit> watched(edit);
    auto *view = new FavoriteListView;
    view->setSearchEdit(edit);
    if (parentFirst)
        delete owner;
    delete view;
    QCOMPARE(watched.isNull(), !withParent || parentFirst);
    if (!parentFirst)
        delete owner;
}

TOVANE_TEST_MAIN(TestFavoriteList, QApplication)
#include "tst_favorite_list.moc"
