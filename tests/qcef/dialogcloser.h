#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

class QFileDialog;

// Watches for a shown file dialog (the engine's or the view's, both modal)
// and hands each one once to the action, which answers it: a test cannot
// wait on a dialog that blocks its own event loop.
class DialogCloser : public QObject
{
    Q_OBJECT

public:
    explicit DialogCloser(std::function<void(QFileDialog *dialog)> action);

    int seen() const { return m_seen; }

private:
    void look();

    std::function<void(QFileDialog *)> m_action;
    QTimer m_timer;
    int m_seen = 0;
};
