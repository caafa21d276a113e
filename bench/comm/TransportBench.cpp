// Device messages from the test peer through the TCP transport, against a
// plain loopback socket copy of the same bytes in the same run.
#include "comm/ComInterface.h"
#include "comm/peer/TestPeer.h"

#include "platform/MessageBus.h"
#include "platform/Socket.h"
#include "platform/TimerQueue.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace {

// The load of one timed round: the payload bytes in a message and how many such messages are sent.
struct Shape {
    std::uint32_t payload;
    int count;
};

Shape ShapeOf(const benchmark::State& state)
{
    // Argument 0 moves 1,000 x 65,536 = 65,536,000 payload bytes a round in many small messages,
    // which brings out the cost per message. The other shape is a single message of the largest
    // payload, which brings out the cost per byte.
    return state.range(0) == 0 ? Shape{64 * 1024, 1000} : Shape{qb::comm::kMaxPayload, 1};
}

void BM_Transport(benchmark::State& state)
{
    const Shape shape = ShapeOf(state);
    qbtest::TestPeer peer;
    plat::MessageBus bus;
    plat::TimerQueue timers;
    CommConfig config;
    config.bus = &bus;
    config.timers = &timers;
    CScanInfo info(CScanInfo::kInterfaceIp, peer.Port(), false, 1, "peer", 0, 1, plat::kLoopback,
                   CScanInfo::kNoAddress, false, 5);
    CComInterface entry(info);
    if (!entry.Connect(nullptr, config) || !peer.WaitConnected(10000)) {
        state.SkipWithError("cannot connect to the test peer");
        return;
    }
    // Encoded once, before the timed loop. BM_PlainSocket sends the same encoded bytes and both
    // count message.size() as processed, so their throughput figures compare directly.
    const auto message = qbtest::TestPeer::Encode(HOST_CMD_TRACE_315, std::vector<std::uint8_t>(shape.payload, 0x5A));

    for (auto _ : state) {
        // Sending needs a thread of its own. With both ends on one thread, a send larger than the
        // socket buffers would wait for a reader that never gets its turn.
        std::thread sender([&] {
            for (int i = 0; i < shape.count; ++i)
                peer.SendRaw(message.data(), message.size());
        });
        int got = 0;
        while (got < shape.count) {
            // A null result means that no message is ready yet, so the loop polls again. A message
            // that does arrive belongs to this loop, which deletes it.
            if (CMessage* m = entry.Receive()) {
                benchmark::DoNotOptimize(m->GetPayload()[shape.payload - 1]);
                delete m;
                ++got;
            } else {
                bus.DispatchPending();   // nobody handles the 0x8001 posts; drop them
                std::this_thread::yield();
            }
        }
        // The sender refers to locals of this function, and a std::thread destroyed while still
        // joinable ends the program, so it is joined before the round closes.
        sender.join();
    }
    bus.DispatchPending();
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(message.size()) * shape.count);
}

void BM_PlainSocket(benchmark::State& state)
{
    const Shape shape = ShapeOf(state);
    // Port 0 lets the system choose a free port, which LocalPort then gives to the client. The
    // connect can finish before the accept because the listening socket queues it, so one thread
    // can open both ends.
    plat::Socket listener = plat::Socket::ListenTcp(plat::kLoopback, 0);
    plat::Socket client = plat::Socket::ConnectTcp(plat::kLoopback, listener.LocalPort(), 10000);
    plat::Socket server;
    if (!client.IsValid() || listener.Accept(server, 10000) != plat::IoResult::Ok) {
        state.SkipWithError("cannot open a loopback pair");
        return;
    }
    client.SetNoDelay(true);
    server.SetNoDelay(true);
    const auto message = qbtest::TestPeer::Encode(HOST_CMD_TRACE_315, std::vector<std::uint8_t>(shape.payload, 0x5A));
    // Exactly one encoded message long, so each ReceiveAll below takes one message off the stream
    // and the count of receives matches the count of sends.
    std::vector<std::uint8_t> buffer(message.size());

    for (auto _ : state) {
        std::thread sender([&] {
            for (int i = 0; i < shape.count; ++i)
                server.SendAll(message.data(), message.size(), 30000);
        });
        for (int i = 0; i < shape.count; ++i) {
            client.ReceiveAll(buffer.data(), buffer.size(), 30000);
            benchmark::DoNotOptimize(buffer.back());
        }
        sender.join();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(message.size()) * shape.count);
}

// Argument 0: 1000 messages of 64 KiB; argument 1: one message of 20 MiB.
BENCHMARK(BM_Transport)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
// Part of the work runs on the sender thread, so the wall clock is used; the CPU time of the
// benchmark's own thread would leave that part out.
BENCHMARK(BM_PlainSocket)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
