// The host-name cache with a reverse lookup that hangs (an unreachable name
// server): closing the connect sheet, or dropping the cache, returns at
// once; the abandoned lookup finishes later without touching anything that
// was freed and without calling a listener that is gone.
#include "DialogTestSupport.h"

#include "comm/ui/ConnectDevicPropertySheet.h"
#include "comm/ui/HostNameCache.h"
#include "comm/ui/RemoteControlDevicPropPage.h"

#include <chrono>
#include <condition_variable>
#include <thread>
#include <mutex>

namespace {

using qbtest::Ip;

// A lookup that blocks until released; it keeps a token alive for as long
// as the worker holds it, so the test sees when the worker let go.
struct HangingResolver {
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;

    void Release() {
        std::lock_guard guard(lock);
        released = true;
        changed.notify_all();
    }
    bool WaitEntered() {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(30), [this] { return entered; });
    }
    static CHostNameCache::Lookup Make(const std::shared_ptr<HangingResolver>& r) {
        return [r](std::uint32_t) -> std::optional<std::string> {
            std::unique_lock guard(r->lock);
            r->entered = true;
            r->changed.notify_all();
            r->changed.wait(guard, [&] { return r->released; });
            return std::string("Late.Host");
        };
    }
};

// Runs the destruction here (widgets end on the GUI thread) and reports
// whether it ended within 5 s; past that a watchdog releases the resolver
// so that a destruction that waits for it ends too, and the test fails.
bool EndsPromptly(const std::function<void()>& destroy, HangingResolver& resolver) {
    std::mutex lock;
    std::condition_variable changed;
    bool finished = false;
    bool fired = false;
    std::thread watchdog([&] {
        std::unique_lock guard(lock);
        if (!changed.wait_for(guard, std::chrono::seconds(5), [&] { return finished; })) {
            fired = true;
            guard.unlock();
            resolver.Release();
        }
    });
    destroy();
    {
        std::lock_guard guard(lock);
        finished = true;
    }
    changed.notify_all();
    watchdog.join();
    return !fired;
}

bool WaitExpired(const std::weak_ptr<HangingResolver>& watch) {
    for (int i = 0; i < 1500 && !watch.expired(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return watch.expired();
}

TEST(HostNameCache, ShutdownDuringAHangingLookupReturnsAtOnce) {
    auto resolver = std::make_shared<HangingResolver>();
    std::weak_ptr<HangingResolver> watch = resolver;
    auto cache = std::make_unique<CHostNameCache>(HangingResolver::Make(resolver));
    auto calls = std::make_shared<std::atomic<int>>(0);
    cache->AddListener([calls] { ++*calls; });
    EXPECT_FALSE(cache->Find(Ip("10.0.0.7")).has_value());
    EXPECT_FALSE(cache->Find(Ip("10.0.0.8")).has_value());   // queued behind the hanging one
    ASSERT_TRUE(resolver->WaitEntered());

    EXPECT_TRUE(EndsPromptly([&] { cache.reset(); }, *resolver));

    // The lookup returns after its owner is gone: no listener runs, and the
    // worker lets go of everything it held.
    resolver->Release();
    resolver.reset();
    EXPECT_TRUE(WaitExpired(watch));
    EXPECT_EQ(calls->load(), 0);
}

TEST(HostNameCache, IdleCacheStopsItsWorkerAndNamesArriveWithANotice) {
    std::atomic<int> calls{0};
    auto cache = std::make_unique<CHostNameCache>([](std::uint32_t address) -> std::optional<std::string> {
        if (address == Ip("10.0.0.5")) return std::string("Bench.Lab");
        return std::nullopt;
    });
    cache->AddListener([&calls] { ++calls; });
    EXPECT_FALSE(cache->Find(Ip("10.0.0.5")).has_value());
    EXPECT_FALSE(cache->Find(Ip("10.0.0.6")).has_value());
    for (int i = 0; i < 1500 && calls < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(calls.load(), 2);
    EXPECT_EQ(cache->Find(Ip("10.0.0.5")), std::optional<std::string>("bench.lab"));
    EXPECT_EQ(cache->Find(Ip("10.0.0.6")), std::optional<std::string>(""));
    cache.reset();   // joins the idle worker
}

class HostNameSheetTest : public qbtest::DialogTest {};

// The Remote Control page asks for the holder's name; the sheet is closed
// while that lookup hangs.
TEST_F(HostNameSheetTest, ClosingTheSheetDuringAHangingLookupReturnsAtOnce) {
    CScanInfo held(CScanInfo::kInterfaceIp, 24000, true, 55, "Lab", CScanInfo::kStateClosed, CScanInfo::kNoId,
                   Ip("10.0.0.7"), Ip("10.0.0.99"), false, 0);
    Add(held);
    auto resolver = std::make_shared<HangingResolver>();
    std::weak_ptr<HangingResolver> watch = resolver;
    auto sheet = std::make_unique<CConnectDevicPropertySheet>("Device Information", nullptr, 0);
    sheet->HostNames().SetLookup(HangingResolver::Make(resolver));
    sheet->SetComInterface(com.get(), true);
    sheet->SetMessageBus(bus);
    sheet->show();
    sheet->SetActivePage(2);
    Flush();
    ASSERT_EQ(sheet->RemotePage().List()->topLevelItemCount(), 1);
    ASSERT_TRUE(resolver->WaitEntered());

    EXPECT_TRUE(EndsPromptly([&] { sheet.reset(); }, *resolver));
    resolver->Release();
    resolver.reset();
    EXPECT_TRUE(WaitExpired(watch));
    Flush();   // a queued redraw for the gone page does nothing
}

} // namespace
