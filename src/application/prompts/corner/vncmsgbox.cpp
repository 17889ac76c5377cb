/*
 * Uses one corner window for three kinds of notice: a remote-assistance request, an urgent message
 * and a reply that mentions the user. Each setter records the mode and its data, arranges the
 * shared labels and buttons, and shows the window with a countdown. The button slots and the vCard
 * update read that mode and data to decide what to send or rewrite. A remote request also has a
 * notice in the tray, which is cleared when the request is answered or ended, while merely hiding
 * the window leaves it.
 */
#include "vncmsgbox.h"
#include "ui_vncmsgbox.h"

#include "basicinfo/ding/dbdingmsg.h"
#include "core/commonfun.h"
#include "core/timeoutscale.h"
#include "cornerpopupframe.h"
#include "maineventprocess.h"
#include "mainsignalsender.h"
#include "records/contacts/frienddata.h"
#include "tray/systemtraymanager.h"
#include "urgentcontent.h"

#include <QFontMetrics>
#include <QTimer>

namespace {

const int kVncTitleBandHeight = 114;
const int kVncShowMs = 5000;
const int kVncActivatedMs = 1000;
const int kVncAfterLeaveMs = 1000;
// Both widths are for the unscaled layout; showUrgent() converts them to the screen's DPI.
const int kVncSenderWidth = 220;
const int kVncContentWidth = 440;
const char kVncControlIcon[]
    = "QLabel{border-image: url(Resources/images/SysTrayIcon/ic_tray_control.png);}";
// Holds UTF-8 bytes, so it has to be read with fromUtf8(); fromLatin1(), used for the icon style,
// would garble it.
const char kVncReplyMention[] = "在回复中提到了你";

} // namespace

VNCMsgBox *VNCMsgBox::instance()
{
    // Created on first use and not deleted by closing, so the slots can read the stored notice
    // after close().
    static VNCMsgBox *box = new VNCMsgBox;
    return box;
}

VNCMsgBox::VNCMsgBox()
    : QWidget(nullptr)
    , ui(new Ui::VNCMsgBox)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint);
    connect(ui->Accept_btn, &PushButtonEx::clicked, this, &VNCMsgBox::slot_accept);
    connect(ui->Refuse_btn, &PushButtonEx::clicked, this, &VNCMsgBox::slot_refuse);
    connect(ui->Lookup_btn, &PushButtonEx::clicked, this, &VNCMsgBox::slot_lookup);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &VNCMsgBox::slot_close);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &VNCMsgBox::slot_close);
    const QString closeTip = tr("close");
    CornerPopupFrame::setUp(this, ui->backWidget, ui->btnClose, ui->macMinMaxWidget,
                            kVncTitleBandHeight, closeTip);
    ui->btnClose->setFlat(true);
    ui->btnClose->setIconSize(QSize(18, 18));
    ui->Refuse_btn->setFlat(false);
    m_pShowTimer = new QTimer(this);
    connect(m_pShowTimer, &QTimer::timeout, this, &VNCMsgBox::slot_showTimeout);
    retranslateForm();
    CommonFun::scaleWidgetByDpi(this);
}

VNCMsgBox::~VNCMsgBox()
{
    delete ui;
}

void VNCMsgBox::retranslateForm()
{
    ui->Lookup_btn->setText(tr("查看"));
    ui->Accept_btn->setText(tr("接受"));
    ui->Accept_btn->setProperty("Function", tr("Receive"));
    ui->Refuse_btn->setText(tr("拒绝"));
    ui->Refuse_btn->setProperty("Function", tr("Reject"));
}

// Clears the tray's side of a remote request. slot_close() and slot_showTimeout() do not call it,
// so a popup that was closed or timed out leaves the tray notice in place.
void VNCMsgBox::endRequest()
{
    SystemTrayManager::instance()->clearRemoteNotice();
}

void VNCMsgBox::setTrayNotice(const TrayNoticeData &notice)
{
    // Kind 1 is a new request. Any other kind can just end the request held here, and is ignored
    // when its id differs or this window is in another mode. The check for an empty id keeps two
    // missing ids from counting as a match.
    if (notice.kind != 1) {
        if (m_nMode == RemoteRequest && !m_strRequestId.isEmpty()
            && m_strRequestId == notice.requestId) {
            close();
            endRequest();
        }
        return;
    }
    // Another request while one is shown: the shown one is refused first, so
    // its requester is not left waiting.
    if (m_nMode == RemoteRequest && isVisible() && !m_strRequestId.isEmpty()
        && m_strRequestId != notice.requestId) {
        // Built from the old notice, so it must go out before m_strRequestId and m_notice are
        // overwritten below. The same request arriving again is not refused; it refills the window
        // and restarts its time.
        TrayNoticeData refusal;
        refusal.kind = 2;
        refusal.number1 = m_notice.number1;
        refusal.flag = false;
        refusal.requestId = m_strRequestId;
        refusal.name = MainEventProcess::getMyFriendData().getShowName();
        MainEventProcess::broadcastEvent4571(refusal);
    }
    m_nMode = RemoteRequest;
    // An urgent message leaves these buttons the other way round, so each kind of notice has to
    // set all of them.
    ui->Accept_btn->show();
    ui->Refuse_btn->show();
    ui->img_icon->show();
    ui->Lookup_btn->hide();
    m_strRequestId = notice.requestId;
    const QString name = notice.name;
    const QString request = tr("requestremote");
    ui->lbl_text->setToolTip(CornerPopupFrame::plainToolTip(name + request));
    const QFont font = ui->lbl_text->font();
    // Only the name is shortened. With a label 300 wide and a request of 120, it gets 180.
    const int room = ui->lbl_text->width() - QFontMetrics(font).horizontalAdvance(request);
    ui->lbl_text->setText(CornerPopupFrame::elideName(name, font, room) + request);
    // Undoes the top-left alignment an urgent message sets.
    ui->lbl_text->setAlignment(Qt::AlignCenter);
    ui->img_icon->setFixedSize(16, 16);
    ui->img_icon->setStyleSheet(QString::fromLatin1(kVncControlIcon));
    ui->Sender_lab->setText(tr("remotetip"));
    // Answers are built from this copy, so it is in place before the window is shown.
    m_notice = notice;
    popupAtCorner();
}

void VNCMsgBox::popupAtCorner()
{
    CornerPopupFrame::placeAtCorner(this);
    show();
    // Restarts a countdown already running, so a refilled window gets its full time.
    m_pShowTimer->start(TimeoutScale::scaled(kVncShowMs));
}

void VNCMsgBox::popupActivated()
{
    CornerPopupFrame::placeAtCorner(this);
    activateWindow();
    // Also restores a minimised window. This path takes the focus and gives 1 s.
    showNormal();
    m_pShowTimer->start(TimeoutScale::scaled(kVncActivatedMs));
}

void VNCMsgBox::closeRequest(const QString &id)
{
    if (id == m_strRequestId && isVisible())
        close();
    endRequest();
}

// Closes the window in whatever mode it is, and clears the tray notice even when the window has
// already hidden itself.
void VNCMsgBox::dismiss()
{
    if (isVisible())
        close();
    endRequest();
}

void VNCMsgBox::slot_close()
{
    if (isVisible())
        close();
}

void VNCMsgBox::slot_showTimeout()
{
    // A repeating timer would keep firing on the hidden window if it were not stopped.
    m_pShowTimer->stop();
    hide();
}

void VNCMsgBox::slot_accept()
{
    // Two events report the acceptance: the first carries just the request id, the second the
    // whole notice.
    MainEventProcess::sendEvent4252(m_strRequestId, QString(), QString(), QString(), false);
    MainEventProcess::sendEvent4572(m_notice);
    close();
    endRequest();
}

void VNCMsgBox::slot_refuse()
{
    // A refusal has kind 2 and a false flag, returns the request's own number and id, and names
    // the user who refused. setTrayNotice() builds the same record when a new request displaces a
    // shown one.
    TrayNoticeData refusal;
    refusal.kind = 2;
    refusal.number1 = m_notice.number1;
    refusal.flag = false;
    refusal.requestId = m_strRequestId;
    refusal.name = MainEventProcess::getMyFriendData().getShowName();
    MainEventProcess::broadcastEvent4571(refusal);
    close();
    endRequest();
}

// What is opened depends on the mode. A remote request is passed on whole and its tray notice
// ended. An urgent message is opened with 0, while a reply first has its parent message fetched by
// session id and is opened with the reply's own value. The last two leave the tray's remote notice
// alone.
void VNCMsgBox::slot_lookup()
{
    if (m_nMode == RemoteRequest) {
        MainEventProcess::sendEvent4569(m_notice);
        close();
        endRequest();
    } else if (m_nMode == DingMessage) {
        MainEventProcess::sendEvent4832(m_dingMsg, 0);
        close();
    } else {
        MainEventProcess::sendEvent4832(DBDingMsg::getDingMsg(m_dingReply.sessionId),
                                        m_dingReply.openValue);
        close();
    }
}

void VNCMsgBox::watchContacts()
{
    // A second connection would run the slot twice for each signal. The one connection is kept
    // from then on, as the slot itself sorts out which contacts matter.
    if (m_watchingContacts)
        return;
    connect(MainSignalSender::instance(), &MainSignalSender::signal_friendInfo, this,
            &VNCMsgBox::slot_updatevcard);
    m_watchingContacts = true;
}

void VNCMsgBox::showUrgent(const QString &senderLine, const QString &text)
{
    // The reverse of the arrangement for a remote request: looking the message up is the one
    // action offered.
    ui->Accept_btn->hide();
    ui->Refuse_btn->hide();
    ui->img_icon->hide();
    ui->Lookup_btn->show();
    const int senderWidth = CommonFun::scaleByDpi(kVncSenderWidth);
    // The label is fixed to the same width the text is shortened to, so the shortened line fits.
    // The tool tip keeps the full line.
    ui->Sender_lab->setFixedWidth(senderWidth);
    ui->Sender_lab->setText(
        CornerPopupFrame::elideRight(senderLine, ui->Sender_lab->font(), senderWidth));
    ui->Sender_lab->setToolTip(CornerPopupFrame::plainToolTip(senderLine));
    ui->lbl_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ui->lbl_text->setText(CornerPopupFrame::elideRight(text, ui->lbl_text->font(),
                                                       CommonFun::scaleByDpi(kVncContentWidth)));
    ui->lbl_text->setToolTip(CornerPopupFrame::plainToolTip(text));
    popupAtCorner();
}

void VNCMsgBox::setDingMsgData(const DingMsgData &msg)
{
    // Mode and message are stored before the name is looked up, because slot_updatevcard()
    // compares an arriving card with them.
    m_nMode = DingMessage;
    m_dingMsg = msg;
    bool vcardRequested = false;
    const QString name
        = UrgentContent::senderName(msg.createrNickName, msg.createrJid, &vcardRequested);
    // The name at hand is shown now; the sender line is rewritten once the requested card arrives.
    if (vcardRequested)
        watchContacts();
    showUrgent(name + tr("newReceiveBiu"), UrgentContent::ofMessage(msg));
}

void VNCMsgBox::setDingReplyMsg(const DingReplyData &reply)
{
    m_nMode = ReplyMention;
    m_dingReply = reply;
    bool vcardRequested = false;
    const QString name
        = UrgentContent::senderName(reply.replierName, reply.replierJid, &vcardRequested);
    if (vcardRequested)
        watchContacts();
    // The mention text is joined on as UTF-8, and slot_updatevcard() must build its line the same
    // way.
    showUrgent(name + QString::fromUtf8(kVncReplyMention), UrgentContent::ofReply(reply));
}

void VNCMsgBox::slot_updatevcard(const QMap<QString, FriendData> &mapData)
{
    for (auto it = mapData.cbegin(); it != mapData.cend(); ++it) {
        QString line;
        // A card counts when it belongs to the person behind the notice held now. If an urgent
        // message from A is held and the map brings A and B, A's card rewrites the line and B's is
        // skipped. A notice that has been replaced is no longer updated, and in remote-request
        // mode no card matches.
        if (m_nMode == DingMessage && !m_dingMsg.createrJid.isEmpty()
            && m_dingMsg.createrJid == it.key())
            line = it.value().getShowName() + tr("newReceiveBiu");
        else if (m_nMode == ReplyMention && !m_dingReply.replierJid.isEmpty()
                 && m_dingReply.replierJid == it.key())
            line = it.value().getShowName() + QString::fromUtf8(kVncReplyMention);
        else
            continue;
        ui->Sender_lab->setText(line);
        ui->Sender_lab->setToolTip(CornerPopupFrame::plainToolTip(line));
    }
}

void VNCMsgBox::enterEvent(QEvent *event)
{
    emit signal_enterEvent();
    // The window stays as long as the pointer rests on it, unless something else closes or refills
    // it.
    m_pShowTimer->stop();
    QWidget::enterEvent(event);
}

void VNCMsgBox::leaveEvent(QEvent *event)
{
    emit signal_leaveEvent();
    // Gives 1 s after the pointer leaves, however much of the first 5 s was left; a running
    // countdown is not restarted.
    if (!m_pShowTimer->isActive())
        m_pShowTimer->start(TimeoutScale::scaled(kVncAfterLeaveMs));
    QWidget::leaveEvent(event);
}

void VNCMsgBox::mouseMoveEvent(QMouseEvent *event)
{
    // Covers a refill under the pointer, which restarts the countdown without a new enter event.
    m_pShowTimer->stop();
    QWidget::mouseMoveEvent(event);
}

void VNCMsgBox::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    ui->retranslateUi(this);
    retranslateForm();
    // Set after retranslateForm(), so these are the words left on the buttons; the Function
    // properties it sets are kept.
    ui->Lookup_btn->setText(tr("read"));
    ui->Accept_btn->setText(tr("accept"));
    ui->Refuse_btn->setText(tr("refuse"));
}
