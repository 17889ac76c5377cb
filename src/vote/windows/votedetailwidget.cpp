/*
 * Keeps one top-level window for a vote and switches it between three pages: 0 holds the vote
 * card, 1 the deleted notice and 2 the load failure. A caller gets the window from instance(),
 * fills it through setVoteInfo(), showDeletedVote() or showLoadFailed(), and brings it up with
 * showWindow(). Signals of the card come back here and either turn the window to the deleted page
 * or show a short notice. Closing deletes the window, so s_window is the only pointer to it that
 * this code keeps between calls.
 */
#include "windows/votedetailwidget.h"

#include "card/voteinfowidget.h"
#include "constants/shareddefinitions.h"
#include "core/commonfun.h"
#include "noticewidget.h"
#include "ui_votedetailwidget.h"
#include "windowplacement.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

namespace {

// Turns null by itself when the window is destroyed; closeEvent() clears it earlier, as soon as a
// close is accepted.
QPointer<VoteDetailWidget> s_window;
const QString kDetailDeletedPicture
    = QStringLiteral("Resources/images/vote/vote_status_deleted.png");

} // namespace

VoteDetailWidget *VoteDetailWidget::instance()
{
    if (!s_window)
        s_window = new VoteDetailWidget;
    return s_window;
}

// Never makes a window, so callers have to expect null when none is open.
VoteDetailWidget *VoteDetailWidget::existing()
{
    return s_window;
}

VoteDetailWidget::VoteDetailWidget()
    : QWidget(nullptr)
    , ui(new Ui::VoteDetailWidget)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint);
    ui->backgroundWidget->setTitleHeight(CommonFun::scaleByDpi(38));
    // The card is as wide as the page: a vertical scroll bar must not bring a
    // horizontal one.
    ui->scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both templates must be set before applySkin() fills them in; showMask() uses the second one
    // again later.
    m_strBackgroundStyle = QStringLiteral("QWidget{background: rgba(%1, %2);border-style:none;}");
    m_strBackgroundColorStyle = QStringLiteral("QWidget{background-color: rgba(%1, %2);}");
    initConnections();
    applySkin();
    CommonFun::scaleWidgetByDpi(this);
}

VoteDetailWidget::~VoteDetailWidget()
{
    delete ui;
}

void VoteDetailWidget::initConnections()
{
    ui->scrollArea->installEventFilter(this);
    ui->btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    ui->btnClose->setToolTip(tr("close"));
    ui->btnMin->setIconText(QString(QChar(0xE62A)), 12, 2);
    ui->btnMin->setToolTip(tr("min"));
    ui->macMinMaxWidget->hide();
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this,
            &VoteDetailWidget::slot_close);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::minClicked, this, &VoteDetailWidget::slot_min);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &VoteDetailWidget::slot_close);
    connect(ui->btnMin, &CIconButtonEx::clicked, this, &VoteDetailWidget::slot_min);
    connectCard();
}

// Ties the current card to this window. Connections belong to the card object, so this runs once
// for the card of the form and again for each one setVoteInfo() puts in its place.
void VoteDetailWidget::connectCard()
{
    ui->voteInfoWidget->setHostWindowType(1);
    connect(ui->voteInfoWidget, &VoteInfoWidget::signal_deleteVote, this,
            &VoteDetailWidget::slot_deleteVote);
    connect(ui->voteInfoWidget, &VoteInfoWidget::signal_deleteVoteFailed, this,
            &VoteDetailWidget::slot_deleteVoteFailed);
    connect(ui->voteInfoWidget, &VoteInfoWidget::signal_voteFailed, this,
            &VoteDetailWidget::slot_voteFailed);
}

void VoteDetailWidget::applySkin()
{
    ui->titleLabel->setStyleSheet(VOTE_FONT_STYLE);
    ui->voteTitleLabel->setStyleSheet(VOTE_FONT_STYLE);
    ui->stackedWidget->setStyleSheet(
        m_strBackgroundStyle.arg(QStringLiteral("231,234,234")).arg(255));
    ui->deleteInfoWidget->setStyleSheet(
        m_strBackgroundColorStyle.arg(QStringLiteral("255,255,255")).arg(255));
}

VoteInfoWidget *VoteDetailWidget::voteCard() const
{
    return ui->voteInfoWidget;
}

void VoteDetailWidget::setVoteInfo(const VoteInfoData &voteInfo)
{
    m_strVoteId = voteInfo.voteId;
    m_strVoteTitle = voteInfo.voteTitle;
    ui->stackedWidget->setCurrentIndex(0);
    // A card turned into its deleted form keeps no content to fill again: the
    // next vote gets a card of its own.
    if (ui->voteInfoWidget->isDeleted()) {
        auto *fresh = new VoteInfoWidget(ui->voteInfoWrapWidget);
        fresh->setObjectName(QStringLiteral("voteInfoWidget"));
        // replaceWidget() hands back the layout item of the old card, which the caller has to
        // delete. That frees the item only, not the card.
        delete ui->voteInfoWrapLayout->replaceWidget(ui->voteInfoWidget, fresh);
        // Deleted from the event loop, so a call still running inside the old card can finish
        // first.
        ui->voteInfoWidget->deleteLater();
        // The form's pointer moves to the new card before connectCard(), which connects whatever
        // it points to. voteCard() returns the new card from here on, so a pointer taken earlier
        // must not be kept.
        ui->voteInfoWidget = fresh;
        connectCard();
    }
    ui->voteInfoWidget->setVoteInfo(voteInfo);
    ui->voteInfoWidget->setFoldable(false);
    ui->voteInfoWidget->expand();
}

// Needs no card data, only the id and title, so it serves a vote that was never loaded here as
// well as one just deleted.
void VoteDetailWidget::showDeletedVote(QString voteId, QString title)
{
    m_strVoteId = voteId;
    m_strVoteTitle = title;
    ui->stackedWidget->setCurrentIndex(1);
    ui->foldIconLabel->clear();
    ui->voteTitleLabel->setText(title);
    const QPixmap picture(kDetailDeletedPicture);
    // A picture that cannot be loaded leaves the label empty instead of scaling a null pixmap.
    ui->statusLabel->setPixmap(picture.isNull()
                                   ? QPixmap()
                                   : picture.scaled(ui->statusLabel->size(), Qt::IgnoreAspectRatio,
                                                    Qt::FastTransformation));
}

void VoteDetailWidget::showLoadFailed()
{
    const QPixmap picture(QStringLiteral("Resources/images/FriendDetail/failed.png"));
    ui->label_2->setPixmap(
        picture.isNull()
            ? QPixmap()
            : picture.scaled(ui->label_2->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    ui->label->setText(tr("serviceUnavailableTryAgainLater"));
    ui->stackedWidget->setCurrentIndex(2);
}

// A minimised window returns to where it was. Any other, even one already visible, is centred on
// the main window again.
void VoteDetailWidget::showWindow()
{
    if (isMinimized()) {
        showNormal();
    } else {
        WindowPlacement::centreOnMainWindow(this);
        show();
    }
    activateWindow();
}

// The dark layer is made on first use and then only hidden and shown. Its alpha of 102 out of 255
// is 40 percent black.
void VoteDetailWidget::showMask()
{
    if (!m_pMask) {
        m_pMask = new QWidget(ui->backgroundWidget);
        m_pMask->setObjectName(QStringLiteral("voteDetailMask"));
        // Has the plain widget paint the background its style sheet gives.
        m_pMask->setAttribute(Qt::WA_StyledBackground);
        m_pMask->setStyleSheet(m_strBackgroundColorStyle.arg(QStringLiteral("0,0,0")).arg(102));
    }
    // Fitted on each showing, since the background may have another size than last time, and
    // raised above siblings added since.
    m_pMask->setGeometry(ui->backgroundWidget->rect());
    m_pMask->raise();
    m_pMask->show();
}

void VoteDetailWidget::slot_closeMask()
{
    if (m_pMask)
        m_pMask->hide();
}

void VoteDetailWidget::slot_close()
{
    close();
}

void VoteDetailWidget::slot_min()
{
    showMinimized();
}

void VoteDetailWidget::showNotice(const QString &text)
{
    auto *notice = new NoticeWidget;
    notice->setNotice(text, 2);
    const QPoint centre = ui->infoPage->mapToGlobal(ui->infoPage->rect().center());
    notice->move(centre - notice->rect().center());
    notice->show();
}

void VoteDetailWidget::slot_deleteVote(QString strVoteId)
{
    m_strVoteId = strVoteId;
    // The signal carries only the id, so the title is the one stored when the vote was set.
    showDeletedVote(strVoteId, m_strVoteTitle);
    showNotice(tr("deleteSuccess"));
}

// Status 999 names the unavailable service; any other code gives the general failure text. The
// page stays as it is, with the card still in place.
void VoteDetailWidget::slot_deleteVoteFailed(QString, int nStatusCode)
{
    showNotice(nStatusCode == 999 ? tr("serviceUnavailableTryAgainLater")
                                  : tr("delete") + tr("fail"));
}

void VoteDetailWidget::slot_voteFailed(QString, int nStatusCode)
{
    showNotice(nStatusCode == 999 ? tr("serviceUnavailableTryAgainLater")
                                  : tr("vote") + tr("fail"));
}

bool VoteDetailWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->scrollArea) {
        if (event->type() == QEvent::Leave)
            ui->scrollArea->verticalScrollBar()->setStyleSheet(SCROLLBAR_STYLE_LEAVE);
        else if (event->type() == QEvent::Enter)
            ui->scrollArea->verticalScrollBar()->setStyleSheet(SCROLLBAR_STYLE_ENTER);
    }
    return QWidget::eventFilter(watched, event);
}

// Press, move and release all feed the same m_drag, so a drag of this frameless window needs all
// three handlers.
void VoteDetailWidget::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    m_drag.press(this, event);
}

void VoteDetailWidget::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    m_drag.move(this, event);
}

void VoteDetailWidget::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}

void VoteDetailWidget::changeEvent(QEvent *event)
{
    // Texts set through tr() keep their old language until they are set again.
    if (event->type() == QEvent::LanguageChange) {
        // The designer texts only: the shown page keeps its contents.
        setWindowTitle(tr("投票详情"));
        ui->titleLabel->setText(tr("投票详情"));
        ui->btnMin->setToolTip(tr("min"));
        ui->btnClose->setToolTip(tr("close"));
    }
    QWidget::changeEvent(event);
}

// A closed window is deleted only later: from now on instance() makes a new
// one, so a window asked for meanwhile is not the dying one.
void VoteDetailWidget::closeEvent(QCloseEvent *event)
{
    // The base handler goes first, because the check below needs its final answer on whether the
    // close is accepted.
    QWidget::closeEvent(event);
    // The comparison keeps a window that is no longer the current one from clearing the pointer to
    // its successor.
    if (event->isAccepted() && s_window == this)
        s_window = nullptr;
}
