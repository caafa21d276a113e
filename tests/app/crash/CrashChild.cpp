// A child process of the crash handler tests: installs the handler with the
// log folder and reporter the test gives, sets the report state and then
// faults (or reports a device failure) the way its first argument names.
//   CrashChild <case> <log folder> <reporter> [hardware text length]
// Cases: nullread nullwrite abort divzero sigbus overflow overflowtop
// framegone twothreads device sentsegv (a forked process sends SIGSEGV and
// first writes "sender <pid>" to stderr). An empty log folder is the user's (the "Log" setting or
// $XDG_DATA_HOME). An allocation made while the handler runs writes
// "ALLOCATION IN HANDLER" to stderr (through the sanitizer's allocation
// hooks; without them "no allocation hook"). QB_CRASH_CHILD_REMOVE names a
// folder removed with all it holds after the handler was installed (the log
// folder made at start gone again before the report).
#include "app/CrashHandler.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pthread.h>
#include <string>
#include <alloca.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                          void (*free_hook)(const volatile void*))
    __attribute__((weak));

namespace {

void OnAllocation(const volatile void*, std::size_t)
{
    if (app::CrashHandlerRunning()) {
        static const char text[] = "ALLOCATION IN HANDLER\n";
        (void)!::write(STDERR_FILENO, text, sizeof text - 1);
        if (std::getenv("QB_CRASH_CHILD_TRACE")) __sanitizer_print_stack_trace();
    }
}

void OnFree(const volatile void*) {}

std::atomic<int> g_go{0};
std::atomic<int> g_ready{0};

} // namespace

extern "C" {

__attribute__((noinline)) void CrashChildNullRead()
{
    int value;
    asm volatile("movl (%1), %0" : "=r"(value) : "r"(static_cast<long>(0)) : "memory");
    (void)value;
}

__attribute__((noinline)) void CrashChildNullWrite()
{
    asm volatile("movl $1, (%0)" : : "r"(static_cast<long>(0)) : "memory");
}

// Called through a pointer the compiler cannot see through, so that the
// return address stays inside this function.
void (*volatile g_abort)() = std::abort;
__attribute__((noinline)) void CrashChildAbort()
{
    g_abort();
    std::fputs("abort returned\n", stderr);
}

__attribute__((noinline)) void CrashChildDivideByZero()
{
    int zero = 0;
    asm volatile("movl $7, %%eax\n\tcltd\n\tidivl %0" : : "r"(zero) : "eax", "edx", "cc");
}

__attribute__((noinline)) void CrashChildBusError()
{
    char path[] = "/tmp/qb-crash-bus-XXXXXX";
    const int fd = ::mkstemp(path);
    ::unlink(path);
    if (fd < 0 || ::ftruncate(fd, 4096) != 0) std::_Exit(90);
    auto* map = static_cast<volatile char*>(::mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fd, 0));
    if (map == MAP_FAILED || ::ftruncate(fd, 0) != 0) std::_Exit(91);
    (void)map[16];
}

#pragma GCC diagnostic ignored "-Winfinite-recursion"
__attribute__((noinline)) int CrashChildRecurse(int depth)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return CrashChildRecurse(depth + 1) + frame[0];
}

// The lowest address the main thread's stack may grow to under its limit,
// from the top of its mapping; 0 if unknown.
std::uintptr_t StackFloor()
{
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps) return 0;
    char line[512];
    unsigned long start = 0, end = 0, top = 0;
    while (std::fgets(line, sizeof line, maps))
        if (std::strstr(line, "[stack]") && std::sscanf(line, "%lx-%lx", &start, &end) == 2) top = end;
    std::fclose(maps);
    rlimit limit{};
    if (top == 0 || ::getrlimit(RLIMIT_STACK, &limit) != 0) return 0;
    return top - limit.rlim_cur;
}

// A frame that moves the stack pointer 4 KiB past the stack's floor and
// first touches its top, a few hundred bytes below the floor: the fault
// lies well above the stack pointer.
__attribute__((noinline, no_sanitize("address"))) int CrashChildOverflowAtFrameTop()
{
    rlimit limit{1 << 20, 1 << 20};   // a floor the frame can reach
    rlimit old{};
    if (::getrlimit(RLIMIT_STACK, &old) == 0 && old.rlim_max < limit.rlim_max) limit = {old.rlim_max, old.rlim_max};
    if (::setrlimit(RLIMIT_STACK, &limit) != 0) return 7;
    const std::uintptr_t floor = StackFloor();
    volatile char here = 0;
    const std::uintptr_t sp = reinterpret_cast<std::uintptr_t>(&here);
    if (floor == 0 || floor >= sp) return 8;
    const std::size_t size = sp - floor + 4096;
    volatile char* frame = static_cast<volatile char*>(alloca(size));
    frame[size - (sp - floor) - 512] = 1;   // 512 bytes below the floor
    return frame[0];
}

void* CrashChildThread(void*)
{
    g_ready.fetch_add(1);
    while (g_go.load() == 0) {
    }
    CrashChildNullRead();
    return nullptr;
}

} // extern "C"

int main(int argc, char** argv)
{
    if (argc < 4) return 2;
    const std::string what = argv[1];
    if (__sanitizer_install_malloc_and_free_hooks) __sanitizer_install_malloc_and_free_hooks(OnAllocation, OnFree);
    else std::fputs("no allocation hook\n", stderr);

    app::CrashHandlerConfig config;
    config.logFolder = argv[2];
    config.reporterPath = argv[3];
    config.supportAddress = "support@test.example";
    if (!app::InstallCrashHandler(config)) return 3;
    if (const char* remove = std::getenv("QB_CRASH_CHILD_REMOVE")) {
        std::error_code ec;
        std::filesystem::remove_all(remove, ec);
        if (ec || std::filesystem::exists(remove)) return 6;
    }
    app::SetCrashReportStatus("Connected (Change Status: Connected, Type: Test, Serial number: 42)");
    app::SetCrashReportHiddenMode(true);
    const std::size_t hwLength = argc > 4 ? std::strtoul(argv[4], nullptr, 10) : 0;
    std::string hw;
    for (std::size_t i = 0; i < hwLength; ++i) hw += static_cast<char>('A' + i % 26);
    app::SetCrashReportHwInfo(hw.c_str());

    if (what == "nullread") CrashChildNullRead();
    else if (what == "nullwrite") CrashChildNullWrite();
    else if (what == "abort") CrashChildAbort();
    else if (what == "divzero") CrashChildDivideByZero();
    else if (what == "sigbus") CrashChildBusError();
    else if (what == "overflow") return CrashChildRecurse(0);
    else if (what == "overflowtop") return CrashChildOverflowAtFrameTop();
    else if (what == "framegone") {
        app::SetCrashReportFrameGone();
        CrashChildNullRead();
    } else if (what == "twothreads") {
        pthread_t a, b;
        pthread_create(&a, nullptr, CrashChildThread, nullptr);
        pthread_create(&b, nullptr, CrashChildThread, nullptr);
        while (g_ready.load() < 2) {
        }
        g_go.store(1);
        pthread_join(a, nullptr);
        pthread_join(b, nullptr);
    } else if (what == "sentsegv") {
        const pid_t parent = ::getpid();
        const pid_t sender = ::fork();
        if (sender == 0) {
            std::fprintf(stderr, "sender %d\n", static_cast<int>(::getpid()));
            std::fflush(stderr);
            ::kill(parent, SIGSEGV);
            ::_exit(0);
        }
        for (int i = 0; i < 2000; ++i) ::usleep(10000);
    } else if (what == "device") {
        return app::WriteDeviceFailureReport(0xC0000094, 0x00AB12CD) ? 0 : 4;
    }
    return 5;   // no fault happened
}
