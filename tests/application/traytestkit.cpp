/*
 * Drives the tray from the outside and makes its reactions comparable. Events go through the event
 * manager to the main program, the tray's icon is read back as an image in the same pixel format
 * as the picture files, and popup requests become text lines in call order, which a test compares
 * with the list it expects.
 */
#include "traytestkit.h"

#include "baseevent.h"
#include "eventmanager.h"
#include "pluginids.h"
#include "records/account/traynoticedata.h"
#include "records/urgent/dingmsgdata.h"
#include "records/urgent/dingreplydata.h"
#include "tray/systemtraymanager.h"

#include <QCoreApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

void TrayTestKit::sendToMain(int code, const QByteArray &payload)
{
    auto *event = new BaseEvent(code, payload, QLatin1String(PLUGIN_ID_MAIN),
                                QLatin1String(PLUGIN_ID_TALKPANEL));
    // Must be set before dispatch, so that the event is handled by the time the call returns and a
    // test can check the outcome at once.
    event->async = false;
    if (EventManager::instance()->dispatch(event))
        delete event; // a synchronous event stays the sender's
}

QSystemTrayIcon *TrayTestKit::trayIcon()
{
    // Searches the manager's children, so the result is null while no icon exists, and the manager
    // keeps ownership.
    return SystemTrayManager::instance()->findChild<QSystemTrayIcon *>();
}

QImage TrayTestKit::iconImage(const QIcon &icon, const QSize &size)
{
    if (icon.isNull())
        return QImage();
    return icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QString TrayTestKit::trayPicturePath(const QString &relativePath)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + relativePath;
}

QImage TrayTestKit::trayPicture(const QString &relativePath)
{
    // A file that cannot be loaded gives a null image, which the conversion leaves null.
    return QImage(trayPicturePath(relativePath))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void TrayTestKit::RecordingPopups::showAndroidMsg(int clientType, bool isLogin)
{
    // The bool is written as a number: client type 2 with a login gives "android:2:1".
    calls.append(QStringLiteral("android:%1:%2").arg(clientType).arg(isLogin));
}

void TrayTestKit::RecordingPopups::showFileMsg(const QString &jid, const MessageData &)
{
    calls.append(QStringLiteral("file:") + jid);
}

void TrayTestKit::RecordingPopups::setRemoteNotice(TrayNoticeData &notice)
{
    calls.append(QStringLiteral("remoteNotice:%1").arg(notice.kind));
}

void TrayTestKit::RecordingPopups::showDuuMsg(const DuuMsgData &message)
{
    // Backs duuBoxExists() and shownDuuTime(), which the tray can ask afterwards. hideDuuBox()
    // only adds a line, so the box goes on existing with its last message after being hidden.
    boxExists = true;
    shown = message;
    calls.append(QStringLiteral("duu:") + message.sessionId);
}

void TrayTestKit::RecordingPopups::showDingMsg(const DingMsgData &message)
{
    calls.append(QStringLiteral("ding:") + message.sessionId);
}

void TrayTestKit::RecordingPopups::showDingReplyMsg(DingReplyData &reply)
{
    calls.append(QStringLiteral("dingReply:") + reply.sessionId);
}

void TrayTestKit::RecordingPopups::addLaterMsg(const QString &key, const QString &text,
                                               const QString &time)
{
    calls.append(QStringLiteral("later:") + key + QLatin1Char(':') + text + QLatin1Char(':') + time);
}

void TrayTestKit::RecordingPopups::addLaterMsgCount(int count)
{
    calls.append(QStringLiteral("laterCount:%1").arg(count));
}

void TrayTestKit::RecordingPopups::showLiveAppointTip(const QString &id, const QString &title,
                                                      int type, int kind, int roomType)
{
    // Id "7", title "Talk", type 1, kind 2 and room type 3 give "appoint:7:Talk:1:2:3".
    calls.append(QStringLiteral("appoint:%1:%2:%3:%4:%5").arg(id, title).arg(type).arg(kind).arg(roomType));
}
