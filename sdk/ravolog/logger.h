#pragma once

#include <atomic>
#include <cstdio>
#include <mutex>

// The one process-wide log file. The lines of a message are written under the
// same lock that Config() takes, so concurrent callers never interleave, and the file is opened for
// appending, so two files started within the same second share one name
// without losing lines.
class Logger
{
public:
    static Logger &instance();

    Logger(const Logger &) = delete;
    Logger &operator=(const Logger &) = delete;

    // Keeps `dir` for the next open(); a directory of 256 bytes or more is
    // ignored. An empty directory names the current directory.
    void setDir(const char *dir);
    // Closes the current file and starts a dated one; false when none is open.
    bool open(bool debug);
    // Writes `text` line by line, each with the time of day as its prefix.
    // The text is split in place.
    void writeLines(char *text);

    bool debug() const { return m_debug.load(std::memory_order_relaxed); }

private:
    Logger() = default;
    ~Logger();

    std::mutex m_mutex;
    std::FILE *m_file = nullptr;
    char m_dir[256] = {};
    bool m_defaultDir = true;
    std::atomic<bool> m_debug { false };
};
