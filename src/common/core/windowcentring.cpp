/*
 * Waits for a window to appear, then centres it on the screen under the cursor. Each request is a
 * heap object that owns its timer and deletes itself when done: it polls the finder until it gets
 * a window, lets that window settle for a while, then moves it. All of this runs from the event
 * loop, so start() returns before the first look.
 */
#include "core/windowcentring.h"

#include "platform.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <atomic>

namespace {

constexpr int kDefaultPollMs = 10;
constexpr int kDefaultSettleMs = 400;
// Tries after the first one: about ten seconds at the default interval.
constexpr int kFurtherTries = 1000;

std::atomic<int> g_pollMs { kDefaultPollMs };
std::atomic<int> g_settleMs { kDefaultSettleMs };
std::atomic<int> g_pending { 0 };

} // namespace

WindowCentring::WindowCentring(Finder find)
    : m_find(std::move(find))
    , m_timer(new QTimer(this))
    , m_triesLeft(kFurtherTries)
{
    ++g_pending;
    connect(m_timer, &QTimer::timeout, this, &WindowCentring::poll);
}

WindowCentring::~WindowCentring()
{
    --g_pending;
}

void WindowCentring::start(Finder find)
{
    // Without a window system nothing could ever be found.
    if (!Platform::hasWindowSystem())
        return;
    auto *poller = new WindowCentring(std::move(find));
    poller->m_timer->start(0);
}

void WindowCentring::poll()
{
    // A window is set only by an earlier poll, so this call comes from the settle timer.
    if (m_window) {
        // The settle delay has passed.
        m_timer->stop();
        centreOnCursorScreen(m_window);
        // This runs inside a signal of the object's own timer, so deletion has to wait for the
        // event loop.
        deleteLater();
        return;
    }
    m_window = m_find ? m_find() : 0;
    if (m_window) {
        m_timer->setSingleShot(true);
        m_timer->start(g_settleMs.load());
        return;
    }
    // The first failed try reads 1000 and the 1001st reads 0, which ends the wait without moving
    // anything.
    if (m_triesLeft-- <= 0) {
        m_timer->stop();
        deleteLater();
        return;
    }
    m_timer->start(g_pollMs.load());
}

void WindowCentring::centreOnCursorScreen(WId window)
{
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QSize size = Platform::windowFrameSize(window);
    if (!screen || !size.isValid())
        return;
    // The window's size is in native pixels; bring the area to them too.
    const qreal ratio = screen->devicePixelRatio();
    const QRect logical = screen->availableGeometry();
    // At ratio 1.5 a logical 1280x680 area at the origin becomes 1920x1020; an 800x600 window then
    // goes to x = 960 - 400 = 560, y = 510 - 300 = 210.
    const QRect area(qRound(logical.x() * ratio), qRound(logical.y() * ratio),
                     qRound(logical.width() * ratio), qRound(logical.height() * ratio));
    Platform::moveWindowFrame(window,
                              QPoint(area.x() + area.width() / 2 - size.width() / 2,
                                     area.y() + area.height() / 2 - size.height() / 2));
}

int WindowCentring::pendingCount()
{
    return g_pending.load();
}

// Zero or a negative value restores that default. Running pollers pick up a change when they next
// start their timer.
void WindowCentring::setIntervals(int pollMs, int settleMs)
{
    g_pollMs = pollMs > 0 ? pollMs : kDefaultPollMs;
    g_settleMs = settleMs > 0 ? settleMs : kDefaultSettleMs;
}
