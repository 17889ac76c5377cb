/*
 * A timer polls for modal windows and passes each suitable one to an action. look() picks the
 * candidates by kind, and hand() drops those hidden or already marked, then marks, counts and
 * calls. The mark is a dynamic property on the window itself, so it outlives the tick and is seen
 * by other watchers of that kind. The timer runs in the nested event loop of the modal call.
 */
#include "modalwatcher.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QPointer>
#include <QVariant>

ModalWatcher::ModalWatcher(Kind kind, Action action, int intervalMs)
    : m_kind(kind)
    , m_action(std::move(action))
    // Watchers of one kind share the mark, so a window is answered once.
    , m_marker(kind == FileDialogs ? "answered" : "modalAnswered")
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ModalWatcher::look);
    m_timer.start();
}

void ModalWatcher::reject(QWidget *window)
{
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->reject();
    else
        window->close();
}

void ModalWatcher::look()
{
    // Only hidden windows lose the mark, so one hidden and shown again between two ticks keeps it
    // and is not handed over again.
    if (m_answerAgain) {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (!widget->isVisible() && widget->property(m_marker).toBool())
                widget->setProperty(m_marker, false);
        }
    }
    if (m_kind == FileDialogs) {
        // An action may delete other windows: the list is held by guarded pointers.
        QList<QPointer<QFileDialog>> shown;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QFileDialog *>(widget))
                shown.append(dialog);
        }
        for (const QPointer<QFileDialog> &dialog : shown) {
            if (dialog)
                hand(dialog);
        }
        return;
    }
    QWidget *window = QApplication::activeModalWidget();
    if (!window)
        return;
    const bool isDialog = qobject_cast<QDialog *>(window);
    const bool isFileDialog = qobject_cast<QFileDialog *>(window);
    if ((m_kind == Dialogs && !isDialog)
        || (m_kind == ProgramDialogs && (!isDialog || isFileDialog)))
        return;
    hand(window);
}

void ModalWatcher::hand(QWidget *window)
{
    if (!window->isVisible() || window->property(m_marker).toBool())
        return;
    // Mark and count come before the action, which may delete the window; touching it afterwards
    // would use freed memory.
    window->setProperty(m_marker, true);
    ++m_seen;
    if (m_action)
        m_action(window);
}

// The guarded pointer turns the delete into a no-op when the owner is already gone.
ModalOwnerDeleter::ModalOwnerDeleter(QObject *owner, Kind kind, Action answer)
    : ModalOwnerDeleter([guarded = QPointer<QObject>(owner)] { delete guarded.data(); }, kind,
                        std::move(answer))
{ }

ModalOwnerDeleter::ModalOwnerDeleter(std::function<void()> deleteOwner, Kind kind, Action answer)
    : ModalWatcher(kind, {}, 10)
{
    setAction([this, deleteOwner, answer](QWidget *window) {
        // hand() counts before calling, so the first window sees 1 here.
        if (seen() > 1)
            return;
        // Deleting the owner may delete the window with it, and then nothing is left to answer.
        QPointer<QWidget> guarded(window);
        deleteOwner();
        if (guarded && answer)
            answer(guarded);
    });
}
