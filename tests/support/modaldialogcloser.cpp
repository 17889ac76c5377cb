#include "modaldialogcloser.h"

#include <QApplication>
#include <QDialog>
#include <QVariant>

ModalDialogCloser::ModalDialogCloser(std::function<void(QDialog *)> action)
    : m_action(std::move(action))
{
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &ModalDialogCloser::look);
    m_timer.start();
}

void ModalDialogCloser::look()
{
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible() || dialog->property("modalAnswered").toBool())
        return;
    dialog->setProperty("modalAnswered", true);
    ++m_seen;
    m_action(dialog);
}
