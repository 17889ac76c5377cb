#pragma once

#include "modalwatcher.h"

#include <functional>

class QFileDialog;
class QString;

// Watches for a shown file dialog (the engine's or the view's, both modal)
// and hands each one once to the action, which answers it: a test cannot
// wait on a dialog that blocks its own event loop.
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
};
