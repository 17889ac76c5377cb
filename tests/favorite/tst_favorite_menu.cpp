// The favourites row menu and the list's delete and forward: the entries by
// the feature switches, which are enabled per kind and "se" and offline, the
// menu acting on its own row (64-bit codes), the delete result on the rows,
// the refill and the pages, the sync from the search view, the forwards and
// shares on the bus, the offline notices, and the open-link entry opening
// web addresses only.
#include "basedialogex.h"
#include "cmenuex.h"
#include "favoritelisttestkit.h"
#include "httptestkit.h"
#include "list/favoritelistview.h"
#include "list/favoriterowroles.h"
#include "recordinglauncher.h"
#include "testmain.h"

#include <QAction>
#include <QJsonDocument>
#include <QLabel>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QUrl>

using namespace FavoriteListTestKit;

namespace {

// Both codes need more than 32 bits: cut to its low 32 bits, 4294967297 (2^32 + 1) would turn into
// 1 and 9007199254740991 (2^53 - 1) into -1. The second is also the largest whole number below
// which a double, as used for JSON numbers, keeps every integer exact.
const qint64 kCodeA = Q_INT64_C(4294967297); // above 2^32
const qint64 kCodeB = Q_INT64_C(9007199254740991);

// The id is the same for every body, and the "file 23" row of forwards_data() expects that same
// "file-9" among the forwarded arguments. The size goes in as a JSON number but is expected back
// as text.
QString fileBody(const QString &name, qint64 size)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject { { "id", "file-9" }, { "n", name }, { "sz", size } })
            .toJson(QJsonDocument::Compact));
}

} // namespace

// Each test, and each data row of a test, gets a new Bed from init() and usually a view filled by
// loadedView(). Menu entries are run through runEntry(), which names its row by code, while the
// view's own delete and forward slots work on the row last pressed with the mouse. Results are
// read from the rows, from the view's signals, or from what the Bed recorded: list requests,
// deleted codes and bus messages.
class TestFavoriteMenu : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void entries_data();
    void entries();
    void enabled_data();
    void enabled();
    void menuDeletesItsOwnRow();
    void deleteResult();
    void deleteRefillsFromPageOne();
    void deleteOnTheSearchViewSyncs();
    void deleteUnavailable();
    void forwards_data();
    void forwards();
    void shares();
    void offlineNotices_data();
    void offlineNotices();
    void openLink_data();
    void openLink();

private:
    FavoriteListView *loadedView(const QJsonArray &items, int type = 1, int total = -1);
    QAction *entry(const QString &text) const;
    QModelIndex indexOf(qint64 code) const;
    void runEntry(qint64 code, const QString &text);
    QStringList noticeTexts() const;

    // Declared before m_view, so that the view is destroyed first even when cleanup() has not
    // reset the two.
    std::unique_ptr<Bed> m_bed;
    std::unique_ptr<FavoriteListView> m_view;
};

void TestFavoriteMenu::init()
{
    m_bed = std::make_unique<Bed>();
    QString error;
    QVERIFY2(m_bed->start(&error), qPrintable(error));
    m_bed->startBus();
    // The share entry exists only with a feature switch on. enabled() and shares() count on
    // "shareToFriends" being there, so this is the default, and entries() sets its own switches.
    m_bed->setSwitches({ QStringLiteral("WEIBO_TOPIC") });
    m_bed->serveDeletes();
}

void TestFavoriteMenu::cleanup()
{
    // The view goes before the service it talks to. The Bed is kept until no reply is live any
    // more, so that no request outlasts it.
    m_view.reset();
    // Notices opened by offlineNotices() are top-level widgets that outlive the test function. One
    // left open would be counted by noticeTexts() in the next data row.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<BaseDialogEx *>(widget))
            delete widget;
    }
    WAIT_VERIFY(HttpTestKit::liveReplies() == 0);
    m_bed.reset();
}

// Rows are always loaded as a list view (type 1), and the wanted type is set only once they are
// in. Only the first page is waited for: 25 items at 10 a page give 10 rows. Returns null when the
// rows do not come in time, so callers wrap the call in QVERIFY. With no items the wait ends at
// once, before any answer is needed.
FavoriteListView *TestFavoriteMenu::loadedView(const QJsonArray &items, int type, int total)
{
    m_bed->serveFavorites(items, total);
    m_view = std::make_unique<FavoriteListView>();
    m_view->resize(249, 600);
    m_view->show();
    m_view->m_type = 1;
    m_view->resetFavoriteList();
    const int expected = qMin(int(items.size()), m_view->pageCount());
    // The QTRY macros return without a value and so cannot be used in a function that returns a
    // pointer.
    if (!QTest::qWaitFor([&] { return m_view->rowModel()->rowCount() == expected; }, 30000))
        return nullptr;
    m_view->m_type = type;
    return m_view.get();
}

// Gives null when the feature switches leave the entry out, so a caller must know that the entry
// exists or check for it.
QAction *TestFavoriteMenu::entry(const QString &text) const
{
    for (QAction *action : m_view->menu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// A code without a row gives an invalid index rather than a null dereference.
QModelIndex TestFavoriteMenu::indexOf(qint64 code) const
{
    QStandardItem *item = m_view->itemOf(code);
    return item ? item->index() : QModelIndex();
}

// prepareMenu() ties the menu to the row before the entry is run. menuClick() is called directly,
// so a disabled entry is run as well; shares() uses this to show that the handler itself refuses.
// A failed check here leaves only this helper, and the calling test goes on.
void TestFavoriteMenu::runEntry(qint64 code, const QString &text)
{
    m_view->prepareMenu(indexOf(code));
    QAction *action = entry(text);
    QVERIFY2(action, qPrintable(text));
    m_view->menuClick(action);
}

// Hidden dialogs, and dialogs without a content label, are left out, so an empty list means that
// no notice text is on screen.
QStringList TestFavoriteMenu::noticeTexts() const
{
    QStringList texts;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!qobject_cast<BaseDialogEx *>(widget) || !widget->isVisible())
            continue;
        if (auto *content = widget->findChild<QLabel *>(QStringLiteral("m_labContent")))
            texts << content->text();
    }
    return texts;
}

// The lists are compared as a whole, so the order of the entries counts as well as their presence.
void TestFavoriteMenu::entries_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("colleague circle only")
        << QStringList { "WEIBO_TOPIC" }
        << QStringList { "favorite_openurl", "transmit", "shareToFriends", "delete" };
    QTest::newRow("forum only") << QStringList { "BBS" }
                                << QStringList { "favorite_openurl", "transmit", "sharetofrum",
                                                 "delete" };
    QTest::newRow("neither") << QStringList {}
                             << QStringList { "favorite_openurl", "transmit", "delete" };
    // One share entry: the main program shares to the colleague circle
    // whenever its switch is on.
    QTest::newRow("both") << QStringList { "WEIBO_TOPIC", "BBS" }
                          << QStringList { "favorite_openurl", "transmit", "shareToFriends",
                                           "delete" };
}

void TestFavoriteMenu::entries()
{
    QFETCH(QStringList, switches);
    QFETCH(QStringList, texts);
    m_bed->setSwitches(switches);
    // Built after the switches are set, and given neither rows nor a prepareMenu() call, so the
    // entries depend on the switches alone.
    FavoriteListView view;
    QStringList shown;
    for (QAction *action : view.menu()->actions())
        shown << action->text();
    QCOMPARE(shown, texts);
}

void TestFavoriteMenu::enabled_data()
{
    QTest::addColumn<QJsonObject>("item");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QList<bool>>("states"); // open, forward, share, delete
    QTest::newRow("service") << serviceItem(1, "t", "", "https://a.test") << true
                             << QList<bool> { true, true, true, true };
    // The last argument marks the card "se": compared with the row above, it loses forward and
    // share but can still be opened and deleted.
    QTest::newRow("service with se") << serviceItem(1, "t", "", "https://a.test", true) << true
                                     << QList<bool> { true, false, false, true };
    QTest::newRow("web") << webItem(1, "t", "", "https://a.test") << true
                         << QList<bool> { true, true, true, true };
    QTest::newRow("chat") << chatItem(1, 1, "x") << true
                          << QList<bool> { false, true, false, true };
    QTest::newRow("post") << postItem(1, "x", {}) << true
                          << QList<bool> { false, false, false, true };
    QTest::newRow("mixed") << mixItem(1, "x", QString()) << true
                           << QList<bool> { false, false, false, true };
    QTest::newRow("unsupported") << otherItem(1, "other") << true
                                 << QList<bool> { false, false, false, true };
    // The same item has all four entries enabled in the "web" row, so the lost connection alone
    // accounts for the difference.
    QTest::newRow("web offline") << webItem(1, "t", "", "https://a.test") << false
                                 << QList<bool> { false, false, false, false };
}

void TestFavoriteMenu::enabled()
{
    QFETCH(QJsonObject, item);
    QFETCH(bool, connected);
    QFETCH(QList<bool>, states);
    QVERIFY(loadedView(QJsonArray { item }));
    // The connection is dropped only after loading, since the rows have to be fetched first, and
    // before prepareMenu(), which sets the states. The items in the table all have code 1.
    m_bed->setConnected(connected);
    m_view->prepareMenu(indexOf(1));
    const QList<bool> shown { entry("favorite_openurl")->isEnabled(),
                              entry("transmit")->isEnabled(), entry("shareToFriends")->isEnabled(),
                              entry("delete")->isEnabled() };
    QCOMPARE(shown, states);
}

// The menu of row B after a press on row A deletes B, with its full code.
void TestFavoriteMenu::menuDeletesItsOwnRow()
{
    QVERIFY(loadedView(QJsonArray { chatItem(kCodeA, 1, "a"), chatItem(kCodeB, 1, "b") }));
    const QRect rowA = m_view->visualRect(indexOf(kCodeA));
    QTest::mouseClick(m_view->viewport(), Qt::RightButton, {}, rowA.center());
    QCOMPARE(m_view->pressedCode(), kCodeA);
    runEntry(kCodeB, "delete");
    // The code is compared as text with all its digits: a code cut to 32 bits, or the code of the
    // pressed row A, would differ.
    QTRY_COMPARE_WITH_TIMEOUT(m_bed->deletedCodes(), QStringList { "9007199254740991" }, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->itemOf(kCodeB), 30000);
    QVERIFY(m_view->itemOf(kCodeA));

    // The window's delete button acts on the pressed row.
    m_view->slot_deleteFavorite();
    // The press on row A still holds after the menu was used on row B, so the second delete names
    // A.
    QTRY_COMPARE_WITH_TIMEOUT(m_bed->deletedCodes().size(), 2, 30000);
    QCOMPARE(m_bed->deletedCodes().last(), QStringLiteral("4294967297"));
}

// The result slot is called directly, without a request. Page 4 is signalled while rows remain and
// page 0 once the last one is gone. Answers to a refill need the event loop, which does not run
// between these calls, so the row counts show the removals alone.
void TestFavoriteMenu::deleteResult()
{
    QVERIFY(loadedView(QJsonArray { chatItem(1, 1, "a"), chatItem(2, 1, "b") }));
    QSignalSpy pages(m_view.get(), &FavoriteListView::signal_switchStackPage);
    QSignalSpy synced(m_view.get(), &FavoriteListView::signal_syncDelInitPageItem);
    m_view->slot_deleteFavoriteResult(true, 1, 200);
    QCOMPARE(m_view->rowModel()->rowCount(), 1);
    QCOMPARE(pages.takeFirst().first().toInt(), 4);
    m_view->slot_deleteFavoriteResult(true, 2, 200);
    QCOMPARE(m_view->rowModel()->rowCount(), 0);
    QCOMPARE(pages.takeFirst().first().toInt(), 0);
    // A code with no row, or a failed delete, changes nothing.
    m_view->slot_deleteFavoriteResult(true, 3, 200);
    m_view->slot_deleteFavoriteResult(false, 1, 200);
    QCOMPARE(pages.count(), 0);
    // This view has type 1. Only the search view, type 0, passes a delete on to another view, as
    // deleteOnTheSearchViewSyncs() shows.
    QCOMPARE(synced.count(), 0);
}

// After a delete page 1 is read again; here the service still lists the
// deleted favourite, so page 1 brings nothing new and page 2 follows at once.
void TestFavoriteMenu::deleteRefillsFromPageOne()
{
    QVERIFY(loadedView(chatItems(25), 1, 25));
    QCOMPARE(m_bed->listRequests().size(), 1);
    // The service is never told of this delete, which is why it goes on listing 1000.
    m_view->slot_deleteFavoriteResult(true, 1000, 200);
    QTRY_COMPARE_WITH_TIMEOUT(m_bed->listRequests().size(), 3, 30000);
    QList<int> pages;
    for (const ListRequest &request : m_bed->listRequests())
        pages << request.pageNo;
    QCOMPARE(pages, (QList<int> { 1, 1, 2 }));
    // Page 1 held 1000 down to 991, so 9 rows are left after the delete. Reading it again adds
    // none, as nine are known and 1000 stays out. Page 2 then adds ten, making 19, and since that
    // is not fewer than nine new rows, page 3 is not asked for.
    QTRY_COMPARE_WITH_TIMEOUT(m_view->rowModel()->rowCount(), 19, 30000);
    QVERIFY(!m_view->itemOf(1000));
}

void TestFavoriteMenu::deleteOnTheSearchViewSyncs()
{
    QVERIFY(loadedView(QJsonArray { chatItem(kCodeB, 1, "b"), chatItem(5, 1, "c") }, 0));
    FavoriteListView listView;
    QList<FavoriteData> page { favoriteOf(chatItem(kCodeB, 1, "b")),
                               favoriteOf(chatItem(5, 1, "c")) };
    // The second view gets its rows handed over directly, without asking the service, so it holds
    // the same two favourites as the search view.
    listView.slot_showServerSearchedResult(page);
    QSignalSpy listSynced(&listView, &FavoriteListView::signal_syncDelInitPageItem);
    // Connected before the "synced" spy below. Slots run in the order they were connected, so once
    // that spy has counted the signal, the list view has already handled the delete.
    connect(m_view.get(), &FavoriteListView::signal_syncDelInitPageItem, &listView,
            [&listView](qlonglong code) { listView.slot_deleteFavoriteResult(true, code, 200); });
    QSignalSpy synced(m_view.get(), &FavoriteListView::signal_syncDelInitPageItem);
    runEntry(kCodeB, "delete");
    QTRY_COMPARE_WITH_TIMEOUT(synced.count(), 1, 30000);
    QCOMPARE(synced.first().first().toLongLong(), kCodeB);
    QVERIFY(!m_view->itemOf(kCodeB));
    QVERIFY(!listView.itemOf(kCodeB));
    QVERIFY(listView.itemOf(5));
    // The receiving view must not send the sync on, or two views connected both ways would keep
    // passing the same delete back and forth.
    QCOMPARE(listSynced.count(), 0);
}

void TestFavoriteMenu::deleteUnavailable()
{
    QVERIFY(loadedView(QJsonArray { chatItem(1, 1, "a") }));
    // Replaces the successful answer set in init(). The view then signals page 6, and the row
    // stays because nothing was deleted.
    m_bed->serveDeletes(999);
    QSignalSpy pages(m_view.get(), &FavoriteListView::signal_switchStackPage);
    runEntry(1, "delete");
    QTRY_VERIFY_WITH_TIMEOUT(pages.contains(QVariantList { 6 }), 30000);
    QVERIFY(m_view->itemOf(1));
}

// A code of 0 means that none of the four forward messages may be sent. An empty args list means
// that the arguments of the message are not compared.
void TestFavoriteMenu::forwards_data()
{
    QTest::addColumn<QJsonObject>("item");
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<int>("code");
    QTest::addColumn<QVariantList>("args");
    for (int subType : { 1, 2 })
        QTest::addRow("chat %d", subType)
            << chatItem(1, subType, "plain") << "TalkPanel" << 4720
            << QVariantList { subType, "plain", subType == 1 ? "plain" : QString() };
    QTest::newRow("file 23") << chatItem(1, 23, fileBody("big.zip", 123456789)) << "TalkPanel"
                             << 4495
                             << QVariantList { "", "file-9", "big.zip", "123456789",
                                               "favoriteFile" };
    QTest::newRow("location 12") << chatItem(1, 12, "{}") << "TalkPanel" << 0 << QVariantList {};
    QTest::newRow("card 31") << chatItem(1, 31, "{}") << "TalkPanel" << 0 << QVariantList {};
    QTest::newRow("service") << serviceItem(1, "t", "", "https://a.test") << "TalkPanel" << 4664
                             << QVariantList {};
    QTest::newRow("web") << webItem(1, "t", "", "https://a.test") << "TalkPanel" << 4665
                         << QVariantList {};
}

void TestFavoriteMenu::forwards()
{
    QFETCH(QJsonObject, item);
    QFETCH(QString, receiver);
    QFETCH(int, code);
    QFETCH(QVariantList, args);
    QVERIFY(loadedView(QJsonArray { item }));
    m_bed->clearReceived();
    runEntry(1, "transmit");
    const QList<int> codes { 4720, 4495, 4664, 4665 };
    // All four codes are checked for every item, so a message sent under a wrong code, or a second
    // one besides the right one, fails too.
    for (int each : codes) {
        const QList<QVariantList> got = m_bed->received(receiver, each);
        QCOMPARE(got.size(), each == code ? 1 : 0);
        if (each == code && !args.isEmpty()) {
            // The sizes must match before the loop below reads got by the indexes of args.
            QCOMPARE(got.first().size(), args.size());
            for (int i = 0; i < args.size(); ++i) {
                // The converted body is the renderer's; only its presence is ours.
                if (code == 4720 && i == 2)
                    continue;
                // Compared as text, so a number matches its digits: a sub type sent as 1 equals
                // "1".
                QCOMPARE(got.first().at(i).toString(), args.at(i).toString());
            }
        }
    }
}

void TestFavoriteMenu::shares()
{
    QVERIFY(loadedView(QJsonArray { serviceItem(1, "card", "", "https://a.test"),
                                    webItem(2, "link", "img", "https://b.test"),
                                    serviceItem(3, "secret", "", "https://c.test", true) }));
    m_bed->clearReceived();
    runEntry(1, "shareToFriends");
    runEntry(2, "shareToFriends");
    // The service card goes out as 4687 and the web link as 4688. The messages add up from
    // clearReceived() on, so the count of 4687 still being 1 further down shows that the third
    // card added none.
    QCOMPARE(m_bed->received(QStringLiteral("Main"), 4687).size(), 1);
    QCOMPARE(m_bed->received(QStringLiteral("Main"), 4688).size(), 1);
    // A card marked "se" is neither shared nor forwarded.
    runEntry(3, "shareToFriends");
    runEntry(3, "transmit");
    m_view->m_type = 1;
    QCOMPARE(m_bed->received(QStringLiteral("Main"), 4687).size(), 1);
    QCOMPARE(m_bed->received(QStringLiteral("TalkPanel"), 4664).size(), 0);
}

// "delete" and "forward" choose the view's own slots and are not menu texts. A file has a notice
// of its own, while other chats and service cards share one.
void TestFavoriteMenu::offlineNotices_data()
{
    QTest::addColumn<QJsonObject>("item");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("key");
    QTest::newRow("delete") << chatItem(1, 1, "x") << "delete"
                            << "notdelete";
    QTest::newRow("forward chat") << chatItem(1, 1, "x") << "forward"
                                  << "notforwardoffline";
    QTest::newRow("forward service") << serviceItem(1, "t", "", "https://a.test") << "forward"
                                     << "notforwardoffline";
    QTest::newRow("forward file") << chatItem(1, 21, fileBody("a.txt", 5)) << "forward"
                                  << "cannotTransmitFileForSelfOffLine";
}

void TestFavoriteMenu::offlineNotices()
{
    QFETCH(QJsonObject, item);
    QFETCH(QString, action);
    QFETCH(QString, key);
    QVERIFY(loadedView(QJsonArray { item }));
    // The slots below take the pressed row, so a row has to be pressed first; this is done while
    // still connected.
    QTest::mouseClick(m_view->viewport(), Qt::RightButton, {},
                      m_view->visualRect(indexOf(1)).center());
    m_bed->setConnected(false);
    m_bed->clearReceived();
    if (action == QLatin1String("delete"))
        m_view->slot_deleteFavorite();
    else
        m_view->slot_forwardFavorite();
    // The notice is read after the slot has returned, so it has to stay open without blocking the
    // slot. Exactly one is expected; cleanup() deletes it.
    QCOMPARE(noticeTexts(), QStringList { key });
    QCOMPARE(m_bed->deletedCodes(), QStringList());
    for (int code : { 4720, 4495, 4664 })
        QCOMPARE(m_bed->received(QStringLiteral("TalkPanel"), code).size(), 0);
}

void TestFavoriteMenu::openLink_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://hr.test/leave" << true;
    QTest::newRow("http") << "http://hr.test/leave" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("custom scheme") << "smb://host/share" << false;
    QTest::newRow("empty") << "" << false;
}

void TestFavoriteMenu::openLink()
{
    QFETCH(QString, link);
    QFETCH(bool, opened);
    QVERIFY(loadedView(QJsonArray { webItem(1, "t", "", link) }));
    RecordingLauncher launcher;
    // The launcher is a local object, so the current one is set back to null before this function
    // ends. That line is reached even if the check in runEntry() fails, as such a failure returns
    // only from the helper.
    ShellLauncher::setCurrent(&launcher);
    runEntry(1, "favorite_openurl");
    ShellLauncher::setCurrent(nullptr);
    // For a refused link the launcher must not be called at all, not even with an empty address.
    QCOMPARE(launcher.urls.size(), opened ? 1 : 0);
    if (opened)
        QCOMPARE(launcher.urls.first(), QUrl(link));
}

TOVANE_TEST_MAIN(TestFavoriteMenu, QApplication)
#include "tst_favorite_menu.moc"
