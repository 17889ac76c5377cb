/*
 * Writes out pending settings and log entries, then ends the process, or calls the test hook
 * instead and returns to the caller.
 */
#include "programend.h"

#include "core/commonfun.h"
#include "log/clogmanger.h"

#include <cstdio>
#include <cstdlib>

namespace {

std::function<void(const QString &)> &programEndHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

} // namespace

void ProgramEnd::now(const QString &location, const QString &lastLine)
{
    if (programEndHook()) {
        programEndHook()(lastLine);
        return;
    }
    CommonFun::deleteModifyConfigFile();
    CLogManger::shutdown(location, lastLine);
    std::fflush(nullptr);
    // _Exit runs no destructors or atexit handlers, so everything worth keeping must be written
    // above.
    std::_Exit(0);
}

void ProgramEnd::setHookForTests(std::function<void(const QString &)> hook)
{
    programEndHook() = std::move(hook);
}
