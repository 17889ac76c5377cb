// Top-level windows, the full-screen test and the idle time on X11. The
// windows are found by walking the root window's children and reading their
// ICCCM and EWMH properties, so this works with or without a window manager.
#include "platform.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QRect>
#include <QScreen>
#include <QVector>

// Xlib's macros (None, Bool, Status, ...) clash with Qt names, so it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/scrnsaver.h>

namespace Platform {

namespace {

// Our own connection to the display the GUI runs on, opened on first use and
// kept for the process. Every use holds the mutex.
QMutex g_displayMutex;
Display *g_display = nullptr;
bool g_displayTried = false;

int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

// Windows may vanish between two requests; such errors are expected and must
// not reach Xlib's default handler, which ends the process. The trap
// collects them for the duration of one operation.
class ErrorTrap
{
public:
    explicit ErrorTrap(Display *display)
        : m_display(display)
        , m_previous(XSetErrorHandler(ignoreXError))
    { }
    ~ErrorTrap()
    {
        XSync(m_display, False);
        XSetErrorHandler(m_previous);
    }
    ErrorTrap(const ErrorTrap &) = delete;
    ErrorTrap &operator=(const ErrorTrap &) = delete;

private:
    Display *m_display;
    XErrorHandler m_previous;
};

// Holds the display for one operation; converts to false without a display.
class DisplayLock
{
public:
    DisplayLock()
        : m_locker(&g_displayMutex)
    {
        if (!hasWindowSystem())
            return;
        if (!g_displayTried) {
            g_displayTried = true;
            g_display = XOpenDisplay(nullptr);
        }
        m_display = g_display;
        if (m_display)
            m_trap = new ErrorTrap(m_display);
    }
    ~DisplayLock() { delete m_trap; }
    DisplayLock(const DisplayLock &) = delete;
    DisplayLock &operator=(const DisplayLock &) = delete;

    explicit operator bool() const { return m_display != nullptr; }
    Display *display() const { return m_display; }
    Window root() const { return DefaultRootWindow(m_display); }
    Atom atom(const char *name) const { return XInternAtom(m_display, name, False); }

private:
    QMutexLocker m_locker;
    Display *m_display = nullptr;
    ErrorTrap *m_trap = nullptr;
};

struct Property
{
    Atom type = 0;
    int format = 0;
    QByteArray data; // items of `format` bits, stored as long for format 32
    unsigned long count = 0;
};

bool readProperty(const DisplayLock &x, Window window, Atom name, Property *out)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    // 64 K longs is far beyond any name, list of atoms or pid we read.
    if (XGetWindowProperty(x.display(), window, name, 0, 65536, False, AnyPropertyType, &type,
                           &format, &count, &after, &data)
            != Success
        || type == 0) {
        if (data)
            XFree(data);
        return false;
    }
    const int itemBytes = format == 32 ? int(sizeof(long)) : format / 8;
    out->type = type;
    out->format = format;
    out->count = count;
    out->data = QByteArray(reinterpret_cast<const char *>(data), int(count) * itemBytes);
    XFree(data);
    return true;
}

QVector<unsigned long> longItems(const Property &property)
{
    QVector<unsigned long> items;
    if (property.format != 32)
        return items;
    const auto *values = reinterpret_cast<const long *>(property.data.constData());
    for (unsigned long i = 0; i < property.count; ++i)
        items.append(static_cast<unsigned long>(values[i]));
    return items;
}

bool hasProperty(const DisplayLock &x, Window window, Atom name)
{
    Property property;
    return readProperty(x, window, name, &property);
}

QString windowTitle(const DisplayLock &x, Window window)
{
    Property property;
    if (readProperty(x, window, x.atom("_NET_WM_NAME"), &property) && property.format == 8)
        return QString::fromUtf8(property.data);
    if (!readProperty(x, window, XA_WM_NAME, &property) || property.format != 8)
        return QString();
    if (property.type == XA_STRING)
        return QString::fromLatin1(property.data);
    if (property.type == x.atom("UTF8_STRING"))
        return QString::fromUtf8(property.data);
    // Compound text and other encodings through Xlib's conversion.
    XTextProperty text {};
    text.value = reinterpret_cast<unsigned char *>(property.data.data());
    text.encoding = property.type;
    text.format = property.format;
    text.nitems = property.count;
    char **list = nullptr;
    int listCount = 0;
    QString title;
    if (Xutf8TextPropertyToTextList(x.display(), &text, &list, &listCount) >= Success && list) {
        if (listCount > 0)
            title = QString::fromUtf8(list[0]);
        XFreeStringList(list);
    }
    return title;
}

QVector<Window> childrenOf(const DisplayLock &x, Window window, Window *parent = nullptr)
{
    Window root = 0;
    Window parentWindow = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    QVector<Window> result;
    if (!XQueryTree(x.display(), window, &root, &parentWindow, &children, &count))
        return result;
    for (unsigned int i = 0; i < count; ++i)
        result.append(children[i]);
    if (children)
        XFree(children);
    if (parent)
        *parent = parentWindow;
    return result;
}

// The application window inside a top-level window: the window itself
// without a window manager, the child that carries WM_STATE under a
// reparenting one.
Window clientWindowOf(const DisplayLock &x, Window window, int depth = 0)
{
    const Atom wmState = x.atom("WM_STATE");
    if (hasProperty(x, window, wmState))
        return window;
    if (depth < 2) {
        for (Window child : childrenOf(x, window)) {
            const Window client = clientWindowOf(x, child, depth + 1);
            if (client && hasProperty(x, client, wmState))
                return client;
        }
    }
    return depth == 0 ? window : 0;
}

// Application windows of the top level, topmost first.
QVector<Window> topLevelClients(const DisplayLock &x)
{
    const QVector<Window> children = childrenOf(x, x.root());
    QVector<Window> clients;
    for (int i = children.size() - 1; i >= 0; --i)
        clients.append(clientWindowOf(x, children.at(i)));
    return clients;
}

// The child of the root window that holds `window`.
Window topLevelAncestor(const DisplayLock &x, Window window)
{
    Window current = window;
    // Bounded: a window tree is never that deep.
    for (int step = 0; step < 64 && current; ++step) {
        Window parent = 0;
        childrenOf(x, current, &parent);
        if (!parent || parent == x.root())
            return current;
        current = parent;
    }
    return 0;
}

bool isViewable(const DisplayLock &x, Window window)
{
    XWindowAttributes attributes {};
    return XGetWindowAttributes(x.display(), window, &attributes)
        && attributes.map_state == IsViewable;
}

bool hasOwner(const DisplayLock &x, Window window)
{
    Window owner = 0;
    return XGetTransientForHint(x.display(), window, &owner) && owner != 0;
}

bool belongsTo(const DisplayLock &x, Window window, qint64 processId)
{
    Property property;
    if (!readProperty(x, window, x.atom("_NET_WM_PID"), &property))
        return false;
    const QVector<unsigned long> items = longItems(property);
    return !items.isEmpty() && qint64(items.first()) == processId;
}

bool isMainWindowLocked(const DisplayLock &x, Window window, qint64 processId)
{
    return belongsTo(x, window, processId) && !hasOwner(x, window) && isViewable(x, window);
}

bool listHasAtom(const DisplayLock &x, Window window, const char *property, const char *value)
{
    Property list;
    if (!readProperty(x, window, x.atom(property), &list))
        return false;
    return longItems(list).contains(x.atom(value));
}

QRect geometryOnRoot(const DisplayLock &x, Window window)
{
    XWindowAttributes attributes {};
    if (!XGetWindowAttributes(x.display(), window, &attributes))
        return QRect();
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(x.display(), window, x.root(), 0, 0, &rootX, &rootY, &child);
    return QRect(rootX - attributes.border_width, rootY - attributes.border_width,
                 attributes.width + 2 * attributes.border_width,
                 attributes.height + 2 * attributes.border_width);
}

Window activeWindow(const DisplayLock &x)
{
    Property property;
    if (readProperty(x, x.root(), x.atom("_NET_ACTIVE_WINDOW"), &property)) {
        const QVector<unsigned long> items = longItems(property);
        if (!items.isEmpty() && items.first() != 0)
            return Window(items.first());
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x.display(), &focus, &revert);
    if (focus == None || focus == PointerRoot || focus == x.root())
        return 0;
    const Window top = topLevelAncestor(x, focus);
    return top ? clientWindowOf(x, top) : 0;
}

} // namespace

bool hasWindowSystem()
{
    const auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    return app && QGuiApplication::platformName() == QLatin1String("xcb");
}

bool hasCompositor()
{
    DisplayLock x;
    if (!x)
        return true;
    const QByteArray selection
        = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(x.display()));
    return XGetSelectionOwner(x.display(), x.atom(selection.constData())) != None;
}

WId findWindowByTitle(const QString &title)
{
    DisplayLock x;
    if (!x)
        return 0;
    for (Window window : topLevelClients(x)) {
        if (windowTitle(x, window) == title)
            return WId(window);
    }
    return 0;
}

WId findProcessMainWindow(qint64 processId)
{
    DisplayLock x;
    if (!x)
        return 0;
    for (Window window : topLevelClients(x)) {
        if (isMainWindowLocked(x, window, processId))
            return WId(window);
    }
    return 0;
}

bool isMainWindowOf(WId window, qint64 processId)
{
    DisplayLock x;
    return x && window && isMainWindowLocked(x, Window(window), processId);
}

bool isOwnerlessVisibleWindow(WId window)
{
    DisplayLock x;
    return x && window && !hasOwner(x, Window(window)) && isViewable(x, Window(window));
}

QSize windowFrameSize(WId window)
{
    DisplayLock x;
    if (!x || !window)
        return QSize();
    const Window top = topLevelAncestor(x, Window(window));
    return top ? geometryOnRoot(x, top).size() : QSize();
}

bool moveWindowFrame(WId window, const QPoint &topLeft)
{
    DisplayLock x;
    if (!x || !window)
        return false;
    // Under a window manager the request goes to the client window and the
    // manager places its frame there (north-west gravity); without one the
    // window is its own frame.
    XMoveWindow(x.display(), Window(window), topLeft.x(), topLeft.y());
    XFlush(x.display());
    return true;
}

bool isFullScreenWindowActive()
{
    const QScreen *primary = hasWindowSystem() ? QGuiApplication::primaryScreen() : nullptr;
    if (!primary)
        return false;
    const qreal ratio = primary->devicePixelRatio();
    const QRect logical = primary->geometry();
    const QRect screen(qRound(logical.x() * ratio), qRound(logical.y() * ratio),
                       qRound(logical.width() * ratio), qRound(logical.height() * ratio));

    DisplayLock x;
    if (!x)
        return false;
    const Window window = activeWindow(x);
    if (!window)
        return false;
    if (listHasAtom(x, window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP")
        || listHasAtom(x, window, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK"))
        return false;
    if (listHasAtom(x, window, "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN"))
        return true;
    const Window top = topLevelAncestor(x, window);
    return top && geometryOnRoot(x, top).contains(screen);
}

int idleSeconds()
{
    DisplayLock x;
    if (!x)
        return 0;
    int eventBase = 0;
    int errorBase = 0;
    if (!XScreenSaverQueryExtension(x.display(), &eventBase, &errorBase))
        return 0;
    XScreenSaverInfo *info = XScreenSaverAllocInfo();
    if (!info)
        return 0;
    int seconds = 0;
    if (XScreenSaverQueryInfo(x.display(), x.root(), info))
        seconds = int(info->idle / 1000);
    XFree(info);
    return seconds;
}

int xftDpi()
{
    // A connection of its own: this runs during static initialisation, long
    // before the GUI opens the display, and must not keep it open.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return 0;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 0;
    QByteArray resources;
    if (const char *text = XResourceManagerString(display))
        resources = QByteArray(text);
    XCloseDisplay(display);

    // Lines of "name:\tvalue"; the last "Xft.dpi" counts, as in Xrm.
    double dpi = 0;
    for (const QByteArray &line : resources.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed() != "Xft.dpi")
            continue;
        bool ok = false;
        const double value = line.mid(colon + 1).trimmed().toDouble(&ok);
        if (ok && value > 0 && value < 10000)
            dpi = value;
    }
    return qRound(dpi);
}

} // namespace Platform
