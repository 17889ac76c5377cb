// The leak check while a thread holds a block in a loaded module's
// thread-local storage, that storage placed 16 bytes past a page boundary.
// There the address sanitizer's tracking of such storage takes the
// allocator's chunk header before it for the header of an older C library
// and scans from an address made of a thread and a stack number: the leak
// check dies ("Tracer caught signal 11") unless that tracking is off. The
// block must still count as reachable, and a block really lost must still
// be reported ("lost"). Arguments: the module's path, then the mode.
#include <sanitizer/lsan_interface.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <future>
#include <thread>

namespace {

// The lost block's address, kept only with its bits flipped so that no
// scan finds it, and freed after the check so the exit's own check is quiet.
volatile std::uintptr_t hiddenLostBlock = 0;

// Threads are made one at a time until one's storage starts 16 bytes past a
// page boundary; usually the first.
constexpr int kMaxThreads = 20000;
constexpr std::uintptr_t kPage = 4096;
constexpr std::uintptr_t kMisreadOffset = 16;

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    const bool lose = argc > 2 && std::strcmp(argv[2], "lost") == 0;
    void *module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "%s\n", dlerror());
        return 2;
    }
    auto keepBlock = reinterpret_cast<void *(*)()>(dlsym(module, "keepBlockInThreadSlot"));
    auto freeBlock = reinterpret_cast<void (*)()>(dlsym(module, "freeThreadSlotBlock"));
    if (!keepBlock || !freeBlock)
        return 2;
    if (lose)
        hiddenLostBlock = ~reinterpret_cast<std::uintptr_t>(std::malloc(128));
    for (int threads = 1; threads <= kMaxThreads; ++threads) {
        std::promise<std::uintptr_t> placed;
        std::promise<void> released;
        std::thread holder([&] {
            placed.set_value(reinterpret_cast<std::uintptr_t>(keepBlock()));
            released.get_future().wait();
            freeBlock();
        });
        const std::uintptr_t storage = placed.get_future().get();
        const bool misread = storage % kPage == kMisreadOffset;
        const int leaks = misread ? __lsan_do_recoverable_leak_check() : 0;
        released.set_value();
        holder.join();
        if (!misread)
            continue;
        if (lose)
            std::free(reinterpret_cast<void *>(~hiddenLostBlock));
        std::printf("threads=%d leaks=%d\n", threads, leaks);
        return 0;
    }
    std::fprintf(stderr, "no thread's storage 16 bytes past a page boundary\n");
    return 2;
}
