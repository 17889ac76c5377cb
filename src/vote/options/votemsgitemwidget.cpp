/*
 * Shows one option as a bar with title, mark, count and thumbnail, and translates mouse events on
 * its parts into requests. setOptionData stores the values, then refreshStyle sets the base look
 * and updateView decides what is visible, both from the stored fields; it may be called again on a
 * living row to turn it into a result. The event filter sends a press on the bar out as
 * signal_OptionSelect and leaves the selection alone until setSelected is called. Pictures go
 * through VoteOptionPicture, which gets a pointer to m_strPicPath.
 */
#include "options/votemsgitemwidget.h"

#include "core/commonfun.h"
#include "core/maineventprocess.h"
#include "core/mainsignalsender.h"
#include "records/account/sysuidata.h"
#include "records/messages/httpresponsedata.h"
#include "shared/voteoptionpicture.h"
#include "shared/voteskin.h"
#include "shared/votestylesheet.h"
#include "ui_votemsgitemwidget.h"
#include "voters/voteoptiondetail.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPixmap>

namespace {

const char kRowClass[] = "VoteMsgItemWidget";

} // namespace

VoteMsgItemWidget::VoteMsgItemWidget(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::VoteMsgItemWidget)
{
    ui->setupUi(this);
    // Qt::Tool makes the row a window of its own, even with a parent, until it is reparented with
    // the type bits cleared.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    for (QWidget *watched :
         { static_cast<QWidget *>(ui->label), static_cast<QWidget *>(ui->label_2),
           static_cast<QWidget *>(ui->widget), static_cast<QWidget *>(ui->lblbtn),
           static_cast<QWidget *>(ui->piclbl) })
        watched->installEventFilter(this);
    // %1 takes a colour triple and %2 its alpha. The template has to be in place before
    // refreshStyle fills it in.
    m_strLabelStyle = QStringLiteral("QLabel{font-size: 12px '微软雅黑'; color: rgba(%1, %2)}");
    refreshStyle();
    connect(MainSignalSender::instance(), &MainSignalSender::signal_skinChange, this,
            &VoteMsgItemWidget::slot_skinChange);
    CommonFun::scaleWidgetByDpi(this);
}

VoteMsgItemWidget::~VoteMsgItemWidget()
{
    // The voters window is not a child of the row, so it would outlive the row without this. If
    // its host has deleted it already, the QPointer is null and the delete does nothing.
    delete m_pOptionDetail;
    delete ui;
}

void VoteMsgItemWidget::setOptionData(bool showResult, bool canVote, const VoteOptionItem &option,
                                      int voteNum, bool canViewVoters, QString voteId,
                                      bool hasVoted, bool showPicture)
{
    m_option = option;
    m_strTitle = option.title;
    m_nSelectNum = option.selectNum;
    m_strPercentage = option.totalPercentage;
    m_strOptionId = option.optionId;
    m_bSelected = option.optionSelect;
    m_bShowResult = showResult;
    m_bCanVote = canVote;
    m_nVoteNum = voteNum;
    m_bCanViewVoters = canViewVoters;
    m_strVoteId = voteId;
    m_bHasVoted = hasVoted;
    m_bShowPicture = showPicture;

    if (m_bCanViewVoters) {
        ui->widget->setCursor(Qt::PointingHandCursor);
        ui->widget->setToolTip(tr("checkoptiondetail"));
    } else {
        ui->widget->setCursor(Qt::ArrowCursor);
    }
    ui->label_2->setText(m_strTitle);
    // The row reads the share as a whole number of percent.
    m_fRatio = showResult ? float(m_strPercentage.toInt(nullptr, 10) / 100.0) : 0.0f;
    // refreshStyle goes first: updateView calls setChecked, whose mark and bar state have to win
    // over the base look.
    refreshStyle();
    updateView();
}

void VoteMsgItemWidget::setHostWindowType(int type)
{
    m_nHostWindowType = type;
}

void VoteMsgItemWidget::setSelected(bool selected)
{
    m_bSelected = selected;
    setChecked(selected);
}

// slot_downPicDone must name the same label and path as this call, since it finishes what show
// began.
void VoteMsgItemWidget::setVoteItemPic(const QString &strObjectId)
{
    VoteOptionPicture::show(this, { kRowClass, ui->piclbl, VoteOptionPicture::Display::Label },
                            strObjectId, &m_strPicPath,
                            [this](const HttpResponseData &result) { slot_downPicDone(result); });
}

void VoteMsgItemWidget::slot_downPicDone(const HttpResponseData &repData)
{
    VoteOptionPicture::finish({ kRowClass, ui->piclbl, VoteOptionPicture::Display::Label }, repData,
                              &m_strPicPath);
}

bool VoteMsgItemWidget::resizePic(QString strFilePath)
{
    return VoteOptionPicture::resize(kRowClass, strFilePath);
}

void VoteMsgItemWidget::slot_skinChange(const SysUIData &)
{
    // setChecked fetches the mark from the skin now current, so the data passed in is not needed.
    setChecked(m_bSelected);
    // The frame takes the new skin's button colour.
    ui->widget->update();
}

void VoteMsgItemWidget::refreshStyle()
{
    // State 3 is set while the user may vote; otherwise a chosen option gets 1 and the rest 2.
    ui->widget->setState(m_bCanVote ? 3 : (m_bSelected ? 1 : 2), m_fRatio);
    ui->label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui->label_2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The check mark keeps no style sheet of its own: a label paints no
    // ground unless a sheet gives it one, and a sheet above the row that gave
    // every label a ground would cover the title's and count's part of the bar
    // as well. A styled label costs a few kilobytes a row, and a card may
    // hold a thousand rows.
    const QString labelStyle = CommonFun::scaleStyleSheetByDpi(
        m_strLabelStyle.arg(QStringLiteral("130,130,130")).arg(255));
    for (QLabel *label : { ui->label, ui->label_2 }) {
        applyStyleSheet(label, labelStyle);
        label->setAttribute(Qt::WA_TranslucentBackground);
    }
    showCheckMark(VoteSkin::current(), VoteSkin::CheckMark::Normal);
}

void VoteMsgItemWidget::updateView()
{
    setChecked(m_bSelected);
    // Before voting the check mark is shown; afterwards it gives way to the thumbnail, if the row
    // has one.
    if (m_bHasVoted) {
        ui->lblbtn->hide();
        if (m_bShowPicture) {
            // The picture first: showing polishes the label, and a style
            // sheet set after that would polish it once more.
            setVoteItemPic(m_option.objectId);
            ui->piclbl->show();
            ui->piclbl->setCursor(Qt::PointingHandCursor);
        } else {
            ui->piclbl->hide();
        }
    } else {
        ui->lblbtn->show();
        ui->piclbl->hide();
    }
    if (m_bShowResult) {
        // A count of 3 out of 8 with a share of "38" reads 3/8(38%). The share is printed as
        // received, not worked out from the ratio.
        ui->label->setText(
            QStringLiteral("%1/%2(%3%)").arg(m_nSelectNum).arg(m_nVoteNum).arg(m_strPercentage));
        ui->label->show();
    } else {
        ui->label->hide();
    }
}

void VoteMsgItemWidget::setChecked(bool checked)
{
    const VoteSkin skin = VoteSkin::current();
    // A chosen bar keeps its current state, so under the pointer it stays in state 4; the border
    // is added just while the user may vote.
    if (checked) {
        showCheckMark(skin, VoteSkin::CheckMark::Pressed);
        ui->widget->setBorder(m_bCanVote);
    } else {
        showCheckMark(skin, VoteSkin::CheckMark::Normal);
        // In setOptionData this runs after refreshStyle, so an unchosen bar ends in state 3
        // whether or not the user may vote.
        ui->widget->setState(3, m_fRatio);
        ui->widget->setBorder(false);
    }
}

void VoteMsgItemWidget::showCheckMark(const VoteSkin &skin, VoteSkin::CheckMark look)
{
    ui->lblbtn->setPixmap(skin.checkMark(look, ui->lblbtn->size()));
}

bool VoteMsgItemWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->widget) {
        // The voters answer to the release and choosing to the press, so the two do not compete
        // for one event.
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && m_bCanViewVoters) {
            requestVoters();
        } else if (m_bCanVote) {
            switch (event->type()) {
            case QEvent::Enter:
                ui->widget->setState(4, m_fRatio);
                break;
            case QEvent::Leave:
                // A chosen bar keeps the pointer's look after the pointer has left;
                // setChecked(false) takes it back to state 3.
                if (!m_bSelected)
                    ui->widget->setState(3, m_fRatio);
                break;
            case QEvent::MouseButtonPress:
                // The row does not mark itself, because the list may refuse the choice, for
                // instance when the limit of chosen options is reached.
                if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
                    emit signal_OptionSelect(m_strOptionId);
                break;
            default:
                break;
            }
        }
    } else if (watched == ui->piclbl && event->type() == QEvent::MouseButtonDblClick
               && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // The second argument is a list holding just this one picture.
        MainEventProcess::showHtmlImg(m_strPicPath, { m_strPicPath });
    }
    // The base class does not consume the event, so the watched widget still handles it.
    return QWidget::eventFilter(watched, event);
}

void VoteMsgItemWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QWidget::changeEvent(event);
}
