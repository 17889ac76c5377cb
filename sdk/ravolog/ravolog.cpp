#include "ravolog.h"

#include "logger.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A debugger shows up as a non-zero TracerPid in the process's status file.
bool readDebuggerAttached()
{
    std::FILE *status = std::fopen("/proc/self/status", "re");
    if (!status)
        return false;
    char line[256];
    long tracer = 0;
    while (std::fgets(line, sizeof(line), status)) {
        if (std::strncmp(line, "TracerPid:", 10) == 0) {
            tracer = std::strtol(line + 10, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return tracer != 0;
}

// readDebuggerAttached at most twice a second: messages come many times per
// frame, and reading the status file costs more than writing one.
bool debuggerAttached()
{
    static std::atomic<int64_t> checkedAt { 0 };
    static std::atomic<bool> attached { false };
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    const int64_t last = checkedAt.load(std::memory_order_relaxed);
    if (last == 0 || now - last >= 500) {
        checkedAt.store(now, std::memory_order_relaxed);
        attached.store(readDebuggerAttached(), std::memory_order_relaxed);
    }
    return attached.load(std::memory_order_relaxed);
}

void consoleHandler(int32_t level, const char *format, va_list args, void *)
{
    char text[4096] = {};
    std::vsnprintf(text, sizeof(text), format, args);
    switch (level) {
    case RAVO_ERROR:
        std::fprintf(stderr, "ERROR: %s\n", text);
        std::fflush(stderr);
        break;
    case RAVO_WARN:
    case RAVO_INFO:
    case RAVO_DEBUG: {
        static const char *const names[] = { "", "WARN", "INFO", "DEBUG" };
        std::fprintf(stdout, "%s: %s\n", names[level], text);
        std::fflush(stdout);
        break;
    }
    default:
        break;
    }
}

void fileHandler(int32_t level, const char *format, va_list args, void *logger)
{
    auto *target = static_cast<Logger *>(logger);
    const bool toFile = level <= RAVO_INFO || target->debug();
    const bool toDebugger = debuggerAttached();
    if (!toFile && !toDebugger)
        return; // a message that goes nowhere is not formatted
    char text[4096] = {};
    std::vsnprintf(text, sizeof(text) - 1, format, args);
    // Debugger output is standard error here; one call keeps the line whole.
    if (text[0] && toDebugger)
        std::fprintf(stderr, "%s\n", text);
    if (toFile)
        target->writeLines(text);
}

// Read by every Log() call on any thread while Config() may replace it.
std::atomic<LogHandler> currentHandler { consoleHandler };

} // namespace

extern "C" RAVOLOG_API void Log(int32_t level, const char *format, ...)
{
    if (!format)
        return;
    va_list args;
    va_start(args, format);
    currentHandler.load()(level, format, args, &Logger::instance());
    va_end(args);
}

extern "C" RAVOLOG_API void Config(const LogConfig *config)
{
    if (!config)
        return;
    Logger &logger = Logger::instance();
    if (config->dir)
        logger.setDir(config->dir);
    currentHandler.store(config->handler ? config->handler : fileHandler);
    logger.open(config->debug != 0);
}
