/*
 * Shows one vote as a card with a title row and a body that folds, and sends the user's choice to
 * the service. setVoteInfo() fills the summary, expand() builds the option list when it is first
 * needed, slot_optionSelected() enables the vote button, and the finished signal of HttpVote
 * brings the answer back. setDeleted() replaces the body for good; methods that can still run
 * afterwards check m_bDeleted or a nulled pointer before they use what is gone. Removal and
 * failures are reported by signals, and the card never removes itself.
 */
#include "card/voteinfowidget.h"

#include "basedialogex.h"
#include "card/deletestatuswidget.h"
#include "cmenuex.h"
#include "core/commonfun.h"
#include "core/maineventprocess.h"
#include "core/mainsignalsender.h"
#include "core/wholefilecommit.h"
#include "records/contacts/frienddata.h"
#include "records/feed/chatvotecard.h"
#include "records/feed/dynamicvotecard.h"
#include "shared/voteskin.h"
#include "tray/mainwindowaccess.h"
#include "tray/systemtraymanager.h"
#include "ui_voteinfowidget.h"
#include "vote/httpvote.h"

#include <QCursor>
#include <QDateTime>
#include <QFileDialog>
#include <QMouseEvent>
#include <QPointer>
#include <QStandardPaths>
#include <QTextStream>

namespace {

// The service's official account: its votes show the team's name and open
// its page rather than a profile.
const QString kOfficialAccount = QStringLiteral("ke6005626532");
// Relative paths, looked up from the working directory. A file that is not found there leaves the
// status label empty, see showStatusPicture().
const QString kStatusUnderway = QStringLiteral("Resources/images/vote/vote_status_underway.png");
const QString kStatusOver = QStringLiteral("Resources/images/vote/vote_status_over.png");
const QString kStatusDeleted = QStringLiteral("Resources/images/vote/vote_status_deleted.png");
// Private-use characters: they have a shape only in the icon font that applyStyle() sets on the
// fold label.
const QChar kGlyphCollapsed(0xE71A);
const QChar kGlyphExpanded(0xE718);

// Takes milliseconds since 1970 in UTC and shows the user's local time: 0 reads "1970-01-01
// 08:00:00" in a zone eight hours ahead.
QString cardLocalTime(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs).toLocalTime().toString(
        QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

VoteInfoWidget::VoteInfoWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::VoteInfoWidget)
{
    ui->setupUi(this);
    ui->contentWidget->hide();
    // Clicks on the title row arrive in eventFilter(), which folds and unfolds the card.
    ui->titleWidget->installEventFilter(this);

    // In the templates with two places, %1 takes "r,g,b" and %2 the alpha from 0 to 255. They are
    // filled by chained arg() calls, each of which replaces the lowest number still left.
    m_strBackgroundStyle = QStringLiteral("QWidget{background-color: rgba(%1, %2);}");
    m_strLaunchStyle = QStringLiteral(
        "QLabel#launchLabel,QLabel#launchSpacerLabel,QLabel#participaterDataLabel{color: rgba(%1, "
        "%2);font:12px 'Microsoft YaHei';}");
    m_strParticipateStyle = QStringLiteral(
        "QLabel#peopleLabel,QLabel#participateLabel,QLabel#participateSpacerLabel,QLabel#"
        "optionLabel{color: rgba(%1, %2);font:12px 'Microsoft YaHei';}");
    m_strPrivacyStyle = QStringLiteral(
        "QLabel#privacySpacerLabel,QLabel#privacyLabel{color: rgba(%1, %2);font:12px 'Microsoft "
        "YaHei';}");
    m_strTimeStyle = QStringLiteral(
        "QLabel#timeDescriptionLabel,QLabel#startTimeLabel,QLabel#rangeLabel,QLabel#"
        "endTimeDataLabel{color: rgba(%1, %2);font:12px 'Microsoft YaHei';}");
    m_strFoldIconStyle = QStringLiteral("QLabel{rgba(%1, %2);}");
    m_strSpacerStyle = QStringLiteral("border-top:1px dashed rgba(%1, %2);");
    // Without "border:none" the style draws the button's frame with the
    // transparent background as a black box around the name.
    m_strLaunchUserStyle = QStringLiteral("QPushButton{background: transparent;border:none;"
                                          "color: %1;font:12px 'Microsoft YaHei';"
                                          "text-align:left;}");
    m_strLaunchUserDisabledStyle = QStringLiteral("QPushButton:disabled{color: %1;}");
    // %1 stands here three times and one arg() fills them all, so the normal, hovered and pressed
    // button share one colour.
    m_strVoteBtnStyle = QStringLiteral(
        "QPushButton{background-color:%1;color:#ffffff;font: 14px 'Microsoft "
        "YaHei';border-radius:2px;border-style:none;}QPushButton:hover{background-color:%1;}"
        "QPushButton:hover:pressed{background-color:%1;}QPushButton:disabled{background-color:#"
        "c8c8c8;}");
    // Needs all the templates above. createMenu() in turn has to run before the connect on m_pMenu
    // further down.
    applyStyle();
    createMenu();
    CommonFun::scaleWidgetByDpi(this);

    connect(ui->exportBtn, &CIconButtonEx::clicked, this, &VoteInfoWidget::slot_exportBtnClicked);
    connect(ui->shareBtn, &CIconButtonEx::clicked, this, &VoteInfoWidget::slot_shareBtnClicked);
    connect(ui->deleteBtn, &CIconButtonEx::clicked, this, &VoteInfoWidget::slot_deleteBtnClicked);
    connect(ui->voteBtn, &QPushButton::clicked, this, &VoteInfoWidget::slot_voteBtnClicked);
    connect(ui->launchUserBtn, &QPushButton::clicked, this,
            &VoteInfoWidget::slot_launchUserBtnClicked);
    connect(m_pMenu, &QMenu::triggered, this, &VoteInfoWidget::slot_voteMenuClick);
    connect(MainSignalSender::instance(), &MainSignalSender::signal_skinChange, this,
            &VoteInfoWidget::slot_skinChange);
    ui->voteBtn->setEnabled(false);
}

VoteInfoWidget::~VoteInfoWidget()
{
    // The menu is created without a parent, so the card has to delete it.
    delete m_pMenu;
    delete ui;
}

// Sets the status picture back to underway, so a caller that runs this on a filled card must set
// the status again. It uses the buttons untested and therefore belongs before setDeleted().
void VoteInfoWidget::applyStyle()
{
    const QString grey = QStringLiteral("143,143,143");
    // One sheet on the card itself serves the labels. Its selectors go by object name, so a label
    // renamed in the form loses its style.
    setStyleSheet(m_strBackgroundStyle.arg(QStringLiteral("255,255,255")).arg(255)
                  + m_strLaunchStyle.arg(grey).arg(255) + m_strParticipateStyle.arg(grey).arg(255)
                  + m_strPrivacyStyle.arg(grey).arg(255) + m_strTimeStyle.arg(grey).arg(255));
    ui->foldIconLabel->setStyleSheet(m_strFoldIconStyle.arg(grey).arg(255));
    ui->spacerLabel->setStyleSheet(m_strSpacerStyle.arg(QStringLiteral("224,224,224")).arg(255));
    const VoteSkin skin = VoteSkin::current();
    ui->launchUserBtn->setStyleSheet(m_strLaunchUserStyle.arg(skin.nameColour)
                                     + m_strLaunchUserDisabledStyle.arg(QStringLiteral("#8f8f8f")));
    ui->voteBtn->setStyleSheet(m_strVoteBtnStyle.arg(skin.buttonColour));

    QFont iconFont = CommonFun::getIconFont();
    iconFont.setPixelSize(CommonFun::scaleByDpi(13));
    ui->foldIconLabel->setFont(iconFont);
    if (m_bFoldable)
        ui->foldIconLabel->setText(m_bExpanded ? kGlyphExpanded : kGlyphCollapsed);
    showStatusPicture(kStatusUnderway);
    ui->exportBtn->setIconText(QString(QChar(0xE607)), 16, 0);
    ui->shareBtn->setIconText(QString(QChar(0xE6C4)), 16, 0);
    ui->deleteBtn->setIconText(QString(QChar(0xE622)), 16, 0);
}

void VoteInfoWidget::createMenu()
{
    m_pMenu = new CMenuEx;
    m_pMenu->setMenuStyle(2);
    // The actions are kept because slot_voteMenuClick() tells the entries apart by pointer, not by
    // their translated text.
    m_pTransmitAction = m_pMenu->addAction(tr("transmit"));
    // With both switches on, both entries show and the forum one shares.
    if (MainEventProcess::isFeatureEnabled(0))
        m_pShareAction = m_pMenu->addAction(tr("shareToFriends"));
    if (MainEventProcess::isFeatureEnabled(13))
        m_pShareAction = m_pMenu->addAction(tr("sharetofrum"));
}

// A picture that cannot be read clears the label, so the one of an earlier status does not remain.
// The null case is split off because scaling a null pixmap only gives a warning and another null
// one.
void VoteInfoWidget::showStatusPicture(const QString &path)
{
    const QPixmap picture(path);
    ui->statusLabel->setPixmap(picture.isNull()
                                   ? QPixmap()
                                   : picture.scaled(ui->statusLabel->size(), Qt::IgnoreAspectRatio,
                                                    Qt::SmoothTransformation));
}

bool VoteInfoWidget::isLauncher() const
{
    return m_voteInfo.userId == CommonFun::getCurrentUserId();
}

// May be called again on the same card: the earlier choice is dropped and the summary written
// anew.
void VoteInfoWidget::setVoteInfo(const VoteInfoData &voteInfo)
{
    // The deleted form is final: its content went with the vote.
    if (m_bDeleted)
        return;
    // Stored first, because isLauncher() compares the user id held in m_voteInfo.
    m_voteInfo = voteInfo;
    ui->titleLabel->setText(m_voteInfo.voteTitle);
    if (isLauncher()) {
        ui->launchUserBtn->setText(tr("me"));
        ui->launchUserBtn->setEnabled(false);
        ui->deleteBtn->show();
        ui->exportBtn->show();
    } else {
        ui->launchUserBtn->setEnabled(true);
        ui->launchUserBtn->setText(m_voteInfo.userId == kOfficialAccount ? tr("lumexteam")
                                                                         : m_voteInfo.userName);
        ui->deleteBtn->hide();
        ui->exportBtn->hide();
    }
    // Measured in the style sheet's font, which applies once polished.
    ui->launchUserBtn->ensurePolished();
    ui->launchUserBtn->setFixedWidth(
        ui->launchUserBtn->fontMetrics().horizontalAdvance(ui->launchUserBtn->text())
        + CommonFun::scaleByDpi(5));
    // Undoes the hiding of an earlier fill; the status and the sharing mode below may hide the
    // button again.
    ui->shareBtn->show();
    setVoteStatus(m_voteInfo.voteStatus);
    // Has to follow setVoteStatus(), which writes the plain "vote" text for status 1 and would
    // overwrite this one.
    if (m_voteInfo.userSubStatus && m_voteInfo.voteStatus == 1)
        ui->voteBtn->setText(tr("alreadyVoted"));
    // Only a choice enables it.
    ui->voteBtn->setEnabled(false);
    m_selectedOptionIds.clear();
    // The type is shown as a number unless it is 1: a 3 gives the "forceVoteMax" text, then 3,
    // then the "forceVoteItem" text.
    ui->optionLabel->setText(m_voteInfo.voteType == 1 ? tr("singleChoice")
                                                      : tr("forceVoteMax")
                                     + QString::number(m_voteInfo.voteType) + tr("forceVoteItem"));
    ui->privacyLabel->setText(m_voteInfo.anonYmous ? tr("voteAnoynmous") : tr("votePublic"));
    ui->startTimeLabel->setText(cardLocalTime(m_voteInfo.createTime));
    ui->endTimeDataLabel->setText(cardLocalTime(m_voteInfo.endTime));
    // Must come after setVoteStatus(), which shows the button for status 1. The launcher may share
    // even when the sharing mode is off.
    if (!m_voteInfo.sharingMode && !isLauncher())
        ui->shareBtn->hide();
    ui->participaterDataLabel->setText(QString::number(m_voteInfo.partakeNum));
    // The list is only emptied here. The next expand() fills it from the new data, so whoever
    // refreshes an open card has to call expand() again.
    if (m_bGridFilled) {
        ui->optionListWidget->clearOptionList();
        m_bGridFilled = false;
    }
}

// Changes only what is shown. m_voteInfo.voteStatus keeps its value, and expand() and
// slot_optionSelected() go by that one. Status 1 does not enable the vote button, and an unknown
// status changes nothing.
void VoteInfoWidget::setVoteStatus(int status)
{
    if (m_bDeleted)
        return;
    switch (status) {
    case 1:
        showStatusPicture(kStatusUnderway);
        ui->voteBtn->setText(tr("vote"));
        ui->shareBtn->show();
        break;
    case 2:
        showStatusPicture(kStatusOver);
        ui->voteBtn->setText(tr("alreadyOver"));
        ui->voteBtn->setEnabled(false);
        ui->shareBtn->hide();
        break;
    // Only marks the card; the change to the deleted form is made by setDeleted().
    case 3:
        showStatusPicture(kStatusDeleted);
        ui->shareBtn->hide();
        break;
    default:
        break;
    }
}

// Takes the id and the title, so it also works on a card that setVoteInfo() never filled.
// slot_sendVoteResultFinished() passes the card's own fields, for which the assignments change
// nothing.
void VoteInfoWidget::setDeleted(const QString &voteId, const QString &voteTitle)
{
    if (m_bDeleted)
        return;
    m_voteInfo.voteId = voteId;
    m_voteInfo.voteTitle = voteTitle;
    ui->titleLabel->setText(voteTitle);
    m_voteInfo.voteStatus = 3;
    // Has to come before the loop, which the button does not outlive.
    ui->shareBtn->hide();
    showStatusPicture(kStatusDeleted);
    // takeAt() hands over the layout item but does not free its widget, so both are deleted. For a
    // spacer widget() is null, and deleting null does nothing.
    while (QLayoutItem *item = ui->voteContentWidgetLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The buttons and the grid went with the content.
    m_bDeleted = true;
    m_bGridFilled = false;
    // The form object would otherwise keep the old addresses. Null is what expand() and
    // setHostWindowType() test for.
    ui->optionListWidget = nullptr;
    ui->voteBtn = nullptr;
    ui->launchUserBtn = nullptr;
    ui->exportBtn = nullptr;
    ui->shareBtn = nullptr;
    ui->deleteBtn = nullptr;
    ui->voteContentWidgetLayout->setContentsMargins(0, CommonFun::scaleByDpi(10), 0, 0);
    ui->voteContentWidgetLayout->addWidget(new DeleteStatusWidget(this));
}

void VoteInfoWidget::expand()
{
    // Sent before the list is built, so a directly connected slot that calls setVoteInfo() still
    // has its data used below.
    emit signal_showContent(m_voteInfo.voteId);
    m_bExpanded = true;
    if (m_bFoldable)
        ui->foldIconLabel->setText(kGlyphExpanded);
    if (!m_bGridFilled && ui->optionListWidget) {
        m_bGridFilled = true;
        // For someone else's running vote with voteResType 0, a user who has not voted gets
        // canVote true and showResult false; once userSubStatus is set it is the other way round.
        // The launcher sees the result in either case.
        const bool canVote = !m_voteInfo.userSubStatus && m_voteInfo.voteStatus != 2;
        const bool showResult
            = isLauncher() || m_voteInfo.userSubStatus || m_voteInfo.voteResType != 0;
        // expand() comes here again after each setVoteInfo() that emptied the list. Without
        // UniqueConnection one choice would then call the slot several times.
        connect(ui->optionListWidget, &VoteItemListWidget::signal_optionSelected, this,
                &VoteInfoWidget::slot_optionSelected, Qt::UniqueConnection);
        ui->optionListWidget->initOptionList(m_voteInfo, canVote, showResult);
    }
    ui->contentWidget->show();
}

// Only hides the body: the list and the choice made in it are still there at the next expand().
void VoteInfoWidget::collapse()
{
    m_bExpanded = false;
    ui->foldIconLabel->setText(kGlyphCollapsed);
    ui->contentWidget->hide();
}

// Does not open or close the card. With false the title row stops reacting, so the owner has to
// call expand() itself; after switching back to true the sign returns with the next expand() or
// collapse().
void VoteInfoWidget::setFoldable(bool foldable)
{
    m_bFoldable = foldable;
    if (!foldable)
        ui->foldIconLabel->clear();
}

void VoteInfoWidget::setHostWindowType(int type)
{
    if (ui->optionListWidget)
        ui->optionListWidget->setHostWindowType(type);
}

bool VoteInfoWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->titleWidget && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Uses up the right button's release, so neither the title row nor its parents react to
        // it.
        if (mouse->button() == Qt::RightButton)
            return true;
        // The widget that was pressed gets the release even when the mouse has left it; the test
        // lets the user cancel by dragging off the title row.
        if (m_bFoldable && ui->titleWidget->rect().contains(mouse->pos())) {
            if (m_bExpanded)
                collapse();
            else
                expand();
        }
    }
    // A click that folds the card is not used up: the title row still receives it.
    return QWidget::eventFilter(watched, event);
}

void VoteInfoWidget::changeEvent(QEvent *event)
{
    // The deleted form has no summary left to name again.
    if (event->type() == QEvent::LanguageChange && !m_bDeleted)
        ui->retranslateUi(this);
    QWidget::changeEvent(event);
}

// The list is the whole current choice, not a change to it. It replaces the previous one, and an
// empty list disables the button again.
void VoteInfoWidget::slot_optionSelected(QStringList optionList)
{
    m_selectedOptionIds = optionList;
    if (m_voteInfo.voteStatus == 1 && !m_bDeleted)
        ui->voteBtn->setEnabled(!optionList.isEmpty());
}

// The argument is ignored; the colours are read afresh from VoteSkin::current(). Only these two
// buttons follow the skin, while the greys of applyStyle() are fixed.
void VoteInfoWidget::slot_skinChange(const SysUIData &)
{
    if (m_bDeleted)
        return;
    ui->voteBtn->setStyleSheet(m_strVoteBtnStyle.arg(VoteSkin::current().buttonColour));
    // setStyleSheet() replaces the whole sheet, so the colour of the disabled state has to be
    // added again.
    ui->launchUserBtn->setStyleSheet(m_strLaunchUserStyle.arg(VoteSkin::current().nameColour)
                                     + m_strLaunchUserDisabledStyle.arg(QStringLiteral("#8f8f8f")));
}

void VoteInfoWidget::slot_launchUserBtnClicked()
{
    if (MainEventProcess::isConnected()) {
        // An id that merely contains the account counts here, whereas setVoteInfo() shows the
        // team's name only for an exact match.
        if (m_voteInfo.userId.contains(kOfficialAccount))
            MainEventProcess::sendEvent4681();
        else
            MainEventProcess::showVcard(m_voteInfo.userId);
        return;
    }
    // No member is used once this dialog closes, so it needs no QPointer, unlike the export and
    // delete dialogs.
    BaseDialogEx dialog(nullptr, tr("tip"), tr("cannotSearchForOtherInfoForSelfOffLine"), 180, 6,
                        0);
    dialog.execDialog();
}

void VoteInfoWidget::slot_exportBtnClicked()
{
    const QString folder
        = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absolutePath();
    // The card may be replaced by a newer one while the dialog is open.
    QPointer<VoteInfoWidget> self(this);
    const QString fileName = QFileDialog::getSaveFileName(nullptr, tr("exportVotingResults"),
                                                          folder, QStringLiteral(" (*.txt)"));
    if (!self || fileName.isEmpty())
        return;
    QByteArray bytes;
    QTextStream out(&bytes, QIODevice::WriteOnly);
    // Without a codec the stream would write in the system's encoding, which may lack the
    // characters of a title.
    out.setCodec("UTF-8");
    // The title comes first, then one line per option: "A" with 3 of 12 votes and 25 percent gives
    // "A    3/12(25%)".
    out << m_voteInfo.voteTitle << '\n';
    for (const VoteOptionItem &option : qAsConst(m_voteInfo.options))
        out << option.title << QStringLiteral("    ") << option.selectNum << '/'
            << m_voteInfo.voteNum << '(' << option.totalPercentage << QStringLiteral("%)") << '\n';
    // The stream holds text back in a buffer; without the flush the byte array could still be
    // short when it is written.
    out.flush();
    // An earlier file at the path stays until the new one is whole.
    writeWholeFile(fileName, bytes);
}

void VoteInfoWidget::slot_shareBtnClicked()
{
    // popup() returns at once; the choice comes later through slot_voteMenuClick().
    m_pMenu->popup(QCursor::pos());
}

void VoteInfoWidget::slot_deleteBtnClicked()
{
    BaseDialogEx dialog(nullptr, tr("tip"), tr("deleteVoteNotice"), 180, 14, 0);
    QPointer<VoteInfoWidget> self(this);
    // Only the result 1 goes on to the removal. The second test covers a card destroyed while the
    // dialog was open.
    if (dialog.execDialog() != 1 || !self)
        return;
    auto *client = new HttpVote;
    // Connected before the request starts, so the answer cannot be missed. With the card as
    // receiver the connection ends when the card is destroyed.
    connect(client, &HttpVote::signal_removeVoteFinished, this,
            &VoteInfoWidget::slot_removeVoteFinished);
    client->removeVote(m_voteInfo.voteId);
}

void VoteInfoWidget::slot_voteBtnClicked()
{
    // Disabled before sending, so a second click cannot send the same choice twice. A failed
    // answer enables the button again.
    ui->voteBtn->setEnabled(false);
    auto *client = new HttpVote;
    connect(client, &HttpVote::signal_sendVoteResultFinished, this,
            &VoteInfoWidget::slot_sendVoteResultFinished);
    client->sendVoteResult(m_voteInfo.voteId, m_selectedOptionIds);
}

// The card stays as it is in both cases; what happens to it is up to the receiver of the signal.
void VoteInfoWidget::slot_removeVoteFinished(bool bSucced, QString strVoteId, int nStatusCode)
{
    if (bSucced)
        emit signal_deleteVote(strVoteId);
    else
        emit signal_deleteVoteFailed(strVoteId, nStatusCode);
}

void VoteInfoWidget::slot_sendVoteResultFinished(bool bSucced, QString strVoteId,
                                                 VoteInfoData voteInfo, int nStatusCode)
{
    // The answer may arrive after the card took its deleted form, when voteBtn is already null.
    if (m_bDeleted)
        return;
    if (bSucced) {
        ui->voteBtn->setText(tr("alreadyVoted"));
        ui->voteBtn->setEnabled(false);
        ui->participaterDataLabel->setText(QString::number(voteInfo.partakeNum));
        // The third argument is true only for a user who has voted in a vote that is not
        // anonymous.
        if (ui->optionListWidget)
            ui->optionListWidget->updateOptionList(voteInfo.options, voteInfo.voteNum,
                                                   voteInfo.userSubStatus && !voteInfo.anonYmous,
                                                   strVoteId, voteInfo.voteTitle);
        return;
    }
    // Must come before setDeleted(), which destroys the button and nulls the pointer.
    ui->voteBtn->setEnabled(true);
    // Status 3 in a failed answer means the vote was deleted in the meantime: the card changes its
    // own form and sends no failure signal. The id and title are the card's own, not those of the
    // answer.
    if (voteInfo.voteStatus == 3)
        setDeleted(m_voteInfo.voteId, m_voteInfo.voteTitle);
    else
        emit signal_voteFailed(m_voteInfo.voteId, nStatusCode);
}

void VoteInfoWidget::slot_voteMenuClick(QAction *action)
{
    if (!action)
        return;
    // Both branches fill a card from the same five fields of m_voteInfo, but the card types
    // differ, so a field added for one has to be added to the other by hand.
    if (action == m_pTransmitAction) {
        ChatVoteCard card;
        card.uid = m_voteInfo.userId;
        card.n = m_voteInfo.userName;
        card.t = m_voteInfo.voteTitle;
        card.vid = m_voteInfo.voteId;
        card.sm = m_voteInfo.sharingMode;
        MainEventProcess::sendEvent4714(card);
    } else if (action == m_pShareAction) {
        DynamicVoteCard card;
        card.vid = m_voteInfo.voteId;
        card.t = m_voteInfo.voteTitle;
        card.n = m_voteInfo.userName;
        card.uid = m_voteInfo.userId;
        card.sm = m_voteInfo.sharingMode;
        SystemTrayManager::instance()->mainWindow()->shareVoteToCircle(card);
    }
}
