/*
 * Finds surrogate pairs in UTF-16 text and shortens a cut that would split one. Positions outside
 * the text count as no pair.
 */
#include "wholecharacters.h"

#include <QString>

namespace WholeCharacters {

bool startsPair(const QString &text, int position)
{
    return position >= 0 && position + 1 < text.size() && text.at(position).isHighSurrogate()
        && text.at(position + 1).isLowSurrogate();
}

int unitsAt(const QString &text, int position)
{
    return startsPair(text, position) ? 2 : 1;
}

int fittingUnits(const QString &text, int units)
{
    if (units <= 0)
        return 0;
    if (units >= text.size())
        return text.size();
    // For a text that is one emoji (2 units), a cut at 1 gives 0.
    return startsPair(text, units - 1) ? units - 1 : units;
}

QString left(const QString &text, int units)
{
    return text.left(fittingUnits(text, units));
}

} // namespace WholeCharacters
