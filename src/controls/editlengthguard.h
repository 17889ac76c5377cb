#pragma once

#include <QObject>

class QLineEdit;

// The length limit of a plain QLineEdit, in place of QLineEdit::setMaxLength:
// that one cuts typed, pasted and set text at a UTF-16 unit and so can keep
// the first half of a surrogate pair (an emoji, a rare ideograph), which is
// then saved or sent as an invalid character. The limit counts UTF-16 units as
// maxLength does; a pair is kept or cut whole, and what was just typed, pasted
// or set keeps its leading part that fits.
class EditLengthGuard : public QObject
{
    Q_OBJECT

public:
    // Limits `edit` to `limit` units, cutting the text already there from its
    // end. A second call changes the limit.
    static void apply(QLineEdit *edit, int limit);

private:
    explicit EditLengthGuard(QLineEdit *edit);
    void cutInserted(int oldPosition, int newPosition);

    QLineEdit *m_edit;
    int m_limit = 0;
};
