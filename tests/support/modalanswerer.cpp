/*
 * Answers modal dialogs by finding child widgets by object name and clicking them. The callback
 * given to the base class leads to answer(), which records the dialog's visible texts and runs the
 * next queued answer, or confirm() when none is left. Static helpers such as confirm() and
 * cancel() can be queued as answers or called directly.
 */
#include "modalanswerer.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>

namespace {

// The inner push button of a styled button of that name.
QAbstractButton *buttonNamed(QWidget *dialog, const char *name)
{
    QWidget *outer = dialog->findChild<QWidget *>(QLatin1String(name));
    if (!outer || !outer->isVisibleTo(dialog))
        return nullptr;
    // The named widget may be the button itself or a wrapper around one; a wrapper without a push
    // button gives null, and the caller tries its next name.
    if (auto *button = qobject_cast<QAbstractButton *>(outer))
        return button;
    return outer->findChild<QPushButton *>();
}

// Names are tried in order and only one button is clicked; if none is found, the dialog is told to
// close.
void pressFirst(QWidget *dialog, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        if (QAbstractButton *button = buttonNamed(dialog, name)) {
            button->click();
            return;
        }
    }
    QMetaObject::invokeMethod(dialog, "close", Qt::DirectConnection);
}

} // namespace

// Windows that are merely application-modal (the program's small forms) are
// the test's own to drive; file dialogs are DialogCloser's.
ModalAnswerer::ModalAnswerer()
    : ModalWatcher(
        ProgramDialogs, [this](QWidget *dialog) { answer(dialog); }, 10)
{
    setAnswerAgain(true);
}

void ModalAnswerer::push(const Answer &answer)
{
    m_answers.append(answer);
}

bool ModalAnswerer::showed(const QString &text) const
{
    for (const QStringList &texts : m_texts) {
        if (texts.contains(text))
            return true;
    }
    return false;
}

QStringList ModalAnswerer::visibleTexts(QWidget *dialog)
{
    QStringList texts;
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        if (label->isVisibleTo(dialog) && !label->text().isEmpty())
            texts.append(label->text());
    }
    return texts;
}

void ModalAnswerer::confirm(QWidget *dialog)
{
    pressFirst(dialog, { "m_btnOk", "closeBtn", "acceptBtn" });
}

void ModalAnswerer::cancel(QWidget *dialog)
{
    pressFirst(dialog, { "m_btnCancle", "closeBtn" });
}

void ModalAnswerer::typeAndConfirm(QWidget *dialog, const QString &text)
{
    QWidget *field = dialog->findChild<QWidget *>(QStringLiteral("m_lineEdit"));
    if (!field)
        field = dialog->findChild<QWidget *>(QStringLiteral("lineEdit"));
    QLineEdit *edit = field ? qobject_cast<QLineEdit *>(field) : nullptr;
    // Same wrapper case as for buttons: the line edit may sit inside the named widget.
    if (field && !edit)
        edit = field->findChild<QLineEdit *>();
    if (edit)
        edit->setText(text);
    confirm(dialog);
}

ModalAnswerer::Answer ModalAnswerer::typing(const QString &text)
{
    return [text](QWidget *dialog) { typeAndConfirm(dialog, text); };
}

void ModalAnswerer::answer(QWidget *dialog)
{
    // Read before answering, since the answer usually closes the dialog.
    m_texts.append(visibleTexts(dialog));
    const Answer next
        = m_answers.isEmpty() ? Answer(&ModalAnswerer::confirm) : m_answers.takeFirst();
    next(dialog);
}
