#pragma once

#include "modalwatcher.h"

#include <QList>
#include <QStringList>

#include <functional>

class QWidget;

// Answers the program's own modal dialogs (QDialogs) (the notices and the message and
// input dialogs of the controls library) while the code under test runs them:
// each newly shown modal window gets the next queued answer once, and its
// visible texts are kept for the test to read. A modal window with no answer
// queued is closed with its confirm button, so a test never hangs on one.
class ModalAnswerer : public ModalWatcher
{
    Q_OBJECT

public:
    using Answer = std::function<void(QWidget *dialog)>;

    ModalAnswerer();

    void push(const Answer &answer);
    // The visible label texts of every answered dialog, in order.
    const QList<QStringList> &texts() const { return m_texts; }
    // True when any answered dialog showed a text equal to `text`.
    bool showed(const QString &text) const;

    // Presses the confirm button (OK of the message and input dialogs, the
    // single button of a notice).
    static void confirm(QWidget *dialog);
    static void cancel(QWidget *dialog);
    // Types the text into the one-line input, then confirms.
    static void typeAndConfirm(QWidget *dialog, const QString &text);
    static Answer typing(const QString &text);
    static QStringList visibleTexts(QWidget *dialog);

private:
    void answer(QWidget *dialog);

    QList<Answer> m_answers;
    QList<QStringList> m_texts;
};
