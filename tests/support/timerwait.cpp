/*
 * Spins a local event loop until a sentinel timer fires after the latest expected time-out.
 */
#include "timerwait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace TestSupport {

void runPastTimer(const QElapsedTimer &started, int intervalMs)
{
    // A coarse timer fires up to 5 % late.
    const qint64 due = intervalMs + intervalMs / 20 + 1 - started.elapsed();
    // With an interval of 1000 and 200 ms elapsed, due is 1000 + 50 + 1 - 200 = 851.
    QTimer sentinel;
    sentinel.setTimerType(Qt::PreciseTimer);
    sentinel.setSingleShot(true);
    QEventLoop loop;
    QObject::connect(&sentinel, &QTimer::timeout, &loop, &QEventLoop::quit);
    sentinel.start(int(qMax<qint64>(0, due)));
    loop.exec();
    // Delivers events the time-out posted that the loop quit before handling.
    QCoreApplication::sendPostedEvents();
}

} // namespace TestSupport
