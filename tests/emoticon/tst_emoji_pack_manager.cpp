// The emoji-pack manager window: the add list and the own packs as the
// platform answers them, the rows' first states, heights and covers, clicks
// on a row's button or elsewhere, offline clicks, removing, the empty page,
// going back, the rows' pixels, and the panel's add-pack button.
#include "basedialogex.h"
#include "cpushbttonwithmenu.h"
#include "devserviceprocess.h"
#include "emoticontestkit.h"
#include "modalanswerer.h"
#include "packwindow/cloudemoticonmanagerlistview.h"
#include "packwindow/cloudemoticonmanagerlistviewdelegate.h"
#include "packwindow/cloudemoticonmanagerwidget.h"
#include "packwindow/emotiondetail.h"
#include "packwindowrig.h"
#include "panel/cimageselect.h"
#include "panel/cimagetable.h"
#include "pushbuttonex.h"
#include "testmain.h"
#include "testpaths.h"
#include "windowplacementcheck.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>

using List = CloudEmoticonManagerListView;

namespace {

// Gives -1 when the list has no row for the id, so a comparison fails with a readable value
// instead of following a null pointer.
int stateOf(List *list, const QString &id)
{
    QStandardItem *item = list->itemOf(id);
    return item ? item->data(List::StateRole).toInt() : -1;
}

// The colour seen when this share of it covers white. Half of #34BB9C gives red 52 * 0.5 + 127.5 =
// 153.5, cut to 153, and likewise green 221 and blue 205.
QColor blend(const QColor &colour, double share)
{
    return QColor(int(colour.red() * share + 255 * (1 - share)),
                  int(colour.green() * share + 255 * (1 - share)),
                  int(colour.blue() * share + 255 * (1 - share)));
}

// Compares channel by channel, limits included, and ignores alpha. The tolerance allows for
// antialiased edges, whose exact values are not fixed.
bool near(const QColor &actual, const QColor &expected, int tolerance = 24)
{
    return qAbs(actual.red() - expected.red()) <= tolerance
        && qAbs(actual.green() - expected.green()) <= tolerance
        && qAbs(actual.blue() - expected.blue()) <= tolerance;
}

// The window's parts by their form names.
struct ManagerForm
{
    // Looks each part up once, when the form is made. A part that is missing or of another type
    // stays null without a message, so a renamed widget shows first as a null pointer in a test.
    // The pointers are borrowed and become invalid with the window.
    explicit ManagerForm(QWidget *window)
        : stackedWidget(find<QStackedWidget>(window, "stackedWidget"))
        , stackedWidget_2(find<QStackedWidget>(window, "stackedWidget_2"))
        , managerPage(find<QWidget>(window, "managerPage"))
        , addPage(find<QWidget>(window, "addPage"))
        , removePage(find<QWidget>(window, "removePage"))
        , noEmojiePacketPage(find<QWidget>(window, "noEmojiePacketPage"))
        , showDetailPage(find<QWidget>(window, "showDetailPage"))
        , managerWidget(find<QWidget>(window, "managerWidget"))
        , btnBack(find<QWidget>(window, "btnBack"))
        , btnManager(find<QPushButton>(window, "btnManager"))
        , lbltitle(find<QLabel>(window, "lbltitle"))
        , noEmojiPacketTip(find<QLabel>(window, "noEmojiPacketTip"))
        , noEmojiPacketImg(find<QLabel>(window, "noEmojiPacketImg"))
        , addListView(find<List>(window, "addListView"))
        , removeListView(find<List>(window, "removeListView"))
        , detailWidget(find<EmotionDetail>(window, "detailWidget"))
    { }
    // Returns the object itself, so tests can write ui->name on a value, and also on a temporary
    // as in ManagerForm(window)->addListView.
    const ManagerForm *operator->() const { return this; }

    // findChild() searches through all levels below the window and matches both the object name
    // and the type.
    template<typename T> static T *find(QWidget *window, const char *name)
    {
        return window->findChild<T *>(QLatin1String(name));
    }

    // The outer stack switches between managerPage and showDetailPage.
    QStackedWidget *stackedWidget;
    // The inner stack switches between addPage, removePage and noEmojiePacketPage, so a page check
    // often needs both stacks.
    QStackedWidget *stackedWidget_2;
    QWidget *managerPage;
    QWidget *addPage;
    QWidget *removePage;
    QWidget *noEmojiePacketPage;
    QWidget *showDetailPage;
    QWidget *managerWidget;
    QWidget *btnBack;
    QPushButton *btnManager;
    QLabel *lbltitle;
    QLabel *noEmojiPacketTip;
    QLabel *noEmojiPacketImg;
    List *addListView;
    List *removeListView;
    EmotionDetail *detailWidget;
};

// One model row stands for one emoji: 2 for the packs made here, 0 after the page was reset. The
// table must exist, as the result of the search is used directly.
int gridCells(EmotionDetail *page)
{
    return page->findChild<CImageTable *>(QStringLiteral("listEmotionView"))
        ->itemModel()
        ->rowCount();
}

QString detailName(EmotionDetail *page)
{
    return page->findChild<QLabel *>(QStringLiteral("lblEmotionName"))->text();
}

} // namespace

class TestEmojiPackManager : public QObject
{
    Q_OBJECT

private slots:
    // The order of these declarations is the order of the run, which is why demoData() has to stay
    // at the end.
    void initTestCase();
    void init();
    void cleanup();

    void firstState_data();
    void firstState();
    void listHeightAndIndex_data();
    void listHeightAndIndex();
    void constructionAsksOnceAndCoversFollow();
    void buttonClicksAddAndFollowTheDownload();
    void refusedAddTurnsTheRowToRetry();
    void otherClicksOpenTheDetail();
    void clicksThatDoNothing();
    void offlineClickOnlyTellsTheUser();
    void ownPacksAndRemoving();
    void failedDeleteChangesNothing();
    void emptyAnswersShowTheEmptyPage();
    void backFromTheDetailPage();
    void lateDetailOfAnotherPackIgnored();
    void rowPixels_data();
    void rowPixels();
    void barPixels_data();
    void barPixels();
    void closingDeletesTheWindow();
    // Last: the dev service becomes the proxy.
    void demoData();

private:
    CloudEmoticonManagerWidget *openWindow(const QList<EmojiPacketDetail> &packs);
    // The defaults describe a pack that the user does not own and that has not been downloaded.
    EmojiPacketDetail pack(const QString &id, int status = 0, int downloadStatus = 0);
    // Paints the list so each row holds its button's rectangle.
    static void paint(List *list);
    static QPoint buttonOf(List *list, const QString &id);
    static QPoint textOf(List *list, const QString &id);
    static QImage paintRow(int state, double progress, int removeMode, bool hovered, int row);

    PackWindowTest::Rig m_rig;
    // The window can be deleted by closing it. The guarded pointer is then null, so cleanup() does
    // not delete it twice.
    QPointer<CloudEmoticonManagerWidget> m_window;
};

void TestEmojiPackManager::initTestCase()
{
    QString error;
    QVERIFY2(m_rig.start(&error), qPrintable(error));
}

// Before every test and every data row, so served replies and logged requests do not carry over.
void TestEmojiPackManager::init()
{
    m_rig.reset();
}

// The window goes first so that answers still under way no longer reach it. The gate is opened
// before the wait, because a held reply would keep the rig from becoming quiet.
void TestEmojiPackManager::cleanup()
{
    delete m_window.data();
    m_rig.service().releaseGate();
    EMOTICON_WAIT_VERIFY(PackWindowTest::Rig::quiet());
}

// Each pack has two emojis, and its texts are built from the id: "pa" becomes "pa name" and "pa
// introduction". Title and label checks further down rely on that pattern.
EmojiPacketDetail TestEmojiPackManager::pack(const QString &id, int status, int downloadStatus)
{
    EmojiPacketDetail result = m_rig.makePack(id, 2);
    result.name = id + QStringLiteral(" name");
    result.introduction = id + QStringLiteral(" introduction");
    result.status = status;
    result.downloadStatus = downloadStatus;
    return result;
}

// The list is set up before the window exists, because the window asks for it on its own when it
// is made. The spy is also older than the window, so the answer cannot be missed. Null means that
// the window was not shown or no list arrived; callers must check for it before using the form.
CloudEmoticonManagerWidget *TestEmojiPackManager::openWindow(const QList<EmojiPacketDetail> &packs)
{
    m_rig.serveList(packs);
    QSignalSpy listing(EmojiPlatform::instance(), &EmojiPlatform::signal_GetAllEmojiPacket);
    m_window = new CloudEmoticonManagerWidget;
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.data()) || !listing.wait(30000))
        return nullptr;
    return m_window.data();
}

void TestEmojiPackManager::paint(List *list)
{
    // repaint() paints at once, while update() would leave it to the event loop and the stored
    // rectangle could be out of date.
    list->viewport()->repaint();
}

// Paints first, since the hit rectangle is stored in the row by the painting. An unknown id leads
// to an empty rectangle and thus to x = -1 - 40 = -41, outside the viewport, so the click meets no
// row.
QPoint TestEmojiPackManager::buttonOf(List *list, const QString &id)
{
    paint(list);
    QStandardItem *item = list->itemOf(id);
    const QRect hit = item ? item->data(List::HitRectRole).toRect() : QRect();
    if (hit.isValid())
        return hit.center();
    // A row without a button: where the button or bar is painted.
    const QRect row = item ? list->visualRect(item->index()) : QRect();
    // The button takes the space from 70 to 20 pixels before the right edge and the bar from 64 to
    // 20, so 40 lies inside either.
    return QPoint(row.right() - 40, row.center().y());
}

// A point 120 pixels from the row's left edge and half-way down, well to the left of the button,
// for clicks that should open the detail.
QPoint TestEmojiPackManager::textOf(List *list, const QString &id)
{
    paint(list);
    QStandardItem *item = list->itemOf(id);
    const QRect row = item ? list->visualRect(item->index()) : QRect();
    return QPoint(row.x() + 120, row.center().y());
}

// The rule behind the rows: a failed download (2) gives Retry, except for an own pack in the own
// list, which counts as Added. Otherwise the status alone decides, Added for own packs and Add for
// the rest; whether a pack is downloaded makes no difference.
void TestEmojiPackManager::firstState_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("downloadStatus");
    QTest::addColumn<int>("removeMode");
    QTest::addColumn<int>("state");

    // The casts matter: the column was declared as int, and Qt Test insists on the same type for
    // the value.
    QTest::newRow("own, downloaded") << 1 << 1 << 0 << int(List::StateAdded);
    QTest::newRow("own, not downloaded") << 1 << 0 << 0 << int(List::StateAdded);
    QTest::newRow("own, failed") << 1 << 2 << 0 << int(List::StateRetry);
    QTest::newRow("own, failed, own list") << 1 << 2 << 1 << int(List::StateAdded);
    QTest::newRow("not own") << 0 << 0 << 0 << int(List::StateAdd);
    QTest::newRow("not own, downloaded") << 0 << 1 << 0 << int(List::StateAdd);
    QTest::newRow("not own, failed") << 0 << 2 << 0 << int(List::StateRetry);
    QTest::newRow("not own, failed, own list") << 0 << 2 << 1 << int(List::StateRetry);
}

// Works on a bare list without a window or service, so the state comes from the record and the
// mode alone.
void TestEmojiPackManager::firstState()
{
    QFETCH(int, status);
    QFETCH(int, downloadStatus);
    QFETCH(int, removeMode);
    QFETCH(int, state);
    EmojiPacketDetail record;
    record.packetId = QStringLiteral("p");
    record.status = status;
    record.downloadStatus = downloadStatus;
    List list;
    // Set before the packs, as the mode takes part in choosing each row's first state.
    list.setRemoveMode(removeMode);
    list.setPacketList({ record });
    QCOMPARE(stateOf(&list, QStringLiteral("p")), state);
    // Each row carries the mode itself, which is where the delegate reads it when it paints.
    QCOMPARE(list.itemOf(QStringLiteral("p"))->data(List::RemoveModeRole).toInt(), removeMode);
}

// A row is 76 pixels high and the list stops growing at 550. Seven packs need 7 * 76 = 532, eight
// would need 608 and are capped. Removing one of eight gives 532 again, while eleven of twelve
// still exceed the cap.
void TestEmojiPackManager::listHeightAndIndex_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("removed");
    QTest::addColumn<int>("heightAfterRemoval");

    QTest::newRow("7 packs") << QStringList { "a", "b", "c", "d", "e", "f", "g" } << 532 << 7
                             << "c" << 456;
    QTest::newRow("8 packs: capped")
        << QStringList { "a", "b", "c", "d", "e", "f", "g", "h" } << 550 << 8 << "h" << 532;
    // Splitting at the empty string yields the single letters plus empty ends, which are skipped,
    // leaving twelve ids.
    QTest::newRow("12 packs: capped")
        << QString("abcdefghijkl").split("", Qt::SkipEmptyParts) << 550 << 12 << "a" << 550;
    // Three rows but two different ids: the height is 2 * 76 = 152, and 76 once b is gone.
    QTest::newRow("a repeated id counts once")
        << QStringList { "a", "b", "a" } << 152 << 3 << "b" << 76;
}

void TestEmojiPackManager::listHeightAndIndex()
{
    QFETCH(QStringList, ids);
    QFETCH(int, height);
    QFETCH(int, rows);
    List list;
    QList<EmojiPacketDetail> packs;
    for (const QString &id : ids) {
        EmojiPacketDetail record;
        record.packetId = id;
        record.name = id;
        packs.append(record);
    }
    list.setPacketList(packs);
    QCOMPARE(list.height(), height);
    QCOMPARE(list.itemModel()->rowCount(), rows);
    // With a repeated id the index points to its last row: for a, b, a it is row 2.
    QCOMPARE(list.itemOf(ids.first())->row(), ids.lastIndexOf(ids.first()));
    // Updates reach the indexed row only.
    list.updatePacketState(ids.first(), List::StateDownloading, 0.5);
    // Counts the rows in the downloading state. For a, b, a just the last row may change, although
    // the first has the same id.
    int downloading = 0;
    for (int row = 0; row < rows; ++row)
        downloading
            += list.itemModel()->item(row)->data(List::StateRole).toInt() == List::StateDownloading;
    QCOMPARE(downloading, 1);

    // A removed pack leaves the list shorter, down from the cap too.
    QFETCH(QString, removed);
    QFETCH(int, heightAfterRemoval);
    // A fresh list, so the state change above has no part in the removal.
    List shrinking;
    shrinking.setPacketList(packs);
    shrinking.removePacket(removed);
    QVERIFY(!shrinking.itemOf(removed));
    QCOMPARE(shrinking.height(), heightAfterRemoval);

    // A second, shorter list replaces the rows, the index and the height.
    list.setPacketList(packs.mid(0, 2));
    QCOMPARE(list.itemModel()->rowCount(), 2);
    // packetCount() counts different ids, whereas the model counts rows.
    QCOMPARE(list.packetCount(), ids.at(0) == ids.at(1) ? 1 : 2);
    QCOMPARE(list.height(), list.packetCount() * 76);
    QVERIFY(!list.itemOf(ids.last()) || packs.mid(0, 2).size() == 2);
    // Removing an id that the list does not hold must leave the rows alone.
    list.removePacket(QStringLiteral("unknown"));
    QCOMPARE(list.itemModel()->rowCount(), 2);
}

// The window asks for the list once, fills the rows from the answer and then replaces each default
// cover when its file has arrived.
void TestEmojiPackManager::constructionAsksOnceAndCoversFollow()
{
    const QList<EmojiPacketDetail> packs { pack("pa"), pack("pb"), pack("pc") };
    // Connected before the window exists, since cover downloads may begin as soon as the list is
    // in.
    QSignalSpy covers(EmojiPlatform::instance(), &EmojiPlatform::signal_downloadPackageCoverFinish);
    CloudEmoticonManagerWidget *window = openWindow(packs);
    QVERIFY(window);
    const ManagerForm ui(window);
    QCOMPARE(m_rig.listRequests(), 1);
    // The first view: the outer stack on the manager page, the inner one on the add list, the
    // manager entry visible and the back button hidden.
    QCOMPARE(ui->stackedWidget->currentWidget(), ui->managerPage);
    QCOMPARE(ui->stackedWidget_2->currentWidget(), ui->addPage);
    QCOMPARE(window->windowTitle(), CloudEmoticonManagerWidget::tr("addemotion"));
    QCOMPARE(ui->lbltitle->text(), CloudEmoticonManagerWidget::tr("addemotion"));
    QVERIFY(ui->managerWidget->isVisibleTo(window));
    QVERIFY(!ui->btnBack->isVisibleTo(window));
    QCOMPARE(ui->addListView->itemModel()->rowCount(), 3);
    QCOMPARE(ui->addListView->itemOf("pb")->data(List::NameRole).toString(),
             QStringLiteral("pb name"));
    QCOMPARE(ui->addListView->itemOf("pb")->data(List::IntroductionRole).toString(),
             QStringLiteral("pb introduction"));
    // The own list holds pb before its cover is on disk.
    ui->removeListView->setPacketList({ packs.at(1) });
    // No file is on disk for this cover yet, so the row shows the default picture.
    QCOMPARE(ui->removeListView->itemOf("pb")->data(List::CoverRole).toString(),
             QStringLiteral("Resources/images/icon/promotiondefault.png"));

    EMOTICON_WAIT_COMPARE(covers.size(), 3);
    for (const EmojiPacketDetail &shown : packs)
        EMOTICON_WAIT_COMPARE(
            ui->addListView->itemOf(shown.packetId)->data(List::CoverRole).toString(),
            EmojiPacketPaths::coverPath(shown));
    // A finished cover updates both lists, so a pack shown in each of them does not keep the
    // default in one.
    QCOMPARE(ui->removeListView->itemOf("pb")->data(List::CoverRole).toString(),
             EmojiPacketPaths::coverPath(packs.at(1)));
    // Leaves time for a second list request that the covers or the filling might wrongly cause.
    QTest::qWait(50);
    QCOMPARE(m_rig.listRequests(), 1);
}

// Follows a row from Add through the bar to Added, then through a failure to Retry and back. The
// add request goes out first; the download reports then reach the row by its pack id.
void TestEmojiPackManager::buttonClicksAddAndFollowTheDownload()
{
    const EmojiPacketDetail added = pack("pa");
    // The second pack arrives with a failed download, so its row starts as Retry.
    CloudEmoticonManagerWidget *window = openWindow({ added, pack("pf", 0, 2) });
    QVERIFY(window);
    List *list = ManagerForm(window)->addListView;
    m_rig.serveAdd(added);
    // Holds the first picture, which keeps the download unfinished while the bar is being checked.
    m_rig.store().setPacing(added.emojis.first().emojiId, FakeReply().setGated());
    QSignalSpy finishes(EmojiPlatform::instance(), &EmojiPlatform::signal_downloadPackageFinish);
    QSignalSpy details(list, &List::signal_detailEmotionPacket);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, buttonOf(list, "pa"));
    // An empty bar at once.
    QCOMPARE(stateOf(list, "pa"), int(List::StateDownloading));
    QCOMPARE(list->itemOf("pa")->data(List::ProgressRole).toDouble(), 0.0);
    EMOTICON_WAIT_COMPARE(m_rig.addRequests(), QStringList { "pa" });
    // Emitted by hand and checked before the event loop runs again, so no real report comes
    // between. One of four gives 0.25.
    emit EmojiPlatform::instance()->signal_downloadPackageProgress("pa", 1, 4);
    QCOMPARE(list->itemOf("pa")->data(List::ProgressRole).toDouble(), 0.25);
    EMOTICON_WAIT_COMPARE(m_rig.service().gateHeld(), 1);
    QCOMPARE(stateOf(list, "pa"), int(List::StateDownloading));
    m_rig.service().releaseGate();
    // The first real finish. The false one emitted by hand below is the second, and the repeated
    // download brings the count to three.
    EMOTICON_WAIT_COMPARE(finishes.size(), 1);
    QCOMPARE(stateOf(list, "pa"), int(List::StateAdded));
    // A click on the button adds the pack and does not open its detail page as well.
    QVERIFY(details.isEmpty());

    // A failed download turns the row to Retry; Retry adds again.
    emit EmojiPlatform::instance()->signal_downloadPackageFinish("pa", false);
    QCOMPARE(stateOf(list, "pa"), int(List::StateRetry));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, buttonOf(list, "pa"));
    // Retry goes straight back to the bar, before the service has answered.
    QCOMPARE(stateOf(list, "pa"), int(List::StateDownloading));
    EMOTICON_WAIT_COMPARE(m_rig.addRequests(), (QStringList { "pa", "pa" }));
    EMOTICON_WAIT_COMPARE(finishes.size(), 3);
    QCOMPARE(stateOf(list, "pa"), int(List::StateAdded));
    // The row that came as Retry adds too.
    m_rig.serveAdd(pack("pf"));
    // This row was not added before, so its Retry state came from the record and not from a
    // failure in this window.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, buttonOf(list, "pf"));
    EMOTICON_WAIT_COMPARE(m_rig.addRequests(), (QStringList { "pa", "pa", "pf" }));
    EMOTICON_WAIT_COMPARE(stateOf(list, "pf"), int(List::StateAdded));
}

// A refusal comes before any download, so the row must leave the bar because of the add answer
// itself.
void TestEmojiPackManager::refusedAddTurnsTheRowToRetry()
{
    CloudEmoticonManagerWidget *window = openWindow({ pack("pr") });
    QVERIFY(window);
    List *list = ManagerForm(window)->addListView;
    m_rig.refuseAdd();
    QSignalSpy added(EmojiPlatform::instance(), &EmojiPlatform::signal_AddEmojiPacket);

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, buttonOf(list, "pr"));
    // The bar is shown on the click, ahead of the answer; this is the state that the refusal has
    // to undo.
    QCOMPARE(stateOf(list, "pr"), int(List::StateDownloading));
    EMOTICON_WAIT_COMPARE(added.size(), 1);
    QCOMPARE(stateOf(list, "pr"), int(List::StateRetry));
}

// A left click that does not hit a button opens the detail page, even on a spot where other rows
// have one. Title and page change on the click, with the name from the row; the content follows
// with the platform's answer.
void TestEmojiPackManager::otherClicksOpenTheDetail()
{
    const QList<EmojiPacketDetail> packs { pack("pa"), pack("po", 1, 1), pack("pd") };
    // po is the user's own: the listing shows it as Added.
    m_rig.storeOwnPacks({ packs.at(1) });
    CloudEmoticonManagerWidget *window = openWindow(packs);
    QVERIFY(window);
    const ManagerForm ui(window);
    List *list = ui->addListView;
    m_rig.serveDetails(packs);
    QSignalSpy adds(list, &List::signal_addEmoticonPacket);
    QSignalSpy details(EmojiPlatform::instance(), &EmojiPlatform::signal_PacketDetail);

    // onButton picks the button's place, whether or not the row really has a button there.
    struct Case
    {
        const char *id;
        bool onButton;
    };
    // Puts a half-full bar where the button was, so the row has no hit rectangle.
    list->updatePacketState("pd", List::StateDownloading, 0.5);
    int opened = 0;
    QCOMPARE(stateOf(list, "po"), int(List::StateAdded));
    // Three ways to miss a button: the text of an addable row, the label of an added one, and a
    // running bar.
    for (const Case &click : { Case { "pa", false }, Case { "po", true }, Case { "pd", true } }) {
        const QPoint at = click.onButton ? buttonOf(list, click.id) : textOf(list, click.id);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        ++opened;
        QCOMPARE(ui->stackedWidget->currentWidget(), ui->showDetailPage);
        QCOMPARE(window->windowTitle(), QString(click.id) + QStringLiteral(" name"));
        QCOMPARE(ui->lbltitle->text(), QString(click.id) + QStringLiteral(" name"));
        QVERIFY(ui->btnBack->isVisibleTo(window));
        QVERIFY(!ui->managerWidget->isVisibleTo(window));
        // Each click adds one answer, so the running count shows that this click's detail has
        // arrived before its id is compared.
        EMOTICON_WAIT_COMPARE(details.size(), opened);
        QCOMPARE(ui->detailWidget->shownPacket().packetId, QString(click.id));
        // The list must be showing again before the next click can reach it.
        window->slot_back();
    }
    // The own pack's detail comes from the store.
    QCOMPARE(m_rig.detailRequests(), (QStringList { "pa", "pd" }));
    // None of the three clicks may be taken for an add, neither as a signal nor as a request.
    QVERIFY(adds.isEmpty());
    QVERIFY(m_rig.addRequests().isEmpty());

    // A failed detail leaves the reset page under the new title.
    window->slot_detailEmotionPacket("unknown", "Unknown");
    // Three clicks and this call make four answers; the failed one is signalled too.
    EMOTICON_WAIT_COMPARE(details.size(), 4);
    QCOMPARE(window->windowTitle(), QStringLiteral("Unknown"));
    // The page still holds the last pack that was shown, as a failed answer does not replace it.
    QCOMPARE(ui->detailWidget->shownPacket().packetId, QStringLiteral("pd"));
}

// Right clicks are ignored on the button as well as on the text, and so is a left click where
// there is no row.
void TestEmojiPackManager::clicksThatDoNothing()
{
    CloudEmoticonManagerWidget *window = openWindow({ pack("pa"), pack("pb") });
    QVERIFY(window);
    List *list = ManagerForm(window)->addListView;
    QSignalSpy adds(list, &List::signal_addEmoticonPacket);
    QSignalSpy details(list, &List::signal_detailEmotionPacket);
    // The list is as high as its rows; the viewport below them shows nothing.
    list->setFixedHeight(400);

    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, buttonOf(list, "pa"));
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, textOf(list, "pb"));
    // Two rows end at y = 152; this point is at 182, inside the enlarged list but below them.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(100, 76 * 2 + 30));
    QCOMPARE(adds.size(), 0);
    QCOMPARE(details.size(), 0);
    QCOMPARE(ManagerForm(window)->stackedWidget->currentWidget(), ManagerForm(window)->managerPage);
}

// Without a connection both kinds of click end in the same message: no signal, no request and no
// change of the row's state.
void TestEmojiPackManager::offlineClickOnlyTellsTheUser()
{
    CloudEmoticonManagerWidget *window = openWindow({ pack("pa") });
    QVERIFY(window);
    List *list = ManagerForm(window)->addListView;
    QSignalSpy adds(list, &List::signal_addEmoticonPacket);
    QSignalSpy details(list, &List::signal_detailEmotionPacket);
    // Taken offline only now, because the window needs the service to get its list.
    CommonFun::setConnected(false);
    // Has to exist before the clicks, as it must meet the message that each of them brings up: two
    // clicks, two seen.
    ModalAnswerer answerer;

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, buttonOf(list, "pa"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, textOf(list, "pa"));

    QCOMPARE(answerer.seen(), 2);
    QVERIFY(answerer.showed(List::tr("notexecuteoperation")));
    QCOMPARE(adds.size(), 0);
    QCOMPARE(details.size(), 0);
    QCOMPARE(stateOf(list, "pa"), int(List::StateAdd));
    QVERIFY(m_rig.addRequests().isEmpty());
}

// Opens the own packs by both ways in, then removes them one by one. The row goes only after the
// platform has confirmed, and the add list offers the pack again.
void TestEmojiPackManager::ownPacksAndRemoving()
{
    const QList<EmojiPacketDetail> own { pack("pa", 1, 1), pack("pb", 1, 1) };
    CloudEmoticonManagerWidget *window = openWindow(own);
    QVERIFY(window);
    const ManagerForm ui(window);
    m_rig.serveDetails(own);
    QSignalSpy ownAnswers(EmojiPlatform::instance(), &EmojiPlatform::signal_GetSelfEmojiPacket);

    ui->btnManager->click();
    QCOMPARE(window->windowTitle(), CloudEmoticonManagerWidget::tr("manageEmojisAdded"));
    QVERIFY(ui->btnBack->isVisibleTo(window));
    QVERIFY(!ui->managerWidget->isVisibleTo(window));
    // Nothing stored yet: the empty page, until the service's packs arrive.
    QCOMPARE(ui->stackedWidget_2->currentWidget(), ui->noEmojiePacketPage);
    // The switch from the empty page to the list is driven by this answer, without another click.
    EMOTICON_WAIT_COMPARE(ownAnswers.size(), 1);
    QCOMPARE(ui->stackedWidget_2->currentWidget(), ui->removePage);
    List *own_list = ui->removeListView;
    QCOMPARE(own_list->itemModel()->rowCount(), 2);
    // The state is the same as in the add list; the own list's mode is what turns the label into a
    // remove button.
    QCOMPARE(stateOf(own_list, "pa"), int(List::StateAdded));
    // Work that follows the answer has to settle, so that it does not mix with the requests
    // counted next.
    EMOTICON_WAIT_VERIFY(PackWindowTest::Rig::quiet());

    // Back, then a release on the manager area opens the own packs again.
    window->slot_back();
    QCOMPARE(ui->stackedWidget_2->currentWidget(), ui->addPage);
    // A baseline, as the requests made so far are counted too.
    const int lists = m_rig.listRequests();
    // The area around the button is a second way in; it reacts to the release of the mouse.
    QTest::mouseRelease(ui->managerWidget, Qt::LeftButton);
    // No empty page this time: the packs are stored from the first visit and are shown before the
    // service answers again.
    QCOMPARE(ui->stackedWidget_2->currentWidget(), ui->removePage);
    EMOTICON_WAIT_COMPARE(m_rig.listRequests(), lists + 1);
    EMOTICON_WAIT_VERIFY(PackWindowTest::Rig::quiet());

    // Zero is success; the test of a failed delete uses another code.
    m_rig.serveRemove(0);
    QSignalSpy deleted(EmojiPlatform::instance(), &EmojiPlatform::signal_DeleteEmojiPacket);
    QTest::mouseClick(own_list->viewport(), Qt::LeftButton, {}, buttonOf(own_list, "pa"));
    // The row stays until the platform confirms.
    QCOMPARE(own_list->itemModel()->rowCount(), 2);
    EMOTICON_WAIT_COMPARE(deleted.size(), 1);
    QCOMPARE(m_rig.removeRequests(), QStringList { "pa" });
    QCOMPARE(own_list->itemModel()->rowCount(), 1);
    QVERIFY(!own_list->itemOf("pa"));
    // Both lists react to the one confirmation, so the pack can be added again without reloading.
    QCOMPARE(stateOf(ui->addListView, "pa"), int(List::StateAdd));
    // One pack is left, so the list stays; the empty page comes with the last removal.
    QCOMPARE(ui->stackedWidget_2->currentWidget(), ui->removePage);

    QTest::mouseClick(own_list->viewport(), Qt::LeftButton, {}, buttonOf(own_list, "pb"));
    EMOTICON_WAIT_COMPARE(deleted.size(), 2);
    QCOMPARE(own_list->itemModel()->rowCount(), 0);
    QCOMPARE(ui->stackedWidget_2->currentWidget(), ui->noEmojiePacketPage);
    // The empty page serves both lists, and its text tells the user which of them is empty.
    QCOMPARE(ui->noEmojiPacketTip->text(), CloudEmoticonManagerWidget::tr("noEmojiPacketAdded"));
    QCOMPARE(stateOf(ui->addListView, "pb"), int(List::StateAdd));
}

// With a delete refused by the service, the own list, the add list and the visible page all stay
// as they were.
void TestEmojiPackManager::failedDeleteChangesNothing()
{
    CloudEmoticonManagerWidget *window = openWindow({ pack("pa", 1, 1) });
    QVERIFY(window);
    const ManagerForm ui(window);
    // Filled by hand, which saves the request for the own packs.
    ui->removeListView->setPacketList({ pack("pa", 1, 1) });
    window->showPage(CloudEmoticonManagerWidget::OwnPacksPage);
    m_rig.serveRemove(4002);
    // Taken before the click, so the check does not depend on which state the row happened to
    // start in.
    const int stateBefore = stateOf(ui->addListView, "pa");
    QSignalSpy deleted(EmojiPlatform::instance(), &EmojiPlatform::signal_DeleteEmojiPacket);

    QTest::mouseClick(ui->removeListView->viewport(), Qt::LeftButton, {},
                      buttonOf(ui->removeListView, "pa"));
    EMOTICON_WAIT_COMPARE(deleted.size(), 1);
    // Read after the answer has arrived, so the row was kept in spite of it and not merely because
    // it was still pending.
    QCOMPARE(ui->removeListView->itemModel()->rowCount(), 1);
    QCOMPARE(stateOf(ui->addListView, "pa"), stateBefore);
    QCOMPARE(ui->stackedWidget_2->currentWidget(), ui->removePage);
}

// An error and an empty list are treated alike: the flag is set and the empty page is shown with
// the tip of the list in view. Most answers here are emitted by hand and take effect before the
// emit returns.
void TestEmojiPackManager::emptyAnswersShowTheEmptyPage()
{
    m_rig.serveListReply(PackWindowTest::refusal(5001, QStringLiteral("down")));
    QSignalSpy listing(EmojiPlatform::instance(), &EmojiPlatform::signal_GetAllEmojiPacket);
    // openWindow() would serve a proper list in place of the refusal, so the window is made
    // directly.
    m_window = new CloudEmoticonManagerWidget;
    const ManagerForm ui(m_window);
    EMOTICON_WAIT_COMPARE(listing.size(), 1);
    QVERIFY(m_window->hasNoPackets());
    QCOMPARE(ui->stackedWidget_2->currentWidget(), ui->noEmojiePacketPage);
    QCOMPARE(ui->noEmojiPacketTip->text(), CloudEmoticonManagerWidget::tr("noEmojiPacket"));
    // pixmap() returns a pointer that is null when no picture was set, so it is tested before use.
    QVERIFY(ui->noEmojiPacketImg->pixmap() && !ui->noEmojiPacketImg->pixmap()->isNull());

    // An empty own list covers the own packs; back shows the add list's tip.
    m_window->showPage(CloudEmoticonManagerWidget::OwnPacksPage);
    emit EmojiPlatform::instance()->signal_GetSelfEmojiPacket(0, {});
    QCOMPARE(ui->noEmojiPacketTip->text(), CloudEmoticonManagerWidget::tr("noEmojiPacketAdded"));
    // The add list is still empty from the first answer; going back has to bring its own tip
    // instead of keeping the other one.
    m_window->slot_back();
    QCOMPARE(ui->stackedWidget_2->currentWidget(), ui->noEmojiePacketPage);
    QCOMPARE(ui->noEmojiPacketTip->text(), CloudEmoticonManagerWidget::tr("noEmojiPacket"));

    // While the detail page shows, such answers change nothing on screen.
    m_window->showPage(CloudEmoticonManagerWidget::DetailPage, QStringLiteral("Shown"));
    // An empty success here and an error code in the next line: neither may pull the user away
    // from the detail page.
    emit EmojiPlatform::instance()->signal_GetAllEmojiPacket(0, {});
    emit EmojiPlatform::instance()->signal_GetSelfEmojiPacket(3, {});
    QCOMPARE(ui->stackedWidget->currentWidget(), ui->showDetailPage);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Shown"));

    // A list that arrives clears the flag.
    emit EmojiPlatform::instance()->signal_GetAllEmojiPacket(0, { pack("pa") });
    // The flag follows the latest answer, even while the detail page is covering the list.
    QVERIFY(!m_window->hasNoPackets());
}

// Back returns to the list that the detail was opened from, and from the own packs on to the add
// list. The first half opens the detail from the own list, the second from the add list.
void TestEmojiPackManager::backFromTheDetailPage()
{
    const QList<EmojiPacketDetail> packs { pack("pa", 1, 1), pack("pb") };
    // pa is the user's own: its detail comes from the store, with its grid.
    m_rig.storeOwnPacks({ packs.first() });
    CloudEmoticonManagerWidget *window = openWindow(packs);
    QVERIFY(window);
    const ManagerForm ui(window);
    m_rig.serveDetails(packs);
    QSignalSpy details(EmojiPlatform::instance(), &EmojiPlatform::signal_PacketDetail);
    // The own list is filled directly; the stored copy above serves the detail request.
    ui->removeListView->setPacketList({ packs.first() });

    window->showPage(CloudEmoticonManagerWidget::OwnPacksPage);
    QTest::mouseClick(ui->removeListView->viewport(), Qt::LeftButton, {},
                      textOf(ui->removeListView, "pa"));
    EMOTICON_WAIT_COMPARE(details.size(), 1);
    // The pack was made with two emojis, so the grid has two cells; this makes the zero after the
    // reset meaningful.
    QCOMPARE(gridCells(ui->detailWidget), 2);
    window->slot_back();
    QCOMPARE(ui->stackedWidget->currentWidget(), ui->managerPage);
    QCOMPARE(ui->stackedWidget_2->currentWidget(), ui->removePage);
    QCOMPARE(window->windowTitle(), CloudEmoticonManagerWidget::tr("manageEmojisAdded"));
    // The page was reset: no grid, the default background, the texts kept.
    QCOMPARE(gridCells(ui->detailWidget), 0);
    QCOMPARE(ui->detailWidget->backgroundPath(), EmotionDetail::defaultBackground());
    QCOMPARE(detailName(ui->detailWidget), QStringLiteral("pa name"));

    // A second step back, from the own packs to the add list, where pb is clicked.
    window->slot_back();
    QTest::mouseClick(ui->addListView->viewport(), Qt::LeftButton, {},
                      textOf(ui->addListView, "pb"));
    // Read before the event loop runs: the old name remains until the answer for pb comes in.
    QCOMPARE(detailName(ui->detailWidget), QStringLiteral("pa name"));
    EMOTICON_WAIT_COMPARE(details.size(), 2);
    window->slot_back();
    QCOMPARE(ui->stackedWidget_2->currentWidget(), ui->addPage);
    QCOMPARE(window->windowTitle(), CloudEmoticonManagerWidget::tr("addemotion"));
}

// The detail page shows only the pack it waits for: a detail asked for
// earlier and answered late stays off it.
void TestEmojiPackManager::lateDetailOfAnotherPackIgnored()
{
    const QList<EmojiPacketDetail> packs { pack("pa"), pack("pb") };
    CloudEmoticonManagerWidget *window = openWindow(packs);
    QVERIFY(window);
    const ManagerForm ui(window);
    m_rig.serveDetails(packs);
    QSignalSpy details(EmojiPlatform::instance(), &EmojiPlatform::signal_PacketDetail);
    // Opens the detail page for pb and makes it the pack the page waits for.
    window->slot_detailEmotionPacket(QStringLiteral("pb"), QStringLiteral("pb name"));
    EMOTICON_WAIT_COMPARE(details.size(), 1);
    QCOMPARE(ui->detailWidget->shownPacket().packetId, QStringLiteral("pb"));
    // A successful answer, but for pa. The id alone is the reason to drop it, and neither the
    // stored pack nor the label may change.
    emit EmojiPlatform::instance()->signal_PacketDetail(0, packs.first());
    QCOMPARE(ui->detailWidget->shownPacket().packetId, QStringLiteral("pb"));
    QCOMPARE(detailName(ui->detailWidget), QStringLiteral("pb name"));
}

// Paints one row with the delegate alone, without a view, so that the pixels depend on nothing but
// the arguments. The row number matters, because the first row is drawn without a separator.
QImage TestEmojiPackManager::paintRow(int state, double progress, int removeMode, bool hovered,
                                      int row)
{
    QStandardItemModel model;
    // Fills the model up to the wanted row, so that the index really carries that number; all rows
    // have the same data.
    for (int i = 0; i <= row; ++i) {
        auto *item = new QStandardItem;
        item->setData(QStringLiteral("Pack"), List::NameRole);
        item->setData(state, List::StateRole);
        item->setData(progress, List::ProgressRole);
        item->setData(removeMode, List::RemoveModeRole);
        // There is no such picture, which makes the delegate fall back to its default cover.
        item->setData(QStringLiteral("missing.png"), List::CoverRole);
        model.appendRow(item);
    }
    QImage image(600, 76, QImage::Format_ARGB32);
    // Black shows through wherever the delegate leaves a pixel unpainted, so a missing background
    // cannot pass for white.
    image.fill(Qt::black);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    // The rectangle starts at the top for any row number, so the pixel positions are the same for
    // all rows.
    option.rect = QRect(0, 0, 600, 76);
    if (hovered)
        option.state |= QStyle::State_MouseOver;
    CloudEmoticonManagerListViewDelegate delegate;
    delegate.paint(&painter, option, model.index(row, 0));
    return image;
}

// The same state gives two looks: Added is a grey label without a hit rectangle in the add list
// and a clickable remove button in the own list.
void TestEmojiPackManager::rowPixels_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("removeMode");
    QTest::addColumn<QColor>("outline");
    QTest::addColumn<bool>("hit");

    QTest::newRow("add") << int(List::StateAdd) << 0 << QColor("#34BB9C") << true;
    QTest::newRow("added") << int(List::StateAdded) << 0 << QColor("#BBBBBB") << false;
    QTest::newRow("remove") << int(List::StateAdded) << 1 << QColor("#FEC5C5") << true;
    QTest::newRow("retry") << int(List::StateRetry) << 0 << QColor("#34BB9C") << true;
}

void TestEmojiPackManager::rowPixels()
{
    QFETCH(int, state);
    QFETCH(int, removeMode);
    QFETCH(QColor, outline);
    QFETCH(bool, hit);
    const QImage plain = paintRow(state, 0, removeMode, false, 0);
    // The button: 50 x 24 at 20 from the right, centred; a 1-pixel outline
    // between two pixel columns shows as two half-tone columns.
    const int left = 600 - 20 - 50;
    // The button starts at 26 and is 24 high, so this is y = 38, half-way down and away from the
    // corners.
    const int middle = (76 - 24) / 2 + 12;
    // The left edge lies between columns 529 and 530, and either may carry the half-tone.
    QVERIFY(near(plain.pixelColor(left, middle), blend(outline, 0.5))
            || near(plain.pixelColor(left - 1, middle), blend(outline, 0.5)));
    // This point is left of the button and below it, so it shows the row's background alone.
    QCOMPARE(plain.pixelColor(300, 70), QColor("#ffffff"));
    QCOMPARE(plain.pixelColor(300, 0), QColor("#ffffff")); // the first row has no separator
    // Painted as the second row with the mouse over it, which checks the hover colour and the
    // separator together.
    const QImage hovered = paintRow(state, 0, removeMode, true, 1);
    QCOMPARE(hovered.pixelColor(300, 70), QColor("#fafbfc"));
    // Every row but the first: a separator along its top.
    QVERIFY(hovered.pixelColor(300, 0) != QColor("#fafbfc"));
    QVERIFY(near(hovered.pixelColor(300, 0), QColor("#f2f3f5"), 6));
    // The default cover stands in for a file that cannot be read.
    QVERIFY(plain.pixelColor(15 + 30, 6 + 30) != QColor("#ffffff"));

    // A model of its own, because the one inside paintRow() is gone when that call returns and the
    // stored rectangle with it.
    QStandardItemModel model;
    auto *item = new QStandardItem;
    item->setData(state, List::StateRole);
    item->setData(removeMode, List::RemoveModeRole);
    model.appendRow(item);
    QImage image(600, 76, QImage::Format_ARGB32);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 600, 76);
    // The painting is what writes the rectangle into the row; the image itself is not looked at.
    CloudEmoticonManagerListViewDelegate().paint(&painter, option, model.index(0, 0));
    // The expected area is QRect(530, 26, 50, 24). An empty one means that the row offers nothing
    // to click.
    QCOMPARE(item->data(List::HitRectRole).toRect(),
             hit ? QRect(left, (76 - 24) / 2, 50, 24) : QRect());
}

// The bar is 44 pixels wide, so one of four fills 11. Zero of zero counts as done and fills it
// all. The LL suffix gives the values the declared column type.
void TestEmojiPackManager::barPixels_data()
{
    QTest::addColumn<qlonglong>("done");
    QTest::addColumn<qlonglong>("total");
    QTest::addColumn<int>("greenWidth");

    QTest::newRow("(0, 0): a pack without emojis is done") << 0LL << 0LL << 44;
    QTest::newRow("(5, 5)") << 5LL << 5LL << 44;
    QTest::newRow("(1, 4)") << 1LL << 4LL << 11;
    QTest::newRow("(0, 4)") << 0LL << 4LL << 0;
}

// The report goes through a real window to get the progress value, which is then painted apart
// from it at fixed positions.
void TestEmojiPackManager::barPixels()
{
    QFETCH(qlonglong, done);
    QFETCH(qlonglong, total);
    QFETCH(int, greenWidth);
    CloudEmoticonManagerWidget *window = openWindow({ pack("pa") });
    QVERIFY(window);
    List *list = ManagerForm(window)->addListView;
    emit EmojiPlatform::instance()->signal_downloadPackageProgress("pa", done, total);
    QCOMPARE(stateOf(list, "pa"), int(List::StateDownloading));
    const double progress = list->itemOf("pa")->data(List::ProgressRole).toDouble();
    // Dividing 0 by 0 would give NaN, which has no usable width; the value must be a real number
    // for that row too.
    QVERIFY(qIsFinite(progress));

    const QImage image = paintRow(List::StateDownloading, progress, 0, false, 0);
    // The bar spans x = 536 to 579 and is sampled at half the row's height, y = 38.
    const int trackX = 600 - 44 - 20;
    const int y = 76 / 2;
    // Counts the green pixels along the middle line; each match adds one.
    int green = 0;
    for (int x = trackX; x < trackX + 44; ++x)
        green += near(image.pixelColor(x, y), QColor("#34BB9C"), 8);
    // Two pixels of leeway, since those at the ends of the filled part can be blended.
    QVERIFY2(qAbs(green - greenWidth) <= 2, qPrintable(QString::number(green)));
    // Column 578 is almost at the right end and must still show the empty track, unless the bar is
    // full.
    if (greenWidth < 40)
        QVERIFY(near(image.pixelColor(trackX + 42, y), QColor("#F2F2F2"), 8));
    // No button: the row has no hit rectangle.
    QVERIFY(near(image.pixelColor(600 - 20 - 50, 20), QColor("#ffffff"), 2));
}

// The panel keeps at most one manager window: another click reuses it while it is open, and
// closing deletes it so that the next click makes a new one.
void TestEmojiPackManager::closingDeletesTheWindow()
{
    m_rig.serveList({ pack("pa") });
    CImageSelect *panel = CImageSelect::instance();
    // The panel is shared, so this makes sure that no earlier test has left a window behind.
    QVERIFY(!panel->packManager());

    panel->addPackButton()->click();
    // Guarded, so the test can see when the closed window is really gone.
    QPointer<QWidget> first = panel->packManager();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    // An empty text means that no fault was found in the window's position.
    QCOMPARE(TestSupport::placementFault(first, nullptr), QString());
    QVERIFY(first->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(first->windowFlags().testFlag(Qt::FramelessWindowHint));
    panel->addPackButton()->click();
    // The same pointer as before: the second click did not open another window.
    QCOMPARE(panel->packManager(), first.data());

    QVERIFY(EmoticonTestKit::clickControl(first, "btnClose"));
    // Qt deletes a window closed this way later, from the event loop, so this has to be waited
    // for.
    EMOTICON_WAIT_VERIFY(!first);
    QVERIFY(!panel->packManager());
    panel->addPackButton()->click();
    QVERIFY(panel->packManager());
    // Handed to the member so that cleanup() deletes the second window.
    m_window = qobject_cast<CloudEmoticonManagerWidget *>(panel->packManager());
    QVERIFY(m_window);
    EMOTICON_WAIT_VERIFY(PackWindowTest::Rig::quiet());
}

// Walks through the sample packs as a new user would: list, empty own packs, covers, details, one
// add with its download, the own list, and at last the panel's picker. Each step builds on the
// previous ones, so their order matters.
void TestEmojiPackManager::demoData()
{
    // The demo's service and object store, as tools/run-demo starts them.
    const QString dir = TestSupport::makeCaseDir(QStringLiteral("demo"));
    // The objects are copied into the case's own folder, so the run does not work on the sample
    // files in the build tree.
    const QString store = dir + QStringLiteral("/store");
    QDir().mkpath(store);
    for (const QFileInfo &object :
         QDir(TestPaths::inBuildTree(SAMPLE_STORE)).entryInfoList(QDir::Files))
        QVERIFY(QFile::copy(object.absoluteFilePath(), store + "/" + object.fileName()));
    DevServiceProcess devService;
    QString error;
    QVERIFY2(devService.start(TestPaths::inBuildTree(DEVSERVICE_PROGRAM),
                              TestPaths::inBuildTree(SAMPLE_REPLIES), dir, &error, store),
             qPrintable(error));
    m_rig.context()->setEnvironmentType(0);
    // A new user's login refreshes the own packs first: the user holds none.
    EmojiPlatform::instance()->getSelfEmojiPacket();
    EMOTICON_WAIT_VERIFY(PackWindowTest::Rig::quiet());
    // Without this the rows could start as Added and the checks for Add below would have no firm
    // ground.
    QVERIFY(EmojiPlatform::instance()->getAddedEmojiPackets().isEmpty());
    QSignalSpy listing(EmojiPlatform::instance(), &EmojiPlatform::signal_GetAllEmojiPacket);
    QSignalSpy finishes(EmojiPlatform::instance(), &EmojiPlatform::signal_downloadPackageFinish);
    m_window = new CloudEmoticonManagerWidget;
    m_window->show();
    const ManagerForm ui(m_window);
    EMOTICON_WAIT_COMPARE(listing.size(), 1);

    List *list = ui->addListView;
    // The four ids are checked one by one below; the count shows that there is no further row.
    QCOMPARE(list->itemModel()->rowCount(), 4);
    for (const char *id : { "pack-cats", "pack-dogs", "pack-office", "pack-festival" }) {
        // The id doubles as the message, so a failure names the pack that is missing.
        QVERIFY2(list->itemOf(id), id);
        QCOMPARE(stateOf(list, id), int(List::StateAdd));
    }
    // The added packs: none yet, and the empty page says so.
    ui->btnManager->click();
    QCOMPARE(ui->stackedWidget_2->currentWidget(), ui->noEmojiePacketPage);
    QCOMPARE(ui->noEmojiPacketTip->text(), CloudEmoticonManagerWidget::tr("noEmojiPacketAdded"));
    EMOTICON_WAIT_VERIFY(PackWindowTest::Rig::quiet());
    // Checked once all is quiet, so the service's answer has also been seen to be empty.
    QCOMPARE(ui->removeListView->itemModel()->rowCount(), 0);
    m_window->slot_back();
    QCOMPARE(ui->stackedWidget_2->currentWidget(), ui->addPage);
    // The covers come from the store.
    EMOTICON_WAIT_VERIFY(list->itemOf("pack-dogs")->data(List::CoverRole).toString()
                         != QStringLiteral("Resources/images/icon/promotiondefault.png"));
    // The path in the row must lead to a complete file, not just differ from the default picture.
    QVERIFY(
        EmojiPacketPaths::isPresent(list->itemOf("pack-dogs")->data(List::CoverRole).toString()));

    // Each pack's detail page shows that pack: the service answers per pack.
    auto *description = ui->detailWidget->findChild<QLabel *>(QStringLiteral("lblEmotionDetail"));
    auto *operate = ui->detailWidget->findChild<PushButtonEx *>(QStringLiteral("btnOperate"));
    // Going through all the packs shows that each answer belongs to the pack asked for; a service
    // with one fixed answer would fail at the second.
    for (const char *id : { "pack-cats", "pack-dogs", "pack-office", "pack-festival" }) {
        const QString name = list->itemOf(id)->data(List::NameRole).toString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, textOf(list, id));
        // The title comes from the row on the click, whereas the label below it needs the answer
        // and is waited for.
        QCOMPARE(ui->lbltitle->text(), name);
        EMOTICON_WAIT_COMPARE(detailName(ui->detailWidget), name);
        // Takes the pack's own name in lower case, so a description left over from the previous
        // pack does not match.
        QCOMPARE(description->text(), QStringLiteral("A demo pack of %1.").arg(name.toLower()));
        QVERIFY(operate && operate->isVisibleTo(ui->detailWidget));
        QCOMPARE(operate->text(), EmotionDetail::tr("add"));
        m_window->slot_back();
    }

    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, buttonOf(list, "pack-dogs"));
    QCOMPARE(stateOf(list, "pack-dogs"), int(List::StateDownloading));
    EMOTICON_WAIT_COMPARE(finishes.size(), 1);
    // The signal's two arguments, the pack id and the success flag.
    QCOMPARE(finishes.first(), (QList<QVariant> { "pack-dogs", true }));
    QCOMPARE(stateOf(list, "pack-dogs"), int(List::StateAdded));
    // Another pack's row keeps its state; the download reports are matched by id.
    QCOMPARE(stateOf(list, "pack-cats"), int(List::StateAdd));
    // The added packs now hold that one, and the service's own list agrees:
    // its refresh removes nothing.
    ui->btnManager->click();
    QCOMPARE(ui->stackedWidget_2->currentWidget(), ui->removePage);
    EMOTICON_WAIT_VERIFY(PackWindowTest::Rig::quiet());
    QCOMPARE(ui->removeListView->itemModel()->rowCount(), 1);
    QCOMPARE(stateOf(ui->removeListView, "pack-dogs"), int(List::StateAdded));
    QCOMPARE(EmojiPlatform::instance()->getAddedEmojiPackets().size(), 1);
    m_window->slot_back();
    const EmojiPacketDetail stored
        = EmojiPlatform::instance()->getSavedEmojiPacketDetail("pack-dogs");
    // The stored record was marked as downloaded, with the same value that the first-state table
    // uses.
    QCOMPARE(stored.downloadStatus, 1);
    // Without this an empty pack would pass, as the loop below would have nothing to check.
    QVERIFY(!stored.emojis.isEmpty());
    for (const EmojiDetail &emoji : stored.emojis)
        QVERIFY(EmojiPacketPaths::isPresent(EmojiPacketPaths::picturePath(emoji)));

    // The picker shows the pack's button once the own packs come back.
    CImageSelect *panel = CImageSelect::instance();
    // Called directly with the stored packs, as if the platform had just answered.
    panel->slot_GetSelfEmojiPacket(0, EmojiPlatform::instance()->getAddedEmojiPackets());
    QVERIFY(panel->packButtons().contains(QStringLiteral("pack-dogs")));
    panel->showPanel(QStringLiteral("chat@tovane.test"), 0);
    static_cast<QAbstractButton *>(panel->packButtons().value("pack-dogs"))->click();
    auto *grid = panel->findChild<CImageTable *>(QStringLiteral("addedEmotionPackageTable"));
    // One cell for each stored emoji, so the picker shows the complete pack.
    QCOMPARE(grid->itemModel()->rowCount(), stored.emojis.size());
    // The panel is closed and all transfers are over before the service stops, so none of them is
    // cut off.
    panel->hidePanel();
    EMOTICON_WAIT_VERIFY(PackWindowTest::Rig::quiet());
    devService.stop(&m_rig.service());
}

// These tests show and paint widgets, which needs a full QApplication.
TOVANE_TEST_MAIN(TestEmojiPackManager, QApplication)
#include "tst_emoji_pack_manager.moc"
