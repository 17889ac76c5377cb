/*
 * Carries out the tray's popup requests by passing each to the window that shows it. Most go to a
 * window class's own instance(); ding messages and replies get a new box each, and the duu queue
 * shares one box, created on first use and held in m_duuBox. install() must run first, since it
 * hands this host to the tray and adds the inbound event rows.
 */
#include "cornerpopups.h"

#include "androidmsg.h"
#include "biumsgbox.h"
#include "filemsgbox.h"
#include "latermsgbox.h"
#include "liveappointtip.h"
#include "popupeventrows.h"
#include "tray/systemtraymanager.h"
#include "vncmsgbox.h"

CornerPopups::CornerPopups() = default;

CornerPopups::~CornerPopups()
{
    // The pointer is null when no duu box was made or it is already gone, and deleting null does
    // nothing.
    delete m_duuBox;
}

bool CornerPopups::install()
{
    // Lives as long as the tray it serves.
    static CornerPopups *popups = new CornerPopups;
    SystemTrayManager::instance()->setPopupHost(popups);
    return PopupEventRows::add();
}

void CornerPopups::showAndroidMsg(int clientType, bool isLogin)
{
    AndroidMsg *notice = AndroidMsg::instance();
    notice->showAtCorner();
    notice->setLoginInfo(clientType, isLogin);
}

void CornerPopups::showFileMsg(const QString &jid, const MessageData &message)
{
    FileMsgBox::instance()->setdata(jid, message);
}

void CornerPopups::activateRemotePopup()
{
    VNCMsgBox::instance()->popupActivated();
}

void CornerPopups::setRemoteNotice(TrayNoticeData &notice)
{
    VNCMsgBox::instance()->setTrayNotice(notice);
}

void CornerPopups::dismissRemotePopup()
{
    VNCMsgBox::instance()->dismiss();
}

void CornerPopups::closeRemotePopup()
{
    VNCMsgBox::instance()->close();
}

BiuMsgBox *CornerPopups::duuBox() const
{
    return m_duuBox;
}

bool CornerPopups::duuBoxExists() const
{
    return !m_duuBox.isNull();
}

QString CornerPopups::shownDuuTime() const
{
    // A hidden box still reports the time of the last message it showed; without a box the text is
    // empty.
    return m_duuBox ? m_duuBox->shownDuuTime() : QString();
}

void CornerPopups::showDuuMsg(const DuuMsgData &message)
{
    // The connection is made together with the box, so the tray's slot runs once per signal
    // however many messages the box shows.
    if (!m_duuBox) {
        m_duuBox = new BiuMsgBox;
        QObject::connect(m_duuBox, &BiuMsgBox::signal_close, SystemTrayManager::instance(),
                         &SystemTrayManager::slot_closeBiuWidget);
    }
    m_duuBox->setDuuMsgData(message);
}

void CornerPopups::hideDuuBox()
{
    // Hidden and not deleted, so the next duu message reuses the box and its connection.
    if (m_duuBox)
        m_duuBox->hide();
}

// No pointer to the new box is kept: setDingMsgData makes it delete itself on close, and its timer
// closes it if the user does not.
void CornerPopups::showDingMsg(const DingMsgData &message)
{
    (new BiuMsgBox)->setDingMsgData(message);
}

void CornerPopups::showDingReplyMsg(DingReplyData &reply)
{
    (new BiuMsgBox)->setDingReplyMsg(reply);
}

void CornerPopups::addLaterMsg(const QString &key, const QString &text, const QString &time)
{
    LaterMsgBox::instance()->addMessage(key, text, time);
}

void CornerPopups::addLaterMsgCount(int count)
{
    LaterMsgBox::instance()->addMessageCount(count);
}

void CornerPopups::showLiveAppointTip(const QString &id, const QString &title, int type, int kind,
                                      int roomType)
{
    LiveAppointTip::instance()->setAppoint(id, title, type, kind, roomType);
}
