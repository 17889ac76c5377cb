/*
 * Turns network threads that outlive the application object into a failing exit status.
 */
#include "networkthreadcheck.h"

#include "platform.h"

#include <cstdio>

namespace TestSupport {

int runningNetworkThreads()
{
    return Platform::runningNetworkThreads();
}

int checkedExitStatus(int status)
{
    const int running = Platform::runningNetworkThreads(30000);
    if (running == 0)
        return status;
    std::fprintf(stderr,
                 "FAIL at exit: %d network manager thread(s) still running after the "
                 "application object ended; the process's exit would free the TLS state "
                 "they use (delete their managers before main returns)\n",
                 running);
    std::fflush(stderr);
    // A status that already tells of a failure is kept: 3 stays 3, while 0 becomes 1.
    return status != 0 ? status : 1;
}

} // namespace TestSupport
