/*
 * Fills the voters overlay from a first page handed to setVoteUsers() and from later pages it
 * requests itself, and turns the list into table cells in small batches. Scrolling to the bottom
 * makes cells and may start loading; once started, each full page asks for the next until the
 * option's count is reached, and the end of that chain also completes a waiting export.
 * m_voterList holds what is loaded, m_nCellCount how much of it has cells, and m_nDelivery tells
 * current page answers from outdated ones. setOptionInfo() has to come before any paging, which
 * uses its ids and count.
 */
#include "voters/voteoptiondetail.h"

#include "constants/shareddefinitions.h"
#include "core/boundedimagereader.h"
#include "core/commonfun.h"
#include "core/displayclock.h"
#include "core/maineventprocess.h"
#include "core/mainsignalsender.h"
#include "core/timeoutscale.h"
#include "export/voterworkbook.h"
#include "noticewidget.h"
#include "platform.h"
#include "records/contacts/frienddata.h"
#include "records/messages/httpresponsedata.h"
#include "shared/voteoptionpicture.h"
#include "ui_voteoptiondetail.h"
#include "vote/httpvote.h"
#include "voters/tableviewdelegate.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTimer>

namespace {

const char kWindowClass[] = "VoteOptionDetail";
// A scroll asks for the next page when fewer loaded voters than this lack a cell.
constexpr int kLowWater = 17;
// The pause between two contact card requests, before TimeoutScale adjusts it.
constexpr int kVcardIntervalMs = 1000;

// Each colour uses up two place markers, the lowest numbers first: its "r,g,b" text, then the
// alpha 255. "rgba(%1, %2)" with "241,244,244" becomes "rgba(241,244,244, 255)", so a template
// needs two markers per colour, numbered in the order of the list.
QString rgba(const QString &tmpl, std::initializer_list<QString> colours)
{
    QString style = tmpl;
    for (const QString &colour : colours)
        style = style.arg(colour).arg(255);
    return style;
}

} // namespace

VoteOptionDetail::VoteOptionDetail(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::VoteOptionDetail)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setParent(parent);

    m_pModel = new QStandardItemModel(ui->tableView);
    // The view does not take ownership of a delegate and this one has no parent, so the destructor
    // deletes it.
    m_pDelegate = new TableViewDelegate;
    ui->tableView->setModel(m_pModel);
    ui->tableView->setItemDelegate(m_pDelegate);
    ui->tableView->horizontalHeader()->hide();
    ui->tableView->verticalHeader()->hide();
    ui->tableView->setSelectionMode(QAbstractItemView::NoSelection);
    ui->tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui->tableView->setMouseTracking(true);
    ui->tableView->setShowGrid(false);
    // Every row and column of voter cells has one size: new rows take it
    // without a resize each.
    ui->tableView->verticalHeader()->setMinimumSectionSize(1);
    ui->tableView->verticalHeader()->setDefaultSectionSize(CommonFun::scaleByDpi(60));
    ui->tableView->horizontalHeader()->setMinimumSectionSize(1);
    ui->tableView->horizontalHeader()->setDefaultSectionSize(CommonFun::scaleByDpi(160));

    applyStyles();
    ui->macMinMaxWidget->hide();
    ui->stackedWidget->setCurrentWidget(ui->detailpage);
    m_pVcardTimer = new QTimer(this);
    ui->tableView->installEventFilter(this);
    // Scaling comes before the failure picture is made, because that picture is fitted to the
    // label's final size.
    CommonFun::scaleWidgetByDpi(this);
    const QPixmap failed(QStringLiteral("Resources/images/FriendDetail/failed.png"));
    ui->faillbl->setPixmap(
        failed.scaled(ui->faillbl->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    hide();

    connect(m_pVcardTimer, &QTimer::timeout, this, &VoteOptionDetail::slot_getVcard);
    connect(ui->tableView->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &VoteOptionDetail::slot_ScrollBarValueChang);
    connect(ui->tableView, &QTableView::clicked, this, &VoteOptionDetail::slot_showVcard);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this,
            &VoteOptionDetail::slot_close);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &VoteOptionDetail::slot_close);
    connect(ui->retryBtn, &QPushButton::clicked, this, &VoteOptionDetail::slot_retry);
    connect(MainSignalSender::instance(), &MainSignalSender::signal_UpdateFrdHead, this,
            &VoteOptionDetail::slot_UpdateFrdHead);
    connect(ui->btnExport, &QPushButton::clicked, this, &VoteOptionDetail::slot_exportOptionDetail);
}

VoteOptionDetail::~VoteOptionDetail()
{
    // The map holds bare pointers to items the model owns, so it is emptied before the model
    // deletes them.
    m_mapVoterItems.clear();
    m_pModel->clear();
    delete m_pDelegate;
    delete ui;
}

void VoteOptionDetail::applyStyles()
{
    ui->optionWidget->setStyleSheet(QStringLiteral("QWidget{background-color: rgba(%1, %2);  "
                                                   "font-size:14px; color: rgba(%3, %4);}")
                                        .arg(QStringLiteral("231,234,234"))
                                        .arg(255)
                                        .arg(QStringLiteral("35,35,35"))
                                        .arg(255));
    ui->titleWidget->setStyleSheet(
        rgba(QStringLiteral("QWidget#titleWidget{background-color: rgba(%1, %2);}"),
             { QStringLiteral("241,244,244") }));
    ui->detailWidget->setStyleSheet(
        rgba(QStringLiteral("QWidget#detailWidget{background-color: rgba(%1, %2);}"),
             { QStringLiteral("241,244,244") }));
    ui->tableView->setStyleSheet(rgba(QStringLiteral("QTableView{background-color: rgba(%1, %2);}"),
                                      { QStringLiteral("241,244,244") }));
    ui->numlbl->setStyleSheet(rgba(QStringLiteral("font-size:12px; color: rgba(%1, %2);"),
                                   { QStringLiteral("143,143,143") }));
    ui->retryBtn->setStyleSheet(
        rgba(QStringLiteral("QPushButton{color: rgba(%1, %2); background: transparent;font: "
                            "14px 'Microsoft YaHei'; border-style:none;}"),
             { QStringLiteral("36,126,255") }));
    ui->label_2->setStyleSheet(QStringLiteral("QLabel#label_2{font: 12px '微软雅黑';}"));
    ui->titlelabel->setStyleSheet(VOTE_FONT_STYLE);
    ui->btnExport->setStyleSheet(
        QStringLiteral("QPushButton#btnExport{color: %1; background: transparent;font: 12px "
                       "'Microsoft YaHei'; border-style:none;}QPushButton#btnExport::disabled{"
                       "color: %2; background: transparent;font: 12px 'Microsoft YaHei'; "
                       "border-style:none;}")
            .arg(PALETTE_GREEN, PALETTE_GREY));
    ui->btnExport->setText(tr("export"));
    ui->btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    ui->btnClose->setToolTip(tr("close"));
}

// Sets the heading only; the voters come through setVoteUsers(). The ids kept here go into every
// later page request, and option.selectNum is the ceiling needsMorePages() loads up to.
void VoteOptionDetail::setOptionInfo(const QString &voteId, const VoteOptionItem &option,
                                     bool showPicture)
{
    m_option = option;
    m_strVoteId = voteId;
    m_strOptionId = option.optionId;
    ui->optionlbl->setText(option.title);
    ui->numlbl->setText(tr("votetheoption") + QLatin1Char('(') + QString::number(option.selectNum)
                        + QLatin1Char(')'));
    if (showPicture) {
        ui->piclbl->show();
        setVoteItemPic(option.objectId);
    } else {
        ui->piclbl->hide();
    }
}

void VoteOptionDetail::clearDisplay()
{
    // The own record once per first page, not once per cell.
    const FriendData me = MainEventProcess::getMyFriendData();
    // getHeadPath() compares each voter with this jid and takes the own picture from here instead
    // of looking the record up.
    m_strMyJid = me.jid;
    m_strMyHeadPath = me.card.photoPath;
    // A new first page starts from nothing: no cell, head request or page
    // answer of the earlier display stays.
    ++m_nDelivery;
    // Emptied before the model, whose clear() deletes the items these pointers lead to.
    m_mapVoterItems.clear();
    m_pModel->clear();
    m_voterList.clear();
    m_nPageNo = 1;
    m_nCellCount = 0;
    m_bAllShown = false;
    m_bFetching = false;
    m_bLoadComplete = false;
    // Contacts still waiting leave the look-up set, so that the new display can queue them again.
    // Those already asked for stay in it and are not asked for twice by this window.
    for (const QString &jid : qAsConst(m_pendingJids))
        m_listedJids.remove(jid);
    m_pendingJids.clear();
    m_pVcardTimer->stop();
    // A waiting export is dropped without a notice: the page answers it waited for no longer
    // count, so nothing else would enable the button again.
    if (!m_strExportFile.isEmpty()) {
        m_strExportFile.clear();
        ui->btnExport->setEnabled(true);
    }
}

void VoteOptionDetail::setVoteUsers(bool bSucced, const QList<VoteOptionSelectInfo> &datalist,
                                    int nStatusCode)
{
    // Runs on failure too, so the fail page never has voters of an earlier option behind it.
    clearDisplay();
    if (!bSucced) {
        // Status 999 gets a text and no retry button; any other failure gets the button alone.
        if (nStatusCode == 999) {
            ui->label_2->setText(tr("serviceUnavailableTryAgainLater"));
            ui->label_2->show();
            ui->retryBtn->hide();
        } else {
            ui->label_2->hide();
            ui->retryBtn->show();
        }
        ui->stackedWidget->setCurrentWidget(ui->failpage);
        return;
    }
    ui->stackedWidget->setCurrentWidget(ui->detailpage);
    m_voterList = datalist;
    // Only a full page leaves room for more: 999 voters end the loading here, 1000 keep it open.
    m_bLoadComplete = datalist.size() < kServerPageSize;
    if (datalist.isEmpty())
        return;
    // The first batch is at most 15 cells, five rows of three. The rest wait for the scroll bar.
    const int shown = qMin(m_nPageSize, int(m_voterList.size()));
    for (int i = 0; i < shown; ++i)
        makeCell(i, true);
}

// Makes the cell for one entry of m_voterList, so position must be inside the list. Cells fill row
// by row: position 7 goes to row 2, column 1. The year is shown only when withYear is set and the
// vote was not cast in the current year.
void VoteOptionDetail::makeCell(int position, bool withYear)
{
    const VoteOptionSelectInfo &voter = m_voterList.at(position);
    const QDateTime voted = QDateTime::fromMSecsSinceEpoch(voter.subTime);
    const bool thisYear = voted.date().year() == DisplayClock::now().date().year();
    const QString time = voted.toString(withYear && !thisYear ? QStringLiteral("yyyy-MM-dd hh:mm")
                                                              : QStringLiteral("MM-dd hh:mm"));
    auto *item = new QStandardItem;
    item->setData(voter.userName, TableViewDelegate::NameRole);
    item->setData(time, TableViewDelegate::TimeRole);
    item->setData(getHeadPath(voter.userId), TableViewDelegate::HeadPathRole);
    item->setData(voter.userId, TableViewDelegate::UserIdRole);
    const int row = position / 3;
    const int column = position % 3;
    // The model takes ownership of the item and grows when the row or column does not exist yet.
    m_pModel->setItem(row, column, item);
    // Each resize lays the view out again: only when the size changes.
    const int height = CommonFun::scaleByDpi(60);
    const int width = CommonFun::scaleByDpi(160);
    if (ui->tableView->rowHeight(row) != height)
        ui->tableView->setRowHeight(row, height);
    if (ui->tableView->columnWidth(column) != width)
        ui->tableView->setColumnWidth(column, width);
    // Lets slot_UpdateFrdHead() find the cell by user. The pointer is valid only as long as the
    // model keeps the item.
    m_mapVoterItems[voter.userId] = item;
    // The next scroll batch starts at this number, so it must stay one past the highest position
    // made: position 14 gives 15.
    m_nCellCount = qMax(m_nCellCount, position + 1);
}

// Acts only at the very bottom of the table. With 20 voters loaded and 15 cells made, first is 15
// and last would be 29; it is cut to 19, five cells are made and m_bAllShown stops further work
// until another page arrives.
void VoteOptionDetail::slot_ScrollBarValueChang(int value)
{
    if (value != ui->tableView->verticalScrollBar()->maximum() || m_bAllShown)
        return;
    const int count = m_voterList.size();
    // From the first voter without a cell: a page that ended short at the end
    // of the loaded voters is completed once more voters have come.
    const int first = m_nCellCount;
    int last = first + m_nPageSize - 1;
    ++m_nPageNo;
    // With nothing loaded, last becomes 0 here and -1 in the check below, so the loop makes no
    // cell, yet a page can still be requested.
    if (count == 0)
        last = 0;
    if (last > count - 1) {
        last = count - 1;
        m_bAllShown = true;
    }
    for (int i = first; i <= last; ++i)
        makeCell(i, false);
    // With 1000 voters loaded the limit is 982. A batch ending at 974 leaves 25 voters without a
    // cell and asks for nothing; the next one ends at 989, leaves 10 and starts the fetch.
    // m_bFetching keeps a second request from running beside the first.
    if (last > count - 1 - kLowWater && !m_bFetching && needsMorePages())
        requestNextPage();
}

// Loading ends at whichever comes first, a short page from the service or as many voters as the
// option's count.
bool VoteOptionDetail::needsMorePages() const
{
    return !m_bLoadComplete && m_voterList.size() < m_option.selectNum;
}

void VoteOptionDetail::requestNextPage()
{
    // Set before the request goes out, so that an answer arriving during the call can clear it
    // again.
    m_bFetching = true;
    // Pages count from 1, so 1000 loaded voters ask for page 2. The division is exact because a
    // short page ends the loading and is never followed by a request.
    requestVoterPage(m_voterList.size() / kServerPageSize + 1);
}

void VoteOptionDetail::requestVoterPage(int pageNo)
{
    auto *client = new HttpVote;
    // The number is copied into the handler. When clearDisplay() has raised m_nDelivery meanwhile,
    // the answer belongs to an earlier display and is dropped instead of being added to the new
    // list.
    const int delivery = m_nDelivery;
    connect(client, &HttpVote::signal_getVoteUserFinished, this,
            [this, delivery](bool succeeded, const QList<VoteOptionSelectInfo> &voters, int code,
                             int status) {
                if (delivery == m_nDelivery)
                    slot_getVoteUserFinished(succeeded, voters, code, status);
            });
    client->getVoteUser(m_strVoteId, m_strOptionId, pageNo, kServerPageSize);
}

// Adds one page and asks for the next while voters are missing, so a single request runs on to the
// end. For a count of 2500 with 1000 loaded, page 2 brings 2000, page 3 adds the last 500 and a
// waiting export is then written. No cells are made here; scrolling does that.
void VoteOptionDetail::slot_getVoteUserFinished(bool bSucced, QList<VoteOptionSelectInfo> datalist,
                                                int, int)
{
    m_bFetching = false;
    // What is loaded stays in place. The chain stops, and a waiting export ends with its failure
    // notice instead of a file with voters missing.
    if (!bSucced) {
        exportContinuation(false);
        return;
    }
    // The list is about to grow, so reaching the bottom has to make cells again.
    m_bAllShown = false;
    m_voterList.append(datalist);
    // A short page is the last the service has, whatever the count said.
    if (datalist.size() < kServerPageSize)
        m_bLoadComplete = true;
    if (needsMorePages()) {
        requestNextPage();
        return;
    }
    exportContinuation(true);
}

// Asks for page 1 again and hands the answer to setVoteUsers(), not to the paging slot, so success
// replaces the fail page and another failure shows it anew.
void VoteOptionDetail::slot_retry()
{
    auto *client = new HttpVote;
    connect(client, &HttpVote::signal_getVoteUserFinished, this,
            [this](bool succeeded, const QList<VoteOptionSelectInfo> &voters, int, int status) {
                setVoteUsers(succeeded, voters, status);
            });
    client->getVoteUser(m_strVoteId, m_strOptionId, 1, kServerPageSize);
}

// Gives the path to show now and, as a side effect, queues the contact when there is no usable
// picture. A stored path counts only if the image reader recognises the file's format; otherwise
// the default head stands in until slot_UpdateFrdHead() brings a new path.
QString VoteOptionDetail::getHeadPath(const QString &jid)
{
    const bool own = !jid.isEmpty() && jid == m_strMyJid;
    const QString stored
        = own ? m_strMyHeadPath : MainEventProcess::getFriendData(jid).card.photoPath;
    if (!stored.isEmpty()) {
        const QString path = QFileInfo(stored).absoluteFilePath();
        if (!BoundedImageReader::formatOf(path).isEmpty())
            return path;
    }
    // The own jid, an empty one and one already listed are never queued, so a contact is requested
    // once however many cells ask for it.
    if (!own && !jid.isEmpty() && !m_listedJids.contains(jid)
        && !MainEventProcess::queryEvent4339(jid)) {
        m_pendingJids.append(jid);
        m_listedJids.insert(jid);
        // Starting a running timer would begin its interval again, and a long batch of cells would
        // keep putting off the first request.
        if (!m_pVcardTimer->isActive())
            m_pVcardTimer->start(TimeoutScale::scaled(kVcardIntervalMs));
    }
    return Platform::programDirectory()
        + QStringLiteral("/Resources/images/FriendDetail/defaultHead.png");
}

// Sends one request per tick, oldest first. With three contacts waiting, three ticks send and the
// fourth finds the list empty and stops the timer; getHeadPath() starts it again when needed.
void VoteOptionDetail::slot_getVcard()
{
    if (m_pendingJids.isEmpty()) {
        m_pVcardTimer->stop();
        return;
    }
    const QString jid = m_pendingJids.takeFirst();
    if (!m_requestedJids.contains(jid))
        m_requestedJids.append(jid);
    const int version = MainEventProcess::getFriendData(jid).card.version;
    MainEventProcess::requestVcards({ jid }, { QString::number(version) }, true);
}

void VoteOptionDetail::slot_UpdateFrdHead(QString strJid, QString strFilePath)
{
    // value() gives null for a jid without a cell and adds nothing to the map. Updates for people
    // who are not among the shown voters end here.
    QStandardItem *item = m_mapVoterItems.value(strJid);
    if (item)
        item->setData(strFilePath, TableViewDelegate::HeadPathRole);
}

// The last row may have positions without a voter: 16 voters leave columns 1 and 2 of row 5 empty,
// and a click there does nothing.
void VoteOptionDetail::slot_showVcard(QModelIndex nIndex)
{
    // item(), not itemFromIndex(): that one makes an item for an empty position.
    if (!nIndex.isValid() || !m_pModel->item(nIndex.row(), nIndex.column()))
        return;
    const QString userId = nIndex.data(TableViewDelegate::UserIdRole).toString();
    if (!userId.isEmpty())
        MainEventProcess::showVcard(userId);
}

void VoteOptionDetail::slot_close()
{
    // close() still runs on this object after the signal, so a directly connected receiver must
    // not delete it.
    emit signal_close();
    close();
}

// Styles the scroll bar by whether the mouse is over the table. The event is only watched and goes
// on to the table as usual.
bool VoteOptionDetail::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->tableView) {
        if (event->type() == QEvent::Enter)
            ui->tableView->verticalScrollBar()->setStyleSheet(SCROLLBAR_STYLE_ENTER);
        else if (event->type() == QEvent::Leave)
            ui->tableView->verticalScrollBar()->setStyleSheet(SCROLLBAR_STYLE_LEAVE);
    }
    return QWidget::eventFilter(watched, event);
}

// The label and m_strPicPath given here must match those in slot_downPicDone(), which finishes the
// same display when the download ends.
void VoteOptionDetail::setVoteItemPic(const QString &strObjectId)
{
    VoteOptionPicture::show(this, { kWindowClass, ui->piclbl, VoteOptionPicture::Display::Label },
                            strObjectId, &m_strPicPath,
                            [this](const HttpResponseData &result) { slot_downPicDone(result); });
}

void VoteOptionDetail::slot_downPicDone(const HttpResponseData &repData)
{
    VoteOptionPicture::finish({ kWindowClass, ui->piclbl, VoteOptionPicture::Display::Label },
                              repData, &m_strPicPath);
}

bool VoteOptionDetail::resizePic(QString strFilePath)
{
    return VoteOptionPicture::resize(kWindowClass, strFilePath);
}

void VoteOptionDetail::slot_exportOptionDetail()
{
    const QString desktop
        = QDir(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)).absolutePath();
    const QString proposed = desktop + QLatin1Char('/') + tr("votingOptionDetails")
        + DisplayClock::now().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".xlsx");
    // The dialog runs its own event loop, in which this window can be destroyed. The guard is
    // checked before any member is touched.
    QPointer<VoteOptionDetail> self(this);
    const QString fileName = QFileDialog::getSaveFileName(nullptr, tr("votingOptionDetails"),
                                                          proposed, QStringLiteral(" (*.xlsx)"));
    if (!self || fileName.isEmpty())
        return;
    // The workbook replaces the file only once it is complete; a target that
    // can never be replaced fails now, before anything is loaded.
    const QFileInfo target(fileName);
    const QFileInfo folder(target.absolutePath());
    if (target.isDir() || !folder.isDir() || !folder.isWritable()) {
        showNotice(tr("exportVotingOptionDetailsFailed"));
        return;
    }
    ui->btnExport->setEnabled(false);
    // A name in m_strExportFile is what marks an export as waiting. It is set before any page is
    // requested, so that the answer finds it.
    m_strExportFile = fileName;
    if (m_bFetching)
        return; // the running fetch loads the rest, then the continuation writes
    if (!needsMorePages()) {
        exportContinuation(true);
        return;
    }
    requestNextPage();
}

// Every loading chain ends here, also one that only scrolling started; without a waiting file name
// there is nothing to do.
void VoteOptionDetail::exportContinuation(bool succeeded)
{
    if (m_strExportFile.isEmpty())
        return;
    const QString fileName = m_strExportFile;
    // One export, one file: later page loads in this window write nothing.
    m_strExportFile.clear();
    if (succeeded)
        writeExportFile(fileName);
    else
        showNotice(tr("exportVotingOptionDetailsFailed"));
    ui->btnExport->setEnabled(true);
}

// Writes what m_voterList holds at this moment and loads nothing itself. The export button's path
// gets here only after the paging has ended.
void VoteOptionDetail::writeExportFile(const QString &fileName)
{
    const QStringList headers { tr("jobNumber"), tr("userName"), tr("votingTime") };
    const bool written
        = VoterWorkbook::write(m_voterList, headers, fileName, m_strSpreadsheetHelper);
    showNotice(written ? tr("exportVotingOptionDetailsComplete")
                       : tr("exportVotingOptionDetailsFailed"));
}

void VoteOptionDetail::showNotice(const QString &text)
{
    auto *notice = new NoticeWidget;
    notice->setNotice(text, 2);
    // The size has to be settled before the centring below. A notice of 200 by 40 has its centre
    // at (99, 19), so for a centre of (800, 500) it moves to (701, 481).
    notice->adjustSize();
    const QPoint centre = ui->backWidget->mapToGlobal(ui->backWidget->rect().center());
    notice->move(centre - notice->rect().center());
    notice->show();
}
