/*
 * Turns a termination signal into a Qt signal by way of a pipe. On the first signal the handler
 * sets a flag and writes the signal's number as one byte; the notifier then wakes the event loop,
 * where slot_readPipe empties the pipe and emits. A signal handler receives no object, hence the
 * pipe, the saved handlers and the flag are shared at file scope.
 */
#include "terminationsignalpipe.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kTerminationSignals[] = { SIGTERM, SIGINT, SIGHUP };
constexpr int kSignalCount = int(sizeof kTerminationSignals / sizeof kTerminationSignals[0]);

int g_pipe[2] = { -1, -1 };
struct sigaction g_previous[kSignalCount];
volatile sig_atomic_t g_received = 0;

void onTerminationSignal(int signalNumber)
{
    // The calls below may change errno, which the interrupted code could be about to read.
    const int savedErrno = errno;
    if (g_received) {
        // The signal is blocked while its handler runs: raised again with
        // its default action, it ends the process as the handler returns.
        struct sigaction fallback;
        std::memset(&fallback, 0, sizeof fallback);
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        ::sigaction(signalNumber, &fallback, nullptr);
        ::raise(signalNumber);
        errno = savedErrno;
        return;
    }
    g_received = 1;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

void restorePrevious(int installed)
{
    for (int i = 0; i < installed; ++i)
        ::sigaction(kTerminationSignals[i], &g_previous[i], nullptr);
}

} // namespace

TerminationSignalPipe::TerminationSignalPipe(QObject *parent)
    : QObject(parent)
{
    // An open pipe means that another instance is active; this one then stays without a notifier
    // and isActive() is false.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    g_received = 0;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onTerminationSignal;
    action.sa_flags = SA_RESTART;
    // One handler at a time: a second signal never meets the first half-done.
    sigemptyset(&action.sa_mask);
    for (const int signalNumber : kTerminationSignals)
        sigaddset(&action.sa_mask, signalNumber);
    for (int i = 0; i < kSignalCount; ++i) {
        if (::sigaction(kTerminationSignals[i], &action, &g_previous[i]) != 0) {
            // Only the first i handlers were replaced: a failure at SIGHUP, i = 2, puts SIGTERM
            // and SIGINT back.
            restorePrevious(i);
            ::close(g_pipe[0]);
            ::close(g_pipe[1]);
            g_pipe[0] = g_pipe[1] = -1;
            return;
        }
    }
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignalPipe::slot_readPipe);
}

TerminationSignalPipe::~TerminationSignalPipe()
{
    if (!m_notifier)
        return;
    // The handlers go back before the pipe closes; otherwise a late signal would write to a closed
    // descriptor.
    restorePrevious(kSignalCount);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignalPipe::slot_readPipe()
{
    unsigned char byte = 0;
    int last = 0;
    // Reads until the empty pipe makes read return -1; a blocking pipe would hang the event loop
    // here.
    while (::read(g_pipe[0], &byte, 1) == 1)
        last = byte;
    if (last)
        emit signal_terminationRequested(last);
}
