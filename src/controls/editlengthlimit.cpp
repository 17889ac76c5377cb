#include "editlengthlimit.h"

#include "core/commonfun.h"

#include <QLineEdit>

namespace EditLengthLimit {

int sizeOf(const QString &text, bool plain)
{
    return plain ? text.size() : CommonFun::getDisplayWidth(text);
}

void trimToLimit(QLineEdit *edit, int max, bool plain)
{
    QString text = edit->text();
    if (sizeOf(text, plain) <= max)
        return;
    int position = qBound(0, edit->cursorPosition(), text.size());
    const QCursor shape = edit->cursor();
    while (sizeOf(text, plain) > max && position > 0) {
        --position;
        text.remove(position, 1);
    }
    while (sizeOf(text, plain) > max && !text.isEmpty())
        text.chop(1);
    edit->setText(text);
    edit->setCursorPosition(position);
    edit->setCursor(shape);
}

void cutInserted(QLineEdit *edit, int limit, bool plain, int oldPosition, int newPosition)
{
    QString text = edit->text();
    if (oldPosition == -1 || oldPosition > text.size() || newPosition < oldPosition)
        return;
    newPosition = qMin(newPosition, text.size());

    // The inserted characters are walked last, so they are the ones cut.
    int sum = 0;
    int kept = 0;
    auto walk = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            sum += sizeOf(QString(text.at(i)), plain);
            if (sum <= limit)
                ++kept;
        }
    };
    walk(0, oldPosition);
    walk(newPosition, text.size());
    walk(oldPosition, newPosition);
    if (sum <= limit)
        return;

    const int excess = text.size() - kept;
    int cursor = newPosition - excess;
    if (excess == 1) {
        text.remove(oldPosition, 1);
    } else {
        const int start = qMax(0, cursor);
        text.remove(start, newPosition - start);
    }
    cursor = qMax(0, cursor);
    edit->setText(text);
    edit->setCursorPosition(cursor);
}

} // namespace EditLengthLimit
