#pragma once

#include "modalwatcher.h"

#include <functional>

class QDialog;

// Watches for the next shown modal dialog of any kind (a prompt, a message)
// and hands each one once to the action, which reads and answers it: a test
// cannot wait on a dialog that blocks its own event loop. File dialogs have
// DialogCloser.
class ModalDialogCloser : public ModalWatcher
{
    Q_OBJECT

public:
    explicit ModalDialogCloser(std::function<void(QDialog *dialog)> action);
};
