#include "modalanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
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
    if (auto *button = qobject_cast<QAbstractButton *>(outer))
        return button;
    return outer->findChild<QPushButton *>();
}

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

ModalAnswerer::ModalAnswerer()
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::look);
    m_timer.start();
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

void ModalAnswerer::look()
{
    // A dialog that was answered and hidden may run again (an input asked
    // anew after a refusal): it gets the next answer then.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() && widget->property("modalAnswered").toBool())
            widget->setProperty("modalAnswered", false);
    }
    QWidget *dialog = QApplication::activeModalWidget();
    // Windows that are merely application-modal (the program's small forms)
    // are the test's own to drive; file dialogs are DialogCloser's.
    if (!qobject_cast<QDialog *>(dialog) || qobject_cast<QFileDialog *>(dialog) || !dialog->isVisible()
        || dialog->property("modalAnswered").toBool())
        return;
    dialog->setProperty("modalAnswered", true);
    ++m_seen;
    m_texts.append(visibleTexts(dialog));
    const Answer answer = m_answers.isEmpty() ? Answer(&ModalAnswerer::confirm)
                                              : m_answers.takeFirst();
    answer(dialog);
}
