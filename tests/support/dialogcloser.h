#pragma once

#include "modalwatcher.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class QFileDialog;
class QString;

// Watches for a shown file dialog (the engine's or the view's, both modal)
// and hands each one once to the action, which answers it: a test cannot
// wait on a dialog that blocks its own event loop. A dialog still open a
// while after its answer (Qt asked again: a missing file, an overwrite) would
// hang the test: its prompt and the dialog are rejected and the running test
// function fails, naming the dialog.
class DialogCloser : public ModalWatcher
{
    Q_OBJECT

public:
    explicit DialogCloser(std::function<void(QFileDialog *dialog)> action);

    // Chooses the file as a user does: its path typed into the name field,
    // then accepted. QFileDialog::selectFile leaves that field alone while it
    // has the keyboard focus, so an answer through it depended on whether the
    // dialog had been focused yet. False when the dialog has no name field.
    static bool choose(QFileDialog *dialog, const QString &path);

    // Titles of the dialogs rejected for staying open after their answer.
    QStringList stuck() const { return m_stuck; }

private:
    struct Answered
    {
        QPointer<QFileDialog> dialog;
        QElapsedTimer since;
    };

    void lookForStuck();
    void release(QFileDialog *dialog);

    QList<Answered> m_answered;
    QTimer m_stuckTimer;
    QStringList m_stuck;
};
