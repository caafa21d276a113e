#pragma once
// The peer of the simulator upload benchmarks: the same replies (an 8-byte
// message header and the payload sizes of the upload) streamed through a
// plain loopback TCP pair in the same run: read from the socket into one
// reused buffer (the raw socket, "raw_MB/s" and "ratio"), and again
// through the host link client code the upload's replies go through
// ("client_MB/s" and "client_ratio": the same receiving work on both sides).
// Measured between the upload's iterations, so both see the same load; the
// benchmarks compare the fastest pass of each (a busy machine only ever
// slows a pass down).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace simbench {

class RawLoopbackRate {
public:
    // Opens the loopback pair; Ok() is false when it cannot be had.
    RawLoopbackRate();
    ~RawLoopbackRate();
    RawLoopbackRate(const RawLoopbackRate&) = delete;
    RawLoopbackRate& operator=(const RawLoopbackRate&) = delete;

    bool Ok() const;
    // Sends one message per payload size (header + payload) from a second
    // thread and receives them all, from the plain socket or through the
    // host link client: the seconds it took, or -1 on a failure.
    double Stream(const std::vector<std::uint32_t>& payloadSizes, bool throughClient);

    // One pass of the upload: Begin before its first request, Add for
    // each reply's payload size, End after its last reply. End streams the
    // same replies with the benchmark's timing paused and keeps the fastest
    // pass of each; false (the state has the error) when the peer failed.
    void Begin();
    void Add(std::size_t payloadSize) { sizes_.push_back(static_cast<std::uint32_t>(payloadSize)); }
    bool End(benchmark::State& state);
    // Counters of the fastest passes: "MB/s", "raw_MB/s" and "ratio",
    // "client_MB/s" and "client_ratio"; "MB" the bytes of one pass (headers
    // included).
    void Report(benchmark::State& state) const;

private:
    struct Pair;
    Pair* pair_;
    std::vector<std::uint32_t> sizes_;   // of the pass's replies
    std::chrono::steady_clock::time_point begin_;
    std::uint64_t passBytes_ = 0;
    double best_ = 0, bestRaw_ = 0, bestClient_ = 0;   // seconds of the fastest passes
};

} // namespace simbench
