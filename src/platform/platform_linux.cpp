// Screen, disk, processor, memory and crash probes on Linux.
#include "platform.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileIconProvider>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QThread>

#include <csignal>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <link.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

namespace Platform {

int screenDpi()
{
    bool ok = false;
    // Unset, empty or non-decimal text such as "96dpi" leaves ok false and falls through to the
    // display.
    const int forced = qgetenv("TOVANE_DPI").trimmed().toInt(&ok, 10);
    if (ok)
        return forced;

    // Read before any screen exists (file-level constants scale themselves
    // during static initialisation); the X resource is what Qt's xcb platform
    // reports as the logical DPI once it runs. Other platforms report 96.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // An unset platform counts as xcb; the prefix test also accepts xcb followed by options.
    if (platform.isEmpty() || platform.startsWith("xcb")) {
        const int dpi = xftDpi();
        if (dpi > 0)
            return dpi;
    }
    return 96;
}

QString programDirectory()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

bool useProgramFontConfig(const QString &resourcesDirectory)
{
    const QString configFile = resourcesDirectory + QStringLiteral("/BaseConfig/fonts.conf");
    // A value that is already set is left alone, and the result then only tells whether it equals
    // this program's file.
    if (!qEnvironmentVariableIsEmpty("FONTCONFIG_FILE"))
        return qEnvironmentVariable("FONTCONFIG_FILE") == configFile;
    if (!QFileInfo(configFile).isFile())
        return false;
    return qputenv("FONTCONFIG_FILE", QFile::encodeName(configFile));
}

quint64 diskFreeBytes(const QString &path, bool *ok)
{
    struct statvfs info
    {
    };
    // An empty path is refused before the system call, and ok is written on success and failure
    // alike.
    const bool queried
        = !path.isEmpty() && ::statvfs(QFile::encodeName(path).constData(), &info) == 0;
    if (ok)
        *ok = queried;
    // f_bfree counts blocks of f_frsize bytes and includes those reserved for root: 1000 blocks of
    // 4096 bytes give 4096000. Widening first keeps the product from overflowing where the fields
    // are 32 bits wide.
    return queried ? quint64(info.f_bfree) * quint64(info.f_frsize) : 0;
}

QPixmap systemFileIcon(const QString &filePath, bool large)
{
    // The provider is a widgets class; a GUI-less process gets no icon.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return QPixmap();
    // Created on the first call that gets past the check above, so after the application object
    // exists.
    static QFileIconProvider provider;
    const QIcon icon = provider.icon(QFileInfo(filePath));
    if (icon.isNull())
        return QPixmap();
    const int side = large ? 48 : 16;
    return icon.pixmap(side, side);
}

int processorCount()
{
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf answers -1 when it cannot tell, which becomes 1.
    return count > 0 ? int(count) : 1;
}

quint64 monotonicNanoseconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return quint64(now.tv_sec) * 1000000000ULL + quint64(now.tv_nsec);
}

qint64 currentProcessId()
{
    return qint64(::getpid());
}

bool processCpuNanoseconds(qint64 processId, quint64 *cpuNanoseconds)
{
    // The own process has a clock with finer steps than the ticks in /proc, and needs no file
    // parsing.
    if (processId == currentProcessId()) {
        timespec used {};
        if (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used) != 0)
            return false;
        *cpuNanoseconds = quint64(used.tv_sec) * 1000000000ULL + quint64(used.tv_nsec);
        return true;
    }
    if (processId <= 0)
        return false;

    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The command name is in parentheses and may hold spaces; the fields
    // that follow start with the state (field 3), utime and stime are 14, 15.
    const int close = line.lastIndexOf(')');
    if (close < 0)
        return false;
    // Skipping ") " puts field 3 at index 0, so field n is at index n - 3: utime at 11 and stime
    // at 12, hence at least 13 entries. Searching for the last parenthesis above keeps a name like
    // "a) b" from shifting them.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 13)
        return false;
    bool userOk = false, systemOk = false;
    const quint64 ticks = fields.at(11).toULongLong(&userOk) + fields.at(12).toULongLong(&systemOk);
    // With 100 ticks per second one tick is 10,000,000 ns, so 250 ticks become 2.5 seconds.
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (!userOk || !systemOk || ticksPerSecond <= 0)
        return false;
    *cpuNanoseconds = ticks * (1000000000ULL / quint64(ticksPerSecond));
    return true;
}

qint64 processResidentKB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // Files under /proc report no size, so the whole text is read at once.
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // A line such as "VmRSS:  1234 kB" is cut after the colon, trimmed and split, leaving
        // 1234.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

int runningThreadsNamed(const QByteArray &name, int settleMs)
{
    // Shortened as the kernel does it, or a long name would never match: "QNetworkAccessManager
    // thread" is compared as "QNetworkAccessM".
    const QByteArray systemName = name.left(15);
    const auto count = [&systemName] {
        int running = 0;
        const QStringList tasks = QDir(QStringLiteral("/proc/self/task"))
                                      .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &task : tasks) {
            QFile comm(QStringLiteral("/proc/self/task/") + task + QStringLiteral("/comm"));
            // A thread may end between the listing and this open; it then fails to open and is not
            // counted. Trimming removes the newline the kernel adds.
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == systemName)
                ++running;
        }
        return running;
    };
    // Zero or a negative settleMs expires at once, so the threads are counted a single time.
    // Otherwise the loop recounts about every 10 ms, blocking the calling thread, and returns the
    // last count.
    const QDeadlineTimer deadline(qMax(0, settleMs));
    int running = count();
    while (running > 0 && !deadline.hasExpired()) {
        QThread::msleep(10);
        running = count();
    }
    return running;
}

int runningNetworkThreads(int settleMs)
{
    // Qt names each one "QNetworkAccessManager thread".
    return runningThreadsNamed(QByteArrayLiteral("QNetworkAccessManager thread"), settleMs);
}

qint64 totalPhysicalMemoryKB()
{
    struct sysinfo info
    {
    };
    if (::sysinfo(&info) != 0)
        return 0;
    // totalram is in units of mem_unit bytes; the shift by 10 divides the byte total by 1024.
    return qint64((quint64(info.totalram) * quint64(info.mem_unit)) >> 10);
}

bool isNative64Bit()
{
    struct utsname name
    {
    };
    // If the kernel does not answer, the program's own pointer size decides.
    if (::uname(&name) != 0)
        return sizeof(void *) == 8;
    const QByteArray machine(name.machine);
    return machine == "x86_64" || machine == "aarch64" || machine == "ppc64le" || machine == "ppc64"
        || machine == "s390x" || machine == "riscv64" || machine == "ia64" || machine == "mips64"
        || machine == "loongarch64";
}

QString crashAddressText(const void *signalContext)
{
    if (!signalContext)
        return QString();
    const auto *context = static_cast<const ucontext_t *>(signalContext);
    quint64 instruction = 0;
    quint64 frame = 0;
#if defined(__x86_64__)
    instruction = quint64(context->uc_mcontext.gregs[REG_RIP]);
    frame = quint64(context->uc_mcontext.gregs[REG_RBP]);
#elif defined(__i386__)
    // Going through quint32 stops an address of 0x80000000 or above, negative in the signed
    // register type, from being sign-extended to 64 bits.
    instruction = quint32(context->uc_mcontext.gregs[REG_EIP]);
    frame = quint32(context->uc_mcontext.gregs[REG_EBP]);
#elif defined(__aarch64__)
    instruction = quint64(context->uc_mcontext.pc);
    // Register 29 is the frame pointer in the 64-bit ARM calling convention.
    frame = quint64(context->uc_mcontext.regs[29]);
#else
    Q_UNUSED(context);
#endif
    // Both addresses are printed in decimal; on other processors they stay 0.
    return QStringLiteral("程序崩溃，AddrPC_Offset=") + QString::number(instruction)
        + QStringLiteral("AddrFrame.Offset=") + QString::number(frame);
}

QList<qint64> processesHoldingFile(const QString &path)
{
    QList<qint64> holders;
    // Descriptor links show resolved paths, so symbolic links in the given path must be resolved
    // before comparing. The result is empty for a file that does not exist.
    const QString target = QFileInfo(path).canonicalFilePath();
    if (target.isEmpty())
        return holders;
    const qint64 self = currentProcessId();
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : processes) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        // Skips entries of /proc that are not processes, such as "self" or "sys".
        if (!numeric || pid == self)
            continue;
        const QString fdDir = QStringLiteral("/proc/") + entry + QStringLiteral("/fd");
        // QDir::System keeps links whose target is not a regular path, such as sockets. A folder
        // that cannot be read lists nothing, so that process is passed over silently.
        const QStringList descriptors = QDir(fdDir).entryList(QDir::AllEntries | QDir::System);
        for (const QString &fd : descriptors) {
            if (QFile::symLinkTarget(fdDir + QLatin1Char('/') + fd) == target) {
                holders.append(pid);
                // One match is enough, so a process with several descriptors on the file appears
                // once.
                break;
            }
        }
    }
    return holders;
}

namespace {

void pinLoadedGraphicsDrivers()
{
    // Listed first, pinned after: dlopen is not called under the loader's lock.
    QList<QByteArray> drivers;
    // The callback is a plain function pointer and cannot capture, so the list travels through the
    // void pointer. Returning 0 keeps the iteration going; another value would end it early.
    dl_iterate_phdr(
        [](dl_phdr_info *object, size_t, void *found) {
            const char *path = object->dlpi_name;
            if (path && std::strstr(path, "/dri/"))
                static_cast<QList<QByteArray> *>(found)->append(QByteArray(path));
            return 0;
        },
        &drivers);
    // RTLD_NOLOAD loads nothing new and only finds modules still present, while RTLD_NODELETE
    // marks them to stay mapped even after their last dlclose.
    for (const QByteArray &path : qAsConst(drivers))
        dlopen(path.constData(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

} // namespace

void keepGraphicsDriversLoaded()
{
    // Post routines run in the application object's destructor, before the
    // platform integration closes the display.
    qAddPostRoutine(pinLoadedGraphicsDrivers);
}

} // namespace Platform
