/*
 * Writes timestamped lines to one log file shared by the whole process. setDir stores a folder,
 * open turns it and the local time into a file path, and writeLines splits a message and flushes
 * each piece. One mutex guards the folder and the file, while the debug flag is atomic and can be
 * read without it. Until open succeeds, messages are dropped.
 */
#include "logger.h"

#include "configpath.h"

#include <util/platform.h>

#include <cstring>
#include <ctime>

namespace {

// "HH:MM:SS.mmm: " in the local time zone. The format is fixed rather than the
// locale's time format, so a host that sets a locale cannot change the lines.
void timePrefix(char *buffer, std::size_t size)
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local {};
    localtime_r(&now.tv_sec, &local);
    std::size_t length = std::strftime(buffer, size, "%H:%M:%S", &local);
    // The fraction needs five bytes, ".mmm" and the terminator. 7000000 ns is divided down to 7
    // and padded to ".007".
    if (length > 0 && size - length > 5)
        length += std::snprintf(buffer + length, size - length, ".%03u",
                                static_cast<unsigned>(now.tv_nsec / 1000000));
    std::snprintf(buffer + length, size - length, ": ");
}

} // namespace

Logger &Logger::instance()
{
    static Logger logger;
    return logger;
}

Logger::~Logger()
{
    if (m_file)
        std::fclose(m_file);
}

void Logger::setDir(const char *dir)
{
    if (!dir || std::strlen(dir) >= sizeof(m_dir))
        return;
    std::lock_guard<std::mutex> guard(m_mutex);
    std::memset(m_dir, 0, sizeof(m_dir));
    std::strcpy(m_dir, dir);
    m_defaultDir = false;
}

bool Logger::open(bool debug)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // Closed before anything can fail, so after a failed open no file is left and writeLines drops
    // its text.
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_debug.store(debug, std::memory_order_relaxed);

    const std::time_t now = std::time(nullptr);
    tm local {};
    localtime_r(&now, &local);
    char name[256];
    // tm_year counts from 1900 and tm_mon from 0, hence the additions.
    std::snprintf(name, sizeof(name), "%d-%02d-%02d%c%02d-%02d-%02d.%s", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, '_', local.tm_hour, local.tm_min, local.tm_sec,
                  "txt");

    char defaultDir[512];
    const char *dir = m_dir;
    // The flag tells a folder that was never set from one set to "", which means the current
    // directory.
    if (m_defaultDir) {
        if (sdkConfigPath(defaultDir, sizeof(defaultDir), "mixtro/logs") < 0)
            return false;
        dir = defaultDir;
    }
    if (*dir && !os_file_exists(dir))
        os_mkdirs(dir);

    char path[1024];
    const std::size_t dirLength = std::strlen(dir);
    int length;
    if (dirLength == 0)
        length = std::snprintf(path, sizeof(path), "%s", name);
    else if (dir[dirLength - 1] == '/' || dir[dirLength - 1] == '\\')
        length = std::snprintf(path, sizeof(path), "%s%s", dir, name);
    else
        length = std::snprintf(path, sizeof(path), "%s/%s", dir, name);
    // snprintf returns the length it wanted, so a value of the buffer size or more means that the
    // path was cut.
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof(path))
        return false;

    // "a" appends, and "e" keeps child processes from inheriting the file across exec.
    m_file = std::fopen(path, "ae");
    return m_file != nullptr;
}

void Logger::writeLines(char *text)
{
    char prefix[80];
    // Taken once and before the lock, so all lines of a message share one time and waiting does
    // not shift it.
    timePrefix(prefix, sizeof(prefix));

    std::lock_guard<std::mutex> guard(m_mutex);
    if (!m_file)
        return;
    auto writeLine = [this, &prefix](const char *piece) {
        std::fputs(prefix, m_file);
        std::fputs(piece, m_file);
        std::fputc('\n', m_file);
        // Flushed per line, so the lines already written survive if the process crashes.
        std::fflush(m_file);
    };
    char *start = text;
    // "a\r\nb" is written as "a" and "b". The text after the last line feed is written below, even
    // when it is empty.
    while (char *lineFeed = std::strchr(start, '\n')) {
        *lineFeed = '\0';
        if (lineFeed > start && lineFeed[-1] == '\r')
            lineFeed[-1] = '\0';
        writeLine(start);
        start = lineFeed + 1;
    }
    writeLine(start);
}
