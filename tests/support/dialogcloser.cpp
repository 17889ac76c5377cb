#include "dialogcloser.h"

#include "core/timeoutscale.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

namespace {

// How long an answered dialog may stay open: an answer closes it at once, or
// another watcher answers Qt's prompt within its interval.
constexpr int kStuckAfterMs = 20000;

// The modal windows opened on the dialog (Qt's prompts), innermost first.
QList<QWidget *> promptsOver(QFileDialog *dialog)
{
    QList<QWidget *> prompts;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window == dialog || !window->isVisible() || !window->isModal())
            continue;
        for (QWidget *parent = window->parentWidget(); parent; parent = parent->parentWidget()) {
            if (parent == dialog) {
                prompts.prepend(window);
                break;
            }
        }
    }
    return prompts;
}

} // namespace

DialogCloser::DialogCloser(std::function<void(QFileDialog *)> action)
    : ModalWatcher(FileDialogs,
                   [this, action](QWidget *window) {
                       auto *dialog = static_cast<QFileDialog *>(window);
                       // Noted before the answer, which may not return while Qt asks again.
                       Answered answered { dialog, {} };
                       answered.since.start();
                       m_answered.append(answered);
                       action(dialog);
                   })
{
    m_stuckTimer.setInterval(50);
    connect(&m_stuckTimer, &QTimer::timeout, this, &DialogCloser::lookForStuck);
    m_stuckTimer.start();
}

void DialogCloser::lookForStuck()
{
    const int stuckAfterMs = TimeoutScale::scaled(kStuckAfterMs);
    const QList<Answered> answered = m_answered;
    m_answered.clear();
    for (const Answered &entry : answered) {
        if (!entry.dialog || !entry.dialog->isVisible())
            continue;
        if (entry.since.elapsed() < stuckAfterMs)
            m_answered.append(entry);
        else
            release(entry.dialog);
    }
}

void DialogCloser::release(QFileDialog *dialog)
{
    QStringList asked;
    for (QWidget *prompt : promptsOver(dialog)) {
        if (auto *box = qobject_cast<QMessageBox *>(prompt))
            asked.append(box->text().simplified());
        ModalWatcher::reject(prompt);
    }
    const QString title = dialog->windowTitle();
    m_stuck.append(title);
    dialog->reject();
    const QString message
        = QStringLiteral("DialogCloser: the file dialog \"%1\" was still open after its answer%2; "
                         "rejected")
              .arg(title, asked.isEmpty()
                              ? QString()
                              : QStringLiteral(" (Qt asked: \"%1\")").arg(asked.join("\", \"")));
    if (QTest::currentTestFunction())
        QTest::qFail(qPrintable(message), __FILE__, __LINE__);
    else
        qWarning("%s", qPrintable(message));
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
