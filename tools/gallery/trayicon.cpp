// The notification-area icon on the tray host: online, offline and the
// picture phase of the flash for a new message.
#include "gallery.h"
#include "records/messages/messagedata.h"
#include "tray/systemtraymanager.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QThread>

#include <cstdio>

namespace {

// Lets the tray host embed and repaint the icon.
void settle(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// The icon with a little of the notification area around it.
QPixmap trayArea(QSystemTrayIcon *icon)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = icon->geometry().adjusted(-12, -6, 12, 6) & screen->geometry();
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
}

} // namespace

int galleryTrayIcon(GalleryWriter &writer)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        std::fprintf(stderr, "gallery: no tray host for the tray icon\n");
        return 1;
    }
    SystemTrayManager *tray = SystemTrayManager::instance();
    QSystemTrayIcon *icon = tray->findChild<QSystemTrayIcon *>();
    const QDeadlineTimer embedded(10000);
    while (icon->geometry().isEmpty() && !embedded.hasExpired())
        settle(50);
    if (icon->geometry().isEmpty()) {
        std::fprintf(stderr, "gallery: the tray icon was not embedded\n");
        return 1;
    }

    tray->loginFinished(1);
    settle(300);
    writer.savePicture(trayArea(icon), QStringLiteral("trayicon-online"),
                       GalleryWriter::SizedBy::Desktop);
    tray->loginFinished(0);
    settle(300);
    writer.savePicture(trayArea(icon), QStringLiteral("trayicon-offline"),
                       GalleryWriter::SizedBy::Desktop);

    // A group's new message: its picture phase.
    MessageData message;
    message.displayKind = 12;
    tray->showNewMessage(QStringLiteral("room-gallery"), message);
    tray->slot_timeOutShakeHead();
    settle(300);
    writer.savePicture(trayArea(icon), QStringLiteral("trayicon-flashing"),
                       GalleryWriter::SizedBy::Desktop);
    tray->abortAllShake();
    tray->slot_timeOutShakeHead();
    tray->slot_timeOutShakeHead();
    return 0;
}
