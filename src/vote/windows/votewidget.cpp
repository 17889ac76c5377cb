/*
 * Runs a window that loads votes page by page and shows them as cards, with a stacked widget that
 * swaps between the list (index 0) and a page for loading, emptiness or failure (index 1).
 * switchList() resets the paging state and asks for page 1; replies reach
 * slot_getVoteListFinished(), and scrolling close to the bottom asks for more. While m_bLoading is
 * set, tab clicks and scrolling start no request. Deleting a vote shifts the later ones up a
 * place, so a request with page size 1 fetches the vote that would otherwise be skipped.
 */
#include "windows/votewidget.h"

#include "constants/shareddefinitions.h"
#include "core/commonfun.h"
#include "core/mainsignalsender.h"
#include "core/pacedmovie.h"
#include "log/clogmanger.h"
#include "noticewidget.h"
#include "relay/votemanager.h"
#include "shared/voteskin.h"
#include "ui_votewidget.h"
#include "vote/httpvote.h"
#include "windowplacement.h"
#include "windows/votelistwidget.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QMovie>
#include <QPointer>
#include <QScrollBar>

namespace {

// Turns null by itself when the window is destroyed, so existing() never gives a dangling pointer.
QPointer<VoteWidget> s_centre;

} // namespace

VoteWidget *VoteWidget::instance()
{
    if (!s_centre)
        s_centre = new VoteWidget;
    return s_centre;
}

VoteWidget *VoteWidget::existing()
{
    return s_centre;
}

// The first page is requested through a virtual method, and a virtual call made in a constructor
// does not reach a subclass's override. A subclass that answers requestVoteList() itself therefore
// has to pass false and start the list after construction.
VoteWidget::VoteWidget(bool requestFirstPage)
    : QWidget(nullptr)
    , ui(new Ui::VoteWidget)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    // Without a native frame there is no title bar to drag, so the mouse handlers move the window
    // through m_drag.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    ui->backgroundWidget->setTitleHeight(CommonFun::scaleByDpi(36));

    // The style strings with %1 to %4 are templates, filled in when they are applied. With
    // "60,61,64" and 255, m_strLeftStyle becomes rgba(60,61,64, 255); showMask() fills the same
    // template with another colour and alpha.
    m_strTitleStyle = QStringLiteral("QLabel{font: 14px 'Microsoft YaHei';}");
    m_strBackgroundStyle
        = QStringLiteral("QWidget{border-top-left-radius:2px;border-bottom-left-radius:2px;}");
    m_strLeftStyle = QStringLiteral("QWidget{background-color: rgba(%1, %2)}");
    m_strVoteButtonStyle
        = QStringLiteral("QPushButton{background-color: %1;color: %2;font: 14px "
                         "'Microsoft YaHei';border-radius:2px;border-style:none;}");
    m_strVoteButtonHoverStyle = QStringLiteral("QPushButton:hover{background-color: %1;}");
    m_strVoteButtonPressedStyle
        = QStringLiteral("QPushButton:hover:pressed{background-color: %1;}");
    m_strVoteButtonDisabledStyle
        = QStringLiteral("QPushButton:disabled{background-color: rgba(%1, %2);}");
    m_strTabStyle = QStringLiteral(
        "QPushButton{ color:rgba(%1, %2); background: transparent;font: 14px 'Microsoft YaHei'; "
        "border-style:none;}");
    m_strStackedStyle = QStringLiteral("QWidget{background: rgba(%1, %2);border-style:none;}");
    m_strRetryStyle = QStringLiteral("QPushButton{color: rgba(%1, %2);}");
    connect(MainSignalSender::instance(), &MainSignalSender::signal_skinChange, this,
            &VoteWidget::slot_skinChange);

    // Lets eventFilter() see the pointer enter and leave the scroll area.
    ui->scrollArea->installEventFilter(this);
    ui->btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    ui->btnMin->setIconText(QString(QChar(0xE62A)), 12, 2);
    retranslateTexts();
    ui->macMinMaxWidget->hide();

    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &VoteWidget::slot_close);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &VoteWidget::slot_close);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::minClicked, this, &VoteWidget::slot_min);
    connect(ui->btnMin, &CIconButtonEx::clicked, this, &VoteWidget::slot_min);
    connect(ui->voteButton, &QPushButton::clicked, this, &VoteWidget::slot_launchVote);
    connect(ui->myParticipatedVote, &QPushButton::clicked, this,
            &VoteWidget::slot_myParticipatedVoteClicked);
    connect(ui->myLaunchedVote, &QPushButton::clicked, this,
            &VoteWidget::slot_myLaunchedVoteClicked);
    connect(ui->scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &VoteWidget::slot_scrollBarValueChanged);
    connect(ui->voteListWidget, &VoteListWidget::signal_removeVoteSuccess, this,
            &VoteWidget::slot_removeVoteSuccess);
    connect(ui->voteListWidget, &VoteListWidget::signal_removeVoteFailed, this,
            &VoteWidget::slot_removeVoteFailed);
    connect(ui->voteListWidget, &VoteListWidget::signal_removedAllVote, this,
            &VoteWidget::slot_removedAllVote);
    connect(ui->voteListWidget, &VoteListWidget::signal_voteFailed, this,
            &VoteWidget::slot_voteFailed);
    connect(ui->retryBtn, &QPushButton::clicked, this, &VoteWidget::slot_retryBtnClicked);

    ui->stackedWidget->setCurrentIndex(0);
    if (requestFirstPage)
        showParticipatedVotes();
    applyStyle();
    CommonFun::scaleWidgetByDpi(this);
}

VoteWidget::~VoteWidget()
{
    // Frees the Ui structure alone; the widgets it points to are children of this window and go
    // with it.
    delete ui;
}

VoteListWidget *VoteWidget::voteList() const
{
    return ui->voteListWidget;
}

void VoteWidget::applyStyle()
{
    ui->titleLabel->setStyleSheet(m_strTitleStyle);
    ui->backgroundWidget->setStyleSheet(m_strBackgroundStyle);
    ui->leftWidget->setStyleSheet(m_strLeftStyle.arg(QStringLiteral("60,61,64")).arg(255));
    // The argument is ignored: the slot reads the current colour from VoteSkin, so an empty one
    // will do.
    slot_skinChange({});
    const QString white = QStringLiteral("255,255,255");
    const QString tabGround = QStringLiteral("75,79,87");
    // Each arg() chain binds tighter than the plus signs, so every piece has its %1 to %4 filled
    // before the pieces are joined. Joining first would mix up the numbering, since the pieces use
    // the same place numbers.
    const QString tabs = m_strTabStyle.arg(white).arg(127)
        + QStringLiteral("QPushButton:checked{color:rgba(%1, %2);background-color:rgba(%3, %4); "
                         "border-style:none;}")
              .arg(white)
              .arg(255)
              .arg(tabGround)
              .arg(255)
        + QStringLiteral("QPushButton:!checked:hover{color:rgba(%1, %2);background-color:rgba(%3, "
                         "%4); border-style:none;}")
              .arg(white)
              .arg(255)
              .arg(tabGround)
              .arg(127);
    ui->myParticipatedVote->setStyleSheet(tabs);
    ui->myLaunchedVote->setStyleSheet(tabs);
    ui->stackedWidget->setStyleSheet(m_strStackedStyle.arg(QStringLiteral("231,234,234")).arg(255));
    ui->retryBtn->setStyleSheet(m_strRetryStyle.arg(QStringLiteral("36,126,255")).arg(255));
    ui->voteButton->setIcon(
        CommonFun::iconFontPixmap(QString(QChar(0xE61A)), Qt::white, QSize(30, 30), 16));
}

// Setting a style sheet replaces the former one, so the normal, hover, pressed and disabled rules
// are written together each time. The first three share the skin's colour; the disabled rule is a
// fixed grey.
void VoteWidget::slot_skinChange(const SysUIData &)
{
    const QString colour = VoteSkin::current().buttonColour;
    ui->voteButton->setStyleSheet(
        m_strVoteButtonStyle.arg(colour, QStringLiteral("#ffffff"))
        + m_strVoteButtonHoverStyle.arg(colour) + m_strVoteButtonPressedStyle.arg(colour)
        + m_strVoteButtonDisabledStyle.arg(QStringLiteral("200,200,200")).arg(255));
}

void VoteWidget::retranslateTexts()
{
    ui->btnClose->setToolTip(tr("close"));
    ui->btnMin->setToolTip(tr("min"));
}

// A minimized window comes back where it was. Otherwise the window is centred on the main window
// again, even when it is already visible.
void VoteWidget::showWindow()
{
    if (isMinimized()) {
        showNormal();
    } else {
        WindowPlacement::centreOnMainWindow(this);
        show();
    }
    activateWindow();
}

void VoteWidget::showParticipatedVotes()
{
    switchList(1);
}

void VoteWidget::showLaunchedVotes()
{
    switchList(2);
}

// Starts a list from scratch, 1 for the joined votes and 2 for the launched ones. The state has to
// be reset and the generation raised before the request, because requestVoteList() captures the
// generation and the reply is judged by these fields. The old cards stay behind the loading page
// until a first page replaces them.
void VoteWidget::switchList(int type)
{
    ui->myParticipatedVote->setChecked(type == 1);
    ui->myLaunchedVote->setChecked(type == 2);
    showLoading();
    m_bAllLoaded = false;
    m_nListType = type;
    m_nPageNumber = 1;
    m_nLoadedCount = 0;
    ++m_listGeneration;
    requestVoteList(1, kPageSize, m_nListType);
}

void VoteWidget::slot_myParticipatedVoteClicked()
{
    if (m_bLoading || m_nListType == 1) {
        // A click toggles a checkable button by itself, so a refused click has to set both tabs
        // back to the list in use.
        ui->myParticipatedVote->setChecked(m_nListType == 1);
        ui->myLaunchedVote->setChecked(m_nListType == 2);
        return;
    }
    showParticipatedVotes();
}

void VoteWidget::slot_myLaunchedVoteClicked()
{
    if (m_bLoading || m_nListType == 2) {
        ui->myParticipatedVote->setChecked(m_nListType == 1);
        ui->myLaunchedVote->setChecked(m_nListType == 2);
        return;
    }
    showLaunchedVotes();
}

void VoteWidget::requestVoteList(int pageNo, int pageSize, int type)
{
    auto *client = new HttpVote;
    // The reply compares this copy with the generation then in force. A request made at generation
    // 1 is dropped once switchList() has moved on to 2, and m_bLoading stays as the newer request
    // left it. The type check in the slot could not tell two loads of the same list apart.
    const quint64 generation = m_listGeneration;
    connect(client, &HttpVote::signal_getVoteListFinished, this,
            [this, generation](bool bSuccess, int nType, int nPageNumber, int nPageSize,
                               int nTotalCount, QList<VoteInfoData> voteList, int nStatusCode) {
                if (generation == m_listGeneration)
                    slot_getVoteListFinished(bSuccess, nType, nPageNumber, nPageSize, nTotalCount,
                                             voteList, nStatusCode);
            });
    client->getVoteList(pageNo, pageSize, type);
}

void VoteWidget::showLoading()
{
    m_bLoading = true;
    // Frees the movie of an earlier load first, since the pointer to it is overwritten below.
    stopAnimation();
    ui->resultIconLabel->setFixedSize(CommonFun::scaleSizeByDpi(QSize(60, 60)));
    m_pLoadingMovie
        = new PacedMovie(QCoreApplication::applicationDirPath()
                             + QStringLiteral("/Resources/images/SearchFriend/keim_Loading.gif"),
                         QByteArray(), this);
    // Without a readable picture the loading page still appears, only without the animation.
    if (m_pLoadingMovie->isValid()) {
        ui->resultIconLabel->setMovie(m_pLoadingMovie);
        m_pLoadingMovie->start();
    }
    ui->resultTextLabel->clear();
    ui->retryBtn->hide();
    ui->stackedWidget->setCurrentIndex(1);
}

// Does nothing when no movie exists, so callers need not check. The label lets go of the movie
// before it is deleted.
void VoteWidget::stopAnimation()
{
    if (!m_pLoadingMovie)
        return;
    m_pLoadingMovie->stop();
    ui->resultIconLabel->setMovie(nullptr);
    delete m_pLoadingMovie;
    m_pLoadingMovie = nullptr;
}

void VoteWidget::showResultPicture(const QString &path)
{
    ui->resultIconLabel->setFixedSize(CommonFun::scaleSizeByDpi(QSize(180, 140)));
    const QPixmap picture(QCoreApplication::applicationDirPath() + path);
    // Scaled to fit the label with its proportions kept. A picture that cannot be loaded leaves
    // the label empty instead of being scaled.
    ui->resultIconLabel->setPixmap(picture.isNull() ? QPixmap()
                                                    : picture.scaled(ui->resultIconLabel->size(),
                                                                     Qt::KeepAspectRatio,
                                                                     Qt::SmoothTransformation));
}

void VoteWidget::showNoVote()
{
    m_bLoading = false;
    // Must come before the picture is set: setMovie(nullptr) clears the label's contents and would
    // take the picture away.
    stopAnimation();
    showResultPicture(QStringLiteral("/Resources/images/FriendDetail/noapplication.png"));
    ui->resultTextLabel->setText(tr("noVote"));
    ui->retryBtn->hide();
    ui->stackedWidget->setCurrentIndex(1);
}

void VoteWidget::slot_removedAllVote()
{
    showNoVote();
}

void VoteWidget::appendVotes(const QList<VoteInfoData> &votes)
{
    ui->voteListWidget->addVotes(votes);
    ui->stackedWidget->setCurrentIndex(0);
    m_bLoading = false;
}

// While a request runs the id is kept, and the next first page to arrive expands it. A vote that
// is not on that page is not searched for further, and the id is forgotten.
void VoteWidget::expandVoteWhenLoaded(const QString &voteId)
{
    if (m_bLoading)
        m_strPendingVoteId = voteId;
    else
        ui->voteListWidget->expandVote(voteId);
}

void VoteWidget::slot_scrollBarValueChanged(int nValue)
{
    if (m_bAllLoaded) {
        IMLOG_DEBUG << "VoteWidget::slot_scrollBarValueChanged(),已加载完所有数据.";
        return;
    }
    if (m_bLoading) {
        IMLOG_DEBUG << "VoteWidget::slot_scrollBarValueChanged(),正在加载数据.";
        return;
    }
    // Asks for more within 20 pixels of the end: with a maximum of 500, a value of 479 returns
    // here and 480 goes on.
    if (nValue + 20 < ui->scrollArea->verticalScrollBar()->maximum())
        return;
    // Set before the request, so the further value changes of the same scroll do not ask again.
    m_bLoading = true;
    // Fewer cards than the pages asked hold: a refill after a deletion
    // failed. The vote that moved up into the last place asked would be
    // skipped by the next page, so it is asked for alone first.
    if (m_nLoadedCount < m_nPageNumber * kPageSize) {
        // With a page size of 1 the page number is the vote's place in the list. Two pages asked
        // and 39 votes loaded give 39 < 40, so place 40 is requested.
        requestVoteList(m_nLoadedCount + 1, 1, m_nListType);
        return;
    }
    // Raised before the reply is known; a failed reply takes it back.
    ++m_nPageNumber;
    requestVoteList(m_nPageNumber, kPageSize, m_nListType);
}

// The button is shown when the first page failed, so m_nPageNumber is still 1 and the same page is
// asked for again.
void VoteWidget::slot_retryBtnClicked()
{
    showLoading();
    requestVoteList(m_nPageNumber, kPageSize, m_nListType);
}

// Sorts the reply by page size and page number. Size 1 marks the single vote that fills the gap
// after a deletion, page 1 replaces the column, and a later page is appended. In the branches
// below the type check m_bLoading is released, or scrolling and the tabs would stay blocked.
void VoteWidget::slot_getVoteListFinished(bool bSuccess, int nType, int nPageNumber, int nPageSize,
                                          int nTotalCount, QList<VoteInfoData> voteList,
                                          int nStatusCode)
{
    IMLOG_DEBUG << "entry fun VoteWidget::slot_getVoteListFinished(),bSuccess=" << int(bSuccess)
                << ",ntype=" << nType << ",nPagenumber:" << nPageNumber << ",nTotalCount"
                << nTotalCount << ",voteListSize:" << voteList.size();
    if (nType != m_nListType) {
        IMLOG_DEBUG << "exit fun VoteWidget::slot_getVoteListFinished().";
        return;
    }
    if (bSuccess) {
        m_nLoadedCount += voteList.size();
        // The votes before this page plus those in it, compared with the total. Page 3 of 20 with
        // 5 votes gives 5 + 40 = 45, so a total of 45 is complete. The same sum works for a single
        // vote: place 40 gives 1 + 39. The product is taken in 64 bits so that it cannot overflow
        // an int.
        if (qint64(voteList.size()) + qint64(nPageSize) * (nPageNumber - 1) >= nTotalCount)
            m_bAllLoaded = true;
        if (nPageSize == 1) {
            ui->voteListWidget->addVotes(voteList);
            ui->stackedWidget->setCurrentIndex(0);
            m_bLoading = false;
        } else if (nTotalCount < 1) {
            showNoVote();
        } else if (m_nPageNumber == 1) {
            stopAnimation();
            ui->voteListWidget->clearVotes();
            ui->voteListWidget->addVotes(voteList);
            ui->stackedWidget->setCurrentIndex(0);
            // Moving the bar can call slot_scrollBarValueChanged(). m_bLoading is still set here,
            // so that call cannot ask for page 2; it is released afterwards.
            ui->scrollArea->verticalScrollBar()->setValue(0);
            m_bLoading = false;
            if (!m_strPendingVoteId.isEmpty()) {
                ui->voteListWidget->expandVote(m_strPendingVoteId);
                m_strPendingVoteId.clear();
            }
        } else {
            appendVotes(voteList);
        }
    } else if (nPageSize == 1) {
        // The refill after a deletion: the list stays as it is; the next
        // scroll asks for what is missing.
        m_bLoading = false;
    } else if (m_nPageNumber == 1) {
        ui->resultTextLabel->setText(nStatusCode == 999 ? tr("serviceUnavailableTryAgainLater")
                                                        : tr("loadFailedPlease"));
        // Status 999 gets its own text and no retry button.
        ui->retryBtn->setVisible(nStatusCode != 999);
        m_bLoading = false;
        // Stopped before the picture is set, as in showNoVote().
        stopAnimation();
        showResultPicture(QStringLiteral("/Resources/images/FriendDetail/failed.png"));
        ui->stackedWidget->setCurrentIndex(1);
    } else {
        // A later page: nothing is shown, and the next scroll asks for it again.
        --m_nPageNumber;
        m_bLoading = false;
    }
    IMLOG_DEBUG << "exit fun VoteWidget::slot_getVoteListFinished().";
}

void VoteWidget::showNotice(const QString &text)
{
    auto *notice = new NoticeWidget;
    notice->setNotice(text, 2);
    const QPoint centre = ui->voteListPage->mapToGlobal(ui->voteListPage->rect().center());
    // move() places the top left corner, so half the notice's own size is taken off to centre it
    // on the list page.
    notice->move(centre - notice->rect().center());
    notice->show();
}

// The votes behind the deleted one move up a place. With 40 loaded, the former 41st is now the
// 40th, so place 40 is asked for with page size 1. The count drops to 39 and the reply brings it
// back to 40; if the reply fails it stays at 39, which slot_scrollBarValueChanged() notices. When
// everything is loaded nothing can move up, and no request is made.
void VoteWidget::slot_removeVoteSuccess()
{
    showNotice(tr("deleteSuccess"));
    if (m_bAllLoaded)
        return;
    m_bLoading = true;
    // Uses the count from before the deletion, so it has to come before the decrement.
    requestVoteList(m_nLoadedCount, 1, m_nListType);
    --m_nLoadedCount;
}

void VoteWidget::slot_removeVoteFailed(int nStatusCode)
{
    showNotice(nStatusCode == 999 ? tr("serviceUnavailableTryAgainLater")
                                  : tr("delete") + tr("fail"));
}

void VoteWidget::slot_voteFailed(int nStatusCode)
{
    showNotice(nStatusCode == 999 ? tr("serviceUnavailableTryAgainLater")
                                  : tr("vote") + tr("fail"));
}

void VoteWidget::slot_launchVote()
{
    VoteManager::instance()->launchVote(VoteManager::LaunchFromVoteCentre, nullptr);
}

void VoteWidget::slot_close()
{
    // Goes through closeEvent(), which gives up s_centre; Qt::WA_DeleteOnClose then deletes the
    // window.
    close();
}

void VoteWidget::slot_min()
{
    showMinimized();
}

// The mask is made on first use and kept hidden afterwards. Its size is taken anew at each call,
// and raise() puts it above the other children of the background. An alpha of 102 out of 255 is
// black at 40 percent.
void VoteWidget::showMask()
{
    if (!m_pMask) {
        m_pMask = new QWidget(ui->backgroundWidget);
        m_pMask->setObjectName(QStringLiteral("voteCentreMask"));
        m_pMask->setAttribute(Qt::WA_StyledBackground);
        m_pMask->setStyleSheet(m_strLeftStyle.arg(QStringLiteral("0,0,0")).arg(102));
    }
    m_pMask->setGeometry(ui->backgroundWidget->rect());
    m_pMask->raise();
    m_pMask->show();
}

void VoteWidget::slot_closeMask()
{
    if (m_pMask)
        m_pMask->hide();
}

// Changes the scroll bar's style and lets the event go on to the scroll area.
bool VoteWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->scrollArea) {
        if (event->type() == QEvent::Enter)
            ui->scrollArea->verticalScrollBar()->setStyleSheet(SCROLLBAR_STYLE_ENTER);
        else if (event->type() == QEvent::Leave)
            ui->scrollArea->verticalScrollBar()->setStyleSheet(SCROLLBAR_STYLE_LEAVE);
    }
    return QWidget::eventFilter(watched, event);
}

void VoteWidget::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    m_drag.press(this, event);
}

void VoteWidget::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    m_drag.move(this, event);
}

void VoteWidget::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}

void VoteWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        // Runs after retranslateUi(), so the tooltips set in code are the ones that remain.
        retranslateTexts();
    }
    QWidget::changeEvent(event);
}

// A closed window is deleted only later: from now on instance() makes a new
// one, so a window asked for meanwhile is not the dying one.
void VoteWidget::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // A refused close keeps the window registered. The comparison matters for a VoteWidget that
    // instance() did not make: closing it must not drop the registered one.
    if (event->isAccepted() && s_centre == this)
        s_centre = nullptr;
}
