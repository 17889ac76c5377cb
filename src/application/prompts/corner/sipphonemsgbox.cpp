/*
 * Presents one incoming call and sends the user's answer on. setCallData() fills the labels, keeps
 * a copy of the message and shows the window with a countdown. The accept, refuse and look-up
 * slots take their two texts from that copy, so they answer for the call set last. The pointer
 * controls the countdown: entering the window stops it and leaving starts a short new one.
 */
#include "sipphonemsgbox.h"
#include "ui_sipphonemsgbox.h"

#include "core/timeoutscale.h"
#include "cornerpopupframe.h"
#include "maineventprocess.h"

#include <QFontMetrics>
#include <QTimer>

namespace {

const int kSipTitleBandHeight = 114;
// The three times are scaled by TimeoutScale where the timer is started.
const int kSipShowMs = 5000;
const int kSipActivatedMs = 1000;
const int kSipAfterLeaveMs = 1000;
const char kSipCallingIcon[]
    = "QLabel{border-image: url(Resources/images/VoIP/ic_voip_calling.png);}";

// The message fields the popup reads: the calling party's name (the sender
// name to show) and the two texts its answers carry (the two just before the
// file name).
QString callerName(const MessageData &message)
{
    return message.displayName;
}

QString answerText1(const MessageData &message)
{
    return message.msgText26;
}

QString answerText2(const MessageData &message)
{
    return message.msgText27;
}

} // namespace

SipPhoneMsgBox *SipPhoneMsgBox::instance()
{
    // Built on the first call, which must come after the application object exists, and kept until
    // the process ends. Closing hides it, so its members stay readable.
    static SipPhoneMsgBox *box = new SipPhoneMsgBox;
    return box;
}

SipPhoneMsgBox::SipPhoneMsgBox()
    : QWidget(nullptr)
    , ui(new Ui::SipPhoneMsgBox)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint);
    connect(ui->Accept_btn, &PushButtonEx::clicked, this, &SipPhoneMsgBox::slot_accept);
    connect(ui->Refuse_btn, &PushButtonEx::clicked, this, &SipPhoneMsgBox::slot_refuse);
    connect(ui->Lookup_btn, &PushButtonEx::clicked, this, &SipPhoneMsgBox::slot_lookup);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this,
            &SipPhoneMsgBox::slot_close);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &SipPhoneMsgBox::slot_close);
    const QString closeTip = tr("close");
    CornerPopupFrame::setUp(this, ui->backWidget, ui->btnClose, ui->macMinMaxWidget,
                            kSipTitleBandHeight, closeTip);
    ui->btnClose->setFlat(true);
    ui->btnClose->setIconSize(QSize(18, 18));
    ui->Refuse_btn->setFlat(false);
    m_pShowTimer = new QTimer(this);
    connect(m_pShowTimer, &QTimer::timeout, this, &SipPhoneMsgBox::slot_showTimeout);
    retranslateForm();
    // Its buttons' words grow with the screen's DPI: so does the window.
    CommonFun::scaleWidgetByDpi(this);
}

SipPhoneMsgBox::~SipPhoneMsgBox()
{
    delete ui;
}

void SipPhoneMsgBox::retranslateForm()
{
    ui->Accept_btn->setText(tr("接受"));
    // The property is separate from the visible word: setCallData() changes the button's text and
    // leaves this as it is.
    ui->Accept_btn->setProperty("Function", tr("Receive"));
    ui->Refuse_btn->setText(tr("拒绝"));
    ui->Refuse_btn->setProperty("Function", tr("Reject"));
    ui->Lookup_btn->setText(tr("查看"));
}

void SipPhoneMsgBox::setCallData(const MessageData &message)
{
    ui->Accept_btn->show();
    ui->Refuse_btn->show();
    ui->Lookup_btn->show();
    // Replaces the word from retranslateForm() for a call.
    ui->Accept_btn->setText(tr("listen"));
    const QString caller = callerName(message);
    const QString request = tr("requestcall");
    ui->lbl_text->setToolTip(CornerPopupFrame::plainToolTip(caller + request));
    const QFont font = ui->lbl_text->font();
    // The request is kept whole and the name gets what is left. A label 300 wide with a request of
    // 120 leaves 180 for the name; the tool tip holds both in full.
    const int room = ui->lbl_text->width() - QFontMetrics(font).horizontalAdvance(request);
    ui->lbl_text->setText(CornerPopupFrame::elideName(caller, font, room) + request);
    ui->img_icon->setFixedSize(16, 16);
    ui->img_icon->setStyleSheet(QString::fromLatin1(kSipCallingIcon));
    ui->Sender_lab->setText(tr("callingtip"));
    // The answer comes long after this call returns, so the message is copied, and before the
    // window can be clicked.
    m_msg = message;
    m_strCallerId = message.senderJid;
    popupAtCorner();
}

void SipPhoneMsgBox::popupAtCorner()
{
    CornerPopupFrame::placeAtCorner(this);
    show();
    // Starting a running timer begins it anew, so a second call gets the full time.
    m_pShowTimer->start(TimeoutScale::scaled(kSipShowMs));
}

// Unlike popupAtCorner(), this takes the keyboard focus, brings a minimised window back and allows
// 1 s instead of 5 s.
void SipPhoneMsgBox::popupActivated()
{
    CornerPopupFrame::placeAtCorner(this);
    activateWindow();
    showNormal();
    m_pShowTimer->start(TimeoutScale::scaled(kSipActivatedMs));
}

void SipPhoneMsgBox::closeByCaller(const QString &id)
{
    // The caller's id outlives the popup, so a match alone does not mean that the call is still on
    // screen.
    if (id == m_strCallerId && isVisible())
        close();
}

void SipPhoneMsgBox::slot_close()
{
    if (isVisible())
        close();
}

void SipPhoneMsgBox::slot_accept()
{
    close();
    // close() has just hidden the window, which leaves m_msg intact for the answer.
    MainEventProcess::sipPhoneAccept(answerText1(m_msg), answerText2(m_msg));
}

void SipPhoneMsgBox::slot_refuse()
{
    MainEventProcess::sipPhoneRefuse(answerText1(m_msg), answerText2(m_msg));
    close();
}

void SipPhoneMsgBox::slot_lookup()
{
    MainEventProcess::sipPhoneLookup(answerText1(m_msg), answerText2(m_msg));
    close();
}

void SipPhoneMsgBox::slot_showTimeout()
{
    // The timer repeats by default, so it has to be stopped here or it would fire again on a
    // hidden window.
    m_pShowTimer->stop();
    hide();
}

void SipPhoneMsgBox::enterEvent(QEvent *event)
{
    emit signal_enterEvent();
    m_pShowTimer->stop();
    QWidget::enterEvent(event);
}

void SipPhoneMsgBox::leaveEvent(QEvent *event)
{
    emit signal_leaveEvent();
    // Leaving grants a fresh 1 s, not the rest of the first 5 s. A countdown that is already
    // running is left alone.
    if (!m_pShowTimer->isActive())
        m_pShowTimer->start(TimeoutScale::scaled(kSipAfterLeaveMs));
    QWidget::leaveEvent(event);
}

void SipPhoneMsgBox::mouseMoveEvent(QMouseEvent *event)
{
    // A refill while the pointer is inside restarts the timer without a new enter event; a move
    // reaching the window stops it again.
    m_pShowTimer->stop();
    QWidget::mouseMoveEvent(event);
}

void SipPhoneMsgBox::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    ui->retranslateUi(this);
    retranslateForm();
    // These words replace the ones retranslateForm() has just set; its Function properties remain
    // in force.
    ui->Accept_btn->setText(tr("accept"));
    ui->Refuse_btn->setText(tr("refuse"));
    ui->Lookup_btn->setText(tr("read"));
}
