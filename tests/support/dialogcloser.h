#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class QFileDialog;
class QString;

// Watches for a shown file dialog (the engine's or the view's, both modal)
// and hands each one once to the action, which answers it: a test cannot
// wait on a dialog that blocks its own event loop.
class DialogCloser : public QObject
{
    Q_OBJECT

public:
    explicit DialogCloser(std::function<void(QFileDialog *dialog)> action);

    int seen() const { return m_seen; }

    // Chooses the file as a user does: its path typed into the name field,
    // then accepted. QFileDialog::selectFile leaves that field alone while it
    // has the keyboard focus, so an answer through it depended on whether the
    // dialog had been focused yet. False when the dialog has no name field.
    static bool choose(QFileDialog *dialog, const QString &path);

private:
    void look();

    std::function<void(QFileDialog *)> m_action;
    QTimer m_timer;
    int m_seen = 0;
};
