#include "qcefview/cefviewbrowserapp/navigationpolicy.h"

#include <QStringList>

namespace NavigationPolicy {

Decision decide(const QString &scheme, bool fileExists, bool userGesture)
{
    static const QStringList kLoadable
        = { QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("chrome-devtools"),
            QStringLiteral("qrc") };
    if (kLoadable.contains(scheme)) // exact, case-sensitive
        return Decision::Proceed;
    if (scheme == QLatin1String("file"))
        return fileExists && !userGesture ? Decision::Proceed : Decision::Cancel;
    return Decision::LinkClicked;
}

} // namespace NavigationPolicy
