#pragma once

#include <QObject>
#include <QTimer>

// The time a page load is given: armed at every load, stopped at its end;
// when it runs out the owner stops the load and shows its failure page. Every
// re-arming clears the timed-out mark. The length passes TimeoutScale.
class PageLoadGuard : public QObject
{
    Q_OBJECT

public:
    explicit PageLoadGuard(int timeoutMs, QObject *parent = nullptr);

    // Stops a running guard, clears the mark and starts it afresh.
    void restart();
    void stop();
    // The load ran out of time: marked, and the guard stopped.
    void markTimedOut();
    bool isTimedOut() const { return m_timedOut; }
    bool isActive() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }

signals:
    void timeout();

private:
    QTimer m_timer;
    bool m_timedOut = false;
};
