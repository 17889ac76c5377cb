// Windows, screens and the system: centring, the position clamp, the system
// name and the probes of processor, memory, input and full-screen state.
#include "core/commonfun.h"
#include "core/useractivity.h"

#include "core/windowcentring.h"
#include "platform.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QScreen>
#include <QSysInfo>
#include <QWidget>

namespace {

// The last counted CPU sample of one process.
struct CpuSample
{
    quint64 time = 0; // monotonic clock, ns
    quint64 processTime = 0; // CPU time over the processor count, ns
};

QMutex g_cpuMutex;
QHash<qint64, CpuSample> g_cpuSamples;
// Samples of other processes are kept for a handful of processes only.
constexpr int kMaxSampledProcesses = 64;

// One sample, as a percentage of all processors since the previous sample of
// the same process: -1 when the process cannot be read or there is no
// previous sample yet.
int sampleCpuUsage(qint64 processId)
{
    static const quint64 processors = quint64(Platform::processorCount());
    const quint64 now = Platform::monotonicNanoseconds();
    quint64 cpu = 0;
    if (!Platform::processCpuNanoseconds(processId, &cpu))
        return -1;
    const quint64 processTime = cpu / processors;

    QMutexLocker locker(&g_cpuMutex);
    auto it = g_cpuSamples.find(processId);
    if (it == g_cpuSamples.end()) {
        if (g_cpuSamples.size() >= kMaxSampledProcesses)
            g_cpuSamples.clear();
        g_cpuSamples.insert(processId, CpuSample { now, processTime });
        return -1;
    }
    if (now <= it->time)
        return -1;
    const qint64 dt = qint64(now - it->time);
    const qint64 dp = qint64(processTime) - qint64(it->processTime);
    *it = CpuSample { now, processTime };
    return int((dp * 100 + dt / 2) / dt);
}

} // namespace

void CommonFun::centreWindowWhenShown(const QString &title)
{
    WindowCentring::start([title] { return Platform::findWindowByTitle(title); });
}

void CommonFun::centerProcessWindow(int processId, int unused)
{
    Q_UNUSED(unused);
    WindowCentring::start([processId] { return Platform::findProcessMainWindow(processId); });
}

void CommonFun::centerWidgetOnCursorScreen(QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return;
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    widget->move(area.x() + qMax(area.width() - widget->width(), 0) / 2,
                 area.y() + qMax(area.height() - widget->height(), 0) / 2);
}

WId CommonFun::findProcessMainWindow(qint64 processId)
{
    return Platform::findProcessMainWindow(processId);
}

bool CommonFun::isOwnerlessVisibleWindow(WId window)
{
    return Platform::isOwnerlessVisibleWindow(window);
}

QWidget *CommonFun::getTopLevelWidget(QWidget *widget)
{
    while (widget && widget->parentWidget())
        widget = widget->parentWidget();
    return widget;
}

QPoint CommonFun::clampWindowPosition(int x, int y, const QRect &windowRect)
{
    const int w = windowRect.width();
    const int h = windowRect.height();
    if (x + w < 10)
        x = 10 - w;
    if (y + h < 10)
        y = 10 - h;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        if (x > area.width() - 10)
            x = area.width() - 10;
        if (y > area.height() - 10)
            y = area.height() - 10;
    }
    return QPoint(x, y);
}

QString CommonFun::getOsName()
{
    return QSysInfo::prettyProductName()
        + (Platform::isNative64Bit() ? QLatin1String(" 64bit") : QLatin1String(" 32bit"));
}

bool CommonFun::isVistaOrLater()
{
    return true;
}

bool CommonFun::isFullScreenAppInFront()
{
    return UserActivity::current()->fullScreenAppInFront();
}

int CommonFun::getIdleSeconds()
{
    return UserActivity::current()->idleSeconds();
}

int CommonFun::getCpuUsage()
{
    // One sample per call: the use since the previous call.
    return qBound(0, sampleCpuUsage(Platform::currentProcessId()), 100);
}

int CommonFun::getProcessCpuUsage(quint32 processId)
{
    return sampleCpuUsage(qint64(processId));
}

qint64 CommonFun::getProcessMemoryKB()
{
    return Platform::processResidentKB();
}

qint64 CommonFun::getTotalPhysicalMemoryKB()
{
    return Platform::totalPhysicalMemoryKB();
}

QString CommonFun::crashAddressText(const void *signalContext)
{
    return Platform::crashAddressText(signalContext);
}
