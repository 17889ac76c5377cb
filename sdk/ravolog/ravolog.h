#pragma once

// ravolog: the streaming SDK's log module. Until Config() is called, Log()
// prints to the console; afterwards it writes dated files or hands every
// message to the caller's handler.

#include <stdarg.h>
#include <stdint.h>

#if defined(RAVOLOG_BUILDING)
#define RAVOLOG_API __attribute__((visibility("default")))
#else
#define RAVOLOG_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Levels are plain integers; larger values are more verbose.
enum RavoLogLevel { RAVO_ERROR = 0, RAVO_WARN = 1, RAVO_INFO = 2, RAVO_DEBUG = 3 };

// A handler receives the arguments of one Log() call; `logger` is the log
// module's own object and means nothing to other handlers.
typedef void (*LogHandler)(int32_t level, const char *format, va_list args, void *logger);

typedef struct LogConfig
{
    const char *dir; // folder of the log files; null keeps the folder chosen before
    int32_t reserved; // not read; set it to 0
    uint8_t debug; // non-zero: levels 3 and above reach the file too
    LogHandler handler; // replaces the file handler; null selects the file handler
} LogConfig;

RAVOLOG_API void Log(int32_t level, const char *format, ...) __attribute__((format(printf, 2, 3)));
RAVOLOG_API void Config(const LogConfig *config);

#ifdef __cplusplus
}
#endif
