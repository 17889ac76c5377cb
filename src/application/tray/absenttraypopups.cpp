/*
 * Gives the tray a popup host that can be called before real popups exist, so callers need no null
 * check. Calls that would act on a popup end in one shared warning, while the two queries about
 * the urgent box answer quietly with false and an empty string. No state is kept, so nothing asked
 * for here is replayed later.
 */
#include "absenttraypopups.h"

#include "log/clogmanger.h"

namespace {

// Gives lines such as "no LaterMsgBox to call addMessage".
void reportMissing(const char *popup, const char *operation)
{
    IMLOG_WARN << "no " << popup << " to call " << operation;
}

} // namespace

void AbsentTrayPopups::showAndroidMsg(int, bool)
{
    reportMissing("AndroidMsg", "showAtCorner/setLoginInfo");
}

void AbsentTrayPopups::showFileMsg(const QString &, const MessageData &)
{
    reportMissing("FileMsgBox", "setdata");
}

void AbsentTrayPopups::activateRemotePopup()
{
    reportMissing("VNCMsgBox", "popupActivated");
}

void AbsentTrayPopups::setRemoteNotice(TrayNoticeData &)
{
    // The notice is taken by non-const reference but comes back unchanged.
    reportMissing("VNCMsgBox", "setTrayNotice");
}

void AbsentTrayPopups::dismissRemotePopup()
{
    reportMissing("VNCMsgBox", "dismiss");
}

void AbsentTrayPopups::closeRemotePopup()
{
    reportMissing("VNCMsgBox", "close");
}

bool AbsentTrayPopups::duuBoxExists() const
{
    return false;
}

QString AbsentTrayPopups::shownDuuTime() const
{
    return QString();
}

void AbsentTrayPopups::showDuuMsg(const DuuMsgData &)
{
    // Urgent, ding and ding-reply messages all log the same popup name; the operation tells them
    // apart.
    reportMissing("BiuMsgBox", "setDuuMsgData");
}

void AbsentTrayPopups::hideDuuBox()
{
    reportMissing("BiuMsgBox", "hide");
}

void AbsentTrayPopups::showDingMsg(const DingMsgData &)
{
    reportMissing("BiuMsgBox", "setDingMsgData");
}

void AbsentTrayPopups::showDingReplyMsg(DingReplyData &)
{
    reportMissing("BiuMsgBox", "setDingReplyMsg");
}

void AbsentTrayPopups::addLaterMsg(const QString &, const QString &, const QString &)
{
    reportMissing("LaterMsgBox", "addMessage");
}

void AbsentTrayPopups::addLaterMsgCount(int)
{
    reportMissing("LaterMsgBox", "addMessageCount");
}

void AbsentTrayPopups::showLiveAppointTip(const QString &, const QString &, int, int, int)
{
    reportMissing("LiveAppointTip", "setAppoint");
}
