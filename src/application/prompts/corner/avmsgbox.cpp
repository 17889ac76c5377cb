/*
 * Shows one invitation to a conference or call at a time and sends one answer for it. The two show
 * methods first answer a pending invitation as closed, then store the new one, set m_bPending and
 * start the timeout. The buttons, the close controls, cancelInvite and the timeout end in
 * finish(), which frees the instance slot, stops the timer, sends the answer and closes the
 * window. sendAnswer clears m_bPending, so a later path sends nothing more. A name that arrives
 * late is put into the text by slot_updateStranger.
 */
#include "avmsgbox.h"
#include "ui_avmsgbox.h"

#include "core/commonfun.h"
#include "core/timeoutscale.h"
#include "cornerpopupframe.h"
#include "maineventprocess.h"
#include "mainsignalsender.h"
#include "records/contacts/frienddata.h"

#include <QCloseEvent>
#include <QTimerEvent>

namespace {

const int kAvTitleBandHeight = 36;
const int kAvTimeoutMs = 60000;
const int kAvSameScreenKind = 4;
const int kAvRoomLiveKind = 3;
const char kAvInvitesYou[] = "邀请你进行";

AVMsgBox *s_avInstance = nullptr;

QString inviterName(const QString &id)
{
    return MainEventProcess::getFriendData(id).getShowName();
}

} // namespace

AVMsgBox *AVMsgBox::instance()
{
    if (!s_avInstance)
        s_avInstance = new AVMsgBox;
    return s_avInstance;
}

// Looks at the slot directly, because asking through instance() would create a window just to find
// it hidden.
bool AVMsgBox::isShowing()
{
    return s_avInstance && s_avInstance->isVisible();
}

AVMsgBox::AVMsgBox()
    : QWidget(nullptr)
    , ui(new Ui::AVMsgBox)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui->Accept_btn, &QPushButton::clicked, this, &AVMsgBox::slot_accept);
    connect(ui->Refuse_btn, &QPushButton::clicked, this, &AVMsgBox::slot_refuse);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &AVMsgBox::slot_close);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &AVMsgBox::slot_close);
    // The inviter's details may arrive after the box is shown. Qt drops this connection when the
    // box is destroyed.
    connect(MainSignalSender::instance(), &MainSignalSender::signal_friendInfo, this,
            &AVMsgBox::slot_updateStranger);
    const QString closeTip = tr("close");
    CornerPopupFrame::setUp(this, ui->backWidget, ui->btnClose, ui->macMinMaxWidget,
                            kAvTitleBandHeight, closeTip);
    ui->Accept_btn->setStyleSheet(
        QStringLiteral("QPushButton#Accept_btn{color:#ffffff;background-color:#41b24e; font:12px "
                       "'微软雅黑';border-style:none;}"));
    ui->Refuse_btn->setStyleSheet(
        QStringLiteral("QPushButton#Refuse_btn{color:#ffffff;background-color:#ff383c; font:12px "
                       "'微软雅黑';border-style:none;}"));
    ui->Sender_lab->setStyleSheet(
        QStringLiteral("QLabel#Sender_lab{font:14px '微软雅黑'; font-weight:bold}"));
    ui->lbl_text->setStyleSheet(QStringLiteral("QLabel#lbl_text{font:12px '微软雅黑'}"));
    retranslateForm();
    CommonFun::scaleWidgetByDpi(this);
}

AVMsgBox::~AVMsgBox()
{
    detach();
    delete ui;
}

void AVMsgBox::detach()
{
    // A closed box is destroyed later, when a newer one may hold the slot. Only the box that is
    // registered may clear it.
    if (s_avInstance == this)
        s_avInstance = nullptr;
}

// A closed window is deleted only later: it leaves the one-window slot before
// it answers, since the answer may bring the next invitation at once, and
// that one needs a window of its own.
void AVMsgBox::finish(Answer answer)
{
    detach();
    stopTimer();
    sendAnswer(answer);
    // closeEvent detaches once more, which has no effect by then: the slot is empty or belongs to
    // a newer box.
    close();
}

void AVMsgBox::retranslateForm()
{
    ui->lbl_text->clear();
    ui->Accept_btn->setText(tr("接受"));
    ui->Accept_btn->setProperty("Function", tr("Receive"));
    ui->Refuse_btn->setText(tr("拒绝"));
    ui->Refuse_btn->setProperty("Function", tr("Reject"));
}

void AVMsgBox::stopTimer()
{
    // Zero means that no timer runs, so this can be called at any time and more than once.
    if (m_nTimerId != 0) {
        killTimer(m_nTimerId);
        m_nTimerId = 0;
    }
}

// Overwrites the stored id without stopping an older timer, so stopTimer() has to come first, as
// both show methods do.
void AVMsgBox::startTimeout()
{
    m_nTimerId = startTimer(TimeoutScale::scaled(kAvTimeoutMs), Qt::CoarseTimer);
}

// The one answer an invitation gets.
void AVMsgBox::sendAnswer(Answer answer)
{
    if (!m_bPending)
        return;
    // Cleared before the event goes out, so nothing the sending sets off can answer the same
    // invitation twice.
    m_bPending = false;
    // A call is answered by event 4739. An accepted conference of kind 3 uses 4872, which takes
    // just the id, while a refused or closed one of kind 3 goes through 4866 like the other kinds.
    if (!m_bConference)
        MainEventProcess::sendEvent4739(m_strInvitationId, answer);
    else if (m_nKind == kAvRoomLiveKind && answer == Accepted)
        MainEventProcess::sendEvent4872(m_strInvitationId);
    else
        MainEventProcess::sendEvent4866(m_strInvitationId, m_nKind, answer);
}

QString AVMsgBox::conferenceText(const QString &name) const
{
    return name + tr("inviteYouTo").arg(m_strTopic);
}

void AVMsgBox::showConferenceInvite(const QString &invitationId, const QString &inviterId,
                                    const QString &topic, const QString &, int kind)
{
    // The invitation shown so far is answered as closed before it is replaced.
    stopTimer();
    // Must run before the fields below are overwritten: it reads the old invitation's id, kind and
    // conference flag to answer it.
    sendAnswer(Closed);
    ui->Accept_btn->show();
    ui->Refuse_btn->show();
    ui->Accept_btn->setText(tr("accept"));
    m_bConference = true;
    m_strInviterId = inviterId;
    m_strInvitationId = invitationId;
    m_strTopic = topic;
    m_nKind = kind;
    QString title;
    switch (kind) {
    case 0:
        title = tr("videoconfinvite");
        break;
    case 1:
        title = tr("audioconfinvite");
        break;
    case 2:
        title = tr("livingmeetinginvite");
        break;
    case 3:
        title = tr("polycomlivingmeetinginvite");
        break;
    case kAvSameScreenKind:
        title = tr("samescreenInvite");
        m_nSubKind = 3;
        break;
    default:
        title = tr("confInvite");
        break;
    }
    ui->Sender_lab->setText(title);
    // Uses the name known now. slot_updateStranger writes the text again if the inviter's data
    // arrives later.
    ui->lbl_text->setText(conferenceText(inviterName(inviterId)));
    // Set once the id and kind are in place, since from here on sendAnswer would send them.
    m_bPending = true;
    startTimeout();
    popupBox();
}

// The call counterpart of showConferenceInvite, with the same order: stop the timer, answer the
// old invitation, then store the new one.
void AVMsgBox::showCallInvite(const QString &invitationId, const QString &callerId, int callKind,
                              const QString &, const QString &)
{
    stopTimer();
    sendAnswer(Closed);
    ui->Accept_btn->show();
    ui->Refuse_btn->show();
    ui->Accept_btn->setText(tr("accept"));
    m_bConference = false;
    m_strInviterId = callerId;
    m_strInvitationId = invitationId;
    m_nSubKind = callKind;
    const QString name = inviterName(callerId);
    // Kind 0 is an audio call and any other value counts as video. The kind is stored above so
    // that slot_updateStranger can make the same choice.
    const bool audio = callKind == 0;
    ui->Sender_lab->setText(audio ? QStringLiteral("音频通话邀请")
                                  : QStringLiteral("视频通话邀请"));
    ui->lbl_text->setText(name + QString::fromUtf8(kAvInvitesYou)
                          + (audio ? QStringLiteral("音频通话") : QStringLiteral("视频通话")));
    m_bPending = true;
    startTimeout();
    popupBox();
}

void AVMsgBox::cancelInvite(const QString &id)
{
    // The id is compared with the inviter, not with the invitation, so a cancel from somebody else
    // leaves the box open.
    if (id != m_strInviterId)
        return;
    finish(Closed);
}

void AVMsgBox::popupBox()
{
    CornerPopupFrame::placeAtCorner(this);
    show();
}

void AVMsgBox::slot_close()
{
    // A box that is already hidden has been dealt with, so a repeated close does not run finish()
    // again.
    if (!isVisible())
        return;
    finish(Closed);
}

void AVMsgBox::slot_lookup() { }

void AVMsgBox::slot_accept()
{
    finish(Accepted);
}

void AVMsgBox::slot_refuse()
{
    finish(Refused);
}

void AVMsgBox::slot_updateStranger(const QMap<QString, FriendData> &mapData)
{
    // The signal may bring data on other people; without an entry for the current inviter the text
    // stays as it is.
    const auto found = mapData.constFind(m_strInviterId);
    if (found == mapData.cend())
        return;
    const QString name = found.value().getShowName();
    // Kind 3 gets a sentence built from the name alone, while the other conference kinds also
    // repeat the topic.
    if (m_bConference && m_nKind == kAvRoomLiveKind)
        ui->lbl_text->setText(tr("inviteYouViewVQZLive").arg(name));
    else if (m_bConference)
        ui->lbl_text->setText(conferenceText(name));
    else
        ui->lbl_text->setText(name + QString::fromUtf8(kAvInvitesYou)
                              + (m_nSubKind == 0 ? tr("audioCall") : tr("videoCall")));
}

void AVMsgBox::timerEvent(QTimerEvent *event)
{
    // Timer events with another id are left to QWidget, and so is a late one that arrives after
    // stopTimer() has reset the id to zero.
    if (m_nTimerId == 0 || event->timerId() != m_nTimerId) {
        QWidget::timerEvent(event);
        return;
    }
    finish(Closed);
}

void AVMsgBox::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Also covers a close that did not come through finish(): the slot must not keep a window that
    // is about to be deleted.
    if (event->isAccepted())
        detach();
}

void AVMsgBox::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    ui->retranslateUi(this);
    retranslateForm();
    // These two lines replace the button texts that retranslateForm has just set, so they have to
    // follow it. The "Function" properties it sets remain.
    ui->Accept_btn->setText(tr("accept"));
    ui->Refuse_btn->setText(tr("refuse"));
}
