#include "reminderlinks.h"

#include <QUrl>

QString ReminderLinks::pageLink(const QString &link)
{
    if (link.startsWith(QLatin1String("http")) || link.startsWith(QLatin1String("HTTP")))
        return link;
    return QStringLiteral("http://") + link;
}

bool ReminderLinks::isWebAddress(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString ReminderLinks::hireTarget(const QString &resolved, const QString &hireLink)
{
    if (isWebAddress(resolved))
        return resolved;
    return isWebAddress(hireLink) ? hireLink : QString();
}
