// Push/pop pairs through one queue across two threads. The messages are made
// once and circulate between the threads, so the loop measures the queue
// alone: a push or pop never allocates.
#include "comm/MessageQueue.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

void BM_QueueTwoThreads(benchmark::State& state)
{
    const std::size_t inFlight = static_cast<std::size_t>(state.range(0));
    CMessageQueue forward(1024);
    CMessageQueue back(1024);
    std::vector<CMessage*> pool;
    for (std::size_t i = 0; i < inFlight; ++i)
        pool.push_back(new CMessage(HOST_CMD_ECHO, 0, 64));

    std::atomic<bool> done{false};
    // The echo thread returns each message it takes.
    std::thread echo([&] {
        CMessage* m = nullptr;
        while (!done.load(std::memory_order_relaxed)) {
            if (forward.Pop(m))
                back.Push(m);
        }
    });

    std::size_t free = inFlight;
    std::int64_t pairs = 0;
    for (auto _ : state) {
        if (free > 0) {
            forward.Push(pool[--free]);
        } else {
            CMessage* m = nullptr;
            while (!back.Pop(m)) {
            }
            pool[free++] = m;
            forward.Push(pool[--free]);
        }
        ++pairs;
    }
    done = true;
    echo.join();
    // The queues delete what is still travelling.
    for (std::size_t i = 0; i < free; ++i)
        delete pool[i];
    state.SetItemsProcessed(pairs);
    state.counters["pairs/s"] = benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QueueTwoThreads)->Arg(1)->Arg(64)->Arg(512)->UseRealTime();

void BM_QueueSingleThread(benchmark::State& state)
{
    CMessageQueue q(1024);
    auto message = std::make_unique<CMessage>(HOST_CMD_ECHO, 0, 64);
    CMessage* m = message.release();
    for (auto _ : state) {
        q.Push(m);
        q.Pop(m);
    }
    delete m;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QueueSingleThread);

}  // namespace

BENCHMARK_MAIN();
