#pragma once

#include "records/urgent/duumsgdata.h"
#include "tray/mainwindowaccess.h"
#include "tray/traypopuphost.h"

#include <QByteArray>
#include <QDataStream>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class QIcon;
class QSystemTrayIcon;

// What the tray tests share: the main window's recording double, events sent
// to the main program as a plug-in would, and the icon's pictures.
namespace TrayTestKit {

class RecordingMainWindow : public MainWindowAccess
{
public:
    struct Opened
    {
        QString jid;
        bool serviceNumber;
        bool show;
    };

    void openChatWindow(const QString &jid, bool serviceNumber, bool show) override
    {
        opened.append({ jid, serviceNumber, show });
    }
    bool isLoginFinished() const override { return loginFinished; }

    QList<Opened> opened;
    bool loginFinished = false;
};

// Records what the tray asks of its popups, one line per call ("file:jid",
// "duu:session", "duuHide", ...); the urgent-message box exists once shown.
class RecordingPopups : public TrayPopupHost
{
public:
    void showAndroidMsg(int clientType, bool isLogin) override;
    void showFileMsg(const QString &jid, const MessageData &message) override;
    void activateRemotePopup() override { calls.append(QStringLiteral("remoteActivate")); }
    void setRemoteNotice(TrayNoticeData &notice) override;
    void dismissRemotePopup() override { calls.append(QStringLiteral("remoteDismiss")); }
    void closeRemotePopup() override { calls.append(QStringLiteral("remoteClose")); }
    bool duuBoxExists() const override { return boxExists; }
    QString shownDuuTime() const override { return shown.time; }
    void showDuuMsg(const DuuMsgData &message) override;
    void hideDuuBox() override { calls.append(QStringLiteral("duuHide")); }
    void showDingMsg(const DingMsgData &message) override;
    void showDingReplyMsg(DingReplyData &reply) override;
    void addLaterMsg(const QString &key, const QString &text, const QString &time) override;
    void addLaterMsgCount(int count) override;
    void showLiveAppointTip(const QString &id, const QString &title, int type, int kind,
                            int roomType) override;

    QStringList calls;
    bool boxExists = false;
    DuuMsgData shown;
};

template<typename... Values> QByteArray payload(const Values &...values)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    (out << ... << values);
    return bytes;
}

// Delivers event `code` to the main program synchronously, from TalkPanel.
void sendToMain(int code, const QByteArray &payload = QByteArray());

// The manager's icon.
QSystemTrayIcon *trayIcon();
// The icon's picture at `size` (premultiplied ARGB32, as pixmaps hold it, so
// that translucent edges compare exactly), a null image for an empty icon.
QImage iconImage(const QIcon &icon, const QSize &size);
// A tray picture file under the program's Resources folder, as loaded
// (premultiplied ARGB32).
QImage trayPicture(const QString &relativePath);
QString trayPicturePath(const QString &relativePath);

} // namespace TrayTestKit
