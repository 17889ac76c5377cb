/*
 * Polls the top-level widgets from a timer, which keeps firing inside a modal dialog's own event
 * loop.
 */
#include "dialogcloser.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>

DialogCloser::DialogCloser(std::function<void(QFileDialog *)> action)
    : m_action(std::move(action))
{
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &DialogCloser::look);
    m_timer.start();
}

void DialogCloser::look()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QFileDialog *>(widget);
        if (!dialog || !dialog->isVisible() || dialog->property("answered").toBool())
            continue;
        // Marked before the action runs, since an action that spins the event loop would let
        // look() find the same dialog again.
        dialog->setProperty("answered", true);
        ++m_seen;
        m_action(dialog);
    }
}
