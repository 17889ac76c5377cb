#include "editlengthguard.h"

#include "core/wholecharacters.h"
#include "editlengthlimit.h"

#include <QLineEdit>

namespace {

// QLineEdit's own default, which is no limit.
constexpr int kNoMaxLength = 32767;

} // namespace

EditLengthGuard::EditLengthGuard(QLineEdit *edit)
    : QObject(edit)
    , m_edit(edit)
{
    connect(edit, &QLineEdit::cursorPositionChanged, this, &EditLengthGuard::cutInserted);
}

void EditLengthGuard::apply(QLineEdit *edit, int limit)
{
    auto *guard = edit->findChild<EditLengthGuard *>(QString(), Qt::FindDirectChildrenOnly);
    if (!guard)
        guard = new EditLengthGuard(edit);
    guard->m_limit = qMax(0, limit);
    edit->setMaxLength(kNoMaxLength);
    const QString text = edit->text();
    if (text.size() > guard->m_limit)
        edit->setText(text.left(EditLengthLimit::fittingLength(text, guard->m_limit, true)));
}

void EditLengthGuard::cutInserted(int oldPosition, int newPosition)
{
    QString text = m_edit->text();
    if (text.size() <= m_limit)
        return;
    // Typing, pasting and setText all leave the cursor after the new text.
    int from = qBound(0, oldPosition, newPosition);
    // A set text can put the old cursor between the halves of a pair.
    if (WholeCharacters::startsPair(text, from - 1))
        --from;
    const int inserted = qMin(newPosition, text.size()) - from;
    const int room = m_limit - (text.size() - inserted);
    if (inserted <= 0 || room < 0) {
        text.truncate(EditLengthLimit::fittingLength(text, m_limit, true));
        m_edit->setText(text);
        return;
    }
    const int kept = EditLengthLimit::fittingLength(text.mid(from, inserted), room, true);
    text.remove(from + kept, inserted - kept);
    m_edit->setText(text);
    m_edit->setCursorPosition(from + kept);
}
