/*
 * Runs a modal input loop that ends with either a cleaned, unused name or an empty string, showing
 * a message after each refused attempt.
 */
#include "panel/groupnameprompt.h"

#include "basedialogex.h"

#include <QPointer>

namespace {

void showRefusal(const QString &text)
{
    BaseDialogEx message(nullptr, GroupNamePrompt::tr("tip"), text, 180, 6, 0);
    message.execDialog();
}

} // namespace

// Removes the characters instead of refusing them: "a,b/c" becomes "abc", while "/," becomes empty
// and is refused by ask().
QString GroupNamePrompt::cleaned(const QString &name)
{
    QString result = name;
    result.remove(QLatin1Char(','));
    result.remove(QLatin1Char('/'));
    result.remove(QLatin1Char('\\'));
    return result;
}

QString GroupNamePrompt::ask(const QString &title, const QString &initialText,
                             const std::function<bool(const QString &)> &isTaken)
{
    auto *input = new BaseDialogEx(nullptr, title, tr("groupNameColon"), 200, 14, 0);
    input->setInputLimit(kMaxNameLength, false);
    if (!initialText.isEmpty())
        input->setEditText(initialText);
    QString accepted;
    // A result other than 1 leaves the loop with accepted still empty, which tells the caller of a
    // cancel.
    while (input->execDialog() == 1) {
        const QString name = cleaned(input->m_strEditText);
        if (name.isEmpty()) {
            // The emptiness test looks at the cleaned name and runs before isTaken, so the
            // callback never sees an empty name.
            showRefusal(tr("groupNameNoNull"));
        } else if (isTaken(name)) {
            showRefusal(tr("groupNameExisted"));
        } else {
            accepted = name;
            break;
        }
        input->setEditText(input->m_strEditText);
    }
    delete input;
    return accepted;
}
