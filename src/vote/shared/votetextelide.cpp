#include "shared/votetextelide.h"

#include <QFontMetrics>

#include <algorithm>

QString elideTextToWidth(const QString &text, int width, const QFontMetrics &metrics)
{
    // No more characters than this can fit (a visible one is at least a
    // pixel wide; the margin leaves room for marks of no width), so a huge
    // text is never measured whole.
    const int considered = std::min(int(text.size()), 4 * std::max(width, 0) + 8);
    if (considered == text.size() && metrics.horizontalAdvance(text) <= width)
        return text;
    const QString dots = QStringLiteral("...");
    int fits = 0; // the longest beginning known to fit
    int tooLong = considered + 1; // a beginning known not to fit (or past the end)
    while (tooLong - fits > 1) {
        const int middle = fits + (tooLong - fits) / 2;
        if (middle <= considered && metrics.horizontalAdvance(text.left(middle) + dots) <= width)
            fits = middle;
        else
            tooLong = middle;
    }
    // Never split a surrogate pair.
    if (fits > 0 && text.at(fits - 1).isHighSurrogate())
        --fits;
    return text.left(fits) + dots;
}
