#include "dialogcloser.h"

#include <QApplication>
#include <QAbstractItemView>
#include <QFileDialog>
#include <QLineEdit>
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
        dialog->setProperty("answered", true);
        ++m_seen;
        m_action(dialog);
    }
}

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
