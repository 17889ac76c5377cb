#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class QWidget;

// Watches for the windows the code under test runs modally and hands each
// newly shown one once to an action, which reads and answers it: a test cannot
// wait on a window that blocks its own event loop. DialogCloser,
// ModalDialogCloser and ModalAnswerer are this watcher with their own kinds.
class ModalWatcher : public QObject
{
    Q_OBJECT

public:
    enum Kind {
        // Every shown QFileDialog, the active modal one or not (a web view's).
        FileDialogs,
        // The active modal window when it is a QDialog.
        Dialogs,
        // The active modal QDialog that is no file dialog (the program's own).
        ProgramDialogs,
        // The active modal window of any type.
        AnyModal,
    };
    using Action = std::function<void(QWidget *window)>;

    ModalWatcher(Kind kind, Action action, int intervalMs = 20);

    int seen() const { return m_seen; }
    void setAction(Action action) { m_action = std::move(action); }
    // A window answered and hidden that runs again (an input asked anew after
    // a refusal) is handed over again.
    void setAnswerAgain(bool again) { m_answerAgain = again; }

    // Rejects a dialog; closes a window that is none.
    static void reject(QWidget *window);

private:
    void look();
    void hand(QWidget *window);

    Kind m_kind;
    Action m_action;
    const char *m_marker;
    QTimer m_timer;
    int m_seen = 0;
    bool m_answerAgain = false;
};

// Deletes the owner of a modal window while the window is open, then answers
// the window (rejects it unless told otherwise), as a list that deletes its
// rows on a reply does while a row's dialog runs: the code after the modal
// call must not touch its deleted owner. Acts on the first window only.
class ModalOwnerDeleter : public ModalWatcher
{
    Q_OBJECT

public:
    explicit ModalOwnerDeleter(QObject *owner, Kind kind = AnyModal,
                               Action answer = &ModalWatcher::reject);
    // For an owner that something else deletes (its list being cleared).
    explicit ModalOwnerDeleter(std::function<void()> deleteOwner, Kind kind = AnyModal,
                               Action answer = &ModalWatcher::reject);
};
