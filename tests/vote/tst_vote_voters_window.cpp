// The voters window of one option: its form, the option line, the first page
// of voters made into cells 15 at a time as the list scrolls, further pages
// from the service stand-in one at a time (ending at a short page), failures
// and retry, head pictures (own, on disk, asked of the peer core one contact
// a tick, replaced when they arrive), the contact card on a click, the cell
// painter's pixels at factors 1 and 2, closing and the scroll-bar looks.
#include "cbaseformex.h"
#include "cmacminmaxbutton.h"
#include "constants/shareddefinitions.h"
#include "core/commonfun.h"
#include "core/displayclock.h"
#include "core/mainsignalsender.h"
#include "core/timeoutscale.h"
#include "httptestkit.h"
#include "platform.h"
#include "records/contacts/myprofiledata.h"
#include "standinbed.h"
#include "testmain.h"
#include "voters/tableviewdelegate.h"
#include "voters/voteoptiondetail.h"
#include "voterskit.h"
#include "votetestkit.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace VoteTestKit;
using namespace VotersKit;

namespace {

// A cell as painted on white: empty when it looks right, else what is wrong.
QString checkCellPixels()
{
    // Positions below are written in logical pixels and multiplied by this factor, which is 1 when
    // scaleByDpi(100) gives 100 and 2 when it gives 200. The integer division means that only
    // whole factors can be checked this way.
    const int factor = CommonFun::scaleByDpi(100) / 100;
    QTemporaryDir folder;
    const QString headFile = folder.filePath(QStringLiteral("blue.png"));
    QImage blue(80, 80, QImage::Format_RGB32);
    blue.fill(QColor(20, 60, 220));
    blue.save(headFile);
    QStandardItemModel model;
    auto *item = new QStandardItem;
    // U+2588 is a solid block, so the text leaves areas filled with the pen colour itself.
    // Ordinary letters might leave only blended edge pixels, and the darkest one would then say
    // little about the pen.
    const QString blocks = QString(6, QChar(0x2588));
    item->setData(blocks, TableViewDelegate::NameRole);
    item->setData(blocks, TableViewDelegate::TimeRole);
    item->setData(headFile, TableViewDelegate::HeadPathRole);
    model.setItem(0, 0, item);
    // 160 x 60 is the size of one table cell, the same column width and row height that
    // firstDelivery() checks on the real table.
    QImage canvas(160 * factor, 60 * factor, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    {
        // The inner block ends the painter before any pixel of the canvas is read.
        QPainter painter(&canvas);
        QStyleOptionViewItem option;
        option.rect = canvas.rect();
        // Both states are set on purpose: a selection background or a focus frame drawn by the
        // delegate would then show up as a wrong pixel in the checks below.
        option.state |= QStyle::State_Selected | QStyle::State_HasFocus;
        TableViewDelegate().paint(&painter, option, model.index(0, 0));
    }
    auto colour = [&](int x, int y) { return canvas.pixelColor(x * factor, y * factor); };
    // The circle has its centre at (30, 30) and a radius of 20. The points at x = 11 and x = 49
    // lie 19 from the centre, so they must be just inside it.
    if (!near(colour(30, 30), QColor(20, 60, 220)) || !near(colour(11, 30), QColor(20, 60, 220))
        || !near(colour(49, 30), QColor(20, 60, 220)))
        return QStringLiteral("no round head at (10, 10) 40 x 40");
    // (11, 11) is inside the 40 x 40 square but about 27 from the centre, so a head drawn without
    // rounding fails here. x = 9 and x = 51 lie 21 from the centre, one pixel beyond the edge.
    if (!near(colour(11, 11), Qt::white) || !near(colour(9, 30), Qt::white)
        || !near(colour(51, 30), Qt::white))
        return QStringLiteral("the head goes beyond its circle");
    // The darkest pixel of each text band is its pen; nothing else is drawn.
    auto darkest = [&](int top, int height) {
        // The scan starts at x = 60, to the right of the head, so the picture cannot count as
        // text. Comparing red alone is enough to order the greys expected here; the whole colour
        // found is then compared by the caller.
        QColor found = Qt::white;
        for (int y = top * factor; y < (top + height) * factor; ++y)
            for (int x = 60 * factor; x < canvas.width(); ++x)
                if (canvas.pixelColor(x, y).red() < found.red())
                    found = canvas.pixelColor(x, y);
        return found;
    };
    // The name band covers rows 14 to 29 and the time band rows 32 to 45, both in logical pixels.
    // If the painter's layout moves, these bands and the two empty ones below have to move with
    // it.
    if (!near(darkest(14, 16), QColor(35, 35, 35), 3))
        return QStringLiteral("name drawn in ") + darkest(14, 16).name();
    if (!near(darkest(32, 14), QColor(143, 143, 143), 3))
        return QStringLiteral("time drawn in ") + darkest(32, 14).name();
    // The second look covers rows 0 to 12 only, so what is forgiven is row 13 alone at factor 1,
    // or rows 26 and 27 at factor 2.
    if (!near(darkest(0, 14), Qt::white))
        // A glyph may reach a pixel beyond its line; a pixel's margin is left.
        if (!near(darkest(0, 13), Qt::white))
            return QStringLiteral("something drawn above the name: ") + darkest(0, 13).name();
    if (!near(darkest(48, 12), Qt::white))
        return QStringLiteral("something drawn below the time: ") + darkest(48, 12).name();
    return QString();
}

} // namespace

// Runs in a process of its own, started by cellPixels(). The exit code carries the result: 0 for a
// right cell, 1 for wrong pixels with the reason on standard error, 3 when the process did not
// come up at factor 2.
TOVANE_CHILD_CASE(cellPixelsAtFactorTwo)
{
    Q_UNUSED(args)
    const QString wrong = checkCellPixels();
    // Without this check a child that ignored the setting would repeat the factor 1 test and pass.
    // This exit comes before the reason is written, so code 3 arrives without that text.
    if (CommonFun::scaleByDpi(100) != 200)
        return 3;
    QTextStream(stderr) << wrong;
    return wrong.isEmpty() ? 0 : 1;
}

// One service environment and one folder of pictures serve the whole run, while the bed, the
// replies and the request log are renewed for each test and each data row. A test therefore counts
// requests from zero and must set up the replies it needs itself.
class TestVoteVotersWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void form_data();
    void form();
    void optionInfo_data();
    void optionInfo();
    void firstDelivery();
    void emptyDelivery();
    void failures_data();
    void failures();
    void newFirstDelivery();
    void paging();
    void pagingNeverAsked();
    void pagingEnds_data();
    void pagingEnds();
    void pagingFailure();
    void stalePageDropped();
    void heads();
    void headUpdates();
    void clicks();
    void cellPixels();
    void closing();
    void scrollBarLooks();

private:
    void startBus();
    // Lists what the service was asked for since init() cleared its log. A request counts as soon
    // as it has arrived, even while its reply is still held at the gate.
    QList<FakeRequest> voterRequests()
    {
        return m_environment.service().requests(votersHost(), votersPath());
    }
    // Walks the model row by row, left to right, which is the order of the voters. The size of the
    // result is the number of cells made so far, and positions without an item are left out.
    QStringList cellUserIds(const Hosted &hosted) const;
    // Delivers `loaded` voters of an option of `selectNum` as the first page.
    void deliver(Hosted &hosted, int loaded, int selectNum);
    // Scrolls until fewer than 17 loaded voters lack a cell (or all have one).
    int scrollToLowWater(Hosted &hosted);

    // Declared before m_bed, which is built on its context: members are destroyed in reverse
    // order, so the environment outlives the bed.
    HttpTestKit::Environment m_environment;
    std::unique_ptr<Bed> m_bed;
    QTemporaryDir m_heads;
    QString m_headFile;
    QString m_myHead;
};

void TestVoteVotersWindow::initTestCase()
{
    QString error;
    QVERIFY2(m_environment.start(&error), qPrintable(error));
    m_environment.setEnvironmentType(2);
    m_headFile = m_heads.filePath(QStringLiteral("has-head.png"));
    QImage green(60, 60, QImage::Format_RGB32);
    green.fill(QColor(30, 200, 60));
    QVERIFY(green.save(m_headFile));
    m_myHead = m_heads.filePath(QStringLiteral("me.png"));
    QImage orange(60, 60, QImage::Format_RGB32);
    orange.fill(QColor(240, 140, 20));
    QVERIFY(orange.save(m_myHead));
    // The year of this fixed moment decides which voting times show their year. firstDelivery()
    // relies on it: a vote of 2024-12-31 is from an earlier year although it is only two days old.
    DisplayClock::setFixedNow(QDateTime(QDate(2025, 1, 2), QTime(10, 0)));
}

void TestVoteVotersWindow::init()
{
    m_bed.reset(new Bed(m_environment.context()));
    // Gives the user a head picture of their own, so that heads() can tell the cell of kMyself
    // from those that fall back to the default head.
    MyProfileData me;
    me.jid = kMyself;
    me.card.photoPath = m_myHead;
    CommonFun::setMyProfileData(me);
    m_environment.service().clearReplies();
    m_environment.service().clearLog();
    startBus();
}

void TestVoteVotersWindow::cleanup()
{
    // The test's local Hosted is already destroyed when this runs. Replies that are still alive
    // are waited for first, so that they do not outlast the bed they were started under or reach
    // into the next test.
    WAIT_VERIFY(HttpTestKit::liveReplies() == 0);
    m_environment.service().releaseGate();
    m_bed.reset();
}

void TestVoteVotersWindow::startBus()
{
    StandinBed::useFixture(QStringLiteral("voters"), standinFixture(m_headFile));
    m_bed->startBus();
}

QStringList TestVoteVotersWindow::cellUserIds(const Hosted &hosted) const
{
    QStringList ids;
    QStandardItemModel *model = hosted.model();
    // The last row may be filled only in part, and item() returns null for a position that was
    // never set. With 40 voters there are 14 rows and 42 positions, but 40 items.
    for (int row = 0; row < model->rowCount(); ++row)
        for (int column = 0; column < model->columnCount(); ++column)
            if (QStandardItem *item = model->item(row, column))
                ids << item->data(TableViewDelegate::UserIdRole).toString();
    return ids;
}

void TestVoteVotersWindow::deliver(Hosted &hosted, int loaded, int selectNum)
{
    // The option comes first because the window later uses its ids and its count when it asks for
    // pages. `selectNum` may exceed `loaded`: 1000 loaded of 2500 makes the window fetch more,
    // equal numbers make it ask nothing.
    hosted.window->setOptionInfo(QStringLiteral("v1"),
                                 option(QStringLiteral("o1"), QStringLiteral("Tea"), selectNum),
                                 false);
    hosted.window->setVoteUsers(true, voters(loaded), 200);
}

int TestVoteVotersWindow::scrollToLowWater(Hosted &hosted)
{
    int scrolls = 0;
    // Taken once before the loop, so a page that arrives while scrolling does not move the goal.
    // With 1000 loaded the loop goes on up to 983 cells: 64 scrolls give 975, the 65th gives 990
    // and ends it.
    const int loaded = hosted.window->voterList().size();
    while (cellUserIds(hosted).size() <= loaded - 17 && !hosted.window->allShown()) {
        hosted.scrollToBottom();
        ++scrolls;
    }
    return scrolls;
}

// Each row names a widget and the exact text of its style sheet. The comparison is literal, so
// even the double spaces count.
void TestVoteVotersWindow::form_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("style");
    QTest::newRow("optionWidget") << "optionWidget"
                                  << "QWidget{background-color: rgba(231,234,234, 255);  "
                                     "font-size:14px; color: rgba(35,35,35, 255);}";
    QTest::newRow("titleWidget")
        << "titleWidget"
        << "QWidget#titleWidget{background-color: rgba(241,244,244, 255);}";
    QTest::newRow("detailWidget")
        << "detailWidget"
        << "QWidget#detailWidget{background-color: rgba(241,244,244, 255);}";
    QTest::newRow("tableView") << "tableView"
                               << "QTableView{background-color: rgba(241,244,244, 255);}";
    QTest::newRow("numlbl") << "numlbl"
                            << "font-size:12px; color: rgba(143,143,143, 255);";
    QTest::newRow("retryBtn") << "retryBtn"
                              << "QPushButton{color: rgba(36,126,255, 255); background: "
                                 "transparent;font: 14px 'Microsoft YaHei'; border-style:none;}";
    QTest::newRow("label_2") << "label_2"
                             << "QLabel#label_2{font: 12px '微软雅黑';}";
    QTest::newRow("titlelabel") << "titlelabel"
                                << "font-family:Microsoft YaHei; font-size:14px; color:#000000;";
    QTest::newRow("btnExport")
        << "btnExport"
        << "QPushButton#btnExport{color: #34BB9C; background: transparent;font: 12px 'Microsoft "
           "YaHei'; border-style:none;}QPushButton#btnExport::disabled{color: #999999; "
           "background: transparent;font: 12px 'Microsoft YaHei'; border-style:none;}";
}

void TestVoteVotersWindow::form()
{
    QFETCH(QString, name);
    QFETCH(QString, style);
    QWidget host;
    host.show();
    // The host is its parent and deletes it at the end of the test, so there is no delete here.
    auto *window = new VoteOptionDetail(&host);
    QCOMPARE(window->objectName(), QStringLiteral("VoteOptionDetail"));
    // A child made after its parent was shown stays hidden until it is shown itself. The frameless
    // hint checked below does not turn it into a window of its own either.
    QVERIFY(window->isHidden());
    QVERIFY(!window->isWindow());
    QCOMPARE(window->minimumSize(), QSize(520, 360));
    QCOMPARE(window->maximumSize(), QSize(520, 360));
    QVERIFY(window->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(window->windowFlags() & Qt::FramelessWindowHint);
    QWidget *styled = window->findChild<QWidget *>(name);
    QVERIFY(styled);
    QCOMPARE(styled->styleSheet(), style);

    QVERIFY(qobject_cast<CBaseFormEx *>(window->findChild<QWidget *>("backWidget")));
    QVERIFY(window->findChild<CMacMinMaxButton *>("macMinMaxWidget")->isHidden());
    for (const char *part : { "titleWidget", "widget11", "widget12", "btnClose", "optionWidget",
                              "label", "piclbl", "optionlbl", "detailWidget", "detailpage",
                              "failpage", "faillbl", "label_2", "retryBtn" })
        QVERIFY2(window->findChild<QWidget *>(part), part);
    auto *pages = window->findChild<QStackedWidget *>("stackedWidget");
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("detailpage"));
    QCOMPARE(window->findChild<QLabel *>("titlelabel")->text(), QStringLiteral("投票选项详情"));
    QCOMPARE(window->findChild<QPushButton *>("retryBtn")->text(), QStringLiteral("点击重试"));
    // The expected text goes through the same translation context as the form, so the check holds
    // whichever translation is installed.
    QCOMPARE(window->findChild<QPushButton *>("btnExport")->text(),
             QCoreApplication::translate("VoteOptionDetail", "export"));
    QVERIFY(!window->findChild<QLabel *>("faillbl")->pixmap()->isNull());
    auto *table = window->findChild<QTableView *>("tableView");
    QVERIFY(table->horizontalHeader()->isHidden() && table->verticalHeader()->isHidden());
    QCOMPARE(table->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(table->selectionMode(), QAbstractItemView::NoSelection);
    QVERIFY(!table->showGrid());
    QVERIFY(qobject_cast<TableViewDelegate *>(table->itemDelegate()));
    window->show();
    QVERIFY(window->isVisible());
    QCOMPARE(window->size(), QSize(520, 360));
    // Three columns of 160 fill the 480 exactly. The width is read after show(), when the layout
    // has given the table its final size.
    QCOMPARE(table->width(), 480);
}

void TestVoteVotersWindow::optionInfo_data()
{
    QTest::addColumn<bool>("showPicture");
    QTest::newRow("text vote") << false;
    QTest::newRow("picture vote") << true;
}

void TestVoteVotersWindow::optionInfo()
{
    QFETCH(bool, showPicture);
    // The picture is put into the cache before the option is set, and its returned path is the one
    // expected in the style sheet.
    const QString picture = m_bed->cachePicture(QStringLiteral("tea.png"), testPicture(142, 142));
    Hosted hosted;
    hosted.window->setOptionInfo(QStringLiteral("v1"),
                                 option(QStringLiteral("o1"), QStringLiteral("Green tea"), 2500,
                                        "40", false, QStringLiteral("tea.png")),
                                 showPicture);
    QCOMPARE(hosted.window->findChild<QLabel *>("optionlbl")->text(), QStringLiteral("Green tea"));
    QCOMPARE(hosted.window->findChild<QLabel *>("numlbl")->text(),
             QCoreApplication::translate("VoteOptionDetail", "votetheoption")
                 + QStringLiteral("(2500)"));
    auto *piclbl = hosted.window->findChild<QLabel *>("piclbl");
    // Both rows name the same cached picture, so it is the flag and not the option's picture name
    // that decides. Without the flag the label stays hidden and its style sheet empty.
    QCOMPARE(piclbl->isVisible(), showPicture);
    QCOMPARE(piclbl->styleSheet(),
             showPicture ? QStringLiteral("QLabel#piclbl{border-image:url('%1');}").arg(picture)
                         : QString());
}

void TestVoteVotersWindow::firstDelivery()
{
    Hosted hosted;
    hosted.window->setOptionInfo(QStringLiteral("v1"),
                                 option(QStringLiteral("o1"), QStringLiteral("Tea"), 40), false);
    // Four voters of an earlier year among this year's.
    QList<VoteOptionSelectInfo> list = voters(40);
    const qint64 lastYear = QDateTime(QDate(2024, 12, 31), QTime(23, 5)).toMSecsSinceEpoch();
    // The positions sit on the edges of the batches: 1 and 14 fall in the first 15 cells, 15 is
    // the first cell made by scrolling and 39 is the last cell of all.
    for (int i : { 1, 14, 15, 39 })
        list[i].subTime = lastYear;
    hosted.window->setVoteUsers(true, list, 200);

    QStandardItemModel *model = hosted.model();
    QCOMPARE(cellUserIds(hosted).size(), 15);
    QCOMPARE(model->rowCount(), 5);
    for (int i = 0; i < 15; ++i) {
        // Voters fill the table three to a row: voter 14 is at row 4, column 2, and voter 15
        // starts row 5.
        QStandardItem *item = model->item(i / 3, i % 3);
        QVERIFY(item);
        QCOMPARE(item->data(TableViewDelegate::NameRole).toString(), list[i].userName);
        QCOMPARE(item->data(TableViewDelegate::UserIdRole).toString(), list[i].userId);
        QCOMPARE(item->data(TableViewDelegate::HeadPathRole).toString(),
                 Platform::programDirectory() + "/Resources/images/FriendDetail/defaultHead.png");
        // The expected format is worked out from the vote's year against 2025, the year of the
        // fixed clock. It holds for this first batch only.
        const QDateTime voted = QDateTime::fromMSecsSinceEpoch(list[i].subTime);
        QCOMPARE(item->data(TableViewDelegate::TimeRole).toString(),
                 voted.toString(voted.date().year() == 2025 ? "MM-dd hh:mm" : "yyyy-MM-dd hh:mm"));
    }
    QCOMPARE(model->item(0, 1)->data(TableViewDelegate::TimeRole).toString(),
             QStringLiteral("2024-12-31 23:05"));
    QCOMPARE(hosted.table()->rowHeight(0), 60);
    QCOMPARE(hosted.table()->columnWidth(2), 160);

    hosted.scrollToBottom();
    QCOMPARE(cellUserIds(hosted).size(), 30);
    QVERIFY(!hosted.window->allShown());
    // Cells made by scrolling leave the year out.
    QCOMPARE(model->item(5, 0)->data(TableViewDelegate::TimeRole).toString(),
             QStringLiteral("12-31 23:05"));
    hosted.scrollToBottom();
    // The third batch has only 10 voters left. 40 voters need 13 full rows and one more with a
    // single cell, hence the 14 rows and the last voter at (13, 0).
    QCOMPARE(cellUserIds(hosted).size(), 40);
    QCOMPARE(model->rowCount(), 14);
    QVERIFY(hosted.window->allShown());
    QCOMPARE(model->item(13, 0)->data(TableViewDelegate::TimeRole).toString(),
             QStringLiteral("12-31 23:05"));
    hosted.scrollToBottom();
    QCOMPARE(cellUserIds(hosted).size(), 40);
    // The option's count is 40 and all 40 were delivered, so no scroll had a reason to ask the
    // service.
    QVERIFY(voterRequests().isEmpty());
}

void TestVoteVotersWindow::emptyDelivery()
{
    Hosted hosted;
    deliver(hosted, 0, 0);
    // A successful delivery without voters is not a failure: the detail page stays up with an
    // empty table, and scrolling it must ask nothing.
    QCOMPARE(
        hosted.window->findChild<QStackedWidget *>("stackedWidget")->currentWidget()->objectName(),
        QStringLiteral("detailpage"));
    QCOMPARE(hosted.model()->rowCount(), 0);
    hosted.scrollToBottom();
    QCOMPARE(hosted.model()->rowCount(), 0);
    QVERIFY(voterRequests().isEmpty());
}

void TestVoteVotersWindow::failures_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("degraded") << 999;
    QTest::newRow("server error") << 500;
    QTest::newRow("no answer") << 0;
}

void TestVoteVotersWindow::failures()
{
    QFETCH(int, status);
    Hosted hosted;
    hosted.window->setOptionInfo(QStringLiteral("v1"),
                                 option(QStringLiteral("o1"), QStringLiteral("Tea"), 40), false);
    hosted.window->setVoteUsers(false, {}, status);
    auto *pages = hosted.window->findChild<QStackedWidget *>("stackedWidget");
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("failpage"));
    auto *text = hosted.window->findChild<QLabel *>("label_2");
    auto *retry = hosted.window->findChild<QPushButton *>("retryBtn");
    // Status 999 shows the text and offers no retry, so the rest of the test does not apply to it.
    // The other two rows are the reverse: a retry button and no text.
    if (status == 999) {
        QVERIFY(text->isVisible());
        QCOMPARE(
            text->text(),
            QCoreApplication::translate("VoteOptionDetail", "serviceUnavailableTryAgainLater"));
        QVERIFY(!retry->isVisible());
        return;
    }
    QVERIFY(!text->isVisible());
    QVERIFY(retry->isVisible());
    // Set only now, as nothing has been asked so far: the failure was handed in directly. The
    // click makes the window ask for page 1 itself, with the ids it kept from setOptionInfo().
    m_environment.service().setReply(votersHost(), votersPath(), page(voters(40)));
    QTest::mouseClick(retry, Qt::LeftButton);
    QTRY_COMPARE(pages->currentWidget()->objectName(), QStringLiteral("detailpage"));
    QCOMPARE(voterRequests().size(), 1);
    const QHash<QString, QString> fields = fieldsOf(voterRequests().first());
    QCOMPARE(fields.value("voteId"), QStringLiteral("v1"));
    QCOMPARE(fields.value("optionId"), QStringLiteral("o1"));
    QCOMPARE(fields.value("pageNo"), QStringLiteral("1"));
    QCOMPARE(fields.value("pageSize"), QStringLiteral("1000"));
    QCOMPARE(cellUserIds(hosted).size(), 15);
}

void TestVoteVotersWindow::newFirstDelivery()
{
    Hosted hosted;
    deliver(hosted, 40, 40);
    hosted.scrollToBottom();
    hosted.scrollToBottom();
    QVERIFY(hosted.window->allShown());
    // The second argument is the number of the first voter, so these are p00500 to p00504 and
    // share no id with the 40 before them.
    const QList<VoteOptionSelectInfo> others = voters(5, 500);
    hosted.window->setVoteUsers(true, others, 200);
    QCOMPARE(cellUserIds(hosted),
             (QStringList { "p00500", "p00501", "p00502", "p00503", "p00504" }));
    QCOMPARE(hosted.model()->rowCount(), 2);
    // It was true just before, and the new delivery clears it. It stays false although all five
    // voters have their cells: scrolling is what sets it, which is why loops that wait for it have
    // to scroll.
    QVERIFY(!hosted.window->allShown());
    // An earlier voter's new head reaches no cell.
    emit MainSignalSender::instance()->signal_UpdateFrdHead(QStringLiteral("p00039"), m_headFile);
    QCOMPARE(cellUserIds(hosted).size(), 5);
    QCOMPARE(hosted.window->voterList().size(), 5);
}

void TestVoteVotersWindow::paging()
{
    FakeService &service = m_environment.service();
    // Gated replies are held until releaseGate(), which lets the test look at the window while a
    // page is on its way. The queue is used in order: the first request gets voters 1000 to 1999,
    // the second gets 2000 to 2499.
    service.queueReply(votersHost(), votersPath(), page(voters(1000, 1000)).setGated());
    service.queueReply(votersHost(), votersPath(), page(voters(500, 2000)).setGated());
    // The peak records how many replies were held at once. It is reset here so that the check for
    // 1 further down covers this test alone and proves that pages 2 and 3 never overlapped.
    service.resetGatePeak();
    Hosted hosted;
    deliver(hosted, 1000, 2500);
    const int scrolls = scrollToLowWater(hosted);
    // 15 cells a scroll: the one that leaves fewer than 17 without a cell asks.
    QCOMPARE(scrolls, 65);
    QCOMPARE(cellUserIds(hosted).size(), 990);
    QTRY_COMPARE(service.gateHeld(), 1);
    QVERIFY(hosted.window->isFetching());
    // Scrolling on while the page is on its way asks nothing more.
    hosted.scrollToBottom();
    hosted.scrollToBottom();
    // That no request is sent cannot be waited for, so an unwanted one is given a moment to arrive
    // before the count is read.
    QTest::qWait(50);
    QCOMPARE(service.gateHeld(), 1);
    QCOMPARE(voterRequests().size(), 1);
    QCOMPARE(service.releaseGate(1), 1);
    // Page 3 follows at once, by itself.
    QTRY_COMPARE(service.gateHeld(), 1);
    // The held request is already the one for page 3, so page 2 must have been added by now: 1000
    // + 1000.
    QCOMPARE(hosted.window->voterList().size(), 2000);
    QCOMPARE(service.releaseGate(1), 1);
    QTRY_COMPARE(hosted.window->voterList().size(), 2500);
    QTRY_VERIFY(!hosted.window->isFetching());
    QCOMPARE(service.gatePeak(), 1);
    QStringList pages;
    for (const FakeRequest &request : voterRequests())
        pages << fieldsOf(request).value("pageNo") + "/" + fieldsOf(request).value("pageSize");
    QCOMPARE(pages, (QStringList { "2/1000", "3/1000" }));
    // Index 1000 is where page 2 joins page 1. Together with the last id this shows that the pages
    // were put one after the other without a gap or a repeat.
    QCOMPARE(hosted.window->voterList().at(1000).userId, QStringLiteral("p01000"));
    QCOMPARE(hosted.window->voterList().last().userId, QStringLiteral("p02499"));
    // The next scrolls make the cells of the new voters and ask nothing more.
    while (!hosted.window->allShown())
        hosted.scrollToBottom();
    QCOMPARE(cellUserIds(hosted).size(), 2500);
    QCOMPARE(voterRequests().size(), 2);
}

void TestVoteVotersWindow::pagingNeverAsked()
{
    Hosted hosted;
    // The first page is full, which alone could mean that more follow. The option's count of 1000
    // says otherwise, and the window goes by it.
    deliver(hosted, 1000, 1000);
    while (!hosted.window->allShown())
        hosted.scrollToBottom();
    QCOMPARE(cellUserIds(hosted).size(), 1000);
    QTest::qWait(50);
    QVERIFY(voterRequests().isEmpty());
}

void TestVoteVotersWindow::pagingEnds_data()
{
    QTest::addColumn<int>("secondPage");
    QTest::newRow("the service holds 1500 of 2500") << 500;
    QTest::newRow("an empty page 2") << 0;
}

void TestVoteVotersWindow::pagingEnds()
{
    QFETCH(int, secondPage);
    // A standing reply, not a queued one: a request too many would be answered as well and show up
    // in the count of requests below.
    m_environment.service().setReply(votersHost(), votersPath(), page(voters(secondPage, 1000)));
    Hosted hosted;
    deliver(hosted, 1000, 2500);
    scrollToLowWater(hosted);
    QTRY_COMPARE(voterRequests().size(), 1);
    QTRY_VERIFY(!hosted.window->isFetching());
    // Both rows end the chain below the promised 2500, at 1500 and at 1000 voters. A page with
    // fewer than 1000 voters is taken as the last, whatever the option's count says.
    QCOMPARE(hosted.window->voterList().size(), 1000 + secondPage);
    // For good: scrolling to the end asks no more.
    while (!hosted.window->allShown())
        hosted.scrollToBottom();
    hosted.scrollToBottom();
    QTest::qWait(50);
    QCOMPARE(voterRequests().size(), 1);
    QCOMPARE(cellUserIds(hosted).size(), 1000 + secondPage);
}

void TestVoteVotersWindow::pagingFailure()
{
    FakeService &service = m_environment.service();
    // Queued replies are used up before the standing one. The first request fails, the second gets
    // page 2, and the third falls to the standing reply, which is the short page 3.
    service.queueReply(votersHost(), votersPath(), FakeReply().setStatus(500));
    service.queueReply(votersHost(), votersPath(), page(voters(1000, 1000)));
    service.setReply(votersHost(), votersPath(), page(voters(500, 2000)));
    Hosted hosted;
    deliver(hosted, 1000, 2500);
    scrollToLowWater(hosted);
    QTRY_COMPARE(voterRequests().size(), 1);
    QTRY_VERIFY(!hosted.window->isFetching());
    QTest::qWait(50);
    // The chain ended with the failure ...
    QCOMPARE(voterRequests().size(), 1);
    // A failed page leaves the voters already loaded in place and does not advance the page
    // number, so the next request is for page 2 once more.
    QCOMPARE(hosted.window->voterList().size(), 1000);
    // ... until the next scroll, which asks page 2 again and goes on to the end.
    hosted.scrollToBottom();
    QTRY_COMPARE(hosted.window->voterList().size(), 2500);
    QStringList pages;
    for (const FakeRequest &request : voterRequests())
        pages << fieldsOf(request).value("pageNo");
    QCOMPARE(pages, (QStringList { "2", "2", "3" }));
}

void TestVoteVotersWindow::stalePageDropped()
{
    // A page asked for the earlier display arrives after a new first page:
    // it is not added to the new voters, and the new display asks afresh.
    FakeService &service = m_environment.service();
    service.queueReply(votersHost(), votersPath(), page(voters(1000, 1000)).setGated());
    Hosted hosted;
    deliver(hosted, 1000, 2500);
    scrollToLowWater(hosted);
    QTRY_COMPARE(service.gateHeld(), 1);
    // The order matters: the new first page is delivered while page 2 of the earlier one is still
    // held at the gate. It must end the fetching state at once, without waiting for that reply.
    hosted.window->setVoteUsers(true, voters(20, 5000), 200);
    QVERIFY(!hosted.window->isFetching());
    QCOMPARE(service.releaseGate(1), 1);
    // The late reply has to be dealt with completely before the list is read, or the check could
    // pass only because the page had not arrived yet.
    WAIT_VERIFY(HttpTestKit::liveReplies() == 0);
    QTest::qWait(50);
    QCOMPARE(hosted.window->voterList().size(), 20);
    QCOMPARE(hosted.window->voterList().first().userId, QStringLiteral("p05000"));
    QCOMPARE(voterRequests().size(), 1);
}

void TestVoteVotersWindow::heads()
{
    Hosted hosted;
    const qint64 now = QDateTime(QDate(2025, 1, 1), QTime(9, 0)).toMSecsSinceEpoch();
    // One voter for each case: the user, a contact without a picture, one with a picture on disk,
    // one who gets the default head without being asked for, the first missing contact again, and
    // a second missing one. Only kMissingA and kMissingB should lead to requests.
    const QList<VoteOptionSelectInfo> list {
        voter(kMyself, "me", now),        voter(kMissingA, "a", now),
        voter(kHasHead, "has", now),      voter(kKnownElsewhere, "elsewhere", now),
        voter(kMissingA, "a again", now), voter(kMissingB, "b", now),
    };
    hosted.window->setOptionInfo(QStringLiteral("v1"),
                                 option(QStringLiteral("o1"), QStringLiteral("Tea"), 6), false);
    hosted.window->setVoteUsers(true, list, 200);
    const QString defaultHead
        = Platform::programDirectory() + "/Resources/images/FriendDetail/defaultHead.png";
    QStringList heads;
    for (int i = 0; i < list.size(); ++i)
        heads
            << hosted.model()->item(i / 3, i % 3)->data(TableViewDelegate::HeadPathRole).toString();
    QCOMPARE(
        heads,
        (QStringList { m_myHead, defaultHead, m_headFile, defaultHead, defaultHead, defaultHead }));

    // The search goes by type alone, so it relies on this timer being the first QTimer found below
    // the window. A second timer in the form could make it pick the wrong one.
    auto *timer = hosted.window->findChild<QTimer *>();
    QVERIFY(timer && timer->isActive());
    QCOMPARE(timer->interval(), TimeoutScale::scaled(1000));
    // One contact a tick, in order, each once.
    QElapsedTimer sinceFirst;
    QTRY_COMPARE(m_bed->received("PeerCore", 4159).size(), 1);
    sinceFirst.start();
    QVERIFY(timer->isActive());
    QTRY_COMPARE(m_bed->received("PeerCore", 4159).size(), 2);
    // A tick later, not at once. The first is seen late on a loaded machine,
    // so half a tick is asked: contacts sent together arrive together.
    QVERIFY2(sinceFirst.elapsed() >= TimeoutScale::scaled(1000) / 2,
             qPrintable(QString::number(sinceFirst.elapsed())));
    // The timer stops by itself once no contact is left to ask for. Two more ticks are then waited
    // out, so that a repeated request for kMissingA, who is listed twice, would be seen.
    QTRY_VERIFY(!timer->isActive());
    QTest::qWait(TimeoutScale::scaled(1000) * 2);
    const QList<QJsonObject> requests = m_bed->received("PeerCore", 4159);
    QCOMPARE(requests.size(), 2);
    // Turns each argument of a recorded event into text, taking the first element where the value
    // is a list. Contact, version and flag can then be compared as one list of strings.
    auto values = [](const QJsonObject &event) {
        QStringList texts;
        for (const QJsonValue &arg : event.value("args").toArray()) {
            const QJsonValue value = arg.toObject().value("value");
            texts << (value.isArray() ? value.toArray().at(0).toVariant().toString()
                                      : value.toVariant().toString());
        }
        return texts;
    };
    QCOMPARE(values(requests.at(0)),
             (QStringList { kMissingA, QString::number(kMissingAVersion), "true" }));
    QCOMPARE(values(requests.at(1)),
             (QStringList { kMissingB, QString::number(kMissingBVersion), "true" }));

    // A new first page with the same voters asks nothing again.
    hosted.window->setVoteUsers(true, list, 200);
    QTest::qWait(TimeoutScale::scaled(1000) * 2);
    QCOMPARE(m_bed->received("PeerCore", 4159).size(), 2);
}

void TestVoteVotersWindow::headUpdates()
{
    Hosted hosted;
    const qint64 now = QDateTime(QDate(2025, 1, 1), QTime(9, 0)).toMSecsSinceEpoch();
    hosted.window->setOptionInfo(QStringLiteral("v1"),
                                 option(QStringLiteral("o1"), QStringLiteral("Tea"), 2), false);
    hosted.window->setVoteUsers(true, { voter(kMissingA, "a", now), voter(kMissingB, "b", now) },
                                200);
    const QString red = m_heads.filePath(QStringLiteral("red.png"));
    QImage picture(60, 60, QImage::Format_RGB32);
    picture.fill(QColor(230, 20, 20));
    QVERIFY(picture.save(red));
    QTableView *table = hosted.table();
    const QRect cell = table->visualRect(hosted.model()->index(0, 1));
    // The same head centre that checkCellPixels() uses, 30 pixels right of and below the corner of
    // the cell, here in the cell of kMissingB.
    const QPoint headCentre = cell.topLeft() + QPoint(30, 30);
    // Checked before the change, so that the red found later can only come from the update.
    QVERIFY(!near(grab(table->viewport()).pixelColor(headCentre), QColor(230, 20, 20), 10));

    // A contact who is not among the voters must change no cell. The signal is handled before emit
    // returns, so the model can be read on the next line.
    emit MainSignalSender::instance()->signal_UpdateFrdHead(QStringLiteral("nobody"), red);
    QCOMPARE(hosted.model()->item(0, 1)->data(TableViewDelegate::HeadPathRole).toString(),
             Platform::programDirectory() + "/Resources/images/FriendDetail/defaultHead.png");
    emit MainSignalSender::instance()->signal_UpdateFrdHead(kMissingB, red);
    QCOMPARE(hosted.model()->item(0, 1)->data(TableViewDelegate::HeadPathRole).toString(), red);
    QVERIFY(near(grab(table->viewport()).pixelColor(headCentre), QColor(230, 20, 20), 10));
    // One column width, 160, to the left is the head of kMissingA, which must not have changed
    // along with its neighbour.
    QVERIFY(!near(grab(table->viewport()).pixelColor(headCentre - QPoint(160, 0)),
                  QColor(230, 20, 20), 10));
}

void TestVoteVotersWindow::clicks()
{
    Hosted hosted;
    deliver(hosted, 4, 4);
    QTableView *table = hosted.table();
    // Row 1 holds one voter: its other two positions are empty.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(hosted.model()->index(1, 2)).center());
    // Four voters make two rows of 60, ending at y = 120, so this point is below the table's last
    // row and belongs to no index at all.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(470, 200));
    QTest::qWait(20);
    QVERIFY(m_bed->received("PeerPanel", 4278).isEmpty());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(hosted.model()->index(0, 2)).center());
    // Being exactly one, this also shows that neither of the two clicks before it sent its event
    // late.
    QTRY_COMPARE(m_bed->received("PeerPanel", 4278).size(), 1);
    QCOMPARE(m_bed->received("PeerPanel", 4278)
                 .first()
                 .value("args")
                 .toArray()
                 .at(0)
                 .toObject()
                 .value("value")
                 .toString(),
             QStringLiteral("p00002"));
}

void TestVoteVotersWindow::cellPixels()
{
    const QString wrong = checkCellPixels();
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // 192 is twice the usual 96 dots per inch. It is set before the child starts, so that the
    // child comes up with factor 2.
    qputenv("TOVANE_DPI", "192");
    const TestSupport::ChildResult child
        = TestSupport::runChild(QStringLiteral("cellPixelsAtFactorTwo"));
    // Put back before the result is checked: a failing QVERIFY2 returns at once and would leave
    // 192 behind for the tests that follow.
    qputenv("TOVANE_DPI", "96");
    QVERIFY2(child.exitCode == 0, child.standardError.constData());
}

void TestVoteVotersWindow::closing()
{
    Hosted hosted;
    bool visibleWhenSignalled = false;
    // The lambda runs while the signal is being emitted, so it records whether the window is still
    // on screen at that moment. Listeners must be told before the window hides, not after.
    connect(hosted.window, &VoteOptionDetail::signal_close, this,
            [&] { visibleWhenSignalled = hosted.window->isVisible(); });
    QSignalSpy closed(hosted.window, &VoteOptionDetail::signal_close);
    // Emits the button's signal by its name, so the test needs neither the class of the button nor
    // a real mouse click.
    QMetaObject::invokeMethod(hosted.window->findChild<QWidget *>("btnClose"), "clicked");
    QCOMPARE(closed.count(), 1);
    QVERIFY(visibleWhenSignalled);
    QVERIFY(!hosted.window->isVisible());
    // The hidden title-bar group closes too.
    hosted.window->show();
    emit hosted.window->findChild<CMacMinMaxButton *>("macMinMaxWidget")->closeClicked();
    QCOMPARE(closed.count(), 2);
    QVERIFY(!hosted.window->isVisible());
}

void TestVoteVotersWindow::scrollBarLooks()
{
    Hosted hosted;
    QTableView *table = hosted.table();
    QEvent enter(QEvent::Enter);
    // The event is sent straight to the table and handled before the call returns, so the test
    // depends neither on where the pointer is nor on waiting. sendEvent() does not take the event
    // over, so it may live on the stack.
    QCoreApplication::sendEvent(table, &enter);
    QCOMPARE(table->verticalScrollBar()->styleSheet(), SCROLLBAR_STYLE_ENTER);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(table, &leave);
    QCOMPARE(table->verticalScrollBar()->styleSheet(), SCROLLBAR_STYLE_LEAVE);
}

TOVANE_TEST_MAIN(TestVoteVotersWindow, QApplication)
#include "tst_vote_voters_window.moc"
