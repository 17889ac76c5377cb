// The tray's windows: both pages of the close-panel and departed-contact
// prompt, in the default skin, the unread box and the icon in the notification area.
#include "gallery.h"
#include "tray/mainwindowwarn.h"

int galleryTray(GalleryWriter &writer)
{
    MainWindowWarn *prompt = MainWindowWarn::instance();
    prompt->showClosePrompt();
    writer.save(prompt, QStringLiteral("closeprompt-close"));
    prompt->hide();
    prompt->showFiredPrompt(QStringLiteral("departed@example.test"), true);
    writer.save(prompt, QStringLiteral("closeprompt-departed"));
    prompt->hide();
    const int setupFailures = galleryUnreadBox(writer) + galleryTrayIcon(writer);
    return writer.failures() + setupFailures;
}
