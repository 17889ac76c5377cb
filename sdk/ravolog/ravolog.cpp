#include "ravolog.h"

#include "logger.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A debugger shows up as a non-zero TracerPid in the process's status file.
bool debuggerAttached()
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
    char text[4096] = {};
    std::vsnprintf(text, sizeof(text) - 1, format, args);
    // Debugger output is standard error here; one call keeps the line whole.
    if (text[0] && debuggerAttached())
        std::fprintf(stderr, "%s\n", text);
    auto *target = static_cast<Logger *>(logger);
    if (level <= RAVO_INFO || target->debug())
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
