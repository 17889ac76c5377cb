/*
 * Builds or picks the address text a reminder click opens, by a plain prefix test for event pages
 * and a strict URL check for the hire link.
 */
#include "reminderlinks.h"

#include "core/shelllauncher.h"

#include <QUrl>

QString ReminderLinks::pageLink(const QString &link)
{
    if (link.startsWith(QLatin1String("http")) || link.startsWith(QLatin1String("HTTP")))
        return link;
    return QStringLiteral("http://") + link;
}

bool ReminderLinks::isWebAddress(const QString &link)
{
    // Strict parsing makes a malformed address an invalid QUrl instead of letting Qt repair it.
    return ShellLauncher::isWebAddress(QUrl(link, QUrl::StrictMode));
}

QString ReminderLinks::hireTarget(const QString &resolved, const QString &hireLink)
{
    if (isWebAddress(resolved))
        return resolved;
    return isWebAddress(hireLink) ? hireLink : QString();
}
