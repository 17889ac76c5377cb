// The tray's prompts: both pages of the close-panel and departed-contact
// prompt, in the default skin.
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
    return writer.failures();
}
