/*
 * Sorts an address into load, refuse or hand on as a link, in two layers. decide judges by scheme,
 * and for files also by existence and gesture. decideForPage runs it first and can only turn its
 * Proceed into Cancel, so a refusal or a clicked link is never loosened.
 */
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
    // The engine's own pages and debug addresses (chrome://crash, kill, hang):
    // nothing a program or a page opens, nor a link to hand on.
    if (scheme == QLatin1String("chrome"))
        return Decision::Cancel;
    return Decision::LinkClicked;
}

Decision decideForPage(const QString &scheme, bool fileExists, bool fileInPageFolder,
                       bool userGesture, bool byLocalDocument)
{
    const Decision decision = decide(scheme, fileExists, userGesture);
    if (decision != Decision::Proceed)
        return decision;
    // byProgram is false here because the program's own reload or history step arrives with
    // byLocalDocument set. A qrc address asked for by a remote document thus ends in Cancel, while
    // https passes.
    if (!opensLocalPage(scheme, false, byLocalDocument))
        return Decision::Cancel;
    if (scheme == QLatin1String("file") && !fileInPageFolder)
        return Decision::Cancel;
    return decision;
}

bool opensLocalPage(const QString &scheme, bool byProgram, bool byLocalDocument)
{
    const bool local = scheme == QLatin1String("file") || scheme == QLatin1String("qrc");
    return !local || byProgram || byLocalDocument;
}

} // namespace NavigationPolicy
