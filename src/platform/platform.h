#pragma once

#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <qwindowdefs.h>

// Operations the program needs from the operating system, with one
// implementation per platform; callers never see a platform test.
namespace Platform {

// The horizontal logical DPI of the screen, the same from static
// initialisation to the end: the environment variable TOVANE_DPI when it holds
// a number; else the "Xft.dpi" resource of the X display (what Qt reports as
// the logical DPI later) unless another Qt platform than xcb is chosen; else
// 96.
int screenDpi();
// The "Xft.dpi" resource of the X display DISPLAY names, rounded; 0 when there
// is no display or no such resource.
int xftDpi();

// Fonts.

// The folder of this program's executable (from /proc/self/exe).
QString programDirectory();
// Points fontconfig at "BaseConfig/fonts.conf" of `resourcesDirectory` (the
// system configuration plus the program's aliases and font folder) unless
// FONTCONFIG_FILE is set already or the file is missing. Must run before the
// first font is looked up. True when the variable now names that file.
bool useProgramFontConfig(const QString &resourcesDirectory);

// Disks.

// All free bytes of the volume that holds the existing file or folder `path`
// (not only the caller's quota); 0, and `ok` false, when it cannot be queried.
quint64 diskFreeBytes(const QString &path, bool *ok = nullptr);

// The desktop's icon for a file's type, 48 or 16 pixels square; an empty
// pixmap when the icon theme has none or no GUI application exists.
QPixmap systemFileIcon(const QString &filePath, bool large);

// Processor and memory.

// Processors the system reports (at least 1).
int processorCount();
// A monotonic clock in nanoseconds, for the intervals between CPU samples.
quint64 monotonicNanoseconds();
// CPU time (kernel and user) that process `processId` has used, in
// nanoseconds; false when the process does not exist or cannot be read.
bool processCpuNanoseconds(qint64 processId, quint64 *cpuNanoseconds);
// Id of this process.
qint64 currentProcessId();
// Resident set of this process in KiB; 0 when unknown.
qint64 processResidentKB();
// Threads of this process whose system name is `name` (the system keeps the
// first 15 bytes of a thread's name; a QThread takes its object's name). A
// thread that has just finished may linger a moment in the system's list:
// with `settleMs`, waits up to that long for the count to reach 0.
int runningThreadsNamed(const QByteArray &name, int settleMs = 0);
// The same for the threads of Qt's network managers, each of which runs its
// manager's HTTP and TLS work.
int runningNetworkThreads(int settleMs = 0);
// Installed physical memory in KiB; 0 when unknown.
qint64 totalPhysicalMemoryKB();

// Processes of the same user (those whose descriptors can be read) other
// than this one that hold `path` open; empty when none does or the file does
// not exist.
QList<qint64> processesHoldingFile(const QString &path);

// The system.

// True when the processor runs a 64-bit kernel, whatever this program's own
// word size.
bool isNative64Bit();
// "程序崩溃，AddrPC_Offset=<ip>AddrFrame.Offset=<fp>" from the `ucontext_t`
// a POSIX signal handler receives; an empty text for a null context.
QString crashAddressText(const void *signalContext);

// Graphics.

// Keeps the OpenGL drivers this process loads (Mesa's modules under a "dri"
// folder) mapped until it ends, instead of unloaded when the display closes,
// so a leak check at exit still sees what a driver keeps in its globals. Call
// once the application object exists: the drivers loaded by then or later
// are pinned as the application object goes, before the display closes.
void keepGraphicsDriversLoaded();

// Top-level windows. They work on the X display of a QGuiApplication that
// runs on X11; without one (offscreen, no application) every operation
// answers not found, false or 0.

// True when top-level windows can be found and moved.
bool hasWindowSystem();
// False only on an X display without a compositing manager, where a
// translucent window's see-through parts show black; true elsewhere.
bool hasCompositor();
// A top-level window whose title is exactly `title`, or 0.
WId findWindowByTitle(const QString &title);
// The first visible top-level window of `processId` that has no owner, or 0.
WId findProcessMainWindow(qint64 processId);
// The per-window test of findProcessMainWindow: the window belongs to the
// process, has no owner and is visible.
bool isMainWindowOf(WId window, qint64 processId);
// True for a visible window without an owner (transient-for) window.
bool isOwnerlessVisibleWindow(WId window);
// Size of a top-level window including its frame; invalid when unknown.
QSize windowFrameSize(WId window);
// Moves a top-level window so that its frame's top left is at `topLeft`
// (native pixels of the virtual desktop).
bool moveWindowFrame(WId window, const QPoint &topLeft);
// True when the active window is not a desktop or dock window and covers the
// primary screen or is in the full-screen state.
bool isFullScreenWindowActive();
// Whole seconds since the last keyboard or pointer input; 0 when unknown.
int idleSeconds();

// The desktop shell.

// Opens a file (local path) or a URL with the user's default program.
bool openWithDefaultProgram(const QString &pathOrUrl);
// Shows the file selected in the file manager; when that cannot be done,
// opens the folder that holds it. False when neither could be started.
bool showInFileManager(const QString &filePath);
// Starts a helper program by its absolute path with an argument list (never
// through a shell). False when the path is not absolute or the program did
// not start.
bool startProgram(const QString &absolutePath, const QStringList &arguments,
                  const QString &workingDirectory = QString(), qint64 *processId = nullptr);

} // namespace Platform
