#include "platform.h"

#include <QGuiApplication>
#include <QScreen>

namespace Platform {

int screenDpi()
{
    bool ok = false;
    const int forced = qgetenv("TOVANE_DPI").trimmed().toInt(&ok, 10);
    if (ok)
        return forced;

    // Only a GUI application has screens; a plain QCoreApplication has none.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            return qRound(screen->logicalDotsPerInchX());
    }
    return 96;
}

} // namespace Platform
