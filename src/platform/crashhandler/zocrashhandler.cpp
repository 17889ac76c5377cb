/*
 * Installs handlers for a fixed set of fatal signals, and on the first one writes a small text
 * marker before passing the signal to whoever handled it earlier. Creation does the work that
 * needs memory: it formats the path and header into global buffers, saves the previous handlers
 * and sets the installed flag last. The signal path then uses only those globals and its own
 * stack. Destruction puts the saved handlers back. Each exported call also appends a JSON record,
 * and the session parameters sit in a map behind a mutex that the signal path does not touch.
 */
#include "zocrashhandler.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QMutex>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace {

struct CaughtSignal
{
    int number;
    const char *name;
};

// The position in this table is also the index into g_previous, so the saved handler of kCaught[i]
// is g_previous[i].
constexpr CaughtSignal kCaught[] = {
    { SIGSEGV, "SIGSEGV" }, { SIGBUS, "SIGBUS" },   { SIGFPE, "SIGFPE" },
    { SIGILL, "SIGILL" },   { SIGABRT, "SIGABRT" },
};
constexpr int kCaughtCount = int(sizeof(kCaught) / sizeof(kCaught[0]));

// Everything the signal handler reads is prepared at creation: it may not
// allocate, lock or call anything that is not async-signal-safe.
char g_markerPath[4096];
char g_header[1024];
struct sigaction g_previous[kCaughtCount];
volatile sig_atomic_t g_installed = 0;
volatile sig_atomic_t g_markerWritten = 0;
// True only while g_altStack is registered by this code; it decides whether g_previousAltStack has
// to be put back.
bool g_ownAltStack = false;
stack_t g_previousAltStack;
alignas(16) char g_altStack[64 * 1024];

QMutex g_paramsMutex;
// Built on first use. Callers hold g_paramsMutex while they use the returned reference.
QMap<QByteArray, QByteArray> &params()
{
    static QMap<QByteArray, QByteArray> map;
    return map;
}

// Every call is recorded like the stand-in plug-ins record their events: one
// JSON line per call in ZoCrashHandler.jsonl under TOVANE_STANDIN_RECORD.
void recordCall(const QJsonObject &call)
{
    const QString directory = qEnvironmentVariable("TOVANE_STANDIN_RECORD");
    if (directory.isEmpty())
        return;
    QFile file(QDir(directory).filePath(QStringLiteral("ZoCrashHandler.jsonl")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(QJsonDocument(call).toJson(QJsonDocument::Compact) + '\n');
}

// A null text becomes a null QString, so creation can record absent fields without testing each
// one.
QString textOf(const char *text)
{
    return text ? QString::fromLocal8Bit(text) : QString();
}

// Signal-safe text helpers.
size_t appendText(char *buffer, size_t used, size_t size, const char *text)
{
    // One byte stays reserved for the terminator, so text that does not fit is cut short and the
    // buffer remains a valid string.
    while (*text && used + 1 < size)
        buffer[used++] = *text++;
    buffer[used] = '\0';
    return used;
}

// Collects the digits last to first, pads with zeros up to width, then copies them out reversed: 7
// with width 2 gathers '7', '0' and appends "07". The sign is not counted in width.
size_t appendNumber(char *buffer, size_t used, size_t size, long long value, int width = 0)
{
    char digits[24];
    int count = 0;
    const bool negative = value < 0;
    // Negating as unsigned keeps the smallest long long defined, whose positive counterpart does
    // not fit the signed type.
    unsigned long long rest = negative ? 0ULL - static_cast<unsigned long long>(value)
                                       : static_cast<unsigned long long>(value);
    do {
        digits[count++] = char('0' + rest % 10);
        rest /= 10;
    } while (rest && count < 23);
    while (count < width && count < 23)
        digits[count++] = '0';
    if (negative && used + 1 < size)
        buffer[used++] = '-';
    while (count > 0 && used + 1 < size)
        buffer[used++] = digits[--count];
    buffer[used] = '\0';
    return used;
}

// UTC civil date of a day count since 1970-01-01 (proleptic Gregorian).
void civilFromDays(long long days, long long *year, int *month, int *day)
{
    // Shifts the count to start at 0000-03-01. With years running from March, the leap day comes
    // last and month lengths follow one formula. Day 0 becomes 719468, giving era 4, doe 135080,
    // yoe 369, doy 306 and mp 10, which is 1 January 1970.
    days += 719468;
    // An era is 400 years, or 146097 days; the adjustment makes the division round down for
    // negative counts too.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    *day = int(doy - (153 * mp + 2) / 5 + 1);
    *month = int(mp < 10 ? mp + 3 : mp - 9);
    *year = yoe + era * 400 + (*month <= 2 ? 1 : 0);
}

// Continues after a short write and gives up on an error, leaving whatever part was written.
void writeAll(int fd, const char *text, size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(fd, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= size_t(written);
    }
}

void writeMarker(int signalNumber)
{
    // The file is opened with O_TRUNC, so a second signal, such as an abort raised by the previous
    // handler, would otherwise replace the report of the first.
    if (g_markerWritten)
        return;
    // Set before any file work, so a fault during the writing does not start it again.
    g_markerWritten = 1;
    const int fd = ::open(g_markerPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    char line[256];
    size_t used = 0;
    line[0] = '\0';
    used = appendText(line, used, sizeof line, "signal: ");
    used = appendNumber(line, used, sizeof line, signalNumber);
    // A number outside the table is written without a name.
    for (const CaughtSignal &caught : kCaught) {
        if (caught.number == signalNumber) {
            used = appendText(line, used, sizeof line, " ");
            used = appendText(line, used, sizeof line, caught.name);
        }
    }
    used = appendText(line, used, sizeof line, "\npid: ");
    used = appendNumber(line, used, sizeof line, ::getpid());
    used = appendText(line, used, sizeof line, "\ntime: ");
    struct timespec now;
    if (::clock_gettime(CLOCK_REALTIME, &now) == 0) {
        const long long seconds = now.tv_sec;
        long long days = seconds / 86400;
        long long inDay = seconds % 86400;
        // Division rounds towards zero, so times before 1970 need a borrow: -1 second gives day 0
        // and -1, which becomes day -1 and 86399, or 1969-12-31T23:59:59Z.
        if (inDay < 0) {
            inDay += 86400;
            --days;
        }
        long long year = 0;
        int month = 0, day = 0;
        civilFromDays(days, &year, &month, &day);
        used = appendNumber(line, used, sizeof line, year, 4);
        used = appendText(line, used, sizeof line, "-");
        used = appendNumber(line, used, sizeof line, month, 2);
        used = appendText(line, used, sizeof line, "-");
        used = appendNumber(line, used, sizeof line, day, 2);
        used = appendText(line, used, sizeof line, "T");
        used = appendNumber(line, used, sizeof line, inDay / 3600, 2);
        used = appendText(line, used, sizeof line, ":");
        used = appendNumber(line, used, sizeof line, inDay / 60 % 60, 2);
        used = appendText(line, used, sizeof line, ":");
        used = appendNumber(line, used, sizeof line, inDay % 60, 2);
        used = appendText(line, used, sizeof line, "Z");
    }
    used = appendText(line, used, sizeof line, "\n");
    writeAll(fd, g_header, std::strlen(g_header));
    writeAll(fd, line, used);
    ::close(fd);
}

void onFatalSignal(int signalNumber, siginfo_t *info, void *context)
{
    writeMarker(signalNumber);
    int index = 0;
    // Finds the slot holding the handler saved for this signal; index ends at kCaughtCount when
    // there is none.
    while (index < kCaughtCount && kCaught[index].number != signalNumber)
        ++index;
    if (index < kCaughtCount) {
        // The handler found at creation takes over (a sanitizer's report, a
        // test framework's message), as if this one had never been there.
        const struct sigaction previous = g_previous[index];
        ::sigaction(signalNumber, &previous, nullptr);
        // The flag tells which handler form was stored, and so whether to call it with three
        // arguments or one.
        if (previous.sa_flags & SA_SIGINFO) {
            if (previous.sa_sigaction)
                previous.sa_sigaction(signalNumber, info, context);
        } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
            previous.sa_handler(signalNumber);
        }
    }
    // Whatever the previous handler did, the process ends by the signal: it is
    // blocked while this handler runs and delivered with the default action
    // once it returns (a fault also recurs on the same instruction).
    struct sigaction fallback;
    std::memset(&fallback, 0, sizeof fallback);
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signalNumber, &fallback, nullptr);
    ::raise(signalNumber);
}

// Undoes creation. The saved alternate stack was a disabled one, so putting it back turns the
// alternate stack off again.
void restoreHandlers()
{
    for (int i = 0; i < kCaughtCount; ++i)
        ::sigaction(kCaught[i].number, &g_previous[i], nullptr);
    if (g_ownAltStack) {
        ::sigaltstack(&g_previousAltStack, nullptr);
        g_ownAltStack = false;
    }
}

} // namespace

// Checks come first, then the global buffers are filled, and the handlers are installed last,
// because a signal may arrive as soon as the first sigaction succeeds.
extern "C" bool CrashHandler_CreateProcessCrashHandler(const ZoCrInitInputData *data)
{
    QJsonObject call { { QStringLiteral("call"), QStringLiteral("create") } };
    if (data) {
        call.insert(QStringLiteral("fields"),
                    QJsonArray { textOf(data->appName), textOf(data->clientVersion),
                                 textOf(data->productName), textOf(data->logUploader),
                                 textOf(data->logDirectory), textOf(data->waitEventName),
                                 textOf(data->productName2) });
    }
    // Each return goes through here, so refused and failed creations are recorded with their
    // result too.
    const auto finish = [&](bool result) {
        call.insert(QStringLiteral("result"), result);
        recordCall(call);
        return result;
    };

    if (qEnvironmentVariable("TOVANE_CRASHHANDLER_FAIL") == QLatin1String("1"))
        return finish(false);
    // A repeated creation succeeds without using the new data: the marker path and header of the
    // first one stay in force.
    if (g_installed)
        return finish(true);
    if (!data || !data->logDirectory || !*data->logDirectory)
        return finish(false);

    const QByteArray path = QByteArray(data->logDirectory) + "/" ZOCR_MARKER_FILE_NAME;
    const QByteArray header = QByteArray("crash of ") + (data->appName ? data->appName : "")
        + "\nclient version: " + (data->clientVersion ? data->clientVersion : "") + "\n";
    // Sizes exclude the terminator, hence >=: a path of 4095 bytes fits and one of 4096 is
    // refused, not cut. The copies below take size + 1 bytes to include the terminator.
    if (size_t(path.size()) >= sizeof g_markerPath || size_t(header.size()) >= sizeof g_header)
        return finish(false);
    QDir().mkpath(QString::fromLocal8Bit(data->logDirectory));
    std::memcpy(g_markerPath, path.constData(), size_t(path.size()) + 1);
    std::memcpy(g_header, header.constData(), size_t(header.size()) + 1);
    // Lets a creation that follows a destroy write a marker again.
    g_markerWritten = 0;

    // A stack overflow leaves no room on the thread's own stack.
    stack_t current;
    // Only a disabled alternate stack is replaced; one already set up by other code is left in
    // use.
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t own;
        own.ss_sp = g_altStack;
        own.ss_size = sizeof g_altStack;
        own.ss_flags = 0;
        g_previousAltStack = current;
        g_ownAltStack = ::sigaltstack(&own, nullptr) == 0;
    }

    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = onFatalSignal;
    // SA_ONSTACK makes the handler run on the alternate stack; without it the stack registered
    // above would go unused.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kCaughtCount; ++i) {
        // All or nothing: if one signal cannot be taken, those already taken get their old
        // handlers back, and so does the alternate stack.
        if (::sigaction(kCaught[i].number, &action, &g_previous[i]) != 0) {
            for (int j = 0; j < i; ++j)
                ::sigaction(kCaught[j].number, &g_previous[j], nullptr);
            if (g_ownAltStack) {
                ::sigaltstack(&g_previousAltStack, nullptr);
                g_ownAltStack = false;
            }
            return finish(false);
        }
    }
    g_installed = 1;
    return finish(true);
}

extern "C" void CrashHandler_DestroyProcessCrashHandler(void)
{
    // Copied before the flag is cleared, so the record tells a real removal from a call with
    // nothing installed.
    const bool wasInstalled = g_installed;
    if (wasInstalled) {
        restoreHandlers();
        g_installed = 0;
    }
    recordCall({ { QStringLiteral("call"), QStringLiteral("destroy") },
                 { QStringLiteral("wasInstalled"), wasInstalled } });
}

extern "C" void CrashHandler_SetCrashParams(const char *key, const char *value)
{
    // A null key or value is stored as empty text. Setting a key again replaces its earlier value.
    const QByteArray keyText = key ? QByteArray(key) : QByteArray();
    const QByteArray valueText = value ? QByteArray(value) : QByteArray();
    {
        // The inner scope releases the lock before the record is hashed and written to disk.
        QMutexLocker locker(&g_paramsMutex);
        params().insert(keyText, valueText);
    }
    // The values carry session cookies: the record holds a digest only.
    recordCall(
        { { QStringLiteral("call"), QStringLiteral("setCrashParams") },
          { QStringLiteral("key"), QString::fromLocal8Bit(keyText) },
          { QStringLiteral("valueSha256"),
            QString::fromLatin1(
                QCryptographicHash::hash(valueText, QCryptographicHash::Sha256).toHex()) } });
}
