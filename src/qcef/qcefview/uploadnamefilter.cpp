/*
 * Turns the accept entries into patterns in list order; an empty list gives an empty string, and
 * repeated entries stay repeated.
 */
#include "qcefview/uploadnamefilter.h"

QString UploadNameFilter::fromAcceptFilters(const QStringList &acceptFilters)
{
    QStringList patterns;
    for (const QString &filter : acceptFilters) {
        if (filter.endsWith(QLatin1String("image/*"))) {
            patterns << QStringLiteral("*.gif *.jpeg *.jpg *.png *.svg");
            continue;
        }
        // Without a slash lastIndexOf() gives -1, so mid(0) keeps the whole entry.
        QString pattern = filter.mid(filter.lastIndexOf(QLatin1Char('/')) + 1);
        if (!pattern.startsWith(QLatin1String("*."))) {
            if (!pattern.startsWith(QLatin1Char('.')))
                pattern.prepend(QLatin1Char('.'));
            if (!pattern.startsWith(QLatin1Char('*')))
                pattern.prepend(QLatin1Char('*'));
        }
        patterns << pattern;
    }
    return patterns.join(QLatin1Char(' '));
}
