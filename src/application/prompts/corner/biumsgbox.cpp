/*
 * Shows an urgent message in the bottom-right corner, in one of two modes. A box starts in ding
 * mode, where setDingMsgData or setDingReplyMsg fills it, starts the closing timer and makes it
 * delete itself on close. setDuuMsgData switches it to duu mode, where the timer stays off and
 * closing only emits signal_close with the session id. m_bDingMode picks the branch in the button
 * and pointer handlers, and m_nShowKind tells which of the two ding records is current. Opening a
 * message goes out through MainEventProcess, while contact names that arrive late come back
 * through slot_updatevcard.
 */
#include "biumsgbox.h"
#include "ui_biumsgbox.h"

#include "basicinfo/ding/dbdingmsg.h"
#include "core/commonfun.h"
#include "core/timeoutscale.h"
#include "cornerpopupframe.h"
#include "maineventprocess.h"
#include "mainsignalsender.h"
#include "records/contacts/frienddata.h"
#include "urgentcontent.h"

#include <QFontMetrics>
#include <QPixmap>
#include <QTimer>

namespace {

// Pixel sizes here are unscaled. The title band goes in raw, ahead of the constructor's scaling;
// the others pass through scaleByDpi where they are used.
const int kBiuTitleBandHeight = 114;
const int kBiuShowMs = 5000;
const int kBiuAfterLeaveMs = 1000;
const int kBiuSenderWidth = 220;
const int kBiuContentWidth = 440;
const int kBiuDuuContentWidth = 700;
const int kBiuDuuContentHeight = 60;
const int kBiuDuuSenderWidth = 30;
const char kBiuWarnPicture[] = "Resources/images/icon/warn.png";
const char kBiuReplyMention[] = "在回复中提到了你";

} // namespace

BiuMsgBox::BiuMsgBox(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::BiuMsgBox)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    connect(ui->Lookup_btn, &PushButtonEx::clicked, this, &BiuMsgBox::slot_lookup);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &BiuMsgBox::slot_close);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &BiuMsgBox::slot_close);
    connect(ui->btnTagAsRead, &PushButtonEx::clicked, this, &BiuMsgBox::slot_tagAsRead);
    const QString closeTip = tr("close");
    CornerPopupFrame::setUp(this, ui->backWidget, ui->btnClose, ui->macMinMaxWidget,
                            kBiuTitleBandHeight, closeTip);
    m_pShowTimer = new QTimer(this);
    connect(m_pShowTimer, &QTimer::timeout, this, &BiuMsgBox::slot_showTimeout);
    retranslate();
    ui->labWarn->hide();
    ui->btnTagAsRead->hide();
    // Scaling comes last so that it covers the form as set up above. Sizes set later, when a
    // message is shown, have to be scaled one by one.
    CommonFun::scaleWidgetByDpi(this);
}

BiuMsgBox::~BiuMsgBox()
{
    delete ui;
}

void BiuMsgBox::retranslate()
{
    ui->btnTagAsRead->setText(tr("标记为已读"));
    ui->Lookup_btn->setText(tr("查看"));
}

// The sender line: elided to one line, whole in the tool tip.
void BiuMsgBox::setSenderLine(const QString &line)
{
    const int width = CommonFun::scaleByDpi(kBiuSenderWidth);
    ui->Sender_lab->setFixedWidth(width);
    ui->Sender_lab->setText(CornerPopupFrame::elideRight(line, ui->Sender_lab->font(), width));
    ui->Sender_lab->setToolTip(CornerPopupFrame::plainToolTip(line));
}

// A box asks for a sender's vCard at most once per contact update it waits for.
void BiuMsgBox::watchContacts()
{
    // A second connect would run slot_updatevcard twice for each signal, so only the first call
    // connects.
    if (m_watchingContacts)
        return;
    connect(MainSignalSender::instance(), &MainSignalSender::signal_friendInfo, this,
            &BiuMsgBox::slot_updatevcard);
    m_watchingContacts = true;
}

void BiuMsgBox::setDingMsgData(const DingMsgData &msg)
{
    m_nShowKind = 0;
    m_dingMsg = msg;
    // Set per ding message and not in the constructor, because the duu box is refilled again and
    // again and must survive a close.
    setAttribute(Qt::WA_DeleteOnClose);
    // senderName reports through this flag whether it asked for the sender's contact data. Only
    // then is there an answer to wait for, and slot_updatevcard rewrites the sender line when it
    // comes.
    bool vcardRequested = false;
    const QString name
        = UrgentContent::senderName(msg.createrNickName, msg.createrJid, &vcardRequested);
    if (vcardRequested)
        watchContacts();
    setSenderLine(name + tr("newReceiveBiu"));
    const QString text = UrgentContent::ofMessage(msg);
    ui->lbl_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui->lbl_text->setText(CornerPopupFrame::elideRight(text, ui->lbl_text->font(),
                                                       CommonFun::scaleByDpi(kBiuContentWidth)));
    ui->lbl_text->setToolTip(CornerPopupFrame::plainToolTip(text));
    showAtCorner();
}

// Works as setDingMsgData does, but kind 1 makes slot_lookup and slot_updatevcard read the reply
// record instead of the ding message.
void BiuMsgBox::setDingReplyMsg(const DingReplyData &reply)
{
    m_nShowKind = 1;
    m_dingReply = reply;
    setAttribute(Qt::WA_DeleteOnClose);
    bool vcardRequested = false;
    const QString name
        = UrgentContent::senderName(reply.replierName, reply.replierJid, &vcardRequested);
    if (vcardRequested)
        watchContacts();
    setSenderLine(name + tr("BiuRemindInRply"));
    const QString text = UrgentContent::ofReply(reply);
    ui->lbl_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui->lbl_text->setText(CornerPopupFrame::elideRight(text, ui->lbl_text->font(),
                                                       CommonFun::scaleByDpi(kBiuContentWidth)));
    ui->lbl_text->setToolTip(CornerPopupFrame::plainToolTip(text));
    showAtCorner();
}

// Refills a box that may still show an earlier message, so the warning picture is either set or
// hidden on each call. The timer is stopped and not started again: the box stays until its owner
// hides it or shows the next message.
void BiuMsgBox::setDuuMsgData(const DuuMsgData &msg)
{
    ui->btnTagAsRead->show();
    m_nShowKind = 0;
    m_bDingMode = false;
    m_duuMsg = msg;
    m_pShowTimer->stop();
    ui->Lookup_btn->setText(tr("duuQuickRead"));
    ui->lbl_text->setFixedHeight(CommonFun::scaleByDpi(kBiuDuuContentHeight));
    // The form's 30 pixels, or the word's own width where the font is wider.
    const QString duuWord = QStringLiteral("Duu");
    // With no DPI scaling, a word 26 pixels wide needs 28 with the 2 spare pixels, so 30 is kept;
    // a word 35 wide gives 37.
    ui->Sender_lab->setFixedWidth(
        qMax(CommonFun::scaleByDpi(kBiuDuuSenderWidth),
             QFontMetrics(ui->Sender_lab->font()).horizontalAdvance(duuWord) + 2));
    ui->Sender_lab->setText(duuWord);
    ui->Sender_lab->setToolTip(QString());
    if (msg.level == 1) {
        const QPixmap warn(QString::fromLatin1(kBiuWarnPicture));
        ui->labWarn->setPixmap(
            warn.scaled(ui->labWarn->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        ui->labWarn->show();
    } else {
        ui->labWarn->hide();
    }
    if (MainEventProcess::getFriendData(msg.createrJid).card.nickName.isEmpty()) {
        MainEventProcess::requestVcard(msg.createrJid);
        watchContacts();
    }
    const QString name = !msg.createrShowName.isEmpty() ? msg.createrShowName : msg.createrNickName;
    const QString text = name + QLatin1Char(':') + UrgentContent::ofMessage(msg);
    ui->lbl_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui->lbl_text->setText(CornerPopupFrame::elideRight(text, ui->lbl_text->font(),
                                                       CommonFun::scaleByDpi(kBiuDuuContentWidth)));
    ui->lbl_text->setToolTip(CornerPopupFrame::plainToolTip(text));
    CornerPopupFrame::placeAtCorner(this);
    show();
}

void BiuMsgBox::showAtCorner()
{
    // Placed before it is shown, so the box does not appear elsewhere first. Starting a timer that
    // already runs begins the full time again.
    CornerPopupFrame::placeAtCorner(this);
    show();
    m_pShowTimer->start(TimeoutScale::scaled(kBiuShowMs));
}

void BiuMsgBox::emitClose()
{
    // The signal passes a non-const reference, so it gets a copy: a receiver that puts the next
    // message into this box would otherwise overwrite the very id it was handed.
    QString sessionId = m_duuMsg.sessionId;
    emit signal_close(sessionId);
}

void BiuMsgBox::slot_close()
{
    if (m_bDingMode)
        close();
    else
        emitClose();
}

void BiuMsgBox::slot_showTimeout()
{
    // A QTimer repeats by default, so it is stopped before the box closes.
    m_pShowTimer->stop();
    slot_close();
}

void BiuMsgBox::slot_lookup()
{
    if (!m_bDingMode) {
        MainEventProcess::sendEvent5088(m_duuMsg.sessionId, false);
        emitClose();
        return;
    }
    // A reply is opened through the ding message it belongs to, read by session id, and with the
    // reply's own openValue where a plain ding message sends 0.
    if (m_nShowKind == 0)
        MainEventProcess::sendEvent4832(m_dingMsg, 0);
    else
        MainEventProcess::sendEvent4832(DBDingMsg::getDingMsg(m_dingReply.sessionId),
                                        m_dingReply.openValue);
    close();
}

// Sends the same event as quick read, with true in place of false, and emits no signal_close
// itself.
void BiuMsgBox::slot_tagAsRead()
{
    if (!m_bDingMode)
        MainEventProcess::sendEvent5088(m_duuMsg.sessionId, true);
}

void BiuMsgBox::slot_updatevcard(const QMap<QString, FriendData> &mapData)
{
    if (!m_bDingMode)
        return;
    for (auto it = mapData.cbegin(); it != mapData.cend(); ++it) {
        QString line;
        // The emptiness tests keep a record without an id from matching an empty key in the map.
        if (m_nShowKind == 0 && !m_dingMsg.createrJid.isEmpty() && m_dingMsg.createrJid == it.key())
            line = it.value().getShowName() + tr("newReceiveBiu");
        else if (m_nShowKind == 1 && !m_dingReply.replierJid.isEmpty()
                 && m_dingReply.replierJid == it.key())
            line = it.value().getShowName() + QString::fromUtf8(kBiuReplyMention);
        else
            continue;
        ui->Sender_lab->setText(line);
        ui->Sender_lab->setToolTip(CornerPopupFrame::plainToolTip(line));
    }
}

void BiuMsgBox::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bDingMode && m_pShowTimer->isActive())
        m_pShowTimer->stop();
    QWidget::mouseMoveEvent(event);
}

// The countdown stops while the pointer is inside, so a ding box does not close under the reader;
// leaveEvent starts it again.
void BiuMsgBox::enterEvent(QEvent *event)
{
    if (m_bDingMode && m_pShowTimer->isActive())
        m_pShowTimer->stop();
    QWidget::enterEvent(event);
}

// The time left is not kept. A pointer that enters 2 s after the box shows and then leaves gives
// it 1 s more, not the remaining 3. A countdown that is still running is left alone.
void BiuMsgBox::leaveEvent(QEvent *event)
{
    if (m_bDingMode && !m_pShowTimer->isActive())
        m_pShowTimer->start(TimeoutScale::scaled(kBiuAfterLeaveMs));
    QWidget::leaveEvent(event);
}

void BiuMsgBox::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    // Each step overwrites texts of the one before: the form's own, then the shared button texts,
    // then those of the current mode. The mode's texts must therefore come last.
    ui->retranslateUi(this);
    retranslate();
    if (m_bDingMode) {
        ui->Lookup_btn->setText(tr("read"));
    } else {
        ui->Lookup_btn->setText(tr("duuQuickRead"));
        ui->btnTagAsRead->setText(tr("duuTagAsRead"));
    }
}
