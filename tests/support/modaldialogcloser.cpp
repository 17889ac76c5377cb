/*
 * Passes each window on as a QDialog; the Dialogs kind makes that cast valid.
 */
#include "modaldialogcloser.h"

#include <QDialog>

ModalDialogCloser::ModalDialogCloser(std::function<void(QDialog *)> action)
    : ModalWatcher(Dialogs, [action](QWidget *window) { action(static_cast<QDialog *>(window)); })
{ }
