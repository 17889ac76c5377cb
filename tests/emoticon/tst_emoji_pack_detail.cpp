// The emoji-pack detail page: what each pack record shows (operate button or
// download box, grid filled or cleared), the background, the grid's height,
// adding, cancelling, the download reports of its own pack only, the
// view-only grid and going back.
#include "emoticontestkit.h"
#include "packwindow/emotiondetail.h"
#include "packwindowrig.h"
#include "panel/cimagetable.h"
#include "pushbuttonex.h"
#include "testmain.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>

namespace {

// The page's parts by their form names.
struct DetailForm
{
    // Each lookup needs both the object name and the widget type to match. findChild returns null
    // when either differs, so renaming a widget in the form means changing its string here too.
    explicit DetailForm(QWidget *page)
        : lblBackGroudImage(find<QLabel>(page, "lblBackGroudImage"))
        , lblEmotionName(find<QLabel>(page, "lblEmotionName"))
        , lblEmotionDetail(find<QLabel>(page, "lblEmotionDetail"))
        , processWidget(find<QWidget>(page, "processWidget"))
        , progressBar(find<QProgressBar>(page, "progressBar"))
        , btnCancel(find<QPushButton>(page, "btnCancel"))
        , btnOperate(find<PushButtonEx>(page, "btnOperate"))
        , listEmotionView(find<CImageTable>(page, "listEmotionView"))
        , scrollArea(find<QScrollArea>(page, "scrollArea"))
    { }
    // Returns the struct itself so that form()->btnOperate works on the temporary form() returns.
    // The temporary lasts to the end of the full expression, and the widget pointers copied out of
    // it stay valid for as long as the page does.
    const DetailForm *operator->() const { return this; }

    // findChild searches all descendants, not just direct children, so a part is found however
    // deeply the layouts nest it.
    template<typename T> static T *find(QWidget *page, const char *name)
    {
        return page->findChild<T *>(QLatin1String(name));
    }

    // Borrowed pointers: the widgets belong to the page and die with it.
    QLabel *lblBackGroudImage;
    QLabel *lblEmotionName;
    QLabel *lblEmotionDetail;
    QWidget *processWidget;
    QProgressBar *progressBar;
    QPushButton *btnCancel;
    PushButtonEx *btnOperate;
    CImageTable *listEmotionView;
    QScrollArea *scrollArea;
};

} // namespace

// QtTest runs initTestCase() once and wraps init() and cleanup() around each test function and
// each data row, so one rig serves the whole run while every row gets a fresh page. Some tests
// click through to the rig's service and wait for its answers. Others emit the EmojiPlatform
// signals or call the page's slots themselves and check the result at once.
class TestEmojiPackDetail : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void recordDecidesWhatShows_data();
    void recordDecidesWhatShows();
    void backgroundAndTexts();
    void gridHeight_data();
    void gridHeight();
    void addShowsTheBoxAndCancelWaitsForTheFinish();
    void refusedAddOffersRetry();
    void reportsOfThisPackOnly();
    void thumbnailsFillTheGrid();
    void gridIsViewOnly();
    void resetKeepsTheTexts();

private:
    // Looks the parts up anew on each call, so no pointer to a page from an earlier test can
    // linger.
    DetailForm form() const { return DetailForm(m_page.get()); }
    // The grid's model holds one row per picture, so the row count is the number of cells whatever
    // the layout on screen.
    int cells() const { return form()->listEmotionView->itemModel()->rowCount(); }
    // isVisibleTo() asks whether the widget would show if the page did, so the answer depends on
    // what the page hid and not on the state of its window.
    bool buttonShown() const { return form()->btnOperate->isVisibleTo(m_page.get()); }
    bool boxShown() const { return form()->processWidget->isVisibleTo(m_page.get()); }
    EmojiPacketDetail pack(const QString &id, int emojis, int status, int downloadStatus);

    PackWindowTest::Rig m_rig;
    std::unique_ptr<EmotionDetail> m_page;
};

void TestEmojiPackDetail::initTestCase()
{
    QString error;
    QVERIFY2(m_rig.start(&error), qPrintable(error));
}

void TestEmojiPackDetail::init()
{
    // The rig is reset before the page exists, so the new page starts against a clean service. The
    // fixed size keeps the layout the same for each test, and the wait for exposure lets clicks
    // and geometry work on a window that is really up.
    m_rig.reset();
    m_page = std::make_unique<EmotionDetail>();
    m_page->resize(524, 507);
    m_page->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
}

void TestEmojiPackDetail::cleanup()
{
    // The order matters. The page goes first so that late replies find no page to update, then the
    // gate opens so that a held download can end, and only then can the rig become quiet. This
    // also runs after a failed check, which may have left the gate closed.
    m_page.reset();
    m_rig.service().releaseGate();
    QTRY_VERIFY_WITH_TIMEOUT(PackWindowTest::Rig::quiet(), 30000);
}

// Builds a record whose texts follow from its id, so "pb" gives "pb name" and "pb description",
// and overwrites both states with the ones the test wants.
EmojiPacketDetail TestEmojiPackDetail::pack(const QString &id, int emojis, int status,
                                            int downloadStatus)
{
    EmojiPacketDetail result = m_rig.makePack(id, emojis);
    result.name = id + QStringLiteral(" name");
    result.description = id + QStringLiteral(" description");
    result.status = status;
    result.downloadStatus = downloadStatus;
    return result;
}

void TestEmojiPackDetail::recordDecidesWhatShows_data()
{
    // As the row names show, status 1 is an own pack and 0 is not. downloadStatus 2 is a failure,
    // while 1 means downloaded for an own pack but downloading for one that is not.
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("downloadStatus");
    QTest::addColumn<bool>("button");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("box");
    QTest::addColumn<int>("cells");

    // Before each row the page shows a pack of 3 emojis as "added" (disabled)
    // with the bar at 40.
    const QString added = EmotionDetail::tr("added");
    const QString retry = EmotionDetail::tr("retry");
    QTest::newRow("own, downloaded") << 1 << 1 << true << false << added << false << 5;
    QTest::newRow("own, failed") << 1 << 2 << true << true << retry << false << 5;
    QTest::newRow("own, not downloaded: button unchanged")
        << 1 << 0 << true << false << added << false << 5;
    // Packs that are not own expect 0 cells: the 3 cells of the earlier pack have to be cleared,
    // not just left unfilled.
    QTest::newRow("not own") << 0 << 0 << true << true << EmotionDetail::tr("add") << false << 0;
    QTest::newRow("not own, failed") << 0 << 2 << true << true << retry << false << 0;
    QTest::newRow("not own, downloading: box at its value")
        << 0 << 1 << false << false << added << true << 0;
}

void TestEmojiPackDetail::recordDecidesWhatShows()
{
    QFETCH(int, status);
    QFETCH(int, downloadStatus);
    QFETCH(bool, button);
    QFETCH(bool, enabled);
    QFETCH(QString, text);
    QFETCH(bool, box);
    QFETCH(int, cells);
    // The first pack has 3 emojis and the second 5, so the cell count tells a stale grid (3) from
    // a filled (5) and a cleared one (0).
    m_page->setPacketDetail(pack(QStringLiteral("pp"), 3, 1, 1));
    form()->progressBar->setValue(40);
    QCOMPARE(this->cells(), 3);

    m_page->setPacketDetail(pack(QStringLiteral("pq"), 5, status, downloadStatus));

    QCOMPARE(buttonShown(), button);
    QCOMPARE(boxShown(), box);
    QCOMPARE(form()->btnOperate->isEnabled(), enabled);
    QCOMPARE(form()->btnOperate->text(), text);
    // No record may move the bar, not even the one that shows the box. The 40 set by hand has to
    // survive in every row.
    QCOMPARE(form()->progressBar->value(), 40);
    QCOMPARE(this->cells(), cells);
    QCOMPARE(m_page->shownPacket().packetId, QStringLiteral("pq"));
}

void TestEmojiPackDetail::backgroundAndTexts()
{
    const EmojiPacketDetail withFiles = pack(QStringLiteral("pb"), 1, 1, 1);
    // The files have to be on disk before the page gets the record, because the page chooses
    // between the pack's background and the default one at that moment.
    PackWindowTest::Rig::writePackFiles(withFiles);
    QVERIFY(PackWindowTest::Rig::writeFile(
        EmojiPacketPaths::backgroundPath(withFiles),
        QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAA"
                               "DUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==")));
    m_page->setPacketDetail(withFiles);
    QCOMPARE(m_page->backgroundPath(), EmojiPacketPaths::backgroundPath(withFiles));
    // pixmap() returns a null pointer when the label has no picture, so the pointer is checked
    // before the picture itself.
    QVERIFY(form()->lblBackGroudImage->pixmap() && !form()->lblBackGroudImage->pixmap()->isNull());
    QCOMPARE(form()->lblEmotionName->text(), QStringLiteral("pb name"));
    QCOMPARE(form()->lblEmotionDetail->text(), QStringLiteral("pb description"));
    QCOMPARE(form()->lblEmotionDetail->toolTip(), QStringLiteral("pb description"));

    // No file in the pack folder: the default picture.
    m_page->setPacketDetail(pack(QStringLiteral("pn"), 1, 1, 1));
    QCOMPARE(m_page->backgroundPath(), EmotionDetail::defaultBackground());
    QVERIFY(form()->lblBackGroudImage->pixmap() && !form()->lblBackGroudImage->pixmap()->isNull());

    // A background that arrives later replaces it, for the shown pack only.
    m_page->slot_updateBackGroudImage(QStringLiteral("other"),
                                      EmojiPacketPaths::backgroundPath(withFiles));
    QCOMPARE(m_page->backgroundPath(), EmotionDetail::defaultBackground());
    // Showing the pack and then resetting brings the default background back while the page still
    // remembers "pb". The slot call that follows therefore matches the shown pack and makes a
    // visible change.
    m_page->setPacketDetail(withFiles);
    m_page->resetPage();
    m_page->slot_updateBackGroudImage(QStringLiteral("pb"),
                                      EmojiPacketPaths::backgroundPath(withFiles));
    QCOMPARE(m_page->backgroundPath(), EmojiPacketPaths::backgroundPath(withFiles));
}

void TestEmojiPackDetail::gridHeight_data()
{
    // The expected heights fit emojis / 4 + 1 in whole numbers: 8 gives 3, 7 gives 2 and 1 gives
    // 1. A full last row thus still adds one more.
    QTest::addColumn<int>("emojis");
    QTest::addColumn<int>("cellHeights"); // -1: as before

    QTest::newRow("8: a row more than the full ones") << 8 << 3;
    QTest::newRow("7") << 7 << 2;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("none leaves the grid") << 0 << -1;
}

void TestEmojiPackDetail::gridHeight()
{
    QFETCH(int, emojis);
    QFETCH(int, cellHeights);
    // A pack of 12 comes first so that the row without emojis has something to keep: 12 cells and
    // the height read below.
    m_page->setPacketDetail(pack(QStringLiteral("pf"), 12, 1, 1));
    CImageTable *grid = form()->listEmotionView;
    const int before = grid->height();
    QCOMPARE(cells(), 12);

    m_page->setPacketDetail(pack(QStringLiteral("pg"), emojis, 1, 1));

    QCOMPARE(grid->height(), cellHeights < 0 ? before : grid->getCellSize() * cellHeights);
    QCOMPARE(cells(), emojis ? emojis : 12);
    // first() must not be called on an empty list, so the row without emojis skips the path check.
    if (emojis) {
        // The pictures are the pack folder's, named by the service.
        const EmojiDetail first = m_page->shownPacket().emojis.first();
        const QModelIndex cell = grid->itemModel()->index(0, 0);
        QCOMPARE(cell.data(CImageTable::PathRole).toString(), EmojiPacketPaths::picturePath(first));
    }
}

void TestEmojiPackDetail::addShowsTheBoxAndCancelWaitsForTheFinish()
{
    const EmojiPacketDetail shown = pack(QStringLiteral("pa"), 2, 0, 0);
    m_rig.serveAdd(shown);
    // The download stops at the first picture until the gate opens.
    m_rig.store().setPacing(shown.emojis.first().emojiId, FakeReply().setGated());
    m_page->setPacketDetail(shown);
    // A value other than 0, so that the check after the click proves that adding resets the bar.
    form()->progressBar->setValue(70);
    QSignalSpy finishes(EmojiPlatform::instance(), &EmojiPlatform::signal_downloadPackageFinish);

    // The box is expected right after the click, without a wait: the page switches over by itself
    // and does not hold out for a download report.
    QVERIFY(EmoticonTestKit::clickControl(m_page.get(), "btnOperate"));
    QVERIFY(!buttonShown());
    QVERIFY(boxShown());
    QCOMPARE(form()->progressBar->value(), 0);
    EMOTICON_WAIT_COMPARE(m_rig.addRequests(), QStringList { "pa" });
    // Waiting for the held gate makes sure that the download is under way when Cancel is clicked.
    // Without it the click could come before the first picture was requested.
    EMOTICON_WAIT_COMPARE(m_rig.service().gateHeld(), 1);

    // Cancelling does not bring the button back by itself. The box stays until the finish signal
    // reports the pack with false, and that comes only once the gate lets the held reply go.
    form()->btnCancel->click();
    QVERIFY(boxShown());
    QVERIFY(!buttonShown());
    m_rig.service().releaseGate();
    EMOTICON_WAIT_COMPARE(finishes.size(), 1);
    QCOMPARE(finishes.first(), (QList<QVariant> { "pa", false }));
    QVERIFY(!boxShown());
    QVERIFY(buttonShown());
    QVERIFY(form()->btnOperate->isEnabled());
    QCOMPARE(form()->btnOperate->text(), EmotionDetail::tr("retry"));
    // The record shown keeps what the service said.
    QCOMPARE(m_page->shownPacket().status, 0);
}

void TestEmojiPackDetail::refusedAddOffersRetry()
{
    m_rig.refuseAdd();
    m_page->setPacketDetail(pack(QStringLiteral("pr"), 2, 0, 0));
    // The spy is set up before the click so that the answer to it cannot be missed.
    QSignalSpy added(EmojiPlatform::instance(), &EmojiPlatform::signal_AddEmojiPacket);

    QVERIFY(EmoticonTestKit::clickControl(m_page.get(), "btnOperate"));
    QVERIFY(boxShown());
    EMOTICON_WAIT_COMPARE(added.size(), 1);
    QVERIFY(!boxShown());
    QVERIFY(buttonShown());
    QVERIFY(form()->btnOperate->isEnabled());
    QCOMPARE(form()->btnOperate->text(), EmotionDetail::tr("retry"));

    // A refusal naming another pack changes nothing.
    QVERIFY(EmoticonTestKit::clickControl(m_page.get(), "btnOperate"));
    EmojiPacketDetail other;
    other.packetId = QStringLiteral("other");
    emit EmojiPlatform::instance()->signal_AddEmojiPacket(4001, other);
    QVERIFY(boxShown());
    // Three signals in all: the first refusal, the one emitted by hand for "other" and the refusal
    // of the second click. Waiting for the last also keeps that request from running on past the
    // test.
    EMOTICON_WAIT_COMPARE(added.size(), 3);
}

void TestEmojiPackDetail::reportsOfThisPackOnly()
{
    EmojiPlatform *platform = EmojiPlatform::instance();
    m_page->setPacketDetail(pack(QStringLiteral("ps"), 2, 0, 0));

    // Both reports name another pack, so the button must keep its "add" text and the box must stay
    // hidden.
    emit platform->signal_downloadPackageProgress(QStringLiteral("other"), 1, 2);
    emit platform->signal_downloadPackageFinish(QStringLiteral("other"), true);
    QVERIFY(buttonShown());
    QVERIFY(!boxShown());
    QCOMPARE(form()->btnOperate->text(), EmotionDetail::tr("add"));

    // A progress report alone opens the box, with no click before it. The bar shows percent: 50 of
    // 200 gives 25.
    emit platform->signal_downloadPackageProgress(QStringLiteral("ps"), 50, 200);
    QVERIFY(boxShown());
    QVERIFY(!buttonShown());
    QCOMPARE(form()->progressBar->value(), 25);
    // A pack without emojis reports (0, 0): done.
    emit platform->signal_downloadPackageProgress(QStringLiteral("ps"), 0, 0);
    QCOMPARE(form()->progressBar->value(), 100);

    // Success leaves the button disabled as "added". The failure reported afterwards enables it
    // again as "retry", so the latest report decides.
    emit platform->signal_downloadPackageFinish(QStringLiteral("ps"), true);
    QVERIFY(!boxShown());
    QVERIFY(buttonShown());
    QVERIFY(!form()->btnOperate->isEnabled());
    QCOMPARE(form()->btnOperate->text(), EmotionDetail::tr("added"));
    emit platform->signal_downloadPackageFinish(QStringLiteral("ps"), false);
    QVERIFY(form()->btnOperate->isEnabled());
    QCOMPARE(form()->btnOperate->text(), EmotionDetail::tr("retry"));
}

void TestEmojiPackDetail::thumbnailsFillTheGrid()
{
    EmojiPlatform *platform = EmojiPlatform::instance();
    m_page->setPacketDetail(pack(QStringLiteral("pt"), 6, 0, 0));
    QCOMPARE(cells(), 0);

    // Neither report may fill the grid: the first names another pack, and the second names the
    // shown pack but says that its thumbnails failed.
    emit platform->signal_downloadPackageThumbnailsFinish(QStringLiteral("other"), true);
    emit platform->signal_downloadPackageThumbnailsFinish(QStringLiteral("pt"), false);
    QCOMPARE(cells(), 0);
    emit platform->signal_downloadPackageThumbnailsFinish(QStringLiteral("pt"), true);
    QCOMPARE(cells(), 6);

    // The reset empties the grid but not the page's memory of the pack, so slot_updateEmotion()
    // can fill it again with all 6 when the id matches.
    m_page->resetPage();
    m_page->slot_updateEmotion(QStringLiteral("other"));
    QCOMPARE(cells(), 0);
    m_page->slot_updateEmotion(QStringLiteral("pt"));
    QCOMPARE(cells(), 6);
}

void TestEmojiPackDetail::gridIsViewOnly()
{
    const EmojiPacketDetail shown = pack(QStringLiteral("pv"), 4, 1, 1);
    PackWindowTest::Rig::writePackFiles(shown);
    m_page->setPacketDetail(shown);
    CImageTable *grid = form()->listEmotionView;
    QSignalSpy selections(grid, &CImageTable::signal_selectEmoticon);
    // Row 1 is the second cell. The rectangle is in viewport coordinates, which is why the clicks
    // below go to the viewport. An invalid one would send them nowhere and let the test pass
    // without trying anything.
    const QRect cell = grid->visualRect(grid->itemModel()->index(1, 0));
    QVERIFY(cell.isValid());

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());

    QCOMPARE(selections.size(), 0);
    QVERIFY(!grid->selectionModel()->hasSelection());
}

void TestEmojiPackDetail::resetKeepsTheTexts()
{
    // 40 emojis make the grid taller than the scroll area, so there is something to scroll.
    const EmojiPacketDetail shown = pack(QStringLiteral("pz"), 40, 1, 1);
    m_page->setPacketDetail(shown);
    QScrollBar *bar = form()->scrollArea->verticalScrollBar();
    // The scroll range is known only after the layout has been processed, so the test waits for it
    // before moving to the bottom. Otherwise the bar would stay at 0 and the check after the reset
    // would prove nothing.
    QTRY_VERIFY(bar->maximum() > 0);
    bar->setValue(bar->maximum());

    m_page->resetPage();

    QCOMPARE(m_page->backgroundPath(), EmotionDetail::defaultBackground());
    QCOMPARE(cells(), 0);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(form()->lblEmotionName->text(), QStringLiteral("pz name"));
    QCOMPARE(form()->lblEmotionDetail->text(), QStringLiteral("pz description"));
}

// QApplication is needed because the tests create widgets. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
TOVANE_TEST_MAIN(TestEmojiPackDetail, QApplication)
#include "tst_emoji_pack_detail.moc"
