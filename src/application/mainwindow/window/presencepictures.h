#pragma once

#include <QCoreApplication>
#include <QString>

// The presence dot's pictures, one per state; "%1" takes the skin's theme name.
namespace PresencePictures {

inline QString path(const char *state)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/Images/MainWindow/ke")
           + QLatin1String(state) + QStringLiteral("_%1.png");
}

inline QString online() { return path("Online"); }
inline QString away() { return path("Away"); }
inline QString busy() { return path("Busy"); }
inline QString offline() { return path("Offline"); }

} // namespace PresencePictures
