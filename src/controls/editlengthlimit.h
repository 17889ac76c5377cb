#pragma once

class QLineEdit;
class QString;

// The length limit of the one-line edits and the notice dialog's inputs. It
// counts UTF-16 units, or display width (U+4E00..U+9FA5 count two) unless
// plain; a character outside the Basic Multilingual Plane is two units and is
// kept or removed whole, never split. It only ever removes text.
namespace EditLengthLimit {

int sizeOf(const QString &text, bool plain);

// `text` cut to `max`: characters go from just before `position` backwards,
// then from the end once the position reaches the start. `position` becomes
// where the cursor goes.
QString trimmed(QString text, int *position, int max, bool plain);

// The units of the longest leading part of `text` within `max`.
int fittingLength(const QString &text, int max, bool plain);

// Applies a new limit to the text already in the edit, as trimmed() does from
// its cursor.
void trimToLimit(QLineEdit *edit, int max, bool plain);

// After the cursor moved from `oldPosition` to `newPosition` (text typed or
// pasted in between), cuts what was just inserted so the text fits `limit`;
// the text that was there before stays.
void cutInserted(QLineEdit *edit, int limit, bool plain, int oldPosition, int newPosition);

} // namespace EditLengthLimit
