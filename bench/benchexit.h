#pragma once

// The end of a benchmark that talks to the network: main runs the benchmark
// with its application object in a function of its own, then checks here.
//
// The owners of process-wide network managers delete them with the
// application object, joining their threads; a thread that is still ending
// when the process exits has its TLS state (OpenSSL's among it) freed under
// it, which the leak checker reports as lost. So the benchmark waits for the
// threads to be gone, and fails when one still runs.
#include "platform.h"

#include <cstdio>

namespace BenchExit {

inline int checkedStatus(int status)
{
    const int running = Platform::runningNetworkThreads(30000);
    if (running == 0)
        return status;
    std::fprintf(stderr,
                 "%d network manager thread(s) still running after the application object "
                 "ended\n",
                 running);
    std::fflush(stderr);
    return status != 0 ? status : 1;
}

} // namespace BenchExit
