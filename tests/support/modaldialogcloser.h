#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class QDialog;

// Watches for the next shown modal dialog of any kind (a prompt, a message)
// and hands each one once to the action, which reads and answers it: a test
// cannot wait on a dialog that blocks its own event loop. File dialogs have
// DialogCloser.
class ModalDialogCloser : public QObject
{
    Q_OBJECT

public:
    explicit ModalDialogCloser(std::function<void(QDialog *dialog)> action);

    int seen() const { return m_seen; }

private:
    void look();

    std::function<void(QDialog *)> m_action;
    QTimer m_timer;
    int m_seen = 0;
};
