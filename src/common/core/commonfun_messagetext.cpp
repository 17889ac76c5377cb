// CommonFun: escaping for HTML and scripts, short labels and wrapping to a
// pixel width.
#include "core/commonfun.h"

#include <QFontMetrics>

namespace {

bool isWeightedIdeograph(QChar character)
{
    return character.unicode() >= 0x4E00 && character.unicode() <= 0x9FA5;
}

// Walks the text adding each character's width; a line feed, or a character
// that makes the line wider than `width`, starts a new line. `count` starts at
// `firstCount`; at `maxCount` (0: none) the text is cut before the break and
// ends in "...". Answers the count reached.
int wrapToWidth(int width, QString &text, const QFontMetrics &metrics, int firstCount, int maxCount)
{
    if (text.isEmpty() || metrics.horizontalAdvance(text.at(0)) > width)
        return firstCount;
    int count = firstCount;
    int lineWidth = 0;
    for (int i = 0; i < text.size(); ++i) {
        const int characterWidth = metrics.horizontalAdvance(text.at(i));
        lineWidth += characterWidth;
        if (text.at(i) == QLatin1Char('\n')) {
            lineWidth = 0;
        } else if (lineWidth > width && characterWidth < width) {
            // The character moves behind the new line feed and is measured
            // again as the first of its line.
            lineWidth = 0;
            text.insert(i, QLatin1Char('\n'));
        } else {
            continue;
        }
        ++count;
        if (maxCount != 0 && count >= maxCount) {
            text = text.left(qMax(0, i - 1)) + QLatin1String("...");
            break;
        }
    }
    return count;
}

} // namespace

QString CommonFun::escapeLessThan(const QString &text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
}

QString CommonFun::escapeAngleBrackets(const QString &text)
{
    return text.toHtmlEscaped()
        .replace(QLatin1String("&amp;"), QLatin1String("&"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""));
}

QString CommonFun::escapeJsString(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    escaped.replace(QLatin1Char('\''), QLatin1String("\\'"));
    escaped.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    escaped.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return escaped;
}

QString CommonFun::truncateByWeight(const QString &text)
{
    int weight = 0;
    int kept = 0;
    for (const QChar character : text) {
        weight += isWeightedIdeograph(character) ? 2 : 1;
        if (weight > 8)
            break;
        ++kept;
    }
    if (kept == text.size())
        return text;
    return text.left(kept) + QLatin1String("...");
}

QString CommonFun::wrapTextToWidth(int width, const QString &text, const QFontMetrics &metrics,
                                   int maxBreaks)
{
    QString wrapped = text;
    wrapToWidth(width, wrapped, metrics, 0, maxBreaks);
    return wrapped;
}

QString CommonFun::wrapTextToWidthCounted(int width, const QString &text,
                                          const QFontMetrics &metrics, int &lineCount)
{
    QString wrapped = text;
    lineCount = wrapToWidth(width, wrapped, metrics, 1, lineCount);
    return wrapped;
}
