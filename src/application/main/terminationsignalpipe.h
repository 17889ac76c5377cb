#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP end the program by its quit road: the handler
// only writes one byte into a pipe, and the pipe's notifier, on the GUI
// thread, emits signal_terminationRequested (connected to the application's
// quit), so the ordinary shutdown follows. A second signal ends the process
// at once, by that signal: the end the first one started may be what hangs.
// One per process.
class TerminationSignalPipe : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignalPipe(QObject *parent = nullptr);
    ~TerminationSignalPipe() override;

    // False when the pipe or the handlers could not be set up.
    bool isActive() const { return m_notifier != nullptr; }

signals:
    void signal_terminationRequested(int signalNumber);

private:
    void slot_readPipe();

    QSocketNotifier *m_notifier = nullptr;
};
