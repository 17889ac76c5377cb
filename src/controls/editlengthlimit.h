#pragma once

class QLineEdit;
class QString;

// The length limit of the one-line edits. It counts characters, or display
// width (U+4E00..U+9FA5 count two) unless plain. It only ever removes text.
namespace EditLengthLimit {

int sizeOf(const QString &text, bool plain);

// Applies a new limit to the text already in the edit: characters go from just
// before the cursor backwards, then from the end once the cursor reaches the
// start, until the text fits.
void trimToLimit(QLineEdit *edit, int max, bool plain);

// After the cursor moved from `oldPosition` to `newPosition` (text typed or
// pasted in between), cuts what was just inserted so the text fits `limit`;
// the text that was there before stays.
void cutInserted(QLineEdit *edit, int limit, bool plain, int oldPosition, int newPosition);

} // namespace EditLengthLimit
