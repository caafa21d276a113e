#include "RawLoopbackRate.h"

#include "tools/plughost/HostLinkClient.h"

#include "comm/DeviceCommands.h"
#include "platform/Socket.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace simbench {

struct RawLoopbackRate::Pair {
    plat::Socket sender;
    plughost::HostLinkClient receiver;
    std::vector<std::uint8_t> out;   // the largest message, sent again and again
    plughost::ReceivedMessage in;
};

RawLoopbackRate::RawLoopbackRate() : pair_(new Pair)
{
    plat::Socket listener = plat::Socket::ListenTcp(plat::kLoopback, 0);
    if (!listener.IsValid())
        return;
    if (!pair_->receiver.ConnectOnce(listener.LocalPort(), 10000) ||
        listener.Accept(pair_->sender, 10000) != plat::IoResult::Ok) {
        pair_->receiver.Close();
        return;
    }
    // As the simulator's host link does.
    pair_->sender.SetNoDelay(true);
}

RawLoopbackRate::~RawLoopbackRate() { delete pair_; }

bool RawLoopbackRate::Ok() const { return pair_->sender.IsValid() && pair_->receiver.IsConnected(); }

double RawLoopbackRate::Stream(const std::vector<std::uint32_t>& payloadSizes)
{
    if (!Ok())
        return -1;
    std::size_t largest = 0;
    for (std::uint32_t size : payloadSizes)
        largest = std::max<std::size_t>(largest, 8u + size);
    if (pair_->out.size() < largest)
        pair_->out.assign(largest, 0x5A);
    const auto begin = std::chrono::steady_clock::now();
    bool sent = true;
    std::thread sender([&] {
        for (std::uint32_t size : payloadSizes) {
            // Each message with its own header, as the host link writes it.
            qb::comm::EncodeHeader(qb::comm::MessageHeader{305, 0, 0, size}, pair_->out.data());
            if (pair_->sender.SendAll(pair_->out.data(), 8u + size, 30000) != plat::IoResult::Ok) {
                sent = false;
                return;
            }
        }
    });
    bool received = true;
    for (std::uint32_t size : payloadSizes) {
        // Framed by the host link client, as the upload's replies are.
        if (pair_->receiver.Receive(&pair_->in, 30000) != plughost::ReceiveResult::Ok ||
            pair_->in.payload.size() != size) {
            received = false;
            break;
        }
    }
    sender.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    return sent && received ? seconds : -1;
}

void RawLoopbackRate::Begin()
{
    sizes_.clear();
    begin_ = std::chrono::steady_clock::now();
}

bool RawLoopbackRate::End(benchmark::State& state)
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin_).count();
    state.PauseTiming();
    const double rawSeconds = Stream(sizes_);
    state.ResumeTiming();
    if (rawSeconds <= 0) {
        state.SkipWithError("the loopback peer failed");
        return false;
    }
    best_ = best_ == 0 ? seconds : std::min(best_, seconds);
    bestRaw_ = bestRaw_ == 0 ? rawSeconds : std::min(bestRaw_, rawSeconds);
    passBytes_ = 0;
    for (std::uint32_t size : sizes_)
        passBytes_ += 8u + size;
    return true;
}

void RawLoopbackRate::Report(benchmark::State& state) const
{
    const double bytes = static_cast<double>(passBytes_);
    state.counters["MB"] = bytes / 1e6;
    state.counters["MB/s"] = best_ > 0 ? bytes / best_ / 1e6 : 0;
    state.counters["raw_MB/s"] = bestRaw_ > 0 ? bytes / bestRaw_ / 1e6 : 0;
    state.counters["ratio"] = best_ > 0 ? bestRaw_ / best_ : 0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(passBytes_));
}

} // namespace simbench
