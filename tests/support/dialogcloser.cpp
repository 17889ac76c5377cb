#include "dialogcloser.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QLineEdit>

DialogCloser::DialogCloser(std::function<void(QFileDialog *)> action)
    : ModalWatcher(FileDialogs,
                   [action](QWidget *window) { action(static_cast<QFileDialog *>(window)); })
{ }

bool DialogCloser::choose(QFileDialog *dialog, const QString &path)
{
    auto *nameField = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!nameField)
        return false;
    // A row chosen in the list wins over the typed name: start from none.
    for (QAbstractItemView *view : dialog->findChildren<QAbstractItemView *>())
        view->clearSelection();
    nameField->setText(path);
    QMetaObject::invokeMethod(dialog, "accept"); // protected in QFileDialog
    return true;
}
