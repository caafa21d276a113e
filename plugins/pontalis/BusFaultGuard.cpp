#include "plugins/pontalis/BusFaultGuard.h"

#include <pthread.h>
#include <setjmp.h>
#include <signal.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace pontalis {

namespace {

struct Guard {
    sigjmp_buf jump;
    std::uintptr_t first = 0;
    std::size_t length = 0;
};

thread_local Guard* t_guard = nullptr;
// Guarded accesses under way in the process: with none, a fault is not
// ours and the handler touches no thread-local data.
std::atomic<int> g_active{0};

struct sigaction g_previous {};
std::atomic<bool> g_installed{false};
std::mutex g_installLock;

void OnBusFault(int signo, siginfo_t* info, void* context)
{
    Guard* g = g_active.load(std::memory_order_acquire) > 0 ? t_guard : nullptr;
    if (g && info) {
        const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
        if (at >= g->first && at - g->first < g->length) {
            t_guard = nullptr;
            // Whoever ran this handler may have blocked SIGBUS for it (a
            // sanitizer's own handler does): the next fault must find it open.
            sigset_t bus;
            sigemptyset(&bus);
            sigaddset(&bus, SIGBUS);
            pthread_sigmask(SIG_UNBLOCK, &bus, nullptr);
            siglongjmp(g->jump, 1);
        }
    }
    // Not ours: as the handler before would have had it.
    if (g_previous.sa_flags & SA_SIGINFO) {
        if (g_previous.sa_sigaction) {
            g_previous.sa_sigaction(signo, info, context);
            return;
        }
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN && g_previous.sa_handler) {
        g_previous.sa_handler(signo);
        return;
    }
    // Default action: returning re-runs the access, which now ends the process.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(signo, &dfl, nullptr);
}

bool Install()
{
    if (g_installed.load(std::memory_order_acquire))
        return true;
    std::lock_guard<std::mutex> lock(g_installLock);
    if (g_installed.load(std::memory_order_relaxed))
        return true;
    struct sigaction sa {};
    sa.sa_sigaction = OnBusFault;
    // No signal blocked on entry: the jump out leaves the thread's mask as it was.
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    if (::sigaction(SIGBUS, &sa, &g_previous) != 0)
        return false;
    g_installed.store(true, std::memory_order_release);
    return true;
}

// The library may be unloaded: the handler before comes back with it.
struct Uninstall {
    ~Uninstall()
    {
        if (!g_installed.load())
            return;
        struct sigaction now {};
        if (::sigaction(SIGBUS, nullptr, &now) == 0 && (now.sa_flags & SA_SIGINFO) && now.sa_sigaction == OnBusFault)
            ::sigaction(SIGBUS, &g_previous, nullptr);
    }
} g_uninstall;

} // namespace

bool RunGuarded(const volatile void* first, std::size_t length, GuardedFunction fn, void* context)
{
    if (!Install())
        return false;   // unguarded, a vanished device would end the process
    Guard g;
    g.first = reinterpret_cast<std::uintptr_t>(first);
    g.length = length;
    Guard* const outer = t_guard;
    g_active.fetch_add(1, std::memory_order_acq_rel);
    if (sigsetjmp(g.jump, 0) != 0) {
        t_guard = outer;
        g_active.fetch_sub(1, std::memory_order_acq_rel);
        return false;
    }
    t_guard = &g;
    fn(context);
    t_guard = outer;
    g_active.fetch_sub(1, std::memory_order_acq_rel);
    return true;
}

} // namespace pontalis
