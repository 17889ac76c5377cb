#pragma once

#include <QObject>
#include <qwindowdefs.h>

#include <functional>

class QTimer;

// Centres a top-level window, of this or another process, on the screen that
// holds the mouse cursor once it has appeared. The window is looked for on a
// timer (the calling thread never waits); when found it is centred after a
// short delay that lets it take its final size. The poller deletes itself in
// every outcome.
class WindowCentring : public QObject
{
    Q_OBJECT

public:
    using Finder = std::function<WId()>;

    // Starts looking with `find`, first on the next turn of the event loop.
    static void start(Finder find);

    // Centres a native window on the cursor's screen now.
    static void centreOnCursorScreen(WId window);

    // Pollers still waiting for their window or their delay.
    static int pendingCount();

    // The poll interval and the settle delay; tests shorten them. Values of
    // 0 or less restore the defaults (10 ms and 400 ms).
    static void setIntervals(int pollMs, int settleMs);

private:
    explicit WindowCentring(Finder find);
    ~WindowCentring() override;

    void poll();

    Finder m_find;
    QTimer *m_timer;
    int m_triesLeft;
    WId m_window = 0;
};
