/*
 * Shows a notice for an incoming file in the screen corner and passes on the user's choice to
 * receive, save or reject it. One window serves successive notices: setdata overwrites the stored
 * message and chat id, refills the labels and restarts the timer. The answer slots then use what
 * setdata stored, so it has to come before them. Closing by button or by time-out sends no answer.
 * s_fileInstance names the window in use and is cleared as soon as that window closes, before it
 * is deleted.
 */
#include "filemsgbox.h"
#include "ui_filemsgbox.h"

#include "core/commonfun.h"
#include "core/timeoutscale.h"
#include "cornerpopupframe.h"
#include "log/clogmanger.h"
#include "maineventprocess.h"
#include "mainsignalsender.h"
#include "records/contacts/frienddata.h"
#include "records/contacts/mucdata.h"
#include "tray/mainwindowaccess.h"
#include "tray/systemtraymanager.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QTimer>

namespace {

const int kFileTitleBandHeight = 120;
const int kFileShowMs = 6000;
const int kFileButtonMinWidth = 70;
const int kFileButtonPadding = 10;
const int kFileSenderWidth = 250;
const int kFileToolTipWrap = 40;
const QChar kFileFullwidthColon(0xFF1A);

FileMsgBox *s_fileInstance = nullptr;

// The message fields the notice reads.
QString groupIdOf(const MessageData &message)
{
    return message.chatJid;
}

// The sender's name in a group, from the core plug-in: the sender id, the
// group id and the sender's own name.
QString groupSenderText(const MessageData &message)
{
    return MainEventProcess::queryEvent4457(message.senderJid, message.chatJid, message.senderName);
}

// Picks the text for a group by message kind: 17 for a shared file uploaded to the group, 14 for a
// cloud file, and the plain file text for the rest.
QString groupNotice(int type)
{
    if (type == 17)
        return FileMsgBox::tr("uploadedDiscussGroupShareFile");
    if (type == 14)
        return FileMsgBox::tr("sendCloudFile");
    return FileMsgBox::tr("sendDiscussGroupFile");
}

} // namespace

FileMsgBox *FileMsgBox::instance()
{
    if (!s_fileInstance)
        s_fileInstance = new FileMsgBox;
    return s_fileInstance;
}

FileMsgBox::FileMsgBox()
    : QWidget(nullptr)
    , ui(new Ui::FileMsgBox)
{
    ui->setupUi(this);
    m_pTimer = new QTimer(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint);
    connect(m_pTimer, &QTimer::timeout, this, &FileMsgBox::slot_timeout);
    connect(ui->Accept_btn, &PushButtonEx::clicked, this, &FileMsgBox::slot_accept);
    connect(ui->SaveAs_btn, &PushButtonEx::clicked, this, &FileMsgBox::slot_save);
    connect(ui->Refuse_btn, &PushButtonEx::clicked, this, &FileMsgBox::slot_reject);
    connect(ui->btnClose, &CIconButtonEx::clicked, this, &FileMsgBox::slot_close);
    connect(ui->macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &FileMsgBox::slot_close);
    connect(MainSignalSender::instance(), &MainSignalSender::signal_friendInfo, this,
            &FileMsgBox::slot_updatevcard);
    const QString closeTip = tr("close");
    CornerPopupFrame::setUp(this, ui->backWidget, ui->btnClose, ui->macMinMaxWidget,
                            kFileTitleBandHeight, closeTip);
    ui->Refuse_btn->setFlat(false);
    retranslateForm();
    // Last, so that the scaling covers the form and the title band height set above.
    CommonFun::scaleWidgetByDpi(this);
}

FileMsgBox::~FileMsgBox()
{
    // A closed window may be destroyed after instance() has made its successor. Without this test
    // the old one would clear the new one's pointer, and the next call would create a second
    // window.
    if (s_fileInstance == this)
        s_fileInstance = nullptr;
    delete ui;
}

void FileMsgBox::retranslateForm()
{
    ui->Accept_btn->setText(tr("接收"));
    ui->SaveAs_btn->setText(tr("另存为"));
    ui->Refuse_btn->setText(tr("拒绝"));
    ui->Accept_btn->setProperty("Function", tr("Receive"));
    ui->SaveAs_btn->setProperty("Function", tr("Save"));
    ui->Refuse_btn->setProperty("Function", tr("Reject"));
}

// Wide enough for its text, never narrower than the form's 70 pixels.
void FileMsgBox::fitButton(QWidget *button)
{
    // The cast is unchecked, so callers may pass only a PushButtonEx.
    const QString text = static_cast<PushButtonEx *>(button)->text();
    const int width = QFontMetrics(button->font()).horizontalAdvance(text);
    const int least = CommonFun::scaleByDpi(kFileButtonMinWidth);
    // Padding is added only from the minimum up: with no DPI scaling, a text 69 pixels wide gives
    // 70 and a text 70 wide gives 80.
    button->setFixedWidth(width < least ? least
                                        : width + CommonFun::scaleByDpi(kFileButtonPadding));
}

void FileMsgBox::setdata(const QString &jid, const MessageData &message)
{
    m_msg = message;
    m_strJid = jid;
    // An earlier message of kind 17 may have hidden two buttons and renamed the third, so the
    // defaults are restored before the kind is looked at.
    ui->SaveAs_btn->setText(tr("saveas"));
    ui->Refuse_btn->show();
    ui->Accept_btn->show();
    const int type = message.displayKind;
    // Only the save button remains for this kind. It reads as download but still runs slot_save,
    // so the action sent is "Save".
    if (type == 17) {
        ui->Refuse_btn->hide();
        ui->Accept_btn->hide();
        ui->SaveAs_btn->setText(tr("download"));
        fitButton(ui->SaveAs_btn);
    }

    const QString fileName = message.fileName;
    // The cached icons are 32 pixels; the label is 32 at the window's scale.
    const QPixmap icon = getFileIcon(fileName);
    const int iconSide = CommonFun::scaleByDpi(32);
    // A null icon goes through as it is and clears the picture of the previous file. At 150 %
    // scale the side is 48, so a 32 pixel icon is enlarged; at 100 % it is used untouched.
    ui->FileIcon->setPixmap(icon.isNull() || icon.width() == iconSide
                                ? icon
                                : icon.scaled(iconSide, iconSide, Qt::KeepAspectRatio,
                                              Qt::SmoothTransformation));
    ui->FileName_lab->setToolTip(CornerPopupFrame::plainToolTip(
        CommonFun::wrapTextByDisplayWidth(fileName, kFileToolTipWrap)));
    ui->FileName_lab->setText(CornerPopupFrame::elideRight(fileName, ui->FileName_lab->font(),
                                                           ui->FileName_lab->width()));

    QString senderLine;
    QString noticeText;
    // Chat type 3 is a group: the sender line names the group, by its remark if it has one, and
    // the notice text names the member. Otherwise the sender line names the contact found under
    // `jid`.
    if (message.chatType == 3) {
        const MucData group = MainEventProcess::getMucData(groupIdOf(message));
        const QString groupName = group.roomRemarks.isEmpty() ? group.roomName : group.roomRemarks;
        senderLine = tr("muc") + kFileFullwidthColon + groupName;
        noticeText = groupSenderText(message) + groupNotice(type);
    } else {
        senderLine = MainEventProcess::getFriendData(jid).getShowName();
        noticeText = type == 14 ? tr("sendYouCloudFile") : tr("sendYouFile");
    }
    ui->Text_lab->setText(noticeText);
    ui->Sender_lab->setText(CornerPopupFrame::elideRight(senderLine, ui->Sender_lab->font(),
                                                         CommonFun::scaleByDpi(kFileSenderWidth)));

    ui->backWidget->setSemiTransparent(true);
    CornerPopupFrame::placeAtCorner(this);
    // Unlike show(), showNormal also brings back a window that was minimized. The timer then
    // starts afresh, so a new notice gets its full 6 s even if the previous one was about to
    // close.
    showNormal();
    m_pTimer->start(TimeoutScale::scaled(kFileShowMs));
}

// An empty id closes whatever is shown; any other id closes the window only when it belongs to the
// chat on show.
void FileMsgBox::closeFileMsgBox(const QString &id)
{
    if (id.isEmpty() || id == m_strJid)
        slot_close();
}

void FileMsgBox::slot_updatevcard(const QMap<QString, FriendData> &mapData)
{
    const auto found = mapData.constFind(m_strJid);
    if (found != mapData.cend())
        ui->Sender_lab->setText(found.value().getShowName());
}

// Only closes the window: no action is sent and the tray's entry for the chat is not removed,
// unlike in answer() and slot_reject.
void FileMsgBox::slot_timeout()
{
    m_pTimer->stop();
    close();
}

void FileMsgBox::slot_close()
{
    m_pTimer->stop();
    close();
}

// Shared by receive and save: opens the chat, sends the action for the stored message, removes the
// chat's tray entry and closes. The action words are fixed and not translated, whatever the
// buttons read.
void FileMsgBox::answer(const QString &action)
{
    m_pTimer->stop();
    SystemTrayManager *tray = SystemTrayManager::instance();
    tray->mainWindow()->openChatWindow(m_strJid, m_msg.hasAttachmentName(), true);
    MainEventProcess::sendFileMsgBoxAction(m_strJid, m_msg, action);
    tray->delfrdMsgById(m_strJid, QString());
    close();
}

void FileMsgBox::slot_accept()
{
    answer(QStringLiteral("Receive"));
}

void FileMsgBox::slot_save()
{
    answer(QStringLiteral("Save"));
}

// Does what answer() does, except that it opens no chat window.
void FileMsgBox::slot_reject()
{
    m_pTimer->stop();
    MainEventProcess::sendFileMsgBoxAction(m_strJid, m_msg, QStringLiteral("Reject"));
    SystemTrayManager::instance()->delfrdMsgById(m_strJid, QString());
    close();
}

void FileMsgBox::enterEvent(QEvent *event)
{
    if (m_pTimer->isActive())
        m_pTimer->stop();
    QWidget::enterEvent(event);
}

// Leaving gives the full 6 s again, however little was left when the pointer entered.
void FileMsgBox::leaveEvent(QEvent *event)
{
    if (!m_pTimer->isActive())
        m_pTimer->start(TimeoutScale::scaled(kFileShowMs));
    QWidget::leaveEvent(event);
}

void FileMsgBox::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    ui->retranslateUi(this);
    retranslateForm();
    ui->Accept_btn->setText(tr("receive"));
    ui->SaveAs_btn->setText(tr("saveas"));
    // Widths depend on the words, so the buttons are measured again once the new texts are in
    // place.
    for (QWidget *button :
         { static_cast<QWidget *>(ui->Accept_btn), static_cast<QWidget *>(ui->SaveAs_btn),
           static_cast<QWidget *>(ui->Refuse_btn) })
        fitButton(button);
}

QPixmap FileMsgBox::getFileIcon(const QString &strFileName)
{
    const QPixmap icon = CommonFun::getFileTypeIconPixmap(strFileName);
    // A missing icon is only logged; the null pixmap is returned and setdata copes with it.
    if (icon.isNull())
        IMLOG_INFO << "no icon for the file " << strFileName;
    return icon;
}

// A closed window is deleted only later: from now on instance() makes a new
// one, so what comes meanwhile is not shown on the dying window.
void FileMsgBox::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // A refused close keeps the window in use, so the pointer is dropped only for an accepted one,
    // and only if it still names this window.
    if (event->isAccepted() && s_fileInstance == this)
        s_fileInstance = nullptr;
}
