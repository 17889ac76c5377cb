// CommonFun: escaping for HTML and scripts, short labels and wrapping to a
// pixel width.
#include "core/commonfun.h"
#include "core/wholecharacters.h"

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
    // A surrogate pair is measured, moved and cut as the one character it is.
    auto advanceAt = [&text, &metrics](int at, int units) {
        return units == 1 ? metrics.horizontalAdvance(text.at(at))
                          : metrics.horizontalAdvance(text.mid(at, units));
    };
    if (text.isEmpty() || advanceAt(0, WholeCharacters::unitsAt(text, 0)) > width)
        return firstCount;
    int count = firstCount;
    int lineWidth = 0;
    int units = 1;
    for (int i = 0; i < text.size(); i += units) {
        units = WholeCharacters::unitsAt(text, i);
        const int characterWidth = advanceAt(i, units);
        lineWidth += characterWidth;
        if (text.at(i) == QLatin1Char('\n')) {
            lineWidth = 0;
        } else if (lineWidth > width && characterWidth < width) {
            // The character moves behind the new line feed and is measured
            // again as the first of its line.
            lineWidth = 0;
            text.insert(i, QLatin1Char('\n'));
            units = 1;
        } else {
            continue;
        }
        ++count;
        if (maxCount != 0 && count >= maxCount) {
            text = WholeCharacters::left(text, qMax(0, i - 1)) + QLatin1String("...");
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
    while (kept < text.size()) {
        // A surrogate pair weighs its two units and is kept or cut whole.
        const int units = WholeCharacters::unitsAt(text, kept);
        weight += units == 1 && isWeightedIdeograph(text.at(kept)) ? 2 : units;
        if (weight > 8)
            break;
        kept += units;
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
