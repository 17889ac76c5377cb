/*
 * Measures and cuts text for length-limited edits, in whole characters so that surrogate pairs
 * stay together. The plain flag chooses the measure, units or display width. Two paths write to an
 * edit: one applies a new limit to text already there, the other runs on a cursor move and removes
 * from what was just inserted.
 */
#include "editlengthlimit.h"

#include "core/commonfun.h"
#include "core/wholecharacters.h"

#include <QLineEdit>

namespace {

// The units of the character that ends at `position`: 2 for a surrogate pair,
// else 1.
int unitsBefore(const QString &text, int position)
{
    return WholeCharacters::startsPair(text, position - 2) ? 2 : 1;
}

} // namespace

namespace EditLengthLimit {

int sizeOf(const QString &text, bool plain)
{
    return plain ? text.size() : CommonFun::getDisplayWidth(text);
}

QString trimmed(QString text, int *position, int max, bool plain)
{
    *position = qBound(0, *position, text.size());
    if (WholeCharacters::startsPair(text, *position - 1))
        ++*position; // never between the halves of a pair
    // For "abcd" with the position at 3 and a plain max of 2, c and b go, leaving "ad" and
    // position 1.
    while (sizeOf(text, plain) > max && *position > 0) {
        const int units = unitsBefore(text, *position);
        *position -= units;
        text.remove(*position, units);
    }
    while (sizeOf(text, plain) > max && !text.isEmpty())
        text.chop(unitsBefore(text, text.size()));
    return text;
}

int fittingLength(const QString &text, int max, bool plain)
{
    int size = 0;
    int length = 0;
    while (length < text.size()) {
        const int units = WholeCharacters::unitsAt(text, length);
        size += sizeOf(text.mid(length, units), plain);
        // Stops at the first character that does not fit, even if a narrower one follows. The
        // result counts units, not width.
        if (size > max)
            break;
        length += units;
    }
    return length;
}

void trimToLimit(QLineEdit *edit, int max, bool plain)
{
    const QString text = edit->text();
    if (sizeOf(text, plain) <= max)
        return;
    int position = edit->cursorPosition();
    const QCursor shape = edit->cursor();
    // setText() puts the cursor at the end, so the position worked out by trimmed() is set
    // afterwards.
    edit->setText(trimmed(text, &position, max, plain));
    edit->setCursorPosition(position);
    edit->setCursor(shape);
}

void cutInserted(QLineEdit *edit, int limit, bool plain, int oldPosition, int newPosition)
{
    QString text = edit->text();
    // A move to the left, as after a backspace, inserted nothing.
    if (oldPosition == -1 || oldPosition > text.size() || newPosition < oldPosition)
        return;
    newPosition = qMin(newPosition, text.size());

    // The inserted characters are walked last, so they are the ones cut; a
    // pair is kept or cut whole.
    int sum = 0;
    int kept = 0;
    auto walk = [&](int from, int to) {
        for (int i = from; i < to;) {
            const int units = qMin(WholeCharacters::unitsAt(text, i), to - i);
            sum += sizeOf(text.mid(i, units), plain);
            if (sum <= limit)
                kept += units;
            i += units;
        }
    };
    walk(0, oldPosition);
    walk(newPosition, text.size());
    walk(oldPosition, newPosition);
    if (sum <= limit)
        return;

    // Plain limit 5, "XYZ" pasted into "abcd" at 2: of "abXYZcd" five units are kept and the
    // excess is 2, so units 3 and 4 go and "abXcd" stays with the cursor at 3.
    const int excess = text.size() - kept;
    int start = oldPosition;
    int end = oldPosition + WholeCharacters::unitsAt(text, oldPosition);
    if (excess > 1) {
        start = qMax(0, newPosition - excess);
        end = newPosition;
    }
    if (WholeCharacters::startsPair(text, start - 1))
        --start;
    if (WholeCharacters::startsPair(text, end - 1))
        ++end;
    text.remove(start, end - start);
    edit->setText(text);
    edit->setCursorPosition(qMax(0, newPosition - (end - start)));
}

} // namespace EditLengthLimit
