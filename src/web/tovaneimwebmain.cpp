// TovaneIMWeb: the program the embedded browser engine runs as every one of
// its sub-processes (zygote, renderer, GPU, utility). TovaneIM names it at the
// engine's start. Started by hand, without the engine's "--type=" switch, it
// ends at once.

#include <QCoreApplication>

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <vector>

// The engine's sub-process entry, exported by libQt5WebEngineCore without a
// public header.
namespace QtWebEngineCore {
int processMain(int argc, const char **argv);
}

// A sandboxed process cannot open the time-zone files: the engine's versions
// answer from what it loaded before the sandbox closed.
namespace sandbox {
struct tm *localtime_override(const time_t *timep);
struct tm *localtime_r_override(const time_t *timep, struct tm *result);
}

extern "C" {

__attribute__((visibility("default"))) struct tm *localtime(const time_t *timep)
{
    return sandbox::localtime_override(timep);
}

__attribute__((visibility("default"))) struct tm *localtime_r(const time_t *timep,
                                                              struct tm *result)
{
    return sandbox::localtime_r_override(timep, result);
}

} // extern "C"

namespace {

bool hasProcessType(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--type=", 7) == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    if (!hasProcessType(argc, argv))
        return 0;
    // An engine process ends with the copy of TovaneIM that started it: a
    // relogin starts the next copy and ends the old one, whose zygotes would
    // otherwise live on without it.
    const pid_t starter = getppid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != starter)
        return 0;

    // The engine rewrites argv for its process titles; Qt gets a copy.
    std::vector<char *> arguments(argv, argv + argc);
    arguments.push_back(nullptr);
    int applicationArgc = argc;
    QCoreApplication application(applicationArgc, arguments.data());

    const int result = QtWebEngineCore::processMain(argc, const_cast<const char **>(argv));
    return result < 0 ? 0 : result;
}
