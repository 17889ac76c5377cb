#include "editlengthlimit.h"

#include "core/commonfun.h"

#include <QLineEdit>

namespace {

bool isPairAt(const QString &text, int position)
{
    return position >= 0 && position + 1 < text.size() && text.at(position).isHighSurrogate()
        && text.at(position + 1).isLowSurrogate();
}

// The units of the character that starts at `position`, and of the one that
// ends there: 2 for a surrogate pair, else 1.
int unitsFrom(const QString &text, int position)
{
    return isPairAt(text, position) ? 2 : 1;
}

int unitsBefore(const QString &text, int position)
{
    return isPairAt(text, position - 2) ? 2 : 1;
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
    if (isPairAt(text, *position - 1))
        ++*position; // never between the halves of a pair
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
        const int units = unitsFrom(text, length);
        size += sizeOf(text.mid(length, units), plain);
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
    edit->setText(trimmed(text, &position, max, plain));
    edit->setCursorPosition(position);
    edit->setCursor(shape);
}

void cutInserted(QLineEdit *edit, int limit, bool plain, int oldPosition, int newPosition)
{
    QString text = edit->text();
    if (oldPosition == -1 || oldPosition > text.size() || newPosition < oldPosition)
        return;
    newPosition = qMin(newPosition, text.size());

    // The inserted characters are walked last, so they are the ones cut; a
    // pair is kept or cut whole.
    int sum = 0;
    int kept = 0;
    auto walk = [&](int from, int to) {
        for (int i = from; i < to;) {
            const int units = qMin(unitsFrom(text, i), to - i);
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

    const int excess = text.size() - kept;
    int start = oldPosition;
    int end = oldPosition + unitsFrom(text, oldPosition);
    if (excess > 1) {
        start = qMax(0, newPosition - excess);
        end = newPosition;
    }
    if (isPairAt(text, start - 1))
        --start;
    if (isPairAt(text, end - 1))
        ++end;
    text.remove(start, end - start);
    edit->setText(text);
    edit->setCursorPosition(qMax(0, newPosition - (end - start)));
}

} // namespace EditLengthLimit
