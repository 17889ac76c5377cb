#pragma once

// The process crash handler the main program loads as a shared library. On
// this platform it catches the fatal POSIX signals, leaves a crash marker in
// the log directory and hands the signal on, so the process still ends by it.

#ifdef __cplusplus
extern "C" {
#endif

// Seven NUL-terminated 8-bit texts; the caller keeps them alive until it calls
// CrashHandler_DestroyProcessCrashHandler.
typedef struct ZoCrInitInputData
{
    const char *appName; // the program's base name
    const char *clientVersion; // written into the crash marker
    const char *productName;
    const char *logUploader; // the log uploader's path (not started here)
    const char *logDirectory; // where the crash marker goes
    const char *waitEventName;
    const char *productName2;
} ZoCrInitInputData;

// Installs the handlers; false when none is in place (bad input, or
// TOVANE_CRASHHANDLER_FAIL=1 in the environment).
__attribute__((visibility("default"))) bool
CrashHandler_CreateProcessCrashHandler(const ZoCrInitInputData *data);
// Puts back the handlers found at creation. Harmless after a failed create and
// when called again.
__attribute__((visibility("default"))) void CrashHandler_DestroyProcessCrashHandler(void);
// A key and value describing the session; kept in memory only.
__attribute__((visibility("default"))) void CrashHandler_SetCrashParams(const char *key,
                                                                        const char *value);

// The crash marker's file name inside the log directory.
#define ZOCR_MARKER_FILE_NAME "TovaneIM_crash.txt"

#ifdef __cplusplus
}
#endif
