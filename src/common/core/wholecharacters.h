#pragma once

class QString;

// Cutting a text by its UTF-16 length without splitting a surrogate pair (an
// emoji, a CJK Extension-B ideograph): half a pair saved, sent or shown is an
// invalid character.
namespace WholeCharacters {

// True when a surrogate pair starts at `position`.
bool startsPair(const QString &text, int position);

// The units of the character that starts at `position`: 2 for a pair, else 1.
int unitsAt(const QString &text, int position);

// `units`, one less when the text's first `units` would end between the
// halves of a pair.
int fittingUnits(const QString &text, int units);

// The text's first `units`, without the first half of a pair at its end.
QString left(const QString &text, int units);

} // namespace WholeCharacters
