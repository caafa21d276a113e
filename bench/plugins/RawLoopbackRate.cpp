/*
 * Times a benchmark pass, then replays messages of the same sizes over two loopback TCP
 * connections to show how close the pass came to the plain link. Begin, Add and End must be called
 * in that order for each pass, since they share one list of sizes and one clock. End runs Stream
 * once per connection and keeps the best times, which Report turns into counters. If the
 * constructor cannot connect, Stream returns -1 and End puts the error into the benchmark state.
 */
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
    plat::Socket receiver;           // the plain socket
    plat::Socket clientSender;
    plughost::HostLinkClient client; // the host link client's framing
    std::vector<std::uint8_t> out;   // the largest message, sent again and again
    std::vector<std::uint8_t> in;
    plughost::ReceivedMessage message;
};

// Port 0 lets the system pick a free port. Each connect is followed by its own accept, so the
// accepted socket belongs to that connection. On a failure the half-made end is closed, which
// makes Ok() false.
RawLoopbackRate::RawLoopbackRate() : pair_(new Pair)
{
    plat::Socket listener = plat::Socket::ListenTcp(plat::kLoopback, 0);
    if (!listener.IsValid())
        return;
    pair_->receiver = plat::Socket::ConnectTcp(plat::kLoopback, listener.LocalPort(), 10000);
    if (!pair_->receiver.IsValid() || listener.Accept(pair_->sender, 10000) != plat::IoResult::Ok) {
        pair_->receiver = plat::Socket();
        return;
    }
    if (!pair_->client.ConnectOnce(listener.LocalPort(), 10000) ||
        listener.Accept(pair_->clientSender, 10000) != plat::IoResult::Ok) {
        pair_->client.Close();
        return;
    }
    // As the simulator's host link and the client do.
    pair_->sender.SetNoDelay(true);
    pair_->receiver.SetNoDelay(true);
    pair_->clientSender.SetNoDelay(true);
}

RawLoopbackRate::~RawLoopbackRate() { delete pair_; }

bool RawLoopbackRate::Ok() const
{
    return pair_->sender.IsValid() && pair_->receiver.IsValid() && pair_->clientSender.IsValid() &&
           pair_->client.IsConnected();
}

double RawLoopbackRate::Stream(const std::vector<std::uint32_t>& payloadSizes, bool throughClient)
{
    if (!Ok())
        return -1;
    std::size_t largest = 0;
    for (std::uint32_t size : payloadSizes)
        largest = std::max<std::size_t>(largest, 8u + size);
    // The buffers only grow, and do so before the clock starts: sizes {16, 65536} need 8 + 65536 =
    // 65544 bytes.
    if (pair_->out.size() < largest) {
        pair_->out.assign(largest, 0x5A);
        pair_->in.assign(largest, 0);
    }
    plat::Socket& sending = throughClient ? pair_->clientSender : pair_->sender;
    const auto begin = std::chrono::steady_clock::now();
    bool sent = true;
    // Sending needs its own thread: once the socket buffers are full, SendAll waits for a reader,
    // and on one thread there would be none.
    std::thread sender([&] {
        for (std::uint32_t size : payloadSizes) {
            // Each message with its own header, as the host link writes it.
            qb::comm::EncodeHeader(qb::comm::MessageHeader{305, 0, 0, size}, pair_->out.data());
            if (sending.SendAll(pair_->out.data(), 8u + size, 30000) != plat::IoResult::Ok) {
                sent = false;
                return;
            }
        }
    });
    bool received = true;
    for (std::uint32_t size : payloadSizes) {
        if (throughClient) {
            // Framed by the host link client, as the upload's replies are.
            received = pair_->client.Receive(&pair_->message, 30000) == plughost::ReceiveResult::Ok &&
                       pair_->message.payload.size() == size;
        } else {
            // Header and payload read apart into one reused buffer.
            received = pair_->receiver.ReceiveAll(pair_->in.data(), 8, 30000) == plat::IoResult::Ok &&
                       (!size || pair_->receiver.ReceiveAll(pair_->in.data() + 8, size, 30000) == plat::IoResult::Ok);
        }
        if (!received)
            break;
    }
    // The thread uses locals by reference, and sent may be read only after the join. After a
    // failed receive the join can last until a blocked send times out.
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
    const double rawSeconds = Stream(sizes_, false);
    const double clientSeconds = Stream(sizes_, true);
    state.ResumeTiming();
    // Catches the -1 of a failed stream and also a zero time, which could not be told from "no
    // pass yet" below.
    if (rawSeconds <= 0 || clientSeconds <= 0) {
        state.SkipWithError("the loopback peer failed");
        return false;
    }
    best_ = best_ == 0 ? seconds : std::min(best_, seconds);
    bestRaw_ = bestRaw_ == 0 ? rawSeconds : std::min(bestRaw_, rawSeconds);
    bestClient_ = bestClient_ == 0 ? clientSeconds : std::min(bestClient_, clientSeconds);
    // Counted anew, not added up over passes: 64 replies of 65,560 bytes give 64 * 65,568 =
    // 4,196,352. Report divides this last count by the best times, so passes should carry equal
    // bytes.
    passBytes_ = 0;
    for (std::uint32_t size : sizes_)
        passBytes_ += 8u + size;
    return true;
}

// The ratios divide peer seconds by pass seconds: 0.02 s raw against 0.05 s gives 0.4, a pass at
// 40% of the raw speed.
void RawLoopbackRate::Report(benchmark::State& state) const
{
    const double bytes = static_cast<double>(passBytes_);
    state.counters["MB"] = bytes / 1e6;
    state.counters["MB/s"] = best_ > 0 ? bytes / best_ / 1e6 : 0;
    state.counters["raw_MB/s"] = bestRaw_ > 0 ? bytes / bestRaw_ / 1e6 : 0;
    state.counters["ratio"] = best_ > 0 ? bestRaw_ / best_ : 0;
    state.counters["client_MB/s"] = bestClient_ > 0 ? bytes / bestClient_ / 1e6 : 0;
    state.counters["client_ratio"] = best_ > 0 ? bestClient_ / best_ : 0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(passBytes_));
}

} // namespace simbench
